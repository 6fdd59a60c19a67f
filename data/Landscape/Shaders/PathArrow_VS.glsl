// Path arrows: textured quads on the ground, their colour per vertex.
in vec3 tv_Position;
in vec2 tv_TexCoord;
in vec4 tv_Color;
out vec2 vTexCoord;
out vec4 vColor;

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
  vColor = tv_Color;
}

// Picking: the clip position by "Proj" (0-3) and the texture for cut-outs.
in vec3 tv_Position;
in vec2 tv_TexCoord;
out vec2 vTexCoord;

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
}

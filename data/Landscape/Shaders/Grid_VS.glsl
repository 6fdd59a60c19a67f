// Editor overlays: coloured lines placed by "Proj".
in vec3 tv_Position;
in vec4 tv_Color;
out vec4 vColor;

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  vColor = tv_Color;
}

// Picking and top views: the clip position by "Proj" (0-3) and the world position by "WORLD" (4-7).
in vec3 tv_Position;
out vec3 vWorld;

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  vWorld = vec3(dot(vc[4], p), dot(vc[5], p), dot(vc[6], p));
}

// Picking and top views: the clip position by "Proj" (0-3); the map position by "WORLD" (4-7),
// which ends in the camera's frame, and "Inv_Camera" (11-14), which brings it back.
in vec3 tv_Position;
out vec3 vWorld;

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  vec4 c = vec4(dot(vc[4], p), dot(vc[5], p), dot(vc[6], p), dot(vc[7], p));
  vWorld = vec3(dot(vc[11], c), dot(vc[12], c), dot(vc[13], c));
}

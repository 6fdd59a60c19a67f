// Top view of heights: "Proj" (0-3) places the point; its depth is 0.999 - 0.01 x height, which
// gives the height back.
in vec3 tv_Position;
out float vHeight;

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  vHeight = (0.999 - gl_Position.z / max(gl_Position.w, 1e-6)) / 0.01;
}

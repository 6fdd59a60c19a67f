// The occluder's depth, stored as 1 - depth so that the cleared target (0) reads as "nothing in
// the way".
in vec2 vTexCoord;
in float vDepth;

void main() {
  tv_FragColor = vec4(1.0 - clamp(vDepth, 0.0, 1.0), 0.0, 0.0, 1.0);
}

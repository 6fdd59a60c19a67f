// Terrain and water into the shadow map: solid, whatever the atlas holds at their coordinates.
in float vDepth;

void main() {
  tv_FragColor = vec4(1.0 - clamp(vDepth, 0.0, 1.0), 0.0, 0.0, 1.0);
}

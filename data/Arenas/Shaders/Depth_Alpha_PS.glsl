// The occluder's depth (as 1 - depth) of cut-out and blended meshes: their holes cast no shadow.
in vec2 vTexCoord;
in float vDepth;

void main() {
  if (texture(tv_Sampler[0], vTexCoord).a < 0.5) discard;
  tv_FragColor = vec4(1.0 - clamp(vDepth, 0.0, 1.0), 0.0, 0.0, 1.0);
}

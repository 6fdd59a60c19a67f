// The mesh's picking code ("_CpIndex", 1) where its texture is not cut out.
in vec2 vTexCoord;

void main() {
  if (texture(tv_Sampler[0], vTexCoord).a < 0.5) discard;
  tv_FragColor = vec4(pc[1].rgb, 1.0);
}

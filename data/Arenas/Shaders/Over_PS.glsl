// Effect parts laid over the scene ("linear-add"): the part's picture tinted by its colour and
// strength (21) and faded by its alpha (22); the blending adds it to what lies behind.
in vec2 vTexCoord;

void main() {
  vec4 picture = texture(tv_Sampler[0], vTexCoord);
  vec3 tint = mix(vec3(1.0), pc[21].rgb, clamp(pc[21].a, 0.0, 1.0));
  tv_FragColor = vec4(picture.rgb * tint, picture.a * pc[22].x);
}

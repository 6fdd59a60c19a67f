// The hex battle field's grid, added over the ground: its texture's colour by its alpha, dimmed
// by the specular energy (10) the field is given.
in vec2 vTexCoord;

void main() {
  vec4 grid = texture(tv_Sampler[0], vTexCoord);
  tv_FragColor = vec4(grid.rgb * clamp(pc[10].x * 5.0, 0.0, 1.0), grid.a);
}

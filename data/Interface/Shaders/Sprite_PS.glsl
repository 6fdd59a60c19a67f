// Sprites: the texture of stage 0 tinted by the vertex colour.
in vec2 vTexCoord;
in vec4 vColor;

void main() {
  tv_FragColor = texture(tv_Sampler[0], vTexCoord) * vColor;
}

// The arrow picture (stage 0) in the vertex colour, blended over the map.
in vec2 vTexCoord;
in vec4 vColor;

void main() {
  tv_FragColor = texture(tv_Sampler[0], vTexCoord) * vColor;
}

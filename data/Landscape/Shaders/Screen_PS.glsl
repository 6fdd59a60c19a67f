// Full-screen quads: the texture of stage 0 as it is.
in vec2 vTexCoord;
in vec4 vColor;

void main() {
  tv_FragColor = texture(tv_Sampler[0], vTexCoord);
}

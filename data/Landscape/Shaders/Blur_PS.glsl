// Blurred backdrop behind windows over the map: nine taps of stage 0 spread by the radius.
// pc[0].x: the source's width in pixels; pc[1].x: the radius in pixels.
in vec2 vTexCoord;
in vec4 vColor;

void main() {
  float step = pc[1].x / max(pc[0].x, 1.0);
  vec4 sum = vec4(0.0);
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) sum += texture(tv_Sampler[0], vTexCoord + vec2(float(x), float(y)) * step);
  tv_FragColor = sum / 9.0;
}

// The world height of the nearest surface.
in float vHeight;

void main() {
  tv_FragColor = vec4(vHeight, 0.0, 0.0, 1.0);
}

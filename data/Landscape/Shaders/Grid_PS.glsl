// The line's own colour, unlit.
in vec4 vColor;

void main() {
  tv_FragColor = vColor;
}

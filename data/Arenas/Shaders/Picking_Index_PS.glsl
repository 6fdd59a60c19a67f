// The mesh's picking code as its 5-6-5 colour ("_CpIndex", pixel register 1).
in vec2 vTexCoord;

void main() {
  tv_FragColor = vec4(pc[1].rgb, 1.0);
}

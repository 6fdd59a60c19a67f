// The cascade's full-target quad: vertices already in target pixels.
in vec4 tv_Position;
in vec2 tv_TexCoord;
out vec2 vTexCoord;

void main() {
  gl_Position = tv_Pretransformed(tv_Position);
  vTexCoord = tv_TexCoord;
}

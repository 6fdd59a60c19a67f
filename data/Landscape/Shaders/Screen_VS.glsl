// Full-screen quads of passes: vertices already in target pixels.
in vec4 tv_Position;
in vec2 tv_TexCoord;
in vec4 tv_Color;
out vec2 vTexCoord;
out vec4 vColor;

void main() {
  gl_Position = tv_Pretransformed(tv_Position);
  vTexCoord = tv_TexCoord;
  vColor = tv_Color;
}

// Picking of skinned figures: posed by their bones ("Joint" n at 32 + 3n), then "Proj".
in vec3 tv_Position;
in vec2 tv_TexCoord;
in vec4 tv_BlendIndices;
in vec4 tv_BlendWeight;
out vec2 vTexCoord;

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  vec3 position = vec3(0.0);
  float total = 0.0;
  for (int k = 0; k < 4; ++k) {
    float w = tv_BlendWeight[k];
    if (w <= 0.0) continue;
    int j = 32 + 3 * min(int(tv_BlendIndices[k] + 0.5), 69);
    position += w * vec3(dot(vc[j], p), dot(vc[j + 1], p), dot(vc[j + 2], p));
    total += w;
  }
  vec4 q = total > 0.0 ? vec4(position, 1.0) : p;
  gl_Position = vec4(dot(vc[0], q), dot(vc[1], q), dot(vc[2], q), dot(vc[3], q));
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
}

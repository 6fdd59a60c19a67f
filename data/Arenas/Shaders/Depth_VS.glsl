// The sun's depth of any rigid arena mesh: "Proj" (0-3) carries it into the cascade's clip space.
in vec3 tv_Position;
in vec2 tv_TexCoord;
out vec2 vTexCoord;
out float vDepth;

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  vDepth = gl_Position.z / max(gl_Position.w, 1e-6);
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
}

// Tree crowns into the shadow map, swaying as in the colour pass so the shadows follow the leaves.
in vec3 tv_Position;
in vec4 tv_TexCoord;  // U1, V1 x 4096; U2, V2 x 3276.7 (sway weight and phase)
out vec2 vTexCoord;
out float vDepth;

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  vec2 sway = tv_TexCoord.zw * (32767.0 / 3276.7);
  float t = vc[8].w * 0.001;
  p.x += sin(t * 1.3 + sway.y * 6.2831) * sway.x * 0.04;
  p.z += cos(t * 1.1 + sway.y * 6.2831) * sway.x * 0.04;
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  vDepth = gl_Position.z / max(gl_Position.w, 1e-6);
  vTexCoord = tv_TexCoord.xy * (32767.0 / 4096.0);
}

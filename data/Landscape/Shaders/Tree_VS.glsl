// Tree crowns: leaves swaying with the time (the second coordinates hold the sway weight and
// phase), the tint in the colour bytes, normals for the sun and the sky.
in vec3 tv_Position;
in vec4 tv_Normal;
in vec4 tv_Binormal;
in vec4 tv_TexCoord;  // U1, V1 x 4096; U2, V2 x 3276.7
in vec4 tv_Color;     // the tree's tint, alpha its strength
out vec2 vTexCoord;
out vec4 vTint;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vShadow;
out vec3 vEye;
out vec3 vSun;

vec4 Row4(int r, vec4 p) { return vec4(dot(vc[r], p), dot(vc[r + 1], p), dot(vc[r + 2], p), dot(vc[r + 3], p)); }

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  vec2 sway = tv_TexCoord.zw * (32767.0 / 3276.7);
  float t = vc[8].w * 0.001;
  p.x += sin(t * 1.3 + sway.y * 6.2831) * sway.x * 0.04;
  p.z += cos(t * 1.1 + sway.y * 6.2831) * sway.x * 0.04;
  gl_Position = Row4(0, p);
  // "WORLD" ends in the camera's frame; "Inv_Camera" (11-14) brings it back to the map.
  vec4 world = Row4(11, Row4(4, p));
  vWorld = world.xyz;
  vShadow = Row4(16, world);
  vEye = Row4(11, vec4(0.0, vc[8].y, 0.0, 1.0)).xyz;
  vSun = normalize(vc[9].xyz + vec3(0.0, 1e-3, 0.0));
  vTexCoord = tv_TexCoord.xy * (32767.0 / 4096.0);
  vTint = tv_Color;
  vNormal = (tv_Normal.xyz * 255.0 - 127.0) / 127.0;
}

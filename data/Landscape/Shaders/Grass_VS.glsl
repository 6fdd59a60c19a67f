// Grass and flowers: blades bend with the time by their height above the ground, tinted.
in vec3 tv_Position;
in vec4 tv_Normal;
in vec4 tv_Binormal;  // fourth byte: the blade's flex
in vec2 tv_TexCoord;
in vec4 tv_Color;
out vec2 vTexCoord;
out vec4 vTint;
out vec3 vWorld;
out vec4 vShadow;
out vec3 vEye;
out vec3 vSun;

vec4 Row4(int r, vec4 p) { return vec4(dot(vc[r], p), dot(vc[r + 1], p), dot(vc[r + 2], p), dot(vc[r + 3], p)); }

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  float t = vc[8].w * 0.001;
  float flex = tv_Binormal.w;
  p.x += sin(t * 2.1 + p.z * 0.7) * flex * 0.08;
  p.z += cos(t * 1.7 + p.x * 0.7) * flex * 0.08;
  gl_Position = Row4(0, p);
  // "WORLD" ends in the camera's frame; "Inv_Camera" (11-14) brings it back to the map.
  vec4 world = Row4(11, Row4(4, p));
  vWorld = world.xyz;
  vShadow = Row4(16, world);
  vEye = Row4(11, vec4(0.0, vc[8].y, 0.0, 1.0)).xyz;
  vSun = normalize(vc[9].xyz + vec3(0.0, 1e-3, 0.0));
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
  vTint = tv_Color;
}

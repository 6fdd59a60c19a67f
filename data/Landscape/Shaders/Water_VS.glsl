// Water cells: the surface point, ripple coordinates (x / 16, z / 16), the ground depth byte and
// the sky visibility.
in vec3 tv_Position;
in vec2 tv_TexCoord;
in vec4 tv_Tangent;  // ground height x 255 / 3, 0, 128, sky visibility
out vec2 vRipple;
out vec3 vWorld;
out vec4 vShadow;
out vec3 vEye;
out vec3 vSun;
out vec2 vDepthSky;

vec4 Row4(int r, vec4 p) { return vec4(dot(vc[r], p), dot(vc[r + 1], p), dot(vc[r + 2], p), dot(vc[r + 3], p)); }

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = Row4(0, p);
  // "WORLD" ends in the camera's frame; "Inv_Camera" (11-14) brings it back to the map.
  vec4 world = Row4(11, Row4(4, p));
  vWorld = world.xyz;
  vShadow = Row4(16, world);
  vEye = Row4(11, vec4(0.0, vc[8].y, 0.0, 1.0)).xyz;
  vSun = normalize(vc[9].xyz + vec3(0.0, 1e-3, 0.0));
  vRipple = tv_TexCoord;
  vDepthSky = vec2(tv_Tangent.x * 3.0, tv_Tangent.w);
}

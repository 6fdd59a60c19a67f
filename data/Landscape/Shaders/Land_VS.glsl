// Terrain cells: four atlas layers (coordinates x 32767 in two SHORT4N streams) with their
// weights, the normal with the baked sky visibility in its fourth byte, the baked light factor,
// the world point for fog and the shadow-map point ("Shadow", registers 16-19).
in vec3 tv_Position;
in vec4 tv_Normal;      // packed normal, sky visibility
in vec4 tv_Binormal;    // layers 1 and 2
in vec4 tv_TexCoord;    // layers 3 and 4
in vec4 tv_Tangent;     // layer weights / 255
in vec4 tv_BlendWeight; // 0, light factor x 10 / 255 / 50, sqrt(light factor / 255)
out vec4 vUV12;
out vec4 vUV34;
out vec4 vWeights;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vShadow;
out vec3 vEye;
out vec3 vSun;
out vec2 vBaked;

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
  vUV12 = tv_Binormal;
  vUV34 = tv_TexCoord;
  vWeights = tv_Tangent;
  vNormal = (tv_Normal.xyz * 255.0 - 127.0) / 127.0;
  vBaked = vec2(tv_Normal.w, tv_BlendWeight.z);
}

// Buildings and landscape objects (normal-mapped): the frame turned into the world by "WORLD"
// (4-7), the shadow-map point ("Shadow", 16-19), the eye and the sun.
in vec3 tv_Position;
in vec4 tv_Normal;
in vec4 tv_Tangent;
in vec4 tv_Binormal;
in vec2 tv_TexCoord;
in vec4 tv_Color;
out vec2 vTexCoord;
out vec4 vColor;
out vec3 vNormal;
out vec3 vTangent;
out vec3 vBinormal;
out vec3 vWorld;
out vec4 vShadow;
out vec3 vEye;
out vec3 vSun;

vec4 Row4(int r, vec4 p) { return vec4(dot(vc[r], p), dot(vc[r + 1], p), dot(vc[r + 2], p), dot(vc[r + 3], p)); }
vec3 Turn(vec3 v) {
  vec3 c = vec3(dot(vc[4].xyz, v), dot(vc[5].xyz, v), dot(vc[6].xyz, v));
  return vec3(dot(vc[11].xyz, c), dot(vc[12].xyz, c), dot(vc[13].xyz, c));
}
vec3 Unpack(vec4 b) { return (b.xyz * 255.0 - 127.0) / 127.0; }

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = Row4(0, p);
  // "WORLD" ends in the camera's frame; "Inv_Camera" (11-14) brings it back to the map.
  vec4 world = Row4(11, Row4(4, p));
  vWorld = world.xyz;
  vShadow = Row4(16, world);
  vEye = Row4(11, vec4(0.0, vc[8].y, 0.0, 1.0)).xyz;
  vSun = normalize(vc[9].xyz + vec3(0.0, 1e-3, 0.0));
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
  vColor = tv_Color;
  vNormal = Turn(Unpack(tv_Normal));
  vTangent = Turn(Unpack(tv_Tangent));
  vBinormal = Turn(Unpack(tv_Binormal));
}

// Water of the arena: placed like the rigid meshes, lit from above (its own layout carries no frame the arena uses).
in vec3 tv_Position;
in vec2 tv_TexCoord;
in vec4 tv_Color;
out vec2 vTexCoord;
out vec4 vColor;
out vec3 vNormal;
out vec3 vTangent;
out vec3 vBinormal;
out vec3 vWorld;
out vec4 vCamera;
out float vDepth;
out vec4 vShadow1;
out vec4 vShadow2;
out vec4 vShadow3;
out vec3 vSun;

vec4 Row4(int r, vec4 p) { return vec4(dot(vc[r], p), dot(vc[r + 1], p), dot(vc[r + 2], p), dot(vc[r + 3], p)); }
// Model directions into the camera's frame ("WORLD", 4-7), then back into the arena ("Inv_Camera", 11-14).
vec3 Turn(vec3 v) {
  vec3 c = vec3(dot(vc[4].xyz, v), dot(vc[5].xyz, v), dot(vc[6].xyz, v));
  return vec3(dot(vc[11].xyz, c), dot(vc[12].xyz, c), dot(vc[13].xyz, c));
}
vec3 Unpack(vec4 b) { return (b.xyz * 255.0 - 127.0) / 127.0; }

// "WORLD" ends in the camera's frame: the cascades' shadow matrices (16-27) start from there, and
// the eye stands 5 units behind its origin.
void Place(vec4 q) {
  gl_Position = Row4(0, q);
  vCamera = Row4(4, q);
  vDepth = vCamera.z + 5.0;
  vWorld = Row4(11, vCamera).xyz;
  vShadow1 = Row4(16, vCamera);
  vShadow2 = Row4(20, vCamera);
  vShadow3 = Row4(24, vCamera);
  vSun = normalize(vc[9].xyz + vec3(0.0, 1e-3, 0.0));
}

void main() {
  Place(vec4(tv_Position, 1.0));
  vTexCoord = tv_TexCoord;
  vColor = vec4(1.0);
  vNormal = vec3(0.0, 1.0, 0.0);
  vTangent = vec3(1.0, 0.0, 0.0);
  vBinormal = vec3(0.0, 0.0, 1.0);
}

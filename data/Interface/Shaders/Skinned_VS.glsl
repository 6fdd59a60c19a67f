// Skinned meshes: each vertex blended from up to four bones whose skinning matrices sit as three
// rows at registers 32 + 3n ("Joint" n), then placed by "Proj" at registers 0-3.
in vec3 tv_Position;
in vec4 tv_Normal;
in vec4 tv_Tangent;
in vec4 tv_Binormal;
in vec2 tv_TexCoord;
in vec4 tv_BlendIndices;
in vec4 tv_BlendWeight;
in vec4 tv_Color;
out vec2 vTexCoord;
out vec4 vColor;
out vec3 vNormal;
out vec3 vTangent;
out vec3 vBinormal;

vec3 Unpack(vec4 b) { return (b.xyz * 255.0 - 127.0) / 127.0; }

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  vec3 position = vec3(0.0), normal = vec3(0.0), tangent = vec3(0.0), binormal = vec3(0.0);
  for (int k = 0; k < 4; ++k) {
    float w = tv_BlendWeight[k];
    if (w <= 0.0) continue;
    // Bone numbers are bytes, so the rows read stay inside the register file.
    int j = 32 + 3 * int(tv_BlendIndices[k] + 0.5);
    mat3 r = mat3(vc[j].xyz, vc[j + 1].xyz, vc[j + 2].xyz);
    position += w * vec3(dot(vc[j], p), dot(vc[j + 1], p), dot(vc[j + 2], p));
    normal += w * (Unpack(tv_Normal) * r);
    tangent += w * (Unpack(tv_Tangent) * r);
    binormal += w * (Unpack(tv_Binormal) * r);
  }
  vec4 q = vec4(position, 1.0);
  gl_Position = vec4(dot(vc[0], q), dot(vc[1], q), dot(vc[2], q), dot(vc[3], q));
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
  vColor = tv_Color;
  vNormal = normal;
  vTangent = tangent;
  vBinormal = binormal;
}

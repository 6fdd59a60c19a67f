// Skinned arena figures: up to four of the 70 bone matrices ("Joint" n at 32 + 3n) per vertex.
in vec3 tv_Position;
in vec4 tv_Normal;
in vec4 tv_Tangent;
in vec4 tv_Binormal;
in vec2 tv_TexCoord;
in vec4 tv_BlendIndices;
in vec4 tv_BlendWeight;
in vec4 tv_Color;
#include "ArenaPlace.inc"

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  vec3 position = vec3(0.0), normal = vec3(0.0), tangent = vec3(0.0), binormal = vec3(0.0);
  float total = 0.0;
  for (int k = 0; k < 4; ++k) {
    float w = tv_BlendWeight[k];
    if (w <= 0.0) continue;
    int j = 32 + 3 * min(int(tv_BlendIndices[k] + 0.5), 69);
    mat3 r = mat3(vc[j].xyz, vc[j + 1].xyz, vc[j + 2].xyz);
    position += w * vec3(dot(vc[j], p), dot(vc[j + 1], p), dot(vc[j + 2], p));
    normal += w * (Unpack(tv_Normal) * r);
    tangent += w * (Unpack(tv_Tangent) * r);
    binormal += w * (Unpack(tv_Binormal) * r);
    total += w;
  }
  vec4 q = total > 0.0 ? vec4(position, 1.0) : p;
  if (total <= 0.0) normal = Unpack(tv_Normal), tangent = Unpack(tv_Tangent), binormal = Unpack(tv_Binormal);
  Place(q);
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
  vColor = tv_Color;
  vNormal = Turn(normal);
  vTangent = Turn(tangent);
  vBinormal = Turn(binormal);
}

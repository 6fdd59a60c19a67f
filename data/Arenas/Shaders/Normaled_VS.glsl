// Rigid arena meshes (billboards, textured and normal-mapped objects): placed, with their frame.
in vec3 tv_Position;
in vec4 tv_Normal;
in vec4 tv_Tangent;
in vec4 tv_Binormal;
in vec2 tv_TexCoord;
in vec4 tv_Color;
#include "ArenaPlace.inc"

void main() {
  Place(vec4(tv_Position, 1.0));
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
  vColor = tv_Color;
  vNormal = Turn(Unpack(tv_Normal));
  vTangent = Turn(Unpack(tv_Tangent));
  vBinormal = Turn(Unpack(tv_Binormal));
}

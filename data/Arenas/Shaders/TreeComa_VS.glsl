// TreeComa of the arena: placed like the rigid meshes, lit from above (its own layout carries no frame the arena uses).
in vec3 tv_Position;
in vec4 tv_TexCoord;
in vec4 tv_Color;
#include "ArenaPlace.inc"

void main() {
  Place(vec4(tv_Position, 1.0));
  vTexCoord = tv_TexCoord.xy * (32767.0 / 4096.0);
  vColor = vec4(1.0);
  vNormal = vec3(0.0, 1.0, 0.0);
  vTangent = vec3(1.0, 0.0, 0.0);
  vBinormal = vec3(0.0, 0.0, 1.0);
}

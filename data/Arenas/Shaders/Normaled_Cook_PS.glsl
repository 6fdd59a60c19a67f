// Normal-mapped and skinned arena meshes (normal map, cook).
#define NORMAL_MAP
#define COOK
#include "ArenaPixel.inc"

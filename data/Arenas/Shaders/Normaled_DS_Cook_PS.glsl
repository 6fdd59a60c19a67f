// Normal-mapped and skinned arena meshes (normal map, two sided, cook).
#define NORMAL_MAP
#define TWO_SIDED
#define COOK
#include "ArenaPixel.inc"

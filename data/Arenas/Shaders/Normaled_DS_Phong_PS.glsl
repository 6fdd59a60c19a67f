// Normal-mapped and skinned arena meshes (normal map, two sided, phong).
#define NORMAL_MAP
#define TWO_SIDED
#define PHONG
#include "ArenaPixel.inc"

// Normal-mapped and skinned arena meshes (normal map, two sided).
#define NORMAL_MAP
#define TWO_SIDED
#include "ArenaPixel.inc"

// Normal-mapped and skinned arena meshes in test mode (normal map, two sided, test).
#define NORMAL_MAP
#define TWO_SIDED
#define TEST
#include "ArenaPixel.inc"

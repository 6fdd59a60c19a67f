// Normal-mapped and skinned arena meshes in test mode (normal map, test).
#define NORMAL_MAP
#define TEST
#include "ArenaPixel.inc"

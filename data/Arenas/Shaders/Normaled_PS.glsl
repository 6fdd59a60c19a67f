// Normal-mapped and skinned arena meshes (normal map).
#define NORMAL_MAP
#include "ArenaPixel.inc"

// Normal-mapped and skinned arena meshes (normal map, phong).
#define NORMAL_MAP
#define PHONG
#include "ArenaPixel.inc"

// Textured arena meshes (two sided).
#define TWO_SIDED
#include "ArenaPixel.inc"

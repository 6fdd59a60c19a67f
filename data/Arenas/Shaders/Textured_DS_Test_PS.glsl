// Textured arena meshes in test mode (two sided, test).
#define TWO_SIDED
#define TEST
#include "ArenaPixel.inc"

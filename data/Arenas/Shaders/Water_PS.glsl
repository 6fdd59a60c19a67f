// Water of the arena (two sided, water).
#define TWO_SIDED
#define WATER
#include "ArenaPixel.inc"

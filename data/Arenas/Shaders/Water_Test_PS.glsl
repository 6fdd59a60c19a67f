// Water of the arena in test mode (two sided, test, water).
#define TWO_SIDED
#define TEST
#define WATER
#include "ArenaPixel.inc"

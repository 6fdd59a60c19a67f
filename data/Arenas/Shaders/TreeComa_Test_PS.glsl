// TreeComa of the arena in test mode (two sided, test).
#define TWO_SIDED
#define TEST
#include "ArenaPixel.inc"

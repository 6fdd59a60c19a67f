// TreeComa of the arena (two sided).
#define TWO_SIDED
#include "ArenaPixel.inc"

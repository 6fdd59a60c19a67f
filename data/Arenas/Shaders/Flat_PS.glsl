// Billboards: their texture as it is (flat).
#define FLAT
#include "ArenaPixel.inc"

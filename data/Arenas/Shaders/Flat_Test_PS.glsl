// Billboards in test mode (flat, test).
#define FLAT
#define TEST
#include "ArenaPixel.inc"

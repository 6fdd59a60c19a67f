// Textured arena meshes in test mode (test).
#define TEST
#include "ArenaPixel.inc"

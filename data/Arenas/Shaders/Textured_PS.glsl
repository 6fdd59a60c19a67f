// Textured arena meshes.
#include "ArenaPixel.inc"

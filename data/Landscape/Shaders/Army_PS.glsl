// Army figures: lit models with a gloss map.
#define GLOSS_MAP
#include "LitModel.inc"

// Lit models: map objects.
#include "LitModel.inc"

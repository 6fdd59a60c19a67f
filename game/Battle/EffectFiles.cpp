#include "game/Battle/EffectFiles.h"

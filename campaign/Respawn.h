#pragma once
// Bringing a dead army back, in a building or where it fell.
#include <cstdint>

struct TUnitContext;
struct TEconomyServices;

// Army a lives again: in building b (1 and up) or in the field (0 or less); its roster is rebuilt
// from the scenario when its rebuild switch is set, else only its leader stays.
void Army_Respawn(const TUnitContext& context, const TEconomyServices& services, int32_t a, int32_t b);

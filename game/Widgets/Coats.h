#pragma once
// Coats of arms on the screens: an index of the coat list (CoatSprites, one entry per coat file)
// as the scenario gives it to an army or a building, turned into one of its three sprites. The
// index is the scenario's, so it is checked where it is drawn: one outside the list draws nothing
// and is reported once with one error line.
#include <cstdint>
#include <vector>

#include "gamedata/Global/RulesTables.h"

// The sizes of a coat: 54 x 54, 26 x 26 and 16 x 16 pixels.
enum class TCoatSize : uint8_t { Large, Medium, Small };

// The coat's sprite at the size; -1 for an index outside the list. owner names where the index
// came from in the error line ("army 3", "building 2").
int32_t Coat_Sprite(const std::vector<TCoatSprites>& coats, int32_t coat, TCoatSize size, const char* owner,
                    int32_t number);
// The coat indices already reported are forgotten (a new game; tests).
void Coat_ForgetReports();

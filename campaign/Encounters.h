#pragma once
// Battles without the hero, settled at once with the battle simulation, and buildings passing
// from one owner to another.
#include <cstdint>
#include <functional>
#include <vector>

#include "campaign/BattleOutcome.h"

// Prepares side 1 from army a and side 2 from the target (an army, or -b for building b's
// garrison), fights the battle out in the mode that keeps its result and computes both sides'
// results into the two records. The battle library fills it; false when the battle could not be
// fought (a side without a unit fit to fight).
using TBattleFightHook =
    std::function<bool(int32_t army, int32_t target, TBattleArmy& side1, TBattleArmy& side2)>;

// Fights a's contacts in list order and applies each result; a building as the first contact
// passes to a when its defenders are beaten or it had none. Without a fight hook nothing is
// fought or changed: false, with an error line.
bool AI_ResolveEncounter(const TUnitContext& context, TBattleOutcome& outcome, const TBattleFightHook& fight,
                         int32_t a);
// Building b (0: the one a stands in) passes to army a; cause is the building that pressed it.
void Building_ChangeOwner(const TUnitContext& context, std::vector<TNotice>& notices, int32_t a, int32_t b,
                          int32_t cause);
// Army a lost a fight it could not take up: marked dead with the victor, like a beaten army.
void Army_MarkBeaten(TCampaignState& state, int32_t a, int32_t victor);

#pragma once
// Spell effects in battle: the loaded effect definitions and their play on a personage through
// the battle effects manager.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/Battle/EffectFiles.h"

// The effect definitions read at start; a spell's effect index points into it.
extern std::vector<TEffectDef> EffectDefs;
// A spell's effect definition by spell number (-1 none), linked by the VideoEffect names.
extern std::vector<int32_t> SpellEffects;
struct TRulesTables;
void Effects_LinkSpells(const TRulesTables& rules);
// Puts a part's mesh into the arena under the name; the battle screen fills it (empty: -1).
using TEffectMeshMaker =
    std::function<int32_t(const TEffectDef& effect, const TEffectPart& part, const std::string& name)>;
extern TEffectMeshMaker EffectMeshMaker;
// Schedules the spell's effect on the personage entry from t; nothing for a spell without one.
void Effect_Play(int32_t t, int32_t entry, int32_t spell);

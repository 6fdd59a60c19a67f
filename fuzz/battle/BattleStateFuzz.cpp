// Arbitrary bytes as the two battle sides (the records a battle dump holds) and the field's
// occupancy, then every rule of the battle foundations run over them: queries, statistics,
// previews, fear, hits, horses and new rounds. Nothing may crash or overflow, and a unit that
// falls is gone from its cell in Occupancy.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "battle/BattleField.h"
#include "battle/BattleField3D.h"
#include "battle/BattleHealth.h"
#include "battle/BattleStats.h"
#include "campaign/MainAIOptions.h"
#include "gamedata/Global/RulesTables.h"

namespace {

// Rules shared by all inputs. Tables and AI must stay declared before UnitRules, because members
// are built in declaration order and UnitRules is constructed from both.
struct TFuzzWorld {
  std::unique_ptr<TRulesTables> Tables = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TUnitRules UnitRules{*Tables, AI};
  TBattleRules Rules;
  TSiegeInfo Siege{3, 3, 0, 0, 2, {0, 0, 0}};
  TBattleHooks Hooks;

  TFuzzWorld() {
    // Gives values from -10 to 49, so penalties and gains both occur: type 0 gets -10, type 1 gets
    // 27, type 2 gets 74 % 60 - 10 = 4.
    for (int32_t b = 0; b < BonusTypeCount; ++b) Tables->BonusValueByType[size_t(b)] = (b * 37) % 60 - 10;
    Tables->ItemCount = 3;
    Tables->ItemTable[1].MainType = 29;
    Tables->ItemTable[1].Prc.Initiative = 200;
    Tables->ItemTable[2].MainType = 12;
    Tables->ItemTable[3].MainType = 7;
    Tables->SpellCount = 2;
    Tables->SpellTable[1].Effect[0] = uint8_t(TSpellEffect::eKnockOut);
    Tables->SpellTable[1].EffectBonus[0] = uint8_t(TBonusType::eInvalid);
    Tables->SpellTable[2].Effect[0] = uint8_t(TSpellEffect::eDamage);
    Tables->SpellTable[2].EffectBonus[0] = uint8_t(TBonusType::eStrikeCircle);
    Tables->SpellTable[2].Effect[1] = uint8_t(TSpellEffect::eHit);
    Tables->SpellTable[2].EffectBonus[1] = uint8_t(TBonusType::eRust);
    Tables->UnitCount = 1;
    Tables->UnitTypeTable[1].TypeIndex = 1;
    Tables->UnitTypeTable[1].WoundCapacity = 4;
    // A fixed formula stands in for the spell power, so the same input gives the same result on
    // each run. The remainder keeps its sign, which puts the result between -59 and 19. Spell 2,
    // effect 1, stat 0, power 120, strength 30: 14 + 3 - 20 + 4 = 1, less 20 is -19.
    Hooks.Spell_CalkPower = [](const TBattleState&, int32_t spell, int32_t effect, int32_t stat, int32_t,
                               int32_t, int32_t power, int32_t strength) {
      return int32_t((int64_t(spell) * 7 + effect * 3 + stat - power % 50 + strength % 13) % 40) - 20;
    };
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzWorld world;
  auto state = std::make_unique<TBattleState>();
  // The input is laid out as the sides, then the occupancy, then single bytes. Each copy is cut to
  // what is left, and used never exceeds size, so the subtraction below cannot wrap.
  size_t used = std::min(size, sizeof(TBattleSides));
  std::memcpy(state->Sides.data(), data, used);
  const size_t occupancy = std::min(size - used, sizeof(TCellMap));
  std::memcpy(state->Occupancy.data(), data + used, occupancy);
  used += occupancy;
  // Gives 0 once the input is used up, so a short input still runs every loop below.
  auto next = [&]() -> uint8_t { return used < size ? data[used++] : 0; };
  state->Round = next() % 30;
  state->DayPart = next() % 13;
  state->BattleKind = next() % 16;
  state->SideBlocks[0].Kills = next();
  state->SideBlocks[1].Kills = next();
  state->ActorInitiative = int8_t(next());

  TBattle battle{*state, world.UnitRules, world.Rules, world.Siege, world.Hooks};
  // Sides 0 and 3 and units -1, 0 and 16 lie just outside the ranges the hit loop uses (1 to 2 and
  // 1 to 15), so each call here must also cope with a unit that does not exist.
  for (int32_t side = 0; side <= 3; ++side)
    for (int32_t unit = -1; unit <= 16; ++unit) {
      const TCell cell = BattleUnit_Cell(*state, side, unit);
      for (int32_t stat = -1; stat <= 9; ++stat) (void)BattleUnit_GetStat(*state, side, unit, stat);
      (void)BattleUnit_Initiative(*state, side, unit);
      (void)BattleUnit_Health(*state, side, unit);
      (void)BattleUnit_CanHitCell(*state, side, unit, Cell_Make(0, 3));
      (void)BattleUnit_CanHit(*state, side, unit, 3 - side, 1);
      for (int32_t mode = 0; mode <= 3; ++mode)
        (void)BattleUnit_AttackDir(*state, side, unit, 3 - side, 2, mode);
      (void)BattleUnit_CellHolds(*state, side, unit, cell, 4, RelationEnemy);
      (void)BattleUnit_CanStrikeFirst(*state, side, unit, Cell_Make(1, 3));
      (void)Cell_IsBehind(cell, Cell_Make(0, 3), 7000);
      BattleUnit_CalkStats(battle, side, unit);
      // The arguments vary with the unit number: unit 3 passes 2, 3000, 75 and true, while unit -1
      // passes 2, -1000, -25 and true.
      BattleUnit_CalkStats(battle, side, unit, 1 + (unit & 1), unit * 1000, unit * 25, (unit & 2) != 0);
      BattleUnit_CalkStats(battle, side, unit, -1);
      Battle_UpdateFear(battle, side, unit);
      BattleUnit_FaceTo(*state, side, unit, 3 - side, unit);
      BattleUnit_PlaceAndFace(*state, side, unit, 0, 0, 1, 4);
    }
  for (int32_t round = 0; round < 3; ++round) {
    for (int32_t unit = 1; unit <= 15; ++unit) {
      // The side alternates with the unit and swaps each round: unit 1 is on side 2 in round 0, on
      // side 1 in round 1.
      const int32_t side = 1 + (unit + round) % 2;
      // Ranges from -38000 for byte 0 to 38755 for byte 255, past the 16-bit limits both ways.
      // Exhausted input therefore means a heavy loss for each unit.
      const int32_t delta = int32_t(next()) * 301 - 38000;
      const uint8_t kind = next() % BattleActionCount;
      const bool wasAlive = Battle_Unit(*state, side, unit)->Health > 0;
      BattleUnit_ChangeHealth(battle, side, unit, delta, kind, 3 - side, 1 + next() % 15);
      const TUnit& hit = *Battle_Unit(*state, side, unit);
      // Only a unit that falls in this very call is checked: one already without health in the
      // input may still be named by the arbitrary occupancy bytes.
      if (wasAlive && hit.Health <= 0) {
        const TCell cell = BattleUnit_Cell(*state, side, unit);
        const int32_t index = CellMap_Index(cell);
        // Occupancy names side 1 units by positive numbers and side 2 units by negative ones, so
        // unit 5 of side 2 is -5. A negative index has no entry to look up.
        if (index >= 0 && state->Occupancy[size_t(index)] == (side == 1 ? unit : -unit)) std::abort();
      }
      BattleUnit_HorseHit(battle, 3 - side, 1, side, unit, mDie);
      BattleUnit_AddExp(*state, side, unit, 3 - side, 1 + unit % 15, 0);
      Battle_RefreshNeighbours(battle, side, unit);
    }
    // Later passes start from the state the rules left behind, not from the raw input.
    Battle_NewRound(*state, world.Rules);
  }
  (void)CellMap_FindMax(state->Occupancy);
  return 0;
}

// Loads arbitrary bytes as a battle test layout and as a dump. A refused file must leave the set-up
// untouched; a taken one must hold at most 15 units a side, numbered without gaps, each on the cell
// that names it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/BattleField.h"
#include "campaign/MainAIOptions.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "engine/Tv6_System/ErrorText.h"

namespace {

// Type -1 is filled besides 1 and 2, as the type table is also indexed by negative numbers.
// UnitRules refers to the two members above it, so they must come first.
struct TFuzzRules {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TUnitRules UnitRules{*Rules, AI};
  TFuzzRules() {
    for (int32_t t : {1, 2, -1}) {
      TUnit& type = Rules->UnitTypeTable[t];
      type.TypeIndex = t;
      type.Name.Set("Type");
    }
    Rules->UnitCount = 2;
    Rules->ItemCount = 3;
    Rules->SpellCount = 2;
  }
};

// Works from the cells to the units. As a unit stores a single column and row, two cells naming
// the same unit cannot both pass.
void Check(const TBattleTestSetup& setup) {
  for (int32_t side = 1; side <= 2; ++side) {
    const TBattleArmy& army = BattleTest_Side(setup, side);
    if (army.LiveCount < 0 || army.LiveCount > RosterPlaces || army.StartCount != army.LiveCount ||
        army.UnitCount != army.LiveCount)
      std::abort();
  }
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      const int32_t entry = CellMap_Get(setup.CellUnit, Cell_Make(x, y));
      if (entry == 0) continue;
      const TBattleArmy& army = BattleTest_Side(setup, entry > 0 ? 1 : 2);
      // The sign picks the side and the size picks the unit, counted from 1: -4 is unit 4 of side
      // 2, held in Units[3].
      const int32_t n = entry > 0 ? entry : -entry;
      // Must come before the lookup below, which would otherwise index past the live units.
      if (!Hex_CellValid(x, y, 0) || n > army.LiveCount) std::abort();
      const TUnit& unit = army.Units[n - 1];
      if (unit.FormationColumn != x || unit.FormationRow != y) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzRules rules;
  const TBattleTestMakeUnit maker = [](int32_t type, int32_t level, int32_t) {
    TUnit unit;
    // Clears the whole record first, so no field is left unset when only type, level and name are
    // filled.
    std::memset(&unit, 0, sizeof unit);
    unit.TypeIndex = type;
    unit.Level = level;
    unit.Name.Set("Made");
    return unit;
  };
  // Each name gets a fresh set-up, so the first load cannot influence the second.
  for (const char* name : {"fuzz.bsd", "fuzz.Bgd"}) {
    auto setup = std::make_unique<TBattleTestSetup>();
    BattleTest_Clear(*setup);
    // A non-zero mark in an otherwise cleared set-up: a loader that wipes the set-up and then
    // refuses the file would lose it, and the byte comparison below would show that.
    setup->CellWeapon[5] = 77;
    auto before = std::make_unique<TBattleTestSetup>(*setup);
    const TBattleTestLoad result =
        BattleTest_LoadBytes(*setup, name, std::vector<uint8_t>(data, data + size), rules.UnitRules, maker);
    if (result.Taken)
      Check(*setup);
    else if (std::memcmp(setup.get(), before.get(), sizeof *before) != 0)
      std::abort();
  }
  Engine_ClearErrorText();
  return 0;
}

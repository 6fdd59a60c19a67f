#include "tools/ScenarioMaker/BattleLayout.h"

#include <cstring>
#include <vector>

#include "battle/BattleField.h"
#include "campaign/UnitRecalc.h"

namespace {

// The used types of an attack class that are not heroes, in index order; the class is taken from
// the type's own statistics (the rules are read here without their recompute).
std::vector<int32_t> TypesOf(const TRulesTables& rules, uint8_t attackClass) {
  std::vector<int32_t> types;
  for (int32_t t = 1; t <= rules.UnitCount && t <= MaxUnitTypes; ++t) {
    const TUnit& type = rules.UnitTypeTable[t];
    if (type.Used && type.BaseStats.Hits > 0 && Unit_AttackClassOf(type.BaseStats) == attackClass &&
        type.Kind != uint8_t(TUnitKind::Hero))
      types.push_back(t);
  }
  return types;
}

}  // namespace

bool BattleLayout_MakeSample(const TRulesTables& rules, TBattleTestSetup& setup) {
  std::memset(&setup, 0, sizeof setup);
  const std::vector<int32_t> melee = TypesOf(rules, AttackMelee);
  const std::vector<int32_t> ranged = TypesOf(rules, AttackRanged);
  const std::vector<int32_t> magic = TypesOf(rules, AttackMagic);
  if (melee.size() < 6 || ranged.size() < 2 || magic.size() < 2) return false;
  // Row (from the middle), column, kind (0 melee, 1 ranged, 2 magic), level; weapon 0 is the
  // type's own.
  struct TPlace {
    int32_t Row, Column, Kind, Level;
  };
  constexpr TPlace places[] = {{1, 2, 0, 1}, {1, 3, 0, 2}, {1, 4, 0, 1}, {2, 3, 1, 0}, {3, 3, 2, 1}};
  for (int32_t side = 1; side <= 2; ++side) {
    int32_t n = 0;
    for (const TPlace& p : places) {
      const std::vector<int32_t>& pool = p.Kind == 0 ? melee : p.Kind == 1 ? ranged : magic;
      // The upper army takes the next types of each kind.
      const size_t pick = p.Kind == 0 ? size_t((side - 1) * 3 + n) : size_t(side - 1);
      const TCell cell = Cell_Make(side == 1 ? -p.Row : p.Row, p.Column);
      ++n;
      CellMap_Set(setup.CellUnit, cell, side == 1 ? n : -n);
      CellMap_Set(setup.CellType, cell, pool[pick]);
      CellMap_Set(setup.CellLevel, cell, p.Level);
    }
  }
  return true;
}

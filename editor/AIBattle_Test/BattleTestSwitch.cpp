// The switch between placement and battle mode, the AI settings of the sides, the preview text of
// a manual action and the unit list with its sort key.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "battle/AIChooseAction.h"
#include "battle/BattleField.h"
#include "battle/Simulate.h"
#include "editor/AIBattle_Test/BattleTest.h"
#include "editor/Info_Unit/UnitListTools.h"
#include "gamedata/Global/RulesNames.h"

namespace {

std::string Signed(int64_t value) { return (value > 0 ? "+" : "") + std::to_string(value); }

// Level and flags 1..4 of AI level switch positions 0..4, side 1 and side 2 (position 3 differs).
struct TAILevel {
  int32_t Level;
  // In the order BattleTest_ApplyAILevel stores them: KillTarget, CureTarget, AIControlled,
  // AIAction.
  uint8_t Flags[4];
};
// Position 4 holds the same numbers as position 0; what sets it apart is the PlayerFlag that
// BattleTest_ApplyAILevel raises for it.
constexpr TAILevel AILevels[2][5] = {
    {{4, {1, 1, 1, 1}}, {3, {1, 1, 1, 1}}, {2, {1, 0, 0, 1}}, {1, {0, 0, 0, 0}}, {4, {1, 1, 1, 1}}},
    {{4, {1, 1, 1, 1}}, {3, {1, 1, 1, 1}}, {2, {1, 0, 0, 1}}, {2, {0, 0, 0, 0}}, {4, {1, 1, 1, 1}}},
};

}  // namespace

// The cell map decides where units stand: a placed unit gets its cell's column and row, and a unit
// missing from the map keeps the ones it had.
void BattleTest_CellsToUnits(TBattleTestSetup& setup) {
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      if (!Hex_CellValid(x, y, 0)) continue;
      const int32_t entry = CellMap_Get(setup.CellUnit, Cell_Make(x, y));
      // An entry beyond the roster would index outside the army's units, so it is passed over like
      // an empty cell.
      if (entry == 0 || entry < -RosterPlaces || entry > RosterPlaces) continue;
      // The sign picks the army and the magnitude, counted from 1, the place: -3 is Units[2] of
      // side 2.
      TUnit& unit = BattleTest_Side(setup, entry > 0 ? 1 : 2).Units[(entry > 0 ? entry : -entry) - 1];
      unit.FormationColumn = x;
      unit.FormationRow = y;
    }
}

void BattleTest_PrepareSides(TBattleTestSetup& setup) {
  for (int32_t side = 1; side <= 2; ++side) {
    TBattleArmy& army = BattleTest_Side(setup, side);
    // Gives -1 and -2, the same ids ApplyFieldMode writes as the attacker of a siege.
    army.ArmyId = -side;
    const int32_t count = std::clamp(army.LiveCount, 0, RosterPlaces);
    for (int32_t n = 1; n <= count; ++n) {
      TUnit& unit = army.Units[n - 1];
      std::memmove(unit.BattleStatsCopy, &unit.CurrentStats, sizeof unit.BattleStatsCopy);
    }
  }
}

void BattleTest_ApplyAILevel(TBattleArmy& side, int32_t sideNumber, int32_t position) {
  const int32_t p = std::clamp(position, 0, 4);
  const TAILevel& level = AILevels[sideNumber == 2 ? 1 : 0][p];
  side.PlayerFlag = p == 4 ? 1 : 0;
  side.KillTarget = level.Flags[0];
  side.CureTarget = level.Flags[1];
  side.AIControlled = level.Flags[2];
  side.AIAction = level.Flags[3];
  // The level goes in as raw bytes at the start of the reserved block, which memcpy can do
  // whatever the block's type or alignment.
  std::memcpy(side.Reserved25916, &level.Level, sizeof level.Level);
}

void TBattleTest::SwitchMode(bool battleMode) {
  BattleMode = battleMode;
  // Set in both directions, so a loop still running ends at its next step; RunBattle clears the
  // flag and therefore has to be called after this method.
  StopRequest = true;
  BattleTest_CellsToUnits(Setup);
  if (!battleMode) return;
  BattleTest_PrepareSides(Setup);
  ApplyFieldMode();
  TBattle battle = Battle();
  TBattleSimContext context;
  context.Decide = Context.Decide ? Context.Decide : TBattleDecide(AI_ChooseAction);
  if (Context.LoadRules) context.LoadRules = [this] { Context.LoadRules(Rules); };
  // The switches count relief and time from 0, the battle from 1: relief position 0 is passed as
  // 1.
  Battle_Simulate(battle, Setup.Side1, Setup.Side2, uint8_t(Switches.ArenaRelief + 1),
                  uint8_t(Switches.Time + 1), 3, context);
  // The preparation fought the battle once and put the sides back, but not the losses of its
  // last round: the battle starts with none, as every battle does.
  TestBattle->RoundLoss = {};
  // The field shows cards, not figures: facings turning with the wall clock would make the
  // battle depend on the pace it is watched at.
  TestBattle->Visual = 0;
  // While KeepDumpAI is set, the AI fields the sides already carry survive; otherwise the level
  // switches overwrite them.
  if (!KeepDumpAI) sbAILevelClick();
}

void TBattleTest::sbAILevelClick() {
  if (!BattleMode) return;
  KeepDumpAI = false;
  for (int32_t side = 1; side <= 2; ++side) {
    const int32_t position = Switches.AILevel[size_t(side - 1)];
    // This also writes AIControlled, so a mode chosen through sbAIModeClick lasts only until the
    // next level click.
    BattleTest_ApplyAILevel(TestBattle->Sides[size_t(side - 1)], side, position);
    if (Turn.Side == side) Turn.PlayerDecides = position == 4 ? 1 : 0;
  }
}

void TBattleTest::sbAIModeClick(int32_t side) {
  if (side != 1 && side != 2) return;
  KeepDumpAI = false;
  TestBattle->Sides[size_t(side - 1)].AIControlled = Switches.AIMode[size_t(side - 1)] == 0 ? 1 : 0;
}

void TBattleTest::sbButtonDefModeClick(int32_t side, int32_t position) {
  if (side != 1 && side != 2) return;
  Switches.BattleField[size_t(side - 1)] = position;
  // 2 - side is the index of the other side, which drops to 0 because ApplyFieldMode takes one
  // defender only.
  if (position >= 2 && position <= 4) Switches.BattleField[size_t(2 - side)] = 0;
  ApplyFieldMode();
}

void TBattleTest::ApplyFieldMode() {
  SiegeInfo.Attacker = SiegeInfo.AttackerSide = SiegeInfo_NoAssault;
  auto fortified = [](int32_t position) { return position >= 2 && position <= 4; };
  int32_t position = 0;
  if (fortified(Switches.BattleField[0])) {
    // The fortified side defends, so side 1 behind walls makes army -2 the attacker. Side 1 is
    // asked first and wins if both are fortified.
    SiegeInfo.Attacker = -2;
    position = Switches.BattleField[0];
  } else if (fortified(Switches.BattleField[1])) {
    SiegeInfo.Attacker = -1;
    position = Switches.BattleField[1];
  }
  if (position == 0) return;
  // Positions 2, 3 and 4 give 150, 300 and 450 here, then 100, 200, 300 and 5, 10, 15 below.
  SiegeInfo.Volley = uint16_t(150 * (position - 1));
  SiegeInfo.SiegeValue = uint16_t(100 * (position - 1));
  SiegeInfo.SiegeLevel = uint8_t(5 * (position - 1));
}

std::string BattleTest_PreviewText(const TUnitChange& change, bool english) {
  static constexpr const char* Labels[UnitStatCount] = {"Hit", "Ini", "Atk", "Bow",
                                                        "Spp", "Def", "Prt", "Res"};
  const TBattleTestTexts& t = BattleTest_Texts(english);
  std::string text;
  const int64_t health = change.HealthDelta;
  if (health > 0) text = std::string(t.Healing) + std::to_string(health);
  if (health < 0) text = std::string(t.Damage) + std::to_string(health);
  std::string line;
  for (int32_t s = 0; s < UnitStatCount; ++s)
    if (change.StatDelta[size_t(s)] != 0)
      line += std::string(Labels[s]) + " " + Signed(change.StatDelta[size_t(s)]) + "  ";
  // Bonus b is bit b % 8 of byte b / 8, so bonus 10 is bit 2 of byte 1; number 0 is not shown.
  for (int32_t b = 1; b < int32_t(BonusTypeNames.size()); ++b)
    if (change.BonusesGained[size_t(b / 8)] & (1u << (b % 8)))
      line += "+" + std::string(BonusTypeNames[size_t(b)]) + "   ";
  if (!line.empty()) text += "\n" + line;
  // The preview's mana change: negative spent, positive gained.
  const int64_t mana = change.PreviewManaCost;
  if (mana < 0) text += std::string(t.ManaSpent) + std::to_string(-mana);
  if (mana > 0) text += std::string(t.ManaGained) + std::to_string(mana);
  return text;
}

// The unit database's order: weapon, kind, level, cost.
int32_t BattleTest_UnitSortKey(const TRulesTables& rules, int32_t type) { return Unit_SortKey(rules, type); }

// The filter is the row index of ComboBoxType, so the cases must follow the order of its items. A
// type may pass several: kind 5 with a shot attack passes 1 and 5.
bool BattleTest_PassesFilter(const TUnit& t, int32_t filter) {
  const int32_t kind = t.Kind, nature = t.Nature, levelUp = t.LevelUp;
  const TUnitStats& s = t.BaseStats;
  switch (filter) {
    case 1:
      return kind == 5;
    case 2:
      return (kind == 6 || kind == 10) && s.AttackBlow > 0;
    case 3:
      return kind == 7;
    case 4:
      return kind == 8;
    case 5:
      return s.AttackShot > 0 && kind != 9;
    case 6:
      return s.MagicPower > 0 && levelUp >= 2 && levelUp <= 4 && kind != 8;
    case 7:
      return s.MagicPower > 0 && levelUp >= 5 && levelUp <= 7;
    case 8:
      return kind == 9;
    case 9:
      return kind == 1 || kind == 2;
    case 10:
      return nature == 3 || kind == 3 || (kind >= 14 && kind <= 16);
    case 11:
      return nature == 4 || nature == 18 || nature == 19;
    case 12:
      return t.SortGroup == 13;
    default:
      return true;  // every used type, also for rows past the known filters
  }
}

std::vector<int32_t> BattleTest_UnitList(const TRulesTables& rules, int32_t filter) {
  std::vector<int32_t> list;
  const int32_t count = std::min(rules.UnitCount, MaxUnitTypes);
  for (int32_t j = 1; j <= count; ++j)
    if (rules.UnitTypeTable[j].Used != 0 && BattleTest_PassesFilter(rules.UnitTypeTable[j], filter))
      list.push_back(j);
  std::vector<int32_t> keys;
  for (int32_t j : list) keys.push_back(BattleTest_UnitSortKey(rules, j));
  // A selection sort that swaps list and keys together so they stay paired. Equal keys can change
  // places: with keys 2, 2, 1 the first 2 ends up behind the second, so another sort could order
  // ties differently.
  for (size_t i = 0; i < list.size(); ++i) {
    size_t best = i;
    for (size_t k = i + 1; k < list.size(); ++k)
      if (keys[k] < keys[best]) best = k;
    std::swap(list[i], list[best]);
    std::swap(keys[i], keys[best]);
  }
  return list;
}

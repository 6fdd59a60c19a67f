// Placement mode: units made battle-ready, placed, removed, levelled and armed; a side's front row
// filled for a quick test; the disposition marks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/AIChooseAction.h"
#include "battle/BattleField.h"
#include "battle/BattleSides.h"
#include "battle/Hits.h"
#include "campaign/AIRandom.h"
#include "campaign/FormationCells.h"
#include "campaign/MainAIOptions.h"
#include "campaign/UnitStrength.h"
#include "editor/AIBattle_Test/BattleTest.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"

namespace {

// Placement knows no casualties, so the three counts move together; loops over the army rely on
// CountOf, which reads only LiveCount.
void SetCounts(TBattleArmy& army, int32_t count) {
  army.LiveCount = army.StartCount = army.UnitCount = count;
}

// A negative or oversized count is clamped, so unit numbers 1..count stay within what EntryUnit
// accepts.
int32_t CountOf(const TBattleArmy& army) { return std::clamp(army.LiveCount, 0, RosterPlaces); }

// The side and unit number a cell-map entry names; false for an empty entry or one past the slots.
bool EntryUnit(int32_t entry, int32_t& side, int32_t& unit) {
  // The sign carries the side and the size the 1-based unit number: 3 is unit 3 of side 1, -3 is
  // unit 3 of side 2. The range is tested before the negation, so that cannot overflow.
  if (entry == 0 || entry < -RosterPlaces || entry > RosterPlaces) return false;
  side = entry > 0 ? 1 : 2;
  unit = entry > 0 ? entry : -entry;
  return true;
}

// Only the sign is tested, so entries too large for EntryUnit still count for their side and get
// cleared with it; 0 belongs to neither.
bool SideEntry(int32_t entry, int32_t side) { return side == 1 ? entry > 0 : entry < 0; }

}  // namespace

// One set-up is shared by all callers. It is made and cleared on the first call and not deleted
// here, so references to it stay good until the program ends.
TBattleTestSetup& BattleTestSetup() {
  static TBattleTestSetup* setup = [] {
    auto* made = new TBattleTestSetup;
    BattleTest_Clear(*made);
    return made;
  }();
  return *setup;
}

// The armies are the source and the two cell maps are rebuilt from them; the weapon and level maps
// are left alone. When two units claim one cell the later one written wins, and side 2 is written
// after side 1.
void BattleTest_CellsFromArmies(TBattleTestSetup& setup) {
  setup.CellUnit.fill(0);
  setup.CellType.fill(0);
  for (int32_t side = 1; side <= 2; ++side) {
    TBattleArmy& army = BattleTest_Side(setup, side);
    const int32_t count = CountOf(army);
    SetCounts(army, count);
    for (int32_t n = 1; n <= count; ++n) {
      const TUnit& unit = army.Units[n - 1];
      // A unit off the field has no card to stand on.
      if (!Hex_CellValid(unit.FormationColumn, unit.FormationRow, 0)) continue;
      const TCell cell = Cell_Make(unit.FormationColumn, unit.FormationRow);
      CellMap_Set(setup.CellUnit, cell, side == 1 ? n : -n);
      CellMap_Set(setup.CellType, cell, unit.TypeIndex);
    }
  }
}

TBattleTest::TBattleTest(TBattleTestSetup& setup, TBattleTestContext context)
    : Setup(setup),
      Context(std::move(context)),
      TestBattle(std::make_unique<TBattleState>()),
      BattleTestResults(std::make_unique<std::array<TBattleArmy, 2>>()) {
  std::memset(BattleTestResults->data(), 0, sizeof(*BattleTestResults));
  // This reads the member Context, since the parameter of nearly the same name has already been
  // moved from.
  Hooks = Battle_StandardHooks(*Context.UnitRules);
  // Until a battle runs the cards show experience and strength.
  TestBattle->Ended = 1;
}

TBattleTest::~TBattleTest() = default;

TBattle TBattleTest::Battle() { return TBattle{*TestBattle, *Context.UnitRules, Rules, SiegeInfo, Hooks}; }

// The unit is built up in work and handed over by Unit_BattleCopy at the end. A type that is not
// loaded gives an all-zero unit, not an error, so callers that must refuse such a type check it
// first, as PlaceUnit and TestPlacement do.
TUnit TBattleTest::MakeUnit(int32_t type, uint8_t mode, int32_t level, int32_t weapon) const {
  const TUnitRules& rules = *Context.UnitRules;
  TUnit work;
  std::memset(&work, 0, sizeof work);
  TUnit unit = work;
  if (!BattleTest_TypeLoaded(rules.Rules, type)) return unit;
  work.TypeIndex = type;
  work.Name = rules.Rules.UnitTypeTable[type].Name;
  work.ExperienceLevel = std::clamp(level, 0, 7);
  // The + 1 keeps 0 out of the seeds. The draw happens only with personalization on, so that
  // option also shifts every later draw from the same random stream.
  if (rules.AI.PersonalizationRules.UseUnitPersonalization) work.PersonalSeed = AI_RandomInt(30000) + 1;
  std::vector<int32_t> removed;
  Unit_Recalc(rules, work, mode, weapon, removed);
  // Health and mana start full. They can only be read after Unit_Recalc, because CurrentStats is
  // still zero before it.
  work.Health = work.CurrentStats.Hits;
  work.Mana = work.CurrentStats.MagicPower;
  Unit_CalkStrength(rules, work);
  Unit_BattleCopy(rules.Rules, work, unit);
  return unit;
}

// Works only on the set-up passed in and changes no member, which lets the batch workers call it
// at the same time, each with its own set-up. The whole side is replaced, units in other columns
// included.
void TBattleTest::FillSide(int32_t side, int32_t type, TBattleTestSetup& setup, int32_t weapon) const {
  if (side != 1 && side != 2) return;
  TBattleArmy& army = BattleTest_Side(setup, side);
  std::memset(&army, 0, sizeof army);
  // The side's old entries would name slots of the refilled army: they go.
  for (size_t i = 0; i < setup.CellUnit.size(); ++i)
    if (SideEntry(setup.CellUnit[i], side)) setup.CellUnit[i] = setup.CellType[i] = 0;
  const int32_t x = side == 1 ? -1 : 1;
  int32_t n = 0;
  for (int32_t y = 1; y <= 6; ++y) {
    // Cells off the field use up no number, so unit numbers stay dense and unit n sits in slot n -
    // 1.
    if (!Hex_CellValid(x, y, 0)) continue;
    ++n;
    TUnit unit = MakeUnit(type, RecalcNewChosen, 0, weapon);
    unit.FormationColumn = x;
    unit.FormationRow = y;
    // The front row acts from the left: earlier units get the higher initiative.
    TUnitStats base;
    // The stats are copied out, changed and copied back because BattleStatsCopy is not edited in
    // place. This has to follow MakeUnit, which creates the unit anew.
    std::memcpy(&base, unit.BattleStatsCopy, sizeof base);
    // The bonus shrinks with the unit number: unit 1 gets +11, unit 2 gets +10 and unit 5 gets +7.
    base.Initiative = int16_t(base.Initiative + 12 - n);
    std::memcpy(unit.BattleStatsCopy, &base, sizeof base);
    army.Units[n - 1] = unit;
    const TCell cell = Cell_Make(x, y);
    CellMap_Set(setup.CellWeapon, cell, weapon);
    CellMap_Set(setup.CellUnit, cell, side == 1 ? n : -n);
    CellMap_Set(setup.CellType, cell, unit.TypeIndex);
  }
  SetCounts(army, n);
}

// With the switch off the map keeps its old content; during a battle it is blanked and stays
// blank. Both sides write the same mark, so the map does not tell whose cell it is.
void TBattleTest::MarkDisposition() {
  if (!Switches.TestDisposition) return;
  DispositionMap.fill(0);
  if (BattleMode) return;
  for (int32_t side = 1; side <= 2; ++side) {
    TFormationMarks marks{};
    if (!Army_FormationCells(BattleTest_Side(Setup, side), marks)) continue;
    // The first index of the marks is the distance from the middle column, mirrored for side 1:
    // marks[1][3] becomes cell (-2, 4) for side 1 and (2, 4) for side 2.
    for (int32_t r = 1; r <= 3; ++r)
      for (int32_t c = 1; c <= 6; ++c)
        if (marks[size_t(r - 1)][size_t(c - 1)])
          CellMap_Set(DispositionMap, Cell_Make(side == 1 ? -r : r, c), 1);
  }
}

// SetArmy overrides the position: 1 gives side 2 and 2 gives side 1 wherever the cell lies.
// Otherwise the sign of the column decides, and column 0 gives 0, which PlaceUnit refuses.
int32_t TBattleTest::PlacementSide(int32_t x) const {
  if (Switches.SetArmy == 1) return 2;
  if (Switches.SetArmy == 2) return 1;
  return x < 0 ? 1 : x > 0 ? 2 : 0;
}

// Every check comes before the first write, so a refusal leaves the set-up as it was. The new unit
// is appended, taking number count + 1.
bool TBattleTest::PlaceUnit(int32_t x, int32_t y, int32_t type) {
  if (!Hex_CellValid(x, y, 0)) return false;
  const TCell cell = Cell_Make(x, y);
  if (CellMap_Get(Setup.CellUnit, cell) != 0) return false;
  if (!BattleTest_TypeLoaded(Context.UnitRules->Rules, type)) return false;
  const int32_t side = PlacementSide(x);
  if (side == 0) return false;
  TBattleArmy& army = BattleTest_Side(Setup, side);
  const int32_t count = CountOf(army);
  if (count >= RosterPlaces) return false;
  const int32_t n = count + 1;
  CellMap_Set(Setup.CellUnit, cell, side == 1 ? n : -n);
  CellMap_Set(Setup.CellType, cell, type);
  // This entry is not used for the unit made below, which gets -1; ChangeLevel reads it later when
  // it recalculates the unit.
  CellMap_Set(Setup.CellWeapon, cell, Context.DefaultWeapon ? Context.DefaultWeapon(type) : 0);
  // The unit is made at level 0; an old level left on the cell would come back with the layout.
  CellMap_Set(Setup.CellLevel, cell, 0);
  TUnit unit = MakeUnit(type, RecalcNewDefault, 0, -1);
  unit.FormationColumn = x;
  unit.FormationRow = y;
  army.Units[n - 1] = unit;
  SetCounts(army, n);
  return true;
}

// Closes the gap in the army and renumbers the cell map to match. Removing unit 2 of 4 moves units
// 3 and 4 down a slot, and their entries 3 and 4 become 2 and 3 (on side 2, -3 and -4 become -2
// and -3).
bool TBattleTest::RemoveUnit(int32_t x, int32_t y) {
  if (!Hex_CellValid(x, y, 0)) return false;
  const TCell cell = Cell_Make(x, y);
  int32_t side = 0, n = 0;
  if (!EntryUnit(CellMap_Get(Setup.CellUnit, cell), side, n)) {
    // A nonzero entry that names no possible slot has no unit behind it, so only the cell is
    // cleared.
    if (CellMap_Get(Setup.CellUnit, cell) == 0) return false;
    CellMap_Set(Setup.CellUnit, cell, 0);
    CellMap_Set(Setup.CellType, cell, 0);
    return true;
  }
  TBattleArmy& army = BattleTest_Side(Setup, side);
  const int32_t count = CountOf(army);
  CellMap_Set(Setup.CellType, cell, 0);
  if (n <= count) {
    for (int32_t k = n; k < count; ++k) army.Units[k - 1] = army.Units[k];
    // After the shift the last slot still holds a copy of the unit before it, so it is zeroed.
    std::memset(&army.Units[count - 1], 0, sizeof(TUnit));
    SetCounts(army, count - 1);
  }
  CellMap_Set(Setup.CellUnit, cell, 0);
  for (int32_t& entry : Setup.CellUnit) {
    if (side == 1 && entry > n) --entry;
    if (side == 2 && entry < -n) ++entry;
  }
  if (SelSide == side && SelUnit == n) SelSide = SelUnit = 0;
  return true;
}

// Also selects the unit, and returns true even when the level is already at its limit: level 7
// with a step of 1 stays 7.
bool TBattleTest::ChangeLevel(int32_t x, int32_t y, int32_t step) {
  if (!Hex_CellValid(x, y, 0)) return false;
  const TCell cell = Cell_Make(x, y);
  int32_t side = 0, n = 0;
  if (!EntryUnit(CellMap_Get(Setup.CellUnit, cell), side, n)) return false;
  TBattleArmy& army = BattleTest_Side(Setup, side);
  if (n > CountOf(army)) return false;
  SelSide = side;
  SelUnit = n;
  TUnit& unit = army.Units[n - 1];
  const int32_t level = std::clamp(unit.ExperienceLevel + step, 0, 7);
  CellMap_Set(Setup.CellLevel, cell, level);
  unit.ExperienceLevel = level;
  // Current health and mana are saved around Unit_Recalc, so a level change neither heals nor
  // hurts the unit.
  const int16_t health = unit.Health, mana = unit.Mana;
  std::vector<int32_t> removed;
  Unit_Recalc(*Context.UnitRules, unit, RecalcNewChosen, CellMap_Get(Setup.CellWeapon, cell), removed);
  // The totals read the strength: it follows the level.
  Unit_CalkStrength(*Context.UnitRules, unit);
  unit.Health = health;
  unit.Mana = mana;
  return true;
}

// Acts on the unit last selected by PlacementClick or ChangeLevel. The selection is checked
// against the present count, as the army may have shrunk or been replaced since.
bool TBattleTest::ChooseWeapon(int32_t weapon) {
  if ((SelSide != 1 && SelSide != 2) || SelUnit < 1) return false;
  TBattleArmy& army = BattleTest_Side(Setup, SelSide);
  if (SelUnit > CountOf(army)) return false;
  TUnit& unit = army.Units[SelUnit - 1];
  if (!Hex_CellValid(unit.FormationColumn, unit.FormationRow, 0)) return false;
  CellMap_Set(Setup.CellWeapon, Cell_Make(unit.FormationColumn, unit.FormationRow), weapon);
  const int16_t health = unit.Health;
  std::vector<int32_t> removed;
  Unit_Recalc(*Context.UnitRules, unit, RecalcNewChosen, weapon, removed);
  Unit_CalkStrength(*Context.UnitRules, unit);
  Unit_BattleCopy(Context.UnitRules->Rules, unit, unit);
  // Health goes back last, after both the recalculation and the battle copy have run.
  unit.Health = health;
  return true;
}

// x and y name the cell, X and Y the point on its card. An empty cell ignores the icons and takes
// the selected type; on an occupied one the level icon is tried first, then the weapon icon, and a
// click anywhere else removes the unit.
TPlacementClick TBattleTest::PlacementClick(int32_t x, int32_t y, int32_t X, int32_t Y,
                                            int32_t selectedType) {
  if (!Hex_CellValid(x, y, 0)) return TPlacementClick::Nothing;
  KeepDumpAI = false;
  WeaponIconHit = BattleTest_WeaponIconHit(X, Y);
  LevelIconHit = BattleTest_LevelIconHit(X, Y);
  // The level icon is split at X = 47: 46 lowers the level, 47 raises it.
  LevelStep = !LevelIconHit ? 0 : X < 47 ? -1 : 1;
  const int32_t entry = CellMap_Get(Setup.CellUnit, Cell_Make(x, y));
  TPlacementClick result = TPlacementClick::Nothing;
  int32_t side = 0, n = 0;
  if (entry == 0) {
    if (selectedType != 0 && PlaceUnit(x, y, selectedType)) result = TPlacementClick::Placed;
  } else if (LevelIconHit) {
    if (ChangeLevel(x, y, LevelStep)) result = TPlacementClick::LevelChanged;
  } else if (WeaponIconHit) {
    // Only selects the unit and asks for the menu; the weapon picked there is applied by
    // ChooseWeapon.
    if (EntryUnit(entry, side, n) && n <= CountOf(BattleTest_Side(Setup, side))) {
      SelSide = side;
      SelUnit = n;
      result = TPlacementClick::WeaponMenu;
    }
  } else if (RemoveUnit(x, y)) {
    result = TPlacementClick::Removed;
  }
  SetCounts(Setup.Side1, CountOf(Setup.Side1));
  SetCounts(Setup.Side2, CountOf(Setup.Side2));
  if (Switches.SetArmy == 0) MarkDisposition();
  return result;
}

// True with weapon still -1 means the type has no weapon kinds. False means an unknown type or
// more than 14 kinds, and TestPlacement then leaves the side untouched.
bool TBattleTest::TestWeaponChoice(int32_t type, int32_t& weapon) const {
  weapon = -1;
  const TRulesTables& rules = Context.UnitRules->Rules;
  TItemKindSet kinds = 0;
  if (!Unit_WeaponKindsByIndex(rules, type, kinds)) return false;
  std::vector<int32_t> listed;
  for (int32_t k = 0; k <= 22; ++k)
    if (ItemKindSet_Has(kinds, k)) listed.push_back(k);
  if (listed.size() > 14) return false;
  if (listed.empty()) return true;
  const TUnit& record = rules.UnitTypeTable[type];
  const int32_t m = listed[size_t(AI_RandomInt(int32_t(listed.size())))];
  // Turns a kind into a weapon choice as numbered in BatchWeaponNames. Melee kind 3 gives 4
  // (Mace), or 18 with a dagger (Mace+Dagger); ranged kind 15 gives 22 (Bow); magic kind 20 gives
  // 39 to 43 (Wand1 to Wand5) through a second draw.
  if (record.AttackClass == AttackMelee)
    weapon = m + 1 + (record.Dagger ? 14 : 0);
  else if (record.AttackClass == AttackRanged)
    weapon = m + 7;
  else if (record.AttackClass == AttackMagic)
    weapon = (m - 19) * 6 + 33 + AI_RandomInt(5);
  return true;
}

// The weapon is drawn once and shared by the whole row. The random numbers are reseeded first, so
// these draws do not continue an earlier stream.
bool TBattleTest::TestPlacement(int32_t side, int32_t type) {
  if ((side != 1 && side != 2) || !BattleTest_TypeLoaded(Context.UnitRules->Rules, type)) return false;
  AI_Randomize();
  int32_t weapon = -1;
  if (!TestWeaponChoice(type, weapon)) return false;
  FillSide(side, type, Setup, weapon);
  return true;
}

void TBattleTest::ClearSetup() {
  BattleTest_Clear(Setup);
  MarkDisposition();
}

TBattleTestLoad TBattleTest::OpenFile(std::string_view path, bool english) {
  KeepDumpAI = false;
  const TBattleTestLoad load = BattleTest_LoadFile(
      Setup, path, *Context.UnitRules,
      [this](int32_t type, int32_t level, int32_t weapon) {
        // Loaded units are built like placed ones, so they come in with full health and mana.
        return MakeUnit(type, RecalcNewChosen, level, weapon);
      },
      english);
  KeepDumpAI = load.KeepDumpAI;
  if (load.Taken) MarkDisposition();
  return load;
}

// Sums the stored Strength values, so whatever alters a unit must run Unit_CalkStrength again or
// the total goes stale. An empty side gives 0.
int32_t TBattleTest::StrengthTotal(int32_t side) const {
  const TBattleArmy& army = BattleTest_Side(Setup, side);
  int32_t total = 0;
  for (int32_t n = 1; n <= CountOf(army); ++n) total += army.Units[n - 1].Strength;
  return total;
}

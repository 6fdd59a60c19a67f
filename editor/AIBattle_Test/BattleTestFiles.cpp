/*
 * Loads and saves the battle test's set-up as raw bytes of TBattleTestSetup and checks what comes
 * in. The extension picks the form, which fixes the exact byte count and the check to run. A load
 * goes from path to bytes to a separate cleared set-up; a layout then has its units made from the
 * cell maps, while a dump has its unit and type maps made from its units. The caller's set-up is
 * overwritten only after that. Units dropped on the way do not stop the load, but are listed in
 * the message.
 */
#include "editor/AIBattle_Test/BattleTestFiles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "battle/BattleField.h"
#include "campaign/UnitStrength.h"
#include "engine/Tv6_System/ZipFile.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

namespace {

// Both tables fill TBattleTestTexts by position, so a text added or moved has to change in the
// structure and in both tables together; one left off the end still compiles and becomes an empty
// text. Spaces and line breaks at the ends belong to the texts, since names and numbers are joined
// straight on.
constexpr TBattleTestTexts kRussian = {
    "Некорректный юнит в расстановке: ",
    "Совпадение позиций юнитов: ",
    "Файл данных старой структуры.",
    "Файл неверной длины: ",
    "Файл не прочитан: ",
    "Больше 15 юнитов одной стороны: ",
    "Файл не записан: ",
    "Торнвейл: Тест битв - ",
    "Режим боя ",
    "Ход: ",
    ", армия: #",
    ", активный юнит: #",
    "Режим расставновки",
    "  Нижнее войско ",
    ", верхнее войско ",
    "Битва завершена\n",
    "Нижняя армия победила, получив ",
    "Верхняя армия победила, получив ",
    " опыта",
    "Боевая ничья!",
    "Удар текущего юнита ",
    "До хода, все ",
    "\nЗа ход, все ",
    ") пехота ",
    "Лечение +",
    "Повреждения ",
    "\nРасход маны ",
    "\nПриток маны ",
};
constexpr TBattleTestTexts kEnglish = {
    "Invalid unit in the layout: ",
    "Units on the same cell: ",
    "The data file is of an old structure.",
    "File of a wrong length: ",
    "File not read: ",
    "More than 15 units on one side: ",
    "File not written: ",
    "Thornvale: battle test - ",
    "Battle mode ",
    "Turn: ",
    ", army: #",
    ", acting unit: #",
    "Placement mode",
    "  Lower army ",
    ", upper army ",
    "Battle over\n",
    "The lower army won, gaining ",
    "The upper army won, gaining ",
    " experience",
    "A draw!",
    "Blow of the acting unit ",
    "Before the turn, all ",
    "\nDuring the turn, all ",
    ") infantry ",
    "Healing +",
    "Damage ",
    "\nMana spent ",
    "\nMana gained ",
};

// This is both the length a file must have on loading and how much of the set-up's start is
// written on saving, so what a layout keeps has to stay at the front of TBattleTestSetup.
int32_t FormBytes(TBattleTestForm form) {
  return form == TBattleTestForm::Layout ? BattleTestLayoutBytes : BattleTestSetupBytes;
}

// "A" side ".U" number, the way the messages name a unit.
std::string UnitTag(int32_t side, int64_t number) {
  return "A" + std::to_string(side) + ".U" + std::to_string(number);
}

void AddListed(std::string& list, const std::string& entry) {
  if (!list.empty()) list += ", ";
  list += entry;
}

// Bad units first, then collisions, each list led by its own words.
std::string CheckMessage(const TBattleTestTexts& texts, const std::string& bad,
                         const std::string& collisions) {
  std::string message;
  if (!bad.empty()) message = std::string(texts.BadUnits) + bad;
  if (!collisions.empty()) {
    if (!message.empty()) message += "\n";
    message += std::string(texts.Collisions) + collisions;
  }
  return message;
}

// The sign is ignored and zero passes. The 64-bit parameter lets the lowest 32-bit value be
// negated without overflow.
bool ItemReferenceLoaded(const TRulesTables& rules, int64_t reference) {
  return (reference < 0 ? -reference : reference) <= rules.ItemCount;
}
bool SpellLoaded(const TRulesTables& rules, int32_t spell) { return spell >= 0 && spell <= rules.SpellCount; }

// Every index a dumped unit brings into the tables: a unit failing one is left out.
bool DumpUnitSound(const TRulesTables& rules, const TUnit& unit) {
  if (unit.Name.Length == 0 || unit.Name.Length > sizeof unit.Name.Chars) return false;
  if (!BattleTest_TypeLoaded(rules, unit.TypeIndex)) return false;
  // CheckDump has already limited the coordinates to columns -3 to 3 and rows 1 to 6; this rejects
  // the places inside that rectangle that are not cells of the field.
  if (!Hex_CellValid(unit.FormationColumn, unit.FormationRow, 0)) return false;
  for (int32_t reference : unit.Equipment)
    if (!ItemReferenceLoaded(rules, reference)) return false;
  for (int32_t reference : unit.DefaultEquipment)
    if (!ItemReferenceLoaded(rules, reference)) return false;
  for (int16_t reference : unit.PotionItemsUsed)
    if (!ItemReferenceLoaded(rules, reference)) return false;
  for (const TUnitSpell& entry : unit.SpellBook)
    if (!SpellLoaded(rules, entry.Spell)) return false;
  for (const TUnitEffect& effect : unit.Effects)
    if (!SpellLoaded(rules, effect.Spell)) return false;
  // Counters the battle goes on counting from: far from their limits, so a battle cannot wrap them.
  if (unit.StunLevel < 0 || unit.StunLevel > BattleDumpStunLimit) return false;
  if (unit.MovesMade < 0 || unit.MovesMade > BattleDumpMovesLimit) return false;
  return unit.AbilityCount >= 0 && unit.AbilityCount <= int32_t(sizeof unit.Abilities);
}

void SetCounts(TBattleArmy& army, int32_t count) {
  army.LiveCount = army.StartCount = army.UnitCount = count;
}

std::string NameOf(const TUnit& unit) { return Wide_ToUtf8(Narrow_ToWide(unit.Name.Get())); }

// The dump's sides checked unit by unit; the cell maps of units and types are built again from the
// units' own cells. False: a side cannot be checked at all.
bool CheckDump(TBattleTestSetup& setup, const TUnitRules& rules, std::string& bad, std::string& collisions) {
  // This first pass only looks, and covers both sides before anything is changed. LiveCount is
  // checked first because it bounds the walk over Units, and the coordinates because they later
  // become map indices.
  for (int32_t side = 1; side <= 2; ++side) {
    const int32_t count = BattleTest_Side(setup, side).LiveCount;
    if (count < 0 || count > RosterPlaces) return false;
    // The battle adds the units' health to the side's start total.
    const int32_t startHealth = BattleTest_Side(setup, side).StartHealth;
    if (startHealth < 0 || startHealth > BattleDumpStartHealthLimit) return false;
    for (int32_t u = 0; u < count; ++u) {
      const TUnit& unit = BattleTest_Side(setup, side).Units[u];
      if (unit.FormationColumn < -3 || unit.FormationColumn > 3 || unit.FormationRow < 1 ||
          unit.FormationRow > 6)
        return false;
    }
  }
  setup.CellUnit.fill(0);
  setup.CellType.fill(0);
  // Who took each cell, by the numbers of the file (the messages name the file's units).
  struct THolder {
    int32_t Side = 0, Number = 0;
    const TUnit* Unit = nullptr;
  };
  std::array<THolder, CellMapSize> holder{};
  for (int32_t side = 1; side <= 2; ++side) {
    TBattleArmy& army = BattleTest_Side(setup, side);
    const int32_t count = army.LiveCount;
    int32_t kept = 0;
    for (int32_t u = 1; u <= count; ++u) {
      TUnit& unit = army.Units[u - 1];
      if (!DumpUnitSound(rules.Rules, unit)) {
        AddListed(bad, UnitTag(side, u));
        continue;
      }
      // Good units close up over bad ones while u keeps the file's number. With three units and
      // the second bad, the third has u = 3 and kept = 2: it moves to index 1, the map gets 2 (or
      // -2 for side 2), and messages still say U3.
      ++kept;
      if (kept != u) army.Units[kept - 1] = unit;
      TUnit& placed = army.Units[kept - 1];
      Unit_CalkStrength(rules, placed);
      const int32_t x = placed.FormationColumn;
      const int32_t y = placed.FormationRow;
      const TCell cell = Cell_Make(x, y);
      const size_t index = size_t(CellMap_Index(cell));
      if (CellMap_Get(setup.CellUnit, cell) == 0) {
        CellMap_Set(setup.CellUnit, cell, side == 1 ? kept : -kept);
        CellMap_Set(setup.CellType, cell, placed.TypeIndex);
        holder[index] = {side, u, &placed};  // a kept unit's slot never moves again
        continue;
      }
      // The cell is taken: the first unit stays in the maps and this one stays in its army with
      // the same coordinates, so a collision is reported but removes nobody.
      const THolder& other = holder[index];
      // Here a is the newcomer and b the unit already in the cell. When a side 2 unit at column 2
      // lands on a side 1 unit, the two are swapped, and the line reads side 1's unit -> side 2's
      // unit.
      std::string a = NameOf(placed) + " " + UnitTag(side, u);
      std::string b = NameOf(*other.Unit) + " " + UnitTag(other.Side, other.Number);
      // The unit standing on its own side's half is named second.
      if (other.Side != side && ((side == 1 && x <= 0) || (side == 2 && x >= 0))) std::swap(a, b);
      AddListed(collisions, a + " -> " + b + " (R" + std::to_string(x) + ".C" + std::to_string(y) + ")");
    }
    // Closing up leaves old copies behind the last kept unit; they are zeroed so the places past
    // the new count are empty.
    for (int32_t u = kept; u < count; ++u) std::memset(&army.Units[u], 0, sizeof(TUnit));
    SetCounts(army, kept);
  }
  return true;
}

// The layout's units made again from the four maps. Entries of cells off the field and of units
// whose type or level is not loaded are dropped before numbering, so a side's units stay 1..n.
bool BuildLayout(TBattleTestSetup& setup, const TUnitRules& rules, const TBattleTestMakeUnit& makeUnit,
                 std::string& bad) {
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      const TCell cell = Cell_Make(x, y);
      const int32_t entry = CellMap_Get(setup.CellUnit, cell);
      const bool onField = Hex_CellValid(x, y, 0);
      if (entry == 0 && onField) continue;
      const int32_t level = CellMap_Get(setup.CellLevel, cell);
      if (onField && BattleTest_TypeLoaded(rules.Rules, CellMap_Get(setup.CellType, cell)) && level >= 0 &&
          level <= 7)
        continue;
      // The number reported is the file's own, as renumbering comes later. It is widened before
      // negation because the lowest 32-bit value has no positive counterpart.
      if (onField) AddListed(bad, UnitTag(entry > 0 ? 1 : 2, entry > 0 ? int64_t(entry) : -int64_t(entry)));
      for (TCellMap* map : {&setup.CellUnit, &setup.CellType, &setup.CellWeapon, &setup.CellLevel})
        CellMap_Set(*map, cell, 0);
    }
  // From here a side's numbers have no gaps, so limiting its count to RosterPlaces also limits n -
  // 1 as an index into Units.
  BattleTest_RenumberCells(setup.CellUnit);
  for (int32_t side = 1; side <= 2; ++side) {
    int32_t count = 0;
    for (int32_t entry : setup.CellUnit)
      if (side == 1 ? entry > 0 : entry < 0) ++count;
    if (count > RosterPlaces) return false;
  }
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      const TCell cell = Cell_Make(x, y);
      const int32_t entry = CellMap_Get(setup.CellUnit, cell);
      if (entry == 0) continue;
      const int32_t side = entry > 0 ? 1 : 2;
      const int32_t n = entry > 0 ? entry : -entry;
      TBattleArmy& army = BattleTest_Side(setup, side);
      // Cells come in map order, not by number, so the largest n seen is kept and ends equal to
      // the side's count.
      if (army.LiveCount < n) army.LiveCount = n;
      TUnit& unit = army.Units[n - 1];
      unit = makeUnit(CellMap_Get(setup.CellType, cell), CellMap_Get(setup.CellLevel, cell),
                      CellMap_Get(setup.CellWeapon, cell));
      unit.FormationColumn = x;
      unit.FormationRow = y;
    }
  SetCounts(setup.Side1, setup.Side1.LiveCount);
  SetCounts(setup.Side2, setup.Side2.LiveCount);
  return true;
}

}  // namespace

TBattleTestForm BattleTestFile_Form(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return TBattleTestForm::Dump;
  const std::string_view ext = fileName.substr(dot + 1);
  if (ext.size() != 3) return TBattleTestForm::Dump;
  // Clearing bit 0x20 turns a small ASCII letter into its capital, so .bsd, .Bsd and .BSD all
  // match, while .bsx fails on its last letter and is a dump.
  for (size_t i = 0; i < 3; ++i)
    if ((ext[i] & ~0x20) != "BSD"[i]) return TBattleTestForm::Dump;
  return TBattleTestForm::Layout;
}

const TBattleTestTexts& BattleTest_Texts(bool english) { return english ? kEnglish : kRussian; }

void BattleTest_Clear(TBattleTestSetup& setup) { std::memset(&setup, 0, sizeof setup); }

// Sorting pairs of old number and map position gives the new order. Side 1 entries 4, 2, 4 in map
// order become 2, 1, 3, and side 2 entries -5, -3 become -2, -1. Each pass picks entries of one
// sign and keeps that sign, so the sides do not disturb each other.
void BattleTest_RenumberCells(TCellMap& cellUnit) {
  // Every entry gets its own number, equal old numbers too (1, 1 becomes 1, 2): two cells never
  // name one unit.
  for (const int64_t sign : {int64_t(1), int64_t(-1)}) {
    std::vector<std::pair<int64_t, int32_t>> entries;  // old number, map position
    for (int32_t i = 0; i < CellMapSize; ++i)
      if (sign * cellUnit[size_t(i)] > 0) entries.push_back({sign * cellUnit[size_t(i)], i});
    std::sort(entries.begin(), entries.end());
    for (size_t k = 0; k < entries.size(); ++k)
      cellUnit[size_t(entries[k].second)] = int32_t(sign * int64_t(k + 1));
  }
}

bool BattleTest_TypeLoaded(const TRulesTables& rules, int32_t type) {
  // Zero names no type and fails both returns. The limit on MaxUnitTypes is tested before the
  // table is read, so a type taken from a file cannot index outside it.
  if (type > 0) return type <= rules.UnitCount && type <= MaxUnitTypes;
  // Named characters have no count of their own: a loaded one has its place filled.
  return type < 0 && type >= -MaxUnitTypes && rules.UnitTypeTable[type].Name.Length != 0;
}

bool BattleTest_CanStart(const TBattleTestSetup& setup) {
  return setup.Side1.LiveCount > 0 && setup.Side2.LiveCount > 0;
}

TBattleTestLoad BattleTest_LoadBytes(TBattleTestSetup& setup, std::string_view name,
                                     std::vector<uint8_t> bytes, const TUnitRules& rules,
                                     const TBattleTestMakeUnit& makeUnit, bool english) {
  const TBattleTestTexts& texts = BattleTest_Texts(english);
  const TBattleTestForm form = BattleTestFile_Form(name);
  TBattleTestLoad result;
  TZipFile file;
  file.Init();
  const bool opened = file.OpenBytes(name, std::move(bytes), 0) && !file.Incomplete;
  if (!opened) {
    result.Message = std::string(texts.Unreadable) + std::string(name);
    file.Done();
    return result;
  }
  const int32_t expected = FormBytes(form);
  // The length must match exactly because the bytes are laid straight over the structure. The
  // message gives the found length, then the wanted one.
  if (file.DataSize != expected) {
    result.Message = std::string(texts.WrongLength) + std::string(name) + " (" +
                     std::to_string(file.DataSize) + " / " + std::to_string(expected) + ")";
    file.Done();
    return result;
  }
  // Built apart and taken only when sound, so a refused file leaves the set-up as it was.
  auto loaded = std::make_unique<TBattleTestSetup>();
  // A layout fills only the front of the structure, and BuildLayout relies on the armies behind it
  // being zero, as it raises LiveCount from there.
  BattleTest_Clear(*loaded);
  file.Read(loaded.get(), expected, 0);
  file.Done();
  std::string bad, collisions;
  if (form == TBattleTestForm::Layout) {
    if (!BuildLayout(*loaded, rules, makeUnit, bad)) {
      result.Message = std::string(texts.TooManyUnits) + std::string(name);
      return result;
    }
  } else {
    if (!CheckDump(*loaded, rules, bad, collisions)) {
      result.Message = std::string(texts.OldStructure);
      return result;
    }
    result.KeepDumpAI = true;
  }
  setup = *loaded;
  // Set even when units were dropped or share a cell; the message then lists them, so a caller
  // must not take a non-empty message for a refusal.
  result.Taken = true;
  result.Message = CheckMessage(texts, bad, collisions);
  return result;
}

TBattleTestLoad BattleTest_LoadFile(TBattleTestSetup& setup, std::string_view path, const TUnitRules& rules,
                                    const TBattleTestMakeUnit& makeUnit, bool english) {
  std::vector<uint8_t> bytes;
  if (!Platform_FileExists(path)) return {};
  if (!Platform_ReadFile(path, bytes)) {
    TBattleTestLoad result;
    result.Message = std::string(BattleTest_Texts(english).Unreadable) + std::string(path);
    return result;
  }
  return BattleTest_LoadBytes(setup, path, std::move(bytes), rules, makeUnit, english);
}

bool BattleTest_SaveFile(const TBattleTestSetup& setup, std::string_view path, std::string& message,
                         bool english) {
  const int32_t bytes = FormBytes(BattleTestFile_Form(path));
  // A fresh buffer, not the old file's: nothing of a longer old file survives the save.
  TZipFile file;
  file.Init();
  bool ok = file.OpenBytes(path, {}, bytes) && file.Write(&setup, bytes, 0);
  // Close stands first in the expression so that it runs even after a failed write; the save
  // succeeds only if opening, writing and closing all do.
  ok = file.Close(0x10) && ok;
  file.Done();
  message = ok ? std::string() : std::string(BattleTest_Texts(english).NotWritten) + std::string(path);
  return ok;
}

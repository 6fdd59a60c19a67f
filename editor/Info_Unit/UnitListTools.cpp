/*
 * Keeps the unit tables in order for the editor: listing, adding, deleting, generating and
 * reloading entries. Unit types occupy the positive indices and named characters the negative ones
 * of the same arrays, each numbered without gaps from 1 or -1. Deletion therefore moves later
 * entries down, and for named characters the scenario's references are shifted to match. The
 * counts are changed together with the tables, so an index obtained before a deletion may
 * afterwards mean another unit.
 */
#include "editor/Info_Unit/UnitListTools.h"

#include <algorithm>
#include <cstring>

#include "campaign/UnitStrength.h"
#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/Units.h"

namespace {

constexpr int32_t kNameLength = 40;
constexpr uint8_t kMobile = 110, kStationary = 111;

void SetName(TUnit& unit, const std::string& name) {
  // Cuts by bytes, not characters, before the name is stored in the record.
  unit.Name.Set(name.size() > size_t(kNameLength) ? name.substr(0, size_t(kNameLength)) : name);
}

std::string TableFull(const char* what) {
  return std::string("Units: the table holds ") + std::to_string(MaxUnitTypes) + " " + what +
         ", no more can be added";
}

// Entry `to` takes entry `from`: record, texts, fall sound and the texts of every language.
void MoveEntry(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t to, int32_t from) {
  rules.UnitTypeTable[to] = rules.UnitTypeTable[from];
  rules.UnitTypeNames[to] = rules.UnitTypeNames[from];
  rules.UnitFallSounds[to] = rules.UnitFallSounds[from];
  // Without the language tables only the rules' own texts move. The source entry is left as it
  // was, so callers clear the last one after a run of moves.
  if (names)
    for (auto& language : names->Lang) language[to] = language[from];
}

void ClearEntry(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t n) {
  std::memset(&rules.UnitTypeTable[n], 0, sizeof(TUnit));
  rules.UnitTypeNames[n] = {};
  rules.UnitFallSounds[n] = {};
  if (names)
    for (auto& language : names->Lang) language[n] = {};
}

// The sort offset of each unit kind, in ten thousands.
constexpr int32_t kKindOffsets[23] = {0,  6, 19, 13, 16, 1,  2,  3,  4, 7, 5, 9,
                                      10, 8, 11, 14, 15, 12, 17, 18, 0, 0, 0};

// Several lines may show the same unit, as the tests are independent. A line without a case shows
// nothing.
bool FilterShows(const TUnit& u, int32_t line) {
  const TUnitStats& s = u.BaseStats;
  switch (line) {
    case 0:
      return true;
    case 1:
      return u.Kind == 5;
    case 2:
      return (u.Kind == 6 || u.Kind == 10) && s.AttackBlow > 0;
    case 3:
      return u.Kind == 7;
    case 4:
      return u.Kind == 8;
    case 5:
      return s.AttackShot > 0 && u.Kind != 9;
    case 6:
      // Magic users are split between this line and the next by LevelUp, 2 to 4 here and 5 to 7
      // there; kind 8 is kept out here because it has its own line.
      return s.MagicPower > 0 && u.LevelUp >= 2 && u.LevelUp <= 4 && u.Kind != 8;
    case 7:
      return s.MagicPower > 0 && u.LevelUp >= 5 && u.LevelUp <= 7;
    case 8:
      return u.Kind == 9;
    case 9:
      return u.Kind == 1 || u.Kind == 2;
    default:
      return false;
  }
}

}  // namespace

int32_t Unit_SortKey(const TRulesTables& rules, int32_t n) {
  if (n < 1 || n > MaxUnitTypes) return 9999999;
  const TUnit& u = rules.UnitTypeTable[n];
  // Kind dominates level, and level dominates cost, as long as the smaller parts stay under the
  // next step. Kind 5, level 3, cost 250 gives 10000 + 3000 + 25 = 13025, and 1013025 with a melee
  // attack. The bound on Kind protects the table lookup.
  int32_t key = u.Level * 1000 + u.Cost / 10 + (u.Kind < 23 ? kKindOffsets[u.Kind] * 10000 : 0);
  // The first attack found decides the group, so a unit with both melee and ranged attacks sorts
  // among the melee ones.
  if (u.BaseStats.AttackBlow > 0)
    key += 1000000;
  else if (u.BaseStats.AttackShot > 0)
    key += 2000000;
  else if (u.BaseStats.MagicPower > 0)
    key += 3000000;
  return key;
}

bool UnitFilter_Refused(int32_t line) { return line >= 10 && line <= 12; }

std::vector<int32_t> Units_List(const TRulesTables& rules, int32_t filterLine, bool namedMode,
                                int32_t namedCount) {
  std::vector<int32_t> list;
  if (namedMode) {
    // Named characters keep their table order and ignore the filter; their entries are returned as
    // negative indices.
    for (int32_t k = 1; k <= std::min(namedCount, MaxUnitTypes); ++k) list.push_back(-k);
    return list;
  }
  std::vector<std::pair<int32_t, int32_t>> keyed;
  for (int32_t n = 1; n <= std::min(rules.UnitCount, MaxUnitTypes); ++n)
    if (FilterShows(rules.UnitTypeTable[n], filterLine)) keyed.emplace_back(Unit_SortKey(rules, n), n);
  // Selection sort, whose swaps can reorder units with equal keys: keys 5, 5, 3 end with the two
  // fives exchanged. A stable sort would list such units differently.
  for (size_t p = 0; p + 1 < keyed.size(); ++p) {
    size_t best = p;
    for (size_t q = p + 1; q < keyed.size(); ++q)
      if (keyed[q].first < keyed[best].first) best = q;
    std::swap(keyed[p], keyed[best]);
  }
  for (const auto& [key, n] : keyed) list.push_back(n);
  return list;
}

int32_t ShiftNamedCharacterRef(int32_t ref, int32_t deleted) {
  // References are negative, so later characters are the smaller numbers. With -3 deleted, -3
  // becomes 0, -5 becomes -4, and -2 or a positive unit type stays.
  if (ref == deleted) return 0;
  return ref < deleted ? ref + 1 : ref;
}

void Scenario_ShiftNamedCharacters(TMapScenario& map, int32_t deleted) {
  // The slot record is packed: its unit type is read and written by value, never bound to a reference.
  const auto shift16 = [deleted](TUnitSlot& slot) {
    slot.UnitType = int16_t(ShiftNamedCharacterRef(slot.UnitType, deleted));
  };
  for (int32_t b = 1; b <= map.MapBuildingCount; ++b)
    for (TUnitSlot& slot : map.MapBuildings[size_t(b)].Garrison) shift16(slot);
  for (int32_t a = 1; a <= map.MapArmyCount; ++a)
    for (TUnitSlot& slot : map.MapArmies[size_t(a)].Units) shift16(slot);
  for (TStoryEventRows& event : map.StoryEventRows) {
    // Only requirement rows of kind 7 and result rows of kind 3 are treated as unit references;
    // Values[0] of other kinds must not be shifted.
    for (TStoryRequire& row : event.Requires)
      if (row.Kind == 7) row.Values[0] = ShiftNamedCharacterRef(row.Values[0], deleted);
    for (TStoryChoice& choice : event.Choices)
      for (TStoryResult& row : choice.Results)
        if (row.Kind == 3) row.Values[0] = ShiftNamedCharacterRef(row.Values[0], deleted);
  }
}

int32_t Units_AddType(TRulesTables& rules, int32_t current, std::string& error) {
  if (rules.UnitCount >= MaxUnitTypes) {
    error = TableFull("unit types");
    return 0;
  }
  const int32_t n = ++rules.UnitCount;
  if (current != 0 && TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(current)) {
    rules.UnitTypeTable[n] = rules.UnitTypeTable[current];
    rules.UnitTypeNames[n] = rules.UnitTypeNames[current];
    rules.UnitFallSounds[n] = rules.UnitFallSounds[current];
    // The prefix counts toward the 40 bytes, so a name of 39 loses its last one.
    SetName(rules.UnitTypeTable[n], "+ " + rules.UnitTypeTable[n].Name.Get());
    rules.UnitTypeNames[n].Name.clear();  // the record's new name holds
  } else {
    ClearEntry(rules, nullptr, n);
  }
  return n;
}

int32_t Units_AddNamed(TRulesTables& rules, int32_t& namedCount, const std::string& name,
                       std::string& error) {
  if (namedCount >= MaxUnitTypes) {
    error = TableFull("named characters");
    return 0;
  }
  // The count grows first and is then negated: with four characters the new one is -5.
  const int32_t n = -(++namedCount);
  ClearEntry(rules, nullptr, n);
  SetName(rules.UnitTypeTable[n], name);
  rules.UnitTypeTable[n].Used = 1;
  return n;
}

bool Units_DeleteType(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t n) {
  if (n < 1 || n > rules.UnitCount) return false;
  for (int32_t i = n; i < rules.UnitCount; ++i) {
    // Runs upward so that each entry is read before it is overwritten; going down would spread the
    // last entry over the rest.
    MoveEntry(rules, names, i, i + 1);
    if (rules.UnitTypeTable[i].BaseType > n) --rules.UnitTypeTable[i].BaseType;
  }
  ClearEntry(rules, names, rules.UnitCount);
  --rules.UnitCount;
  return true;
}

bool Units_DeleteNamed(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t& namedCount, int32_t deleted,
                       TMapScenario* map) {
  const int32_t k = -deleted;
  // A count above the table size, which Units_LoadNamed can leave behind, refuses the deletion,
  // since the moves would run past the table.
  if (k < 1 || k > namedCount || namedCount > MaxUnitTypes) return false;
  for (int32_t i = k; i < namedCount; ++i) MoveEntry(rules, names, -i, -(i + 1));
  ClearEntry(rules, names, -namedCount);
  --namedCount;
  // Done only once the deletion is certain, because a second shift for the same character would
  // move the references again.
  if (map) Scenario_ShiftNamedCharacters(*map, deleted);
  return true;
}

void Unit_GenerateBase(const TUnitRules& unitRules, TUnit& unit) {
  const int32_t level = unit.Level;
  // Cleared first because only some statistics and bonuses are set below; the others must end at
  // zero, not keep old values.
  unit.BaseStats = TUnitStats{};
  std::memset(unit.Bonus, 0, sizeof unit.Bonus);
  std::memset(unit.BonusAdd, 0, sizeof unit.BonusAdd);
  // The weight of level in defense, and in a ghost's initiative: 5 for melee, 3 for ranged, 1 for
  // magic. A level 3 melee unit of a default kind gets attack 35, hits 75, initiative 30 and
  // defense 5 * 2 = 10.
  int32_t b = 1;
  if (unit.LevelUp == 0) {
    unit.BaseStats.AttackBlow = int16_t(10 * level + 5), unit.Bonus[1] = kMobile, b = 5;
  } else if (unit.LevelUp == 1) {
    unit.BaseStats.AttackShot = int16_t(5 * level), unit.Bonus[1] = kStationary, b = 3;
  } else {
    unit.BaseStats.MagicPower = int16_t(10 * level + 10), unit.Bonus[1] = kStationary;
  }
  TUnitStats& s = unit.BaseStats;
  switch (unit.Kind) {
    case 3:  // undead
      s.Hits = int16_t(5 * level + 45), s.Initiative = int16_t(5 * level + 10),
      s.Defense = int16_t(b * (level - 1));
      s.AttackBlow = int16_t(s.AttackBlow - 5);
      break;
    case 4:  // animal
      s.Hits = int16_t(10 * level + 30), s.Initiative = int16_t(5 * level + 20),
      s.Defense = int16_t(b * level);
      s.AttackBlow = int16_t(s.AttackBlow + 10);
      break;
    case 15:  // vampire
      s.Hits = int16_t(5 * level + 60), s.Initiative = int16_t(5 * level + 30),
      s.Defense = int16_t(b * level + 15);
      s.AttackBlow = int16_t(s.AttackBlow + 5);
      break;
    case 16:  // ghost
      s.Hits = int16_t(5 * level + 30), s.Initiative = int16_t(b * level + 20), s.Defense = 0;
      break;
    default:
      s.Hits = int16_t(5 * level + 60), s.Initiative = int16_t(5 * level + 15),
      s.Defense = int16_t(b * (level - 1));
      break;
  }
  // Must follow the statistics and bonuses, which the rating is computed from. Cost then starts
  // equal to strength.
  unit.Strength = Unit_RateFresh(unitRules, unit);
  unit.Cost = unit.Strength;
}

uint16_t Unit_RateFresh(const TUnitRules& unitRules, const TUnit& unit) {
  // Its current statistics and bonuses from its base ones.
  TUnit rated = unit;
  // Works on the copy, so the caller's current statistics and strength stay untouched.
  rated.CurrentStats = rated.BaseStats;
  std::memcpy(rated.CurrentBonus, rated.Bonus, sizeof rated.Bonus);
  std::memcpy(rated.CurrentBonusAdd, rated.BonusAdd, sizeof rated.BonusAdd);
  Unit_CalkStrength(unitRules, rated);
  return rated.Strength;
}

bool Units_LoadNamed(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t& namedCount, TGameData& data) {
  TIniFile npc;
  // Tested before anything is cleared, so a failed load leaves the present characters and their
  // count in place.
  if (!Config_LoadIni(data, npc, "NPC_Units.Ini")) return false;
  // Clears the whole negative range, not just namedCount entries, so a shorter file leaves no old
  // characters behind.
  for (int32_t k = 1; k <= MaxUnitTypes; ++k) ClearEntry(rules, names, -k);
  Load_Units(rules, data, false, true);
  if (names) UnitNamesByLanguage_Load(*names, data, true);
  // More characters than the table holds are counted, so a save refuses rather than drops them.
  namedCount = npc.SectionCount();
  return true;
}

#pragma once
// What a new map item starts with: a building's kind from its model, its name from the name lists
// and its garrison, hire slots, services, goods and economy from the preset file; an army's
// settings and numbered name. Without a window: the main window, the placing tool and the building
// dialog call these.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gamedata/Global/MapTables.h"

class TIniFile;
struct TRulesTables;

// Unit type by tag name, for every unit type 1..n of the rules (the first of a repeated name).
using TUnitNameIndex = std::unordered_map<std::string, int32_t>;
TUnitNameIndex UnitNameIndex_Build(const TRulesTables& rules);

// Unit groups: the special unit types 250..258 of hire slots.
inline constexpr int32_t UnitGroupFirst = 250;
inline constexpr const char* UnitGroupNames[9] = {"Pisants",  "Recruits",    "Bandits",
                                                  "Warriors", "Shooters",    "Wizards",
                                                  "Nobles",   "Adventurers", "Garrisons"};

// The unit type of a preset item: "#" or "&" and a group name gives 250..258, otherwise the tag
// name's index; 0 for a name not in the index.
int32_t Preset_UnitType(std::string_view item, const TUnitNameIndex& names);

// Fills a hire slot for unit type t (0 leaves all but the type alone). A type outside int16 is an
// error: the slot stays empty. rules may be null (no unit types known).
void Building_InitUnitSlot(int32_t unitType, bool garrison, int32_t level, THireEntry& slot,
                           const TRulesTables* rules, std::vector<std::string>& errors);

// The list group 1..9 of an army by its behaviour byte; a byte past the fifteen models reads as
// the last group (the undead).
int32_t Army_KindGroup(const TMapArmy& army);

// Where the defaults come from. The ini files are read only (their cursors move).
struct TItemDefaultsSource {
  TIniFile* Preset = nullptr;  // RavOzav_Preset.ini
  std::string PresetFile;      // named in error lines
  TIniFile* Names = nullptr;   // the name lists of the editor's language, may be null
  const TRulesTables* Rules = nullptr;
  TUnitNameIndex UnitNames;
  bool AutoInitBuilding = false;  // the option: full filling goes past the kind
};

// Fills building b (1-based). full: the kind and the size suffix follow the model first. Values
// that do not fit their field, garrison pairs past 6 and hire items past 9 give one error line
// each (naming the file) and are left out.
void AutoFillBuilding(TMapScenario& map, int32_t b, bool full, TItemDefaultsSource& source,
                      std::vector<std::string>& errors);
// The menu command: first every nameless building, then all of them.
void AutoFillAllBuildings(TMapScenario& map, TItemDefaultsSource& source, std::vector<std::string>& errors);

// The settings of a newly placed army and its name "Отряд #n"; nothing when init is false.
void InitNewArmy(TMapScenario& map, int32_t army, bool init);

#pragma once
// The marks of the event tree: events matching the search text, and events with a row naming
// something the scenario does not have (a deleted army, variable, event, a missing choice).
#include <cstdint>
#include <string_view>

#include "gamedata/Global/MapTables.h"

// How many of each thing the rows may name.
struct TRefCounts {
  int32_t Events = 0, Variables = 0, Armies = 0, Buildings = 0, Points = 0, Items = 0, Units = 0,
          Characters = 0, Groups = 0;
};
// From the scenario; items and unit types come from the rules, variables from the window's list.
TRefCounts RefCounts(const TMapScenario& map, int32_t variables, int32_t items, int32_t units);

bool Require_Faulty(const TStoryRequire& row, const TRefCounts& counts, const TMapScenario& map);
bool Result_Faulty(const TStoryResult& row, const TRefCounts& counts);
// Any requirement row or any result row of any choice faulty.
bool Event_Faulty(const TMapScenario& map, int32_t e, const TRefCounts& counts);

// The search text: a title part, an event number, "#" and a unique number, "$B" and a building.
struct TEventSearch {
  std::u16string Text;
  int32_t Number = 0;    // the whole text read as a number, else 0
  int32_t UID = 0;       // after "#"
  int32_t Building = 0;  // after "$B"
};
TEventSearch Event_ParseSearch(std::u16string_view text);
// Bold and blue: the title holds the text, or the number or unique number is the event's.
bool Event_Matches(const TMapScenario& map, int32_t e, const TEventSearch& search);
// Blue only: a result of kind 5 gives the searched building.
bool Event_GivesBuilding(const TMapScenario& map, int32_t e, const TEventSearch& search);
// The event the search text selects, 0 for none: the last event of the unique number after "#",
// else the event of the number.
int32_t Event_FindSelect(const TMapScenario& map, const TEventSearch& search);

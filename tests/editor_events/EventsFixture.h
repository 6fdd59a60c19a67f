#pragma once
// Scenarios of a few events built in code: event i carries UID 1000 + i and title "e<i>", so a
// test can follow each event to its new slot.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "editor/Edit_Events/EventLists.h"
#include "gamedata/Global/MapTables.h"

inline std::unique_ptr<TMapScenario> EventsAt(const std::vector<int32_t>& levels) {
  auto map = std::make_unique<TMapScenario>();
  const size_t n = levels.size();
  map->StoryEventCount = int32_t(n);
  map->StoryEvents.assign(n + 1, TStoryEventStart{});
  map->StoryEventRows.assign(n + 1, TStoryEventRows{});
  map->StoryEventTexts.assign(n + 1, TStoryEventText{});
  map->StoryEventCalk.assign(n + 1, TStoryEventCalkData{});
  for (size_t e = 1; e <= n; ++e) {
    map->StoryEvents[e].Parent = uint8_t(levels[e - 1]);
    map->StoryEvents[e].UID = int32_t(1000 + e);
    map->StoryEvents[e].ChoiceCount = 1;
    map->StoryEventRows[e].Choices.resize(1);
    map->StoryEventTexts[e].Title = u"e" + std::u16string(1, char16_t(u'0' + e % 10));
    map->StoryEventCalk[e].GroupCount = int32_t(e);
  }
  return map;
}

inline TStoryRow Row(uint8_t kind, int32_t value1, uint8_t param1 = 0, uint8_t param2 = 0) {
  TStoryRow row{};
  row.Kind = kind;
  row.Params[0] = param1;
  row.Params[1] = param2;
  row.Values[0] = value1;
  return row;
}

// Every field of a row; the unused bytes hold a mark.
inline TStoryRow FullRow(uint8_t kind, std::array<int32_t, 4> params, std::array<int32_t, 3> values) {
  TStoryRow row{};
  row.Kind = kind;
  for (int i = 0; i < 3; ++i) row.Params[i] = uint8_t(params[size_t(i)]);
  row.SubKind = uint8_t(params[3]);
  for (int i = 0; i < 3; ++i) row.Values[i] = values[size_t(i)];
  row.Carried5[0] = 0xA5;  // unused bytes travel with the row
  return row;
}

// Three events; armies 1 and 4 in kind group 1, 2 and 3 in group 2; buildings 1 (group 0) and 3
// (group 4) named, 2 not; points 1 and 3 are named event areas, 2 a hero start; groups 0..2.
struct RowLists {
  std::unique_ptr<TMapScenario> map = EventsAt({0, 0, 0});
  TEventLists lists;
  RowLists() {
    map->MapArmyCount = 4;
    const uint8_t armyTypes[] = {0, 0, 2, 2, 0};
    for (int a = 1; a <= 4; ++a) map->MapArmies[size_t(a)].ArmyType = armyTypes[a];
    map->MapBuildingCount = 3;
    map->BuildingTexts.resize(4);
    map->BuildingTexts[1].Name = "Mill";
    map->BuildingTexts[3].Name = "Tower";
    map->MapBuildings[3].BuildingType = 10;
    map->MapPointCount = 3;
    map->PointTexts = {"", "Ford", "Start", "Bridge"};
    for (int p = 1; p <= 3; ++p) map->MapPoints[size_t(p)].Kind = p == 2 ? 1 : 2;
    map->ScenarioHeader.GroupCount = 2;
    TEventListSizes sizes;
    sizes.Victory = 3;
    sizes.Mercenary = 3;
    sizes.SubUnit = 4;
    sizes.Achievements = 4;
    lists = EventLists_Build(*map, sizes, 3);
    lists.Items = 10;
  }
};

#pragma once
// Scenarios of a few events built in code: event i carries UID 1000 + i and title "e<i>", so a
// test can follow each event to its new slot.
#include <memory>
#include <string>
#include <vector>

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

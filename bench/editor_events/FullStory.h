/*
 * Fills a new scenario's event tables by arithmetic on the event and row numbers, with no random
 * source, so every benchmark that calls it measures identical data.
 */
#pragma once
// A story of 1,000 events of 30 rows each (10 requirements, two choices of 10 results), the rows
// of every kind naming events all over the story.
#include <memory>

#include "gamedata/Global/MapTables.h"

inline constexpr int32_t kEvents = 1000;

inline std::unique_ptr<TMapScenario> FullStory() {
  auto map = std::make_unique<TMapScenario>();
  map->StoryEventCount = kEvents;
  // Events count from 1, so each table has one extra slot and slot 0 stays unused.
  map->StoryEvents.resize(kEvents + 1);
  map->StoryEventRows.resize(kEvents + 1);
  map->StoryEventTexts.resize(kEvents + 1);
  map->StoryEventCalk.resize(kEvents + 1);
  for (int32_t e = 1; e <= kEvents; ++e) {
    map->StoryEvents[size_t(e)].Parent = uint8_t(e % 3 == 0 ? 1 : 0);
    map->StoryEventTexts[size_t(e)].Title = u"Event title";
    map->StoryEventTexts[size_t(e)].Text = u"A longer text that the event shows when it starts.";
    TStoryEventRows& rows = map->StoryEventRows[size_t(e)];
    auto row = [e](int32_t r) {
      TStoryRow row{};
      row.Kind = uint8_t(r % 14);
      row.Params[0] = uint8_t(r % 4);
      // Stays within 1 to 1000: row 0 of event 1 names event 8, and row 0 of event 143 wraps round
      // to 2.
      row.Values[0] = (e * 7 + r) % kEvents + 1;
      return row;
    };
    for (int32_t r = 0; r < 10; ++r) rows.Requires.push_back(row(r));
    rows.Choices.resize(2);
    for (int32_t c = 0; c < 2; ++c)
      for (int32_t r = 0; r < 10; ++r) rows.Choices[size_t(c)].Results.push_back(row(r + 10 * c));
  }
  return map;
}

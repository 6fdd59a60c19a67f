/*
 * Builds a tiny scenario and its campaign state in memory, so that journal code can run without
 * scenario files. Events are added first and then run by the number they were given; results name
 * buildings, points, armies or other events by number. Numbering starts at 1 throughout.
 */
#pragma once
// A scenario's story events made in code, with the campaign's records of their runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/CampaignState.h"
#include "gamedata/Global/MapTables.h"

namespace game_journal {

// A journal result: what (done, failed, marker, parent), a target code for markers, the value.
inline TStoryResult JournalResult(uint8_t what, int32_t value, uint8_t target = 0) {
  TStoryResult result{};
  result.Kind = 8;
  result.Params[0] = what;
  result.Params[1] = target;
  result.Values[0] = value;
  return result;
}

// Tests fill this by position in braces, so the order of the fields matters.
struct TChoiceSpec {
  bool Quest = false;
  bool Note = false;
  std::vector<TStoryResult> Results;
  std::u16string Text;
};

struct TStoryWorld {
  std::unique_ptr<TMapScenario> Map = std::make_unique<TMapScenario>();
  TCampaignState State;

  TStoryWorld() {
    // Row 0 of each event table is a placeholder, which makes the first added event number 1.
    Map->StoryEvents.resize(1);
    Map->StoryEventRows.resize(1);
    Map->StoryEventTexts.resize(1);
    State.StoryEventStates.resize(1);
    Map->MapBuildingCount = 2;
    // Both halves are deliberate test values: rounding to even takes 10.5 down to 10 and 11.5 up
    // to 12.
    Map->MapBuildings[1].X = 10.5f;
    Map->MapBuildings[1].Z = 11.5f;
    Map->MapPointCount = 1;
    Map->MapPoints[1].X = 40.0f;
    Map->MapPoints[1].Z = 41.0f;
    State.ArmyCount = 2;
    State.ArmyTable.resize(3);
    State.ArmyTable[2].Position[0] = 300.4f;
    State.ArmyTable[2].Position[2] = 200.6f;
  }

  // The new event's number.
  int32_t AddEvent(const std::u16string& title, const std::vector<TChoiceSpec>& choices) {
    TStoryEventStart start{};
    start.ChoiceCount = int32_t(choices.size());
    TStoryEventRows rows;
    TStoryEventText text;
    text.Title = title;
    for (const TChoiceSpec& spec : choices) {
      TStoryChoice choice;
      choice.Select.Quest = spec.Quest ? 1 : 0;
      choice.Select.Journal = spec.Note ? 1 : 0;
      choice.Select.ResultCount = int32_t(spec.Results.size());
      choice.Results = spec.Results;
      rows.Choices.push_back(choice);
      text.JournalTexts.push_back(spec.Text);
    }
    // The four event tables must grow together, since one event number indexes them all.
    Map->StoryEvents.push_back(start);
    Map->StoryEventRows.push_back(rows);
    Map->StoryEventTexts.push_back(text);
    State.StoryEventStates.push_back(TStoryEventState{0, -1, 0, -10000, {}, 0});
    return ++Map->StoryEventCount;
  }

  // The choice is not checked against the event's choices, so a test can record one that does not
  // exist. A minute is 10000 clock units: minute 3 gives 30000.
  void Run(int32_t event, int32_t choice, int64_t minute = 0) {
    TStoryEventState& state = State.StoryEventStates[size_t(event)];
    ++state.FireCount;
    state.LastChoice = choice;
    state.LastFired = minute * 10000;
  }
};

}  // namespace game_journal

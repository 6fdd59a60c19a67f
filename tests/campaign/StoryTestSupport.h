/*
 * Each event lives in four parallel tables: its start record, its rows, its calculation slots and
 * its running state. The constructor puts a dummy at index 0, so event numbers start at 1.
 * AddEvent grows the four tables together and returns the number that the other helpers take;
 * AddChoice then extends that event, and Fire changes its running state before Check asks
 * StoryEvent_Check about it.
 */
#pragma once
// A small world with story events built in code: events with their requirement rows, choices and
// result rows, their running states, and the unit and economy rules around them.
#include <string>
#include <vector>

#include "campaign/StoryConditions.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tests/campaign/EconomyTestSupport.h"

struct TStoryFixture : TEconomyFixture {
  TStoryFixture() {
    TMapState& map = Game.Map;
    map.StoryEvents.assign(1, TStoryEventStart{});
    map.StoryEventRows.assign(1, TStoryEventRows{});
    map.StoryEventCalk.assign(1, TStoryEventCalkData{});
    map.StoryEventCount = 0;
    // One value more than the count, so indexes 0 to 3 all exist.
    map.EventVariableValues.assign(4, 0);
    map.EventVariableCount = 3;
    Game.State.StoryEventStates.assign(1, NewState());
    // Reports and error text live outside the fixture, so without these two calls an earlier
    // test's text would be counted here.
    Economy_ForgetReports();
    Engine_ClearErrorText();
  }

  static TStoryEventState NewState() {
    TStoryEventState s{};
    s.LastChoice = -1;
    // One minute before the clock's zero, so a fresh event differs from one fired at time 0.
    s.LastFired = -10000;
    return s;
  }
  static TStoryRow Row(uint8_t kind, int8_t b1 = 0, int8_t b2 = 0, int8_t b3 = 0, int8_t b4 = 0,
                       int32_t v8 = 0, int32_t v12 = 0, int32_t v16 = 0) {
    TStoryRow row{};
    row.Kind = kind;
    row.Params[0] = uint8_t(b1);
    row.Params[1] = uint8_t(b2);
    row.Params[2] = uint8_t(b3);
    row.SubKind = uint8_t(b4);
    row.Values[0] = v8;
    row.Values[1] = v12;
    row.Values[2] = v16;
    return row;
  }
  // A requirement that always holds: variable 0 is not 12345.
  static TStoryRow Always() { return Row(rqVariable, 0, 3, 0, 0, 0, 12345); }

  // A new event with the rows; calculation slots numbered by subject army as the reader does.
  int32_t AddEvent(std::vector<TStoryRequire> rows, int32_t repetitions = -1) {
    TMapState& map = Game.Map;
    const int32_t e = ++map.StoryEventCount;
    TStoryEventStart record{};
    record.Repetitions = repetitions;
    record.RequireCount = int32_t(rows.size());
    map.StoryEvents.push_back(record);
    TStoryEventCalkData calk;
    std::vector<int32_t> subjects;
    // Rows about the same subject share a slot: calculations on 5, 7 and 5 get 1, 2 and 1, and
    // GroupCount is 2. Other rows get 0, which keeps Index in step with the rows.
    for (const TStoryRequire& row : rows) {
      int32_t slot = 0;
      const int8_t comparison = StoryRow_B4(row);
      if (row.Kind == rqCalculation && ((comparison >= 0 && comparison <= 3) || comparison == 6)) {
        size_t i = 0;
        while (i < subjects.size() && subjects[i] != StoryRow_V8(row)) ++i;
        if (i == subjects.size()) subjects.push_back(StoryRow_V8(row));
        slot = int32_t(i) + 1;
      }
      calk.Index.push_back(slot);
    }
    calk.GroupCount = int32_t(subjects.size());
    map.StoryEventCalk.push_back(calk);
    TStoryEventRows eventRows;
    eventRows.Requires = std::move(rows);
    map.StoryEventRows.push_back(eventRows);
    Game.State.StoryEventStates.push_back(NewState());
    return e;
  }
  // The reference points into a vector, so it must not be kept across AddEvent.
  TStoryEventStart& Event(int32_t e) { return Game.Map.StoryEvents[size_t(e)]; }
  TStoryEventState& EventState(int32_t e) { return Game.State.StoryEventStates[size_t(e)]; }
  // A choice of event e with the selection value and result rows.
  void AddChoice(int32_t e, int32_t value, std::vector<TStoryResult> results = {}, uint8_t journal = 0) {
    TStoryChoice choice;
    choice.Select.Value = value;
    choice.Select.Quest = journal;
    // Taken before the move below empties the vector.
    choice.Select.ResultCount = int32_t(results.size());
    choice.Results = std::move(results);
    Game.Map.StoryEventRows[size_t(e)].Choices.push_back(choice);
    ++Event(e).ChoiceCount;
  }
  void Fire(int32_t e, int32_t choice = 0) {
    ++EventState(e).FireCount;
    EventState(e).LastChoice = choice;
    EventState(e).LastFired = Game.State.GameClock;
  }
  bool Check(int32_t e, bool followUp = false) { return StoryEvent_Check(Game.Campaign, e, followUp); }
  // Day and hour count from zero: At(1, 2, 30) is 1590 minutes, or 15,900,000.
  static int64_t At(int64_t day, int64_t hour, int64_t minute = 0) {
    return ((day * 24 + hour) * 60 + minute) * 10000;
  }
  int ErrorLines() const {
    const std::string text = Engine_ErrorText();
    int lines = 0;
    for (size_t i = text.find("->"); i != std::string::npos; i = text.find("->", i + 1)) ++lines;
    return lines;
  }
};

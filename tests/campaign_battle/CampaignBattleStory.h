#pragma once
// The story of the "Bench" world built in code: silent events that follow the war of the
// computer armies, so that the golden run carries the story's state too. A muster every five days
// pays a war chest and makes a village's income due; every day with a battle is counted; after
// the first such day a watchtower is handed to army 2, and its new lord's army gains experience.
#include <utility>
#include <vector>

#include "campaign/StoryConditions.h"
#include "campaign/StoryResults.h"
#include "gamedata/Global/MapTables.h"

namespace campaign_battle {

inline TStoryRow StoryRow(uint8_t kind, int8_t b1, int8_t b2, int32_t v8, int32_t v12 = 0, int32_t v16 = 0) {
  TStoryRow row{};
  row.Kind = kind;
  row.Params[0] = uint8_t(b1);
  row.Params[1] = uint8_t(b2);
  row.Values[0] = v8;
  row.Values[1] = v12;
  row.Values[2] = v16;
  return row;
}

// Event numbers of the story.
enum : int32_t { StoryMuster = 1, StoryBattleDay = 2, StoryHandOver = 3, StoryNewLord = 4, StoryEvents = 4 };
// Event variables: musters held, days with a battle.
enum : int32_t { StoryMusters = 1, StoryBattleDays = 2, StoryVariables = 2 };
// The building handed over and the army it goes to.
constexpr int32_t StoryTower = 4;
constexpr int32_t StoryLord = 2;

inline void CampaignBattleStory_Make(TMapState& map) {
  map.StoryEventCount = 0;
  map.StoryEvents.assign(1, TStoryEventStart{});
  map.StoryEventRows.assign(1, TStoryEventRows{});
  map.StoryEventCalk.assign(1, TStoryEventCalkData{});
  map.EventVariableCount = StoryVariables;
  const auto add = [&map](bool oncePerDay, int32_t repetitions, std::vector<TStoryRequire> conditions,
                          std::vector<TStoryResult> results) {
    TStoryEventStart event{};
    event.OncePerDay = oncePerDay ? 1 : 0;
    event.Repetitions = repetitions;
    event.RequireCount = int32_t(conditions.size());
    event.ChoiceCount = 1;
    event.UID = 100 + ++map.StoryEventCount;
    map.StoryEvents.push_back(event);
    TStoryEventCalkData calk;
    calk.Index.assign(conditions.size(), 0);
    map.StoryEventCalk.push_back(calk);
    TStoryChoice choice;
    choice.Select.ResultCount = int32_t(results.size());
    choice.Results = std::move(results);
    map.StoryEventRows.push_back(TStoryEventRows{std::move(conditions), {choice}});
  };
  // From day 2 every five days (sub-kind 0, repeat 5, any hour): army 1's war chest, and the
  // village's income is due at once.
  add(true, -1, {StoryRow(rqDateTime, 0, 0, 2, 5, 0)},
      {StoryRow(rsGold, 0, 0, 150, 1), StoryRow(rsBuilding, 6, 0, 2),
       StoryRow(rsVariable, 0, 0, StoryMusters, 1)});
  // A day's battle count above 0 (hero value 12), once a day.
  add(true, -1, {StoryRow(rqHeroValue, 0, 1, 12, 0)}, {StoryRow(rsVariable, 0, 0, StoryBattleDays, 1)});
  // After the first day with battles the tower passes to army 2 (building sub-kind 7).
  add(false, 0, {StoryRow(rqVariable, 0, 1, StoryBattleDays, 0)},
      {StoryRow(rsBuilding, 7, 0, StoryTower, StoryLord)});
  // Once the tower has a lord army and the hand-over happened, that army gains experience.
  add(false, 0, {StoryRow(rqEventDone, 0, 0, StoryHandOver), StoryRow(rqBuildingOwner, 2, 0, StoryTower)},
      {StoryRow(rsExperience, 0, 0, 200, StoryLord)});
}

}  // namespace campaign_battle

// What opening the journal costs as a scenario's story grows: the entries derived again from the
// story events and the list filled and laid out, on 50 and on 500 events run (a quest with two
// lines and a note in every four); and the minimap's refresh of 60 armies and 40 buildings.
#include <benchmark/benchmark.h>

#include <memory>

#include "campaign/CampaignState.h"
#include "game/Journal/Journal.h"
#include "game/Journal/MiniMap.h"
#include "gamedata/Global/MapTables.h"
#include "tests/game_journal/JournalTestSupport.h"

namespace {

// A made-up world and campaign state that stand in for a loaded scenario. Objects are numbered
// from 1, and the state's tables run parallel to the map's, so both must be sized and filled with
// the same numbers.
struct TStory {
  std::unique_ptr<TMapScenario> Map = std::make_unique<TMapScenario>();
  TCampaignState State;

  explicit TStory(int32_t events) {
    Map->MapInitRecord.MapSide = 512;
    Map->MapBuildingCount = 40;
    State.BuildingCount = 40;
    // 40 buildings numbered 1 to 40, so 41 entries with slot 0 left at its defaults.
    State.BuildingStateTable.resize(41);
    Map->BuildingTexts.assign(41, TTextInfo{});
    for (int32_t b = 1; b <= 40; ++b) {
      Map->MapBuildings[size_t(b)].BuildingType = uint8_t(b % 13);
      Map->MapBuildings[size_t(b)].X = float(140 + b * 5);
      // The multiplier scatters the buildings while the remainder keeps Z in 150..349: building 6
      // gives 222 % 200 = 22, so Z is 172.
      Map->MapBuildings[size_t(b)].Z = float(150 + (b * 37) % 200);
      Map->BuildingTexts[size_t(b)].Name = "Building";
      State.BuildingStateTable[size_t(b)].OwnerArmy = b % 3 == 0 ? 0 : -1;
      State.BuildingStateTable[size_t(b)].OwnerFaction = -1;
    }
    State.ArmyCount = 60;
    State.ArmyTable.resize(61);
    State.ArmyRelationTable.assign(61, std::vector<TArmyRelation>(61, TArmyRelation{}));
    Map->ArmyTexts.assign(61, TTextInfo{});
    // Slot 0 is filled as well, though ArmyCount is 60. Cells stay in 140..369, inside the map
    // side of 512.
    for (int32_t a = 0; a <= 60; ++a) {
      TGameArmy& army = State.ArmyTable[size_t(a)];
      army.Alive = 1;
      army.Faction = uint8_t(a % 4);
      army.CellX = int16_t(140 + (a * 7) % 230);
      army.CellY = int16_t(140 + (a * 13) % 230);
      Map->ArmyTexts[size_t(a)].Name = "Army";
    }
    // Slot 0 is a placeholder in all four tables, so the push_backs below put event e at index e
    // in each of them.
    Map->StoryEvents.resize(1);
    Map->StoryEventRows.resize(1);
    Map->StoryEventTexts.resize(1);
    State.StoryEventStates.resize(1);
    for (int32_t e = 1; e <= events; ++e) {
      const int32_t place = (e - 1) % 4;
      // The number of the first event in this group of four: event 7 has place 2, so its quest is
      // 5. The fourth event gets no result and stands alone.
      const int32_t quest = e - place;
      TStoryChoice choice;
      choice.Select.Quest = place == 0 ? 1 : 0;
      choice.Select.Journal = place != 0 ? 1 : 0;
      // 1 + e % 40 stays within 1..40, the numbers the buildings use.
      if (place == 0)
        choice.Results.push_back(game_journal::JournalResult(JournalResult_Marker, 1 + e % 40, 1));
      if (place == 1 || place == 2)
        choice.Results.push_back(game_journal::JournalResult(JournalResult_Parent, quest, 0));
      TStoryEventStart start{};
      start.ChoiceCount = 1;
      TStoryEventRows rows;
      rows.Choices.push_back(choice);
      TStoryEventText text;
      text.Title = u"Event";
      text.JournalTexts.push_back(u"What the story told.");
      Map->StoryEvents.push_back(start);
      Map->StoryEventRows.push_back(rows);
      Map->StoryEventTexts.push_back(text);
      State.StoryEventStates.push_back(TStoryEventState{1, 0, 0, 0, {}, 0});
    }
    // Counts the numbered events only, so it is one less than the tables' size.
    Map->StoryEventCount = events;
  }
};

void BM_JournalOpen(benchmark::State& state) {
  TStory story(int32_t(state.range(0)));
  TJournal journal;
  journal.JournalQuestList.AreaHeight = 700;
  // The same journal serves every iteration, so each rebuild after the first starts from one
  // already filled.
  for (auto _ : state) {
    Journal_Rebuild(journal, *story.Map, story.State);
    journal.JournalTab = JournalTab_Main;
    Journal_FillList(journal, *story.Map, story.State);
    journal.JournalQuestList.SizeAllPapers();
    Journal_ApplyScroll(journal, true);
    benchmark::DoNotOptimize(journal.JournalQuestList.LastVisibleRow);
  }
}
// 50 events end in a part group: 13 quests, 25 lines and 12 notes. 500 make 125, 250 and 125.
BENCHMARK(BM_JournalOpen)->Arg(50)->Arg(500);

void BM_MiniMapRefresh(benchmark::State& state) {
  // No story events: only the armies and buildings matter here.
  TStory story(0);
  TMiniMap minimap;
  // Markers are built and the map placed once, outside the loop, so only the refresh is timed.
  Journal_BuildMapMarkers(minimap, *story.Map, story.State);
  MiniMap_Place(minimap, 1190, 37, 300, true, 300);
  for (auto _ : state) {
    MiniMap_RefreshModel(minimap, *story.Map, story.State, nullptr);
    benchmark::DoNotOptimize(minimap.MiniMapMarkers.data());
  }
}
BENCHMARK(BM_MiniMapRefresh);

}  // namespace

BENCHMARK_MAIN();

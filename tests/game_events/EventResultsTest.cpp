// After an answer: the map results into map commands, battles and scenario end; the results panel
// of what the answer gave and took.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "campaign/CampaignState.h"
#include "campaign/StoryResults.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventResults.h"
#include "game/Front/PendingBattles.h"
#include "game/Front/ScenarioStart.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Console.h"
#include "gamedata/Global/MapTables.h"

namespace {

using TCommand = std::tuple<int32_t, int64_t, int32_t, int32_t>;  // type, argument, duration, extra

std::vector<TCommand> Queue() {
  std::vector<TCommand> out;
  for (const TMapCommand& c : MapCommandQueue) out.emplace_back(c.Type, c.Argument, c.Duration, c.Extra);
  return out;
}

// A campaign with the hero and three armies, ten events, and the header's end events: victory 3,
// defeat 7, transfers 4, 5, 6 to "north", "south", "east".
struct TResultsWorld {
  TCampaignState State;
  TMapStory Header{};
  TMapStoryTexts Texts;
  std::vector<std::string> Calls;

  TResultsWorld() {
    State.ArmyTable.resize(4);
    State.ArmyUnitsTable.resize(4);
    State.StoryEventStates.resize(11);
    Header.VictoryEvent = 30;
    Header.DefeatEvent = 70;
    Header.NextMapEvents[0] = 40;
    Header.NextMapEvents[1] = 50;
    Header.NextMapEvents[2] = 60;
    Texts.NextMapNames[0] = "north";
    Texts.NextMapNames[1] = "south";
    Texts.NextMapNames[2] = "east";
    MapCommand_Reset();
    PendingBattleQueue.clear();
    EventMapLinks = {};
    EventMapLinks.RefreshArmy = [this](int32_t a) { Calls.push_back("army " + std::to_string(a)); };
    EventMapLinks.HeroMoved = [this] { Calls.push_back("camera"); };
    EventMapLinks.ShowScenarioEnd = [this](bool transfer) { Calls.push_back(transfer ? "transfer" : "end"); };
  }
  ~TResultsWorld() {
    EventMapLinks = {};
    MapCommand_Reset();
    PendingBattleQueue.clear();
  }
  void Add(uint8_t kind, uint8_t sub, int32_t value) {
    State.Story.MapResultList.push_back({kind, sub, value});
  }
  void Apply() { Event_ApplyMapResults({State, Header, Texts}); }
};

}  // namespace

TEST(EventMapResults, RestsBecomeFadesAndWaits) {
  struct TCase {
    int32_t Hours;
    std::vector<TCommand> Expected;
  };
  const TCase cases[] = {
      {2, {{15, 0, 1000, 0}, {12, 120 * 10000, 2000, 0}, {16, 0, 1000, 0}, {12, 10000, 80, 0}}},
      {1, {{15, 0, 1000, 0}, {12, 60 * 10000, 4800, 0}, {16, 0, 1000, 0}, {12, 10000, 80, 0}}},
  };
  for (const TCase& c : cases) {
    TResultsWorld world;
    world.Add(15, MapResultCommandSub, 0);
    world.Add(12, MapResultCommandSub, c.Hours * 60);
    world.Add(16, MapResultCommandSub, 0);
    world.Add(12, MapResultCommandSub, 1);
    world.Apply();
    EXPECT_EQ(Queue(), c.Expected) << c.Hours;
    EXPECT_TRUE(world.State.Story.MapResultList.empty());
    EXPECT_FALSE(Event_Hold);
  }
}

TEST(EventMapResults, ArmiesCameraLocksMarchesAndBattles) {
  TResultsWorld world;
  for (int32_t a : {1, 2, 3}) world.Add(MapResultArmyModel, MapResultArmySub, a);
  world.Add(MapResultCamera, MapResultArmySub, 0);
  world.Add(7, MapResultCommandSub, 0);
  world.State.ArmyTable[0].TaskKind = 7;
  world.State.ArmyTable[0].TaskTarget = 5;
  world.Add(11, MapResultCommandSub, 0);
  world.Add(14, MapResultCommandSub, 0);
  world.Apply();
  EXPECT_EQ(world.Calls, (std::vector<std::string>{"army 1", "army 2", "army 3", "camera"}));
  EXPECT_EQ(Queue(), (std::vector<TCommand>{{7, 0, 0, 0}, {11, 5, 1, 2}, {14, 0, 0, 0}}));
  EXPECT_FALSE(Event_Hold);

  world.Add(MapResultBattle, MapResultArmySub, 2);
  world.Apply();
  EXPECT_TRUE(Event_Hold);
  EXPECT_EQ(PendingBattleQueue, std::vector<int32_t>{2});
}

TEST(EventMapResults, ScenarioEndAfterEveryAnswer) {
  struct TCase {
    std::vector<int32_t> Fired;
    bool End;
    std::string Next;
    std::vector<std::string> Calls;
  };
  const TCase cases[] = {
      {{}, false, "", {}},
      {{5, 6}, false, "", {}},  // transfers alone end nothing
      {{3, 5, 6}, true, "south", {"transfer"}},
      {{3, 4, 6}, true, "north", {"transfer"}},
      {{3}, true, "", {"end"}},
      {{7}, true, "", {"end"}},
  };
  for (const TCase& c : cases) {
    TResultsWorld world;
    for (int32_t e : c.Fired) world.State.StoryEventStates[size_t(e)].FireCount = 1;
    world.Apply();  // an unrelated answer: no results of its own
    EXPECT_EQ(Event_ScenarioEnd, c.End) << c.Fired.size();
    EXPECT_EQ(Event_NextScenario, c.Next);
    EXPECT_EQ(world.Calls, c.Calls);
  }
}

TEST(EventMapResults, TheScenarioStartTakesTheNamedTransferOnceAndTheMapReleasesAHeldChain) {
  const TScenarioStartHooks saved = ScenarioStartHooks;
  EventMapResults_Bind();
  TResultsWorld world;
  for (int32_t e : {3, 5}) world.State.StoryEventStates[size_t(e)].FireCount = 1;
  world.Apply();
  ASSERT_TRUE(ScenarioStartHooks.NextScenario);
  EXPECT_EQ(ScenarioStartHooks.NextScenario(), "south");
  ScenarioStartHooks.ClearScenarioEnd();
  EXPECT_EQ(ScenarioStartHooks.NextScenario(), "");
  EXPECT_FALSE(Event_ScenarioEnd);
  // The battle an answer queued releases the chain once the map starts it.
  Event_Hold = true;
  ASSERT_TRUE(MapScreenLinks.ClearEventHold);
  MapScreenLinks.ClearEventHold();
  EXPECT_FALSE(Event_Hold);
  MapScreenLinks.ClearEventHold = nullptr;
  ScenarioStartHooks = saved;
}

// The map's step waits while a story event is current, unless its answer asked for a battle, and
// for good once the scenario has ended.
TEST(EventMapResults, ACurrentEventOrAnEndedScenarioHoldsTheMapsStep) {
  const TScenarioStartHooks saved = ScenarioStartHooks;
  EventMapResults_Bind();
  ASSERT_TRUE(MapScreenLinks.StoryBlocksStep);
  struct TCase {
    int32_t Current;
    bool Hold, End, Blocks;
  };
  for (const TCase& c : {TCase{0, false, false, false}, TCase{4, false, false, true},
                         TCase{-4, false, false, true}, TCase{4, true, false, false},
                         TCase{0, false, true, true}, TCase{4, true, true, true}}) {
    Event_Current = c.Current, Event_Hold = c.Hold, Event_ScenarioEnd = c.End;
    EXPECT_EQ(MapScreenLinks.StoryBlocksStep(), c.Blocks) << c.Current << c.Hold << c.End;
  }
  // A game started afterwards forgets the end.
  ScenarioStartHooks.ClearScenarioEnd();
  Event_Current = 0, Event_Hold = false;
  EXPECT_FALSE(MapScreenLinks.StoryBlocksStep());
  MapScreenLinks = {};
  ScenarioStartHooks = saved;
}

TEST(EventResultsPanel, RowsCountsAndLayout) {
  TStoryState story;
  // No change: no panel.
  TEventResultsLayout layout = EventResults_CollectFrom(story);
  EXPECT_FALSE(layout.Shown);
  EXPECT_TRUE(EventResults_Cells(1280).empty());

  // Gold only: one centred row of lost items with the coin and the amount.
  story.EventGoldChange = -75;
  layout = EventResults_CollectFrom(story);
  EXPECT_TRUE(layout.Shown);
  EXPECT_EQ(layout.CaptionVisible, (std::array<bool, 4>{false, true, false, false}));
  EXPECT_EQ(layout.CaptionY[1], EventResultsTop - 17);
  EXPECT_EQ(layout.AreaWidth, 2 * EventResultsColumn + 20);
  EXPECT_EQ(layout.AreaHeight, 140);
  EXPECT_EQ(EventResults_Cells(1280),
            (std::vector<TEventResultsCell>{{erLost, EventGoldItem, 600, 100, 75}}));

  // Items: once shows no number, three show "3"; units join and leave; empty rows take no space.
  story.EventGoldChange = 0;
  story.EventItemChanges = {{12, 1, 1}, {13, 3, 1}};
  story.EventUnitChanges = {{20, -1}};
  layout = EventResults_CollectFrom(story);
  EXPECT_EQ(layout.CaptionVisible, (std::array<bool, 4>{true, false, false, true}));
  EXPECT_EQ(layout.CaptionY[3], EventResultsTop - 17 + EventResultsRowHeight);
  EXPECT_EQ(layout.AreaWidth, 2 * EventResultsColumn + 20);
  EXPECT_EQ(layout.AreaHeight, 2 * 130 + 10);
  const std::vector<TEventResultsCell> expected = {
      {erReceived, 12, 550, 100, 0}, {erReceived, 13, 650, 100, 3}, {erLeft, 20, 600, 220, 0}};
  EXPECT_EQ(EventResults_Cells(1280), expected);

  EventResults_ClearRecord();
  EXPECT_TRUE(EventResults_Cells(1280).empty());
}

// Every picture of a row stays inside the area's frame: a portrait or an icon larger than the
// box is shrunk into it, and the row of two portraits ends as far inside the frame as it begins.
TEST(EventResultsPanel, PicturesFitTheirBoxInsideTheFrame) {
  struct TCase {
    const char* what;
    float width, height;
    TEventResultsPictureBox box;
  };
  const TCase cases[] = {
      {"a small portrait, wider than high", 104, 88, {600, 112, 80, 68}},
      {"an item icon", 96, 96, {600, 100, 80, 80}},
      {"a picture no larger than the box", 64, 40, {608, 140, 64, 40}},
      {"a tall picture", 40, 160, {630, 100, 20, 80}},
      {"no picture", 0, 0, {600, 100, 0, 0}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(EventResults_PictureBox(600, 100, c.width, c.height), c.box) << c.what;

  TStoryState story;
  story.EventUnitChanges = {{20, 1}, {21, 1}};
  const TEventResultsLayout layout = EventResults_CollectFrom(story);
  const std::vector<TEventResultsCell> cells = EventResults_Cells(1280);
  ASSERT_EQ(cells.size(), 2u);
  const int32_t areaLeft = (1280 - layout.AreaWidth) / 2, areaRight = areaLeft + layout.AreaWidth;
  const TEventResultsPictureBox first = EventResults_PictureBox(cells[0].X, cells[0].Y, 104, 88);
  const TEventResultsPictureBox last = EventResults_PictureBox(cells[1].X, cells[1].Y, 104, 88);
  EXPECT_EQ(first.X - areaLeft, areaRight - (last.X + last.Width));
  EXPECT_GE(first.X - areaLeft, 20);
  // Below the row's caption and above the area's foot.
  EXPECT_GT(first.Y, layout.CaptionY[erJoined] + 19);
  EXPECT_LE(first.Y + first.Height, layout.AreaY + layout.AreaHeight - 10);
  EventResults_ClearRecord();
}

TEST(EventResultsPanel, EveryEntryOfALongRowKeepsItsCount) {
  TStoryState story;
  for (int32_t i = 1; i <= 40; ++i) story.EventItemChanges.push_back({i, 2, -1});
  EventResults_CollectFrom(story);
  const std::vector<TEventResultsCell> cells = EventResults_Cells(1280);
  ASSERT_EQ(cells.size(), 40u);
  for (const TEventResultsCell& cell : cells) EXPECT_EQ(cell.Count, 2) << cell.Id;
  EventResults_ClearRecord();
}

// The map AI test without its window: the clock and re-plan texts, the picture's coordinates and
// colours, the columns' texts and bars, the rows taken through their values, the one step loop,
// and the watches on the model, on the sample scenario where the model has to run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>

#include "campaign/Encounters.h"
#include "campaign/StrategicPlan.h"
#include "editor/AIBattle_Test/BattleTestSetup.h"
#include "editor/AIMain_Test/MapAIPanels.h"
#include "editor/AIMain_Test/MapAIPicture.h"
#include "platform/System/CodePage.h"
#include "tests/editor_mapai/MapAISample.h"

namespace {

using mapai_test::World;

TEST(MapAITexts, ClockAndReplanTexts) {
  const struct {
    int64_t Clock;
    const char16_t* Text;
  } clocks[] = {{2000000, u"0 03:20"}, {0, u"0 00:00"},       {1440LL * 10000, u"1 00:00"},
                {5000, u"0 00:00"},    {15000, u"0 00:02"},   {(6 * 1440 + 23 * 60 + 59) * 10000LL, u"6 23:59"}};
  for (const auto& c : clocks) EXPECT_EQ(MapAITest_TimeText(c.Clock), c.Text) << c.Clock;
  EXPECT_EQ(MapAIPanel_ReplanText(125 * 10000), u" 2:5");
  EXPECT_EQ(MapAIPanel_ReplanText(60 * 10000), u" 1:0");
  EXPECT_EQ(MapAIPanel_ReplanText(0), u"");
  EXPECT_EQ(MapAIPanel_ReplanText(-10000), u"");
}

TEST(MapAIPicture, CoordinatesAndColours) {
  EXPECT_EQ(MapAIPicture_MapToPicture(512, 850, 128, 384), (TMapAIPoint{0, 0}));
  EXPECT_EQ(MapAIPicture_MapToPicture(512, 850, 384, 128), (TMapAIPoint{850, 850}));
  EXPECT_EQ(MapAIPicture_PictureToMap(512, 850, 0, 0), 128u + 384u * 65536u);
  EXPECT_EQ(MapAIPicture_PictureToMap(512, 850, 850, 850), 384u + 128u * 65536u);
  // A map too small for its border has no picture, never a division by zero.
  EXPECT_EQ(MapAIPicture_MapToPicture(256, 850, 200, 200), (TMapAIPoint{0, 0}));
  EXPECT_EQ(MapAIPicture_PictureToMap(256, 850, 10, 10), 0u);

  const uint32_t black = MapAI_Rgb(0, 0, 0);
  EXPECT_EQ(MapAIPicture_DistanceColour(0), black);
  EXPECT_EQ(MapAIPicture_DistanceColour(1536), black);
  EXPECT_EQ(MapAIPicture_DistanceColour(65535), black);
  EXPECT_EQ(MapAIPicture_DistanceColour(256 + 7), MapAI_Rgb(7, 7, 0));
  EXPECT_EQ(MapAIPicture_DensityColour(17), MapAI_Rgb(155, 0, 0));
  EXPECT_EQ(MapAIPicture_DensityColour(27), MapAI_Rgb(105, 0, 0));
  EXPECT_EQ(MapAIPicture_DensityColour(28), MapAI_Rgb(100, 0, 0));
  EXPECT_EQ(MapAIPicture_TerrainColour(1), MapAI_Rgb(0, 0, 128));
  EXPECT_EQ(MapAIPicture_TerrainColour(40), MapAI_Rgb(160, 30, 0));
}

TEST(MapAIPicture, GridSampledBottomUp) {
  // A map of side 512 has 256 inner cells: on an 8-pixel picture each pixel samples every 32nd.
  TPF_Grid* grid = PF_CreateGrid(256, 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) PF_SetCell(grid, x, y, 1);
  PF_SetCell(grid, 64, 96, 5);
  const TMapAIPicture picture = MapAIPicture_Sample(grid, 512, 8, TMapAIGrid::Terrain);
  PF_FreeGrid(grid);
  ASSERT_EQ(picture.Side, 8);
  // Grid row r lands on picture row 8 - r; the top row samples row 256, past the grid's end.
  EXPECT_EQ(picture.At(2, 5), MapAIPicture_TerrainColour(5));
  EXPECT_EQ(std::count(picture.Pixels.begin(), picture.Pixels.end(), MapAIPicture_TerrainColour(5)), 1);
  for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(picture.At(c, 0), MapAIPicture_TerrainColour(0)) << c;
  EXPECT_EQ(picture.At(0, 7), MapAIPicture_TerrainColour(1));
  EXPECT_EQ(picture.At(7, 1), MapAIPicture_TerrainColour(1));
}

TEST(MapAIPanels, BarsAndBuildingRows) {
  EXPECT_EQ(MapAIPanel_HealthWidth(40, 40), 29);
  EXPECT_EQ(MapAIPanel_HealthWidth(0, 40), 0);
  EXPECT_EQ(MapAIPanel_HealthWidth(20, 0), 0);  // no hit points: an empty bar, no division
  EXPECT_EQ(MapAIPanel_ExpRow(0, 100), 25);
  EXPECT_EQ(MapAIPanel_ExpRow(50, 100), 12);  // 12.5, halves to even
  EXPECT_EQ(MapAIPanel_ExpRow(10, 0), 0);     // no next level: a full bar
  EXPECT_EQ(MapAIPanel_ExpRow(300, 100), 0);  // past the next level: a full bar
  const std::pair<int32_t, int32_t> rows[] = {{1, 0},  {5, 1},  {9, 3},   {12, 2}, {13, 5},  {15, 4}, {16, 6},
                                              {20, 8}, {23, 2}, {24, 7},  {28, 10}, {29, 9}, {30, 11}, {0, -1},
                                              {31, -1}, {32, -1}, {33, -1}, {-4, -1}};
  for (const auto& [category, row] : rows) EXPECT_EQ(MapAIPanel_BuildingIconRow(category), row) << category;
}

TEST(MapAIPanels, ItemHints) {
  auto rules = std::make_unique<TRulesTables>();
  TItems& item = rules->ItemTable[17];
  item.Name.Set("Shield");
  TUnitStats stats{};
  stats[5] = 2;
  item.Abs = stats;
  EXPECT_EQ(MapAIPanel_ItemHint(*rules, 17), u"#[17] Shield\nЗащита в бою +2; ");
  stats = {};
  stats[0] = 30;
  item.Max = stats;
  stats = {};
  stats[1] = -5;
  item.Prc = stats;
  item.Bonus[3] = 7;
  rules->BonusTypeIndex[7] = TBonusPlace{1, 2};
  rules->BonusTTXTable[1][2].Name = u"Stun";
  EXPECT_EQ(MapAIPanel_ItemHint(*rules, 17), u"#[17] Shield\nЖизнь =30; Инициатива -5%; Защита в бою +2; \nStun; ");
  EXPECT_EQ(MapAIPanel_ItemHint(*rules, 0), u"");
  EXPECT_EQ(MapAIPanel_ItemHint(*rules, MaxItems + 1), u"");
}

// A session over an empty map whose state the test fills by hand.
struct TBareTest {
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  std::unique_ptr<TMapAISession> Session = std::make_unique<TMapAISession>(*Map, *World().Rules, nullptr);
  TMapAITest Test{*Session};
  TCampaignState& State = Session->State;
};

TEST(MapAIPanels, BuildingAndArmyColumns) {
  TBareTest bare;
  TMapAITest& test = bare.Test;
  bare.State.ArmyCount = 11;
  bare.State.ArmyTable.resize(20);
  bare.State.GameClock = 5000000;
  TGameArmy& army = bare.State.ArmyTable[3];
  army.Strength = 420;
  army.WaitEnd = bare.State.GameClock + 125 * 10000;
  army.Gold = 75;
  army.DailyIncome = 4;
  army.RecruitLimit = 9;
  army.ItemCount = 2;
  army.TaskKind = 7;
  bare.State.ArmyItemsTable.assign(20, {});
  bare.State.ArmyItemsTable[3] = {0, 11, 12};
  test.ArmyIndexList = {0, 3, -5};

  test.SelectedRow = {2, 1};
  const TMapAIColumn building = MapAIPanel_Column(test, 1);
  EXPECT_EQ(building.Number, u"Здание № 5(16)");
  EXPECT_EQ(building.Army, 16);
  EXPECT_TRUE(building.Support.empty());
  EXPECT_TRUE(building.KeepInfo);

  const TMapAIColumn column = MapAIPanel_Column(test, 2);
  EXPECT_EQ(column.Number, u"Отряд № 3  сила: 420 2:5");
  EXPECT_EQ(column.Support, u"75$ 4$ 9u I2 3");
  EXPECT_EQ(column.Mode, u"Цель");
  EXPECT_EQ(column.Goal, u"случайная точка");

  army.Defeated = 1;
  army.DeathTime = 2000000;
  army.Victor = 0;
  const TMapAIColumn beaten = MapAIPanel_Column(test, 2);
  EXPECT_EQ(beaten.Mode, u"Побеждена");
  EXPECT_EQ(beaten.Goal, u"0 03:20 " + Narrow_ToWide(Wide_ToNarrow(u"#0 Армия героя")));

  // Both buildings: no battle; a side without a row: nothing at all.
  test.ArmyIndexList = {0, -4, -5};
  test.SelectedRow = {1, 2};
  const TMapAIBattleButtons none = MapAIPanel_BattleButtons(test);
  EXPECT_EQ(none.Caption[0], u"-");
  EXPECT_EQ(none.Caption[1], u"-");
  EXPECT_FALSE(none.Enabled[0] || none.Enabled[1]);
  test.SelectedRow = {-1, 2};
  EXPECT_FALSE(MapAIPanel_Column(test, 1).Valid);
}

TEST(MapAIPicture, ArmiesAndFollowedPaths) {
  TBareTest bare;
  TMapAITest& test = bare.Test;
  bare.Map->MapInitRecord.MapSide = 512;
  bare.State.ArmyCount = 2;
  bare.State.ArmyTable.resize(3);
  bare.Session->Driver.FirstAIArmy = 1;
  TGameArmy& inside = bare.State.ArmyTable[1];
  inside.Alive = 1;
  inside.Building = 4;
  inside.CellX = 200;
  inside.CellY = 300;
  inside.Heading = 0;
  inside.PatrolCount = 1;
  inside.PatrolPoints[0] = TArmyPatrolPoint{250, 250, 0, 5};
  TGameArmy& dead = bare.State.ArmyTable[2];
  dead.CellX = 300;
  dead.CellY = 200;
  test.ArmyIndexList = {0, 1, 2};
  TMapAIPicture base, image;
  base.Make(850);
  const auto count = [&image](uint32_t colour) { return std::count(image.Pixels.begin(), image.Pixels.end(), colour); };

  MapAIPicture_Draw(test, base, {false, false}, image);
  EXPECT_EQ(count(MapAI_Rgb(0, 0, 255)), 8);
  EXPECT_EQ(count(MapAI_Rgb(255, 255, 255)), 1);
  // Followed through its row: a 21-pixel mark; the patrol point only with the path switch on.
  test.SelectedRow = {1, -1};
  MapAIPicture_Draw(test, base, {false, false}, image);
  EXPECT_EQ(count(MapAI_Rgb(0, 0, 255)), 20);
  EXPECT_EQ(count(MapAI_Rgb(255, 255, 0)), 0);
  MapAIPicture_Draw(test, base, {true, false}, image);
  EXPECT_EQ(count(MapAI_Rgb(255, 255, 0)), 4);
  // A redraw puts back what the last one drew over the same base: as drawn on a fresh copy.
  inside.CellX = 260;
  MapAIPicture_Draw(test, base, {false, false}, image);
  TMapAIPicture fresh;
  MapAIPicture_Draw(test, base, {false, false}, fresh);
  EXPECT_EQ(count(MapAI_Rgb(255, 255, 0)), 0);
  EXPECT_EQ(image.Pixels, fresh.Pixels);
  EXPECT_EQ(base.Pixels, std::vector<uint32_t>(850 * 850, 0xFF000000u));  // drawn on a copy only
  // The dead army is not drawn, but a click at its last cell follows it; the hint ignores it.
  ASSERT_TRUE(MapAIPanel_SelectAt(test, 2, MapPoint_Pack(301, 201)));
  EXPECT_EQ(test.SelectedRow[1], 2);
  EXPECT_EQ(test.TestedArmy[1], 2);
  EXPECT_TRUE(MapAIPanel_HintAt(test, MapPoint_Pack(301, 201)).empty());
  EXPECT_FALSE(MapAIPanel_SelectAt(test, 1, MapPoint_Pack(400, 400)));
}

// The sample started with the knight, the AI moving the hero.
struct TSampleTest {
  std::unique_ptr<TMapState> Map = World().ReadSample();
  std::unique_ptr<TMapAISession> Session;
  std::unique_ptr<TMapAITest> Test;
  mapai_test::TPinnedClocks Clocks;
  TSampleTest() {
    if (!Map) return;
    Session = mapai_test::PinnedSession(*Map);
    Test = std::make_unique<TMapAITest>(*Session);
    Test->Unit = TMapAITestUnit{};
    Test->HeroChoice = 1;
    Test->Seed = 7;
    Test->FillParties();
    Test->Rebuild();
  }
};

TEST(MapAISample, RowsTakeTheirArmiesNotTheirNumbers) {
  TSampleTest sample;
  ASSERT_TRUE(sample.Map);
  TMapAITest& test = *sample.Test;
  EXPECT_EQ(test.Caption, u"Тест ИИ карты #7");
  ASSERT_GE(sample.Map->MapArmyCount, 3);
  // An army without a name is not listed: the rows after it hold the next armies.
  sample.Map->ArmyTexts[1].Name.clear();
  test.FillParties();
  ASSERT_EQ(test.ArmyIndexList[0], 0);
  ASSERT_EQ(test.ArmyIndexList[1], 2);
  test.SelectedRow = {1, 0};
  test.TakeSelection(1);
  test.TakeSelection(2);
  EXPECT_EQ(test.TestedArmy[0], 2);
  EXPECT_EQ(MapAIPanel_Column(test, 1).Number.substr(0, 10), u"Отряд № 2 ");
  auto setup = std::make_unique<TBattleTestSetup>();
  ASSERT_TRUE(MapAIPanel_FillBattleSetup(test, 1, *setup));
  EXPECT_EQ(+setup->Side1.ArmyId, 2);
  EXPECT_EQ(+setup->Side2.ArmyId, 0);
  ASSERT_TRUE(MapAIPanel_FillBattleSetup(test, 2, *setup));
  EXPECT_EQ(+setup->Side1.ArmyId, 0);
  EXPECT_EQ(+setup->Side2.ArmyId, 2);
  // A building's row fights with its garrison.
  const int32_t row = int32_t(std::find_if(test.ArmyIndexList.begin(), test.ArmyIndexList.end(),
                                           [](int32_t v) { return v < 0; }) - test.ArmyIndexList.begin());
  if (size_t(row) < test.ArmyIndexList.size()) {
    test.SelectedRow[1] = row;
    ASSERT_TRUE(MapAIPanel_FillBattleSetup(test, 1, *setup));
    EXPECT_EQ(+setup->Side2.ArmyId, Target_Index(test.State(), test.ArmyIndexList[size_t(row)]));
  }
  // Clicking the army's cell on the map selects its row.
  const TGameArmy& two = test.State().ArmyTable[2];
  ASSERT_TRUE(MapAIPanel_SelectAt(test, 2, MapPoint_Pack(two.CellX, two.CellY)));
  EXPECT_EQ(test.ArmyIndexList[size_t(test.SelectedRow[1])], 2);
}

TEST(MapAISample, OneLoopTakesStepsClickedDuringARun) {
  TSampleTest sample;
  ASSERT_TRUE(sample.Map);
  TMapAITest& test = *sample.Test;
  const int64_t start = test.State().GameClock;
  int32_t afterSteps = 0, panels = 0, full = 0, loops = 0;
  std::vector<int32_t> positions;
  test.Loop.AfterStep = [&] { ++afterSteps; };
  test.Loop.RefreshPanels = [&] { ++panels; };
  test.Loop.RefreshAll = [&] { ++full; };
  test.Loop.SetRunPosition = [&](int32_t p) { positions.push_back(p); };
  test.Loop.ProcessMessages = [&] {
    EXPECT_TRUE(test.InLoop());
    // A step button and the run pressed again during the run: neither starts a loop of its own.
    if (afterSteps == 2 && loops++ == 0) {
      test.TurnClick(5);
      test.RunClick();
    }
  };
  test.RunClick();
  EXPECT_FALSE(test.InLoop());
  EXPECT_FALSE(test.Running);
  EXPECT_EQ(afterSteps, 7);
  EXPECT_EQ(panels, 5);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(test.State().GameClock, start + 7 * 10000);
  EXPECT_EQ(positions.front(), 2);
  EXPECT_EQ(positions.back(), 0);
  EXPECT_EQ(test.ClockText, MapAITest_TimeText(test.State().GameClock));

  // Stop asks for a rebuild: the next step starts from the scenario's start again.
  test.Loop.ProcessMessages = nullptr;
  test.StopClick(2);
  EXPECT_TRUE(test.Unit.RestartPending);
  test.TurnClick(1);
  EXPECT_EQ(test.State().GameClock, start + 10000);
  test.StopClick(1);
  EXPECT_FALSE(test.Unit.RestartPending);
}

// The database windows edit the editor's tables in place: a restart takes them, and so does the
// next step after a change was signalled; steps between keep the copy they have.
TEST(MapAISample, RestartsAndSignalledChangesTakeTheEditorsRules) {
  std::unique_ptr<TMapState> map = World().ReadSample();
  ASSERT_TRUE(map);
  auto editorRules = std::make_unique<TRulesTables>(*World().Rules);
  ASSERT_GE(editorRules->ItemCount, 1);
  mapai_test::TPinnedClocks clocks;
  auto session = std::make_unique<TMapAISession>(*map, *editorRules, &World().Data);
  session->Randomize = &mapai_test::FixedRandomize;
  const int32_t cost = editorRules->ItemTable[1].Cost;
  const auto itemCost = [&session] { return +session->Rules.ItemTable[1].Cost; };

  editorRules->ItemTable[1].Cost = cost + 111;
  EXPECT_EQ(itemCost(), cost);
  MapAISession_Start(*session, 0, 1, 7);
  EXPECT_EQ(itemCost(), cost + 111);

  editorRules->ItemTable[1].Cost = cost + 222;
  MapAISession_Step(*session);
  EXPECT_EQ(itemCost(), cost + 111);
  MapAISession_RulesChanged(*session);
  MapAISession_Step(*session);
  EXPECT_EQ(itemCost(), cost + 222);
  EXPECT_FALSE(session->RulesChanged);
  EXPECT_NE(&session->Rules, editorRules.get());
}

TEST(MapAISample, WatchesOnPlansAndOwners) {
  TSampleTest sample;
  ASSERT_TRUE(sample.Map);
  TMapAITest& test = *sample.Test;
  TCampaignState& state = test.State();
  // The army with the most scored targets among the first ones is followed on side 1.
  int32_t followed = -1;
  for (int32_t a = 1; a <= state.ArmyCount && followed < 0; ++a) {
    if (!state.ArmyTable[size_t(a)].Alive) continue;
    test.TestedArmy = {a, -1};
    test.TargetList[0] = {u"old"};
    AI_Army_PlanPath(sample.Session->Strategic, a);
    if (!test.TargetList[0].empty() && test.TargetList[0].front() != u"old") followed = a;
  }
  ASSERT_GT(followed, 0) << "no army of the sample scored a target";
  const std::wregex line(LR"(^( -\d+|\d+) #-?\d+ .*$)");
  for (const std::u16string& text : test.TargetList[0])
    EXPECT_TRUE(std::regex_match(std::wstring(text.begin(), text.end()), line));
  // Another army's plan leaves the list alone.
  const std::vector<std::u16string> kept = test.TargetList[0];
  AI_Army_PlanPath(sample.Session->Strategic, followed == 1 ? 2 : 1);
  EXPECT_EQ(test.TargetList[0], kept);

  std::vector<std::u16string> notices;
  test.ShowNotice = [&notices](const std::u16string& text) { notices.push_back(text); };
  ASSERT_GE(state.BuildingCount, 1);
  std::vector<TNotice> mapNotices;
  Building_ChangeOwner(sample.Session->Units, mapNotices, followed, 1, 0);
  EXPECT_TRUE(notices.empty());  // only while the live notices are on
  test.Unit.ShowLiveNotices = true;
  Building_ChangeOwner(sample.Session->Units, mapNotices, 0, 1, 0);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(u" захватил #1 "), std::u16string::npos) << std::string(notices[0].begin(), notices[0].end());
  EXPECT_NE(notices[0].find(u"(владелец #" + MapAITest_Number(followed) + u" "), std::u16string::npos);
  test.Unit.ShowLiveNotices = false;
}

}  // namespace

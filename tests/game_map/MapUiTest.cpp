// The map's controls, overlay texts, menu, assault prompt and companions on the real "Map.ini",
// "MapMenu.ini" and "Assault.ini" of the built program folder, over a small world made in code.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "campaign/ArmyMovement.h"
#include "campaign/PathGrid.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Sprite.h"
#include "game/Front/PendingBattles.h"
#include "game/Front/ScenarioStart.h"
#include "game/Front/FrontWindows.h"
#include "game/Front/SelectHero.h"
#include "game/Map/AssaultPrompt.h"
#include "game/Map/Companions.h"
#include "game/Map/MapBinding.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapMenu.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/Music.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ScriptDriver.h"
#include "game/Widgets/InfoPopups.h"
#include "game/Widgets/PersPanels.h"
#include "landscape/Render/MapPipe.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_front/FrontTestSupport.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

// The front window fixture with a small saved world bound as the map's game and the real map
// layout loaded. Tests press its widgets and keys directly, move time through Now, and read the
// results from variables, labels and the map's globals.
class MapUi : public FrontWindowFixture {
 protected:
  // The order matters: the base fixture comes before the layout is loaded, the session is bound
  // once the world has started its game, and the input is bound to a window that already exists.
  void SetUp() override {
    FrontWindowFixture::SetUp();
    World = std::make_unique<game_saves::TSaveWorld>(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    auto scenario = game_saves::MakeScenario(6, 3);
    World->WriteScenario(*scenario, "Map");
    World->StartNew("Map");
    // The game reads its time from the fixture's Now, so a test moves the clock by assigning to
    // it.
    TimeSource = [](bool) { return HintFixture::Now; };
    Map_BindSession(World->Session.get());
    MapWindow = &LoadLayout("Map");
    Map_Window = MapWindow;
    MapInput_Bind(*MapWindow);
    MapSuspended = false;
    MapPauseMode = false;
    MapCommand_Reset();
    // Made-up names, MonthA to MonthL, let the date tests expect exact text without depending on a
    // text file.
    for (int32_t i = 0; i < 12; ++i) MonthNames[size_t(i)] = u"Month" + std::u16string(1, char16_t('A' + i));
  }
  // The map's parts are freed and the session unbound while the world still exists, since the
  // binding is a plain pointer into it. The hooks are emptied because tests fill them with
  // functions that refer to their own locals.
  void TearDown() override {
    MapOverlay_Free();
    MapInput_Free();
    MapMenu_Free();
    Assault_Free();
    Map_Window = nullptr;
    Map_BindSession(nullptr);
    PendingBattleQueue.clear();
    AssaultHooks = {};
    MapMenuHooks = {};
    MapInputHooks = {};
    World.reset();
    FrontWindowFixture::TearDown();
  }
  // Gives null both for an unknown name and for a widget of another type.
  template <class T>
  T* Widget(const char* name) {
    return dynamic_cast<T*>(MapWindow->FindObject(name));
  }
  std::u16string LabelText(const char* name) {
    auto* label = Widget<TGUI_Label>(name);
    return label != nullptr ? label->Text : u"<none>";
  }
  // A key held for one frame of the map's keys and let go in the next.
  void TapKey(int32_t key) {
    GUI_Keys[key] = {1, 0, 0};
    Map_HandleKeys();
    GUI_Keys[key] = {0, 1, 0};
    Map_HandleKeys();
    // Cleared so that a later frame does not see the same release again.
    GUI_Keys[key] = {};
  }
  TCampaignState& State() { return World->Session->State; }
  // The back buffer, written to build/test-frames/<name>.png for a person to look at.
  std::vector<uint8_t> SaveFrame(const std::string& name, int32_t& width, int32_t& height) {
    // ReadBack fills in the size as well as the pixels, three bytes each. The same pixels are
    // returned, so a test can check what it has saved.
    std::vector<uint8_t> rgb = ReadBack(width, height);
    const std::string folder = std::string(TV_BUILD_DIR) + "/test-frames";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/" + name + ".png"), width, height, rgb));
    return rgb;
  }

  // Owns the session that Map_BindSession points to, so it has to outlive that binding.
  std::unique_ptr<game_saves::TSaveWorld> World;
  TGUI_GraphicWindow* MapWindow = nullptr;
};

TEST_F(MapUi, SpeedButtonsStayInsideTheirRangeAndShowTheFactor) {
  // The speed before the press, the button pressed, and the speed and label text expected after
  // it.
  struct TCase {
    float Start;
    const char* Button;
    float Speed;
    const char16_t* Shown;
  };
  // Each press moves the speed by 0.5 between 0.5 and 4. The first two rows press outward at the
  // ends and must change nothing; the last one lands exactly on the upper end.
  for (const TCase& c :
       {TCase{4, "b_Plus", 4, u"4"}, TCase{0.5f, "b_Minus", 0.5f, u"0.5"}, TCase{1, "b_Plus", 1.5f, u"1.5"},
        TCase{2, "b_Minus", 1.5f, u"1.5"}, TCase{3.5f, "b_Plus", 4, u"4"}}) {
    SCOPED_TRACE(c.Button + std::to_string(c.Start));
    Map_SetSpeed(c.Start);
    auto* button = Widget<TGUI_Button>(c.Button);
    ASSERT_NE(button, nullptr);
    button->MouseLeftDown();
    // Exact comparison is sound here, because multiples of one half have exact float values.
    EXPECT_EQ(MapSpeed, c.Speed);
    // The divisor shrinks as the speed grows: 800000 at speed 1, 533333 at 1.5 and 200000 at 4.
    EXPECT_EQ(MapClockDivisor, std::llrint(80.0 / c.Speed * 10000));
    EXPECT_EQ(LabelText("c_Speed"), c.Shown);
  }
}

TEST_F(MapUi, SpaceTogglesPauseWhileClicksSetIt) {
  auto* go = Widget<TGUI_CheckBox>("cb_Go");
  auto* pause = Widget<TGUI_CheckBox>("cb_Pause");
  ASSERT_NE(go, nullptr);
  ASSERT_NE(pause, nullptr);
  Map_SetPause(false);
  TapKey(VK_SPACE);
  EXPECT_TRUE(MapPauseMode);
  EXPECT_EQ(pause->IsChecked, 1);
  EXPECT_EQ(go->IsChecked, 0);
  // The pause sign is shown and hidden by moving it: its shadow is at 0 while paused, and the sign
  // goes to -100, above the screen, while time runs.
  EXPECT_EQ(MapWindow->GetVariable("s_PauseShadow.Y"), 0);
  const float signWidth = Render->Sprite_Get(MapWindow->FindSprite("s_Pause"))->Width;
  EXPECT_GT(signWidth, 0);
  // The sign is centred in a layout 1500 units wide; a sign 300 wide would start at 600.
  EXPECT_EQ(MapWindow->GetVariable("s_Pause.X"), std::lrint((1500 - signWidth) / 2));
  TapKey(VK_SPACE);
  EXPECT_FALSE(MapPauseMode);
  EXPECT_EQ(MapWindow->GetVariable("s_Pause.Y"), -100);
  // The mouse: the pause box always pauses, the go box always runs.
  for (bool before : {false, true}) {
    Map_SetPause(before);
    pause->MouseLeftUp();
    EXPECT_TRUE(MapPauseMode);
    go->MouseLeftUp();
    EXPECT_FALSE(MapPauseMode);
  }
}

TEST_F(MapUi, QuickWheelNotchesMakeOneLongerZoom) {
  TMapPipe& pipe = GameMapPipe();
  pipe.MapCameraDistance = 100;
  // The motion is a global, so a zoom left over from another test must not be extended here.
  MapCameraMotion = {};
  const uint32_t start = Now;
  // Notches at 0, 20 and 40 ms. Each full notch of 120 brings the camera 6 units nearer, so the
  // three together aim at 100 - 18 = 82.
  for (int32_t notch = 0; notch < 3; ++notch) {
    Now = start + uint32_t(notch) * 20;
    Clock_GetTime(true);
    Map_WheelZoom(120);
  }
  EXPECT_TRUE(MapCameraMotion.Zooming);
  EXPECT_EQ(MapCameraMotion.ZoomStartTime, int32_t(start));
  // The end is 300 ms after the first notch, and the start time stays that of the first notch
  // although the others came later.
  EXPECT_EQ(MapCameraMotion.ZoomEndTime - MapCameraMotion.ZoomStartTime, 300);
  EXPECT_FLOAT_EQ(MapCameraMotion.ZoomTarget, 82);
  // Halfway the distance lies halfway; at the end it is the target and the zoom is over.
  Now = start + 150;
  Map_CameraStep();
  // Half of the 18 units are done after 150 of the 300 ms: 100 - 9 = 91.
  EXPECT_FLOAT_EQ(pipe.MapCameraDistance, 91);
  Now = start + 300;
  Map_CameraStep();
  EXPECT_FLOAT_EQ(pipe.MapCameraDistance, 82);
  EXPECT_FALSE(MapCameraMotion.Zooming);
  // The other way round restarts from where the camera is.
  Map_WheelZoom(120);
  // A third of a notch outward is 2 units. It counts from the camera's present 82 and gives 84;
  // added to the inward target of 76 it would have given 78.
  Map_WheelZoom(-40);
  EXPECT_FLOAT_EQ(MapCameraMotion.ZoomStart, 82);
  EXPECT_FLOAT_EQ(MapCameraMotion.ZoomTarget, 84);
}

TEST_F(MapUi, CameraStaysInItsLimits) {
  TMapPipe& pipe = GameMapPipe();
  pipe.MapCameraDistance = 500;
  pipe.MapCameraPitch = 0.1f;
  // Only x and z are limited here, each to at least 32 units from the map's sides.
  pipe.MapCameraPos = {10, 0, -5000};
  Map_ClampCamera();
  EXPECT_EQ(pipe.MapCameraDistance, MapCameraMaxDistance);
  EXPECT_EQ(pipe.MapCameraPitch, MapCameraMinPitch);
  EXPECT_EQ(pipe.MapCameraPos.x, 32);
  EXPECT_EQ(pipe.MapCameraPos.z, 32);
  pipe.MapCameraPos = {5000, 0, 100};
  Map_ClampCamera();
  EXPECT_EQ(pipe.MapCameraPos.x, game_saves::WorldSide - 32);
  // A coordinate already inside the limits is left alone while the other one is pulled in.
  EXPECT_EQ(pipe.MapCameraPos.z, 100);
}

TEST_F(MapUi, PathMarkersLieEveryTwoAndAHalfUnitsFacingOnward) {
  // Markers lie at 1.25, 3.75, 6.25, 8.75, 11.25 and 13.75 units along the path. The first leg is
  // 10 long, so the fifth lies 1.25 into the second leg, at (10, 1.25).
  const auto markers = ArmyPath_Markers({{0, 0}, {10, 0}, {10, 5}});
  ASSERT_EQ(markers.size(), 6u);  // 15 units
  EXPECT_FLOAT_EQ(markers[0].X, 1.25f);
  EXPECT_FLOAT_EQ(markers[3].X, 8.75f);
  EXPECT_FLOAT_EQ(markers[4].X, 10);
  EXPECT_FLOAT_EQ(markers[4].Z, 1.25f);
  EXPECT_FLOAT_EQ(markers[0].DX, 1);
  EXPECT_FLOAT_EQ(markers[0].DZ, 0);
  // The last one faces the final way point.
  EXPECT_FLOAT_EQ(markers[5].DX, 0);
  EXPECT_FLOAT_EQ(markers[5].DZ, 1);
  // A path of one unit ends before the first marker's place at 1.25, and a single point has no
  // length at all.
  EXPECT_TRUE(ArmyPath_Markers({{5, 5}, {6, 5}}).empty());
  EXPECT_TRUE(ArmyPath_Markers({{5, 5}}).empty());
}

TEST_F(MapUi, MarchOrdersPlanOnlyInsideThePlayArea) {
  const TGameArmy& hero = State().ArmyTable[0];
  // A goal 20 units along x and 10 along z from the hero, near enough to lie inside the play area.
  std::array<float, 3> far{hero.Position[0] + 20, 0, hero.Position[2] + 10};
  EXPECT_TRUE(Map_StartMarch(far, 0, 0));
  EXPECT_TRUE(Army_HasPath(State(), 0));
  // The destination is kept as one packed point in whole units, so x is compared after rounding.
  EXPECT_EQ(MapPoint_X(World->Session->Context.PlayerDestination), int32_t(std::lrint(far[0])));
  ArmyPath_StopArmy(false);
  EXPECT_FALSE(Army_HasPath(State(), 0));
  // An ordinary stop leaves pick state 2; the stop for a screen that opens over the map, below,
  // leaves 3.
  EXPECT_EQ(MapPickState, 2);
  for (auto outside : {std::array<float, 3>{100, 0, 250}, std::array<float, 3>{250, 0, 400}}) {
    // Map_PointInside may change the point it is given, so it gets a copy and the march order sees
    // the original.
    std::array<float, 3> point = outside;
    EXPECT_FALSE(Map_PointInside(point));
    EXPECT_FALSE(Map_StartMarch(outside, 0, 0));
    EXPECT_FALSE(Army_HasPath(State(), 0));
  }
  // The building the hero stands in is no new target.
  State().ArmyTable[0].Building = 1;
  const TMapBuilding& own = World->Map->MapBuildings[1];
  EXPECT_FALSE(Map_StartMarch({own.X, 0, own.Z}, 0, 1));
  EXPECT_FALSE(Army_HasPath(State(), 0));
  // Put back so that the rest of the test has the hero out in the open again.
  State().ArmyTable[0].Building = 0;
  // Stopping for a screen that opens over the map stops time and ends a scripted march.
  MapCommand_Add(11, 1, 1, 2);
  // So long a duration cannot run out by itself during the test; the zero found after the stop
  // must come from the stop.
  MapCommandQueue[0].Duration = 1000000000;
  ArmyPath_StopArmy(true);
  EXPECT_EQ(MapPickState, 3);
  EXPECT_EQ(MapClockStart, 0);
  EXPECT_TRUE(MapSuspended);
  EXPECT_EQ(MapCommandQueue[0].Duration, 0);
  // A point inside has its height set to 0, which the 7 given here makes visible.
  std::array<float, 3> inside{300, 7, 300};
  EXPECT_TRUE(Map_PointInside(inside));
  EXPECT_EQ(inside[1], 0);
}

TEST_F(MapUi, LeftPressWhileMarchingStopsTheHero) {
  const TGameArmy& hero = State().ArmyTable[0];
  ASSERT_TRUE(Map_StartMarch({hero.Position[0] + 30, 0, hero.Position[2]}, 0, 0));
  // The press that stops the march is used up by it. Only the next one, with the hero standing,
  // becomes a click on the map.
  Map_LeftPress(10, 10);
  EXPECT_FALSE(Army_HasPath(State(), 0));
  EXPECT_FALSE(MapClickPending);
  Map_LeftPress(10, 10);
  EXPECT_TRUE(MapClickPending);
  MapClicksEnabled = false;
  // Cleared by hand, since the flag still set by the press before would hide whether the disabled
  // press set it again.
  MapClickPending = false;
  Map_LeftPress(10, 10);
  EXPECT_FALSE(MapClickPending);
}

TEST_F(MapUi, QuickSavesAreNumberedAndF8LoadsTheNewest) {
  std::vector<std::u16string> saved;
  int32_t counter = 0, loaded = -1;
  // The counter belongs to the caller and is reached through a pointer; it starts at 0, so the
  // first quick save is numbered 001.
  MapInputHooks.QuickSaveCounter = &counter;
  MapInputHooks.SaveBaseName = [] { return std::u16string(u"tester"); };
  MapInputHooks.CreateSave = [&](const std::u16string& title) { saved.push_back(title); };
  // The list holds another player's quick save and a manual save of this one. Neither may be
  // loaded by F8, even though 009 is the highest number in it.
  MapInputHooks.ManualSaveTitles = [&] {
    std::vector<std::u16string> titles = {u"other 009 (quicksave)"};
    titles.insert(titles.end(), saved.begin(), saved.end());
    titles.push_back(u"tester manual");
    return titles;
  };
  MapInputHooks.StartLoad = [&](int32_t index) { loaded = index; };
  // VK_F1 + 7 is F8, pressed before this player has a quick save: there is nothing to load.
  TapKey(VK_F1 + 7);
  EXPECT_EQ(loaded, -1);
  // VK_F1 + 4 is F5, the quick save key.
  TapKey(VK_F1 + 4);
  TapKey(VK_F1 + 4);
  EXPECT_EQ(saved, (std::vector<std::u16string>{u"tester 001 (quicksave)", u"tester 002 (quicksave)"}));
  TapKey(VK_F1 + 7);
  // The index counts in the full list: the other player's save is 0, "tester 001" is 1 and "tester
  // 002", the newest, is 2.
  EXPECT_EQ(loaded, 2);
}

TEST_F(MapUi, AutosaveWaitsForItsIntervalAndAnEmptyQueue) {
  int32_t autosaves = 0;
  MapInputHooks.AutoSave = [&] { ++autosaves; };
  LastAutosaveTime = State().GameClock;
  // Exactly 120 game minutes are not enough; the autosave is due one tick later.
  State().GameClock += 120LL * 10000;
  Map_HandleKeys();
  EXPECT_EQ(autosaves, 0);
  State().GameClock += 1;
  // A command still in the queue holds back an autosave that is otherwise due.
  MapCommand_Add(5, 0, 2000, 0);
  Map_HandleKeys();
  EXPECT_EQ(autosaves, 0);
  MapCommand_Reset();
  Map_HandleKeys();
  EXPECT_EQ(autosaves, 1);
  // The next interval is counted from this save.
  EXPECT_EQ(LastAutosaveTime, State().GameClock);
}

TEST(MapOverlayText, PlatesDialDateAndBanners) {
  // The plate grows by one kind for each 42 units of width past 92. Both sides of each border are
  // tried, and the widest kind has no upper limit here.
  for (auto [width, kind] :
       {std::pair{40, 0}, {92, 0}, {93, 1}, {134, 1}, {135, 2}, {176, 2}, {177, 3}, {400, 3}})
    EXPECT_EQ(Map_PlateKind(width), kind) << width;
  // Clock ticks in an hour: 60 minutes of 10000 each.
  const int64_t hour = 60LL * 10000;
  // The second number counts half turns, as it is multiplied by pi. The dial starts at pi at
  // midnight and makes one full turn in 24 hours.
  for (auto [clock, turns] : {std::pair{0LL, 1.0}, {6 * hour, 1.5}, {12 * hour, 2.0}, {18 * hour, 2.5}})
    EXPECT_DOUBLE_EQ(Map_DialAngle(clock), turns * std::numbers::pi) << clock;
  // Banners stand 28 apart and the row stays centred about -12: one lies at -12, three at -40, -12
  // and 16.
  EXPECT_EQ(Map_PlateBannerOffsets(3), (std::vector<int32_t>{-40, -12, 16}));
  EXPECT_EQ(Map_PlateBannerOffsets(1), (std::vector<int32_t>{-12}));
  // There is no fixture here to fill in the month names, so the test sets the two it needs.
  MonthNames[0] = u"Thawmoon";
  MonthNames[1] = u"Seedmoon";
  EXPECT_EQ(Map_DateText(0, 0), u"1 Thawmoon");
  // Thirty days on from the 1st is the 1st of the next month, so a month has 30 days.
  EXPECT_EQ(Map_DateText(30 * 1440 * 10000LL, 0), u"1 Seedmoon");
  // The second argument is the starting time in minutes, not in clock ticks. Starting 31 days in
  // gives the 32nd day, the 2nd of the second month.
  EXPECT_EQ(Map_DateText(0, 1440 * 31), u"2 Seedmoon");
  EXPECT_EQ(Map_ClockTimeText(0), u"0:00");
  // 25 hours and 5 minutes wrap round to 1:05. The hour has no leading zero, but the minutes
  // always take two digits.
  EXPECT_EQ(Map_ClockTimeText((25 * 60 + 5) * 10000LL), u"1:05");
}

TEST(MapOverlayText, PlatesThatWouldCoverOneAnotherAreLifted) {
  // A place is the plate's middle across, its top and its width. Tops gives the expected heights
  // in the order the places were given.
  struct TCase {
    std::vector<TPlatePlace> In;
    std::vector<int32_t> Tops;
  };
  // Plates are 30 high, so one that is lifted goes 30 above the plate it would cover: 67 - 30 =
  // 37. In the stack the lowest stays at 110 and the others go to 80 and then 50.
  const TCase cases[] = {
      // Apart across or up and down: both stay.
      {{{100, 50, 110}, {300, 60, 110}}, {50, 60}},
      {{{100, 50, 110}, {120, 90, 110}}, {50, 90}},
      // "Millbrook" just above "Millbrook Windmill": the upper one goes above the lower.
      {{{355, 50, 110}, {410, 67, 194}}, {37, 67}},
      // Three in a stack: each above the one below it, whatever the order given.
      {{{200, 100, 150}, {210, 95, 150}, {190, 110, 150}}, {80, 50, 110}},
      // Edges only touching do not overlap.
      {{{100, 50, 100}, {200, 50, 100}}, {50, 50}},
  };
  for (const TCase& c : cases) {
    // The plates are moved in place, so the call works on a copy and the table stays as written
    // for the failure message.
    std::vector<TPlatePlace> places = c.In;
    Map_SeparatePlates(places);
    std::vector<int32_t> tops;
    for (const TPlatePlace& p : places) tops.push_back(p.Y);
    EXPECT_EQ(tops, c.Tops) << c.In.size() << " plates, first at " << c.In[0].X << "," << c.In[0].Y;
  }
}

TEST(MapOverlayText, DayBeginsAt0646AndEndsAt2010) {
  // The clock stands on the first tick of each minute here, so the part must change with the very
  // start of minutes 406 and 1210.
  for (auto [minute, part] : {std::pair{405, 2}, {406, 1}, {1209, 1}, {1210, 2}, {0, 2}, {720, 1}})
    EXPECT_EQ(Map_DayPart(int64_t(minute) * 10000), part) << minute;
}

TEST(MapOverlayText, EdgeAlphaFadesNearTheEdges) {
  // The fade is measured from the screen's edges, so the test fixes the size: x 790 is 10 from the
  // right one.
  ScreenWidth = 800, ScreenHeight = 600;
  EXPECT_EQ(Map_EdgeAlpha(0, 150, 400, 300, 20, 20), 150);
  // Ten units from the edge with a margin of 20 leaves half of the alpha: 150 * 10 / 20 = 75.
  EXPECT_EQ(Map_EdgeAlpha(0, 150, 10, 300, 20, 20), 75);
  EXPECT_EQ(Map_EdgeAlpha(0, 150, 790, 300, 20, 20), 75);
  // Away from the edges the alpha is still capped at 255.
  EXPECT_EQ(Map_EdgeAlpha(0, 300, 400, 300, 80, 60), 255);
  // With 1 as the first argument the alpha is halved.
  EXPECT_EQ(Map_EdgeAlpha(1, 100, 400, 300, 80, 60), 50);
  EXPECT_EQ(Map_EdgeAlpha(0, 150, -5, 300, 20, 20), 0);
}

TEST_F(MapUi, ClockLabelsChangeOnlyWithTheMinuteOrDay) {
  MapOverlay_Create(*MapWindow);
  State().GameStartMinute = 0;
  State().GameClock = 0;
  // Forgets the minute and day last shown, so the next update writes both labels even if the clock
  // seems unchanged.
  Map_ForgetClock();
  Map_UpdateClock();
  EXPECT_EQ(LabelText("c_Date"), u"1 MonthA");
  EXPECT_EQ(LabelText("c_Time"), u"0:00");
  // 1501 minutes are one day, one hour and one minute, so both labels have to change.
  State().GameClock = (24 * 60 + 61) * 10000LL;
  Map_UpdateClock();
  EXPECT_EQ(LabelText("c_Date"), u"2 MonthA");
  EXPECT_EQ(LabelText("c_Time"), u"1:01");
}

TEST_F(MapUi, NamePlatesFollowTheNamesAndListTheArmiesInside) {
  MapOverlay_Create(*MapWindow);
  // A building without a name gets a plate of width 0, but keeps its place so that plates and
  // buildings share their indices.
  World->Map->BuildingTexts[2].Name.clear();
  State().ArmyTable[3].Building = 1;
  State().ArmyTable[3].Alive = 1;
  State().ArmyTable[3].CoatOfArms = 1;
  // Two coats make 0 and 1 the valid numbers; army 3 wears the last valid one.
  World->Rules->CoatSprites.assign(2, TCoatSprites{});
  Map_BuildNamePlates();
  ASSERT_EQ(MapNamePlates.size(), size_t(State().BuildingCount) + 1);
  const TMapNamePlate& named = MapNamePlates[1];
  EXPECT_GT(named.Width, 0);
  EXPECT_EQ(named.PlateSprite, MapPlateSprites[size_t(Map_PlateKind(named.Width))]);
  EXPECT_EQ(MapNamePlates[2].Width, 0);
  EXPECT_EQ(named.Armies, std::vector<int32_t>{3});
  // An army whose coat lies beyond the table gets no banner under the plate.
  State().ArmyTable[3].CoatOfArms = 5;
  Map_BuildNamePlates();
  // Looked up anew, because building the plates again may leave the earlier reference pointing at
  // an old one.
  EXPECT_TRUE(MapNamePlates[1].Armies.empty());
}

TEST_F(MapUi, TopBarShowsTheHeroAndHidesTheClock) {
  MapOverlay_Create(*MapWindow);
  TGameArmy& hero = State().ArmyTable[0];
  hero.Gold = 1234, hero.DailyIncome = 17, hero.OwnedCastles = 2, hero.UnitCount = 3, hero.RecruitLimit = 8;
  Map_UpdateTopBar();
  EXPECT_EQ(LabelText("c_Gold"), u"1234");
  EXPECT_EQ(LabelText("c_Income"), u"+17");
  EXPECT_EQ(LabelText("c_Castles"), u"2");
  EXPECT_EQ(LabelText("c_Units"), u"3/8");
  EXPECT_EQ(Widget<TGUI_Object>("c_Time")->Visible, 0);
  // A loss shows only its own minus sign, while a gain is given a plus.
  hero.DailyIncome = -4;
  Map_UpdateTopBar();
  EXPECT_EQ(LabelText("c_Income"), u"-4");
}

TEST_F(MapUi, TheArmyUnderTheCameraLiesInTheMiddleOfTheScreen) {
  TMapPipe& pipe = GameMapPipe();
  // The pipe is shared by all the map tests, so the whole of it is kept and put back at the end.
  const TMapPipe saved = pipe;
  pipe.ViewWidth = ScreenWidth, pipe.ViewHeight = ScreenHeight;
  pipe.MapCameraDistance = 40, pipe.MapCameraPitch = 1.0f, pipe.MapCameraViewAngle = 0.8f;
  TGameArmy& hero = State().ArmyTable[0];
  hero.Position[0] = 20, hero.Position[1] = 3, hero.Position[2] = 22;
  // Screen points are in GUI units when a GUI size is set, and in screen pixels otherwise.
  const int32_t width = GuiWidth > 0 ? GuiWidth : ScreenWidth,
                height = GuiHeight > 0 ? GuiHeight : ScreenHeight;
  // Camera and hero share one point, so turning the camera must not move the hero from the middle.
  for (const float yaw : {0.0f, 0.7f}) {
    SCOPED_TRACE(yaw);
    pipe.MapCameraYaw = yaw;
    pipe.MapCameraPos = {20, 3, 22};
    // The new angles and position reach the projection only through this update.
    MapPipe_UpdateCamera(pipe);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Map_ItemScreenPoint("army 0", x, y));
    EXPECT_NEAR(x, width / 2, width / 100);
    EXPECT_NEAR(y, height / 2, height / 100);
  }
  pipe = saved;
}

TEST_F(MapUi, TheScrollStaysAwayUntilAMinimapDrawsInIt) {
  MapOverlay_Create(*MapWindow);
  const char* pieces[] = {"MiniMapTop", "MiniMapPaper", "MiniMapBottom", "MiniMapTitle", "MiniMapBox"};
  auto shown = [&](const char* name) { return Widget<TGUI_Object>(name)->Visible != 0; };
  for (const char* name : pieces) EXPECT_FALSE(shown(name)) << name;
  Map_DrawOverlay("MAP");
  for (const char* name : pieces) EXPECT_FALSE(shown(name)) << name;
  // The minimap comes later: the next frame shows the scroll open, at the right edge.
  int32_t drawn = 0;
  // The scroll is shown only once this hook is set; the count tells whether the minimap was really
  // drawn.
  MapOverlayHooks.DrawMinimap = [&] { ++drawn; };
  Map_DrawOverlay("MAP");
  for (const char* name : pieces) EXPECT_TRUE(shown(name)) << name;
  EXPECT_EQ(drawn, 1);
  // At the right edge, the bottom roll (wider than the paper) still on the screen.
  const TGUI_Object* roll = Widget<TGUI_Object>("MiniMapBottom");
  EXPECT_EQ(roll->X + roll->Width, (GuiWidth > 0 ? GuiWidth : ScreenWidth) - 3);
  // Unchecked, the paper and the bottom roll go and the minimap is not drawn.
  auto* box = Widget<TGUI_CheckBox>("MiniMapBox");
  box->IsChecked = 0;
  // Setting IsChecked alone runs no handler, so the toggle is called as a click on the box would
  // do.
  MiniMapScroll_Toggle();
  Map_DrawOverlay("MAP");
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(shown("MiniMapPaper"));
  EXPECT_TRUE(shown("MiniMapTop"));
  // The hook refers to the local counter, and TearDown does not empty these hooks.
  MapOverlayHooks = {};
  // A screen that lay over the map moved the window to the layer of "MAP": the next frame draws
  // it where the map pipe lays the windows over the map again.
  const int32_t layer = MapWindow->Layer;
  MapWindow->Layer = Render->Scene_Create("MAP");
  Map_DrawOverlay("MAP");
  EXPECT_EQ(MapWindow->Layer, layer);
}

TEST_F(MapUi, TheMapFrameShowsItsTopBarAndControls) {
  MapOverlay_Create(*MapWindow);
  Map_SetSpeed(1.5f);
  Map_SetPause(true);
  Map_UpdateTopBar();
  MapWindow->Draw();
  // Drawing the window only fills its layer; rendering the layer puts it into the back buffer that
  // SaveFrame reads.
  Render->Scene_Get(Layer)->Render(true);
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> rgb = SaveFrame("map-ui-01-topbar", width, height);
  ASSERT_EQ(size_t(width) * size_t(height) * 3, rgb.size());
  // The sum of the three colour bytes, from 0 to 765. A point past the end of the buffer gives 0,
  // which makes the check fail instead of reading outside it.
  auto brightness = [&](int32_t x, int32_t y) {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return at + 2 < rgb.size() ? rgb[at] + rgb[at + 1] + rgb[at + 2] : 0;
  };
  // The resource panel, the speed plate and the menu button stand out from the empty map.
  for (std::string name : {"s_Panel_resource", "s_SpeedPlate", "b_Menu"}) {
    // The sample lies 60 across and 24 down from the widget's corner, within its picture and not
    // on its border.
    const int32_t x = MapWindow->GetVariable(name + ".X") + 60;
    const int32_t y = MapWindow->GetVariable(name + ".Y") + 24;
    EXPECT_GT(brightness(x, y), brightness(width / 2, height / 2) + 60) << name << " at " << x << "," << y;
  }
}

TEST_F(MapUi, EscapeOpensTheMenuAndEscapeClosesIt) {
  ASSERT_NE(MapMenu_CreateWindow(), nullptr);
  // Emptied so that the single request found afterwards must come from the key.
  Processor->Queue.clear();
  TapKey(VK_ESCAPE);
  ASSERT_EQ(Processor->Queue.size(), 1u);
  EXPECT_EQ(Processor->Queue[0].Window, MapMenu_Window);
  EXPECT_EQ(Processor->Queue[0].Code, GUI_WND_SHOW);
  EXPECT_TRUE(MapSuspended);
  EXPECT_EQ(MapClockStart, 0);
  // Requests are only queued here, so the test makes the menu the top window and sends it the show
  // and active messages itself.
  Processor->TopWindow = MapMenu_Window;
  MapMenu_Window->WindowProc(GUI_WND_SHOW, MapMenu_Window);
  MapMenu_Window->WindowProc(GUI_WND_ACTIVE, MapMenu_Window);
  int32_t width = 0, height = 0;
  SaveFrame("map-ui-02-menu", width, height);
  // Without a restart copy the restart button takes no clicks.
  EXPECT_EQ(MapMenu_Window->FindObject("b_RestartScenario")->Input, 0);
  for (int32_t key : {VK_ESCAPE, VK_SPACE}) {
    // Set again in each round, because closing the menu in the round before let the map run on.
    MapSuspended = true;
    const auto requests = PressKey(key, [&] { MapMenu_Window->WindowProc(GUI_WND_ACTIVE, MapMenu_Window); });
    ASSERT_EQ(requests.size(), 1u) << key;
    EXPECT_EQ(requests[0].Window, MapMenu_Window);
    EXPECT_EQ(requests[0].Code, GUI_WND_HIDE);
    EXPECT_FALSE(MapSuspended);
  }
  // Closed, the menu gives the map window back the layer its widgets are seen in.
  const int32_t layer = Map_Window->Layer;
  Render->Scene_Create("MAP");
  // Hiding the menu must leave the map window in its old layer even though a new "MAP" scene has
  // just been created.
  MapMenu_Window->WindowProc(GUI_WND_HIDE, MapMenu_Window);
  EXPECT_EQ(Map_Window->Layer, layer);
}

TEST_F(MapUi, LeavingToTheMenuKeepsTheRestartCopyOnlyAfterASave) {
  ASSERT_NE(MapMenu_CreateWindow(), nullptr);
  GameSaveKey = "maptest";
  const std::string copy = MapMenu_RestartFile();
  // Without a save since the start the restart copy is deleted on leaving; with one it is kept.
  // The copy is written anew in each round because the first one removes it.
  for (int32_t saves : {0, 1}) {
    SCOPED_TRACE(saves);
    const std::string bytes = "copy";
    ASSERT_TRUE(Platform_WriteFileAtomic(copy, bytes.data(), bytes.size()));
    SavesSinceStart = saves;
    MapMenu_ExitToMenu();
    EXPECT_EQ(Platform_FileExists(copy), saves == 1);
    EXPECT_TRUE(MapSuspended);
  }
  // Both are globals that later tests would otherwise inherit.
  SavesSinceStart = 0;
  GameSaveKey.clear();
}

TEST_F(MapUi, AssaultPromptLeavesBothRostersAsTheyWere) {
  ASSERT_NE(Assault_CreateWindow(), nullptr);
  const int32_t enemy = 2;
  const TArmyUnits heroBefore = State().ArmyUnitsTable[0];
  const TArmyUnits enemyBefore = State().ArmyUnitsTable[size_t(enemy)];
  // Stands in for the battle forecast. It writes to the rosters it is given, which are the live
  // ones, so the prompt has to put them back.
  AssaultHooks.Simulate = [](TArmyUnits& hero, TArmyUnits& foe) {
    hero.Place(1).Health = 1;
    foe.Place(1).Health = 1;
  };
  auto same = [](const TArmyUnits& a, const TArmyUnits& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (bool begin : {true, false}) {
    SCOPED_TRACE(begin);
    PendingBattleQueue = {enemy};
    Assault_Show();
    Assault_Window->WindowProc(GUI_WND_SHOW, Assault_Window);
    // Proves that the forecast did change the live roster; otherwise the comparisons after the
    // hide would hold without any restoring.
    EXPECT_FALSE(same(State().ArmyUnitsTable[0], heroBefore));
    if (begin) {
      Processor->TopWindow = Assault_Window;
      Assault_Window->WindowProc(GUI_WND_ACTIVE, Assault_Window);
      int32_t width = 0, height = 0;
      SaveFrame("map-ui-03-assault", width, height);
    }
    // Either answer must end with the rosters restored. Retreat comes last, so the empty queue and
    // the running map checked after the loop are its results.
    begin ? Assault_Begin() : Assault_Retreat();
    Assault_Window->WindowProc(GUI_WND_HIDE, Assault_Window);
    EXPECT_TRUE(same(State().ArmyUnitsTable[0], heroBefore));
    EXPECT_TRUE(same(State().ArmyUnitsTable[size_t(enemy)], enemyBefore));
  }
  EXPECT_TRUE(PendingBattleQueue.empty());
  EXPECT_FALSE(MapSuspended);
}

TEST(MapScript, MapClickLinesNameAMapItem) {
  std::vector<TScriptAction> actions;
  std::string error;
  // The text kept in an action is the rest of the line after the command word.
  ASSERT_TRUE(Script_Parse("mapclick army 3\nmapclick ground 250 260\n", actions, error)) << error;
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].Kind, TScriptAction::MapClick);
  EXPECT_EQ(actions[1].Text, "ground 250 260");
  // A click without an item is refused, and the error names the line it stands on.
  EXPECT_FALSE(Script_Parse("mapclick\n", actions, error));
  EXPECT_EQ(error, "line 1: mapclick needs a map item");
}

TEST_F(MapUi, CompanionsPanelWithoutCompanionsIsEmptyUntilClosed) {
  Companions.Init(MapWindow);
  Companions.Update();
  // The button that opens the panel is hidden while the panel is open and comes back when it is
  // closed.
  EXPECT_EQ(MapWindow->GetVariable("b_Companions.Visible"), 0);
  for (int32_t i = 0; i < CompanionSlotCount; ++i) {
    // The widgets are numbered from 1, the Slots array from 0.
    EXPECT_EQ(MapWindow->GetVariable("s_Companion" + std::to_string(i + 1) + ".Visible"), 0);
    EXPECT_EQ(Companions.Slots[size_t(i)]->Input, 0);
  }
  // The open bar ends just past its close button, which stands where the first portrait would.
  const int32_t first = MapWindow->GetVariable("s_Companion1.X");
  EXPECT_EQ(MapWindow->GetVariable("b_Companions_Close.X"), first);
  const int32_t bar = int32_t(Render->Sprite_Get(MapWindow->FindSprite("s_CompanionsBar"))->Width);
  EXPECT_EQ(MapWindow->GetVariable("s_CompanionsBar.X") + bar, first + 44);
  Companions.Close();
  EXPECT_EQ(MapWindow->GetVariable("b_Companions.Visible"), 1);
  for (TGUI_Object* slot : Companions.Slots) EXPECT_EQ(slot->Input, 0);
}

// The open bar is as long as its filled portraits: its close button follows the last of them.
TEST_F(MapUi, TheCompanionsBarEndsAfterItsLastPortrait) {
  Companions.Init(MapWindow);
  Companions.Update();
  const int32_t first = MapWindow->GetVariable("s_Companion1.X");
  // The distance between two portraits is taken from the layout itself, so the test holds if the
  // layout is respaced.
  const int32_t spacing = MapWindow->GetVariable("s_Companion2.X") - first;
  const int32_t bar = int32_t(Render->Sprite_Get(MapWindow->FindSprite("s_CompanionsBar"))->Width);
  for (int32_t filled : {1, 4, CompanionSlotCount}) {
    // The portraits are switched on by hand, in place of real companions; the layout then has to
    // work out the positions from their visibility alone.
    for (int32_t i = 0; i < CompanionSlotCount; ++i)
      MapWindow->SetVariable("s_Companion" + std::to_string(i + 1) + ".Visible", i < filled ? "1" : "0", true);
    MapWindow->Layout();
    const int32_t close = MapWindow->GetVariable("b_Companions_Close.X");
    // With four portraits the close button stands where the fifth would begin, and the bar ends 44
    // units after the button's left edge.
    EXPECT_EQ(close, first + spacing * filled) << filled;
    EXPECT_EQ(MapWindow->GetVariable("s_CompanionsBar.X") + bar, close + 44) << filled;
  }
  // Full, the bar starts at the screen's left edge.
  EXPECT_EQ(MapWindow->GetVariable("s_CompanionsBar.X"), 0);
  Companions.Close();
}

TEST_F(MapUi, TheScenarioStartOpensTheCompanionsArrangesTheFormationAndLendsTheClockAndName) {
  // Binding replaces the shared start hooks, so they are kept here and put back at the end.
  const TScenarioStartHooks saved = ScenarioStartHooks;
  Map_BindStartHooks();
  ASSERT_TRUE(ScenarioStartHooks.UpdateCompanions && ScenarioStartHooks.HandOver);
  // Closed first, so that the hidden open button afterwards shows that the hook opened the panel.
  Companions.Close();
  ASSERT_EQ(MapWindow->GetVariable("b_Companions.Visible"), 1);
  ScenarioStartHooks.UpdateCompanions();
  EXPECT_EQ(MapWindow->GetVariable("b_Companions.Visible"), 0);
  // The open row and its close button end short of the pause plate in the middle.
  const float signWidth = Render->Sprite_Get(MapWindow->FindSprite("s_Pause"))->Width;
  const int32_t signLeft = int32_t(std::lrint((1500 - signWidth) / 2));
  EXPECT_LT(
      MapWindow->GetVariable("b_Companions_Close.X") + MapWindow->GetVariable("b_Companions_Close.Width"),
      signLeft);
  EXPECT_LT(MapWindow->GetVariable("s_CompanionsBar.X") +
                Render->Sprite_Get(MapWindow->FindSprite("s_CompanionsBar"))->Width,
            signLeft);

  // A stale formation cell naming an empty place is cleared at the hand-over.
  TCampaignState& state = World->Session->State;
  auto& formation = state.ArmyTable[0].Formation;
  // The cell names the last roster place, which the next line makes empty by setting its type to
  // 0.
  formation[2][5] = RosterPlaces;
  state.ArmyUnitsTable[0].Place(RosterPlaces).TypeIndex = 0;
  ScenarioStartHooks.HandOver();
  EXPECT_EQ(formation[2][5], 0);

  // The music's day and night and the panels' hero name follow the started game.
  ASSERT_TRUE(MusicGameClock && PersPanels_HeroName);
  // Minute 600 is ten in the morning, well between the borders at 406 and 1210.
  state.GameClock = 600 * 10000;
  EXPECT_EQ(Music_TimeOfDay(MusicGameClock()), mtDay);
  HeroName = u"Aldric";
  EXPECT_EQ(PersPanels_HeroName(), u"Aldric");
  // The name and the two links outlive the fixture's world and are cleared for the next test.
  HeroName.clear();
  MusicGameClock = nullptr;
  PersPanels_HeroName = nullptr;
  ScenarioStartHooks = saved;
}

}  // namespace

namespace {

// After the story check the dial is set to the clock at once: a corner of its quad at 00:00 lies
// opposite where it lies at noon.
TEST_F(MapUi, TheStoryCheckSetsTheDayDialToTheClock) {
  MapOverlay_Create(*MapWindow);
  Map_BindScreenParts();
  const T3D_Sprite* dial = Render->Sprite_Get(MapDialSprite);
  ASSERT_NE(dial, nullptr);
  ASSERT_TRUE(MapScreenLinks.SetDayDial);
  struct TCase {
    int64_t Minute;
    float CornerX, CornerY;
  };
  // At noon the dial has made whole turns and its first corner lies at (0, 0). At midnight it is
  // half a turn away, which carries that corner across the middle to (186, 186).
  for (const TCase& c : {TCase{720, 0, 0}, TCase{0, 186, 186}}) {
    State().GameClock = c.Minute * 10000;
    MapScreenLinks.SetDayDial();
    // Setting the dial again must replace its quad and not add a second one.
    ASSERT_EQ(dial->QuadCount(), 1);
    EXPECT_NEAR(dial->Vertices[0].X, c.CornerX, 1e-2) << c.Minute;
    EXPECT_NEAR(dial->Vertices[0].Y, c.CornerY, 1e-2) << c.Minute;
  }
  // Map_BindScreenParts filled these links for the real map, and TearDown clears only some of
  // them.
  MapScreenLinks = {};
  MapFrameLinks = {};
  MapCommandLinks = {};
  MapSceneHooks = {};
  Front_ResumeMap = nullptr;
}

// An information pop-up closing over the map restarts its game time from that moment, unless the
// map is paused.
TEST_F(MapUi, TimeRunsOnFromTheClosingOfAPopup) {
  Map_BindScreenParts();
  ASSERT_TRUE(InfoPopups_MapResume);
  HintFixture::Now = 5000;
  MapPauseMode = true;
  // Neither 0 nor the present time, so both results below must have been written by the resume.
  MapClockStart = 1234;
  InfoPopups_MapResume();
  // A zero start means that game time stands still, as it must while the map is paused.
  EXPECT_EQ(MapClockStart, 0);
  MapPauseMode = false;
  InfoPopups_MapResume();
  // Time counts from the moment of closing, so the time spent reading the pop-up is not added to
  // the game.
  EXPECT_EQ(MapClockStart, 5000);
  MapClockStart = 0;
  InfoPopups_MapResume = nullptr;
  MapScreenLinks = {};
  MapFrameLinks = {};
  MapCommandLinks = {};
  MapSceneHooks = {};
  Front_ResumeMap = nullptr;
}

}  // namespace

// The main window's rules over plain values: modes and language, the work area, the edit-error
// and autosave rules over clock values, and the map view's keys, filters, snapping and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editor/Option/EditorSettings.h"
#include "editor/RavOzav/EditorRules.h"
#include "engine/Tv6_System/IniFile.h"

namespace {

// Each test feeds plain numbers, strings and small structs to a rule function and compares the
// result, so no window or device is involved. State lives in values the caller owns: the error
// record, the next autosave time and the camera are passed by reference, changed in place and
// handed to the next call. The order of calls inside those tests is therefore part of what they
// check. Camera tests start from one shared pose with angles in radians, and this factor turns the
// degrees written in the tests into them.
constexpr float Degree = float(std::numbers::pi / 180);

TEST(EditorStart, ModesAreExactAndOnlyTheRulesEditorsStandAlone) {
  const struct {
    const char* Argument;
    TEditorMode Mode;
    bool StandAlone;
  } cases[] = {{"Units", TEditorMode::Units, true},   {"Items", TEditorMode::Items, true},
               {"Spell", TEditorMode::Spell, true},   {"Bonus", TEditorMode::Bonus, true},
               {"Events", TEditorMode::Events, true}, {"Battle", TEditorMode::Battle, true},
               {"Show", TEditorMode::Show, false},    {"show", TEditorMode::Normal, false},
               {"", TEditorMode::Normal, false},      {"Map.Zvl", TEditorMode::Normal, false}};
  for (const auto& c : cases) {
    // Mode names match by exact case, so "show" falls back to Normal, whereas the scenario
    // extension below matches in any case, as "A.ZvL" shows.
    EXPECT_EQ(EditorMode_FromArgument(c.Argument), c.Mode) << c.Argument;
    EXPECT_EQ(EditorMode_StandAlone(c.Mode), c.StandAlone) << c.Argument;
  }
  EXPECT_TRUE(Argument_NamesScenario("/maps/Lake.zvl"));
  EXPECT_TRUE(Argument_NamesScenario("A.ZvL"));
  EXPECT_FALSE(Argument_NamesScenario("Lake.zv"));
  EXPECT_FALSE(Argument_NamesScenario(""));
}

TEST(EditorStart, TextLanguageAndItsFallback) {
  const struct {
    const char* Value;
    int32_t Language;
  } cases[] = {{"rus", 0}, {"eng", 1}, {"deu", 2}, {"fra", 3}, {"bel", 4}, {"spa", 5},
               {"pol", 7}, {"ukr", 8}, {"ita", 1}, {"por", 1}, {"", 6}};
  // The second argument comes back only for the empty value. "ita" and "por" give 1 even though 6
  // is passed in.
  for (const auto& c : cases) EXPECT_EQ(Editor_TextLanguage(c.Value, 6), c.Language) << c.Value;
  for (int32_t language = 0; language <= 8; ++language)
    EXPECT_EQ(Editor_FallbackLanguage(language), language == 0 || language == 4 || language == 8 ? 0 : 1)
        << language;
}

TEST(EditorStart, TheTaskbarCutsTheEdgeItLiesAlong) {
  const TWorkRect screen{0, 0, 1920, 1080};
  const struct {
    const char* Edge;
    TWorkRect Taskbar, Expected;
  } cases[] = {{"left", {0, 0, 60, 1080}, {60, 0, 1920, 1080}},
               {"right", {1860, 0, 1920, 1080}, {0, 0, 1860, 1080}},
               {"top", {0, 0, 1920, 40}, {0, 40, 1920, 1080}},
               {"bottom", {0, 1040, 1920, 1080}, {0, 0, 1920, 1040}},
               {"none", {500, 500, 700, 540}, {0, 0, 1920, 1080}}};
  for (const auto& c : cases) {
    TWorkRect r = screen;
    // Rectangles hold edges, not sizes: the right-hand bar {1860, 0, 1920, 1080} is 60 wide and
    // moves the right edge to 1860. The call changes r in place, hence a fresh copy of the screen
    // per case. A bar touching no screen edge cuts nothing.
    WorkArea_CutTaskbar(r, c.Taskbar);
    EXPECT_EQ(r, c.Expected) << c.Edge;
  }
}

TEST(EditError, TheSixthErrorWithinAMinuteClosesALaterOneOnlyAutosaves) {
  // The two gaps lie on either side of the 60000 ms limit, which is measured from the previous
  // error. With 59000 the six errors still span 339 seconds in all, yet the sixth closes the
  // editor.
  for (const uint32_t gap : {59000u, 61000u}) {
    TEditErrorState s;
    s.LastSaveTime = 1000;
    uint32_t clock = 1000;
    for (int i = 0; i < 5; ++i) {
      clock += 70000;
      const TEditErrorAction a = HandleEditError_Rule(s, clock, true, false);
      EXPECT_FALSE(a.Close);
      EXPECT_TRUE(a.ViewReady);
      EXPECT_EQ(a.AutoSave, TEditSave::WriteAutoSave);  // 70 s since the previous error
    }
    const TEditErrorAction sixth = HandleEditError_Rule(s, clock + gap, true, false);
    // The count reaches six after either gap, so a long pause does not reset it. Closing needs
    // both the count and the short gap.
    EXPECT_EQ(s.ErrorCount, 6);
    EXPECT_EQ(sixth.Close, gap < 60000) << gap;
    EXPECT_EQ(sixth.ViewReady, gap >= 60000) << gap;
    EXPECT_EQ(sixth.SaveBeforeClose, gap < 60000 ? TEditSave::WriteAutoSave : TEditSave::None);
  }
}

TEST(EditError, ANewOrUnchangeableScenarioIsNeverAutosavedByTheErrorHook) {
  for (const bool isNew : {false, true})
    for (const bool editable : {false, true}) {
      // A fresh state with the clock at 100000 makes this a first error long after the zero times,
      // so only the two flags decide the autosave.
      TEditErrorState s;
      const TEditErrorAction a = HandleEditError_Rule(s, 100000, editable, isNew);
      EXPECT_EQ(a.AutoSave, editable && !isNew ? TEditSave::WriteAutoSave : TEditSave::None);
    }
  // Quick errors close; a "New" scenario goes through the save button, an unchangeable one unsaved.
  for (const bool editable : {false, true}) {
    // Starting at five errors makes this call the sixth, and both stored times are at most 2000 ms
    // before the clock, so it has to close.
    TEditErrorState s{5, 100000, 99000};
    const TEditErrorAction a = HandleEditError_Rule(s, 101000, editable, true);
    EXPECT_TRUE(a.Close);
    EXPECT_EQ(a.AutoSave, TEditSave::None);
    EXPECT_EQ(a.SaveBeforeClose, editable ? TEditSave::ClickSave : TEditSave::None);
  }
}

TEST(AutoSave, FifteenMinutesAfterFirstModifiedAndNeverForUnchangeable) {
  TAutoSaveInputs in{true, true, true, true, false};
  int64_t next = 0;
  EXPECT_EQ(AutoSave_Check(next, 5000, in), TEditSave::None);
  // Zero in next means nothing is scheduled. The first call with a modified map only sets the
  // time, 5000 + 900000 = 905000, and saves nothing.
  EXPECT_EQ(next, 905000);
  in.Modified = false;  // the schedule stays once made
  // The due time itself is still too early; the save comes from 905001 on.
  EXPECT_EQ(AutoSave_Check(next, 905000, in), TEditSave::None);
  in.ViewReady = false;  // not while an error is being handled
  EXPECT_EQ(AutoSave_Check(next, 905001, in), TEditSave::None);
  in.ViewReady = true;
  // The blocked call left the schedule standing, so the same clock value saves as soon as the view
  // is ready. Saving then clears next, and a later change starts a new period.
  EXPECT_EQ(AutoSave_Check(next, 905001, in), TEditSave::WriteAutoSave);
  EXPECT_EQ(next, 0);
  in.Modified = true, in.IsNew = true;
  // This call only schedules 10 + 900000 = 900010, so 900011 is the first millisecond that can
  // save. A new scenario goes through the save button instead of the autosave file.
  AutoSave_Check(next, 10, in);
  EXPECT_EQ(AutoSave_Check(next, 900011, in), TEditSave::ClickSave);

  for (const bool enabled : {false, true}) {
    // Each pass switches off exactly one of the first two inputs. Either one alone must keep the
    // schedule from being made at all, not merely hold back the save.
    TAutoSaveInputs locked{enabled, !enabled, true, true, false};
    int64_t never = 0;
    AutoSave_Check(never, 1, locked);
    EXPECT_EQ(AutoSave_Check(never, 10000000, locked), TEditSave::None);
    EXPECT_EQ(never, 0);
  }
}

TEditorCamera StartCamera() {
  TEditorCamera c;
  // Targets are negated map coordinates: a map of side 512 spans -512 to 0. Distance keeps its
  // default of 200, which later expectations rely on, and InvViewAngle must stay the reciprocal of
  // ViewAngle.
  c.TargetX = -100, c.TargetZ = -100;
  c.Pitch = 45 * Degree;
  c.ViewAngle = 30 * Degree, c.InvViewAngle = 1 / c.ViewAngle;
  c.ViewportHeight = 600;
  return c;
}

TEST(ViewKeys, ArrowStepsAltAndInvertedAlongTheYaw) {
  const struct {
    int32_t Key;
    uint32_t Shift;
    bool Invert;
    float Dx, Dz;
  } cases[] = {{KeyLeft, 0, false, -8, 0},        {KeyLeft, AltKey, false, -1, 0},
               {KeyLeft, 0, true, 8, 0},          {KeyRight, 0, false, 8, 0},
               {KeyUp, 0, false, 0, 8},           {KeyDown, AltKey, false, 0, -1},
               {KeyLeft, ShiftKey, false, -8, 0}, {KeyRight, AltKey | ShiftKey, false, 8, 0}};
  for (const auto& c : cases) {
    TEditorCamera cam = StartCamera();
    TViewOptions o;
    o.MapMoveInvertKey = c.Invert;
    // A step is 8 units, or 1 with Alt; adding Shift to Alt brings back 8. The invert option flips
    // the sign only.
    EXPECT_TRUE(Camera_KeyDown(cam, c.Key, c.Shift, o, 512));
    EXPECT_NEAR(cam.TargetX, -100 + c.Dx, 1e-4) << c.Key << " " << c.Shift;
    EXPECT_NEAR(cam.TargetZ, -100 + c.Dz, 1e-4) << c.Key << " " << c.Shift;
  }
  // Turned a quarter: Up moves along x.
  TEditorCamera turned = StartCamera();
  turned.Yaw = float(std::numbers::pi / 2);
  Camera_KeyDown(turned, KeyUp, 0, {}, 512);
  // The step (0, 8) turned by a quarter becomes (-8, 0), hence -108.
  EXPECT_NEAR(turned.TargetX, -108, 1e-4);
}

TEST(ViewKeys, AnglesStopAtTheirLimits) {
  TEditorCamera c = StartCamera();
  for (int i = 0; i < 100; ++i) Camera_KeyDown(c, KeyUp, CtrlKey, {}, 512);
  // The upper limit is 89.9 degrees, just short of straight down, and the lower one is 1 degree. A
  // hundred presses are enough to run into either.
  EXPECT_FLOAT_EQ(c.Pitch, 1.5690509975f);
  for (int i = 0; i < 100; ++i) Camera_KeyDown(c, KeyDown, CtrlKey, {}, 512);
  EXPECT_FLOAT_EQ(c.Pitch, Degree);

  // Distance times angle is the quantity zooming by angle must preserve. From 200 at 30 degrees,
  // narrowing to 0.1 degree takes the distance to about 60000.
  const float before = c.Distance * c.ViewAngle;
  for (int i = 0; i < 40; ++i) Camera_KeyDown(c, KeyUp, ShiftKey, {}, 512);
  EXPECT_FLOAT_EQ(c.ViewAngle, float(std::numbers::pi / 4));
  for (int i = 0; i < 60; ++i) Camera_KeyDown(c, KeyDown, ShiftKey, {}, 512);
  EXPECT_FLOAT_EQ(c.ViewAngle, 0.1f * Degree);
  // Distance and inverse angle follow the angle, so the map keeps its size on the screen.
  EXPECT_NEAR(c.Distance * c.ViewAngle / before, 1.0, 1e-3);
  EXPECT_NEAR(c.InvViewAngle * c.ViewAngle, 1.0, 1e-3);

  Camera_KeyDown(c, KeyLeft, CtrlKey, {}, 512);
  EXPECT_FLOAT_EQ(c.Yaw, Degree);
}

TEST(ViewKeys, KeypadZoomIsBlockedOnlyWithBlockCamera) {
  for (const bool block : {false, true}) {
    TViewOptions o;
    o.BlockCamera = block;
    TEditorCamera c = StartCamera();
    for (int i = 0; i < 50; ++i) Camera_KeyDown(c, KeyAdd, ShiftKey, o, 512);
    // With the block on, the distance is held between 100 and 2048. Without it, zooming in runs
    // through zero to negative distances, so code using Distance cannot assume it is positive.
    if (block)
      EXPECT_FLOAT_EQ(c.Distance, 100);
    else
      EXPECT_LT(c.Distance, 0);
    for (int i = 0; i < 500; ++i) Camera_KeyDown(c, KeySubtract, 0, o, 512);
    if (block)
      EXPECT_FLOAT_EQ(c.Distance, 2048);
    else
      EXPECT_GT(c.Distance, 2048);
  }
}

TEST(ViewKeys, HomeEndAndTheCtrlKeypadViews) {
  TEditorCamera c = StartCamera();
  Camera_KeyDown(c, KeyHome, 0, {}, 512);
  EXPECT_EQ(c.TargetX, -256);
  EXPECT_EQ(c.TargetZ, -256);
  Camera_KeyDown(c, KeyEnd, 0, {}, 512);
  EXPECT_EQ(c.TargetX, 0);
  TViewOptions o;
  o.CameraDeclination = 40;
  EXPECT_FALSE(Camera_KeyDown(c, KeyNumpad0 + 8, 0, o, 512));  // without Ctrl nothing
  EXPECT_TRUE(Camera_KeyDown(c, KeyNumpad0 + 8, CtrlKey, o, 512));
  // Ctrl with keypad 8 sets the yaw outright and takes the pitch from CameraDeclination in
  // degrees. Ctrl with 5 changes only the pitch, so the yaw of pi survives it.
  EXPECT_FLOAT_EQ(c.Yaw, float(std::numbers::pi));
  EXPECT_FLOAT_EQ(c.Pitch, 40 * Degree);
  Camera_KeyDown(c, KeyNumpad0 + 5, CtrlKey, o, 512);
  EXPECT_FLOAT_EQ(c.Pitch, 1.569051f);
  EXPECT_FLOAT_EQ(c.Yaw, float(std::numbers::pi));
}

TEST(ViewKeys, ZoomButtonsAndViewAngle) {
  for (const int32_t tag : {1, 3, 5}) {
    TEditorCamera c = StartCamera();
    Camera_Zoom(c, tag, 50);
    // At 30 degrees, tag 1 gives 70 / 0.5236, about 133.7, and tag 5 five times that. The third
    // argument is the pitch in degrees.
    EXPECT_FLOAT_EQ(c.Distance, float(tag) * 70 * c.InvViewAngle);
    EXPECT_FLOAT_EQ(c.Pitch, 50 * Degree);
  }
  // Zero degrees is raised to 0.001 radian, which keeps the inverse angle finite.
  EXPECT_FLOAT_EQ(ViewAngle_FromDegrees(0), 0.001f);
  EXPECT_FLOAT_EQ(ViewAngle_FromDegrees(45), float(std::numbers::pi / 4));
  TEditorCamera c = StartCamera();
  EXPECT_NEAR(PixelSize(c), std::sin(30 * Degree) * 200 / 600, 1e-6);
}

TEST(ViewKeys, AnOpenedMapIsViewedFromItsMiddleAtTheFirstZoom) {
  // From wherever the last map left the view, and whatever the field of view.
  for (const auto& [n, viewAngle] : {std::pair{512, 0.5f}, std::pair{1024, 1.2f}}) {
    TEditorCamera c = StartCamera();
    c.TargetX = 10, c.TargetY = 7, c.TargetZ = -900, c.Distance = 3000;
    Camera_SetViewAngle(c, viewAngle);
    Camera_CentreOnMap(c, n);
    EXPECT_FLOAT_EQ(c.TargetX, -float(n) / 2);
    EXPECT_FLOAT_EQ(c.TargetY, 0);
    EXPECT_FLOAT_EQ(c.TargetZ, -float(n) / 2);
    // The old distance of 3000 must leave no trace: 70 / 0.5 gives 140 and 70 / 1.2 about 58.3,
    // the same as zoom tag 1.
    EXPECT_NEAR(c.Distance, 70 / viewAngle, 1e-3) << n;
  }
}

TEST(ViewKeys, CheckReportPositionCentresOnlyOnAWholePosition) {
  int32_t x = 0, y = 0;
  EXPECT_TRUE(CheckReport_Position("Army 3 has no leader (X:12 Y:340) ", x, y));
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 340);
  EXPECT_TRUE(CheckReport_Position("(X:5 Y:12345)", x, y));
  EXPECT_EQ(y, 123);  // at most three characters
  // A zero coordinate is refused just like a missing number, so a valid position starts at 1.
  for (const char* report : {"No start point", "(X:0 Y:5)", "(X:4 Y:)", "(X: Y:3)", "(X:4"})
    EXPECT_FALSE(CheckReport_Position(report, x, y)) << report;
}

TEST(ViewSwitches, GroupFilters) {
  TViewSwitches s;
  TViewFilters f = ViewSwitches_Filters(s);
  EXPECT_EQ(f.Main, 12480);
  EXPECT_EQ(f.Depth, 12480);
  EXPECT_EQ(f.EarlyZ, 12484);
  s.HideTrees = s.HideBuildings = s.HideObjects = true;
  f = ViewSwitches_Filters(s);
  // In hex, 12480 is 0x30C0, and hiding the three groups adds the bits 0x27. EarlyZ already
  // carries 0x4 of these, so all three filters end up equal. Showing the grid and passability
  // clears 0xC0 instead, leaving 0x3000.
  EXPECT_EQ(f.Main, 12519);
  EXPECT_EQ(f.Depth, 12519);
  EXPECT_EQ(f.EarlyZ, 12519);
  TViewSwitches grid;
  grid.ShowGrid = grid.ShowPassability = true;
  EXPECT_EQ(ViewSwitches_Filters(grid).Main, 0x3000);
}

TEST(PaletteScroll, SnapsTowardsTheDirectionOfTheScroll) {
  std::vector<int32_t> down = PaletteScroll_Steps(150, 100);
  ASSERT_FALSE(down.empty());
  // Rest positions are multiples of 93, and the second argument is where the scroll came from.
  // Moving from 100 to 150 goes on to 186; moving from 200 to 150 goes back to 93.
  EXPECT_EQ(down.back(), 186);
  // The first step is a tenth of the remaining 36, rounded down, plus one: 154. The added one
  // keeps it moving when less than ten remain.
  EXPECT_EQ(down.front(), 150 + 36 / 10 + 1);
  std::vector<int32_t> up = PaletteScroll_Steps(150, 200);
  ASSERT_FALSE(up.empty());
  EXPECT_EQ(up.back(), 93);
  EXPECT_TRUE(PaletteScroll_Steps(186, 0).empty());
  for (size_t i = 1; i < down.size(); ++i) EXPECT_GT(down[i], down[i - 1]);
}

TEST(MapView, MinimapFpsAndStatusTexts) {
  float tx = 0, tz = 0;
  Minimap_TargetAt(50, 25, 100, 100, 512, tx, tz);
  EXPECT_FLOAT_EQ(tx, -256);
  // The minimap's vertical axis runs against z: 25 of 100 from the top is 512 * 0.75 = 384,
  // negated for the target. The reverse function takes the positive map coordinates.
  EXPECT_FLOAT_EQ(tz, -384);
  int32_t x = 0, y = 0;
  Minimap_PointOf(256, 384, 100, 100, 512, x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 25);

  // The caption is 20000 divided by the argument, 20000 / 400 = 50, and zero counts as one so that
  // nothing divides by zero.
  EXPECT_EQ(Fps_Caption(0), "FPS:20000");
  EXPECT_EQ(Fps_Caption(400), "FPS:50");

  TEditorCamera c = StartCamera();
  c.Yaw = 10 * Degree;
  const auto panels = StatusBar_Panels({"Pos", "Dist", "Decl", "Rot", "FOV"}, 12, 340, c);
  EXPECT_EQ(panels[0], "Pos X:12  Y:340");
  EXPECT_EQ(panels[1], "Dist 200");
  EXPECT_EQ(panels[2], "Decl 45°");
  EXPECT_EQ(panels[3], "Rot +10°");
  EXPECT_EQ(panels[4], "FOV 30°");
  c.Yaw = -10 * Degree;
  // Positive rotation carries an explicit plus sign. An empty label still leaves the separating
  // space in front.
  EXPECT_EQ(StatusBar_Panels({}, 0, 0, c)[3], " -10°");
}

TEST(EditorSettings, OutOfRangeValuesAreNamedAndTakeTheirDefaults) {
  TEditorSettings settings;
  const std::string text =
      "[Option]\r\nCameraDeclination=90\r\nFieldView=45.0\r\nMaxProgress=99999999999\r\nBlockCamera=Yes\r\n";
  ASSERT_TRUE(settings.LoadFromBuffer(text, "Options_RavOzav.ini"));
  TStringArray errors;
  TEditorOptions s;
  EditorSettings_ReadOptions(settings.Ini(), s, errors);
  EXPECT_TRUE(s.BlockCamera);
  EXPECT_EQ(s.FieldView, 45);
  EXPECT_EQ(s.CameraDeclination, 0);
  // The value is too large for 32 bits, yet it is reported and replaced by the default 58 rather
  // than wrapped into some accepted number.
  EXPECT_EQ(s.MaxProgress, 58);
  ASSERT_EQ(errors.size(), 2u);
  // Joining the two messages lets the checks pass in whichever order they were reported.
  const std::string both = errors[0] + "\n" + errors[1];
  EXPECT_NE(both.find("[Option] CameraDeclination=90"), std::string::npos) << both;
  EXPECT_NE(both.find("[Option] MaxProgress=99999999999"), std::string::npos) << both;
}

}  // namespace

// Every window of the interface folder as the running game shows it, in English and Russian, on a
// 1280 x 800 and a 1920 x 1080 screen: the game is walked by script from its loading screen over
// the front screens and the credits onto Sample's map, into its camp, journal, menus, a story
// event, a battle as it loads, on its field, in its menu and on its victory screen, its town and
// the transfer screen, and the script's "layout" lines
// have the game check the top window as drawn (captions that fit their boxes by their fonts, no
// two shown widgets overlapping unless one holds the other, nothing off the screen). The frames
// go to build/test-frames/Layout_<case>-*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Shell/LayoutCheck.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/SanitizedBuild.h"
#include "tests/game_map/AssaultSave.h"
#include "tests/support/GameProgramRun.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The transfer screen and the battle's loading screen, which may hand over to the next window at
// once, are checked as they come on top ("layout <window>"). The assault prompt needs a lordless
// walled town with defenders before the hero, which Sample's start has nowhere near: a second run
// continues a save that puts the hero on the road before Eastmarch's gate and marches him in.
const std::string kAssaultWalk = R"(wait MainMenu_Window
click Btn_ContinueGame
wait ScenarioLoading_Window
wait Map_Window
mapclick building 1
wait Assault_Window 1500
wait 3
layout
)";

// Windows built in code, without a layout file, that the walk checks too.
const std::set<std::string> kCodeBuilt = {"Battle_Window"};

// Windows known to read wrong today, each mended on its own branch; their faults are still expected
// here, so that the list is emptied once they read right. None today.
const std::set<std::string> kKnownFaulty = {};

// Widgets placed by hand in code-built test windows.
TEST(LayoutCheck, FindsOverlapsTextsWiderThanTheirBoxAndWidgetsOffTheScreen) {
  struct TBox {
    int32_t X, Y, W, H;
    bool Label = false;
    int32_t Limit = 0;
    bool Decor = false;  // takes no input
  };
  struct TCase {
    const char* what;
    std::vector<TBox> boxes;
    size_t faults;
    std::vector<TLayoutDrawn> drawn = {};  // numbers and bars the window draws itself
  };
  const TCase cases[] = {
      {"apart", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 0},
      {"one holds the other", {{0, 0, 100, 40}, {10, 10, 20, 20}}, 0},
      {"a caption on its button", {{0, 0, 100, 40}, {50, 10, 40, 20, true}}, 0},
      {"a caption running out of its button", {{0, 0, 100, 40}, {50, 10, 120, 20, true}}, 1},
      {"two captions side by side touching", {{0, 0, 50, 20, true}, {40, 0, 50, 20, true}}, 1},
      {"crossing", {{0, 0, 50, 50}, {40, 40, 50, 50}}, 1},
      {"off the left", {{-5, 0, 20, 20}}, 1},
      {"off the bottom", {{0, 790, 20, 20}}, 1},
      {"beyond the right edge and over another", {{1270, 0, 20, 20}, {1260, 0, 20, 20}}, 2},
      {"a text squeezed into a box too small", {{0, 0, 60, 20, true, 30}}, 1},
      {"frame pieces over each other", {{0, 0, 50, 50, false, 0, true}, {40, 40, 50, 50, false, 0, true}}, 0},
      {"a caption half over a frame piece", {{0, 0, 50, 50, false, 0, true}, {40, 10, 30, 20, true}}, 0},
      {"a frame piece off the screen", {{1200, 700, 100, 50, false, 0, true}}, 1},
      {"a drawn number under its portrait", {{0, 0, 78, 88}}, 0, {{"gain", {30, 97, 50, 118}}}},
      {"a drawn number over a drawn bar", {{0, 0, 78, 88}}, 1, {{"bar", {3, 89, 67, 97}}, {"gain", {30, 90, 50, 111}}}},
      {"a drawn number over a button", {{0, 0, 78, 88}}, 1, {{"gain", {30, 80, 50, 101}}}},
      {"a drawn bar past the foot", {}, 1, {{"bar", {3, 795, 67, 803}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TGUI_Window window(nullptr, "Test_Window");
    std::vector<std::unique_ptr<TGUI_Object>> objects;
    for (const TBox& b : c.boxes) {
      if (b.Label) {
        auto label = std::make_unique<TGUI_Label>(nullptr);
        label->Text = u"text";
        label->Font = 0;
        label->Align = 1;
        label->WidthLimit = b.Limit;
        objects.push_back(std::move(label));
      } else {
        objects.push_back(std::make_unique<TGUI_Object>(nullptr));
      }
      TGUI_Object& o = *objects.back();
      o.X = b.X, o.Y = b.Y, o.Width = b.W, o.Height = b.H;
      o.Input = b.Decor ? 0 : 1;
      window.Objects.push_back(&o);
    }
    EXPECT_EQ(Layout_Check(window, 1280, 800, c.drawn).size(), c.faults);
    window.Objects.clear();
  }
}

struct TLayoutCase {
  const char* Name;
  const char* Language;
  int32_t Width, Height;
  const char* SampleRow;  // Sample's row in the scenario list, in the language
};

class LayoutProgram : public game_program::TProgramTest, public ::testing::WithParamInterface<TLayoutCase> {
 protected:
  LayoutProgram() : TProgramTest("tv_layout_program") {}

  void WriteOptions() {
    const TLayoutCase& c = GetParam();
    std::string options = game_program::ReadText(fs::path(TV_PROGRAM_DIR) / "Options_Game.ini");
    const std::pair<std::string, std::string> values[] = {
        {"ScreenResolution=", std::to_string(c.Width) + "," + std::to_string(c.Height)},
        {"Render_ShadowsResolution=", "256"},
        {"Global_Language=", c.Language},
        {"AutoSave=", "No"},
        {"UseTutorial=", "No"}};
    for (const auto& [key, value] : values) {
      const size_t at = options.find(key);
      ASSERT_NE(at, std::string::npos) << key;
      const size_t from = at + key.size();
      options.replace(from, options.find_first_of("\r\n", from) - from, value);
    }
    game_program::WriteText(user_ / "Thornvale" / "Options_Game.ini", options);
  }
};

constexpr char kSampleEng[] = "Sample: The Border Road";
constexpr char kSampleRus[] = "Образец: Пограничная дорога";

// The walk: each "layout" checks the window then on top, "layout <window>" that window as it comes
// on top. The credits come from the main menu; after the story event a battle started from the
// console is looked at as it loads, in its first frames (the initiative bar still sliding in), in
// its menu and on its victory screen (F3 decides it), and the walk ends in the town and on the
// transfer screen.
const std::string kWalk = std::string(R"(layout
wait MainMenu_Window
wait 3
layout
click Btn_Credits
wait ScenarioEnd_Window
wait 3
layout
key escape
wait MainMenu_Window
show Options_Window
wait Options_Window
wait 3
layout
key escape
wait MainMenu_Window
show TopScores_Window
wait TopScores_Window
wait 3
layout
key escape
wait MainMenu_Window
show Achievements_Window
wait Achievements_Window
wait 3
layout
key escape
wait MainMenu_Window
click Btn_NewGame
wait TutorReminder_Window
wait 3
layout
click b_No
wait SelectScenario_Window
click b_Users
click SAMPLE_ROW
wait 3
layout
click b_Yes
wait SelectHero_Window
wait 3
layout
click b_Yes
wait SelectLevel_Window
click b_DL3
wait 3
layout
click b_Next
wait ScenarioLoading_Window
layout
wait Map_Window
wait 10
layout
click b_Journal
wait Journal_Window
wait 5
layout
key escape
wait Map_Window
click b_Army
wait Tent_Window
wait 5
layout
key escape
wait Map_Window
click b_Menu
wait MapMenu_Window
wait 3
layout
click b_SaveGame
wait SaveLoad_Window
wait 3
layout
key escape
wait Map_Window
key 192
wait 12
type eventrun 2
key enter
key 192
wait 12
wait Event_Window
wait 10
layout
keyuntil space Map_Window
wait 5
layout BattleLoading_Window
key 192
wait 12
)") + game_program::ConsoleBattleStarted(10) +
                          R"(layout
wait 12
key escape
wait BattleMenu_Window 60
wait 3
layout
key escape
wait Battle_Window 60
wait 3
key f3
wait Victory_Window 2000
wait 3
layout
click b_Close
wait Map_Window 200
keyuntil space Map_Window
wait 5
mapclick building 1
wait Building_Window 600
wait 5
layout
layout Transfer_Window
show Transfer_Window
wait 2
)";

TEST_P(LayoutProgram, EveryWindowReadsRightOnTheScreen) {
  // Four walks through every screen drawn in software: too slow under the address sanitizer, where
  // the screens' own program tests reach the same windows.
  if (SanitizedBuild) GTEST_SKIP() << "too slow under the address sanitizer";
  const TLayoutCase& c = GetParam();
  WriteOptions();
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const std::string test = std::string("Layout_") + c.Name;
  for (const std::string& run : {test, test + "_Assault"})
    for (const fs::path& file : game_program::Frames(game_program::FramesFolder(), run)) fs::remove(file);
  const fs::path scriptPath = folder_.Path() / "layout.script";
  std::string walk = kWalk;
  walk.replace(walk.find("SAMPLE_ROW"), 10, c.SampleRow);
  game_program::WriteText(scriptPath, walk);
  ASSERT_EQ(game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", test},
                              output_, errors_, 1700s),
            0)
      << Log();
  std::vector<std::string> lines = LogLines("layout ");
  ASSERT_TRUE(game_map::WriteAssaultSave(user_ / "Thornvale" / "Assault.sav")) << Engine_ErrorText();
  game_program::WriteText(scriptPath, kAssaultWalk);
  ASSERT_EQ(game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", test + "_Assault"},
                              output_, errors_, 600s),
            0)
      << Log();
  for (const std::string& line : LogLines("layout ")) lines.push_back(line);

  // Each window's faults, by the game's own report.
  std::map<std::string, std::vector<std::string>> faults;
  for (const std::string& line : lines) {
    const size_t space = line.find(' ', 7);
    const std::string window = line.substr(7, space - 7);
    faults[window];
    if (line.compare(space, 8, " fault: ") == 0) faults[window].push_back(line.substr(space + 8));
  }
  // Every layout of the interface folder was checked.
  for (const auto& entry : fs::directory_iterator(fs::path(TV_PROGRAM_DIR) / "Interface")) {
    if (entry.path().extension() != ".ini") continue;
    const std::string window = entry.path().stem().string() + "_Window";
    EXPECT_TRUE(faults.count(window)) << window << " was never checked\n" << Log();
  }
  for (const std::string& window : kCodeBuilt) EXPECT_TRUE(faults.count(window)) << window << " was never checked";
  for (const auto& [window, found] : faults) {
    if (kKnownFaulty.count(window)) {
      EXPECT_FALSE(found.empty()) << window << " reads right now: take it off the known list";
      continue;
    }
    std::string all;
    for (const std::string& fault : found) all += "  " + fault + "\n";
    EXPECT_TRUE(found.empty()) << window << ":\n" << all;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutProgram,
                         ::testing::Values(TLayoutCase{"Eng1280", "eng", 1280, 800, kSampleEng},
                                           TLayoutCase{"Rus1280", "rus", 1280, 800, kSampleRus},
                                           TLayoutCase{"Eng1920", "eng", 1920, 1080, kSampleEng},
                                           TLayoutCase{"Rus1920", "rus", 1920, 1080, kSampleRus}),
                         [](const ::testing::TestParamInfo<TLayoutCase>& info) { return info.param.Name; });

}  // namespace

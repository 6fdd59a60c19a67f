// The game program by script: from the map of "Sample" a battle against the bandits, the loading
// screen, the field fought by mouse clicks on the field and then by F3, the victory screen and back
// to the map. The frames of each screen are written to build/test-frames for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/Shell/ScriptDriver.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/SanitizedBuild.h"
#include "tests/support/FramePng.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(BattleScript, FieldClickLines) {
  std::vector<TScriptAction> actions;
  std::string error;
  ASSERT_TRUE(Script_Parse("fieldclick target\n", actions, error)) << error;
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].Kind, TScriptAction::FieldClick);
  EXPECT_EQ(actions[0].Text, "target");
  EXPECT_EQ(actions[0].Number, Script_DefaultWaitFrames);
  EXPECT_FALSE(Script_Parse("fieldclick\n", actions, error));
  EXPECT_EQ(error, "line 1: fieldclick needs a field item");
}

class BattleProgram : public game_program::TProgramTest {
 protected:
  BattleProgram() : TProgramTest("tv_battle_program") {}
  int Run(const std::string& test, const std::string& script, bool fromTheSampleMap = true,
          std::chrono::seconds limit = 1100s) {
    for (const fs::path& file : game_program::Frames(framesDir_, test)) fs::remove(file);
    const fs::path scriptPath = folder_.Path() / "battle.script";
    game_program::WriteText(
        scriptPath, (fromTheSampleMap ? std::string(game_program::kToTheSampleMap) : std::string()) + script);
    return game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", test},
                             output_, errors_, limit);
  }
  const fs::path framesDir_ = game_program::FramesFolder();
};

// The bandits of "Sample" are army 10. The console's "battle 10" starts the battle as an
// encounter on the map would; every choice after that is the mouse's or F3's.
TEST_F(BattleProgram, ABattleFoughtByClicksAndF3EndsOnTheVictoryScreenAndBackOnTheMap) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const std::string script = "wait 5\nshot before\n" + game_program::BattleByClicks(10, 2) + "shot after\n";
  ASSERT_EQ(Run("BattleProgram", script), 0) << Log();
  std::vector<std::string> order;
  std::string before, after;
  for (const auto& [name, hash] : Shown()) {
    if (name == "before") before = hash;
    if (name == "after") after = hash;
    if (!before.empty() && name.find("_Window") != std::string::npos) order.push_back(name);
  }
  const std::vector<std::string> expected = {"BattleLoading_Window", "Battle_Window", "Victory_Window",
                                             "Map_Window"};
  ASSERT_GE(order.size(), expected.size()) << Log();
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + expected.size()), expected) << Log();
  // Back on the map the story is looked at again at once: the beaten bandits may bring their gang's
  // event before the script's last shot.
  for (size_t i = expected.size(); i < order.size(); ++i) EXPECT_EQ(order[i], "Event_Window") << Log();
  // Each click decided a turn; F3 resolved the rest.
  EXPECT_NE(game_program::ReadText(output_).find("battle decided 2 player turns, then resolved at once"),
            std::string::npos)
      << Log();
  // The battle's outcome changed the campaign.
  EXPECT_NE(after, before) << Log();
  for (const char* window : {"BattleLoading_Window", "Battle_Window", "clicked", "Victory_Window"})
    EXPECT_EQ(game_program::Frames(framesDir_, "BattleProgram", window).size(), 1u) << window;
}

// One "report battle" line's words: "key=value" pairs, a bare word as key with value "1".
std::map<std::string, std::string> Words(const std::string& line) {
  std::map<std::string, std::string> out;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    const size_t eq = word.find('=');
    out[word.substr(0, eq)] = eq == std::string::npos ? "1" : word.substr(eq + 1);
  }
  return out;
}

std::pair<float, float> Pair(const std::string& text) {
  const size_t comma = text.find(',');
  return {std::stof(text.substr(0, comma)), std::stof(text.substr(comma + 1))};
}

// The mean brightness of a box of the frame given as shares of its width and height.
double MeanBrightness(const std::vector<uint8_t>& rgb, int32_t w, int32_t h, const std::string& box) {
  float b[4] = {};
  std::istringstream parts(box);
  for (float& v : b) {
    std::string part;
    std::getline(parts, part, ',');
    v = std::stof(part);
  }
  const int32_t x0 = std::clamp(int32_t(b[0] * w), 0, w - 1), x1 = std::clamp(int32_t(b[2] * w), 0, w - 1);
  const int32_t y0 = std::clamp(int32_t(b[1] * h), 0, h - 1), y1 = std::clamp(int32_t(b[3] * h), 0, h - 1);
  double sum = 0;
  int64_t n = 0;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x, ++n) {
      const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      sum += (p[0] + p[1] + p[2]) / 3.0;
    }
  return n > 0 ? sum / double(n) : 0;
}

// The mystic's army against the bandits, the battle opened from the console as an encounter would
// open it; then the field's choices are made by clicks alone (no F3): each click waits until every
// step before it has played out. The camera is turned and zoomed, and put back so the field stays
// in view for the clicks; the menu is opened and closed. After every frame the program reports what
// the battle screen is doing; the frames of a walk, a blow, a spell and a choice are written for a
// person to look at.
std::string FieldBattleScript() {
  std::string lines = R"(wait MainMenu_Window
click Btn_NewGame
wait TutorReminder_Window
click b_No
wait SelectScenario_Window
click b_Users
click Sample: The Border Road
click b_Yes
wait SelectHero_Window
click Btn_Mystic
wait 3
click b_Yes
wait SelectLevel_Window
click b_DL3
click b_Next
wait ScenarioLoading_Window
wait Map_Window
wait 5
shotwhen battle walking=1 walk
shotwhen battle blow=1 blow
shotwhen battle effect=on spell
shotwhen battle effect=off nospell after spell
shotwhen battle state=1 choice
)" + game_program::ConsoleOpened() +
                      game_program::ConsoleBattleStarted(10) + game_program::IdleFrames(12) +
                      R"(watch battle
wait 3
click BattleLogToggle
wait 3
rightdrag 90 40
wait 3
rightdrag -90 -40
wait 3
wheel 1
wait 3
wheel -1
wait 3
key escape
wait BattleMenu_Window 60
wait 3
shot menu
key escape
wait Battle_Window 60
wait 3
)";
  return lines + game_program::FieldClicksToTheEnd(40) + R"(unwatch battle
wait 3
report telemetry
click b_Close
wait Map_Window 300
wait 5
)";
}

TEST_F(BattleProgram, ABattleFoughtByClicksAlonePlaysEveryStepOnTheField) {
  // A whole battle drawn in software, frame by frame: too slow under the address sanitizer, where
  // the battle by clicks and F3 above plays the same screen.
  if (SanitizedBuild) GTEST_SKIP() << "too slow under the address sanitizer";
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  ASSERT_EQ(Run("BattleSteps", FieldBattleScript(), false, 1700s), 0) << Log();
  const std::string output = game_program::ReadText(output_);
  // Every choice was the mouse's.
  EXPECT_NE(output.find("battle decided"), std::string::npos) << Log();
  EXPECT_EQ(output.find("resolved at once"), std::string::npos) << Log();

  std::vector<std::map<std::string, std::string>> frames;
  std::vector<std::string> shots;  // the shot labels in order, each followed by its frame's report
  std::map<std::string, size_t> shotFrame;
  std::istringstream log(output);
  for (std::string line; std::getline(log, line);) {
    if (line.rfind("report battle ", 0) == 0) frames.push_back(Words(line.substr(14)));
    if (line.rfind("shot ", 0) == 0) shotFrame[Words(line.substr(5)).begin()->first] = frames.size();
  }
  ASSERT_GT(frames.size(), 100u) << Log();

  // The acting figure walks: its body takes many places while its walk plays, and stands on its
  // cell when the walk is over.
  int32_t walks = 0;
  for (size_t i = 0; i < frames.size();) {
    if (frames[i]["walking"] != "1") {
      ++i;
      continue;
    }
    const std::string actor = frames[i]["actor"];
    std::vector<std::pair<float, float>> places;
    size_t j = i;
    for (; j < frames.size() && frames[j]["walking"] == "1" && frames[j]["actor"] == actor; ++j)
      places.push_back(Pair(frames[j]["body"]));
    if (j < frames.size() && frames[j]["actor"] == actor && places.size() >= 10) {
      std::sort(places.begin(), places.end());
      const auto distinct = std::unique(places.begin(), places.end()) - places.begin();
      EXPECT_GE(distinct, 5) << "the figure of " << actor << " stood still through its walk";
      // Once its walk has played, the figure stands on the cell the rules moved it to.
      size_t k = j;
      while (k + 1 < frames.size() && frames[k]["actor"] == actor && frames[k]["timeline"] != "0") ++k;
      const auto body = Pair(frames[k]["body"]), cell = Pair(frames[k]["cell"]);
      EXPECT_NEAR(body.first, cell.first, 0.05f) << actor;
      EXPECT_NEAR(body.second, cell.second, 0.05f) << actor;
      ++walks;
    }
    i = j;
  }
  EXPECT_GE(walks, 1) << "no walk seen";

  // Before each choice every task of the effects manager has run, and every played step that the log
  // takes is written in it; the log grows as blows are struck.
  int32_t choices = 0, busy = 0;
  int32_t lastPages = 0;
  for (auto& f : frames) {
    if (f.count("tasks") && f["tasks"] != "0") ++busy;
    if (f.count("settled") && f["state"] == "1") {
      ++choices;
      EXPECT_EQ(f["tasks"], "0");
      EXPECT_EQ(f["logpending"], "0");
    }
    if (f.count("pages")) {
      EXPECT_GE(std::stoi(f["pages"]), lastPages) << "the log lost lines";
      lastPages = std::stoi(f["pages"]);
    }
  }
  EXPECT_GE(choices, 2);
  EXPECT_GT(busy, 0) << "no task was ever scheduled";
  EXPECT_GT(lastPages, 0) << "the log stayed empty";

  // The right-drag and the wheel each changed the camera.
  std::vector<std::string> cameras;
  for (auto& f : frames)
    if (f.count("camera") && (cameras.empty() || cameras.back() != f["camera"]))
      cameras.push_back(f["camera"]);
  EXPECT_GE(cameras.size(), 5u) << "the camera did not turn and zoom";

  // A spell cast in the battle was caught mid-glow for a person to look at (the glow's pixels are
  // checked by the scene's own test, where a spell is certain).
  if (shotFrame.count("spell")) {
    const auto& spell = frames.at(shotFrame["spell"]);
    EXPECT_TRUE(spell.count("effectbox")) << "no effect on the spell's frame";
  }
  int32_t w = 0, h = 0;
  for (const char* shot : {"-walk", "-blow", "-choice"})
    EXPECT_EQ(game_program::Frames(framesDir_, "BattleSteps", shot).size(), 1u) << shot;
  // The menu stands over the battle blurred behind it: its frame's left edge is no flat colour.
  const std::vector<fs::path> menu = game_program::Frames(framesDir_, "BattleSteps", "-menu");
  ASSERT_EQ(menu.size(), 1u);
  std::vector<uint8_t> menuRgb;
  ASSERT_TRUE(game_program::ReadRgbPng(menu[0], w, h, menuRgb));
  const double left = MeanBrightness(menuRgb, w, h, "0.02,0.3,0.12,0.7");
  int32_t differing = 0;
  for (int32_t y = int32_t(h * 0.3); y < int32_t(h * 0.7); y += 4) {
    const uint8_t* p = &menuRgb[(size_t(y) * size_t(w) + size_t(w / 20)) * 3];
    differing += std::abs((p[0] + p[1] + p[2]) / 3.0 - left) > 6;
  }
  EXPECT_GT(differing, 3) << "the menu's backdrop is a flat colour";
  EXPECT_NE(output.find("window BattleMenu_Window"), std::string::npos);

  // The battle's play record: the battle itself, the window shown and hidden, the army after it.
  const std::vector<std::string> telemetry = LogLines("report telemetry ");
  ASSERT_EQ(telemetry.size(), 1u) << Log();
  auto t = Words(telemetry[0].substr(17));
  EXPECT_EQ(t["battles"], "1");
  EXPECT_EQ(t["battleshown"], "1");
  EXPECT_EQ(t["battlehidden"], "1");
  EXPECT_EQ(t["armyafter"], "1");
}

}  // namespace

// The game program by script from the main menu through the new-game screens to the map: the
// scenario list's "Sample" row (Sample is a user scenario), the hero screen's Yes, difficulty
// 3, Next, the scenario loading screen's thread, the hand-over. Each screen's first frame is written to
// build/test-frames.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Files.h"
#include "game/Saves/SaveGame.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/support/GameFrame.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using game_program::ReadText;

class NewGameProgram : public game_program::TProgramTest {
 protected:
  NewGameProgram() : TProgramTest("tv_new_game") {}
  // Runs the game over the script; its exit code, -1 when it ran past the limit.
  int Run(const std::string& script, const std::string& name) {
    const fs::path scriptPath = folder_.Path() / (name + ".script");
    game_program::WriteText(scriptPath, script);
    return game_program::Run(game_program::GameProgram(),
                             {"--script", scriptPath.string(), "--test", "NewGame_" + name}, output_, errors_,
                             600s);
  }
  // The state hash printed with the window.
  std::string HashAt(const std::string& window) const {
    std::smatch match;
    const std::string log = ReadText(output_);
    return std::regex_search(log, match, std::regex("window " + window + " ([0-9a-fA-Fx]+)")) ? match[1].str()
                                                                                              : std::string();
  }
};

TEST_F(NewGameProgram, FromTheMainMenuToTheMapOfSample) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  ASSERT_EQ(Run(game_program::kToTheSampleMap, "Sample"), 0) << Log();
  for (const char* window : {"SelectScenario_Window", "SelectHero_Window", "SelectLevel_Window",
                             "ScenarioLoading_Window", "Map_Window"})
    EXPECT_NE(ReadText(output_).find(std::string("window ") + window), std::string::npos) << window << Log();
  const std::string first = HashAt("Map_Window");
  EXPECT_FALSE(first.empty()) << Log();
  EXPECT_NE(first, "0") << Log();
  std::vector<fs::path> copies;
  for (const auto& entry : fs::recursive_directory_iterator(user_))
    if (entry.path().extension() == ".startscenario") copies.push_back(entry.path());
  ASSERT_EQ(copies.size(), 1u) << Log();
  EXPECT_TRUE(std::regex_match(copies[0].filename().string(), std::regex(".+[0-9]+\\.startscenario")))
      << copies[0];
  // The restart copy holds the game as it started: the scenario, the Knight, difficulty 3.
  TDatFile file;
  file.Init();
  TSaveGameData data;
  ASSERT_TRUE(file.Open(NativeToEnginePath(copies[0].string())) && SaveGame_ReadData(file, data));
  file.Done();
  EXPECT_EQ(data.ScenarioBaseName(), "sample");
  EXPECT_EQ(data.Head.HeroType, 1);
  EXPECT_EQ(data.Head.Difficulty, 3);
  // One seed, one game.
  fs::remove_all(user_);
  ASSERT_EQ(Run(game_program::kToTheSampleMap, "SampleAgain"), 0) << Log();
  EXPECT_EQ(HashAt("Map_Window"), first) << Log();
}

// The scenario screen's first frame already shows rows: the program's scenarios are all user
// scenarios, so a list that opened on the empty main tab would show bare parchment.
TEST_F(NewGameProgram, TheScenarioListShowsItsRowsAtItsFirstFrame) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const std::string test = "NewGame_List";
  for (const fs::path& file : game_program::Frames(game_program::FramesFolder(), test)) fs::remove(file);
  ASSERT_EQ(Run("wait MainMenu_Window\nclick Btn_NewGame\nwait TutorReminder_Window\nclick b_No\n"
                "wait SelectScenario_Window\n",
                "List"),
            0)
      << Log();
  const std::vector<fs::path> frames =
      game_program::Frames(game_program::FramesFolder(), test, "SelectScenario_Window");
  ASSERT_EQ(frames.size(), 1u) << Log();
  game_program::TFrame frame;
  ASSERT_TRUE(frame.Read(frames[0])) << frames[0];
  // The rows' titles are the only black ink in the list's column; bare parchment has none.
  EXPECT_GT(frame.Share(0.15, 0.2, 0.45, 0.45, [](const uint8_t* p) { return p[0] + p[1] + p[2] < 90; }),
            0.002)
      << frames[0];
}

}  // namespace

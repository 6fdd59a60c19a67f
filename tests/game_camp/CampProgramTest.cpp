// The game program by script: the map of "Sample", the camp from the army button, a level-up given
// by the console and spent in a unit's upgrade tree, and back to the map. The frames of both pages
// are written to build/test-frames for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CampProgram : public game_program::TProgramTest {
 protected:
  CampProgram() : TProgramTest("tv_camp_program") {}
  int Run(const std::string& test, const std::string& script) {
    for (const fs::path& file : game_program::Frames(framesDir_, test)) fs::remove(file);
    const fs::path scriptPath = folder_.Path() / "camp.script";
    game_program::WriteText(scriptPath, std::string(game_program::kToTheSampleMap) + script);
    return game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", test},
                             output_, errors_, 300s);
  }
  // The "window <name> <hash>" lines of the run's log, in order.
  std::vector<std::pair<std::string, std::string>> Windows() const {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream log(game_program::ReadText(output_));
    for (std::string line; std::getline(log, line);) {
      std::istringstream words(line);
      std::string verb, name, hash;
      if (words >> verb >> name >> hash && verb == "window") out.emplace_back(name, hash);
    }
    return out;
  }
  // Script lines that only let frames pass.
  static std::string Frames(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += "wheel 0\n";
    return lines;
  }
  const fs::path framesDir_ = game_program::FramesFolder();
};

// The scripted run opens the window the way the map's army button does (the driver's "show"), so
// that the run waits for no map input.
TEST_F(CampProgram, TheCampShowsBothPagesAndALevelUpIsSpentOnATalent) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  // The console slides in and out over a few frames; the typed line runs on Enter held.
  const std::string frames = Frames(12);
  const std::string script =
      "show Tent_Window\nwait Tent_Window 30\nclick b_Exit\nwait Map_Window 30\nkey 192\n" + frames +
      "type addexp 3000 0 1\nkey enter down\n" + Frames(1) + "key enter up\n" + Frames(3) + "key 192\n" +
      frames +
      "show Tent_Window\nwait Tent_Window 30\nclick b_Commander\nwait Tent_Window 4\n"
      "click b_Exit\nwait Map_Window 30\n";
  ASSERT_EQ(Run("CampProgram-Pages", script), 0) << Log();
  std::vector<std::pair<std::string, std::string>> camp;
  for (const auto& window : Windows())
    if (!camp.empty() || window.first == "Map_Window") camp.push_back(window);
  ASSERT_EQ(camp.size(), 5u) << Log();
  const std::string names[] = {"Map_Window", "Tent_Window", "Map_Window", "Tent_Window", "Map_Window"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(camp[i].first, names[i]) << i;
  // Looking leaves the game as it was (measured from the camp's opening: the story's silent
  // opening events run on the map's first frames); the console's experience, then the talent,
  // change it.
  EXPECT_EQ(camp[2].second, camp[1].second);
  EXPECT_NE(camp[3].second, camp[2].second);
  EXPECT_NE(camp[4].second, camp[3].second);
  // The equipment page of the first opening and the hero's talents of the second.
  EXPECT_EQ(game_program::Frames(framesDir_, "CampProgram-Pages", "Tent_Window").size(), 2u);
}

}  // namespace

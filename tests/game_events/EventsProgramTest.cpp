// The game program by script through Sample's story: each event is started from the console's
// "eventrun", its pages stepped and its answer given with Space until the map is back, and a picture
// with the campaign's hash taken; the victory ends on the scenario-end screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/game_map/SmallWindowOptions.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"

namespace game_events {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class EventsProgram : public game_program::TProgramTest {
 protected:
  EventsProgram() : TProgramTest("tv_events_program") {}
  static constexpr char kTest[] = "Events_Sample";
};

// Sample's events of each kind that end on the map: a choice list with a quest, a one-answer page
// with an aside, a quest done or failed, a Yes/No of a random speaker, an unseen one; the victory
// ends the scenario.
constexpr int32_t kEvents[] = {2, 3, 13, 14, 16};
constexpr int32_t kVictory = 11;

std::string RunEvent(int32_t e, const char* until) {
  return "key 192\nwait 12\ntype eventrun " + std::to_string(e) + "\nkey enter\nkey 192\nwait 12\n" +
         "keyuntil space " + until + "\nwait 10\nkeyuntil space " + until + "\nshot event" +
         std::to_string(e) + "\n";
}

TEST_F(EventsProgram, AnEventOfEachKindPlaysThroughItsWindowAndChangesTheCampaign) {
  // A small window: the map draws in software.
  game_program::WriteSmallWindowOptions(user_);
  const fs::path frames = game_program::FramesFolder();
  for (const fs::path& file : game_program::Frames(frames, kTest)) fs::remove(file);
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  std::string script = std::string(game_program::kToTheSampleMap) + "wait 20\n";
  for (int32_t e : kEvents) script += RunEvent(e, "Map_Window");
  script += RunEvent(kVictory, "ScenarioEnd_Window");
  const fs::path scriptPath = folder_.Path() / "events.script";
  game_program::WriteText(scriptPath, script);
  ASSERT_EQ(game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", kTest},
                              output_, errors_, 1500s),
            0)
      << Log();
  const std::string log = game_program::ReadText(output_);
  // Every answer changed the campaign: each picture's hash differs from the one before.
  std::map<int32_t, std::string> hashes;
  const std::regex shot("shot event([0-9]+) ([0-9]+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), shot); it != std::sregex_iterator(); ++it)
    hashes[std::stoi((*it)[1])] = (*it)[2];
  std::string before;
  for (int32_t e : kEvents) {
    ASSERT_TRUE(hashes.count(e)) << e << Log();
    EXPECT_NE(hashes[e], before) << "event " << e << " left the campaign as it was";
    before = hashes[e];
  }
  EXPECT_NE(hashes[kVictory], before);
  // The window opened for every shown event (two run unseen), the answer texts on top.
  size_t windows = 0;
  for (size_t at = log.find("window Event_Window"); at != std::string::npos;
       at = log.find("window Event_Window", at + 1))
    ++windows;
  EXPECT_GE(windows, std::size(kEvents)) << Log();
  EXPECT_FALSE(game_program::Frames(frames, kTest, "Event_Window").empty());
}

}  // namespace
}  // namespace game_events

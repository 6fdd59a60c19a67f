// The game program by script: from the map of "Sample" a battle against the bandits, the loading
// screen, the field fought by mouse clicks on the field and then by F3, the victory screen and back
// to the map. The frames of each screen are written to build/test-frames for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/Shell/ScriptDriver.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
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
  int Run(const std::string& test, const std::string& script) {
    for (const fs::path& file : game_program::Frames(framesDir_, test)) fs::remove(file);
    const fs::path scriptPath = folder_.Path() / "battle.script";
    game_program::WriteText(scriptPath, std::string(game_program::kToTheSampleMap) + script);
    return game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", test},
                             output_, errors_, 1100s);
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

}  // namespace

// The real program driven by a script: the main menu's Load button opens the save screen over a
// user folder holding a test's save (whose scenario the program folder lacks: listed, not
// loadable) and an automatic save; both tabs are chosen and Back returns to the menu. The save
// screen's first frame goes to build/test-frames.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/game_saves/SaveWorld.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(SaveLoadProgram, TheLoadButtonListsTheUsersSavesInBothTabs) {
  TTestFolder folder{"tv_saves_program"};
  const fs::path user = folder.Path() / "user";
  const fs::path saves = user / "Thornvale";
  fs::create_directories(saves);
  {
    game_saves::TSaveWorld world("program");
    auto scenario = game_saves::MakeScenario(6, 4);
    world.WriteScenario(*scenario, "Valley");
    world.StartNew("Valley");
    world.Save(NativeToEnginePath((saves / "Test save.sav").string()));
    world.Save(NativeToEnginePath((saves / "tester 001 (autosave).sav").string()));
  }
  const fs::path script = folder.Path() / "saves.script";
  game_program::WriteText(script,
                          "wait MainMenu_Window\n"
                          "click Btn_LoadGame\n"
                          "wait SaveLoad_Window\n"
                          "click b_Auto\n"
                          "click b_Private\n"
                          "click b_No\n"
                          "wait MainMenu_Window\n");
  TScopedEnv userData{"XDG_DATA_HOME", user.c_str()};
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const fs::path out = folder.Path() / "stdout.txt", err = folder.Path() / "stderr.txt";
  const int status = game_program::Run(game_program::GameProgram(),
                                       {"--script", script.string(), "--test", "SaveLoadProgram"}, out, err,
                                       std::chrono::seconds(180));
  const std::string log = game_program::Log(out, err);
  EXPECT_EQ(status, 0) << log;
  EXPECT_NE(log.find("window SaveLoad_Window "), std::string::npos) << log;
  EXPECT_GT(log.rfind("window MainMenu_Window "), log.find("window SaveLoad_Window ")) << log;
  // Nothing was loaded, deleted or written over.
  EXPECT_TRUE(fs::exists(saves / "Test save.sav"));
  EXPECT_TRUE(fs::exists(saves / "tester 001 (autosave).sav"));
}

}  // namespace

// The game program by script through an assault: a save made in code from "Sample" puts the hero on
// the road before Eastmarch, whose lord is gone, whose walls hold and whose garrison is down to two;
// the script continues it from the main menu, sends the hero into the town by a click on it, reads
// the prompt with the defenders' opening volley, storms, resolves the battle with F3, takes the
// victory screen's Continue, leaves the town's screen that opens for the winner and quick-saves on
// the map. The quick save, read back, shows the town the hero's. Each window reached is written to
// build/test-frames (in the small window) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Saves/SaveGame.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/game_map/AssaultSave.h"
#include "tests/game_map/MapSampleGame.h"
#include "tests/game_map/SmallWindowOptions.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"

namespace game_map {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int32_t kTown = AssaultTown;
constexpr char kTest[] = "AssaultProgram";

class AssaultProgram : public game_program::TProgramTest {
 protected:
  AssaultProgram() : TProgramTest("tv_assault_program") {}
  const fs::path framesDir_ = game_program::FramesFolder();
};

TEST_F(AssaultProgram, TheHeroStormsALordlessTownAndHoldsItAfterTheVictory) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  TScopedEnv user("USERNAME", "tester");
  for (const fs::path& file : game_program::Frames(framesDir_, kTest)) fs::remove(file);
  const fs::path folder = user_ / "Thornvale";
  game_program::WriteQuietRunOptions(user_);
  ASSERT_TRUE(WriteAssaultSave(folder / "Assault.sav")) << Engine_ErrorText();
  const std::string script = R"(wait MainMenu_Window
click Btn_ContinueGame
wait ScenarioLoading_Window
wait Map_Window
mapclick building 1
wait Assault_Window 1500
wait 3
shot Volley
click b_Yes
wait Battle_Window 2000
wait 3
key f3
wait Victory_Window 2000
click b_Close
wait Building_Window 200
wait 45
click b_Exit
wait Map_Window 200
key f5
wait 5
)";
  const fs::path scriptPath = folder_.Path() / "assault.script";
  game_program::WriteText(scriptPath, script);
  ASSERT_EQ(game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", kTest},
                              output_, errors_, 840s),
            0)
      << Log();
  std::vector<std::string> order;
  for (const auto& [name, hash] : Shown())
    if (name.find("_Window") != std::string::npos && (order.empty() || order.back() != name))
      order.push_back(name);
  // The winner stands in the town he marched to: back on the map its screen opens.
  const std::vector<std::string> expected = {
      "Loading_Window", "MainMenu_Window", "ScenarioLoading_Window", "Map_Window",      "Assault_Window",
      "BattleLoading_Window", "Battle_Window", "Victory_Window", "Map_Window", "Building_Window", "Map_Window"};
  EXPECT_EQ(order, expected) << Log();
  EXPECT_NE(game_program::ReadText(output_).find("battle decided 0 player turns, then resolved at once"),
            std::string::npos)
      << Log();
  for (const char* window : {"Volley", "Battle_Window", "Victory_Window", "Building_Window"})
    EXPECT_EQ(game_program::Frames(framesDir_, kTest, window).size(), 1u) << window;

  // The quick save after the return to the map: the town is the hero's.
  const fs::path quick = folder / "tester 001 (quicksave).sav";
  ASSERT_TRUE(fs::exists(quick)) << Log();
  TSaveGameData data;
  TDatFile file;
  file.Init();
  ASSERT_TRUE(file.Open(NativeToEnginePath(quick.string())) && SaveGame_ReadData(file, data))
      << Engine_ErrorText();
  file.Done();
  ASSERT_GT(data.Tables->BuildingStateTable.size(), size_t(kTown));
  const TGameBuilding& town = data.Tables->BuildingStateTable[kTown];
  EXPECT_EQ(town.OwnerArmy, HeroArmy) << Log();
  EXPECT_EQ(town.OwnerFaction, data.Tables->ArmyTable[HeroArmy].Faction) << Log();
}

}  // namespace
}  // namespace game_map

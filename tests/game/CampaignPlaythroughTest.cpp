// The project's own campaign played by script through the real program: a new game whose tutorial
// reminder's Yes starts the prologue, its first event read, the hero walked into the town (whose
// event opens as he arrives), the shrine's choice answered, the cutpurses fought (F3 resolves the
// field) and the victory's event read; the transfer screen opens "The Salt Road" with the hero
// carried over, its victory leads through the transfer screen again into "Beyond the River",
// where the game is saved. Each window reached is written to build/test-frames; the save is read
// back and shows the hero of the prologue.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "campaign/EquipmentOps.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Saves/SaveGame.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/SanitizedBuild.h"
#include "tests/game_map/SmallWindowOptions.h"
#include "tests/support/GameFrame.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/ScenarioMaker/Prologue.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTest[] = "Campaign";
constexpr char kSaveName[] = "Across the river";
// The prologue's shrine, whose choice leads into the cutpurses' ambush and its battle; the Salt
// Road's victory at the king's bridge.
constexpr int32_t kWaysideShrine = story::prologue::WaysideShrine;
constexpr int32_t kKingsbridge = story::saltroad::Kingsbridge;
// The map draws in software: a run takes minutes on a busy machine.
constexpr std::chrono::seconds kLimit{1500};

using game_program::Erase;
using game_program::SpeedKeys;

// An event window read to its end and closed: back on the map, or on the transfer screen after a
// scenario's victory.
std::string ReadEventTo(const std::string& shot, const std::string& next) {
  return "wait Event_Window 300\nwait 3\nshot " + shot + "\nkeyuntil space " + next + "\nwait 3\n";
}

// New game -> the reminder's Yes -> the hero screen (the prologue chosen without the list) -> the
// prologue's map; its opening event; the walk into Hearthwick at three times the speed, whose
// event opens on arrival, then the town; the shrine's event started from the console and answered
// by its first choice, the ambush that follows it starting the battle against the cutpurses, its
// field resolved by F3; the victory's event and the transfer to the Salt Road; its opening event,
// its victory from the console and the transfer to Beyond the River; its opening event; a save
// under a typed name from the map menu.
std::string Script() {
  return std::string(R"(wait MainMenu_Window
click Btn_NewGame
wait TutorReminder_Window
shot Reminder
click b_Yes
wait SelectHero_Window
click b_Yes
wait SelectLevel_Window
click b_DL2
click b_Next
wait ScenarioLoading_Window
wait Map_Window 3000
)") + ReadEventTo("FirstSteps", "Map_Window") +
         SpeedKeys("add", 4) + R"(mapclick building 1
wait Event_Window 900
wait 3
shot MarketDay
keyuntil space Building_Window
wait 3
shot Hearthwick
click b_Exit
wait Map_Window 60
wait 3
)" + SpeedKeys("subtract", 4) +
         game_program::ConsoleLine("eventrun " + std::to_string(kWaysideShrine)) +
         R"(wait Event_Window 100
key space
wait 5
click l_Choices
wait 3
shot ShrineChoice
click b_Close
wait 5
shot Ambush
keyuntil space BattleLoading_Window
wait Battle_Window 2000
wait 3
key f3
wait Victory_Window 2000
click b_Close
wait Map_Window 200
)" + ReadEventTo("RoadIsClear", "Transfer_Window") +
         "wait Map_Window 3000\n" + ReadEventTo("SaltRoad", "Map_Window") +
         game_program::ConsoleLine("eventrun " + std::to_string(kKingsbridge)) +
         ReadEventTo("Kingsbridge", "Transfer_Window") + "wait Map_Window 3000\n" +
         ReadEventTo("AcrossTheRiver", "Map_Window") +
         R"(key escape
wait MapMenu_Window 20
click b_SaveGame
wait SaveLoad_Window 20
click SaveRow
wait 3
)" + Erase(40) +
         "type " + kSaveName + R"(
wait 3
click b_Yes
wait Map_Window 60
wait 3
)";
}

class CampaignPlaythrough : public game_program::TProgramTest {
 protected:
  CampaignPlaythrough() : TProgramTest("tv_campaign_playthrough") {}

  // Quiet options, but a tutorial not yet completed: a new game asks about the prologue.
  void SeedOptions() {
    game_program::WriteQuietRunOptions(user_);
    const fs::path path = user_ / "Thornvale" / "Options_Game.ini";
    std::string options = game_program::ReadText(path);
    const std::string key = "TutorialCompleted=";
    const size_t at = options.find(key);
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + key.size();
    options.replace(from, options.find_first_of("\r\n", from) - from, "No");
    game_program::WriteText(path, options);
  }
  int Run(const std::string& script) {
    SeedOptions();
    TNamedLock handshake;
    EXPECT_TRUE(handshake.TryAcquire(StartHandshakeName));
    const pid_t pid = StartScript(script, kTest);
    if (pid <= 0) return -2;
    return game_program::Wait(pid, kLimit);
  }
  fs::path GameFolder() const { return user_ / "Thornvale"; }
  const fs::path framesDir_ = game_program::FramesFolder();
};

TEST_F(CampaignPlaythrough, ThePrologueLeadsIntoTheSaltRoadAndBeyondTheRiverWithTheHeroCarriedOver) {
  // Three scenarios played through the screens: too slow under the address sanitizer, where the
  // Sample playthrough plays the same screens.
  if (SanitizedBuild) GTEST_SKIP() << "too slow under the address sanitizer";
  TScopedEnv user("USERNAME", "tester");
  ASSERT_EQ(Run(Script()), 0) << Log();

  // The windows in the order the script reaches them, each event window between two maps.
  std::vector<std::string> windows;
  for (const auto& [name, hash] : Shown())
    if (name.ends_with("_Window") && (windows.empty() || windows.back() != name)) windows.push_back(name);
  const std::vector<std::string> expected = {
      "Loading_Window", "MainMenu_Window", "TutorReminder_Window", "SelectHero_Window", "SelectLevel_Window",
      "ScenarioLoading_Window", "Map_Window",
      // the prologue: its opening, the town's event and the town, the shrine and the ambush, the
      // battle, the victory
      "Event_Window", "Map_Window", "Event_Window", "Map_Window", "Building_Window", "Map_Window",
      "Event_Window", "BattleLoading_Window", "Battle_Window", "Victory_Window", "Map_Window", "Event_Window",
      // the Salt Road: its opening and its victory
      "Transfer_Window", "Map_Window", "Event_Window", "Map_Window", "Event_Window",
      // Beyond the River: its opening, the save
      "Transfer_Window", "Map_Window", "Event_Window", "Map_Window", "MapMenu_Window", "SaveLoad_Window",
      "Map_Window"};
  EXPECT_EQ(windows, expected) << Log();

  // The save made in Beyond the River: the hero of the prologue, with the experience of both
  // victories behind him.
  std::vector<fs::path> saves;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(GameFolder()))
    if (entry.path().extension() == ".sav") saves.push_back(entry.path());
  ASSERT_EQ(saves.size(), 1u) << Log();
  TSaveGameData data;
  {
    TDatFile file;
    file.Init();
    ASSERT_TRUE(file.Open(NativeToEnginePath(saves[0].string())) && SaveGame_ReadData(file, data))
        << Engine_ErrorText();
    file.Done();
  }
  EXPECT_EQ(data.ScenarioBaseName(), "campaignb");
  EXPECT_EQ(+data.Head.HeroType, 1);
  ASSERT_FALSE(data.Tables->ArmyUnitsTable.empty());
  const TUnit& hero = data.Tables->ArmyUnitsTable[HeroArmy].Places[0];
  // The prologue's and the Salt Road's victories raised his level; a hero new to this map would
  // start at level 0 with no experience, and its opening gives none.
  EXPECT_GE(hero.ExperienceLevel, 1) << hero.Experience << "\n" << Log();
  // The cutpurses were fought on the field, resolved there by F3.
  EXPECT_NE(game_program::ReadText(output_).find("battle decided 0 player turns, then resolved at once"),
            std::string::npos)
      << Log();

  // A picture of every window reached, none of one flat colour.
  for (const std::string& window : std::vector<std::string>(expected.begin() + 1, expected.end()))
    EXPECT_FALSE(game_program::Frames(framesDir_, kTest, window).empty()) << window;
  for (const fs::path& frame : game_program::Frames(framesDir_, kTest)) {
    if (frame.extension() != ".png") continue;
    game_program::TFrame picture;
    ASSERT_TRUE(picture.Read(frame)) << frame;
    EXPECT_FALSE(picture.Flat()) << frame;
  }
}

}  // namespace

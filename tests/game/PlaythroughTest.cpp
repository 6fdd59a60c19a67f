// The game played by script through the real program, without the console: from the main menu a
// new game of "Sample" with a knight named by typing, the town (a hire, a sale, a purchase), the
// story's events met by walking to their places, the bandits met on the map and fought on the field
// by mouse clicks to the victory, the level-up the fight gave spent in the camp, a save under a
// typed name from the map menu, back to the main menu and the save loaded again from the load
// screen, and the story played on from the loaded game: the seed corn brought home. Each window reached is
// written to build/test-frames; the save is read back headless and its hash compared with the one the game
// logged. The run's decision log names what the script did and replays headless line by line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/CampaignDriver.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/GameSession.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/SanitizedBuild.h"
#include "tests/game/DecisionReplay.h"
#include "tests/game_map/MapSampleGame.h"
#include "tests/game_map/SmallWindowOptions.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"
#include "tests/support/GameFrame.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tools/ScenarioMaker/StoryNumbers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kTest[] = "Playthrough";
constexpr char kHeroName[] = "Warden Ysolde";
constexpr char kSaveName[] = "Border road day one";
constexpr int32_t kBandits = story::sample::RedHand;
// More than the battle asks: a click after its end does nothing.
constexpr int32_t kClicks = 40;
// Map clicks on ground points in short steps: each place is clicked once the hero has stood still
// after his walk to the one before (or a meeting that stopped him on the way) and the place has
// come into view (the camera follows the hero; a click lands only on ground in view).
template <size_t N>
std::string Walk(const int32_t (&steps)[N][2]) {
  std::string lines;
  for (const auto& [x, z] : steps) {
    // A press while he marches would stop him: the next order waits until he stands.
    if (!lines.empty()) lines += "waituntil map halted 3000\n";
    lines += "mapclick ground " + std::to_string(x) + " " + std::to_string(z) + "\n";
  }
  return lines;
}
// From Millbrook to the ford below Ashford on open ground: south past the wood, east along the road
// over the old bridge and north up the river's far bank. The story finds the tracks within reach
// of the ford.
constexpr int32_t kToTheFord[][2] = {{184, 300}, {190, 286}, {180, 272}, {184, 256}, {192, 242},
                                     {203, 226}, {210, 214}, {228, 211}, {244, 211}, {260, 211},
                                     {286, 210}, {288, 226}, {288, 240}};
// From where the gang was beaten back the same way to Millbrook.
constexpr int32_t kBackToMillbrook[][2] = {{288, 226}, {286, 210}, {260, 211}, {244, 211},
                                           {228, 211}, {210, 214}, {203, 226}, {192, 242},
                                           {184, 256}, {180, 272}, {190, 286}, {184, 300}};
// The rules' unit type a militia man's tree leads to first.
constexpr int32_t kSpearman = 8;
// The map draws in software: a run takes minutes on a busy machine.
constexpr std::chrono::seconds kLimit{1500};

using game_program::Erase;
using game_program::SpeedKeys;

// Main menu -> new game -> Sample, the knight named by typing, difficulty 2 -> the map; the hero
// walks at three times the speed (the map draws in software: a third of the frames). Into
// Eastmarch: a hire, a sale and a purchase there. Into Millbrook, where the story's "Smoke over
// Millbrook" waits among the village's encounters: talked to and answered by its choice. Across to
// the ford in short walks (the camera follows the hero; a click lands only on ground in view), where
// the story finds the gang's tracks by itself; into the Red Hand gang, whose meeting brings Red
// Gerd: steel drawn, the battle begins and is fought on the field by clicks alone to the victory;
// the story's "gang broken" event, which the map looks for at once on its return. In the camp,
// opened by the army button, a militia man spends the level-up the fight gave him on a spearman of
// his tree, then his equipment page is shown; the map menu's save under a typed name; exit to the
// main menu (which waits a little: the test looks at the user folder then); the save loaded from
// the main menu's load screen. Then back to Millbrook, where the seed corn is handed over, and out
// on the map again. No console.
std::string Script() {
  return std::string(R"(wait MainMenu_Window
click Btn_NewGame
wait SelectScenario_Window
click b_Users
click Sample: The Border Road
click b_Yes
wait SelectHero_Window
click Btn_Knight
wait 3
click HeroNameField
)") + Erase(30) +
         "type " + kHeroName + R"(
wait 3
shot HeroNamed
click b_Yes
wait SelectLevel_Window
click b_DL2
click b_Next
wait ScenarioLoading_Window
wait Map_Window 3000
wait 3
)" + SpeedKeys("add", 4) +
         R"(mapclick building 1
wait Building_Window 900
# a window takes clicks once it is active: its picture is taken then
shot Entered
click b_Hire
wait 3
shot Hire
# other armies may have emptied a row on the way: each row is tried
click b_Recruit1
wait 3
click b_Recruit2
wait 3
click b_Recruit3
wait 3
click b_Trade
wait 3
shot Market
# the potion the army starts with, sold; bought back from the fifth of the goods (dearest first)
click b_Sell0
wait 3
click b_Buy4
wait 3
shot Traded
click b_Exit
wait Map_Window 60
wait 3
mapclick building )" +
         std::to_string(story::sample::Millbrook) +
         R"(
wait Building_Window 2000
wait 3
shot Millbrook
click ba_Btn_Go
wait Event_Window 100
key space
wait 5
click l_Choices
wait 3
shot Choice
click b_Close
wait 5
keyuntil space Building_Window
wait 3
click b_Exit
wait Map_Window 60
wait 3
)" + Walk(kToTheFord) +
         R"(wait Event_Window 3000
wait 3
shot Tracks
keyuntil space Map_Window
wait 3
waituntil map halted 3000
mapclick army )" +
         std::to_string(kBandits) +
         R"(
wait Event_Window 3000
wait 3
shot Gerd
keyuntil space Battle_Window
wait 3
shot Field
)" + game_program::FieldClicksToTheEnd(kClicks) +
         R"(wait 3
click b_Close
wait Map_Window 200
wait Event_Window 200
wait 3
shot GangBroken
keyuntil space Map_Window
wait 3
click b_Army
wait Tent_Window 30
)" + game_program::kSpendALevelUpOnASpearman +
         R"(click b_Equip
wait 3
shot Equipment
click b_Exit
wait Map_Window 30
wait 3
key escape
wait MapMenu_Window 20
click b_SaveGame
wait SaveLoad_Window 20
shot SaveScreen
click SaveRow
wait 3
)" + Erase(40) +
         "type " + kSaveName + R"(
wait 3
shot SaveNamed
click b_Yes
wait Map_Window 60
wait 2
key escape
wait MapMenu_Window 20
click b_ExitToMenu
wait MainMenu_Window 60
wait 100
click Btn_LoadGame
wait SaveLoad_Window 20
shot LoadScreen
click SaveRow
wait 3
shot LoadChosen
click b_Yes
wait ScenarioLoading_Window 60
wait Map_Window 3000
wait 3
)" + SpeedKeys("add", 6) +
         "waituntil map halted 3000\n" + Walk(kBackToMillbrook) +
         R"(waituntil map halted 3000
mapclick building )" +
         std::to_string(story::sample::Millbrook) +
         R"(
wait Building_Window 2000
wait 3
shot SeedCornOffered
click ba_Btn_Go
wait Event_Window 100
wait 3
shot SeedCorn
keyuntil space Building_Window
wait 3
click b_Exit
wait Map_Window 60
wait 3
)";
}

// The program folder's rules and an empty map, as the game has them before a scenario: a save
// loaded here reads its scenario as the game's load screen does.
struct THeadlessGame {
  TGameData Data;
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  std::unique_ptr<TGameSession> Session;

  THeadlessGame() {
    game_map::LoadProgramRules(Data, *Rules);
    Session = std::make_unique<TGameSession>(*Map, *Rules);
    Session->Read.Data = &Data;
    Session->ProgramFolder = sampleworld::EnginePath("");
  }
  bool Load(const fs::path& save, std::u16string& hero) {
    float speed = 0;
    return SaveGame_Read(*Session, NativeToEnginePath(save.string()), speed, hero);
  }
};

// Every file under a folder with its contents.
std::map<fs::path, std::string> FolderFiles(const fs::path& folder) {
  std::map<fs::path, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path()] = game_program::ReadText(entry.path());
  return files;
}

class Playthrough : public game_program::TProgramTest {
 protected:
  Playthrough() : TProgramTest("tv_playthrough") {}

  // The program's options as the test seeds them: a small window, English, no tutorials, no
  // automatic saves.
  void SeedOptions() { game_program::WriteQuietRunOptions(user_); }
  // Runs the script; atMenu is called once the log shows the main menu a second time (the exit
  // from the map), while the script lets the menu wait, and atLoaded once the loaded game's map is
  // up.
  template <class TAtMenu, class TAtLoaded>
  int Run(const std::string& script, TAtMenu atMenu, TAtLoaded atLoaded) {
    SeedOptions();
    TNamedLock handshake;
    EXPECT_TRUE(handshake.TryAcquire(StartHandshakeName));
    const pid_t pid = StartScript(script, kTest);
    if (pid <= 0) return -2;
    const auto menus = [this] { return LogLines("window MainMenu_Window").size(); };
    // Whether the program has ended, leaving it for Wait to collect.
    const auto ended = [pid] {
      siginfo_t info{};
      return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
    };
    if (game_program::WaitFor([&] { return menus() >= 2 || ended(); }, kLimit) && menus() >= 2) atMenu();
    const auto loaded = [this] { return !LoadedMap().empty(); };
    if (game_program::WaitFor([&] { return loaded() || ended(); }, kLimit) && loaded()) atLoaded();
    return game_program::Wait(pid, kLimit);
  }
  fs::path GameFolder() const { return user_ / "Thornvale"; }
  // The hash of the loaded game's map, the first map after the second scenario loading; empty
  // before it is up.
  std::string LoadedMap() const {
    int32_t loadings = 0;
    for (const auto& [name, hash] : Shown()) {
      if (name == "ScenarioLoading_Window") ++loadings;
      if (loadings >= 2 && name == "Map_Window") return hash;
    }
    return {};
  }
  const fs::path decisions_ = folder_.Path() / "decisions.log";
  TScopedEnv decisionLog_{DecisionLog_Variable, decisions_.c_str()};
  const fs::path framesDir_ = game_program::FramesFolder();
};

TEST_F(Playthrough, SampleFromTheMainMenuToASaveLoadedAgain) {
  // Minutes of the map drawn in software, the battle step by step: too slow under the sanitizer.
  if (SanitizedBuild) GTEST_SKIP() << "too slow under the address sanitizer";
  TScopedEnv user("USERNAME", "tester");
  // The user folder as the exit to the menu leaves it, taken while the menu waits, and once the
  // loaded game's map is up: the load changes nothing in it.
  std::map<fs::path, std::string> beforeLoad, afterLoad;
  ASSERT_EQ(Run(
                Script(), [&] { beforeLoad = FolderFiles(GameFolder()); },
                [&] { afterLoad = FolderFiles(GameFolder()); }),
            0)
      << Log();
  const std::vector<std::pair<std::string, std::string>> steps = Shown();

  // The windows in the order the script reaches them.
  std::vector<std::string> windows;
  for (const auto& [name, hash] : steps)
    if (name.ends_with("_Window") && (windows.empty() || windows.back() != name)) windows.push_back(name);
  const std::vector<std::string> expected = {
      "Loading_Window", "MainMenu_Window", "SelectScenario_Window", "SelectHero_Window", "SelectLevel_Window",
      "ScenarioLoading_Window", "Map_Window",
      // Eastmarch; Millbrook and its event talked to there
      "Building_Window", "Map_Window", "Building_Window", "Event_Window", "Building_Window", "Map_Window",
      // the tracks at the ford; Red Gerd, whose answer begins the battle
      "Event_Window", "Map_Window", "Event_Window", "BattleLoading_Window", "Battle_Window", "Victory_Window",
      // the gang broken; the camp; the save, the exit and the load
      "Map_Window", "Event_Window", "Map_Window", "Tent_Window", "Map_Window", "MapMenu_Window",
      "SaveLoad_Window", "Map_Window", "MapMenu_Window", "MainMenu_Window", "SaveLoad_Window",
      "ScenarioLoading_Window", "Map_Window",
      // the seed corn brought home to Millbrook
      "Building_Window", "Event_Window", "Building_Window", "Map_Window"};
  EXPECT_EQ(windows, expected) << Log();

  // The town: a hire, one sale, one purchase (the log lines are written only for paid trades).
  EXPECT_FALSE(LogLines("building: hired row ").empty()) << Log();
  EXPECT_EQ(LogLines("building: sold price ").size(), 1u) << Log();
  EXPECT_EQ(LogLines("building: bought price ").size(), 1u) << Log();

  // The save: one file, a "GBDF" container whose head holds the new game's choices and the typed
  // names.
  std::vector<fs::path> saves;
  for (const auto& [path, bytes] : FolderFiles(GameFolder()))
    if (path.extension() == ".sav") saves.push_back(path);
  ASSERT_EQ(saves.size(), 1u) << Log();
  EXPECT_EQ(game_program::ReadText(saves[0]).substr(0, 4), "GBDF");
  TSaveGameData data;
  {
    TDatFile file;
    file.Init();
    ASSERT_TRUE(file.Open(NativeToEnginePath(saves[0].string())) && SaveGame_ReadData(file, data))
        << Engine_ErrorText();
    file.Done();
  }
  EXPECT_EQ(+data.Head.Version, 4);
  EXPECT_EQ(+data.Head.HeroType, 1);
  EXPECT_EQ(+data.Head.Difficulty, 2);
  const auto text = [](const char16_t* chars, uint16_t length) {
    return std::u16string(chars, std::min<size_t>(length, SaveGame_NameLength));
  };
  EXPECT_EQ(text(data.Head.HeroName, data.Head.HeroNameLength), u"Warden Ysolde");
  // The typed name names the file; the head keeps the file's name.
  EXPECT_EQ(saves[0].filename().string(), std::string(kSaveName) + ".sav");
  EXPECT_EQ(text(data.Head.DisplayName, data.Head.DisplayNameLength), u"Border road day one.sav");

  // The bandits fought on the field by clicks alone, the gang beaten by the hero.
  const std::string output = game_program::ReadText(output_);
  EXPECT_NE(output.find("battle decided"), std::string::npos) << Log();
  EXPECT_EQ(output.find("resolved at once"), std::string::npos) << Log();
  ASSERT_GT(data.Tables->ArmyTable.size(), size_t(kBandits));
  EXPECT_EQ(+data.Tables->ArmyTable[kBandits].Defeated, 1);
  EXPECT_EQ(data.Tables->ArmyTable[kBandits].Victor, HeroArmy);
  // The camp: a militia man spent a level-up on the spearman of his tree, which changed the game.
  std::map<std::string, std::string> shots;
  for (const auto& [name, hash] : steps) shots[name] = hash;
  EXPECT_NE(shots["Spearman"], shots["MilitiaTree"]) << Log();
  // Both of the camp's pages were shown: the unit's tree and his equipment.
  for (const char* page : {"MilitiaTree", "Equipment"})
    EXPECT_EQ(game_program::Frames(framesDir_, kTest, page).size(), 1u) << page;
  ASSERT_FALSE(data.Tables->ArmyUnitsTable.empty());
  const TArmyUnits& roster = data.Tables->ArmyUnitsTable[HeroArmy];
  EXPECT_GE(std::count_if(std::begin(roster.Places), std::end(roster.Places),
                          [](const TUnit& unit) { return unit.TypeIndex == kSpearman; }),
            1);

  // The hash: on the save screen, back on the map after saving, after loading, and of the save
  // read headless.
  std::vector<std::string> saveScreens;
  for (const auto& [name, hash] : steps) {
    if (name == "SaveLoad_Window") saveScreens.push_back(hash);
  }
  ASSERT_EQ(saveScreens.size(), 2u) << Log();
  const std::string atSave = saveScreens[0];
  // The first map after the save screen.
  std::string saveScreen, afterSaving;
  for (const auto& [name, hash] : steps) {
    if (saveScreen.empty() && name == "SaveLoad_Window") saveScreen = hash;
    if (!saveScreen.empty() && afterSaving.empty() && name == "Map_Window") afterSaving = hash;
  }
  EXPECT_EQ(afterSaving, atSave) << "the map after saving";
  // The loaded game's hash is not compared with the one at saving: the load re-derives the armies
  // (formations, garrison equipment, the hero's path, the march states), so the two differ.
  RecordProperty("HashAtSave", atSave);
  RecordProperty("HashAfterLoad", LoadedMap());
  // The save's tables put into a game of its scenario as they were read (the running game's story
  // states are the saved ones) hash as the game did when it saved.
  THeadlessGame headless;
  std::u16string hero;
  ASSERT_TRUE(headless.Load(saves[0], hero)) << Engine_ErrorText();
  EXPECT_EQ(hero, u"Warden Ysolde");
  SaveGame_Apply(*headless.Session, data);
  headless.Session->State.StoryEventStates = headless.Session->State.SavedEventStates;
  EXPECT_EQ(std::to_string(SavedTables_Hash(headless.Session->Campaign)), atSave);

  // The restart copy of the scenario's start was there at the menu and is still; the load wrote,
  // changed and deleted nothing else.
  const fs::path restart = GameFolder() / (data.SaveKey() + ".startscenario");
  EXPECT_TRUE(beforeLoad.count(restart)) << restart;
  EXPECT_TRUE(fs::exists(restart)) << restart;
  for (auto* files : {&beforeLoad, &afterLoad}) files->erase(GameFolder() / "Thornvale_beta.dat");
  EXPECT_EQ(afterLoad, beforeLoad);

  // The decision log: kept beside the frames for a person to read.
  const std::string decisionText = game_program::ReadText(decisions_);
  game_program::WriteText(framesDir_ / (std::string(kTest) + "-decisions.log"), decisionText);
  std::vector<TDecisionLine> decisions;
  std::string error;
  ASSERT_TRUE(DecisionLog_Parse(decisionText, decisions, error)) << error;
  const auto count = [&](const std::string& verb, const std::string& first = {}) {
    return std::count_if(decisions.begin(), decisions.end(), [&](const TDecisionLine& line) {
      return line.Verb == verb && (first.empty() || (!line.Words.empty() && line.Words[0] == first));
    });
  };
  // What the script did: a start, the walks, a hire, a sale, a purchase, the village's event talked
  // to and answered, the battle's end, the camp's level-up, the save and the load.
  EXPECT_EQ(count("start"), 1);
  EXPECT_GT(count("step"), 10);
  EXPECT_GE(count("march"), 4);
  EXPECT_GE(count("hire"), 1);
  EXPECT_EQ(count("trade", "1"), 1);
  EXPECT_EQ(count("trade", "0"), 1);
  EXPECT_GE(count("answer"), 4);
  EXPECT_EQ(count("campopen"), 1);
  EXPECT_EQ(count("levelup"), 1);
  EXPECT_EQ(count("campclose"), 1);
  // The events started by hand are the two talked to in Millbrook; the story found the rest by
  // itself as the hero walked: the tracks at the ford, Red Gerd met, the gang broken.
  EXPECT_EQ(count("eventstart"), 2);
  EXPECT_EQ(count("eventstart", std::to_string(story::sample::Smoke)), 1);
  EXPECT_EQ(count("eventstart", std::to_string(story::sample::SeedCorn)), 1);
  for (const int32_t e : {story::sample::Tracks, story::sample::Gerd, story::sample::GangBroken})
    EXPECT_GE(count("scan", std::to_string(e)), 1) << e;
  // No console: none of its changes.
  for (const char* verb : {"addexp", "addgold", "varset", "setlevel"}) EXPECT_EQ(count(verb), 0) << verb;
  // One battle, with the gang, begun on the map and not resolved at once.
  const auto battle = std::find_if(decisions.begin(), decisions.end(),
                                   [](const TDecisionLine& line) { return line.Verb == "battle"; });
  ASSERT_NE(battle, decisions.end()) << decisionText;
  EXPECT_EQ(count("battle"), 1);
  ASSERT_GE(battle->Words.size(), 2u);
  EXPECT_EQ(battle->Words[0], std::to_string(kBandits));
  EXPECT_EQ(battle->Words[1], "0");
  EXPECT_EQ(count("load"), 1);
  // The markers' hashes: the manual save's (the last save; the first is the restart copy) is the
  // one the windows showed, the loaded game's equals it.
  std::vector<std::string> savedHashes, loadedHashes;
  for (const TDecisionLine& line : decisions) {
    if (line.Verb == "save" && !line.Words.empty()) savedHashes.push_back(line.Words[0]);
    if (line.Verb == "load" && !line.Words.empty()) loadedHashes.push_back(line.Words[0]);
  }
  // The restart copy at the start, then the save screen's.
  ASSERT_GE(savedHashes.size(), 2u) << decisionText;
  ASSERT_EQ(loadedHashes.size(), 1u) << decisionText;
  EXPECT_EQ(savedHashes.back(), atSave);
  RecordProperty("HashLoadedMarker", loadedHashes[0]);

  // The same calls on the model alone: every line of the log replays (the clocks and the story's
  // scans as the game had them), the buildings' passability from the grid files the game wrote.
  EXPECT_EQ(count("grid"), 2) << "the start's and the load's";
  decision_replay::TReplay replay;
  EXPECT_TRUE(replay.RunFile(decisions_.string())) << replay.Error;
  EXPECT_GE(replay.Marks.size(), 5u);  // the saves, the load, the map ready twice
  // A save marker's game tables are the save file's, read headless: where the replay differs.
  const auto savedTables = [&](const decision_replay::TMark& mark) -> std::string {
    if (mark.Verb != "save") return {};
    std::string path;
    for (const TDecisionLine& line : decisions)
      if (line.Number == mark.Line) path = line.Rest(1);
    std::replace(path.begin(), path.end(), '\\', '/');
    THeadlessGame game;
    std::u16string name;
    TSaveGameData saved;
    TDatFile file;
    file.Init();
    const bool read = file.Open(NativeToEnginePath(path)) && SaveGame_ReadData(file, saved);
    file.Done();
    if (!read || !game.Load(path, name)) return "the save " + path + " not read";
    SaveGame_Apply(*game.Session, saved);
    game.Session->State.StoryEventStates = game.Session->State.SavedEventStates;
    return game_saves::SavedTables_Diff(game_saves::SavedTables_Bytes(game.Session->Campaign), mark.Tables,
                                        replay.Session->State);
  };
  // At every marker (the start's restart copy, the map ready, the manual save after the battle
  // and the camp, the load) the replay's hash is the game's; where a save differs its tables say
  // which fields.
  for (const decision_replay::TMark& mark : replay.Marks) {
    const std::string name = mark.Verb + "_line_" + std::to_string(mark.Line);
    RecordProperty(
        name, mark.Logged + (mark.Replayed == mark.Logged ? " replayed" : " replayed as " + mark.Replayed));
    EXPECT_EQ(mark.Replayed, mark.Logged) << name << "\n" << savedTables(mark);
  }
  // The same log replayed again: the same hash at every marker.
  decision_replay::TReplay again;
  EXPECT_TRUE(again.RunFile(decisions_.string())) << again.Error;
  ASSERT_EQ(again.Marks.size(), replay.Marks.size());
  for (size_t i = 0; i < replay.Marks.size(); ++i)
    EXPECT_EQ(again.Marks[i].Replayed, replay.Marks[i].Replayed) << "line " << replay.Marks[i].Line;

  // A picture of every window reached, none of one flat colour.
  const std::vector<fs::path> frames = game_program::Frames(framesDir_, kTest);
  // The first window is up before the driver's first frame.
  for (const std::string& window : std::vector<std::string>(expected.begin() + 1, expected.end()))
    EXPECT_FALSE(game_program::Frames(framesDir_, kTest, window).empty()) << window;
  for (const fs::path& frame : frames) {
    if (frame.extension() != ".png") continue;  // the decision log kept beside them
    game_program::TFrame picture;
    ASSERT_TRUE(picture.Read(frame)) << frame;
    EXPECT_FALSE(picture.Flat()) << frame;
  }
  // The talks begun in Millbrook stand before the map as seen from the village's gate, not before
  // an empty sky: above the text and beside the speaker the picture is more than one colour.
  for (const std::string label : {"-Choice.png", "-SeedCorn.png"}) {
    const std::vector<fs::path> shots = game_program::Frames(framesDir_, kTest, label);
    ASSERT_EQ(shots.size(), 1u) << label;
    game_program::TFrame picture;
    ASSERT_TRUE(picture.Read(shots[0])) << label;
    const std::array<int, 3> corner{picture.At(0, 0)[0], picture.At(0, 0)[1], picture.At(0, 0)[2]};
    const double sky = picture.Share(0, 0, 0.6, 0.6, [&corner](const uint8_t* p) {
      return std::abs(p[0] - corner[0]) <= 8 && std::abs(p[1] - corner[1]) <= 8 &&
             std::abs(p[2] - corner[2]) <= 8;
    });
    EXPECT_LT(sky, 0.9) << label;
  }
}

}  // namespace

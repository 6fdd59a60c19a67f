// The save lists without a window: generated names, the lists read from a folder, automatic saves
// taking turns over twelve files, the newest save, the placeholder row, and saves that fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Tv6_System/ErrorText.h"
#include "game/Saves/Options.h"
#include "game/Saves/SaveLoad.h"
#include "platform/System/CodePage.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

using namespace game_saves;

// In nanoseconds, the unit of the fixture's clock. The int64_t factor comes first so that the
// product is not computed in int, where 60 * 1000000000 would overflow.
constexpr int64_t Minute = int64_t{60} * 1000000000;
// 2026-12-14 13:05:30 UTC.
constexpr int64_t Start = int64_t{1797253530} * 1000000000;

// The save lists keep their state in globals, so SetUp points them at a fresh folder and TearDown
// puts the defaults back. The lambdas stored there capture this fixture, so they must be dropped
// while World, Clock and Failed still exist. Writing goes on behind the caller: tests call
// SaveLoad_WaitWriter before they look at written files, failures or the save count.
struct SaveLoad : ::testing::Test {
  // Named after the running test, so that each test gets a program folder of its own.
  TSaveWorld World{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  int64_t Clock = Start;
  std::vector<std::string> Failed;

  // The time zone is set first, because the default save name holds a local time. The folder must
  // exist, and Place must name it, before SaveLoad_ListFolder reads it.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    Engine_ClearErrorText();
    auto scenario = MakeScenario(6, 4);
    World.WriteScenario(*scenario, "Valley");
    World.StartNew("Valley");
    World.Run(1);
    std::filesystem::create_directories(World.Root / "User");
    SaveLoad_Place = TSaveLoadPlace{};
    SaveLoad_Place.Folder = World.Path("User\\");
    SaveLoad_Place.Base = u"tester";
    SaveLoad_Place.Program = World.Program;
    SaveLoad_Place.Session = World.Session.get();
    // Each reading moves the clock on by a minute, so successive readings differ and the oldest
    // save is well defined. The first reading is 13:06:30, not Start itself.
    SaveLoad_Place.Now = [this] { return Clock += Minute; };
    SaveLoad_RowHooks = TSaveLoadRowHooks{};
    SaveLoad_RowHooks.SaveFailed = [this](const TSavedGameEntry& entry) { Failed.push_back(entry.FileName); };
    SaveLoad_ListFolder();
    // A global that an earlier test in the same process may have left above zero; the counts
    // expected below start from 0.
    SavesSinceStart = 0;
    OptionSwitches.AutoSave = true;
  }
  void TearDown() override {
    // The lists are cleared while Place and the hooks are still set. World's destructor removes
    // the folder only after TearDown has returned.
    SaveLoad_Clear();
    SaveLoad_RowHooks = TSaveLoadRowHooks{};
    SaveLoad_Place = TSaveLoadPlace{};
    OptionSwitches = TOptionSwitches{};
    Engine_ClearErrorText();
  }

  std::filesystem::path User(const std::string& name) const { return World.Root / "User" / name; }
  // Sorted, since directory_iterator gives no fixed order. Comparing the result with a save list
  // therefore works only where the rows stand in byte order too.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(World.Root / "User"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> Names(const TSavedGameArr& list) {
    std::vector<std::string> names;
    for (const TSavedGameEntry& entry : list) names.push_back(entry.FileName);
    return names;
  }
  // A write of the file name fails as on a full disk: its temporary file cannot be made.
  void BlockWrites(const std::string& name) { std::filesystem::create_directories(User(name + ".saving")); }
  // remove deletes a directory only when it is empty, which the one made by BlockWrites is.
  void Unblock(const std::string& name) { std::filesystem::remove(User(name + ".saving")); }
  // Reads into the fixture's own session, not a second one, and drops the speed and hero name that
  // come back. Only success or failure counts here.
  bool Loads(const std::string& name) {
    float speed = 0;
    std::u16string hero;
    return SaveGame_Read(*World.Session, World.Path("User\\" + name), speed, hero);
  }
};

// The default name shows 13-06, the fixture's first clock reading, so forming the two automatic
// names before it must not read the clock.
TEST_F(SaveLoad, NamesAreFormedAndCleanedAsThePlayerExpects) {
  EXPECT_EQ(SaveLoad_AutoSaveName(1), u"tester 001 (autosave)");
  EXPECT_EQ(SaveLoad_AutoSaveName(12), u"tester 012 (autosave)");
  EXPECT_EQ(SaveLoad_DefaultName(), u"tester (2026-12-14 13-06)");
  struct TCase {
    std::u16string In, Out;
  };
  // A colon becomes a dash, while slashes, quotes, bars and control characters become underscores:
  // the five between q and z give five. The ending .sav is dropped in either case of letters, but
  // only as an ending, so "a.save game" stays whole.
  for (const TCase& c : std::vector<TCase>{{u"a:b/c", u"a-b_c"},
                                           {u"x.SAV", u"x"},
                                           {u"a.save game", u"a.save game"},
                                           {u"q\"'\\|\tz", u"q_____z"}})
    EXPECT_EQ(SaveLoad_CleanName(c.In), c.Out) << Wide_ToNarrow(c.In);
  // A minute is 10000 ticks. The case below has 15905000 ticks, 1590.5 minutes, which round to
  // 1590. The expected 4470 is 2880 + 1590: of the origin's 2980 minutes only the two whole days
  // count.
  EXPECT_EQ(SaveLoad_GameMinutes(0, 0), 0);
  // 1 day 2 hours and 30.5 minutes (halves to even) on an origin of 2 days 100 minutes.
  EXPECT_EQ(SaveLoad_GameMinutes(int64_t(1440 + 150) * 10000 + 5000, 2 * 1440 + 100), 3 * 1440 + 150);
}

// The same typed name three times must give three files, the later ones marked [1] and [2]. The 70
// letters are cut to 58 before ".sav" is added, and an empty name is refused without a row or a
// count, so five calls leave four saves.
TEST_F(SaveLoad, TypedNamesGetFreeFileNamesAndAreCut) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(SaveLoad_CreateSave(u"a:b/c", true, -1));
  const std::u16string seventy(70, u'x');
  ASSERT_TRUE(SaveLoad_CreateSave(seventy, true, -1));
  EXPECT_FALSE(SaveLoad_CreateSave(u"", true, -1));
  SaveLoad_WaitWriter();
  EXPECT_EQ(Names(SaveLoad_ManualList), std::vector<std::string>({"a-b_c.sav", "a-b_c[1].sav", "a-b_c[2].sav",
                                                                  std::string(58, 'x') + ".sav"}));
  // A row made by saving shows the name without its ending; a row read from the folder shows the
  // file name, as the list test below expects.
  EXPECT_EQ(SaveLoad_ManualList[3].DisplayName, std::u16string(58, u'x'));
  EXPECT_EQ(Files(), Names(SaveLoad_ManualList));
  EXPECT_EQ(SavesSinceStart, 4);
  for (const std::string& name : Files()) EXPECT_TRUE(Loads(name)) << name << Engine_ErrorText();
}

TEST_F(SaveLoad, QuickSavesAreNumberedOnAcrossRuns) {
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(SaveLoad_CreateSave(SaveLoad_QuickSaveName(), true, -1));
  SaveLoad_WaitWriter();
  EXPECT_EQ(Files(), std::vector<std::string>({"tester 001 (quicksave).sav", "tester 002 (quicksave).sav"}));
  // Stands for a new process, where the counter starts at zero. Listing the folder has to bring it
  // back to 2 from the file names, or the next quick save would take a number already used.
  QuickSaveCounter = 0;
  SaveLoad_ListFolder();  // the next run
  EXPECT_EQ(QuickSaveCounter, 2);
  EXPECT_EQ(SaveLoad_QuickSaveName(), u"tester 003 (quicksave)");
  EXPECT_TRUE(SaveLoad_AutoList.empty());
}

// The folder gets one good save, one automatic save, two damaged ones and two entries that are no
// saves: a text file with another ending and a directory named like a save. The last two must not
// appear in either list.
TEST_F(SaveLoad, TheListsAreReadFromTheFolderWithDamagedSavesMarked) {
  // Gone's scenario is another one, since removed.
  auto other = MakeScenario(2, 1);
  World.WriteScenario(*other, "Other");
  World.StartNew("Other");
  // World.Save writes past the save lists and returns when the file is complete, so the scenario
  // can be removed right after it.
  World.Save(World.Path("User\\Gone.sav"));
  std::filesystem::remove(World.Root / "Scenarios" / "Other.Zvl");
  World.StartNew("Valley");
  ASSERT_TRUE(SaveLoad_CreateSave(u"Mine", true, -1));
  SaveLoad_AutoSave();
  SaveLoad_WaitWriter();
  std::ofstream(User("Junk.sav")) << "not a save";
  std::ofstream(User("notes.txt")) << "x";
  std::filesystem::create_directories(User("Folder.sav"));

  SaveLoad_ListFolder();
  // A damaged save is shown by its row alone; listing it must not leave an engine error behind.
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
  ASSERT_EQ(Names(SaveLoad_ManualList), std::vector<std::string>({"Gone.sav", "Junk.sav", "Mine.sav"}));
  EXPECT_EQ(Names(SaveLoad_AutoList), std::vector<std::string>({"tester 001 (autosave).sav"}));
  const TSavedGameEntry& mine = SaveLoad_ManualList[2];
  // Nothing has run since the save was made, so the live state still holds the values that the row
  // must show.
  const TCampaignState& state = World.Session->State;
  EXPECT_EQ(mine.DisplayName, u"Mine.sav");
  EXPECT_EQ(mine.ScenarioName, u"Saved Valley");
  EXPECT_EQ(mine.UnitCount, state.ArmyTable[0].UnitCount);
  EXPECT_EQ(mine.Gold, state.ArmyTable[0].Gold);
  EXPECT_EQ(mine.GameMinutes, SaveLoad_GameMinutes(state.GameClock, state.GameStartMinute));
  EXPECT_GT(mine.Year, 2000);
  // Rows 0 and 1 are Gone, whose scenario file is missing, and Junk, which is plain text. Both
  // keep their row under the file name, with -1 units in place of a count.
  for (size_t i : {size_t(0), size_t(1)}) {
    const TSavedGameEntry& damaged = SaveLoad_ManualList[i];
    EXPECT_EQ(damaged.ScenarioName, u"FileCorrupt");
    EXPECT_EQ(damaged.UnitCount, -1);
    EXPECT_EQ(damaged.DisplayName, Narrow_ToWide(damaged.FileName));
  }
}

// A restart copy is kept while its game runs or has a save to come back to; any other is deleted
// when the lists are read at start-up.
TEST_F(SaveLoad, RestartCopiesOfGamesWithoutASaveAreDeleted) {
  const std::string savedKey = GameSaveKey;
  GameSaveKey = "tester100";
  ASSERT_TRUE(SaveLoad_CreateSave(u"kept", true, -1));
  SaveLoad_WaitWriter();
  for (const char* key : {"tester100", "tester200", "tester300"})
    std::ofstream(User(std::string(key) + ".startscenario")) << "copy";
  // The running game is now tester300, yet the listed row must still say tester100: the key comes
  // from the save file, not from the global. Of the three copies only tester200 has neither a save
  // nor a running game.
  GameSaveKey = "tester300";
  SaveLoad_ListFolder();
  ASSERT_EQ(SaveLoad_ManualList.size(), 1u);
  EXPECT_EQ(SaveLoad_ManualList[0].SaveKey, "tester100");
  SaveLoad_DeleteUnusedRestartCopies();
  EXPECT_EQ(Files(),
            std::vector<std::string>({"kept.sav", "tester100.startscenario", "tester300.startscenario"}));
  // Once the game's last save is deleted and another game runs, nothing can restart it.
  SaveLoad_DeleteRow(SaveLoad_ManualList, 0);
  GameSaveKey = "tester400";
  SaveLoad_ListFolder();
  SaveLoad_DeleteUnusedRestartCopies();
  EXPECT_TRUE(Files().empty());
  GameSaveKey = savedKey;
}

// Works on rows made by hand, so no files are needed. An empty scenario name matches any scenario,
// and time 9 wins; a name without a match gives an empty result.
TEST_F(SaveLoad, TheNewestSaveOfTheRunningScenarioIsFound) {
  EXPECT_EQ(SaveLoad_FindLatestIn(SaveLoad_ManualList, SaveLoad_AutoList, u""), "");
  const auto entry = [](const char* file, int64_t time, const char16_t* scenario) {
    TSavedGameEntry e;
    e.FileName = file;
    e.FileTime = time;
    e.ScenarioName = scenario;
    return e;
  };
  const TSavedGameArr manual = {entry("a.sav", 5, u"One"), entry("b.sav", 9, u"Two")};
  const TSavedGameArr automatic = {entry("c (autosave).sav", 5, u"One"),
                                   entry("d (autosave).sav", 7, u"Two")};
  EXPECT_EQ(SaveLoad_FindLatestIn(manual, automatic, u""), "b.sav");
  EXPECT_EQ(SaveLoad_FindLatestIn(manual, automatic, u"One"), "c (autosave).sav");  // equal: automatic
  EXPECT_EQ(SaveLoad_FindLatestIn(manual, automatic, u"Three"), "");
  EXPECT_EQ(SaveLoad_FindLatestIn(manual, {}, u"One"), "a.sav");
}

TEST_F(SaveLoad, TheThirteenthAutomaticSaveTakesTheOldestsPlace) {
  // The clock gives each of these saves a later time, so row 0 is the oldest and the first to be
  // replaced.
  for (int i = 0; i < 12; ++i) SaveLoad_AutoSave();
  SaveLoad_WaitWriter();
  ASSERT_EQ(SaveLoad_AutoList.size(), 12u);
  EXPECT_EQ(SaveLoad_AutoList[11].FileName, "tester 012 (autosave).sav");
  // Another player's automatic save is not one of the twelve.
  World.Save(World.Path("User\\other 001 (autosave).sav"));
  SaveLoad_AddFile("other 001 (autosave).sav");
  // Time 0 makes the other player's save older than all twelve. If the choice went by time alone,
  // it would be overwritten.
  SaveLoad_AutoList.back().FileTime = 0;

  const std::vector<std::string> before = Names(SaveLoad_AutoList);
  World.Run(1);
  SaveLoad_AutoSave();
  SaveLoad_WaitWriter();
  // The replaced save keeps its file name and its row, so the order of the list does not change.
  // The folder holds 13 files, the twelve and the other player's, which World.Save wrote without
  // raising the count.
  EXPECT_EQ(Names(SaveLoad_AutoList), before);
  EXPECT_EQ(Files().size(), 13u);
  EXPECT_EQ(SaveLoad_AutoList[0].FileTime, Clock);
  EXPECT_EQ(SaveLoad_AutoList[0].DisplayName, u"tester 001 (autosave)");
  EXPECT_EQ(SavesSinceStart, 13);

  // The fourteenth fails: the oldest (002) and its row stay as they were.
  const TSavedGameEntry oldest = SaveLoad_AutoList[1];
  BlockWrites(oldest.FileName);
  SaveLoad_AutoSave();
  SaveLoad_WaitWriter();
  EXPECT_EQ(Failed, std::vector<std::string>({oldest.FileName}));
  EXPECT_EQ(SaveLoad_AutoList[1].FileTime, oldest.FileTime);
  EXPECT_EQ(SavesSinceStart, 13);
  EXPECT_TRUE(Loads(oldest.FileName)) << Engine_ErrorText();
  Unblock(oldest.FileName);

  OptionSwitches.AutoSave = false;
  SaveLoad_AutoSave();
  SaveLoad_WaitWriter();
  EXPECT_EQ(SavesSinceStart, 13);
}

// With 001 and 003 in the folder, the two new saves take 002 and 004. No wait stands between them,
// so the second must see 002 as taken even if its file is not there yet. New rows go to the end of
// the list, not into number order.
TEST_F(SaveLoad, AutomaticSavesTakeTheFirstFreeNumber) {
  World.Save(World.Path("User\\tester 001 (autosave).sav"));
  World.Save(World.Path("User\\tester 003 (autosave).sav"));
  SaveLoad_ListFolder();
  SaveLoad_AutoSave();
  SaveLoad_AutoSave();
  SaveLoad_WaitWriter();
  EXPECT_EQ(Names(SaveLoad_AutoList),
            std::vector<std::string>({"tester 001 (autosave).sav", "tester 003 (autosave).sav",
                                      "tester 002 (autosave).sav", "tester 004 (autosave).sav"}));
}

// Both of the player's saves begin like the placeholder, which therefore gets the file name with
// [1]. Removal has to go by that one file: matching by the beginning of the name would delete the
// player's saves too.
TEST_F(SaveLoad, OnlyThePlaceholderRowTheScreenMadeIsRemoved) {
  ASSERT_TRUE(SaveLoad_CreateSave(u"New Save game", true, -1));
  ASSERT_TRUE(SaveLoad_CreateSave(u"New Save", true, -1));  // a player's own, named like it
  SaveLoad_WaitWriter();
  const int32_t counted = SavesSinceStart;
  ASSERT_TRUE(SaveLoad_MakePlaceholder());
  EXPECT_EQ(SaveLoad_PlaceholderFile(), "New Save[1].sav");
  // Confirmed at once: the placeholder is still being written.
  ASSERT_TRUE(SaveLoad_CreateSave(u"Typed", true, -1));
  SaveLoad_RemovePlaceholder();
  SaveLoad_WaitWriter();
  EXPECT_EQ(Files(), std::vector<std::string>({"New Save game.sav", "New Save.sav", "Typed.sav"}));
  EXPECT_EQ(Names(SaveLoad_ManualList), Files());
  EXPECT_EQ(SavesSinceStart, counted + 1);  // the placeholder is no save
  EXPECT_TRUE(Loads("Typed.sav")) << Engine_ErrorText();

  // Cancelled: the placeholder's file goes, the others stay.
  ASSERT_TRUE(SaveLoad_MakePlaceholder());
  // The files are looked at without SaveLoad_WaitWriter, so the removal itself must leave no write
  // of the placeholder that could bring its file back. The second removal finds no placeholder and
  // changes nothing.
  SaveLoad_RemovePlaceholder();
  EXPECT_EQ(Files(), std::vector<std::string>({"New Save game.sav", "New Save.sav", "Typed.sav"}));
  SaveLoad_RemovePlaceholder();
  EXPECT_EQ(Files().size(), 3u);
}

TEST_F(SaveLoad, AFailedSaveKeepsTheOldFileAndIsNotCounted) {
  ASSERT_TRUE(SaveLoad_CreateSave(u"Kept", true, -1));
  SaveLoad_WaitWriter();
  ASSERT_EQ(SavesSinceStart, 1);
  const auto bytes = std::filesystem::file_size(User("Kept.sav"));

  // Written over: the disk is full.
  World.Run(1);
  BlockWrites("Kept.sav");
  SaveLoad_Mode = 1;
  // True means only that the save was accepted. The failure comes later through the SaveFailed
  // hook, so the result has to be read from Failed and the count.
  ASSERT_TRUE(SaveLoad_SaveOver(0));
  SaveLoad_WaitWriter();
  EXPECT_EQ(Failed, std::vector<std::string>({"Kept.sav"}));
  EXPECT_EQ(SavesSinceStart, 1);
  EXPECT_EQ(Names(SaveLoad_ManualList), std::vector<std::string>({"Kept.sav"}));
  EXPECT_EQ(std::filesystem::file_size(User("Kept.sav")), bytes);
  Unblock("Kept.sav");

  // A new save into a folder that cannot be written: its row goes.
  SaveLoad_Place.Folder = World.Path("User\\Kept.sav\\");
  EXPECT_TRUE(SaveLoad_CreateSave(u"Lost", true, -1));
  SaveLoad_WaitWriter();
  EXPECT_EQ(Failed.back(), "Lost.sav");
  EXPECT_EQ(Names(SaveLoad_ManualList), std::vector<std::string>({"Kept.sav"}));
  EXPECT_EQ(SavesSinceStart, 1);
  SaveLoad_Place.Folder = World.Path("User\\");

  // A writer killed mid-write leaves its temporary file: the old save loads, the next one writes.
  std::ofstream(User("Kept.sav.saving")) << "half";
  EXPECT_TRUE(Loads("Kept.sav")) << Engine_ErrorText();
  ASSERT_TRUE(SaveLoad_SaveOver(0));
  SaveLoad_WaitWriter();
  EXPECT_EQ(SavesSinceStart, 2);
  EXPECT_FALSE(std::filesystem::exists(User("Kept.sav.saving")));
  EXPECT_TRUE(Loads("Kept.sav")) << Engine_ErrorText();
  Engine_ClearErrorText();
}

}  // namespace

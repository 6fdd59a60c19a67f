// The arena scene choice, the scene file by time of day, the field's pick codes and the loading
// thread's hand-over, over fake loading steps.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleState.h"
#include "platform/System/FileSystem.h"

namespace {

// Checks the steps from a battle's scene kind to a loaded arena. The kind sets ArenaName and
// ArenaIsSiege; the name and the game clock then give the scene file, and the name and kind give
// its tags. The last test runs the loading thread over fake steps and polls it until the main
// thread stores the scene's size estimate. The arena name, kind and load state are globals shared
// by the tests, so a test sets those it depends on first. The game clock counts 10000 units to a
// minute.
constexpr int64_t Minute = 10000;

TEST(ArenaLightFile, BandEdgesPickTheTimeOfDayFile) {
  // Minutes of the game clock, with both edges of each band. The last two lie past the first day
  // and must wrap: 1440 + 450 is read as 450, and 3 * 1440 + 149 as 149.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "_Night"},     {149, "_Night"},   {150, "_Twilight"},   {374, "_Twilight"},
      {375, "_Dawn"},    {449, "_Dawn"},    {450, "_Day"},        {1079, "_Day"},
      {1080, "_Sunset"}, {1229, "_Sunset"}, {1230, "_Nightfall"}, {1349, "_Nightfall"},
      {1350, "_Night"},  {1439, "_Night"},  {1440 + 450, "_Day"}, {3 * 1440 + 149, "_Night"},
  };
  for (const auto& [minute, suffix] : cases) {
    const auto any = [](const std::string&) { return true; };
    // The added 9999 is the last unit of the minute, so a clock that rounded up instead of down
    // would move 149 into the twilight band.
    EXPECT_EQ(Arena_LightFileForTime("", "Castle", minute * Minute + 9999, any),
              std::string("Castle\\Castle") + suffix + ".aes")
        << minute;
  }
}

TEST(ArenaLightFile, PlainScenesShareAFolderAndMissingLightFilesFallBack) {
  // Only one path exists here. At minute 0 the night file is therefore refused and the name
  // without a suffix is taken; Lake falls back the same way at noon, but in a folder of its own.
  const auto onlyDay = [](const std::string& path) { return path == "A\\Plain\\PlainTown_Day.aes"; };
  EXPECT_EQ(Arena_LightFileForTime("A\\", "PlainTown", 720 * Minute, onlyDay), "A\\Plain\\PlainTown_Day.aes");
  EXPECT_EQ(Arena_LightFileForTime("A\\", "PlainTown", 0, onlyDay), "A\\Plain\\PlainTown.aes");
  EXPECT_EQ(Arena_LightFileForTime("A\\", "Lake", 720 * Minute, onlyDay), "A\\Lake\\Lake.aes");
}

TEST(ArenaScene, KindTableSiegeAndTheFirstBattleOfKindZero) {
  // The order matters at the end: the last row leaves "Ruins" with siege on, which the kind 0
  // check below starts from.
  const std::tuple<uint8_t, const char*, bool> cases[] = {
      {1, "Plain", false},  {2, "PlainTown", false}, {3, "PlainVillage", false}, {4, "PlainWild", false},
      {5, "Castle", true},  {6, "Tower", true},      {7, "Ruins", true},         {8, "PineForest", false},
      {9, "Forest", false}, {10, "Swamp", false},    {11, "Forest", false},      {12, "Lake", false},
      {13, "Lake", false},  {14, "Lake", false},     {15, "Ruins", true},
  };
  for (const auto& [kind, name, siege] : cases) {
    Arena_ChooseScene({kind, 0});
    EXPECT_EQ(ArenaName, name) << int(kind);
    EXPECT_EQ(ArenaIsSiege, siege) << int(kind);
  }
  // Kind 0 keeps the previous scene, but never siege; before any battle it is a plain.
  Arena_ChooseScene({0, 0});
  EXPECT_EQ(ArenaName, "Ruins");
  EXPECT_FALSE(ArenaIsSiege);
  ArenaName.clear();
  Arena_ChooseScene({0, 0});
  EXPECT_EQ(ArenaName, "Plain");
  Arena_ChooseScene({16, 0});
  EXPECT_EQ(ArenaName, "Plain");
}

TEST(ArenaScene, TagsAddIslandForLakesAndCollisionUnlessNamed) {
  // The second field is a bit mask of scene features. Kind 12 gets "island" with no bit set, while
  // a set island bit gives "Island" once, not both.
  EXPECT_EQ(Arena_TagText({12, 0}, "Lake"), "island -collision");
  EXPECT_EQ(Arena_TagText({13, uint16_t(1u << ArenaIsland)}, "Lake"), "Island -collision");
  EXPECT_EQ(Arena_TagText({1, uint16_t((1u << ArenaRoad) | (1u << ArenaMill))}, "Plain"),
            "Road Mill -collision");
  EXPECT_EQ(Arena_TagText({9, 0}, "Forest"), "-collision");
}

TEST(BattleField, ThirtyCellsInColumnsWithTheirPickCodes) {
  const auto& cells = BattleField_Cells();
  ASSERT_EQ(cells.size(), 30u);
  int32_t perColumn[7] = {};
  std::set<int32_t> codes;
  for (const TFieldCell& c : cells) {
    // X runs from -3 to 3, so adding 3 gives the index 0 to 6. The set drops duplicates, so 30
    // codes means no two cells share one.
    ++perColumn[c.X + 3];
    codes.insert(Cell_PickCode(c.X, c.Y));
  }
  const int32_t expected[7] = {3, 4, 5, 6, 5, 4, 3};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(perColumn[i], expected[i]) << i;
  EXPECT_EQ(codes.size(), 30u);
  // Column -3 starts at row 2 (|-3 / 2| + 1), column 0 at row 1.
  EXPECT_EQ(cells.front().X, -3);
  EXPECT_EQ(cells.front().Y, 2);
  EXPECT_EQ(CellMarker_Name(cells[1]), "HexCell[1][-3]");
  // This comes to 97, the lowest cell code, which stays above the unit codes: 69 is 2 * 32 + 5,
  // and 35 below is 1 * 32 + 3.
  EXPECT_EQ(Cell_PickCode(-3, 2), -3 * 2048 + 2 + 6239);
  EXPECT_EQ(Cell_PickCode(0, 1), 6240);
  EXPECT_EQ(Personage_PickCode(2, 5), 69);
  EXPECT_EQ(SubHex_PickCode(Personage_PickCode(1, 3), 17), 35 + 2048 * 17);
}

TEST(BattleLoadingBar, WidthRoundsAndNeverPassesTheBar) {
  EXPECT_EQ(BattleLoading_BarWidth(0, 100, 0), 0);
  EXPECT_EQ(BattleLoading_BarWidth(50, 100, 0), 127);
  // 1 / 508 of 254 is 0.5 and goes to 0; 3 / 508 gives 1.5 and goes to 2.
  EXPECT_EQ(BattleLoading_BarWidth(1, 254 * 2, 0), 0);  // a half rounds to even
  EXPECT_EQ(BattleLoading_BarWidth(3, 254 * 2, 0), 2);
  EXPECT_EQ(BattleLoading_BarWidth(500, 100, 0), 254);
  EXPECT_EQ(BattleLoading_BarWidth(60, 0, 120), 127);  // a first battle in the scene: models only
  // Type 4 counts twice because it is listed twice, and type 7, which the predicate refuses, adds
  // the smaller size.
  EXPECT_EQ(BattleLoading_ModelsEstimate({4, 7, 4}, [](int32_t t) { return t == 4; }),
            2 * 2'796'640 + 299'461);
}

TEST(BattleLoadingThread, WaitsForTheSaveAndLeavesTheOptionsFileToTheMainThread) {
  const std::string folder = std::filesystem::temp_directory_path().string() + "/tv_battle_loading";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/Options_Game.ini";
  std::filesystem::remove(path);
  TIniFile ini;
  ASSERT_TRUE(ini.Load(path));
  ini.AddSection("Main");
  ini.WriteInteger("Music", 1);

  // Atomic because the steps run on the loading thread while the test reads and changes these
  // values. The plain strings are read only while that thread is held back or after it has reached
  // state 3.
  std::atomic<int32_t> saveState{1};
  std::atomic<int64_t> bytes{1000};
  std::atomic<bool> saveClosed{false};
  std::string sceneFile, tags;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> builtOffMain{false};
  TBattleLoadSteps steps;
  steps.SaveWriterState = [&] { return saveState.load(); };
  steps.SaveWriterClose = [&] {
    saveClosed = true;
    saveState = 0;
  };
  steps.LoadScene = [&](const std::string& file, const std::string& t) {
    sceneFile = file;
    tags = t;
    // Raises the counter from 1000 to 6000; less LoadCounterStart this is the 5000 expected in the
    // options file.
    bytes += 5000;
  };
  steps.BuildScene = [&] { builtOffMain = std::this_thread::get_id() != mainThread; };
  steps.LoadedBytes = [&] { return bytes.load(); };
  steps.FileExists = [](const std::string&) { return false; };
  steps.ArenasFolder = "Arenas\\";
  steps.GameClock = 720 * Minute;

  ArenaName = "Lake";
  ArenaKind = {12, 0};
  LoadCounterStart = 1000;
  BattleLoadState = 0;
  // The first poll starts the thread from state 0 and returns at once, not yet done.
  EXPECT_FALSE(BattleLoading_Poll(steps, &ini));
  // The thread waits while the save is being written.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(BattleLoadState, 1);
  EXPECT_TRUE(sceneFile.empty());
  // Releases the waiting thread, which then closes the writer. The loop below gives it about a
  // second, so a stuck load fails the test instead of hanging it.
  saveState = 3;
  for (int32_t i = 0; i < 500 && BattleLoadState != 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(BattleLoadState, 3);
  EXPECT_TRUE(saveClosed);
  EXPECT_TRUE(builtOffMain);
  EXPECT_EQ(sceneFile, "Arenas\\Lake\\Lake.aes");
  EXPECT_EQ(tags, "island -collision");
  // Nothing was written by the thread.
  EXPECT_FALSE(std::filesystem::exists(path));
  // This poll, on the main thread, writes the estimate to the file and moves the state from 3 to
  // 4.
  EXPECT_TRUE(BattleLoading_Poll(steps, &ini));
  EXPECT_EQ(BattleLoadState, 4);

  TIniFile reread;
  ASSERT_TRUE(reread.Load(path));
  EXPECT_EQ(Arena_ReadEstimate(reread, "Lake"), 5000);
  EXPECT_EQ(Arena_ReadEstimate(reread, "Castle"), 0);
  // The setting made before loading must survive beside the new estimate.
  ASSERT_TRUE(reread.SelectSection("Main"));
  EXPECT_EQ(reread.ReadInteger("Music", -1, 0), 1);
  std::filesystem::remove_all(folder);
}

}  // namespace

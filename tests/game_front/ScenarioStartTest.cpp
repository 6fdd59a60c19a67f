// The scenario start without its window: the progress total, the save key, the portraits' pictures,
// and the thread's work over a small world: a new scenario with its restart copy, a refused
// scenario that changes nothing, a campaign's next scenario, a save of the loaded scenario.
#include <gtest/gtest.h>

#include <filesystem>

#include "campaign/CampaignDriver.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Front/ScenarioStart.h"
#include "game/Front/SelectHero.h"
#include "game/Front/SelectScenario.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "tests/game_front/StartTestSupport.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

using game_saves::TSaveWorld;

// The expected totals are a base for each size code plus 3 per army: size 0 with 10 armies is 388
// + 30 = 418. A size outside 0..4 has a base of 0, so 255 with 4 armies gives 12.
TEST(ScenarioStartValues, ProgressTotalBySizeCodeAndArmies) {
  struct TCase {
    int32_t Size, Armies, Total;
  };
  for (const TCase& c :
       {TCase{0, 0, 388}, TCase{1, 0, 584}, TCase{2, 0, 820}, TCase{3, 0, 1412}, TCase{4, 0, 2200},
        TCase{5, 0, 0}, TCase{-1, 0, 0}, TCase{255, 4, 12}, TCase{0, 10, 418}, TCase{4, 1, 2203}}) {
    SCOPED_TRACE(std::to_string(c.Size) + "/" + std::to_string(c.Armies));
    EXPECT_EQ(LoadProgress_Total(c.Size, c.Armies), c.Total);
  }
}

// The name is cut to 53 characters before the number is added, so the number survives whole. Names
// of 53 and 54 letters therefore give the same result, and an empty name gives the number alone.
TEST(ScenarioStartValues, UniqueNameCutsAt53Characters) {
  EXPECT_EQ(Text_UniqueName("tester", 1234), "tester1234");
  const std::string name53(53, 'n'), name54(54, 'n');
  EXPECT_EQ(Text_UniqueName(name53, 7), name53 + "7");
  EXPECT_EQ(Text_UniqueName(name54, 7), name53 + "7");
  EXPECT_EQ(Text_UniqueName("", 0), "0");
}

TEST(ScenarioStartValues, NextScenarioMustBeAPlainFileName) {
  // Both slashes, a colon, an empty name and two dots in a row are each refused. The dots count
  // anywhere, so "x..Zvl" fails although it names no other folder.
  for (const char* name : {"..\\x", "..", "a\\b.Zvl", "a/b.Zvl", "C:x.Zvl", "", "x..Zvl"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Scenario_IsPlainFileName(name));
  }
  EXPECT_TRUE(Scenario_IsPlainFileName("CampaignB.Zvl"));
  EXPECT_EQ(Scenario_FolderOfRoot("P\\", ""), "P\\Scenarios\\");
  // A lone backslash means the default folder just as an empty root does; the session's
  // ScenarioDataFolder takes that form after a start from there.
  EXPECT_EQ(Scenario_FolderOfRoot("P\\", "\\"), "P\\Scenarios\\");
  EXPECT_EQ(Scenario_FolderOfRoot("P\\", "Mods\\M\\"), "P\\Mods\\M\\Scenarios\\");
}

TEST(ScenarioStartValues, PortraitPictureOfANamedCharacter) {
  struct TCase {
    const char* Model;
    int16_t Equipment;
    bool Exists;
    const char* Picture;
  };
  // The order of the tests shows here: no model gives NotModel even when files exist, and a model
  // whose picture does not exist gives Empty. For Duke_Red, 261 adds "02" while 999 adds nothing.
  // The armour models get another number as well, and the case of their letters does not matter:
  // dukearmor05 with 283 becomes DukeArmor0208.
  const TCase cases[] = {
      {"", 260, true, "F\\NotModel.DDS"},
      {"Knight", 0, false, "F\\Empty.DDS"},
      {"Knight", 260, true, "F\\Knight.DDS"},
      {"Duke_Red", 261, true, "F\\Duke_Red02.DDS"},
      {"Duke_Red", 999, true, "F\\Duke_Red.DDS"},
      {"DukeArmor03", 282, true, "F\\DukeArmor0107.DDS"},
      {"dukearmor05", 283, true, "F\\DukeArmor0208.DDS"},
      {"Duke_Red", 265, false, "F\\Empty.DDS"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Model) + " " + std::to_string(c.Equipment));
    TUnit character{}, type{};
    character.ReplaceHead = c.Equipment;
    type.FileName.Set(c.Model);
    // The lookup answers the same for any path, so the test needs no picture files.
    EXPECT_EQ(Portrait_FileFor(character, type, "F\\", [&](const std::string&) { return c.Exists; }),
              c.Picture);
  }
}

// Runs Scenario_Start over a small world on disk. The start takes its input from globals: the
// chosen row and hero, a pending save and the hooks. SetUp therefore gives each of them a known
// value, and a test changes just the one it is about.
class ScenarioStartRun : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUser_ = UserFolder;
    // Redirected so that saves and restart copies land in the test's own folder; TearDown puts the
    // old path back.
    UserFolder = world_.Path("User\\");
    std::filesystem::create_directories(world_.Root / "User");
    PlayerName = "tester";
    ScenarioStart_Seed = 5;
    ChosenHero = 1;
    HeroName = u"Sir Test";
    // A name here makes the start load a save, so it must be empty for a new scenario.
    SaveLoad_PendingLoad.clear();
    ScenarioStartHooks = {};
    auto sample = game_saves::MakeScenario(3, 2);
    world_.WriteScenario(*sample, "Sample");
    world_.WriteScenario(*sample, "CampaignB");
    Choose("Sample.Zvl");
  }
  void TearDown() override {
    // Comes first, while UserFolder still points at the test's folder, so that saving still under
    // way is done before the globals change.
    SaveGame_Finish();
    MainScenarioList = {};
    UserFolder = savedUser_;
    PlayerName.clear();
    ScenarioStartHooks = {};
    ScenarioStart_Seed = 0;
    ChosenHero = 0;
    Engine_ClearErrorText();
  }
  // Builds a main list of one row by hand, without scanning a folder, and selects that row.
  // UserListShown must be false for the row number to count in this list.
  void Choose(const std::string& file) {
    TScenarioRow row;
    row.Folder = world_.Program + "Scenarios\\";
    row.FileName = file;
    MainScenarioList = {};
    MainScenarioList.Data.Rows = {row};
    UserListShown = false;
    ChosenScenarioRow = 0;
  }
  std::vector<std::string> RestartCopies() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(world_.Root / "User"))
      if (entry.path().extension() == ".startscenario") names.push_back(entry.path().filename().string());
    return names;
  }
  TGameSession& Session() { return *world_.Session; }

  TSaveWorld world_{"start"};
  std::string savedUser_;
};

TEST_F(ScenarioStartRun, ANewScenarioStartsWithItsHeroAndWritesItsRestartCopy) {
  // The map screen's clear empties the map's item tables; it must act on the old map only.
  int32_t clears = 0;
  Session().Scene.ClearMap = [this, &clears] {
    ++clears;
    Session().Map.MapArmyCount = 0;
    Session().Map.MapBuildingCount = 0;
  };
  ASSERT_TRUE(Scenario_Start(Session())) << Engine_ErrorText();
  EXPECT_EQ(clears, 1);
  // The clear sets both counts to 0, so 3 and 2 here prove that it ran before the new map was read
  // and not after.
  EXPECT_EQ(Session().Map.MapArmyCount, 3);
  EXPECT_EQ(Session().Map.MapBuildingCount, 2);
  SaveGame_Finish();
  EXPECT_EQ(ScenarioStart_LastMode, TStartMode::NewScenario);
  EXPECT_EQ(Session().Map.ScenarioBaseName, "sample");
  EXPECT_EQ(Session().Context.HeroType, 1);
  EXPECT_EQ(Session().ScenarioDataFolder, "\\");
  // Size 0 with 3 armies: 388 + 9 = 397.
  EXPECT_EQ(LoadProgressTotal, LoadProgress_Total(0, 3));
  EXPECT_EQ(GameSaveKey, "tester1000");
  EXPECT_EQ(RestartCopies(), (std::vector<std::string>{"tester1000.startscenario"}));
  EXPECT_EQ(SavesSinceStart, 0);
  EXPECT_FALSE(Session().State.ArmyTable.empty());

  // The Baroness is hero kind 6, the Mystic kind 2.
  for (const auto& [button, kind] : {std::pair{2, 6}, std::pair{3, 2}}) {
    ChosenHero = button;
    ASSERT_TRUE(Scenario_Start(Session()));
    EXPECT_EQ(Session().Context.HeroType, kind);
  }
}

TEST_F(ScenarioStartRun, ARefusedScenarioLeavesTheGameAsItWas) {
  ASSERT_TRUE(Scenario_Start(Session())) << Engine_ErrorText();
  SaveGame_Finish();
  // Removes the copy made by the good start, so that any copy found later must come from the
  // refused one.
  std::filesystem::remove(world_.Root / "User" / "tester1000.startscenario");
  const uint64_t before = SavedTables_Hash(Session().Campaign);
  const int32_t reads = world_.ScenarioReads;
  WriteRefusedBody(world_.Path("Scenarios\\Sample.Zvl"), world_.Path("Scenarios\\Broken.Zvl"));
  Choose("Broken.Zvl");
  int32_t rebuilt = 0;
  ScenarioStartHooks.BuildMapScreen = [&] { ++rebuilt; };
  EXPECT_FALSE(Scenario_Start(Session()));
  SaveGame_Finish();
  EXPECT_TRUE(Engine_HasErrors());
  EXPECT_EQ(SavedTables_Hash(Session().Campaign), before);
  EXPECT_EQ(world_.ScenarioReads, reads);
  EXPECT_EQ(Session().Map.ScenarioBaseName, "sample");
  EXPECT_TRUE(RestartCopies().empty());
  EXPECT_EQ(rebuilt, 0);
  // A not-ready row and an empty list start nothing either.
  MainScenarioList.Data.Rows.clear();
  // ChosenScenarioRow is still 0, which no longer names a row once the list is empty.
  EXPECT_FALSE(Scenario_Start(Session()));
  EXPECT_EQ(SavedTables_Hash(Session().Campaign), before);
}

TEST_F(ScenarioStartRun, TheNextCampaignScenarioMustBeAPlainFileName) {
  ASSERT_TRUE(Scenario_Start(Session())) << Engine_ErrorText();
  SaveGame_Finish();
  const uint64_t before = SavedTables_Hash(Session().Campaign);
  std::string next = "..\\x";
  int32_t cleared = 0;
  // Captures next by reference, so the assignment further down changes the hook's answer without
  // setting it again.
  ScenarioStartHooks.NextScenario = [&] { return next; };
  ScenarioStartHooks.ClearScenarioEnd = [&] { ++cleared; };
  EXPECT_FALSE(Scenario_Start(Session()));
  EXPECT_EQ(ScenarioStart_LastMode, TStartMode::Transfer);
  EXPECT_NE(Engine_ErrorText().find("..\\x"), std::string::npos);
  EXPECT_EQ(SavedTables_Hash(Session().Campaign), before);
  // Forgotten, so the next new game is not this transfer again.
  EXPECT_EQ(cleared, 1);
  Engine_ClearErrorText();

  next = "CampaignB.Zvl";
  // ChosenHero is still 1, which would give kind 1 in a new game; a 6 after the start shows that
  // the button was not used.
  Session().Context.HeroType = 6;
  ASSERT_TRUE(Scenario_Start(Session())) << Engine_ErrorText();
  EXPECT_EQ(Session().Map.ScenarioBaseName, "campaignb");
  // The hero carried over keeps the kind the campaign began with.
  EXPECT_EQ(Session().Context.HeroType, 6);
  EXPECT_EQ(cleared, 2);
}

TEST_F(ScenarioStartRun, ASaveOfTheLoadedScenarioReadsNoScenarioAndShowsNoBar) {
  ASSERT_TRUE(Scenario_Start(Session())) << Engine_ErrorText();
  SaveGame_Finish();
  world_.Save(world_.Path("User\\one.sav"));
  const int32_t reads = world_.ScenarioReads;
  // The first start left a total here; zeroed, it shows whether loading the save sets one again.
  LoadProgressTotal = 0;
  SaveLoad_PendingLoad = "one.sav";
  float speed = -1;
  ScenarioStartHooks.SetMapSpeed = [&](float s) { speed = s; };
  ASSERT_TRUE(Scenario_Start(Session())) << Engine_ErrorText();
  EXPECT_EQ(ScenarioStart_LastMode, TStartMode::SavedGame);
  EXPECT_EQ(world_.ScenarioReads, reads);
  EXPECT_EQ(LoadProgressTotal, 0);
  EXPECT_FLOAT_EQ(speed, 1.5f);
  // SetUp's "Sir Test" has given way to another name with the load.
  EXPECT_EQ(HeroName, u"Hero");

  SaveLoad_PendingLoad = "missing.sav";
  EXPECT_FALSE(Scenario_Start(Session()));
  SaveLoad_PendingLoad.clear();
}

}  // namespace

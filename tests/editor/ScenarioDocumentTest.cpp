// The scenario document without a window: names, the progress estimates, the save question, a
// save that changes nothing when it fails, and the crop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "editor/RavOzav/ScenarioDocument.h"
#include "engine/Tv6_System/ErrorText.h"
#include "landscape/ScenarioReader.h"
#include "landscape/TerrainGrid.h"
#include "tests/support/KillAtStep.h"
#include "tests/support/TestSupport.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TScenarioDocument Document(const std::string& fileName, const std::string& folder = "") {
  TScenarioDocument doc;
  doc.FileName = fileName;
  doc.CurrentFolder = folder;
  return doc;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::unique_ptr<TMapState> SmallMap(int32_t side) {
  auto map = std::make_unique<TMapState>();
  map->MapInitRecord.MapSide = side;
  map->ScenarioHeader.Language = 1;
  map->ScenarioHeader.Editable = 1;
  map->ScenarioTexts.Name = u"Lake";
  for (int32_t x = 0; x <= side; ++x)
    for (int32_t z = 0; z <= side; ++z) map->MapCells(x, z).Height = int16_t(x + 2 * z);
  return map;
}

TEST(ScenarioDocumentNames, ExtensionOfTheFileNameOnly) {
  const struct {
    const char* Path;
    const char* Ext;
    const char* Out;
  } cases[] = {{"maps.v2/castle", "Zvl", "maps.v2/castle.Zvl"},
               {"maps.v2/castle.Zvl", "Eng", "maps.v2/castle.Eng"},
               {"C:\\a.b\\file", "txt", "C:\\a.b\\file.txt"},
               {"x.tar.gz", ".bz2", "x.tar.bz2"},
               {"Lake", "*", "Lake.*"}};
  for (const auto& c : cases) EXPECT_EQ(Document_ChangeExt(c.Path, c.Ext), c.Out) << c.Path;
  EXPECT_EQ(Document_RecoveryName("/u/maps.v2/Lake.Zvl"), "/u/maps.v2/Lake_recovery.Zvl");
  EXPECT_EQ(Document_BaseName("/u/New.Zvl"), "New");
  EXPECT_TRUE(Document("/s/New.Zvl").IsNew());
  EXPECT_FALSE(Document("/s/News.Zvl").IsNew());
}

TEST(ScenarioDocumentNames, ModNamesThatNameOneFolder) {
  for (const char* good : {"Dragons", "My mod 2", "Край"}) EXPECT_TRUE(ModName_Valid(good)) << good;
  for (const char* bad : {"", "a/b", "a\\b", "..", "x..y", ".hidden", "tab\there", "line\n"})
    EXPECT_FALSE(ModName_Valid(bad)) << bad;
}

TEST(ScenarioDocumentNames, NewModMakesItsFoldersOrNothing) {
  TTestFolder folder("mod");
  const std::string program = folder.Path().string() + "/";
  TScenarioDocument doc = Document("/old/Lake.Zvl");
  std::string error;
  ASSERT_FALSE(Document_EnterNewMod(doc, program, "../evil", "Mod", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  EXPECT_EQ(doc.FileName, "/old/Lake.Zvl");
  ASSERT_TRUE(Document_EnterNewMod(doc, program, "Dragons", "Mod", error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(program + "Mods/Dragons/Scenarios"));
  EXPECT_EQ(doc.FileName, program + "Mods/Dragons/Scenarios/Lake.Zvl");
  EXPECT_EQ(doc.ModCaption, "Mod DRAGONS");
  const TCaptionTexts texts{"Editor", {"S0", "S1", "S2", "S3", "S4"}, "read only"};
  EXPECT_EQ(Document_Caption(doc, texts, "Lake", 1, false),
            "Editor | Mod DRAGONS | " + doc.CurrentFolder + " Lake  (Lake) S1 (read only)");
  EXPECT_EQ(Document_Caption(Document("New.Zvl", "/m/"), texts, "x", 9, true), "Editor |  /m/ New  (x) ");
}

TEST(ScenarioDocumentLoad, ProgressEstimateBySizeCode) {
  EXPECT_EQ(Document_LoadProgressMax(Document_SideOfCode(0), true), 572);
  EXPECT_EQ(Document_LoadProgressMax(Document_SideOfCode(0), false), 561);
  for (int32_t code : {5, 9, 255, -1}) EXPECT_EQ(Document_SideOfCode(code), 256) << code;
  EXPECT_EQ(Document_SideOfCode(4), 1280);
  EXPECT_EQ(Document_CropProgressMax(512), 551);
  EXPECT_EQ(FitPaletteBox_Height(400, 16, 30), ((400 - 16 - 30 - 9) / 93) * 93 + 5);
}

TEST(ScenarioDocumentAskSave, AsksOnlyForChangeableChangesAndCancelsWhenNotSaved) {
  const struct {
    bool Modified, Editable;
    TAskAnswer Answer;
    bool SaveWorks;
    bool Asked, Saved, Cancel;
  } cases[] = {
      {false, true, TAskAnswer::Cancel, true, false, false, false},
      {true, false, TAskAnswer::Cancel, true, false, false, false},
      {true, true, TAskAnswer::No, true, true, false, false},
      {true, true, TAskAnswer::Cancel, true, true, false, true},
      {true, true, TAskAnswer::Yes, true, true, true, false},
      // The save dialog was cancelled or the save failed: the action must not drop the map.
      {true, true, TAskAnswer::Yes, false, true, true, true},
  };
  for (const auto& c : cases) {
    bool asked = false, saved = false;
    const bool cancel = AskSave_Rule(
        c.Modified, c.Editable,
        [&] {
          asked = true;
          return c.Answer;
        },
        [&] {
          saved = true;
          return c.SaveWorks;
        });
    EXPECT_EQ(asked, c.Asked);
    EXPECT_EQ(saved, c.Saved);
    EXPECT_EQ(cancel, c.Cancel);
  }
}

TEST(ScenarioDocumentSave, BothFilesOrNeitherAndTheHeaderKeptOnFailure) {
  TTestFolder folder("save");
  const std::string path = folder.File("maps.v2") + "/Lake.Zvl";
  std::filesystem::create_directories(folder.File("maps.v2"));
  auto map = SmallMap(512);
  TDocumentSave saved = Document_Save(*map, path, {});
  ASSERT_TRUE(saved.Saved) << saved.Error;
  EXPECT_TRUE(saved.Warning.empty());
  EXPECT_EQ(map->ScenarioHeader.SaveCounter, 1);
  const std::string scenario = ReadAll(path), language = ReadAll(folder.File("maps.v2") + "/Lake.Eng");
  ASSERT_FALSE(scenario.empty());
  ASSERT_FALSE(language.empty());
  // Only the two files are left: nothing staged stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("maps.v2")), {}), 2);

  auto read = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*read, path, TScenarioReadContext{}));
  EXPECT_EQ(+read->MapCells(7, 9).Height, 7 + 18);

  // A map the writer refuses: both old files stay byte for byte, the header as it was.
  map->MapInitRecord.MapSide = 2000;
  map->ScenarioTexts.Name = u"Changed";
  const TMapStory header = map->ScenarioHeader;
  saved = Document_Save(*map, path, {});
  EXPECT_FALSE(saved.Saved);
  EXPECT_NE(saved.Error.find("Lake.Zvl"), std::string::npos) << saved.Error;
  EXPECT_EQ(ReadAll(path), scenario);
  EXPECT_EQ(ReadAll(folder.File("maps.v2") + "/Lake.Eng"), language);
  EXPECT_EQ(std::memcmp(&map->ScenarioHeader, &header, sizeof(header)), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("maps.v2")), {}), 2);
}

TEST(ScenarioDocumentSave, AFolderInTheWay) {
  TTestFolder folder("blocked");
  auto map = SmallMap(512);
  // The scenario's name is taken by a folder: nothing is written, the language file stays.
  std::filesystem::create_directories(folder.File("x.Zvl"));
  WriteAll(folder.File("x.Eng"), "old text");
  TDocumentSave saved = Document_Save(*map, folder.File("x.Zvl"), {});
  EXPECT_FALSE(saved.Saved);
  EXPECT_NE(saved.Error.find("x.Zvl"), std::string::npos);
  EXPECT_EQ(ReadAll(folder.File("x.Eng")), "old text");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);

  // The language file's name is taken: the scenario is saved and the warning names that file.
  std::filesystem::create_directories(folder.File("y.Eng"));
  saved = Document_Save(*map, folder.File("y.Zvl"), {});
  EXPECT_TRUE(saved.Saved) << saved.Error;
  EXPECT_NE(saved.Warning.find("y.Eng"), std::string::npos) << saved.Warning;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.File("y.Zvl")));
}

namespace {

// The files of a folder, hidden ones too, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A save killed at any of its steps: the reader finds the old scenario with its old texts or the
// new one with its new texts, never one beside the other, and nothing of the save is left.
TEST(ScenarioDocumentSave, AKillAtAnyStepLeavesTheOldSaveOrTheNewOneWhole) {
  TTestFolder folder("kill");
  const std::string path = folder.File("Lake.Zvl");
  TScenarioWriteContext context;
  context.Now = [] { return int64_t(20240102030405); };
  context.Modified = false;
  auto oldMap = SmallMap(512);
  oldMap->ScenarioTexts.Name = u"Old lake";
  auto newMap = SmallMap(512);
  newMap->ScenarioTexts.Name = u"New lake";
  newMap->MapCells(7, 9).Height = 99;
  ASSERT_TRUE(Document_Save(*newMap, path, context).Saved);
  const std::string newScenario = ReadAll(path), newLanguage = ReadAll(folder.File("Lake.Eng"));
  ASSERT_TRUE(Document_Save(*oldMap, path, context).Saved);
  const std::string oldScenario = ReadAll(path), oldLanguage = ReadAll(folder.File("Lake.Eng"));
  ASSERT_NE(oldLanguage, newLanguage);
  ASSERT_NE(oldScenario, newScenario);

  int32_t kill = 0;
  for (; kill < 100; ++kill) {
    SCOPED_TRACE("killed before step " + std::to_string(kill));
    for (const std::string& name : FilesIn(folder.Path())) std::filesystem::remove(folder.File(name));
    WriteAll(path, oldScenario);
    WriteAll(folder.File("Lake.Eng"), oldLanguage);
    const bool killed = Test_SaveKilledAt(kill, [&] { Document_Save(*newMap, path, context); });
    auto read = std::make_unique<TMapState>();
    ASSERT_TRUE(Map_ReadScenario(*read, path, TScenarioReadContext{}));
    const bool isNew = ReadAll(path) == newScenario;
    EXPECT_EQ(ReadAll(folder.File("Lake.Eng")), isNew ? newLanguage : oldLanguage);
    EXPECT_EQ(ReadAll(path), isNew ? newScenario : oldScenario);
    EXPECT_EQ(read->ScenarioTexts.Name, isNew ? u"New lake" : u"Old lake");
    EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"Lake.Eng", "Lake.Zvl"}));
    if (!killed) {
      EXPECT_TRUE(isNew);
      break;
    }
  }
  // Recorded, staged, two renames, the folder flushed, the record removed.
  EXPECT_GE(kill, 5);

  // The language file a save before the record put aside comes back when its place is empty, and
  // goes once a save has written its own.
  std::filesystem::rename(folder.File("Lake.Eng"), folder.File(".saving_Lake.old"));
  ASSERT_TRUE(Document_Save(*oldMap, path, context).Saved);
  EXPECT_EQ(ReadAll(folder.File("Lake.Eng")), oldLanguage);
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"Lake.Eng", "Lake.Zvl"}));
}

// The editor checks a scenario's header before it opens it: a save killed after it was committed
// is finished first, so the header checked is the new one the reader then reads.
TEST(ScenarioDocumentSave, TheHeaderCheckFinishesAKilledSaveFirst) {
  TTestFolder folder("check");
  const std::string path = folder.File("Lake.Zvl");
  ASSERT_TRUE(Document_Save(*SmallMap(512), path, {}).Saved);
  auto larger = SmallMap(640);
  // Recorded, staged, killed before the first rename.
  ASSERT_TRUE(Test_SaveKilledAt(2, [&] { Document_Save(*larger, path, {}); }));
  int32_t sizeCode = -1;
  std::string error;
  ASSERT_TRUE(Document_CheckScenarioFile(path, sizeCode, error)) << error;
  EXPECT_EQ(Document_SideOfCode(sizeCode), 640);
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"Lake.Eng", "Lake.Zvl"}));
}

TEST(ScenarioDocumentCrop, WindowAroundTheViewCentre) {
  const struct {
    float X;
    int32_t X0, X1;
  } cases[] = {{100, 0, 512}, {1000, 512, 1024}, {512, 256, 768}, {256.5f, 0, 512}, {-5, 0, 512}};
  for (const auto& c : cases) {
    const TCropWindow w = Crop_Window(c.X, 600, 1024, 512);
    EXPECT_EQ(w.X0, c.X0) << c.X;
    EXPECT_EQ(w.X1, c.X1) << c.X;
    EXPECT_EQ(w.Y0, 344);
    EXPECT_EQ(w.Y1, 856);
  }
}

TEST(ScenarioDocumentCrop, ItemsInsideKeptShiftedAndOutsidePatrolPointsCleared) {
  auto map = SmallMap(1024);
  map->MapTreeCount = 2;
  map->MapTrees[1].X = 10, map->MapTrees[1].Z = 10;  // outside
  map->MapTrees[2].X = 600, map->MapTrees[2].Z = 300;
  map->MapArmyCount = 2;
  map->MapArmies[1].X = 100, map->MapArmies[1].Z = 100;  // outside
  TMapArmy& army = map->MapArmies[2];
  army.X = 700, army.Z = 200, army.PatrolCount = 2;
  army.Patrol[0] = {5, 5, {}};
  army.Patrol[1] = {900, 400, {}};
  map->ArmyTexts[2].Name = "Guard";
  map->MapBuildingCount = 1;
  map->MapBuildings[1].X = 512, map->MapBuildings[1].Z = 512;  // on the window's edge: kept
  map->MapBuildings[1].CellX = 512, map->MapBuildings[1].CellZ = 512;
  map->BuildingTexts[1].Name = "Keep";
  map->MapPointCount = 1;
  map->MapPoints[1].X = 1024, map->MapPoints[1].Z = 0;
  map->PointTexts[1] = "Start";
  const auto snapshot = Map_TakeSnapshot(*map);

  const TCropWindow w = Map_Crop(*map, *snapshot, 0, 1000, 100);
  EXPECT_EQ(w, (TCropWindow{512, 1024, 0, 512}));
  EXPECT_EQ(map->MapSide(), 512);
  EXPECT_EQ(map->ScenarioTexts.Name, u"crop");
  EXPECT_EQ(+map->MapCells(3, 4).Height, 512 + 3 + 2 * 4);
  ASSERT_EQ(map->MapTreeCount, 1);
  EXPECT_EQ(+map->MapTrees[1].X, 88);
  EXPECT_EQ(+map->MapTrees[1].Block, Land_CellIndex16(*map, 88, 300));
  ASSERT_EQ(map->MapArmyCount, 1);
  EXPECT_EQ(+map->MapArmies[1].X, 188);
  EXPECT_EQ(map->ArmyTexts[1].Name, "Guard");
  EXPECT_EQ(+map->MapArmies[1].Patrol[0].X, 0);
  EXPECT_EQ(+map->MapArmies[1].Patrol[0].Z, 0);
  EXPECT_EQ(+map->MapArmies[1].Patrol[1].X, 388);
  EXPECT_EQ(+map->MapArmies[1].Patrol[1].Z, 400);
  ASSERT_EQ(map->MapBuildingCount, 1);
  EXPECT_EQ(+map->MapBuildings[1].CellX, 0);
  EXPECT_EQ(map->BuildingTexts[1].Name, "Keep");
  ASSERT_EQ(map->MapPointCount, 1);
  EXPECT_EQ(+map->MapPoints[1].X, 512);
  EXPECT_EQ(map->PointTexts[1], "Start");

  // The snapshot puts the whole map back, texts too.
  Map_RestoreSnapshot(*map, *snapshot);
  EXPECT_EQ(map->MapSide(), 1024);
  EXPECT_EQ(map->MapArmyCount, 2);
  EXPECT_EQ(map->ArmyTexts[2].Name, "Guard");
  EXPECT_EQ(+map->MapCells(3, 4).Height, 3 + 8);
}

TEST(ScenarioDocumentCrop, StoryAndOwnersFollowTheKeptItemsThroughSaveAndRead) {
  // The window is x 512..1024, z 0..512: buildings 2 and 4, armies 1 and 3 and point 2 are kept
  // and become buildings 1 and 2, armies 1 and 2 and point 1.
  auto map = SmallMap(1024);
  const auto place = [](auto& item, float x, float z) { item.X = x, item.Z = z; };
  map->MapBuildingCount = 4, map->MapArmyCount = 3, map->MapPointCount = 2;
  const float buildingX[] = {100, 600, 100, 700}, armyX[] = {800, 100, 900}, pointX[] = {100, 1000};
  for (int32_t i = 1; i <= 4; ++i) {
    place(map->MapBuildings[i], buildingX[i - 1], 300);
    map->MapBuildings[i].CellX = int16_t(buildingX[i - 1]), map->MapBuildings[i].CellZ = 300;
    map->BuildingTexts[i].Name = "B" + std::to_string(i);
    map->MapBuildings[i].UID = i;  // the language file keys the texts by it
  }
  for (int32_t i = 1; i <= 3; ++i) place(map->MapArmies[i], armyX[i - 1], 200);
  for (int32_t i = 1; i <= 2; ++i) place(map->MapPoints[i], pointX[i - 1], 100);
  map->MapArmies[1].Owner = 3, map->MapArmies[1].HomeBuilding = 3;
  map->MapArmies[3].Owner = 2, map->MapArmies[3].HomeBuilding = 4;
  map->MapBuildings[2].Owner = 2, map->MapBuildings[4].Owner = 3;

  using V = std::array<int32_t, 3>;
  const struct {
    bool Require;
    uint8_t Kind, P1, P2, P3, Op;
    V Before, After;
  } rows[] = {
      {true, 3, 0, 0, 0, 0, {3, 0, 0}, {2, 0, 0}},       // contact with a kept army
      {true, 4, 0, 0, 0, 0, {2, 0, 0}, {0, 0, 0}},       // a removed army names none
      {true, 5, 0, 0, 0, 0, {4, 0, 0}, {2, 0, 0}},       // a building's owner
      {true, 8, 0, 0, 0, 4, {3, 4, 2}, {2, 2, 0}},       // army A, building B, army C
      {true, 8, 1, 0, 0, 0, {1, 2, 7}, {1, 1, 7}},       // operand B a point
      {true, 9, 0, 0, 0, 0, {11, 0, 4}, {11, 0, 2}},     // a building's property
      {true, 10, 3, 0, 0, 0, {3, 1, 0}, {2, 1, 0}},      // two armies
      {true, 0, 0, 0, 0, 0, {1, 0, 0}, {1, 0, 0}},       // an event, not an item
      {false, 0, 0, 0, 0, 0, {500, 3, 0}, {500, 2, 0}},  // gold to an army
      {false, 0, 0, 0, 0, 0, {500, -1, 0}, {500, -1, 0}},
      {false, 3, 0, 0, 0, 0, {7, -4, 0}, {7, -2, 0}},  // units of a garrison
      {false, 4, 2, 0, 2, 0, {3, 2, 0}, {2, 1, 0}},    // army to a point
      {false, 4, 5, 0, 1, 0, {1, 3, 0}, {1, 0, 0}},    // army to a removed building
      {false, 5, 7, 0, 0, 0, {2, 3, 0}, {1, 2, 0}},    // a building's new owner
      {false, 8, 2, 3, 0, 0, {3, 0, 0}, {2, 0, 0}},    // journal target an army
      {false, 8, 1, 1, 0, 0, {1, 1, 0}, {1, 1, 0}},    // journal of an event
      {false, 9, 2, 0, 0, 0, {1, 5, 0}, {1, 5, 0}},    // an army and a group
      {false, 11, 0, 0, 0, 0, {1, 0, 0}, {0, 0, 0}},   // a removed point
      {false, 13, 1, 1, 0, 0, {4, 0, 0}, {2, 0, 0}},   // the hero to a building
  };
  map->StoryEventCount = 1;
  map->StoryEvents.resize(2), map->StoryEventRows.resize(2), map->StoryEventCalk.resize(2);
  TStoryEventRows& story = map->StoryEventRows[1];
  story.Choices.resize(1);
  for (const auto& r : rows) {
    TStoryRow row{r.Kind, {r.P1, r.P2, r.P3}, r.Op, {}, {r.Before[0], r.Before[1], r.Before[2]}};
    (r.Require ? story.Requires : story.Choices[0].Results).push_back(row);
  }
  map->StoryEvents[1].ChoiceMode = 1;
  map->StoryEventCalk[1].Index.assign(story.Requires.size(), 0);

  const auto snapshot = Map_TakeSnapshot(*map);
  Map_Crop(*map, *snapshot, 0, 1000, 100);
  ASSERT_EQ(map->MapBuildingCount, 2);
  ASSERT_EQ(map->MapArmyCount, 2);
  ASSERT_EQ(map->MapPointCount, 1);

  TTestFolder folder("crop");
  const TDocumentSave saved = Document_Save(*map, folder.File("Cropped.Zvl"), {});
  ASSERT_TRUE(saved.Saved) << saved.Error;
  auto read = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*read, folder.File("Cropped.Zvl"), TScenarioReadContext{}))
      << Engine_ErrorText();
  Engine_ClearErrorText();
  ASSERT_EQ(read->StoryEventCount, 1);
  const TStoryEventRows& back = read->StoryEventRows[1];
  ASSERT_EQ(back.Choices.size(), 1u);
  size_t require = 0, result = 0;
  for (const auto& r : rows) {
    const TStoryRow& row = r.Require ? back.Requires.at(require++) : back.Choices[0].Results.at(result++);
    EXPECT_EQ((V{row.Values[0], row.Values[1], row.Values[2]}), r.After)
        << (r.Require ? "requirement " : "result ") << int(r.Kind) << " from " << r.Before[0] << ","
        << r.Before[1] << "," << r.Before[2];
  }
  // Owners gone are none, not the hero (0); a home building gone is 0.
  EXPECT_EQ(read->BuildingTexts[2].Name, "B4");
  EXPECT_EQ(+read->MapBuildings[1].Owner, -1);
  EXPECT_EQ(+read->MapBuildings[2].Owner, 2);
  EXPECT_EQ(+read->MapArmies[1].Owner, 2);
  EXPECT_EQ(+read->MapArmies[1].HomeBuilding, 0);
  EXPECT_EQ(+read->MapArmies[2].Owner, -1);
  EXPECT_EQ(+read->MapArmies[2].HomeBuilding, 2);
}

}  // namespace

// The map state: grid geometry, table capacities, copying, resetting, the unique numbers and the
// game's own state filled by the scenario reader.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/ScenarioReader.h"
#include "landscape/ScenarioWriter.h"
#include "tests/landscape/ScenarioTestSupport.h"
#include "tests/support/TestSupport.h"

// Offsets are measured in bytes from the start of each grid, so the test pins the memory layout as
// well as the index order. A change to a record's size or to the grid's width fails here.
TEST(MapTables, GridsAreFullSizeRowMajorByX) {
  auto state = std::make_unique<TMapState>();
  const auto* cells = reinterpret_cast<const uint8_t*>(state->MapCells.Data());
  // 35,875 is 1025 × 35: raising the first index by one skips a full column of 1025 cells of 35
  // bytes, so neighbours in the second index lie side by side.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&state->MapCells(1, 0)) - cells, 35'875);
  // Two columns and three cells in: 71,750 + 105 = 71,855 bytes.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&state->MapCells(2, 3)) - cells, 2 * 35'875 + 3 * 35);
  const auto* vertices = reinterpret_cast<const uint8_t*>(state->MapVertices.Data());
  // The same step for vertices is 1025 × 63 bytes.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&state->MapVertices(1, 0)) - vertices, 64'575);
  // Both indices run from 0 to 1024, so the last cell is element 1025 × 1025 - 1 = 1,050,624.
  EXPECT_EQ(&state->MapCells(1024, 1024), state->MapCells.Data() + 1025 * 1025 - 1);
  // The unary plus makes a promoted temporary, so the macro binds no reference to a field inside
  // the record and a byte-sized value prints as a number.
  EXPECT_EQ(+state->MapCells(1024, 1024).Height, 0);
  EXPECT_EQ(+state->MapVertices(512, 7).Passability, 0);
}

TEST(MapTables, ItemTablesHoldTheirCapacityFromIndexOne) {
  auto state = std::make_unique<TMapState>();
  // The sizes include slot 0, so 65536 slots leave tree numbers 1 to 65535, and 1501 slots leave
  // buildings 1 to 1500.
  EXPECT_EQ(state->MapTrees.size(), 65536u);
  EXPECT_EQ(state->MapBuildings.size(), 1501u);
  EXPECT_EQ(state->BuildingTexts.size(), 1501u);
  EXPECT_EQ(state->MapObjects.size(), 3001u);
  EXPECT_EQ(state->MapArmies.size(), 251u);
  EXPECT_EQ(state->ArmyTexts.size(), 251u);
  EXPECT_EQ(state->MapPoints.size(), 251u);
  EXPECT_EQ(state->PointTexts.size(), 251u);
  // The event list holds just its slot 0 while the count is zero.
  EXPECT_EQ(state->StoryEvents.size(), 1u);
  EXPECT_EQ(+state->StoryEventCount, 0);
}

TEST(MapTables, CopyCompareAndReset) {
  auto state = std::make_unique<TMapState>();
  // The writes touch a cell, a vertex, a tree, a wide text and a plain string, so the copy has to
  // carry both the tables and the strings.
  state->MapCells(3, 4).Carried4[2] = 9;
  state->MapVertices(5, 6).VertexKind = 2;
  state->MapTrees[1].X = 1.5f;
  state->MapTreeCount = 1;
  state->ScenarioTexts.Name = u"Пролог";
  state->ScenarioBaseName = "first";
  auto copy = std::make_unique<TMapState>(*state);
  EXPECT_TRUE(*copy == *state);
  copy->MapCells(3, 4).Carried34 = 1;  // a carried byte makes a difference too
  EXPECT_FALSE(*copy == *state);
  state->Reset();
  // Equality with a newly built state checks whatever the comparison covers in one step, not just
  // the fields set above.
  EXPECT_TRUE(*state == TMapState());
  EXPECT_EQ(+state->MapVertices(5, 6).VertexKind, 0);
}

TEST(MapTables, UniqueNumbersCountPerKindInTheHeader) {
  TMapStory header{};
  header.UIDCounters[Map_UIDArmy] = 16;
  // The counter holds the last number given: it is raised first and then returned, so 16 yields 17
  // and an untouched zero counter yields 1.
  EXPECT_EQ(Map_NextUID(header, Map_UIDArmy), 17);
  EXPECT_EQ(Map_NextUID(header, Map_UIDEvent), 1);
  EXPECT_EQ(Map_NextUID(header, Map_UIDNamedCharacter), 1);
  EXPECT_EQ(+header.UIDCounters[Map_UIDArmy], 17);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
  int32_t atEight;
  // The army counter must lie at byte 788 of the header. The copy through memcpy reads it there
  // without needing an aligned or typed pointer.
  std::memcpy(&atEight, bytes + 788, 4);
  EXPECT_EQ(atEight, 17);
}

TEST(MapTables, RecordsCompareByEveryByte) {
  TMapBuilding a{}, b{};
  EXPECT_TRUE(a == b);
  b.Carried406[1] = 1;
  EXPECT_FALSE(a == b);
  TStoryEventRows rowsA, rowsB;
  rowsA.Choices.resize(1);
  rowsB.Choices.resize(1);
  // Both sides have one choice, and the difference lies one level deeper, in its results, so
  // comparing the number of choices alone would not find it.
  rowsB.Choices[0].Results.resize(1);
  EXPECT_FALSE(rowsA == rowsB);
  rowsA.Choices[0].Results.resize(1);
  EXPECT_TRUE(rowsA == rowsB);
}

// The game reads its scenarios into its one map state: a read fills it, the next read replaces
// it whole, and a refused file leaves the loaded scenario as it was.
TEST(MapTables, TheGameReadsScenariosIntoItsOneMapState) {
  const TScopedCodePage codePage(CODEPAGE_CYRILLIC);  // the sample's texts are Russian
  TTestFolder folder("maptables");
  TScenarioWriteContext write;
  // A fixed clock keeps the written files independent of the time of the run.
  write.Now = [] { return int64_t{1}; };
  auto first = MakeSampleScenario();
  const std::string firstPath = NativeToEnginePath(folder.File("First.Zvl"));
  ASSERT_TRUE(Map_WriteScenario(*first, firstPath, write));
  auto second = MakeSampleScenario();
  // The second scenario must differ from the first, or a read that left the old map in place would
  // go unnoticed.
  second->MapTrees[1].Scale *= 2;
  // The other size code is what makes the second read count as a change of map size.
  second->MapInitRecord.SizeCode = first->MapInitRecord.SizeCode + 1;
  const std::string secondPath = NativeToEnginePath(folder.File("Second.Zvl"));
  ASSERT_TRUE(Map_WriteScenario(*second, secondPath, write));
  const std::string brokenPath = folder.File("Broken.Zvl");
  std::ofstream(brokenPath, std::ios::binary) << "GBDF and nothing more";

  // Rules and map are global objects shared with other tests, so both are filled here and emptied
  // again at the end.
  GameRules() = SampleRulesTables();
  TMapState& game = GameMap();
  game.Reset();
  Engine_ClearErrorText();
  ASSERT_TRUE(Map_ReadScenario(firstPath)) << Engine_ErrorText();
  // The read fills the existing object, so references taken before it stay valid.
  EXPECT_EQ(&GameMap(), &game);
  ExpectSameScenario(game, *first);
  // The base name is the file name in lower case without folder or extension: First.Zvl gives
  // "first".
  EXPECT_EQ(game.ScenarioBaseName, "first");
  EXPECT_TRUE(game.MapSizeChanged);  // nothing was loaded before

  ASSERT_TRUE(Map_ReadScenario(secondPath)) << Engine_ErrorText();
  ExpectSameScenario(game, *second);
  EXPECT_EQ(game.MapTrees[1].Scale, second->MapTrees[1].Scale);
  EXPECT_EQ(game.ScenarioBaseName, "second");
  EXPECT_TRUE(game.MapSizeChanged);

  EXPECT_FALSE(Map_ReadScenario(NativeToEnginePath(brokenPath)));
  EXPECT_NE(Engine_ErrorText().find("Broken.Zvl"), std::string::npos) << Engine_ErrorText();
  ExpectSameScenario(game, *second);
  EXPECT_EQ(game.ScenarioBaseName, "second");

  Engine_ClearErrorText();
  game.Reset();
  GameRules().Clear();
}

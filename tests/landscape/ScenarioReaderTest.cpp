// The scenario reader: a file laid out byte by byte, the fix-ups and defaults, and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/Tv6_System/ErrorText.h"
#include "landscape/ScenarioHeader.h"
#include "landscape/ScenarioReader.h"
#include "landscape/ScenarioWriter.h"
#include "tests/Tv6_System/Bzip2TestSupport.h"
#include "tests/landscape/ScenarioTestSupport.h"
#include "tests/support/AllocationMeter.h"
#include "tests/support/TestSupport.h"

namespace {

// These three copy a value to any byte offset. memcpy is used because the packed records place
// fields at unaligned offsets such as 1 and 9. The caller must leave room for the value's 2 or 4
// bytes after the offset.
void PutI16(std::vector<uint8_t>& bytes, size_t at, int16_t v) { std::memcpy(&bytes[at], &v, 2); }
void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
void PutF32(std::vector<uint8_t>& bytes, size_t at, float v) { std::memcpy(&bytes[at], &v, 4); }

class ScenarioReader : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so a reader opened on the returned
    // path finds the whole file.
    std::ofstream(folder_.File(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return NativeToEnginePath(folder_.File(name));
  }
  // The reader turns narrow texts into wide ones, so the Cyrillic names compared below depend on
  // this code page.
  TScopedCodePage codePage_{CODEPAGE_CYRILLIC};
  TTestFolder folder_{"scenario_reader"};
};

// Header, map settings and a 3 x 3 grid, every byte placed by offset.
TRawContainer HandLaidMinimal(int32_t side = 2) {
  TRawContainer file;
  std::vector<uint8_t> story(832, 0);
  story[1] = 4;
  story[20] = 1;  // class 1 offered, but its entry has no hero
  story[21] = 1;  // class 2 offered, its hero is unit type 5
  // The hero class entries start at byte 26 and take 114 bytes each; 23 bytes into the second
  // entry is the unit type of its first unit, so the value lands at byte 163.
  PutI16(story, 26 + 114 + 23, 5);
  story[811] = 1;
  story[831] = 0x3C;
  file.Add("MapStory", 832, 1, story);
  std::vector<uint8_t> init(408, 0);
  PutI32(init, 4, side);
  PutI32(init, 24, 35);
  PutF32(init, 384, 90.0f);
  init[407] = 0x5E;
  file.Add("MapInit", 408, 1, init);
  // A map of side n has (n + 1) * (n + 1) grid records: 9 for the default side of 2.
  const int32_t cells = (side + 1) * (side + 1);
  std::vector<uint8_t> grid(35 * static_cast<size_t>(cells), 0);
  if (side >= 2) {
    // Records run along z first, so [1][2] is record 1 * 3 + 2 = 5 and starts at byte 175. A map
    // of side 1 has no such cell, hence the guard.
    const size_t cell = 35 * (1 * (side + 1) + 2);  // [1][2]
    PutI16(grid, cell + 0, 250);
    grid[cell + 2] = 4;
    grid[cell + 3] = 17;
    grid[cell + 13] = 1;
    grid[cell + 15] = 100;
    PutI16(grid, cell + 31, -300);
    grid[cell + 33] = 7;
    grid[cell + 34] = 0x99;
  }
  PutI16(grid, 0, -50);  // [0][0]
  file.Add("MapLandscape", 35, cells, grid);
  return file;
}

TEST_F(ScenarioReader, HandLaidFileReadsIntoTheExpectedRecords) {
  TRawContainer file = HandLaidMinimal();
  // Two trees of an older format: 36 bytes each.
  std::vector<uint8_t> trees(72, 0);
  // Every byte of a record gets a distinct value, so the byte comparison below would notice any
  // shift. The positions are then overwritten, because a tree off the map makes the reader refuse
  // the file.
  for (size_t i = 0; i < 72; ++i) trees[i] = static_cast<uint8_t>(0x80 + i % 36);
  for (size_t t = 0; t < 2; ++t) {
    PutF32(trees, t * 36 + 1, 1.0f);
    PutF32(trees, t * 36 + 9, 2.0f);
  }
  file.Add("MapTree", 36, 2, trees);
  std::vector<uint8_t> buildings(2 * 408, 0);
  PutF32(buildings, 1, 1.2f);
  PutF32(buildings, 9, 0.6f);
  PutF32(buildings, 20, -0.5f);
  // Only the low byte of this number survives the reading: 260 - 256 = 4. The army's 0x1FF further
  // down becomes 0xFF in the same way.
  PutI32(buildings, 380, 260);
  buildings[36] = 7;
  PutI32(buildings, 376, 15);
  PutI16(buildings, 284, 601);  // above the 600 items: the shop is emptied
  // A valid item on its own, but the bad one beside it empties the whole shop.
  PutI16(buildings, 286, 3);
  PutF32(buildings, 408 + 1, 2.0f);
  PutF32(buildings, 408 + 20, 7.0f);
  buildings[408 + 343] = 1;  // garrison service without support
  // The second building's margins are set to 50 so that the test can tell a forced 100 from a
  // default that only replaces zero.
  for (size_t m : {338, 339, 340, 341, 404}) buildings[408 + m] = 50;
  file.Add("MapBuilding", 408, 2, buildings);
  std::vector<uint8_t> army(201, 0);
  PutF32(army, 0, 2.0f);
  PutI32(army, 188, 0x1FF);
  file.Add("MapArmy", 201, 1, army);
  std::vector<uint8_t> point(56, 0);
  PutF32(point, 0, 1.5f);
  PutF32(point, 8, 0.5f);
  file.Add("MapPoint", 56, 1, point);
  file.AddTexts("MapNames", {"Name", "Desc"});
  // Three texts for each building: the first is named Keep, the second has no name and so gets the
  // treatment of an unnamed building.
  file.AddTexts("MapBuildingText", {"Keep", "", "", "", "", ""});
  file.Add("MapStoryEventVar", 6, 1, {'a', 0, 'b', 0, 'c', 0});

  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, Write("Hand.Zvl", file.Bytes()), SampleRules())) << Engine_ErrorText();

  const TMapStory& header = state->ScenarioHeader;
  // The file offers this class, but the reader withdraws the offer because the class has no hero.
  EXPECT_EQ(+header.HeroClassOffered[0], 0);
  EXPECT_EQ(+header.HeroClassOffered[1], 1);
  EXPECT_EQ(+header.HeroClasses[1].Units[0].UnitType, 5);
  EXPECT_EQ(+header.Carried831, 0x3C);
  // Defaults of fields an older file leaves zero.
  EXPECT_EQ(+header.HeroExperienceFactor, 100);
  EXPECT_EQ(+header.ArmyAutoExperience, 100);
  EXPECT_EQ(+header.GarrisonAutoExperience, 100);
  EXPECT_EQ(+header.GarrisonHeroAutoExperience, 100);
  EXPECT_EQ(+header.HeroEndLevel, 24);
  EXPECT_EQ(+header.UnitEndLevel, 24);
  EXPECT_EQ(+header.MaxUnitSupport, 12);
  EXPECT_EQ(+header.HeroGold, 10000);
  EXPECT_EQ(state->ScenarioTexts.Name, u"Name");
  EXPECT_EQ(state->ScenarioTexts.Description, u"Desc");

  EXPECT_EQ(state->MapSide(), 2);
  EXPECT_EQ(+state->MapInitRecord.CliffAngle, 35);
  EXPECT_EQ(+state->MapInitRecord.Carried396[11], 0x5E);
  for (float level : state->MapInitRecord.TerrainLevels) EXPECT_EQ(level, 30.0f);
  const TMapCell& cell = state->MapCells(1, 2);
  EXPECT_EQ(+cell.Height, 250);
  EXPECT_EQ(+cell.Kind, 4);
  EXPECT_EQ(+cell.Slope, 17);
  EXPECT_EQ(+cell.ObjectHeight, 1);
  EXPECT_EQ(+cell.TextureWeights[0], 100);
  EXPECT_EQ(+cell.WaterHeight, -300);
  EXPECT_EQ(+cell.LightFactor, 7);
  EXPECT_EQ(+cell.Carried34, 0x99);
  EXPECT_EQ(+state->MapCells(2, 1).Height, 0);
  // Heights are stored in hundredths: the lowest cell has -50, that is -0.5, less a margin of 0.5.
  // The water height of -300 at [1][2] does not pull the limit down.
  EXPECT_FLOAT_EQ(+state->MapLowestHeight, -0.5f - 0.5f);
  // The highest point is the cell's 2.5 plus the object height of 1 standing on it, plus the same
  // margin of 0.5.
  EXPECT_FLOAT_EQ(+state->MapHighestHeight, 1.0f + 2.5f + 0.5f);

  // Older trees fill bytes 0..35 of each slot; 36..39 keep the fresh slot's zeros.
  ASSERT_EQ(state->MapTreeCount, 2);
  for (int t = 1; t <= 2; ++t) {
    const auto* slot = reinterpret_cast<const uint8_t*>(&state->MapTrees[t]);
    // The records are compared as raw bytes, so even those without a checked field must arrive
    // unchanged.
    EXPECT_EQ(std::memcmp(slot, &trees[(t - 1) * 36], 36), 0);
    EXPECT_EQ(+state->MapTrees[t].Block, 0);
  }

  ASSERT_EQ(state->MapBuildingCount, 2);
  const TMapBuilding& keep = state->MapBuildings[1];
  // Angles are brought into one turn and cut to whole degrees. -0.5 rad plus a turn is about
  // 331.35 degrees, giving 331; 7.0 rad less a turn is about 41.07 degrees, giving 41.
  EXPECT_FLOAT_EQ(+keep.Angle, static_cast<float>(331 * std::numbers::pi / 180));
  EXPECT_FLOAT_EQ(+state->MapBuildings[2].Angle, static_cast<float>(41 * std::numbers::pi / 180));
  EXPECT_EQ(+keep.CoatByte, 4);
  EXPECT_EQ(+keep.CellX, 1);
  EXPECT_EQ(+keep.CellZ, 1);
  EXPECT_EQ(+keep.ControlDistance, 0);  // type 7 has none
  EXPECT_EQ(+keep.ShopItems[0], 0);
  EXPECT_EQ(+keep.ShopItems[1], 0);
  EXPECT_EQ(+keep.Percentage, 100);
  EXPECT_EQ(+keep.PriceMargins[2], 100);
  const TMapBuilding& unnamed = state->MapBuildings[2];
  EXPECT_EQ(+unnamed.BuildingType, 0);  // it has the garrison service
  EXPECT_EQ(+unnamed.GarrisonSupport, 6);
  for (uint8_t margin : unnamed.PriceMargins) EXPECT_EQ(margin, 100);
  EXPECT_EQ(+unnamed.HorseMargin, 100);
  // A building without a name loses its owner and group, while the named one keeps the owner 0
  // from the file.
  EXPECT_EQ(+unnamed.Owner, -1);
  EXPECT_EQ(+unnamed.Group, -1);
  EXPECT_EQ(+keep.Owner, 0);

  const TMapArmy& army1 = state->MapArmies[1];
  EXPECT_EQ(+army1.Avatar, 8);
  EXPECT_EQ(+army1.Speed, 100);
  EXPECT_EQ(+army1.CoatByte, 0xFF);
  EXPECT_EQ(+army1.ExperienceModifier, 100);
  // Position 1.5 gives cell 2 and 0.5 gives cell 0: halves are rounded to the even number.
  EXPECT_EQ(+state->MapPoints[1].CellX, 2);
  EXPECT_EQ(+state->MapPoints[1].CellZ, 0);

  EXPECT_EQ(+state->EventVariableCount, 3);
  // The variables are numbered from 1, so an empty name fills place 0.
  EXPECT_EQ(state->EventVariableNames, (std::vector<std::u16string>{u"", u"a", u"b", u"c"}));
}

// The turn is added just once, so an angle below minus one turn stays negative. Repeating the
// addition until the angle is positive would change the stored value.
TEST_F(ScenarioReader, AnglesBelowMinusTwoPiKeepTheirSign) {
  TRawContainer file = HandLaidMinimal();
  TMapBuilding building{};
  building.Angle = -7.0f;  // + 2 pi once = -0.717 rad = -41 degrees
  file.AddRecords("MapBuilding", std::vector<TMapBuilding>{building});
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, Write("Angle.Zvl", file.Bytes()), SampleRules()));
  EXPECT_FLOAT_EQ(+state->MapBuildings[1].Angle, static_cast<float>(-41 * std::numbers::pi / 180));
}

TEST_F(ScenarioReader, CalculationRequirementsShareGroupsByTheirValue) {
  TRawContainer file = HandLaidMinimal();
  // Nine armies, so that the values 7 and 9 used in the requirements name armies that exist;
  // otherwise the reader would refuse the file.
  file.AddRecords("MapArmy", std::vector<TMapArmy>(9, TMapArmy{}));
  TStoryEventStart event{};
  event.ChoiceMode = 1;
  event.RequireCount = 5;
  event.ChoiceCount = 1;
  file.AddRecords("MapStoryEvent", std::vector<TStoryEventStart>{event});
  file.AddRecords("MapStoryRequire", std::vector<TStoryRequire>{
                                         TStoryRequire{8, {}, 0, {}, {7, 0, 0}},
                                         TStoryRequire{1, {}, 0, {}, {0, 0, 0}},
                                         TStoryRequire{8, {}, 2, {}, {7, 0, 0}},
                                         TStoryRequire{8, {}, 1, {}, {9, 0, 0}},
                                         TStoryRequire{8, {}, 4, {}, {9, 0, 0}},
                                     });
  file.AddRecords("MapStorySelect", std::vector<TSelect>{TSelect{0, 0, {}, 3, 0, 0}});
  file.AddRecords("MapStoryResult",
                  std::vector<TStoryResult>{TStoryResult{2, {}, 0, {}, {}}, TStoryResult{3, {}, 0, {}, {}},
                                            TStoryResult{3, {0, 0, 2}, 0, {}, {}}});
  file.AddTexts("MapStoryEventText", {"Title", "", "Go"});
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, Write("Calk.Zvl", file.Bytes()), SampleRules())) << Engine_ErrorText();
  ASSERT_EQ(state->StoryEventCount, 1);
  EXPECT_EQ(+state->StoryEventCalk[1].GroupCount, 2);
  // Rows of kind 8 with the same first value share a group, numbered in order of first appearance:
  // 7 is group 1, 9 is group 2. The second row is of another kind and gets 0. The last row also
  // has value 9, but its third field is 4, which keeps it out of the groups.
  EXPECT_EQ(state->StoryEventCalk[1].Index, (std::vector<int32_t>{1, 0, 1, 2, 0}));
  const auto& results = state->StoryEventRows[1].Choices[0].Results;
  // An unset third parameter becomes 1 in both results, but only the result of kind 3 also gets a
  // new SubKind. The third result, also of kind 3, had its parameter set and so keeps its SubKind
  // of 0.
  EXPECT_EQ(+results[0].Params[2], 1);
  EXPECT_EQ(+results[0].SubKind, 0);
  EXPECT_EQ(+results[1].Params[2], 1);
  EXPECT_EQ(+results[1].SubKind, 3);
  EXPECT_EQ(+results[2].Params[2], 2);  // set: left alone
  EXPECT_EQ(+results[2].SubKind, 0);
  EXPECT_EQ(+state->StoryEvents[1].HasText, 1);  // the caption counts
  EXPECT_EQ(state->StoryEventTexts[1].Captions, std::vector<std::u16string>{u"Go"});
}

TEST_F(ScenarioReader, NarrowTextsServeWhenTheWideNameIsEmpty) {
  TRawContainer file = HandLaidMinimal();
  // The description falls back to the narrow text together with the name. The Cyrillic name shows
  // that the conversion goes through the code page set by the fixture.
  file.AddTexts("MapNames", {Cp1251(u"Узкое"), "Narrow description"});
  file.Add("MapNamesWide", 8, 1, {0, 0, 0, 0, 2, 0, 0, 0});
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, Write("Narrow.Zvl", file.Bytes()), SampleRules()));
  EXPECT_EQ(state->ScenarioTexts.Name, u"Узкое");
  EXPECT_EQ(state->ScenarioTexts.Description, u"Narrow description");
}

TEST_F(ScenarioReader, RecordsStoredWithSizeZeroKeepTheirDefaults) {
  TRawContainer file = HandLaidMinimal();
  // The block declares two trees but carries no bytes. The count is accepted, being small, and
  // both trees are left as fresh records.
  file.Add("MapTree", 0, 2, {});
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, Write("ZeroSize.Zvl", file.Bytes()), SampleRules()))
      << Engine_ErrorText();
  ASSERT_EQ(state->MapTreeCount, 2);
  EXPECT_EQ(+state->MapTrees[1].Kind, 0);
}

TEST_F(ScenarioReader, OlderCellsLeaveZerosBehindTheirBytes) {
  TRawContainer file = HandLaidMinimal(1);
  // The container does not replace an entry of the same name, so the 35-byte landscape has to go
  // before the 30-byte one is added.
  file.Remove("MapLandscape");
  file.Add("MapLandscape", 30, 4, std::vector<uint8_t>(120, 0xAB));
  auto state = std::make_unique<TMapState>();
  // This cell lies outside the new map of side 1. It must still be cleared, so a reader that only
  // overwrote the cells it reads would fail here.
  state->MapCells(5, 5).Height = 77;  // what a previous scenario left
  ASSERT_TRUE(Map_ReadScenario(*state, Write("OldCells.Zvl", file.Bytes()), SampleRules()));
  const auto* cell = reinterpret_cast<const uint8_t*>(&state->MapCells(1, 1));
  EXPECT_EQ(cell[29], 0xAB);
  EXPECT_EQ(cell[30], 0);
  EXPECT_EQ(cell[34], 0);
  EXPECT_EQ(+state->MapCells(5, 5).Height, 0);
}

TEST_F(ScenarioReader, NamedCharactersStayWhenTheNextScenarioHasNone) {
  auto sample = MakeSampleScenario();
  TScenarioWriteContext write;
  // A fixed clock makes the written file the same on every run.
  write.Now = [] { return int64_t{1}; };
  ASSERT_TRUE(Map_WriteScenario(*sample, NativeToEnginePath(folder_.File("Story.Zvl")), write));
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, NativeToEnginePath(folder_.File("Story.Zvl")), SampleRules()));
  ASSERT_TRUE(Map_ReadScenario(*state, Write("Plain.Zvl", HandLaidMinimal().Bytes()), SampleRules()));
  // The named characters are the exception: the second scenario has none and those of the first
  // stay, while the armies are replaced and their count drops to 0.
  EXPECT_EQ(+state->NamedCharacterCount, 2);
  EXPECT_EQ(state->NamedCharacters[1].Name, u"Ярослав");
  EXPECT_EQ(+state->MapArmyCount, 0);
  EXPECT_TRUE(state->ScenarioFileChanged);
  EXPECT_FALSE(state->MapSizeChanged);  // size code 0 both times
}

TEST_F(ScenarioReader, EditorGivesNumbersAndAvatarsAndLogsEachStep) {
  TRawContainer file = HandLaidMinimal();
  TMapArmy army{};
  army.ArmyType = 3;
  file.AddRecords("MapArmy", std::vector<TMapArmy>{army, army});
  TMapPoint point{};
  file.AddRecords("MapPoint", std::vector<TMapPoint>{point});
  TScenarioReadContext context = SampleRules();
  // The records have no UID of their own. In the editor the reader numbers them from 1 in file
  // order and leaves the counter at the last number given, here 2 for two armies.
  context.Editor = true;
  std::vector<std::string> log;
  context.Log = [&](std::string_view line, uint8_t) { log.emplace_back(line); };
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, Write("Editor.Zvl", file.Bytes()), context));
  EXPECT_EQ(+state->MapArmies[1].UID, 1);
  EXPECT_EQ(+state->MapArmies[2].UID, 2);
  EXPECT_EQ(+state->MapArmies[1].Avatar, 17);
  EXPECT_EQ(+state->MapPoints[1].UID, 1);
  EXPECT_EQ(+state->ScenarioHeader.UIDCounters[Map_UIDArmy], 2);
  // The number of log lines is part of the check, so adding or removing a reading step means
  // changing it, and the two positions below as well.
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[5], "Чтение армий MaxArmyOnMap=[2]");
  EXPECT_EQ(log[9], "Чтение текстовых описаний");
}

// ---- Hostile files: refused with one error line, the loaded scenario untouched ----

struct THostileCase {
  const char* Name;
  // Gets the minimal hand-laid file and may alter it or replace it altogether, for instance with
  // HostileBase.
  std::function<void(TRawContainer&)> Change;
};

// A small valid scenario: 2 buildings, 9 armies, 1 point, 1 event with one choice and one result.
TRawContainer HostileBase(
    const std::function<void(std::vector<TMapArmy>&, std::vector<TMapBuilding>&, TStoryEventStart&,
                             std::vector<TStoryResult>&)>& edit = {}) {
  // The counts agree with each other and every reference names something that exists, some of them
  // the last valid number, such as army 9 of 9. One changed value is then enough to make the file
  // bad, and the refusal can be put down to that value.
  TRawContainer file = HandLaidMinimal();
  std::vector<TMapArmy> armies(9, TMapArmy{});
  std::vector<TMapBuilding> buildings(2, TMapBuilding{});
  TStoryEventStart event{};
  event.ChoiceMode = 1;
  event.ChoiceCount = 1;
  event.RequireCount = 1;
  std::vector<TStoryResult> results{TStoryResult{11, {}, 0, {}, {1, 0, 0}}};
  // The edit has to run before the records are added, because AddRecords copies their bytes.
  if (edit) edit(armies, buildings, event, results);
  file.AddRecords("MapArmy", armies);
  file.AddRecords("MapBuilding", buildings);
  file.AddRecords("MapPoint", std::vector<TMapPoint>(1, TMapPoint{}));
  file.AddRecords("MapStoryEvent", std::vector<TStoryEventStart>{event});
  file.AddRecords("MapStoryRequire", std::vector<TStoryRequire>{TStoryRequire{3, {}, 0, {}, {9, 0, 0}}});
  // The result count follows the list, so an edit that adds or removes results does not by
  // accident create a second error.
  file.AddRecords("MapStorySelect",
                  std::vector<TSelect>{TSelect{0, 0, {}, static_cast<int32_t>(results.size()), 0, 0}});
  file.AddRecords("MapStoryResult", results);
  file.AddTexts("MapStoryEventText", {"T", "X", "C"});
  return file;
}

TEST_F(ScenarioReader, HostileFilesAreRefusedAndLeaveTheLoadedScenario) {
  using TArmies = std::vector<TMapArmy>;
  using TBuildings = std::vector<TMapBuilding>;
  using TResults = std::vector<TStoryResult>;
  // Turns an edit of the base records into a change of the whole container; the file passed in is
  // discarded.
  auto base = [](auto edit) {
    return [edit](TRawContainer& file) {
      file =
          HostileBase([&](TArmies& a, TBuildings& b, TStoryEventStart& e, TResults& r) { edit(a, b, e, r); });
    };
  };
  // Swaps a block for one of zero bytes. The byte count is separate from size times count, so a
  // case can declare more than it stores. Removing a block that is not there does nothing.
  auto replace = [](const char* name, int32_t size, int32_t count, size_t bytes) {
    return [=](TRawContainer& file) {
      file.Remove(name);
      file.Add(name, size, count, std::vector<uint8_t>(bytes, 0));
    };
  };
  // A size code of 0 leaves the hand-laid header in place, so those cases change the side alone.
  auto init = [](int32_t side, uint8_t storySizeCode) {
    return [=](TRawContainer& file) {
      file.Remove("MapInit");
      TMapInit record{};
      record.MapSide = side;
      file.AddRecords("MapInit", std::vector<TMapInit>{record});
      if (storySizeCode) {
        file.Remove("MapStory");
        TMapStory story{};
        story.SizeCode = storySizeCode;
        file.AddRecords("MapStory", std::vector<TMapStory>{story});
      }
    };
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();
  // Records of 0 bytes carry nothing: such a block must not make room for the count it claims.
  auto emptyRows = [](const char* block, std::function<void(TStoryEventStart&, TSelect&)> edit) {
    // The edit raises the count in the event or the choice to match the block's own claim of 2^31
    // - 1. The numbers then agree, and a plain check of one count against the other would let the
    // file through to a huge allocation.
    return [=](TRawContainer& f) {
      TSelect select{0, 0, {}, 1, 0, 0};
      f = HostileBase([&](TArmies&, TBuildings&, TStoryEventStart& e, TResults&) { edit(e, select); });
      f.Remove("MapStorySelect");
      f.AddRecords("MapStorySelect", std::vector<TSelect>{select});
      f.Remove(block);
      f.Add(block, 0, kMaxCount, {});
    };
  };
  // Most limits are tested one step past the last accepted value, such as side 1025 against 1024
  // or 1501 buildings against 1500, so a comparison that is off by one shows up here.
  const THostileCase cases[] = {
      {"side above 1024", init(1025, 0)},
      {"negative side", init(-1, 0)},
      {"size code 4 with its side 1280", init(1280, 4)},
      {"no terrain", [](TRawContainer& f) { f.Remove("MapLandscape"); }},
      {"terrain truncated", replace("MapLandscape", 35, 8, 35 * 8)},
      {"terrain cells larger than 35 bytes", replace("MapLandscape", 36, 9, 36 * 9)},
      {"header larger than 832 bytes", replace("MapStory", 833, 1, 833)},
      {"header missing its record", replace("MapStory", 832, 0, 0)},
      {"trees past 65535", replace("MapTree", 1, 65536, 65536)},
      {"tree records larger than 40 bytes", replace("MapTree", 44, 1, 44)},
      {"buildings past 1500", replace("MapBuilding", 1, 1501, 1501)},
      {"objects past 3000", replace("MapObject", 1, 3001, 3001)},
      {"armies past 250", replace("MapArmy", 1, 251, 251)},
      {"points past 250", replace("MapPoint", 1, 251, 251)},
      {"named characters past 255", replace("MapNpcPeople", 1, 256, 256)},
      {"named character records larger than a unit", replace("MapNpcPeople", 1713, 1, 1713)},
      {"sound records larger than 9 bytes", replace("MapSounds", 10, 1, 10)},
      {"300,000,000 sounds of 0 bytes", replace("MapSounds", 0, 300'000'000, 0)},
      {"2^31-1 requirements of 0 bytes",
       emptyRows("MapStoryRequire", [=](TStoryEventStart& e, TSelect&) { e.RequireCount = kMaxCount; })},
      {"2^31-1 choices of 0 bytes",
       emptyRows("MapStorySelect", [=](TStoryEventStart& e, TSelect&) { e.ChoiceCount = kMaxCount; })},
      {"2^31-1 results of 0 bytes",
       emptyRows("MapStoryResult", [=](TStoryEventStart&, TSelect& s) { s.ResultCount = kMaxCount; })},
      {"2^31-1 requirements",
       base([=](TArmies&, TBuildings&, TStoryEventStart& e, TResults&) { e.RequireCount = kMaxCount; })},
      {"events of 0 bytes", replace("MapStoryEvent", 0, 10, 0)},
      {"picture without its element", replace("MapStoryImage", 16, 0, 0)},
      {"group table truncated",
       [](TRawContainer& f) {
         f.Remove("MapStory");
         TMapStory story{};
         story.GroupCount = 1;
         f.AddRecords("MapStory", std::vector<TMapStory>{story});
         f.Add("MapGroup", 8, 1, std::vector<uint8_t>(8, 0));
       }},
      {"tree off the map",
       [](TRawContainer& f) {
         TMapTree tree{};
         // The map has side 2, so its last vertex is 2, and 2.6 is nearest to 3.
         tree.X = 2.6f;
         f.AddRecords("MapTree", std::vector<TMapTree>{tree});
       }},
      {"tree at NaN",
       [nan](TRawContainer& f) {
         TMapTree tree{};
         // A NaN compares false with everything, so a range check that only asks whether the value
         // is too small or too large would let it pass.
         tree.Z = nan;
         f.AddRecords("MapTree", std::vector<TMapTree>{tree});
       }},
      {"object off the map",
       [](TRawContainer& f) {
         TMapObject object{};
         object.Z = 1e9f;
         f.AddRecords("MapObject", std::vector<TMapObject>{object});
       }},
      {"army before the map's edge", base([](TArmies& a, TBuildings&, TStoryEventStart&, TResults&) { a[4].X = -0.6f; })},
      {"building off the map", base([](TArmies&, TBuildings& b, TStoryEventStart&, TResults&) { b[1].Z = 3.0f; })},
      {"building angle NaN", base([nan](TArmies&, TBuildings& b, TStoryEventStart&, TResults&) { b[0].Angle = nan; })},
      {"army with 5 patrol points",
       base([](TArmies& a, TBuildings&, TStoryEventStart&, TResults&) { a[0].PatrolCount = 5; })},
      {"requirements past their block",
       base([](TArmies&, TBuildings&, TStoryEventStart& e, TResults&) { e.RequireCount = 2; })},
      {"negative choice count", base([](TArmies&, TBuildings&, TStoryEventStart& e, TResults&) { e.ChoiceCount = -1; })},
      {"choices past their block",
       base([](TArmies&, TBuildings&, TStoryEventStart& e, TResults&) { e.ChoiceCount = 2; })},
      {"no question and no choice",
       base([](TArmies&, TBuildings&, TStoryEventStart& e, TResults&) {
         // An event with neither a question nor a choice is refused. The case after this one
         // repeats it with an unknown mode, which must not count as a question.
         e.ChoiceMode = 0;
         e.ChoiceCount = 0;
       })},
      {"choice mode 9 and no choice",
       base([](TArmies&, TBuildings&, TStoryEventStart& e, TResults&) {
         e.ChoiceMode = 9;
         e.ChoiceCount = 0;
       })},
      {"events without texts", [](TRawContainer& f) {
         f = HostileBase();
         f.Remove("MapStoryEventText");
       }},
      {"requirement names army 10 of 9",
       [](TRawContainer& f) {
         f = HostileBase();
         f.Remove("MapStoryRequire");
         f.AddRecords("MapStoryRequire", std::vector<TStoryRequire>{TStoryRequire{4, {}, 0, {}, {10, 0, 0}}});
       }},
      {"requirement names event 2 of 1",
       [](TRawContainer& f) {
         f = HostileBase();
         f.Remove("MapStoryRequire");
         // This kind names an event by a negative number, so -2 means event 2 where there is only
         // event 1.
         f.AddRecords("MapStoryRequire", std::vector<TStoryRequire>{TStoryRequire{0, {}, 0, {}, {-2, 0, 0}}});
       }},
      {"requirement names building 3 of 2",
       [](TRawContainer& f) {
         f = HostileBase();
         f.Remove("MapStoryRequire");
         // The army in the first value exists, so it must be the building in the second value that
         // causes the refusal.
         f.AddRecords("MapStoryRequire", std::vector<TStoryRequire>{TStoryRequire{8, {0}, 0, {}, {1, 3, 0}}});
       }},
      {"requirement names variable 1 of none",
       [](TRawContainer& f) {
         f = HostileBase();
         f.Remove("MapStoryRequire");
         f.AddRecords("MapStoryRequire", std::vector<TStoryRequire>{TStoryRequire{1, {}, 0, {}, {1, 0, 0}}});
       }},
      {"result names point 2 of 1",
       base([](TArmies&, TBuildings&, TStoryEventStart&, TResults& r) { r[0].Values[0] = 2; })},
      {"result names the garrison of building 3 of 2",
       base([](TArmies&, TBuildings&, TStoryEventStart&, TResults& r) {
         // A negative second value names a building's garrison instead of an army. Its size has to
         // be checked as well as that of a positive one, since -3 would pass a test for an upper
         // limit alone.
         r[0] = TStoryResult{3, {}, 0, {}, {5, -3, 0}};
       })},
      {"result moves army 1 to army 12",
       base([](TArmies&, TBuildings&, TStoryEventStart&, TResults& r) {
         r[0] = TStoryResult{4, {2, 0, 3}, 0, {}, {1, 12, 0}};
       })},
      {"army of a unit type the rules lack",
       base([](TArmies& a, TBuildings&, TStoryEventStart&, TResults&) { a[1].Units[3].UnitType = 101; })},
      {"garrison of a unit type past the unit table",
       base([](TArmies&, TBuildings& b, TStoryEventStart&, TResults&) { b[0].Garrison[2].UnitType = 999; })},
      {"hire of a unit type before the named characters' table",
       base([](TArmies&, TBuildings& b, TStoryEventStart&, TResults&) { b[0].Hire[1].UnitType = -256; })},
      {"hire of a code past the unit pools",
       base([](TArmies&, TBuildings& b, TStoryEventStart&, TResults&) {
         // The pool codes start at UnitPoolCodeBase and there are UnitTypePoolCount of them, so
         // this is the first code past the end. The last valid one is accepted further down.
         b[0].Hire[1].UnitType = int16_t(UnitPoolCodeBase + UnitTypePoolCount);
       })},
      {"named character of a unit type the rules lack",
       [](TRawContainer& f) {
         TUnit unit{};
         unit.TypeIndex = 500;
         std::vector<uint8_t> bytes(624);
         std::memcpy(bytes.data(), &unit, 624);
         f.Add("MapNpcPeople", 624, 1, bytes);
       }},
  };

  auto sample = MakeSampleScenario();
  const std::string good = NativeToEnginePath(folder_.File("Good.Zvl"));
  TScenarioWriteContext write;
  write.Now = [] { return int64_t{1}; };
  ASSERT_TRUE(Map_WriteScenario(*sample, good, write));
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, good, SampleRules()));
  // A full copy to compare with after each case. The same loaded state is used for all of them, so
  // damage done by one refused file would show at once.
  const auto before = std::make_unique<TMapState>(*state);

  // The base itself is accepted, and so is a hire slot drawing from the last unit pool.
  for (const int32_t hire : {0, UnitPoolCodeBase + UnitTypePoolCount - 1}) {
    SCOPED_TRACE(hire);
    auto probe = std::make_unique<TMapState>();
    const TRawContainer base = HostileBase(
        [&](TArmies&, TBuildings& b, TStoryEventStart&, TResults&) { b[0].Hire[1].UnitType = int16_t(hire); });
    ASSERT_TRUE(Map_ReadScenario(*probe, Write("Base.Zvl", base.Bytes()), SampleRules())) << Engine_ErrorText();
  }
  for (const THostileCase& hostile : cases) {
    SCOPED_TRACE(hostile.Name);
    TRawContainer file = HandLaidMinimal();
    hostile.Change(file);
    const std::string path = Write("Hostile.Zvl", file.Bytes());
    // The error text collects lines, so without clearing it the check for a single line would also
    // see the errors of earlier cases.
    Engine_ClearErrorText();
    {
      // No file here is worth more than a few MB of tables beside the fresh set.
      TMeterLimit limit(size_t{64} << 20);
      EXPECT_FALSE(Map_ReadScenario(*state, path, SampleRules()));
    }
    const std::string errors = Engine_ErrorText();
    // An error line begins with the two characters LF and CR, so the message itself starts at
    // position 2. The next check searches from position 1 to skip this first LF; another one would
    // mean a second line.
    EXPECT_EQ(errors.find("Map_ReadScenario(" + path + ") -> "), 2u) << errors;
    EXPECT_EQ(errors.find("\n", 1), std::string::npos) << "more than one line: " << errors;
    EXPECT_TRUE(*state == *before);
  }
  Engine_ClearErrorText();
}

// The side guards the grid; the size code is only remembered, whatever its value.
TEST_F(ScenarioReader, AnySizeCodeReadsWhenItsSideFitsTheGrid) {
  for (const uint8_t code : {uint8_t(3), uint8_t(4), uint8_t(5), uint8_t(255)}) {
    SCOPED_TRACE(int(code));
    TRawContainer file = HandLaidMinimal(3);
    // The header is replaced by an otherwise empty one, so that the size code is the only thing
    // that varies, while the side of 3 stays in the map settings.
    file.Remove("MapStory");
    TMapStory story{};
    story.SizeCode = code;
    file.AddRecords("MapStory", std::vector<TMapStory>{story});
    auto state = std::make_unique<TMapState>();
    Engine_ClearErrorText();
    ASSERT_TRUE(Map_ReadScenario(*state, Write("Code.Zvl", file.Bytes()), SampleRules()))
        << Engine_ErrorText();
    EXPECT_EQ(state->ScenarioHeader.SizeCode, code);
    EXPECT_EQ(state->MapSide(), 3);
  }
}

TEST_F(ScenarioReader, RunningOutOfMemoryAnywhereLeavesTheLoadedScenario) {
  auto sample = MakeSampleScenario();
  const std::string good = NativeToEnginePath(folder_.File("Good.Zvl"));
  TScenarioWriteContext write;
  write.Now = [] { return int64_t{1}; };
  ASSERT_TRUE(Map_WriteScenario(*sample, good, write));
  auto whole = std::make_unique<TMapState>();
  // Read without a limit, this is the result a successful read under a limit must equal.
  ASSERT_TRUE(Map_ReadScenario(*whole, good, SampleRules()));
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, Write("Plain.Zvl", HandLaidMinimal().Bytes()), SampleRules()));
  // The state starts with another scenario loaded, so a half-finished read would differ from this
  // copy.
  const auto before = std::make_unique<TMapState>(*state);
  // Every limit either refuses the file with one line and the old tables, or reads all of it
  // (from 1 KB up: the error line itself needs a few bytes).
  bool refused = false, read = false;
  // The limit doubles from 1 KB, so memory runs out at different points of the reading, until a
  // limit is large enough for the whole file; that success ends the loop.
  for (size_t limit = 1024; limit <= size_t{8} << 20 && !read; limit *= 2) {
    SCOPED_TRACE(limit);
    Engine_ClearErrorText();
    // Declared outside the block so that the limit is lifted before the comparisons and messages
    // need memory themselves.
    bool ok;
    {
      TMeterLimit meter(limit);
      ok = Map_ReadScenario(*state, good, SampleRules());
    }
    if (ok) {
      read = true;
      // This flag compares the file with the one loaded before. The two states had different
      // histories, so it is set equal before the rest is compared.
      whole->ScenarioFileChanged = state->ScenarioFileChanged;
      EXPECT_TRUE(*state == *whole);
      continue;
    }
    refused = true;
    EXPECT_EQ("\n\rMap_ReadScenario(" + good + ") -> OUT OF MEMORY!", Engine_ErrorText());
    EXPECT_TRUE(*state == *before);
  }
  // Both outcomes must have occurred. If the smallest limit were already enough, or the largest
  // too small, the loop would prove only half of what it is meant to.
  EXPECT_TRUE(refused);
  EXPECT_TRUE(read);
  Engine_ClearErrorText();
}

TEST_F(ScenarioReader, APictureIsSizedOnlyForWhatItsDataCanHold) {
  // 250,000,000 bytes declared over a stream of a few bytes: refused before any room is made.
  auto state = std::make_unique<TMapState>();
  const std::string path = Write("Picture.Zvl", [] {
    TRawContainer file;
    file.Add("MapStoryImage", 250'000'000, 1, {1, 2, 3});
    // The stored chunk is a valid compressed stream of three bytes, so the declared size is the
    // only thing wrong with the entry.
    return file.Bytes(9, [](const std::vector<uint8_t>& data) { return Bzip(data, 9); });
  }());
  Engine_ClearErrorText();
  size_t peak;
  {
    TMeterScope meter;
    TMeterLimit limit(size_t{64} << 20);
    EXPECT_FALSE(Map_ReadScenario(*state, path, SampleRules()));
    // The peak has to be taken while the meter still exists. It shows that the declared
    // 250,000,000 bytes were not even asked for, which a refusal by the limit alone would not
    // tell.
    peak = meter.PeakAbove();
  }
  EXPECT_LT(peak, size_t{16} << 20);
  // The whole error text is compared, so the loader's own line must stand alone, without a second
  // one from Map_ReadScenario.
  EXPECT_EQ("\n\rTDatFile.Load(" + path + ", MapStoryImage) -> DATA SHORTER THAN DECLARED!",
            Engine_ErrorText());
  EXPECT_TRUE(state->ScenarioImage.empty());
  // A picture that is all there is read whole.
  const std::vector<uint8_t> picture(100'000, 7);
  Engine_ClearErrorText();
  TRawContainer file = HandLaidMinimal();
  // The same block with a declared size that its data really has, stored uncompressed, so the
  // refusal above does not come from the size check being too strict.
  file.Add("MapStoryImage", 100'000, 1, picture);
  ASSERT_TRUE(Map_ReadScenario(*state, Write("Whole.Zvl", file.Bytes()), SampleRules()))
      << Engine_ErrorText();
  EXPECT_EQ(state->ScenarioImage, picture);
  Engine_ClearErrorText();
}

TEST_F(ScenarioReader, ManyCalculationRequirementsAreGroupedInOnePass) {
  // 400,000 requirement rows of distinct values in one event: grouping by a scan of the earlier
  // rows would take minutes. The values name armies the scenario lacks, so the file is refused
  // once the rows are grouped.
  constexpr int32_t kRows = 400'000;
  TRawContainer file = HostileBase();
  file.Remove("MapStoryEvent");
  file.Remove("MapStoryRequire");
  TStoryEventStart event{};
  event.ChoiceMode = 1;
  event.ChoiceCount = 1;
  event.RequireCount = kRows;
  file.AddRecords("MapStoryEvent", std::vector<TStoryEventStart>{event});
  std::vector<TStoryRequire> rows(kRows, TStoryRequire{8, {}, 0, {}, {0, 0, 0}});
  // All values differ, which is the worst case for a search through the earlier rows: about
  // 400,000 * 400,000 / 2 = 80 billion comparisons.
  for (int32_t r = 0; r < kRows; ++r) rows[r].Values[0] = r;
  file.AddRecords("MapStoryRequire", rows);
  auto state = std::make_unique<TMapState>();
  const std::string path = Write("Rows.Zvl", file.Bytes());
  Engine_ClearErrorText();
  EXPECT_FALSE(Map_ReadScenario(*state, path, SampleRules()));
  // Getting this message, and not one about the row count, shows that the rows were accepted and
  // grouped before their references were checked.
  EXPECT_EQ("\n\rMap_ReadScenario(" + path +
                ") -> EVENT 1: REQUIREMENT OF KIND 8 NAMES AN ITEM THE SCENARIO DOES NOT HAVE!",
            Engine_ErrorText());
  Engine_ClearErrorText();
}

TEST_F(ScenarioReader, MissingAndDamagedFilesLeaveTheLoadedScenario) {
  auto state = std::make_unique<TMapState>();
  state->MapTreeCount = 4;
  state->ScenarioBaseName = "kept";
  Engine_ClearErrorText();
  EXPECT_FALSE(Map_ReadScenario(*state, NativeToEnginePath(folder_.File("Missing.Zvl"))));
  // A file that does not exist gives false without an error line, unlike a damaged file, whose
  // name must appear in the error text.
  EXPECT_FALSE(Engine_HasErrors());
  std::vector<uint8_t> bytes = HandLaidMinimal().Bytes();
  bytes.resize(bytes.size() - 10);  // the last entry runs past the end
  EXPECT_FALSE(Map_ReadScenario(*state, Write("Short.Zvl", bytes)));
  EXPECT_NE(Engine_ErrorText().find("Short.Zvl"), std::string::npos);
  EXPECT_EQ(+state->MapTreeCount, 4);
  EXPECT_EQ(state->ScenarioBaseName, "kept");
  Engine_ClearErrorText();
}

TEST_F(ScenarioReader, VertexLookupsStayOnTheGrid) {
  auto state = std::make_unique<TMapState>();
  state->MapInitRecord.MapSide = 16;
  state->MapVertices(3, 5).VertexKind = 9;
  // The index counts along z first with side + 1 vertices to a row: 3 * 17 + 5 = 56 is vertex
  // (3,5).
  EXPECT_EQ(Land_VertexOfIndex(*state, 3 * 17 + 5).VertexKind, 9);
  EXPECT_EQ(&Land_VertexAt(*state, 2.6f, 0.0f, 4.5f), &state->MapVertices(3, 4));  // 4.5 rounds to even
  // Rounding would bring -0.1 back to 0 and give vertex (0,5). The expected vertex (0,0) shows
  // that the position is tested against the map before it is rounded; 16.2 on the next line shows
  // the same at the far edge.
  EXPECT_EQ(&Land_VertexAt(*state, -0.1f, 0.0f, 5.0f), &state->MapVertices(0, 0));
  EXPECT_EQ(&Land_VertexAt(*state, 16.2f, 0.0f, 5.0f), &state->MapVertices(0, 0));
}

}  // namespace

namespace {

TEST_F(ScenarioReader, HeaderReaderRefusesANewerLargerHeader) {
  TRawContainer file = HandLaidMinimal();
  file.Remove("MapStory");
  file.Add("MapStory", 900, 1, std::vector<uint8_t>(900, 1));
  file.AddTexts("MapNames", {"Name"});
  const std::string path = Write("Newer.Zvl", file.Bytes());
  auto state = std::make_unique<TMapState>();
  // A name left from an earlier file. It must be gone even though this file is refused, so a
  // scenario list does not show it for the wrong file.
  state->ScenarioListTexts.Name = u"previous";
  std::string caption, text;
  TScenarioHeaderContext windowed;
  // With a message box the refusal is shown there and the error text stays empty; the call without
  // a context further down takes the other way.
  windowed.MessageBox = [&](std::string_view c, std::string_view t) {
    caption = c;
    text = t;
  };
  Engine_ClearErrorText();
  EXPECT_FALSE(Map_ReadHeader(*state, path, windowed));
  EXPECT_EQ(caption, "Game map load");
  EXPECT_EQ(text, path + "\nOlder versions of the scenarios header is not supported.");
  EXPECT_EQ(state->ScenarioListTexts.Name, u"");
  EXPECT_FALSE(Engine_HasErrors());
  // Without a window the refusal goes to the error text.
  EXPECT_FALSE(Map_ReadHeader(*state, path));
  EXPECT_NE(Engine_ErrorText().find("Map_ReadHeader(" + path + ") -> "), std::string::npos);
  Engine_ClearErrorText();
}

TEST_F(ScenarioReader, HeaderReaderOffersNoClassWithoutAHero) {
  TRawContainer file = HandLaidMinimal();
  file.Remove("MapStory");
  std::vector<uint8_t> story(832, 0);
  // All six classes are offered, but the unit bytes of their entries are zero, so none has a hero
  // and each offer must be withdrawn.
  for (int k = 0; k < 6; ++k) story[20 + k] = 1;
  file.Add("MapStory", 832, 1, story);
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadHeader(*state, Write("NoHero.Zvl", file.Bytes())));
  for (uint8_t offered : state->ScenarioListHeader.HeroClassOffered) EXPECT_EQ(offered, 0);
  EXPECT_EQ(state->ScenarioListArmyCount, 0);
}

}  // namespace

namespace {

TEST_F(ScenarioReader, AbsentHeaderAndSettingsLeaveZeroRecords) {
  TRawContainer file;
  // Without map settings the side is 0, and such a map still has one vertex, so the landscape
  // needs exactly one record.
  file.Add("MapLandscape", 35, 1, std::vector<uint8_t>(35, 0));
  auto state = std::make_unique<TMapState>();
  state->ScenarioHeader.Coat = 9;  // a previous scenario's header
  ASSERT_TRUE(Map_ReadScenario(*state, Write("Bare.Zvl", file.Bytes())));
  EXPECT_EQ(state->ScenarioHeader.Coat, 0);
  // The defaults for zero fields are applied to an absent header as well, so a zero record does
  // not mean that every field reads as zero.
  EXPECT_EQ(+state->ScenarioHeader.HeroGold, 10000);
  EXPECT_EQ(state->MapSide(), 0);
}

}  // namespace

namespace {

TEST_F(ScenarioReader, PlainFormsFillTheGamesMapState) {
  const std::string path = Write("Game.Zvl", HandLaidMinimal(3).Bytes());
  ASSERT_TRUE(Map_ReadScenario(path));
  EXPECT_EQ(GameMap().MapSide(), 3);
  ASSERT_TRUE(Map_ReadHeader(path));
  EXPECT_EQ(GameMap().ScenarioListHeader.HeroClassOffered[1], 1);
  // The forms without a state argument write to the one shared map, so it is reset here to keep
  // this scenario out of later tests.
  GameMap().Reset();
}

}  // namespace

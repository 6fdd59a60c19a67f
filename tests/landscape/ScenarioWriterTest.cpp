// The scenario writer and its round trip through the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/RulesNames.h"
#include "landscape/ScenarioHeader.h"
#include "landscape/ScenarioReader.h"
#include "landscape/ScenarioWriter.h"
#include "tests/landscape/ScenarioTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Opens in binary so that the \r\n line ends reach the comparisons unchanged. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A context whose output depends on the scenario alone: the clock gives a constant, so two saves
// can be compared byte for byte, and with Modified false the save counter keeps its value.
TScenarioWriteContext FixedClock() {
  TScenarioWriteContext context;
  context.Modified = false;
  context.Now = [] { return int64_t{123456789}; };
  return context;
}

// Each test gets a fresh fixture and so its own code page scope and folder object. Members are
// built in the order written, so the code page is set before the folder exists and is restored
// after it is gone. Path gives the engine's form of a file name, while folder_.File gives the
// native form that the standard library calls need.
class ScenarioWriter : public ::testing::Test {
 protected:
  TScopedCodePage codePage_{CODEPAGE_CYRILLIC};
  TTestFolder folder_{"scenario_writer"};
  std::string Path(const std::string& name) const { return NativeToEnginePath(folder_.File(name)); }
};

// Writes the sample, reads it into an empty state, compares the two, then writes the state it read
// over the same files. Equal bytes after the second write show that the reader brought back what
// the writer needs, even in fields that ExpectSameScenario might not compare.
TEST_F(ScenarioWriter, RoundTripGivesTheSameTablesAndTheSameBytes) {
  auto sample = MakeSampleScenario();
  // Errors left by an earlier test would otherwise fail the Engine_HasErrors check at the end.
  Engine_ClearErrorText();
  ASSERT_TRUE(Map_WriteScenario(*sample, Path("Story.Zvl"), FixedClock()));
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, Path("Story.Zvl"), SampleRules())) << Engine_ErrorText();
  ExpectSameScenario(*sample, *state);
  // The named characters are unit types -1, -2 of the rules.
  EXPECT_EQ(SampleRulesTables().UnitTypeTable[-2].UniqueId, 62);
  EXPECT_EQ(SampleRulesTables().UnitTypeTable[-1].AttackClass, 13);
  EXPECT_EQ(SampleRulesTables().UnitTypeNames[-1].Name, u"Ярослав");
  EXPECT_EQ(SampleRulesTables().UnitTypeNames[-1].Descript, u"Воевода.");
  // The base name loses its extension and its capitals: "Story.Zvl" gives "story". The folder
  // keeps a closing backslash.
  EXPECT_EQ(state->ScenarioBaseName, "story");
  EXPECT_EQ(state->ScenarioFolder, NativeToEnginePath(folder_.Path().string()) + "\\");
  EXPECT_TRUE(state->ScenarioFileChanged);
  EXPECT_TRUE(state->MapSizeChanged);

  // Both files have to be taken into memory here, because the next write goes to the same two
  // paths.
  const std::string first = ReadBytes(folder_.File("Story.Zvl"));
  const std::string firstLanguage = ReadBytes(folder_.File("Story.Eng"));
  ASSERT_TRUE(Map_WriteScenario(*state, Path("Story.Zvl"), FixedClock()));
  EXPECT_EQ(ReadBytes(folder_.File("Story.Zvl")), first);
  EXPECT_EQ(ReadBytes(folder_.File("Story.Eng")), firstLanguage);
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
}

TEST_F(ScenarioWriter, WritesTheBlocksInOrderWithTheirRecordSizes) {
  auto sample = MakeSampleScenario();
  ASSERT_TRUE(Map_WriteScenario(*sample, Path("Story.tmp"), FixedClock()));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("Story.tmp")));  // the container is always .Zvl
  TDatFile file;
  file.Init();
  ASSERT_TRUE(file.Open(Path("Story.Zvl")));
  // The unary plus hands EXPECT_EQ a plain promoted value. The macro takes its arguments by
  // reference, and a small integer field would otherwise be shown as a character on failure.
  EXPECT_EQ(+file.Header.ChunkSizeKB, 10);
  EXPECT_EQ(+file.Header.Level, 1);
  struct TExpected {
    const char* Name;
    int32_t Size;
    int32_t Count;
  };
  // The blocks in file order. A Size of -1 marks a text block whose size is not checked, as it
  // varies with the text. The 289 landscape records are 17 x 17, one more than the map side in
  // each direction.
  const TExpected expected[] = {
      {"MapStory", 832, 1},         {"MapStoryImage", 7, 1},
      {"MapGroup", 12, 3},          {"MapInit", 408, 1},
      {"MapLandscape", 35, 289},    {"MapTree", 40, 3},
      {"MapBuilding", 408, 2},      {"MapObject", 52, 2},
      {"MapArmy", 201, 3},          {"MapPoint", 56, 2},
      {"MapStoryEvent", 44, 3},     {"MapStoryRequire", 20, 5},
      {"MapStorySelect", 16, 5},    {"MapStoryResult", 20, 4},
      {"MapStoryEventVar", 11, 1},  {"MapSounds", 9, 1},
      {"MapNpcPeople", 624, 2},     {"MapNpcPeopleBonus", -1, 1},
      {"MapNames", -1, 1},          {"MapNamesWide", -1, 1},
      {"MapArmyText", -1, 1},       {"MapArmyTextWide", -1, 1},
      {"MapBuildingText", -1, 1},   {"MapBuildingTextWide", -1, 1},
      {"MapPointText", -1, 1},      {"MapPointTextWide", -1, 1},
      {"MapStoryEventText", -1, 1}, {"MapStoryEventTextWide", -1, 1},
      {"MapNpcPeopleText", -1, 1},  {"MapNpcPeopleTextWide", -1, 1},
  };
  // Has to stop the test on a mismatch: the loop below indexes expected by the file's entry number
  // and would run past the array if the file held more entries.
  ASSERT_EQ(file.EntryCount(), static_cast<int32_t>(std::size(expected)));
  for (int32_t i = 0; i < file.EntryCount(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(file.Entry(i).NameText(), expected[i].Name);
    if (expected[i].Size >= 0) {
      EXPECT_EQ(file.Entry(i).ElementSize, expected[i].Size);
    }
    EXPECT_EQ(file.Entry(i).ElementCount, expected[i].Count);
  }
  // Text blocks: narrow zero-terminated, wide with an int32 byte length.
  EXPECT_EQ(file.ReadStr("MapNames"), Cp1251(u"Долина Торна"));
  EXPECT_EQ(file.ReadWideStr("MapNamesWide"), u"Долина Торна");
  std::string bonusLine;
  // Nine bonus names, each followed by a comma, and then seven times "No" make a line of sixteen
  // fields.
  for (int b : {1, 2, 3, 4, 5, 6, 7, 8, 16}) bonusLine += std::string(BonusTypeNames[b]) + ",";
  EXPECT_EQ(file.ReadLine("MapNpcPeopleBonus"), bonusLine + "No,No,No,No,No,No,No");
  TMapStory header{};
  ASSERT_TRUE(file.ReadBlock("MapStory", &header, sizeof header, 1, 0));
  EXPECT_EQ(+header.FormatVersion, 4);
  EXPECT_EQ(+header.SaveTime, 123456789);
  EXPECT_EQ(+header.SaveCounter, 3);  // unchanged without an edit
  file.Save(0x00);
}

TEST_F(ScenarioWriter, EmptyScenarioKeepsTheItemBlocksAndLeavesOutTheStoryRows) {
  auto map = std::make_unique<TMapScenario>();
  map->MapInitRecord.MapSide = 512;
  // The language number picks the extension of the text file: 0 gives Empty.Rus here, while 1
  // gives Story.Eng in the last test.
  map->ScenarioHeader.Language = 0;
  TScenarioWriteContext context = FixedClock();
  // The counterpart of the clock-only context: with Modified set, the writer moves the save
  // counter on.
  context.Modified = true;
  ASSERT_TRUE(Map_WriteScenario(*map, Path("Empty.Zvl"), context));
  // The writer stores the size code and the counter in the caller's map too, not just in the file.
  // Side 512 gives code 0; side 1024 gives 3 in a later test.
  EXPECT_EQ(+map->ScenarioHeader.SizeCode, 0);
  EXPECT_EQ(+map->MapInitRecord.SizeCode, 0);
  EXPECT_EQ(+map->ScenarioHeader.SaveCounter, 1);
  TDatFile file;
  file.Init();
  ASSERT_TRUE(file.Open(Path("Empty.Zvl")));
  // These blocks are written even with no records, so a lookup finds them with a count of 0. The
  // names further down belong to blocks that are left out entirely.
  for (const char* name : {"MapTree", "MapBuilding", "MapObject", "MapArmy", "MapPoint", "MapStoryEvent"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(file.FindEntry(name));
    EXPECT_EQ(file.CurrentEntry()->ElementCount, 0);
  }
  EXPECT_EQ(file.Entry(file.EntryCount() - 1).NameText(), "MapNamesWide");
  for (const char* name :
       {"MapGroup", "MapStoryRequire", "MapStorySelect", "MapStoryResult", "MapStoryEventText",
        "MapStoryEventVar", "MapSounds", "MapNpcPeople", "MapStoryImage"})
    EXPECT_FALSE(file.FindEntry(name)) << name;
  ASSERT_TRUE(file.FindEntry("MapLandscape"));
  // Landscape records belong to grid points, so a side of 512 needs 513 in each direction.
  EXPECT_EQ(file.CurrentEntry()->ElementCount, 513 * 513);
  file.Save(0x00);
  // The language file of an empty scenario: its four lines.
  EXPECT_EQ(ReadBytes(folder_.File("Empty.Rus")), "[UIDmode]\r\n[Name]\r\n-//-\r\n-//-\r\n");
}

// Checks the lines before they become a file. Sections run by letter and then upward by number, so
// A#15 precedes A#30 and E#3 precedes E#7 and E#12, and "-//-" holds the place of an empty text.
TEST_F(ScenarioWriter, LanguageFileListsItemsByUniqueNumber) {
  auto sample = MakeSampleScenario();
  const std::vector<std::u16string> lines = Map_LanguageLines(*sample);
  const std::vector<std::u16string> expected = {
      u"[UIDmode]", u"[Name]", u"Долина Торна", u"Первая глава. <br>Second paragraph, <m>marked</m>.",
      u"Северный поход", u"[Group]", u"Игрок", u"Allies", u"Враги",
      // Army 3 (number 10) has no name and no section.
      u"[A#15]", u"Raiders", u"They come by night.", u"[A#30]", u"Дружина / Guard", u"[B#21]",
      u"Замок / Castle", u"Крепость <br>на холме", u"[B#22]", u"Mill", u"[P#51]", u"Старый колодец", u"[E#3]",
      u"-//-", u"Тишина.", u"Journal line", u"[E#7]", u"Встреча", u"Путник <f>ждёт</f>.", u"Да", u"Нет",
      u"Записано", u"[E#12]", u"Развилка", u"-//-", u"Налево", u"Направо", u"-//-", u"Right", u"Went right",
      u"[U#61]", u"Ярослав", u"Воевода.", u"[U#62]", u"Brother Ansgar"};
  EXPECT_EQ(lines, expected);
}

// Side 1280 is refused where 1024 is still accepted. The refusal has to name the function in the
// error text and leave no container behind.
TEST_F(ScenarioWriter, RefusesAMapThatDoesNotFitTheGrid) {
  auto map = std::make_unique<TMapScenario>();
  map->MapInitRecord.MapSide = 1280;
  Engine_ClearErrorText();
  EXPECT_FALSE(Map_WriteScenario(*map, Path("Big.Zvl"), FixedClock()));
  EXPECT_NE(Engine_ErrorText().find("Map_WriteScenario("), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("Big.Zvl")));
  // The error text outlives the test, so it is emptied again for whichever test runs next.
  Engine_ClearErrorText();
}

TEST_F(ScenarioWriter, ProgressStepsOncePerPieceAndAroundTheSave) {
  auto sample = MakeSampleScenario();
  TScenarioWriteContext context = FixedClock();
  std::vector<int32_t> maxima;
  int32_t steps = 0;
  context.ProgressStart = [&](int32_t maximum) { maxima.push_back(maximum); };
  context.ProgressStep = [&] { ++steps; };
  ASSERT_TRUE(Map_WriteScenario(*sample, Path("Story.Zvl"), context));
  // Stops here if a call is missing, since the next lines index the list.
  ASSERT_EQ(maxima.size(), 2u);
  EXPECT_EQ(maxima[0], 1);
  EXPECT_EQ(maxima[1], 1);   // about 13 KB of tables: one full 10 KB piece
  EXPECT_GE(steps, 2 + 30);  // a chunk per entry at least, and the two steps around the save
}

// Reading only the header fills the ScenarioList fields and leaves the loaded map alone, which is
// why the tree count stays 0 although the file holds three trees.
TEST_F(ScenarioWriter, HeaderReaderTakesTheListHeaderWithoutTheMap) {
  auto sample = MakeSampleScenario();
  ASSERT_TRUE(Map_WriteScenario(*sample, Path("Story.Zvl"), FixedClock()));
  auto state = std::make_unique<TMapState>();
  state->ScenarioHeader.Language = 1;  // the loaded scenario's language names the last fall-back
  ASSERT_TRUE(Map_ReadHeader(*state, Path("Story.Zvl")));
  EXPECT_EQ(+state->ScenarioListArmyCount, 3);
  EXPECT_EQ(state->ScenarioListTexts.Name, u"Долина Торна");
  EXPECT_EQ(state->ScenarioListTexts.Description, sample->ScenarioTexts.Description);
  EXPECT_EQ(state->ScenarioListTexts.CampaignName, u"Северный поход");
  EXPECT_EQ(state->ScenarioListTexts.NextMapNames[0], "");
  EXPECT_EQ(state->ScenarioListTexts.NextMapNames[1], "Maps\\Second.Zvl");
  EXPECT_EQ(state->ScenarioListTexts.GroupTable, sample->ScenarioTexts.GroupTable);
  EXPECT_EQ(state->ScenarioListTexts.GroupNames, sample->ScenarioTexts.GroupNames);
  EXPECT_EQ(+state->ScenarioListHeader.HeroClassOffered[0], 1);
  EXPECT_EQ(+state->MapTreeCount, 0);  // the loaded scenario is untouched

  // Without the language file the narrow copies show.
  std::filesystem::remove(folder_.File("Story.Eng"));
  // Runs on the same state as before, but with the language file gone the name has to come out of
  // the container itself.
  ASSERT_TRUE(Map_ReadHeader(*state, Path("Story.Zvl")));
  EXPECT_EQ(state->ScenarioListTexts.Name, u"Долина Торна");
}

}  // namespace

namespace {

TEST_F(ScenarioWriter, FullSideMapGoesInOnePieceAndComesBack) {
  auto map = std::make_unique<TMapScenario>();
  map->MapInitRecord.MapSide = 1024;
  // The marks sit on the far corner and the far end of one edge, so a grid cut short by one, or
  // with x and z swapped, fails the comparison after reading.
  map->MapCells(1024, 1024).Height = 1234;
  map->MapCells(0, 1024).Carried34 = 7;
  ASSERT_TRUE(Map_WriteScenario(*map, Path("Full.Zvl"), FixedClock()));
  EXPECT_EQ(map->ScenarioHeader.SizeCode, 3);
  TDatFile file;
  file.Init();
  ASSERT_TRUE(file.Open(Path("Full.Zvl")));
  ASSERT_TRUE(file.FindEntry("MapLandscape"));
  EXPECT_EQ(file.CurrentEntry()->ElementCount, 1025 * 1025);
  file.Save(0x00);
  auto state = std::make_unique<TMapState>();
  ASSERT_TRUE(Map_ReadScenario(*state, Path("Full.Zvl"), SampleRules()));
  EXPECT_TRUE(state->MapCells == map->MapCells);
  // Cell heights are whole hundredths: 1234 is 12.34, and the highest height read back lies 0.5
  // above it.
  EXPECT_FLOAT_EQ(state->MapHighestHeight, 12.34f + 0.5f);
}

}  // namespace

namespace {

TEST_F(ScenarioWriter, ChoicesWithoutResultsAddNoResultBlockAndOtherLanguagesStay) {
  auto map = std::make_unique<TMapScenario>();
  map->MapInitRecord.MapSide = 4;
  map->ScenarioHeader.Language = 1;
  map->StoryEventCount = 1;
  // Records count from 1, so one event needs two entries, and the three event tables have to be
  // the same length. Entry 0 stays blank.
  map->StoryEvents.assign(2, TStoryEventStart{});
  map->StoryEventRows.assign(2, TStoryEventRows());
  map->StoryEventTexts.assign(2, TStoryEventText());
  map->StoryEvents[1].ChoiceMode = 1;
  map->StoryEventRows[1].Choices.resize(2);
  map->StoryEventTexts[1].Captions = {u"A", u"B"};
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // writer runs.
  std::ofstream(folder_.File("Story.Rus")) << "[Name]\r\nСтарое\r\n";
  std::ofstream(folder_.File("Story.Eng")) << "old";
  ASSERT_TRUE(Map_WriteScenario(*map, Path("Story.Zvl"), FixedClock()));
  EXPECT_EQ(ReadBytes(folder_.File("Story.Rus")), "[Name]\r\nСтарое\r\n");
  // The old content is replaced as a whole. The event has number 0 and two empty texts, giving two
  // "-//-" lines, and its captions A and B follow.
  EXPECT_EQ(ReadBytes(folder_.File("Story.Eng")),
            "[UIDmode]\r\n[Name]\r\n-//-\r\n-//-\r\n[E#0]\r\n-//-\r\n-//-\r\nA\r\nB\r\n");
  TDatFile file;
  file.Init();
  ASSERT_TRUE(file.Open(Path("Story.Zvl")));
  EXPECT_FALSE(file.FindEntry("MapStoryResult"));
  ASSERT_TRUE(file.FindEntry("MapStorySelect"));
  EXPECT_EQ(file.CurrentEntry()->ElementCount, 2);
  // One event is enough to bring in the require block, here with 0 records, while a scenario
  // without events has no such block.
  ASSERT_TRUE(file.FindEntry("MapStoryRequire"));
  EXPECT_EQ(file.CurrentEntry()->ElementCount, 0);
  file.Save(0x00);
}

}  // namespace

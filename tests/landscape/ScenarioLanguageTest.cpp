// The scenario's language text file: line decoding, names, tags, the lookup order and the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Tv6_System/IniFile.h"
#include "landscape/ScenarioLanguage.h"
#include "tests/landscape/ScenarioTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class ScenarioLanguage : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps the line ends as given.
    std::ofstream(folder_.File(name), std::ios::binary) << text;
    return NativeToEnginePath(folder_.File(name));
  }
  // Names are also kept as narrow text, so the tests that compare with Cp1251 need this code page
  // in force for their whole run.
  TScopedCodePage codePage_{CODEPAGE_CYRILLIC};
  TTestFolder folder_{"scenario_language"};
};

// Puts the line into a section of its own and reads it back as the first line of that section, so
// the result includes what TIniFile does to a line, not just the decoding of the marks.
std::u16string DecodeLine(const std::string& line) {
  TIniFile ini;
  const std::string text = "[S]\r\n" + line + "\r\n";
  ini.LoadFromBuffer(text.data(), text.size());
  ini.SelectSection("S");
  return LangText_ReadLine(ini);
}

// Both <br> and %/ become CR LF, and a space before <br> is dropped, which matches the encoder
// writing one there. An empty text is stored as -//- and comes back empty.
TEST_F(ScenarioLanguage, LinesDecodeBreaksAndEmptyTexts) {
  EXPECT_EQ(DecodeLine("a <br>b"), u"a\r\nb");
  EXPECT_EQ(DecodeLine("a<br>b %/c%/d"), u"a\r\nb\r\nc\r\nd");
  EXPECT_EQ(DecodeLine("-//-"), u"");
  EXPECT_EQ(DecodeLine("  Привет  "), u"Привет");
  EXPECT_EQ(LangText_EncodeLine(u"a\r\nb\nc"), u"a <br>b\nc");  // a lone LF stays
  EXPECT_EQ(LangText_EncodeLine(u""), u"-//-");
}

// The spaces around the slash go with it. The preset "old" shows that SecondName is overwritten in
// both cases, and emptied when there is no slash.
TEST_F(ScenarioLanguage, NamesSplitAtTheFirstSlash) {
  TTextInfo info{"x / y", "old", ""};
  LangText_SplitName(info);
  EXPECT_EQ(info.Name, "x");
  EXPECT_EQ(info.SecondName, "y");
  TTextInfo plain{"Lone", "old", ""};
  LangText_SplitName(plain);
  EXPECT_EQ(plain.Name, "Lone");
  EXPECT_EQ(plain.SecondName, "");
}

// Only the tags remain, in their order, while the m and f marks are dropped with the words. A
// tag's value is kept, so a changed colour counts as a difference.
TEST_F(ScenarioLanguage, TagsIgnoreTheWordsAndTheTextMarks) {
  EXPECT_EQ(LangText_Tags(u"<b>word</b> and <m>m</m><f>f</f>"), u"<b></b>");
  EXPECT_EQ(LangText_Tags(u""), u"");
  EXPECT_NE(LangText_Tags(u"<c=red>a</c>"), LangText_Tags(u"<c=blue>a</c>"));
}

// The files are created from the lowest rank to the highest, so each new one must win over those
// already there: the scenario's own language (French), then the second language (English), then
// the text language (German).
TEST_F(ScenarioLanguage, LookupTakesTheTextLanguageThenTheSecondThenTheScenarios) {
  TGameData data;
  data.TextLanguage = langDeu;
  data.MapTextSecondLanguage = langEng;
  const std::string scenario = NativeToEnginePath(folder_.File("Story.Zvl"));
  EXPECT_EQ(Map_FindLanguageFile(data, scenario, langFra), "");
  const std::string fra = WriteFile("Story.Fra", "[Name]\r\n");
  EXPECT_EQ(Map_FindLanguageFile(data, scenario, langFra), fra);
  const std::string eng = WriteFile("Story.Eng", "[Name]\r\n");
  EXPECT_EQ(Map_FindLanguageFile(data, scenario, langFra), eng);
  const std::string deu = WriteFile("Story.Deu", "[Name]\r\n");
  EXPECT_EQ(Map_FindLanguageFile(data, scenario, langFra), deu);
}

TEST_F(ScenarioLanguage, ReportListsWhatTheFileLacks) {
  auto map = std::make_unique<TMapScenario>();
  map->MapArmyCount = 3;
  map->MapArmies[1].UID = 5;
  map->MapArmies[2].UID = 7;
  map->MapArmies[3].UID = 9;
  map->ArmyTexts[2] = {"Old", "", "Old description"};
  map->MapBuildingCount = 2;
  map->MapBuildings[1].UID = 1;  // unnamed and without a section: not reported
  map->MapBuildings[2].UID = 2;
  map->BuildingTexts[2].Name = "Named";
  map->StoryEventCount = 3;
  // Records are numbered from 1, so three events need four entries.
  map->StoryEvents.assign(4, TStoryEventStart{});
  map->StoryEventRows.assign(4, TStoryEventRows());
  map->StoryEventTexts.assign(4, TStoryEventText());
  for (int e = 1; e <= 3; ++e) {
    map->StoryEvents[e].UID = e;
    map->StoryEventRows[e].Choices.resize(1);
  }
  map->StoryEventTexts[2].Text = u"<b>bold</b>";
  map->NamedCharacterCount = 1;
  map->NamedCharacters[1].Unit.UniqueId = 4;
  // Event 1 has a section, but with a third line, and is reported together with event 3, which has
  // no section; E#10 further down has the same two lines without the third and passes. Event 2 is
  // reported for its tags alone, <i> against the scenario's <b>, yet its text is still taken over.
  const std::string file = WriteFile("Story.Eng",
                                     "[Name]\r\nTitle\r\n[A#7]\r\nNew / Second\r\nNew description\r\n"
                                     "[E#1]\r\nT\r\nX\r\nextra\r\n[E#2]\r\nT\r\n<i>bold</i>\r\n[B#2]\r\nB\r\n"
                                     "[U#4]\r\nИмя\r\nОписание\r\n");
  const std::string report = Map_ReadLanguageFile(*map, file);
  EXPECT_EQ(report,
            "Errors in localisation file - Story.Eng\nArmys UID 5, 9\nEvents UID 1, 3\nEvents tag UID 2");
  EXPECT_EQ(map->ScenarioTexts.Name, u"Title");
  EXPECT_EQ(map->ArmyTexts[2], (TTextInfo{"New", "Second", "New description"}));
  EXPECT_EQ(map->BuildingTexts[2].Name, "B");
  EXPECT_EQ(map->StoryEventTexts[2].Text, u"<i>bold</i>");
  EXPECT_EQ(map->NamedCharacters[1].Name, u"Имя");
  EXPECT_EQ(map->NamedCharacters[1].Unit.Name.Get(), Cp1251(u"Имя"));
  EXPECT_EQ(map->NamedCharacters[1].Unit.Description.Get(), Cp1251(u"Описание"));

  // Armies 5 and 9 and event 3 missing, nothing else.
  map->StoryEventCount = 0;
  // The second file has no sections for characters or buildings, so their counts go to zero to
  // keep them out of the report.
  map->NamedCharacterCount = 0;
  map->MapBuildingCount = 0;
  map->StoryEventCount = 3;
  // The first read replaced this text with the <i> version; without putting it back the tags would
  // differ again.
  map->StoryEventTexts[2].Text = u"<b>bold</b>";
  map->StoryEvents[1].UID = 10;
  map->StoryEvents[2].UID = 11;
  const std::string withEvents =
      WriteFile("Second.Rus", "[A#7]\r\nA\r\n[E#10]\r\nT\r\nX\r\n[E#11]\r\nT\r\n<b>bold</b>\r\n");
  EXPECT_EQ(Map_ReadLanguageFile(*map, withEvents),
            "Errors in localisation file - Second.Rus\nArmys UID 5, 9\nEvents UID 3");
  EXPECT_EQ(Map_ReadLanguageFile(*map, ""), "");
}

TEST_F(ScenarioLanguage, MissingNameSectionGivesAnEmptyName) {
  auto map = std::make_unique<TMapScenario>();
  map->ScenarioTexts.Name = u"From the scenario";
  map->ScenarioHeader.GroupCount = 1;
  map->ScenarioTexts.GroupNames = {"a", "b"};
  EXPECT_EQ(Map_ReadLanguageFile(*map, WriteFile("Story.Eng", "[Group]\r\nFirst\r\n")), "");
  EXPECT_EQ(map->ScenarioTexts.Name, u"");
  // With a GroupCount of 1 two names are expected; the file gives one line, so the second is
  // emptied instead of keeping "b".
  EXPECT_EQ(map->ScenarioTexts.GroupNames, (std::vector<std::string>{"First", ""}));
}

}  // namespace

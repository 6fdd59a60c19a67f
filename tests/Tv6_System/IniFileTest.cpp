/*
 * Checks how TIniFile cuts text into sections and lines, finds keys, splits values into items,
 * writes them back and saves the result with CR LF breaks. A test typically loads a literal
 * through LoadText, selects a section, reads or writes by key name and compares the exact saved
 * bytes. Reads and writes act on the selected section, and parsing a line can change its saved
 * form, so the order of calls inside a test matters. IniFileOnDisk adds a scratch directory for
 * real files, and the memory tests use the allocation meter to measure use and to force failures.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "tests/support/AllocationMeter.h"

namespace {

// Returns the object it was given so that SelectSection can be chained to the load. The load's own
// result is dropped, so a test that cares about it calls LoadFromBuffer itself.
TIniFile& LoadText(TIniFile& ini, const std::string& text) {
  ini.LoadFromBuffer(text.data(), text.size());
  return ini;
}

// Gives a test its own new directory and removes it with all its contents afterwards, so tests can
// reuse file names without meeting each other's files.
class IniFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ini_test_XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, which is why the pattern is a writable
    // array and is copied to dir_ only after the call.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be loaded at once. Binary mode keeps the line breaks as given.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

TEST(IniFile, ItemsWholeValueAndSavedFormOfATouchedKey) {
  const std::string file = "[A]\r\nx = 1 , 2";
  TIniFile ini;
  ASSERT_TRUE(LoadText(ini, file).SelectSection("A"));
  EXPECT_EQ(ini.ReadString("x", 2), "2");
  // Reading an item split the line into a name and items, and the save joins them again without
  // the blanks around the equals sign and the comma.
  EXPECT_EQ(ini.SaveToBuffer(), "[A]\r\nx=1,2");

  TIniFile whole;
  ASSERT_TRUE(LoadText(whole, file).SelectSection("A"));
  EXPECT_EQ(whole.ReadString("x", -1), "1 , 2");
  EXPECT_EQ(whole.ValueCount("x"), 1);       // parsed whole, reports one item
  EXPECT_EQ(whole.ReadString("x", 1), "1");  // the first item read splits it
  EXPECT_EQ(whole.ValueCount("x"), 2);
  // Items count from 1 and -1 asks for the whole value; 0, other negative numbers and numbers past
  // the last item give an empty string.
  EXPECT_EQ(whole.ReadString("x", 0), "");
  EXPECT_EQ(whole.ReadString("x", -2), "");
  EXPECT_EQ(whole.ReadString("x", 3), "");
}

TEST(IniFile, ListItemsRespectQuotesAndBrackets) {
  struct Case {
    const char* value;
    TStringArray items;
  } cases[] = {
      {"\"a,b\",(c,d),e", {"\"a,b\"", "(c,d)", "e"}},
      {"[1,2] , {3,4}", {"[1,2]", "{3,4}"}},
      {"(a\"),b", {"(a\")", "b"}},  // runs do not nest: the quote inside () opens nothing
      {"a,\"b,c", {"a", "\"b,c"}},  // an unclosed quote runs to the end
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {",", {""}},
      {"", {}},
  };
  // A comma ends an item but does not open another one at the end of the value: "a,b," has two
  // items, "," has one empty item and an empty value has none.
  for (const Case& c : cases) {
    TIniFile ini;
    ASSERT_TRUE(LoadText(ini, std::string("[S]\nk=") + c.value).SelectSection("S"));
    // The count is checked first because a read past the end also gives an empty string, so a
    // missing empty item would otherwise pass unnoticed.
    ASSERT_EQ(ini.ValueCount("k"), static_cast<int32_t>(c.items.size())) << c.value;
    for (size_t i = 0; i < c.items.size(); ++i)
      EXPECT_EQ(ini.ReadString("k", static_cast<int32_t>(i + 1)), c.items[i]) << c.value;
  }
}

TEST(IniFile, SectionsUnnamedDuplicatesAndHeaderTails) {
  TIniFile ini;
  LoadText(ini, "top=1\n[A] ; note\na=1\n[ B ]\nb=2\n[A]\na=2\n[C\nc=3");
  // The line before the first header forms a nameless section 0, so the four headers make five
  // sections. The second [A] stays a section of its own and is not merged into the first.
  ASSERT_EQ(ini.SectionCount(), 5);
  EXPECT_EQ(ini.SectionName(0), "");
  EXPECT_EQ(ini.SectionName(2), "B");
  EXPECT_EQ(ini.SectionName(4), "C");
  EXPECT_EQ(ini.SectionName(5), "");
  ASSERT_TRUE(ini.SelectSection(""));
  EXPECT_EQ(ini.ReadInteger("top", -1, 0), 1);
  ASSERT_TRUE(ini.SelectSection("A"));
  EXPECT_EQ(ini.ReadInteger("a", -1, 0), 1);  // the first [A]
  ASSERT_TRUE(ini.SelectSectionIndex(3));
  EXPECT_EQ(ini.ReadInteger("a", -1, 0), 2);
  EXPECT_FALSE(ini.SelectSection("a"));  // case-sensitive; the selection stays
  EXPECT_EQ(ini.ReadInteger("a", -1, 0), 2);
  EXPECT_FALSE(ini.SelectSectionIndex(5));
  // The nameless first section is saved without a header and the tail "; note" is kept. Blanks
  // inside the brackets go, and the unclosed "[C" gets its bracket.
  EXPECT_EQ(ini.SaveToBuffer(), "top=1\r\n[A] ; note\r\na=1\r\n[B]\r\nb=2\r\n[A]\r\na=2\r\n[C]\r\nc=3");
}

TEST(IniFile, EmptySectionNameKeepsItsHeaderWhenSaved) {
  TIniFile ini;
  LoadText(ini, "[A]\na=1\n[]\nb=2");
  std::string saved = ini.SaveToBuffer();
  // Only a nameless section at the very start can do without its header. Here, dropping "[]" would
  // make b=2 part of [A] on the next load.
  EXPECT_EQ(saved, "[A]\r\na=1\r\n[]\r\nb=2");
  TIniFile again;
  LoadText(again, saved);
  ASSERT_TRUE(again.SelectSection("A"));
  EXPECT_FALSE(again.KeyExists("b"));
}

TEST(IniFile, FindKeyOnUnparsedLines) {
  struct Case {
    const char* line;
    bool found;
  } cases[] = {
      {"Speed = 3", true},  {"Speed\t=3", true}, {"Speed=", true},   {"Speed2=3", false},
      {"Speed x=3", false}, {"Speed", false},    {"speed=3", false}, {"Spee=3", false},
  };
  for (const Case& c : cases) {
    TIniFile ini;
    LoadText(ini, std::string("[S]\n\n; comment\n") + c.line).SelectSection("S");
    EXPECT_EQ(ini.FindKey("Speed"), c.found ? 2 : -1) << c.line;
  }
  TIniFile ini;
  LoadText(ini, "[S]\nk=1\nk=2");
  ini.SelectSection("S");
  EXPECT_EQ(ini.ReadString("k"), "1");
  EXPECT_EQ(ini.FindKey(""), -1);
  TIniFile none;
  LoadText(none, "k=1");
  EXPECT_EQ(none.FindKey("k"), -1);  // no section selected yet
  EXPECT_EQ(none.ReadString("k"), "");
  EXPECT_EQ(none.KeyCount(), 0);
}

TEST(IniFile, UntouchedLinesSaveTrimmedWithCrLfAndNoFinalBreak) {
  TIniFile ini;
  LoadText(ini, "  ; header comment  \n[Main]\t\n  Key = Value , 2  \r\n\r\n\tjunk line\nother=x\n");
  EXPECT_EQ(ini.SaveToBuffer(), "; header comment\r\n[Main]\r\nKey = Value , 2\r\n\r\njunk line\r\nother=x");
  ASSERT_TRUE(ini.SelectSection("Main"));
  // KeyCount counts the lines of the section, not its keys: Key, the blank line, the junk line and
  // other.
  EXPECT_EQ(ini.KeyCount(), 4);
  ini.WriteString("other", "y");
  // Only the written line is rebuilt; "Key = Value , 2" was never parsed and keeps its inner
  // blanks.
  EXPECT_EQ(ini.SaveToBuffer(), "; header comment\r\n[Main]\r\nKey = Value , 2\r\n\r\njunk line\r\nother=y");
}

TEST(IniFile, LineCuttingAtTheEndOfTheFile) {
  struct Case {
    std::string file;
    int32_t keys;  // lines of section S
  } cases[] = {
      {"[S]\na=1\n", 1},     {"[S]\na=1\r\n", 1}, {"[S]\na=1\n\n", 1},  // trailing break adds nothing
      {"[S]\na=1\n\n\n", 2}, {"[S]\na=1\nz", 2},  {"[S]\na=1\n ", 1},  {"[S]", 0}, {"[S]\n", 0},
  };
  // After a=1, one or two breaks at the end leave one line, while three leave two. A last line
  // holding only a blank is not counted either.
  for (const Case& c : cases) {
    TIniFile ini;
    ASSERT_TRUE(LoadText(ini, c.file).SelectSection("S"));
    EXPECT_EQ(ini.KeyCount(), c.keys) << c.file;
  }
  TIniFile ini;
  LoadText(ini, "[S]\na=1\nz").SelectSection("S");
  // This call steps over a=1 so that the next one reads the last line.
  ini.NextLine();
  EXPECT_EQ(ini.NextLine(), "z");  // a one-character last line is data, not dropped
}

TEST(IniFile, ByteOrderMarkOnlyAtTheStart) {
  TIniFile ini;
  // "л" is D0 BB in UTF-8; a line starting "лес" must not lose its second byte.
  LoadText(ini, "\xEF\xBB\xBF[Text]\r\n\xD0\xBB\xD0\xB5\xD1\x81 = 1\r\nname=\xD0\xBB\xD0\xB5\xD1\x81");
  ASSERT_TRUE(ini.SelectSection("Text"));
  EXPECT_EQ(ini.ReadString("\xD0\xBB\xD0\xB5\xD1\x81"), "1");
  EXPECT_EQ(ini.ReadWideString("name"), u"лес");
  EXPECT_EQ(ini.SaveToBuffer(), "[Text]\r\n\xD0\xBB\xD0\xB5\xD1\x81=1\r\nname=\xD0\xBB\xD0\xB5\xD1\x81");
  TIniFile bomOnly;
  LoadText(bomOnly, "\xEF\xBB\xBF");
  // With the mark removed nothing is left, so not even a nameless section is made.
  EXPECT_EQ(bomOnly.SectionCount(), 0);
}

TEST(IniFile, WritingKeysAndItems) {
  TIniFile ini;
  ini.WriteString("lost", "1");  // no section selected: nothing happens
  LoadText(ini, "[S]\nlist = a , b\nwhole = x,y");
  ASSERT_TRUE(ini.SelectSection("S"));
  // Writing item 3 of a new key fills the items before it with empty ones, giving "new=,,value".
  ini.WriteString("new", "value", 3);
  // Item 0 creates the key but stores no item, so the text passed is lost and the line is saved as
  // "empty=".
  ini.WriteString("empty", "ignored", 0);
  ini.WriteString("list", "c", 3);
  ini.WriteInteger("int", -42);
  ini.WriteFloat("float", 2.5f);
  ini.WriteFloat("float3", 3.0f);
  ini.WriteBool("yes", true);
  ini.WriteBool("no", false, 2);
  // The index follows the last key written. The loaded lines are 0 and 1, seven new keys take 2 to
  // 8, and writing to the existing list adds no line.
  EXPECT_EQ(ini.KeyIndex(), 8);
  // An item written into a value that was read whole must land in its own slot.
  EXPECT_EQ(ini.ReadString("whole"), "x,y");
  ini.WriteString("whole", "z", 2);
  EXPECT_EQ(ini.SaveToBuffer(),
            "[S]\r\nlist=a,b,c\r\nwhole=x,z\r\nnew=,,value\r\nempty=\r\nint=-42\r\nfloat=2.5\r\nfloat3=3\r\n"
            "yes=Yes\r\nno=,No");
  EXPECT_EQ(ini.ReadInteger("int", -1, 7), -42);
  EXPECT_FLOAT_EQ(ini.ReadFloat("float", -1, 0), 2.5f);
  EXPECT_TRUE(ini.ReadBool("yes", -1, false));
  // The line is "no=,No": item 2 holds No and overrides the default, while item 1 is the empty
  // filler.
  EXPECT_FALSE(ini.ReadBool("no", 2, true));
  EXPECT_TRUE(ini.ReadBool("no", 1, true));  // empty item: the default
  EXPECT_EQ(ini.ReadInteger("missing", -1, 7), 7);
  EXPECT_FLOAT_EQ(ini.ReadFloat("missing", 1, 1.5f), 1.5f);
  // Without an item number the write replaces the entire list, so the old items 2 and 3 are gone.
  ini.WriteString("list", "only");
  EXPECT_EQ(ini.ReadString("list", 2), "");
  EXPECT_EQ(ini.ValueCount("empty"), 0);
  EXPECT_EQ(ini.ValueCount("absent"), 0);
}

TEST(IniFile, NextLineWalksFreeText) {
  TIniFile ini;
  LoadText(ini, "[T]\nfirst line\n\nkey=1\n\xD0\x96 text\n[U]\nother");
  ASSERT_TRUE(ini.SelectSection("T"));
  EXPECT_EQ(ini.ReadString("key"), "1");  // parsed now, so NextLine skips it
  // Selecting the section again, even though it is already selected, starts the walk over at its
  // first line.
  ini.SelectSection("T");
  EXPECT_EQ(ini.NextLine(), "first line");
  EXPECT_EQ(ini.NextLine(), "");
  // This is the parsed key line: it gives an empty string, just like the blank line before it, but
  // still uses up one call.
  EXPECT_EQ(ini.NextLine(), "");
  EXPECT_EQ(ini.NextLineW(), u"Ж text");
  EXPECT_EQ(ini.NextLine(), "");  // past the section's end
  // The section has four lines, yet five calls leave the index at 5: it moves on even when there
  // is nothing left to return.
  EXPECT_EQ(ini.KeyIndex(), 5);
}

TEST(IniFile, ClearSectionKeepsFirstMatchLookupRight) {
  TIniFile ini;
  LoadText(ini, "[A]\na=1\n[A]\na=2\n[B]\nb=1");
  ini.ClearSection(0);
  ASSERT_TRUE(ini.SelectSection("A"));
  // Once the first [A] is cleared, the name has to lead to the second one; a lookup still holding
  // the old first match would find no key here.
  EXPECT_EQ(ini.ReadString("a"), "2");
  EXPECT_EQ(ini.SaveToBuffer(), "[A]\r\na=2\r\n[B]\r\nb=1");
  ini.Clear();
  EXPECT_EQ(ini.SectionCount(), 0);
  EXPECT_FALSE(ini.SelectSection("B"));
  // Clearing everything also drops the selection, which shows as index -1.
  EXPECT_EQ(ini.KeyIndex(), -1);
}

TEST(IniFile, ManyLookupsOfLongLinesFindTheFirstKeyBeforeAndAfterEdits) {
  // Lines long enough for a line table; a section read key by key hashes its names.
  TIniFile ini;
  LoadText(ini,
           "[A]\r\nAlpha   = first alpha value\r\nBeta=first beta value\r\n; a comment line here\r\n"
           "Gamma = gamma value, item two\r\nAlpha=second alpha value\r\nDelta  =  delta value here\r\n"
           "[B]\r\nAlpha=alpha of section b\r\n");
  ASSERT_TRUE(ini.SelectSection("A"));
  // The first round meets unread lines and the second meets lines already parsed. Both must give
  // the same answers, whichever way a key is looked up.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(ini.ReadString("Delta"), "delta value here");
    EXPECT_EQ(ini.ReadString("Gamma", 2), "item two");
    EXPECT_EQ(ini.ReadString("Beta"), "first beta value");
    EXPECT_EQ(ini.ReadString("Alpha"), "first alpha value");
    EXPECT_EQ(ini.FindKey("Alpha"), 0);
    EXPECT_EQ(ini.FindKey("Missing"), -1);
    EXPECT_EQ(ini.FindKey("; a comment line here"), -1);
    EXPECT_EQ(ini.FindKey("Alph"), -1);
    ini.SelectSectionIndex(0);  // the same section again
  }
  // A name ending in a blank matches only a line not read yet ("Delta  =" was read above).
  EXPECT_EQ(ini.FindKey("Delta "), -1);

  ini.WriteString("Beta", "written beta");
  ini.WriteString("Epsilon", "added");
  EXPECT_EQ(ini.FindKey("Epsilon"), 6);
  ASSERT_TRUE(ini.SelectSection("B"));
  EXPECT_EQ(ini.ReadString("Alpha"), "alpha of section b");
  ASSERT_TRUE(ini.SelectSection("A"));
  EXPECT_EQ(ini.ReadString("Beta"), "written beta");
  EXPECT_EQ(ini.ReadString("Epsilon"), "added");
  EXPECT_EQ(ini.ReadString("Alpha"), "first alpha value");
  EXPECT_EQ(ini.ReadString("Delta"), "delta value here");

  ini.AddSection("C");
  ini.WriteString("Alpha", "alpha of c");
  // The name exists already, so this selects the first [A] instead of adding another.
  ini.AddSection("A");
  EXPECT_EQ(ini.ReadString("Alpha"), "first alpha value");
  ini.ClearSection(0);
  // The cleared section was the selected one; its old keys must not be found through anything
  // remembered about them.
  EXPECT_EQ(ini.FindKey("Alpha"), -1);
  EXPECT_EQ(ini.KeyCount(), 0);
  ASSERT_TRUE(ini.SelectSection("C"));
  EXPECT_EQ(ini.ReadString("Alpha"), "alpha of c");
  // The cleared [A] leaves neither a header nor a blank line in the saved text.
  EXPECT_EQ(ini.SaveToBuffer(), "[B]\r\nAlpha=alpha of section b\r\n[C]\r\nAlpha=alpha of c");
}

TEST(IniFile, ByteHelpers) {
  EXPECT_EQ(TIniFile::TrimBytes({' ', 'a', ' ', 'b', '\r', '\n'}), (TByteArray{'a', ' ', 'b'}));
  EXPECT_TRUE(TIniFile::TrimBytes({' ', '\t'}).empty());
  EXPECT_EQ(TIniFile::BytesToStr({'h', 'i'}), "hi");
  // D0 96 is the UTF-8 form of Ж; the byte FF can never occur in UTF-8 and becomes the replacement
  // character U+FFFD.
  EXPECT_EQ(TIniFile::BytesToWide({0xD0, 0x96, 0xFF}), u"Ж\uFFFD");
  EXPECT_EQ(TIniFile::StrToBytes("ab"), (TByteArray{'a', 'b'}));
}

TEST(IniFile, HostileBytesNeverBreakLoadingReadingOrSaving) {
  // Strings with zero bytes are built with an explicit length, since a plain literal would be cut
  // at the first zero.
  const std::string cases[] = {
      std::string("\0\0\0", 3),
      "[",
      "]",
      "=",
      "[[[]]]=\n=\n==,,\"",
      std::string("[S]\nk=\"(\0[{", 11),
      "[S]\r\r\r\nk\r=\r1",
      std::string(100000, ','),
      "[S]\nk=" + std::string(5000, '(') + std::string(5000, ','),
      "\xEF\xBB",
      "\xEF\xBB\xBF\xEF\xBB",
      "\xFF\xFE[S]\nk=\xC3",
  };
  for (const std::string& file : cases) {
    TIniFile ini;
    LoadText(ini, file);
    for (int32_t s = 0; s < ini.SectionCount(); ++s) {
      ASSERT_TRUE(ini.SelectSectionIndex(s));
      // The count is used only as the number of calls; the walk itself moves through NextLine's
      // own index.
      for (int32_t k = 0; k < ini.KeyCount(); ++k) ini.NextLine();
      for (const char* name : {"k", "=", "", "S"}) {
        ini.ValueCount(name);
        ini.ReadWideString(name, 2);
        ini.ReadString(name, -1);
      }
    }
    std::string saved = ini.SaveToBuffer();
    TIniFile again;
    LoadText(again, saved);
    // The first save may tidy the input, but its output must be a fixed point: loading and saving
    // it again gives the same bytes. Anything else would make a file change each time it is saved.
    EXPECT_EQ(again.SaveToBuffer(), saved) << "not stable: " << file.substr(0, 40);
  }
}

TEST_F(IniFileOnDisk, MissingFileIsNotCreatedByLoadButBySave) {
  TIniFile ini;
  // A missing file counts as a successful load of nothing, and no file appears on disk.
  EXPECT_TRUE(ini.Load(Path("Options_Game.ini")));
  EXPECT_EQ(ini.SectionCount(), 0);
  EXPECT_EQ(::access(Path("Options_Game.ini").c_str(), F_OK), -1);
  ini.LoadFromBuffer("[Main]", 6, Path("Options_Game.ini"));
  ASSERT_TRUE(ini.SelectSection("Main"));
  ini.WriteBool("FullScreen", true);
  // The third argument of LoadFromBuffer set the file name, and an empty name tells Save to write
  // there.
  ASSERT_TRUE(ini.Save(""));
  EXPECT_EQ(ReadFile("Options_Game.ini"), "[Main]\r\nFullScreen=Yes");
}

TEST_F(IniFileOnDisk, ReadOnlyFileLoadsAndSaveReplacesItWhole) {
  WriteFile("Units.Ini", "[Unit1]\nName = Knight\nHP=10");
  ASSERT_EQ(::chmod(Path("Units.Ini").c_str(), 0444), 0);
  TIniFile ini;
  ASSERT_TRUE(ini.Load(Path("Units.Ini")));
  ASSERT_TRUE(ini.SelectSection("Unit1"));
  EXPECT_EQ(ini.ReadString("Name"), "Knight");
  ini.WriteInteger("HP", 12);
  ASSERT_TRUE(ini.Save(Path("Copy.ini")));
  // Reading Name parsed its line, so the blanks around the equals sign disappear in the copy even
  // though its value never changed.
  EXPECT_EQ(ReadFile("Copy.ini"), "[Unit1]\r\nName=Knight\r\nHP=12");
  // The save went to another name, so the source keeps its bytes, lone LF breaks included.
  EXPECT_EQ(ReadFile("Units.Ini"), "[Unit1]\nName = Knight\nHP=10");
}

TEST_F(IniFileOnDisk, LoadFindsNamesInAnyCaseAndSaveFailureIsReported) {
  WriteFile("Texts.ini", "[T]\na=1");
  TIniFile ini;
  ASSERT_TRUE(ini.Load(Path("TEXTS.INI")));
  EXPECT_EQ(ini.SectionCount(), 1);
  // The text is emptied first so that the search below can only match the line of this save. It is
  // emptied again at the end so that later tests do not see it.
  Engine_ClearErrorText();
  EXPECT_FALSE(ini.Save(Path("no_such_folder/x.ini")));
  // The comparison stops at the arrow, leaving the reason that follows it unchecked.
  EXPECT_NE(Engine_ErrorText().find("TIniFile.Save(" + Path("no_such_folder/x.ini") + ") -> "),
            std::string::npos);
  Engine_ClearErrorText();
}

TEST(IniFile, AddSectionSelectsNamesOrAppends) {
  // Each case: a file (and whether its first section is cleared first), the name added, the
  // section it lands in, and the file after one key is written there.
  struct Case {
    const char* file;
    bool clearFirst;
    const char* name;
    int32_t index;
    int32_t sections;
    const char* saved;
  } cases[] = {
      {"[A]\na=1\n[A]\na=2", false, "A", 0, 2, "[A]\r\na=1\r\nk=1\r\n[A]\r\na=2"},
      {"[A]\na=1\n[]\n[B]", false, "N", 1, 3, "[A]\r\na=1\r\n[N]\r\nk=1\r\n[B]"},
      {"[A]\na=1\n[] ; tail\n[B]", false, "N", 1, 3, "[A]\r\na=1\r\n[N] ; tail\r\nk=1\r\n[B]"},
      {"[]\nx=1\n[A]", false, "N", 2, 3, "x=1\r\n[A]\r\n[N]\r\nk=1"},
      {"top=1\n[A]", false, "N", 2, 3, "top=1\r\n[A]\r\n[N]\r\nk=1"},
      {"[A]\n\n[B]", false, "", 2, 3, "[A]\r\n\r\n[B]\r\n[]\r\nk=1"},
      {"", false, "N", 0, 1, "[N]\r\nk=1"},
      {"[A]\na=1\n[B]", true, "N", 0, 2, "[N]\r\nk=1\r\n[B]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TIniFile ini;
    LoadText(ini, c.file);
    if (c.clearFirst) ini.ClearSection(0);
    // The first section of that name is taken if there is one. Otherwise an empty-named header
    // after the start is renamed, or a cleared section is reused, or a new one is appended. A
    // nameless section at index 0 is left alone, because it holds the lines at the top of the
    // file.
    ini.AddSection(c.name);
    EXPECT_EQ(ini.SectionCount(), c.sections);
    EXPECT_EQ(ini.SectionName(c.index), c.name);
    EXPECT_EQ(ini.KeyIndex(), 0);
    ini.WriteInteger("k", 1);
    EXPECT_EQ(ini.SaveToBuffer(), c.saved);
    ASSERT_TRUE(ini.SelectSection(c.name));
    EXPECT_EQ(ini.ReadInteger("k", -1, 0), 1);
  }
}

// Builds about size bytes of one shape of file, and touches all of it the way readers do.
struct MemoryShape {
  const char* name;
  // Plain function pointers are enough because the lambdas in the table capture nothing.
  std::string (*make)(size_t size);
  void (*touch)(TIniFile& ini);
};

// Repeats whole units until the size is reached, so the text can run over by less than one unit:
// 1048576 bytes of "[]\n" become 349526 units, or 1048578 bytes. Reserving room for that excess
// avoids any regrowth.
std::string Repeat(const std::string& unit, size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  return text;
}

void TouchEveryLine(TIniFile& ini) {
  for (int32_t s = 0; s < ini.SectionCount(); ++s) {
    ini.SelectSectionIndex(s);
    // Selecting by name right after selecting by index also exercises the name lookup. With
    // repeated names it goes to the first match, so the loop below then works on that section
    // again.
    ini.SelectSection(ini.SectionName(s));
    // The flag alternates from line to line, so both ways of parsing are mixed within one section.
    for (int32_t k = 0; k < ini.KeyCount(); ++k) ini.ParseLine(k, k % 2 == 0);
    ini.ReadString("a", 1);
  }
}

// The units are tiny because a fixed cost per line, section or item weighs most when few file
// bytes stand behind it.
const MemoryShape kMemoryShapes[] = {
    {"blank lines", [](size_t size) { return Repeat("\n", size); }, TouchEveryLine},
    {"blank lines, CR LF", [](size_t size) { return Repeat("\r\n", size); }, TouchEveryLine},
    {"empty sections", [](size_t size) { return Repeat("[]\n", size); }, TouchEveryLine},
    {"distinct short sections",
     [](size_t size) {
       std::string text;
       for (uint32_t i = 0; text.size() < size; ++i) {
         text += '[';
         // Writes i in base 90 as characters from 33 upwards, lowest digit first. Digit 60 would
         // be 93, the closing bracket that ends the name, so digits from 60 on move up by one: 60
         // becomes 94. For i = 0 no digit is written and the header is "[]".
         for (uint32_t n = i; n; n /= 90) text += static_cast<char>(33 + n % 90 + (n % 90 >= 60 ? 1 : 0));
         text += "]\n";
       }
       return text;
     },
     TouchEveryLine},
    {"sections of one key", [](size_t size) { return Repeat("[s]\na=1\n", size); }, TouchEveryLine},
    {"plain a=b lines", [](size_t size) { return "[S]\n" + Repeat("a=b\n", size); }, TouchEveryLine},
    {"long list", [](size_t size) { return "[S]\nK=" + Repeat(",", size); },
     [](TIniFile& ini) {
       ini.SelectSection("S");
       const int32_t count = ini.ValueCount("K");
       for (int32_t i = 1; i <= count; ++i) ini.ReadString("K", i);
     }},
    {"long list of items", [](size_t size) { return "[S]\nK=" + Repeat("a,", size); },
     [](TIniFile& ini) {
       ini.SelectSection("S");
       const int32_t count = ini.ValueCount("K");
       for (int32_t i = 1; i <= count; ++i) ini.ReadString("K", i);
     }},
};

TEST(IniFile, AnyFileCostsAtMostFourTimesItsSize) {
  for (const MemoryShape& shape : kMemoryShapes) {
    SCOPED_TRACE(shape.name);
    const std::string text = shape.make(1 << 20);
    // The meter starts after the text is built, so the input itself is not counted against the
    // limit.
    TMeterScope meter;
    {
      TIniFile ini;
      ASSERT_TRUE(ini.LoadFromBuffer(text.data(), text.size()));
      shape.touch(ini);
      // Measured while the object is still alive. The peak checked after the block also covers
      // temporary memory used during loading and touching.
      const double held = static_cast<double>(meter.NowAbove()) / static_cast<double>(text.size());
      EXPECT_LE(held, 4.0) << held << " bytes of memory per byte of file";
    }
    EXPECT_LE(static_cast<double>(meter.PeakAbove()) / static_cast<double>(text.size()), 4.0);
  }
}

TEST_F(IniFileOnDisk, NoMemoryRefusesTheFileWithALine) {
  // Room for less than the file's bytes, and for the bytes but not the section table.
  const std::string text = Repeat("[]\n", 1 << 20);
  WriteFile("Big.ini", text);
  struct Case {
    const char* name;
    // Half the size cannot even hold the file's bytes; one and a half times holds them but leaves
    // too little for a table of one section per three bytes.
    size_t room;
  } cases[] = {{"no room for the bytes", text.size() / 2}, {"no room for the sections", text.size() * 3 / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_ClearErrorText();
    TIniFile ini;
    bool loaded, fromBuffer;
    {
      // The limit ends with this block, because the checks and the strings built below need memory
      // themselves.
      TMeterLimit limit(c.room);
      loaded = ini.Load(Path("Big.ini"));
      fromBuffer = ini.LoadFromBuffer(text.data(), text.size(), Path("Big.ini"));
    }
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(fromBuffer);
    EXPECT_EQ(ini.SectionCount(), 0);
    const std::string line = "\n\rTIniFile.Load(" + Path("Big.ini") + ") -> OUT OF MEMORY!";
    // Both ways of loading report the same line under the name TIniFile.Load, so the text holds it
    // twice.
    EXPECT_EQ(Engine_ErrorText(), line + line);
    ASSERT_TRUE(ini.Load(Path("Big.ini")));  // with memory again it loads
    // Three bytes make one "[]\n" header, and each header is a section of its own although all the
    // names are empty.
    EXPECT_EQ(ini.SectionCount(), static_cast<int32_t>(text.size() / 3));
  }
  Engine_ClearErrorText();
}

}  // namespace

/*
 * Exercises the reader for section-based scripts, in which "[Name]" headers are followed by lines,
 * many of them "key=value". Each test builds a TScript from a text buffer or a file and, where it
 * reads values, selects a section first, because lookups by key or line number work on the
 * selected section. Out-of-range indexes and missing keys are expected to yield empty strings,
 * false or the caller's default. The last test only feeds malformed bytes through the same calls.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/Tv6_System/Script.h"
#include "engine/Tv6_System/ZipFile.h"

namespace {

TEST(Script, LastMatchingLineWinsAndListsHonourQuotes) {
  TScript script = TScript::FromBuffer(
      "[Army]\r\n"
      "Speed = 1\r\n"
      "Speed = 2\r\n"
      "Name = \"a,b\",c , \"d\"\r\n"
      "Flags=yes,Y,1,true,TRUE,,\"\r\n"
      "Ratio = 1.5, x\r\n",
      false);
  ASSERT_TRUE(script.SelectSection("Army"));
  EXPECT_EQ(script.ReadString("Speed", 0), "2");
  EXPECT_TRUE(script.KeyExists("Speed"));
  // Keys are matched with case, so "speed" does not find "Speed".
  EXPECT_FALSE(script.KeyExists("speed"));
  EXPECT_EQ(script.ValueCount("Name"), 3);
  EXPECT_EQ(script.ReadString("Name", 1), "a,b");
  EXPECT_EQ(script.ReadString("Name", 2), "c");
  EXPECT_EQ(script.ReadString("Name", 3), "d");
  EXPECT_EQ(script.ReadString("Name", 4), "");
  // Position -1 returns the whole right-hand side with quotes and blanks as written, while
  // positions from 1 return single items, trimmed and unquoted.
  EXPECT_EQ(script.ReadString("Name", -1), "\"a,b\",c , \"d\"");
  // "yes", "Y" and "1" count as true here but "true" and "TRUE" do not, which differs from
  // ParseBool, where "True" is true and "1" is false.
  const bool flags[] = {true, true, true, false, false, false, false};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(script.ReadBool("Flags", i + 1), flags[i]) << i;
  EXPECT_EQ(script.ValueCount("Flags"), 7);
  EXPECT_EQ(script.ReadString("Flags", 6), "");
  EXPECT_EQ(script.ReadString("Flags", 7), "");  // the unclosed quote swallows the end of the list
  EXPECT_EQ(script.ReadInteger("Speed", 0, 9), 2);
  EXPECT_EQ(script.ReadInteger("Missing", 0, 9), 9);
  EXPECT_FLOAT_EQ(script.ReadFloat("Ratio", 1, 0), 1.5f);
  // The list "1.5, x" has two items, so item 3 does not exist and the default comes back.
  EXPECT_FLOAT_EQ(script.ReadFloat("Ratio", 3, 0.25f), 0.25f);
  EXPECT_EQ(script.ValueCount("Missing"), 0);
}

TEST(Script, FilterDropsEmptyValuesCommentsAndBlankLines) {
  const std::string file = "[W]\nName=\n// note\n\nText\nKey=1\n=\n";
  TScript raw = TScript::FromBuffer(file, false);
  ASSERT_TRUE(raw.SelectSection("W"));
  // The empty line counts, but the newline that ends the last line does not start a seventh.
  ASSERT_EQ(raw.LineCount(), 6);
  EXPECT_EQ(raw.Line(0), "Name=");
  EXPECT_TRUE(raw.KeyExists("Name"));
  // A key with nothing after "=" exists and still has no values, so KeyExists and ValueCount
  // answer different questions.
  EXPECT_EQ(raw.ValueCount("Name"), 0);

  TScript filtered = TScript::FromBuffer(file, true);
  ASSERT_TRUE(filtered.SelectSection("W"));
  ASSERT_EQ(filtered.LineCount(), 2);
  EXPECT_EQ(filtered.Line(0), "Text");
  EXPECT_EQ(filtered.Line(1), "Key=1");
  EXPECT_EQ(filtered.Line(2), "");
  EXPECT_EQ(filtered.Line(-1), "");
  EXPECT_FALSE(filtered.KeyExists("Name"));
}

TEST(Script, SectionsAndHeaders) {
  TScript script = TScript::FromBuffer("free\n[A]\n[B]\nx=1\n [C]\n[D\n[E]tail\ny=2", false);
  // "free" stands before the first header and belongs to no section; "[E]tail" still opens section
  // E, which gives A, B and E with indexes 0 to 2.
  ASSERT_EQ(script.LastSectionIndex(), 2);
  EXPECT_EQ(script.SectionName(0), "A");
  EXPECT_EQ(script.SectionName(2), "E");
  EXPECT_EQ(script.SectionName(3), "");
  ASSERT_TRUE(script.SelectSection("A"));
  EXPECT_EQ(script.LineCount(), 0);
  ASSERT_TRUE(script.SelectSection("B"));
  ASSERT_EQ(script.LineCount(), 3);  // " [C]" and "[D" are ordinary lines
  EXPECT_EQ(script.Line(1), " [C]");
  EXPECT_FALSE(script.SelectSection("C"));
  EXPECT_EQ(script.LineCount(), 3);  // selection unchanged
  ASSERT_TRUE(script.SelectIndex(2));
  EXPECT_EQ(script.ReadInteger("y", 0, 0), 2);
  EXPECT_FALSE(script.SelectIndex(3));
  EXPECT_FALSE(script.SelectIndex(-1));

  TScript headerless = TScript::FromBuffer("a=1\nb=2", false);
  // A last index of -1 means no section at all, so the lines of a text without headers cannot be
  // reached.
  EXPECT_EQ(headerless.LastSectionIndex(), -1);
  EXPECT_EQ(headerless.LineCount(), 0);
  EXPECT_EQ(headerless.Line(0), "");
  EXPECT_FALSE(headerless.KeyExists("a"));
  EXPECT_EQ(headerless.ReadString("a", 0), "");
}

TEST(Script, LineBreaksAndControlBytes) {
  // Tabs and other control bytes vanish from a line while spaces stay. The last case passes its
  // length, since a plain literal would end at the NUL byte.
  struct Case {
    std::string bytes;
    TStringArray lines;
  } cases[] = {
      {"[S]\r\na\r\nb", {"a", "b"}},
      {"[S]\ra\rb", {"a", "b"}},  // a lone CR ends a line without eating the next byte
      {"[S]\na\tb \x01\n\nc\n", {"ab ", "", "c"}},
      {std::string("[S]\n\0x\n", 6), {"x"}},
  };
  for (const Case& c : cases) {
    TScript script = TScript::FromBuffer(c.bytes, false);
    ASSERT_TRUE(script.SelectSection("S"));
    ASSERT_EQ(script.LineCount(), static_cast<int32_t>(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(script.Line(static_cast<int32_t>(i)), c.lines[i]);
  }
}

TEST(Script, ReadsAFileAndAMissingFileIsEmpty) {
  char pattern[] = "/tmp/script_test_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  std::ofstream(dir + "/Options_AI.ini", std::ios::binary) << "[MainAI]\r\nDepth = 3\r\n";
  // The name differs from the file on disk only in case, so the lookup has to ignore case.
  TScript script(dir + "/OPTIONS_AI.INI", false);
  ASSERT_TRUE(script.SelectSection("MainAI"));
  EXPECT_EQ(script.ReadInteger("Depth", 0, 0), 3);
  // The same text stored packed reads the same.
  TZipFile packed;
  packed.Init();
  packed.Open(dir + "/Packed.psi", 0);
  const std::string text = "[Main]\r\nTexture = Fire.tga\r\n";
  packed.Write(text.data(), static_cast<int32_t>(text.size()));
  ASSERT_TRUE(packed.Close(0x39));
  packed.Done();
  char magic[4] = {};
  std::ifstream(dir + "/Packed.psi", std::ios::binary).read(magic, 4);
  // Checks that the file really is packed; otherwise the read below would prove nothing about
  // unpacking.
  ASSERT_EQ(std::string(magic, 4), "Tvpf");
  TScript fromPack(dir + "/Packed.psi", true);
  ASSERT_TRUE(fromPack.SelectSection("Main"));
  EXPECT_EQ(fromPack.ReadString("Texture", 0), "Fire.tga");

  TScript missing(dir + "\\nothing.psi", true);
  EXPECT_EQ(missing.LastSectionIndex(), -1);
  // The name after the last backslash is kept even though nothing could be read.
  EXPECT_EQ(missing.FileName(), "nothing.psi");
  EXPECT_FALSE(missing.SelectSection("Main"));
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Script, HostileBytesAreHarmless) {
  const std::string cases[] = {
      "[",
      "[]",
      "]",
      "=",
      "\"",
      "[S]\n=\"",
      "[S]\n\"=,\"",
      std::string("[S]\nk=\0\"\0,", 10),
      "[S]\nk=" + std::string(10000, '"') + ",",
      "[S]\r",
      "\r\r\r\n\n\r",
  };
  for (const std::string& bytes : cases) {
    for (bool filter : {false, true}) {
      TScript script = TScript::FromBuffer(bytes, filter);
      // Runs from one below the first section to one past the last, and the loops below overstep
      // their ranges in the same way. There are no expectations: the test passes if no call
      // crashes or hangs.
      for (int32_t s = -1; s <= script.LastSectionIndex() + 1; ++s) {
        script.SelectIndex(s);
        for (int32_t n = -1; n <= script.LineCount(); ++n) script.Line(n);
        for (const char* key : {"k", "", "="}) {
          script.ValueCount(key);
          for (int32_t i = -1; i < 4; ++i) script.ReadString(key, i);
        }
      }
    }
  }
}

}  // namespace

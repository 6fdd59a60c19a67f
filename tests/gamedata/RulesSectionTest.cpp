/*
 * Compares TRulesSection with TIniFile, which serves as the reference: both answer the same
 * queries on the same text, and the answers must match. Expected values are therefore mostly not
 * written out, and a change in the reader's behaviour has to be followed by the section index. A
 * section must be selected in the reader before the index is built from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "gamedata/Global/RulesLoading.h"

namespace {

// The section index must read exactly what the engine's INI reader reads.
TEST(RulesSectionTest, ReadsWhatTheIniReaderReads) {
  // The lines gather awkward input: a repeated key, commas inside quotes and brackets, a quote
  // left open, a trailing comma, an empty value, a line without a separator and one without a
  // name.
  const std::string text =
      "[S]\r\n"
      "Name = Sir  Aldric, the Bold \r\n"
      "Name=Second line loses\r\n"
      "List=a, \"b, c\" ,(d,e), [f,g],{h,i}, ,last\r\n"
      "Open=\"never closed, at all\r\n"
      "Trailing=1,2,\r\n"
      "Empty=\r\n"
      "//Comment=5\r\n"
      "NoSeparator\r\n"
      "  Spaced   =  7 \r\n"
      "Number=1.5\r\n"
      "Real=2,1e+3\r\n"
      "Flag=yes\r\n"
      "=nameless\r\n";
  const char* const names[] = {"Name",   "List",   "Open", "Trailing", "Empty",   "//Comment", "NoSeparator",
                               "Spaced", "Number", "Real", "Flag",     "Missing", ""};
  for (const char* name : names) {
    // The range starts below the first item and goes on past the end of the short lists, so the
    // handling of absent items is compared too.
    for (int32_t index : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}) {
      SCOPED_TRACE(std::string(name) + " item " + std::to_string(index));
      // A new reader for every pair keeps earlier reads from influencing the result.
      TIniFile ini;
      ini.LoadFromBuffer(text.data(), text.size());
      ASSERT_TRUE(ini.SelectSection("S"));
      const TRulesSection section(ini);
      EXPECT_EQ(section.KeyExists(name), ini.KeyExists(name));
      EXPECT_EQ(section.ReadString(name, index), ini.ReadString(name, index));
      // The default of -9 occurs nowhere in the text, so falling back to it can't be mistaken for
      // a value read.
      EXPECT_EQ(section.ReadInteger(name, index, -9), ini.ReadInteger(name, index, -9));
      EXPECT_EQ(section.ReadFloat(name, index, -9.0f), ini.ReadFloat(name, index, -9.0f));
      EXPECT_EQ(section.ReadBool(name, index, true), ini.ReadBool(name, index, true));
      EXPECT_EQ(section.ReadWideString(name, index), ini.ReadWideString(name, index));
    }
    TIniFile ini;
    ini.LoadFromBuffer(text.data(), text.size());
    ini.SelectSection("S");
    const TRulesSection section(ini);
    EXPECT_EQ(section.ValueCount(name), ini.ValueCount(name)) << name;
  }
}

TEST(RulesSectionTest, AnEmptyOrMissingSectionHasNoKeys) {
  TIniFile ini;
  const TRulesSection none(ini);
  EXPECT_FALSE(none.KeyExists("Name"));
  EXPECT_EQ(none.ReadInteger("Name", -1, 4), 4);
  const std::string text = "[A]\r\n[B]\r\nKey=1\r\n";
  ini.LoadFromBuffer(text.data(), text.size());
  ini.SelectSection("A");
  // Key stands in the next section, so a count above zero would mean that the index had run past
  // the end of A.
  EXPECT_EQ(TRulesSection(ini).ValueCount("Key"), 0);
}

}  // namespace

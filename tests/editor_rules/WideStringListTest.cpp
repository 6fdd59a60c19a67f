/*
 * Checks how a list of UTF-16 lines is edited and saved. Format 0 writes the current code page, 1
 * writes little-endian UTF-16 after the mark FF FE, and 2 writes UTF-8 without a mark; CR LF
 * follows each line. Files are read back and compared as hex text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/WideStringList/WideStringList.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  // The unsigned type matters: a signed byte above 7F would give a negative index into digits.
  for (const unsigned char c : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  Platform_ReadFile(path, bytes);
  return bytes;
}

// The tag 7 is not part of the saved bytes, so it shows up in no expected text.
TWideStringList ListOf(std::initializer_list<std::u16string_view> lines) {
  TWideStringList list;
  for (const std::u16string_view line : lines) list.Add(line, 7);
  return list;
}

TEST(WideStringList, WritesTheBytesOfEachFormat) {
  TTestFolder folder("wide_list");
  const std::string path = folder.File("list.txt");
  struct TCase {
    TWideStringList List;
    uint8_t Format;
    std::string Hex;
  };
  // U+042F becomes 2F 04 in format 1 and D0 AF in format 2. A line break inside an item is written
  // as it stands, and an empty list still gets the mark in format 1.
  const TCase cases[] = {
      {ListOf({}), 1, "FF FE"},
      {ListOf({}), 2, ""},
      {ListOf({}), 0, ""},
      {ListOf({u"a", u"", u"b\r\nc"}), 2, "61 0D 0A 0D 0A 62 0D 0A 63 0D 0A"},
      {ListOf({u"a", u"", u"b\r\nc"}), 0, "61 0D 0A 0D 0A 62 0D 0A 63 0D 0A"},
      {ListOf({u"\u042F"}), 1, "FF FE 2F 04 0D 00 0A 00"},
      {ListOf({u"\u042F"}), 2, "D0 AF 0D 0A"},
  };
  for (const TCase& c : cases) {
    // Each save replaces the whole file: a shorter text leaves no old bytes behind.
    ASSERT_TRUE(c.List.SaveToFile(path, c.Format));
    EXPECT_EQ(Hex(FileBytes(path)), c.Hex) << "format " << int(c.Format);
  }
}

TEST(WideStringList, TheCodePageFormatTakesTheCurrentCodePage) {
  const TWideStringList list = ListOf({u"\u042F\u20AC"});
  ASSERT_TRUE(Platform_SetCodePage(CODEPAGE_CYRILLIC));
  EXPECT_EQ(Hex(list.Bytes(0)), "DF 88 0D 0A");
  ASSERT_TRUE(Platform_SetCodePage(CODEPAGE_WESTERN));
  EXPECT_EQ(Hex(list.Bytes(0)), "3F 80 0D 0A");  // a letter the code page lacks becomes "?"
}

TEST(WideStringList, DeleteAndClearKeepTheOrder) {
  TWideStringList list = ListOf({u"one", u"two", u"three"});
  list.Delete(1);
  // Two lines are left, so 5 and -1 are both out of range and must change nothing.
  list.Delete(5);
  list.Delete(-1);
  EXPECT_EQ(list.GetText(), u"one\r\nthree\r\n");
  list.Add(u"four", 9);
  list.Delete(0);
  EXPECT_EQ(list.GetText(), u"three\r\nfour\r\n");
  EXPECT_EQ(list.Item(1).Text, u"four");
  EXPECT_EQ(list.Item(1).Tag, 9);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetText(), u"");
}

TEST(WideStringList, AFailedSaveReportsAndKeepsTheOldFile) {
  TTestFolder folder("wide_list");
  const std::string path = folder.File("old.txt");
  const TWideStringList list = ListOf({u"new"});
  ASSERT_TRUE(Platform_WriteFileAtomic(path, "old bytes", 9));
  // Without write permission on the folder no new file can be made in it, although old.txt itself
  // could still be overwritten in place.
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0500), 0);
  // The result is kept and checked later, so that the permissions are restored first.
  const bool written = list.SaveToFile(path, 2);
  ::chmod(folder.Path().c_str(), 0700);
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(written);
    EXPECT_EQ(FileBytes(path), "old bytes");
  }
  // A folder in the file's place: refused, nothing left beside it.
  const std::string taken = folder.File("taken");
  ASSERT_TRUE(Platform_CreateDirs(taken));
  EXPECT_FALSE(list.SaveToFile(taken, 2));
  EXPECT_TRUE(Platform_DirExists(taken));
  EXPECT_FALSE(Platform_FileExists(taken + ".saving"));
  // A missing folder.
  EXPECT_FALSE(list.SaveToFile(folder.File("none/file.txt"), 2));
}

}  // namespace

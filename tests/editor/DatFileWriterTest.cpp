// The editor's writers of container entries, raw strings and Workshop packages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/DatFileWriter.h"
#include "launcher/Workshop.h"
#include "tests/support/TestSupport.h"

namespace {

// A file that cannot be opened reads as an empty string, so a missing output shows up as a content
// mismatch in the comparison, not as an error here.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Leaves the found entry current, so a caller can check CurrentEntry() right after. Both checks
// are non-fatal: a missing name is reported and the test goes on.
std::string EntryBytes(TDatFile& dat, const char* name) {
  EXPECT_TRUE(dat.FindEntry(name)) << name;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(dat.ReadEntry(dat.Current, bytes));
  return std::string(bytes.begin(), bytes.end());
}

TEST(DatFileWriter, LineAndWideEntriesAndTheTotal) {
  TTestFolder folder("dat");
  TDatFile dat;
  dat.Init();
  ASSERT_TRUE(dat.WriteString("Lines", "one"));
  ASSERT_TRUE(dat.WriteString("Lines", "two"));
  ASSERT_TRUE(dat.WriteWideString("Empty", u""));
  ASSERT_TRUE(dat.WriteWideString("Wide", u"Hé"));
  EXPECT_EQ(dat.EntryCount(), 3);
  // "one" and "two" take 5 bytes each with their line ends, the empty wide string is a bare 4-byte
  // length, and "Hé" is that length plus two 2-byte units.
  EXPECT_EQ(dat.TotalSize(), 10 + 4 + 8);
  int pieces = 0;
  dat.SetChunk(1, [&] { ++pieces; });
  const std::string path = folder.File("t.dat");
  ASSERT_TRUE(dat.Save(0x30, path));
  EXPECT_GT(pieces, 0);
  dat.Done();

  TDatFile in;
  in.Init();
  ASSERT_TRUE(in.Open(path));
  EXPECT_EQ(EntryBytes(in, "Lines"), "one\r\ntwo\r\n");
  // Both writes under the same name grew one entry of 10 bytes instead of adding a second element.
  EXPECT_EQ(in.CurrentEntry()->ElementCount, 1);
  EXPECT_EQ(in.CurrentEntry()->ElementSize, 10);
  EXPECT_EQ(EntryBytes(in, "Empty"), std::string(4, '\0'));
  // The prefix counts bytes, 4, not the two characters. The explicit 8 keeps the embedded zeros in
  // the expected string.
  EXPECT_EQ(EntryBytes(in, "Wide"), std::string("\x04\0\0\0H\0\xE9\0", 8));
  in.Done();
}

TEST(DatFileWriter, LengthPrefixedStrings) {
  TTestFolder folder("raw");
  const std::string path = folder.File("s.bin");
  const TRawFile file = FileOpenRaw(path);
  ASSERT_NE(file, INVALID_RAW_FILE);
  // The result counts the 4-byte length too. With -1 each string follows the last one; position 0
  // then overwrites the first 5 bytes, so "bc" of "abc" survives and the file stays 11 bytes long.
  EXPECT_EQ(FileWriteStr(file, "abc", -1), 7);
  EXPECT_EQ(FileWriteStr(file, "", -1), 4);
  EXPECT_EQ(FileWriteStr(file, "Z", 0), 5);
  FileCloseRaw(file);
  EXPECT_EQ(ReadAll(path), std::string("\x01\0\0\0Zbc\0\0\0\0", 11));
}

TEST(DatFileWriter, PackagesUnpackToTheSameBytes) {
  TTestFolder folder("pack");
  const std::string program = folder.Path().string() + "/";
  std::filesystem::create_directories(program + "Mods/Lake/Scenarios");
  std::filesystem::create_directories(program + "Mods/Empty");
  // Longer than a 16-bit size can express. The pattern repeats every 251 bytes, so blocks shifted
  // by a power of two would not match.
  std::string big(70000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 % 251);
  std::ofstream(program + "Mods/Lake/Scenarios/Lake.Zvl", std::ios::binary) << big;
  std::ofstream(program + "Mods/Lake/Readme.txt", std::ios::binary) << "read me";

  const std::string package = program + "Lake.pack";
  ASSERT_TRUE(Pack_DatFolder(program, "Mods\\Lake", package));
  const std::string out = program + "out/";
  std::filesystem::create_directories(out);
  ASSERT_TRUE(UnpackDatFile(package, false, out));
  EXPECT_EQ(ReadAll(out + "Mods/Lake/Scenarios/Lake.Zvl"), big);
  EXPECT_EQ(ReadAll(out + "Mods/Lake/Readme.txt"), "read me");

  // An empty or missing folder packs nothing; a name a container cannot hold is refused whole.
  EXPECT_FALSE(Pack_DatFolder(program, "Mods\\Empty", program + "Empty.pack"));
  EXPECT_FALSE(Pack_DatFolder(program, "Mods\\None", program + "None.pack"));
  EXPECT_FALSE(std::filesystem::exists(program + "Empty.pack"));
  const std::string longName = "Mods\\Lake\\" + std::string(60, 'x');
  // The file really exists, so the refusal comes from its name and not from a failed read.
  std::ofstream(program + "Mods/Lake/" + std::string(60, 'x'), std::ios::binary) << "x";
  EXPECT_FALSE(Pack_DatFiles(program, {longName}, program + "Long.pack"));
  EXPECT_FALSE(std::filesystem::exists(program + "Long.pack"));
}

}  // namespace

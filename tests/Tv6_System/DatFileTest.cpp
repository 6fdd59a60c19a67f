/*
 * Exercises TDatFile, a container of named tables stored raw or packed with bzip2, from both
 * sides. The writing tests append blocks, save, and compare the file with bytes laid out by
 * TBytesBuilder or read it back; the reading tests build valid or damaged files by hand and check
 * what Open and the read calls give. The error text is shared by all the containers, so tests
 * clear it before they compare it exactly. An object goes through Init, then Open or writes, then
 * Save or reads, then Done, and a successful Save uses up its entries.
 */
#include <bzlib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/FileSystem.h"
#include "tests/Tv6_System/Bzip2TestSupport.h"
#include "tests/support/AllocationMeter.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds container files byte by byte, as the format lays them out.
struct TBytesBuilder {
  // The bytes built so far. The calls append and return the builder, so a file reads as one chain
  // in disk order; offsets and sizes are not worked out here, the caller passes them in.
  Bytes Out;
  TBytesBuilder& Text(std::string_view text) {
    Out.insert(Out.end(), text.begin(), text.end());
    return *this;
  }
  TBytesBuilder& U8(uint8_t value) {
    Out.push_back(value);
    return *this;
  }
  TBytesBuilder& U16(uint16_t value) {
    Out.push_back(value & 0xFF);
    Out.push_back(value >> 8);
    return *this;
  }
  // Goes through uint32_t so that negative values shift as plain bits: -1 becomes four 0xFF bytes.
  TBytesBuilder& I32(int32_t value) {
    for (int i = 0; i < 4; ++i) Out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    return *this;
  }
  TBytesBuilder& Raw(const Bytes& bytes) {
    Out.insert(Out.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // The header takes 15 bytes: magic at 0, chunk size in KB at 4, packing level at 6, directory
  // offset at 7 and entry count at 11. The offset is fixed at 15 because the directory follows at
  // once.
  TBytesBuilder& Header(uint16_t chunkKB, uint8_t level, int32_t entries) {
    return Text("GBDF").U16(chunkKB).U8(level).I32(15).I32(entries);
  }
  TBytesBuilder& Entry(std::string_view name, int32_t offset, int32_t stored, int32_t elementSize,
                       int32_t elementCount) {
    // A record is 85 bytes: a length byte, the name padded with zeros to 64, then five 32-bit
    // fields at 65 (data offset), 69 (stored size), 73 (element size), 77 (element count) and 81
    // (their product). The name must not exceed 64 bytes, or the padding count would wrap.
    U8(static_cast<uint8_t>(name.size())).Text(name);
    Out.insert(Out.end(), 64 - name.size(), 0);
    return I32(offset).I32(stored).I32(elementSize).I32(elementCount).I32(elementSize * elementCount);
  }
};

// The same size and seed give the same bytes on each run, so a test can build its expected data
// again. Values stay within 0 to 6.
Bytes Pattern(size_t size, uint32_t seed = 1) {
  Bytes out(size);
  for (auto& byte : out) {
    seed = seed * 134775813u + 1;
    byte = static_cast<uint8_t>((seed >> 24) % 7);  // compressible, not trivial
  }
  return out;
}

class DatFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    file_.Init();
  }
  void TearDown() override { file_.Done(); }
  std::string Path(const std::string& name = "test.dat") const { return (dir_ / name).string(); }
  void WriteFile(const Bytes& bytes, const std::string& name = "test.dat") {
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but carries
    // on.
    ASSERT_TRUE(Platform_WriteFileAtomic(Path(name), bytes.data(), bytes.size()));
  }
  Bytes ReadFile(const std::string& name = "test.dat") {
    Bytes bytes;
    // EXPECT is needed here because ASSERT returns without a value, which a function returning
    // Bytes cannot do.
    EXPECT_TRUE(Platform_ReadFile(Path(name), bytes));
    return bytes;
  }

  // Must stay above dir_, which is bound to this folder's path: members are initialised in the
  // order of their declaration.
  TTestFolder folder_{"datfile"};
  const std::filesystem::path& dir_ = folder_.Path();
  TDatFile file_;
};

TEST_F(DatFileTest, WritesOnePackedTableAsLaidOut) {
  Bytes table = Pattern(24);
  ASSERT_TRUE(file_.WriteBlock("A", table.data(), 8, 3));
  ASSERT_TRUE(file_.Save(0x30, Path()));

  // With chunk size 0 the whole table is one chunk. Its data starts at 100, the 15-byte header
  // plus one 85-byte record, and the stored size counts the 4-byte chunk length as well as the
  // packed bytes.
  Bytes chunk = Bzip(table, 1);
  TBytesBuilder expected;
  expected.Header(0, 1, 1).Entry("A", 100, 4 + static_cast<int32_t>(chunk.size()), 8, 3);
  expected.I32(static_cast<int32_t>(chunk.size())).Raw(chunk);
  EXPECT_EQ(expected.Out, ReadFile());
}

TEST_F(DatFileTest, WritesRawChunksOfTheChunkSize) {
  // 2048 bytes in 1 KB chunks: 1024, 1024 and an empty chunk; 1024 bytes: one chunk.
  Bytes big = Pattern(2048, 7), small = Pattern(1024, 9);
  file_.ChunkSize = 1;
  ASSERT_TRUE(file_.WriteBlock("Big", big.data(), 1, 2048));
  ASSERT_TRUE(file_.WriteBlock("Small", small.data(), 4, 256));
  ASSERT_TRUE(file_.Save(0x10, Path()));

  // Two records put the data at 15 + 170 = 185. Big stores three chunk lengths and its 2048 bytes,
  // 2060 in all, so Small starts at 2245.
  const int32_t data = 15 + 2 * 85;
  const int32_t bigStored = 3 * 4 + 2048;
  TBytesBuilder expected;
  expected.Header(1, 0, 2)
      .Entry("Big", data, bigStored, 1, 2048)
      .Entry("Small", data + bigStored, 1028, 4, 256);
  expected.I32(1024).Raw(Bytes(big.begin(), big.begin() + 1024));
  expected.I32(1024).Raw(Bytes(big.begin() + 1024, big.end())).I32(0);
  expected.I32(1024).Raw(small);
  EXPECT_EQ(expected.Out, ReadFile());

  // The saved object is opened again without a new Init, and the read must also cope with the
  // empty chunk that ends Big.
  ASSERT_TRUE(file_.Open(Path()));
  std::vector<uint8_t> back(2048);
  ASSERT_TRUE(file_.ReadBlock("Big", back.data(), back.size(), 2048, 0));
  EXPECT_EQ(big, back);
}

TEST_F(DatFileTest, PackedChunksRoundTripAndAreIdenticalOnAnyWorkerCount) {
  // 307217 bytes in chunks of 16384 make 18 full chunks and a last one of 12305, hence the 19
  // progress calls. The odd 17 bytes keep the size off any round boundary.
  Bytes table = Pattern(300 * 1024 + 17, 3);
  Bytes files[3];
  int32_t workers[3] = {1, 4, 0};
  for (int i = 0; i < 3; ++i) {
    TDatFile writer;
    writer.Init();
    writer.ChunkSize = 16;
    writer.Workers = workers[i];
    int progress = 0;
    writer.OnProgress = [&] { ++progress; };
    ASSERT_TRUE(writer.WriteBlock("T", table.data(), 1, static_cast<int32_t>(table.size())));
    ASSERT_TRUE(writer.Save(0x49, Path()));
    EXPECT_EQ(19, progress);  // 300 KB + 17 in 16 KB chunks
    writer.Done();
    // Read at once, because the three writers save to the same path and the next one replaces the
    // file.
    files[i] = ReadFile();
  }
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0], files[2]);
  EXPECT_EQ(9, files[0][6]);

  for (int32_t count : {1, 4}) {
    TDatFile reader;
    reader.Init();
    reader.Workers = count;
    ASSERT_TRUE(reader.Open(Path()));
    std::vector<uint8_t> all;
    ASSERT_TRUE(reader.ReadEntry(0, all));
    EXPECT_EQ(table, all);
    reader.Done();
  }
}

TEST_F(DatFileTest, AppendsJoinIntoOneTableAndReadsFollowTheCursorOrIndex) {
  std::vector<uint8_t> first(5 * 12), second(7 * 12);
  // Counting bytes make a row's first byte tell its number: row n starts with 12 * n, and the
  // second block carries on at 60 where the first stops.
  std::iota(first.begin(), first.end(), 0);
  std::iota(second.begin(), second.end(), 60);
  ASSERT_TRUE(file_.WriteBlock("Rows", first.data(), 12, 5));
  ASSERT_TRUE(file_.WriteBlock("Rows", second.data(), 12, 7));
  ASSERT_TRUE(file_.Save(0x30, Path()));

  ASSERT_TRUE(file_.Open(Path()));
  ASSERT_TRUE(file_.FindEntry("Rows"));
  EXPECT_EQ(12, file_.CurrentEntry()->ElementSize);
  EXPECT_EQ(12, file_.CurrentEntry()->ElementCount);
  uint8_t row[12];
  ASSERT_TRUE(file_.ReadBlock("Rows", row, sizeof row, 1, 0));
  EXPECT_EQ(0, row[0]);
  ASSERT_TRUE(file_.ReadBlock("Rows", row, sizeof row, 1, 0));
  EXPECT_EQ(12, row[0]);
  // Index 0 means "from the cursor", so it cannot ask for the first row once the cursor has moved.
  // Other indexes count rows from zero: 6 gives the row that starts with 72. The cursor then
  // stands behind that row, so the next sequential read gives row 7, which starts with 84.
  ASSERT_TRUE(file_.ReadBlock("Rows", row, sizeof row, 1, 6));  // by index, whatever the cursor
  EXPECT_EQ(72, row[0]);
  ASSERT_TRUE(file_.ReadBlock("Rows", row, sizeof row, 1, 0));
  EXPECT_EQ(84, row[0]);
  EXPECT_FALSE(file_.FindEntry("rows"));  // names are case-sensitive
  // A failed search drops the entry found before, so CurrentEntry has to be checked after each
  // FindEntry.
  EXPECT_EQ(nullptr, file_.CurrentEntry());
}

TEST_F(DatFileTest, TextsAndLines) {
  ASSERT_TRUE(file_.WriteStr("Lines", "ab"));
  ASSERT_TRUE(file_.WriteStr("Lines", "cd"));
  // The literal's own terminator is written too: 3 + 1 + 3 + 1 = 8 bytes, two zero-terminated
  // texts in one entry.
  const char narrow[] = "one\0two";
  ASSERT_TRUE(file_.WriteBlock("Narrow", narrow, 1, 8));
  std::u16string wide = u"\u0416x";
  // A wide text is stored as its length in bytes, then its UTF-16 units: two units give 4. The two
  // writes append to the same entry, which ends up 8 bytes long.
  int32_t byteCount = 4;
  ASSERT_TRUE(file_.WriteBlock("Wide", &byteCount, 1, 4));
  ASSERT_TRUE(file_.WriteBlock("Wide", wide.data(), 1, 4));
  ASSERT_TRUE(file_.Save(0x10, Path()));

  Bytes bytes = ReadFile();
  // Three records place the first data at 15 + 255 = 270, and Lines takes 12 bytes there; the
  // check comes first so that the lookups below stay inside the buffer.
  ASSERT_GE(bytes.size(), 15u + 3 * 85 + 12);
  EXPECT_EQ(8, bytes[15 + 73]);  // "Lines": one element of 8 bytes
  EXPECT_EQ(1, bytes[15 + 77]);
  const uint8_t lines[] = {8, 0, 0, 0, 'a', 'b', 13, 10, 'c', 'd', 13, 10};
  EXPECT_EQ(0, std::memcmp(bytes.data() + 15 + 3 * 85, lines, sizeof lines));

  ASSERT_TRUE(file_.Open(Path()));
  EXPECT_EQ("ab", file_.ReadLine("Lines"));
  EXPECT_EQ("cd", file_.ReadLine("Lines"));
  // Reading past the last text gives an empty one, and so does an absent name; neither adds an
  // error line, so a caller cannot tell the end from an empty text by the result alone.
  EXPECT_EQ("", file_.ReadLine("Lines"));
  EXPECT_EQ("one", file_.ReadStr("Narrow"));
  EXPECT_EQ("two", file_.ReadStr("Narrow"));
  EXPECT_EQ(wide, file_.ReadWideStr("Wide"));
  EXPECT_EQ(u"", file_.ReadWideStr("Wide"));
  EXPECT_EQ("", file_.ReadStr("Absent"));
  EXPECT_FALSE(Engine_HasErrors());
}

TEST_F(DatFileTest, LongNamesAreCutAndNeverFoundAgain) {
  const std::string name(70, 'n');
  uint8_t value = 1;
  ASSERT_TRUE(file_.WriteBlock(name, &value, 1, 1));
  // The lookup uses all 70 letters while the stored name has 64, so the second write does not find
  // the first entry and starts another instead of appending. Both entries end up with the same cut
  // name.
  ASSERT_TRUE(file_.WriteBlock(name, &value, 1, 1));
  ASSERT_EQ(2, file_.EntryCount());
  EXPECT_EQ(std::string(64, 'n'), file_.Entry(0).NameText());
  EXPECT_FALSE(file_.FindEntry(name));
  EXPECT_TRUE(file_.FindEntry(std::string(64, 'n')));
}

TEST_F(DatFileTest, AnEntryKeepsOneElementSize) {
  uint8_t data[16] = {};
  ASSERT_TRUE(file_.WriteBlock("T", data, 8, 1));
  // The refused append must leave the entry as it was, with its count still at 1. The file part of
  // the error line is empty because this container has neither been opened nor saved.
  EXPECT_FALSE(file_.WriteBlock("T", data, 4, 1));
  EXPECT_EQ(1, file_.Entry(0).ElementCount);
  EXPECT_EQ("\n\rTDatFile.WriteBlock(, T) -> ELEMENT SIZE DIFFERS!", Engine_ErrorText());
}

TEST_F(DatFileTest, ModeBytes) {
  // The high digit picks the way of saving and the low one can give the level. 0x00 succeeds
  // without writing; 0x1x stores raw and 0x3x packs at level 1, whatever the low digit; 0x45 and
  // 0x59 take levels 5 and 9 from it. In 0x4C the digit is 12, above bzip2's highest level of 9,
  // and the table is stored raw.
  struct TCase {
    uint8_t Mode;
    bool Written;
    uint8_t Level;
  } cases[] = {
      {0x00, false, 0}, {0x10, true, 0}, {0x13, true, 0}, {0x30, true, 1},
      {0x3F, true, 1},  {0x45, true, 5}, {0x4C, true, 0}, {0x59, true, 9},
  };
  Bytes table = Pattern(64);
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    // Without this, the file of the case before would still be there and the check for existence
    // would say nothing about this save.
    std::filesystem::remove(Path());
    TDatFile writer;
    writer.Init();
    ASSERT_TRUE(writer.WriteBlock("T", table.data(), 1, 64));
    EXPECT_TRUE(writer.Save(c.Mode, Path()));
    writer.Done();
    EXPECT_EQ(c.Written, std::filesystem::exists(Path()));
    if (!c.Written) continue;
    Bytes bytes = ReadFile();
    EXPECT_EQ(c.Level, bytes[6]);
    TDatFile reader;
    reader.Init();
    ASSERT_TRUE(reader.Open(Path()));
    std::vector<uint8_t> back;
    ASSERT_TRUE(reader.ReadEntry(0, back));
    EXPECT_EQ(table, back);
    reader.Done();
  }
}

TEST_F(DatFileTest, OnlyWhenModifiedKeepsTheStoredPacking) {
  Bytes table = Pattern(3000);
  file_.ChunkSize = 1;
  ASSERT_TRUE(file_.WriteBlock("T", table.data(), 1, 3000));
  ASSERT_TRUE(file_.Save(0x47, Path()));
  Bytes before = ReadFile();

  TDatFile reopened;
  reopened.Init();
  ASSERT_TRUE(reopened.Open(Path()));
  // Mode 0x20 writes only if something was appended since Open. Without a path the save goes to
  // the file that was opened.
  EXPECT_TRUE(reopened.Save(0x20));  // nothing appended: nothing written
  EXPECT_EQ(before, ReadFile());

  reopened.Init();
  ASSERT_TRUE(reopened.Open(Path()));
  uint8_t extra[4] = {1, 2, 3, 4};
  ASSERT_TRUE(reopened.WriteBlock("U", extra, 4, 1));
  // Now there is a change, so the file is written again, with the 1 KB chunks and level 7 it was
  // opened with; the caller sets neither on this object.
  ASSERT_TRUE(reopened.Save(0x20));
  reopened.Done();
  Bytes after = ReadFile();
  EXPECT_EQ(1, after[4]);  // chunk size 1 KB
  EXPECT_EQ(7, after[6]);  // level 7

  reopened.Init();
  ASSERT_TRUE(reopened.Open(Path()));
  std::vector<uint8_t> back;
  ASSERT_TRUE(reopened.ReadEntry(0, back));
  EXPECT_EQ(table, back);
  uint8_t read[4] = {};
  ASSERT_TRUE(reopened.ReadBlock("U", read, sizeof read, 1, 0));
  EXPECT_EQ(0, std::memcmp(extra, read, 4));
  reopened.Done();
}

// A table copied as it was stored is written again byte for byte without being unpacked: a few KB
// that stand for 16 MB cost a few KB. Saved with other packing, it is refused with one line.
TEST_F(DatFileTest, AStoredEntryIsCopiedWithoutUnpacking) {
  const Bytes zeros(16u << 20, 0);
  const Bytes small = Pattern(300);
  ASSERT_TRUE(file_.WriteBlock("Big", zeros.data(), 1, int32_t(zeros.size())));
  ASSERT_TRUE(file_.WriteBlock("Small", small.data(), 3, 100));
  ASSERT_TRUE(file_.Save(0x49, Path()));
  const Bytes before = ReadFile();

  TDatFile in, out;
  in.Init();
  out.Init();
  ASSERT_TRUE(in.Open(Path()));
  {
    // Opened after the 16 MB of zeros exist, so the limit covers the copying and saving alone:
    // unpacking Big would take 16 MB against the 1 MB allowed.
    TMeterScope meter;
    for (int32_t i = 0; i < in.EntryCount(); ++i) ASSERT_TRUE(out.CopyStoredEntry(in, i));
    EXPECT_FALSE(out.CopyStoredEntry(in, 0)) << "the name is taken";
    // The source holds entries 0 and 1, so index 2 is the first one out of range.
    EXPECT_FALSE(out.CopyStoredEntry(in, 2));
    const uint8_t extra[2] = {5, 6};
    ASSERT_TRUE(out.WriteBlock("Extra", extra, 2, 1));
    // The entries were packed under mode 0x49, yet a 0x30 save takes their chunks as they are; the
    // raw 0x10 save further down is the one that is refused.
    ASSERT_TRUE(out.Save(0x30, Path("copy.dat"))) << Engine_ErrorText();
    EXPECT_LT(meter.PeakAbove(), size_t(1) << 20);
  }
  const Bytes copy = ReadFile("copy.dat");
  for (int32_t i = 0; i < in.EntryCount(); ++i) {
    const TDatFileEntry& a = in.Entry(i);
    TDatFile reread;
    reread.Init();
    ASSERT_TRUE(reread.Open(Path("copy.dat")));
    ASSERT_TRUE(reread.FindEntry(a.NameText()));
    const TDatFileEntry& b = *reread.CurrentEntry();
    EXPECT_EQ(b.ElementSize, a.ElementSize);
    EXPECT_EQ(b.ElementCount, a.ElementCount);
    // Offsets differ between the two files, because a third directory record moves the data from
    // 185 to 270, so each side uses its own. This form of std::equal also fails when the stored
    // sizes differ.
    EXPECT_TRUE(std::equal(before.begin() + a.DataOffset, before.begin() + a.DataOffset + a.StoredSize,
                           copy.begin() + b.DataOffset, copy.begin() + b.DataOffset + b.StoredSize))
        << a.NameText();
    Bytes back;
    ASSERT_TRUE(reread.ReadEntry(reread.Current, back));
    EXPECT_EQ(back, i == 0 ? zeros : small);
    reread.Done();
  }

  TDatFile raw;
  raw.Init();
  // The source is used once more here, which is why its Done comes only at the end.
  ASSERT_TRUE(raw.CopyStoredEntry(in, 1));
  Engine_ClearErrorText();
  EXPECT_FALSE(raw.Save(0x10, Path("raw.dat")));
  EXPECT_NE(Engine_ErrorText().find("ENTRY STORED WITH OTHER PACKING"), std::string::npos)
      << Engine_ErrorText();
  EXPECT_FALSE(std::filesystem::exists(Path("raw.dat")));
  raw.Done();
  in.Done();
  out.Done();
  Engine_ClearErrorText();
}

TEST_F(DatFileTest, TheSmallestUsableFileIs101Bytes) {
  TBytesBuilder exact;
  // Header and one record make 100 bytes, so an entry at offset 100 starts right at the end of the
  // file. The one byte added below puts that offset inside the file, even though the entry stores
  // nothing.
  exact.Header(0, 0, 1).Entry("E", 100, 0, 0, 0);
  ASSERT_EQ(100u, exact.Out.size());
  WriteFile(exact.Out);
  EXPECT_FALSE(file_.Open(Path()));
  exact.U8(0);
  WriteFile(exact.Out);
  EXPECT_TRUE(file_.Open(Path()));
  EXPECT_EQ("", file_.ReadStr("E"));
}

TEST_F(DatFileTest, MissingFileIsFalseWithoutAnErrorLine) {
  EXPECT_FALSE(file_.Open(Path("absent.dat")));
  // A caller can tell a missing file from a damaged one by the error text: both set Open's result
  // to false, but only the damaged one leaves a line.
  EXPECT_TRUE(file_.Bad);
  EXPECT_FALSE(Engine_HasErrors());
}

// One valid raw entry "A" of 4 elements of 4 bytes at offset 100, plus a byte of slack.
TBytesBuilder ValidRaw() {
  TBytesBuilder b;
  // The stored size of 20 is the 4-byte chunk length plus 16 data bytes. The entry runs from 100
  // to the file's last byte at 119, so raising the stored size to 21 is enough to pass the end.
  b.Header(0, 0, 1).Entry("A", 100, 20, 4, 4).I32(16);
  for (int i = 0; i < 16; ++i) b.U8(static_cast<uint8_t>(i));
  return b;
}

TEST_F(DatFileTest, HostileFilesAreRefusedWithOneLine) {
  // Takes the bytes by value, so `valid` stays intact and calls can be nested to change two
  // fields. The value is copied in the machine's own byte order, which has to be little-endian to
  // match the format.
  auto patch32 = [](Bytes bytes, size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  const Bytes valid = ValidRaw().Out;
  Bytes twoEntries = [] {
    TBytesBuilder b;
    // B's data starts inside A's; moved to 197 it stands alone.
    b.Header(0, 0, 2).Entry("A", 185, 8, 4, 1).Entry("B", 189, 8, 4, 1).I32(4).I32(4).I32(9).I32(4).I32(9);
    return b.Out;
  }();
  // Five packed entries of 255 MB each, every one within bounds, too much together.
  Bytes tooMuchInAll = [] {
    TBytesBuilder b;
    // The directory ends at 15 + 5 * 85 = 440. The chunks hold a single 'x', which is no bzip2
    // stream, but Open judges by the declared sizes and does not unpack: 5 * 255 MB is refused as
    // a sum.
    b.Header(0, 1, 5);
    for (int i = 0; i < 5; ++i)
      b.Entry(std::string(1, static_cast<char>('A' + i)), 440 + 5 * i, 5, 1, 255 << 20);
    for (int i = 0; i < 5; ++i) b.I32(1).U8('x');
    return b.Out;
  }();
  Bytes wrongMagic = valid;
  wrongMagic[1] = 'X';
  Bytes levelTen = valid;
  levelTen[6] = 10;
  Bytes longName = valid;
  longName[15] = 65;
  // Each refusal is one line: the file (and the entry it stopped at) and a short reason.
  struct TCase {
    // Most cases change one field of the valid file. In "huge element product" 0x10000 * 0x10000
    // is 2^32, which would wrap to 0 in 32 bits. In "count beyond the data" 5 * 4 asks for 20
    // bytes from a 16-byte chunk. A chunk length of 17 needs 21 bytes where 20 are stored, and a
    // stored size of 3 cannot hold even the length.
    const char* Name;
    Bytes File;
    const char* Entry;
    const char* Reason;
  } cases[] = {
      {"empty", {}, nullptr, "FILE TOO SHORT"},
      {"truncated header", Bytes(valid.begin(), valid.begin() + 60), nullptr, "FILE TOO SHORT"},
      {"wrong magic", wrongMagic, nullptr, "NOT A GBDF FILE"},
      {"unknown level", levelTen, nullptr, "UNKNOWN PACKING LEVEL"},
      {"huge entry count", patch32(valid, 11, 0x7FFFFFFF), nullptr, "DIRECTORY PAST END OF FILE"},
      {"negative entry count", patch32(valid, 11, -1), nullptr, "DIRECTORY PAST END OF FILE"},
      {"directory offset past the end", patch32(valid, 7, 5000), nullptr, "DIRECTORY PAST END OF FILE"},
      {"directory offset in the header", patch32(valid, 7, 3), nullptr, "DIRECTORY PAST END OF FILE"},
      {"name too long", longName, nullptr, "ENTRY NAME TOO LONG"},
      {"zero data offset", patch32(valid, 15 + 65, 0), "A", "NO DATA OFFSET"},
      {"data offset inside the directory", patch32(valid, 15 + 65, 40), "A", "DATA OUTSIDE FILE"},
      {"data offset past the end", patch32(valid, 15 + 65, 1 << 30), "A", "DATA OUTSIDE FILE"},
      {"stored size past the end", patch32(valid, 15 + 69, 21), "A", "DATA OUTSIDE FILE"},
      {"negative stored size", patch32(valid, 15 + 69, -4), "A", "DATA OUTSIDE FILE"},
      {"negative element count", patch32(valid, 15 + 77, -1), "A", "NEGATIVE ELEMENT SIZE OR COUNT"},
      {"huge element product", patch32(patch32(valid, 15 + 73, 0x10000), 15 + 77, 0x10000), "A",
       "ENTRY TOO LARGE"},
      {"count beyond the data", patch32(valid, 15 + 77, 5), "A", "RAW CHUNK SIZE MISMATCH"},
      {"chunk length zero", patch32(valid, 100, 0), "A", "INVALID CHUNK LENGTH"},
      {"chunk length past stored size", patch32(valid, 100, 17), "A", "INVALID CHUNK LENGTH"},
      {"chunk length negative", patch32(valid, 100, -16), "A", "INVALID CHUNK LENGTH"},
      {"stored size cut short", patch32(valid, 15 + 69, 3), "A", "ENTRY TRUNCATED"},
      {"overlapping entries", twoEntries, nullptr, "ENTRIES OVERLAP"},
      {"entries too large in all", tooMuchInAll, nullptr, "ENTRIES TOO LARGE IN ALL"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine_ClearErrorText();
    WriteFile(c.File);
    TDatFile reader;
    reader.Init();
    EXPECT_FALSE(reader.Open(Path()));
    EXPECT_EQ(0, reader.EntryCount());
    uint32_t untouched = 0xDEADBEEF;
    // A refused container must behave as an empty one: the read fails, leaves the caller's value
    // alone and adds nothing to the error text, which is compared whole below.
    EXPECT_FALSE(reader.ReadBlock("A", &untouched, sizeof untouched, 1, 0));
    EXPECT_EQ(0xDEADBEEF, untouched);
    const std::string argument = c.Entry ? Path() + ", " + c.Entry : Path();
    EXPECT_EQ("\n\rTDatFile.Open(" + argument + ") -> " + c.Reason + "!", Engine_ErrorText());
    reader.Done();
  }
  // The same two entries without the overlap open fine.
  Engine_ClearErrorText();
  // 15 + 85 + 65 is the data offset field in the second record. At 197 a length of 4 and the value
  // 9 follow, clear of A's last byte at 192.
  WriteFile(patch32(twoEntries, 15 + 85 + 65, 197));
  EXPECT_TRUE(file_.Open(Path())) << Engine_ErrorText();
}

TEST_F(DatFileTest, DamagedPackedDataLeavesTheCallersRecordAlone) {
  Bytes data = Pattern(64);
  Bytes longer = Pattern(65);
  Bytes stream = Bzip(data, 1);
  Bytes damaged = stream;
  damaged[10] ^= 0x55;  // the block's check value
  struct TCase {
    const char* Name;
    Bytes Chunk;
    const char* Reason;
  } cases[] = {
      {"unpacks larger than declared", Bzip(longer, 1), "DATA LONGER THAN DECLARED"},
      {"unpacks shorter than declared", Bzip(Pattern(63), 1), "DATA SHORTER THAN DECLARED"},
      {"damaged stream", damaged, "DAMAGED PACKED DATA"},
      {"not a stream", Bytes(20, 'x'), "DAMAGED PACKED DATA"},
      // Too short to unpack to the declared size: refused before room is made for it.
      {"declares more than the stream can give", Bzip({}, 1), "DATA SHORTER THAN DECLARED"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine_ClearErrorText();
    TBytesBuilder b;
    b.Header(0, 1, 1).Entry("P", 100, 4 + static_cast<int32_t>(c.Chunk.size()), 1, 64);
    b.I32(static_cast<int32_t>(c.Chunk.size())).Raw(c.Chunk);
    WriteFile(b.Out);
    TDatFile reader;
    reader.Init();
    // Opening succeeds because the directory is sound; packed data is only unpacked when an entry
    // is first read.
    ASSERT_TRUE(reader.Open(Path()));
    uint8_t record[64];
    std::memset(record, 0xAB, sizeof record);
    EXPECT_FALSE(reader.ReadBlock("P", record, sizeof record, 64, 0));
    // Asking for a single byte fails as well: the entry is unpacked and checked as a whole before
    // anything is copied. The three failed reads together leave one error line.
    EXPECT_FALSE(reader.ReadBlock("P", record, sizeof record, 1, 0));
    EXPECT_EQ(Bytes(64, 0xAB), Bytes(record, record + 64));
    EXPECT_EQ("", reader.ReadStr("P"));
    EXPECT_EQ("\n\rTDatFile.Load(" + Path() + ", P) -> " + c.Reason + "!", Engine_ErrorText());
    reader.Done();
  }
}

TEST_F(DatFileTest, BlockReadsStopAtTheEndOfTheEntry) {
  // Entry "A": 4 elements of 4 bytes, bytes 0..15. A read copies what the entry still holds,
  // without an error line; the rest of the caller's record keeps its contents.
  struct TCase {
    // "From the cursor past the end" skips three elements and asks for two, so only the last is
    // copied: 4 bytes starting with 12. Where nothing is copied, FirstByte is -1 and goes unused.
    const char* Name;
    int32_t SkipFirst;  // elements read sequentially before
    int32_t Count;
    int32_t Index;
    int32_t Copied;  // bytes
    int32_t FirstByte;
  } cases[] = {
      {"whole table", 0, 4, 0, 16, 0},
      {"one more than the table", 0, 5, 0, 16, 0},
      {"from the cursor past the end", 3, 2, 0, 4, 12},
      {"by index past the end", 0, 3, 2, 8, 8},
      {"index at the end", 0, 1, 4, 0, -1},
      {"index far past the end", 0, 1, 1000, 0, -1},
      {"cursor at the end", 4, 1, 0, 0, -1},
  };
  WriteFile(ValidRaw().Out);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine_ClearErrorText();
    TDatFile reader;
    reader.Init();
    ASSERT_TRUE(reader.Open(Path()));
    uint8_t skipped[16];
    if (c.SkipFirst) {
      ASSERT_TRUE(reader.ReadBlock("A", skipped, sizeof skipped, c.SkipFirst, 0));
    }
    // Twice the size of the table, so that bytes written past the entry's 16 would show against
    // the 0xAB filling.
    uint8_t record[32];
    std::memset(record, 0xAB, sizeof record);
    EXPECT_TRUE(reader.ReadBlock("A", record, sizeof record, c.Count, c.Index));
    Bytes expected(32, 0xAB);
    for (int32_t i = 0; i < c.Copied; ++i) expected[i] = static_cast<uint8_t>(c.FirstByte + i);
    EXPECT_EQ(expected, Bytes(record, record + 32));
    EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
    // The cursor stops at the end: the next sequential read finds nothing more.
    if (c.Copied && c.FirstByte + c.Copied == 16) {
      std::memset(record, 0xAB, sizeof record);
      EXPECT_TRUE(reader.ReadBlock("A", record, sizeof record, 1, 0));
      EXPECT_EQ(Bytes(32, 0xAB), Bytes(record, record + 32));
    }
    reader.Done();
  }
}

TEST_F(DatFileTest, ReadsNeverCopyMoreThanTheCallerHolds) {
  WriteFile(ValidRaw().Out);
  ASSERT_TRUE(file_.Open(Path()));
  uint8_t small[3] = {7, 7, 7};
  EXPECT_FALSE(file_.ReadBlock("A", small, sizeof small, 1, 0));  // element of 4 bytes into 3
  EXPECT_EQ(7, small[0]);
  uint8_t all[32] = {};
  // The buffer is checked against what is asked for, not against what the entry holds: 36 bytes do
  // not fit in 32, although only 16 could be copied. Five elements, 20 bytes, are accepted in the
  // test above.
  EXPECT_FALSE(file_.ReadBlock("A", all, sizeof all, 9, 0));  // 9 elements of 4 bytes into 32
  EXPECT_FALSE(file_.ReadBlock("A", all, sizeof all, 1, -1));
  EXPECT_EQ(0, all[0]);
  EXPECT_EQ("\n\rTDatFile.ReadBlock(" + Path() + ", A) -> BUFFER TOO SMALL!", Engine_ErrorText());
  EXPECT_TRUE(file_.ReadBlock("A", all, sizeof all, 1, 3));
  EXPECT_EQ(12, all[0]);
  // Texts stop at the entry's end; a wide text longer than what is left reads as empty.
  WriteFile([] {
    TBytesBuilder b;
    // The text claims 100 bytes while 4 remain in the entry. The second read must come back empty
    // too, rather than take up the left-over bytes as a new text.
    b.Header(0, 0, 1).Entry("W", 100, 12, 1, 8).I32(8).I32(100).Text("abcd");
    return b.Out;
  }());
  ASSERT_TRUE(file_.Open(Path()));
  EXPECT_EQ(u"", file_.ReadWideStr("W"));
  EXPECT_EQ(u"", file_.ReadWideStr("W"));
}

TEST_F(DatFileTest, AFailedSaveKeepsTheOldFile) {
  // An opened container whose entry cannot be unpacked is not written over its file.
  TBytesBuilder b;
  // Twenty letters are no bzip2 stream, while the directory is valid, so Open accepts the file and
  // the damage only shows when Save needs the data.
  b.Header(0, 1, 1).Entry("P", 100, 24, 1, 64).I32(20).Raw(Bytes(20, 'x'));
  WriteFile(b.Out);
  ASSERT_TRUE(file_.Open(Path()));
  EXPECT_FALSE(file_.Save(0x30));
  EXPECT_EQ(b.Out, ReadFile());
  // A save leaves no temporary file beside its target.
  file_.Init();
  ASSERT_TRUE(file_.WriteStr("S", "x"));
  ASSERT_TRUE(file_.Save(0x30, Path()));
  // The one file allowed here is test.dat itself, which the second save replaced.
  EXPECT_EQ(1,
            std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()));
  // Saving consumes the entries: a second save is refused rather than writing empty tables.
  Bytes saved = ReadFile();
  EXPECT_FALSE(file_.Save(0x30));
  EXPECT_EQ(saved, ReadFile());
}

// Lowers the file-size limit of the process, so writes past it fail as on a full disk.
class TDiskFull {
 public:
  explicit TDiskFull(rlim_t bytes) {
    // SIGXFSZ would end the process by default; ignored, it lets the write fail with an error the
    // code can handle. It is set before the limit is lowered, and the destructor raises the limit
    // before giving the signal back.
    old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit low = old_;
    // Only the soft limit goes down. The hard one stays, so the destructor may raise the soft
    // limit again without special rights.
    low.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &low);
  }
  ~TDiskFull() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_signal_);
  }

 private:
  rlimit old_{};
  void (*old_signal_)(int) = nullptr;
};

TEST_F(DatFileTest, AFailedWriteKeepsTheEntriesForAnotherTry) {
  Bytes table(64 * 1024);
  uint32_t seed = 5;
  // The top byte of each step looks random, so bzip2 can hardly shrink the 64 KB and the packed
  // file runs well past the 4096-byte limit. Data from Pattern would pack far better.
  for (auto& byte : table) byte = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  std::filesystem::create_directories(dir_ / "folder.dat");
  struct TCase {
    const char* Name;
    std::string Target;
    rlim_t FileLimit;  // 0: none
  } cases[] = {
      {"missing folder", Path("absent/x.dat"), 0},
      {"target is a folder", Path("folder.dat"), 0},
      {"disk full", Path("full.dat"), 4096},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine_ClearErrorText();
    TDatFile writer;
    writer.Init();
    ASSERT_TRUE(writer.WriteBlock("T", table.data(), 16, 4096));
    ASSERT_TRUE(writer.WriteStr("S", "line"));
    {
      // The limit holds for the whole process, so it lives only in this block and is lifted before
      // the retry writes good.dat.
      std::optional<TDiskFull> full;
      if (c.FileLimit) full.emplace(c.FileLimit);
      EXPECT_FALSE(writer.Save(0x30, c.Target));
    }
    EXPECT_EQ("\n\rTDatFile.Save(" + c.Target + ") -> FILE NOT WRITTEN!", Engine_ErrorText());
    // The same writer saves again without its blocks being written anew: a failed save keeps the
    // entries, where a successful one uses them up.
    ASSERT_TRUE(writer.Save(0x30, Path("good.dat"))) << Engine_ErrorText();
    writer.Done();

    TDatFile reader;
    reader.Init();
    ASSERT_TRUE(reader.Open(Path("good.dat")));
    Bytes back;
    ASSERT_TRUE(reader.ReadEntry(0, back));
    EXPECT_EQ(table, back);
    EXPECT_EQ("line", reader.ReadLine("S"));
    reader.Done();
    // Removed so that the next case cannot read back the file this one wrote.
    std::filesystem::remove(Path("good.dat"));
  }
}

TEST_F(DatFileTest, AClaimedDirectoryCostsOnlyTheRecordsThatPass) {
  // 100,000 records claimed and room for them in the file; the open stops at a bad record and
  // must not have held memory for all of them (92 bytes each in memory, 9 MB).
  constexpr int32_t kClaimed = 100000;
  auto file = [](int32_t badRecord, int32_t badOffset) {
    TBytesBuilder b;
    b.Header(0, 0, kClaimed);
    const int32_t data = 15 + 85 * kClaimed;
    // The records before the bad one are valid empty entries, all pointing at the one byte after
    // the directory, at 15 + 85 * 100000 = 8500015. Open therefore gets exactly as far as the
    // record under test.
    for (int32_t i = 0; i < kClaimed; ++i) b.Entry("E", i == badRecord ? badOffset : data, 0, 0, 0);
    b.U8(0);
    return b.Out;
  };
  struct TCase {
    const char* Name;
    int32_t BadRecord;
    int32_t BadOffset;
    const char* Reason;
  } cases[] = {
      {"first record without data offset", 0, 0, "NO DATA OFFSET"},
      {"second record inside the directory", 1, 40, "DATA OUTSIDE FILE"},
      {"tenth record past the end", 9, 1 << 30, "DATA OUTSIDE FILE"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine_ClearErrorText();
    WriteFile(file(c.BadRecord, c.BadOffset));
    TDatFile reader;
    reader.Init();
    size_t peak;
    {
      TMeterScope meter;
      EXPECT_FALSE(reader.Open(Path()));
      peak = meter.PeakAbove();
    }
    // The file is about 8.5 MB, so a peak below 1 MB also rules out holding the whole directory in
    // memory before the records are checked.
    EXPECT_LT(peak, size_t{1} << 20);
    EXPECT_EQ("\n\rTDatFile.Open(" + Path() + ", E) -> " + c.Reason + "!", Engine_ErrorText());
    reader.Done();
  }
}

}  // namespace

/*
 * Tests TZipFile, an in-memory file that is opened from disk, edited through Read and Write, and
 * written back by Close as raw bytes or as bzip2 chunks behind a 12-byte header. The helpers build
 * packed files by hand, so the expected layout does not come from the class under test. Each
 * fixture test calls Init first and Done last, with Open and Close pairs between them. The mode
 * byte given to Close decides whether and how the data is saved. Damaged files must keep the data
 * in front of the damage and memory use must stay bounded.
 */
#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/PackedChunks.h"
#include "engine/Tv6_System/ZipFile.h"
#include "platform/System/FileSystem.h"
#include "tests/Tv6_System/Bzip2TestSupport.h"
#include "tests/support/AllocationMeter.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A fixed generator that wraps at 32 bits and takes its top byte modulo 5. The bytes are therefore
// repeatable for a given seed and lie between 0 and 4, which leaves bzip2 something to compress.
Bytes Pattern(size_t size, uint32_t seed = 1) {
  Bytes out(size);
  for (auto& byte : out) {
    seed = seed * 134775813u + 1;
    byte = static_cast<uint8_t>((seed >> 24) % 5);
  }
  return out;
}

void Put32(Bytes& out, int32_t value) {
  // Lowest byte first. The value is made unsigned before shifting, so -1 comes out as four 0xFF
  // bytes.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// A packed file built by hand: header, then each chunk's length and bytes.
Bytes PackedFile(uint16_t chunkKB, uint8_t level, int32_t size, const std::vector<Bytes>& chunks,
                 char second = 'v') {
  // Four magic bytes, the chunk size in KB with its low byte first, the level and a zero byte;
  // together with the unpacked size this makes 12 bytes.
  Bytes out = {'T',
               static_cast<uint8_t>(second),
               'p',
               'f',
               static_cast<uint8_t>(chunkKB & 0xFF),
               static_cast<uint8_t>(chunkKB >> 8),
               level,
               0};
  Put32(out, size);
  for (const Bytes& chunk : chunks) {
    Put32(out, static_cast<int32_t>(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

// Gives each test its own folder and an initialised TZipFile, with the shared error text cleared
// beforehand.
class ZipFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    zip_.Init();
  }
  void TearDown() override { zip_.Done(); }
  std::string Path() const { return (dir_ / "file.bin").string(); }
  void WriteFile(const Bytes& bytes) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(Platform_WriteFileAtomic(Path(), bytes.data(), bytes.size()));
  }
  Bytes ReadFile() {
    Bytes bytes;
    EXPECT_TRUE(Platform_ReadFile(Path(), bytes));
    return bytes;
  }
  // Copies DataSize bytes, not Capacity, since the buffer can be larger than its contents.
  Bytes Contents() { return Bytes(zip_.Data(), zip_.Data() + zip_.DataSize); }

  TTestFolder folder_{"zipfile"};
  // Refers into folder_, so it must stay declared after it: members are initialised in order of
  // declaration.
  const std::filesystem::path& dir_ = folder_.Path();
  TZipFile zip_;
};

TEST_F(ZipFileTest, PacksIntoChunksAsLaidOut) {
  // 65,536 bytes: one chunk of 64 KB, or four of 16 KB and an empty fifth.
  const Bytes data = Pattern(65536);
  struct TCase {
    int32_t ChunkKB;
    std::vector<Bytes> Chunks;
  } cases[] = {
      {64, {Bzip(data, 1)}},
      {16,
       {Bzip(Bytes(data.begin(), data.begin() + 16384), 1),
        Bzip(Bytes(data.begin() + 16384, data.begin() + 32768), 1),
        Bzip(Bytes(data.begin() + 32768, data.begin() + 49152), 1),
        Bzip(Bytes(data.begin() + 49152, data.end()), 1), Bzip(Bytes(), 1)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ChunkKB);
    std::filesystem::remove(Path());
    ASSERT_TRUE(zip_.Open(Path(), 0));
    // Set after Open and before Close, because Open of a packed file stores that file's own chunk
    // size here, as the second half of the loop checks.
    zip_.ChunkSize = c.ChunkKB;
    int progress = 0;
    zip_.OnProgress = [&] { ++progress; };
    ASSERT_TRUE(zip_.Write(data.data(), static_cast<int32_t>(data.size())));
    ASSERT_TRUE(zip_.Close(0x39));  // the low bits are ignored: level 1
    // Compares the whole file byte for byte, so any change in header, chunk borders or compression
    // level shows up.
    EXPECT_EQ(PackedFile(static_cast<uint16_t>(c.ChunkKB), 1, 65536, c.Chunks), ReadFile());
    // Progress is reported once for each chunk, the empty one included: 1 call at 64 KB and 5 at
    // 16 KB.
    EXPECT_EQ(static_cast<int>(c.Chunks.size()), progress);

    ASSERT_TRUE(zip_.Open(Path(), 0));
    EXPECT_TRUE(zip_.Packed);
    EXPECT_FALSE(zip_.Incomplete);
    EXPECT_EQ(c.ChunkKB, zip_.ChunkSize);
    EXPECT_EQ(data, Contents());
    zip_.Close(0x00);
  }
}

TEST_F(ZipFileTest, RawAndPackedRecognition) {
  // Ten bytes open raw even when they start with the magic.
  const Bytes ten = {'T', 'v', 'p', 'f', 1, 2, 3, 4, 5, 6};
  WriteFile(ten);
  ASSERT_TRUE(zip_.Open(Path(), 0));
  EXPECT_FALSE(zip_.Packed);
  EXPECT_EQ(ten, Contents());
  EXPECT_EQ(10, zip_.Capacity());
  zip_.Close(0x00);
  // The second magic byte is not tested.
  const Bytes data = Pattern(100);
  // A chunk size of 0 in the header means that all the data sits in a single chunk.
  WriteFile(PackedFile(0, 3, 100, {Bzip(data, 3)}, 'Q'));
  ASSERT_TRUE(zip_.Open(Path(), 0));
  EXPECT_TRUE(zip_.Packed);
  EXPECT_EQ(data, Contents());
}

TEST_F(ZipFileTest, OnlyWhenModifiedKeepsThePackingItWasReadWith) {
  const Bytes data = Pattern(5000);
  WriteFile(PackedFile(0, 7, 5000, {Bzip(data, 7)}));
  ASSERT_TRUE(zip_.Open(Path(), 0));
  // Replaces the file behind the open object, so that an unwanted write by Close would be noticed.
  WriteFile({'o', 't', 'h', 'e', 'r'});
  ASSERT_TRUE(zip_.Close(0x20));  // only read: nothing written
  EXPECT_EQ(Bytes({'o', 't', 'h', 'e', 'r'}), ReadFile());

  WriteFile(PackedFile(2, 7, 5000,
                       {Bzip(Bytes(data.begin(), data.begin() + 2048), 7),
                        Bzip(Bytes(data.begin() + 2048, data.begin() + 4096), 7),
                        Bzip(Bytes(data.begin() + 4096, data.end()), 7)}));
  ASSERT_TRUE(zip_.Open(Path(), 0));
  const uint8_t x = 'x';
  // Overwriting one byte at position 0 marks the data as modified without changing its size of
  // 5000.
  ASSERT_TRUE(zip_.Write(&x, 1, 0));
  ASSERT_TRUE(zip_.Close(0x20));
  Bytes changed = data;
  changed[0] = 'x';
  // The rewritten file must use 2 KB chunks and level 7 again, as it was read: 2048 + 2048 + 904
  // bytes.
  EXPECT_EQ(PackedFile(2, 7, 5000,
                       {Bzip(Bytes(changed.begin(), changed.begin() + 2048), 7),
                        Bzip(Bytes(changed.begin() + 2048, changed.begin() + 4096), 7),
                        Bzip(Bytes(changed.begin() + 4096, changed.end()), 7)}),
            ReadFile());

  // Raw stays raw.
  WriteFile({'a', 'b', 'c'});
  ASSERT_TRUE(zip_.Open(Path(), 0));
  // Position 3 is the end of "abc", so this write appends.
  ASSERT_TRUE(zip_.Write(&x, 1, 3));
  ASSERT_TRUE(zip_.Close(0x20));
  EXPECT_EQ(Bytes({'a', 'b', 'c', 'x'}), ReadFile());
}

// The high digit selects the action: 0 writes nothing, 1 writes raw and 3 packs at level 1, all
// whatever the low digit is. With 4 or 7 the low digit is the level, so 0x45 packs at 5 and 0x79
// at 9, while 0 and 11, in 0x40 and 0x4B, lead to a raw file.
TEST_F(ZipFileTest, ModeBytesChooseRawOrLevel) {
  struct TCase {
    uint8_t Mode;
    bool Written;
    int Level;  // 0 = raw
  } cases[] = {{0x00, false, 0}, {0x0F, false, 0}, {0x10, true, 0}, {0x19, true, 0}, {0x30, true, 1},
               {0x39, true, 1},  {0x40, true, 0},  {0x45, true, 5}, {0x4B, true, 0}, {0x79, true, 9}};
  const Bytes data = Pattern(300);
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    std::filesystem::remove(Path());
    // Room for 16 bytes is asked for and 300 are written, so the buffer has to grow in each case.
    ASSERT_TRUE(zip_.Open(Path(), 16));
    EXPECT_TRUE(zip_.NewFile);
    ASSERT_TRUE(zip_.Write(data.data(), 300));
    ASSERT_TRUE(zip_.Close(c.Mode));
    EXPECT_EQ(c.Written, std::filesystem::exists(Path()));
    if (!c.Written) continue;
    if (c.Level == 0) {
      EXPECT_EQ(data, ReadFile());
    } else {
      EXPECT_EQ(PackedFile(0, static_cast<uint8_t>(c.Level), 300, {Bzip(data, c.Level)}), ReadFile());
    }
  }
}

TEST_F(ZipFileTest, NewFilesAndWriting) {
  ASSERT_TRUE(zip_.Open(Path(), 100));
  EXPECT_TRUE(zip_.NewFile);
  EXPECT_TRUE(zip_.Incomplete);
  EXPECT_EQ(100, zip_.Capacity());
  EXPECT_EQ(0, zip_.DataSize);
  const Bytes full(100, 'a');
  ASSERT_TRUE(zip_.Write(full.data(), 100));
  // Filling the buffer exactly does not enlarge it; the next byte does, by 1024, from 100 to 1124.
  EXPECT_EQ(100, zip_.Capacity());
  ASSERT_TRUE(zip_.Write("b", 1));
  EXPECT_EQ(1124, zip_.Capacity());
  EXPECT_EQ(101, zip_.DataSize);
  ASSERT_TRUE(zip_.Write("cd", 2, 10));  // inside: the data size stays
  // The cursor ends up behind the bytes just written, 10 + 2 = 12, even when the position was
  // given explicitly.
  EXPECT_EQ(12, zip_.Cursor);
  EXPECT_EQ(101, zip_.DataSize);
  ASSERT_TRUE(zip_.WriteStr("hi"));
  // WriteStr stores the terminating zero too, so "hi" takes three bytes and moves the cursor from
  // 12 to 15.
  EXPECT_EQ(15, zip_.Cursor);
  EXPECT_EQ(0, zip_.Data()[14]);
  // A negative position, or one whose end would not fit in 32 bits, is refused and leaves the data
  // size as it was.
  EXPECT_FALSE(zip_.Write("x", 1, -5));
  EXPECT_FALSE(zip_.Write("x", 1, 0x7FFFFFFF));
  EXPECT_EQ(101, zip_.DataSize);
  // A new file closed "only when modified" has no packing to keep: it is written raw.
  ASSERT_TRUE(zip_.Close(0x20));
  // Only the 101 data bytes are saved, not the 1124 bytes of capacity.
  EXPECT_EQ(101u, ReadFile().size());
}

TEST_F(ZipFileTest, ReadLineAndBoundedReads) {
  // The fourth text is split into two literals because "\x01c" would be read as one hexadecimal
  // escape. A newline at the very end adds no empty line, and empty data gives no line at all.
  struct TCase {
    std::string Text;
    std::vector<std::string> Lines;
  } cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a"}},  // a lone CR eats the next byte
      {"a\nb\n", {"a", "b"}},
      {"a\tb\x01"
       "c",
       {"abc"}},
      {"", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    WriteFile(Bytes(c.Text.begin(), c.Text.end()));
    ASSERT_TRUE(zip_.Open(Path(), 0));
    std::vector<std::string> lines;
    while (!zip_.Eof()) lines.push_back(zip_.ReadLine());
    EXPECT_EQ(c.Lines, lines);
    zip_.Close(0x00);
  }

  WriteFile({1, 2, 3, 4, 5});
  ASSERT_TRUE(zip_.Open(Path(), 0));
  uint8_t out[8];
  // Filling with 9 makes any byte that Read should not touch visible.
  std::memset(out, 9, sizeof out);
  // Eight bytes are asked for from position 2 of five, so three are copied and their number is
  // returned.
  EXPECT_EQ(3, zip_.Read(out, 8, 2));  // only what the data holds
  EXPECT_EQ(Bytes({3, 4, 5, 9, 9, 9, 9, 9}), Bytes(out, out + 8));
  EXPECT_EQ(0, zip_.Read(out, 1));  // the cursor is at the end
  zip_.Cursor = 0;
  EXPECT_EQ(0, zip_.Read(out, 1, 5));
  EXPECT_EQ(0, zip_.Read(out, 1, -7));
  // Starts at position 0, which shows that the two refused reads above did not move the cursor.
  EXPECT_EQ(2, zip_.Read(out, 2));
  EXPECT_EQ(Bytes({1, 2}), Bytes(out, out + 2));
}

TEST_F(ZipFileTest, HostileFiles) {
  const Bytes data = Pattern(4096);
  const Bytes first = Bzip(Bytes(data.begin(), data.begin() + 2048), 1);
  const Bytes second = Bzip(Bytes(data.begin() + 2048, data.end()), 1);
  Bytes damaged = second;
  // A bzip2 stream has 4 bytes of header and 6 of block signature before the block's checksum.
  // Changing byte 10 makes the checksum wrong, so unpacking has to report damage.
  damaged[10] ^= 0x55;
  Bytes truncated = PackedFile(2, 1, 4096, {first, second});
  // The second chunk's length field is unchanged, so it now points five bytes past the end of the
  // file.
  truncated.resize(truncated.size() - 5);
  Bytes lengthPastEnd = PackedFile(2, 1, 4096, {first});
  // Announces a chunk of 1000 bytes with nothing behind it.
  Put32(lengthPastEnd, 1000);
  Bytes negativeLength = PackedFile(2, 1, 4096, {first});
  Put32(negativeLength, -1);
  struct TCase {
    const char* Name;
    Bytes File;
    int32_t DataSize;  // what survives: the chunks before the damage
    const char* Reason;
  } cases[] = {
      {"negative size", PackedFile(0, 1, -1, {Bzip(data, 1)}), 0, "INVALID UNPACKED SIZE"},
      {"huge size", PackedFile(0, 1, 0x7FFFFFFF, {Bzip(data, 1)}), 0, "INVALID UNPACKED SIZE"},
      {"header only", PackedFile(0, 1, 4096, {}), 0, "CHUNK MISSING"},
      {"second chunk missing", PackedFile(2, 1, 4096, {first}), 2048, "CHUNK MISSING"},
      {"second chunk cut short", truncated, 2048, "CHUNK PAST END OF FILE"},
      {"chunk length past the end", lengthPastEnd, 2048, "CHUNK PAST END OF FILE"},
      {"negative chunk length", negativeLength, 2048, "CHUNK PAST END OF FILE"},
      {"damaged stream", PackedFile(2, 1, 4096, {first, damaged, Bzip({}, 1)}), 2048, "DAMAGED PACKED DATA"},
      {"not a stream", PackedFile(0, 1, 4096, {Bytes(40, 'z')}), 0, "DAMAGED PACKED DATA"},
      {"damaged after a short chunk",
       PackedFile(2, 1, 4096, {Bzip(Bytes(data.begin(), data.begin() + 1024), 1), damaged, second}), 1024,
       "DAMAGED PACKED DATA"},
      {"damaged after a long chunk",
       PackedFile(2, 1, 4096, {Bzip(Bytes(data.begin(), data.begin() + 3000), 1), Bytes(40, 'z'), second}),
       3000, "DAMAGED PACKED DATA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine_ClearErrorText();
    WriteFile(c.File);
    // Open reports failure, yet the chunks unpacked before the damage stay readable and Incomplete
    // is set. Chunks after the damage are not used, even intact ones, so the short-chunk case
    // keeps 1024 bytes.
    EXPECT_FALSE(zip_.Open(Path(), 0));
    EXPECT_TRUE(zip_.Incomplete);
    EXPECT_EQ(c.DataSize, zip_.DataSize);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + c.DataSize), Contents());
    EXPECT_EQ("\n\rTZipFile.Open(" + Path() + ") -> " + c.Reason + "!", Engine_ErrorText());
    zip_.Close(0x00);
  }
  // Intact chunks that unpack to less than the header says: the smaller size, flagged, no error.
  Engine_ClearErrorText();
  // The header promises 5000 bytes and the intact chunk gives 4096, so Open succeeds with the
  // smaller size.
  WriteFile(PackedFile(0, 1, 5000, {Bzip(data, 1)}));
  EXPECT_TRUE(zip_.Open(Path(), 0));
  EXPECT_TRUE(zip_.Incomplete);
  EXPECT_EQ(data, Contents());
  EXPECT_FALSE(Engine_HasErrors());
}

TEST_F(ZipFileTest, ADeclaredSizeCostsOnlyWhatTheChunksCanGive) {
  // 250,000,000 bytes declared over a few packed bytes: the room made is bounded by what the
  // stream can unpack to, not by the header.
  const Bytes data = Pattern(3000);
  struct TCase {
    const char* Name;
    Bytes File;
    int32_t DataSize;
    const char* Reason;
  } cases[] = {
      {"one small stream", PackedFile(0, 9, 250'000'000, {Bzip(data, 9)}), 3000, nullptr},
      {"not a stream", PackedFile(0, 9, 250'000'000, {Bytes(100, 'z')}), 0, "DAMAGED PACKED DATA"},
      {"stream then garbage", PackedFile(64, 9, 250'000'000, {Bzip(data, 9), Bytes(100, 'z')}), 3000,
       "DAMAGED PACKED DATA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine_ClearErrorText();
    WriteFile(c.File);
    size_t peak;
    {
      // The meter covers only Open, which keeps the test's own buffers out of the measured peak.
      TMeterScope meter;
      // A case without a reason expects Open to succeed, even though only 3000 of the 250,000,000
      // declared bytes exist.
      EXPECT_EQ(c.Reason == nullptr, zip_.Open(Path(), 0));
      peak = meter.PeakAbove();
    }
    // The limit is 1 MiB, far below the declared size, so reserving room by the header alone would
    // fail here.
    EXPECT_LT(peak, size_t{1} << 20);
    EXPECT_TRUE(zip_.Incomplete);
    // mismatch returns the first difference; reaching the end of the range means that the
    // surviving bytes are all equal.
    EXPECT_EQ(data.begin() + c.DataSize,
              std::mismatch(data.begin(), data.begin() + c.DataSize, zip_.Data()).first);
    EXPECT_EQ(c.DataSize, zip_.DataSize);
    EXPECT_EQ(c.Reason ? "\n\rTZipFile.Open(" + Path() + ") -> " + c.Reason + "!" : "", Engine_ErrorText());
    zip_.Close(0x00);
  }
}

TEST(PackedChunks, TheYieldBoundHoldsForStreamsOfRuns) {
  // Long runs are what packs best; the bound must stay above what such streams really give and
  // must not be far above it.
  for (int level : {1, 9}) {
    for (const Bytes& data : {Bytes(20'000'000, 0), Pattern(200'000), Bytes(1, 'x'), Bytes()}) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", " << data.size() << " bytes");
      const Bytes stream = Bzip(data, level);
      const int64_t bound = Chunks_MaxYield(stream.data(), static_cast<int64_t>(stream.size()), true);
      EXPECT_GE(bound, static_cast<int64_t>(data.size()));
      // Only the run of 20,000,000 zeros is large enough for the upper limit, which is 160,000,000
      // bytes there. The small inputs are checked against the lower limit alone.
      if (data.size() > 1'000'000) {
        EXPECT_LT(bound, 8 * static_cast<int64_t>(data.size()));
      }
    }
  }
  const Bytes text(64, 'z');
  // When the bytes are to be read as a stream and are not one, the result is -1; with false the
  // bound is simply their own count, 64.
  EXPECT_EQ(-1, Chunks_MaxYield(text.data(), 64, true));
  EXPECT_EQ(64, Chunks_MaxYield(text.data(), 64, false));
}

TEST_F(ZipFileTest, ChunksAreAppendedAndOnlyBytesBeyondTheSizeDropped) {
  // Each chunk's data follows the data before it, whatever share the chunk size gave it; only
  // what lies beyond the header's size is dropped, without an error line.
  const Bytes data = Pattern(4096);
  // Packs the bytes from "from" up to but not including "to" as a stream of its own, so the chunks
  // can be cut at places that do not follow the chunk size.
  auto part = [&](size_t from, size_t to) { return Bzip(Bytes(data.begin() + from, data.begin() + to), 1); };
  struct TCase {
    const char* Name;
    Bytes File;
    int32_t DataSize;
    bool Incomplete;
  } cases[] = {
      {"one chunk longer than the size", PackedFile(0, 1, 1000, {Bzip(data, 1)}), 1000, false},
      {"first chunk holds everything", PackedFile(2, 1, 4096, {Bzip(data, 1), Bzip({}, 1), Bzip({}, 1)}),
       4096, false},
      {"first chunk holds everything, more follows",
       PackedFile(2, 1, 4096, {Bzip(data, 1), part(2048, 4096), Bzip({}, 1)}), 4096, false},
      {"long first chunk, short second",
       PackedFile(2, 1, 4096, {part(0, 3000), part(3000, 4096), Bzip({}, 1)}), 4096, false},
      {"short first chunk, long second",
       PackedFile(2, 1, 4096, {part(0, 1000), part(1000, 4096), Bzip({}, 1)}), 4096, false},
      {"long chunk, then too little", PackedFile(2, 1, 4096, {part(0, 2500), part(2500, 3000), Bzip({}, 1)}),
       3000, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Engine_ClearErrorText();
    WriteFile(c.File);
    EXPECT_TRUE(zip_.Open(Path(), 0));
    // In the last case 2500 + 500 = 3000 bytes arrive out of 4096, so the file is incomplete; the
    // others reach the full size, and what exceeds it is dropped.
    EXPECT_EQ(c.Incomplete, zip_.Incomplete);
    EXPECT_EQ(c.DataSize, zip_.DataSize);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + c.DataSize), Contents());
    EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
    zip_.Close(0x00);
  }
}

TEST_F(ZipFileTest, ChunksPackTheSameOnAnyWorkerCount) {
  // 204,803 bytes at 8 KB per chunk make 25 full chunks and one of 3 bytes, enough work to spread
  // over four workers.
  const Bytes data = Pattern(200 * 1024 + 3, 5);
  Bytes files[2];
  int32_t workers[2] = {1, 4};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(zip_.Open(Path() + std::to_string(i), 0));
    // Set before Close, since the packing level is known only from its argument and the chunks are
    // packed there.
    zip_.Workers = workers[i];
    zip_.ChunkSize = 8;
    ASSERT_TRUE(zip_.Write(data.data(), static_cast<int32_t>(data.size())));
    ASSERT_TRUE(zip_.Close(0x49));
    ASSERT_TRUE(Platform_ReadFile(Path() + std::to_string(i), files[i]));
  }
  // Chunks may finish in any order with four workers, but they must be written in data order, so
  // both files have to be identical.
  EXPECT_EQ(files[0], files[1]);
  // Set before Open this time, because unpacking happens there; the file being read was packed by
  // a single worker.
  zip_.Workers = 4;
  ASSERT_TRUE(zip_.Open(Path() + "0", 0));
  EXPECT_EQ(data, Contents());
}

}  // namespace

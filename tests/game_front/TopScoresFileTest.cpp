// "topscore.dat": a table written and read back whole, the columns' texts, and damaged or hostile
// files refused with one error line naming the file while the table keeps what it held.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Front/TopScoresFile.h"
#include "platform/System/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// Fills a cleared table so that a round trip meets the edge cases: negative experience, rows
// without feats between rows that own some, and values in row 100, the last one. The tests below
// use it both as the data to write and as the content that a refused read must leave alone.
std::unique_ptr<TTopScoresTable> SampleTable() {
  auto table = std::make_unique<TTopScoresTable>();
  TopScores_Clear(*table);
  TTopScoreRow& first = (*table)[0];
  first.UserName = "Aldric";
  first.Scenario = std::string(128, 's');  // a full field
  first.Time = "3d 7:05";
  first.Scores = 123456;
  first.Experience = -7;
  first.WoundsTaken = 4, first.WoundsTotal = 9, first.Battles = 12, first.QuestsDone = 3,
  first.QuestsTotal = 4;
  first.Difficulty = 3;
  // The file keeps the feats of all rows in one table, so a row's place in it follows from the
  // counts of the rows before. Row 0 takes values 0 to 2, row 2 takes value 3 and row 100 takes
  // values 4 and 5.
  first.Feats = {1, 15, 99};
  // Row 1 owns no feats: row 2's follow row 0's directly.
  (*table)[2].Feats = {7};
  (*table)[100].Feats = {2, 3};
  (*table)[100].UserName = "Last";
  return table;
}

class TopScoresFile : public ::testing::Test {
 protected:
  // The error text is shared by the whole process and the tests compare it whole or count its
  // lines, so it is emptied on both sides of each test.
  void SetUp() override { Engine_ClearErrorText(); }
  void TearDown() override { Engine_ClearErrorText(); }
  // The engine's calls take this form of the path, while the plain streams below open the same
  // file through folder_.File.
  std::string Path(const char* name) { return NativeToEnginePath(folder_.File(name)); }
  TTestFolder folder_{"tv_topscores"};
};

TEST_F(TopScoresFile, ATableComesBackAsItWasWritten) {
  const auto table = SampleTable();
  const std::string path = Path("topscore.dat");
  ASSERT_TRUE(TopScores_Write(path, *table));
  // The read goes into a separate new table, so equality can't come from values left over from the
  // writing.
  auto read = std::make_unique<TTopScoresTable>();
  ASSERT_TRUE(TopScores_Read(path, *read));
  EXPECT_EQ(*read, *table);
  EXPECT_EQ(Engine_ErrorText(), "");
  // The container holds 101 rows of 324 bytes and the feats one after the other.
  TDatFile file;
  file.Init();
  ASSERT_TRUE(file.Open(path));
  // FindEntry also makes the found entry the current one, which CurrentEntry() and Current then
  // refer to; each lookup therefore has to come before the checks on its table.
  ASSERT_TRUE(file.FindEntry("TopScoresMain"));
  EXPECT_EQ(file.CurrentEntry()->ElementSize, 324);
  EXPECT_EQ(file.CurrentEntry()->ElementCount, 101);
  ASSERT_TRUE(file.FindEntry("TopScoresVariable"));
  std::vector<uint8_t> feats;
  ASSERT_TRUE(file.ReadEntry(file.Current, feats));
  const std::vector<int32_t> expected = {1, 15, 99, 7, 2, 3};
  // The size must be right before the bytes are viewed as integers: 6 values of 4 bytes make 24,
  // and the comparison below reads exactly that many.
  ASSERT_EQ(feats.size(), expected.size() * 4);
  EXPECT_EQ(std::vector<int32_t>(reinterpret_cast<const int32_t*>(feats.data()),
                                 reinterpret_cast<const int32_t*>(feats.data()) + expected.size()),
            expected);
  file.Done();
  // A missing file is no error.
  EXPECT_FALSE(TopScores_Read(Path("none.dat"), *read));
  EXPECT_EQ(Engine_ErrorText(), "");
}

TEST_F(TopScoresFile, TheColumnsShowWoundsAndTheShareOfQuests) {
  TTopScoreRow row;
  row.WoundsTaken = 4, row.WoundsTotal = 9;
  EXPECT_EQ(TopScores_WoundsText(row), u"4 / 9");
  struct TCase {
    int16_t Done, Total;
    const char16_t* Text;
  };
  // Exact halves go to the even neighbour: 1 of 8 is 12.5 and shows 12%, while 3 of 8 is 37.5 and
  // shows 38%. A total of zero or below gives 0% instead of a division.
  for (const TCase& c : {TCase{3, 4, u"75%"}, TCase{1, 8, u"12%"}, TCase{3, 8, u"38%"}, TCase{0, 0, u"0%"},
                         TCase{5, -2, u"0%"}, TCase{2, 3, u"67%"}}) {
    row.QuestsDone = c.Done, row.QuestsTotal = c.Total;
    EXPECT_EQ(TopScores_QuestsText(row), c.Text) << c.Done << "/" << c.Total;
  }
}

// One hostile file: what a writer of the container puts in it.
struct THostile {
  // Shown by SCOPED_TRACE, so a failure in the loop tells which case it came from.
  const char* Name;
  // Receives a container already initialised and adds tables to it; the test itself saves and
  // releases it, so a filler must do neither.
  std::function<void(TDatFile&)> Fill;
};

// Writes rows that are all zero except for two bytes: the count of feats at offset 321 and the
// length of the user name at offset 4. The defaults give an acceptable row when the size is 324
// and the count of rows is 101.
void Rows(TDatFile& file, int32_t count, int32_t size, uint8_t feats, uint8_t nameLength = 0) {
  std::vector<uint8_t> element(size_t(size), 0);
  // Both offsets are checked against the size, so a row of 320 bytes gets no feats count instead
  // of a write past its end.
  if (size > 321) element[321] = feats;
  if (size > 4) element[4] = nameLength;
  for (int32_t i = 0; i < count; ++i) file.WriteBlock("TopScoresMain", element.data(), size, 1);
}

TEST_F(TopScoresFile, DamagedFilesAreRefusedWithOneLineAndTheTableKept) {
  // The row counts 100 and 102 lie on either side of the 101 wanted. The last case claims 101 *
  // 255 = 25755 feats and stores no table for them, so the reader must not trust the counts alone.
  const std::vector<THostile> cases = {
      {"no rows", [](TDatFile& f) { f.WriteStr("Other", "x"); }},
      {"100 rows", [](TDatFile& f) { Rows(f, 100, 324, 0); }},
      {"102 rows", [](TDatFile& f) { Rows(f, 102, 324, 0); }},
      {"rows of 320 bytes", [](TDatFile& f) { Rows(f, 101, 320, 0); }},
      {"a name longer than its field", [](TDatFile& f) { Rows(f, 101, 324, 0, 200); }},
      {"feats without their table", [](TDatFile& f) { Rows(f, 101, 324, 1); }},
      {"too few feats",
       [](TDatFile& f) {
         // 101 rows of 2 feats call for 202 values, and 3 are stored.
         Rows(f, 101, 324, 2);
         const int32_t feats[3] = {1, 2, 3};
         f.WriteBlock("TopScoresVariable", feats, 4, 3);
       }},
      {"feats of 2 bytes",
       [](TDatFile& f) {
         // One feat a row calls for 101 values and 101 are stored, so the element size, 2 bytes
         // instead of 4, is the one thing wrong.
         Rows(f, 101, 324, 1);
         const int16_t feats[101] = {};
         f.WriteBlock("TopScoresVariable", feats, 2, 101);
       }},
      {"255 feats a row, none stored", [](TDatFile& f) { Rows(f, 101, 324, 255); }},
  };
  const auto sample = SampleTable();
  for (const THostile& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared for each case, so that the single line counted below belongs to this file and not to
    // the one before.
    Engine_ClearErrorText();
    const std::string path = Path("hostile.dat");
    TDatFile file;
    file.Init();
    c.Fill(file);
    // The save has to succeed: a missing file also makes the read return false, but without an
    // error line.
    ASSERT_TRUE(file.Save(0x10, path));
    file.Done();
    // The table is full before the read, so a reader that cleared it or filled some rows before
    // refusing would fail the comparison.
    auto table = SampleTable();
    EXPECT_FALSE(TopScores_Read(path, *table));
    EXPECT_EQ(*table, *sample);
    const std::string errors = Engine_ErrorText();
    EXPECT_NE(errors.find("hostile.dat"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
  // Bytes that are no container at all, and a good file cut short.
  const std::string good = Path("good.dat");
  ASSERT_TRUE(TopScores_Write(good, *sample));
  std::ifstream in(folder_.File("good.dat"), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Half of a good file still begins like a real container, while 300 equal bytes don't; the two
  // fail at different depths of the reading.
  for (const std::vector<uint8_t>& damaged :
       {std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2),
        std::vector<uint8_t>(300, 0x47)}) {
    Engine_ClearErrorText();
    Platform_WriteFileAtomic(folder_.File("cut.dat"), damaged.data(), damaged.size());
    auto table = SampleTable();
    EXPECT_FALSE(TopScores_Read(Path("cut.dat"), *table));
    EXPECT_EQ(*table, *sample);
    EXPECT_NE(Engine_ErrorText().find("cut.dat"), std::string::npos);
  }
}

// The stored (packed) bytes of each table, by name.
std::vector<std::pair<std::string, std::vector<uint8_t>>> StoredTables(const std::string& nativePath) {
  // The file is read raw beside the container, because ReadEntry gives unpacked bytes and would
  // hide a repacking.
  std::ifstream in(nativePath, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TDatFile file;
  file.Init();
  // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a function
  // that returns one.
  EXPECT_TRUE(file.Open(NativeToEnginePath(nativePath))) << Engine_ErrorText();
  std::vector<std::pair<std::string, std::vector<uint8_t>>> tables;
  for (int32_t i = 0; i < file.EntryCount(); ++i) {
    const TDatFileEntry& entry = file.Entry(i);
    tables.emplace_back(entry.NameText(),
                        std::vector<uint8_t>(bytes.begin() + entry.DataOffset,
                                             bytes.begin() + entry.DataOffset + entry.StoredSize));
  }
  file.Done();
  return tables;
}

// Earning an achievement rewrites only its own table: the others keep their packed bytes (here
// packed harder than the game packs, so a repacking would show), and a table that packs 8 MB into a
// few KB is never unpacked.
TEST_F(TopScoresFile, AchievementsLeaveTheOtherTablesAsTheyWereStored) {
  const auto sample = SampleTable();
  const std::string path = Path("topscore.dat");
  ASSERT_TRUE(TopScores_Write(path, *sample));
  {
    TDatFile file;
    file.Init();
    ASSERT_TRUE(file.Open(path));
    const std::vector<uint8_t> zeros(8u << 20, 0);
    // Added to the opened file, so the save below writes the two tables of the scores and this one
    // together.
    ASSERT_TRUE(file.WriteBlock("Later", zeros.data(), 1, int32_t(zeros.size())));
    ASSERT_TRUE(file.Save(0x49, path));
    file.Done();
  }
  auto before = StoredTables(folder_.File("topscore.dat"));
  ASSERT_EQ(before.size(), 3u);
  const std::vector<TAchievementRecord> records = {{3, 1, 45000.5}, {9, 1, 45001.0}};
  ASSERT_TRUE(TopScores_WriteAchievements(path, records)) << Engine_ErrorText();
  // The second call must replace the achievements written by the first. If it added another table,
  // the count below would be 5 and not 4.
  ASSERT_TRUE(TopScores_WriteAchievements(path, records)) << Engine_ErrorText();
  auto after = StoredTables(folder_.File("topscore.dat"));
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after.back().first, TopScores_AchievementsTable);
  // The new table is the last one; without it the list must match the earlier one in names, order
  // and packed bytes.
  after.pop_back();
  EXPECT_TRUE(after == before);

  auto table = std::make_unique<TTopScoresTable>();
  // The scores must still read back although the file now holds two tables that the scores don't
  // use.
  EXPECT_TRUE(TopScores_Read(path, *table)) << Engine_ErrorText();
  EXPECT_EQ(*table, *sample);
  TDatFile file;
  file.Init();
  ASSERT_TRUE(file.Open(path));
  std::vector<TAchievementRecord> read;
  EXPECT_TRUE(TopScores_ReadAchievements(file, 100, read)) << Engine_ErrorText();
  EXPECT_EQ(read, records);
  std::vector<uint8_t> later;
  ASSERT_TRUE(file.FindEntry("Later"));
  EXPECT_TRUE(file.ReadEntry(file.Current, later));
  EXPECT_EQ(later.size(), 8u << 20);
  file.Done();
}

// A file stored unpacked is copied table by table, each no larger than the rows can hold.
TEST_F(TopScoresFile, AnUnpackedFileWithATableTooLargeIsLeftAsItWas) {
  const std::string path = Path("topscore.dat");
  TDatFile file;
  file.Init();
  // The rows are valid and claim no feats, so the size of the other table is what the refusal
  // rests on.
  Rows(file, 101, 324, 0);
  // One byte over the limit, the smallest size that must be refused.
  const std::vector<uint8_t> large(size_t(TopScores_MaxTableBytes) + 1, 7);
  ASSERT_TRUE(file.WriteBlock("Large", large.data(), 1, int32_t(large.size())));
  ASSERT_TRUE(file.Save(0x10, path));
  file.Done();
  std::ifstream in(folder_.File("topscore.dat"), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Closed before the write, since an open handle can keep a file from being replaced on some
  // platforms.
  in.close();
  EXPECT_FALSE(TopScores_WriteAchievements(path, {{3, 1, 45000.5}}));
  std::ifstream again(folder_.File("topscore.dat"), std::ios::binary);
  // The whole file is compared, so a rewrite that stopped halfway would show as well as a changed
  // table.
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()),
            bytes);
  const std::string errors = Engine_ErrorText();
  EXPECT_NE(errors.find("topscore.dat"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace

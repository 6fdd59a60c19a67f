/*
 * Checks the debug log and a set of small engine helpers. The log tests point the data folder at a
 * test folder, write through the global log and read the file back as lines, so they depend on the
 * order of calls between start and end. The other tests call number, angle, geometry, ini, grid,
 * folder and buffer helpers directly, mostly at the edges of their input.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/Tv6_Math/SmallMath.h"
#include "engine/Tv6_Render/SpriteNewSlot.h"
#include "engine/Tv6_System/DebugLog.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/SmallServices.h"
#include "engine/Tv6_System/ZipFile.h"
#include "tests/support/TestSupport.h"

namespace {

// The log reads its time through a plain function, so the tests set the current milliseconds in
// this global.
uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// Splits at line feeds only, in binary mode, so a carriage return stays visible in the result, as
// in the expected "\rboom".
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DebugLog, StampsTimersAndSpacingFollowTheKinds) {
  TTestFolder folder("editor_log");
  TScopedEnv data("XDG_DATA_HOME", folder.Path().c_str());
  Log_SetTimeSource(TestClock);
  g_now = 1000;
  Log_Start("Thornvale_RavOzav");
  const std::string path = (folder.Path() / "Thornvale/Thornvale_RavOzav/Thornvale_RavOzav.log").string();
  ASSERT_EQ(Log_FileName(), path);
  // Stamps count from the start at 1000, so this one reads 1234. The next column is the time since
  // the previous stamp in seconds, left out when it is zero.
  g_now = 2234;
  Log_App("one", 0);
  Log_App("two", 0);  // same millisecond: no time difference
  Log_App("detail", 1);
  Log_App("plain", 2);
  Log_App("nothing", 3);
  // The two timer lines below both measure from 2234: 2734 gives 0.500 and 3734 gives 1.500, not
  // the 1.000 between them.
  Log_AppKind(5);
  g_now = 2734;
  Log_App("half", 6);
  g_now = 3734;
  Log_App("all", 7);
  Log_App("after", 0);
  // 3723004 ms after the start is 1 hour, 2 minutes and 3004 ms. The difference to the last stamp,
  // 3723004 - 2734, prints as 3720.270 and fills its eight columns, so it touches the 3004 before
  // it.
  g_now = 1000 + 3723004;
  Log_Write("ERROR ", "late", 0);
  Engine_ClearErrorText();
  Engine_AppendErrorLine("boom");
  Log_End();
  // The error text outlives the log. Left in place, it would add its lines to the second log and
  // break the count of 8 below.
  Engine_ClearErrorText();
  Log_App("closed", 0);
  Log_SetTimeSource(nullptr);

  const std::vector<std::string> expected = {
      "Debug Information Engine (v. 0.9 MT)",
      "Thornvale engine, editor build",
      "",
      "Hr:Mn: MSec: Differ:",
      " 0: 0:    0\t     APPLIC Start logging",
      " 0: 0:    0\t     APPLIC Tv6_System.Initialization",
      " 0: 0: 1234   1.234  APPLIC one",
      " 0: 0: 1234\t     APPLIC two",
      "\t\t     detail",
      "plain",
      "",
      "\t      0.500  half",
      "\t      1.500  all",
      "",
      " 0: 0: 2734\t     APPLIC after",  // the timer line before took the stamp,
      " 1: 2: 30043720.270  ERROR  late",
      " 1: 2: 3004\t     APPLIC Tv6_System.Finalization",
      " 1: 2: 3004\t     APPLIC ERRORS:",
      "\rboom",
      " 1: 2: 3004\t     APPLIC End logging",
  };
  EXPECT_EQ(ReadLines(path), expected);
  EXPECT_FALSE(Log_Enabled());

  // The next start begins a new file.
  Log_Start("Thornvale_RavOzav");
  Log_End();
  EXPECT_EQ(ReadLines(path).size(), 8u);
}

TEST(DebugLog, PersonagePositionsAreRepairedAndLogged) {
  TTestFolder folder("editor_log");
  TScopedEnv data("XDG_DATA_HOME", folder.Path().c_str());
  Log_Start("Thornvale_RavOzav");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    TPersonagePos In, Out;
    std::vector<std::string> Suffixes;
  };
  // X and Z are held to 0..1300 and Y to -50..100, while NaN becomes 0. The log texts use other
  // letters than the fields: yk reports Z and zk reports Y, with yk first.
  const TCase cases[] = {
      {{10, 5, 20}, {10, 5, 20}, {}},
      {{1500, 0, 20}, {1300, 0, 20}, {": xk>1300"}},
      {{nan, nan, nan}, {0, 0, 0}, {": xk=NAN", ": yk=NAN", ": zk=NAN"}},
      {{-1, -60, 1301}, {0, -50, 1300}, {": xk<0", ": yk>1300", ": zk<-50"}},
      {{0, 101, -2}, {0, 100, 0}, {": yk<0", ": zk>100"}},
  };
  size_t logged = 0;
  for (const TCase& c : cases) {
    TPersonagePos out;
    Check_PersonagePos(c.In, "Army", out);
    EXPECT_EQ(out.X, c.Out.X);
    EXPECT_EQ(out.Y, c.Out.Y);
    EXPECT_EQ(out.Z, c.Out.Z);
    // The file is read while the log is still open, so each line has to reach it at once. Six
    // lines come from the start of the log, followed by those of the earlier cases.
    const std::vector<std::string> lines = ReadLines(Log_FileName());
    ASSERT_EQ(lines.size(), 6 + logged + c.Suffixes.size());
    for (size_t i = 0; i < c.Suffixes.size(); ++i) {
      const std::string& line = lines[6 + logged + i];
      EXPECT_NE(line.find("  ERROR  Army" + c.Suffixes[i]), std::string::npos) << line;
    }
    logged += c.Suffixes.size();
  }
  Log_End();
}

TEST(SmallServices, NumberTextsAndAngles) {
  EXPECT_EQ(Str_IntZeroPad(7, 3), "007");
  EXPECT_EQ(Str_IntZeroPad(1234, 3), "1234");
  // The zeros go in front of the whole text, sign included; the case below shows the length
  // stopping at 255.
  EXPECT_EQ(Str_IntZeroPad(-7, 4), "00-7");
  EXPECT_EQ(Str_IntZeroPad(1, 1000).size(), 255u);
  EXPECT_EQ(Str_IntSigned(0), "0");
  EXPECT_EQ(Str_IntSigned(5), "+5");
  EXPECT_EQ(Str_IntSigned(-5), "-5");
  EXPECT_EQ(PadStr("ab", 5, '.'), "ab...");
  EXPECT_EQ(PadStr("abcdef", 5, '.'), "abcdef");
  const float pi = 3.14159265f;
  // Only positive angles above 180 are brought down by a full turn: 270 gives -90, but -270 stays.
  // Results are even, so 1 degree gives 0, and a value far too large for an integer also gives 0.
  const std::pair<float, int32_t> angles[] = {{pi, 180},      {3 * pi / 2, -90}, {-3 * pi / 2, -270},
                                              {0, 0},         {2 * pi, 0},       {-pi, -180},
                                              {pi / 90.f, 2}, {pi / 180.f, 0},   {1e30f, 0}};
  for (const auto& [radians, degrees] : angles) EXPECT_EQ(Angle_ToEvenDegrees(radians), degrees) << radians;
}

TEST(SmallServices, NanBitsAndSegmentDistance) {
  // Splits a double into the form the check takes: the high word, and whether the low word has any
  // bit set. Infinity and a NaN can share the high word 0x7FF00000, so the low word must decide.
  const auto words = [](double value, bool& lowNotZero) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    lowNotZero = (bits & 0xFFFFFFFFu) != 0;
    return static_cast<uint32_t>(bits >> 32);
  };
  for (double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.5,
                       -0.0, std::numeric_limits<double>::denorm_min()}) {
    bool low = false;
    const uint32_t high = words(value, low);
    EXPECT_EQ(IsNanBits(low, high), std::isnan(value)) << value;
  }
  EXPECT_TRUE(IsNanBits(true, 0x7FF00000u));  // a NaN whose mantissa lies in the low word only

  const TVec2 p{0, 0}, q{10, 0};
  EXPECT_FLOAT_EQ(Dist_PointSegment(p, q, {5, 3}), 3);
  // Beyond an end the distance runs to that end point: 3 and 4 give 5. The last case has no
  // length, so there is no direction to project on.
  EXPECT_FLOAT_EQ(Dist_PointSegment(p, q, {-3, 4}), 5);
  EXPECT_FLOAT_EQ(Dist_PointSegment(p, q, {13, -4}), 5);
  EXPECT_FLOAT_EQ(Dist_PointSegment(p, p, {3, 4}), 5);
}

TEST(SmallServices, ValueIndexFindsTheLastEqualItem) {
  TIniFile ini;
  const std::string text = "[A]\r\nList=a,bb,a,c\r\n";
  ASSERT_TRUE(ini.LoadFromBuffer(text.data(), text.size()));
  EXPECT_EQ(ini.ValueIndex("List", "a"), 0);  // no section selected
  ASSERT_TRUE(ini.SelectSection("A"));
  EXPECT_EQ(ini.ReadString("List", -1), "a,bb,a,c");  // read whole first: still split for the lookup
  // Positions count from 1, which leaves 0 free to mean not found.
  EXPECT_EQ(ini.ValueIndex("List", "a"), 3);
  EXPECT_EQ(ini.ValueIndex("List", "bb"), 2);
  EXPECT_EQ(ini.ValueIndex("List", "b"), 0);
  EXPECT_EQ(ini.ValueIndex("Missing", "a"), 0);
}

TEST(SmallServices, GridCopyChecksItsDimensions) {
  // Two 16-bit dimensions, low byte first, lead the cells: 2 and 3 here, followed by 12 bytes. The
  // copy is 4 + 12 = 16 bytes long; dimensions asking for more than the buffer holds, or a header
  // cut short, give an empty result.
  std::vector<uint8_t> grid = {2, 0, 3, 0};
  for (int i = 0; i < 12; ++i) grid.push_back(static_cast<uint8_t>(i + 1));
  grid.push_back(99);  // beyond the cells: not copied
  const std::vector<uint8_t> copy = Grid_Copy(grid);
  EXPECT_EQ(copy, std::vector<uint8_t>(grid.begin(), grid.begin() + 16));
  EXPECT_TRUE(Grid_Copy(std::vector<uint8_t>{200, 0, 200, 0, 1, 2}).empty());
  EXPECT_TRUE(Grid_Copy(std::vector<uint8_t>{0xFF, 0xFF, 1, 0}).empty());
  EXPECT_TRUE(Grid_Copy(std::vector<uint8_t>{1, 0}).empty());
}

TEST(SmallServices, FolderListingsFilePositionAndBuffers) {
  TTestFolder folder("editor_services");
  namespace fs = std::filesystem;
  const std::string root = folder.Path().string() + "/";
  CreateDir(root + "Maps");
  CreateDir(root + "Maps");  // already there: ignored
  CreateDir(root + "Maps\\Sub");
  CreateDir(root + "Maps\\.hidden");
  for (const char* name :
       {"Maps/A.Zvl", "Maps/b.zvl", "Maps/Note.txt", "Maps/Sub/C.Zvl", "Maps/.hidden/D.Zvl"})
    std::ofstream(root + name) << "x";
  ASSERT_TRUE(fs::is_directory(root + "Maps/Sub"));

  TStringArray list;
  // Names come back ordered without regard to case, as b.zvl stands before Note.txt, and the dot
  // folder is left out. The tree search also ignores case in the pattern, and each call replaces
  // the list.
  EXPECT_EQ(ListFolder(root + "Maps\\*.*", list), 4);
  EXPECT_EQ(list, (TStringArray{"A.Zvl", "b.zvl", "Note.txt", "Sub"}));
  EXPECT_EQ(ListFolderTree(root + "Maps\\*.Zvl", list), 3);
  EXPECT_EQ(list, (TStringArray{"A.Zvl", "b.zvl", "Sub\\C.Zvl"}));

  TSearchRec search;
  EXPECT_EQ(FileFindFirstExact(root + "Maps\\*.*", faDirectory, search), 0);
  EXPECT_EQ(search.name, "Sub");
  EXPECT_NE(FileFindNext(search), 0);
  FileFindClose(search);

  const int fd = ::open((root + "Maps/A.Zvl").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(FilePos(fd), 0);
  char byte = 0;
  ASSERT_EQ(::read(fd, &byte, 1), 1);
  EXPECT_EQ(FilePos(fd), 1);
  ::close(fd);

  TZipFile zip;
  zip.Init();
  ASSERT_TRUE(zip.Write("abcd", 4));
  // Only the used size goes back to zero; the buffer is kept for the next write.
  zip.ResetSize();
  EXPECT_EQ(zip.DataSize, 0);
  EXPECT_GE(zip.Capacity(), 4);

  EXPECT_EQ(Sprite_NewSlot(), -1);  // no renderer
}

}  // namespace

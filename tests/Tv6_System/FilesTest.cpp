/*
 * Tests the file layer, which takes backslash paths and finds files on disk whatever the case of
 * their letters. Pure path and mask functions are checked with tables; searching, file information
 * and raw reading and writing run against a real folder that the fixture builds anew for a test
 * and deletes afterwards. The last tests cover environment lookups and the floating-point control
 * settings, which belong to the process or thread and are therefore put back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/Tv6_System/DateTime.h"
#include "engine/Tv6_System/Files.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A folder of map files:
//   Maps\One.Zvl (5 bytes)  Maps\two.zvl  Maps\.hidden.zvl  Maps\notes.txt  Maps\Sub.zvl\ (a folder)
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time apart, and remove_all clears what
    // an aborted run with the same id may have left.
    root_ = fs::temp_directory_path() / ("tv_files_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Maps" / "Sub.zvl");
    std::ofstream(root_ / "Maps" / "One.Zvl") << "12345";
    std::ofstream(root_ / "Maps" / "two.zvl") << "2";
    std::ofstream(root_ / "Maps" / ".hidden.zvl") << "h";
    std::ofstream(root_ / "Maps" / "notes.txt") << "n";
  }
  void TearDown() override { fs::remove_all(root_); }
  // The engine's form of a path under the fixture folder.
  std::string P(const std::string& relative) const {
    return NativeToEnginePath(root_.string()) + "\\" + relative;
  }
  fs::path root_;
};

}  // namespace

TEST(FilesPathTest, SplitsPathsAtBackslashesAndDots) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* base;
    const char* ext;
  };
  // The base name is cut from the name part, but the extension from the whole path and in upper
  // case. So "C:\a.b\file" has the base "file" and the extension "B\FILE".
  const Case cases[] = {
      {"file.ini", "", "file.ini", "file", "INI"},
      {"C:\\data\\", "C:\\data\\", "", "", ""},
      {"C:\\data\\x.tga", "C:\\data\\", "x.tga", "x", "TGA"},
      {"a.b.c", "", "a.b.c", "a.b", "C"},
      {"C:\\a.b\\file", "C:\\a.b\\", "file", "file",
       "B\\FILE"},  // a dot in a folder counts for the extension
      {"noext", "", "noext", "noext", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractDir(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(ExtractExt(c.path), c.ext) << c.path;
  }
}

// The dot stays even when the new extension is empty, and a leading dot in the argument is not
// doubled. With a dot only in a folder name the rest of the path is lost: "C:\a.b\file" becomes
// "C:\a.txt".
TEST(FilesPathTest, ChangeExtCutsAtTheLastDotOfTheWholePath) {
  EXPECT_EQ(ChangeExt("x.tga", "dds"), "x.dds");
  EXPECT_EQ(ChangeExt("x.tga", ".dds"), "x.dds");
  EXPECT_EQ(ChangeExt("x", "dds"), "x.dds");
  EXPECT_EQ(ChangeExt("UI\\Window.ini", ""), "UI\\Window.");
  EXPECT_EQ(ChangeExt("C:\\a.b\\file", "txt"), "C:\\a.txt");
  EXPECT_EQ(NativeToEnginePath("/opt/game/"), "\\opt\\game\\");
}

TEST(FilesPathTest, MasksMatchIgnoringCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // "*.*" accepts names without a dot, "?" needs exactly one character, and an empty mask matches
  // nothing. "*a*a*a*" needs three letters a, so "aa" fails.
  const Case cases[] = {
      {"One.Zvl", "*.zvl", true}, {"one.zvl", "ONE.ZVL", true},   {"one.zvl.bak", "*.zvl", false},
      {"readme", "*.*", true},    {"a.b", "*.*", true},           {"abc", "a?c", true},
      {"ac", "a?c", false},       {"Map01.zvl", "Map*1.*", true}, {"x", "", false},
      {"aaa", "*a*a*a*", true},   {"aa", "*a*a*a*", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST_F(FilesTest, FindFilesListGivesFilesOnlyAndKeepsTheListWhenNothingMatches) {
  // The five old entries show that passing false replaces the list. Passing true below appends,
  // giving 3 + 1 = 4 entries, while the return value counts just the new match.
  TStringArray list = {"a", "b", "c", "d", "e"};
  EXPECT_EQ(FindFilesList(P("maps\\*.ZVL"), list, false), 3);
  EXPECT_EQ(list, (TStringArray{".hidden.zvl", "One.Zvl", "two.zvl"}));  // no folder Sub.zvl
  EXPECT_EQ(FindFilesList(P("Maps\\*.txt"), list, true), 1);
  EXPECT_EQ(list.back(), "notes.txt");
  EXPECT_EQ(list.size(), 4u);
  // Even with false, a search without a match must not clear the list.
  for (const std::string& mask : {P("Maps\\*.none"), P("Nowhere\\*.*"), std::string()})
    EXPECT_EQ(FindFilesList(mask, list, false), 0) << mask;
  EXPECT_EQ(list.size(), 4u);
}

TEST_F(FilesTest, FileFindSkipsExcludedAttributesAndFillsTheRecord) {
  TSearchRec search;
  ASSERT_EQ(FileFindFirst(P("Maps\\*.zvl"), 0, search), 0);  // hidden files and folders excluded
  EXPECT_EQ(search.name, "One.Zvl");
  EXPECT_EQ(search.size, 5);
  EXPECT_EQ(search.attributes & faDirectory, 0);
  ASSERT_EQ(FileFindNext(search), 0);
  EXPECT_EQ(search.name, "two.zvl");
  // Zero means a record was filled; any other code ends the search.
  EXPECT_NE(FileFindNext(search), 0);
  FileFindClose(search);
  EXPECT_FALSE(search.findHandle);
  EXPECT_NE(FileFindNext(search), 0);  // a closed search stays closed

  std::vector<std::pair<std::string, int32_t>> found;
  // The flags admit folders and hidden files in addition to ordinary ones; they do not restrict
  // the search to them.
  for (int32_t code = FileFindFirst(P("Maps\\*"), faDirectory | faHidden, search); code == 0;
       code = FileFindNext(search))
    found.emplace_back(search.name, search.attributes);
  FileFindClose(search);
  ASSERT_EQ(found.size(), 5u);  // never "." or ".."
  // Names are ordered without regard to case. By byte value "One.Zvl" and "Sub.zvl" would come
  // before "notes.txt".
  const char* order[] = {".hidden.zvl", "notes.txt", "One.Zvl", "Sub.zvl", "two.zvl"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(found[i].first, order[i]);
  EXPECT_NE(found[0].second & faHidden, 0);
  // Masking with both flags checks that a folder is not marked as archive and a file is not marked
  // as folder.
  EXPECT_EQ(found[3].second & (faDirectory | faArchive), faDirectory);
  EXPECT_EQ(found[4].second & (faDirectory | faArchive), faArchive);

  EXPECT_NE(FileFindFirst(P("Maps\\Sub.zvl"), 0, search), 0);  // only a folder matches
  EXPECT_FALSE(search.findHandle);
}

TEST_F(FilesTest, ExistenceTests) {
  EXPECT_TRUE(FileFound(P("MAPS\\one.zvl")));
  EXPECT_TRUE(FileFound(P("Maps\\sub.ZVL")));  // folders count
  EXPECT_TRUE(FileFound(P("Maps\\*.txt")));
  EXPECT_FALSE(FileFound(P("Maps\\*.none")));
  EXPECT_FALSE(FileFound(P("Maps\\missing.zvl")));
  EXPECT_FALSE(FileFound(""));

  // Only the part up to the last backslash is tested, so "anything" need not exist. A path without
  // a backslash has no folder part and gives false.
  EXPECT_TRUE(DirExists(P("maps\\anything")));
  EXPECT_TRUE(DirExists(P("Maps\\")));
  EXPECT_FALSE(DirExists(P("Nowhere\\file")));
  EXPECT_FALSE(DirExists(P("Maps\\One.Zvl\\x")));  // the folder part is a file
  EXPECT_FALSE(DirExists("file.ini"));
}

TEST_F(FilesTest, GetFileInfoPacksTheLocalWriteTime) {
  struct tm local = {};
  local.tm_year = 2021 - 1900;
  // Months count from 0 in struct tm, so 2 is March.
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::mktime(&local);
  // 123000000 ns are the 123 ms expected in the packed time.
  times[0].tv_nsec = times[1].tv_nsec = 123000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, (root_ / "Maps" / "One.Zvl").c_str(), times, 0), 0);
  int32_t size = 0;
  int64_t time = 0;
  ASSERT_TRUE(GetFileInfo(P("maps\\one.zvl"), size, time));
  EXPECT_EQ(size, 5);
  EXPECT_EQ(time, PackDateTime(2021, 3, 4, 5, 6, 7, 123));

  // A write time before 2000 still succeeds, but packs to 0.
  local.tm_year = 1995 - 1900;
  times[0].tv_sec = times[1].tv_sec = std::mktime(&local);
  ASSERT_EQ(::utimensat(AT_FDCWD, (root_ / "Maps" / "One.Zvl").c_str(), times, 0), 0);
  ASSERT_TRUE(GetFileInfo(P("Maps\\One.Zvl"), size, time));
  EXPECT_EQ(time, 0);

  for (const std::string& path : {P("Maps\\Sub.zvl"), P("Maps\\missing"), std::string()}) {
    // Starting from 1 proves that a failing call itself writes -1 to both results.
    size = 1;
    time = 1;
    EXPECT_FALSE(GetFileInfo(path, size, time)) << path;
    EXPECT_EQ(size, -1);
    EXPECT_EQ(time, -1);
  }
}

TEST_F(FilesTest, RawFileOpensAlwaysAndMovesBytesAtPositions) {
  std::string path = P("Maps\\raw.bin");
  TRawFile file = FileOpenRaw(path);
  ASSERT_NE(file, INVALID_RAW_FILE);
  EXPECT_TRUE(fs::exists(root_ / "Maps" / "raw.bin"));  // created empty
  // Trace of the contents: "ab" at 3 gives "HELabWORLD" and leaves the position at 5, where "c"
  // makes it "HELabcORLD".
  EXPECT_EQ(FileWriteAt(file, "HELLOWORLD", 10, 0), 10);
  EXPECT_EQ(FileWriteAt(file, "ab", 2, 3), 2);
  EXPECT_EQ(FileWriteAt(file, "c", 1, -1), 1);  // continues after the last write
  char buffer[16] = {};
  EXPECT_EQ(FileReadAt(file, buffer, 16, 0), 10);  // short read at the end
  EXPECT_EQ(std::string(buffer, 10), "HELabcORLD");
  // Reading 4 bytes from 2 moves the position to 6, so the next read with -1 returns bytes 6 and
  // 7, "OR". That leaves the position at 8, which the truncation below uses as the new size.
  EXPECT_EQ(FileReadAt(file, buffer, 4, 2), 4);
  EXPECT_EQ(FileReadAt(file, buffer, 2, -1), 2);
  EXPECT_EQ(std::string(buffer, 2), "OR");
  EXPECT_EQ(FileSizeRaw(file), 10);
  EXPECT_TRUE(FileTruncateRaw(file));  // at position 8
  EXPECT_EQ(FileSizeRaw(file), 8);
  EXPECT_EQ(FileReadAt(file, buffer, 4, 100), 0);
  // Only -1 stands for the current position here; -7 reads nothing.
  EXPECT_EQ(FileReadAt(file, buffer, 4, -7), 0);
  FileCloseRaw(file);

  EXPECT_EQ(FileOpenRaw(P("Maps\\Sub.zvl")), INVALID_RAW_FILE);  // a folder
  EXPECT_EQ(FileOpenRaw(P("Nowhere\\x.bin")), INVALID_RAW_FILE);
  EXPECT_EQ(FileOpenRaw(""), INVALID_RAW_FILE);
  EXPECT_EQ(FileReadAt(INVALID_RAW_FILE, buffer, 4, 0), 0);
  EXPECT_EQ(FileWriteAt(INVALID_RAW_FILE, buffer, 4, 0), 0);
}

TEST_F(FilesTest, ReadOnlyFilesOpenForReadingWithoutWriteAccess) {
  // The child may run as another user, who needs to pass through this folder to reach the locked
  // one.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::path locked = root_ / "Locked";
  fs::create_directories(locked);
  std::ofstream(locked / "Units.Ini") << "data";
  // The file is created before write access is taken away, first from the file and then from its
  // folder. The folder's lack of write access is what stops new files from being made.
  fs::permissions(locked / "Units.Ini",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  std::string file = P("locked\\units.ini");
  std::string missing = P("Locked\\New.ini");
  // Run as a user without write access: root would be allowed to write anyway.
  pid_t child = ::fork();
  // Giving up root cannot be undone in the process that does it, so this happens in a child. The
  // child leaves through _exit, which skips the fixture's TearDown and the test framework, and its
  // exit code names the step that failed.
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(10);
    TRawFile raw = FileOpenRaw(file);
    if (raw == INVALID_RAW_FILE) ::_exit(1);
    char buffer[8] = {};
    if (FileReadAt(raw, buffer, 8, 0) != 4 || std::string(buffer, 4) != "data") ::_exit(2);
    // The open falls back to reading only, and a write then reports 0 bytes.
    if (FileWriteAt(raw, "x", 1, 0) != 0) ::_exit(3);
    FileCloseRaw(raw);
    if (FileOpenRaw(missing) != INVALID_RAW_FILE) ::_exit(4);  // cannot be created here
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Without write access to the folder, TearDown could not delete the file inside when run as an
  // ordinary user.
  fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(FilesTest, FileReadStrReadsPrefixedTextsAndLines) {
  // Puts a 32-bit length, lowest byte first, in front of the body: 3 becomes 03 00 00 00. The cast
  // to unsigned gives negative lengths a defined bit pattern to shift.
  auto withLength = [](int32_t n, const std::string& body) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint32_t>(n) >> (8 * i)) & 0xFF);
    return bytes + body;
  };
  struct Case {
    std::string bytes;
    std::string text;
    int32_t consumed;
  };
  // The consumed count includes the 4 length bytes, so length 3 gives 4 + 3 = 7 and leaves "def"
  // unread. A length beyond the end gives 4 + 2 = 6, and a file too short for the length itself
  // gives its 2 bytes and an empty text.
  const Case cases[] = {
      {withLength(3, "abcdef"), "abc", 7},     {withLength(0, "abc"), "", 4}, {withLength(-5, "abc"), "", 4},
      {withLength(1000000000, "xy"), "xy", 6},  // a damaged length reads what is there
      {std::string("\x02\x00", 2), "", 2},
  };
  std::string path = P("Maps\\str.bin");
  for (const Case& c : cases) {
    fs::remove(root_ / "Maps" / "str.bin");
    std::ofstream(root_ / "Maps" / "str.bin", std::ios::binary) << c.bytes;
    TRawFile file = FileOpenRaw(path);
    // The old text must be gone even when no characters are read.
    std::string text = "old";
    EXPECT_EQ(FileReadStr(file, text, true, 0), c.consumed);
    EXPECT_EQ(text, c.text);
    FileCloseRaw(file);
  }

  fs::remove(root_ / "Maps" / "str.bin");
  std::ofstream(root_ / "Maps" / "str.bin", std::ios::binary)
      << "ab\tc\r\n" + std::string(300, 'x') + "\nend";
  TRawFile file = FileOpenRaw(path);
  std::string line;
  // Tab and carriage return are dropped from the text but counted, as is the line feed: "ab", tab,
  // "c", CR and LF make 6 bytes for "abc".
  EXPECT_EQ(FileReadStr(file, line, false, 0), 6);
  EXPECT_EQ(line, "abc");
  // 300 characters plus the line feed; a long line comes back in one piece.
  EXPECT_EQ(FileReadStr(file, line, false, -1), 301);
  EXPECT_EQ(line, std::string(300, 'x'));
  // The last line has no line feed, so its count equals its length. After it, a return of 0 marks
  // the end, whereas an empty line would still count its line feed.
  EXPECT_EQ(FileReadStr(file, line, false, -1), 3);
  EXPECT_EQ(line, "end");
  EXPECT_EQ(FileReadStr(file, line, false, -1), 0);
  EXPECT_EQ(line, "");
  FileCloseRaw(file);
}

TEST(FilesEnvironmentTest, LoginNameAndLocalAppDataFolder) {
  {
    TScopedEnv username("USERNAME", "tester");
    EXPECT_EQ(GetLoginName(), "tester");
  }
  {
    // USER is consulted once USERNAME is absent. With LOGNAME absent as well, the result is an
    // empty string instead of an error.
    TScopedEnv username("USERNAME", nullptr);
    TScopedEnv user("USER", "bob");
    EXPECT_EQ(GetLoginName(), "bob");
    TScopedEnv noUser("USER", nullptr);
    TScopedEnv logname("LOGNAME", nullptr);
    EXPECT_EQ(GetLoginName(), "");
  }
  TScopedEnv xdg("XDG_DATA_HOME", "/home/u/data/");
  // The slashes are turned into backslashes and the trailing one is removed.
  EXPECT_EQ(GetSpecialFolder(CSIDL_LOCAL_APPDATA), "\\home\\u\\data");
  EXPECT_EQ(GetSpecialFolder(5), "");
}

TEST(FilesFloatTest, ControlFieldsReportAndTakeEffect) {
  // The setters return the previous setting, which lets the test both check it and restore it at
  // the end. A changed mode would otherwise stay in force for later tests on this thread.
  int32_t oldRound = SetRoundMode(3);
  // Volatile forces the rounding to happen at run time, under the mode just set.
  volatile double value = 2.7;
  EXPECT_EQ(std::nearbyint(value), 2.0);  // toward zero
  // Returns 3, the mode set above, while switching to 0.
  EXPECT_EQ(SetRoundMode(0), 3);
  value = 2.5;
  EXPECT_EQ(std::nearbyint(value), 2.0);  // nearest, halves to even
  SetRoundMode(oldRound);

  int32_t oldPrecision = SetPrecisionMode(2);
  EXPECT_EQ(SetPrecisionMode(3), 2);
  SetPrecisionMode(oldPrecision);

  int32_t oldMask = SetExceptionMask(0x3F);
  EXPECT_EQ(SetExceptionMask(0x3F), 0x3F);
  // With this mask a division by zero yields infinity or NaN instead of raising a signal that
  // would end the test program.
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));
  EXPECT_TRUE(std::isnan(zero / zero));
  SetExceptionMask(oldMask);
}

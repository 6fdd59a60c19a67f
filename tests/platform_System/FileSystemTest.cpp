/*
 * Exercises reading, atomic writing, path resolution and folder creation on real files in a
 * temporary folder. The fixture builds that folder before each test and deletes it afterwards, so
 * the tests share no files. The simpler tests pass engine-style paths with backslashes and
 * differing letter case, while the save tests use native paths and look into the folder
 * themselves. Contents are read back through Platform_ReadFile, so a broken read fails the write
 * tests too.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/System/FileSystem.h"

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs at once in separate folders. Clearing the folder first removes
    // what a crashed run with the same id may have left.
    root_ = fs::temp_directory_path() / ("tv_fs_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Data" / "UI");
    std::ofstream(root_ / "Data" / "UI" / "Window_Main.ini") << "abc";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string EnginePath(const std::string& rel) {
    std::string p = root_.string() + "\\" + rel;
    return p;
  }
  fs::path root_;
};

TEST_F(FileSystemTest, ResolvesBackslashesAndLetterCase) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(Platform_ReadFile(EnginePath("data\\ui\\WINDOW_MAIN.INI"), bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
  EXPECT_EQ(Platform_NativePath(EnginePath("DATA\\Ui\\window_main.ini")),
            (root_ / "Data" / "UI" / "Window_Main.ini").string());
}

TEST_F(FileSystemTest, ReadingNeverCreatesAndMissingFailsClean) {
  // Starts with two bytes so that the empty check below shows that a failed read clears the
  // caller's buffer.
  std::vector<uint8_t> bytes{1, 2};
  EXPECT_FALSE(Platform_ReadFile(EnginePath("Data\\missing.ini"), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(fs::exists(root_ / "Data" / "missing.ini"));
  EXPECT_FALSE(Platform_ReadFile(EnginePath("Data"), bytes));  // a folder is not a file
}

TEST_F(FileSystemTest, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  // Differs in case from Window_Main.ini on purpose: a write that took the name literally would
  // add a second file, and the count below would be 2.
  std::string target = EnginePath("Data\\ui\\window_main.ini");
  ASSERT_TRUE(Platform_WriteFileAtomic(target, "longer contents", 15));
  // The shorter text comes second because writing over the old bytes in place would leave a tail,
  // "xynger contents" instead of "xy".
  ASSERT_TRUE(Platform_WriteFileAtomic(target, "xy", 2));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(Platform_ReadFile(target, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "xy");
  int entries = 0;
  for (auto& e : fs::directory_iterator(root_ / "Data" / "UI")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  // A missing folder makes the write fail, not crash.
  EXPECT_FALSE(Platform_WriteFileAtomic(EnginePath("Nope\\x.ini"), "a", 1));
}

TEST_F(FileSystemTest, CreateDirsMakesParents) {
  EXPECT_TRUE(Platform_CreateDirs(EnginePath("a\\b\\c")));
  EXPECT_TRUE(Platform_DirExists(EnginePath("A\\B\\C")));
}

namespace {

// Sorted because directory_iterator gives entries in no fixed order and a caller compares the
// whole list.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string FileText(const fs::path& path) {
  std::vector<uint8_t> bytes;
  Platform_ReadFile(path.string(), bytes);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(FileSystemTest, ASaveKilledMidWriteLeavesNothingTheNextSaveKeeps) {
  // A child process saves a large file and dies in the middle: by the file-size limit's signal
  // (deterministic), or killed by this process while it saves again and again.
  enum class TKill { FileSizeSignal, KilledByParent };
  struct TCase {
    const char* Name;
    TKill Kill;
  } cases[] = {{"file-size signal", TKill::FileSizeSignal},
               {"SIGKILL from the parent", TKill::KilledByParent}};
  const fs::path folder = root_ / "Saves";
  const fs::path target = folder / "game.sav";
  // 4 MiB is far above the 64 KiB limit set in the child, so that save cannot finish, and it gives
  // the parent time to catch a write in progress.
  const std::string big(4 << 20, 'x');
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(Platform_WriteFileAtomic(target.string(), "old", 3));
    bool leftover = false;
    // A kill can land between two saves, when no temporary file exists, so the attempt is repeated
    // up to 50 times until one is left behind.
    for (int attempt = 0; attempt < 50 && !leftover; ++attempt) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (c.Kill == TKill::FileSizeSignal) {
          // Writing past 65536 bytes raises SIGXFSZ, whose default action ends the process in the
          // middle of the save. The _exit below is reached only if that did not happen, and the
          // WIFSIGNALED check then fails.
          rlimit small{64 << 10, RLIM_INFINITY};
          ::setrlimit(RLIMIT_FSIZE, &small);
          Platform_WriteFileAtomic(target.string(), big.data(), big.size());
          ::_exit(0);
        }
        for (;;) Platform_WriteFileAtomic(target.string(), big.data(), big.size());
      }
      if (c.Kill == TKill::KilledByParent) {
        // Wait until the child's temporary file has bytes in it, then kill it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (bool writing = false; !writing && std::chrono::steady_clock::now() < deadline;) {
          for (auto& e : fs::directory_iterator(folder)) {
            std::error_code error;
            // The temporary file may be renamed away between listing and sizing, so file_size
            // takes an error code instead of throwing. On failure it returns a huge value, which
            // is why the error is checked as well.
            if (e.path() != target && fs::file_size(e.path(), error) > 0 && !error) writing = true;
          }
        }
        ::kill(child, SIGKILL);
      }
      int status = 0;
      ASSERT_EQ(child, ::waitpid(child, &status, 0));
      ASSERT_TRUE(WIFSIGNALED(status));
      leftover = FolderEntries(folder).size() > 1;
    }
    ASSERT_TRUE(leftover) << "no save was ever caught mid-write";
    // The target itself is whole: the old text or one complete save.
    const std::string before = FileText(target);
    EXPECT_TRUE(before == "old" || before == big) << before.size();

    ASSERT_TRUE(Platform_WriteFileAtomic(target.string(), "new", 3));
    // The new save must also clear what the dead one left, so the target stands alone again.
    EXPECT_EQ(std::vector<std::string>{"game.sav"}, FolderEntries(folder));
    EXPECT_EQ("new", FileText(target));
  }
}

TEST_F(FileSystemTest, SavesKeepPermissionsAndWriteThroughLinks) {
  // Each case: what stands at the target before the save, and where the bytes must end up.
  enum class TShape { File, NewFile, AbsoluteLink, RelativeLink, LinkChain, DanglingLink };
  struct TCase {
    const char* Name;
    TShape Shape;
    mode_t Mode;   // of the old file
    mode_t Umask;  // for new files
    // An old file's permissions survive unchanged. A new file gets 0666 without the umask bits, so
    // 022 gives 0644 and 077 gives 0600.
    mode_t Expected;
  } cases[] = {
      {"private file", TShape::File, 0600, 022, 0600},
      {"group-readable file", TShape::File, 0640, 022, 0640},
      {"read-only file", TShape::File, 0444, 022, 0444},
      {"new file, umask 022", TShape::NewFile, 0, 022, 0644},
      {"new file, umask 077", TShape::NewFile, 0, 077, 0600},
      {"absolute link", TShape::AbsoluteLink, 0600, 022, 0600},
      {"relative link to another folder", TShape::RelativeLink, 0640, 022, 0640},
      {"link to a link", TShape::LinkChain, 0600, 022, 0600},
      {"link to a missing file", TShape::DanglingLink, 0, 077, 0600},
  };
  const fs::path saves = root_ / "Saves";
  const fs::path real = root_ / "Real" / "options.ini";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(saves);
    fs::remove_all(real.parent_path());
    fs::create_directories(saves);
    fs::create_directories(real.parent_path());
    const fs::path target = saves / "options.ini";
    fs::path written = target;
    // The umask belongs to the whole process, so it is put back right after the save, before a
    // failing ASSERT can leave the test.
    const mode_t oldUmask = ::umask(c.Umask);
    if (c.Shape != TShape::NewFile && c.Shape != TShape::DanglingLink) {
      const fs::path file = c.Shape == TShape::File ? target : real;
      std::ofstream(file) << "old";
      ::chmod(file.c_str(), c.Mode);
    }
    switch (c.Shape) {
      case TShape::AbsoluteLink:
      case TShape::DanglingLink:
        fs::create_symlink(real, target);
        written = real;
        break;
      case TShape::RelativeLink:
        // A relative link is resolved from its own folder: Saves/../Real/options.ini is the file
        // in Real.
        fs::create_symlink("../Real/options.ini", target);
        written = real;
        break;
      case TShape::LinkChain:
        fs::create_symlink(real, saves / "middle.ini");
        fs::create_symlink("middle.ini", target);
        written = real;
        break;
      default:
        break;
    }
    const bool saved = Platform_WriteFileAtomic(target.string(), "new contents", 12);
    ::umask(oldUmask);
    ASSERT_TRUE(saved);
    EXPECT_EQ("new contents", FileText(written));
    struct stat st;
    ASSERT_EQ(0, ::lstat(written.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(c.Expected, st.st_mode & 07777);
    if (written != target) {
      EXPECT_TRUE(fs::is_symlink(target)) << "the link was replaced by a file";
    }
    // Nothing left beside either.
    for (const fs::path& folder : {saves, real.parent_path()}) {
      for (const std::string& name : FolderEntries(folder))
        EXPECT_EQ(std::string::npos, name.find(".saving"));
    }
  }
}

TEST_F(FileSystemTest, SavesOfOneTargetFromManyThreadsTakeTurns) {
  const fs::path target = root_ / "shared.ini";
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own letter and length, thread 2 writing 100002 times "c", so the final
      // file shows who wrote it.
      const std::string text(100000 + t, static_cast<char>('a' + t));
      for (int i = 0; i < 25; ++i)
        if (!Platform_WriteFileAtomic(target.string(), text.data(), text.size())) ++failures;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(0, failures.load());
  const std::string text = FileText(target);
  ASSERT_GE(text.size(), 100000u);
  // Any thread's save may come last, but the text must be one letter throughout and its length
  // must match that letter. Mixed writes would break one or the other.
  EXPECT_EQ(std::string(text.size(), text[0]), text);
  EXPECT_EQ(100000u + static_cast<size_t>(text[0] - 'a'), text.size());
  EXPECT_FALSE(fs::exists(root_ / "shared.ini.saving"));
}

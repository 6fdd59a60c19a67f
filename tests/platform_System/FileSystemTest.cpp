#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/System/FileSystem.h"

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  std::vector<uint8_t> bytes{1, 2};
  EXPECT_FALSE(Platform_ReadFile(EnginePath("Data\\missing.ini"), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(fs::exists(root_ / "Data" / "missing.ini"));
  EXPECT_FALSE(Platform_ReadFile(EnginePath("Data"), bytes));  // a folder is not a file
}

TEST_F(FileSystemTest, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  std::string target = EnginePath("Data\\ui\\window_main.ini");
  ASSERT_TRUE(Platform_WriteFileAtomic(target, "longer contents", 15));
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

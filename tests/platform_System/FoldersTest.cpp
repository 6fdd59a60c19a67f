/*
 * Checks the folders that the platform layer reports for the program, the user's data and run-time
 * files. The user and run-time cases set the environment variables they depend on through
 * TScopedEnv, so their expected paths can be written out in full.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/System/Folders.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

TEST(FoldersTest, ProgramFolderHoldsTheRunningExecutable) {
  std::string folder = Platform_ProgramFolder();
  std::string exe = Platform_ExecutablePath();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // The executable's path starts with the folder and no slash follows that prefix, so the folder
  // is its direct parent.
  EXPECT_EQ(exe.rfind(folder, 0), 0u);
  EXPECT_EQ(exe.find('/', folder.size()), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(exe));
}

TEST(FoldersTest, UserFolderFollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/u", "/data/xdg/Thornvale/"},
      {"/data/xdg/", "/home/u", "/data/xdg/Thornvale/"},
      {nullptr, "/home/u", "/home/u/.local/share/Thornvale/"},
      {"", "/home/u/", "/home/u/.local/share/Thornvale/"},
      {"relative/xdg", "/home/u", "/home/u/.local/share/Thornvale/"},  // relative values are invalid
  };
  for (const Case& c : cases) {
    TScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    TScopedEnv home("HOME", c.home);
    EXPECT_EQ(Platform_UserDataFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  TScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
  EXPECT_EQ(Platform_LocalAppDataFolder(), "/data/xdg");
  EXPECT_FALSE(fs::exists("/data/xdg"));  // asking never creates anything
}

TEST(FoldersTest, RuntimeFolderFallsBackWhenUnsetOrMissing) {
  // Trailing slashes are stripped here so that adding one below shows that the function removes
  // it.
  std::string tmp = fs::temp_directory_path().string();
  while (tmp.size() > 1 && tmp.back() == '/') tmp.pop_back();
  {
    TScopedEnv runtime("XDG_RUNTIME_DIR", (tmp + "/").c_str());
    EXPECT_EQ(Platform_RuntimeFolder(), tmp);
  }
  {
    TScopedEnv runtime("XDG_RUNTIME_DIR", "/no/such/runtime/folder");
    // With TMPDIR unset too, the last choice is /tmp.
    TScopedEnv tmpdir("TMPDIR", nullptr);
    EXPECT_EQ(Platform_RuntimeFolder(), "/tmp");
  }
}

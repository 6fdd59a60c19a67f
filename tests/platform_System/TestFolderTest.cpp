#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Two runs of one test program at once (two CTest runs, or one by hand beside CTest) run the same
// test in two processes: each must work in a folder of its own.
TEST(TestFolderTest, ARunInAnotherProcessLeavesThisRunsFilesAlone) {
  TTestFolder folder("shared");
  const std::string mine = folder.File("mine.txt");
  std::ofstream(mine) << "data";
  struct TCase {
    const char* Name;
    bool WriteFile;
  } cases[] = {{"other run creates and removes its folder", false}, {"other run writes the same name", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      {
        TTestFolder other("shared");
        if (other.Path() == folder.Path()) status = 2;
        if (c.WriteFile) std::ofstream(other.File("mine.txt")) << "other";
      }
      ::_exit(status);
    }
    int status = -1;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other run got the same folder";
    std::ifstream in(mine);
    std::string text;
    in >> text;
    EXPECT_EQ("data", text);
  }
}

}  // namespace

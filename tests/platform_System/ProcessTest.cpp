#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/System/Process.h"

namespace fs = std::filesystem;

namespace {
// Runs /usr/bin/test with the arguments and returns its exit code (0 = the condition holds).
int RunTest(const std::vector<std::string>& args, const std::string& dir = {}) {
  int pid = -1;
  if (!Platform_StartProcess("/usr/bin/test", args, dir, &pid)) return -100;
  return Platform_WaitProcess(pid);
}
}  // namespace

TEST(ProcessTest, ArgumentsArriveWholeWithoutAShell) {
  // Each argument is one argv entry: blanks, quotes and shell signs stay inside it.
  const std::string tricky = "a b; echo 'x' | $(false) *";
  EXPECT_EQ(RunTest({tricky, "=", tricky}), 0);
  EXPECT_EQ(RunTest({"a", "=", "b"}), 1);
  EXPECT_EQ(RunTest({}), 1);
}

TEST(ProcessTest, ExitCodesAndPathLookup) {
  int pid = -1;
  ASSERT_TRUE(Platform_StartProcess("/bin/false", {}, "", &pid));
  EXPECT_GT(pid, 0);
  EXPECT_EQ(Platform_WaitProcess(pid), 1);
  ASSERT_TRUE(Platform_StartProcess("true", {}, "", &pid));  // bare names are found in PATH
  EXPECT_EQ(Platform_WaitProcess(pid), 0);
  EXPECT_EQ(Platform_WaitProcess(pid), -1);  // already reaped
  // The child gets default signal handling even when this process ignores the signal.
  auto old = ::signal(SIGTERM, SIG_IGN);
  ASSERT_TRUE(Platform_StartProcess("/bin/sleep", {"10"}, "", &pid));
  ::signal(SIGTERM, old);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(Platform_WaitProcess(pid), 128 + SIGTERM);
}

TEST(ProcessTest, RunsInTheGivenWorkingFolder) {
  fs::path dir = fs::temp_directory_path() / ("tv_proc_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "marker") << "x";
  EXPECT_EQ(RunTest({"-f", "marker"}, dir.string()), 0);
  EXPECT_EQ(RunTest({"-f", "marker"}, (dir / "sub").string()), 1);
  fs::remove_all(dir);
}

TEST(ProcessTest, ProgramsThatCannotStartFailCleanly) {
  fs::path dir = fs::temp_directory_path() / ("tv_proc_bad_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "plain.txt") << "not a program";
  ::chmod((dir / "plain.txt").c_str(), 0644);
  std::ofstream(dir / "garbage") << "\x7f"
                                    "ELF broken";
  ::chmod((dir / "garbage").c_str(), 0755);
  struct Case {
    std::string program;
    std::string workingDir;
  };
  const Case cases[] = {
      {(dir / "missing").string(), ""},
      {(dir / "plain.txt").string(), ""},  // not executable
      {dir.string(), ""},                  // a folder
      {(dir / "garbage").string(), ""},    // executable bit but no valid image
      {"", ""},
      {"no-such-program-anywhere", ""},
      {"/bin/true", (dir / "missing-folder").string()},
  };
  for (const Case& c : cases) {
    int pid = 12345;
    EXPECT_FALSE(Platform_StartProcess(c.program, {}, c.workingDir, &pid)) << c.program;
    EXPECT_EQ(pid, -1) << c.program;
  }
  fs::remove_all(dir);
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "launcher/Execfile.h"
#include "launcher/StartGame.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/Clock.h"
#include "platform/System/NamedLock.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct THandshakeReport {
  bool Found = false;
  bool Held = false;
  uint64_t StartedNs = 0;
  uint64_t ReleasedNs = 0;
};

// Waits (ten seconds at most) for the stand-in game's report.
THandshakeReport ReadReport(const std::string& folder) {
  THandshakeReport report;
  // The unsigned difference in the loop stays right even if the millisecond counter wraps around.
  const uint32_t start = Platform_Milliseconds();
  while (!fs::exists(folder + "handshake_report.txt") && Platform_Milliseconds() - start < 10000)
    Platform_SleepMs(10);
  std::ifstream in(folder + "handshake_report.txt");
  int held = 0;
  // Found is set only when all three numbers were read. After a timeout the file does not open,
  // the read fails and the defaults are returned.
  if (in >> held >> report.StartedNs >> report.ReleasedNs) {
    report.Found = true;
    report.Held = held == 1;
  }
  return report;
}

// Gives each test a fresh folder, so no report from an earlier run can be mistaken for a new one.
// The returned path is joined directly with file names and so has to end in a separator.
std::string GameFolder(const std::string& name) {
  const std::string folder = Test_NewFolder(name);
  fs::copy_file(STANDIN_GAME, folder + "Thornvale");
  return folder;
}

TEST(Handshake, TheGameFindsTheLockHeldForTheStartDelay) {
  Test_PrivateRuntimeFolder();
  const std::string folder = GameFolder("program");
  bool hidden = false;
  bool heldWhenHidden = false;
  std::string error;
  const uint64_t before = Platform_Nanoseconds();
  ASSERT_TRUE(Launcher_StartGame(
      folder + "Thornvale", 2000, 2000,
      [&] {
        hidden = true;
        // Asked from inside the callback, this shows that the lock is still held at the moment the
        // launcher hides.
        heldWhenHidden = NamedLock_IsHeldElsewhere(StartHandshakeName);
      },
      error))
      << error;
  const uint64_t after = Platform_Nanoseconds();
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(heldWhenHidden);
  EXPECT_FALSE(NamedLock_IsHeldElsewhere(StartHandshakeName));
  // The call itself lasts for the start delay of 2000 ms, and the lock is free once it returns.
  EXPECT_GE(after - before, 2000'000'000u);

  const THandshakeReport report = ReadReport(folder);
  ASSERT_TRUE(report.Found);
  EXPECT_TRUE(report.Held);
  EXPECT_GE(report.StartedNs, before);
  // Held from before the game started until at least the start delay after the start.
  EXPECT_GE(report.ReleasedNs - before, 2000'000'000u);
  EXPECT_LE(report.ReleasedNs, after + 1000'000'000u);  // seen free soon after the release
}

TEST(Handshake, WithoutTheLauncherTheLockIsFree) {
  Test_PrivateRuntimeFolder();
  const std::string folder = GameFolder("program");
  TExecFile exec;
  exec.CommandLine = folder + "Thornvale";
  exec.Wait = true;
  exec.WaitStyle = wSuspend;
  ASSERT_TRUE(exec.Execute());
  EXPECT_EQ(exec.ExitCode(), 0);
  const THandshakeReport report = ReadReport(folder);
  ASSERT_TRUE(report.Found);
  EXPECT_FALSE(report.Held);
}

TEST(Handshake, AFailedStartIsReportedAndTheLockReleasedAtOnce) {
  Test_PrivateRuntimeFolder();
  const std::string folder = Test_NewFolder("program");
  // Two ways to fail: a file that exists but cannot be executed, and one that is missing.
  Test_WriteFile(folder + "Thornvale", "not a program");  // no execute permission
  for (const std::string& program : {folder + "Thornvale", folder + "Missing"}) {
    bool hidden = false;
    std::string error;
    const uint32_t before = Platform_Milliseconds();
    EXPECT_FALSE(Launcher_StartGame(
        program, 2000, 2000, [&] { hidden = true; }, error));
    // Well under the 2000 ms start delay, so a failed start does not sit the delay out.
    EXPECT_LT(Platform_Milliseconds() - before, 1000u);
    EXPECT_FALSE(hidden);
    EXPECT_NE(error.find(program), std::string::npos) << error;
    EXPECT_FALSE(NamedLock_IsHeldElsewhere(StartHandshakeName));
  }
}

TEST(Handshake, ASecondLauncherWaitsForTheLockOrRefusesNeverStartingTheGameWithoutIt) {
  // Another launcher inside its start delay holds the lock for heldMs.
  const struct {
    uint32_t HeldMs;
    bool Started;
  } cases[] = {{300, true}, {5000, false}};
  // The launcher below has a start delay of 500 ms and waits at most 1000 ms for the lock. A
  // holder of 300 ms lets go in time; one of 5000 ms does not, and the launcher must refuse.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.HeldMs);
    Test_PrivateRuntimeFolder();
    const std::string folder = GameFolder("program");
    TNamedLock other;
    ASSERT_TRUE(other.TryAcquire(StartHandshakeName));
    uint64_t releasedNs = 0;
    std::thread holder([&] {
      Platform_SleepMs(c.HeldMs);
      // Read before the release, so a game started the moment the lock comes free still has a
      // later StartedNs.
      releasedNs = Platform_Nanoseconds();
      other.Release();
    });
    bool hidden = false, heldWhenHidden = false;
    std::string error;
    const uint32_t before = Platform_Milliseconds();
    const bool started = Launcher_StartGame(
        folder + "Thornvale", 500, 1000,
        [&] {
          hidden = true;
          heldWhenHidden = NamedLock_IsHeldElsewhere(StartHandshakeName);
        },
        error);
    const uint32_t waited = Platform_Milliseconds() - before;
    // Joined before releasedNs is read, since the thread writes it, and before the lock goes out
    // of scope. In the 5000 ms case this also waits until the holder has let go, which the last
    // check of the loop needs.
    holder.join();
    EXPECT_EQ(started, c.Started) << error;
    EXPECT_EQ(hidden, c.Started);
    if (c.Started) {
      EXPECT_TRUE(heldWhenHidden);
      const THandshakeReport report = ReadReport(folder);
      ASSERT_TRUE(report.Found);
      EXPECT_TRUE(report.Held);
      EXPECT_GT(report.StartedNs, releasedNs);  // only once the other launcher had let go
    } else {
      EXPECT_GE(waited, 1000u);
      // Below the 5000 ms of the holder, so the launcher gave up at its own limit and did not wait
      // for the release.
      EXPECT_LT(waited, 3000u);
      EXPECT_NE(error.find("another launcher"), std::string::npos) << error;
      Platform_SleepMs(300);
      EXPECT_FALSE(fs::exists(folder + "handshake_report.txt"));  // the game never ran
    }
    EXPECT_FALSE(NamedLock_IsHeldElsewhere(StartHandshakeName));
  }
}

TEST(Handshake, TheGameSideGoesOnOnlyUnderTheLockAndElseStartsTheLauncher) {
  Test_PrivateRuntimeFolder();
  const std::string folder = Test_NewFolder("program");
  // The stand-in reports when it runs, so it serves as the launcher here.
  fs::copy_file(STANDIN_GAME, folder + std::string(LauncherProgramName));
  {
    TNamedLock launcher;
    ASSERT_TRUE(launcher.TryAcquire(StartHandshakeName));
    EXPECT_TRUE(StartHandshake_Check(folder));
  }
  // Leaves a wrongly started launcher time to write its report before its absence is checked.
  Platform_SleepMs(200);
  EXPECT_FALSE(fs::exists(folder + "handshake_report.txt"));
  // With the lock free the check refuses and starts the launcher program from the folder. The
  // report read next proves that it ran.
  EXPECT_FALSE(StartHandshake_Check(folder));
  const THandshakeReport report = ReadReport(folder);
  ASSERT_TRUE(report.Found);
  EXPECT_FALSE(report.Held);
}

TEST(Handshake, ExecFileReportsFailureAndWaitsWithIdleCalls) {
  TExecFile missing;
  missing.CommandLine = Test_NewFolder("none") + "nothing";
  int failures = 0;
  missing.OnFail = [&](TExecFile& sender) {
    EXPECT_EQ(&sender, &missing);
    ++failures;
  };
  EXPECT_FALSE(missing.Execute());
  EXPECT_EQ(failures, 1);
  EXPECT_NE(missing.ErrorCode(), 0);

  const std::string folder = GameFolder("program");
  TExecFile game;
  game.CommandLine = folder + "Thornvale";
  game.Wait = true;
  int idles = 0;
  game.OnIdle = [&] {
    // Idle calls come only while the program is still running, and at least one is expected before
    // Execute returns.
    EXPECT_TRUE(game.Running());
    ++idles;
  };
  ASSERT_TRUE(game.Execute());
  EXPECT_FALSE(game.Running());
  EXPECT_GE(idles, 1);
  EXPECT_TRUE(fs::exists(folder + "handshake_report.txt"));  // it had ended when Execute returned
}

}  // namespace

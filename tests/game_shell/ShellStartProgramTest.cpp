// The game program itself, started as a child process on the offscreen driver with a private user
// folder: with the launcher's handshake held it reaches the main menu; without it, it starts the
// launcher beside it and ends; a second instance ends at once; the launcher's own start works;
// hostile options and texts still reach the main menu.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/Shell/ReplayFile.h"
#include "launcher/StartGame.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using game_program::ReadText;
using game_program::Start;
using game_program::Wait;
using game_program::WaitFor;
using game_program::WriteText;

class ShellStartProgram : public game_program::TProgramTest {
 protected:
  ShellStartProgram() : TProgramTest("tv_shell_program") {}
  void SetUp() override { WriteText(script_, "wait MainMenu_Window\n"); }
  // A program folder of the test's own: a copy of the game beside links to the built data, so
  // files can be put into it and the launcher can be replaced.
  fs::path MakeProgramFolder() {
    const fs::path folder = folder_.Path() / "bin";
    fs::create_directories(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(TV_PROGRAM_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name == "Thornvale")
        fs::copy_file(entry.path(), folder / name);
      else if (name != "Thornvale_Launcher" && name != "Mods" && name != "Options_Game.ini")
        fs::create_directory_symlink(entry.path(), folder / name);
    }
    fs::copy_file(fs::path(TV_PROGRAM_DIR) / "Options_Game.ini", folder / "Options_Game.ini");
    return folder;
  }
  // The game's arguments for a scripted run named after the test.
  std::vector<std::string> ScriptArgs(const fs::path& script) const {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return {"--script", script.string(), "--test", "ShellStart_" + test};
  }
  pid_t StartGame(const fs::path& program, const fs::path& script) {
    return Start(program.string(), ScriptArgs(script), output_, errors_);
  }
  std::string Output() const { return ReadText(output_); }
  // A game that reaches the main menu and stays there until it is told to quit.
  pid_t StartStayingGame() {
    const fs::path stay = folder_.Path() / "stay.script";
    WriteText(stay, "wait MainMenu_Window\nwait No_Window 1000000\n");
    const pid_t first = StartGame(game_, stay);
    if (first > 0)
      EXPECT_TRUE(WaitFor([&] { return Output().find("window MainMenu_Window") != std::string::npos; }, 120s))
          << Log();
    return first;
  }
  // A second game started now ends at once without showing a window.
  void ExpectSecondGameEndsAtOnce() {
    const fs::path secondOutput = folder_.Path() / "second.txt";
    const pid_t second =
        Start(game_.string(), ScriptArgs(script_), secondOutput, folder_.Path() / "second_errors.txt");
    ASSERT_GT(second, 0);
    EXPECT_EQ(Wait(second, 20s), 0);
    EXPECT_EQ(ReadText(secondOutput).find("window "), std::string::npos) << ReadText(secondOutput);
  }
  // The staying game runs on until it is told to quit, then ends in order: its script, still
  // waiting, reports the lines it never played.
  void QuitStayingGame(pid_t first) {
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);
    kill(first, SIGTERM);
    EXPECT_EQ(Wait(first, 30s), 1) << Log();
  }

  fs::path game_ = game_program::GameProgram();
  fs::path script_ = folder_.Path() / "menu.script";
};

TEST_F(ShellStartProgram, ReachesTheMainMenuWithTheHandshakeHeld) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const pid_t pid = StartGame(game_, script_);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 120s), 0) << Log();
  const std::string log = Output();
  EXPECT_NE(log.find("window Loading_Window "), std::string::npos) << Log();
  EXPECT_NE(log.find("window MainMenu_Window "), std::string::npos) << Log();
  // The first start seeded the user folder from the program folder's options, and the loading
  // screen wrote what it loaded.
  const std::string options = ReadText(user_ / "Thornvale" / "Options_Game.ini");
  EXPECT_NE(options.find("Global_Language="), std::string::npos) << options;
  const size_t bar = options.find("Loading_ProgressBarSize=");
  ASSERT_NE(bar, std::string::npos) << options;
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(options[bar + 24]))) << options;
  // The program folder's seed of the bar's size lies within a quarter of what a start loads, so the
  // bar fills evenly up to its end.
  const std::string seed = ReadText(fs::path(TV_PROGRAM_DIR) / "Options_Game.ini");
  const size_t seedAt = seed.find("Loading_ProgressBarSize=");
  ASSERT_NE(seedAt, std::string::npos);
  const double loaded = std::atof(options.c_str() + bar + 24), seeded = std::atof(seed.c_str() + seedAt + 24);
  EXPECT_GT(loaded, 0.0);
  EXPECT_LE(std::abs(loaded - seeded), seeded / 4) << "a start loads " << loaded << " bytes";
}

// The windows no screen's flow reaches on its own, each written as a frame to look at: the
// tutorials book from the menu's button, the top scores and the achievements, each closed by its
// button back to the menu.
TEST_F(ShellStartProgram, FrontWindowsAreWrittenAsFrames) {
  WriteText(script_,
            "wait MainMenu_Window\nclick Btn_TopScores\nwait Tutorials_Window\nclick b_Close\n"
            "wait MainMenu_Window\nshow TopScores_Window\nwait TopScores_Window\nclick b_Yes\n"
            "wait MainMenu_Window\nshow Achievements_Window\nwait Achievements_Window\nclick b_Yes\n"
            "wait MainMenu_Window\n");
  // The frames of an earlier run go first.
  const auto ours = [] {
    return game_program::Frames(game_program::FramesFolder(), "ShellStart_FrontWindows");
  };
  for (const fs::path& file : ours()) fs::remove(file);
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const pid_t pid = StartGame(game_, script_);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 180s), 0) << Log();
  const std::string log = Output();
  for (const char* window : {"Tutorials_Window", "TopScores_Window", "Achievements_Window"})
    EXPECT_NE(log.find(std::string("window ") + window + " "), std::string::npos) << window << "\n" << Log();
  // A frame of each window the script went through (the loading screen's own frame may be gone
  // before a loaded machine reads it back).
  const std::vector<fs::path> frames = ours();
  for (const char* window :
       {"MainMenu_Window", "Tutorials_Window", "TopScores_Window", "Achievements_Window"})
    EXPECT_TRUE(std::any_of(
        frames.begin(), frames.end(),
        [&](const fs::path& f) { return f.filename().string().find(window) != std::string::npos; }))
        << window << "\n"
        << Log();
}

// A game closed from outside (the window manager, a terminal's signal) before its script reached
// its end fails the run: a harness would otherwise count the lines never played as passed.
TEST_F(ShellStartProgram, AGameEndedBeforeItsScriptDidFailsTheRun) {
  WriteText(script_, "wait MainMenu_Window\nwait 100000\nshot Never\n");
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const pid_t pid = StartGame(game_, script_);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(game_program::WaitFor(
      [&] { return Output().find("window MainMenu_Window ") != std::string::npos; }, 120s))
      << Log();
  kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid, 60s), 1) << Log();
  EXPECT_NE(ReadText(errors_).find("the game ended before line"), std::string::npos) << Log();
}

// A run that ends while a scenario still loads on a thread (the transfer screen shown by the script,
// a wait that fails on the loading screen) waits for that thread before it frees the screens and
// the renderer: it ends by its script's own code, without a crash or a sanitizer's report.
TEST_F(ShellStartProgram, EndsCleanlyWhileAScenarioStillLoads) {
  const std::string toTheLevels =
      "wait MainMenu_Window\nclick Btn_NewGame\nwait TutorReminder_Window\nclick b_Yes\n"
      "wait SelectHero_Window\nclick b_Yes\nwait SelectLevel_Window\nclick b_DL2\n";
  const struct {
    const char* What;
    std::string Script;
    int Code;
    const char* Logged;  // in the output or the errors
  } cases[] = {
      {"the transfer screen shown", toTheLevels + "show Transfer_Window\nwait Transfer_Window\nwait 2\n", 0,
       "window Transfer_Window "},
      {"a wait failing during the loading",
       toTheLevels + "click b_Next\nwait ScenarioLoading_Window\nwait Map_Window 2\n", 1,
       "wait Map_Window timed out"},
  };
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    WriteText(script_, c.Script);
    const pid_t pid = StartGame(game_, script_);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid, 300s), c.Code) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find(c.Logged), std::string::npos) << log;
    for (const char* crash : {"double free", "corruption", "AddressSanitizer", "terminate called"})
      EXPECT_EQ(log.find(crash), std::string::npos) << log;
  }
}

TEST_F(ShellStartProgram, ARecordingIsClosedWithItsLastBlock) {
  const fs::path program = MakeProgramFolder();
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  std::vector<std::string> args{"gamerecord", "Menu.replay"};
  for (const std::string& arg : ScriptArgs(script_)) args.push_back(arg);
  const pid_t pid = Start((program / "Thornvale").string(), args, output_, errors_);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 120s), 0) << Log();
  const std::string bytes = ReadText(program / "Menu.replay");
  TReplayRecording recording;
  std::string error;
  ASSERT_TRUE(
      ReplayFile_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), recording, error))
      << error;
  EXPECT_GT(recording.Width, 0);
  // The run is shorter than a second of the screens' clock: only the forced last block holds input.
  ASSERT_FALSE(recording.Blocks.empty());
  size_t records = 0;
  for (const TReplayBlock& block : recording.Blocks) records += block.Keys.size() + block.Pointer.size();
  EXPECT_GT(records, 0u);
}

TEST_F(ShellStartProgram, WithoutTheHandshakeTheLauncherStartsAndTheGameEnds) {
  const fs::path program = MakeProgramFolder();
  WriteText(program / "Thornvale_Launcher", "#!/bin/sh\necho started > launcher_started.txt\n");
  fs::permissions(program / "Thornvale_Launcher", fs::perms::owner_all, fs::perm_options::add);
  const pid_t pid = StartGame(program / "Thornvale", script_);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 30s), 0) << Log();
  EXPECT_TRUE(WaitFor([&] { return fs::exists(program / "launcher_started.txt"); }, 10s));
  EXPECT_EQ(Output().find("window "), std::string::npos) << Log();
  EXPECT_FALSE(fs::exists(user_ / "Thornvale")) << "nothing else is made";
}

TEST_F(ShellStartProgram, ASecondInstanceEndsAtOnce) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const pid_t first = StartStayingGame();
  ASSERT_GT(first, 0);
  ExpectSecondGameEndsAtOnce();
  QuitStayingGame(first);
}

// The one-game lock lives in the user folder too: a game with a run-time folder of its own still
// finds the first game there and ends before it reads or writes anything of the user's.
TEST_F(ShellStartProgram, ASecondGameOnTheSameUserFolderEndsAtOnce) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const pid_t first = StartStayingGame();
  ASSERT_GT(first, 0);
  EXPECT_TRUE(fs::exists(user_ / "Thornvale" / "Thornvale.lock"));
  {
    const fs::path runtime = folder_.Path() / "other_runtime";
    fs::create_directories(runtime);
    TScopedEnv otherRuntime("XDG_RUNTIME_DIR", runtime.c_str());
    TNamedLock otherHandshake;
    ASSERT_TRUE(otherHandshake.TryAcquire(StartHandshakeName));
    ExpectSecondGameEndsAtOnce();
  }
  QuitStayingGame(first);
}

TEST_F(ShellStartProgram, StartedByTheLauncher) {
  // The launcher starts a program without arguments: this one hands the script to the game.
  const fs::path wrapper = folder_.Path() / "Thornvale";
  std::string command = "#!/bin/sh\nexec '" + game_.string() + "'";
  for (const std::string& arg : ScriptArgs(script_)) command += " '" + arg + "'";
  WriteText(wrapper, command + " > '" + output_.string() + "' 2> '" + errors_.string() + "'\n");
  fs::permissions(wrapper, fs::perms::owner_all, fs::perm_options::add);
  std::string error;
  bool hidden = false;
  ASSERT_TRUE(Launcher_StartGame(
      wrapper.string(), 2000, 5000, [&] { hidden = true; }, error))
      << error;
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(WaitFor([&] { return Output().find("window MainMenu_Window") != std::string::npos; }, 120s))
      << Log();
  // The game ends by itself after the script.
  EXPECT_TRUE(WaitFor([] { return !NamedLock_IsHeldElsewhere("Thornvale"); }, 30s));
  EXPECT_EQ(ReadText(errors_).find("script:"), std::string::npos) << Log();
}

TEST_F(ShellStartProgram, HostileOptionsAndTextsStillReachTheMainMenu) {
  const fs::path program = MakeProgramFolder();
  const std::string junk("\xFF\xFE\x00\x01\"unclosed,(((,{{", 17);
  WriteText(program / "Options_Game.ini",
            "[Main]\nLoading_ProgressBarSize=-99999999999999\n[Arenas]\nCastle=" + junk + "\n");
  WriteText(
      user_ / "Thornvale" / "Options_Game.ini",
      "[Main]\nGlobal_Language=" + junk +
          "\nScreenResolution=99999,-7\nRender_ShadowsResolution=-2147483648\n" +
          "Render_Adapter=77\nMusic_Enable=Yes\nMusic_MusicVolume=-500\nMusic_VolumeEffects=99999999\n" +
          "ModName=Hostile,,..\\..\\..,Hostile\nRender_SystemCursor=Yes\n" + junk + "\n[Main\n=\n");
  WriteText(program / "Mods" / "Hostile" / "Config" / "Texts.ini",
            "[Tips]\nTipsCount=2147483647\n[Texts]\nLoading_Label=" + std::string(100000, 'x') +
                "\nMonths_Eng=,,,,,,,,,,,,,,,,,,,,,,\nSaving_Eng=" + junk + "\n" + junk);
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const pid_t pid = StartGame(program / "Thornvale", script_);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 120s), 0) << Log();
  EXPECT_NE(Output().find("window MainMenu_Window "), std::string::npos) << Log();
}

}  // namespace

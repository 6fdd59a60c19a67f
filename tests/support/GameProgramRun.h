#pragma once
// The game program run as a child process by the program tests: started with its output and errors
// in files, waited for with a time limit, its log read back and the frames it wrote listed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"

extern char** environ;

namespace game_program {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Starts the program with its arguments, standard output and error in files; the process id, or -1.
inline pid_t Start(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& output, const std::filesystem::path& errors) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code, or -1 (after killing it) when it runs past the limit.
inline int Wait(pid_t pid, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Start and Wait: the exit code, -1 past the limit, -2 when it could not be started.
inline int Run(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& output, const std::filesystem::path& errors,
               std::chrono::seconds limit) {
  const pid_t pid = Start(program, args, output, errors);
  return pid > 0 ? Wait(pid, limit) : -2;
}

// Both files of a run, for a failed expectation's message.
inline std::string Log(const std::filesystem::path& output, const std::filesystem::path& errors) {
  return "stdout:\n" + ReadText(output) + "stderr:\n" + ReadText(errors);
}

template <class TCondition>
bool WaitFor(TCondition condition, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

#ifdef TV_PROGRAM_DIR
inline std::string GameProgram() { return (std::filesystem::path(TV_PROGRAM_DIR) / "Thornvale").string(); }

// Where a scripted run writes its frames.
inline std::filesystem::path FramesFolder() {
  return std::filesystem::path(TV_PROGRAM_DIR).parent_path() / "test-frames";
}
#endif

// The frames in the folder whose names start with the test's name and hold the window's name,
// in the order they were written.
inline std::vector<std::filesystem::path> Frames(const std::filesystem::path& folder, const std::string& test,
                                                 const std::string& window = {}) {
  std::vector<std::filesystem::path> files;
  if (std::filesystem::is_directory(folder))
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(test, 0) == 0 && name.find(window) != std::string::npos) files.push_back(entry.path());
    }
  std::sort(files.begin(), files.end());
  return files;
}

// A program test's own folder: the user folder the game is pointed at, and the files its output
// and errors go to.
class TProgramTest : public ::testing::Test {
 protected:
  explicit TProgramTest(const std::string& prefix) : folder_(prefix) {}
  std::string Log() const { return game_program::Log(output_, errors_); }
  // The lines of the run's log that start with the given text.
  std::vector<std::string> LogLines(const std::string& first) const {
    std::vector<std::string> out;
    std::istringstream log(game_program::ReadText(output_));
    for (std::string line; std::getline(log, line);)
      if (line.rfind(first, 0) == 0) out.push_back(line);
    return out;
  }
  // The "window <name> <hash>" and "shot <label> <hash>" lines of the run's log, in order.
  // The game started on the script under the test's name, its earlier frames removed first; the
  // caller holds the start handshake.
  pid_t StartScript(const std::string& script, const std::string& test) {
    for (const std::filesystem::path& file : Frames(FramesFolder(), test)) std::filesystem::remove(file);
    const std::filesystem::path scriptPath = folder_.Path() / "run.script";
    WriteText(scriptPath, script);
    return Start(GameProgram(), {"--script", scriptPath.string(), "--test", test}, output_, errors_);
  }
  std::vector<std::pair<std::string, std::string>> Shown() const {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream log(game_program::ReadText(output_));
    for (std::string line; std::getline(log, line);) {
      std::istringstream words(line);
      std::string verb, name, hash;
      if (words >> verb >> name >> hash && (verb == "window" || verb == "shot")) out.emplace_back(name, hash);
    }
    return out;
  }

  TTestFolder folder_;
  std::filesystem::path user_ = folder_.Path() / "user";
  std::filesystem::path output_ = folder_.Path() / "stdout.txt";
  std::filesystem::path errors_ = folder_.Path() / "stderr.txt";
  TScopedEnv userData_{"XDG_DATA_HOME", user_.c_str()};
};

// From the main menu through the new-game screens to the map of "Sample": the user scenarios'
// row, the hero screen's Yes, difficulty 3.
constexpr char kToTheSampleMap[] = R"(wait MainMenu_Window
click Btn_NewGame
wait TutorReminder_Window
click b_No
wait SelectScenario_Window
click b_Users
click Sample: The Border Road
click b_Yes
wait SelectHero_Window
click b_Yes
wait SelectLevel_Window
click b_DL3
click b_Next
wait ScenarioLoading_Window
wait Map_Window
)";

// The console opened, a line typed and run, the console closed again: the next line waits until it
// has slid away, as the windows over the map take no keys while it is open.
inline std::string ConsoleLine(const std::string& line) {
  return "key 192\nwait 12\ntype " + line + "\nkey enter\nkey 192\nwait 12\n";
}

// Backspaces enough to empty a field holding a default name.
inline std::string Erase(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "key backspace\n";
  return lines;
}

// The map's speed changed by presses of its key: each press a step of a half.
inline std::string SpeedKeys(const std::string& key, int presses) {
  std::string lines;
  for (int i = 0; i < presses; ++i) lines += "key " + key + "\n";
  return lines;
}

// Script lines that only let frames pass (the console slides in and out over a few).
inline std::string IdleFrames(int n) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += "wheel 0\n";
  return lines;
}

// The console opened and slid in, ready for a typed line.
inline std::string ConsoleOpened() { return "key 192\n" + IdleFrames(12); }

// In the open console, "battle <army>" typed and entered (the Enter held over one frame, as a
// player's stroke), the field awaited and the console closed again.
inline std::string ConsoleBattleStarted(int32_t army) {
  return "type battle " + std::to_string(army) +
         "\nkey enter down\nwheel 0\nkey enter up\nwait Battle_Window 2000\nwait 3\nkey 192\n";
}

// From the map, the console's "battle <army>" (as an encounter would start it), the field's
// choices made by clicks on the target, the rest resolved by F3; the victory screen closed and back
// on the map. The console is closed once the field is up: a stroke during the loading can fall on
// a frame that draws no console. Lines given in before run in the same console first (the map
// draws slowly here: one console opened instead of two).
inline std::string BattleByClicks(int32_t army, int32_t clicks, const std::vector<std::string>& before = {}) {
  std::string lines = ConsoleOpened();
  for (const std::string& line : before) lines += "type " + line + "\nkey enter\n";
  lines += ConsoleBattleStarted(army) + IdleFrames(12);
  for (int32_t i = 0; i < clicks; ++i) lines += "fieldclick target\n";
  return lines +
         "shot clicked\nkey f3\nwait Victory_Window 2000\nclick b_Close\nwait Map_Window 200\nwait 5\n";
}

// On the open field: each of the player's choices made by a click on the target once every step
// before it has played out, as many as the battle asks up to the given number (a click after its
// end does nothing), then the victory screen awaited.
inline std::string FieldClicksToTheEnd(int32_t clicks) {
  std::string lines;
  for (int32_t i = 0; i < clicks; ++i) lines += "fieldclick target\nwaituntil battle settled 1500\n";
  return lines + "wait Victory_Window 3000\n";
}

// In the open camp: the first row's militia man chosen, which opens his line's tree, and the
// spearman above him (the rules' eighth unit type) clicked.
constexpr char kSpendALevelUpOnASpearman[] =
    "click ArmyPersIcon1\nwait 3\nshot MilitiaTree\nclick uc_Unit8\nwait 3\nshot Spearman\n";

}  // namespace game_program

// The real game played by script on the sample world's "Bench" scenario, against what it draws and
// reads without the program around it. The program runs once as a child process at 320 x 240 on
// the offscreen device with "--frame-times" (each frame's length on its output):
// - BM_PipeFrameAlone: the MAP pipe frame of Bench's scene alone on this process's offscreen
//   device, same size and shadows, at the camera the map starts with (the hero, 100 units away)
//   and in the light of the game's first hour (the sun's height sets what the shadow pass draws).
// - BM_ScriptedMinute: the scripted minute's walks, speed changes and map menus opened and closed,
//   in 120 map frames (the software device makes 2400 take most of an hour).
//   median_over_pipe (the median frame over the pipe frame alone) should be at most 1.2, and
//   p99_over_median at most 2.
// - BM_SceneBuildHeadless: Bench read and its map scene built on the device, no window.
// - BM_LoadBench: from the scenario chosen in the list to the end of the first map frame;
//   load_over_build (over the headless build) should be at most 3.
// - BM_FramesWhileSaving: map frames with a quick save being written all the time against as many
//   frames without; saving_over_plain (of the medians) should be at most 1.1.
// - BM_StartToMainMenu: from the program's start to the end of the main menu's first frame.
// Every new window's first frame is written as a PNG by the script driver, inside the timed frames.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/game/FrameTimes.h"
#include "bench/game/MapSceneOnDevice.h"
#include "bench/game/OffscreenGame.h"
#include "engine/Tv6_System/Engine.h"
#include "game/Shell/GameSession.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/sampleworld/BenchScenarioGame.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The map draws in software on the offscreen device (about a second a frame at 640 x 480 on a
// busy machine): a small window, small shadows, and the minute's script played in 120 frames.
constexpr int32_t kWidth = 320, kHeight = 240, kShadows = 256;
constexpr int32_t kSaveFrames = 20;
constexpr auto kRunLimit = std::chrono::minutes(10);

const fs::path& Scratch() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("tv_bench_playthrough_" + std::to_string(::getpid()));
    OffscreenGame_Environment(path);
    return path;
  }();
  return folder;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> frames) {
  if (frames.empty()) return 0;
  std::sort(frames.begin(), frames.end());
  return frames[frames.size() / 2];
}

// Where the hero stands when Bench starts, and the game's clock then: the map's first camera looks
// at him, under that hour's light.
struct TBenchStart {
  std::array<float, 3> Hero{};
  int64_t Clock = 0;
};

const TBenchStart& BenchStart() {
  static const TBenchStart start = [] {
    TBenchStart at;
    sampleworld::TBenchScenarioGame game;
    if (!game.Loaded) return at;
    TGameSession session(*game.Map, *game.Rules);
    session.Hooks.Land_CalkPassability = game.Hooks.Land_CalkPassability;
    session.Context.HeroType = 1;
    session.Strategic.Services.TimeSource = [] { return 1000u; };
    GameSession_StartNew(session, 5);
    if (!session.State.ArmyTable.empty())
      for (size_t i = 0; i < 3; ++i) at.Hero[i] = session.State.ArmyTable[0].Position[i];
    at.Clock = session.State.GameClock;
    return at;
  }();
  return start;
}

std::array<float, 3> HeroStart() { return BenchStart().Hero; }

// Bench's scene on this process's device, the time its read and build took.
struct TBenchScene : game_bench::TMapSceneOnDevice {
  bool Ready = false;
  double BuildMs = 0;

  TBenchScene() {
    const std::array<float, 3> hero = HeroStart();
    if (!Open(kWidth, kHeight, kShadows, TMapPipe{}.IndexMapSize)) return;
    const Clock::time_point start = Clock::now();
    if (!Build("Bench.Zvl")) return;
    BuildMs = Ms(Clock::now() - start);
    LookAt(hero[0], hero[1], hero[2]);
    Light_SetTimeOfDay(Light, BenchStart().Clock);
    Light.LightChanged = true;
    Ready = true;
  }
};

TBenchScene& Scene() {
  static TBenchScene scene;
  return scene;
}

// The pipe frames alone at the map's first camera, after one that makes the device's resources.
const std::vector<double>& PipeFrames() {
  static const std::vector<double> frames = [] {
    std::vector<double> out;
    if (!Scene().Ready) return out;
    Scene().Draw(0);
    for (int32_t i = 0; i < 20; ++i) game_bench::TimeFrame(out, [] { Scene().Draw(0); });
    return out;
  }();
  return frames;
}

double PipeFrameMs() { return Median(PipeFrames()); }

// ---- The program's run ---------------------------------------------------------------------------

// The program folder the run starts from: Bench is a benchmark's world, in neither of the game's
// lists, so the run's own folder carries it as a mod, which the user list shows. Everything else is
// the built program's own (the game takes its folder from its executable's path, hence the link of
// the program itself rather than a symbolic one).
const fs::path& ProgramFolder() {
  static const fs::path folder = [] {
    const fs::path built(TV_PROGRAM_DIR);
    const fs::path path = Scratch() / "program";
    fs::create_directories(path / "Mods" / "Bench" / "Scenarios");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(built)) {
      const fs::path name = entry.path().filename();
      if (name == "Thornvale") {
        fs::create_hard_link(entry.path(), path / name, error);
        if (error) fs::copy_file(entry.path(), path / name);
      } else if (name != "Mods") {
        fs::create_symlink(entry.path(), path / name);
      }
    }
    for (const char* file : {"Bench.Zvl", "Bench.Eng", "Bench.Rus"})
      fs::create_symlink(built / "Scenarios" / file, path / "Mods" / "Bench" / "Scenarios" / file);
    return path;
  }();
  return folder;
}

// The user options the run starts with: the bench's window size and shadows, English, no
// tutorials, no automatic saves, and the mod that carries Bench.
void SeedOptions() {
  std::ifstream in(fs::path(TV_PROGRAM_DIR) / "Options_Game.ini", std::ios::binary);
  std::string options((std::istreambuf_iterator<char>(in)), {});
  const std::string size = std::to_string(kWidth) + "," + std::to_string(kHeight);
  const std::pair<std::string, std::string> keys[] = {
      {"ScreenResolution=", size},     {"Render_ShadowsResolution=", std::to_string(kShadows)},
      {"Global_Language=", "eng"},     {"AutoSave=", "No"},
      {"UseTutorial=", "No"},          {"TutorialCompleted=", "Yes"},
      {"ModName=", "Bench"}};
  for (const auto& [key, value] : keys) {
    const size_t at = options.find(key);
    if (at == std::string::npos) continue;
    const size_t from = at + key.size();
    options.replace(from, options.find_first_of("\r\n", from) - from, value);
  }
  const fs::path folder = Scratch() / "user" / "Thornvale";
  fs::create_directories(folder);
  std::ofstream(folder / "Options_Game.ini", std::ios::binary) << options;
}

// A walk from the hero's start to the point so far east and north of it.
std::string Walk(const std::array<float, 3>& hero, int dx, int dz) {
  return "mapclick ground " + std::to_string(int(hero[0]) + dx) + " " + std::to_string(int(hero[2]) + dz) + "\n";
}

// Main menu -> Bench -> the map; the minute between the shots MinuteStart and MinuteEnd; then
// frames without a save (PlainStart .. PlainEnd) and as many with a quick save (F5) started
// again whenever the last one is written (SavingStart .. SavingEnd).
std::string Script() {
  const std::array<float, 3> hero = HeroStart();
  std::string s = R"(wait MainMenu_Window
click Btn_NewGame
wait SelectScenario_Window
click b_Users
click Bench
shot Chosen
click b_Yes
wait SelectHero_Window
click b_Yes
wait SelectLevel_Window
click b_DL3
click b_Next
wait ScenarioLoading_Window
wait Map_Window 3000
wait 3
click cb_Go
wait 3
shot MinuteStart
)";
  // About 120 frames: two walks, the speed up twice and down twice, the map menu opened by its key
  // and closed by its button, then opened and closed by its key.
  s += Walk(hero, 30, 0) + "wait 20\nkey add\nwait 8\nkey add\nwait 8\n";
  s += "key escape\nwait MapMenu_Window 20\nwait 4\nclick b_Close\nwait Map_Window 20\nwait 8\n";
  s += Walk(hero, 30, 30) + "wait 20\nkey subtract\nwait 4\nkey subtract\n";
  s += "wait 4\nkey escape\nwait MapMenu_Window 20\nwait 4\nkey escape\nwait Map_Window 20\nwait 8\n";
  s += "shot MinuteEnd\nshot PlainStart\nwait " + std::to_string(kSaveFrames) + "\nshot PlainEnd\nshot SavingStart\n";
  for (int32_t i = 0; i < kSaveFrames / 5; ++i) s += "key f5\nwait 2\n";
  s += "shot SavingEnd\n";
  return s;
}

// The run's output lines, each with the time it arrived.
struct TProgramRun {
  bool Ok = false;
  std::string Failure;
  Clock::time_point Start;
  std::vector<std::pair<Clock::time_point, std::string>> Lines;

  // The frames logged between the two marks (a "window" or "shot" line); the first is after the
  // from mark (or the run's start when from is empty).
  std::vector<double> Frames(const std::string& from, const std::string& to) const {
    std::vector<double> frames;
    bool in = from.empty();
    for (const auto& [time, line] : Lines) {
      if (!in) {
        in = line.rfind(from, 0) == 0;
        continue;
      }
      if (line.rfind(to, 0) == 0) break;
      if (line.rfind("frame ", 0) == 0) frames.push_back(std::stod(line.substr(6)));
    }
    return frames;
  }
  // The first frame after the mark: the one the mark's window is first drawn in.
  double FrameAfter(const std::string& mark) const {
    const std::vector<double> after = Frames(mark, "\x01");
    return after.empty() ? 0 : after.front();
  }
  // When the mark's line arrived, from the program's start.
  double Arrival(const std::string& mark) const {
    for (const auto& [time, line] : Lines)
      if (line.rfind(mark, 0) == 0) return Ms(time - Start);
    return 0;
  }
};

TProgramRun RunProgram() {
  TProgramRun run;
  SeedOptions();
  const fs::path script = Scratch() / "playthrough.script";
  std::ofstream(script) << Script();
  TNamedLock handshake;
  if (!handshake.TryAcquire(StartHandshakeName)) {
    run.Failure = "the start handshake is held elsewhere";
    return run;
  }
  int out[2];
  if (::pipe(out) != 0) return run;
  const std::string game = (ProgramFolder() / "Thornvale").string();
  const std::string errors = (Scratch() / "stderr.txt").string();
  const std::vector<std::string> args = {game, "--script", script.string(), "--frames",
                                         (Scratch() / "frames").string(), "--test", "PlaythroughBench",
                                         "--frame-times"};
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  run.Start = Clock::now();
  const int spawned = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    run.Failure = "the game could not be started";
    return run;
  }
  std::string pending;
  char buffer[65536];
  bool late = false;
  for (;;) {
    if (Clock::now() - run.Start > kRunLimit) {
      late = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd wait{out[0], POLLIN, 0};
    if (::poll(&wait, 1, 1000) <= 0) continue;
    const ssize_t got = ::read(out[0], buffer, sizeof(buffer));
    if (got <= 0) break;
    const Clock::time_point now = Clock::now();
    pending.append(buffer, size_t(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      run.Lines.emplace_back(now, pending.substr(0, end));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.Ok = !late && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!run.Ok) {
    std::ifstream in(errors);
    run.Failure = late ? "the run took too long" : "the script failed: ";
    std::string line;
    while (std::getline(in, line)) run.Failure += line + " ";
  }
  return run;
}

const TProgramRun& Run() {
  static const TProgramRun run = RunProgram();
  return run;
}

// The run ended well and logged every mark of the script.
bool RunReady(benchmark::State& state) {
  std::string failure = Run().Failure;
  for (const char* mark : {"window MainMenu_Window", "shot Chosen", "window Map_Window", "shot MinuteStart",
                           "shot MinuteEnd", "shot PlainStart", "shot PlainEnd", "shot SavingStart", "shot SavingEnd"})
    if (Run().Ok && Run().Arrival(mark) <= 0) failure = std::string("the run logged no ") + mark;
  if (Run().Ok && failure.empty()) return true;
  state.SkipWithError(failure.c_str());
  return false;
}

// ---- The benchmarks ------------------------------------------------------------------------------

void BM_PipeFrameAlone(benchmark::State& state) {
  if (PipeFrames().empty()) {
    state.SkipWithError("Bench's scene could not be built");
    return;
  }
  for (auto _ : state) state.SetIterationTime(PipeFrameMs() / 1000);
  std::vector<double> frames = PipeFrames();
  game_bench::ReportFrameTimes(state, frames);
}

void BM_ScriptedMinute(benchmark::State& state) {
  if (!RunReady(state) || PipeFrameMs() <= 0) return;
  std::vector<double> frames = Run().Frames("shot MinuteStart", "shot MinuteEnd");
  for (auto _ : state) state.SetIterationTime(Median(frames) / 1000);
  game_bench::ReportFrameTimes(state, frames);
  state.counters["median_over_pipe"] = state.counters["median_ms"] / PipeFrameMs();
}

void BM_SceneBuildHeadless(benchmark::State& state) {
  if (!Scene().Ready) {
    state.SkipWithError("Bench's scene could not be built");
    return;
  }
  for (auto _ : state) state.SetIterationTime(Scene().BuildMs / 1000);
  state.counters["build_ms"] = Scene().BuildMs;
}

void BM_LoadBench(benchmark::State& state) {
  if (!RunReady(state) || !Scene().Ready) return;
  const std::vector<double> frames = Run().Frames("shot Chosen", "window Map_Window");
  double load = Run().FrameAfter("window Map_Window");
  for (double frame : frames) load += frame;
  for (auto _ : state) state.SetIterationTime(load / 1000);
  state.counters["load_ms"] = load;
  state.counters["load_over_build"] = Scene().BuildMs > 0 ? load / Scene().BuildMs : 0;
}

void BM_FramesWhileSaving(benchmark::State& state) {
  if (!RunReady(state)) return;
  const std::vector<double> plain = Run().Frames("shot PlainStart", "shot PlainEnd");
  std::vector<double> saving = Run().Frames("shot SavingStart", "shot SavingEnd");
  const double plainMedian = Median(plain);
  for (auto _ : state) state.SetIterationTime(Median(saving) / 1000);
  game_bench::ReportFrameTimes(state, saving);
  state.counters["plain_median_ms"] = plainMedian;
  state.counters["saving_over_plain"] = plainMedian > 0 ? state.counters["median_ms"] / plainMedian : 0;
  int32_t saves = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Scratch() / "user"))
    saves += entry.path().filename().string().find("quicksave") != std::string::npos;
  state.counters["saves_written"] = saves;
}

void BM_StartToMainMenu(benchmark::State& state) {
  if (!RunReady(state)) return;
  const double start = Run().Arrival("window MainMenu_Window") + Run().FrameAfter("window MainMenu_Window");
  for (auto _ : state) state.SetIterationTime(start / 1000);
  state.counters["start_ms"] = start;
}

BENCHMARK(BM_PipeFrameAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SceneBuildHeadless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_StartToMainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LoadBench)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ScriptedMinute)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FramesWhileSaving)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  Engine_Startup();
  return game_bench::RunBenchmarks(argc, argv, Scratch());
}

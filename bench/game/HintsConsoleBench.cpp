// What the console and the hints cost a screen: the main menu's frame (drawn, rendered and
// presented) with the console closed and open, with no pop-up and with a shown hint and ten
// notices, and a hint laid out once against one laid out anew every frame. Each pair is compared
// by its ratio of times.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/game/FrameTimes.h"
#include "bench/game/MainMenuGame.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Front/MainMenu.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/Video/GameWindow.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
  static const fs::path folder = fs::temp_directory_path() / ("tv_bench_hints_" + std::to_string(::getpid()));
  return folder;
}

// The main menu, once for the whole program, with the hints' owner widget.
struct TMenu : game_bench::TMainMenuGame {
  std::unique_ptr<TGUI_Object> Owner;

  TMenu() : TMainMenuGame(Scratch()) {
    if (!Ready) return;
    Owner = std::make_unique<TGUI_Object>(SupportRender().Render.get());
    Owner->X = 600, Owner->Y = 500, Owner->Width = 120, Owner->Height = 40;
  }
  ~TMenu() override {
    Shutdown([this] { Owner.reset(); });
  }

  void Tap(int32_t key) {
    GUI_WndProc(nullptr, WM_KEYDOWN, uintptr_t(key), 0);
    Frame();
    GUI_WndProc(nullptr, WM_KEYUP, uintptr_t(key), 0);
    Frame();
  }

  void SetConsole(bool open) {
    if (Console_IsOpen() == open && (Console_State == ConsoleOpen || Console_State == ConsoleHidden)) return;
    Tap(Console_ToggleKey);
    for (int32_t i = 0; i < 20 && Console_State != ConsoleOpen && Console_State != ConsoleHidden; ++i)
      Frame();
  }

  // The widget hint shown at once with a few lines, over the owner.
  void ShowHint() {
    THint& hint = HintTable[0];
    hint.Setup(HintManual, HintManual, Owner.get(), false, nullptr);
    FillHint(hint);
    hint.ShowNow();
  }
  void FillHint(THint& hint) {
    hint.Clear();
    hint.AddText(u"Sword of the North: a blade forged in the cold; +3 to attack in winter.", Hint_Font());
    hint.AddLine();
    hint.AddText(u"Cost 1200", Hint_Font());
    hint.Layout(0);
  }
  void AddNotices(int32_t count) {
    for (int32_t n = 0; n < count; ++n)
      Hints_AddNotice(u"Notice " + std::u16string(1, char16_t(u'0' + n)) + u": a castle has been taken",
                      nullptr);
  }
  void ClearHints() {
    for (THint& hint : HintTable) hint.Reset();
    Frame();
  }
};

// Made by the first benchmark that needs it, freed by main after the last.
std::unique_ptr<TMenu> TheMenu;

TMenu& Menu() {
  if (!TheMenu) TheMenu = std::make_unique<TMenu>();
  return *TheMenu;
}

// The menu with no pop-up and the console as asked; null (the run skipped) when it was not built.
TMenu* Prepared(benchmark::State& state, bool console) {
  TMenu& menu = Menu();
  if (!menu.Ready) {
    state.SkipWithError("the main menu was not built");
    return nullptr;
  }
  menu.ClearHints();
  menu.SetConsole(console);
  return &menu;
}

// What the last frame showed, so that a figure cannot come from a frame that drew nothing.
void Count(benchmark::State& state) {
  int32_t shown = 0;
  for (const THint& hint : HintTable) shown += hint.State == hsShown ? 1 : 0;
  state.counters["hints_shown"] = shown;
  state.counters["console_open"] = Console_State == ConsoleOpen ? 1 : 0;
  if (Engine_HasErrors()) state.SkipWithError(Engine_ErrorText().c_str());
}

void Run(benchmark::State& state, TMenu& menu) {
  for (auto _ : state) menu.Frame();
  Count(state);
}

void BM_MainMenuFrame_Console(benchmark::State& state) {
  TMenu* prepared = Prepared(state, state.range(0) != 0);
  if (prepared == nullptr) return;
  TMenu& menu = *prepared;
  state.SetLabel(state.range(0) ? "console open" : "console closed");
  Run(state, menu);
  menu.SetConsole(false);
}
BENCHMARK(BM_MainMenuFrame_Console)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MainMenuFrame_Hints(benchmark::State& state) {
  TMenu* prepared = Prepared(state, false);
  if (prepared == nullptr) return;
  TMenu& menu = *prepared;
  if (state.range(0) != 0) {
    menu.ShowHint();
    menu.AddNotices(10);
    for (int32_t i = 0; i < 4; ++i) menu.Frame();
  }
  state.SetLabel(state.range(0) ? "a hint and ten notices" : "no pop-up");
  // Notices close after their time: the clock stands still while they are measured.
  uint32_t& Now = game_bench::TMainMenuGame::Now;
  const uint32_t start = Now - 25;
  for (auto _ : state) {
    Now = start;
    menu.Frame();
  }
  Count(state);
  menu.ClearHints();
}
BENCHMARK(BM_MainMenuFrame_Hints)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MainMenuFrame_HintRelaid(benchmark::State& state) {
  TMenu* prepared = Prepared(state, false);
  if (prepared == nullptr) return;
  TMenu& menu = *prepared;
  menu.ShowHint();
  const bool relaid = state.range(0) != 0;
  state.SetLabel(relaid ? "hint re-laid every frame" : "hint laid once");
  for (auto _ : state) {
    if (relaid) {
      menu.FillHint(HintTable[0]);
      HintTable[0].ShowNow();
    }
    menu.Frame();
  }
  Count(state);
  menu.ClearHints();
}
BENCHMARK(BM_MainMenuFrame_HintRelaid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Engine_Startup();
  const int result = game_bench::RunBenchmarks(argc, argv, Scratch());
  TheMenu.reset();
  return result;
}

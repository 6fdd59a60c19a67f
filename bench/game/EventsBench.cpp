// The event window's speakers: an opening after 3 and after 30 speakers were met, the opening's
// speaker pass and two pages of frames showing two of them. A model's load stands in as 2 ms of
// work; the models stay loaded from one window to the next, so the opening should cost about the
// same whatever the number met (at most 1.5 times). The same with the window itself over the
// arena's "Event" scene on the offscreen device, the speakers' models loaded from the sample
// figures.
//
// The minimap of "Bench" (60 armies, 40 buildings) in the journal: its refresh and its drawing in
// the "2D" scene against the "2D" scene drawn without it, and one MAP pipe frame of the same map
// (land, water, forest, buildings, figures) on a device of the same size. Refresh and drawing
// together should cost at most 5% of the MAP frame: see the minimap_ms and map_frame_ms counters.
// The map's device is made last and kept to the end (its teardown can stall in the software
// driver); the devices never live side by side, as each makes its own context current.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "bench/game/FrameTimes.h"
#include "bench/game/MapSceneOnDevice.h"
#include "bench/game/OffscreenGame.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Scene.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleState.h"
#include "game/Events/EventSpeakers.h"
#include "game/Events/EventWindow.h"
#include "game/Journal/Journal.h"
#include "game/Journal/JournalWindow.h"
#include "game/Journal/MiniMap.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/GameSession.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/game_map/MapSampleGame.h"

namespace {

void Busy(std::chrono::microseconds length) {
  const auto end = std::chrono::steady_clock::now() + length;
  while (std::chrono::steady_clock::now() < end) {
  }
}

void BM_EventOpenAfterSpeakersMet(benchmark::State& bench) {
  const int32_t met = int32_t(bench.range(0));
  Event_Personages.clear();
  EventLinks.LoadSpeaker = [](int32_t, int32_t) { Busy(std::chrono::microseconds(2000)); };
  EventLinks.ShowSpeakerModel = [](int32_t, int32_t) {};
  for (int32_t i = 0; i < met; ++i) Event_AddPersonage(100 + i);
  // The earlier windows loaded them.
  Event_LoadPersonages();
  const int32_t loadsBefore = Event_SpeakerLoads();
  for (auto _ : bench) {
    // A dialogue of two speakers met before.
    Event_AddPersonage(100);
    Event_AddPersonage(101);
    Event_LoadPersonages();
    // Two pages of twenty frames each.
    for (int32_t frame = 0; frame < 40; ++frame) Event_ShowSpeaker(100 + frame / 20, 1 + frame / 20);
    Event_ShowSpeaker(0, 0);
  }
  bench.counters["loads_per_opening"] =
      double(Event_SpeakerLoads() - loadsBefore) / double(std::max<int64_t>(1, bench.iterations()));
  EventLinks = {};
  Event_Personages.clear();
}
BENCHMARK(BM_EventOpenAfterSpeakersMet)->Arg(3)->Arg(30);

// The game's screens on the offscreen device with the arena, an empty game whose unit types
// 1..met wear the sample figures in turn, and the event window.
struct TEventScreen {
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TGameSession> Session;
  std::unique_ptr<TGUI_Processor> Processor;
  bool Ready = false;

  explicit TEventScreen(int32_t met) {
    const std::string bin = TV_PROGRAM_DIR;
    if (!std::filesystem::exists(bin + "/Arenas/Event/Event.aes")) return;
    TimeSource = [](bool) { return 1000u; };
    if (!OffscreenGame_Start(std::filesystem::temp_directory_path() / "tv_bench_events")) return;
    Load_Fonts(GameData().Folders.InterfaceFolder + "Common\\Fonts\\");
    TArena& arena = GameArena();
    arena.Render = SupportRender().Render.get();
    arena.ProgramFolder = GameData().ProgramFolder;
    arena.Folders = GameData().Folders;
    arena.ScreenWidth = ScreenWidth, arena.ScreenHeight = ScreenHeight;
    arena.GuiWidth = GuiWidth, arena.GuiHeight = GuiHeight;
    Arena_SetDefaults(arena);
    if (!Arena_CreatePipe(arena)) return;
    Arena_SetSunLight(arena);
    Arena_ApplySceneConstants(arena);
    Arena_SetViewport(arena, ScreenWidth, ScreenHeight);
    std::vector<std::string> figures;
    for (const auto& entry : std::filesystem::directory_iterator(bin + "/Personages"))
      if (entry.path().extension() == ".D3D") figures.push_back(entry.path().stem().string());
    std::sort(figures.begin(), figures.end());
    if (figures.empty()) return;
    for (int32_t t = 1; t <= met; ++t) {
      TUnit& type = Rules->UnitTypeTable[t];
      type.FileName.Set(figures[size_t(t - 1) % figures.size()].c_str());
      type.ModelSlot = -1;
    }
    Rules->UnitCount = met;
    Session = std::make_unique<TGameSession>(*Map, *Rules);
    Map_BindSession(Session.get());
    Processor = std::make_unique<TGUI_Processor>("events bench");
    Processor->Render = arena.Render;
    GUI_Processor = Processor.get();
    if (Event_CreateWindow() == nullptr) return;
    Processor->TopWindow = Event_Window;
    Ready = true;
  }
  ~TEventScreen() {
    Event_Free();
    if (ArenaScene_Clear) ArenaScene_Clear();
    ArenaInUse = false;
    if (GUI_Processor == Processor.get()) GUI_Processor = nullptr;
    Processor.reset();
    Map_BindSession(nullptr);
    Session.reset();
    GameArena() = TArena{};
    Support_Shutdown(SupportRender());
    TimeSource_Reset();
  }

  // A dialogue of speakers 1 and 2 opened, each page drawn once, closed; the answer text pending
  // keeps the chain from looking for the next event.
  void Dialogue() {
    Event_Paragraphs.assign(2, TEventParagraph{});
    for (int32_t i = 0; i < 2; ++i) {
      TEventParagraph& p = Event_Paragraphs[size_t(i)];
      p.Text = u"Well met on the road.";
      p.HasSpeaker = true;
      p.Speaker = 1 + i;
      p.Side = 1 + i;
      Event_AddPersonage(p.Speaker);
    }
    Event_ShowPage(0);
    Event_Window->WindowProc(GUI_WND_SHOW, Event_Window);
    for (int32_t page = 0; page < 2; ++page) {
      Event_ShowPage(page);
      Event_Window->WindowProc(GUI_WND_ACTIVE, Event_Window);
    }
    Event_AnswerPending = true;
    Event_Window->WindowProc(GUI_WND_HIDE, Event_Window);
    Event_AnswerPending = false;
    Processor->Queue.clear();
  }
};

void BM_EventWindowOpenWithModels(benchmark::State& bench) {
  const int32_t met = int32_t(bench.range(0));
  TEventScreen screen(met);
  if (!screen.Ready) return bench.SkipWithError("no sample world or renderer");
  // The earlier windows met them all.
  for (int32_t t = 1; t <= met; ++t) Event_AddPersonage(t);
  screen.Dialogue();
  const int32_t loadsBefore = Event_SpeakerLoads();
  for (auto _ : bench) screen.Dialogue();
  bench.counters["loads_per_opening"] =
      double(Event_SpeakerLoads() - loadsBefore) / double(std::max<int64_t>(1, bench.iterations()));
  bench.counters["models"] = double(std::count_if(Event_Personages.begin(), Event_Personages.end(),
                                                  [](const auto& p) { return p.HasModel; }));
}
// The device draws on threads of its own: the wall clock is the measure.
BENCHMARK(BM_EventWindowOpenWithModels)
    ->Arg(3)
    ->Arg(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

constexpr int32_t kScreenWidth = 1500, kScreenHeight = 1050;
constexpr int32_t kMiniMapFrames = 40, kMapFrames = 6;

// One "2D" frame of the journal's device, the minimap refreshed and drawn first or not.
void JournalFrame(TGUI_GraphicWindow& window, bool minimap) {
  if (minimap) {
    MiniMap_Refresh();
    MiniMap_Draw(true);
  }
  if (T3D_Scene* scene = window.Render->Scene_Get(GuiScene)) scene->Render(true);
  window.Render->Present(nullptr, nullptr);
}

void BM_MiniMapInTheJournal(benchmark::State& bench) {
  game_map::TSampleGame game;
  if (!game.Start("Bench.Zvl")) return bench.SkipWithError("no Bench scenario");
  // The hero sees every army: all 60 markers are drawn.
  game.Session->AI.ArmyVisibility = 1 << 20;
  TimeSource = [](bool) { return 1000u; };
  if (!OffscreenGame_Start(std::filesystem::temp_directory_path() / "tv_bench_events")) {
    TimeSource_Reset();
    return bench.SkipWithError("no offscreen device");
  }
  Load_Fonts(GameData().Folders.InterfaceFolder + "Common\\Fonts\\");
  JournalSession = game.Session.get();
  Map_Window = nullptr;
  TGUI_GraphicWindow* window = Journal_CreateWindow();
  if (window != nullptr && window->Render != nullptr) {
    Journal_StartScenario();
    // The journal's page: the whole map at zoom 1, every marker in view.
    MiniMap_Place(MiniMap(), window->GetVariable("s_Map.X"), window->GetVariable("s_Map.Y"),
                  window->GetVariable("s_Map.Width"), false, window->GetVariable("s_Map.Height"));
    JournalFrame(*window, true);
    std::vector<double> with, without;
    for (auto _ : bench)
      for (int32_t i = 0; i < kMiniMapFrames; ++i) {
        game_bench::TimeFrame(with, [window] { JournalFrame(*window, true); });
        game_bench::TimeFrame(without, [window] { JournalFrame(*window, false); });
      }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    const double withMs = with[with.size() / 2], withoutMs = without[without.size() / 2];
    bench.counters["frame_with_minimap_ms"] = withMs;
    bench.counters["frame_without_ms"] = withoutMs;
    bench.counters["minimap_ms"] = std::max(0.0, withMs - withoutMs);
    const auto& markers = MiniMap().MiniMapMarkers;
    bench.counters["armies"] = double(std::count_if(markers.begin(), markers.end(), [](const TMiniMapMarker& m) {
      return m.Kind == 1 && m.Visible;
    }));
    bench.counters["buildings"] = double(std::count_if(
        markers.begin(), markers.end(), [](const TMiniMapMarker& m) { return m.Kind == 2 && m.Visible; }));
  } else {
    bench.SkipWithError("no journal window");
  }
  Journal_Free();
  JournalSession = nullptr;
  if (GUI_Processor != nullptr) GUI_Processor->Queue.clear();
  Support_Shutdown(SupportRender());
  TimeSource_Reset();
}
BENCHMARK(BM_MiniMapInTheJournal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// "Bench"'s MAP scene on a device of the screen's size, the camera on its first army.
void BM_MapFrameOfBench(benchmark::State& bench) {
  static game_bench::TMapSceneOnDevice& scene = *new game_bench::TMapSceneOnDevice;
  static const bool ready = scene.Open(kScreenWidth, kScreenHeight, 1024, 256) && scene.Build("Bench.Zvl");
  if (!ready) return bench.SkipWithError("the Bench scene could not be made");
  const TMapArmy& first = scene.Map.MapArmies[1];
  scene.LookAt(first.X, first.Y, first.Z);
  // The first frame makes the device's resources.
  scene.Draw(0.01f);
  scene.Render.Present(nullptr, nullptr);
  std::vector<double> frames;
  for (auto _ : bench)
    for (int32_t i = 0; i < kMapFrames; ++i)
      game_bench::TimeFrame(frames, [] {
        scene.Draw(0.01f);
        scene.Render.Present(nullptr, nullptr);
      });
  std::sort(frames.begin(), frames.end());
  bench.counters["map_frame_ms"] = frames[frames.size() / 2];
}
BENCHMARK(BM_MapFrameOfBench)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

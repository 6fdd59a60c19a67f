// The map overlay's cost on the sample world's "Bench" (60 armies, 40 buildings) against the MAP
// pipe frame it is drawn over, both on the game's own offscreen device at 1500 x 1050:
// - BM_PipeFrameOfBench: Bench's MAP scene (land, water, forest, buildings, figures), one frame
//   and its present, from 800 units nearly straight down over the middle of the map: all 60
//   armies and 40 buildings are in view.
// - BM_OverlayOfBench: what the map screen draws over it each frame at that camera:
//   Map_DrawOverlay (the armies' banners, the buildings' name plates, the day dial and the map
//   window's widgets) and the "2D" scene's sprites rendered into the target the map's quad shows,
//   and the present. overlay_over_pipe (its median over the pipe frame's) should be at most 0.10;
//   banners and plates count what was drawn; build_plates_ms is one Map_BuildNamePlates.
// The map's device is never torn down (its teardown can stall in the software driver).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/game/FrameTimes.h"
#include "bench/game/MapSceneOnDevice.h"
#include "bench/game/OffscreenGame.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Scene.h"
#include "game/Map/MapBinding.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/RulesGraphics.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Support/RulesGraphicsRender.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Surface.h"
#include "landscape/Terrain.h"
#include "tests/game_map/MapSampleGame.h"

namespace {

constexpr int32_t kWidth = 1500, kHeight = 1050, kFrames = 8;

double Median(std::vector<double> frames) {
  if (frames.empty()) return 0;
  std::sort(frames.begin(), frames.end());
  return frames[frames.size() / 2];
}

// Bench as the map's running game, its scene in "MAP" on the game's device beside "2D", the map
// window and its overlay sprites made as the map screen makes them (without its render worker).
struct TOverlayBench {
  game_map::TSampleGame Game;
  game_bench::TMapSceneOnDevice& Scene = *new game_bench::TMapSceneOnDevice;  // kept to the end
  std::unique_ptr<TGUI_GraphicWindow> Window;
  std::unique_ptr<TRulesGraphicsRender> Graphics;
  std::unique_ptr<TGUI_Processor> Processor;
  bool Ready = false;
  double BuildPlatesMs = 0;
  std::vector<double> PipeFrames, OverlayFrames;
  int32_t Banners = 0, Plates = 0;

  TOverlayBench() {
    if (!Game.Start("Bench.Zvl")) return;
    // The ground's heights the banners stand on, as the map screen's terrain build makes them.
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(*Game.Map, terrain);
    TimeSource = [](bool) { return 1000u; };
    if (!OffscreenGame_Start(std::filesystem::temp_directory_path() / "tv_bench_overlay")) return;
    T3D_Render& render = *SupportRender().Render;
    Load_Fonts(GameData().Folders.InterfaceFolder + "Common\\Fonts\\");
    // The coats' sprites, as the game's rules loading makes them on its device.
    Graphics = std::make_unique<TRulesGraphicsRender>(SupportRender());
    RulesGraphics_Set(Graphics.get());
    Load_Coats(*Game.Rules, Game.Data);
    if (!Scene.OpenOn(render, kWidth, kHeight, 1024, 256) || !Scene.Build("Bench.Zvl")) return;
    Map_BindSession(Game.Session.get());
    BindOverlay();
    Window = std::make_unique<TGUI_GraphicWindow>(&render, "Map_Window");
    Window->Layer = GuiScene;
    Window->AddAlias("%%", LanguageSuffix);
    const TDataFolders& folders = GameData().Folders;
    Window->LoadFromFile(folders.InterfaceFolder + "Map.ini", "GUI", folders.InterfaceFolder + "Unknown.tga");
    Window->Layout();
    Map_Window = Window.get();
    // The screens queue their sprites into the top window's layer.
    Processor = std::make_unique<TGUI_Processor>("overlay bench");
    Processor->Render = &render;
    Processor->TopWindow = Window.get();
    GUI_Processor = Processor.get();
    MapOverlay_Create(*Window);
    LookOverTheMap();
    std::vector<double> build;
    game_bench::TimeFrame(build, [] { Map_BuildNamePlates(); });
    BuildPlatesMs = build.front();
    Ready = true;
  }

  // The scene's answers, as the game binds them to its own scene.
  void BindOverlay() {
    TMapArmies& armies = Scene.Armies;
    TMapSceneContext& context = Scene.Context;
    MapOverlayHooks.ArmyInScene = [&armies](int32_t army) {
      const std::vector<TMapArmyGameRender>& figures = armies.ArmyRenderTable;
      return army >= 0 && size_t(army) < figures.size() && figures[size_t(army)].Shown != 0 &&
             figures[size_t(army)].Figure.BodySceneMesh >= 0;
    };
    MapOverlayHooks.BuildingVisible = [&context](int32_t building) {
      return MapScene_BuildingInView(context, building);
    };
    MapOverlayHooks.BuildingHeight = [&context](int32_t building) {
      float top = MapPlateDefaultHeight;
      return MapScene_BuildingTop(context, building, top) ? top : MapPlateDefaultHeight;
    };
  }

  // The middle of the armies and buildings, seen from high enough for most of them to be in view.
  void LookOverTheMap() {
    const TMapState& map = Scene.Map;
    float x = 0, z = 0;
    int32_t n = 0;
    for (int32_t a = 1; a <= map.MapArmyCount && size_t(a) < map.MapArmies.size(); ++a, ++n)
      x += map.MapArmies[size_t(a)].X, z += map.MapArmies[size_t(a)].Z;
    for (int32_t b = 1; b <= map.MapBuildingCount && size_t(b) < map.MapBuildings.size(); ++b, ++n)
      x += map.MapBuildings[size_t(b)].X, z += map.MapBuildings[size_t(b)].Z;
    if (n > 0) x /= float(n), z /= float(n);
    Scene.LookAt(x, SetXYpointToLandscape(map, TVec3{x, 0, z}, true).y, z);
    Scene.Pipe.MapCameraDistance = CameraDistance;
    Scene.Pipe.MapCameraPitch = CameraPitch;
    // The first frame makes the device's resources and the view the overlay projects with.
    PipeFrame();
  }

  void TimePipeFrames() {
    for (int32_t i = 0; i < kFrames; ++i) game_bench::TimeFrame(PipeFrames, [this] { PipeFrame(); });
  }

  void PipeFrame() {
    Scene.Draw(0);
    SupportRender().Render->Present(nullptr, nullptr);
    // The overlay places its sprites with the map camera's matrices.
    TMapPipe& game = GameMapPipe();
    game.MapCameraMatrix = Scene.Pipe.MapCameraMatrix;
    game.MapViewMatrix = Scene.Pipe.MapViewMatrix;
    game.MapProjMatrix = Scene.Pipe.MapProjMatrix;
  }

  // The map screen's overlay of one frame: its sprites queued, then the "2D" scene's GUI pass
  // alone draws them on a clear see-through target, as the map's frame does before the map.
  void OverlayFrame(bool count) {
    T3D_Render& render = *SupportRender().Render;
    Map_DrawOverlay("MAP");
    if (count)
      if (const T3D_Scene* windows = render.Scene_Get(GuiScene)) CountDrawn(windows->Overlay.Items);
    Map_RenderWindowSprites(&render);
    render.Present(nullptr, nullptr);
  }

  // The banners (26 x 26 coats) come first in the list, then the plates (each drawn with one of
  // the plate sprites) with the coats of the armies in their buildings.
  void CountDrawn(const std::vector<T3D_OverlayItem>& items) {
    Banners = Plates = 0;
    bool plates = false;
    const std::vector<TCoatSprites>& coats = Game.Rules->CoatSprites;
    for (const T3D_OverlayItem& item : items) {
      if (item.Kind != 1) continue;
      const bool plate =
          std::find(MapPlateSprites.begin(), MapPlateSprites.end(), item.A) != MapPlateSprites.end();
      plates = plates || plate;
      Plates += plate ? 1 : 0;
      if (!plates &&
          std::any_of(coats.begin(), coats.end(), [&](const TCoatSprites& c) { return c.Size26 == item.A; }))
        ++Banners;
    }
  }

  // Over the middle of the map from 800 units, nearly straight down: every army and building.
  static constexpr float CameraDistance = 800, CameraPitch = 1.4f;
};

TOverlayBench& Bench() {
  static TOverlayBench& bench = *new TOverlayBench;
  return bench;
}

void BM_PipeFrameOfBench(benchmark::State& state) {
  TOverlayBench& bench = Bench();
  if (!bench.Ready) return state.SkipWithError("Bench's game, device or scene could not be made");
  for (auto _ : state) bench.TimePipeFrames();
  std::vector<double> frames = bench.PipeFrames;
  game_bench::ReportFrameTimes(state, frames);
}

void BM_OverlayOfBench(benchmark::State& state) {
  TOverlayBench& bench = Bench();
  if (!bench.Ready) return state.SkipWithError("Bench's game, device or scene could not be made");
  if (bench.PipeFrames.empty()) bench.TimePipeFrames();
  bench.OverlayFrame(true);
  for (auto _ : state)
    for (int32_t i = 0; i < kFrames * 4; ++i)
      game_bench::TimeFrame(bench.OverlayFrames, [&] { bench.OverlayFrame(false); });
  std::vector<double> frames = bench.OverlayFrames;
  game_bench::ReportFrameTimes(state, frames);
  const double pipe = Median(bench.PipeFrames);
  state.counters["pipe_frame_ms"] = pipe;
  state.counters["overlay_over_pipe"] = pipe > 0 ? state.counters["median_ms"] / pipe : 0;
  state.counters["banners"] = bench.Banners;
  state.counters["plates"] = bench.Plates;
  state.counters["build_plates_ms"] = bench.BuildPlatesMs;
}

// The device draws on threads of its own: the wall clock is the measure.
BENCHMARK(BM_PipeFrameOfBench)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OverlayOfBench)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

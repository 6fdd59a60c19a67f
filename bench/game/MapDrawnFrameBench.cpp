// The map screen's frame on "Sample" at speed 4 with 25 ms frames against the real drawing: the
// MAP pipe frame of the generated world (land, water, forest, buildings, army figures) on the
// offscreen device alone, the campaign step alone, and the whole frame with the step on the render
// worker beside the drawing. The camera turns a little each frame, as a scripted camera would. The
// whole frame should cost at most 1.1 times the larger of the two (no frame waits for a slow step):
// compare the median_ms counters; p99_over_median is the spread over the frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/game/FrameTimes.h"
#include "engine/Tv6_Render/Render.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/Folders.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/TimeSource.h"
#include "gamedata/Global/Units.h"
#include "landscape/Light.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/Render/Frame.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/ScenarioReader.h"
#include "landscape/Terrain.h"
#include "tests/game_map/MapSampleGame.h"
#include "tests/sampleworld/SampleMapArmies.h"

namespace {

using sampleworld::EnginePath;

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kFrames = 12;
uint32_t VirtualClock = 1000;

void NoSleep(int32_t) {}

// Sample's map scene on the offscreen device, built as the scenario start builds it; the figures
// stand where the scenario puts the armies.
struct TSampleScene {
  TGameData Data;
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  T3D_Render Render;
  TMapRenderHost Host;
  TMapPipe Pipe;
  TMapState Map;
  TWorldResources World;
  TMapScene Items;
  TMapSceneContext Context;
  TLandCells Land;
  TForestCells Forest;
  TMapArmies Armies;
  std::vector<TUnit> Leaders;
  TLightState Light;
  TMapFrameInputs Inputs;
  bool Ready = false;

  TSampleScene() {
    D3D_SleepProc = NoSleep;
    GameData_Init(Data, EnginePath(""));
    Load_Bonuses(*Rules, Data, false);
    Load_Spells(*Rules, Data, false);
    Load_Items(*Rules, Data, false);
    Load_Units(*Rules, Data, false, false);
    if (!Render.Init(nullptr, kWidth, kHeight, false, 0, 0, D3DFMT_D24S8)) return;
    Host.Render = &Render;
    Host.Folders = Folders_Build(EnginePath("") + "\\");
    Host.Program = TMapProgram::Game;
    Pipe.ShadowMapSize = 1024;
    Pipe.IndexMapSize = 256;
    if (!MapPipe_Create(Pipe, Host, kWidth, kHeight)) return;
    Load_WorldResources(World, Host, Rules.get(), [] {});
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    if (!Map_ReadScenario(Map, EnginePath("Scenarios") + "\\Sample.Zvl", read)) return;
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(Map, terrain);
    Context.Host = Host;
    Context.Pipe = &Pipe;
    Context.Scene = &Items;
    Context.Map = &Map;
    Context.World = &World;
    Cells_BuildLand(Land, Map, terrain.LandCellsPerRow, Host);
    Context.Land = &Land;
    Cells_BuildForest(Forest, {&Map, &World, 1.0f, nullptr}, terrain.ForestCellsPerRow,
                      terrain.LandCellsPerRow, Host);
    Context.Forest = &Forest;
    MapScene_AddLandscape(Context);
    AddFigures();
    Load_RavOzavOptions(Light, EnginePath("") + "\\");
    Light_SetTimeOfDay(Light, int64_t(14 * 60) * 10000);
    for (auto* cells : {&Land.PlainCellSceneMeshes, &Land.HillCellSceneMeshes, &Land.WaterCellSceneMeshes})
      Inputs.Lists.Land.push_back(cells);
    for (auto* plants :
         {&Forest.PlantFoliageSceneMeshes, &Forest.PlantTrunkSceneMeshes, &Forest.PlantGrassSceneMeshes})
      Inputs.Lists.Forest.push_back(plants);
    for (auto* lists : {&Items.BuildingInstances, &Items.ObjectInstances})
      for (const std::vector<int32_t>& instances : *lists) Inputs.Lists.Items.push_back(&instances);
    Inputs.Lists.Armies = &Armies;
    Inputs.Map = &Map;
    Inputs.Light = &Light;
    const TMapArmy& first = Map.MapArmies[1];
    Pipe.MapCameraPos = {first.X, first.Y, first.Z};
    Pipe.MapCameraDistance = 100;
    Pipe.MapCameraPitch = 0.5236f;
    Ready = true;
  }

  void AddFigures() { SampleMap_AddArmies(Context, Armies, Leaders, Map, World, Host, *Rules); }

  // One MAP frame, the camera turned a little further.
  void Draw() {
    Pipe.MapCameraYaw += 0.01f;
    Pipe.MapCameraChanged = 1;
    MapPipe_RenderFrame(Pipe, Host, Inputs);
  }
};

TSampleScene& Scene() {
  static TSampleScene scene;
  return scene;
}

// mode 0: the campaign step alone; 1: the drawing alone; 2: both, the step on the worker.
void MapFrames(benchmark::State& bench, int32_t mode) {
  TSampleScene& scene = Scene();
  game_map::TSampleGame game;
  if (!scene.Ready || !game.Start()) {
    bench.SkipWithError("the Sample scene or game could not be made");
    return;
  }
  TimeSource = [](bool) { return VirtualClock; };
  Map_BindSession(game.Session.get());
  MapSuspended = false;
  Map_ResetState();
  MapPauseMode = false;
  Map_SetSpeed(4.0f);
  VirtualClock += 25;
  MapLastClock = int32_t(VirtualClock);
  if (mode != 0) MapScreenLinks.RenderScene = [&scene](bool) { scene.Draw(); };
  if (mode == 1) MapSuspended = true;
  if (mode == 2) Map_StartWorker(*game.Session);
  // The first frame makes the device's resources: it is not one of the timed frames.
  VirtualClock += 25;
  Map_Frame();
  std::vector<double> frames;
  for (auto _ : bench)
    for (int32_t i = 0; i < kFrames; ++i)
      game_bench::TimeFrame(frames, [] {
        VirtualClock += 25;
        Map_Frame();
      });
  Map_StopWorker();
  Map_BindSession(nullptr);
  MapScreenLinks = {};
  TimeSource_Reset();
  game_bench::ReportFrameTimes(bench, frames);
}

void BM_MapFrameCampaignStep(benchmark::State& bench) { MapFrames(bench, 0); }
void BM_MapFrameDrawing(benchmark::State& bench) { MapFrames(bench, 1); }
void BM_MapFrameWhole(benchmark::State& bench) { MapFrames(bench, 2); }

BENCHMARK(BM_MapFrameCampaignStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MapFrameDrawing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MapFrameWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

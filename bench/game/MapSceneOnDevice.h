#pragma once
// A scenario's map scene on the offscreen device, as the scenario start builds it: Open makes what
// the game holds before any scenario (the device, the MAP pipe, the world's models and the rules);
// Build reads the scenario and builds its land, water, forest, buildings and the army figures where
// the scenario puts them. Draw is one MAP pipe frame at the camera set with LookAt.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Render.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/Folders.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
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
#include "tests/sampleworld/SampleMapArmies.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace game_bench {

struct TMapSceneOnDevice {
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

  static void NoSleep(int32_t) {}

  bool Open(int32_t width, int32_t height, int32_t shadowSize, int32_t indexSize) {
    D3D_SleepProc = NoSleep;
    if (!Render.Init(nullptr, width, height, false, 0, 0, D3DFMT_D24S8)) return false;
    return OpenOn(Render, width, height, shadowSize, indexSize);
  }

  bool OpenOn(T3D_Render& render, int32_t width, int32_t height, int32_t shadowSize, int32_t indexSize) {
    using sampleworld::EnginePath;
    GameData_Init(Data, EnginePath(""));
    Load_Bonuses(*Rules, Data, false);
    Load_Spells(*Rules, Data, false);
    Load_Items(*Rules, Data, false);
    Load_Units(*Rules, Data, false, false);
    Host.Render = &render;
    Host.Folders = Folders_Build(EnginePath("") + "\\");
    Host.Program = TMapProgram::Game;
    Pipe.ShadowMapSize = shadowSize;
    Pipe.IndexMapSize = indexSize;
    if (!MapPipe_Create(Pipe, Host, width, height)) return false;
    Load_WorldResources(World, Host, Rules.get(), [] {});
    Load_RavOzavOptions(Light, EnginePath("") + "\\");
    Light_SetTimeOfDay(Light, int64_t(14 * 60) * 10000);
    return true;
  }

  // The scenario of the program's "Scenarios" folder ("Sample.Zvl") read and its scene built.
  bool Build(const std::string& file) {
    using sampleworld::EnginePath;
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    if (!Map_ReadScenario(Map, EnginePath("Scenarios") + "\\" + file, read)) return false;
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
    SampleMap_AddArmies(Context, Armies, Leaders, Map, World, Host, *Rules);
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
    return true;
  }

  // The map camera's start: the point looked at from 100 units, 30 degrees down.
  void LookAt(float x, float y, float z) {
    Pipe.MapCameraPos = {x, y, z};
    Pipe.MapCameraDistance = 100;
    Pipe.MapCameraPitch = 0.5236f;
  }

  // One MAP frame, the camera turned by the given angle first.
  void Draw(float turn) {
    Pipe.MapCameraYaw += turn;
    Pipe.MapCameraChanged = 1;
    MapPipe_RenderFrame(Pipe, Host, Inputs);
  }
};

// The scenario's scene at 640 x 480, the camera on its first army; made once a file and kept to the
// process's end (the software device's teardown after drawn frames can stall in the driver). Null
// when it could not be made.
inline TMapSceneOnDevice* MapSceneOnDevice_Kept(const std::string& file) {
  static std::map<std::string, TMapSceneOnDevice*> scenes;
  if (auto found = scenes.find(file); found != scenes.end()) return found->second;
  auto* scene = new TMapSceneOnDevice;
  if (!scene->Open(640, 480, 1024, 256) || !scene->Build(file) || scene->Map.MapArmies.size() < 2) {
    scene = nullptr;
  } else {
    const TMapArmy& first = scene->Map.MapArmies[1];
    scene->LookAt(first.X, first.Y, first.Z);
  }
  return scenes[file] = scene;
}

}  // namespace game_bench

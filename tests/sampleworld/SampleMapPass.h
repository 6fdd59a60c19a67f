#pragma once
// A map of the sample world's passability made through the MAP pipe with the generated world, as
// the game makes it: an offscreen device, the world's models and the map's landscape scene, whose
// index picture the pass reads.
#include <memory>

#include "engine/Tv6_Render/Render.h"
#include "gamedata/Global/Folders.h"
#include "landscape/Light.h"
#include "landscape/Render/BridgeDecks.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/PassabilityMap.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {

struct TSampleMapPass {
  T3D_Render Render;
  TMapRenderHost Host;
  TMapPipe Pipe;
  TWorldResources World;
  TLightState Light;
  TMapScene Items;
  TLandCells Land;
  TMapSceneContext Context;
  TTerrainState Terrain;

  // The device, the pipe and the world's models; false when the device or the pipe failed.
  bool Open(const TRulesTables* rules) {
    if (!Render.Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8)) return false;
    Host.Render = &Render;
    Host.Folders = Folders_Build(EnginePath("") + "\\");
    Host.Program = TMapProgram::Game;
    Pipe.ShadowMapSize = 512;
    if (!MapPipe_Create(Pipe, Host, 64, 64)) return false;
    Load_WorldResources(World, Host, rules, [] {});
    Load_RavOzavOptions(Light, EnginePath("") + "\\");
    Items.DefBuildingScale = Light.DefBuildingScale;
    return true;
  }

  // The map's ground and its landscape scene: buildings, trees and objects at the world's scale.
  void AddMap(TMapState& map) {
    Land_CalkTexturesAndNormals(map, Terrain);
    Context.Host = Host;
    Context.Pipe = &Pipe;
    Context.Scene = &Items;
    Context.Map = &map;
    Context.World = &World;
    Cells_BuildLand(Land, map, Terrain.LandCellsPerRow, Host);
    Context.Land = &Land;
    MapScene_AddLandscape(Context);
  }

  // The whole map's pass over the scene's index picture with these decks.
  void Calk(TMapState& map, const TBridgeDecks& decks) {
    Land_CalkPassabilityOnMap(map, Terrain, {}, &Pipe, Host, &World, decks);
  }
  void Calk(TMapState& map) { Calk(map, MapScene_BridgeDecks(Context)); }
};

}  // namespace sampleworld

#pragma once
// What the terrain tools work on: the map and its scene, the terrain's derived state, the path
// grid, the model tables of the item tools, the preview of the item being placed or moved, and
// the main window's services they call back. The main window owns one; tests build their own.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Render/EditorOverlays.h"
#include "landscape/Render/ForestCells.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Surface.h"
#include "landscape/Terrain.h"

struct TCampaignState;

// Item kinds of the item tools.
constexpr int32_t TOOL_BUILDING = 4, TOOL_OBJECT = 5, TOOL_ARMY = 6, TOOL_POINT = 7, TOOL_SELECT = 8;

struct TPreviewState {
  std::vector<int32_t> Meshes;  // scene meshes of "MAP"; the first is the root
  TVec3 Pos{0, 0, 0};
  float Angle = 0, TiltX = 0, TiltZ = 0, Scale = 1;
  TVec3 GrabOffset{0, 0, 0};
  TVec3 LastPos{0, 0, 0};
  float GrabAngle = 0, GrabRefAngle = 0;
  int32_t NewObjectModel = 0;
  uint8_t MoveItemKind = 0;
  int32_t MoveItemIndex = 0;
};

// The helper drawings: the brush circles of radius 0..20 (made once), the patrol route and the road
// outline shown (-1 none).
struct TToolOverlays {
  std::array<T3D_VertexArray, 21> CircleShapes;  // offsets from the centre
  std::array<TIntArray, 21> CircleLines;
  std::array<int32_t, 21> CircleMeshes{};
  std::array<int32_t, 21> CircleInstances{};
  int32_t ShownCircle = -1;
  int32_t RouteMesh = -1, RouteInstance = -1;
  int32_t RoadMesh = -1, RoadInstance = -1;
  bool Loaded = false;
};

struct TToolContext {
  TMapSceneContext View;  // map, item lists, models, cell meshes, overlays, pipe
  TTerrainState* Terrain = nullptr;
  TCampaignState* Paths = nullptr;  // the path grid; none in a view without one
  // The bridge decks of the scene's buildings, for the passability pass and for what stands on a
  // bridge; rebuilt whenever the buildings change (Tool_RebuildDecks).
  TBridgeDecks Decks;
  TOverlayCells Overlays;  // the editor's grid, passability and flow lines
  float DefTreeScale = 0.6f;

  // Per building model index: how far its mesh reaches from the origin, in cells at scale 1.
  std::vector<float> ModelRadius;
  // Mesh slots of the event point markers 1..3.
  std::array<std::vector<int32_t>, 4> PointModels;
  // Scene meshes of each event point (entry 0 unused), the first the root.
  std::vector<std::vector<int32_t>> PointInstances{1};
  // The unit type of each army palette entry 1..15.
  std::array<int32_t, 16> ArmyPaletteUnits{0, 63, 62, 12, 17, 35, 38, 91, 60, 57, 70, 42, 8, 89, 87, 83};

  TPreviewState Preview;
  TToolOverlays Lines;
  int32_t EditToolMode = TOOL_SELECT;
  int32_t PaletteEntry = 0;
  bool ViewReady = true;
  TVec3 CursorPoint{0, 0, 0};

  // The main window's services; any may be left empty.
  std::function<void()> SetModified, FillPalette, BuildArmyMenu, PickingChanged;
  std::function<void(int32_t item, int32_t mode)> AutoFillBuilding, InitNewArmy;
  std::function<void(const std::string& text)> Notice;
  // The editor's generator: Random(n) in 0..n-1 and a fraction in [0, 1).
  std::function<int32_t(int32_t n)> Random;
  std::function<double()> RandomFraction;
  // Levels, cliffs and automatic texturing of one chunk after its heights changed.
  std::function<void(int32_t chunk)> RetextureChunk;

  TMapState& Map() const { return *View.Map; }
  int32_t ChunksPerSide() const { return Terrain ? Terrain->LandCellsPerRow : 0; }
  void SceneChanged() const;
  void Modified() const {
    if (SetModified) SetModified();
  }
};

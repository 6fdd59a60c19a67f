// Sample's old bridge in the editor's map view on the offscreen device: the editor's passability
// pass draws its own index picture and reads the scene's bridge decks, so the whole map and a
// repaired chunk come out as the game's pass makes them; a preview over the river stands on the
// deck. A frame of the passability overlay over the bridge goes to
// build/test-frames/editor_bridge_passability.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/LandscapeEdit/Overlays.h"
#include "editor/LandscapeEdit/PlaceItems.h"
#include "editor/RavOzav/EditorRules.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Shell/PngWrite.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Render/MapSceneArmies.h"
#include "landscape/Render/PassabilityMap.h"
#include "landscape/ScenarioReader.h"
#include "landscape/TerrainGrid.h"
#include "tests/editor/EditorSampleView.h"
#include "tests/support/BackBufferPixels.h"

namespace {

// What the pass leaves on every vertex.
struct TPassGrid {
  std::vector<uint8_t> Passability, Copy;
  std::vector<uint16_t> Covering;
  bool operator==(const TPassGrid&) const = default;
};

// How many vertices two passes left differently, and the first of them.
std::string Differences(const TPassGrid& a, const TPassGrid& b, int32_t n) {
  int32_t count = 0, first = -1;
  for (size_t i = 0; i < a.Covering.size() && i < b.Covering.size(); ++i)
    if (a.Passability[i] != b.Passability[i] || a.Copy[i] != b.Copy[i] || a.Covering[i] != b.Covering[i])
      if (count++ == 0) first = int32_t(i);
  if (count == 0) return "none";
  const size_t f = size_t(first);
  return std::to_string(count) + " vertices, first (" + std::to_string(first / (n + 1)) + ", " +
         std::to_string(first % (n + 1)) + "): " + std::to_string(a.Passability[f]) + "/" +
         std::to_string(a.Covering[f]) + " against " + std::to_string(b.Passability[f]) + "/" +
         std::to_string(b.Covering[f]);
}

TPassGrid GridOf(const TMapState& map) {
  TPassGrid grid;
  const int32_t n = Land_MapSide(map);
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      const TMapVertex& v = map.MapVertices(x, z);
      grid.Passability.push_back(v.Passability);
      grid.Copy.push_back(v.PassabilityCopy);
      grid.Covering.push_back(uint16_t(v.CoveringBuilding));  // a copy: the record is packed
    }
  return grid;
}

// The game's pass over Sample as its map screen makes it: a device, pipe, world and scene of its
// own, the decks read from that scene.
TPassGrid GamePassability(std::string& error) {
  const std::string folder = NativeToEnginePath(TV_PROGRAM_DIR);
  TGameData& data = GameData();
  if (data.ProgramFolder.empty()) GameData_Init(data, folder);
  auto rules = std::make_unique<TRulesTables>();
  Load_Bonuses(*rules, data, false);
  Load_Spells(*rules, data, false);
  Load_Items(*rules, data, false);
  Load_Units(*rules, data, false, false);
  T3D_Render render;
  if (!render.Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8))
    return error = "no offscreen device", TPassGrid{};
  TMapRenderHost host;
  host.Render = &render;
  host.Folders = Folders_Build(folder);
  host.Program = TMapProgram::Game;
  TMapPipe pipe;
  pipe.ShadowMapSize = 512;
  if (!MapPipe_Create(pipe, host, 64, 64)) return error = "MapPipe_Create", TPassGrid{};
  TWorldResources world;
  Load_WorldResources(world, host, rules.get(), [] {});
  auto map = std::make_unique<TMapState>();
  TScenarioReadContext read;
  read.Data = &data;
  read.Rules = rules.get();
  if (!Map_ReadScenario(*map, folder + "Scenarios\\Sample.Zvl", read))
    return error = Engine_ErrorText(), TPassGrid{};
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*map, terrain);
  TLightState light;
  Load_RavOzavOptions(light, folder);
  TMapScene items;
  items.DefBuildingScale = light.DefBuildingScale;
  TLandCells land;
  Cells_BuildLand(land, *map, terrain.LandCellsPerRow, host);
  TMapSceneContext context;
  context.Host = host, context.Pipe = &pipe, context.Scene = &items, context.Map = map.get();
  context.World = &world, context.Land = &land;
  MapScene_AddLandscape(context);
  Land_CalkPassabilityOnMap(*map, terrain, {}, &pipe, host, &world, MapScene_BridgeDecks(context));
  return GridOf(*map);
}

class EditorBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    std::string error;
    game_ = GamePassability(error);
    ASSERT_FALSE(game_.Covering.empty()) << error;
    view_ = std::make_unique<TSampleView>();
    ASSERT_TRUE(view_->Ready) << view_->Error;
    TEditorScene& scene = view_->Scene;
    // The tools' context as the main window fills it.
    tool_.View = scene.SceneContext();
    tool_.Terrain = &scene.Terrain();
    const TMapState& map = scene.Map();
    for (int32_t b = 1; b <= map.MapBuildingCount; ++b)
      if (map.MapBuildings[size_t(b)].Category == BRIDGE_CATEGORY) bridge_ = b;
    ASSERT_GT(bridge_, 0) << "Sample has a bridge";
  }

  TMapState& Map() { return view_->Scene.Map(); }

  // The deck vertices the game's pass found: covered by the bridge and walkable.
  std::vector<int32_t> DeckVertices() const {
    std::vector<int32_t> deck;
    for (size_t i = 0; i < game_.Covering.size(); ++i)
      if (game_.Covering[i] == bridge_ && game_.Passability[i] == 4) deck.push_back(int32_t(i));
    return deck;
  }

  // The passability overlay shown over the bridge, seen from above at an angle, read back and
  // written out.
  std::vector<uint8_t> OverlayFrame(const char* name) {
    TEditorScene& scene = view_->Scene;
    TViewSwitches switches;
    switches.ShowPassability = true;
    const TViewFilters f = ViewSwitches_Filters(switches);
    T3D_Scene* s = MapPipe_Scene(scene.Host);
    for (const auto& [pass, filter] : {std::pair{"MAIN", f.Main}, {"1DEPTH", f.Depth}, {"EARLY_Z", f.EarlyZ}})
      if (T3D_RenderPass* p = s->RenderPass_Find(pass)) p->SetGroupFilter(filter);
    const TMapBuilding& b = Map().MapBuildings[size_t(bridge_)];
    TEditorCamera camera;
    camera.TargetX = -b.X, camera.TargetY = -b.Y, camera.TargetZ = -b.Z;
    Camera_SetViewAngle(camera, ViewAngle_FromDegrees(45));
    camera.Distance = 22;
    camera.Pitch = 1.2f;
    scene.SetCamera(camera);
    scene.MarkSceneChanged();
    scene.RenderFrame();
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    const int32_t w = 320, h = 240;
    const std::vector<uint8_t> rgb = Surface_ReadRgb(view_->Render.Device, view_->Render.BackBuffer, w, h);
    const std::filesystem::path frames = std::filesystem::path(TV_BUILD_DIR) / "test-frames";
    std::filesystem::create_directories(frames);
    Png_Write((frames / name).string(), w, h, rgb);
    return rgb;
  }

  // The deck vertices whose marks a person sees in the frame: the overlay's blue near where the
  // vertex shows on the deck, not the deck's stone.
  int32_t MarksSeenOnTheDeck(const std::vector<uint8_t>& rgb, const std::vector<int32_t>& deck) {
    const TMapPipe& pipe = view_->Scene.Pipe;
    const TMatrix4 all =
        Matrix_Multiply(Matrix_Multiply(pipe.MapCameraMatrix, pipe.MapViewMatrix), pipe.MapProjMatrix);
    const int32_t n = Land_MapSide(Map()), w = pipe.ViewWidth, h = pipe.ViewHeight;
    int32_t seen = 0;
    for (const int32_t i : deck) {
      const TVec3 ground = SetXYpointToLandscape(Map(), {float(i / (n + 1)), 0, float(i % (n + 1))}, false);
      const TVec3 top = Land_HeightOnBridge(Map(), tool_.Decks, ground, bridge_);
      const TVec4 c = Vec4_Transform({top.x, top.y, top.z, 1}, all);
      const int32_t px = int32_t((c.x / c.w + 1) / 2 * float(w)),
                    py = int32_t((1 - c.y / c.w) / 2 * float(h));
      bool blue = false;
      for (int32_t y = py - 2; y <= py + 2; ++y)
        for (int32_t x = px - 2; x <= px + 2; ++x) {
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          const uint8_t* p = &rgb[size_t((y * w + x) * 3)];
          blue = blue || (p[2] > p[0] + 40 && p[2] > p[1] + 40);
        }
      seen += blue;
    }
    return seen;
  }

  TPassGrid game_;
  std::unique_ptr<TSampleView> view_;
  TToolContext tool_;
  int32_t bridge_ = 0;
};

TEST_F(EditorBridge, TheEditorsPassabilityIsTheGamesWithBuildingsAndTheDeck) {
  const std::vector<int32_t> deck = DeckVertices();
  ASSERT_GE(deck.size(), 6u) << "the game's pass walks the deck";
  int32_t covered = 0;
  for (const uint16_t b : game_.Covering) covered += b != 0 && b != bridge_;
  ASSERT_GT(covered, 0) << "the game's pass marks the town's buildings";

  // The whole map, as the rebuild key and the menu command make it.
  Tool_RebuildForest(tool_);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  const int32_t n = Land_MapSide(Map());
  const TPassGrid whole = GridOf(Map());
  EXPECT_TRUE(whole == game_) << "the editor's whole-map pass differs from the game's: "
                              << Differences(whole, game_, n);
  ASSERT_TRUE(tool_.Decks.DeckVertices);
  EXPECT_FALSE(tool_.Decks.DeckVertices(bridge_).empty());

  // The chunks under the deck repaired after an edit: the vertices cleared first come back the same.
  std::vector<int32_t> chunks;
  for (const int32_t i : deck) {
    const int32_t x = i / (n + 1), z = i % (n + 1);
    TMapVertex& v = Map().MapVertices(x, z);
    v.Passability = v.PassabilityCopy = 0, v.CoveringBuilding = 0;
    if (const int32_t k = Land_ChunkIndex64(Map(), float(x), float(z));
        std::find(chunks.begin(), chunks.end(), k) == chunks.end())
      chunks.push_back(k);
  }
  Tool_UpdateBlocks(tool_, chunks);
  // Trees beyond a chunk's margin do not mark inside it, so only what buildings decide is compared.
  const TPassGrid repaired = GridOf(Map());
  EXPECT_EQ(repaired.Covering, game_.Covering);
  int32_t differing = 0;
  for (size_t i = 0; i < game_.Covering.size(); ++i)
    differing += game_.Covering[i] != 0 &&
                 (repaired.Passability[i] != game_.Passability[i] || repaired.Copy[i] != game_.Copy[i]);
  EXPECT_EQ(differing, 0) << "building vertices the chunk pass left otherwise than the game's";

  // The overlay drawn from that passability, as an opened map shows it.
  const TMapRenderHost& host = tool_.View.Host;
  const int32_t perRow = tool_.ChunksPerSide();
  Cells_BuildGrid(tool_.Overlays, Map(), perRow, 0, host);
  Cells_BuildMove(tool_.Overlays, Map(), perRow, 0, host, &tool_.Decks);
  Cells_BuildFlow(tool_.Overlays, Map(), tool_.Terrain->BlockGrid, perRow, 0, host);
  tool_.View.Overlays = &tool_.Overlays;
  MapScene_AddOverlays(tool_.View);
  const std::vector<uint8_t> frame = OverlayFrame("editor_bridge_passability.png");
  EXPECT_GE(MarksSeenOnTheDeck(frame, deck), int32_t(deck.size()) / 2) << "the deck's marks lie on the deck";
}

// Armies (6) and event points (7) over a walkable deck vertex stand on the deck, even with the
// pointer on the river bed under it; buildings (4) do not take the step.
TEST_F(EditorBridge, APreviewOverTheBridgeStandsOnTheDeck) {
  Tool_RebuildForest(tool_);
  const std::vector<int32_t> deck = DeckVertices();
  ASSERT_FALSE(deck.empty());
  const int32_t n = Land_MapSide(Map());
  const int32_t at = deck[deck.size() / 2];
  const TVec3 vertex{float(at / (n + 1)), 0, float(at % (n + 1))};
  const TVec3 bed = SetXYpointToLandscape(Map(), vertex, true);
  const float water = SetXYpointToLandscape(Map(), vertex, false).y;
  const float top = Land_HeightOnBridge(Map(), tool_.Decks, bed, bridge_).y;
  ASSERT_GT(top, water) << "the deck stands above the river";

  // The army palette's first figure, loaded as the view loads an army's.
  TWorldResources& world = view_->Scene.World();
  const int32_t unit = tool_.ArmyPaletteUnits[1];
  if (size_t(unit) >= world.UnitAvatarMeshes.size() || world.UnitAvatarMeshes[size_t(unit)].empty()) {
    TUnit type = view_->Scene.Rules().UnitTypeTable[unit];
    Army_LoadAvatar(world, view_->Scene.Host, type, unit);
  }
  Tool_LoadMarkers(tool_, world);
  struct TCase {
    int32_t Kind;
    float Height;
  };
  for (const TCase& c : {TCase{TOOL_ARMY, top}, TCase{TOOL_POINT, top}, TCase{TOOL_BUILDING, water}}) {
    SCOPED_TRACE(c.Kind);
    tool_.EditToolMode = c.Kind, tool_.PaletteEntry = 1;
    Tool_BeginNewObject(tool_);
    ASSERT_FALSE(tool_.Preview.Meshes.empty());
    tool_.CursorPoint = bed;
    Tool_DragPreview(tool_, TPreviewDrag::Follow);
    EXPECT_NEAR(tool_.Preview.Pos.y, c.Height - 0.01f, 1e-4f);
    Tool_DropPreview(tool_);
  }
}

}  // namespace

// The battle's scene over the project's plain arena: a personage with its marker per unit, the 30
// cell markers with their pick codes, the arrow; one frame written as a PNG for a person to look at;
// the pick passes read back under a unit and a cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <set>
#include <thread>

#include "battle/BattleField.h"
#include "battle/BattleField3D.h"
#include "campaign/UnitRecalc.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Shader.h"
#include "engine/Tv6_Render/Sprite.h"
#include "game/Battle/BattleCards.h"
#include "game/Battle/BattleState.h"
#include "game/Battle/EffectPlay.h"
#include "game/Battle/EffectsManager.h"
#include "gamedata/Global/TimeSource.h"
#include "tests/game_battle/BattleArenaSupport.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

using BattleSceneTest = game_battle::BattleArenaFixture;

TEST_F(BattleSceneTest, UnitsAndCellsStandOnThePlainArena) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  const int32_t w = 640, h = 480;
  StartArena(w, h);
  TArena& arena = GameArena();
  BuildBattle();
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();

  T3D_Scene& scene = *Arena_Scene(arena);
  const TBattleState& record = BattleModel().Record;
  int32_t personages = 0;
  for (const auto& [side, models, markers] : {std::tuple{BattleSideA, &HeroModels, &HeroMarkers},
                                              std::tuple{BattleSideB, &EnemyModels, &EnemyMarkers}})
    for (int32_t i = 1; i <= BattleUnitsPerSide; ++i) {
      const TUnit* u = Battle_Unit(record, side, i);
      if (u == nullptr || u->TypeIndex == 0) continue;
      SCOPED_TRACE(std::to_string(side) + ":" + std::to_string(i));
      ++personages;
      const TPersRenderAnimationData& model = (*models)[size_t(i - 1)];
      ASSERT_NE(scene.MeshAt(model.BodySceneMesh), nullptr);
      const TUnitMarker& marker = (*markers)[size_t(i - 1)];
      for (int32_t k = 0; k < 18; ++k) {
        EXPECT_NE(scene.MeshAt(marker.Fill[size_t(k)].SceneMesh), nullptr);
        EXPECT_EQ(marker.Fill[size_t(k)].Code, i + 32 * side + 2048 * k);
      }
      EXPECT_EQ(scene.MeshAt(marker.Border)->Drawable, 0);
    }
  EXPECT_GE(personages, 2);
  // Two units of one type share one body mesh.
  std::set<int32_t> slots;
  for (const auto* list : {&HeroModels, &EnemyModels})
    for (const TPersRenderAnimationData& m : *list)
      if (m.BodySceneMesh >= 0) slots.insert(m.BodyMeshSlot);
  EXPECT_LE(slots.size(), 4u);
  ASSERT_EQ(CellMarkers.size(), 30u);
  for (size_t k = 0; k < CellMarkers.size(); ++k) {
    const TFieldCell& cell = BattleField_Cells()[k];
    for (const TMarkerFill& fill : CellMarkers[k].Fill) EXPECT_EQ(fill.Code, Cell_PickCode(cell.X, cell.Y));
  }
  ASSERT_NE(scene.MeshAt(DirectionArrow), nullptr);
  EXPECT_EQ(scene.MeshAt(DirectionArrow)->Drawable, 0);

  // Drawn by the battle window's frame, which carries out the scene's requests itself.
  TGUI_GraphicWindow* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  auto draw = [&] {
    std::vector<uint8_t> rgb = WindowFrame(*window);
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    return rgb;
  };
  const std::vector<uint8_t> rgb = draw();
  // The bodies are drawn: hiding them changes the frame well beyond their shadows' few pixels.
  for (const auto* list : {&HeroModels, &EnemyModels})
    for (const TPersRenderAnimationData& m : *list)
      if (T3D_SceneMesh* sm = scene.MeshAt(m.BodySceneMesh)) sm->Drawable = 0;
  arena.PassesDirty = true;
  const std::vector<uint8_t> bare = draw();
  int32_t changed = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) changed += rgb[i] != bare[i] || rgb[i + 1] != bare[i + 1];
  EXPECT_GT(changed, 400 * personages);
  std::filesystem::create_directories(std::string(TV_BUILD_DIR) + "/test-frames");
  maptest::WritePng("test-frames/battle_scene.png", w, h, rgb);

  // Removing one personage keeps the mesh another of its type still uses.
  Personage_Remove(arena, HeroModels[0]);
  EXPECT_EQ(HeroModels[0].BodySceneMesh, -1);
}

// A unit the rules summon mid-battle comes onto the field with its personage and marker when its
// summoning step plays, idling like the others.
TEST_F(BattleSceneTest, ASummonedUnitGetsItsPersonageWhenTheSummonPlays) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(320, 240);
  TArena& arena = GameArena();
  BuildBattle();
  const TBattleScreenCalls saved = BattleCalls;
  BattleScene_Install();
  TBattleState& record = BattleModel().Record;
  TBattleArmy& army = record.Sides[size_t(BattleSideA - 1)];
  ASSERT_LT(army.UnitCount, BattleUnitsPerSide);
  // As the rules summon: one more unit of the side, on a free cell at the field's middle.
  const int32_t n = ++army.UnitCount;
  army.LiveUnits[army.LiveCount++] = n;
  TUnit& summoned = army.Units[n - 1];
  summoned = world->Rules->UnitTypeTable[2];
  summoned.TypeIndex = 2;
  summoned.Health = 10;
  summoned.FormationColumn = 0, summoned.FormationRow = 3;
  BattleUnit_PlaceAndFace(record, BattleSideA, n, 0, 0, 0, 0);
  ASSERT_EQ(Arena_Scene(arena)->MeshAt(HeroModels[size_t(n - 1)].BodySceneMesh), nullptr);

  TBattleStep summon;
  summon.Side = BattleSideA, summon.Unit = 1, summon.Kind = mSpellSummon;
  summon.TargetSide = BattleSideA, summon.TargetUnit = n;
  TComplexAction action{BattleSideA, 1, {summon}};
  arena.SortPending = false;
  ComplexAction_Play(action, 1000);
  BattleCalls = saved;

  const TPersRenderAnimationData& model = HeroModels[size_t(n - 1)];
  T3D_Scene& scene = *Arena_Scene(arena);
  ASSERT_NE(scene.MeshAt(model.BodySceneMesh), nullptr);
  EXPECT_EQ(model.UnitType, 2);
  EXPECT_GE(model.Body.Current, 0) << "the summoned personage idles";
  const TUnitMarker& marker = HeroMarkers[size_t(n - 1)];
  for (int32_t k = 0; k < 18; ++k) EXPECT_EQ(marker.Fill[size_t(k)].Code, n + 32 * BattleSideA + 2048 * k);
  EXPECT_TRUE(arena.SortPending);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

// The selection shader's brightness a marker mesh gives, or -1 when it gives none the main pass
// takes (a constant at another register is never uploaded).
float SREnergy(const T3D_SceneMesh& sm) {
  float value = -1;
  for (const T3D_Constant& c : sm.Constants.Constants)
    if (c.Name == "k_SREnergy" && c.Kind == 0 && c.Register == 10) value = c.Value[0];
  return value;
}

// A unit's ring of 18 parts shows and hides with its frame and follows the unit, bright enough
// not to draw black; a cell's ring is drawn into the marker pick only; the parts' texture lies
// flat over the whole ring instead of once on every part.
TEST_F(BattleSceneTest, MarkerRingsShowWithTheirFrameAndCellRingsAreOnlyPicked) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(320, 240);
  TArena& arena = GameArena();
  BuildBattle();
  BattleScene_Install();
  T3D_Scene& scene = *Arena_Scene(arena);
  const int32_t mainFilter = scene.RenderPass_Find("MAIN")->GroupFilter;
  const int32_t pickFilter = scene.RenderPass_Find("CP_DIRECT")->GroupFilter;
  for (const TUnitMarker& cell : CellMarkers)
    for (const TMarkerFill& fill : cell.Fill) {
      const T3D_SceneMesh& sm = *scene.MeshAt(fill.SceneMesh);
      EXPECT_EQ(sm.Drawable, 1);
      EXPECT_NE(sm.Groups & mainFilter, 0);
      EXPECT_EQ(sm.Groups & pickFilter, 0);
    }
  const TBattleState& record = BattleModel().Record;
  int32_t units = 0;
  for (const int32_t side : {BattleSideA, BattleSideB})
    for (int32_t i = 1; i <= BattleUnitsPerSide; ++i) {
      const TUnit* u = Battle_Unit(record, side, i);
      if (u == nullptr || u->TypeIndex == 0) continue;
      SCOPED_TRACE(std::to_string(side) + ":" + std::to_string(i));
      ++units;
      const TUnitMarker& marker = (side == BattleSideA ? HeroMarkers : EnemyMarkers)[size_t(i - 1)];
      EXPECT_GT(SREnergy(*scene.MeshAt(marker.Shadow)), 0);
      auto ring = [&](uint8_t drawable, const TVec3& at) {
        for (const TMarkerFill& fill : marker.Fill) {
          const T3D_SceneMesh& sm = *scene.MeshAt(fill.SceneMesh);
          EXPECT_EQ(sm.Drawable, drawable);
          EXPECT_EQ(sm.Groups & mainFilter, 0);
          EXPECT_GT(SREnergy(sm), 0);
          const TVec3 placed = Vec3_Transform({0, 0, 0}, sm.World);
          EXPECT_NEAR(placed.x, at.x, 1e-4f);
          EXPECT_NEAR(placed.z, at.z, 1e-4f);
        }
      };
      ring(0, {u->Position[0] - 1, 0, u->Position[2]});
      for (const uint8_t kind : {1, 2}) {
        TMarkerView view;
        view.Kind = kind, view.Shown = true, view.X = float(i), view.Y = 0.02f, view.Z = -2;
        Marker_Apply(side, i, view, true);
        ring(1, {view.X, 0, view.Z});
        EXPECT_EQ(scene.MeshAt(marker.Border)->Drawable, 1);
        EXPECT_FLOAT_EQ(SREnergy(*scene.MeshAt(marker.Border)), kind == 1 ? 1.0f : 0.6f);
      }
      TMarkerView hidden;
      hidden.X = float(i), hidden.Z = -2;
      Marker_Apply(side, i, hidden, false);
      ring(0, {hidden.X, 0, hidden.Z});
      EXPECT_EQ(scene.MeshAt(marker.Border)->Drawable, 0);
    }
  EXPECT_GE(units, 2);

  // One flat mapping for all 18 parts: u follows x and v follows z alike on every vertex.
  T3D_Render& render = *arena.Render;
  struct TSample {
    float x, z, u, v;
  };
  std::vector<TSample> samples;
  for (int32_t i = 0; i < 18; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d",
                  i % 3 == 0   ? "HexPart_R"
                  : i % 3 == 1 ? "HexPart_C"
                               : "HexPart_L",
                  i / 3 + 1);
    T3D_Mesh* mesh = render.Mesh_Get(render.Mesh_Create(3, name, 1));
    mesh->Load_Geometry(arena.Folders.InterfaceFolder + "Common\\Hex_Parts.D3D", name, 1);
    ASSERT_GT(mesh->VertexCount, 0) << name;
    for (int32_t v = 0; v < mesh->VertexCount; ++v) {
      const uint8_t* at = mesh->VertexBlock.data() + size_t(v) * size_t(mesh->VertexSize);
      TVec3 p;
      int16_t uv[2];
      std::memcpy(&p, at, sizeof p);
      std::memcpy(uv, at + 24, sizeof uv);
      samples.push_back({p.x, p.z, float(uv[0]) / 4096, float(uv[1]) / 4096});
    }
  }
  auto fit = [&samples](float TSample::*pos, float TSample::*tex) {
    const auto [lo, hi] =
        std::minmax_element(samples.begin(), samples.end(),
                            [pos](const TSample& a, const TSample& b) { return a.*pos < b.*pos; });
    const float scale = ((*hi).*tex - (*lo).*tex) / ((*hi).*pos - (*lo).*pos);
    EXPECT_GT(std::fabs(scale), 0.1f);
    for (const TSample& s : samples) EXPECT_NEAR(s.*tex, (*lo).*tex + (s.*pos - (*lo).*pos) * scale, 2e-3f);
  };
  fit(&TSample::x, &TSample::u);
  fit(&TSample::z, &TSample::v);
}

// The pointer place (the GUI's virtual screen) over a 3D point of the arena (x already lowered by
// 1); false off the screen.
bool ScreenPoint(const TArena& arena, const TVec3& p, int32_t& x, int32_t& y) {
  const TSceneInfo& info = arena.Info;
  const TMatrix4 vp = Matrix_Multiply(Matrix_Multiply(info.CameraMatrix, info.ViewMatrix), info.ProjMatrix);
  const TVec4 clip = Vec4_Transform({p.x, p.y, p.z, 1}, vp);
  if (clip.w <= 0) return false;
  x = int32_t(std::lrint((clip.x / clip.w + 1) / 2 * float(arena.GuiWidth)));
  y = int32_t(std::lrint((1 - clip.y / clip.w) / 2 * float(arena.GuiHeight)));
  return x >= 0 && y >= 0 && x < arena.GuiWidth && y < arena.GuiHeight;
}

// The game's loading steps: the thread loads the arena and builds the battle while the main thread
// polls as the loading screen does; every device object is made on the main thread, and the battle
// is whole once the queue is worked off.
TEST_F(BattleSceneTest, TheLoadingThreadMakesNoDeviceCallAndTheQueueFinishesTheBattle) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(320, 240);
  BuildBattle(false);
  ArenaScene_ClearAll();
  BattleScene_Install();
  TArena& arena = GameArena();
  GameData().Folders.ArenasFolder = arena.Folders.ArenasFolder;
  ArenaName = "Plain";
  BattleLoadState = 0;
  TBattleLoadSteps steps = BattleLoading_GameSteps();
  steps.SaveWriterState = nullptr;
  TVideoDevice& device = *arena.Render->Device;
  const uint32_t foreign = device.Test_ForeignThreadCalls();
  int32_t polls = 0;
  while (!BattleLoading_Poll(steps, nullptr) && ++polls < 20000)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  BattleLoading_Wait();
  ASSERT_EQ(BattleLoadState.load(), 4);
  EXPECT_EQ(device.Test_ForeignThreadCalls(), foreign);
  EXPECT_TRUE(arena.Render->Deferred_IsEmpty());
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  EXPECT_EQ(CellMarkers.size(), 30u);
  const T3D_Scene& scene = *Arena_Scene(arena);
  int32_t bodies = 0;
  for (const TPersRenderAnimationData& model : HeroModels)
    bodies += scene.MeshAt(model.BodySceneMesh) != nullptr;
  for (const TPersRenderAnimationData& model : EnemyModels)
    bodies += scene.MeshAt(model.BodySceneMesh) != nullptr;
  EXPECT_GE(bodies, 2);
  BattleLoadState = 0;
}

// The arena's effects world with no personages of its own: only its projection is used here.
class TProjectionOnly : public TArenaEffectsWorld {
 public:
  using TArenaEffectsWorld::TArenaEffectsWorld;
  TPersRenderAnimationData* Personage(int32_t, int32_t) override { return nullptr; }
  bool UnitPlace(int32_t, int32_t, TVec3&, int32_t&) override { return false; }
  void RebuildPersonage(int32_t, int32_t, int32_t, TPersRenderAnimationData&) override {}
};

// The pick passes read back under a unit and a cell; a unit's bars and the effects' texts are
// projected onto the drawn body.
TEST_F(BattleSceneTest, ThePickPassesGiveTheUnitAndTheCellUnderThePointer) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(640, 480);
  TArena& arena = GameArena();
  BuildBattle();
  BattleScene_Install();
  T3D_Scene& scene = *Arena_Scene(arena);
  BattleScene_EnablePick(arena, true);
  scene.InvalidatePasses();
  scene.RenderPass_Find("PIPE")->Pipeline_Calculate();
  scene.Render(false);
  BattleScene_CopyPick(arena);
  ASSERT_TRUE(Field_ReadPick);
  const TBattleState& record = BattleModel().Record;
  int32_t units = 0;
  for (const int32_t side : {BattleSideA, BattleSideB})
    for (int32_t i = 1; i <= BattleUnitsPerSide; ++i) {
      const TUnit* u = Battle_Unit(record, side, i);
      if (u == nullptr || u->TypeIndex == 0 || u->Health <= 0) continue;
      SCOPED_TRACE(std::to_string(side) + ":" + std::to_string(i));
      // Up the body from the knees to the chest: the unit's code, never another's.
      std::set<int32_t> seen;
      for (const float height : {0.5f, 0.7f, 0.9f, 1.1f, 1.3f}) {
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ScreenPoint(arena, {u->Position[0] - 1, u->Position[1] + height, u->Position[2]}, x, y));
        if (const int32_t body = Field_ReadPick(x, y).Body) seen.insert(body & 2047);  // a sub-hex's unit
      }
      EXPECT_EQ(seen, std::set<int32_t>{Personage_PickCode(side, i)});
      // Its bars stand just above its head: straight below their middle the body shortly.
      int32_t x = 0, y = 0;
      ASSERT_TRUE(UnitOverlay_Place(arena, side, i, x, y));
      int32_t down = -1;
      for (int32_t d = 0; d < 60 && down < 0; ++d)
        if (Field_ReadPick(x + 32, y + 4 + d).Body == Personage_PickCode(side, i)) down = d;
      EXPECT_GE(down, 1);
      EXPECT_LE(down, 40);
      // The floating texts' projection lands on the body too.
      const TPersonageRules rules{nullptr, {}};
      TProjectionOnly effects(arena, rules);
      const TVec4 clip = Vec4_Transform({u->Position[0] - 1, u->Position[1] + 1.0f, u->Position[2], 1},
                                        effects.ViewProjection());
      ASSERT_NE(clip.w, 0);
      const int32_t bx = int32_t(std::lrint(float(arena.GuiWidth) * (clip.x / std::fabs(clip.w) + 1) / 2));
      const int32_t by =
          int32_t(std::lrint(float(arena.GuiHeight) * (1 - (clip.y / std::fabs(clip.w) + 1) / 2)));
      EXPECT_EQ(Field_ReadPick(bx, by).Body, Personage_PickCode(side, i));
      ++units;
    }
  EXPECT_GE(units, 2);
  // A cell's marker is a ring round its edge, shared with its neighbours' rings: round each empty
  // cell the reads name this cell or one whose ring passes there, and the bodies' pass holds none.
  int32_t cells = 0, own = 0;
  for (const TFieldCell& cell : BattleField_Cells()) {
    if (CellMap_Get(record.Occupancy, Cell_Make(cell.X, cell.Y)) != 0) continue;
    SCOPED_TRACE(std::to_string(cell.X) + "," + std::to_string(cell.Y));
    const TVec3 at = Cell_ToWorld(cell.X, cell.Y);
    int32_t found = 0;
    for (int32_t k = 0; k < 24; ++k) {
      const float angle = float(k) * std::numbers::pi_v<float> / 12;
      const TVec3 p{at.x - 1 + std::cos(angle), 0, at.z + std::sin(angle)};
      int32_t x = 0, y = 0;
      if (!ScreenPoint(arena, p, x, y)) continue;
      const TFieldPick pick = Field_ReadPick(x, y);
      EXPECT_NE((pick.Body >> 5) & 63, 3);
      if (((pick.Marker >> 5) & 63) != 3) continue;
      const int32_t column = (pick.Marker >> 11) - 3, row = (pick.Marker & 31) + 1;
      const TVec3 named = Cell_ToWorld(column, row);
      EXPECT_LT(std::hypot(named.x - 1 - p.x, named.z - p.z), 1.3f) << column << "," << row;
      found += column == cell.X && row == cell.Y;
    }
    ++cells;
    own += found > 0;
  }
  EXPECT_GE(cells, 10);
  EXPECT_GE(own * 2, cells);
  // Off the field: nothing.
  EXPECT_EQ(Field_ReadPick(1, 1).Marker, 0);
  int32_t x = 0, y = 0;
  EXPECT_FALSE(UnitOverlay_Place(arena, BattleSideA, BattleUnitsPerSide + 1, x, y));
  BattleScene_EnablePick(arena, false);
}

// Body and items take their unit type's material: its share of the scene's sky and sun, its tint.
TEST_F(BattleSceneTest, PersonagesWearTheirUnitTypesMaterial) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(320, 240);
  AdjustMaterial = [](TMaterialSettings& m) { m.Ambient = 150, m.Gamma = 80, m.ColorizationStrength = 25; };
  BuildBattle();
  const T3D_Scene& scene = *Arena_Scene(GameArena());
  int32_t parts = 0;
  for (const auto* list : {&HeroModels, &EnemyModels})
    for (const TPersRenderAnimationData& m : *list) {
      std::vector<int32_t> meshes{m.BodySceneMesh};
      for (const TWeaponData& point : m.HardPoints) meshes.push_back(point.SceneMesh);
      for (const int32_t index : meshes) {
        const T3D_SceneMesh* sm = scene.MeshAt(index);
        if (sm == nullptr) continue;
        ++parts;
        for (const T3D_Constant& c : sm->Constants.Constants) {
          if (c.Name == "k_AGSO") EXPECT_EQ((std::array{c.Value[0], c.Value[1]}), (std::array{1.5f, 0.8f}));
          if (c.Name == "clr_str") EXPECT_FLOAT_EQ(c.Value[3], 0.25f);
        }
      }
    }
  EXPECT_GE(parts, 2);
}

// The figures wear the project's own material settings and take the arena's light as the ground
// does: their pale cloth and faces keep their shading instead of burning white, and a grass cell
// nobody stands on stays green.
TEST_F(BattleSceneTest, FiguresAreLitLikeTheFieldWithinWhite) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(640, 480);
  TArena& arena = GameArena();
  BuildBattle();
  T3D_Scene& scene = *Arena_Scene(arena);
  TGUI_GraphicWindow* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  const std::vector<uint8_t> rgb = WindowFrame(*window);
  for (const auto* list : {&HeroModels, &EnemyModels})
    for (const TPersRenderAnimationData& m : *list)
      if (T3D_SceneMesh* sm = scene.MeshAt(m.BodySceneMesh)) sm->Drawable = 0;
  arena.PassesDirty = true;
  const std::vector<uint8_t> bare = WindowFrame(*window);
  std::filesystem::create_directories(std::string(TV_BUILD_DIR) + "/test-frames");
  maptest::WritePng("test-frames/battle_scene_light.png", width, height, rgb);

  int32_t figure = 0, white = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    if (std::memcmp(&rgb[i], &bare[i], 3) == 0) continue;
    ++figure;
    white += std::min({rgb[i], rgb[i + 1], rgb[i + 2]}) >= 245;
  }
  EXPECT_GT(figure, 2000);
  EXPECT_LT(white, figure / 100) << white << " of " << figure;

  // Empty cells in the middle of the frame: the grass's green or the road's brown, never a grey;
  // most of them grass.
  const TBattleState& record = BattleModel().Record;
  int32_t cells = 0, green = 0;
  for (const TFieldCell& cell : BattleField_Cells()) {
    if (CellMap_Get(record.Occupancy, Cell_Make(cell.X, cell.Y)) != 0) continue;
    const TVec3 at = Cell_ToWorld(cell.X, cell.Y);
    int32_t x = 0, y = 0;
    if (!ScreenPoint(arena, {at.x - 1, 0, at.z}, x, y)) continue;
    x = x * width / arena.GuiWidth, y = y * height / arena.GuiHeight;
    if (x < width / 8 || x > width * 7 / 8 || y < height / 8 || y > height * 7 / 8) continue;
    SCOPED_TRACE(std::to_string(cell.X) + "," + std::to_string(cell.Y));
    const uint8_t* p = &bare[size_t((y * width + x) * 3)];
    EXPECT_GE(std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}), 30)
        << int32_t(p[0]) << " " << int32_t(p[1]) << " " << int32_t(p[2]);
    ++cells;
    green += p[1] > p[0] + 20 && p[1] > p[2] + 20;
  }
  EXPECT_GE(green, 3);
  EXPECT_GE(green * 2, cells);
}

}  // namespace

namespace {

TEST_F(BattleSceneTest, TheActionBarShowsItsSlotsOverTheField) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(1024, 768);
  BuildBattle();
  TGUI_GraphicWindow* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  ActionBar_Empty(0);
  const std::vector<uint8_t> bare = WindowFrame(*window);

  // The hero's first unit to act: the wait slot and whatever else it has.
  TBattle battle = Battle_Current();
  TBattleTurn turn;
  turn.Side = BattleSideA, turn.Unit = 1;
  ActionBar_Build(battle, turn, BattleSideA, 1);
  int32_t filled = 0;
  while (filled < ActionSlotCount && ActionSlots[size_t(filled)].InLayout) ++filled;
  ASSERT_GE(filled, 1);
  EXPECT_EQ(ActionSlots[0].Kind, SlotWait);
  const std::vector<uint8_t> rgb = WindowFrame(*window);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  std::filesystem::create_directories(std::string(TV_BUILD_DIR) + "/test-frames");
  maptest::WritePng("test-frames/battle_action_bar.png", width, height, rgb);

  // Each filled slot's square (on the GUI's virtual screen) shows its picture; the next stays bare.
  auto changedIn = [&](int32_t slot) {
    const int32_t x0 = ActionSlot_X(slot) * width / GuiWidth,
                  x1 = (ActionSlot_X(slot) + 76) * width / GuiWidth;
    const int32_t y1 = 76 * height / GuiHeight;
    int32_t changed = 0, pixels = 0;
    for (int32_t y = 0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x, ++pixels) {
        const size_t i = size_t((y * width + x) * 3);
        changed += std::abs(rgb[i] - bare[i]) + std::abs(rgb[i + 1] - bare[i + 1]) > 24;
      }
    return std::pair{changed, pixels};
  };
  for (int32_t slot = 0; slot < filled; ++slot) {
    SCOPED_TRACE(slot);
    const auto [changed, pixels] = changedIn(slot);
    EXPECT_GT(changed, pixels / 8);
  }
  EXPECT_EQ(changedIn(filled).first, 0);
  // A unit that has waited: its wait slot is the red-tinted look and takes no click.
  EXPECT_TRUE(BattleWindow.SlotButtons[0]->Input);
  Battle_Unit(BattleModel().Record, BattleSideA, 1)->HasWaited = 1;
  ActionBar_Build(battle, turn, BattleSideA, 1);
  WindowFrame(*window);
  EXPECT_FALSE(BattleWindow.SlotButtons[0]->Input);
  EXPECT_TRUE(BattleWindow.SlotPlain[0]->Input);
  const T3D_Sprite* disabled = GameArena().Render->Sprite_Get(BattleWindow.SlotButtons[0]->DisabledLook);
  ASSERT_NE(disabled, nullptr);
  ASSERT_FALSE(disabled->Vertices.empty());
  EXPECT_EQ(disabled->Vertices[0].Color & 0xFFFFFF, SlotDisabledTint);
}

// The cards show the acting and the hovered unit with their portraits, and the initiative bar's
// portraits slide in from the left edge to their places.
TEST_F(BattleSceneTest, TheCardsAndTheInitiativeBarAreDrawnOverTheField) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(1024, 768);
  BuildBattle();
  TGUI_GraphicWindow* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  uint32_t now = 1000;
  TimeSource = [&now](bool) { return now; };
  ActionBar_Empty(0);
  UnitCards = {};
  InitiativeBar_Clear();
  const std::vector<uint8_t> bare = WindowFrame(*window);

  UnitCards[0] = {BattleSideA, 1, false};
  UnitCards[1] = {BattleSideB, 1, true};
  UnitStats_Show(1);
  UnitStats_Show(2);
  InitiativeBar_Update(BattleModel().Record, int32_t(now));
  std::vector<uint8_t> rgb;
  for (int32_t frame = 0; frame < 3; ++frame, now += 1000) rgb = WindowFrame(*window);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  maptest::WritePng("test-frames/battle_cards.png", width, height, rgb);
  // The share of changed pixels in a rectangle of the GUI's virtual screen.
  auto changed = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t count = 0, pixels = 0;
    for (int32_t py = y * height / GuiHeight; py < (y + h) * height / GuiHeight; ++py)
      for (int32_t px = x * width / GuiWidth; px < (x + w) * width / GuiWidth; ++px, ++pixels) {
        const size_t i = size_t((py * width + px) * 3);
        count += std::abs(rgb[i] - bare[i]) + std::abs(rgb[i + 1] - bare[i + 1]) > 24;
      }
    return pixels > 0 ? double(count) / pixels : 0.0;
  };
  EXPECT_GT(changed(6, 6, 120, 138), 0.3) << "card 1's portrait";
  EXPECT_GT(changed(GuiWidth - 126, 6, 120, 138), 0.3) << "card 2's portrait";
  // The second place of the bar, below card 1.
  EXPECT_GT(changed(4, 96 + 102, 70, 83), 0.3) << "the bar's second portrait";
  TimeSource_Reset();
}

// The main pass's pixel shader of a scene mesh, by its file name.
std::string MainPixelShader(const T3D_Render& render, const T3D_SceneMesh& sm) {
  std::string name;
  for (const T3D_PassShader& s : sm.Shaders)
    if (s.PassName == "MAIN" && s.Kind == 0)
      if (const T3D_Shader* shader = render.Shader_Get(s.Shader)) name = shader->Name;
  return name;
}

// A figure's main shader follows its type's material kind and its group bits the material's shadow
// flag; a magic unit's body is blended and drawn after everything opaque, its items alpha-tested.
// Item 1 of the rules becomes the sample's helmet with its mesh loaded: a unit given it in its
// helmet place wears an item on a hard point.
void MakeItemOneAHelmet(TArena& arena, TRulesTables& rules) {
  T3D_Render& render = *arena.Render;
  const std::string helm = arena.Folders.WeaponsFolder + "Helm01.D3D";
  TStringArray names;
  render.Mesh_FindNames(helm, names);
  ASSERT_FALSE(names.empty());
  rules.ItemTable[1].MeshSlot = render.Mesh_Create(MESH_SKINNED, names[0], 0);
  render.Mesh_Load(rules.ItemTable[1].MeshSlot, helm, names[0], 1);
}

TEST_F(BattleSceneTest, FiguresTakeTheirShaderAndBlendingByMaterialAndAttackClass) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(320, 240);
  TArena& arena = GameArena();
  BuildBattle(false);
  T3D_Render& render = *arena.Render;
  const T3D_Scene& scene = *Arena_Scene(arena);
  // A helmet worn by every case: the items' set-up beside the body's.
  TRulesTables& rules = *world->Rules;
  ASSERT_NO_FATAL_FAILURE(MakeItemOneAHelmet(arena, rules));
  constexpr int32_t Blend = 0x2000000, Test = 0x4000000;
  struct TCase {
    uint8_t kind;
    bool shadow;
    uint8_t attackClass;
    const char* shader;
    int32_t groups;
    bool blended;
  };
  const TCase cases[] = {
      {0, true, AttackMelee, "normaled_ps.bin", 514, false},
      {1, true, AttackRanged, "normaled_phong_ps.bin", 514, false},
      {2, true, AttackMelee, "normaled_cook_ps.bin", 514, false},
      {2, false, AttackNone, "normaled_cook_ps.bin", 513, false},
      {3, true, AttackMelee, "normaled_ps.bin", 514, false},  // no such kind: no highlight
      {1, true, AttackMagic, "normaled_phong_ps.bin", 514, true},
      {0, false, AttackMagic, "normaled_ps.bin", 513, true},
  };
  TUnit& type = rules.UnitTypeTable[1];
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.shader) + " shadow " + std::to_string(c.shadow) + " class " +
                 std::to_string(c.attackClass));
    type.Material.SpecularType = c.kind, type.Material.Shadow = c.shadow ? 1 : 0;
    type.AttackClass = c.attackClass;
    TUnit unit = type;
    unit.Equipment[2] = 1;
    TPersRenderAnimationData model;
    ASSERT_TRUE(Personage_Create(arena, rules, "Figure", unit, 1, model, 33));
    const int32_t item = model.HardPoints[HP_HELMET].SceneMesh;
    ASSERT_NE(scene.MeshAt(item), nullptr);
    for (const int32_t index : {model.BodySceneMesh, item}) {
      const T3D_SceneMesh& sm = *scene.MeshAt(index);
      const bool blended = c.blended && index == model.BodySceneMesh;
      EXPECT_EQ(MainPixelShader(render, sm), c.shader);
      EXPECT_EQ(sm.Groups, c.groups);
      EXPECT_EQ(sm.SortLayer, blended ? 14 : 11);
      EXPECT_EQ(sm.States.Value & RS_ALPHAMODE, blended ? Blend : Test);
      EXPECT_EQ(sm.States.Value & RS_ZWRITE, RS_ZWRITE);
    }
    Personage_Remove(arena, model);
  }
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

// One type of figure per kind: plain, Phong's highlight, Cook-Torrance's, and a magic unit's blended
// body. Every shader compiles and takes the figures' constants; none of them is drawn black or burnt
// white; the blended ones are drawn over the field (after it) without covering it beyond their shape.
TEST_F(BattleSceneTest, FiguresOfEveryMaterialKindStandLitOnTheField) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(640, 480);
  TArena& arena = GameArena();
  BuildBattle(false);
  TRulesTables& rules = *world->Rules;
  for (int32_t t = 1; t <= 4; ++t) rules.UnitTypeTable[t].Material.SpecularType = uint8_t(t < 4 ? t - 1 : 1);
  rules.UnitTypeTable[4].AttackClass = AttackMagic;
  // The battle's units wear the four types in turn.
  int32_t next = 0;
  for (const int32_t side : {BattleSideA, BattleSideB})
    for (int32_t i = 1; i <= BattleUnitsPerSide; ++i)
      if (TUnit* u = Battle_Unit(BattleModel().Record, side, i); u != nullptr && u->TypeIndex != 0)
        u->TypeIndex = next++ % 4 + 1;
  ASSERT_GE(next, 4);
  BattleScene_BuildIn(arena);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  T3D_Scene& scene = *Arena_Scene(arena);
  TGUI_GraphicWindow* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  const std::vector<uint8_t> rgb = WindowFrame(*window);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
  std::filesystem::create_directories(std::string(TV_BUILD_DIR) + "/test-frames");
  maptest::WritePng("test-frames/battle_scene_kinds.png", width, height, rgb);

  const TBattleState& record = BattleModel().Record;
  std::set<int32_t> kinds;
  for (int32_t t = 1; t <= 4; ++t) {
    // The frame without this type's bodies: what differs is theirs (and their shadows').
    std::vector<T3D_SceneMesh*> bodies;
    for (const auto& [side, models] :
         {std::pair{BattleSideA, &HeroModels}, std::pair{BattleSideB, &EnemyModels}})
      for (int32_t i = 1; i <= int32_t(models->size()); ++i) {
        const TUnit* u = Battle_Unit(record, side, i);
        T3D_SceneMesh* sm = scene.MeshAt((*models)[size_t(i - 1)].BodySceneMesh);
        if (u != nullptr && u->TypeIndex == t && sm != nullptr) bodies.push_back(sm);
      }
    if (bodies.empty()) continue;
    SCOPED_TRACE("type " + std::to_string(t));
    kinds.insert(t);
    for (T3D_SceneMesh* sm : bodies) sm->Drawable = 0;
    arena.PassesDirty = true;
    const std::vector<uint8_t> bare = WindowFrame(*window);
    for (T3D_SceneMesh* sm : bodies) sm->Drawable = 1;
    arena.PassesDirty = true;
    int32_t figure = 0, black = 0, white = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      int32_t change = 0;
      for (size_t k = i; k < i + 3; ++k) change += std::abs(rgb[k] - bare[k]);
      if (change < 12) continue;
      ++figure;
      black += std::max({rgb[i], rgb[i + 1], rgb[i + 2]}) <= 12;
      white += std::min({rgb[i], rgb[i + 1], rgb[i + 2]}) >= 245;
    }
    // Drawn, not as a box over the field: a figure covers a few hundred pixels to a few thousand.
    EXPECT_GT(figure, 150 * int32_t(bodies.size()));
    EXPECT_LT(figure, 6000 * int32_t(bodies.size()));
    EXPECT_LT(black, figure / 20) << black << " of " << figure;
    EXPECT_LT(white, figure / 100) << white << " of " << figure;
    if (t != 4) continue;
    // The magic unit's body drawn as the others are: the blended one covers the field no more.
    for (T3D_SceneMesh* sm : bodies) sm->SetState(RS_ALPHAMODE, 0x4000000), sm->SortLayer = 11;
    arena.SortPending = true;
    const std::vector<uint8_t> tested = WindowFrame(*window);
    int32_t differ = 0;
    for (size_t i = 0; i < rgb.size(); ++i) differ += std::abs(rgb[i] - tested[i]) > 8;
    EXPECT_LT(differ, figure / 20) << differ << " of " << figure;
  }
  EXPECT_EQ(kinds.size(), 4u);
}

}  // namespace

namespace {

// A dying unit's figure and the items it wears go to the fallen layer the moment its death plays,
// and the others stay standing; a hard point the effects take off (a horse's fall throws the
// rider's horse, weapon and shield) leaves the body but stays in the scene, in the fallen layer, on
// the spot where it was drawn.
TEST_F(BattleSceneTest, TheFallenLieInTheirOwnLayerAndWhatAFallThrowsOffStaysWhereItWas) {
  if (!SampleWorldBuilt()) TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
  StartArena(320, 240);
  TArena& arena = GameArena();
  BuildBattle();
  const TBattleScreenCalls saved = BattleCalls;
  BattleScene_Install();
  T3D_Scene& scene = *Arena_Scene(arena);
  ASSERT_GE(HeroModels.size(), 2u);
  const TPersonageRules personageRules{nullptr, {}};
  TProjectionOnly effects(arena, personageRules);
  // Units 1 and 2 of the hero's side, each remade wearing a helmet and placed off the origin.
  TRulesTables& rules = *world->Rules;
  ASSERT_NO_FATAL_FAILURE(MakeItemOneAHelmet(arena, rules));
  for (int32_t n = 1; n <= 2; ++n) {
    TPersRenderAnimationData& model = HeroModels[size_t(n - 1)];
    TUnit unit = rules.UnitTypeTable[1];
    unit.Equipment[2] = 1;
    Personage_Remove(arena, model);
    ASSERT_TRUE(Personage_Create(arena, rules, "Hero[" + std::to_string(n) + "]", unit, 1, model,
                                 Personage_PickCode(BattleSideA, n)));
    ASSERT_NE(scene.MeshAt(model.HardPoints[HP_HELMET].SceneMesh), nullptr) << n;
    effects.PlacePersonage(model, 1, 0, {float(n) * 2, 0, 3});
  }
  const TPersRenderAnimationData& dying = HeroModels[0];
  const TPersRenderAnimationData& standing = HeroModels[1];
  const int32_t standingLayer = scene.MeshAt(standing.BodySceneMesh)->SortLayer;
  EXPECT_NE(standingLayer, FallenLayer);

  TBattleStep death;
  death.Side = BattleSideA, death.Unit = 1, death.Kind = mDie;
  TComplexAction action{BattleSideA, 1, {death}};
  arena.SortPending = false;
  ComplexAction_Play(action, 1000);
  for (const int32_t index : {dying.BodySceneMesh, dying.HardPoints[HP_HELMET].SceneMesh})
    EXPECT_EQ(scene.MeshAt(index)->SortLayer, FallenLayer) << index;
  for (const int32_t index : {standing.BodySceneMesh, standing.HardPoints[HP_HELMET].SceneMesh})
    EXPECT_EQ(scene.MeshAt(index)->SortLayer, standingLayer) << index;
  EXPECT_TRUE(arena.SortPending);

  // The standing unit's helmet taken off by the effects, after a pass put it on the head.
  ArenaScene_Refresh(arena);
  const int32_t thrown = standing.HardPoints[HP_HELMET].SceneMesh;
  T3D_SceneMesh& helmet = *scene.MeshAt(thrown);
  const TMatrix4 drawnAt = Matrix_Multiply(helmet.World, helmet.AttachmentResult);
  ASSERT_FALSE(std::memcmp(drawnAt.m, helmet.World.m, sizeof(drawnAt.m)) == 0)
      << "the helmet follows the head";
  arena.SortPending = false;
  effects.DetachHardPoint(HeroModels[1], HardPointNames[HP_HELMET]);
  EXPECT_EQ(HeroModels[1].HardPoints[HP_HELMET].SceneMesh, -1);
  ASSERT_EQ(scene.MeshAt(thrown), &helmet) << "it stays in the scene";
  EXPECT_EQ(helmet.SortLayer, FallenLayer);
  EXPECT_TRUE(arena.SortPending);
  // Off the body, it no longer follows the head, and lies where it was drawn.
  ArenaScene_Refresh(arena);
  const TMatrix4 now = Matrix_Multiply(helmet.World, helmet.AttachmentResult);
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(now.m[i], drawnAt.m[i], 1e-4f) << i;
  BattleCalls = saved;
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

}  // namespace

namespace {

// The mean brightness of the frame inside a box of the GUI's virtual screen.
double BoxBrightness(const std::vector<uint8_t>& rgb, int32_t w, int32_t h, const TArena& arena, int32_t x0,
                     int32_t y0, int32_t x1, int32_t y1) {
  const auto fx = [&](int32_t x) { return std::clamp(x * w / arena.GuiWidth, 0, w - 1); };
  const auto fy = [&](int32_t y) { return std::clamp(y * h / arena.GuiHeight, 0, h - 1); };
  double sum = 0;
  int64_t n = 0;
  for (int32_t y = fy(y0); y <= fy(y1); ++y)
    for (int32_t x = fx(x0); x <= fx(x1); ++x, ++n) {
      const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      sum += (p[0] + p[1] + p[2]) / 3.0;
    }
  return n > 0 ? sum / double(n) : 0;
}

// A spell played on a figure through the battle window's frame: the effect files the start-up reads,
// the glow's part put into the arena, shown over the figure while it lasts and gone after its end.
TEST_F(BattleSceneTest, ASpellsGlowLightsItsFigureWhileItLasts) {
  if (!SampleWorldBuilt()) GTEST_SKIP() << "no sample world";
  StartArena(640, 480);
  BuildBattle();
  TArena& arena = GameArena();
  TGUI_GraphicWindow* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  Effects_LoadDefinitions(
      arena.ProgramFolder, *world->Rules,
      [&arena](const std::string& folder, const std::string& effect, int32_t index, TEffectPart& part) {
        EffectPart_Load(arena, folder, effect, index, part);
      });
  ASSERT_FALSE(EffectDefs.empty()) << "no effect files";
  ASSERT_FALSE(EffectDefs[0].Parts.empty());
  EXPECT_GE(EffectDefs[0].Parts[0].MeshSlot, 0);
  world->Rules->SpellCount = std::max(world->Rules->SpellCount, 1);
  world->Rules->SpellTable[1].VideoEffect = EffectDefs[0].Name;
  Effects_LinkSpells(*world->Rules);
  uint32_t now = 100000;
  TimeSource = [&now](bool) { return now; };
  for (int i = 0; i < 3; ++i) WindowFrame(*window);
  const std::vector<uint8_t> bare = WindowFrame(*window);
  Effect_Play(int32_t(now), BattleEffects.PersonageEntry(BattleSideA, 1), 1);
  const std::vector<uint8_t> lit = WindowFrame(*window);
  std::filesystem::create_directories(std::string(TV_BUILD_DIR) + "/test-frames");
  maptest::WritePng("test-frames/battle_spell_glow.png", width, height, lit);
  // The figure's box on the screen, from its feet to above its head.
  const TUnit* u = Battle_Unit(BattleModel().Record, BattleSideA, 1);
  ASSERT_NE(u, nullptr);
  int32_t fx = 0, fy = 0, hx = 0, hy = 0;
  ASSERT_TRUE(ScreenPoint(arena, {u->Position[0] - 1, u->Position[1], u->Position[2]}, fx, fy));
  ASSERT_TRUE(ScreenPoint(arena, {u->Position[0] - 1, u->Position[1] + 2.2f, u->Position[2]}, hx, hy));
  const int32_t half = std::abs(fy - hy) / 2;
  const auto box = [&](const std::vector<uint8_t>& rgb) {
    return BoxBrightness(rgb, width, height, arena, std::min(fx, hx) - half, hy, std::max(fx, hx) + half, fy);
  };
  EXPECT_GT(box(lit), box(bare) + 5) << "the glow does not show over its figure";
  // Once the glow has played out its part is hidden and released.
  now += 5000;
  const std::vector<uint8_t> after = WindowFrame(*window);
  EXPECT_LT(box(after), box(lit) - 3);
  for (const TEffectEntry& e : BattleEffects.Entries)
    if (e.Kind == ekMesh) {
      EXPECT_FALSE(e.InUse);
    }
  TimeSource_Reset();
  BattleEffects.Clear();
  EffectDefs.clear();
  SpellEffects.clear();
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

}  // namespace

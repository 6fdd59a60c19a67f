// The battle's scene over the project's plain arena: a personage with its marker per unit, the 30
// cell markers with their pick codes, the arrow; one frame written as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "battle/BattleField3D.h"
#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleScene.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Support/SupportRender.h"
#include "tests/game_saves/SaveWorld.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace {

class BattleSceneTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ArenaScene_ClearAll();
    TBattleScreenModel& model = BattleModel();
    model.Session = nullptr;
    model.UnitRules.reset();
    model.Rules = nullptr;
    world.reset();
    GameArena() = TArena{};
    Support_Shutdown(SupportRender());
    GameData_Init(GameData(), "");
  }
  std::unique_ptr<game_saves::TSaveWorld> world;
};

TEST_F(BattleSceneTest, UnitsAndCellsStandOnThePlainArena) {
  const std::string bin = std::string(TV_BUILD_DIR) + "/bin";
  if (!std::filesystem::exists(bin + "/Arenas/Plain/Plain.aes") ||
      !std::filesystem::exists(bin + "/Personages/Archer01.D3D"))
    GTEST_SKIP() << "no sample world";
  const int32_t w = 640, h = 480;
  GameData_Init(GameData(), NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data"));
  ASSERT_TRUE(Support_InitRender(nullptr, w, h, false));
  TArena& arena = GameArena();
  arena.Render = SupportRender().Render.get();
  arena.ProgramFolder = NativeToEnginePath(bin) + "\\";
  arena.Folders = Folders_Build(arena.ProgramFolder);
  arena.Folders.ArenaShadersFolder =
      NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Arenas/Shaders") + "\\";
  arena.Folders.InterfaceFolder = NativeToEnginePath(bin + "/Interface") + "\\";
  arena.ScreenWidth = w, arena.ScreenHeight = h;
  Arena_SetDefaults(arena);
  ASSERT_TRUE(Arena_CreatePipe(arena));
  Arena_SetSunLight(arena);
  Arena_ApplySceneConstants(arena);
  Arena_SetViewport(arena, w, h);
  Engine_ClearErrorText();
  ASSERT_TRUE(Arena_LoadScene(arena, arena.Folders.ArenasFolder + "Plain\\Plain.aes"));
  Arena_SetTags(arena, "road -collision");
  Arena_UpdateView(arena, true, true);

  world = std::make_unique<game_saves::TSaveWorld>("battle_scene");
  const char* models[] = {"", "Archer01", "Axeman01", "Bandit01", "Bandit02"};
  for (int32_t t = 1; t <= 4; ++t) {
    world->Rules->UnitTypeTable[t].FileName.Set(models[t]);
    world->Rules->UnitTypeTable[t].ModelSlot = -1;  // no map figure loaded
  }
  world->WriteScenario(*game_saves::MakeScenario(4, 2), "Scene");
  world->StartNew("Scene");
  ASSERT_TRUE(BattleLoading_Prepare(*world->Session, 1));
  BattleScene_BuildIn(arena);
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
      EXPECT_EQ(scene.MeshAt(marker.Border)->Visible, 0);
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
  EXPECT_EQ(scene.MeshAt(DirectionArrow)->Visible, 0);

  auto draw = [&] {
    std::vector<uint8_t> rgb(size_t(w * h * 3));
    scene.InvalidatePasses();
    scene.RenderPass_Find("PIPE")->Pipeline_Calculate();
    scene.Render(false);
    EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
    TVideoDevice* device = arena.Render->Device;
    TVideoSurface* copy = nullptr;
    if (device->CreateOffscreenPlainSurface(w, h, arena.Render->BackBuffer->Format(), D3DPOOL_SYSTEMMEM,
                                            &copy) != D3D_OK)
      return rgb;
    EXPECT_EQ(device->GetRenderTargetData(arena.Render->BackBuffer, copy), D3D_OK);
    TVideoLockedRect locked{};
    EXPECT_EQ(device->LockRect(copy, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k)
          rgb[size_t((y * w + x) * 3 + k)] =
              static_cast<uint8_t*>(locked.bits)[y * locked.pitch + x * 4 + 2 - k];
    device->UnlockRect(copy);
    device->Release(copy);
    return rgb;
  };
  const std::vector<uint8_t> rgb = draw();
  // The bodies are drawn: hiding them changes the frame well beyond their shadows' few pixels.
  for (const auto* list : {&HeroModels, &EnemyModels})
    for (const TPersRenderAnimationData& m : *list)
      if (T3D_SceneMesh* sm = scene.MeshAt(m.BodySceneMesh)) sm->Drawable = 0;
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

}  // namespace

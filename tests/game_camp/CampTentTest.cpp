// The camp's tent on the offscreen renderer: the "Tent" scene loaded once and kept for later
// openings until another screen takes the arena, the selected place's personage built once, shown
// alone and rebuilt when its unit changes, everything released with the window. One frame written
// for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleState.h"
#include "game/Camp/CampTent.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Loading.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "landscape/Render/Personage.h"
#include "tests/game_battle/ArenaOverWindows.h"
#include "tests/game_front/FrontTestSupport.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

class CampTentUi : public FrontWindowFixture {
 protected:
  static std::string Bin() { return std::string(TV_BUILD_DIR) + "/bin"; }

  void SetUp() override {
    FrontWindowFixture::SetUp();
    if (!std::filesystem::exists(Bin() + "/Arenas/Tent/Tent.aes") ||
        !std::filesystem::exists(Bin() + "/Personages/Archer01.D3D"))
      GTEST_SKIP() << "no sample world";
    World = std::make_unique<game_saves::TSaveWorld>(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Soldiers wear the archer, the fourth type the axeman; type 3 has no figure at all.
    const char* figures[] = {"", "Archer01", "Archer01", "NoSuchFigure", "Axeman01"};
    for (int32_t t = 1; t <= 4; ++t) {
      World->Rules->UnitTypeTable[t].FileName.Set(figures[t]);
      World->Rules->UnitTypeTable[t].ModelSlot = -1;
    }
    World->WriteScenario(*game_saves::MakeScenario(3, 2), "Tent");
    World->StartNew("Tent");
    TimeSource = [](bool) { return HintFixture::Now; };
    Map_BindSession(World->Session.get());
    StartArena();
    Tent = &LoadLayout("Tent");
  }
  void TearDown() override {
    if (World) {
      if (Tent != nullptr) TentScene_Close(*Tent);
      if (ArenaScene_Clear) ArenaScene_Clear();
      ArenaInUse = false;
      GameArena() = TArena{};
      Map_BindSession(nullptr);
      World.reset();
    }
    FrontWindowFixture::TearDown();
  }

  void StartArena() {
    arena_test::StartArenaOverWindows(Render, Bin(), TV_SOURCE_DIR);
  }

  TUnit Unit(int32_t type) const {
    TUnit unit = World->Rules->UnitTypeTable[type];
    unit.TypeIndex = type;
    return unit;
  }
  std::vector<uint8_t> Frame(int32_t& width, int32_t& height) {
    Render->Scene_Get(TentScene_Frame(*Tent))->Render(true);
    return ReadBack(width, height);
  }
  static int32_t Body(int32_t place) {
    const TPersRenderAnimationData* model = TentScene_Model(place);
    return model != nullptr ? model->BodySceneMesh : -1;
  }

  std::unique_ptr<game_saves::TSaveWorld> World;
  TGUI_GraphicWindow* Tent = nullptr;
};

}  // namespace

TEST_F(CampTentUi, ThePlaceShownStandsAloneAndIsRebuiltOnlyWhenItsUnitChanges) {
  ASSERT_TRUE(TentScene_Open(*Tent));
  EXPECT_EQ(Tent->Layer, GameArena().Scene);
  // The battle field's grid of the scene file stays out of the tent.
  const TSceneInfo& info = GameArena().Info;
  ASSERT_GE(info.HexObject, 0);
  EXPECT_EQ(Arena_Scene(GameArena())->MeshAt(info.Objects[size_t(info.HexObject)].SceneMesh)->Drawable, 0);

  TUnit hero = Unit(1), soldier = Unit(2);
  TentScene_Show(0, &hero);
  ASSERT_GE(Body(0), 0);
  EXPECT_TRUE(TentScene_Visible(0));
  // The personage stands under the middle of the view, between the camp's equipment slots.
  EXPECT_FLOAT_EQ(Arena_Scene(GameArena())->MeshAt(Body(0))->World.m[3], -4.278f);
  TentScene_Show(1, &soldier);
  EXPECT_TRUE(TentScene_Visible(1));
  EXPECT_FALSE(TentScene_Visible(0));
  const int32_t heroBody = Body(0);
  TentScene_Show(0, &hero);
  EXPECT_EQ(Body(0), heroBody);
  EXPECT_TRUE(TentScene_Visible(0));
  EXPECT_FALSE(TentScene_Visible(1));
  // A level-up gave the unit another type: another figure.
  hero = Unit(4);
  TentScene_Show(0, &hero);
  ASSERT_NE(TentScene_Model(0), nullptr);
  EXPECT_EQ(TentScene_Model(0)->UnitType, 4);
  EXPECT_TRUE(TentScene_Visible(0));
  // A type without a figure leaves the view as it was; a place outside the army does nothing.
  TUnit nobody = Unit(3);
  TentScene_Show(2, &nobody);
  EXPECT_EQ(TentScene_Model(2), nullptr);
  EXPECT_TRUE(TentScene_Visible(0));
  TentScene_Show(12, &soldier);
  TentScene_Show(-1, &soldier);
  EXPECT_TRUE(TentScene_Visible(0));
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();

  TentScene_Close(*Tent);
  for (int32_t place = 0; place < TentPlaces; ++place) EXPECT_EQ(TentScene_Model(place), nullptr) << place;
  EXPECT_EQ(Tent->Layer, GuiScene);
}

TEST_F(CampTentUi, TheTentIsLoadedOnceUntilAnotherScreenTakesTheArena) {
  const int32_t loads = TentScene_Loads();
  TUnit hero = Unit(1);
  for (int32_t opening = 0; opening < 2; ++opening) {
    ASSERT_TRUE(TentScene_Open(*Tent));
    TentScene_Show(0, &hero);
    EXPECT_TRUE(TentScene_Visible(0));
    TentScene_Close(*Tent);
  }
  EXPECT_EQ(TentScene_Loads() - loads, 1);
  // A battle cleared the arena; then another screen laid its own windows' quad over it.
  ArenaScene_Clear();
  ASSERT_TRUE(TentScene_Open(*Tent));
  TentScene_Show(0, &hero);
  EXPECT_TRUE(TentScene_Visible(0));
  TentScene_Close(*Tent);
  ArenaScene_CreateGuiQuad(1);
  ASSERT_TRUE(TentScene_Open(*Tent));
  EXPECT_EQ(TentScene_Loads() - loads, 3);
}

// The unit stands in the tent: where it stands the frame differs from the empty tent's, and the
// tent's canvas fills the view around it.
TEST_F(CampTentUi, FrameShowsTheUnitInTheTent) {
  ASSERT_TRUE(TentScene_Open(*Tent));
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> empty = Frame(width, height);
  TUnit hero = Unit(1);
  TentScene_Show(0, &hero);
  std::vector<uint8_t> rgb;
  for (int32_t i = 0; i < 3; ++i) rgb = Frame(width, height);
  const std::string folder = std::string(TV_BUILD_DIR) + "/test-frames";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/game_camp_tent.png"), width, height, rgb));
  ASSERT_EQ(rgb.size(), empty.size());
  int32_t changed = 0, lit = 0, pixels = 0;
  for (int32_t y = height / 4; y < height * 3 / 4; ++y)
    for (int32_t x = width / 3; x < width * 2 / 3; ++x, ++pixels) {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
      changed += std::abs(rgb[i] - empty[i]) + std::abs(rgb[i + 1] - empty[i + 1]) > 30;
      lit += rgb[i] + rgb[i + 1] + rgb[i + 2] > 60;
    }
  EXPECT_GT(changed, pixels / 50);
  EXPECT_GT(lit, pixels * 9 / 10);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

// The camp's tent on the offscreen renderer: the "Tent" scene loaded once and kept for later
// openings until another screen takes the arena, the selected place's personage built once, shown
// alone with its helmet on its head and rebuilt when its unit changes, everything released with the
// window. Frames written for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Texture.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleState.h"
#include "game/Camp/CampModel.h"
#include "game/Camp/CampTent.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Loading.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/ItemLists.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Global/TimeSource.h"
#include "landscape/Render/Personage.h"
#include "platform/Video/VideoDevice.h"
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
      TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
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

  // Item 1 becomes a helmet with the sample world's first helmet model.
  void MakeHelmet() {
    const std::string file = NativeToEnginePath(Bin() + "/Personages/Weapons/Helm01.D3D");
    TStringArray names;
    Render->Mesh_FindNames(file, names);
    ASSERT_FALSE(names.empty()) << file;
    const int32_t slot = Render->Mesh_Create(MESH_SKINNED, names[0], 0);
    Render->Mesh_Load(slot, file, names[0], 1);
    TItems& helmet = World->Rules->ItemTable[1];
    helmet.MainType = uint8_t(TItemType::Helm), helmet.MeshSlot = slot;
  }

  std::unique_ptr<game_saves::TSaveWorld> World;
  TGUI_GraphicWindow* Tent = nullptr;
};

// The rows from the highest to the lowest pixel where two frames differ.
struct TRows {
  int32_t Top = -1, Bottom = -1;
};
TRows ChangedRows(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t width) {
  TRows rows;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
    if (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) <= 30) continue;
    const int32_t y = int32_t(i / 3 / size_t(width));
    if (rows.Top < 0) rows.Top = y;
    rows.Bottom = y;
  }
  return rows;
}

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
using CampLayout = FrontWindowFixture;

// On the camp's own layout every equipment slot, the small slots of the unit's own items among
// them, stands clear of every other and of the take-horse box: a small slot over its cell's corner
// hid the item in the cell.
TEST_F(CampLayout, TheEquipmentSlotsAndTheTakeHorseBoxStandApart) {
  TGUI_GraphicWindow& tent = LoadLayout("Tent");
  struct TBox {
    int32_t L, T, R, B;
    bool Overlaps(const TBox& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }
  };
  std::vector<TBox> boxes;
  for (const TTentSlot& slot : TentSlots) {
    const std::string place = slot.Place;
    const int32_t x = tent.GetVariable(place + ".X") + slot.Dx, y = tent.GetVariable(place + ".Y") + slot.Dy;
    const int32_t side = ItemSlot_Size(slot.Kind);
    ASSERT_GT(side, 0) << place;
    boxes.push_back({x, y, x + side, y + side});
  }
  const TGUI_Object* horse = tent.FindObject("cb_TakeHorse");
  ASSERT_NE(horse, nullptr);
  ASSERT_GT(horse->Width, 0);
  boxes.push_back({horse->X, horse->Y, horse->X + horse->Width, horse->Y + horse->Height});
  for (size_t a = 0; a < boxes.size(); ++a)
    for (size_t b = a + 1; b < boxes.size(); ++b) EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << a << " " << b;
}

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

  // The figure (what differs from the empty tent) stands inside the middle panel between the
  // equipment slots, and its pale armour and helmet keep their shading rather than burning white.
  int32_t left = width, top = height, right = -1, bottom = -1, figure = 0, white = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
      const int32_t change = std::abs(rgb[i] - empty[i]) + std::abs(rgb[i + 1] - empty[i + 1]) +
                             std::abs(rgb[i + 2] - empty[i + 2]);
      if (change <= 30) continue;
      ++figure;
      white += rgb[i] > 235 && rgb[i + 1] > 235 && rgb[i + 2] > 235;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
      bottom = std::max(bottom, y);
    }
  ASSERT_GT(figure, 0);
  EXPECT_LT(white, figure / 50) << white << " of " << figure;
  const TTentView view = TentScene_View();
  const auto sx = [&](int32_t x) { return x * width / GuiWidth; };
  const auto sy = [&](int32_t y) { return y * height / GuiHeight; };
  EXPECT_GE(left, sx(view.Left));
  EXPECT_LE(right, sx(view.Right));
  EXPECT_GE(top, sy(view.Top));
  EXPECT_LE(bottom, sy(view.Bottom));
  // Most of the view's height: the figure is neither lost in it nor cut by it.
  EXPECT_GT(bottom - top, sy(view.Bottom - view.Top) * 2 / 3);
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

// The helmet hangs at the head's bone: all it adds to the frame lies in the figure's top part,
// none of it down at the feet.
TEST_F(CampTentUi, TheHelmetSitsOnTheHead) {
  ASSERT_TRUE(TentScene_Open(*Tent));
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> empty = Frame(width, height);
  TUnit hero = Unit(1);
  const auto shown = [&] {
    TentScene_Show(0, &hero);
    std::vector<uint8_t> rgb;
    for (int32_t i = 0; i < 3; ++i) rgb = Frame(width, height);
    return rgb;
  };
  const std::vector<uint8_t> bare = shown();
  MakeHelmet();
  hero.Equipment[2] = 1;
  const std::vector<uint8_t> helmeted = shown();
  ASSERT_NE(TentScene_Model(0), nullptr);
  ASSERT_EQ(TentScene_Model(0)->HardPoints[HP_HELMET].Item, 1);
  const std::string folder = std::string(TV_BUILD_DIR) + "/test-frames";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/game_camp_tent_helmet.png"), width, height, helmeted));

  const TRows figure = ChangedRows(empty, bare, width), helmet = ChangedRows(bare, helmeted, width);
  ASSERT_GE(figure.Top, 0);
  ASSERT_GE(helmet.Top, 0) << "the helmet is not drawn";
  EXPECT_LT(helmet.Bottom, figure.Top + (figure.Bottom - figure.Top) / 4)
      << "figure rows " << figure.Top << ".." << figure.Bottom << ", helmet rows " << helmet.Top << ".."
      << helmet.Bottom;
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

// The blurred map lies behind the camp's panels down to the window's bottom: the blur's target is
// made square, and the backdrop reads only the part the blur drew into (bright here), never the
// black rest below it.
TEST_F(CampTentUi, TheBlurredMapFillsTheWholeWindowBehindThePanels) {
  ASSERT_TRUE(TentScene_Open(*Tent));
  T3D_Scene* gui2D = Render->Scene_Get(GuiScene);
  const T3D_RenderPass* blur = gui2D != nullptr ? gui2D->RenderPass_Find("BLUR") : nullptr;
  ASSERT_NE(blur, nullptr);
  const T3D_Texture* target = Render->Texture_Get(blur->Target);
  ASSERT_TRUE(target != nullptr && target->Surface != nullptr);
  ASSERT_GT(target->AllocHeight, blur->Height) << "a square target of a wide window";
  TVideoDevice& device = *Render->Device;
  ASSERT_EQ(device.SetRenderTarget(0, target->Surface), D3D_OK);
  const TVideoRect drawn{0, 0, blur->Width, blur->Height};
  device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
  device.Clear(1, &drawn, D3DCLEAR_TARGET, 0xFFC0C0C0u, 1, 0);
  ASSERT_EQ(device.SetRenderTarget(0, Render->BackBuffer), D3D_OK);

  TentScene_DrawBackdrop();
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> rgb = Frame(width, height);
  const std::string folder = std::string(TV_BUILD_DIR) + "/test-frames";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/game_camp_backdrop.png"), width, height, rgb));
  // The margin left of the tent's area, from the top to the lowest rows.
  const int32_t margin = 60 * width / GuiWidth;
  ASSERT_GT(margin, 8);
  for (const int32_t y : {height / 10, height / 2, height * 3 / 4, height * 9 / 10, height - 3}) {
    SCOPED_TRACE(y);
    int32_t bright = 0;
    for (int32_t x = 2; x < margin - 2; ++x) {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
      bright += rgb[i] + rgb[i + 1] + rgb[i + 2] > 3 * 100;
    }
    EXPECT_EQ(bright, margin - 4);
  }
  // Inside the camp's area the tent shows only in the middle panel between the equipment slots:
  // beside it and below the lower slot rows lies the blurred map, not the tent's floor.
  const TTentView view = TentScene_View();
  ASSERT_LT(view.Left, view.Right);
  const auto at = [&](int32_t x, int32_t y) {
    const size_t i = (size_t(y * height / GuiHeight) * size_t(width) + size_t(x * width / GuiWidth)) * 3;
    return std::array<int32_t, 3>{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  const auto backdrop = [](const std::array<int32_t, 3>& c) {
    return std::abs(c[0] - 0xC0) + std::abs(c[1] - 0xC0) + std::abs(c[2] - 0xC0) < 30;
  };
  const int32_t middle = (view.Left + view.Right) / 2;
  EXPECT_TRUE(backdrop(at(view.Left - 40, (view.Top + view.Bottom) / 2)));
  EXPECT_TRUE(backdrop(at(view.Right + 40, (view.Top + view.Bottom) / 2)));
  EXPECT_TRUE(backdrop(at(middle, std::min(GuiHeight - 2, view.Bottom + 60))));
  EXPECT_FALSE(backdrop(at(middle, (view.Top + view.Bottom) / 2)));
}

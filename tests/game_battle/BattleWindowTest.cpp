// The battle window built in code: where its widgets lie, which take the mouse, and the log's
// panel following its toggle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Battle/BattleCards.h"
#include "game/Battle/BattleField.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleLog.h"
#include "game/Battle/BattleMenu.h"
#include "game/Battle/BattleState.h"
#include "game/Battle/BattleStep.h"
#include "game/Battle/BattleWindow.h"
#include "game/Battle/EffectsManager.h"
#include "game/Battle/StepSounds.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/ArmyPanel.h"
#include "tests/game_saves/SaveWorld.h"
#include "tests/game_widgets/HintTestSupport.h"

namespace {

class BattleWindowTest : public HintFixture {
 protected:
  void TearDown() override {
    BattleWindow = {};
    BattleLog_Close();
    HintFixture::TearDown();
  }
};

TEST_F(BattleWindowTest, WidgetsLieWhereTheScreenWantsThemAndTheFieldIsHitLast) {
  Start(1024, 768);
  TGUI_GraphicWindow* window = Battle_CreateWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Name, "Battle_Window");
  EXPECT_TRUE(window->WindowProc);
  const TBattleWindowParts& p = BattleWindow;
  struct TCorner {
    int32_t x, y;
  };
  // Laid out on the GUI's virtual screen, which is larger than this screen.
  ASSERT_EQ(GuiWidth, 1500);
  ASSERT_EQ(GuiHeight, 1125);
  const TCorner corners[] = {{1500 - 170, 1125 - 80}, {1500 - 80, 1125 - 80}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(p.Corner[i]);
    EXPECT_EQ(p.Corner[i]->X, corners[i].x);
    EXPECT_EQ(p.Corner[i]->Y, corners[i].y);
    EXPECT_EQ(p.Corner[i]->EnterFade, 100);
    EXPECT_EQ(p.Corner[i]->PressFade, 70);
  }
  for (int32_t i = 0; i < ActionSlotCount; ++i) {
    SCOPED_TRACE(i);
    const TGUI_Button& button = *p.SlotButtons[size_t(i)];
    const TGUI_Object& plain = *p.SlotPlain[size_t(i)];
    EXPECT_EQ(button.X, 133 + 76 * i);
    EXPECT_EQ(plain.X, button.X);
    EXPECT_EQ(button.Width, 76);
    EXPECT_EQ(button.Height, 76);
    EXPECT_EQ(button.Visible, 0);
    EXPECT_EQ(button.Input, 0);
    EXPECT_EQ(plain.Visible, 1);
    EXPECT_EQ(plain.Input, 0);
    EXPECT_EQ(button.Tag, i);
    EXPECT_EQ(button.EnterFade, 200);
    EXPECT_EQ(button.ReleaseFade, 100);
  }
  ASSERT_FALSE(window->Objects.empty());
  EXPECT_EQ(window->Objects.back(), p.Field.get());
  EXPECT_EQ(p.Field->Width, 1500);
  EXPECT_EQ(p.Field->Height, 1125);
  EXPECT_TRUE(p.Field->OnLeftDown && p.Field->OnRightDown && p.Field->OnRightUp && p.Field->OnDrag);
}

TEST_F(BattleWindowTest, TheLogPanelOpensAndClosesWithItsToggle) {
  Start(800, 600);
  BattleLog_Close();
  ASSERT_NE(Battle_CreateWindow(), nullptr);
  const TBattleWindowParts& p = BattleWindow;
  struct TPlace {
    bool open;
    int32_t top;
  };
  ASSERT_EQ(GuiHeight, 1125);  // the GUI's virtual screen
  // Closed, only the top roll shows: it stands on the screen's foot.
  for (const TPlace c : {TPlace{true, 1125 - 335}, TPlace{false, 1125 - 53}}) {
    SCOPED_TRACE(c.open);
    p.LogToggle->IsChecked = c.open ? 1 : 0;
    p.LogToggle->OnLeftUp(p.LogToggle.get());
    EXPECT_EQ(BattleLog.Open, c.open);
    EXPECT_EQ(p.LogTop->Y, c.top);
    EXPECT_EQ(p.LogTitle->Y, c.top + 5);
    EXPECT_EQ(p.LogToggle->Y, c.top + 5);
    EXPECT_EQ(p.LogPaper->Y, c.top + 20);
    EXPECT_EQ(p.LogBottom->Y, c.top + 265);
    EXPECT_EQ(p.LogPaper->Visible, c.open ? 1 : 0);
    EXPECT_EQ(p.LogBottom->Visible, c.open ? 1 : 0);
    EXPECT_LE(p.LogTop->Y + p.LogTop->Height, GuiHeight);
    if (c.open) EXPECT_LE(p.LogBottom->Y + p.LogBottom->Height, GuiHeight);
  }
}

TEST_F(BattleWindowTest, TheOpenLogShowsOneRowPerPageOnItsPaper) {
  Start(1024, 768);
  TGUI_GraphicWindow* window = Battle_CreateWindow();
  ASSERT_NE(window, nullptr);
  window->Layer = Layer;
  T3D_Scene& scene = *Render->Scene_Get(Layer);
  BattleLog_Clear();
  BattleLog.Pages = {{{u"Hero ", 0x008000}, {u"-> Sword -> ", 0}, {u"Bandit", 0x800000}},
                     {{u"Hero ", 0x008000}, {u"-> Health -5", 0}}};
  const TBattleWindowParts& p = BattleWindow;
  auto drawn = [&] {
    scene.Overlay.Items.clear();
    BattleLog_Draw(*window);
    std::vector<T3D_OverlayItem> sprites;
    for (const T3D_OverlayItem& item : scene.Overlay.Items)
      if (item.Kind == 1) sprites.push_back(item);
    return sprites;
  };
  // Closed: the pages wait, nothing is drawn.
  EXPECT_TRUE(drawn().empty());
  p.LogToggle->IsChecked = 1;
  p.LogToggle->OnLeftUp(p.LogToggle.get());
  const std::vector<T3D_OverlayItem> sprites = drawn();
  ASSERT_EQ(sprites.size(), 5u);  // three segments of the first page, two of the second
  for (const T3D_OverlayItem& s : sprites) {
    EXPECT_GE(s.B, p.LogPaper->X);
    EXPECT_LT(s.B, p.LogPaper->X + p.LogPaper->Width);
    EXPECT_GE(s.C, p.LogPaper->Y);
    EXPECT_LT(s.C, p.LogPaper->Y + p.LogPaper->Height);
  }
  // The second page is the row below the first, its segments side by side.
  EXPECT_EQ(sprites[0].C, sprites[1].C);
  EXPECT_GT(sprites[3].C, sprites[0].C);
  EXPECT_GT(sprites[1].B, sprites[0].B);
  // A new battle's log starts empty.
  BattleLog_Clear();
  EXPECT_TRUE(drawn().empty());
}

TEST_F(BattleWindowTest, FloatingTextsAreBuiltIntoSpritesCentredOnTheirPoint) {
  Start(1024, 768);
  const TFloatTextPainter saved = FloatTextPainter;
  BattleUi_Install();
  ASSERT_TRUE(FloatTextPainter.NewSprite && FloatTextPainter.PaintText && FloatTextPainter.PaintIcon);
  const int32_t slot = FloatTextPainter.NewSprite();
  const T3D_Sprite* sprite = Render->Sprite_Get(slot);
  ASSERT_NE(sprite, nullptr);
  std::vector<TFloatTextLine> lines;
  FloatText_AddLine(lines, u"Wounded", -5, 0);
  const int32_t width = FloatTextPainter.PaintText(slot, lines[0]);
  EXPECT_GT(width, 40);
  EXPECT_GT(sprite->QuadCount(), 5);
  // Centred on the point the effects manager draws it at.
  EXPECT_NEAR(sprite->Vertices[0].X, -std::floor(sprite->Width / 2), 2.0);
  EXPECT_LT(sprite->Vertices[0].Y, 0);
  // The icon beside it: one quad where the painter puts it.
  const int32_t icon = FloatTextPainter.NewSprite();
  FloatTextPainter.PaintIcon(icon, Picture("heart.tga", TTestPicture(16, 16)), -width / 2 - 40, -16);
  const T3D_Sprite* iconSprite = Render->Sprite_Get(icon);
  ASSERT_EQ(iconSprite->QuadCount(), 1);
  EXPECT_EQ(iconSprite->Vertices[0].X, float(-width / 2 - 40));
  // No rules, no scale: the text rises from the plain height.
  EXPECT_EQ(FloatTextPainter.ScalePercent(1), 0);
  FloatTextPainter = saved;
}

}  // namespace

namespace {

// The menu's "Exit to menu" before any save drops the scenario's restart copy; after a save it stays.
TEST_F(BattleWindowTest, LeavingForTheMenuDropsTheRestartCopyOnlyBeforeASave) {
  Start(1024, 768);
  BattleMenuCalls = {};
  ASSERT_NE(BattleMenu_CreateWindow(), nullptr);
  ASSERT_TRUE(BattleMenuCalls.DeleteStartScenario);
  TTestFolder folder("battlemenu");
  const std::string savedUser = UserFolder, savedKey = GameSaveKey;
  UserFolder = NativeToEnginePath(folder.Path().string()) + "\\";
  GameSaveKey = "tester";
  const std::filesystem::path copy = folder.Path() / "tester.startscenario";
  for (const int32_t saves : {1, 0}) {
    std::ofstream(copy) << "start";
    SavesSinceStart = saves;
    BattleMenuCalls.DeleteStartScenario();
    EXPECT_EQ(std::filesystem::exists(copy), saves > 0) << saves;
  }
  UserFolder = savedUser, GameSaveKey = savedKey;
  BattleMenuCalls = {};
  // The menu's window goes before the window list it stands in is torn down at exit.
  Loading_Free();
}

// Every caption of the menu reads from the game's own texts, in both languages: the title plate
// and the restart entry (shown greyed, never clicked) stood empty when their keys were missing.
TEST_F(BattleWindowTest, TheMenusCaptionsAllHaveTheirTexts) {
  Start(1024, 768);
  std::ifstream file(std::string(TV_PROGRAM_DIR) + "/Config/Texts.Ini", std::ios::binary);
  const std::string texts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string savedSuffix = LanguageSuffix;
  std::string& interfaceFolder = GameData().Folders.InterfaceFolder;
  const std::string savedInterface = interfaceFolder;
  interfaceFolder = NativeToEnginePath(std::string(TV_PROGRAM_DIR) + "/Interface") + "\\";
  for (const char* suffix : {"_Eng", "_Rus"}) {
    LanguageSuffix = suffix;
    TextsIni = std::make_unique<TIniFile>();
    ASSERT_TRUE(TextsIni->LoadFromBuffer(texts.data(), texts.size()));
    BattleMenuCalls = {};
    TGUI_GraphicWindow* menu = BattleMenu_CreateWindow();
    ASSERT_NE(menu, nullptr);
    for (const char* name : {"c_Title", "c_LoadGame", "c_Restart", "c_Options", "c_ExitToMenu", "c_Close"}) {
      auto* label = dynamic_cast<TGUI_Label*>(menu->FindObject(name));
      ASSERT_NE(label, nullptr) << name;
      EXPECT_FALSE(label->Text.empty()) << name << suffix;
    }
    Loading_Free();
  }
  LanguageSuffix = savedSuffix;
  interfaceFolder = savedInterface;
  TextsIni.reset();
  BattleMenuCalls = {};
}

// A battle of the small saved world at the player's first turn, the window's hooks installed.
class BattleHintsTest : public BattleWindowTest {
 protected:
  void SetUp() override {
    BattleWindowTest::SetUp();
    Start(1024, 768);
    TextsIni = std::make_unique<TIniFile>();
    const std::string texts =
        "[Texts]\r\n[Hints]\r\nBattleActions_Wait=Wait\r\nRetreatInBattle=Retreat\r\nHealth_Dec=Health\r\n";
    ASSERT_TRUE(TextsIni->LoadFromBuffer(texts.data(), texts.size()));
    World = std::make_unique<game_saves::TSaveWorld>("battle_hints");
    World->WriteScenario(*game_saves::MakeScenario(4, 2), "Run");
    World->StartNew("Run");
    saved_ = BattleCalls;
    BattleUi_Install();
    ASSERT_TRUE(BattleLoading_Prepare(*World->Session, 1));
    TimeSource = [](bool) { return Now; };
    for (int32_t frame = 0; frame < 20000 && BattleStepState != 1 && !Battle_IsOver(); ++frame) {
      Battle_Step(int32_t(Now));
      Now += 40;
    }
    ASSERT_EQ(BattleStepState, 1);
  }
  void TearDown() override {
    BattleCalls = saved_;
    BattleSlotHint = nullptr;
    BattleFieldHover = nullptr;
    Field_ReadPick = nullptr;
    ArmyPanelHooks.CompareStats = nullptr;
    BattleEffects.Clear();
    BattleLog = TBattleLog{};
    InitiativeBar_Clear();
    TBattleScreenModel& model = BattleModel();
    model.Session = nullptr;
    model.UnitRules.reset();
    model.Rules = nullptr;
    World.reset();
    TextsIni.reset();
    BattleWindowTest::TearDown();
  }
  // The general hint's text lines.
  int32_t HintLines() {
    int32_t lines = 0;
    for (const THintLine& line : HintTable[0].Lines) lines += line.List ? line.List->Count : 0;
    return lines;
  }

  std::unique_ptr<game_saves::TSaveWorld> World;
  TBattleScreenCalls saved_;
};

TEST_F(BattleHintsTest, TheWaitSlotTellsWhatItDoesOnlyForTheActingUnit) {
  ASSERT_EQ(ActionSlots[0].Kind, SlotWait);
  ASSERT_TRUE(BattleSlotHint);
  TGUI_Object owner(Render);
  BattleSlotHint(0, &owner);
  EXPECT_EQ(HintTable[0].Owner, &owner);
  EXPECT_EQ(HintLines(), 1);
  // Card 1 showing another unit: the hint stays empty.
  UnitCards[0].Unit = CurrentTurn.Unit + 1;
  BattleSlotHint(0, &owner);
  EXPECT_EQ(HintLines(), 0);
}

// The field's portraits compare a unit with itself at the battle's start.
TEST_F(BattleHintsTest, FieldPortraitsCompareTheUnitWithItsStart) {
  ASSERT_TRUE(ArmyPanelHooks.CompareStats);
  TUnit unit = *Battle_Unit(BattleModel().Record, CurrentTurn.Side, CurrentTurn.Unit);
  std::memcpy(unit.BattleStatsCopy, &unit.CurrentStats, sizeof(TUnitStats));
  for (TUnitEffect& effect : unit.Effects) effect = TUnitEffect{};
  EXPECT_EQ(ArmyPanelHooks.CompareStats(unit), 0);
  unit.CurrentStats.AttackBlow += 3;
  EXPECT_EQ(ArmyPanelHooks.CompareStats(unit), 1);
  unit.CurrentStats.Defense -= 1;
  EXPECT_EQ(ArmyPanelHooks.CompareStats(unit), 3);
}

TEST_F(BattleHintsTest, TheFieldPreviewsTheActionOnTheUnitUnderThePointer) {
  ASSERT_TRUE(BattleFieldHover);
  const TBattleState& record = BattleModel().Record;
  int32_t target = 0;
  for (int32_t u = 1; u <= BattleUnitsPerSide && target == 0; ++u)
    if (Battle_Unit(record, 2, u) != nullptr &&
        CellMap_GetByte(record.ActionMap, BattleUnit_Cell(record, 2, u)) > 1)
      target = u;
  ASSERT_GT(target, 0);
  Field_ReadPick = [target](int32_t, int32_t) { return TFieldPick{Personage_PickCode(2, target), 0}; };
  BattleFieldHover(10, 10);
  EXPECT_EQ(HoveredSide, 2);
  EXPECT_EQ(HintTable[0].OpenSet, HintManual);
  EXPECT_EQ(HintTable[0].State, hsShown);
  EXPECT_GT(HintLines(), 0);
  // Off the units the preview closes.
  Field_ReadPick = [](int32_t, int32_t) { return TFieldPick{}; };
  BattleFieldHover(10, 10);
  EXPECT_EQ(HoveredSide, 0);
  EXPECT_NE(HintTable[0].State, hsShown);
}

}  // namespace

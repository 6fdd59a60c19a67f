// The save and load screen built from the program folder's layout over a user folder of the
// test's own: a save listed, chosen by its row and loaded with Yes; a damaged one not loadable;
// the tabs; the placeholder row of the save mode and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Edit.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/SaveLoad.h"
#include "game/Saves/SaveLoadScreen.h"
#include "game/Shell/FrameHooks.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/Video/GameWindow.h"
#include "tests/game_saves/SaveWorld.h"
#include "tests/game_widgets/HintTestSupport.h"

namespace {

using TRequest = std::pair<std::string, int32_t>;

class SaveLoadScreen : public HintFixture {
 protected:
  game_saves::TSaveWorld World{"screen"};
  std::string SavedProgram;

  void SetUp() override {
    HintFixture::SetUp();
    auto scenario = game_saves::MakeScenario(6, 4);
    World.WriteScenario(*scenario, "Valley");
    World.StartNew("Valley");
    std::filesystem::create_directories(World.Root / "User");
    SavedProgram = Engine_ProgramFolder;
    Engine_ProgramFolder = World.Program;  // where the saves' scenario is
    Start(1500, 1050, true);
    GameData_Init(GameData(), NativeToEnginePath(TV_PROGRAM_DIR));
    LanguageSuffix = "_Eng";
    UserFolder = World.Path("User\\");
    PlayerName = "tester";
    std::ifstream file(std::string(TV_PROGRAM_DIR) + "/Config/Texts.Ini", std::ios::binary);
    const std::string texts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TextsIni = std::make_unique<TIniFile>();
    ASSERT_TRUE(TextsIni->LoadFromBuffer(texts.data(), texts.size()));
    // A save of the world, a later one, a damaged one and an automatic one.
    World.Save(World.Path("User\\Mine.sav"));
    World.Run(1);
    World.Save(World.Path("User\\Later.sav"));
    World.Save(World.Path("User\\tester 001 (autosave).sav"));
    std::ofstream(World.Root / "User" / "Broken.sav") << "not a save";
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& [name, age] : std::vector<std::pair<const char*, int>>{
             {"Mine.sav", 300}, {"Broken.sav", 200}, {"Later.sav", 100}, {"tester 001 (autosave).sav", 50}})
      std::filesystem::last_write_time(World.Root / "User" / name, now - std::chrono::seconds(age));
    Screen_LoadWindow("ScenarioLoading");
    const std::string rows =
        NativeToEnginePath(std::string(TV_PROGRAM_DIR) + "/Interface/Windows/SaveLoad") + "\\";
    SharedSprites.SaveSlots[0] = Sprite_Load(rows + "slot_save2.DDS", true);
    SharedSprites.SaveSlots[1] = Sprite_Load(rows + "slot_save_glow2.DDS", true);
    Screen = SaveLoad_CreateWindow();
    ASSERT_NE(Screen, nullptr);
    SaveLoad_Place.Session = World.Session.get();
    SavesSinceStart = 0;
    SaveLoad_PendingLoad.clear();
    Processor->Queue.clear();
  }

  void TearDown() override {
    SaveLoad_FreeWindow();
    SharedSprites.SaveSlots = {-1, -1, -1, -1};
    Processor->Queue.clear();
    Processor->TopWindow = nullptr;
    Loading_Free();
    bool quit = false;
    while (Window_PumpOne(quit)) {
    }
    TextsIni.reset();
    UserFolder.clear();
    PlayerName.clear();
    SaveLoad_PendingLoad.clear();
    SaveLoad_Mode = 0;
    Engine_ProgramFolder = SavedProgram;
    HintFixture::TearDown();
  }

  void Show(int32_t mode) {
    SaveLoad_SetMode(mode);
    SaveLoad_WindowProc(GUI_WND_SHOW, Screen);
  }
  std::vector<TRequest> Requests() const {
    std::vector<TRequest> requests;
    for (const TGUI_StateRequest& r : Processor->Queue) requests.emplace_back(r.Window->Name, r.Code);
    return requests;
  }
  static int32_t Row(const TSavedGameArr& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].FileName == name) return int32_t(i);
    return -1;
  }
  void Press(const TSavedGameArr& list, const std::string& name) {
    const int32_t row = Row(list, name);
    ASSERT_GE(row, 0) << name;
    TGUI_Button* button = list[size_t(row)].Button;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Input) << name << " takes no input";
    button->OnLeftDown(button);
  }

  // The back buffer after the window's active frames, written to build/test-frames/<name>.png.
  void WriteFrame(const std::string& name) {
    Processor->TopWindow = Screen;
    for (int32_t frame = 0; frame < 4; ++frame) {
      Now += 25;
      SaveLoad_WindowProc(GUI_WND_ACTIVE, Screen);
    }
    WriteLitFrame(std::string(TV_BUILD_DIR) + "/test-frames", name);
  }

  // The back buffer's pixels inside [left, right) x [top, bottom) after the window's active frames,
  // a sprite of the whole screen drawn first as what lies under the window (none for -1).
  std::vector<uint8_t> Pixels(int32_t under, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Processor->TopWindow = Screen;
    for (int32_t frame = 0; frame < 4; ++frame) {
      Now += 25;
      if (under >= 0) Screen_DrawSprite(under, 0, 0, -1);
      SaveLoad_WindowProc(GUI_WND_ACTIVE, Screen);
    }
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> rgb = ReadBack(width, height);
    std::vector<uint8_t> area;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, height); ++y)
      for (int32_t x = std::max(left, 0); x < std::min(right, width); ++x)
        for (int32_t c = 0; c < 3; ++c) area.push_back(rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]);
    return area;
  }
  // A sprite of one colour over the whole screen.
  int32_t ScreenOf(const std::string& name, uint32_t rgb) {
    TTestPicture picture(8, 8);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) picture.Set(x, y, rgb, 1);
    const int32_t sprite = Picture(name, picture);
    if (T3D_Sprite* s = Render->Sprite_Get(sprite)) s->SetSize(-1, float(ScreenWidth), float(ScreenHeight));
    return sprite;
  }

  TGUI_GraphicWindow* Screen = nullptr;
};

TEST_F(SaveLoadScreen, ASaveIsListedNewestFirstAndLoadedByItsRowAndYes) {
  Show(1);
  const TSavedGameArr& own = SaveLoad_ManualList;
  ASSERT_EQ(own.size(), 3u);
  // Sorted oldest first, laid out from the bottom: the newest row is at the top.
  EXPECT_EQ(own[0].FileName, "Mine.sav");
  EXPECT_EQ(own[2].FileName, "Later.sav");
  EXPECT_LT(own[2].Button->Y, own[1].Button->Y);
  EXPECT_LT(own[1].Button->Y, own[0].Button->Y);
  for (const TSavedGameEntry& auto_ : SaveLoad_AutoList) EXPECT_FALSE(auto_.Button->Visible);
  EXPECT_EQ(own[Row(own, "Broken.sav")].UnitCount, -1);

  // The damaged save is chosen but not loaded.
  Press(own, "Broken.sav");
  SaveLoad_Confirm();
  EXPECT_TRUE(SaveLoad_PendingLoad.empty());
  EXPECT_TRUE(Requests().empty());

  Press(own, "Mine.sav");
  EXPECT_EQ(SaveLoad_Selected, Row(own, "Mine.sav"));
  SaveLoad_Confirm();
  EXPECT_EQ(SaveLoad_PendingLoad, "Mine.sav");
  EXPECT_EQ(SavesSinceStart, 1);
  const std::vector<TRequest> requests = Requests();
  EXPECT_NE(std::find(requests.begin(), requests.end(), TRequest{"SaveLoad_Window", GUI_WND_HIDE}),
            requests.end());
  EXPECT_NE(std::find(requests.begin(), requests.end(), TRequest{"ScenarioLoading_Window", GUI_WND_SHOW}),
            requests.end());
  // What the main menu's Continue takes: the automatic save is the newest.
  EXPECT_EQ(SaveLoad_FindLatest(), UserFolder + "tester 001 (autosave).sav");
}

TEST_F(SaveLoadScreen, TheTabsShowOneListEach) {
  // The main menu's Load button: the own saves over the veiled menu.
  SaveLoad_SetMenuMode(1);
  EXPECT_EQ(SaveLoad_Mode, 1);
  EXPECT_EQ(Screen->GetVariable("MainMenu.mode"), 1);
  Show(2);
  for (const TSavedGameEntry& own : SaveLoad_ManualList) EXPECT_FALSE(own.Button->Visible) << own.FileName;
  ASSERT_EQ(SaveLoad_AutoList.size(), 1u);
  EXPECT_TRUE(SaveLoad_AutoList[0].Button->Visible);
  Press(SaveLoad_AutoList, "tester 001 (autosave).sav");
  SaveLoad_Confirm();
  EXPECT_EQ(SaveLoad_PendingLoad, "tester 001 (autosave).sav");
  SaveLoad_StartLoadPath(UserFolder + "Mine.sav");
  EXPECT_EQ(SaveLoad_PendingLoad, "Mine.sav");
}

TEST_F(SaveLoadScreen, TheSaveModesPlaceholderIsNamedOnItsRowAndGoesOnCancel) {
  World.Save(World.Path("User\\New Save game.sav"));
  SaveLoad_AddFile("New Save game.sav");
  SaveLoad_OpenForSave();
  SaveLoad_WaitWriter();
  const std::string placeholder = SaveLoad_PlaceholderFile();
  EXPECT_EQ(placeholder, "New Save.sav");
  EXPECT_TRUE(std::filesystem::exists(World.Root / "User" / placeholder));
  SaveLoad_WindowProc(GUI_WND_SHOW, Screen);
  Press(SaveLoad_ManualList, placeholder);
  const auto* edit = dynamic_cast<TGUI_Edit*>(Screen->FindObject("e_Name"));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->Visible);
  EXPECT_EQ(edit->Text.rfind(u"tester (", 0), 0u);
  // The row's choice gives the field the keyboard (it lies under the row, which takes the clicks);
  // a press elsewhere, as on Save, ends the typing and keeps the text.
  EXPECT_TRUE(edit->Focused());
  GUI_TypedText = u"!";
  GUI_OnTextTyped();
  ASSERT_TRUE(GUI_OnPress);
  GUI_OnPress();
  EXPECT_FALSE(edit->Focused());
  EXPECT_EQ(edit->Text.back(), u'!');
  SaveLoad_Cancel();
  EXPECT_FALSE(std::filesystem::exists(World.Root / "User" / placeholder));
  EXPECT_TRUE(std::filesystem::exists(World.Root / "User" / "New Save game.sav"));
  EXPECT_EQ(SavesSinceStart, 0);

  // Confirmed with a typed name: saved under it, counted once.
  SaveLoad_OpenForSave();
  Press(SaveLoad_ManualList, SaveLoad_PlaceholderFile());
  const_cast<TGUI_Edit*>(edit)->Text = u"My: save";
  SaveLoad_Confirm();
  // The screen is closed when the writer ends: the frame after it takes the result.
  while (SaveGame_State.load() != 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Frame_AfterGui();
  EXPECT_EQ(SaveGame_State.load(), 0);
  EXPECT_TRUE(std::filesystem::exists(World.Root / "User" / "My- save.sav"));
  EXPECT_FALSE(std::filesystem::exists(World.Root / "User" / "New Save.sav"));
  EXPECT_EQ(SavesSinceStart, 1);
}

TEST_F(SaveLoadScreen, FramesOfBothTabsAndTheSaveMode) {
  Show(1);
  Press(SaveLoad_ManualList, "Later.sav");
  WriteFrame("saveload-own");
  Show(2);
  WriteFrame("saveload-auto");
  SaveLoad_WindowProc(GUI_WND_HIDE, Screen);
  SaveLoad_OpenForSave();
  SaveLoad_WindowProc(GUI_WND_SHOW, Screen);
  WriteFrame("saveload-save");
  SaveLoad_Cancel();
}

// While a name is typed on the placeholder row the field is drawn over the row, and the row's
// caption, which lies where the field does, is not drawn.
TEST_F(SaveLoadScreen, TheTypedNameShowsOnThePlaceholderRowInPlaceOfItsCaption) {
  SaveLoad_OpenForSave();
  SaveLoad_WaitWriter();
  SaveLoad_WindowProc(GUI_WND_SHOW, Screen);
  const int32_t index = Row(SaveLoad_ManualList, SaveLoad_PlaceholderFile());
  Press(SaveLoad_ManualList, SaveLoad_PlaceholderFile());
  auto* edit = dynamic_cast<TGUI_Edit*>(Screen->FindObject("e_Name"));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->Visible);
  TSavedGameEntry& row = SaveLoad_ManualList[size_t(index)];
  const int32_t left = row.Button->X + 30, top = row.Button->Y + 6;
  const int32_t right = row.Button->X + 802 - 30, bottom = row.Button->Y + 40;
  edit->CaretOn = 0;
  edit->Text.clear();
  Now += 2000;  // the row's selected look fully faded in
  Pixels(-1, left, top, right, bottom);
  const std::vector<uint8_t> empty = Pixels(-1, left, top, right, bottom);
  edit->Text = u"Typed name";
  EXPECT_NE(Pixels(-1, left, top, right, bottom), empty) << "the typed name is not seen";
  WriteFrame("saveload-naming");
  // The empty field shows the bare row: as if the row had no caption.
  edit->Text.clear();
  const int32_t caption = std::exchange(row.Sprites[0], -1);
  EXPECT_EQ(Pixels(-1, left, top, right, bottom), empty) << "the caption is drawn under the field";
  row.Sprites[0] = caption;
  SaveLoad_Cancel();
}

// Opened from the main menu the screen covers the menu everywhere, also beside its panel where
// the menu's button column lies.
TEST_F(SaveLoadScreen, OverTheMainMenuNothingOfTheMenuShowsBesideThePanel) {
  SaveLoad_SetMenuMode(1);
  SaveLoad_WindowProc(GUI_WND_SHOW, Screen);
  const int32_t light = ScreenOf("under_light.tga", 0xFFFFFF), dark = ScreenOf("under_dark.tga", 0x000000);
  const int32_t panelLeft = Screen->GetVariable("s_Panel.X");
  ASSERT_GT(panelLeft, 0);
  EXPECT_EQ(Pixels(light, 0, 0, panelLeft, ScreenHeight), Pixels(dark, 0, 0, panelLeft, ScreenHeight));
  WriteFrame("saveload-over-menu");
  // Over the map the map's own backdrop is seen around the panel.
  SaveLoad_WindowProc(GUI_WND_HIDE, Screen);
  SaveLoad_SetMenuMode(0);
  SaveLoad_OpenForSave();
  SaveLoad_WaitWriter();
  EXPECT_NE(Pixels(light, 0, 0, panelLeft, ScreenHeight), Pixels(dark, 0, 0, panelLeft, ScreenHeight));
  SaveLoad_Cancel();
}

TEST_F(SaveLoadScreen, TenRowsScrollSoThatTheOldestComesIntoTheRegion) {
  for (int i = 0; i < 7; ++i) SaveLoad_CreateSave(SaveLoad_QuickSaveName(), true, -1);
  SaveLoad_WaitWriter();
  Show(1);
  const TSavedGameArr& own = SaveLoad_ManualList;
  ASSERT_EQ(own.size(), 10u);
  const int32_t top = Screen->GetVariable("rgn_Saves.Y") + 16;
  const int32_t bottom = Screen->GetVariable("rgn_Saves.Y") + Screen->GetVariable("rgn_Saves.Height") - 16;
  EXPECT_EQ(own[9].Button->Y, top);  // the newest
  EXPECT_FALSE(own[0].Button->Input);
  for (int i = 0; i < 20; ++i) SaveLoad_Scroll(1);
  EXPECT_EQ(own[0].Button->Y + 86, bottom);  // the oldest, wholly inside at the end
  EXPECT_TRUE(own[0].Button->Input);
  EXPECT_FALSE(own[9].Button->Visible);
  for (int i = 0; i < 20; ++i) SaveLoad_Scroll(-1);
  EXPECT_EQ(own[9].Button->Y, top);
}

// The restart copy goes when the game is left without a save: the save screen's placeholder, or a
// save that could not be written, is none.
TEST_F(SaveLoadScreen, TheRestartCopyStaysOnlyAfterASaveWasWritten) {
  GameSaveKey = "key";
  const std::filesystem::path copy = World.Root / "User" / "key.startscenario";
  std::ofstream(copy) << "scenario";
  SaveLoad_OpenForSave();
  SaveLoad_Cancel();
  SaveLoad_Place.Folder = World.Path("User\\Mine.sav\\");  // no folder: the write fails
  SaveLoad_CreateSave(u"Lost", true, -1);
  SaveLoad_WaitWriter();
  SaveLoad_Place.Folder = UserFolder;
  StartScenario_DeleteFile();
  EXPECT_FALSE(std::filesystem::exists(copy));

  std::ofstream(copy) << "scenario";
  SaveLoad_CreateSave(SaveLoad_QuickSaveName(), true, -1);
  SaveLoad_WaitWriter();
  StartScenario_DeleteFile();
  EXPECT_TRUE(std::filesystem::exists(copy));
  EXPECT_TRUE(std::filesystem::exists(World.Root / "User" / "tester 001 (quicksave).sav"));
  GameSaveKey.clear();
}

}  // namespace

// The options screen built from the program folder's "Options.ini", driven through the GUI's frame
// step with the pointer and the keys: the controls show the options file, each control changes its
// option and, on apply, the file; cancel reads the file back; the volumes reach the sound groups at
// once; a hostile file opens as defaults. A frame of each page goes to build/test-frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/OptionsScreen.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/SoundTables.h"
#include "platform/Audio/Audio.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/Tv6_Sound/SoundFixtures.h"
#include "tests/game_widgets/HintTestSupport.h"

namespace {

// Binary mode keeps the \r\n pairs as they are stored, so a before-and-after comparison is byte
// for byte. A file that cannot be opened gives an empty string and no failure of its own.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixture gives the screen a private options file in user_, loopback sound and a clock the
// test steps by hand. A test calls Open, drives the window with Click, SetBar and Key, and then
// compares three views of the options: OptionState as the controls have it now, OptionStateCopy as
// of the last load or apply, and FileState() as the disk has it.
class OptionsScreenTest : public HintFixture {
 protected:
  void SetUp() override {
    HintFixture::SetUp();
    Start(1500, 1050, true);
    Processor->Windowed = 0;  // the pointer is the test's
    // Time stands still between frames: the clock hands back Now, which Frame() moves on by 25
    // before each step.
    Processor->Clock = [](bool) { return static_cast<int32_t>(Now); };
    GameData_Init(GameData(), NativeToEnginePath(TV_PROGRAM_DIR));
    // The suffix acts when a text is looked up, not when the file is loaded: the failed-save test
    // switches it to "_Rus" and expects Russian words from this same TextsIni.
    LanguageSuffix = "_Eng";
    TextsIni = std::make_unique<TIniFile>();
    const std::string texts = ReadFile(std::string(TV_PROGRAM_DIR) + "/Config/Texts.Ini");
    // A fatal failure in SetUp skips the test body, but TearDown still runs, so it has to cope
    // with a half-built fixture.
    ASSERT_TRUE(TextsIni->LoadFromBuffer(texts.data(), texts.size()));
    TextsIni->SelectSection("Texts");
    // Chosen before Sound_Init and taken back after Sound_Done, so the switch holds for the whole
    // life of the sound system.
    Audio_SetLoopback(true);
    ASSERT_TRUE(Sound_Init(2, 44100, 16, true));
    MusicEnabled = true;
    // One sound in group 1 and one in group 3. Neither is played; the tests read each group's
    // volume through its slot, so they must be loaded after Sound_Init.
    MusicSlot = Tone(1);
    EffectsSlot = Tone(3);
    // The player's file starts as the program folder's seed.
    std::filesystem::copy_file(std::string(TV_PROGRAM_DIR) + "/Options_Game.ini", OptionsPath());
    Engine_ClearErrorText();
  }

  void TearDown() override {
    // The key states are global, so a key a test left down would still be down in the next test.
    for (TGUI_KeyState& key : GUI_Keys) key = {};
    // Cleared before Options_Free, so that the processor does not go on pointing at a window that
    // may be released there.
    Processor->TopWindow = nullptr;
    Options_Free();
    // These are slot numbers of the sound system that is about to close; kept, they would mean
    // nothing to the next test.
    InterfaceSounds.fill(0);
    MusicEnabled = false;
    Sound_Done();
    Audio_SetLoopback(false);
    // The global points at the options_ member, which dies with the fixture.
    OptionsIni = nullptr;
    TextsIni.reset();
    OptionSwitches = {};
    DifficultyLevel = 2;
    HintFixture::TearDown();
  }

  std::string OptionsPath() const { return user_.File("Options_Game.ini"); }

  // Opens the options file as the start-up does, builds the window and shows it.
  void Open(const std::string& fileText = "") {
    // Empty text means the seed file copied by SetUp stays. The temporary stream closes at the end
    // of the statement, so the text is on disk before Load reads it.
    if (!fileText.empty()) std::ofstream(OptionsPath(), std::ios::binary) << fileText;
    ASSERT_TRUE(options_.Load(NativeToEnginePath(OptionsPath())));
    // Must be set before Options_CreateWindow, since the tests expect the new controls to show
    // this file's values.
    OptionsIni = &options_;
    Options_CreateWindow();
    ASSERT_NE(Options_Window, nullptr);
    Show();
  }

  // As the state pass shows a window another screen asked for (a request made outside a frame
  // step is dropped), then one frame.
  void Show() {
    if (!Options_Window->IsOpen) Options_Window->Open();
    // Sent even if the window was already open, so each Show() runs the window's show handling
    // again.
    Options_Window->WindowProc(GUI_WND_SHOW, Options_Window);
    Options_Window->State = GUI_WND_ACTIVE;
    Frame();
  }

  static int32_t Tone(int32_t group) {
    const auto wav = sound_fixtures::MakeWav(
        sound_fixtures::Tone(1, 22050, 0.2, 440, [](double) { return 0.3; }), 1, 22050);
    int32_t slot = 0;
    Sound_LoadWAVFromMemory("tone.wav", wav.data(), wav.size(), slot, group, false);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. A
    // slot still at 0 means the load failed.
    EXPECT_NE(slot, 0);
    return slot;
  }

  void Frame() {
    // The clock moves first, so the step that follows already sees the later time.
    Now += 25;
    GUI_Frame();
  }

  template <class T = TGUI_Object>
  T* Widget(const std::string& name) {
    // A missing name and a widget of another type both end as null here. The failure is recorded
    // but null is still returned, so a caller must check it before using the pointer in any other
    // way.
    auto* widget = dynamic_cast<T*>(Options_Window->FindObject(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Pointer over the point, the left button pressed for a frame, then let go.
  void ClickAt(int32_t x, int32_t y) {
    GUI_MouseX = x, GUI_MouseY = y;
    Frame();
    // Press and release take a frame each, so the GUI step sees both states; set within one frame,
    // the second would overwrite the first. The frame before them lets the widget under the
    // pointer notice it.
    GUI_Keys[GUI_KEY_LEFT] = {1, 0, 0};
    Frame();
    GUI_Keys[GUI_KEY_LEFT] = {0, 1, 0};
    Frame();
  }
  void Click(const std::string& name) {
    TGUI_Object* widget = Widget(name);
    ASSERT_NE(widget, nullptr);
    // ASSERT leaves only this helper; the test body carries on after a click that was refused
    // here.
    ASSERT_TRUE(widget->Visible) << name << " is not on the page shown";
    ClickAt(widget->X + widget->Width / 2, widget->Y + widget->Height / 2);
  }
  // Same two-frame press as ClickAt. In these tests VK_SPACE applies and closes like b_Yes, and
  // VK_ESCAPE cancels.
  void Key(int32_t key) {
    GUI_Keys[key] = {1, 0, 0};
    Frame();
    GUI_Keys[key] = {0, 1, 0};
    Frame();
  }
  // Drags a bar's slider to the position (0..1) of its track.
  void SetBar(const std::string& name, float position) {
    auto* bar = Widget<TGUI_ScrollBar>(name);
    ASSERT_NE(bar, nullptr);
    // The slider's travel is the width less both arrows and the slider itself. With a width of
    // 300, arrows of 20 and a slider of 30 it is 230; position 0.25 gives 57 after the cut to
    // whole pixels, so the click lands at X + 20 + 15 + 57 = X + 92, where the slider's middle
    // should be.
    const int32_t track = bar->Width - 2 * bar->ArrowSize - bar->SliderWidth;
    ClickAt(bar->X + bar->ArrowSize + bar->SliderWidth / 2 + static_cast<int32_t>(position * track),
            bar->Y + bar->Height / 2);
  }

  // The chosen button of a group is disabled and drawn with its pressed picture; both are
  // required. Null counts as not pressed, but Widget() has already recorded that failure.
  static bool ShownPressed(const TGUI_Button* button) {
    return button != nullptr && button->Disabled && button->Current == button->Pressed;
  }

  // The file on disk, read afresh.
  TOptionState FileState() {
    // A separate TIniFile and a local state, so that reading the disk changes neither options_ nor
    // OptionState, which the result is compared with.
    TIniFile ini;
    EXPECT_TRUE(ini.Load(NativeToEnginePath(OptionsPath())));
    TOptionState state;
    Options_Read(ini, state);
    return state;
  }

  int32_t MusicMaster() const { return Sound_GetSlot(MusicSlot)->groupMaster; }
  int32_t EffectsMaster() const { return Sound_GetSlot(EffectsSlot)->groupMaster; }

  // The back buffer after the window's active frame, written to build/test-frames/<name>.png.
  void WriteFrame(const std::string& name) {
    WriteLitFrame(std::string(TV_BUILD_DIR) + "/test-frames", name);
  }

  TIniFile options_;
  TTestFolder user_{"tv_options_user"};
  int32_t MusicSlot = 0, EffectsSlot = 0;
};

TEST_F(OptionsScreenTest, TheControlsShowTheFile) {
  Open(
      "[Main]\r\nGlobal_Language=eng\r\nGame_HeroPath=Yes\r\nMusic_MusicCache=true\r\nRender_ATOC=Y\r\n"
      "UseTutorial=1\r\nGame_DifficultyLevel=7\r\nMusic_MusicVolume=250\r\nMusic_VolumeEffects=800\r\n"
      "Render_ShadowsResolution=3\r\nRender_TextureQuality=100\r\n");
  EXPECT_EQ(Engine_ErrorText(), "");
  for (size_t i = 0; i < OptionRows.size(); ++i) {
    const TOptionRow& row = OptionRows[i];
    auto* label = Widget<TGUI_Label>("c_" + std::string(row.Name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), Text_Get(*TextsIni, row.Name)) << row.Name;
    EXPECT_FALSE(label->GetText().empty()) << row.Name;
    if (row.Kind != okSwitch) continue;
    auto* box = Widget<TGUI_CheckBox>("cb_" + std::string(row.Name));
    ASSERT_NE(box, nullptr);
    // The row number is also the index into Switches and the op constant. Yes, true and Y count as
    // on; each other switch row is expected off, though the file also has UseTutorial=1.
    const bool on = i == opHeroPath || i == opMusicCache || i == opATOC;
    EXPECT_EQ(box->IsChecked != 0, on) << row.Name;
    EXPECT_EQ(OptionState.Switches[i], on) << row.Name;
  }
  // A difficulty of 7 is 2, shadows 3 are 4096, textures 100 are 1024.
  EXPECT_EQ(DifficultyLevel, 2);
  // Exactly one of the four may look pressed, so the loop checks the three others as well.
  for (int32_t n = 1; n <= 4; ++n)
    EXPECT_EQ(ShownPressed(Widget<TGUI_Button>("b_DL" + std::to_string(n))), n == 2) << n;
  ASSERT_NE(Options_LevelText, nullptr);
  ASSERT_GT(Options_LevelText->Count, 0);
  // Only the first ten characters are compared, since Texts[0] need not hold the whole
  // description.
  EXPECT_EQ(Options_LevelText->Texts[0].substr(0, 10), Text_Get(*TextsIni, "Level2").substr(0, 10));
  EXPECT_TRUE(Options_LevelText->Visible);
  // The buttons stand for sizes: b_SQ3 is shadows 4096 and b_TQ1 is textures 1024.
  EXPECT_TRUE(ShownPressed(Widget<TGUI_Button>("b_SQ3")));
  EXPECT_FALSE(ShownPressed(Widget<TGUI_Button>("b_SQ1")) || ShownPressed(Widget<TGUI_Button>("b_SQ2")));
  EXPECT_TRUE(ShownPressed(Widget<TGUI_Button>("b_TQ1")));
  EXPECT_TRUE(ShownPressed(Widget<TGUI_Button>("b_IS3")));
  EXPECT_TRUE(ShownPressed(Widget<TGUI_Button>("b_Page1")));
  // Volumes run from 0 to 1000 in the file and the sound groups, and from 0 to 1 on the bar: 250
  // is 0.25.
  EXPECT_FLOAT_EQ(Widget<TGUI_ScrollBar>("sb_BarMusic")->Position, 0.25f);
  EXPECT_FLOAT_EQ(Widget<TGUI_ScrollBar>("sb_BarEffects")->Position, 0.8f);
  EXPECT_EQ(MusicMaster(), 250);
  EXPECT_EQ(EffectsMaster(), 800);
  EXPECT_EQ(OptionStateCopy, OptionState);
  EXPECT_EQ(OptionSwitches, (TOptionSwitches{false, false, false, false, false}));
  // The shadow size written back is the size itself.
  Click("b_Yes");
  EXPECT_NE(ReadFile(OptionsPath()).find("Render_ShadowsResolution=4096"), std::string::npos);
  EXPECT_EQ(FileState().ShadowsResolution, 4096);
}

TEST_F(OptionsScreenTest, EachCheckBoxChangesItsOptionAndTheFile) {
  Open();
  // Taken once for all rounds. Each round flips one box, applies, checks file and memory, and
  // flips it back, so a box left changed would also spoil the expected state of the rounds after
  // it.
  const TOptionState seed = OptionState;
  for (size_t i = 0; i < OptionRows.size(); ++i) {
    if (OptionRows[i].Kind != okSwitch) continue;
    const std::string name(OptionRows[i].Name);
    SCOPED_TRACE(name);
    Show();
    // The box's page.
    for (int32_t page = 1; page <= 3 && !Widget("cb_" + name)->Visible; ++page)
      Click("b_Page" + std::to_string(page));
    Click("cb_" + name);
    Click("b_Yes");
    EXPECT_EQ(Options_Window->State, GUI_WND_CLOSED);
    TOptionState expected = seed;
    expected.Switches[i] = !seed.Switches[i];
    EXPECT_EQ(FileState(), expected);
    EXPECT_EQ(OptionState, expected);
    EXPECT_EQ(OptionStateCopy, expected);
    // Put back through the window once more.
    Show();
    // No page is chosen this time: Click insists that the box is visible, so the reopened window
    // must have kept its page.
    Click("cb_" + name);
    Key(VK_SPACE);
    EXPECT_EQ(FileState(), seed);
  }
  EXPECT_EQ(Engine_ErrorText(), "");
}

// A file that cannot be written is told to the player; the choices still hold for this run.
TEST_F(OptionsScreenTest, AFailedSaveIsToldToThePlayer) {
  Open();
  const std::string before = ReadFile(OptionsPath());
  // Its temporary file cannot be made, as on a full disk.
  std::filesystem::create_directories(OptionsPath() + ".saving");
  const TOptionState seed = OptionState;
  const auto row =
      std::find_if(OptionRows.begin(), OptionRows.end(), [](const auto& r) { return r.Kind == okSwitch; });
  ASSERT_NE(row, OptionRows.end());
  const std::string box = "cb_" + std::string(row->Name);
  for (int32_t page = 1; page <= 3 && !Widget(box)->Visible; ++page) Click("b_Page" + std::to_string(page));
  Click(box);
  Click("b_Yes");
  EXPECT_EQ(Options_Window->State, GUI_WND_CLOSED);
  // The choice stays in memory although the file, compared next, has not changed by a byte.
  EXPECT_NE(OptionState, seed);
  EXPECT_EQ(ReadFile(OptionsPath()), before);
  EXPECT_TRUE(NoticeShows(Text_Get(*TextsIni, "OptionsSaveFailed") + u" Options_Game.ini"));
  // Should Text_Get hand back the key for a text it lacks, the check above would pass just the
  // same; this one would not.
  EXPECT_FALSE(NoticeShows(u"OptionsSaveFailed")) << "the text is missing from Texts.ini";
  Show();
  WriteFrame("front-options-not-saved-eng");
  // The notice in Russian, over the window opened again.
  LanguageSuffix = "_Rus";
  Hints_CreateTable();
  Show();
  // Turns the box back. The ".saving" folder is still in the way, so this apply has to fail and be
  // told as well.
  Click(box);
  Click("b_Yes");
  EXPECT_TRUE(NoticeShows(Text_Get(*TextsIni, "OptionsSaveFailed") + u" Options_Game.ini"));
  EXPECT_TRUE(NoticeShows(u"настройки"));
  Show();
  WriteFrame("front-options-not-saved-rus");
  LanguageSuffix = "_Eng";
  std::filesystem::remove(OptionsPath() + ".saving");
  Engine_ClearErrorText();
}

TEST_F(OptionsScreenTest, TheChoiceButtonsAndBarsChangeTheirOptionsAndTheFile) {
  Open();
  Click("b_DL4");
  EXPECT_EQ(DifficultyLevel, 4);
  EXPECT_TRUE(ShownPressed(Widget<TGUI_Button>("b_DL4")));
  EXPECT_FALSE(ShownPressed(Widget<TGUI_Button>("b_DL2")));
  EXPECT_EQ(Options_LevelText->Texts[0].substr(0, 10), Text_Get(*TextsIni, "Level4").substr(0, 10));
  Click("b_IS1");
  // This group does not follow the click: b_IS3 stays the pressed one after b_IS1 is clicked.
  EXPECT_TRUE(ShownPressed(Widget<TGUI_Button>("b_IS3")));
  EXPECT_FALSE(ShownPressed(Widget<TGUI_Button>("b_IS1")));
  Click("b_Page3");
  EXPECT_FALSE(Options_LevelText->Visible) << "the description belongs to the first page";
  // b_SQ2 is shadows 2048 and b_TQ3 is textures 4096, as the file is expected to say after apply.
  Click("b_SQ2");
  Click("b_TQ3");
  Click("b_Page2");
  SetBar("sb_BarMusic", 0.25f);
  SetBar("sb_BarEffects", 1.0f);
  // The volumes are heard at once.
  const int32_t music = OptionState.MusicVolume;
  EXPECT_NEAR(music, 250, 10);
  EXPECT_EQ(OptionState.EffectsVolume, 1000);
  EXPECT_EQ(MusicMaster(), music);
  EXPECT_EQ(EffectsMaster(), 1000);
  EXPECT_NE(FileState().MusicVolume, music) << "nothing is written before apply";
  Click("b_Yes");
  TOptionState expected = OptionStateCopy;
  const TOptionState file = FileState();
  EXPECT_EQ(file.Difficulty, 4);
  EXPECT_EQ(file.ShadowsResolution, 2048);
  EXPECT_EQ(file.TextureQuality, 4096);
  EXPECT_EQ(file.MusicVolume, music);
  EXPECT_EQ(file.EffectsVolume, 1000);
  EXPECT_EQ(file, expected);
  // A bar's position is written as the nearest whole thousandth.
  Show();
  Click("b_Page2");
  // Set directly, since a click could not hit this value. 0.7505 is 750.5 thousandths and is
  // written as 751; cutting off the fraction would give 750.
  Widget<TGUI_ScrollBar>("sb_BarMusic")->SetPosition(0.7505f);
  Key(VK_SPACE);
  EXPECT_EQ(FileState().MusicVolume, 751);
  EXPECT_EQ(MusicMaster(), 751);
  EXPECT_EQ(Engine_ErrorText(), "");
}

TEST_F(OptionsScreenTest, CancelDropsEveryChangeSinceTheLastApply) {
  Open();
  const TOptionState seed = OptionState;
  const std::string before = ReadFile(OptionsPath());
  Click("b_DL1");
  Click("cb_AutoSave");
  Click("b_Page2");
  SetBar("sb_BarMusic", 0.1f);
  SetBar("sb_BarEffects", 0.2f);
  // Shows that the volume really moved before the cancel; otherwise finding the seed's volume
  // afterwards would prove nothing.
  EXPECT_NE(MusicMaster(), seed.MusicVolume);
  Key(VK_ESCAPE);
  EXPECT_EQ(Options_Window->State, GUI_WND_CLOSED);
  EXPECT_EQ(ReadFile(OptionsPath()), before);
  EXPECT_EQ(OptionState, seed);
  EXPECT_EQ(DifficultyLevel, seed.Difficulty);
  EXPECT_TRUE(ShownPressed(Widget<TGUI_Button>("b_DL2")));
  EXPECT_FALSE(ShownPressed(Widget<TGUI_Button>("b_DL1")));
  EXPECT_EQ(Widget<TGUI_CheckBox>("cb_AutoSave")->IsChecked != 0, seed.Switches[opAutoSave]);
  EXPECT_FLOAT_EQ(Widget<TGUI_ScrollBar>("sb_BarMusic")->Position, seed.MusicVolume / 1000.0f);
  EXPECT_EQ(MusicMaster(), seed.MusicVolume);
  EXPECT_EQ(EffectsMaster(), seed.EffectsVolume);
}

TEST_F(OptionsScreenTest, TheRunningCampaignTakesTheDifficultyAtOnceAndCancelPutsItBack) {
  TGameContext& context = GameSession().Context;
  // Differs from the file's 2 on purpose. After the cancel the campaign must be back at its own 3
  // while DifficultyLevel is back at 2, so the one cannot have been restored from the other.
  context.Campaign_Difficulty = 3;
  Open("[Main]\r\nGame_DifficultyLevel=2\r\nCascadeBattle=No\r\n");
  Click("b_DL4");
  EXPECT_EQ(context.Campaign_Difficulty, 4);
  Click("b_DL1");
  EXPECT_EQ(context.Campaign_Difficulty, 1);
  Key(VK_ESCAPE);
  EXPECT_EQ(context.Campaign_Difficulty, 3);
  EXPECT_EQ(DifficultyLevel, 2);
  // Apply keeps it, and the cascade switch reaches the campaign's context.
  Show();
  Click("cb_CascadeBattle");
  Click("b_DL4");
  Click("b_Yes");
  EXPECT_EQ(context.Campaign_Difficulty, 4);
  EXPECT_TRUE(context.CascadeBattle);
  EXPECT_TRUE(OptionSwitches.CascadeBattle);
}

// The loader may have made the window from its list of screens: the screen takes that one over, so
// that the other screens find it by name.
TEST_F(OptionsScreenTest, TheLoadersWindowIsTakenOver) {
  // Made before Open, so that Options_CreateWindow finds a window of this name already there.
  TGUI_GraphicWindow* made = Screen_LoadWindow("Options");
  Open("[Main]\r\nMusic_MusicVolume=300\r\n");
  EXPECT_EQ(Options_Window, made);
  EXPECT_EQ(Screen_FindWindow("Options"), made);
  EXPECT_EQ(OptionState.MusicVolume, 300);
  Options_Apply();
  EXPECT_EQ(FileState(), OptionStateCopy);
  // Built again over the same window: one description list in it.
  Options_CreateWindow();
  EXPECT_EQ(Options_Window, made);
  EXPECT_EQ(std::count(made->Objects.begin(), made->Objects.end(), Options_LevelText), 1);
  // Kept only as an address to search for; Options_Free may release the list, so the pointer must
  // not be followed afterwards.
  const TGUI_Object* list = Options_LevelText;
  Options_Free();
  EXPECT_EQ(std::count(made->Objects.begin(), made->Objects.end(), list), 0);
  Loading_Free();
}

TEST_F(OptionsScreenTest, AHostileFileOpensAsDefaults) {
  std::string garbage = "[Main]\r\n";
  // 7919 leaves 239 when divided by 256, an odd number, so the bytes run 0, 239, 222 and so on
  // through all 256 values before repeating. Zeros and line ends are among them, and the bytes are
  // the same on each run.
  for (int32_t i = 0; i < 4000; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
  // The leading line end closes the garbage line, so these two keys stand on lines of their own.
  // Both numbers are too large for 32 bits, and the checks ask only for a result within range.
  garbage += "\r\nGame_DifficultyLevel=99999999999999999\r\nMusic_MusicVolume=-77777777777\r\n";
  Open(garbage);
  EXPECT_TRUE(OptionState.Difficulty >= 1 && OptionState.Difficulty <= 4);
  EXPECT_TRUE(OptionState.MusicVolume >= 0 && OptionState.MusicVolume <= 1000);
  EXPECT_GE(Widget<TGUI_ScrollBar>("sb_BarMusic")->Position, 0.0f);
  EXPECT_LE(Widget<TGUI_ScrollBar>("sb_BarMusic")->Position, 1.0f);
  Click("b_Yes");
  EXPECT_EQ(FileState(), OptionStateCopy);
}

TEST_F(OptionsScreenTest, TheWindowSoundsPlayOnlyWithInterfaceSoundsOn) {
  // Loaded before Open, because opening already shows the window and would play the first of them.
  InterfaceSounds[isWindowMAppear] = Tone(10);
  InterfaceSounds[isWindowMDisappear] = Tone(10);
  Open("[Main]\r\nMusic_InterfaceSound=No\r\n");
  EXPECT_FALSE(Sound_IsPlaying(InterfaceSounds[isWindowMAppear]));
  Key(VK_ESCAPE);
  EXPECT_FALSE(Sound_IsPlaying(InterfaceSounds[isWindowMDisappear]));
  std::ofstream(OptionsPath(), std::ios::binary) << "[Main]\r\nMusic_InterfaceSound=Yes\r\n";
  ASSERT_TRUE(options_.Load(NativeToEnginePath(OptionsPath())));
  // Brings the reloaded switch into the window that already exists. It has to come before Show(),
  // as the setting must be on by the time the window appears.
  Options_UpdateControls();
  Show();
  EXPECT_TRUE(Sound_IsPlaying(InterfaceSounds[isWindowMAppear]));
  Key(VK_SPACE);
  EXPECT_TRUE(Sound_IsPlaying(InterfaceSounds[isWindowMDisappear]));
}

TEST_F(OptionsScreenTest, AFrameOfEachPage) {
  Open();
  for (int32_t page = 1; page <= 3; ++page) {
    Click("b_Page" + std::to_string(page));
    // Moves the pointer off the page button just clicked, and the extra frame lets the button
    // settle before the picture is taken.
    GUI_MouseX = GUI_MouseY = 0;
    Frame();
    WriteFrame("options-0" + std::to_string(page) + "-page" + std::to_string(page));
  }
}

}  // namespace

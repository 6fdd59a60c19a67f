// The transfer screen between two scenarios (the start run on its thread under the bar, then the
// hand-over to the map) and the scenario-end credits (the file read into the list, the scroll on
// the screens' clock, the keys back to the menu), each over its layout, and a frame of each.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_Render/Sprite.h"
#include "game/Front/MainMenu.h"
#include "game/Front/Transfer.h"
#include "game/Shell/Console.h"
#include "game/Shell/Music.h"
#include "tests/game_front/FrontTestSupport.h"

namespace {

TEST(TransferBar, WidthFollowsTheProgress) {
  struct TCase {
    int64_t Made, Expected;
    int32_t Pixels;
  };
  // The width runs from 1 to 254 pixels: 5 of 10 gives 254 / 2 = 127. 1 of 1000 would give 0 and
  // is raised to 1, 30 of 10 is held at 254, and an expected total of 0 gives 1 without a
  // division.
  for (const TCase& c : {TCase{0, 0, 1}, TCase{5, 0, 1}, TCase{0, 10, 1}, TCase{1, 1000, 1},
                         TCase{5, 10, 127}, TCase{10, 10, 254}, TCase{30, 10, 254}, TCase{-3, 10, 1}}) {
    SCOPED_TRACE(std::to_string(c.Made) + " of " + std::to_string(c.Expected));
    EXPECT_EQ(Transfer_BarPixels(c.Made, c.Expected), c.Pixels);
  }
}

TEST(CreditsFile, RussianOnlyForLanguageZero) {
  EXPECT_EQ(Credits_FileName(0), "CreditsRus.txt");
  for (uint8_t language : {1, 2, 3, 4, 8, 9}) EXPECT_EQ(Credits_FileName(language), "CreditsEng.txt");
}

class TransferWindow : public FrontWindowFixture {
 protected:
  void SetUp() override {
    FrontWindowFixture::SetUp();
    // Sets the global language, which TearDown clears again; the English title and credits checked
    // below depend on it.
    Shell_SetLanguage("eng");
  }
  void TearDown() override {
    LanguageCode.clear(), LanguageCodeUpper.clear(), LanguageSuffix.clear();
    TextLanguage = FallbackLanguage = 0;
    Transfer_Free();
    // Drops the callbacks along with the rest: they capture locals of the test by reference and
    // must not be called once it has ended.
    Transfer = {};
    ScenarioEnd_Free();
    Particles_SetRender(nullptr);
    // The credits test points this at a window on its own stack, which no longer exists here.
    ScenarioEnd.MenuWindow = nullptr;
    FrontWindowFixture::TearDown();
  }
  // Reads the width from the sprite that is drawn, so the tests check what the frame did to the
  // bar and not just the formula.
  int32_t BarWidth(TGUI_GraphicWindow& window) {
    return int32_t(Render->Sprite_Get(window.FindSprite("s_Bar"))->Width);
  }
  std::string WriteCredits(const std::string& text) {
    const std::string path = user_.File("Credits.txt");
    // Binary mode keeps the line ends and odd bytes as given. The unnamed stream closes at the end
    // of this statement, so the file is complete before its path is handed out; each call
    // overwrites the last text.
    std::ofstream(path, std::ios::binary) << text;
    return NativeToEnginePath(path);
  }
  std::unique_ptr<TGUI_StringList> List() {
    auto list = std::make_unique<TGUI_StringList>(Render, Credits_Capacity);
    list->Width = 750;
    return list;
  }
};

TEST_F(TransferWindow, StartsTheScenarioOnItsThreadThenHandsOverToTheMap) {
  TGUI_GraphicWindow& window = LoadLayout("Transfer");
  Transfer_BuildWindow(window);
  TGUI_Window map(Render, "Map_Window");
  Transfer.NextWindow = &map;
  std::vector<std::pair<int32_t, int32_t>> music;
  Transfer.PlayMusic = [&](int32_t kind, int32_t delay) {
    music.emplace_back(kind, delay);
    return 0;
  };
  int32_t resumed = 0, saveReset = 0;
  Transfer.ResumeMap = [&] { ++resumed; };
  Transfer.ResetSaveMode = [&] { ++saveReset; };
  // Holds the start at 5 of 10 while the test looks at the screen. The test locks it before the
  // thread exists, and the callback then waits for it.
  std::mutex gate;
  gate.lock();
  int32_t starts = 0;
  Transfer.StartScenario = [&](TScenarioStartProgress& progress) {
    ++starts;
    // The total is set before the progress, so once the test sees Made at 5 the bar is already
    // measured against 10.
    progress.Expected = 10;
    progress.Made = 5;
    std::lock_guard<std::mutex> wait(gate);
  };
  ScenarioStartProgress.Made = 7;  // left from the last start
  window.WindowProc(GUI_WND_SHOW, &window);
  // The state is 0 after opening, 1 once a frame has launched the start, 3 when the start has
  // ended and 4 after the hand-over.
  EXPECT_EQ(ScenarioStartProgress.State, 0);
  EXPECT_EQ(ScenarioStartProgress.Made, 0);
  EXPECT_EQ(BarWidth(window), 1);
  EXPECT_EQ(saveReset, 1);
  EXPECT_EQ(dynamic_cast<TGUI_Label*>(window.FindObject("c_Title"))->GetText(), u"The Road Goes On");

  // Emptied so that the checks below see requests from the frames alone.
  Processor->Queue.clear();
  // The first active frame launches the start, not the opening, so the screen is already set up
  // when the work begins.
  window.WindowProc(GUI_WND_ACTIVE, &window);
  EXPECT_EQ(ScenarioStartProgress.State, 1);
  while (ScenarioStartProgress.Made != 5) std::this_thread::yield();
  // These frames come while the start is still running: they must update the bar without launching
  // it again, which the count of starts confirms later.
  for (int i = 0; i < 3; ++i) window.WindowProc(GUI_WND_ACTIVE, &window);
  EXPECT_EQ(BarWidth(window), 127);
  EXPECT_TRUE(Processor->Queue.empty()) << "handed over before the start ended";
  WriteFrame("front-transfer");

  // Unlocked by the thread that locked it, as a mutex requires. The callback then returns and the
  // start's state goes to 3.
  gate.unlock();
  while (ScenarioStartProgress.State != 3) std::this_thread::yield();
  // The thread only marks the end; this frame does the hand-over, so the requests are queued from
  // the thread that runs the window.
  window.WindowProc(GUI_WND_ACTIVE, &window);
  EXPECT_EQ(ScenarioStartProgress.State, 4);
  EXPECT_EQ(starts, 1);
  // Stops here on another size, because the next lines index the queue. The hide of this window
  // must come before the show of the map.
  ASSERT_EQ(Processor->Queue.size(), 2u);
  EXPECT_EQ(Processor->Queue[0].Window, &window);
  EXPECT_EQ(Processor->Queue[0].Code, GUI_WND_HIDE);
  EXPECT_EQ(Processor->Queue[1].Window, &map);
  EXPECT_EQ(Processor->Queue[1].Code, GUI_WND_SHOW);
  EXPECT_EQ(music, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(Engine_ErrorText().find("Transfer"), std::string::npos) << Engine_ErrorText();
}

TEST_F(TransferWindow, OpeningPutsTheSaveScreenInSaveMode) {
  std::vector<int32_t> modes;
  // Transfer.ResetSaveMode isn't set by this test, so the opening reaches the save screen through
  // this link.
  MainMenuLinks.SetSaveLoadMode = [&](int32_t mode) { modes.push_back(mode); };
  TGUI_GraphicWindow& window = LoadLayout("Transfer");
  Transfer_BuildWindow(window);
  window.WindowProc(GUI_WND_SHOW, &window);
  // The callback refers to the local list of modes and TearDown doesn't clear this link, so it is
  // dropped before the list goes away.
  MainMenuLinks.SetSaveLoadMode = nullptr;
  // The braces make a list with the single value 0, so exactly one call with mode 0 is expected.
  EXPECT_EQ(modes, std::vector<int32_t>{0});
  EXPECT_EQ(ScenarioStartProgress.State, 0);
}

TEST_F(TransferWindow, CreditsLinesTakeTheirMarkersFontsAndColours) {
  auto list = List();
  Credits_Fill(
      *list,
      WriteCredits("[Main]\r\n#Title\r\n$Heading\r\nPlain line\r\n---\r\nNot shown\r\n[Other]\r\nx\r\n"));
  // Three lines count: the section's name, the "---" and what follows it are left out.
  ASSERT_EQ(list->Count, Credits_LeadingLines + 3);
  const TGameFonts& fonts = SupportRender().Fonts;
  for (int32_t i = 0; i < Credits_LeadingLines; ++i) EXPECT_TRUE(list->Texts[i].empty());
  const int32_t first = Credits_LeadingLines;
  EXPECT_EQ(list->Lines[0].Font, fonts.Candara[font19]);
  // The marker picks the style and is removed from the text: "#" gives the large orange font, "$"
  // the small white one, and a line without a marker the middle size.
  EXPECT_EQ(list->Texts[first], u"Title");
  EXPECT_EQ(list->Lines[first].Font, fonts.Candara[font30]);
  EXPECT_EQ(list->Lines[first].Color, Credits_Orange);
  EXPECT_EQ(list->Texts[first + 1], u"Heading");
  EXPECT_EQ(list->Lines[first + 1].Font, fonts.Candara[font19]);
  EXPECT_EQ(list->Lines[first + 1].Color, Credits_White);
  EXPECT_EQ(list->Texts[first + 2], u"Plain line");
  EXPECT_EQ(list->Lines[first + 2].Font, fonts.Candara[font25]);
  EXPECT_FLOAT_EQ(list->Lines[first + 2].SpacingFactor, 1.3333f);

  // Without "---" every line of the section shows, and no line of the next.
  Credits_Fill(*list, WriteCredits("[Main]\nOne\nTwo\n[Other]\nThree\n"));
  // Two lines and not five, so a new fill replaces the old content. Plain "\n" ends work like the
  // "\r\n" used above.
  ASSERT_EQ(list->Count, Credits_LeadingLines + 2);
  EXPECT_EQ(list->Texts[Credits_LeadingLines + 1], u"Two");

  // The Russian credits of the program folder, the title first.
  Credits_Fill(*list, GameData().Folders.InterfaceFolder + Credits_FileName(0));
  ASSERT_GT(list->Count, Credits_LeadingLines + 20);
  EXPECT_EQ(list->Texts[Credits_LeadingLines], u"Торнвейл");
  EXPECT_EQ(list->Lines[Credits_LeadingLines].Color, Credits_Orange);
}

TEST_F(TransferWindow, HostileCreditsFilesNeverCrash) {
  auto list = List();
  // A missing file still leaves the blank leading lines in the list.
  Credits_Fill(*list, NativeToEnginePath(user_.File("none.txt")));
  EXPECT_EQ(list->Count, Credits_LeadingLines);

  std::string huge = "[Main]\n";
  for (int i = 0; i < 5000; ++i) huge += "Line " + std::to_string(i) + "\n";
  Credits_Fill(*list, WriteCredits(huge));
  // The list stops exactly at its capacity; the remaining lines are dropped.
  EXPECT_EQ(list->Count, Credits_Capacity);

  std::string binary = "[Main]\n";
  uint32_t seed = 7;
  for (int i = 0; i < 200000; ++i) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
    // arithmetic wraps, and the byte is taken from bits 16 to 23.
    seed = seed * 214013u + 2531011u;
    binary += char(seed >> 16);
  }
  Credits_Fill(*list, WriteCredits(binary));
  EXPECT_LE(list->Count, Credits_Capacity);
  EXPECT_GE(list->Count, Credits_LeadingLines);
  // Whatever the odd files reported is dropped here and not carried into the next test.
  Engine_ClearErrorText();
}

TEST_F(TransferWindow, CreditsScrollOnTheClockAndAKeyOrClickGoesBackToTheMenu) {
  // Set before the window is built, since the candle is already active right after the building;
  // TearDown takes the renderer away again.
  Particles_SetRender(Render);
  TGUI_GraphicWindow& window = LoadLayout("ScenarioEnd");
  ScenarioEnd_BuildWindow(window);
  TGUI_Window menu(Render, "MainMenu_Window");
  ScenarioEnd.MenuWindow = &menu;
  ASSERT_TRUE(ScenarioEnd.Credits);
  TGUI_StringList& list = *ScenarioEnd.Credits;
  // The credits are in the list before the window is shown, so the building reads the file.
  EXPECT_GT(list.Count, Credits_LeadingLines + 20);
  ASSERT_NE(TextLanguage, 0);
  EXPECT_EQ(list.Texts[Credits_LeadingLines], u"Thornvale");
  EXPECT_TRUE(ScenarioEnd.Candle.Active);
  EXPECT_EQ(list.Width, GuiWidth / 2);
  // Half the screen wide with a quarter to its left, so the list is centred.
  EXPECT_EQ(list.X, GuiWidth / 4);

  // The flag is global and its old value is put back at the end of the test.
  const bool music = MusicEnabled;
  MusicEnabled = true;
  ScenarioEnd.CreditsMusic = 3, ScenarioEnd.MenuMusic = 4;
  // The test sets the clock by hand, so the scroll and the music's times are exact and don't
  // depend on the machine's speed.
  Now = 5000;
  window.WindowProc(GUI_WND_SHOW, &window);
  // The credits music held far beyond the credits.
  EXPECT_EQ(CurrentMusicSlot, 3);
  EXPECT_EQ(NextMusicChange, 5000 + 10'000'000);
  // The text rises one pixel every 15 ms: 1514 / 15 leaves 100 whole pixels, and the last 14 ms
  // don't count yet.
  Now = 5000 + 15 * 100 + 14;
  window.WindowProc(GUI_WND_ACTIVE, &window);
  EXPECT_EQ(list.Scroll, 100);
  Now = 5000 + 15 * 760;
  window.WindowProc(GUI_WND_ACTIVE, &window);
  EXPECT_EQ(list.Scroll, 760);
  // A second of 25 ms frames lets the candle's flame build up.
  for (int i = 0; i < 40; ++i, Now += 25) window.WindowProc(GUI_WND_ACTIVE, &window);
  WriteFrame("front-credits");
  // Past the last line the text keeps rising.
  Now = 5000 + 15 * (list.TextHeight() - 10);
  window.WindowProc(GUI_WND_ACTIVE, &window);
  EXPECT_EQ(list.Scroll, list.TextHeight() - 10);

  // The open console takes the keys.
  Console_State = 2;
  // The key is put straight into the global key table for one frame, then cleared, so that the
  // loop below starts with no key down.
  GUI_Keys[kKeyEscape] = {0, 1, 0};
  Processor->Queue.clear();
  window.WindowProc(GUI_WND_ACTIVE, &window);
  GUI_Keys[kKeyEscape] = {};
  Console_State = 0;
  EXPECT_TRUE(Processor->Queue.empty());

  for (int32_t key : {kKeySpace, kKeyEscape, GUI_KEY_LEFT, GUI_KEY_RIGHT}) {
    SCOPED_TRACE(key);
    const auto requests = PressKey(key, [&] { window.WindowProc(GUI_WND_ACTIVE, &window); });
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Window, &window);
    EXPECT_EQ(requests[0].Code, GUI_WND_HIDE);
    EXPECT_EQ(requests[1].Window, &menu);
    EXPECT_EQ(requests[1].Code, GUI_WND_SHOW);
    EXPECT_EQ(CurrentMusicSlot, 4);
    EXPECT_EQ(NextMusicChange, int32_t(Now) + 10'000'000);
    // Puts the credits' slot back, so the next key has to switch the music itself and can't pass
    // on the result of this one.
    CurrentMusicSlot = 3;
  }
  MusicEnabled = music;
  // TearDown leaves the music's globals alone, so the test resets them itself.
  CurrentMusicSlot = 0, NextMusicChange = 0;
  ScenarioEnd.CreditsMusic = ScenarioEnd.MenuMusic = 0;
  EXPECT_EQ(Engine_ErrorText().find("ScenarioEnd"), std::string::npos) << Engine_ErrorText();
}

}  // namespace

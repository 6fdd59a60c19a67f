// The main menu and the tutorial reminder built from the program folder's description files:
// what each button asks of the window stack, Continue only with a save (and its hint without
// one), Escape quits, the reminder's road to the prologue or the scenario list; a frame of each
// into build/test-frames for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/MainMenu.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/Console.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ScreenText.h"
#include "platform/Video/GameWindow.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_widgets/HintTestSupport.h"

namespace {

// A request of the state queue: the window's name and the code.
using TRequest = std::pair<std::string, int32_t>;

// Tests drive the windows by calling widget handlers and window procedures directly, then read
// what was left behind: requests in Processor->Queue, quit messages in the window's message pump,
// and globals such as SavesSinceStart.
class MainMenuTest : public HintFixture {
 protected:
  // Order matters: the renderer must be running before the windows are created, and the folders,
  // language suffix, texts and options are in place before the menu and the reminder are built.
  void SetUp() override {
    HintFixture::SetUp();
    Start(1500, 1050, true);
    // The hint frames stay where the fixture made them; the windows come from the program folder.
    GameData_Init(GameData(), NativeToEnginePath(TV_PROGRAM_DIR));
    LanguageSuffix = "_Eng";
    // The trailing backslash is part of the value, because the tests append file names straight
    // onto UserFolder.
    UserFolder = NativeToEnginePath(user_.Path().string()) + "\\";
    // The game's own texts: the frames show what a player reads.
    std::ifstream file(std::string(TV_PROGRAM_DIR) + "/Config/Texts.Ini", std::ios::binary);
    const std::string texts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TextsIni = std::make_unique<TIniFile>();
    ASSERT_TRUE(TextsIni->LoadFromBuffer(texts.data(), texts.size()));
    // Seven bytes: the six of "[Main]" and the line break. The section exists but holds no keys,
    // so a test starts with neither TutorialCompleted nor UseTutorial set.
    options_.LoadFromBuffer("[Main]\n", 7);
    // The global only borrows the fixture's member, so TearDown has to null it before options_ is
    // destroyed.
    OptionsIni = &options_;
    // These are the windows the buttons name in their requests. SaveLoad is also looked up by name
    // in a test, to read the variable the menu set on it.
    for (const char* name :
         {"SelectScenario", "SelectHero", "SaveLoad", "Options", "ScenarioEnd", "ScenarioLoading"})
      Screen_LoadWindow(name);
    Menu = MainMenu_CreateWindow();
    Reminder = TutorReminder_CreateWindow();
    SavesSinceStart = 0;
    // Drops whatever building the windows may have queued, so a test sees only the requests it
    // caused itself.
    Processor->Queue.clear();
  }

  // The links go first: tests fill them with lambdas that capture their own locals by reference,
  // and those locals are already gone by now. Queue and TopWindow hold plain window pointers, so
  // they are emptied before the windows are freed.
  void TearDown() override {
    MainMenuLinks = {};
    MainMenu_LoadPath.clear();
    Processor->Queue.clear();
    Processor->TopWindow = nullptr;
    MainMenu_FreeWindows();
    Loading_Free();
    for (TGUI_KeyState& key : GUI_Keys) key = {};
    // Reads the message pump dry, so a quit posted by one test is not found by the next.
    bool quit = false;
    while (Window_PumpOne(quit)) {
    }
    OptionsIni = nullptr;
    TextsIni.reset();
    UserFolder.clear();
    HintFixture::TearDown();
  }

  // Gives the requests in the order they were queued and leaves the queue as it is, so calls add
  // up over several clicks until a test clears it.
  std::vector<TRequest> Requests() const {
    std::vector<TRequest> requests;
    for (const TGUI_StateRequest& r : Processor->Queue) requests.emplace_back(r.Window->Name, r.Code);
    return requests;
  }

  // Runs the button's release handler without any pointer position or frame. A failed assertion
  // here leaves only this helper; the calling test goes on and is still marked as failed.
  void Click(TGUI_GraphicWindow* window, const char* button) {
    TGUI_Object* widget = window->FindObject(button);
    ASSERT_NE(widget, nullptr) << button;
    ASSERT_TRUE(widget->OnLeftUp) << button;
    widget->OnLeftUp(widget);
  }

  // The content is no real save, which is enough where only name and time count. The temporary
  // stream closes at the end of its statement, before the time is set back, so the age does not
  // depend on how fast the files are written.
  void WriteSave(const std::string& name, int32_t secondsAgo) {
    const std::filesystem::path path = user_.Path() / name;
    std::ofstream(path) << "save";
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  }

  // Empties the pump and remembers whether any message was a quit. The answer is used up by
  // asking: a second call gives false until another quit is posted.
  bool QuitPosted() {
    bool quit = false, posted = false;
    while (Window_PumpOne(quit)) posted = posted || quit;
    return posted;
  }

  // The back buffer after the window's active frame, written to build/test-frames/<name>.png.
  void WriteFrame(const std::string& name) {
    WriteLitFrame(std::string(TV_BUILD_DIR) + "/test-frames", name);
  }

  TGUI_GraphicWindow* Menu = nullptr;
  TGUI_GraphicWindow* Reminder = nullptr;
  TIniFile options_;
  TTestFolder user_{"tv_menu_user"};
};

TEST_F(MainMenuTest, EachButtonAsksForItsScreen) {
  // Continue asks for nothing without a save, so its row in the table needs this file.
  WriteSave("Autosave.sav", 10);
  struct TCase {
    const char* Button;
    std::vector<TRequest> Expected;
  };
  // The queue must match exactly, order included. An empty list means the button works through a
  // link alone and asks for no window.
  const std::vector<TCase> cases = {
      {"Btn_ContinueGame", {{"MainMenu_Window", GUI_WND_HIDE}, {"ScenarioLoading_Window", GUI_WND_SHOW}}},
      {"Btn_NewGame", {{"TutorReminder_Window", GUI_WND_SHOW}}},
      {"Btn_LoadGame", {{"SaveLoad_Window", GUI_WND_SHOW}}},
      {"Btn_Options", {{"Options_Window", GUI_WND_SHOW}}},
      {"Btn_Credits", {{"MainMenu_Window", GUI_WND_HIDE}, {"ScenarioEnd_Window", GUI_WND_SHOW}}},
      {"Btn_TopScores", {}},
      {"Btn_Exit", {{"MainMenu_Window", GUI_WND_HIDE}}},
  };
  // The mode starts at -1, so a link that was not called cannot pass for one called with 1.
  int32_t tutorialsOpened = 0, tutorialsReset = 0, saveLoadMode = -1;
  MainMenuLinks.OpenTutorials = [&] { ++tutorialsOpened; };
  MainMenuLinks.ResetTutorialsShown = [&] { ++tutorialsReset; };
  MainMenuLinks.SetSaveLoadMode = [&](int32_t mode) { saveLoadMode = mode; };
  for (const TCase& c : cases) {
    Processor->Queue.clear();
    Click(Menu, c.Button);
    EXPECT_EQ(Requests(), c.Expected) << c.Button;
    // Asking after each click also drains the pump, so a quit is charged to the button that posted
    // it.
    EXPECT_EQ(QuitPosted(), std::string(c.Button) == "Btn_Exit") << c.Button;
  }
  // With no StartLoad link set by this test, the path is left in MainMenu_LoadPath; the next test
  // sets the link and receives the path through it.
  EXPECT_EQ(MainMenu_LoadPath, UserFolder + "Autosave.sav");
  EXPECT_EQ(SavesSinceStart, 1);
  // Counted over all seven clicks, so a second button calling the same link would fail here too.
  EXPECT_EQ(tutorialsOpened, 1);
  EXPECT_EQ(tutorialsReset, 1);
  EXPECT_EQ(saveLoadMode, 1);
  EXPECT_EQ(Screen_FindWindow("SaveLoad")->GetVariable("MainMenu.mode"), 1);
}

// The first click finds an empty folder and must leave no path, no request and no count; the
// second finds several candidates.
TEST_F(MainMenuTest, ContinueLoadsTheNewestSaveAndNothingWithoutOne) {
  std::string loaded;
  MainMenuLinks.StartLoad = [&](const std::string& path) { loaded = path; };
  Click(Menu, "Btn_ContinueGame");
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(SavesSinceStart, 0);

  // The ages are 500, 5 and 60 seconds, so Newest.SAV wins, and its capital ending must count as a
  // save. The .startscenario file is younger at 1 second but has another ending, and Folder.sav is
  // newer still but a folder; both must be passed over.
  WriteSave("Older.sav", 500);
  WriteSave("Newest.SAV", 5);
  WriteSave("Quick.sav", 60);
  WriteSave(".startscenario", 1);
  std::filesystem::create_directories(user_.Path() / "Folder.sav");
  EXPECT_EQ(SaveLoad_FindLatest(), UserFolder + "Newest.SAV");
  Click(Menu, "Btn_ContinueGame");
  EXPECT_EQ(loaded, UserFolder + "Newest.SAV");
  // Two clicks but a count of 1: the click without a save did not raise it.
  EXPECT_EQ(SavesSinceStart, 1);
}

TEST_F(MainMenuTest, PointingAtContinueWithoutASaveShowsWhy) {
  TGUI_Object* button = Menu->FindObject("Btn_ContinueGame");
  ASSERT_NE(button, nullptr);
  button->MouseEnter();
  ASSERT_FALSE(HintTable.empty());
  EXPECT_EQ(HintTable[0].Owner, button);
  EXPECT_EQ(HintTable[0].CloseSet, HintNotHovered);
  EXPECT_EQ(HintTable[0].OpenSet, HintHovered);
  // Text_Get is handed the file with its section already selected, so the section has to be chosen
  // first.
  TextsIni->SelectSection("Hints");
  const std::u16string why = Text_Get(*TextsIni, "NotActiveGame");
  // Without this check a missing text would compare equal to an empty hint.
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(ListText(HintTable[0]), why);

  // Empties the slot by hand, so the checks below show what the second MouseEnter does and not
  // what the first one left.
  HintTable[0].Setup(0, 0, nullptr, false, nullptr);
  HintTable[0].Clear();
  WriteSave("Game.sav", 1);
  button->MouseEnter();
  EXPECT_EQ(HintTable[0].Owner, nullptr);
  EXPECT_TRUE(HintTable[0].Lines.empty());
}

// The first frame runs with no key down, to show that the quit comes from the key and not from the
// frame. The menu acts while the key is held, within the same frame, and does not wait for its
// release.
TEST_F(MainMenuTest, HoldingEscapeQuits) {
  MainMenu_WindowProc(GUI_WND_ACTIVE, Menu);
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(QuitPosted());
  GUI_Keys[VK_ESCAPE].Held = 1;
  MainMenu_WindowProc(GUI_WND_ACTIVE, Menu);
  EXPECT_EQ(Requests(), (std::vector<TRequest>{{"MainMenu_Window", GUI_WND_HIDE}}));
  EXPECT_TRUE(QuitPosted());
}

TEST_F(MainMenuTest, ShowingAndHidingMarksTheFrontScreenAndSwapsTheBackground) {
  MainMenu_WindowProc(GUI_WND_SHOW, Menu);
  EXPECT_TRUE(FrontScreenShown);
  EXPECT_GT(MainMenuBackground, 0);
  MainMenu_WindowProc(GUI_WND_HIDE, Menu);
  EXPECT_FALSE(FrontScreenShown);
  EXPECT_EQ(MainMenuBackground, 0);
}

// A null field means the key is not written at all, which is a different case from "No".
TEST_F(MainMenuTest, NewGameGoesThroughTheReminderUntilTheTutorialIsDoneAndDeclined) {
  struct TCase {
    const char* Completed;
    const char* UseTutorial;
    const char* Shown;
  };
  // The reminder is skipped only when TutorialCompleted is "Yes" and UseTutorial is not "Yes".
  // Declining alone is not enough ("No", "No" still shows it), and a missing UseTutorial counts as
  // declined once the tutorial is completed.
  const TCase cases[] = {{nullptr, nullptr, "TutorReminder_Window"},
                         {"No", "No", "TutorReminder_Window"},
                         {"Yes", "Yes", "TutorReminder_Window"},
                         {"Yes", nullptr, "SelectScenario_Window"},
                         {"Yes", "No", "SelectScenario_Window"}};
  for (const TCase& c : cases) {
    // Starts from an empty section again, since a key written for the previous case would
    // otherwise carry over into one that leaves it out.
    options_.Clear();
    options_.LoadFromBuffer("[Main]\n", 7);
    options_.SelectSection("Main");
    if (c.Completed) options_.WriteString("TutorialCompleted", c.Completed);
    if (c.UseTutorial) options_.WriteString("UseTutorial", c.UseTutorial);
    Processor->Queue.clear();
    Click(Menu, "Btn_NewGame");
    EXPECT_EQ(Requests(), (std::vector<TRequest>{{c.Shown, GUI_WND_SHOW}}))
        << (c.Completed ? c.Completed : "-") << " " << (c.UseTutorial ? c.UseTutorial : "-");
  }
}

TEST_F(MainMenuTest, TheReminderLeadsToThePrologueOrAwayForGood) {
  // Both keys are "Yes", so the reminder comes up until the test itself declines it.
  options_.SelectSection("Main");
  options_.WriteString("TutorialCompleted", "Yes");
  options_.WriteString("UseTutorial", "Yes");
  int32_t prologueChosen = 0;
  // Counts the call and returns true, the answer that sends the player on to the hero screen.
  MainMenuLinks.ChoosePrologue = [&] { return ++prologueChosen > 0; };

  Click(Menu, "Btn_NewGame");
  Click(Reminder, "b_Yes");
  // The queue is not cleared between the two clicks, so the menu's request stands before the
  // reminder's two.
  EXPECT_EQ(Requests(), (std::vector<TRequest>{{"TutorReminder_Window", GUI_WND_SHOW},
                                               {"TutorReminder_Window", GUI_WND_HIDE},
                                               {"SelectHero_Window", GUI_WND_SHOW}}));
  EXPECT_EQ(prologueChosen, 1);

  Processor->Queue.clear();
  Click(Menu, "Btn_NewGame");
  Click(Reminder, "b_No");
  EXPECT_EQ(Requests(), (std::vector<TRequest>{{"TutorReminder_Window", GUI_WND_SHOW},
                                               {"TutorReminder_Window", GUI_WND_HIDE},
                                               {"SelectScenario_Window", GUI_WND_SHOW}}));
  // The handler has used the same options file, so the section is selected again before reading.
  options_.SelectSection("Main");
  EXPECT_EQ(options_.ReadString("UseTutorial"), "No");

  // Later new games of the run skip it.
  Processor->Queue.clear();
  Click(Menu, "Btn_NewGame");
  EXPECT_EQ(Requests(), (std::vector<TRequest>{{"SelectScenario_Window", GUI_WND_SHOW}}));
  // Still 1: neither declining nor the skipped reminder called the link again.
  EXPECT_EQ(prologueChosen, 1);
}

// A false answer from ChoosePrologue sends Yes to the scenario list, the same place as No.
TEST_F(MainMenuTest, WithoutAPrologueTheReminderLeadsToTheScenarioList) {
  MainMenuLinks.ChoosePrologue = [] { return false; };
  Click(Menu, "Btn_NewGame");
  Click(Reminder, "b_Yes");
  EXPECT_EQ(Requests(), (std::vector<TRequest>{{"TutorReminder_Window", GUI_WND_SHOW},
                                               {"TutorReminder_Window", GUI_WND_HIDE},
                                               {"SelectScenario_Window", GUI_WND_SHOW}}));
  // Yes is no refusal: the reminder comes again.
  options_.SelectSection("Main");
  EXPECT_NE(options_.ReadString("UseTutorial"), "No");
}

// Of the two rows that name the prologue, 1 and 2, the first is taken. With none, PrologueRow
// falls back to 0, which is also its answer for an empty list, while FindPrologue gives -1, so
// only the latter tells a missing prologue from one in row 0.
TEST_F(MainMenuTest, ThePrologueRowIsTheFirstThatNamesItOrRowZero) {
  EXPECT_EQ(TutorReminder_PrologueRow({"Maps\\Scenario02_Ford.zvl", "Maps\\Scenario01_Prologue.zvl",
                                       "Maps\\Scenario01_Prologue_b.zvl"}),
            1);
  EXPECT_EQ(TutorReminder_PrologueRow({"Maps\\Scenario02_Ford.zvl"}), 0);
  EXPECT_EQ(TutorReminder_PrologueRow({}), 0);
  EXPECT_EQ(TutorReminder_FindPrologue({"Maps\\Scenario02_Ford.zvl"}), -1);
  EXPECT_EQ(TutorReminder_FindPrologue({"A.zvl", "Scenario01_Prologue.zvl"}), 1);
}

TEST_F(MainMenuTest, TheWiredWindowsCarryTheirTextsAndDraw) {
  // A missing widget, or one that is no label, yields "(none)", so the comparison fails with a
  // readable text instead of a null access.
  auto caption = [](TGUI_GraphicWindow* window, const char* name) {
    auto* label = dynamic_cast<TGUI_Label*>(window->FindObject(name));
    return label != nullptr ? label->Text : u"(none)";
  };
  EXPECT_EQ(caption(Menu, "c_ContinueGame"), u"Continue");
  EXPECT_EQ(caption(Menu, "c_TopScores"), u"Tutorials");
  EXPECT_EQ(caption(Menu, "c_Exit"), u"Quit");
  EXPECT_EQ(caption(Reminder, "c_Yes"), u"Yes");
  // The paragraph is wrapped inside the page instead of running off it on one line.
  auto* text = dynamic_cast<TGUI_StringList*>(Reminder->FindObject("ReminderText"));
  ASSERT_NE(text, nullptr);
  EXPECT_GT(text->Count, 1);
  EXPECT_LE(text->ListWidth(), Reminder->GetVariable("s_Page.width"));
  EXPECT_LE(text->TextHeight(), Reminder->GetVariable("s_Page.height"));
  EXPECT_EQ(Reminder->FindObject("c_Text")->Shown, 0);

  // No save yet: the pointer rests on Continue and its hint opens beside it.
  Processor->TopWindow = Menu;
  MainMenu_WindowProc(GUI_WND_SHOW, Menu);
  TGUI_Object* button = Menu->FindObject("Btn_ContinueGame");
  ASSERT_NE(button, nullptr);
  // Hover is an index into Objects, not a pointer, so the button's position in the list is worked
  // out here.
  Menu->Hover =
      int32_t(std::find(Menu->Objects.begin(), Menu->Objects.end(), button) - Menu->Objects.begin());
  // Three quarters across and half way down is inside the button, so the pointer agrees with Hover
  // while the frames run.
  GUI_MouseX = button->X + button->Width * 3 / 4;
  GUI_MouseY = button->Y + button->Height / 2;
  button->MouseEnter();
  // Forty steps of 25 move the clock on by 1000, time enough for the hint to reach its shown
  // state.
  for (int32_t frame = 0; frame < 40; ++frame) {
    Now += 25;
    MainMenu_WindowProc(GUI_WND_ACTIVE, Menu);
  }
  EXPECT_EQ(HintTable[0].State, hsShown);
  WriteFrame("menu-main");

  MainMenu_WindowProc(GUI_WND_COVERED, Menu);
  TutorReminder_WindowProc(GUI_WND_SHOW, Reminder);
  EXPECT_EQ(CursorKind, 1);
  TutorReminder_WindowProc(GUI_WND_ACTIVE, Reminder);
  WriteFrame("menu-reminder");
}

// The console slid open over the menu: Space and Escape then belong to it, not to the menu.
TEST_F(MainMenuTest, TheConsoleOpensOverTheMenuAndTakesItsKeys) {
  Console_Create();
  ASSERT_EQ(Console_State, ConsoleHidden);
  Processor->TopWindow = Menu;
  MainMenu_WindowProc(GUI_WND_SHOW, Menu);
  // The toggle key counts as let go for one frame only and is cleared afterwards, so the frames
  // below do not see it again.
  GUI_Keys[Console_ToggleKey].Released = 1;
  MainMenu_WindowProc(GUI_WND_ACTIVE, Menu);
  GUI_Keys[Console_ToggleKey] = {};
  // Stops as soon as the console is open and gives up after 12 frames, 300 on the clock; the
  // assertion after the loop tells the two endings apart.
  for (int32_t frame = 0; frame < 12 && Console_State != ConsoleOpen; ++frame) {
    Now += 25;
    MainMenu_WindowProc(GUI_WND_ACTIVE, Menu);
  }
  ASSERT_EQ(Console_State, ConsoleOpen);
  for (const char* line : {"help", "fly"}) Console_Execute(line);
  // A held Escape quits from the bare menu, so the same input having no effect shows that the open
  // console keeps it.
  for (int32_t key : {VK_ESCAPE, VK_SPACE}) {
    GUI_Keys[key].Held = 1;
    MainMenu_WindowProc(GUI_WND_ACTIVE, Menu);
    GUI_Keys[key] = {};
  }
  // The queue has not been cleared since the menu was shown, so this covers opening the console as
  // well as the two keys.
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(QuitPosted());
  WriteFrame("menu-main-console");
  Console_Free();
}

}  // namespace

// The tutorials: the page table of "tutorials.ini" with its pictures by language, pages shown
// once by themselves in sequences, the book with its keys, the conditions of automatic pages, the
// options written when the tutorial ends, the shown flags a save keeps, and a frame of the book.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/Tutorials.h"
#include "game/Shell/GameSession.h"
#include "gamedata/Global/Folders.h"
#include "tests/game_front/FrontTestSupport.h"

namespace {

class TutorialsTest : public FrontWindowFixture {
 protected:
  void SetUp() override {
    FrontWindowFixture::SetUp();
    savedFolders_ = GameData().Folders;
    GameData().Folders.WindowsFolder = GameData().Folders.InterfaceFolder + "Windows\\";
    savedSuffix_ = LanguageSuffix;
    LanguageSuffix = "_Eng";
    TutorialsHooks.TutorialScenario = [this] { return tutorialScenario_; };
    TutorialsHooks.WindowOpen = [this](std::string_view name) { return name == openWindow_; };
    TutorialsHooks.TopWindowName = [this] { return topWindow_; };
    // Story events name their pages by their unique numbers: event 7 the battle's pages (id 3),
    // event 8 no page at all.
    savedEvents_ = GameSession().Map.StoryEvents;
    GameSession().Map.StoryEvents.assign(9, TStoryEventStart{});
    GameSession().Map.StoryEvents[7].UID = 3;
    GameSession().Map.StoryEvents[8].UID = 77;
  }
  void TearDown() override {
    Tutorials_Free();
    TutorialsHooks = {};
    GameSession().Map.StoryEvents = savedEvents_;
    OptionsIni = nullptr;
    LanguageSuffix = savedSuffix_;
    GameData().Folders = savedFolders_;
    FrontWindowFixture::TearDown();
  }
  // The window's requests since the last call.
  std::vector<int32_t> Requests() {
    std::vector<int32_t> codes;
    for (const TGUI_StateRequest& r : Processor->Queue)
      if (r.Window == Tutorials.Window.get()) codes.push_back(r.Code);
    Processor->Queue.clear();
    return codes;
  }
  // The processor's part: the queued show or hide runs the window's procedure.
  void RunRequests() {
    for (int32_t code : Requests()) {
      Tutorials.Window->WindowProc(code, Tutorials.Window.get());
      Processor->TopWindow =
          code == GUI_WND_SHOW ? static_cast<TGUI_Window*>(Tutorials.Window.get()) : Window.get();
    }
  }
  void Frame() { Tutorials.Window->WindowProc(GUI_WND_ACTIVE, Tutorials.Window.get()); }
  void Space() {
    GUI_Keys[kKeySpace] = {1, 0, 0};
    Frame();
    GUI_Keys[kKeySpace] = {0, 1, 0};
    Frame();
    GUI_Keys[kKeySpace] = {};
    RunRequests();
  }
  void Key(int32_t key) {
    GUI_Keys[key] = {0, 1, 0};
    Frame();
    GUI_Keys[key] = {};
    RunRequests();
  }

  // The book lies inside the screen, its list, page and buttons inside the book, the close
  // caption on its button.
  void ExpectBookOnScreen() {
    const TGUI_Window& book = *Tutorials.Window;
    EXPECT_GE(book.X, 0);
    EXPECT_GE(book.Y, 0);
    EXPECT_LE(book.X + book.Width, GuiWidth);
    EXPECT_LE(book.Y + book.Height, GuiHeight);
    EXPECT_GE(Tutorials.CloseLabel->DrawX, Tutorials.Close->X);
    EXPECT_LE(Tutorials.CloseLabel->DrawX + Tutorials.CloseLabel->Width,
              Tutorials.Close->X + Tutorials.Close->Width);
    const std::vector<const TGUI_Object*> inside = {Tutorials.Contents.get(), Tutorials.Picture.get(),
                                                    Tutorials.Close.get(), Tutorials.Exit.get()};
    for (const TGUI_Object* object : inside) {
      EXPECT_GE(object->X, book.X);
      EXPECT_LE(object->X + object->Width, book.X + book.Width);
      EXPECT_GE(object->Y, book.Y);
      EXPECT_LE(object->Y + object->Height, book.Y + book.Height);
    }
  }

  bool tutorialScenario_ = true;
  std::string openWindow_, topWindow_ = "Map_Window";
  TDataFolders savedFolders_;
  std::string savedSuffix_;
  std::vector<TStoryEventStart> savedEvents_;
};

TEST_F(TutorialsTest, TheTableListsPagesWithTheirPicturesByLanguage) {
  const std::string pictures = EngineFile("Pictures") + "\\";
  std::filesystem::create_directories(folder_.Path() / "Pictures");
  for (const char* name : {"Both_Deu.DDS", "Both_eng.DDS", "OnlyEng_eng.DDS", "Plain.DDS"})
    Write(std::string("Pictures/") + name, {1});
  EXPECT_EQ(Tutorials_FindPicture(pictures, "Both", "_Deu"), "Both_Deu.DDS");
  EXPECT_EQ(Tutorials_FindPicture(pictures, "OnlyEng", "_Deu"), "OnlyEng_eng.DDS");
  EXPECT_EQ(Tutorials_FindPicture(pictures, "Plain", "_Deu"), "Plain.DDS");
  EXPECT_EQ(Tutorials_FindPicture(pictures, "Missing", "_Deu"), "Missing");

  struct TCase {
    const char* Text;
    size_t Pages;
  };
  for (const TCase& c :
       {TCase{"[Hints]\r\nImage13=Plain\r\nLine13_Eng=Thirteen\r\nUID13=9\r\n", 13},
        TCase{"[Hints]\r\nTutorialsCount=0\r\nImage13=Plain\r\nLine13_Eng=Thirteen\r\nUID13=9\r\n", 13},
        // A count far beyond its keys is bounded; a negative one reads the 13 of none.
        TCase{"[Hints]\r\nTutorialsCount=2000000000\r\nImage13=Plain\r\nLine13_Eng=Thirteen\r\nUID13=9\r\n",
              1000},
        TCase{"[Hints]\r\nTutorialsCount=-5\r\nImage13=Plain\r\nLine13_Eng=Thirteen\r\nUID13=9\r\n", 13},
        TCase{"[Hints]\r\nTutorialsCount=2\r\nImage1=OnlyEng\r\nLine1_Eng=One\r\nWindow1=Tent_Window\r\n"
              "UID1=4\r\nImage13=Plain\r\n",
              2}}) {
    SCOPED_TRACE(c.Text);
    TIniFile ini;
    const std::string text = c.Text;
    ini.LoadFromBuffer(text.data(), text.size());
    LanguageSuffix = "_Deu";
    Tutorials_ReadTable(ini, pictures);
    ASSERT_EQ(Tutorials.Pages.size(), c.Pages);
    if (c.Pages >= 13) {
      EXPECT_EQ(Tutorials.Pages[12].Picture, "Plain.DDS");
      EXPECT_EQ(Tutorials.Pages[12].Title, u"Thirteen");
      EXPECT_EQ(Tutorials.Pages[12].Id, 9);
      EXPECT_EQ(Tutorials.Pages[0].Id, -1);
    } else {
      EXPECT_EQ(Tutorials.Pages[0].Picture, "OnlyEng_eng.DDS");
      EXPECT_EQ(Tutorials.Pages[0].Window, "Tent_Window");
      EXPECT_EQ(Tutorials.Pages[0].Id, 4);
      EXPECT_EQ(Tutorials.Pages[1].Picture, "");
    }
  }
}

TEST_F(TutorialsTest, PagesComeUpOnceInTheirSequencesAndTheBookShowsThemAgain) {
  Tutorials_Init();
  ASSERT_EQ(Tutorials.Pages.size(), 10u);
  EXPECT_EQ(Tutorials.Pages[0].Picture, "Tutor_Map_Eng.DDS");
  EXPECT_EQ(Tutorials.Pages[0].Title, u"The Map and the March");

  // The map asks for its first unseen page: "The Map" and "Days" share id 1, "Saving" has id 2.
  Tutorials_ShowForEvent(-1, false);
  EXPECT_TRUE(Requests().empty()) << "the tutorial option is off";
  OptionsIni = new TIniFile;  // the fixture owns no options file: a blank one with the option on
  std::unique_ptr<TIniFile> options(OptionsIni);
  OptionsIni->AddSection("Main");
  OptionsIni->WriteBool("UseTutorial", true);
  openWindow_ = "Map_Window";
  Tutorials_ShowForEvent(-1, false);
  RunRequests();
  EXPECT_EQ(Tutorials.Current, 0);
  EXPECT_EQ(Tutorials.Window->Background, -1);  // the map is the backdrop
  openWindow_.clear();
  EXPECT_TRUE(Tutorials.Active);
  EXPECT_EQ(Tutorials.Pages[0].Shown, 1);
  EXPECT_EQ(Tutorials.Close->Visible, 0);
  EXPECT_EQ(Tutorials.Window->Width, Tutorials.Picture->Width);
  Space();
  EXPECT_EQ(Tutorials.Current, 1);
  EXPECT_EQ(Tutorials.Pages[1].Shown, 1);
  Space();
  EXPECT_EQ(Tutorials.Current, -1);
  EXPECT_FALSE(Tutorials.Active);
  EXPECT_EQ(Tutorials.Pages[2].Shown, 0);

  // Next time the map asks, the page of id 2; after that nothing is left for the map.
  Tutorials_ShowForEvent(-1, false);
  RunRequests();
  EXPECT_EQ(Tutorials.Current, 2);
  Space();
  Tutorials_ShowForEvent(-1, false);
  EXPECT_TRUE(Requests().empty());
  // A story event names its page by the tutorial id: event 7 has id 3, the battle's pages.
  Tutorials_ShowForEvent(7, false);
  RunRequests();
  EXPECT_EQ(Tutorials.Current, 3);
  Space();
  Space();

  // The book shows a seen page, leaves unseen ones unseen and leafs with the keys.
  Tutorials_Open();
  RunRequests();
  EXPECT_TRUE(Tutorials.Book);
  EXPECT_EQ(Tutorials.Window->Background, Tutorials.Background);
  EXPECT_EQ(Tutorials.Current, 0);
  EXPECT_EQ(Tutorials.Contents->Visible, 1);
  EXPECT_EQ(Tutorials.Picture->X, Tutorials.Window->X + 312);
  Key(0x28);  // down
  EXPECT_EQ(Tutorials.Current, 1);
  Key(0x23);  // end
  EXPECT_EQ(Tutorials.Current, 9);
  Key(0x28);  // beyond the last page: ignored
  EXPECT_EQ(Tutorials.Current, 9);
  Key(0x24);  // home
  EXPECT_EQ(Tutorials.Current, 0);
  Key(0x26);  // before the first: ignored
  EXPECT_EQ(Tutorials.Current, 0);
  EXPECT_EQ(Tutorials.Contents->HighlightKey, Tutorials.GroupPages[0]);
  Key(0x23);
  Frame();
  WriteFrame("front-tutorials");
  ExpectBookOnScreen();
  ExpectConsoleTakesTheKeys([this] { Frame(); });
  EXPECT_EQ(Tutorials.Current, 9) << "the open console's keys leafed the book";
  EXPECT_TRUE(Tutorials.Active);
  Space();  // the book closes at once
  EXPECT_FALSE(Tutorials.Active);
  EXPECT_EQ(Tutorials.Pages[9].Shown, 0);
  OptionsIni = nullptr;
}

TEST_F(TutorialsTest, TheBookInRussianFitsTheScreenToo) {
  LanguageSuffix = "_Rus";
  const std::string savedCode = LanguageCode;
  LanguageCode = "Rus";
  Tutorials_Init();
  ASSERT_EQ(Tutorials.Pages.size(), 10u);
  EXPECT_EQ(Tutorials.Pages[0].Picture, "Tutor_Map_Rus.DDS");
  Tutorials_Open();
  RunRequests();
  Key(0x23);  // the last page, whose title takes two lines in the contents
  Frame();
  WriteFrame("front-tutorials-rus");
  ExpectBookOnScreen();
  LanguageCode = savedCode;
}

TEST_F(TutorialsTest, AutomaticPagesNeedATutorialScenarioOrTheFrontScreens) {
  Tutorials_Init();
  tutorialScenario_ = false;
  Tutorials_Show(-1, false);
  EXPECT_TRUE(Requests().empty());
  // The main menu shows the pages of its window even outside a tutorial scenario.
  openWindow_ = "MainMenu_Window";
  topWindow_ = "Tent_Window";
  Tutorials_ShowForEvent(-1, false);
  RunRequests();
  EXPECT_EQ(Tutorials.Current, 5);
  // An event that names no page shows nothing; the shown flags go into a save and come back.
  Space();
  Space();
  Tutorials_ShowForEvent(8, false);
  EXPECT_TRUE(Requests().empty());
  Tutorials_ShowForEvent(40, false);  // not in the scenario
  EXPECT_TRUE(Requests().empty());
  auto map = std::make_unique<TMapState>();
  auto rules = std::make_unique<TRulesTables>();
  auto session = std::make_unique<TGameSession>(*map, *rules);
  Tutorials_BindSession(*session);
  const std::vector<uint8_t> flags = session->TutorialFlags();
  EXPECT_EQ(flags, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 1, 0, 0, 0}));
  Tutorials_ResetShown();
  EXPECT_EQ(Tutorials_ShownFlags(), std::vector<uint8_t>(10, 0));
  session->SetTutorialFlags({1, 0, 1});  // a save of a shorter table
  EXPECT_EQ(Tutorials_ShownFlags(), (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TutorialsTest, FinishingTheTutorialWritesTheOptions) {
  const std::string path = EngineFile("Options_Game.ini");
  Write("Options_Game.ini", {'[', 'M', 'a', 'i', 'n', ']', '\r', '\n', 'U', 's', 'e',  'T', 'u',
                             't', 'o', 'r', 'i', 'a', 'l', '=',  'Y',  'e', 's', '\r', '\n'});
  TIniFile options;
  ASSERT_TRUE(options.Load(path));
  OptionsIni = &options;
  Tutorials_MarkCompleted();
  TIniFile saved;
  ASSERT_TRUE(saved.Load(path));
  ASSERT_TRUE(saved.SelectSection("Main"));
  EXPECT_EQ(saved.ReadString("TutorialCompleted"), "Yes");
  EXPECT_EQ(saved.ReadString("UseTutorial"), "No");
}

}  // namespace

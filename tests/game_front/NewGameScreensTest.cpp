// The scenario, hero and difficulty screens built from the program folder's description files over
// the program folder's scenarios and scenarios written here: the tabs and rows, Yes refusing what
// cannot start, the heroes a scenario offers, the coats, the name field, the personalization
// switch; a frame of each into build/test-frames for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "campaign/CampaignDriver.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Edit.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/MainMenu.h"
#include "game/Front/ScenarioStart.h"
#include "game/Front/SelectHero.h"
#include "game/Front/SelectLevel.h"
#include "game/Front/SelectScenario.h"
#include "game/Shell/Loading.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ScreenText.h"
#include "landscape/ScenarioHeader.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_front/StartTestSupport.h"
#include "tests/game_saves/SaveWorld.h"
#include "tests/game_widgets/HintTestSupport.h"

namespace {


TEST(HeroChoice, CoatsKindsAndDataRoots) {
  EXPECT_EQ(HeroCoat_Of(2, 4), 71);
  EXPECT_EQ(HeroCoat_Of(1, 1), 11);
  EXPECT_EQ(HeroCoat_Of(3, 6), 76);
  for (const auto& [hero, choice] : {std::pair{0, 1}, std::pair{4, 1}, std::pair{1, 0}, std::pair{1, 7}})
    EXPECT_EQ(HeroCoat_Of(hero, choice), 0);
  EXPECT_EQ(HeroCoat_Prev(1), 6);
  EXPECT_EQ(HeroCoat_Prev(6), 5);
  EXPECT_EQ(HeroCoat_Next(6), 1);
  EXPECT_EQ(HeroCoat_Next(1), 2);
  EXPECT_EQ(Hero_KindOfButton(1), 1);
  EXPECT_EQ(Hero_KindOfButton(2), 6);
  EXPECT_EQ(Hero_KindOfButton(3), 2);
  EXPECT_EQ(Hero_KindOfButton(0), 0);
  TMapStory header{};
  header.HeroClassOffered[5] = 1;  // kind 6
  EXPECT_FALSE(Hero_Offered(header, 1));
  EXPECT_TRUE(Hero_Offered(header, 2));
  EXPECT_FALSE(Hero_Offered(header, 3));
  EXPECT_EQ(ScenarioDataRoot_Of("P\\Scenarios\\", "P\\"), "\\");
  EXPECT_EQ(ScenarioDataRoot_Of("p\\Mods\\Red\\Scenarios\\", "P\\"), "Mods\\Red\\");
  EXPECT_EQ(ScenarioDataRoot_Of("P\\" + std::string(80, 'x') + "\\Scenarios\\", "P\\"), std::string(64, 'x'));
}

class NewGameScreens : public HintFixture {
 protected:
  void SetUp() override {
    HintFixture::SetUp();
    Start(1500, 1050, true);
    GameData_Init(GameData(), NativeToEnginePath(TV_PROGRAM_DIR));
    LanguageSuffix = "_Eng";
    savedProgram_ = Engine_ProgramFolder;
    Engine_ProgramFolder = NativeToEnginePath(TV_PROGRAM_DIR) + "\\";
    std::ifstream file(std::string(TV_PROGRAM_DIR) + "/Config/Texts.Ini", std::ios::binary);
    const std::string texts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TextsIni = std::make_unique<TIniFile>();
    ASSERT_TRUE(TextsIni->LoadFromBuffer(texts.data(), texts.size()));
    options_.LoadFromBuffer("[Main]\n", 7);
    OptionsIni = &options_;
    Level = SelectLevel_CreateWindow();
    List = SelectScenario_CreateWindow();
    Hero = SelectHero_CreateWindow();
    for (TGUI_KeyState& key : GUI_Keys) key = {};
    Processor->Queue.clear();
  }
  void TearDown() override {
    Processor->Queue.clear();
    Processor->TopWindow = nullptr;
    ScenarioStart_FreeScreens();
    Loading_Free();
    for (TGUI_KeyState& key : GUI_Keys) key = {};
    Engine_ProgramFolder = savedProgram_;
    OptionsIni = nullptr;
    TextsIni.reset();
    Engine_ClearErrorText();
    HintFixture::TearDown();
  }
  std::vector<TRequest> Requests() const { return QueuedRequests(*Processor); }
  void Show(TGUI_GraphicWindow* window) {
    window->WindowProc(GUI_WND_SHOW, window);
    Processor->Queue.clear();
  }
  void Frame(TGUI_GraphicWindow* window, const std::string& name) {
    Processor->TopWindow = window;
    window->WindowProc(GUI_WND_ACTIVE, window);
    WriteLitFrame(std::string(TV_BUILD_DIR) + "/test-frames", name);
  }
  // The share of the back buffer's pixels under the object that are near black: the rows' ink.
  double InkShare(const TGUI_Object& object) {
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> rgb = ReadBack(width, height);
    int64_t all = 0, ink = 0;
    for (int32_t y = std::max(object.Y, 0); y < std::min(object.Y + object.Height, height); ++y)
      for (int32_t x = std::max(object.X, 0); x < std::min(object.X + object.Width, width); ++x, ++all) {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        ink += p[0] + p[1] + p[2] < 90;
      }
    return all > 0 ? double(ink) / double(all) : 0;
  }
  void Click(TGUI_GraphicWindow* window, const char* name) {
    TGUI_Object* widget = window->FindObject(name);
    ASSERT_NE(widget, nullptr) << name;
    if (widget->OnLeftDown) widget->OnLeftDown(widget);
    if (widget->OnLeftUp) widget->OnLeftUp(widget);
  }
  // A scenario written here that offers only the given hero buttons, chosen in the main list.
  void ChooseWritten(std::initializer_list<int32_t> heroes, bool personalization) {
    auto map = game_saves::MakeScenario(0, 0);
    TMapStory& header = map->ScenarioHeader;
    std::fill(std::begin(header.HeroClassOffered), std::end(header.HeroClassOffered), 0);
    for (int32_t hero : heroes) {
      // A class is offered with a hero in its first slot.
      header.HeroClassOffered[Hero_KindOfButton(hero) - 1] = 1;
      header.HeroClasses[Hero_KindOfButton(hero) - 1] = header.HeroClasses[0];
    }
    header.PersonalizationAllowed = personalization ? 1 : 0;
    world_.WriteScenario(*map, "Written");
    TScenarioRow row;
    row.Folder = world_.Program + "Scenarios\\";
    row.FileName = "Written.Zvl";
    row.Personalization = personalization;
    UserListShown = false;
    MainScenarioList.Data.Rows = {row};
    ChosenScenarioRow = 0;
  }

  TGUI_GraphicWindow *Level = nullptr, *List = nullptr, *Hero = nullptr;
  TIniFile options_;
  std::string savedProgram_;
  game_saves::TSaveWorld world_{"screens"};
};

TEST_F(NewGameScreens, TheMainTabListsTheCampaignTheUserTabTheSampleAndYesRefusesWhatCannotStart) {
  Show(List);
  // The program's lists: the prologue and the campaign are main scenarios, so the screen opens on
  // the main tab with its first row chosen, its title inked at the first frame; the sample is the
  // one user scenario.
  ASSERT_EQ(MainScenarioList.Count(), 2);
  ASSERT_EQ(UserScenarioList.Count(), 1);
  EXPECT_FALSE(UserListShown);
  EXPECT_EQ(ChosenScenarioRow, 0);
  Frame(List, "NewGameScreens-SelectScenario-First");
  EXPECT_GT(InkShare(*MainScenarioList.Backgrounds[0]), 0.01);
  Click(List, "b_Users");
  EXPECT_TRUE(UserListShown);
  EXPECT_EQ(ChosenScenarioRow, 0);
  EXPECT_EQ(UserScenarioList.Data.Rows[0].FileName, "Sample.Zvl");
  auto* users = dynamic_cast<TGUI_Button*>(List->FindObject("b_Users"));
  ASSERT_NE(users, nullptr);
  EXPECT_TRUE(users->Disabled);
  Frame(List, "NewGameScreens-SelectScenario-Users");

  Click(List, "b_Main");
  EXPECT_FALSE(UserListShown);
  auto* main = dynamic_cast<TGUI_Button*>(List->FindObject("b_Main"));
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->Disabled);
  const int32_t second = 1;
  MainScenarioList.Backgrounds[second]->OnLeftUp(MainScenarioList.Backgrounds[second].get());
  EXPECT_EQ(ChosenScenarioRow, second);
  EXPECT_EQ(ChosenScenarioTitle, MainScenarioList.Data.Rows[second].Title);

  // The active tab again: back to the top with row 0 chosen.
  if (auto* bar = dynamic_cast<TGUI_ScrollBar*>(List->FindObject("sb_Bar"))) bar->SetPosition(0.5f);
  main->OnLeftUp(main);
  EXPECT_EQ(ChosenScenarioRow, 0);
  if (auto* bar = dynamic_cast<TGUI_ScrollBar*>(List->FindObject("sb_Bar"))) {
    EXPECT_EQ(bar->Position, 0.0f);
  }

  // A row not ready yet is refused; a ready one goes on to the hero screen.
  MainScenarioList.Data.Rows[0].NotReady = true;
  SelectScenario_OnYes();
  EXPECT_TRUE(Requests().empty());
  MainScenarioList.Data.Rows[0].NotReady = false;
  SelectScenario_OnYes();
  EXPECT_EQ(Requests(), (std::vector<TRequest>{{"SelectScenario_Window", GUI_WND_HIDE},
                                               {"SelectHero_Window", GUI_WND_SHOW}}));
}

// A world of user scenarios alone opens on the user tab; its empty main tab draws nothing, and
// Yes there does nothing.
TEST_F(NewGameScreens, AWorldOfUserScenariosAloneOpensOnTheUserTab) {
  MainScenarioList.Clear();
  Show(List);
  EXPECT_TRUE(UserListShown);
  EXPECT_EQ(ChosenScenarioRow, 0);
  Frame(List, "NewGameScreens-SelectScenario-UsersAlone");
  EXPECT_GT(InkShare(*UserScenarioList.Backgrounds[0]), 0.01);
  Click(List, "b_Main");
  EXPECT_FALSE(UserListShown);
  List->WindowProc(GUI_WND_ACTIVE, List);
  EXPECT_LT(InkShare(*UserScenarioList.Backgrounds[0]), 0.001);
  SelectScenario_OnYes();
  EXPECT_TRUE(Requests().empty());
  Click(List, "b_Users");
  EXPECT_TRUE(UserListShown);
  EXPECT_EQ(SelectScenario_ChosenRow()->FileName, "Sample.Zvl");
}

TEST_F(NewGameScreens, TheRemindersPrologueIsLookedForInTheUserListWhenTheMainOneIsEmpty) {
  Show(List);
  ASSERT_TRUE(MainMenuLinks.ChoosePrologue);
  // The project ships its prologue in the main list: the reminder chooses it there.
  EXPECT_TRUE(MainMenuLinks.ChoosePrologue());
  EXPECT_FALSE(UserListShown);
  ASSERT_NE(SelectScenario_ChosenRow(), nullptr);
  EXPECT_EQ(SelectScenario_ChosenRow()->FileName, "Scenario01_Prologue.Zvl");

  // Without a main list and a prologue nothing is chosen: the reminder sends the player to the list.
  MainScenarioList.Clear();
  EXPECT_FALSE(MainMenuLinks.ChoosePrologue());
  EXPECT_FALSE(UserListShown);
  ASSERT_EQ(UserScenarioList.Count(), 1);
  UserScenarioList.Data.Rows[0].FileName = "Scenario01_Prologue.Zvl";
  EXPECT_TRUE(MainMenuLinks.ChoosePrologue());
  EXPECT_TRUE(UserListShown);
  EXPECT_EQ(ChosenScenarioRow, 0);
  ASSERT_NE(SelectScenario_ChosenRow(), nullptr);
  EXPECT_EQ(SelectScenario_ChosenRow()->FileName, "Scenario01_Prologue.Zvl");

  // A main list, as the written rules have it: its prologue or its first row, the user list closed.
  ChooseWritten({1}, false);
  EXPECT_TRUE(MainMenuLinks.ChoosePrologue());
  EXPECT_FALSE(UserListShown);
  EXPECT_EQ(ChosenScenarioRow, 0);
}

TEST_F(NewGameScreens, AMysticOnlyScenarioOffersTheMysticAlone) {
  ChooseWritten({3}, false);
  Show(Hero);
  EXPECT_EQ(ChosenHero, 3);
  for (const auto& [name, visible] :
       {std::pair{"Btn_Knight", 0}, std::pair{"Btn_Baroness", 0}, std::pair{"Btn_Mystic", 1}})
    EXPECT_EQ(Hero->FindObject(name)->Visible, visible) << name;
  TextsIni->SelectSection("Texts");
  EXPECT_EQ(HeroName, Text_Get(*TextsIni, "HeroNameMystic"));
  EXPECT_EQ(SelectHero_NameField()->Text, HeroName);
  Frame(Hero, "NewGameScreens-SelectHero-Mystic");
}

TEST_F(NewGameScreens, CoatsAndTheNameField) {
  ChooseWritten({1, 2, 3}, false);
  HeroCoatChoice = 4;
  Show(Hero);
  EXPECT_EQ(ChosenHero, 1);
  SelectHero_Choose(2);
  EXPECT_EQ(PlayerCoat, 71);
  TextsIni->SelectSection("Texts");
  EXPECT_EQ(SelectHero_NameField()->Text, Text_Get(*TextsIni, "HeroNameBaroness"));
  // A typed name survives the arrows; another hero brings that hero's name.
  SelectHero_NameField()->Text = u"Ysolde";
  Click(Hero, "b_ArrowRight");
  EXPECT_EQ(HeroCoatChoice, 5);
  EXPECT_EQ(PlayerCoat, 72);
  EXPECT_EQ(SelectHero_NameField()->Text, u"Ysolde");
  SelectHero_Choose(1);
  EXPECT_EQ(SelectHero_NameField()->Text, Text_Get(*TextsIni, "HeroNameKnight"));
  SelectHero_NameField()->Text = u"Edwin";
  Hero->WindowProc(GUI_WND_HIDE, Hero);
  EXPECT_EQ(HeroName, u"Edwin");

  // A scenario without heroes: the arrows do nothing.
  ChooseWritten({}, false);
  Show(Hero);
  EXPECT_EQ(ChosenHero, 0);
  const int32_t coat = PlayerCoat, choice = HeroCoatChoice;
  Click(Hero, "b_ArrowLeft");
  Click(Hero, "b_ArrowRight");
  EXPECT_EQ(PlayerCoat, coat);
  EXPECT_EQ(HeroCoatChoice, choice);
  HeroCoatChoice = 1;
}

TEST_F(NewGameScreens, KeysWaitWhileTheNameHasTheFocusAndNoFollowsTheTutorial) {
  ChooseWritten({1}, false);
  Show(Hero);
  ASSERT_TRUE(SelectHero_NameField()->Focused());
  for (int32_t key : {VK_SPACE, VK_ESCAPE}) {
    GUI_Keys[key] = {1, 0, 0};
    Hero->WindowProc(GUI_WND_ACTIVE, Hero);
    GUI_Keys[key] = {0, 1, 0};
    Hero->WindowProc(GUI_WND_ACTIVE, Hero);
    GUI_Keys[key] = {};
  }
  EXPECT_TRUE(Requests().empty());

  Click(Hero, "b_No");
  EXPECT_EQ(Requests(), (std::vector<TRequest>{{"SelectHero_Window", GUI_WND_HIDE}}));
  Processor->Queue.clear();
  options_.SelectSection("Main");
  options_.WriteString("TutorialCompleted", "Yes");
  Click(Hero, "b_No");
  EXPECT_EQ(Requests(), (std::vector<TRequest>{{"SelectHero_Window", GUI_WND_HIDE},
                                               {"SelectScenario_Window", GUI_WND_SHOW}}));
}

TEST_F(NewGameScreens, DifficultyAndPersonalization) {
  EXPECT_EQ(DifficultyLevel, 2);
  Click(Level, "b_DL3");
  EXPECT_EQ(DifficultyLevel, 3);
  EXPECT_TRUE(dynamic_cast<TGUI_Button*>(Level->FindObject("b_DL3"))->Disabled);
  EXPECT_FALSE(dynamic_cast<TGUI_Button*>(Level->FindObject("b_DL2"))->Disabled);
  auto* box = dynamic_cast<TGUI_CheckBox*>(Level->FindObject("cb_SUP"));
  ASSERT_NE(box, nullptr);
  SelectLevel_ShowPersonalization(true);
  EXPECT_TRUE(box->Visible && box->Input);
  box->IsChecked = 1;
  Level->WindowProc(GUI_WND_HIDE, Level);
  EXPECT_TRUE(PersonalizationOn);
  Show(Level);
  Frame(Level, "NewGameScreens-SelectLevel");
  // A scenario without the switch: hidden, unchecked, and off for the game.
  SelectLevel_ShowPersonalization(false);
  EXPECT_FALSE(box->Visible || box->Input || box->IsChecked);
  Level->WindowProc(GUI_WND_HIDE, Level);
  EXPECT_FALSE(PersonalizationOn);
  Click(Level, "b_Next");
  EXPECT_EQ(Requests(), (std::vector<TRequest>{{"SelectLevel_Window", GUI_WND_HIDE},
                                               {"SelectHero_Window", GUI_WND_HIDE}}));
}

// The loading screen runs the start on its thread, then hands over: to the map after a start, back
// to the scenario list (no restart copy, the game as it was) after a refused scenario.
TEST_F(NewGameScreens, TheLoadingScreenHandsOverToTheMapOrBackToTheList) {
  TGUI_GraphicWindow* loading = ScenarioLoading_CreateWindow();
  TGUI_Window map(Render, "Map_Window");
  ScenarioStartHooks.MapWindow = &map;
  ScenarioStartHooks.ListWindow = List;
  ScenarioStart_Session = world_.Session.get();
  world_.Session->ProgramFolder = world_.Program;
  const std::string savedUser = UserFolder;
  UserFolder = world_.Path("");
  PlayerName = "tester";
  const auto run = [&] { return RunLoadingScreen(*Processor, loading); };
  ChooseWritten({1}, false);
  EXPECT_EQ(run(),
            (std::vector<TRequest>{{"ScenarioLoading_Window", GUI_WND_HIDE}, {"Map_Window", GUI_WND_SHOW}}));
  EXPECT_TRUE(ScenarioStart_Succeeded);
  EXPECT_EQ(world_.Session->Map.ScenarioBaseName, "written");
  const uint64_t before = SavedTables_Hash(world_.Session->Campaign);
  std::filesystem::remove(world_.Root / "tester1000.startscenario");

  // A file whose header reads and whose body is refused.
  WriteRefusedBody(world_.Path("Scenarios\\Written.Zvl"), world_.Path("Scenarios\\Broken.Zvl"));
  MainScenarioList.Data.Rows[0].FileName = "Broken.Zvl";
  TMapState probe;
  ASSERT_TRUE(Map_ReadHeader(probe, world_.Path("Scenarios\\Broken.Zvl")));
  const auto requests = run();
  EXPECT_FALSE(ScenarioStart_Succeeded);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front(), (TRequest{"ScenarioLoading_Window", GUI_WND_HIDE}));
  EXPECT_EQ(requests.back(), (TRequest{"SelectScenario_Window", GUI_WND_SHOW}));
  EXPECT_EQ(SavedTables_Hash(world_.Session->Campaign), before);
  EXPECT_FALSE(std::filesystem::exists(world_.Root / "tester1000.startscenario"));
  EXPECT_EQ(world_.Session->Map.ScenarioBaseName, "written");

  // A save that cannot be read leads back to the main menu, not into the map.
  TGUI_Window menu(Render, "MainMenu_Window");
  ScenarioStartHooks.MenuWindow = &menu;
  SaveLoad_PendingLoad = "missing.sav";
  EXPECT_EQ(run(), (std::vector<TRequest>{{"ScenarioLoading_Window", GUI_WND_HIDE},
                                          {"MainMenu_Window", GUI_WND_SHOW}}));
  EXPECT_TRUE(SaveLoad_PendingLoad.empty());
  EXPECT_EQ(SavedTables_Hash(world_.Session->Campaign), before);

  ScenarioStart_Session = nullptr;
  ScenarioStartHooks = {};
  UserFolder = savedUser;
  PlayerName.clear();
}

}  // namespace

// The journal and victory windows on the real "Journal.ini" and "Victory.ini" of the built
// program folder, over a small world made in code with a few story events run.
#include <gtest/gtest.h>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "game/Events/Victory.h"
#include "game/Journal/Journal.h"
#include "game/Journal/JournalWindow.h"
#include "game/Journal/MiniMap.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_front/FrontTestSupport.h"
#include "tests/game_journal/JournalTestSupport.h"
#include "tests/game_saves/SaveWorld.h"

namespace game_journal {
namespace {

// Adds an event to a running game's tables, with its record of runs.
int32_t AddGameEvent(TGameSession& session, const std::u16string& title, const TChoiceSpec& choice) {
  TMapState& map = session.Map;
  if (map.StoryEvents.empty()) {
    map.StoryEvents.resize(1);
    map.StoryEventRows.resize(1);
    map.StoryEventTexts.resize(1);
  }
  map.StoryEventTexts.resize(map.StoryEvents.size());
  TStoryEventStart start{};
  start.ChoiceCount = 1;
  TStoryEventRows rows;
  TStoryChoice c;
  c.Select.Quest = choice.Quest ? 1 : 0;
  c.Select.Journal = choice.Note ? 1 : 0;
  c.Results = choice.Results;
  rows.Choices.push_back(c);
  TStoryEventText text;
  text.Title = title;
  text.JournalTexts.push_back(choice.Text);
  map.StoryEvents.push_back(start);
  map.StoryEventRows.push_back(rows);
  map.StoryEventTexts.push_back(text);
  session.State.StoryEventStates.resize(map.StoryEvents.size(), TStoryEventState{0, -1, 0, -10000, {}, 0});
  return ++map.StoryEventCount;
}

void RunEvent(TGameSession& session, int32_t event) {
  TStoryEventState& state = session.State.StoryEventStates[size_t(event)];
  ++state.FireCount;
  state.LastChoice = 0;
  state.LastFired = session.State.GameClock - 90 * 10000;
}

// The windows' fixture over a started game of a small world.
class WorldWindowFixture : public FrontWindowFixture {
 protected:
  void StartWorld(int32_t armies, int32_t buildings) {
    World = std::make_unique<game_saves::TSaveWorld>(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    auto scenario = game_saves::MakeScenario(armies, buildings);
    World->WriteScenario(*scenario, "World");
    World->StartNew("World");
  }
  std::unique_ptr<game_saves::TSaveWorld> World;
};

class JournalWindow : public WorldWindowFixture {
 protected:
  void SetUp() override {
    FrontWindowFixture::SetUp();
    StartWorld(6, 3);
    TGameSession& s = *World->Session;
    s.State.StoryEventStates.resize(1);
    Quest = AddGameEvent(s, u"The Lost Ledger",
                         {true,
                          false,
                          {JournalResult(JournalResult_Marker, 1, 1)},
                          u"The miller has lost his ledger on the road to the ford. Find it before the tax "
                          u"collector comes."});
    Line = AddGameEvent(s, u"Tracks by the Ford",
                        {false,
                         true,
                         {JournalResult(JournalResult_Parent, Quest)},
                         u"Boot prints lead from the ford towards the old mill."});
    Note =
        AddGameEvent(s, u"A Song at the Inn", {false, true, {}, u"The innkeeper sang of the border wars."});
    for (int32_t e : {Quest, Line, Note}) RunEvent(s, e);
    JournalSession = &s;
    Map_Window = nullptr;
    ASSERT_NE(Journal_CreateWindow(), nullptr);
    Journal_StartScenario();
  }
  void TearDown() override {
    Journal_Free();
    JournalSession = nullptr;
    World.reset();
    FrontWindowFixture::TearDown();
  }
  // Opens the journal and runs its first frames; the window.
  TGUI_GraphicWindow& Open() {
    Processor->Queue.clear();
    Journal_Open();
    EXPECT_EQ(Processor->Queue.size(), 1u);
    TGUI_GraphicWindow& w = *static_cast<TGUI_GraphicWindow*>(Processor->Queue.at(0).Window);
    EXPECT_EQ(Processor->Queue[0].Code, GUI_WND_SHOW);
    Processor->Queue.clear();
    Processor->TopWindow = &w;
    w.WindowProc(GUI_WND_SHOW, &w);
    w.WindowProc(GUI_WND_ACTIVE, &w);
    return w;
  }
  std::vector<int32_t> ShownEvents() const {
    const TQuestList& list = Journal().JournalQuestList;
    std::vector<int32_t> events;
    for (int32_t r = 1; r <= list.Count; ++r)
      if (list.Rows[size_t(r)].Visible) events.push_back(list.Events[size_t(r)]);
    return events;
  }

  int32_t Quest = 0, Line = 0, Note = 0;
};

TEST_F(JournalWindow, OpensOnTheMainTabAndClearsTheMapsNotice) {
  EXPECT_TRUE(Journal_UpdateGameEvent(Quest));
  EXPECT_TRUE(Journal_HasNews(Journal()));
  MapSuspended = false;
  TGUI_GraphicWindow& w = Open();
  EXPECT_TRUE(MapSuspended);
  EXPECT_FALSE(Journal_HasNews(Journal()));
  EXPECT_EQ(Journal().JournalTab, JournalTab_Main);
  EXPECT_EQ(ShownEvents(), (std::vector<int32_t>{Quest, Line}));
  // The minimap lies on the page at zoom 1.
  EXPECT_FALSE(MiniMap().MiniMapFollow);
  EXPECT_EQ(MiniMap().X, w.GetVariable("s_Map.X"));
  EXPECT_EQ(MiniMap().ViewSide, MapImageSize);
  // The map picture's shader must not reach the markers drawn over it: each names its own.
  T3D_Render& render = *w.Render;
  int32_t sprites = 0;
  for (const TMiniMapMarker& marker : MiniMap().MiniMapMarkers)
    for (int32_t slot : {marker.Icon, marker.IconBack, marker.CaptionSprite, marker.CaptionBack}) {
      if (marker.Kind == 0) continue;
      const T3D_Sprite* sprite = render.Sprite_Get(slot);
      ASSERT_NE(sprite, nullptr);
      int32_t pixel = -1;
      for (const T3D_PassShader& shader : sprite->Shaders)
        if (shader.PassName == "GUI" && shader.Kind == 0) pixel = shader.Shader;
      EXPECT_GE(pixel, 0);
      ++sprites;
    }
  EXPECT_GT(sprites, 0);
  WriteFrame("journal-01-main");
  // Expanding the quest by its title opens the quest and its line, and shows its track box.
  auto* area = dynamic_cast<TGUI_Object*>(w.FindObject("objExpand[1]"));
  ASSERT_NE(area, nullptr);
  area->OnLeftUp(area);
  EXPECT_TRUE(Journal().JournalEntries[size_t(Quest)].Expanded);
  w.WindowProc(GUI_WND_ACTIVE, &w);
  EXPECT_TRUE(Journal().JournalQuestList.Rows[2].Open);
  auto* track = dynamic_cast<TGUI_CheckBox*>(w.FindObject("cbTrack[1]"));
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->Visible, 1);
  track->IsChecked = 1;
  track->OnLeftUp(track);
  EXPECT_TRUE(Journal().JournalEntries[size_t(Quest)].Tracked);
  w.WindowProc(GUI_WND_ACTIVE, &w);
  WriteFrame("journal-02-expanded");
}

TEST_F(JournalWindow, KeysCloseAndSwitchTabs) {
  TGUI_GraphicWindow& w = Open();
  for (int32_t key : {int32_t('M'), int32_t('J'), int32_t('Q'), int32_t(VK_ESCAPE), int32_t(VK_SPACE)}) {
    SCOPED_TRACE(key);
    MapSuspended = true;
    const auto requests = PressKey(key, [&] { w.WindowProc(GUI_WND_ACTIVE, &w); });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Code, GUI_WND_HIDE);
    EXPECT_FALSE(MapSuspended);
  }
  const std::pair<int32_t, int32_t> tabs[] = {{VK_F1 + 1, JournalTab_Other},
                                              {VK_F1 + 2, JournalTab_Done},
                                              {VK_F1 + 3, JournalTab_All},
                                              {VK_F1, JournalTab_Main}};
  for (const auto& [key, tab] : tabs) {
    PressKey(key, [&] { w.WindowProc(GUI_WND_ACTIVE, &w); });
    EXPECT_EQ(Journal().JournalTab, tab) << key;
  }
  // Closing puts the minimap back into the map's scroll, following the hero.
  w.WindowProc(GUI_WND_HIDE, &w);
  EXPECT_TRUE(MiniMap().MiniMapFollow);
  EXPECT_EQ(MiniMap().W, 300);
}

// Each tab's caption, as the screen writes it in the 19-pixel font, fits its tab in both languages;
// the All caption is centred on 104 pixels from its tab's left edge.
TEST_F(JournalWindow, EveryTabCaptionFitsItsTabInEitherLanguage) {
  TGUI_GraphicWindow& w = Open();
  T3D_Font* font = w.Render->Font_Get(SupportRender().Fonts.Candara[font19]);
  ASSERT_NE(font, nullptr);
  const int32_t sprite = w.Render->Sprite_Create(0, 0, 0);
  const std::pair<const char*, const char*> tabs[] = {{"b_Main", "sJournalButtonMain"},
                                                      {"b_Other", "sJournalButtonOther"},
                                                      {"b_Done", "sJournalButtonDone"},
                                                      {"b_All", "sJournalButtonAll"}};
  const std::string saved = LanguageSuffix;
  for (const char* language : {"_Eng", "_Rus"}) {
    LanguageSuffix = language;
    ASSERT_TRUE(TextsIni->SelectSection("Texts"));
    for (const auto& [button, key] : tabs) {
      const TGUI_Object* tab = w.FindObject(button);
      ASSERT_NE(tab, nullptr) << button;
      const std::u16string caption = Text_Get(*TextsIni, key);
      ASSERT_FALSE(caption.empty()) << language << " " << key;
      font->BuildTextW(caption, sprite, 0xFF000000u, 0);
      const int32_t width = int32_t(std::lrint(w.Render->Sprite_Get(sprite)->Width));
      // The tab's picture leaves a few pixels of its rim on either side.
      const int32_t span = std::string_view(button) == "b_All" ? 104 : tab->Width;
      EXPECT_LE(width, span - 8) << language << " " << key;
    }
  }
  LanguageSuffix = saved;
}

class VictoryWindow : public WorldWindowFixture {
 protected:
  void SetUp() override {
    FrontWindowFixture::SetUp();
    StartWorld(2, 1);
    VictorySession = World->Session.get();
    Window = Victory_CreateWindow();
    ASSERT_NE(Window, nullptr);
    Processor->TopWindow = Window;
  }
  void TearDown() override {
    Victory_Free();
    // The loader keeps the window it made; it goes before the renderer does.
    Loading_Free();
    VictorySession = nullptr;
    World.reset();
    FrontWindowFixture::TearDown();
  }
  void Show(const TVictoryResult& result) {
    VictoryScreen().Result = result;
    Window->WindowProc(GUI_WND_SHOW, Window);
    Window->WindowProc(GUI_WND_ACTIVE, Window);
  }
  int32_t Visible(const char* name) {
    const TGUI_Object* o = Window->FindObject(name);
    return o != nullptr ? o->Visible : -1;
  }

  TGUI_GraphicWindow* Window = nullptr;
};

TEST_F(VictoryWindow, ShowsTheRewardTrophiesAndTheDefeatChoices) {
  TVictoryResult won;
  won.Outcome = 2;
  won.RewardGold = 120;
  won.Trophies = {Victory_GoldTrophy, 1, 2, 3, 4, 5};
  won.Gains[1] = 35;
  VictoryScreen().Victory_FirstTrophy = 4;
  Show(won);
  EXPECT_EQ(VictoryScreen().Victory_FirstTrophy, 0);
  EXPECT_EQ(Window->GetVariable("Items.vis"), 1);
  EXPECT_EQ(Window->GetVariable("s_List.Width"), 6 * 99 + 20);
  EXPECT_EQ(Visible("b_Close"), 1);
  EXPECT_EQ(Visible("b_ExitToWin"), 0);
  EXPECT_EQ(Visible("c_Text"), 1);
  EXPECT_EQ(Visible("objTrophy[0]"), 1);
  EXPECT_EQ(Visible("objTrophy[4]"), 0);
  WriteFrame("victory-01-won");
  Victory_OnArrowRight();
  Victory_OnArrowRight();
  Victory_OnArrowRight();
  EXPECT_EQ(VictoryScreen().Victory_FirstTrophy, 2);
  EXPECT_EQ(Visible("objTrophy[5]"), 1);
  EXPECT_EQ(Visible("objTrophy[1]"), 0);

  TVictoryResult lost;
  lost.Outcome = 3;
  lost.Defeated = true;
  Show(lost);
  EXPECT_EQ(Window->GetVariable("Defeat.mode"), 1);
  EXPECT_EQ(Window->GetVariable("LoadGame.vis"), 0);
  EXPECT_EQ(Visible("b_ExitToWin"), 1);
  EXPECT_EQ(Visible("b_Close"), 0);
  EXPECT_EQ(Visible("objTrophy[2]"), 0);
  EXPECT_EQ(Visible("c_Text"), 0);
  WriteFrame("victory-02-defeat");
}

// Back to the map after a battle an event started, the story is looked at again at the next frame,
// which lets go of the event: the map may be paused, and nothing else would.
TEST_F(VictoryWindow, BackToTheMapTheStoryIsLookedAtAgain) {
  TVictoryResult won;
  won.Outcome = 2;
  Show(won);
  Event_CheckDue = false;
  Victory_OnContinue();
  EXPECT_TRUE(Event_CheckDue);
  Event_CheckDue = false;
}

// Whatever window the map comes back from, its showing puts the minimap back into the scroll,
// following the hero.
TEST_F(JournalWindow, TheMapsShowingPutsTheMinimapBackIntoItsScroll) {
  Open();
  ASSERT_FALSE(MiniMap().MiniMapFollow);
  Journal_BindMap();
  ASSERT_TRUE(MapScreenLinks.MinimapOnShow);
  MapScreenLinks.MinimapOnShow();
  EXPECT_TRUE(MiniMap().MiniMapFollow);
  EXPECT_EQ(MiniMap().X, MiniMapScroll_X() + 10);
  EXPECT_EQ(MiniMap().Y, MiniMapScroll_Y() + 37);
  EXPECT_EQ(MiniMap().W, 300);
  MapScreenLinks = {};
  MapInputHooks = {};
  MapOverlayHooks = {};
}

}  // namespace
}  // namespace game_journal

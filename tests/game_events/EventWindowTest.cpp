// The event window on the real "Event.ini": a dialogue's pages, the Yes/No pair on the last page
// only, keys that act on release, the answer text with the results panel, and silent events.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "campaign/StoryResults.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventResults.h"
#include "game/Events/EventWindow.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Console.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_front/FrontTestSupport.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

constexpr int32_t Dialogue = 1, Silent = 2, Choice = 3;

class EventWindowUi : public FrontWindowFixture {
 protected:
  void SetUp() override {
    FrontWindowFixture::SetUp();
    World = std::make_unique<game_saves::TSaveWorld>(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    auto scenario = game_saves::MakeScenario(3, 2);
    World->WriteScenario(*scenario, "Event");
    World->StartNew("Event");
    TimeSource = [](bool) { return HintFixture::Now; };
    savedSuffix_ = LanguageSuffix;
    LanguageSuffix = "_Eng";
    Map_BindSession(World->Session.get());
    MapCommand_Reset();
    MapSuspended = false;
    AddEvents();
    ASSERT_NE(Event_CreateWindow(), nullptr);
    Processor->TopWindow = Event_Window;
  }
  void TearDown() override {
    Event_Free();
    LanguageSuffix = savedSuffix_;
    Map_BindSession(nullptr);
    MapCommand_Reset();
    Event_Current = 0;
    Event_AnswerPending = Event_Hold = false;
    EventResults_ClearRecord();
    World.reset();
    FrontWindowFixture::TearDown();
  }

  // A Yes/No dialogue of three speakers whose Yes pays 100 gold and has an answer text, and an
  // event carried out without the window that pays 7 gold.
  void AddEvents() {
    TMapState& map = World->Session->Map;
    map.StoryEventCount = 3;
    map.StoryEvents.assign(4, TStoryEventStart{});
    map.StoryEventRows.assign(4, TStoryEventRows{});
    map.StoryEventTexts.assign(4, TStoryEventText{});
    map.StoryEventCalk.assign(4, TStoryEventCalkData{});
    TStoryEventStart& dialogue = map.StoryEvents[Dialogue];
    dialogue.Mode = 1;
    dialogue.ChoiceMode = 1;
    dialogue.ChoiceCount = 2;
    auto gold = [](int32_t amount) {
      TStoryResult row{};
      row.Kind = rsGold;
      row.Values[0] = amount;
      return row;
    };
    map.StoryEventRows[Dialogue].Choices = {{TSelect{0, 0, {}, 1, 0, 0}, {gold(100)}}, {TSelect{}, {}}};
    map.StoryEventTexts[Dialogue].Text =
        u"<preamb>for the editor</preamb>\r\n<p=hero>: The road is quiet tonight.\r\n"
        u"<p=Stranger>Too quiet, warden. <a>He looks over his shoulder.</a> Will you pay the toll?\r\n"
        u"<p=author>The wind turns.";
    map.StoryEventTexts[Dialogue].Captions = {u"The stranger bows and takes his leave.", u""};
    map.StoryEvents[Silent].ChoiceCount = 1;
    map.StoryEventRows[Silent].Choices = {{TSelect{}, {gold(7)}}};
    // A choice list of two own answers, the second paying 5 gold.
    map.StoryEvents[Choice].Mode = 3;
    map.StoryEvents[Choice].ChoiceMode = 2;
    map.StoryEvents[Choice].ChoiceCount = 2;
    map.StoryEventRows[Choice].Choices = {{TSelect{}, {}}, {TSelect{0, 0, {}, 1, 0, 0}, {gold(5)}}};
    map.StoryEventTexts[Choice].Text = u"A fork in the road.";
    map.StoryEventTexts[Choice].ChoiceTexts = {u"Go north", u"Go south"};
    map.StoryEventTexts[Silent].Title = u"A quiet night#editor note";
    World->Session->State.StoryEventStates.resize(4);
  }
  TCampaignState& State() { return World->Session->State; }
  void Frame() { Event_Window->WindowProc(GUI_WND_ACTIVE, Event_Window); }
  // The queued state change of the window, then the queue emptied.
  int32_t TakeRequest() {
    int32_t code = 0;
    for (const TGUI_StateRequest& r : Processor->Queue)
      if (r.Window == Event_Window) code = r.Code;
    Processor->Queue.clear();
    return code;
  }
  void SaveFrame(const std::string& name) {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb = ReadBack(width, height);
    const std::string folder = std::string(TV_BUILD_DIR) + "/test-frames";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/" + name + ".png"), width, height, rgb));
  }

  std::unique_ptr<game_saves::TSaveWorld> World;
  std::string savedSuffix_;
};

// A talk begun in a building stands before the blurred map as one met on the road does: the map is
// drawn into the backdrop whichever screen the window opens over.
TEST_F(EventWindowUi, TheMapIsTheBackdropAlsoOverTheBuilding) {
  int32_t drawn = 0;
  const auto savedHook = MapSceneHooks.RenderBackdrop;
  const auto savedOpen = EventLinks.BuildingOpen;
  MapSceneHooks.RenderBackdrop = [&drawn] { ++drawn; };
  for (const bool building : {false, true}) {
    SCOPED_TRACE(building ? "over the building" : "over the map");
    EventLinks.BuildingOpen = [building] { return building; };
    drawn = 0;
    Event_Window->WindowProc(GUI_WND_SHOW, Event_Window);
    EXPECT_EQ(drawn, 1);
    Event_Window->WindowProc(GUI_WND_HIDE, Event_Window);
  }
  MapSceneHooks.RenderBackdrop = savedHook;
  EventLinks.BuildingOpen = savedOpen;
}

}  // namespace

TEST_F(EventWindowUi, DialoguePagesYesAndTheAnswerText) {
  Event_Current = -Dialogue;
  Event_PrepareText();
  ASSERT_EQ(TakeRequest(), GUI_WND_SHOW);
  EXPECT_TRUE(MapSuspended);
  ASSERT_EQ(Event_Paragraphs.size(), 3u);
  EXPECT_EQ(Event_Page, 0);
  EXPECT_EQ(Event_ButtonMode, 1);  // Yes/No only on the last page
  EXPECT_EQ(Event_Window->GetVariable("YesNo.vis"), 0);
  Event_Window->WindowProc(GUI_WND_SHOW, Event_Window);
  Frame();
  SaveFrame("EventWindow-speaker");

  // Space acts when it is let go, like a click.
  GUI_Keys[VK_SPACE] = {1, 0, 0};
  Frame();
  EXPECT_TRUE(Event_KeyHeld);
  EXPECT_EQ(Event_Page, 0);
  GUI_Keys[VK_SPACE] = {0, 1, 0};
  Frame();
  GUI_Keys[VK_SPACE] = {};
  EXPECT_EQ(Event_Page, 1);
  Event_OnNext(nullptr);
  EXPECT_EQ(Event_Page, 2);
  EXPECT_EQ(Event_ButtonMode, 2);
  EXPECT_EQ(Event_Window->GetVariable("YesNo.vis"), 1);
  Frame();
  SaveFrame("EventWindow-yesno");

  // Yes: answer 0 carried out, its answer text follows in a window of its own with the panel.
  const int32_t goldBefore = State().ArmyTable[0].Gold;
  Processor->Queue.clear();
  Event_OnNext(nullptr);
  EXPECT_EQ(TakeRequest(), GUI_WND_HIDE);
  EXPECT_EQ(State().ArmyTable[0].Gold, goldBefore + 100);
  EXPECT_EQ(State().StoryEventStates[Dialogue].LastChoice, 0);
  EXPECT_TRUE(Event_AnswerPending);
  EXPECT_EQ(EventCollect.GoldGained, 100);
  Event_Window->WindowProc(GUI_WND_HIDE, Event_Window);
  ASSERT_EQ(TakeRequest(), GUI_WND_SHOW);
  ASSERT_EQ(Event_Paragraphs.size(), 1u);
  EXPECT_EQ(Event_Page, -1);
  EXPECT_EQ(Event_Paragraphs[0].Text, u"The stranger bows and takes his leave.");
  EXPECT_EQ(Event_ButtonMode, 1);
  EXPECT_EQ(Event_Window->GetVariable("Items.vis"), 1);
  Frame();
  SaveFrame("EventWindow-answer");

  // Next closes the answer text and no event is due: the chain ends and the map resumes.
  Event_OnNext(nullptr);
  EXPECT_FALSE(Event_AnswerPending);
  Event_Window->WindowProc(GUI_WND_HIDE, Event_Window);
  EXPECT_FALSE(MapSuspended);
  EXPECT_EQ(Event_Window->GetVariable("Items.vis"), 0);
}

TEST_F(EventWindowUi, NoIsAnswerOneWithoutPanelAndSilentEventsNeedNoWindow) {
  // A Yes/No event whose No has no answer row: the model reports it once, nothing else goes wrong.
  World->Session->Map.StoryEventRows[Dialogue].Choices.pop_back();
  Engine_ClearErrorText();
  Event_Current = -Dialogue;
  Event_PrepareText();
  TakeRequest();
  Event_OnNo(nullptr);
  EXPECT_EQ(TakeRequest(), GUI_WND_HIDE);
  EXPECT_EQ(State().StoryEventStates[Dialogue].LastChoice, 1);
  const std::string errors = Engine_ErrorText();
  EXPECT_NE(errors.find("CHOICE OUT OF RANGE"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("CHOICE OUT OF RANGE"), errors.rfind("CHOICE OUT OF RANGE")) << errors;
  Engine_ClearErrorText();
  EXPECT_EQ(Event_Window->GetVariable("Items.vis"), 0);
  // Answer 1 has no text: closing goes straight on to the next event.
  Event_Window->WindowProc(GUI_WND_HIDE, Event_Window);
  EXPECT_FALSE(Event_AnswerPending);

  const int32_t goldBefore = State().ArmyTable[0].Gold;
  Event_Current = -Silent;
  Event_PrepareText();
  EXPECT_EQ(TakeRequest(), 0);
  EXPECT_EQ(State().StoryEventStates[Silent].FireCount, 1);
  EXPECT_EQ(State().ArmyTable[0].Gold, goldBefore + 7);
}

TEST_F(EventWindowUi, ChoiceListOffersFollowUpsLastFirstBeforeItsOwnAnswers) {
  Event_Current = -Choice;
  Event_PrepareText();
  ASSERT_EQ(TakeRequest(), GUI_WND_SHOW);
  State().Story.PendingFollowUps = {Silent};
  Event_ShowPage(Event_Page);
  auto* list = dynamic_cast<TGUI_StringList*>(Event_Window->FindObject("l_Choices"));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->Visible);
  ASSERT_EQ(list->Count, 3);
  EXPECT_EQ(list->Texts[0], u"A quiet night");
  EXPECT_EQ(list->Texts[2], u"Go south");
  auto* prompt = dynamic_cast<TGUI_Label*>(Event_Window->FindObject("c_Choice"));
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->GetText(), u"What will you do?");
  Frame();
  SaveFrame("EventWindow-choices");

  // The follow-up's title starts it unasked, and this event carries out no answer.
  Event_OnNext(nullptr);
  EXPECT_EQ(Event_Current, -Silent);
  EXPECT_EQ(State().StoryEventStates[Choice].FireCount, 0);

  // An own answer counts after the follow-ups: the third line is answer 1.
  Event_Current = -Choice;
  Event_PrepareText();
  State().Story.PendingFollowUps = {Silent};
  Event_ShowPage(Event_Page);
  list->SetHighlight(list->Lines[0].Key + 2);
  const int32_t goldBefore = State().ArmyTable[0].Gold;
  Event_OnNext(nullptr);
  EXPECT_EQ(State().StoryEventStates[Choice].LastChoice, 1);
  EXPECT_EQ(State().ArmyTable[0].Gold, goldBefore + 5);
}

TEST_F(EventWindowUi, SpeakersStayLoadedAcrossEvents) {
  const int32_t before = Event_SpeakerLoads();
  for (int32_t type : {7, 8, 7, 9}) Event_AddPersonage(type);
  EXPECT_EQ(Event_Personages.size(), 3u);
  Event_LoadPersonages();
  Event_AddPersonage(10);
  Event_LoadPersonages();
  EXPECT_EQ(Event_SpeakerLoads() - before, 4);  // each speaker once, however often the window opens
  Event_ShowSpeaker(8, 2);
  EXPECT_EQ(Event_Personages[1].ShownSide, 2);
  Event_ShowSpeaker(0, 0);
  EXPECT_EQ(Event_Personages[1].ShownSide, 0);
}

TEST_F(EventWindowUi, PicturePagesSwitchTheLayout) {
  struct TCase {
    std::u16string Text;
    int32_t ImageMode, DialogueMode;
    bool Shown;
  };
  const TCase cases[] = {
      {u"<image=..\\..\\saves\\x>The hall is cold.", 1, 0, true},  // shown as the fallback picture
      {u"The hall is cold.<image=x>", 1, 1, false},  // too near the end: text, the picture mode kept
      {u"The hall is cold.", 0, 1, false},
  };
  Event_Current = -Dialogue;
  Event_PrepareText();
  TakeRequest();
  for (const TCase& c : cases) {
    Event_Paragraphs[0].Text = c.Text;
    Event_ShowPage(0);
    EXPECT_EQ(Event_Window->GetVariable("Image.mode"), c.ImageMode) << c.Text.size();
    EXPECT_EQ(Event_Window->GetVariable("Dialogue.mode"), c.DialogueMode) << c.Text.size();
    EXPECT_EQ(Event_ImageShown, c.Shown) << c.Text.size();
  }
}

TEST_F(EventWindowUi, ARunningRestWaitsForTheWindowAndResumesAfterIt) {
  State().GameClock = 5000000;
  MapCommand_GameClock = [this] { return State().GameClock; };
  MapCommand_Add(12, 120, 2000, 0);
  MapCommand_Run();
  ASSERT_TRUE(MapWaitActive);
  HintFixture::Now += 500;  // a quarter of the wait has gone by
  State().GameClock += 300000;
  Event_Current = -Dialogue;
  Event_PrepareText();
  EXPECT_EQ(TakeRequest(), GUI_WND_SHOW);
  EXPECT_FALSE(MapWaitActive);
  ASSERT_FALSE(MapCommandQueue.empty());
  const TMapCommand& head = MapCommandQueue.front();
  EXPECT_EQ(head.Start, 0);
  EXPECT_EQ(head.Duration, 1500);
  EXPECT_EQ(head.Argument, 120 * 10000 - 300000);
  MapCommand_GameClock = nullptr;
}

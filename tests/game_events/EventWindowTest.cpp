// The event window on the real "Event.ini": a dialogue's pages, the Yes/No pair on the last page
// only, keys that act on release, the answer text with the results panel, and silent events.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "campaign/StoryResults.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventResults.h"
#include "game/Events/EventWindow.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Console.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/Video/VirtualKeys.h"
#include "tests/game_front/FrontTestSupport.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

constexpr int32_t Dialogue = 1, Silent = 2;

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
    Map_BindSession(World->Session.get());
    MapCommand_Reset();
    MapSuspended = false;
    AddEvents();
    ASSERT_NE(Event_CreateWindow(), nullptr);
    Processor->TopWindow = Event_Window;
  }
  void TearDown() override {
    Event_Free();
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
    map.StoryEventCount = 2;
    map.StoryEvents.assign(3, TStoryEventStart{});
    map.StoryEventRows.assign(3, TStoryEventRows{});
    map.StoryEventTexts.assign(3, TStoryEventText{});
    map.StoryEventCalk.assign(3, TStoryEventCalkData{});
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
    World->Session->State.StoryEventStates.resize(3);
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
};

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
  Event_Current = -Dialogue;
  Event_PrepareText();
  TakeRequest();
  Event_OnNo(nullptr);
  EXPECT_EQ(TakeRequest(), GUI_WND_HIDE);
  EXPECT_EQ(State().StoryEventStates[Dialogue].LastChoice, 1);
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

// The hints' state machine on a scripted clock and pointer, their layout, the notices that stack
// and expire, and where a hint stands against the owner, the pointer and the screen edges.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Shell/ScreenText.h"
#include "tests/game_widgets/HintTestSupport.h"

namespace {

class Hints : public HintFixture {};

TEST_F(Hints, StatesFollowThePointerTheOwnerAndTheClock) {
  Start();
  // One frame and the state expected after it. A mouseX of -1 leaves the pointer where it is, and
  // before runs ahead of the frame.
  struct Step {
    int32_t elapsed, hovered;
    uint8_t state;
    int32_t mouseX = -1;
    std::function<void(THint&)> before = nullptr;
  };
  struct Case {
    const char* name;
    std::function<void(THint&)> setup;
    std::vector<Step> steps;
  };
  // The argument is ignored because WidgetHint fills HintTable[0], the same entry the loop passes
  // in. In the first case hovering owner 1 counts as leaving, since the hint belongs to owner 0,
  // and the last hover finds it already released.
  const auto widget = [this](THint&) { WidgetHint(u"Hire a unit"); };
  const std::vector<Case> cases = {
      {"opens one frame after the hover, released two frames after the leave",
       widget,
       {{16, -1, hsWaiting},
        {16, 0, hsOpening},
        {16, 0, hsShown},
        {16, 0, hsShown},
        {16, 1, hsClosing},
        {16, -1, hsOff},
        {16, 0, hsOff}}},
      {"the delay holds the opening",
       [this](THint& h) {
         WidgetHint(u"Hire a unit");
         // Counted from the frame that began the opening and exceeded, not merely reached: 100 +
         // 100 is still opening, 201 shows.
         h.Delay = 200;
       },
       {{16, 0, hsOpening}, {100, 0, hsOpening}, {100, 0, hsOpening}, {1, 0, hsShown}}},
      {"the opening wait",
       [this](THint& h) {
         WidgetHint(u"Hire a unit");
         // Strict as well: 50 is still waiting, 51 shows.
         h.OpeningWait = 50;
       },
       {{16, 0, hsOpening}, {50, 0, hsOpening}, {1, 0, hsShown}}},
      {"open bit 512 shows in the frame it opens",
       [this](THint& h) {
         WidgetHint(u"Hire a unit");
         h.OpenSet = HintHovered | HintSkipOpening;
       },
       {{16, -1, hsWaiting}, {16, 0, hsShown}}},
      {"a still pointer opens, a move closes",
       [this](THint& h) {
         WidgetHint(u"Hire a unit");
         // The pointer goes from 100 to 200 and 210, and opening starts in the first frame where
         // it stays put. The owner remains hovered to the end, so it is the single pixel to 211
         // that closes the hint and not the leave condition.
         h.OpenSet = HintStill;
       },
       {{16, 0, hsWaiting, 200},
        {16, 0, hsWaiting, 210},
        {16, 0, hsOpening, 210},
        {16, 0, hsShown, 210},
        {16, 0, hsClosing, 211},
        {16, 0, hsOff, 211}}},
      {"the closing wait",
       [this](THint& h) {
         WidgetHint(u"Hire a unit");
         // Unlike the opening waits this one ends when it is reached: 50 + 50 gives 100 and the
         // hint is off.
         h.ClosingWait = 100;
       },
       {{16, 0, hsOpening}, {16, 0, hsShown}, {16, -1, hsClosing}, {50, -1, hsClosing}, {50, -1, hsOff}}},
      {"shown longer than the limit closes",
       [this](THint& h) {
         WidgetHint(u"Hire a unit");
         // The default limit is 3000 and must be exceeded, so the hint closes at 3001 although its
         // owner is still hovered.
         h.CloseSet = HintTimed;
       },
       {{16, 0, hsOpening}, {16, 0, hsShown}, {3000, 0, hsShown}, {1, 0, hsClosing}, {16, 0, hsOff}}},
      {"a screen-driven hint stays until reset, then stays inert",
       [](THint& h) {
         // There is no owner, so hovering has no say: ShowNow opens the hint, and after the Reset
         // in the third step neither a hover nor 3000 more on the clock brings it back.
         h.Setup(HintManual, HintManual, nullptr, true, nullptr);
         h.Clear();
         h.AddLine();
         h.LineList()->AddText(u"Archer: 12 damage", Hint_Font(), -1, 2, HintTextColor, -1000);
         h.ShowNow();
       },
       {{16, -1, hsShown},
        {16, 0, hsShown},
        {16, 0, hsWaiting, -1, [](THint& h) { h.Reset(); }},
        {3000, 0, hsWaiting}}},
      {"lines of icons only never show",
       [](THint& h) {
         h.Setup(HintNotHovered, HintHovered, nullptr, true, nullptr);
         h.Clear();
         // One of the hint's own frame sprites serves as a ready-made icon.
         h.SetLineIcon(h.Frame[4]);
         h.Layout(0);
       },
       {{16, 0, hsOff}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THint& hint = HintTable[0];
    // Cases end in different states, so each starts from a released entry.
    hint.Release();
    GUI_MouseX = GUI_MouseY = 100;
    // A frame without elapsed time or hover comes before the set-up, so that the pointer's jump
    // back to 100 falls here and not in the first step.
    Frame(0);
    c.setup(hint);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (step.before) step.before(hint);
      Frame(step.elapsed, step.hovered, step.mouseX);
      // Cast to int because gtest would print a uint8_t as a character.
      EXPECT_EQ(int(hint.State), int(step.state)) << "step " << i;
    }
  }
  // A released hint forgets its owner and conditions: the next hover needs a new set-up.
  WidgetHint(u"Hire a unit");
  // Two hovered frames open and show the hint, two without a hover close and release it.
  for (int32_t hovered : {0, 0, -1, -1}) Frame(16, hovered);
  EXPECT_EQ(HintTable[0].Owner, nullptr);
  EXPECT_EQ(HintTable[0].OpenSet, 0);
}

TEST_F(Hints, LayoutMeasuresTheLinesAndSwitchesOffWithoutText) {
  Start();
  THint& hint = WidgetHint(u"Go");
  const TGUI_StringList& list = *hint.Lines[0].List;
  EXPECT_EQ(hint.Width, list.ListWidth());
  EXPECT_EQ(list.Width, 400);  // the screens' wrap width stays
  // 12 pixels are added to the text's height before the minimum of 32 applies.
  EXPECT_EQ(hint.Height, std::max(32, list.TextHeight() + 12));
  EXPECT_EQ(hint.Height, 32);  // a one-line hint is at least 32 high
  EXPECT_EQ(hint.State, hsWaiting);
  hint.Layout(80);
  // The argument is a lower bound: "Go" is narrower than 80 and gets 80, while a wider text keeps
  // its own width, as the next test shows.
  EXPECT_EQ(hint.Width, 80);

  // A last line still empty is not doubled; one with an icon is.
  hint.Clear();
  hint.AddLine();
  hint.AddLine();
  EXPECT_EQ(hint.Lines.size(), 1u);
  hint.SetLineIcon(hint.Frame[4]);
  hint.AddLine();
  EXPECT_EQ(hint.Lines.size(), 2u);
  hint.Layout(0);
  // The two lines hold an icon and nothing else, and without text there is nothing to show.
  EXPECT_EQ(hint.State, hsOff);

  // An icon and a label side by side.
  TGUI_Label* label = hint.LineLabel();
  label->SetText(u"250");
  // Asking for the label has already brought the hint back from off, before it is laid out again.
  EXPECT_EQ(hint.State, hsWaiting);
  hint.Layout(0);
  const T3D_Sprite* icon = Render->Sprite_Get(hint.Frame[4]);
  // The icon is in the first line and the label in the second, so the wider one sets the width and
  // the heights add up.
  EXPECT_EQ(hint.Width, std::max(int32_t(icon->Width), label->Width + 12));
  EXPECT_EQ(hint.Height, std::max(32, int32_t(icon->Height) + label->Height));

  // Several wrapped lines of different widths: the body fits the widest and every line is drawn
  // centred inside it.
  hint.Setup(HintNotHovered, HintHovered, Owners[0].get(), true, nullptr);
  hint.Clear();
  hint.AddText(u"A long description of the old watchtower that guards the river ford. Short.", Hint_Font());
  const TGUI_StringList& wrapped = *hint.Lines[0].List;
  // Without a wrap the loop below would not show that lines of different widths are centred.
  ASSERT_GE(wrapped.Count, 2);
  Frame(16, 0);
  Frame(16, 0);
  ASSERT_EQ(hint.State, hsShown);
  for (int32_t i = 0; i < wrapped.Count; ++i) {
    const int32_t w = int32_t(Render->Sprite_Get(wrapped.Lines[size_t(i)].TextSprite)->Width);
    // A body 300 wide leaves 288 inside the margins, so a line of 200 starts at 44. The tolerance
    // of 1 allows for rounding an odd remainder.
    EXPECT_NEAR(wrapped.Lines[size_t(i)].XOffset, (hint.Width - 12 - w) / 2, 1) << i;
  }
}

// If the list had narrowed its wrap width to the few characters of "7:05", the longer text would
// break into several lines and Count would not be 1.
TEST_F(Hints, ARefilledListWrapsAtTheScreensWidthNotTheLastText) {
  Start();
  THint& hint = WidgetHint(u"7:05");
  Frame(16, 0);
  Frame(16, 0);
  // The map's time hint on a move: the list is cleared and filled anew, the hint laid out again.
  TGUI_StringList& list = *hint.Lines[0].List;
  list.Clear();
  list.AddText(u"Evening, 10:15 of the third day", Hint_Font(), -1, 2, HintTextColor, -1000);
  hint.Layout(80);
  hint.State = hsShown;
  EXPECT_EQ(list.Count, 1);
  EXPECT_EQ(hint.Width, list.ListWidth());
}

TEST_F(Hints, RebuildingAHintOnEveryMoveLeavesNoSpritesBehind) {
  Start();
  WidgetHint(u"Road to Greyhold");
  Frame(16, 0);
  Frame(16, 0);
  // Counted once the hint has been drawn, so sprites made on the way to the first showing are part
  // of the baseline.
  const int32_t live = Render->LiveSprites;
  for (int32_t i = 0; i < 50; ++i) {
    // The tail runs from one to seven letters, so the text changes from one pass to the next.
    WidgetHint(u"Road to Greyhold, " + std::u16string(size_t(i % 7 + 1), u'x'));
    HintTable[0].AddSeparator();
    HintTable[0].Layout(0);
    // Set by hand so that the rebuilt hint counts as shown in the very next frame instead of going
    // through its opening.
    HintTable[0].State = hsShown;
    Frame(16, 0);
  }
  // Back to one line with one list, the make-up it had when the baseline was taken, so a sprite
  // left over from 50 rebuilds would show as a surplus.
  HintTable[0].Clear();
  HintTable[0].AddLine();
  HintTable[0].LineList();
  EXPECT_EQ(Render->LiveSprites, live);
}

// Entry 0 belongs to the widget hint and notices start at 1, yet the first still names entry 0 as
// its predecessor. Both notices open in the same frame, stay through 5000, and close together one
// tick later.
TEST_F(Hints, NoticesStackAndExpire) {
  Start();
  Hints_AddNotice(u"Greyhold was taken", Owners[0].get());
  Hints_AddNotice(u"Redmarsh held out", Owners[0].get());
  EXPECT_EQ(HintNoticeCounter, 2);
  EXPECT_EQ(HintTable[1].PreviousNotice, &HintTable[0]);
  EXPECT_EQ(HintTable[2].PreviousNotice, &HintTable[1]);
  EXPECT_EQ(HintTable[2].Index, 2);
  EXPECT_EQ(HintTable[2].ShowLimit, 5000);
  EXPECT_EQ(ListText(HintTable[2]), u"Redmarsh held out");
  Frame(16);
  Frame(16);
  EXPECT_EQ(HintTable[1].State, hsShown);
  EXPECT_EQ(HintTable[2].State, hsShown);
  Frame(5000);
  EXPECT_EQ(HintTable[1].State, hsShown);
  Frame(1);
  EXPECT_EQ(HintTable[1].State, hsClosing);
  Frame(16);
  EXPECT_EQ(HintTable[1].State, hsOff);
  EXPECT_EQ(HintTable[2].State, hsOff);
  EXPECT_EQ(HintTable[2].PreviousNotice, nullptr);
  EXPECT_EQ(HintNoticeCounter, 0);
  // Both gone: the next notice uses entry 1 again.
  Hints_AddNotice(u"Greyhold was retaken", Owners[0].get());
  EXPECT_EQ(HintNoticeCounter, 1);
  EXPECT_EQ(HintTable[1].State, hsWaiting);

  // Twelve live notices: the twelfth appends entry 12.
  for (int32_t i = 2; i <= 12; ++i)
    Hints_AddNotice(u"Notice " + std::u16string(1, char16_t(u'A' + i)), nullptr);
  // Entry 0 and twelve notices. The loop adds eleven to the one already there, and its last letter
  // is A + 12, hence M.
  ASSERT_EQ(HintTable.size(), 13u);
  EXPECT_EQ(HintTable[12].Index, 12);
  EXPECT_EQ(HintTable[12].PreviousNotice, &HintTable[11]);
  EXPECT_EQ(ListText(HintTable[12]), u"Notice M");
}

TEST_F(Hints, ANoticeWithNothingToShowIsReleasedAtOnce) {
  Start();
  Hints_AddNotice(u"", Owners[0].get());
  // The counter must fall back too, or an empty notice would be counted as a live one.
  EXPECT_EQ(HintNoticeCounter, 0);
  EXPECT_EQ(HintTable[1].State, hsOff);
  EXPECT_EQ(HintTable[1].PreviousNotice, nullptr);
}

TEST_F(Hints, BuildingNoticesNameTheBuildingAndTheOther) {
  Start();
  Shell_SetLanguage("ENG");
  TextsIni = std::make_unique<TIniFile>();
  // In the templates %% stands for the building and ## for the other side.
  const std::string texts =
      "[Texts]\nBuildingCaptured_Eng=%% was taken by ##.\nBuildingDefended_Eng=%% held out against ##.\n";
  TextsIni->LoadFromBuffer(texts.data(), texts.size());
  // Leading spaces and everything from the # on are dropped from the names, leaving "Greyhold" and
  // "Red Baron". A result of -1 gives the captured text, 0 the defended one, and 3 adds no notice,
  // so the count below is 2.
  Hints_BuildingNotice(u"  Greyhold #castle", u"Red Baron#2", -1, Owners[1].get());
  Hints_BuildingNotice(u"Redmarsh", u"the Wolves", 0, Owners[1].get());
  Hints_BuildingNotice(u"Redmarsh", u"the Wolves", 3, Owners[1].get());
  // The notices hold finished text by now, so the checks no longer need the file.
  TextsIni.reset();
  EXPECT_EQ(HintNoticeCounter, 2);
  EXPECT_EQ(ListText(HintTable[1]), u"Greyhold was taken by Red Baron.");
  EXPECT_EQ(ListText(HintTable[2]), u"Redmarsh held out against the Wolves.");
  EXPECT_EQ(HintTable[1].Owner, Owners[1].get());

  // The game's own texts hold both keys.
  TextsIni = std::make_unique<TIniFile>();
  TextsIni->Load(NativeToEnginePath(std::string(TV_SOURCE_DIR) + "/data/Config/Texts.Ini"));
  Hints_BuildingNotice(u"Greyhold", u"Red Baron", -1, Owners[1].get());
  TextsIni.reset();
  EXPECT_EQ(ListText(HintTable[3]), u"Greyhold is lost: Red Baron has taken it!");
}

TEST_F(Hints, PlacementKeepsToTheOwnerThePointerAndTheScreen) {
  Start();
  GuiWidth = 800;
  GuiHeight = 600;
  const int32_t cursor = Render->Sprite_Create(20, 30, 0);
  // With this offset the 20 by 30 cursor at pointer (300, 200) covers x 298 to 318 and y 197 to
  // 227, so the hint goes to (318, 227). Near the edges it ends at the cursor's left or top
  // instead: 790 - 2 = 788 and 595 - 3 = 592.
  Render->Sprite_Get(cursor)->MoveTo(-2, -3);
  struct Case {
    const char* name;
    bool notice;
    int32_t index;
    int32_t ownerX, ownerY, ownerW, ownerH;
    int32_t mouseX, mouseY;
    bool withCursor;
    // The expected place is a function of the hint's size, which depends on the measured text.
    std::function<int32_t(int32_t w)> x;
    std::function<int32_t(int32_t h)> y;
  };
  const std::vector<Case> cases = {
      {"under the owner", true, 1, 100, 100, 50, 20, 0, 0, true, [](int) { return 100; },
       [](int) { return 120; }},
      {"left of an owner at the right edge", true, 1, 790, 100, 10, 20, 0, 0, true,
       [](int w) { return 790 - w; }, [](int) { return 120; }},
      {"above an owner at the bottom", true, 1, 100, 580, 50, 20, 0, 0, true, [](int) { return 100; },
       [](int h) { return 580 - h - 20; }},
      {"the next notice 60 higher", true, 2, 100, 580, 50, 20, 0, 0, true, [](int) { return 100; },
       [](int h) { return 580 - h - 20 - 60; }},
      {"an owner not laid out keeps the last place", true, 1, 0, 100, 50, 20, 0, 0, true,
       [](int) { return 33; }, [](int) { return 44; }},
      {"beside the pointer", false, 0, 0, 0, 0, 0, 300, 200, true, [](int) { return 318; },
       [](int) { return 227; }},
      {"left of the pointer at the right edge", false, 0, 0, 0, 0, 0, 790, 200, true,
       [](int w) { return 788 - w; }, [](int) { return 227; }},
      {"above the pointer at the bottom", false, 0, 0, 0, 0, 0, 300, 595, true, [](int) { return 318; },
       [](int h) { return 592 - h; }},
      {"both in the corner", false, 0, 0, 0, 0, 0, 790, 595, true, [](int w) { return 788 - w; },
       [](int h) { return 592 - h; }},
      {"at the pointer without a cursor sprite", false, 0, 0, 0, 0, 0, 300, 200, false,
       [](int) { return 300; }, [](int) { return 200; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GUI_CursorSprite = c.withCursor ? cursor : -1;
    TGUI_Object& owner = *Owners[0];
    owner.X = c.ownerX, owner.Y = c.ownerY, owner.Width = c.ownerW, owner.Height = c.ownerH;
    THint& hint = HintTable[size_t(c.notice ? c.index : 0)];
    hint.Release();
    if (c.notice) {
      hint.Setup(HintTimed, HintTimed, &owner, true, &HintTable[size_t(c.index - 1)]);
      hint.AddText(u"Greyhold was taken by the Red Baron", Hint_Font());
      // Filled in by hand because the entry does not come from Hints_AddNotice; the index sets how
      // far up the stack the notice stands.
      hint.Index = c.index;
      hint.ShowLimit = 5000;
    } else {
      hint.Setup(HintNotHovered, HintHovered, &owner, true, nullptr);
      hint.AddText(u"Hire a unit", Hint_Font());
    }
    // A recognisable place, which the owner that is not laid out (x 0) must leave untouched.
    hint.X = 33, hint.Y = 44;
    // Put straight into the shown state with its time starting now, so a frame of zero length
    // places the hint without opening or expiring it.
    hint.State = hsShown;
    hint.StateTime = int32_t(Now);
    // A widget hint needs its owner hovered or its close condition would hold; a notice closes by
    // time.
    Frame(0, c.notice ? -1 : 0, c.mouseX, c.mouseY);
    ASSERT_EQ(hint.State, hsShown);
    EXPECT_EQ(hint.X, c.x(hint.Width));
    EXPECT_EQ(hint.Y, c.y(hint.Height));
    EXPECT_GE(hint.X, 0);
    EXPECT_GE(hint.Y, 0);
    EXPECT_LE(hint.X + hint.Width, GuiWidth);
    EXPECT_LE(hint.Y + hint.Height, GuiHeight);
    hint.Release();
  }
  // These notices were set up without Hints_AddNotice, so the shared counter is put back to zero
  // for the tests that follow.
  HintNoticeCounter = 0;
}

}  // namespace

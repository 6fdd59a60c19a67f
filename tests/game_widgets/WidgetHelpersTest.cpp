// The shared widget helpers: shortcut keys acting exactly like clicks, the display part of names,
// the attack value's text sprite, the plain-text hint and the hire slots offered to the player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/AIMain.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "game/Widgets/WidgetHelpers.h"
#include "tests/game_widgets/HintTestSupport.h"

namespace {

constexpr int32_t kSpace = 32, kEscape = 27;

// Counts both mouse handlers of one object. The handlers capture this, so a counter must outlive
// the object's last event and must not be moved after Bind.
struct TClickCount {
  int32_t Down = 0, Up = 0;
  void Bind(TGUI_Object& object) {
    object.OnLeftDown = [this](TGUI_Object*) { ++Down; };
    object.OnLeftUp = [this](TGUI_Object*) { ++Up; };
  }
};

// Runs the key helpers on a clock that a test moves by hand, and clears the global key states
// before and after so that no key stays down between tests.
class WidgetKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // Now is static, so a value left by a test, such as 5100, would carry over. Being static also
    // lets the clock lambda do without a capture.
    Now = 5000;
    TimeSource = [](bool) { return Now; };
    for (TGUI_KeyState& key : GUI_Keys) key = {};
  }
  void TearDown() override {
    for (TGUI_KeyState& key : GUI_Keys) key = {};
    TimeSource_Reset();
  }
  static inline uint32_t Now = 5000;
};

TEST_F(WidgetKeys, AKeyPressAndReleaseActLikeOneClick) {
  TGUI_Button button(nullptr);
  TClickCount clicks;
  clicks.Bind(button);
  bool held = false;
  // held is the caller's flag, changed by reference: the press sets it and the release clears it.
  // The press runs only OnLeftDown and the release only OnLeftUp.
  Button_Press(&button, held);
  EXPECT_TRUE(held);
  EXPECT_EQ(button.EnterTime, 5000);
  EXPECT_EQ(button.Current, button.Pressed);
  EXPECT_EQ(clicks.Down, 1);
  EXPECT_EQ(clicks.Up, 0);
  Now = 5100;
  Button_Release(&button, held);
  EXPECT_FALSE(held);
  EXPECT_EQ(button.LeaveTime, 5100);
  EXPECT_EQ(button.Current, button.Normal);
  EXPECT_EQ(clicks.Down, 1);
  EXPECT_EQ(clicks.Up, 1);
  // A window whose layout lacks the button: nothing happens.
  Button_Press(nullptr, held);
  EXPECT_FALSE(held);
}

TEST_F(WidgetKeys, ACheckBoxHandlerSeesTheMarkAsItWasAndDecides) {
  TGUI_CheckBox box(nullptr);
  std::vector<uint8_t> seen;
  // For a check box OnLeftUp runs at the press, with the mark still unchanged: the handler records
  // 0 and sets 1 itself. A flip by the helper, before or after the handler, would break the checks
  // below.
  box.OnLeftUp = [&](TGUI_Object* sender) {
    auto* self = static_cast<TGUI_CheckBox*>(sender);
    seen.push_back(self->IsChecked);
    self->IsChecked = 1;  // the map's pause handler sets it from its own state
  };
  bool held = false;
  CheckBox_Press(&box, held);
  EXPECT_TRUE(held);
  EXPECT_EQ(seen, std::vector<uint8_t>{0});
  EXPECT_EQ(box.IsChecked, 1);
  CheckBox_Release(&box, held);
  EXPECT_FALSE(held);
  EXPECT_EQ(seen.size(), 1u);  // the release runs nothing
  EXPECT_EQ(box.LeaveTime, 5000);
}

TEST_F(WidgetKeys, OneHeldShortcutKeyBlocksTheOthersUntilAKeyGoesUp) {
  TGUI_Button yes(nullptr), no(nullptr);
  TClickCount yesClicks, noClicks;
  yesClicks.Bind(yes);
  noClicks.Bind(no);
  const TShortcut shortcuts[] = {{kSpace, &yes, nullptr}, {kEscape, &no, nullptr}};
  bool held = false;
  // Plays one frame. Held lasts until the key goes up, while Released is a signal for a single
  // frame, so it is cleared once Shortcuts_Process has seen it.
  auto frame = [&](std::initializer_list<int32_t> down, std::initializer_list<int32_t> up) {
    for (int32_t k : down) GUI_Keys[k].Held = 1;
    for (int32_t k : up) GUI_Keys[k].Held = 0, GUI_Keys[k].Released = 1;
    Shortcuts_Process(shortcuts, held);
    for (TGUI_KeyState& key : GUI_Keys) key.Released = 0;
  };
  frame({kSpace}, {});
  EXPECT_TRUE(held);
  frame({}, {});  // held on: no second press
  // One flag serves the whole table, so the press of Escape is ignored while Space has it set.
  frame({kEscape}, {});
  EXPECT_EQ(yesClicks.Down, 1);
  EXPECT_EQ(noClicks.Down, 0);
  frame({}, {kEscape});  // any shortcut key going up releases its own button
  EXPECT_FALSE(held);
  EXPECT_EQ(noClicks.Up, 1);
  EXPECT_EQ(yesClicks.Up, 0);
  frame({}, {kSpace});  // nothing held any more: the release of Space does nothing
  EXPECT_EQ(yesClicks.Up, 0);
  frame({kSpace}, {});
  frame({}, {kSpace});
  // Two presses but one release: the first press of Space lost its release when Escape cleared the
  // flag.
  EXPECT_EQ(yesClicks.Down, 2);
  EXPECT_EQ(yesClicks.Up, 1);
  EXPECT_FALSE(held);
}

TEST(WidgetText, CutAtHash) {
  struct Case {
    const char16_t* text;
    const char16_t* cut;
  } cases[] = {
      {u"", u""},
      {u"#tail", u""},
      {u"Greyhold", u"Greyhold"},
      {u"  Greyhold   #castle of the march", u"Greyhold"},
      {u"Grey#hold#x", u"Grey"},
      {u"\t Old Mill \r\n", u"Old Mill"},
      {u"   ", u""},
  };
  // The text is cut at the first hash and then trimmed at both ends. Blanks inside, as in "Old
  // Mill", stay.
  for (const Case& c : cases) EXPECT_EQ(Text_CutAtHash(c.text), c.cut);
}

TEST(WidgetHire, OfferedSlotsNeedUnitsATypeAndTheSwitches) {
  auto unit = std::make_unique<TAIMainUnit>();
  TCampaign& campaign = unit->Campaign;
  campaign.State.BuildingCount = 2;
  // Buildings count from 1, so two of them need three entries.
  campaign.State.BuildingStateTable.resize(3);
  campaign.State.ArmyTable.resize(1);
  TGameBuilding& building = campaign.State.BuildingStateTable[2];
  TMapBuilding& record = campaign.Map.MapBuildings[2];
  // Slot numbers count from 1, the arrays from 0. An offer depends on two records: the type and
  // the number available come from the building's state, the two switches from the map.
  auto slot = [&](int32_t s, int16_t type, int16_t available, uint8_t open, uint8_t closed) {
    building.HireSlots[s - 1].UnitType = type;
    building.HireSlots[s - 1].Available = available;
    record.Hire[s - 1].HeroMayHire = open;
    record.Hire[s - 1].GarrisonEntry = closed;
  };
  slot(1, 5, 3, 1, 0);  // offered
  slot(2, 5, 0, 1, 0);  // sold out: offered only when the count is ignored
  slot(3, 0, 4, 1, 0);  // no unit type
  slot(4, 7, 2, 0, 0);  // not open to the player
  slot(5, 7, 2, 1, 1);  // closed
  slot(9, 8, 1, 1, 0);  // offered
  EXPECT_TRUE(Building_HireSlotOffered(campaign, 2, 1, false));
  EXPECT_FALSE(Building_HireSlotOffered(campaign, 2, 2, false));
  EXPECT_TRUE(Building_HireSlotOffered(campaign, 2, 2, true));
  // 0 and 10 lie outside the slots 1 to 9 and are refused; 0 would otherwise index element -1.
  EXPECT_FALSE(Building_HireSlotOffered(campaign, 2, 0, true));
  EXPECT_FALSE(Building_HireSlotOffered(campaign, 2, 10, true));
  EXPECT_EQ(Building_CountOfferedSlots(campaign, 2, false), 2);
  EXPECT_EQ(Building_CountOfferedSlots(campaign, 2, true), 3);
  EXPECT_EQ(Building_CountOfferedSlots(campaign, 3, true), 0);  // beyond the buildings
  EXPECT_EQ(Building_CountOfferedSlots(campaign, -1, true), 0);
  EXPECT_EQ(Building_CountPlayerOfferedSlots(campaign, false), 0);  // out in the open
  // The player's count follows the building in which the hero's army stands, so it now equals the
  // count of building 2.
  campaign.State.ArmyTable[HeroArmy].Building = 2;
  EXPECT_EQ(Building_CountPlayerOfferedSlots(campaign, false), 2);
  EXPECT_EQ(Building_CountPlayerOfferedSlots(campaign, true), 3);
}

class WidgetRender : public HintFixture {};

TEST_F(WidgetRender, AttackTextShowsTheSecondStrike) {
  Start();
  const int32_t font = SupportRender().Fonts.Candara[font15];
  struct Case {
    int32_t kind, maxWidth;
    int32_t quads;
    bool squeezed;
  } cases[] = {
      {135, 0, 4, false},     // bBow: 12x2
      {128, 0, 4, false},     // bSwordDagger
      {131, 0, 4, false},     // bMaceDagger
      {134, 0, 2, false},     // bSling: 12 alone
      {132, 0, 2, false},     // bClaws
      {129, 10, 4, true},     // narrower than the text: squeezed
      {130, 1000, 4, false},  // wider than the text: as it is
      {134, 10, 2, false},    // one strike is never squeezed
  };
  int32_t sprite = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.maxWidth));
    AttackText_Build(font, 12, c.kind, c.maxWidth, sprite);
    const T3D_Sprite* s = Render->Sprite_Get(sprite);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->QuadCount(), c.quads);
    // The filter bits start at bit 8, hence the shift. The mask must hold them whether or not the
    // text is squeezed, so that a refill also resets the 2 set by a squeezed build.
    EXPECT_EQ((s->States.Value & RS_FILTER0) >> 8, c.squeezed ? 2 : 0);
    EXPECT_EQ(s->States.Mask & RS_FILTER0, RS_FILTER0);
    for (int32_t q = 0; q < c.quads; ++q) {
      // Four vertices make a quad, so q * 4 is the first of quad q. In "12x2" quad 2 is the x:
      // half transparent at 128, its Y two less than that of the digits.
      const T3D_VertexSprite& v = s->Vertices[size_t(q) * 4];
      const bool x = c.quads == 4 && q == 2;
      EXPECT_EQ(v.Color >> 24, x ? 128u : 255u) << q;
      EXPECT_EQ(v.Color & 0xFFFFFF, 0u) << q;
      EXPECT_FLOAT_EQ(v.Y, x ? s->Vertices[0].Y - 2 : s->Vertices[0].Y) << q;
    }
    if (c.squeezed) {
      EXPECT_FLOAT_EQ(s->Width, 10.0f);
    }
  }
  // A fresh slot is made once and then refilled.
  const int32_t first = sprite;
  AttackText_Build(font, 7, 135, 0, sprite);
  EXPECT_EQ(sprite, first);
}

TEST_F(WidgetRender, PlainTextHintOpensOnTheOwner) {
  Start();
  Hint_ShowText(u"The hero's gold", Owners[1].get());
  THint& hint = HintTable[0];
  EXPECT_EQ(hint.Owner, Owners[1].get());
  EXPECT_EQ(hint.CloseSet, HintNotHovered);
  EXPECT_EQ(hint.OpenSet, HintHovered);
  EXPECT_EQ(hint.DropOwner, 1);
  EXPECT_EQ(ListText(hint), u"The hero's gold");
  // After two frames with the pointer on owner 1 the hint is shown; two frames with -1 turn it off
  // and let the owner go.
  Frame(16, 1);
  Frame(16, 1);
  EXPECT_EQ(hint.State, hsShown);
  // Only the text is replaced: the owner stays, and there is still one line, not two.
  Hint_SetText(u"The hero's gold: 250");
  EXPECT_EQ(hint.Owner, Owners[1].get());
  EXPECT_EQ(ListText(hint), u"The hero's gold: 250");
  ASSERT_EQ(hint.Lines.size(), 1u);
  EXPECT_EQ(hint.State, hsWaiting);  // a new text waits for the pointer again
  Frame(16, 1);
  Frame(16, 1);
  EXPECT_EQ(hint.State, hsShown);
  Frame(16, -1);
  Frame(16, -1);
  EXPECT_EQ(hint.State, hsOff);
  EXPECT_EQ(hint.Owner, nullptr);
}

}  // namespace

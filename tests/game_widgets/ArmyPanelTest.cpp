// Army panels and portraits over an army built in code: which place shows which unit, where the
// places stand, the slide and pulse timings on a scripted clock, the bar parts and marks, the
// drag threshold and the banish and payment buttons.
#include <gtest/gtest.h>

#include "engine/Tv6_GUI/Button.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/ScreenText.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/DragDrop.h"
#include "game/Widgets/ItemLists.h"
#include "platform/System/FileSystem.h"
#include "tests/game_widgets/PanelTestSupport.h"

namespace {

class ArmyPanels : public PanelFixture {
 protected:
  void MakePanel(uint8_t style, const std::string& window = "Tent_Window") {
    StartScreen(window);
    Panel = std::make_unique<TArmyPanel>();
    Panel->Session = session_.get();
    Panel->Init(Screen.get(), style);
  }
};

TEST_F(ArmyPanels, FormationPlacesMapToPanelPlaces) {
  const std::tuple<int32_t, int32_t, int32_t> cases[] = {{1, 1, 0},  {1, 5, 4},  {2, 2, 5},  {2, 5, 8},
                                                         {3, 2, 9},  {3, 4, 11}, {1, 0, -1}, {1, 6, -1},
                                                         {2, 1, -1}, {3, 5, -1}, {0, 3, -1}, {4, 2, -1}};
  for (const auto& [row, column, place] : cases)
    EXPECT_EQ(ArmyPanel_PlaceOf(row, column), place) << row << "," << column;
}

TEST_F(ArmyPanels, SetArmyPlacesRosterSlotsOneToTwelveByFormation) {
  MakePanel(PersIconArmy);
  AddUnit(0, 1, 1, 3);  // the hero, front centre
  AddUnit(0, 2, 2, 4);
  AddUnit(0, 5, 3, 2);
  AddUnit(0, 12, 1, 1);
  AddUnit(0, 13, 1, 5);  // a reserve: no portrait even with a place
  AddUnit(0, 7, 0, 0);   // no row: no panel place
  Panel->SelectedPlace = 3;
  Panel->SetArmy(0);
  EXPECT_EQ(Panel->SelectedPlace, -1);
  const TArmyUnits& roster = session_->State.ArmyUnitsTable[0];
  std::array<const TUnit*, 12> expected{};
  expected[2] = &roster.Place(1), expected[7] = &roster.Place(2), expected[9] = &roster.Place(5);
  expected[0] = &roster.Place(12);
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(Panel->Places[size_t(i)].Unit, expected[size_t(i)]) << i;
    EXPECT_EQ(Panel->Places[size_t(i)].Row, Army_SlotRow(i)) << i;
  }
  EXPECT_EQ(Panel->Places[7].Slot, 2);
  EXPECT_EQ(Panel->Places[7].Column, 4);
  EXPECT_EQ(Screen->FindObject("ArmyPersIcon7"), Panel->Places[7].Widget.get());

  // Victory and information panels leave out the fallen.
  session_->State.ArmyUnitsTable[0].Place(2).Health = 0;
  Panel->Free();
  Panel = std::make_unique<TArmyPanel>();
  Panel->Session = session_.get();
  Panel->Init(Screen.get(), PersIconVictory);
  Panel->SetArmy(0);
  EXPECT_EQ(Panel->Places[7].Unit, nullptr);
  EXPECT_NE(Panel->Places[2].Unit, nullptr);
}

TEST_F(ArmyPanels, PlacesStandInRowsWithTheRowStep) {
  MakePanel(PersIconArmy);
  Panel->Place(100, 50, 40, 110);
  const std::tuple<int32_t, int32_t, int32_t> cases[] = {{0, 100, 50},  {4, 100 + 4 * 81, 50},
                                                         {5, 140, 160}, {8, 140 + 3 * 81, 160},
                                                         {9, 180, 270}, {11, 180 + 2 * 81, 270}};
  for (const auto& [place, x, y] : cases) {
    EXPECT_EQ(Panel->Places[size_t(place)].Widget->X, x) << place;
    EXPECT_EQ(Panel->Places[size_t(place)].Widget->Y, y) << place;
    EXPECT_EQ(Panel->Places[size_t(place)].Widget->Width, 81);
    EXPECT_EQ(Panel->Places[size_t(place)].Widget->Height, 98);
  }
}

TEST_F(ArmyPanels, AHiredUnitSlidesFromItsHireSlotOver400Ms) {
  MakePanel(PersIconArmy);
  Panel->Place(100, 100, 0, 110);
  TPersIcon hireSlot;
  hireSlot.Init(Screen.get(), "HireIcon", PersIconInfo);
  hireSlot.MoveTo(500, 700);
  AddUnit(0, 3, 1, 2);
  Now = 5000;
  Panel->PlaceUnit(0, 3, &hireSlot);
  TPersIcon& icon = Panel->Places[1];
  ASSERT_EQ(icon.Unit, &session_->State.ArmyUnitsTable[0].Place(3));
  struct TStep {
    int32_t Elapsed, X, Y;
    bool Sliding;
  };
  // From (500, 700) to (181, 100): integer steps of elapsed / 400.
  const TStep steps[] = {{0, 500, 700, true},   {100, 421, 550, true},  {200, 341, 400, true},
                         {399, 182, 102, true}, {400, 181, 100, false}, {401, 181, 100, false}};
  for (const TStep& step : steps) {
    int32_t x = 0, y = 0;
    icon.DrawPosition(5000 + step.Elapsed, x, y);
    EXPECT_EQ(x, step.X) << step.Elapsed;
    EXPECT_EQ(y, step.Y) << step.Elapsed;
    EXPECT_EQ((icon.Flags & PersIconSliding) != 0, step.Sliding) << step.Elapsed;
  }
  // A portrait placed without a hire slot does not slide.
  AddUnit(0, 4, 1, 3);
  Panel->PlaceUnit(0, 4, nullptr);
  EXPECT_EQ(Panel->Places[2].Flags & PersIconSliding, 0);
  hireSlot.Free();
}

TEST_F(ArmyPanels, PulseAndGlowTimings) {
  const std::pair<int32_t, int32_t> pulse[] = {{0, 180},    {300, 90},   {600, 0},  {900, 90},
                                               {1199, 179}, {1200, 180}, {1500, 90}};
  for (const auto& [t, alpha] : pulse) EXPECT_EQ(PersIcon_PulseAlpha(t), alpha) << t;
  struct TCase {
    int32_t Now, Entered, Left, Alpha;
  };
  const TCase glow[] = {{1000, 1000, -1, 0},   {1060, 1000, -1, 80},  {1120, 1000, -1, 160},
                        {5000, 1000, -1, 160}, {2030, -1, 2000, 120}, {2120, -1, 2000, 0},
                        {9000, -1, 2000, 0},   {1000, -1, -1, 0}};
  for (const TCase& c : glow) EXPECT_EQ(PersIcon_GlowAlpha(160, c.Now, c.Entered, c.Left), c.Alpha) << c.Now;
}

TEST_F(ArmyPanels, BarPartsAndWoundMarks) {
  struct TCase {
    int32_t Health, Max, CurrentMax, Width, HealthPart, WoundPart;
  };
  const TCase cases[] = {
      {20, 20, 20, 64, 64, 0},  // full: one whole bar
      {0, 20, 20, 64, 0, 0},    // dead: only the lost bar across the width
      {10, 20, 20, 64, 32, 0},  {10, 20, 15, 64, 32, 16}, {1, 128, 128, 64, 0, 0},  // 0.5 rounds to 0
      {3, 128, 128, 64, 2, 0},                                                      // 1.5 rounds to 2
      {20, 20, 10, 64, 32, 32},  // health above the wounded maximum stops at the wound part
      {5, 0, 0, 64, 0, 0}};
  for (const TCase& c : cases) {
    const TBarParts parts = PersIcon_BarParts(c.Health, c.Max, c.CurrentMax, c.Width);
    EXPECT_EQ(parts.Health, c.HealthPart) << c.Health << "/" << c.Max << "/" << c.CurrentMax;
    EXPECT_EQ(parts.Wound, c.WoundPart) << c.Health << "/" << c.Max << "/" << c.CurrentMax;
  }
  // Three wounds of four on a 64 px bar fill the three rightmost 16 px cells.
  EXPECT_EQ(PersIcon_WoundMarkX(0, 64, 4), 52);
  EXPECT_EQ(PersIcon_WoundMarkX(1, 64, 4), 36);
  EXPECT_EQ(PersIcon_WoundMarkX(2, 64, 4), 20);
}

TEST_F(ArmyPanels, PortraitsDrawFramesMarkersAndBars) {
  MakePanel(PersIconArmy);
  TSharedSprites& s = SharedSprites;
  for (size_t i = 0; i < 5; ++i) s.ArmySlots[i] = Solid("slot" + std::to_string(i) + ".tga", 8, 8, 0x404040);
  for (size_t i = 0; i < 3; ++i)
    s.InventoryMarks[i] = Solid("mark" + std::to_string(i) + ".tga", 8, 8, 0xFF0000);
  s.StatusIcons[0] = Solid("wound.tga", 8, 12, 0xC00000);
  s.ArmySelection[0] = Solid("glow.tga", 8, 8, 0xFFFFFF);
  for (int32_t& bar : Panel->Places[2].Bars) bar = Solid("bar.tga", 64, 8, 0x00C000);
  Panel->Place(0, 0, 0, 110);
  TUnit& hero = AddUnit(0, 1, 1, 3, 1);
  hero.HeavyWounds = 3;
  hero.CurrentStats.Hits = 15;
  Panel->SetArmy(0);
  Now = 7000;
  Panel->Draw();
  const int32_t x = 2 * 81, y = 0;
  EXPECT_TRUE(DrawnAt(s.ArmySlots[0], x, y));       // occupied frame
  EXPECT_TRUE(DrawnAt(s.ArmySlots[3], 0, 110));     // the empty range frame of place 5
  EXPECT_TRUE(DrawnAt(s.InventoryMarks[1], x, y));  // health 1: wounded
  EXPECT_FALSE(DrawnAt(s.InventoryMarks[2], x, y));
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_TRUE(DrawnAt(s.StatusIcons[0], x + 3 + PersIcon_WoundMarkX(i, 64, 4), y + 89 - 2)) << i;
  EXPECT_FALSE(DrawnAt(s.StatusIcons[0], x + 3 + PersIcon_WoundMarkX(3, 64, 4), y + 89 - 2));

  // Health 0 shows the dead mark whatever the debt; a healthy debtor shows the purse.
  hero.Health = 0, hero.UnpaidUpkeep = 5;
  ClearDrawn();
  Panel->Draw();
  EXPECT_TRUE(DrawnAt(s.InventoryMarks[0], x, y));
  EXPECT_FALSE(DrawnAt(s.InventoryMarks[2], x, y));
  hero.Health = 12;
  ClearDrawn();
  Panel->Draw();
  EXPECT_TRUE(DrawnAt(s.InventoryMarks[2], x, y));

  // The selected place draws the selected frame and the steady glow.
  Panel->SelectedPlace = 2;
  ClearDrawn();
  Panel->Draw();
  EXPECT_TRUE(DrawnAt(s.ArmySlots[1], x, y));
  EXPECT_FALSE(DrawnAt(s.ArmySlots[0], x, y));
  bool steady = false;
  for (const T3D_OverlayItem& item : Drawn())
    steady |= item.A == s.ArmySelection[0] && item.B == x && item.D == 160;
  EXPECT_TRUE(steady);
}

TEST_F(ArmyPanels, RefusedDropTargetsShowTheLockedLookUntilLeft) {
  MakePanel(PersIconArmy);
  bool accept = false;
  ArmyPanelHooks.DropTest = [&](TArmyPanel&, int32_t) { return accept; };
  Panel->PlaceEnter(4);
  EXPECT_EQ(Panel->HoveredPlace, -1);
  EXPECT_NE(Panel->Places[4].Flags & PersIconRefused, 0);
  Panel->PlaceLeave(4);
  EXPECT_EQ(Panel->Places[4].Flags & PersIconRefused, 0);
  accept = true;
  Panel->PlaceEnter(4);
  EXPECT_EQ(Panel->HoveredPlace, 4);
  ArmyPanelHooks = {};
}

TEST_F(ArmyPanels, ADragStartsAfterThreePixels) {
  MakePanel(PersIconArmy);
  Panel->Place(0, 0, 0, 110);
  AddUnit(0, 2, 1, 2);
  Panel->SetArmy(0);
  int32_t begun = 0, grabX = 0, grabY = 0;
  ArmyPanelHooks.BeginUnit = [&](TArmyPanel&, int32_t place, int32_t gx, int32_t gy) {
    ++begun, grabX = gx, grabY = gy;
    EXPECT_EQ(place, 1);
  };
  Panel->PlaceLeftDown(1, 100, 40);
  EXPECT_EQ(Panel->SelectedPlace, 1);
  Panel->PlaceDrag(1, 1, 102, 40);
  Panel->PlaceDrag(1, 1, 100, 42);
  EXPECT_EQ(begun, 0);
  Panel->PlaceDrag(1, 1, 103, 40);
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(grabX, 103 - 81);
  EXPECT_EQ(grabY, 40);
  EXPECT_EQ(Panel->Places[1].Unit, nullptr);
  EXPECT_EQ(Panel->SelectedPlace, -1);
  EXPECT_EQ(session_->State.ArmyTable[0].Formation[0][1], 0);
  ArmyPanelHooks = {};
}

TEST_F(ArmyPanels, BanishAndPaymentButtonsFollowTheSelection) {
  MakePanel(PersIconArmy);
  TGUI_Button banish(Render), payment(Render);
  Panel->BindBanishButton(&banish);
  Panel->BindPaymentButton(&payment);
  AddUnit(0, 1, 1, 3);
  TUnit& soldier = AddUnit(0, 2, 1, 4);
  session_->State.ArmyTable[0].Gold = 30;
  Panel->SetArmy(0);
  EXPECT_TRUE(banish.Disabled && payment.Disabled);

  Panel->PlaceLeftDown(2, 0, 0);  // the hero
  EXPECT_TRUE(banish.Disabled);
  struct TCase {
    int16_t Debt;
    bool PaymentOn;
  };
  for (const TCase& c : {TCase{0, false}, TCase{29, true}, TCase{30, false}, TCase{31, false}}) {
    soldier.UnpaidUpkeep = c.Debt;
    Panel->PlaceLeftDown(3, 0, 0);
    EXPECT_FALSE(banish.Disabled);
    EXPECT_EQ(payment.Disabled == 0, c.PaymentOn) << c.Debt;
  }
  // A unit whose own story forbids giving it away cannot be banished either.
  soldier.ImportantNPC = 1;
  Panel->PlaceLeftDown(3, 0, 0);
  EXPECT_TRUE(banish.Disabled);
  soldier.ImportantNPC = 0;
  soldier.UnpaidUpkeep = 30;
  Panel->Pay();  // the debt equals the gold: nothing happens
  EXPECT_EQ(session_->State.ArmyTable[0].Gold, 30);
  soldier.UnpaidUpkeep = 12;
  Panel->Pay();
  EXPECT_EQ(session_->State.ArmyTable[0].Gold, 18);
  EXPECT_EQ(soldier.UnpaidUpkeep, 0);
  EXPECT_TRUE(payment.Disabled);

  // Banishing takes the soldier out of the army and the panel.
  Panel->PlaceLeftDown(3, 0, 0);
  Panel->Banish();
  EXPECT_EQ(session_->State.ArmyUnitsTable[0].Place(2).TypeIndex, 0);
  EXPECT_EQ(Panel->Places[3].Unit, nullptr);
  EXPECT_NE(Panel->Places[2].Unit, nullptr);
  EXPECT_EQ(Panel->SelectedPlace, -1);
  EXPECT_TRUE(banish.Disabled);
}

TEST_F(ArmyPanels, BanishedUnitsHandTheirOwnItemsBackToThePlayersInventory) {
  MakePanel(PersIconArmy);
  AddUnit(0, 1, 1, 3);
  TUnit& soldier = AddUnit(0, 2, 1, 4);
  soldier.Equipment[0] = 17;        // a sword of its own
  soldier.DefaultEquipment[3] = 9;  // default armour stays with the unit
  soldier.Equipment[3] = 9;
  Panel->SetArmy(0);
  Panel->PlaceLeftDown(3, 0, 0);
  Panel->Banish();
  const TGameArmy& army = session_->State.ArmyTable[0];
  ASSERT_EQ(army.ItemCount, 1);
  EXPECT_EQ(session_->State.ArmyItemsTable[0][1], 17);

  // A screen's own refresh (the camp's item list loaded anew) runs with the items already there.
  std::vector<int32_t> shown;
  ArmyPanelHooks.Banished = [&](TArmyPanel&) {
    const TGameArmy& player = session_->State.ArmyTable[0];
    const auto& items = session_->State.ArmyItemsTable[0];
    shown.assign(items.begin() + 1, items.begin() + 1 + player.ItemCount);
  };
  TUnit& other = AddUnit(0, 2, 1, 4);
  other.Equipment[1] = 23;
  Panel->SetArmy(0);
  Panel->PlaceLeftDown(3, 0, 0);
  Panel->Banish();
  ArmyPanelHooks = {};
  EXPECT_EQ(shown, (std::vector<int32_t>{17, 23}));
  EXPECT_EQ(session_->State.ArmyTable[0].ItemCount, 2);
}

TEST_F(ArmyPanels, VictoryPanelsShowExperienceGainsUnderTheirUnits) {
  MakePanel(PersIconVictory, "Victory_Window");
  AddUnit(0, 1, 1, 3);
  AddUnit(0, 2, 2, 2);
  Panel->SetArmy(0);
  Panel->ShowGain(2, 35);
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(Panel->PlaceRecords[size_t(i)].GainShown, i == 5) << i;
  EXPECT_EQ(Render->Sprite_Get(Panel->PlaceRecords[5].TextSprite)->QuadCount(), 3);  // "+35"
  Panel->ShowGain(9, 10);  // a roster slot without a place changes nothing
  EXPECT_FALSE(Panel->PlaceRecords[0].GainShown);
  Panel->SetArmy(0);
  EXPECT_FALSE(Panel->PlaceRecords[5].GainShown);
}

}  // namespace

namespace {

// The testers' record names the banished unit's type and the building the hero stands in.
TEST_F(ArmyPanels, ABanishIsWrittenToTheTelemetry) {
  MakePanel(PersIconArmy);
  AddUnit(0, 1, 1, 3);
  AddUnit(0, 2, 1, 4);
  session_->State.ArmyTable[0].Building = 5;
  TTestFolder folder("banishlog");
  BetaLog_Open(*session_, NativeToEnginePath(folder.Path().string()) + "\\");
  const size_t before = BetaLog_StatData().size();
  Panel->SetArmy(0);
  Panel->PlaceLeftDown(3, 0, 0);
  Panel->Banish();
  const std::vector<uint8_t> data = BetaLog_StatData();
  BetaLog_Close();
  ASSERT_EQ(data.size(), before + 15);
  const std::vector<uint8_t> record(data.begin() + long(before), data.end());
  EXPECT_EQ(record, (std::vector<uint8_t>{15, 0, BetaKind_UnitBanished, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}));
}

// The item screens record each item equipped or dropped and each unit moved between armies.
TEST_F(ArmyPanels, ItemAndUnitMovesAreWrittenToTheTelemetry) {
  MakePanel(PersIconArmy);
  AddUnit(0, 2, 1, 4);
  TTestFolder folder("itemlog");
  BetaLog_Open(*session_, NativeToEnginePath(folder.Path().string()) + "\\");
  const size_t before = BetaLog_StatData().size();
  ItemScreen_UseDescriptions();
  ASSERT_TRUE(ItemScreen.ItemAction && ItemScreen.UnitAction);
  ItemScreen.ItemAction(0, 17);
  ItemScreen.UnitAction(BetaKind_UnitMovedFromPlayer, 0, 2);
  const std::vector<uint8_t> data = BetaLog_StatData();
  BetaLog_Close();
  ItemScreen = TItemScreenHooks{};
  const std::vector<uint8_t> records(data.begin() + long(before), data.end());
  EXPECT_EQ(records,
            (std::vector<uint8_t>{7,  0, BetaKind_ItemEquipped,        17, 0, 0, 0,  //
                                  15, 0, BetaKind_UnitMovedFromPlayer, 0,  0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

// A unit being dragged follows the pointer as a portrait of its own, its class marked.
TEST_F(ArmyPanels, ADraggedUnitsPortraitFollowsThePointer) {
  MakePanel(PersIconArmy);
  SharedSprites.StatusIcons[7] = Solid("mercenary.tga", 8, 8, 0xC0C0C0);
  TUnit& soldier = AddUnit(0, 2, 1, 4);
  soldier.HireClass = 1;
  DragDrop.Dragging = true;
  DragDrop.Kind = dkUnit;
  DragDrop.UnitCopy = std::make_unique<TUnit>(soldier);
  DragDrop.GrabX = 10, DragDrop.GrabY = 20;
  GUI_MouseX = 300, GUI_MouseY = 200;
  ClearDrawn();
  DragDrop.Draw();
  int32_t w = 0, h = 0;
  PersIcon_Size(PersIconDragged, w, h);
  EXPECT_TRUE(DrawnAt(SharedSprites.StatusIcons[7], 290 + w - 37, 180 - 5));
  DragDrop.Dragging = false;
  DragDrop.Kind = 0;
  DragDrop.UnitCopy.reset();
}

}  // namespace

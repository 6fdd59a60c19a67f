// Item and unit drags driven frame by frame through the widgets' handlers in the processor's order
// (hover, press, drag or move, release), checked against the campaign they change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/ItemActions.h"
#include "tests/game_widgets/ItemWidgetSupport.h"

namespace {

// An army panel standing in for the real one: twelve places in a row of 60-pixel squares.
class TTestPanel : public TDragPanel {
 public:
  // The places lie four to a row, 60 pixels apart and 59 wide, so place 5 of a panel at y 500
  // starts at (660, 560). The panel owns the widgets while the window gets plain pointers, and the
  // handlers capture the panel's address, so it must stay alive and unmoved while frames are run.
  TTestPanel(TGUI_Window& window, int32_t army, int32_t y) : army_(army) {
    for (int32_t p = 0; p < PanelPlaces; ++p) {
      auto& place = places_[size_t(p)];
      place = std::make_unique<TGUI_Object>(nullptr);
      place->X = 600 + (p % 4) * 60, place->Y = y + (p / 4) * 60;
      place->Width = place->Height = 59;
      // The press point is kept because by the time OnDrag runs, GUI_MouseX and GUI_MouseY have
      // moved on.
      place->OnLeftDown = [this](TGUI_Object*) { pressX_ = GUI_MouseX, pressY_ = GUI_MouseY; };
      place->OnDrag = [this, p](TGUI_Object*) { DragDrop_PlaceDrag(*this, p, pressX_, pressY_); };
      place->OnEnter = [this, p](TGUI_Object*) {
        // Set before the call, since DragDrop_PlaceEnter can take it back through HoveredPlace:
        // with a refused unit the hero test expects -1 afterwards.
        hovered_ = p;
        Hint = DragDrop_PlaceEnter(*this, p);
      };
      place->OnLeave = [this](TGUI_Object*) { hovered_ = -1; };
      // Frame sends the move before the left-up, so on release the target's drop comes first and
      // the source's cancel second.
      place->OnMove = [this, p](TGUI_Object*) { DragDrop_PlaceDrop(*this, p); };
      place->OnLeftUp = [this, p](TGUI_Object*) { DragDrop_PlaceCancel(*this, p); };
      window.Objects.push_back(place.get());
    }
  }
  int32_t Army() const override { return army_; }
  int32_t Style() const override { return 0; }
  // Returned by reference so that the drag code can write the hover and the selection into the
  // panel.
  int32_t& HoveredPlace() override { return hovered_; }
  int32_t& SelectedPlace() override { return selected_; }
  TGUI_Object* PlaceWidget(int32_t place) override { return places_[size_t(place)].get(); }
  void SetRefused(int32_t place, bool refused) override { Refused[size_t(place)] = refused; }
  void ClearPortrait(int32_t place) override { Cleared = place; }
  // Counts the refreshes and forgets the cleared portrait, so a test can tell that the panel was
  // rebuilt after a drag.
  void Rebind() override {
    ++Rebinds;
    Cleared = -1;
  }
  // The centre of a place.
  int32_t CX(int32_t place) const { return places_[size_t(place)]->X + 30; }
  int32_t CY(int32_t place) const { return places_[size_t(place)]->Y + 30; }

  std::u16string Hint;
  std::array<bool, PanelPlaces> Refused{};
  int32_t Cleared = -1, Rebinds = 0;

 private:
  int32_t army_;
  int32_t hovered_ = -1, selected_ = -1, pressX_ = 0, pressY_ = 0;
  std::array<std::unique_ptr<TGUI_Object>, PanelPlaces> places_;
};

class DragDropTest : public ::testing::Test, protected TItemWidgetWorld {
 protected:
  void SetUp() override {
    Sword = Make(TItemType::Sword, 100, 1);
    Item(Sword).Abs.AttackBlow = 5;
    Helm = Make(TItemType::Helm, 50, 0, 1);
    Shield = Make(TItemType::Shield, 40, 0, 1);
    Hero = &Enlist(HeroArmy, Soldier);
    Type(Soldier).Armor = 0;  // no helmets
    Recalc(*Hero);
    GiveItems(HeroArmy, {Sword, Helm});
    List.Init(Window.get(), 0);
    // The list spans x 100 to 484 and y 50 to 338 in squares of 96, so its first two cell centres
    // are (148, 98) and (244, 98), the press points used below.
    List.Place(100, 50, 4 * 96, 3 * 96);
    List.LoadFrom(HeroArmy);
    List.SetFilter(1);
    List.Layout(true);
    // With the same 96-pixel squares the two slots have their centres at (648, 448) and (748,
    // 448).
    RightHand.Init(Window.get(), nullptr, 600, 400, ikRightHand);
    RightHand.Partner = &List;
    Head.Init(Window.get(), nullptr, 700, 400, ikHead);
    Head.Partner = &List;
    for (TItemSlot* slot : {&RightHand, &Head}) slot->SetPos(slot->X, slot->Y);
    FillSlots();
    // The slots only mirror the hero's equipment. This hook lets them be filled again once a drop
    // has changed the campaign; without it RightHand.Item would keep the old item.
    ItemScreen.RefreshPersonage = [this] { FillSlots(); };
    TextsIni = std::make_unique<TIniFile>();
    TextsIni->Load(std::string(TV_SOURCE_DIR) + "/data/Config/Texts.Ini");
    LanguageCode = "Eng", LanguageCodeUpper = "ENG", LanguageSuffix = "_Eng";
    // The key state is global, so a button left held by an earlier test would turn the first frame
    // here into a release.
    GUI_Keys[GUI_KEY_LEFT] = {};
    Window->Hover = Window->PrevHover = Window->Pressed = -1;
  }
  void TearDown() override { TextsIni.reset(); }

  void FillSlots() {
    RightHand.SetItem(Hero->Equipment[0]);
    Head.SetItem(Hero->Equipment[2]);
  }

  // One frame of the processor's mouse events with the pointer at (x, y) and the left button.
  void Frame(int32_t x, int32_t y, bool held) {
    TGUI_Window& w = *Window;
    GUI_MouseX = x, GUI_MouseY = y;
    TGUI_KeyState& left = GUI_Keys[GUI_KEY_LEFT];
    // Worked out from the previous Held before that is overwritten: held last frame and not held
    // now gives 1.
    left.Released = left.Held && !held ? 1 : 0;
    left.Held = held ? 1 : 0;
    w.Hover = -1;
    // The first hit wins, so an object nearer the front of the list hides those behind it.
    for (size_t i = 0; i < w.Objects.size(); ++i)
      if (GUI_HitTest(w.Objects[i])) {
        w.Hover = int32_t(i);
        break;
      }
    if (w.Hover != w.PrevHover) {
      if (TGUI_Object* o = w.GetObject(w.PrevHover)) o->MouseLeave();
      if (TGUI_Object* n = w.GetObject(w.Hover)) n->MouseEnter();
      w.PrevHover = w.Hover;
    }
    if (TGUI_Object* h = w.GetObject(w.Hover)) {
      // Pressed keeps its widget until the release, so moving on with the button held presses
      // nothing else. If the press began over empty ground, the first widget reached with the
      // button still held gets it.
      if (left.Held && w.Pressed == -1) {
        w.Pressed = w.Hover;
        h->MouseLeftDown();
      }
      // On the release frame this call comes while Released is still 1, so the widget under the
      // pointer can take the drop.
      h->MouseMove();
    }
    if (left.Released && w.Pressed != -1) {
      TGUI_Object* pressed = w.GetObject(w.Pressed);
      // Cleared before the handler runs. The left-up goes to the widget that was pressed, wherever
      // the pointer is now, which lets the source of a drag put back what no target took.
      w.Pressed = -1;
      if (pressed) pressed->MouseLeftUp();
    }
    left.Released = 0;
  }
  // Press at from, move a few pixels (the drag starts over the pressed widget), then in steps to
  // to, release there.
  void Drag(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    // From (148, 98) to (648, 448) the pointer hovers, presses, shifts to (152, 102), passes (273,
    // 185), (398, 273) and (523, 360), reaches the target still held, and is released there one
    // frame later. The target is thus entered before the drop.
    Frame(fromX, fromY, false);
    Frame(fromX, fromY, true);
    Frame(fromX + 4, fromY + 4, true);
    for (int32_t step = 1; step <= 4; ++step)
      Frame(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4, true);
    Frame(toX, toY, false);
  }
  // The list may show items in another order than the inventory holds them, so the two are
  // compared sorted.
  static std::vector<int32_t> Sorted(std::vector<int32_t> items) {
    std::sort(items.begin(), items.end());
    return items;
  }
  std::vector<int32_t> Shown() const {
    std::vector<int32_t> items;
    for (const auto& cell : List.Cells)
      if (cell->Item != 0) items.push_back(cell->Item);
    return items;
  }

  int32_t Sword = 0, Helm = 0, Shield = 0;
  TUnit* Hero = nullptr;
  TInventoryList List;
  TItemSlot RightHand, Head;
};

// The pair (2, 2) starts nothing although its axes add up to 4, so the threshold is not on their
// sum; 3 pixels along one axis are enough, in either direction.
TEST_F(DragDropTest, ADragStartsOnceThePointerHasMovedThreePixels) {
  struct {
    int32_t dx, dy;
    bool starts;
  } const cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 0, true}, {0, -3, true}, {2, 3, true}};
  for (const auto& c : cases) {
    Frame(148, 98, false);
    Frame(148, 98, true);
    Frame(148 + c.dx, 98 + c.dy, true);
    EXPECT_EQ(DragDrop.Dragging, c.starts) << c.dx << "," << c.dy;
    if (c.starts) {
      EXPECT_EQ(DragDrop.Item, Sword);
      EXPECT_EQ(Shown(), std::vector<int32_t>{Helm});  // taken out of the view only
      EXPECT_EQ(List.DropRegion->Input, 1);
      // Measured at the press, 148 - 100 from the cell's left edge, and not at the point 3 pixels
      // on where the drag began.
      EXPECT_EQ(DragDrop.GrabX, 48);
    }
    // Nothing lies under the pointer here, so no widget gets a move and a case that has not
    // started a drag cannot start one by this jump.
    Frame(1400, 1000, true);
    Frame(1400, 1000, false);  // let go over nothing: it goes back
    EXPECT_FALSE(DragDrop.Dragging);
    EXPECT_EQ(Shown(), (std::vector<int32_t>{Sword, Helm})) << c.dx << "," << c.dy;
    EXPECT_EQ(List.DropRegion->Input, 0);
  }
  // Compared unsorted: six picked up and returned drags must leave even the order alone.
  EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{Sword, Helm}));
}

// The cases share one campaign and run in order, each starting from what the one before left.
// After the sword is equipped the helmet moves up to the first cell, which is why the second case
// also presses at (148, 98).
TEST_F(DragDropTest, DropsOnSlotsAndListsChangeTheCampaign) {
  TTestPanel panel(*Window, HeroArmy, 700), garrison(*Window, 1, 900);
  Enlist(1, Soldier);
  // Formation holds a unit's one-based slot number, with zero-based column and row: [0][0] is
  // panel place 0 and [0][2] is place 2.
  Game.State.ArmyTable[1].Formation[0][0] = 1;
  TUnit& second = Enlist(HeroArmy, Soldier);
  second.FormationColumn = 1, second.FormationRow = 3;  // panel place 2
  Game.State.ArmyTable[HeroArmy].Formation[0][2] = 2;
  struct {
    const char* what;
    int32_t fromX, fromY, toX, toY;
    std::vector<int32_t> inventory;
    int32_t heroRight, secondRight, heroHead;
  } const cases[] = {
      {"the sword from the list into the right hand", 148, 98, 648, 448, {Helm}, Sword, 0, 0},
      {"the helmet onto a head that cannot wear it: back", 148, 98, 748, 448, {Helm}, Sword, 0, 0},
      {"the right hand's sword back into the list", 648, 448, 300, 200, {Helm, Sword}, 0, 0, 0},
      {"the sword onto the second personage's portrait",
       148,
       98,
       panel.CX(2),
       panel.CY(2),
       {Helm},
       0,
       Sword,
       0},
      {"the helmet let go beside the list: back", 148, 98, 560, 60, {Helm}, 0, Sword, 0},
      {"the helmet onto a garrison's unit: refused, back",
       148,
       98,
       garrison.CX(0),
       garrison.CY(0),
       {Helm},
       0,
       Sword,
       0},
  };
  for (const auto& c : cases) {
    Drag(c.fromX, c.fromY, c.toX, c.toY);
    EXPECT_FALSE(DragDrop.Dragging) << c.what;
    EXPECT_EQ(Inventory(HeroArmy), c.inventory) << c.what;
    EXPECT_EQ(Hero->Equipment[0], c.heroRight) << c.what;
    EXPECT_EQ(second.Equipment[0], c.secondRight) << c.what;
    EXPECT_EQ(Hero->Equipment[2], c.heroHead) << c.what;
    EXPECT_EQ(Sorted(Shown()), Sorted(c.inventory)) << c.what;
    EXPECT_EQ(RightHand.Item, Hero->Equipment[0]) << c.what;
    EXPECT_EQ(List.DropRegion->Input, 0) << c.what;
  }
  // The refused helmet must not have reached the garrison's unit either.
  EXPECT_EQ(Game.State.ArmyUnitsTable[1].Place(1).Equipment[2], 0);
}

TEST_F(DragDropTest, ARefusedSlotShowsItsReasonAndTheItemStaysDraggedUntilReleased) {
  ItemScreen.EquipRefusalText = [](uint8_t reason) {
    return u"refused " + std::u16string(1, char16_t('0' + reason));
  };
  // The second cell, which holds the helmet.
  Frame(244, 98, false);
  Frame(244, 98, true);
  Frame(248, 102, true);
  Frame(300, 200, true);
  Frame(748, 448, true);  // over the head slot
  EXPECT_TRUE(DragDrop.Dragging);
  EXPECT_TRUE(Head.Flags & isRefused);
  // Still the same slot, so this frame brings a move without a new enter; the refusal must not end
  // the drag.
  Frame(749, 449, true);
  EXPECT_TRUE(DragDrop.Dragging);
  Frame(749, 449, false);
  EXPECT_FALSE(DragDrop.Dragging);
  EXPECT_EQ(Hero->Equipment[2], 0);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{Sword, Helm}));
}

TEST_F(DragDropTest, ShopBuyCellsNeverStartADrag) {
  TItemSlot buy;
  buy.Init(Window.get(), nullptr, 0, 0, ikBuyCell);
  buy.SetItem(Sword);
  buy.SetPos(100, 500);
  buy.Enable();
  // Frame takes the first object hit, so the cell is put in front to be sure of getting the press
  // at its centre, (148, 548).
  Window->BringToFront(buy.Widget.get());
  Drag(148, 548, 400, 700);
  EXPECT_FALSE(DragDrop.Dragging);
  EXPECT_EQ(buy.Item, Sword);
}

class UnitDragTest : public DragDropTest {
 protected:
  void SetUp() override {
    // Runs first because it enlists the hero that is placed next. Units take slots in the order
    // they are enlisted: the hero 1, the second soldier 2.
    DragDropTest::SetUp();
    Place(HeroArmy, *Hero, 0, 1);
    Place(HeroArmy, Enlist(HeroArmy, Soldier), 5, 2);
    Place(1, Enlist(1, Soldier), 0, 1);
    Game.State.ArmyTable[HeroArmy].RecruitLimit = 5;
  }
  // The cell is stored twice, one-based in the unit and as the unit's slot in the army's
  // Formation, and both must agree. The cell a unit stood in before is not emptied, so this suits
  // newly enlisted units.
  void Place(int32_t army, TUnit& unit, int32_t place, int32_t slot) {
    int32_t column = 0, row = 0;
    PanelPlace_Cell(place, column, row);
    unit.FormationColumn = column, unit.FormationRow = row;
    Game.State.ArmyTable[size_t(army)].Formation[column - 1][row - 1] = slot;
  }
};

TEST_F(UnitDragTest, TheHeroIsRefusedByAGarrisonAndGoesBackWhenLetGo) {
  TTestPanel own(*Window, HeroArmy, 500), garrison(*Window, 1, 700);
  Frame(own.CX(0), own.CY(0), false);
  Frame(own.CX(0), own.CY(0), true);
  Frame(own.CX(0) + 5, own.CY(0), true);
  ASSERT_TRUE(DragDrop.Dragging);
  EXPECT_EQ(own.Cleared, 0);
  Frame(garrison.CX(4), garrison.CY(4), true);
  EXPECT_EQ(garrison.Hint, u"The hero cannot leave the army.");
  EXPECT_TRUE(garrison.Refused[4]);
  // The refused place no longer counts as hovered, though the pointer is still on it.
  EXPECT_EQ(garrison.HoveredPlace(), -1);
  Frame(garrison.CX(4), garrison.CY(4), false);
  EXPECT_FALSE(DragDrop.Dragging);
  // The hero's own place is selected again and its panel rebuilt once, which brings back the
  // cleared portrait.
  EXPECT_EQ(own.SelectedPlace(), 0);
  EXPECT_EQ(own.Rebinds, 1);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 0), 1);
  EXPECT_EQ(Game.State.ArmyTable[1].UnitCount, 1);
}

// Each drag works on the result of the last. The numbers compared are army slots, so the recruit
// that was slot 1 of the garrison is slot 3 once it joins the two units here.
TEST_F(UnitDragTest, UnitsMoveWithinAndBetweenArmies) {
  TTestPanel own(*Window, HeroArmy, 500), garrison(*Window, 1, 700);
  // Onto an occupied place of its own army: a swap, no counts change.
  Drag(own.CX(5), own.CY(5), own.CX(0), own.CY(0));
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 0), 2);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 5), 1);
  EXPECT_EQ(own.SelectedPlace(), 0);
  EXPECT_EQ(Game.State.ArmyTable[HeroArmy].UnitCount, 2);
  // A garrison recruit into an empty place of the player's army.
  Drag(garrison.CX(0), garrison.CY(0), own.CX(3), own.CY(3));
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 3), 3);
  EXPECT_EQ(Game.State.ArmyTable[1].UnitCount, 0);
  EXPECT_EQ(Game.State.ArmyTable[HeroArmy].UnitCount, 3);
  // Let go outside any place: back where it was.
  Drag(own.CX(3), own.CY(3), 50, 1000);
  EXPECT_FALSE(DragDrop.Dragging);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 3), 3);
  EXPECT_EQ(own.SelectedPlace(), 3);
}

TEST_F(UnitDragTest, AUnitDroppedOnAnArmyWithoutRoomGoesBackToItsPlace) {
  // Fills places 1 to 10 with slots 2 to 11. With the unit already at place 0 and the one enlisted
  // next, the army has twelve units while place 11 is free, so the drop there is turned down for
  // lack of room and is no swap.
  for (int32_t p = 1; p < PanelPlaces - 1; ++p) Place(1, Enlist(1, Soldier), p, p + 1);
  Enlist(1, Soldier);  // the twelfth, in no cell the panel shows: panel place 11 stays empty
  TTestPanel own(*Window, HeroArmy, 500), garrison(*Window, 1, 700);
  // A copy by value, so the comparison at the end sees whether the refused drop touched the
  // formation.
  const TGameArmy before = Game.State.ArmyTable[1];
  Drag(own.CX(5), own.CY(5), garrison.CX(11), garrison.CY(11));
  EXPECT_FALSE(DragDrop.Dragging);
  EXPECT_EQ(own.Rebinds, 1);
  EXPECT_EQ(garrison.SelectedPlace(), -1);
  EXPECT_EQ(own.SelectedPlace(), 5);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 5), 2);
  EXPECT_EQ(Game.State.ArmyTable[HeroArmy].UnitCount, 2);
  EXPECT_EQ(Game.State.ArmyTable[1].UnitCount, before.UnitCount);
  EXPECT_EQ(std::memcmp(before.Formation, Game.State.ArmyTable[1].Formation, sizeof before.Formation), 0);
}

}  // namespace

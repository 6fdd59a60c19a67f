// The item lists' pages, order, storage, layout and scrolling, and the slots' prices and kinds.
#include <gtest/gtest.h>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Random.h"
#include "game/Shell/ShellGlobals.h"
#include "tests/game_widgets/ItemWidgetSupport.h"

namespace {

// Checks the inventory lists and item slots by calling their methods and reading back cells, pages
// and stored goods, with no renderer. The usual path is: items go into an army's inventory or a
// building's goods, LoadFrom sorts them onto pages, SetFilter picks a page and fills the cells,
// Layout places them, and StoreTo writes the pages back. The tests share the campaign, window and
// selected personage of the base class, which resets the global screen hooks afterwards. Order
// matters throughout: a list is initialised with its kind and placed before it is loaded.
class ItemListsTest : public ::testing::Test, protected TItemWidgetWorld {
 protected:
  // A camp list of the player's inventory, 4 cells wide and rows high.
  TInventoryList& List(std::vector<int32_t> items, int32_t rows = 3, uint8_t kind = 0) {
    GiveItems(HeroArmy, items);
    // Replaces the list made by an earlier call and destroys it, so a reference returned before
    // must not be used after this.
    list_ = std::make_unique<TInventoryList>();
    list_->Init(Window.get(), kind);
    // The width gives four cells to a row, so three rows hold twelve items.
    list_->Place(100, 50, 4 * 96, rows * list_->RowHeight());
    list_->LoadFrom(HeroArmy);
    return *list_;
  }
  // Returns the items in cell order and leaves out empty cells, so comparing the result checks
  // both the choice of items and their order.
  std::vector<int32_t> Shown(const TInventoryList& list) {
    std::vector<int32_t> items;
    for (const auto& cell : list.Cells)
      if (cell->Item != 0) items.push_back(cell->Item);
    return items;
  }
  std::unique_ptr<TInventoryList> list_;
};

TEST_F(ItemListsTest, EveryMainTypeHasItsPage) {
  struct {
    TItemType kind;
    int32_t page;
  } const cases[] = {
      {TItemType::Sword, 1}, {TItemType::Lance, 1},     {TItemType::Spectral, 7}, {TItemType::Sling, 1},
      {TItemType::Arrow, 1}, {TItemType::Shield, 2},    {TItemType::Clothes, 2},  {TItemType::Amulet, 4},
      {TItemType::Ring, 4},  {TItemType::Potion, 5},    {TItemType::Scroll, 1},   {TItemType::SpellBook, 1},
      {TItemType::Horse, 6}, {TItemType::HorseItem, 6}, {TItemType::Item, 3},     {TItemType::Head, 7},
      {TItemType::NPC, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(Item_Page(*Rules, Make(c.kind, 1)), c.page) << int(c.kind);
  // No item and a number outside the table both fall to page 7, the page that "all" leaves out.
  EXPECT_EQ(Item_Page(*Rules, 0), 7);
  EXPECT_EQ(Item_Page(*Rules, 9999), 7);
  const int32_t sword = Make(TItemType::Sword, 1);
  EXPECT_EQ(Item_Page(*Rules, -sword), 1);           // a fixed good
  EXPECT_EQ(Item_Page(*Rules, sword + 0x10000), 1);  // only the low 16 bits name the item
}

TEST_F(ItemListsTest, AllAndBackPutEveryItemOnItsOwnPage) {
  // The head costs the most, so if "all" gathered it, it would come first and could not be
  // overlooked.
  const int32_t sword = Make(TItemType::Sword, 30), shield = Make(TItemType::Shield, 20),
                ring = Make(TItemType::Ring, 10), head = Make(TItemType::Head, 50);
  TInventoryList& list = List({sword, shield, ring, head});
  list.SetFilter(0);  // page 7: nothing shown
  EXPECT_EQ(Shown(list), std::vector<int32_t>{});
  list.SetFilter(1);  // all
  EXPECT_EQ(list.CurrentPage, 8);
  EXPECT_EQ(Shown(list), (std::vector<int32_t>{sword, shield, ring}));  // dearest first, no head
  list.AddItem(head);  // added while "all" is shown: it stays there
  // Filter numbers are not page numbers: filter 3 shows page 2, where shields belong. Leaving
  // "all" also has to empty page 8 and return each item to its own page.
  list.SetFilter(3);   // armour
  EXPECT_EQ(Shown(list), std::vector<int32_t>{shield});
  EXPECT_TRUE(list.Pages[8].empty());
  EXPECT_EQ(list.Pages[1], std::vector<int32_t>{sword});
  EXPECT_EQ(list.Pages[4], std::vector<int32_t>{ring});
  // One head was loaded here and never gathered into "all"; the other was added to page 8 and came
  // back when the filter changed.
  EXPECT_EQ(list.Pages[7], (std::vector<int32_t>{head, head}));
  list.StoreTo(HeroArmy);
  // The pages are stored in rising order: 1 the sword, 2 the shield, 4 the ring, then 7 with both
  // heads.
  EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{sword, shield, ring, head, head}));
}

TEST_F(ItemListsTest, DearestFirstOrWhatTheSelectedPersonageGainsFirst) {
  Enlist(HeroArmy, Soldier);
  Type(Soldier).Armor = 0;
  Recalc(Game.State.ArmyUnitsTable[HeroArmy].Place(1));
  const int32_t cheapSword = Make(TItemType::Sword, 5, 1), ring = Make(TItemType::Ring, 900);
  const int32_t helm = Make(TItemType::Helm, 500, 50, 1);  // cannot be worn by it
  Item(cheapSword).Abs.AttackBlow = 6;                     // a gain
  TInventoryList& list = List({cheapSword, helm, ring});
  list.SetFilter(1);
  // Without the option only the cost counts: 900, 500, 5.
  EXPECT_EQ(Shown(list), (std::vector<int32_t>{ring, helm, cheapSword}));
  TIniFile options;
  options.AddSection("Main");
  options.WriteBool("IndividualSort", true);
  OptionsIni = &options;
  list.SetFilter(1);
  // The global must not keep pointing at the local options, which end with this test.
  OptionsIni = nullptr;
  // The mark now outranks the cost: the sword (1) leads although it costs 5, the ring (0) follows,
  // and the helm (-1) comes last despite costing 500.
  EXPECT_EQ(Shown(list), (std::vector<int32_t>{cheapSword, ring, helm}));
  EXPECT_EQ(list.Cells[0]->UseMark(), 1);
  EXPECT_EQ(list.Cells[1]->UseMark(), 0);
  EXPECT_EQ(list.Cells[2]->UseMark(), -1);
}

// The marks are worked out when a cell is first drawn or asked: each must be for the personage of
// the list's last rebuild or marking, whether it was asked before or after the selection changed.
TEST_F(ItemListsTest, CellMarksFollowThePersonageOfTheLastRebuildOrMarking) {
  Enlist(HeroArmy, Soldier);
  Type(Soldier).Armor = 0;
  Recalc(Game.State.ArmyUnitsTable[HeroArmy].Place(1));
  TUnit& ghost = Enlist(HeroArmy, Soldier);
  ghost.Kind = uint8_t(TUnitKind::Ghost);
  // A copy of the first personage, in place 1; the ghost sits in place 2.
  const TUnit soldier = Game.State.ArmyUnitsTable[HeroArmy].Place(1);
  const int32_t sword = Make(TItemType::Sword, 5, 1), ring = Make(TItemType::Ring, 900);
  const int32_t helm = Make(TItemType::Helm, 500, 50, 1);
  Item(sword).Abs.AttackBlow = 6;
  // Five rows of copies behind three rows in view: most cells are never drawn.
  std::vector<int32_t> items;
  for (int32_t i = 0; i < 7; ++i) items.insert(items.end(), {sword, ring, helm});
  TInventoryList& list = List(items);
  // The two personages must judge the sword differently, or the checks below could not tell whose
  // marks a cell carries.
  ASSERT_EQ(Item_UseMark(soldier, sword), 1);
  ASSERT_EQ(Item_UseMark(ghost, sword), -1);
  auto expectMarks = [&](const TUnit& unit, const char* step) {
    for (const auto& cell : list.Cells)
      EXPECT_EQ(cell->UseMark(), cell->Item != 0 ? Item_UseMark(unit, cell->Item) : 0)
          << step << " cell " << cell->Index;
  };
  // By cost, the seven rings take cells 0 to 6, the helms 7 to 13 and the swords 14 to 20.
  list.SetFilter(1);
  EXPECT_EQ(list.Cells[20]->UseMark(), 1);  // the last of the swords, the cheapest, asked at once
  SelectedPlace = 2;  // chosen after the rebuild: the list shown stays the soldier's
  expectMarks(soldier, "asked after the selection changed");
  list.SetFilter(1);
  expectMarks(ghost, "rebuilt for the ghost");
  // Marks for the unit passed in, although the ghost is still the one selected.
  list.MarkUsable(soldier);
  expectMarks(soldier, "marked for the soldier");
  list.RemoveItem(0, 8);  // a removal and a rebuild move every item one cell up
  // A rebuild takes the selected personage again, still place 2, so the marks go from the
  // soldier's back to the ghost's.
  list.Rebuild();
  expectMarks(ghost, "rebuilt after a removal");
}

TEST_F(ItemListsTest, MarksOfAGhostDrawNothingFromTheRulesGenerator) {
  TUnit& ghost = Enlist(HeroArmy, Soldier);
  ghost.Kind = uint8_t(TUnitKind::Ghost);  // refused with a drawn reason
  const int32_t sword = Make(TItemType::Sword, 10);
  // A known seed before two refusals, one asked as a mark and one directly; it must come out of
  // both unchanged.
  RandomSeed = 12345;
  EXPECT_EQ(Item_UseMark(ghost, sword), -1);
  EXPECT_NE(Unit_CanEquipShown(ghost, sword, 1), EquipAllowed);
  EXPECT_EQ(RandomSeed, 12345u);
}

TEST_F(ItemListsTest, TwelveItemsFitThreeRowsAndThirteenScrollByWholeRows) {
  std::vector<int32_t> items;
  // Costs fall from 100 to 88, so sorting keeps item i in cell i and the cell numbers below are
  // certain.
  for (int32_t i = 0; i < 13; ++i) items.push_back(Make(TItemType::Sword, 100 - i));
  TInventoryList& list = List(std::vector<int32_t>(items.begin(), items.begin() + 12));
  TGUI_ScrollBar bar(nullptr);
  list.ScrollBar = &bar;
  list.SetFilter(2);
  list.Layout(true);
  EXPECT_EQ(bar.Input, 0);
  EXPECT_EQ(list.ScrollOffset, 0);
  for (const auto& cell : list.Cells) EXPECT_EQ(cell->Widget->Input, 1);

  // The first list is gone after this call, so the bar is attached again to the new one.
  TInventoryList& longer = List(items);
  longer.ScrollBar = &bar;
  longer.SetFilter(2);
  longer.Layout(true);
  EXPECT_EQ(bar.Input, 1);
  EXPECT_EQ(longer.Cells[12]->Widget->Input, 0);  // the fourth row is below the list
  EXPECT_FALSE(longer.Cells[12]->Shown);
  // One wheel step toward the player scrolls one whole row.
  GUI_MouseWheel = -120;
  longer.Wheel();
  // The bar counts in rows and the list in pixels: position 1 is an offset of 96.
  EXPECT_FLOAT_EQ(bar.Position, 1.0f);
  EXPECT_EQ(longer.ScrollOffset, 96);
  // Cell 12 starts the fourth row, at 50 + 3 * 96; less the offset of 96 that is 242, the third
  // row in view.
  EXPECT_EQ(longer.Cells[12]->Y, 50 + 2 * 96);
  EXPECT_EQ(longer.Cells[12]->Widget->Input, 1);
  EXPECT_FALSE(longer.Cells[0]->Shown);
  GUI_MouseWheel = 120;
  longer.Wheel();
  EXPECT_EQ(longer.ScrollOffset, 0);
  GUI_MouseWheel = 0;
  longer.Wheel();  // no turn: nothing
  EXPECT_EQ(longer.ScrollOffset, 0);
  // A half-scrolled cell is shown but takes no clicks.
  longer.Height = 2 * 96 + 48;
  // Height was set directly, so the cells must be laid out again. Cell 8 starts the third row and
  // spans 192 to 288 from the top, while the list now ends at 240.
  longer.Layout(true);
  EXPECT_TRUE(longer.Cells[8]->Shown);
  EXPECT_EQ(longer.Cells[8]->Widget->Input, 0);
}

TEST_F(ItemListsTest, AMarketKeepsFortyGoodsAndItsFixedOnes) {
  const int32_t sword = Make(TItemType::Sword, 10);
  list_ = std::make_unique<TInventoryList>();
  list_->Init(Window.get(), 2);
  TGameBuilding& market = Game.State.BuildingStateTable[1];
  market.Goods[0] = -sword;
  // The last of the forty places; loading skips the empty ones between it and the first.
  market.Goods[39] = sword;
  list_->LoadFrom(1);
  EXPECT_EQ(list_->Pages[1], (std::vector<int32_t>{-sword, sword}));
  // With the two loaded this makes 47 items, seven more than the market can keep.
  for (int32_t i = 0; i < 45; ++i) list_->AddItem(sword);
  list_->StoreTo(1);
  EXPECT_EQ(market.Goods[0], -sword);
  EXPECT_EQ(market.Goods[39], sword);
  list_->LoadFrom(1);
  EXPECT_EQ(list_->Pages[1].size(), 40u);
  list_->LoadFrom(9);  // no such building: empty
  EXPECT_TRUE(list_->Pages[1].empty());
}

TEST_F(ItemListsTest, AllItemsRebuiltAgainKeepEqualItemsInTheirOrder) {
  const int32_t sword = Make(TItemType::Sword, 10), ring = Make(TItemType::Ring, 5);
  list_ = std::make_unique<TInventoryList>();
  list_->Init(Window.get(), 2);
  // The fixed good and the plain one are the same sword at the same cost, so sorting sees a tie
  // that only their earlier order can settle.
  Game.State.BuildingStateTable[1].Goods[0] = -sword;
  Game.State.BuildingStateTable[1].Goods[1] = sword;
  Game.State.BuildingStateTable[1].Goods[2] = ring;
  list_->LoadFrom(1);
  list_->SetFilter(1);
  const std::vector<int32_t> first = Shown(*list_);
  ASSERT_EQ(first.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    // Both fields now name page 8, so each pass rebuilds "all" from itself; repeated passes would
    // show equal items changing places.
    list_->PreviousPage = list_->CurrentPage;
    list_->Rebuild();
    EXPECT_EQ(Shown(*list_), first) << i;
  }
  list_->Reload();  // loaded anew while "all" is shown: everything is on it again
  // More than three would mean that the old entries stayed beside the newly loaded ones.
  EXPECT_EQ(list_->Pages[8].size(), 3u);
}

TEST_F(ItemListsTest, TradeCellsPriceTheirItemsAndShowAButtonOnlyWithAPrice) {
  TMapBuilding& shop = Game.Map.MapBuildings[1];
  shop.PriceMargins[0] = 100;
  shop.GoodsGroups[0] = 1;
  Game.State.ArmyTable[HeroArmy].Building = 1;
  const int32_t sword = Make(TItemType::Sword, 1000);
  TItemSlot buy, sell;
  buy.Init(Window.get(), nullptr, 0, 0, ikBuyCell);
  sell.Init(Window.get(), nullptr, 0, 0, ikSellCell);
  buy.SetItem(sword);
  sell.SetItem(sword);
  // A margin of 100 leaves the cost of 1000 as it is.
  EXPECT_EQ(buy.Price(), 1000);
  EXPECT_EQ(sell.Price(), Item_PlayerPrice(sword, true));
  buy.Affordable = true;
  buy.SetPos(10, 20);
  EXPECT_EQ(buy.TradeButton->Visible, 1);
  EXPECT_EQ(buy.TradeButton->Disabled, 0);
  // The button's lower edge meets that of the cell, which is 144 high: 20 + 144 = 164.
  EXPECT_EQ(buy.TradeButton->Y + buy.TradeButton->Height, 20 + 144);
  Game.State.ArmyTable[HeroArmy].Building = 0;  // outside a building nothing has a price
  buy.SetItem(sword);
  buy.SetPos(10, 20);
  EXPECT_EQ(buy.Price(), 0);
  EXPECT_EQ(buy.TradeButton->Visible, 0);
  EXPECT_EQ(ItemSlot_EquipNumber(ikRightHand, true), 1);
  ItemScreen.TakeHorse = true;
  EXPECT_EQ(ItemSlot_EquipNumber(ikRightHand, true), 14);
  // TakeHorse swaps the two weapon places, 1 and 14, but only when the second argument is true;
  // with false the alternate weapon stays at 14.
  EXPECT_EQ(ItemSlot_EquipNumber(ikAlterWeapon, true), 1);
  EXPECT_EQ(ItemSlot_EquipNumber(ikAlterWeapon, false), 14);
  EXPECT_EQ(ItemSlot_EmptyKey(ikRightHand, true), "icAlterWeapon");
}

TEST_F(ItemListsTest, MarketCellsAndTheirTradeButtonsAreNamedForScriptedInput) {
  TGUI_GraphicWindow window(nullptr, "Building_Window");
  const int32_t sword = Make(TItemType::Sword, 10), ring = Make(TItemType::Ring, 5);
  Game.State.BuildingStateTable[1].Goods[0] = sword;
  Game.State.BuildingStateTable[1].Goods[1] = ring;
  // Declared after the window it is given, so it is destroyed first.
  TInventoryList goods;
  goods.Init(&window, ikBuyCell);
  goods.Place(100, 50, 4 * 96, 2 * goods.RowHeight());
  goods.LoadFrom(1);
  goods.SetFilter(1);
  goods.Layout(true);
  ASSERT_GE(goods.Cells.size(), 2u);
  // Objects and their names are matched by index, so the search stops at the shorter of the two;
  // the fallback text makes a missing object plain in a failure message.
  const auto name = [&window](const TGUI_Object* object) {
    for (size_t i = 0; i < window.Objects.size() && i < window.ObjectNames.size(); ++i)
      if (window.Objects[i] == object) return window.ObjectNames[i].Name;
    return std::string("(not in the window)");
  };
  for (size_t i = 0; i < 2; ++i) {
    // Names count from 0 in cell order, so the first cell is "buycell0" and its button "b_buy0".
    EXPECT_EQ(name(goods.Cells[i]->Widget.get()), "buycell" + std::to_string(i));
    ASSERT_TRUE(goods.Cells[i]->TradeButton);
    EXPECT_EQ(name(goods.Cells[i]->TradeButton.get()), "b_buy" + std::to_string(i));
  }
}

}  // namespace

// The campaign changes of the item and unit widgets, run headless on a small campaign: equipping
// from the inventory and taking off, market trade with its gold, and unit moves between formations.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "campaign/Hiring.h"
#include "campaign/Prices.h"
#include "game/Widgets/ItemActions.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// A small campaign with one soldier type, a few items and a market in building 1. Items are known
// by the numbers AddItem returns, and the tests compare whole inventories in order, so a lost,
// doubled or misplaced item shows.
class ItemActionsTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  void SetUp() override {
    Game.MakeArmies(2, 1);
    Soldier = AddType();
    Sword = AddItem(TItemType::Sword);
    Item(Sword).Abs.AttackBlow = 4;
    Item(Sword).Cost = 1000;
    // The axe has the sword's item type on purpose: both go into the same hand, so equipping one
    // has to displace the other.
    Axe = AddItem(TItemType::Sword);
    Item(Axe).Abs.AttackBlow = 7;
    Helm = AddItem(TItemType::Helm, 1);
    Head = AddItem(TItemType::Head);
    TMapBuilding& shop = Game.Map.MapBuildings[1];
    // With this margin the hero army buys the sword for exactly its cost of 1000, which the trade
    // test asserts before it counts gold.
    shop.PriceMargins[0] = 100;
    shop.GoodsGroups[0] = 1;
  }
  TGameBuilding& Market() { return Game.State.BuildingStateTable[1]; }
  int32_t Soldier = 0, Sword = 0, Axe = 0, Helm = 0, Head = 0;
};

TEST_F(ItemActionsTest, EquipTakesTheItemFromTheInventoryAndReturnsWhatItDisplaced) {
  TUnit& unit = Enlist(HeroArmy, Soldier);
  GiveItems(HeroArmy, {Helm, Sword, Axe});
  // Units and slots count from 1, so slot 1 is Equipment[0]. Slot 0 names no particular slot, and
  // the sword still ends up in Equipment[0].
  EXPECT_EQ(Army_EquipFromInventory(Context, HeroArmy, 1, Sword, 0, 1.0f), EquipAllowed);
  EXPECT_EQ(unit.Equipment[0], Sword);
  EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{Helm, Axe}));
  // The axe goes into the right hand and the sword comes back.
  EXPECT_EQ(Army_EquipFromInventory(Context, HeroArmy, 1, Axe, 1, 1.0f), EquipAllowed);
  EXPECT_EQ(unit.Equipment[0], Axe);
  // The item worn leaves its entry, the later ones move up and the displaced one is added at the
  // end: Helm, Axe becomes Helm and then Helm, Sword.
  EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{Helm, Sword}));
  EXPECT_TRUE(Army_UnequipToInventory(Context, HeroArmy, 1, 1));
  EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{Helm, Sword, Axe}));
  EXPECT_FALSE(Army_UnequipToInventory(Context, HeroArmy, 1, 1));  // nothing of its own on
}

TEST_F(ItemActionsTest, RefusedEquipsChangeNothing) {
  TUnit& unit = Enlist(HeroArmy, Soldier);
  Type(Soldier).Armor = 0;  // no helmets for this one
  // Recalc runs before the copy below is taken, so any later difference in the unit comes from an
  // equip attempt and not from the changed type.
  Recalc(unit);
  GiveItems(HeroArmy, {Helm, Sword, Head});
  const TUnit before = unit;
  // A missing unit, an item not carried and an item that cannot be worn share the reason
  // EquipUnknownKind; a wrong slot and a lacking skill have their own.
  struct {
    const char* what;
    int32_t place, item, slot;
    uint8_t reason;
  } const cases[] = {
      {"a weapon into the helmet slot", 1, Sword, 3, EquipBadPlace},
      {"an item the unit has no skill for", 1, Helm, 0, EquipNotSkill},
      {"a head is no equipment", 1, Head, 0, EquipUnknownKind},
      {"not in the inventory", 1, Axe, 0, EquipUnknownKind},
      {"no unit in the place", 5, Sword, 0, EquipUnknownKind},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Army_EquipFromInventory(Context, HeroArmy, c.place, c.item, c.slot, 1.0f), c.reason) << c.what;
    EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{Helm, Sword, Head})) << c.what;
    EXPECT_EQ(std::memcmp(&before, &unit, sizeof unit), 0) << c.what;
  }
}

TEST_F(ItemActionsTest, MovingAnItemBetweenPersonagesAsksFirst) {
  TUnit& first = Enlist(HeroArmy, Soldier);
  TUnit& second = Enlist(HeroArmy, Soldier);
  GiveItems(HeroArmy, {Axe});
  ASSERT_EQ(Army_EquipFromInventory(Context, HeroArmy, 1, Axe, 0, 1.0f), EquipAllowed);
  // Slot 3 of the second unit does not take a weapon. The refusal has to come before the axe is
  // taken off the first unit, or the axe would be lost.
  EXPECT_EQ(Army_MoveEquipped(Context, HeroArmy, 1, 1, 2, 3, 1.0f), EquipBadPlace);
  EXPECT_EQ(first.Equipment[0], Axe);
  EXPECT_EQ(Army_MoveEquipped(Context, HeroArmy, 1, 1, 2, 0, 1.0f), EquipAllowed);
  EXPECT_EQ(first.Equipment[0], 0);
  EXPECT_EQ(second.Equipment[0], Axe);
  // The axe passes straight from one unit to the other and leaves nothing behind in the inventory.
  EXPECT_EQ(Inventory(HeroArmy), std::vector<int32_t>{});
}

TEST_F(ItemActionsTest, BuyingAndSellingMoveExactlyThePriceAndTheItem) {
  Enlist(HeroArmy, Soldier);
  TGameArmy& army = Game.State.ArmyTable[HeroArmy];
  army.Gold = 1500;
  GiveItems(HeroArmy, {Axe});
  // Goods places count from 1, so place 1 is Goods[0]. A positive entry is a single item that is
  // emptied when bought; a negative one names the same item but remains after the sale.
  Market().Goods[0] = Sword;
  Market().Goods[1] = -Sword;  // a fixed good: stays on sale
  // Both prices are worked out before any trade, the fourth-to-last argument choosing buying (0)
  // or selling (1), so the gold checks below compare against fixed figures.
  const int32_t buy = Item_CalkPrice(Context, 0, Sword, HeroArmy, 1);
  const int32_t sell = Item_CalkPrice(Context, 1, Axe, HeroArmy, 1);
  ASSERT_EQ(buy, 1000);
  ASSERT_GT(sell, 0);

  EXPECT_EQ(Market_BuyItem(Context, HeroArmy, 1, 1), TradeDone);
  EXPECT_EQ(army.Gold, 500);
  EXPECT_EQ(Market().Goods[0], 0);
  EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{Axe, Sword}));
  // 500 is left of 1500 and the sword costs 1000, so neither gold nor goods may change.
  EXPECT_EQ(Market_BuyItem(Context, HeroArmy, 1, 2), TradeNoGold);
  EXPECT_EQ(army.Gold, 500);
  EXPECT_EQ(Market_SellItem(Context, HeroArmy, 1, 1), TradeDone);
  EXPECT_EQ(army.Gold, 500 + sell);
  EXPECT_EQ(Market().Goods[0], Axe);  // the first free goods place
  EXPECT_EQ(Inventory(HeroArmy), std::vector<int32_t>{Sword});
  // Gold equal to the price is enough: 1000 - 1000 leaves 0.
  army.Gold = 1000;
  EXPECT_EQ(Market_BuyItem(Context, HeroArmy, 1, 2), TradeDone);
  EXPECT_EQ(army.Gold, 0);
  EXPECT_EQ(Market().Goods[1], -Sword);
  EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{Sword, Sword}));

  // The building case asks for place 2, which holds the fixed sword in building 1, so its refusal
  // can only come from the building number. Entry 3 is one past the two swords carried.
  struct {
    const char* what;
    bool buy;
    int32_t building, place;
    TTradeResult result;
  } const refusals[] = {
      {"an empty goods place", true, 1, 5, TradeNoItem},
      {"a goods place past 40", true, 1, 41, TradeNoItem},
      {"no such building", true, 7, 2, TradeNoItem},
      {"an entry past the inventory", false, 1, 3, TradeNoItem},
      {"entry 0", false, 1, 0, TradeNoItem},
  };
  for (const auto& c : refusals) {
    const TTradeResult result = c.buy ? Market_BuyItem(Context, HeroArmy, c.building, c.place)
                                      : Market_SellItem(Context, HeroArmy, c.building, c.place);
    EXPECT_EQ(result, c.result) << c.what;
  }
  EXPECT_EQ(army.Gold, 0);
  EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{Sword, Sword}));
  // A market holding 40 goods refuses a sale: the item and the gold stay with the army.
  std::fill(std::begin(Market().Goods), std::end(Market().Goods), Axe);
  EXPECT_EQ(Market_SellItem(Context, HeroArmy, 1, 1), TradeFull);
  EXPECT_EQ(army.Gold, 0);
  EXPECT_EQ(Inventory(HeroArmy), (std::vector<int32_t>{Sword, Sword}));
  // Only the last of the 40 places is free, so the sale succeeds only if the search for room
  // reaches the end.
  Market().Goods[39] = 0;
  EXPECT_EQ(Market_SellItem(Context, HeroArmy, 1, 1), TradeDone);
  EXPECT_EQ(Market().Goods[39], Sword);
}

// Adds units standing in formation cells. Army 1 acts as the garrison, and moves name a unit by
// its roster number and a target by its panel place.
class UnitMoveTest : public ItemActionsTest {
 protected:
  // Unit of the type in army a at panel place p.
  TUnit& Put(int32_t a, int32_t place, int16_t hireClass = 0) {
    // Enlist appends to the roster, so UnitCount is the new unit's number counted from 1, and that
    // number goes into the formation cell. The cell and the unit's own column and row describe the
    // same position and must agree. Columns and rows count from 1, hence the - 1 on each index.
    TUnit& unit = Enlist(a, Soldier);
    unit.HireClass = hireClass;
    int32_t column = 0, row = 0;
    EXPECT_TRUE(PanelPlace_Cell(place, column, row));
    unit.FormationColumn = column;
    unit.FormationRow = row;
    Game.State.ArmyTable[size_t(a)].Formation[column - 1][row - 1] =
        Game.State.ArmyTable[size_t(a)].UnitCount;
    return unit;
  }
  void SetUp() override {
    ItemActionsTest::SetUp();
    // Gives the hero army room for recruits; the base set-up has to run first because it makes the
    // armies.
    Game.State.ArmyTable[HeroArmy].RecruitLimit = 5;
  }
};

TEST_F(UnitMoveTest, WithinOneArmyAMoveOrASwapChangesNoCounts) {
  TUnit& hero = Put(HeroArmy, 0);
  hero.Experience = 1;
  TUnit& second = Put(HeroArmy, 5);
  second.Experience = 2;
  ASSERT_TRUE(Army_MoveUnit(Context, HeroArmy, 2, HeroArmy, 2));  // to an empty cell
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 5), 0);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 2), 2);
  ASSERT_TRUE(Army_MoveUnit(Context, HeroArmy, 2, HeroArmy, 0));  // onto the hero: a swap
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 0), 2);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 2), 1);
  // Panel places 0 and 2 are rows 1 and 3. The swap exchanges the cells and the units' own rows,
  // while the roster numbers stay: the hero is still 1.
  EXPECT_EQ(hero.FormationRow, 3);
  EXPECT_EQ(second.FormationRow, 1);
  EXPECT_EQ(Game.State.ArmyTable[HeroArmy].UnitCount, 2);
}

TEST_F(UnitMoveTest, RefusalsOfTheDropTest) {
  Put(HeroArmy, 0);         // the hero, roster 1
  Put(HeroArmy, 1, 3);      // a companion, roster 2
  Put(HeroArmy, 2, 1);      // a mercenary, roster 3
  Put(1, 0);                // a garrison recruit, roster 1
  Put(1, 1, 1);             // a garrison mercenary, roster 2
  TUnit& ally = Put(1, 6);  // roster 3
  ally.ImportantNPC = 1;
  // An empty refusal means the move is allowed. A move to an empty cell answers with a PersMove_
  // key and a drop onto a unit with a PersExchange_ key.
  struct {
    const char* what;
    int32_t sourceArmy, sourceSlot, targetArmy, targetPlace;
    std::string_view refusal;
  } const cases[] = {
      {"the hero to a garrison", HeroArmy, 1, 1, 4, "PersMove_Hero"},
      {"a companion to a garrison", HeroArmy, 2, 1, 4, "PersMove_Ally"},
      {"a mercenary to an empty garrison cell", HeroArmy, 3, 1, 4, ""},
      {"a recruit onto the hero", 1, 1, HeroArmy, 0, "PersExchange_Hero"},
      {"a recruit onto a companion", 1, 1, HeroArmy, 1, "PersExchange_Ally"},
      {"a recruit into an empty cell with room", 1, 1, HeroArmy, 4, ""},
      {"a mercenary onto a marked garrison unit", HeroArmy, 3, 1, 6, ""},
      {"a garrison recruit onto the player's mercenary", 1, 1, HeroArmy, 2, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Army_UnitMoveRefusal(Context, c.sourceArmy, c.sourceSlot, c.targetArmy, c.targetPlace),
              c.refusal)
        << c.what;
  Game.State.ArmyTable[HeroArmy].RecruitLimit = 0;  // no room for another recruit
  ASSERT_FALSE(Army_HasRoom(Context, HeroArmy));
  EXPECT_EQ(Army_UnitMoveRefusal(Context, 1, 1, HeroArmy, 4), "PersMove_NotEnoughSupport");
  // This exchange was allowed with a limit of 5, so giving up a mercenary does not make room for
  // the recruit taken in return.
  EXPECT_EQ(Army_UnitMoveRefusal(Context, 1, 1, HeroArmy, 2), "PersExchange_Support");
  // The move applies the refusal itself, so a caller that skips the test still cannot push the
  // unit through.
  EXPECT_FALSE(Army_MoveUnit(Context, 1, 1, HeroArmy, 4));
  EXPECT_EQ(Game.State.ArmyTable[1].UnitCount, 3);
}

TEST_F(UnitMoveTest, MovesAndExchangesBetweenArmiesKeepEveryUnitCounted) {
  // Experience serves as a name tag, tens for the hero army and twenties for the garrison, so a
  // unit can be followed after its roster number changes.
  Put(HeroArmy, 0).Experience = 10;
  Put(HeroArmy, 1, 1).Experience = 11;
  Put(1, 0).Experience = 20;
  Put(1, 1).Experience = 21;
  Put(1, 2).Experience = 22;
  // The first garrison unit goes to an empty cell of the player's army; the garrison closes ranks.
  ASSERT_TRUE(Army_MoveUnit(Context, 1, 1, HeroArmy, 3));
  const auto& roster0 = Game.State.ArmyUnitsTable[HeroArmy];
  const auto& roster1 = Game.State.ArmyUnitsTable[1];
  EXPECT_EQ(Game.State.ArmyTable[HeroArmy].UnitCount, 3);
  EXPECT_EQ(Game.State.ArmyTable[1].UnitCount, 2);
  // The newcomer joins at the end of the roster as number 3, and the cell at panel place 3 holds
  // that number.
  EXPECT_EQ(roster0.Place(3).Experience, 20);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 3), 3);
  // With unit 1 gone, 21 and 22 move down from numbers 2 and 3 to 1 and 2. They stay in their
  // cells, but the numbers stored there must drop too, or the cells would point at the wrong
  // units.
  EXPECT_EQ(roster1.Place(1).Experience, 21);
  EXPECT_EQ(roster1.Place(2).Experience, 22);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, 1, 1), 1);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, 1, 2), 2);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, 1, 0), 0);
  // The mercenary is exchanged with the garrison's unit at place 2: each takes the other's cell.
  Game.State.ArmyTable[HeroArmy].RecruitLimit = 5;  // the move recomputed it from the empty rules
  ASSERT_TRUE(Army_MoveUnit(Context, HeroArmy, 2, 1, 2));
  // An exchange swaps the two units within their roster numbers and cells, so nobody is renumbered
  // and both counts stay.
  EXPECT_EQ(roster0.Place(2).Experience, 22);
  EXPECT_EQ(roster1.Place(2).Experience, 11);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, HeroArmy, 1), 2);
  EXPECT_EQ(Army_UnitAtPanelPlace(Context, 1, 2), 2);
  EXPECT_EQ(Game.State.ArmyTable[HeroArmy].UnitCount, 3);
  EXPECT_EQ(Game.State.ArmyTable[1].UnitCount, 2);
}

TEST_F(UnitMoveTest, AnArmyWithoutAFreePlaceKeepsTheUnitWhereItWas) {
  Put(HeroArmy, 0);
  Put(HeroArmy, 1, 1);
  for (int32_t p = 0; p < PanelPlaces - 1; ++p) Put(1, p);
  // Eleven units stand at places 0 to 10 and this one fills the roster. The target cell is empty
  // and a mercenary may enter a garrison, so only the full roster can cause the refusal.
  Enlist(1, Soldier);  // the twelfth, in no cell the panel shows: panel place 11 stays empty
  ASSERT_EQ(Army_UnitAtPanelPlace(Context, 1, 11), 0);
  // These are copies and not references, so they still hold the state from before the attempt; a
  // unit removed from its army before the refusal would show as a difference.
  const TArmyUnitsTable rosters = Game.State.ArmyUnitsTable;
  const TGameArmy garrison = Game.State.ArmyTable[1];
  EXPECT_FALSE(Army_MoveUnit(Context, HeroArmy, 2, 1, 11));
  EXPECT_TRUE(Game.State.ArmyUnitsTable == rosters);
  EXPECT_EQ(std::memcmp(garrison.Formation, Game.State.ArmyTable[1].Formation, sizeof garrison.Formation), 0);
}

}  // namespace

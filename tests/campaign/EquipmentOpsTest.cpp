/*
 * Tests the operations that change what a unit of an army wears and where it stands: measuring an
 * item's gain, equipping from the inventory, dismissing a unit, swapping a rider's weapons and
 * finding a formation cell. The tests write types, items and units straight into the game tables,
 * call one operation through the shared context, then read the same tables back. Direct writes to
 * equipment do not update derived fields such as Mounted, so a recomputation has to come first
 * where those matter. Visibility to the hero, the bound hooks and the lookup of bonus definitions
 * are covered as well.
 */
#include <gtest/gtest.h>

#include "campaign/EquipmentOps.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

using B = TBonusType;

class EquipmentOpsTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  void SetUp() override {
    Game.MakeArmies(2, 1);
    Soldier = AddType();
    Type(Soldier).Shield = 1;
    Sword = AddItem(TItemType::Sword);
    Axe = AddItem(TItemType::Sword);  // a better sword
    Item(Axe).Abs.AttackBlow = 10;
    Halberd = AddItem(TItemType::Halberd);
    // One below the axe's 10, so on the blow alone the axe would win; the value of 100 set on the
    // halberd bonus is there to tip the choice.
    Item(Halberd).Abs.AttackBlow = 9;
    Rules->BonusValueByType[size_t(B::bHalberd)] = 100;
    Shield = AddItem(TItemType::Shield, 1);
    Horse = AddItem(TItemType::Horse);
    Item(Horse).Strength = 100;
    Lance = AddItem(TItemType::Lance);
    // The default weapon matters throughout: default items are not handed back when they come off
    // a weapon or shield slot.
    Type(Soldier).DefaultEquipment[0] = Sword;
  }
  int32_t Soldier = 0, Sword = 0, Axe = 0, Halberd = 0, Shield = 0, Horse = 0, Lance = 0;
};

TEST_F(EquipmentOpsTest, GainIsMeasuredAndTheUnitLeftAsItWas) {
  Type(Soldier).Horse = 1;
  TUnit& unit = Enlist(1, Soldier);
  // A full copy, because measuring must leave every byte of the unit unchanged, not just its
  // equipment.
  const TUnit before = unit;
  const int32_t axeGain = Army_UnitEquipGain(Context, 1, 1, Axe);
  EXPECT_GT(axeGain, 0);
  EXPECT_EQ(std::memcmp(&before, &unit, sizeof unit), 0);
  EXPECT_EQ(Unit_EquipGain(CampaignRules(), unit, Axe), axeGain);
  // Without a lance the horse changes no statistic: its gain is its own strength on 626.
  EXPECT_EQ(Army_UnitEquipGain(Context, 1, 1, Horse), 10);
  EXPECT_EQ(Army_UnitEquipGain(Context, 1, 1, Sword), 0);  // already worn
  EXPECT_EQ(Army_UnitEquipGain(Context, 1, 9, Axe), 0);    // an empty place
  EXPECT_EQ(Army_UnitEquipGain(Context, 99, 1, Axe), 0);   // no such army
}

TEST_F(EquipmentOpsTest, AStoneCreatureGainsNothing) {
  Type(Soldier).BonusAdd[0] = uint8_t(B::bStone);
  Enlist(1, Soldier);
  // The same axe gives a plain soldier a positive gain, so the zero comes from the stone bonus.
  EXPECT_EQ(Army_UnitEquipGain(Context, 1, 1, Axe), 0);
}

TEST_F(EquipmentOpsTest, AutoEquipTakesWhatHelpsAndReturnsWhatComesOff) {
  Enlist(1, Soldier);
  GiveItems(1, {Axe});
  Army_AutoEquip(Context, 1);
  // The axe has left the inventory and the sword it replaced has not entered it, because the sword
  // is the soldier's default.
  EXPECT_EQ(Inventory(1), std::vector<int32_t>{});
  EXPECT_EQ(Game.State.ArmyUnitsTable[1].Place(1).Equipment[0], Axe);

  TUnit& second = Enlist(2, Soldier);
  second.Equipment[0] = Axe;  // neither is its default
  second.Equipment[1] = Shield;
  GiveItems(2, {Halberd, Sword});
  Army_AutoEquip(Context, 2);
  EXPECT_EQ(second.Equipment[0], Halberd);
  // The order is checked too: the axe takes the halberd's former position, the sword stays second,
  // and the shield, which cannot be worn with a halberd, is appended.
  EXPECT_EQ(Inventory(2), (std::vector<int32_t>{Axe, Sword, Shield}));
}

TEST_F(EquipmentOpsTest, DismissingAUnitOfThePlayerReturnsItsOwnItemsAndClosesTheRanks) {
  for (int i = 0; i < 5; ++i) {
    TUnit& unit = Enlist(HeroArmy, Soldier);
    // Places 1 to 5 stand at column and row (1,1), (2,2), (3,3), (1,4) and (2,5), and experience
    // 100 to 104 labels them. When the third leaves, the unit with 103 moves to place 3, and its
    // cell, Formation[0][3] counted from zero, must change from 4 to 3.
    unit.FormationColumn = 1 + i % 3;
    unit.FormationRow = 1 + i;
    unit.Experience = 100 + i;
  }
  TUnit& third = Game.State.ArmyUnitsTable[0].Place(3);
  third.Equipment[1] = Shield;
  third.Equipment[5] = Sword;  // a ring slot holding a default item still goes
  GiveItems(HeroArmy, {Axe});
  int32_t limitsCalls = 0;
  Game.Hooks.Army_RecalcLimits = [&](int32_t, int32_t) { ++limitsCalls; };
  std::vector<int32_t> items;
  // With the flag false, the hero's items come back in the list and his inventory stays as it was.
  // The default sword in the hand is not among them.
  Army_StoreUnitItems(Context, HeroArmy, 3, false, items);
  EXPECT_EQ(items, (std::vector<int32_t>{Shield, Sword}));
  EXPECT_EQ(Inventory(HeroArmy), std::vector<int32_t>{Axe});
  const TGameArmy& army = Game.State.ArmyTable[0];
  EXPECT_EQ(army.UnitCount, 4);
  EXPECT_EQ(Game.State.ArmyUnitsTable[0].Place(3).Experience, 103);
  EXPECT_EQ(Game.State.ArmyUnitsTable[0].Place(4).Experience, 104);
  EXPECT_EQ(Game.State.ArmyUnitsTable[0].Place(5).TypeIndex, 0);
  EXPECT_EQ(army.Formation[0][0], 1);
  EXPECT_EQ(army.Formation[1][1], 2);
  EXPECT_EQ(army.Formation[0][3], 3);  // the fourth unit, now third
  EXPECT_EQ(army.Formation[2][2], 0);  // the dismissed unit's cell
  EXPECT_EQ(limitsCalls, 1);

  // A computer army's items always go to its inventory; default items stay behind.
  Enlist(1, Soldier);
  Game.State.ArmyUnitsTable[1].Place(1).Equipment[1] = Shield;
  GiveItems(1, {});
  Army_StoreUnitItems(Context, 1, 1, false, items);
  // The list still held the shield and sword of the previous call, so an empty list shows that the
  // call clears it.
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(Inventory(1), std::vector<int32_t>{Shield});
  Enlist(1, Soldier);
  GiveItems(1, {});
  // With the flag true as well, a unit wearing only its default sword adds nothing to the
  // inventory.
  Army_StoreUnitItems(Context, 1, 1, true, items);
  EXPECT_EQ(Inventory(1), std::vector<int32_t>{});
}

TEST_F(EquipmentOpsTest, RidersSwapLanceAndFootWeapon) {
  Type(Soldier).Horse = 1;
  TUnit& rider = Enlist(1, Soldier);
  rider.Equipment[12] = Horse;
  rider.Equipment[0] = Lance;
  rider.Equipment[13] = Axe;
  std::vector<int32_t> removed;
  // Mounted is derived from the equipment, so it is computed here before the first swap relies on
  // it.
  Unit_Recalc(CampaignRules(), rider, RecalcRefresh, -1, removed);
  ASSERT_TRUE(rider.Mounted);
  // The fourth argument chooses the state wanted: 0 for fighting on foot, 1 for riding. Slot 0
  // holds the weapon in use and slot 13 the one put by.
  Unit_SwapWeapons(Context, 1, 1, 0, removed);
  ASSERT_EQ(rider.Equipment[0], Axe);
  EXPECT_EQ(rider.Equipment[13], Lance);
  EXPECT_FALSE(rider.Mounted);
  Unit_SwapWeapons(Context, 1, 1, 1, removed);
  EXPECT_EQ(rider.Equipment[0], Lance);
  EXPECT_EQ(rider.Equipment[13], Axe);
  EXPECT_TRUE(rider.Mounted);

  // Without a foot weapon and with a lance as its own default, dismounting changes nothing.
  rider.Equipment[13] = 0;
  rider.DefaultEquipment[0] = Lance;
  Unit_SwapWeapons(Context, 1, 1, 0, removed);
  EXPECT_EQ(rider.Equipment[0], Lance);
  EXPECT_EQ(rider.Equipment[13], 0);

  // A unit without a horse is never touched.
  TUnit& walker = Enlist(1, Soldier);
  const TUnit before = walker;
  // Asks a unit without a horse to ride, which must leave it identical byte for byte.
  Unit_SwapWeapons(Context, 1, 2, 1, removed);
  EXPECT_EQ(std::memcmp(&before, &walker, sizeof walker), 0);
}

TEST_F(EquipmentOpsTest, TheHeroSeesNearArmiesOutsideBuildings) {
  Game.Rules.ArmyVisibility = 10;
  TGameArmy& hero = Game.State.ArmyTable[0];
  TGameArmy& other = Game.State.ArmyTable[1];
  hero.CellX = 100;
  hero.CellY = 100;
  other.CellX = 108;
  other.CellY = 104;  // 8 + 4 div 2 = 10
  EXPECT_TRUE(Army_VisibleToHero(Context, 1));
  // 8 + 6 div 2 = 11, one beyond the range of 10.
  other.CellY = 106;
  EXPECT_FALSE(Army_VisibleToHero(Context, 1));
  // Back within range at a distance of 8, so only the building, and after it the Hidden flag, can
  // explain the refusals.
  other.CellY = 100;
  other.Building = 1;
  EXPECT_FALSE(Army_VisibleToHero(Context, 1));
  other.Building = 0;
  other.Hidden = 1;
  EXPECT_FALSE(Army_VisibleToHero(Context, 1));
  EXPECT_FALSE(Army_VisibleToHero(Context, 77));
}

TEST_F(EquipmentOpsTest, ARosterUnitTakesAFreeCellOfItsArmysOrder) {
  Enlist(1, Soldier);
  Enlist(1, Soldier);
  // Refuses rows 1 to 4 of column 1. The unit must land in row 5 of that column, Formation[0][4],
  // although column 2 is wholly free, which shows that a column is searched to its end first.
  Context.Services.Hex_CellValid = [](int32_t column, int32_t row) { return column > 1 || row > 4; };
  Unit_PlaceInFormation(Context, 1, 2);
  EXPECT_EQ(Game.State.ArmyTable[1].Formation[0][4], 2);
  EXPECT_EQ(Game.State.ArmyUnitsTable[1].Place(2).FormationRow, 5);
  Unit_PlaceInFormation(Context, 1, 16);  // no such place: nothing happens
}

TEST_F(EquipmentOpsTest, TheBoundHooksRunTheUnitRules) {
  TCampaignHooks hooks;
  UnitRules_BindHooks(hooks, Context);
  TUnit& unit = Enlist(1, Soldier);
  // Enough for the first level, whose threshold is 100 for a type made with the default values.
  unit.Experience = 120;
  std::vector<int32_t> removed;
  hooks.Unit_LevelUp(1, 1, -1, removed);
  EXPECT_EQ(unit.ExperienceLevel, 1);
  unit.HeavyWounds = 2;
  hooks.Unit_ApplyEffect(unit, 21);
  EXPECT_EQ(unit.CurrentStats.Hits, unit.FullHealth / 2);
}

TEST_F(EquipmentOpsTest, BonusDefinitionsAreCopiedByType) {
  // The pair is the group and the position in it, so the definition is read from
  // BonusTTXTable[2][3].
  Rules->BonusTypeIndex[size_t(B::Regeneration)] = {2, 3};
  Rules->BonusTTXTable[2][3].Name = u"Regeneration";
  Rules->BonusTTXTable[2][3].Value = 5;
  TBonusTTX out;
  // A marker that shows whether the output was written: type 0 and a type without a definition
  // must both leave it alone.
  out.Value = -1;
  Bonus_GetTTX(*Rules, 0, out);
  EXPECT_EQ(out.Value, -1);
  Bonus_GetTTX(*Rules, uint8_t(B::Poisoned), out);  // no definition
  EXPECT_EQ(out.Value, -1);
  Bonus_GetTTX(*Rules, uint8_t(B::Regeneration), out);
  EXPECT_EQ(out.Name, u"Regeneration");
  EXPECT_EQ(out.Value, 5);
}

}  // namespace

/*
 * Tests which items a unit may wear and what happens to the rest of its equipment when one is put
 * on, drunk or taken off. The fixture makes one soldier type that can ride and carry shields up to
 * subtype 2, with a sword and a small shield as defaults, and each test makes its own units from
 * it. Slot arguments count from 1 while the Equipment array counts from 0, so slot 14 is
 * Equipment[13]. Items that come off are reported through a list, and a default item may take
 * their place.
 */
#include <gtest/gtest.h>

#include <set>

#include "campaign/Equipment.h"
#include "engine/Tv6_System/Random.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

class EquipmentTest : public ::testing::Test, protected TUnitRulesFixture {
 protected:
  void SetUp() override {
    Soldier = AddType();
    Type(Soldier).Shield = 2;
    Type(Soldier).Horse = 1;
    Sword = AddItem(TItemType::Sword);
    Halberd = AddItem(TItemType::Halberd);
    Pike = AddItem(TItemType::Pike);
    Lance = AddItem(TItemType::Lance);
    Horse = AddItem(TItemType::Horse);
    ShieldSmall = AddItem(TItemType::Shield, 1);
    ShieldBig = AddItem(TItemType::Shield, 2);
    Potion = AddItem(TItemType::Potion);
    Item(Potion).dHit = 5;
    Item(Potion).dWound = 1;
    Ring = AddItem(TItemType::Ring);
    Type(Soldier).DefaultEquipment[0] = Sword;
    Type(Soldier).DefaultEquipment[1] = ShieldSmall;
  }
  int32_t Soldier = 0, Sword = 0, Halberd = 0, Pike = 0, Lance = 0, Horse = 0, ShieldSmall = 0, ShieldBig = 0,
          Potion = 0, Ring = 0;
};

TEST_F(EquipmentTest, ItemRefIndexTakesTheLowBitsOfTheMagnitude) {
  // 70000 - 65536 = 4464: the sign is dropped and the low 16 bits are kept.
  EXPECT_EQ(ItemRef_Index(-70000), 4464);
  EXPECT_EQ(ItemRef_Index(5), 5);
  EXPECT_EQ(ItemRef_Index(0), 0);
  // The magnitude is 2^31, whose low 16 bits are zero. It does not fit in int32_t, so a plain
  // negation would overflow.
  EXPECT_EQ(ItemRef_Index(INT32_MIN), 0);
  EXPECT_EQ(Item_Of(*Rules, 4464), nullptr);  // beyond the loaded items
}

TEST_F(EquipmentTest, CanEquipReasonCodes) {
  TUnit unit = MakeUnit(Soldier);
  TUnit unhorsed = unit;
  // Clears the unit's permission to ride, not a horse it wears; that is why the lance is refused
  // as a missing skill here and for want of a horse in the later row.
  unhorsed.Horse = 0;
  const int32_t evil = AddItem(TItemType::Amulet);
  Item(evil).Alignment = 4;
  const int32_t unknown = AddItem(TItemType::Item);
  const int32_t bow = AddItem(TItemType::Bow);
  TUnit halberdier = unit;
  halberdier.Equipment[0] = Halberd;
  // Several rows break two rules at once and so fix the order of the checks. The sword for slot 3
  // is already worn and the evil amulet for slot 9 has the wrong alignment, yet both report the
  // bad place. EquipCheckUse leaves out conflicts with other equipment, so the halberdier may use
  // a shield he cannot put on now.
  struct {
    const char* what;
    const TUnit* unit;
    int32_t item;
    int32_t slot;
    uint8_t code;
  } const cases[] = {
      {"no item", &unit, 0, 0, EquipUnknownKind},
      {"unknown kind", &unit, unknown, 0, EquipUnknownKind},
      {"bow outside AllHand", &unit, bow, 1, EquipNotSkill},
      {"lance without Horse switch", &unhorsed, Lance, 14, EquipNotSkill},
      {"lance for slot 1 without a horse", &unit, Lance, 1, EquipLanceWithoutHorse},
      {"lance for slot 14", &unit, Lance, 14, EquipAllowed},
      {"sword in the wrong slot", &unit, Sword, 3, EquipBadPlace},
      {"sword already in hand", &unit, Sword, 0, EquipAlreadyUsed},
      {"sword, use only", &unit, Sword, EquipCheckUse, EquipAlreadyUsed},
      {"big shield fits Shield 2", &unit, ShieldBig, 2, EquipAllowed},
      {"shield with a halberd", &halberdier, ShieldBig, 2, EquipNotNow},
      {"shield with a halberd, use only", &halberdier, ShieldBig, EquipCheckUse, EquipAllowed},
      {"evil amulet on a neutral unit", &unit, evil, 5, EquipNotAlignment},
      {"evil amulet in the wrong slot", &unit, evil, 9, EquipBadPlace},
      {"ring in any ring slot", &unit, Ring, 8, EquipAllowed},
      {"potion in the belt", &unit, Potion, 10, EquipAllowed},
  };
  for (const auto& c : cases) EXPECT_EQ(Unit_CanEquip(*Rules, *c.unit, c.item, c.slot), c.code) << c.what;
  TUnit rider = unit;
  // With a horse worn, the lance for slot 1 gets past the horse check and fails on the place
  // instead; slot 14 is where it is accepted.
  rider.Equipment[12] = Horse;
  EXPECT_EQ(Unit_CanEquip(*Rules, rider, Lance, 1), EquipBadPlace);
}

TEST_F(EquipmentTest, GhostsRefuseAtRandomUnlessTheyAreBosses) {
  TUnit ghost = MakeUnit(Soldier);
  ghost.Kind = uint8_t(TUnitKind::Ghost);
  std::set<int> codes;
  // The refusal code is drawn at random, so a fixed seed makes the 200 draws repeatable. The set
  // must hold exactly the six codes listed, and EquipAllowed is not among them.
  RandomSeed = 99;
  for (int i = 0; i < 200; ++i) codes.insert(Unit_CanEquip(*Rules, ghost, Sword, 1));
  EXPECT_EQ(codes, (std::set<int>{2, 3, 4, 6, 7, 8}));
  ghost.SortGroup = uint8_t(TSortGroup::Bosses);
  // The sword is the default and already in hand, which would itself be a reason to refuse, so the
  // hand is emptied first.
  ghost.Equipment[0] = 0;
  EXPECT_EQ(Unit_CanEquip(*Rules, ghost, Sword, 1), EquipAllowed);
}

TEST_F(EquipmentTest, FindUsableItemTakesTheLastFittingCandidate) {
  TUnit unit = MakeUnit(Soldier);
  const int32_t shieldNone = AddItem(TItemType::Shield, 0);
  // Added last and too large for this soldier, so a search that ignored the subtype would return
  // it.
  AddItem(TItemType::Shield, 3);
  EXPECT_EQ(Unit_FindUsableItem(*Rules, unit, 23), shieldNone);  // subtypes 0 and 1 for Shield 2
  EXPECT_EQ(Unit_CanEquip(*Rules, unit, ShieldBig, 2), EquipAllowed);
  // Rules out the last candidate, and the search falls back to the small shield. The big one was
  // added after the small one and can be worn, as the line above shows, but the search does not
  // consider its subtype.
  Item(shieldNone).Unique = 0;  // only for the undead
  EXPECT_EQ(Unit_FindUsableItem(*Rules, unit, 23), ShieldSmall);
  Item(shieldNone).EquipmentType = 2;
  // No candidate suits this EquipmentType, so the search reports 0 instead of an item.
  unit.EquipmentType = 3;
  EXPECT_FALSE(Unit_CanUseItem(*Rules, unit, ShieldSmall));
  EXPECT_EQ(Unit_FindUsableItem(*Rules, unit, 23), 0);
}

TEST_F(EquipmentTest, APikeSendsTheShieldBackAndAShieldSendsTheHalberdBack) {
  const int32_t oak = AddItem(TItemType::Shield, 1);
  // Without a default shield the slot starts empty, so putting on the oak shield returns nothing,
  // and the slot stays empty once the pike sends that shield back.
  Type(Soldier).DefaultEquipment[1] = 0;
  TUnit unit = MakeUnit(Soldier);
  std::vector<int32_t> returned;
  Unit_ApplicableItems(UnitRules, unit, oak, 0, returned, 1.0f);
  EXPECT_EQ(unit.Equipment[1], oak);
  EXPECT_TRUE(returned.empty());
  Unit_ApplicableItems(UnitRules, unit, Pike, -1, returned, 1.0f);
  EXPECT_EQ(unit.Equipment[0], Pike);
  EXPECT_EQ(unit.Equipment[1], 0);
  EXPECT_EQ(returned, std::vector<int32_t>{oak});

  TUnit halberdier = MakeUnit(Soldier);
  Unit_ApplicableItems(UnitRules, halberdier, Halberd, 0, returned, 1.0f);
  ASSERT_EQ(halberdier.Equipment[0], Halberd);
  Unit_ApplicableItems(UnitRules, halberdier, oak, 0, returned, 1.0f);
  // The hand is not left empty: the default sword replaces the halberd.
  EXPECT_EQ(halberdier.Equipment[0], Sword);
  EXPECT_EQ(halberdier.Equipment[1], oak);
  // The list held the oak shield earlier, so finding the halberd alone shows that it does not
  // build up over calls.
  EXPECT_EQ(returned, std::vector<int32_t>{Halberd});
}

TEST_F(EquipmentTest, APotionIsDrunkOnlyWhenItHelps) {
  TUnit unit = MakeUnit(Soldier);
  std::vector<int32_t> returned;
  Unit_ApplicableItems(UnitRules, unit, Potion, 0, returned, 1.0f);
  EXPECT_EQ(returned, std::vector<int32_t>{Potion});  // full health, no wounds

  unit.Health = 2;
  unit.HeavyWounds = 2;
  Unit_ApplicableItems(UnitRules, unit, Potion, 0, returned, 1.5f);
  // Nothing returned means the potion was used up.
  EXPECT_TRUE(returned.empty());
  EXPECT_EQ(unit.HeavyWounds, 1);  // trunc(1 x 1.5)
  EXPECT_EQ(unit.CurrentStats.Hits, 8);
  // With one wound left HP drops from 10 to 8, so health 2 + 8 - 10 leaves health 1 and a debt
  // of 1; the potion heals round(7.5) = 8, capped at 8, and the final recompute pays the debt.
  EXPECT_EQ(unit.Health, 7);
  EXPECT_EQ(unit.HealthDebt, 0);

  unit.Equipment[8] = 0;
  // The unit still has a wound and is one point below its 8 hits, so the potion could help; only
  // the negative slot keeps it from being drunk.
  Unit_ApplicableItems(UnitRules, unit, Potion, -1, returned, 1.0f);
  EXPECT_EQ(unit.Equipment[8], Potion);  // with a slot below 0 it goes to the belt
}

TEST_F(EquipmentTest, TakingOffTheHorseOfARiderPutsTheFootWeaponBack) {
  TUnit unit = MakeUnit(Soldier);
  unit.Equipment[12] = Horse;
  unit.Equipment[0] = Lance;
  unit.Equipment[13] = Halberd;
  // Derives Mounted from the horse and lance just written into the slots.
  Recalc(unit);
  ASSERT_TRUE(unit.Mounted);
  std::vector<int32_t> removed;
  // Slot 13 is Equipment[12], the horse. Without it the lance cannot stay in hand, so lance and
  // halberd change places and the rider ends up on foot.
  Unit_ResetSlot(UnitRules, unit, 13, removed);
  EXPECT_EQ(unit.Equipment[0], Halberd);
  EXPECT_EQ(unit.Equipment[13], Lance);
  EXPECT_EQ(unit.Equipment[12], 0);
  EXPECT_FALSE(unit.Mounted);

  Unit_ResetSlot(UnitRules, unit, 1, removed);  // not a lance: the default sword and shield
  EXPECT_EQ(unit.Equipment[0], Sword);
  EXPECT_EQ(unit.Equipment[1], ShieldSmall);
  unit.Equipment[5] = Ring;
  Unit_ResetSlot(UnitRules, unit, 6, removed);
  EXPECT_EQ(unit.Equipment[5], 0);
  // Slots 0 and 15 lie just outside the range 1 to 14; the calls only have to return without harm.
  Unit_ResetSlot(UnitRules, unit, 0, removed);
  Unit_ResetSlot(UnitRules, unit, 15, removed);
}

TEST_F(EquipmentTest, WeaponKindsOfTheGroupCodes) {
  TUnit unit{};
  unit.Weapon[0] = uint8_t(TWeaponKind::AllOneHand);
  unit.Weapon[1] = uint8_t(TWeaponKind::AllTwoHand);
  unit.Horse = 1;
  const TItemKindSet expected = 0b1011100001111;  // 0..3, 8, 9, 10, 12
  EXPECT_EQ(Unit_WeaponKinds(unit), expected);
  unit = TUnit{};
  unit.Weapon[0] = uint8_t(TWeaponKind::AllShot);
  // This code adds no bit: the expected set holds only bits 14 to 18, which come from AllShot.
  unit.Weapon[1] = 41;
  EXPECT_EQ(Unit_WeaponKinds(unit), TItemKindSet(0b11111) << 14);  // the shooting weapons
  unit.Weapon[0] = uint8_t(TWeaponKind::Bow);
  unit.Weapon[1] = uint8_t(TWeaponKind::AllPole);
  unit.Weapon[2] = 40;
  // Bit 15 comes from the bow, bits 6, 7, 9 and 11 from the pole group, and bit 39 from code 40,
  // which unlike 41 still counts. The cast before the shift is needed because bit 39 does not fit
  // in an int.
  EXPECT_EQ(Unit_WeaponKinds(unit), (TItemKindSet(1) << 15) | 0b101011000000 | (TItemKindSet(1) << 39));
}

}  // namespace

/*
 * Checks how a unit's statistics, experience threshold, equipment, bonuses, name and spell book
 * follow from its type, level, items and wounds. AddType, AddItem and AddSpell fill the rule
 * tables and return the index by which a test edits the entry; MakeUnit builds a unit from the
 * rules as they stand and already recalculates it. A later change to the type or the unit shows
 * only after another Recalc or Unit_ApplyEffect, so the order of these steps is part of each case.
 * The last two tests cover the placing in a formation and the rounding.
 */
#include <gtest/gtest.h>

#include "campaign/AIRandom.h"
#include "campaign/Equipment.h"
#include "campaign/UnitStrength.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Random.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

using B = TBonusType;

class UnitRecalcTest : public ::testing::Test, protected TUnitRulesFixture {};

TEST_F(UnitRecalcTest, LevelZeroHasTheBaseStatisticsAndGrowthRoundsHalvesToEven) {
  const int32_t type = AddType(10, 5);
  Type(type).GrowthWhole.Hits = 1;
  Type(type).GrowthTenths.Hits = 5;  // 1.5 per level
  Type(type).GrowthTenths.Will = 5;  // 0.5 per level
  // The levels are picked so that each sum ends in a half. Hits are 10 + 1.5 a level: 11.5 goes to
  // 12, 14.5 to 14, 17.5 to 18 and 20.5 to 20. Will at 0.5 a level goes from 0.5 to 0, 1.5 to 2,
  // 2.5 to 2 and 3.5 to 4.
  struct {
    int32_t level;
    int16_t hits;
    int16_t will;
  } const cases[] = {{0, 10, 0}, {1, 12, 0}, {3, 14, 2}, {5, 18, 2}, {7, 20, 4}};
  for (const auto& c : cases) {
    TUnit unit = MakeUnit(type);
    unit.ExperienceLevel = c.level;
    Recalc(unit);
    EXPECT_EQ(unit.CurrentStats.Hits, c.hits) << "level " << c.level;
    EXPECT_EQ(unit.CurrentStats.Will, c.will) << "level " << c.level;
  }
}

TEST_F(UnitRecalcTest, ThresholdsFollowTheLevelCurveInStepsOfFive) {
  const int32_t type = AddType();
  // Each level costs half as much again: 100, 150, 225, then 337.5. That last is 67.5 steps of
  // five, which rounds to 68 steps, or 340.
  const int32_t expected[] = {100, 150, 225, 340};
  for (int32_t level = 0; level < 4; ++level) {
    TUnit unit = MakeUnit(type);
    unit.ExperienceLevel = level;
    Recalc(unit);
    EXPECT_EQ(unit.NextLevelExperience, expected[level]) << "level " << level;
  }
}

// A threshold of 0 would be reached without any experience, so the result is raised to 1, whether
// the start value is 0 or the curve shrinks to it.
TEST_F(UnitRecalcTest, AThresholdIsNeverZero) {
  const int32_t noStart = AddType();
  Type(noStart).StartExpirience = 0;
  const int32_t shrinking = AddType();
  Type(shrinking).StartExpirience = 10;
  Type(shrinking).LevelMultipler = 10;  // 10 x 0.1^2 rounds to 0
  TUnit a = MakeUnit(noStart);
  EXPECT_EQ(a.NextLevelExperience, 1);
  TUnit b = MakeUnit(shrinking);
  b.ExperienceLevel = 2;
  Recalc(b);
  EXPECT_EQ(b.NextLevelExperience, 1);
}

TEST_F(UnitRecalcTest, ItemMaximumsTakeTheLastNegativeOrTheHighestPositive) {
  const int32_t type = AddType();
  const int32_t ringHigh = AddItem(TItemType::Ring);
  const int32_t ringLow = AddItem(TItemType::Ring);
  Item(ringHigh).Max.Initiative = 5;
  Item(ringLow).Max.Initiative = -3;
  TUnit unit = MakeUnit(type);
  // Places 4 and 5 hold the rings.
  unit.Equipment[4] = ringHigh;
  Recalc(unit);
  EXPECT_EQ(unit.CurrentStats.Initiative, 5);
  unit.Equipment[5] = ringLow;
  Recalc(unit);
  // A negative maximum counts by its size and beats a positive one: -3 sets 3, although the other
  // ring offers 5.
  EXPECT_EQ(unit.CurrentStats.Initiative, 3);
  Item(ringHigh).Abs.Hits = 2;
  Item(ringLow).Prc.Hits = 50;
  Recalc(unit);
  // Absolute bonuses come before percentages; the other way round it would be 10 x 1.5 + 2 = 17.
  EXPECT_EQ(unit.CurrentStats.Hits, 18);  // (10 + 2) x 1.5
}

TEST_F(UnitRecalcTest, WoundsScaleHealthAndInitiative) {
  const int32_t type = AddType(10, 5);
  Type(type).BaseStats.Initiative = 7;
  TUnit unit = MakeUnit(type);
  // Two wounds of a capacity of four leave half: 10 hits become 5.
  unit.HeavyWounds = 2;
  Recalc(unit);
  EXPECT_EQ(unit.CurrentStats.Hits, 5);
  EXPECT_EQ(unit.CurrentStats.Initiative, 4);  // 3.5 to the even 4
  // The full values stay those of the unwounded unit, while the current ones shrink.
  EXPECT_EQ(unit.FullHealth, 10);
  EXPECT_EQ(unit.FullInitiative, 7);
  EXPECT_EQ(unit.Health, 5);

  unit.HeavyWounds = 6;  // beyond the capacity: mode 19 caps the wounds first
  Unit_ApplyEffect(unit, 19);
  EXPECT_EQ(unit.HeavyWounds, 4);
  // Four wounds of four leave a share of 0.
  EXPECT_EQ(unit.CurrentStats.Hits, 0);
  // The wounds stay as they are, but an important NPC is held at 1 hit and 1 initiative where
  // another unit drops to 0.
  unit.ImportantNPC = 1;
  Unit_ApplyEffect(unit, 19);
  EXPECT_EQ(unit.CurrentStats.Hits, 1);
  EXPECT_EQ(unit.CurrentStats.Initiative, 1);

  unit.HeavyWounds = 0;
  unit.Health = 3;
  // Mode 25 fills Health up to the maximum; a plain Recalc in the next test leaves a Health of 1
  // alone.
  Unit_ApplyEffect(unit, 25);
  EXPECT_EQ(unit.CurrentStats.Hits, 10);
  EXPECT_EQ(unit.Health, 10);
}

TEST_F(UnitRecalcTest, HealthOneWithoutDebtStaysOneAndDebtCarries) {
  const int32_t type = AddType(10, 5);
  TUnit unit = MakeUnit(type);
  unit.Health = 1;
  Recalc(unit);
  EXPECT_EQ(unit.Health, 1);
  unit.Health = 4;
  // Health can pay 3 of the 6 before it reaches 1, so a debt of 3 is left for later. The sum is
  // kept: 4 - 6 = 1 - 3.
  unit.HealthDebt = -6;
  Recalc(unit);
  EXPECT_EQ(unit.Health, 1);
  EXPECT_EQ(unit.HealthDebt, -3);
}

TEST_F(UnitRecalcTest, ANewLancerRidesWithShieldAndKeepsAFootWeapon) {
  const int32_t type = AddType();
  Type(type).Weapon[0] = uint8_t(TWeaponKind::Lance);
  Type(type).Horse = 1;
  Type(type).Shield = 1;
  const int32_t sword = AddItem(TItemType::Sword);
  const int32_t lance = AddItem(TItemType::Lance);
  const int32_t horse = AddItem(TItemType::Horse);
  const int32_t shield = AddItem(TItemType::Shield, 1);
  AddItem(TItemType::Shield, 2);  // does not fit Shield 1
  // New equipment is drawn at random. The fixed seed repeats the draws, and each kind has a single
  // item that fits, so the expected items are certain.
  RandomSeed = 1234;
  TUnit unit = MakeUnit(type, RecalcNewRandom);
  EXPECT_EQ(unit.Equipment[0], lance);
  EXPECT_EQ(unit.Equipment[12], horse);
  EXPECT_EQ(unit.Equipment[1], shield);
  // The lance is for riding; the sword waits among the default equipment for when he is on foot.
  EXPECT_EQ(unit.DefaultEquipment[0], sword);
  EXPECT_TRUE(unit.Mounted);
  EXPECT_EQ(unit.HorseHits, 3);
  EXPECT_EQ(unit.HorseHitsInBattle, 3);
  EXPECT_EQ(unit.CurrentBonus[2], uint8_t(B::bLance));
}

TEST_F(UnitRecalcTest, AChosenWeaponCodePicksKindAndSecondHand) {
  const int32_t type = AddType();
  Type(type).Dagger = 1;
  const int32_t axe = AddItem(TItemType::Axe);
  const int32_t halberd = AddItem(TItemType::Halberd);
  const int32_t dagger = AddItem(TItemType::Dagger);
  const int32_t shield = AddItem(TItemType::Shield, 1);
  Type(type).Shield = 1;
  // The code settles both hands. Code 2 takes the shield the type allows, 16 puts a dagger in its
  // place, and 10 leaves the left hand empty although a shield would fit.
  struct {
    int32_t code;
    int32_t right;
    int32_t left;
    uint8_t bonus;
  } const cases[] = {
      {2, axe, shield, uint8_t(B::bAxe)},
      {16, axe, dagger, uint8_t(B::bAxeDagger)},
      {10, halberd, 0, uint8_t(B::bHalberd)},
      {24, 0, 0, 0},  // outside the melee range: default equipment
  };
  for (const auto& c : cases) {
    TUnit unit = MakeUnit(type, RecalcNewChosen, c.code);
    EXPECT_EQ(unit.Equipment[0], c.right) << c.code;
    EXPECT_EQ(unit.Equipment[1], c.left) << c.code;
    EXPECT_EQ(unit.CurrentBonus[2], c.bonus) << c.code;
  }
}

TEST_F(UnitRecalcTest, ArmourBonusFollowsTheSubtypeUnlessTheTypeIgnoresIt) {
  const int32_t type = AddType();
  const int32_t mail = AddItem(TItemType::Armor, 2);
  Type(type).DefaultEquipment[3] = mail;
  // Armour fits while its subtype plus 2 is not above this value: the mail needs 4.
  Type(type).Armor = 5;
  TUnit unit = MakeUnit(type);
  EXPECT_EQ(unit.CurrentBonus[4], uint8_t(B::bMediumArmor));
  EXPECT_TRUE(BonusSet_Has(unit.BonusSet, int(B::bMediumArmor)));
  // A bonus set on the type itself takes the place of the one from the armour, even though the
  // mail is still worn.
  Type(type).Bonus[4] = uint8_t(B::bInvincible);
  TUnit invincible = MakeUnit(type);
  EXPECT_EQ(invincible.CurrentBonus[4], uint8_t(B::bInvincible));
}

TEST_F(UnitRecalcTest, RefreshReplacesWhatTheUnitMayNoLongerWear) {
  const int32_t type = AddType();
  const int32_t sword = AddItem(TItemType::Sword);
  const int32_t bow = AddItem(TItemType::Bow);
  const int32_t plate = AddItem(TItemType::Armor, 3);
  const int32_t leather = AddItem(TItemType::Armor, 0);
  Type(type).DefaultEquipment[0] = sword;
  Type(type).DefaultEquipment[3] = leather;
  TUnit unit = MakeUnit(type);
  unit.Equipment[0] = bow;    // not in AllHand: back to the sword, not listed
  unit.Equipment[3] = plate;  // subtype 3 + 2 above Armor 4: listed
  // Lowered after the unit was made, so the plate it now wears needs 5 and is too heavy. The
  // leather needs 2 and can replace it.
  Type(type).Armor = 4;
  std::vector<int32_t> removed;
  Unit_Recalc(UnitRules, unit, RecalcRefresh, -1, removed);
  EXPECT_EQ(unit.Equipment[0], sword);
  EXPECT_EQ(unit.Equipment[3], leather);
  EXPECT_EQ(removed, std::vector<int32_t>{plate});
}

TEST_F(UnitRecalcTest, APromotedUnitTakesTheNewTypesNameUnlessItHasItsOwn) {
  const int32_t knight = AddType();
  Type(knight).Name.Set("Knight of the white order");
  // The type name keeps 20 of the 25 characters, so it differs from the full name the unit bears.
  // Comparing the two as they are would take this name for the unit's own and keep it after the
  // promotion.
  Type(knight).TypeName.Set(std::string("Knight of the white order").substr(0, 20));
  const int32_t lord = AddType();
  Type(lord).Name.Set("Lord");
  Type(lord).TypeName.Set("Lord");
  TUnit unit = MakeUnit(knight);
  EXPECT_EQ(unit.Name.Get(), "Knight of the white order");
  unit.TypeIndex = lord;
  Recalc(unit, RecalcPromotion);
  EXPECT_EQ(unit.Name.Get(), "Lord");
  // Matches neither type, so it counts as the unit's own name and survives the promotion.
  unit.Name.Set("Sir Aldric");
  unit.TypeIndex = knight;
  Recalc(unit, RecalcPromotion);
  EXPECT_EQ(unit.Name.Get(), "Sir Aldric");
}

TEST_F(UnitRecalcTest, PersonalizationRepeatsForTheSameSeedAndLeavesTheCallersSequence) {
  const int32_t type = AddType();
  AI.PersonalizationRules.UseUnitPersonalization = true;
  // At 100 percent a feature is certain, and the melee list below holds just one, so the epithet
  // can be checked by its text.
  AI.PersonalizationRules.FeaturesPercent = 100;
  AI.PersonalizationRules.SmallRandomCount = 6;
  AI.PersonalizationRules.SmallRandomMaxDelta.fill(3);
  AI.PersonalNames.Lists[6] = {"Dunn", "Edric", "Frey"};
  TPersonalFeature brave;
  brave.EpithetCount = 1;
  brave.MaleEpithets[0] = "the Brave";
  brave.StatDeltas[2] = 2;
  AI.PersonalFeatures.push_back(brave);
  AI.FeatureLists[fcMelee] = {0};
  UnitRules.PlayerPersonalization = true;
  UnitRules.PersonalizationLevel = 3;

  TUnit first = MakeUnit(type);
  first.PersonalSeed = 77;
  // Copied before the recalculation, so both units start from the same state and seed and must
  // come out equal byte for byte.
  TUnit second = first;
  RandomSeed = 4242;
  Recalc(first);
  // The personal draws start from the unit's own seed; the shared RandomSeed must be put back, or
  // making a unit would shift the caller's later random numbers.
  EXPECT_EQ(RandomSeed, 4242u);
  Recalc(second);
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
  const std::string name = first.Name.Get();
  EXPECT_NE(name.find(" the Brave"), std::string::npos) << name;
  EXPECT_GE(first.CurrentStats.AttackBlow, 5 + 2 - 2);

  // No personal seed is set here, so the unit keeps the type's name although personalization is
  // on.
  TUnit plain = MakeUnit(type);
  Recalc(plain);
  EXPECT_EQ(plain.Name.Get(), "Soldier");
}

TEST_F(UnitRecalcTest, SpellBookOfANewMageTakesTheRootsThenLearnsAlongTheTree) {
  const int32_t type = AddType(10, 0);
  Type(type).BaseStats.MagicPower = 6;
  Type(type).MagicSchool = 2;
  Type(type).Level = 3;  // learns up to two spells of level up to 2
  // The second argument names the spell that must be known first, with -1 for a root; the third is
  // the spell's level.
  const int32_t root = AddSpell(2, -1, 1);
  const int32_t child = AddSpell(2, root, 1);
  const int32_t grandChild = AddSpell(2, child, 2);
  AddSpell(2, child, 5);  // too high a level
  TUnit unit = MakeUnit(type);
  EXPECT_EQ(unit.AttackClass, AttackMagic);
  EXPECT_EQ(unit.SpellBook[0].Spell, root);
  EXPECT_EQ(unit.SpellBook[1].Spell, child);
  EXPECT_EQ(unit.SpellBook[2].Spell, 0);  // the limit is 2: root, child
  // Raises the limit to 8, which lets in the spell of level 5 too: four spells in the book, and
  // the fifth place empty.
  Type(type).Level = 9;
  TUnit master = MakeUnit(type);
  // The two spells that follow the child come in a random order; the high-level one only
  // once the limit allows it.
  EXPECT_TRUE(master.SpellBook[2].Spell == grandChild || master.SpellBook[3].Spell == grandChild);
  EXPECT_EQ(master.SpellBook[4].Spell, 0);
  for (int i = 0; i < UnitSpellBookSize; ++i) EXPECT_LE(master.SpellBook[i].Spell, Rules->SpellCount);
}

// A learn limit above seven (a hero's grows with his level) still filters spell levels by the whole
// limit; only the count of spells is bound by the book.
TEST_F(UnitRecalcTest, AHerosLearnLimitAboveSevenFiltersSpellLevelsWhole) {
  const int32_t hero = AddType(10, 0);
  // The hero is type 1, and his limit alone grows with experience, so the test means nothing with
  // another index.
  ASSERT_EQ(hero, 1);
  Type(hero).BaseStats.MagicPower = 6;
  Type(hero).MagicSchool = 2;
  Type(hero).Level = 3;
  const int32_t root = AddSpell(2, -1, 1);
  const int32_t deep = AddSpell(2, root, 9);
  // The deep spell has level 9. Limits of 8, 9 and 10 refuse it, then take it twice; a limit cut
  // to the seven places of the book would refuse it each time.
  struct {
    int32_t experienceLevel;  // limit = 3 - 1 + experience level
    int32_t second;
  } const cases[] = {{6, 0}, {7, deep}, {8, deep}};
  for (const auto& c : cases) {
    TUnit unit = MakeUnit(hero);
    unit.ExperienceLevel = c.experienceLevel;
    Recalc(unit, RecalcPromotion);
    EXPECT_EQ(unit.SpellBook[0].Spell, root) << c.experienceLevel;
    EXPECT_EQ(unit.SpellBook[1].Spell, c.second) << c.experienceLevel;
  }
}

TEST_F(UnitRecalcTest, ASpellPresetOfLevelNineKeepsSevenEntries) {
  const int32_t type = AddType(10, 0);
  Type(type).BaseStats.MagicPower = 6;
  Type(type).MagicSchool = 1;
  Type(type).Level = 9;
  for (int d = 1; d <= 9; ++d) Rules->SpellPresetValues[1][2][size_t(d)] = d;
  // The preset names spells 1 to 9, so the table must count that many for them to be valid.
  Rules->SpellCount = 9;
  TUnit unit = MakeUnit(type, RecalcNewChosen, 33);  // staff, preset 1
  EXPECT_EQ(unit.SpellPreset, 1);
  TUnit second = MakeUnit(type, RecalcNewChosen, 34);  // staff, preset 2
  EXPECT_EQ(second.SpellPreset, 2);
  // Level 9 offers nine entries but the book has seven places. Preset entries count from 1, places
  // in the book from 0.
  for (int d = 1; d <= 7; ++d) EXPECT_EQ(second.SpellBook[d - 1].Spell, d);
}

TEST_F(UnitRecalcTest, WeaponProficiencyTable) {
  const int32_t sword = AddItem(TItemType::Sword);
  const int32_t dagger = AddItem(TItemType::Dagger);
  const int32_t bow = AddItem(TItemType::Bow);
  const int32_t wand = AddItem(TItemType::Wand);
  // With empty hands the unit's kind decides. With a weapon, it must suit the attack class: a bow
  // gives nothing in melee, nor a sword at range.
  struct {
    uint8_t attackClass;
    TUnitKind kind;
    int32_t right, left;
    B bonus;
  } const cases[] = {
      {AttackMelee, TUnitKind::Undead, 0, 0, B::bClaws},
      {AttackMelee, TUnitKind::Beast, 0, 0, B::bPaw},
      {AttackMelee, TUnitKind::People, 0, 0, B::NoBonus},
      {AttackMagic, TUnitKind::People, 0, 0, B::bHand},
      {AttackMagic, TUnitKind::Animal, 0, 0, B::NoBonus},
      {AttackMelee, TUnitKind::People, sword, dagger, B::bSwordDagger},
      {AttackMelee, TUnitKind::People, sword, 0, B::bSword},
      {AttackMelee, TUnitKind::People, bow, 0, B::NoBonus},
      {AttackRanged, TUnitKind::People, bow, 0, B::bBow},
      {AttackMagic, TUnitKind::People, wand, 0, B::bWand},
      {AttackRanged, TUnitKind::People, sword, 0, B::NoBonus},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Unit_CalkWeaponProficiency(*Rules, c.attackClass, uint8_t(c.kind), c.right, c.left),
              uint8_t(c.bonus))
        << int(c.attackClass) << " " << int(c.kind) << " " << c.right;
}

TEST_F(UnitRecalcTest, AnEmptyPlaceIsLeftAloneAndABadTypeIndexIsReportedOnce) {
  TUnit unit;
  // Clears the padding between the fields too, which the byte comparison below also reads. Type 0
  // marks an empty place.
  std::memset(&unit, 0, sizeof unit);
  TUnit before = unit;
  Recalc(unit);
  EXPECT_EQ(std::memcmp(&unit, &before, sizeof unit), 0);
  Engine_ClearErrorText();
  unit.TypeIndex = 9999;
  Recalc(unit);
  EXPECT_NE(Engine_ErrorText().find("Unit_Recalc(9999) -> UNIT TYPE OUT OF RANGE!"), std::string::npos);
}

TEST_F(UnitRecalcTest, PlaceInFormationTakesTheFirstFreeValidCell) {
  int32_t formation[3][6] = {};
  formation[0][0] = 1;
  TUnit unit{};
  // Columns and rows count from 1, the array from 0. Cell 1, 1 is taken and the rule refuses 1, 2,
  // so the unit goes to row 3 of column 1, and its number 2 is written to formation[0][2].
  Unit_PlaceInFormation(formation, unit, 2, [](int32_t c, int32_t r) { return !(c == 1 && r == 2); });
  EXPECT_EQ(unit.FormationColumn, 1);
  EXPECT_EQ(unit.FormationRow, 3);
  EXPECT_EQ(formation[0][2], 2);
}

TEST(RoundRatioTest, HalvesGoToTheEvenNeighbour) {
  // 4.5 goes down to 4 and 7.5 up to 8, both even; -4.6 is no half and goes to the nearer -5.
  EXPECT_EQ(RoundRatio(45, 10), 4);
  EXPECT_EQ(RoundRatio(75, 10), 8);
  EXPECT_EQ(RoundRatio(-45, 10), -4);
  EXPECT_EQ(RoundRatio(-46, 10), -5);
  EXPECT_EQ(RoundRatio(7, 2), 4);
  // A divisor of 0 gives 0 instead of a division fault.
  EXPECT_EQ(RoundRatio(5, 0), 0);
}

}  // namespace

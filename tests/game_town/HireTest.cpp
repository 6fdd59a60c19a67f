// The hire folder's rows, scrolling and the hire itself over a small campaign made in code.
#include <gtest/gtest.h>

#include "campaign/Hiring.h"
#include "game/Town/Hire.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/RulesNames.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// Drives the hire folder without a window: a fixture builds one army standing in building 1,
// offers soldiers in its slots, then checks rows, scrolling, purchases, stat icons and ability
// lists. An offer lives in two places, the building's saved state (type and number left) and the
// map's building (type, mode, permission), and the tests set both before opening the folder.
// Opening sizes the folder from the offered slots, fills its rows and refreshes their states; a
// later change to gold, limits or stock is seen in SlotState only after another refresh or a
// purchase. Slots and rows count from 1, while the arrays behind them start at 0.
class HireTest : public ::testing::Test, protected TUnitCampaignFixture {
 protected:
  void SetUp() override {
    Game.MakeArmies(1, 1);
    Game.Map.MapBuildings[1] = TMapBuilding{};
    // At 100 percent for all three rates the price equals the type's cost, so the 250 set below is
    // also the expected row price.
    Game.Rules.RecruitHiring = Game.Rules.MercenaryHiring = Game.Rules.LeaderHiring = 100;
    Soldier = AddType();
    Type(Soldier).Cost = 250;
    Army().Building = 1;
    Shop().HiringOpen = 1;
    // The expected coordinates rest on these two values: portraits stand at HireX + 24, and row n
    // at rest has Y 380 + n * 150.
    Folder.WindowY = 0;
    Folder.HireX = 40;
  }
  TGameArmy& Army() { return Game.State.ArmyTable[HeroArmy]; }
  TGameBuilding& Shop() { return Game.State.BuildingStateTable[1]; }
  // Slot s offers `count` soldiers to the player; mode 0 recruits, 1 mercenaries.
  void Offer(int32_t s, int16_t count, uint8_t mode = 1, int16_t type = 0) {
    // A type of 0 means the fixture's soldier, so only tests about odd types need to pass one.
    Shop().HireSlots[s - 1].UnitType = int16_t(type ? type : Soldier);
    Shop().HireSlots[s - 1].Available = count;
    THireEntry& entry = Game.Map.MapBuildings[1].Hire[s - 1];
    entry.UnitType = int16_t(type ? type : Soldier);
    entry.RecruitMode = mode;
    entry.HeroMayHire = 1;
  }
  void Open() {
    // Sold-out slots are counted too (the true), so they keep their rows. The folder must know its
    // number of rows before they are filled, and the refresh comes last because it works on filled
    // rows.
    Folder.Open(Building_CountOfferedSlots(Game.Campaign, 1, true), 150);
    Hire_Fill(Folder, Context, 1);
    Hire_Refresh(Folder, Context, true);
  }
  int32_t Soldier = 0;
  THireFolder Folder;
};

TEST_F(HireTest, OneWheelStepScrollsByOneOverTheRowsBeyondThree) {
  struct Case {
    int32_t offered;
    double step;
  };
  for (const Case c : {Case{4, 1.0}, Case{5, 0.5}, Case{3, 0.0}}) {
    SCOPED_TRACE(c.offered);
    for (int32_t s = 1; s <= 9; ++s) Offer(s, s <= c.offered ? 2 : 0);
    // Offer sets a unit type even with a count of 0, and such a sold-out slot would still get a
    // row. Clearing the type is what takes the slot out of the count.
    for (int32_t s = c.offered + 1; s <= 9; ++s) Shop().HireSlots[s - 1].UnitType = 0;
    Open();
    EXPECT_EQ(Folder.BarVisible, c.offered > 3);
    Hire_WheelScroll(Folder, -120);
    // One notch moves the bar by 1 / (offered - 3): 5 offers leave 2 hidden rows, so 0.5 of the
    // range, which is 0.5 * 2 * 150 = 150 pixels or exactly one row.
    EXPECT_DOUBLE_EQ(Folder.BarPosition, c.step);
    // The first row scrolls by the same share of the range; the bar stops at 1.
    EXPECT_EQ(Hire_RowY(Folder, 1), 530 - int32_t(c.step * (c.offered - 3) * 150));
    for (int i = 0; i < 3; ++i) Hire_WheelScroll(Folder, -120);
    EXPECT_DOUBLE_EQ(Folder.BarPosition, c.offered > 3 ? 1.0 : 0.0);
    // Scrolling back starts from the clamped end, not from the sum of all notches: with 5 offers
    // 1.0 becomes 0.5, with 4 it becomes 0.
    Hire_WheelScroll(Folder, 120);
    EXPECT_DOUBLE_EQ(Folder.BarPosition, c.offered > 3 ? 1.0 - c.step : 0.0);
  }
}

TEST_F(HireTest, AFolderOpenedWithNoOfferClearsItsDisplayOnce) {
  Folder.Open(0, 150);
  // The first layout of an empty folder returns true and the second false, so a caller acting on
  // the result clears the display once rather than on each pass.
  EXPECT_TRUE(Hire_LayoutRows(Folder));
  EXPECT_EQ(Folder.ScrollRange, 0);
  EXPECT_FALSE(Hire_LayoutRows(Folder));
  EXPECT_FALSE(Folder.BarVisible);
}

TEST_F(HireTest, SoldOutRowsKeepTheirPlaceAndRandomPoolsShowOnlyTheRandomPortrait) {
  Offer(1, 0);
  Offer(2, 0);
  // Index 1 is slot 2. Only the map's entry changes while the saved state keeps the soldier, so
  // the random portrait is decided by the map's type.
  Game.Map.MapBuildings[1].Hire[1].UnitType = 250;
  Offer(3, 4);
  Shop().HiringOpen = 0;
  Open();
  EXPECT_EQ(Folder.Offered, 3);
  EXPECT_FALSE(Folder.Rows[0].RandomPicture);
  EXPECT_TRUE(Folder.Rows[1].RandomPicture);
  EXPECT_FALSE(Folder.Rows[2].RandomPicture);
  EXPECT_EQ(Folder.Rows[2].Count, 0);  // hiring closed shows no count
  EXPECT_EQ(Folder.Rows[2].Y, 380 + 3 * 150);
  EXPECT_EQ(Folder.Rows[2].PortraitX, 40 + 24);
  EXPECT_EQ(Folder.Rows[3].Building, 0);
  // Nothing left anywhere: the folder is left unless kept.
  for (int32_t s = 1; s <= 3; ++s) Shop().HireSlots[s - 1].Available = 0;
  EXPECT_TRUE(Hire_Refresh(Folder, Context, false));
  EXPECT_FALSE(Hire_Refresh(Folder, Context, true));
}

TEST_F(HireTest, RowsAreActiveOnlyInsideTheBandAndClipTheirIconsNearItsEdges) {
  THireUnit row;
  row.Init(1);
  struct Case {
    int32_t y;
    bool active, clipped;
  };
  // Active and Clipped are not opposites: 380 is inactive yet unclipped, 450 and 979 are both
  // active and clipped. The lower edge is exclusive, with 979 still active and 980 not.
  for (const Case c : {Case{530, true, false}, Case{980, false, true}, Case{450, true, true},
                       Case{380, false, false}, Case{979, true, true}}) {
    row.SetRowY(c.y, 0);
    EXPECT_EQ(row.Active, c.active) << c.y;
    EXPECT_EQ(row.Clipped(0), c.clipped) << c.y;
  }
  // Both limits are exclusive: 500 and 975 are already hidden, 501 is the first shown.
  EXPECT_FALSE(THireUnit::IconShown(500, 0));
  EXPECT_TRUE(THireUnit::IconShown(501, 0));
  EXPECT_FALSE(THireUnit::IconShown(975, 0));
}

TEST_F(HireTest, AHireChangesGoldRosterAndTheSlotExactly) {
  Offer(2, 1);
  Offer(5, 3);
  Enlist(HeroArmy, 1);  // the hero
  Army().Gold = 250;    // exactly the price
  Open();
  // Rows close up over slots without an offer, so row 1 is slot 2 and row 2 is slot 5. Hire_Buy
  // takes the row, not the slot.
  ASSERT_EQ(Folder.Rows[0].HireSlot, 2);
  ASSERT_EQ(Folder.Rows[1].HireSlot, 5);
  EXPECT_EQ(Folder.Rows[0].Price, 250);
  EXPECT_EQ(Folder.SlotState[0], HireAvailable);

  const THireOutcome outcome = Hire_Buy(Folder, Context, 1);
  EXPECT_EQ(outcome.Result, HireDone);
  // The hero holds place 1, so the new soldier lands in place 2.
  EXPECT_EQ(outcome.Place, 2);
  EXPECT_EQ(Army().Gold, 0);
  EXPECT_EQ(Army().UnitCount, 2);
  EXPECT_EQ(Game.State.ArmyUnitsTable[HeroArmy].Place(2).TypeIndex, Soldier);
  EXPECT_EQ(Shop().HireSlots[1].Available, 0);
  EXPECT_EQ(Shop().HireSlots[4].Available, 3);
  EXPECT_EQ(Folder.Rows[0].Count, 0);
  // The sold-out slot keeps its row but is offered only with empty slots counted.
  EXPECT_FALSE(Building_HireSlotOffered(Game.Campaign, 1, 2, false));
  EXPECT_TRUE(Building_HireSlotOffered(Game.Campaign, 1, 2, true));
  // The states are current without a refresh call here, so the purchase updates them itself. Row 2
  // still has 3 soldiers but the gold is now 0.
  EXPECT_EQ(Folder.SlotState[0], HireNothingLeft);
  EXPECT_EQ(Folder.SlotState[1], HireNoGold);

  // No gold left: refused, nothing changes.
  EXPECT_EQ(Hire_Buy(Folder, Context, 2).Result, HireRefused);
  EXPECT_EQ(Army().UnitCount, 2);
  EXPECT_EQ(Shop().HireSlots[4].Available, 3);
  EXPECT_EQ(Army().Gold, 0);
}

TEST_F(HireTest, RefusalsChangeNothing) {
  Enlist(HeroArmy, 1);
  Offer(1, 2, 0);  // recruits
  Offer(2, 2, 1);  // mercenaries
  Army().Gold = 10000;
  Open();
  auto refused = [&](int32_t row, int32_t state) {
    // Gold and unit count are taken before the refresh, so a change made by either the refresh or
    // the purchase would show.
    const int32_t gold = Army().Gold, units = Army().UnitCount;
    Hire_Refresh(Folder, Context, true);
    EXPECT_EQ(Folder.SlotState[size_t(row - 1)], state);
    EXPECT_NE(Hire_Buy(Folder, Context, row).Result, HireDone);
    EXPECT_EQ(Army().Gold, gold);
    EXPECT_EQ(Army().UnitCount, units);
  };
  // The recruit limit holds recruits back but not mercenaries.
  Army().RecruitLimit = 0;
  // The limit of 0 has to survive the refresh inside refused, so the recalculation hook is cleared
  // first.
  Game.Hooks.Army_RecalcLimits = nullptr;
  refused(1, HireLimitReached);
  // Hiring closed in the building the army stands in.
  Shop().HiringOpen = 0;
  // No refresh is called after the closing, so Hire_Buy has to notice it by itself.
  EXPECT_EQ(Hire_Buy(Folder, Context, 2).Result, HireRefused);
  Shop().HiringOpen = 1;
  // Rows run from 1 to 9; 0 and 10 are the first values outside on either side.
  for (const int32_t row : {0, 10}) EXPECT_EQ(Hire_Buy(Folder, Context, row).Result, HireRefused);
  // A full roster.
  for (int32_t p = 2; p <= 12; ++p) Enlist(HeroArmy, Soldier);
  refused(2, HireNoPlace);
}

// A slot whose unit type lies outside the rules' table (mod data) yields nobody: its count stays.
TEST_F(HireTest, ASlotYieldingNobodyKeepsItsCount) {
  Offer(1, 2, 1, 300);
  Enlist(HeroArmy, 1);
  Army().Gold = 1000;
  Open();
  // This outcome is neither HireDone nor HireRefused, so a caller must not take everything but a
  // refusal for a completed hire.
  EXPECT_EQ(Hire_Buy(Folder, Context, 1).Result, HireChecked);
  EXPECT_EQ(Army().Gold, 1000);
  EXPECT_EQ(Shop().HireSlots[0].Available, 2);
  EXPECT_EQ(Army().UnitCount, 1);
}

}  // namespace

namespace {

TEST(HireRowStats, SixValuesInTwoColumnsOfIcons) {
  TUnit unit{};
  unit.Health = 31;
  unit.CurrentStats.Hits = 40;
  // The three attack values add up to the single expected 14 (7 + 5 + 2).
  unit.CurrentStats.AttackBlow = 7, unit.CurrentStats.AttackShot = 5, unit.CurrentStats.MagicPower = 2;
  unit.CurrentStats.Initiative = 9, unit.CurrentStats.Defense = 4, unit.CurrentStats.Protect = 3;
  unit.CurrentStats.Will = 6;
  // The current health, not the full one; the attack sums all three kinds.
  EXPECT_EQ(Hire_RowStats(unit), (std::array<int32_t, 6>{31, 14, 9, 4, 3, 6}));
  // Icons 0 to 2 run down the first column 30 pixels apart, and icon 3 starts the second column 83
  // pixels to the right at the first height again.
  const struct { int32_t Icon, X, Y; } cases[] = {{0, 199, 205}, {2, 199, 265}, {3, 282, 205}, {5, 282, 265}};
  for (const auto& c : cases)
    EXPECT_EQ(Hire_StatIconAt(100, 200, c.Icon), (std::array<int32_t, 2>{c.X, c.Y})) << c.Icon;
}

// The attack's picture follows the item type the weapon kind stands for, then the attack class:
// 0 sword, 1 bow, 2 spell power.
TEST(HireRowStats, TheAttackIconIsTheWeaponsItemTypeElseTheAttackClass) {
  using B = TBonusType;
  // A sling or book with class 4 still gives 1 or 2, so the weapon kind wins over the class. Claws
  // settle nothing, and there classes 4, 13 and 16 give 0, 1 and 2.
  const struct {
    B Kind;
    uint8_t Class;
    int32_t Icon;
  } cases[] = {{B::bSpear, 4, 0}, {B::bPitchfork, 4, 0}, {B::bSpectral, 4, 0}, {B::bSling, 4, 1},
               {B::bBow, 13, 1},  {B::bCanon, 13, 1},    {B::bStaff, 16, 2},   {B::bBook, 4, 2},
               {B::bClaws, 4, 0}, {B::bClaws, 13, 1},    {B::bClaws, 16, 2},   {B(0), 0, 0}};
  for (const auto& c : cases) {
    TUnit unit{};
    unit.CurrentBonus[2] = uint8_t(c.Kind);
    unit.AttackClass = c.Class;
    EXPECT_EQ(Hire_AttackIcon(unit), c.Icon) << int(c.Kind) << " " << int(c.Class);
  }
}

}  // namespace

namespace {

// Every bonus type b has the icon 1000 + b and every spell s the icon 2000 + s, except those
// given none.
class HireAbilitiesTest : public HireTest {
 protected:
  void SetUp() override {
    HireTest::SetUp();
    for (int32_t b = 1; b < BonusTypeCount; ++b) {
      // The index entry leads from type b to group 1, row b of the bonus table, which is why the
      // next lines fill that group.
      Rules->BonusTypeIndex[size_t(b)] = {1, b};
      Rules->BonusTTXTable[1][b].Type = uint8_t(b);
      Rules->BonusTTXTable[1][b].WindowIcon = 1000 + b;
    }
    for (int32_t s = 1; s <= 20; ++s) Rules->SpellTable[s].WindowIcon = 2000 + s;
  }
  std::vector<std::pair<int32_t, int32_t>> Shown(const TUnit& unit, int32_t mode) {
    THireUnit row;
    row.Init(1);
    row.ShowAbilities(*Rules, unit, mode);
    std::vector<std::pair<int32_t, int32_t>> shown;
    for (int32_t n = 0; n < row.AbilityCount; ++n) {
      const THireAbility& a = row.Abilities[size_t(n)];
      // Kind 3 marks a spell, whose pictures start at 2000; the other kinds use bonus pictures.
      // Spell 5 gives 2005, bonus 13 gives 1013.
      EXPECT_EQ(a.Picture, (a.Kind == 3 ? 2000 : 1000) + a.Id);
      shown.emplace_back(a.Kind, a.Id);
    }
    return shown;
  }
};

TEST_F(HireAbilitiesTest, WeaponsArmourShieldsAndSpellsComeFirstThenTheListedBonuses) {
  TUnit unit{};
  unit.Weapon[0] = 24;  // the one-handed blades and maces
  unit.Dagger = 1;
  unit.Armor = 4;
  unit.Shield = 2;
  unit.SpellBook[0] = {5, 1};
  // Entries 1 and 2 of the book stay empty, so the list has to pass over gaps rather than stop at
  // the first one.
  unit.SpellBook[3] = {9, 1};
  // bHealthy and weapon kinds are never listed, 120 lies outside the listed numbers, 7 has no icon.
  for (int32_t b : {7, 13, 105, 110, 120, 150, 168}) BonusSet_Include(unit.BonusSet, b);
  Rules->BonusTTXTable[1][7].WindowIcon = -1;
  const std::vector<std::pair<int32_t, int32_t>> weapons = {{1, 114}, {1, 115}, {1, 116}, {1, 117}, {1, 118},
                                                            {1, 165}, {1, 28},  {1, 27},  {3, 5},   {3, 9}};
  EXPECT_EQ(Shown(unit, 1), weapons);
  const std::vector<std::pair<int32_t, int32_t>> bonuses = {{4, 13}, {4, 110}, {4, 168}};
  EXPECT_EQ(Shown(unit, 2), bonuses);
}

TEST_F(HireAbilitiesTest, ArmourClassesAndShieldsNameTheirBonus) {
  // Armour 0 and 2 share bonus 163, 3 gives 164, 5 gives 166 and 6 none. Shield 1 adds 27, while 3
  // adds nothing.
  const struct {
    uint8_t Armor, Shield;
    std::vector<std::pair<int32_t, int32_t>> Shown;
  } cases[] = {
      {0, 0, {{1, 163}}}, {2, 1, {{1, 163}, {1, 27}}}, {3, 0, {{1, 164}}}, {5, 3, {{1, 166}}}, {6, 0, {}}};
  for (const auto& c : cases) {
    TUnit unit{};
    unit.Armor = c.Armor, unit.Shield = c.Shield;
    EXPECT_EQ(Shown(unit, 1), c.Shown) << int(c.Armor) << " " << int(c.Shield);
  }
}

TEST_F(HireAbilitiesTest, ARowHoldsTwentyFourIconsAndFillingItAgainStartsAnew) {
  TUnit unit{};
  for (int32_t b = 1; b <= 40; ++b) BonusSet_Include(unit.BonusSet, b);
  THireUnit row;
  row.Init(1);
  row.ShowAbilities(*Rules, unit, 2);
  row.ShowAbilities(*Rules, unit, 2);
  EXPECT_EQ(row.AbilityCount, HireAbilities);
  // Forty bonuses are set but the row holds 24. They are taken in ascending order, so the last one
  // kept is 24 and the rest are dropped.
  EXPECT_EQ(row.Abilities[HireAbilities - 1].Id, 24);
  Offer(1, 2);
  // The row put here already carries 24 icons, so the count of 0 afterwards shows that opening the
  // folder wipes what a row held before.
  Folder.Rows[0] = row;
  Open();
  EXPECT_EQ(Folder.Rows[0].AbilityCount, 0);
}

}  // namespace

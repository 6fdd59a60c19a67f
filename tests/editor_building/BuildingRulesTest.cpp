/*
 * Checks the rules behind the building dialog without any window: how a map record becomes form
 * values, how choices change those values, and how they are stored again. World builds a small
 * scenario, Load turns one of its records into a TBuildingForm, and Store writes the form back, so
 * many tests are round trips through these helpers. Owner choices are resolved through the owner
 * lists, which are built from the map's armies and passed along with the form. The market tests
 * use a separate fixture with its own item table and a seeded random generator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numbers>

#include "campaign/AIRandom.h"
#include "editor/Edit_Building/BuildingRules.h"
#include "gamedata/Global/RulesTables.h"

namespace {

// A map of buildings 1..n named "B<i>", ownerless, and armies 1..armies.
std::unique_ptr<TMapScenario> World(int32_t buildings, int32_t armies = 0) {
  // Records start at index 1. Owner and Group are set to -1 because 0 has a meaning of its own,
  // the hero and group 0, so zeroed records would not be ownerless.
  auto map = std::make_unique<TMapScenario>();
  map->MapBuildingCount = buildings;
  map->MapArmyCount = armies;
  for (int32_t b = 1; b <= buildings; ++b) {
    TMapBuilding& r = map->MapBuildings[size_t(b)];
    r.Category = 1;
    r.Scale = 1.0f;
    r.Owner = -1;
    r.Group = -1;
    map->BuildingTexts[size_t(b)].Name = "B" + std::to_string(b);
  }
  return map;
}

// A refused load fails the calling test and prints the error, which names the field at fault. The
// owner lists are built anew from the map's current armies on each call.
TBuildingForm Load(TMapScenario& map, int32_t b) {
  TBuildingForm form;
  std::string error;
  EXPECT_TRUE(Building_Load(map, b, Building_OwnerLists(map), form, error)) << error;
  return form;
}

void Store(const TBuildingForm& form, TMapScenario& map, int32_t b) {
  std::string error;
  EXPECT_TRUE(Building_Store(form, map, b, Building_OwnerLists(map), error)) << error;
}

// Angles are stored in radians and shown as whole degrees from 0 to 359. Rounding comes before the
// wrap: 359.6 rounds to 360 and shows as 0, and -0.2 also ends at 0. A value beyond a full turn is
// reduced, so 725 shows as 5.
TEST(BuildingRules, ScaleAngleAndLabelShowAsTheControlsDo) {
  EXPECT_EQ(Building_ScaleShown(1.0f), 100);
  const struct {
    double Radians;
    int32_t Shown;
  } angles[] = {{1.5708, 90},
                {359.6 * std::numbers::pi / 180, 0},
                {-std::numbers::pi / 2, 270},
                {-0.2 * std::numbers::pi / 180, 0},
                {725 * std::numbers::pi / 180, 5}};
  for (const auto& a : angles) EXPECT_EQ(Building_AngleShown(float(a.Radians)), a.Shown) << a.Radians;
  EXPECT_EQ(Building_Label(7, 12, 3), "7 (12.3)");

  // A turn shown as 270 and stored again is 270 degrees, not 0.
  auto map = World(1);
  // Minus a quarter turn loads as 270 and is stored as 270 degrees in radians. The stored number
  // changes although the direction stays the same.
  map->MapBuildings[1].Angle = float(-std::numbers::pi / 2);
  Store(Load(*map, 1), *map, 1);
  EXPECT_NEAR(map->MapBuildings[1].Angle, 270 * std::numbers::pi / 180, 1e-5);
  EXPECT_FLOAT_EQ(map->MapBuildings[1].Scale, 1.0f);
}

TEST(BuildingRules, OwnerGroupsColoursAndHeroBoxes) {
  auto map = World(3, 2);
  map->MapArmies[1].ArmyType = 2;  // kind group 2
  map->MapArmies[1].Group = 2;
  map->MapArmies[1].Coat = 14;
  map->MapBuildings[1].Owner = 1;
  const TOwnerLists owners = Building_OwnerLists(*map);
  TBuildingForm form = Load(*map, 1);
  EXPECT_EQ(form.OwnerGroup, 2);
  // Group 2 is entry 3 of the group box, because entry 0 is kept for no group. With an army as
  // owner the group comes from that army, and the box is locked.
  EXPECT_EQ(form.GroupEntry, 3);
  EXPECT_FALSE(Owner_GroupEnabled(form));
  EXPECT_EQ(form.Coat, 14);
  EXPECT_EQ(map->MapBuildings[1].Coat, 14);  // taken over without a save
  Store(form, *map, 1);
  // The record started with group -1. Storing writes the owning army's group into it.
  EXPECT_EQ(map->MapBuildings[1].Group, 2);
  EXPECT_EQ(map->MapBuildings[1].Owner, 1);

  // The hero's entry: owner 0, group 0, the hero boxes checked and disabled.
  Owner_ChooseGroup(form, owners, 0);
  // Army 0 is the hero and differs from -1, which means no owner.
  EXPECT_EQ(Owner_Army(form, owners), 0);
  EXPECT_EQ(form.GroupEntry, 1);
  EXPECT_FALSE(Owner_HeroBoxesEnabled(form));
  EXPECT_TRUE(form.ForKnight && form.ForMistic && form.ForBaroness);
  // No owner of another group: -1, the group box open.
  Owner_ChooseGroup(form, owners, 2);
  EXPECT_EQ(Owner_Army(form, owners), -1);
  EXPECT_TRUE(Owner_GroupEnabled(form));
  // Choosing an army by its entry also sets the group, so the box moves to entry 3 for group 2.
  Owner_ChooseEntry(form, *map, owners, 1);
  EXPECT_EQ(Owner_Army(form, owners), 1);
  EXPECT_EQ(form.GroupEntry, 3);
  Owner_ChooseGroup(form, owners, 11);  // the not-selected entry
  EXPECT_EQ(Owner_Army(form, owners), -1);
  EXPECT_EQ(form.GroupEntry, 0);

  map->ScenarioHeader.GroupCount = 4;
  // The table is filled with zeros for five by five groups, and the loop below changes a single
  // relation, that of group 0 to group 3.
  map->ScenarioTexts.GroupTable.assign(5, std::vector<int32_t>(5, 0));
  const struct {
    int32_t Relation;
    TOwnerColour Colour;
  } colours[] = {{20, TOwnerColour::Green},
                 {19, TOwnerColour::Blue},
                 {-19, TOwnerColour::Blue},
                 {-20, TOwnerColour::Red}};
  for (const auto& c : colours) {
    map->ScenarioTexts.GroupTable[0][3] = c.Relation;
    // The second argument is a group box entry, so 4 means group 3, the cell [0][3] just set. A
    // relation of 20 is already Green and -20 already Red, while 19 and -19 are still Blue.
    EXPECT_EQ(Owner_Colour(*map, 4), c.Colour) << c.Relation;
  }
  // Entry 0 is no group and has a colour of its own. Entry 9 would be group 8, for which the table
  // has no column, so the colour is left as it was.
  EXPECT_EQ(Owner_Colour(*map, 0), TOwnerColour::Black);
  EXPECT_EQ(Owner_Colour(*map, 9), TOwnerColour::Unchanged);  // past the table
}

// The record sets both service bytes, 0 for castle and 4 for village. Loading lets the castle win,
// and storing then clears the village byte, so a contradictory record is put in order by a plain
// load and save.
TEST(BuildingRules, CastleAndVillageExcludeEachOtherAlsoWhenLoaded) {
  auto map = World(1);
  map->MapBuildings[1].Services[0] = 1;
  map->MapBuildings[1].Services[4] = 1;
  TBuildingForm form = Load(*map, 1);
  EXPECT_TRUE(form.Modes[bmCastle]);
  EXPECT_FALSE(form.Modes[bmVillage]);
  EXPECT_EQ(Building_CastleVillage(form), (std::pair<bool, bool>{true, false}));
  Store(form, *map, 1);
  EXPECT_EQ(map->MapBuildings[1].Services[4], 0);
}

TEST(BuildingRules, ControlListsAndStepsKeepTableOrder) {
  auto map = World(6);
  // Index 0 is padding, so the arrays follow the building numbers. All buildings share z = 100,
  // which makes each distance a difference in x. From building 4 at 110, building 2 is 10 away and
  // 3 is 19 away, while 5 is 25 away and out of a reach of 20.
  const int32_t kinds[7] = {0, 1, 6, 10, 5, 7, 6};
  const int16_t xs[7] = {0, 100, 120, 129, 110, 135, 105};
  for (int32_t b = 1; b <= 6; ++b) {
    map->MapBuildings[size_t(b)].BuildingType = uint8_t(kinds[b]);
    map->MapBuildings[size_t(b)].CellX = xs[b];
    map->MapBuildings[size_t(b)].CellZ = 100;
  }
  map->MapBuildings[1].ControlDistance = 30;
  map->BuildingTexts[6].Name.clear();  // unnamed: never listed
  // Castle 1 at distance 30: buildings 2 (20), 3 (29); 5 is at 35, 4 is not a controlled kind.
  EXPECT_EQ(Building_ControlList(*map, 1, 1, 30, true), (std::vector<int32_t>{2, 3}));
  // Seen from a village the question turns round: which castles control it? The castle's own
  // distance of 30 decides, so the 0 passed here does not matter. Building 2 is 20 from castle 1
  // and is controlled; building 5 below is 35 away and is not.
  EXPECT_EQ(Building_ControlList(*map, 2, 6, 0, true), (std::vector<int32_t>{1}));
  EXPECT_TRUE(Building_ControlList(*map, 5, 7, 0, true).empty());
  // The spin lists the controlled buildings around whatever kind this one is.
  EXPECT_EQ(Building_ControlList(*map, 4, 5, 20, false), (std::vector<int32_t>{2, 3}));

  EXPECT_EQ(Building_Step(*map, 6, 1), 2);   // past the last to 1, the village 2
  // Building 6 has no name and is missing from the control lists, yet stepping still reaches it.
  EXPECT_EQ(Building_Step(*map, 2, -1), 6);  // below 1 to the last
  EXPECT_EQ(Building_Step(*map, 1, 1), 1);   // the only castle
}

TEST(BuildingRules, GarrisonMedalsAndRows) {
  auto map = World(1);
  TUnitSlot& slot = map->MapBuildings[1].Garrison[1];
  slot.UnitType = 12;
  slot.UnitCount = 3;
  slot.Medals[0] = 2;
  slot.Medals[2] = 4;
  TBuildingForm form = Load(*map, 1);
  // A medal is shown as its stored number plus 1, so 0 can mean a hidden spot and 1 an empty one.
  // The stored {2, 0, 4, 0} gives 3 and 5, moved together to the left, then a single empty spot
  // for the next medal, then a hidden one.
  EXPECT_EQ(form.Garrison[1].Medals, (std::array<int32_t, 4>{3, 5, 1, 0}));
  form.Garrison[1].Medals[0] = 0;  // double-click on the first medal
  Garrison_NormalizeMedals(form.Garrison[1]);
  // Clearing the first medal leaves {0, 5, 1, 0}. The 5 moves to the front, one empty spot
  // follows, and the rest are hidden.
  EXPECT_EQ(form.Garrison[1].Medals, (std::array<int32_t, 4>{5, 1, 0, 0}));
  Store(form, *map, 1);
  // Storing takes the 1 off again, so 5 becomes 4, and both empty and hidden spots become 0.
  EXPECT_EQ(std::vector<uint8_t>(slot.Medals, slot.Medals + 4), (std::vector<uint8_t>{4, 0, 0, 0}));

  // A named character's medals are neither shown nor changed.
  TGarrisonRow named{-3, 1, 0, {0, 4, 0, 3}};
  // The negative unit type marks the named character. Its gaps stay where they are, with no shift
  // and no empty spot added.
  Garrison_NormalizeMedals(named);
  EXPECT_EQ(named.Medals, (std::array<int32_t, 4>{0, 4, 0, 3}));

  // The five rows get units 11 to 15. A newly set row starts with a count of 1 and one empty medal
  // spot.
  for (int32_t s = 1; s <= 5; ++s) Garrison_SetUnit(form, s, 10 + s, 0);
  EXPECT_EQ(form.Garrison[2].Count, 1);
  EXPECT_EQ(form.Garrison[2].Medals, (std::array<int32_t, 4>{1, 0, 0, 0}));
  // A count of 0 removes the row, and the later ones move up: unit 13 goes, 14 comes to row 3, 15
  // to row 4, and row 5 is blank.
  Garrison_SetCount(form, 3, 0);
  EXPECT_EQ(form.Garrison[3].UnitType, 14);
  EXPECT_EQ(form.Garrison[4].UnitType, 15);
  EXPECT_EQ(form.Garrison[5], TGarrisonRow{});
}

TEST(BuildingRules, RecruitRowsFollowTheirFlags) {
  THireEntry warriors{};
  warriors.UnitType = 253;
  warriors.MaxCount = 3;
  // Recruit_Apply does more than compute the view: it also corrects the entry, here bringing
  // MaxCount from 3 down to 1 while the maximum is locked.
  TRecruitView view = Recruit_Apply(warriors);
  EXPECT_EQ(warriors.MaxCount, 1);
  EXPECT_FALSE(view.MaxEnabled);
  Recruit_Toggle(warriors, 3);
  view = Recruit_Apply(warriors);
  EXPECT_TRUE(view.MaxEnabled);
  EXPECT_FALSE(view.CurEnabled);
  EXPECT_EQ(view.GarrisonCell, 8);

  THireEntry unit{};
  unit.UnitType = 7;
  unit.MaxCount = 3;
  unit.Carried10[1] = 9;
  // The start count is limited to the maximum, so asking for 5 with a maximum of 3 returns and
  // stores 3.
  EXPECT_EQ(Recruit_SetStart(unit, 5), 3);
  EXPECT_EQ(unit.StartCount, 3);
  unit.Days = 2;
  unit.RecruitMode = 1;
  unit.HeroMayHire = unit.OthersMayHire = 1;
  // A maximum of 0 empties the entry: unit, counts, days, mode and the permission flags all go
  // back to zero.
  Recruit_SetMax(unit, 0);
  THireEntry empty{};
  empty.Carried10[1] = 9;  // bytes the dialog does not use stay
  EXPECT_EQ(std::memcmp(&unit, &empty, sizeof unit), 0);
  EXPECT_FALSE(Recruit_Apply(unit).Filled);
}

TEST(BuildingRules, ItemMarksAndTradeFactors) {
  // Item 3 is 17; a click marks it, a pick of 20 keeps the mark.
  auto map = World(1);
  map->MapBuildings[1].GarrisonItems[2] = 17;
  TBuildingForm form = Load(*map, 1);
  // A mark is the sign of the item number. 17 becomes -17, and picking 20 gives -20.
  form.Items[2] = -form.Items[2];
  form.Items[2] = Item_Picked(form.Items[2], 20);
  // Factors are stored as whole percentages, so 1.3 becomes 130. Each is loaded into a fresh form
  // to show that no digits are lost on the way back.
  for (const auto& [factor, stored] : {std::pair{1.3, 130}, {0.5, 50}, {2.0, 200}}) {
    form.Trade[0].Margin = factor;
    Store(form, *map, 1);
    EXPECT_EQ(map->MapBuildings[1].PriceMargins[0], stored) << factor;
    EXPECT_DOUBLE_EQ(Load(*map, 1).Trade[0].Margin, factor);
  }
  EXPECT_EQ(map->MapBuildings[1].GarrisonItems[2], -20);
  // The sign of the picked value is dropped, as only the old entry decides about the mark. The old
  // 5 has none, so -9 gives 9.
  EXPECT_EQ(Item_Picked(5, -9), 9);
}

class BuildingMarketTest : public ::testing::Test {
 protected:
  // All sixty items are potions costing 11 to 70. That leaves the unique item 50 as the only one
  // in the table that the roll has to refuse.
  void SetUp() override {
    rules = std::make_unique<TRulesTables>();
    rules->ItemCount = 60;
    for (int32_t i = 1; i <= 60; ++i) {
      TItems& item = rules->ItemTable[i];
      item.MainType = uint8_t(TItemType::Potion);
      item.Cost = 10 + i;
    }
    rules->ItemTable[50].Unique = 4;  // offered only while available
    form.TradeFlags[1] = true;        // neutral
    form.TradeFlags[16] = form.TradeFlags[17] = true;
    // The first number, 12, is how many goods the market test expects to be rolled in addition to
    // the fixed ones.
    form.Trade[3] = {12, 0, 5000, 1.0};
    // A set seed makes the random rolls the same on each run, so a failure can be repeated.
    AI_SetRandomSeed(1, 2, 3);
  }
  std::unique_ptr<TRulesTables> rules;
  TBuildingForm form;
};

TEST_F(BuildingMarketTest, FixedGoodsComeFirstThenTheRoll) {
  form.FixedGoods[0] = 12;
  form.FixedGoods[1] = 40;
  // The roll is random, so twenty rounds give item 50 repeated chances to turn up.
  for (int32_t round = 0; round < 20; ++round) {
    const auto list = Building_MarketTest(form, *rules);
    EXPECT_EQ(list[0], 12);
    EXPECT_EQ(list[1], 40);
    int32_t rolled = 0;
    for (size_t i = 2; i < list.size(); ++i) {
      EXPECT_NE(list[i], 50) << "an unavailable item";
      rolled += list[i] != 0;
      // Two fixed goods and twelve rolled ones fill cards 0 to 13. The cards after that may be
      // empty, and the total of 12 confirms that they are.
      if (i < 14) {
        EXPECT_NE(list[i], 0) << i;  // rolled goods follow without gaps
      }
    }
    EXPECT_EQ(rolled, 12);
  }
}

TEST_F(BuildingMarketTest, NoTradeFlagsGiveEmptyCards) {
  // This clears the flags set in SetUp. The form has no fixed goods either, so each card has to
  // stay 0.
  form.TradeFlags = {};
  const auto list = Building_MarketTest(form, *rules);
  for (size_t i = 0; i < MarketCards; ++i) EXPECT_EQ(list[i], 0) << i;
}

TEST(BuildingRules, BadRecordsAreRefusedOrKept) {
  auto map = World(2, 1);
  // Owner 900, unit 300, item 700, medal 9: opened, and stored again as they were.
  TMapBuilding& b = map->MapBuildings[1];
  b.Owner = 900;
  b.Group = 7;
  b.Garrison[2].UnitType = 300;
  b.Garrison[2].UnitCount = 200;
  b.Garrison[2].Medals[0] = 9;
  b.GarrisonItems[0] = 700;
  b.GoodsGroups[1] = 3;  // flag bytes other than 1 stay while checked
  b.Healing = 5;
  b.PriceMargins[1] = 15;
  // The copy holds the bad values themselves, because a load and a store without edits must give
  // back the same bytes.
  const TMapBuilding before = b;
  TBuildingForm form = Load(*map, 1);
  Store(form, *map, 1);
  EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
  // Unchecking the box writes 0 over the 5 that had been kept. The unusual value lasts only as
  // long as the box stays checked.
  form.Modes[bmCure] = false;
  Store(form, *map, 1);
  EXPECT_EQ(b.Healing, 0);

  // Category 40, kind 33, a fixed good past 32767: refused by field; an opening refills from
  // the preset and loads that.
  const struct {
    const char* Field;
    void (*Spoil)(TMapBuilding&);
  } bad[] = {{"ModelCategory", [](TMapBuilding& r) { r.Category = 40; }},
             {"Kind", [](TMapBuilding& r) { r.BuildingType = 33; }},
             {"FixedGoods", [](TMapBuilding& r) { r.ShopItems[3] = 40000; }},
             {"Group", [](TMapBuilding& r) { r.Group = 60; }},
             {"Group", [](TMapBuilding& r) { r.Group = INT32_MAX; }}};
  const TOwnerLists owners = Building_OwnerLists(*map);
  for (const auto& c : bad) {
    // Each case spoils one field of building 2. The fill callback then resets the whole record, so
    // the next case starts from a valid one and its error can only come from its own field.
    c.Spoil(map->MapBuildings[2]);
    std::string error;
    EXPECT_FALSE(Building_Load(*map, 2, owners, form, error));
    // Searching backwards from position 0 matches only at the start of the string, so this checks
    // that the message begins with the field's name.
    EXPECT_EQ(error.rfind(c.Field, 0), 0u) << error;
    int32_t fills = 0;
    const auto fill = [&](int32_t index) {
      ++fills;
      TMapBuilding& r = map->MapBuildings[size_t(index)];
      r = TMapBuilding{};
      r.Category = 3;
      r.BuildingType = 6;
      r.Owner = -1;
      r.Group = -1;
    };
    // Building_Open calls the fill once and loads what it left behind, so the form shows the
    // preset's category 3.
    EXPECT_TRUE(Building_Open(*map, 2, owners, fill, form, error));
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(form.Category, 3);
  }

  // Kind None fills first.
  map->MapBuildings[2].BuildingType = BuildingKindNone;
  int32_t fills = 0;
  std::string error;
  // The kind is replaced inside the callback, and the form must show 9, which proves that the
  // record is loaded after the fill.
  EXPECT_TRUE(Building_Open(
      *map, 2, owners, [&](int32_t) { ++fills, map->MapBuildings[2].BuildingType = 9; }, form, error));
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(form.Kind, 9);

  // A value no field holds: nothing is written.
  const TMapBuilding kept = map->MapBuildings[2];
  // These values lie outside what the record can store: a count of 256 and a support of 300 are
  // above 255, a factor of 2.6 would be stored as 260, and a fixed good cannot be negative.
  const struct {
    const char* Field;
    void (*Spoil)(TBuildingForm&);
  } wide[] = {{"DefenderAttack", [](TBuildingForm& f) { f.DefenderAttack = 70000; }},
              {"Count", [](TBuildingForm& f) { f.Garrison[4].Count = 256; }},
              {"TradeMargin", [](TBuildingForm& f) { f.Trade[2].Margin = 2.6; }},
              {"FixedGoods", [](TBuildingForm& f) { f.FixedGoods[7] = -4; }},
              {"UnitSupport", [](TBuildingForm& f) { f.UnitSupport = 300; }}};
  for (const auto& c : wide) {
    // Each case spoils a fresh copy of the valid form and also changes the name. If the store
    // wrote anything before finding the bad value, the record or the name would give it away.
    TBuildingForm spoilt = form;
    spoilt.Name = "changed";
    c.Spoil(spoilt);
    EXPECT_FALSE(Building_Store(spoilt, *map, 2, owners, error));
    EXPECT_EQ(error.rfind(c.Field, 0), 0u) << error;
    EXPECT_EQ(std::memcmp(&map->MapBuildings[2], &kept, sizeof kept), 0) << c.Field;
    EXPECT_NE(map->BuildingTexts[2].Name, "changed");
  }
  EXPECT_FALSE(Building_Load(*map, 3, owners, form, error));  // past the count
}

}  // namespace

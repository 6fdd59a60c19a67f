/*
 * Checks the functions behind the unit lists and the editor built on them. Unit types sit at
 * positive indices of UnitTypeTable and named characters at negative ones, from -1 down to minus
 * their count, with 0 meaning no unit. The language texts use the same numbers, and armies,
 * garrisons and story rows name characters by them, so deleting a character has to update all of
 * these together. The first tests call the functions directly. The later ones go through
 * TUnitsEditor: SelectFilter, Fields, a change, then Store.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "editor/Info_Unit/UnitListTools.h"
#include "editor/Info_Unit/UnitsEditing.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

TEST(UnitListTools, GeneratedBaseStatisticsFollowLevelClassAndKind) {
  struct TCase {
    const char* What;
    uint8_t Kind, LevelUp;
    int32_t Level;
    TUnitStats Stats;
    uint8_t Bonus2;
  } cases[] = {
      {"ghost fighter", 16, 0, 4, {50, 40, 45, 0, 0, 0, 0, 0}, 110},
      {"undead fighter", 3, 0, 2, {55, 20, 20, 0, 0, 5, 0, 0}, 110},
      {"animal shooter", 4, 1, 3, {60, 35, 10, 15, 0, 9, 0, 0}, 111},
      {"vampire caster", 15, 2, 1, {65, 35, 5, 0, 20, 16, 0, 0}, 111},
      {"plain caster", 1, 5, 9, {105, 60, 0, 0, 100, 8, 0, 0}, 111},
  };
  TUnitRulesFixture f;
  for (const TCase& c : cases) {
    TUnit unit;
    // A zeroed record leaves only the fields set below to influence the result.
    std::memset(&unit, 0, sizeof unit);
    unit.Kind = c.Kind, unit.LevelUp = c.LevelUp, unit.Level = c.Level, unit.StrengthMultipler = 100;
    // Leftovers that generating must replace: a surviving 7, 9 or 3 would show in the checks
    // below.
    unit.Bonus[5] = 7, unit.BonusAdd[0] = 9, unit.BaseStats.Will = 3;
    Unit_GenerateBase(f.UnitRules, unit);
    EXPECT_EQ(unit.BaseStats, c.Stats) << c.What;
    // The bonus counted as the second is at index 1; it is 110 for the two fighters and 111 for
    // the shooter and the casters.
    EXPECT_EQ(unit.Bonus[1], c.Bonus2) << c.What;
    EXPECT_EQ(unit.Bonus[5], 0) << c.What;
    EXPECT_EQ(unit.BonusAdd[0], 0) << c.What;
    EXPECT_EQ(unit.Cost, unit.Strength) << c.What;
    // Rules out that cost and strength agree only because both are zero.
    EXPECT_GT(unit.Cost, 0) << c.What;
  }
}

// The key adds up a class, a kind offset, the level times 1000 and a tenth of the cost, rounded
// down. The rogue shooter gives 2000000 + 70000 + 3000 + 12 = 2073012. The witch's cost of 9 adds
// nothing.
TEST(UnitListTools, SortKeysAndTheFilteredList) {
  std::unique_ptr<TRulesTables> rules = std::make_unique<TRulesTables>();
  struct TType {
    uint8_t Kind;
    int32_t Level, Cost;
    int16_t Blow, Shot, Magic;
    uint8_t LevelUp;
    int32_t Key;
  } types[] = {
      {5, 2, 55, 10, 0, 0, 0, 1012005},  // recruit fighter
      {9, 3, 120, 0, 8, 0, 1, 2073012},  // rogue shooter
      {12, 1, 9, 0, 0, 20, 5, 3101000},  // witch caster
      {20, 4, 500, 0, 0, 0, 0, 4050},    // garrison: no kind offset, no class
      {6, 1, 40, 12, 4, 0, 0, 1021004},  // military: the blow counts first
  };
  for (const TType& t : types) {
    const int32_t n = ++rules->UnitCount;
    TUnit& u = rules->UnitTypeTable[n];
    u.Kind = t.Kind, u.Level = t.Level, u.Cost = t.Cost, u.LevelUp = t.LevelUp;
    u.BaseStats.AttackBlow = t.Blow, u.BaseStats.AttackShot = t.Shot, u.BaseStats.MagicPower = t.Magic;
    EXPECT_EQ(Unit_SortKey(*rules, n), t.Key) << n;
  }
  // Number 0 names no unit, and its key is higher than those of the five types.
  EXPECT_EQ(Unit_SortKey(*rules, 0), 9999999);
  // Filter 0 lists all five types by rising key: 4050, 1012005, 1021004, 2073012, 3101000.
  EXPECT_EQ(Units_List(*rules, 0, false, 0), (std::vector<int32_t>{4, 1, 5, 2, 3}));
  EXPECT_EQ(Units_List(*rules, 2, false, 0), std::vector<int32_t>{5});
  EXPECT_EQ(Units_List(*rules, 5, false, 0), std::vector<int32_t>{5});  // the rogue is not listed
  EXPECT_EQ(Units_List(*rules, 7, false, 0), std::vector<int32_t>{3});
  // Named characters are listed by number, and how many there are comes from the last argument,
  // not from the table.
  EXPECT_EQ(Units_List(*rules, 0, true, 3), (std::vector<int32_t>{-1, -2, -3}));
  EXPECT_TRUE(UnitFilter_Refused(11) && !UnitFilter_Refused(9) && !UnitFilter_Refused(13));
}

// Five named characters and a scenario whose army, building and events name them.
struct TNamedFixture {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TUnitNamesByLanguage> Names = std::make_unique<TUnitNamesByLanguage>();
  std::unique_ptr<TMapScenario> Map = std::make_unique<TMapScenario>();
  int32_t NamedCount = 0;

  TNamedFixture() {
    std::string error;
    for (const char* name : {"Ada", "Bran", "Cael", "Dara", "Eryn"}) {
      // Units_AddNamed raises NamedCount and returns the new negative number: Ada is -1 and Eryn
      // is -5.
      const int32_t n = Units_AddNamed(*Rules, NamedCount, name, error);
      Names->Lang[1][n].Name = std::u16string(u"@") + char16_t(name[0]);
    }
    Map->MapArmyCount = 1;
    Map->MapBuildingCount = 1;
    // Holds the five characters along with an ordinary type, 3, and an empty slot, 0, both of
    // which a deletion must leave alone.
    const int16_t army[7] = {-2, -5, -1, 3, -3, 0, -4};
    for (int s = 0; s < 7; ++s) Map->MapArmies[1].Units[s].UnitType = army[s];
    Map->MapBuildings[1].Garrison[0].UnitType = -3;
    Map->StoryEventRows.resize(2);
    TStoryRequire mercenary{}, other{};
    // Both rows hold -4, but only a requirement of kind 7 reads it as a unit, so only that one may
    // change.
    mercenary.Kind = 7, mercenary.Values[0] = -4;
    other.Kind = 5, other.Values[0] = -4;
    Map->StoryEventRows[1].Requires = {mercenary, other};
    TStoryResult hire{};
    // Names the character that the test deletes, so it has to become 0.
    hire.Kind = 3, hire.Values[0] = -2;
    Map->StoryEventRows[1].Choices.resize(1);
    Map->StoryEventRows[1].Choices[0].Results = {hire};
  }
};

TEST(UnitListTools, DeletingANamedCharacterMovesTheLaterOnesAndTheScenarioFollows) {
  TNamedFixture f;
  EXPECT_EQ(f.Rules->UnitTypeTable[-2].Name.Get(), "Bran");
  EXPECT_EQ(f.Rules->UnitTypeTable[-2].Used, 1);
  // Numbers below -2 move one step towards zero, -2 itself becomes 0 in every reference, and -1
  // stays.
  ASSERT_TRUE(Units_DeleteNamed(*f.Rules, f.Names.get(), f.NamedCount, -2, f.Map.get()));
  EXPECT_EQ(f.NamedCount, 4);
  EXPECT_EQ(f.Rules->UnitTypeTable[-2].Name.Get(), "Cael");
  EXPECT_EQ(f.Rules->UnitTypeTable[-4].Name.Get(), "Eryn");
  EXPECT_EQ(f.Rules->UnitTypeTable[-5].Name.Get(), "");
  EXPECT_EQ(f.Names->Lang[1][-2].Name, u"@C");
  EXPECT_EQ(f.Names->Lang[1][-5].Name, u"");
  const int16_t army[7] = {0, -4, -1, 3, -2, 0, -3};
  for (int s = 0; s < 7; ++s) EXPECT_EQ(+f.Map->MapArmies[1].Units[s].UnitType, army[s]) << s;
  EXPECT_EQ(+f.Map->MapBuildings[1].Garrison[0].UnitType, -2);
  EXPECT_EQ(f.Map->StoryEventRows[1].Requires[0].Values[0], -3);
  EXPECT_EQ(f.Map->StoryEventRows[1].Requires[1].Values[0], -4);  // not a unit
  EXPECT_EQ(f.Map->StoryEventRows[1].Choices[0].Results[0].Values[0], 0);
  // Only four characters are left, so -5 no longer names one.
  EXPECT_FALSE(Units_DeleteNamed(*f.Rules, f.Names.get(), f.NamedCount, -5, f.Map.get()));
}

TEST(UnitListTools, AddingCopiesUpToTheLimitAndDeletingMovesBaseIndices) {
  std::unique_ptr<TRulesTables> rules = std::make_unique<TRulesTables>();
  std::string error;
  for (const char* name : {"Militia", "Spearman", "Pikeman"}) {
    // The second argument is the type to copy. Numbers are 1 to 3 here, which makes the costs 10,
    // 20 and 30.
    const int32_t n = Units_AddType(*rules, 0, error);
    rules->UnitTypeTable[n].Name.Set(name);
    rules->UnitTypeTable[n].BaseType = n;
    rules->UnitTypeTable[n].Cost = 10 * n;
  }
  rules->UnitCountLoaded = 3;
  const int32_t copy = Units_AddType(*rules, 2, error);
  ASSERT_EQ(copy, 4);
  EXPECT_EQ(rules->UnitTypeTable[4].Name.Get(), "+ Spearman");
  EXPECT_EQ(rules->UnitTypeTable[4].Cost, 20);
  // Gives the copy its own number as base, so that the deletion has an index to lower from 4 to 3.
  rules->UnitTypeTable[4].BaseType = 4;
  // Type 3 is within UnitCountLoaded and is deleted all the same: the loaded limit shows in the
  // editor's CanDelete, not in this function.
  ASSERT_TRUE(Units_DeleteType(*rules, nullptr, 3));
  EXPECT_EQ(rules->UnitCount, 3);
  EXPECT_EQ(rules->UnitTypeTable[3].Name.Get(), "+ Spearman");
  EXPECT_EQ(rules->UnitTypeTable[3].BaseType, 3);
  EXPECT_EQ(rules->UnitTypeTable[4].Name.Get(), "");

  rules->UnitCount = MaxUnitTypes;
  // Failure is reported as 0, a number no unit has, with the count unchanged and the reason in
  // error.
  EXPECT_EQ(Units_AddType(*rules, 1, error), 0);
  EXPECT_EQ(rules->UnitCount, MaxUnitTypes);
  EXPECT_NE(error.find("255"), std::string::npos) << error;
  int32_t named = MaxUnitTypes;
  // Empties the earlier message, so the last check sees only what Units_AddNamed writes.
  error.clear();
  EXPECT_EQ(Units_AddNamed(*rules, named, "X", error), 0);
  EXPECT_EQ(named, MaxUnitTypes);
  EXPECT_FALSE(error.empty());
}

}  // namespace

namespace {

TEST(UnitsEditor, StoringKeepsWhatTheWindowDoesNotShowAndNamedModeNeverEmpties) {
  std::unique_ptr<TRulesTables> rules = std::make_unique<TRulesTables>();
  std::string error;
  const int32_t pike = Units_AddType(*rules, 0, error);
  rules->UnitTypeTable[pike].Name.Set("Pike");
  rules->UnitTypeTable[pike].Kind = 5;
  // The window has no control for this field; it must come through Store unchanged.
  rules->UnitTypeTable[pike].Surrender = 3;
  rules->UnitCountLoaded = 1;
  int32_t named = 0;
  // The editor keeps the named count up to date through this variable, as the checks at the end
  // read it.
  TUnitsEditor editor(*rules, nullptr, named, nullptr, true);
  ASSERT_TRUE(editor.SelectFilter(1, "Newcomer"));
  ASSERT_EQ(editor.CurrentUnit, pike);
  EXPECT_FALSE(editor.CanDelete());
  TUnitFields fields = editor.Fields(pike);
  EXPECT_EQ(fields.Name, u"Pike");
  fields.Record.BaseStats.Hits = 60, fields.Record.GrowthWhole.Hits = 2, fields.Record.GrowthTenths.Hits = 5;
  fields.Record.Cost = 55;
  editor.Store(fields);
  const TUnit& u = rules->UnitTypeTable[pike];
  EXPECT_EQ(u.BaseStats.Hits, 60);
  EXPECT_EQ(u.Cost, 55);
  EXPECT_EQ(u.Surrender, 3);
  // No type falls under filter 10, so the selection is refused and the earlier filter stays.
  EXPECT_FALSE(editor.SelectFilter(10, "Newcomer"));
  EXPECT_EQ(editor.Filter, 1);

  // The named list: an empty one gets a character, and deleting the last gets a new one.
  ASSERT_TRUE(editor.SelectFilter(UnitFilterNamed, "Newcomer"));
  EXPECT_EQ(named, 1);
  EXPECT_EQ(editor.CurrentUnit, -1);
  EXPECT_EQ(rules->UnitTypeTable[-1].Name.Get(), "Newcomer");
  EXPECT_TRUE(editor.CanDelete());
  // Without another name the new character couldn't be told from the deleted one.
  rules->UnitTypeTable[-1].Name.Set("Old");
  ASSERT_TRUE(editor.Delete("Newcomer"));
  EXPECT_EQ(named, 1);
  EXPECT_EQ(rules->UnitTypeTable[-1].Name.Get(), "Newcomer");
}

}  // namespace

namespace {

TEST(UnitsEditor, OnlyTheEditedFieldsReachTheStoredRecordAndTheEstimateReadsTheEdits) {
  TUnitRulesFixture f;
  const int32_t n = f.AddType(40, 8);
  TUnit& stored = f.Rules->UnitTypeTable[n];
  stored.Used = 1, stored.Level = 2, stored.EquipmentType = 4, stored.Surrender = 9;
  stored.Bonus[0] = 105, stored.Bonus[1] = 0, stored.GrowthWhole.Hits = 2, stored.GrowthTenths.Hits = 5;
  stored.DefaultEquipment[0] = 7, stored.DefaultEquipment[5] = 11;
  int32_t named = 0;
  TUnitsEditor editor(*f.Rules, nullptr, named, nullptr, true);
  ASSERT_TRUE(editor.SelectFilter(0, "X"));
  ASSERT_EQ(editor.CurrentUnit, n);

  // What the controls showed: an equipment type they cannot show (0), no item, rule bonuses.
  TUnitFields shown = editor.Fields(n);
  // These three differ from the stored 4, 7 and 0. Store compares the edits with this record and
  // not with the table, so the differences aren't taken for edits.
  shown.Record.EquipmentType = 0, shown.Record.DefaultEquipment[0] = 0, shown.Record.Bonus[1] = 110;
  TUnitFields now = shown;
  now.Record.BaseStats.Hits = 55;
  now.Record.GrowthTenths.Hits = 0;  // 2.0: the whole part unchanged, still stored as one edit
  now.Record.Cost = 70;
  now.Name = u"Renamed";
  // Estimating from the displayed record gives the base for comparison; raising the hits from 40
  // to 55 must give more.
  const uint16_t before = editor.EstimateStrength(f.UnitRules, shown.Record);
  EXPECT_GT(editor.EstimateStrength(f.UnitRules, now.Record), before);
  EXPECT_EQ(+stored.BaseStats.Hits, 40);  // the estimate puts the entry back
  editor.Store(now, &shown);

  EXPECT_EQ(+stored.BaseStats.Hits, 55);
  EXPECT_EQ(+stored.GrowthWhole.Hits, 2);
  EXPECT_EQ(+stored.GrowthTenths.Hits, 0);
  EXPECT_EQ(+stored.Cost, 70);
  EXPECT_EQ(stored.Name.Get(), "Renamed");
  EXPECT_EQ(+stored.EquipmentType, 4);
  EXPECT_EQ(+stored.DefaultEquipment[0], 7);
  EXPECT_EQ(+stored.DefaultEquipment[5], 11);
  EXPECT_EQ(+stored.Bonus[1], 0);
  EXPECT_EQ(+stored.Surrender, 9);

  // A changed list line is stored, whatever was there.
  shown = now;
  // The baseline is now the last edited state, so exactly these three fields differ and are
  // written.
  now.Record.EquipmentType = 2, now.Record.DefaultEquipment[0] = 3, now.Record.Bonus[1] = 111;
  editor.Store(now, &shown);
  EXPECT_EQ(+stored.EquipmentType, 2);
  EXPECT_EQ(+stored.DefaultEquipment[0], 3);
  EXPECT_EQ(+stored.Bonus[1], 111);
}

TEST(UnitsEditor, KindLinesFollowTheNature) {
  EXPECT_EQ(UnitKind_Code(0, 5), 20);  // People: Garrison
  EXPECT_EQ(UnitKind_Line(0, 20), 5);
  EXPECT_EQ(UnitKind_Code(2, 2), 16);  // Undead: Ghost
  EXPECT_EQ(UnitKind_Line(3, 19), 2);  // Animal: Beast
  EXPECT_EQ(UnitKind_Line(1, 16), 0);  // Other has no ghost
  EXPECT_EQ(UnitKind_Code(1, 3), 0);
  EXPECT_EQ(UnitKind_Code(4, 0), 0);
}

}  // namespace

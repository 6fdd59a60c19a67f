/*
 * Checks how the computer player's options are read from ini text, scaled, clamped and turned into
 * lookup lists. Most tests pass text straight to MainAIOptions_ReadRules and look at the stored
 * numbers. UnitTypePools_Build is tested on a rules table built in code, and Load_MainAIOptions,
 * which also brings in the names file, the recomputed unit types and the pools, on a temporary
 * program folder. The last tests run the same readers over the game's own data. Reading errors
 * gather in a text shared by the whole program, so tests that look at it clear it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "campaign/MainAIOptions.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Script.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the rules reader alone, with no files, names or unit types involved; what the tests built
// on it see is therefore done by that reader itself.
TMainAIOptions ReadRules(const std::string& text) {
  TScript script = TScript::FromBuffer(text, true);
  TMainAIOptions options;
  MainAIOptions_ReadRules(script, options);
  return options;
}

TEST(MainAIOptionsTest, MainAIColumnsAreScaledAsKept) {
  Engine_ClearErrorText();
  // The five values of a [MainAI] line belong to five rule sets, indexed 0 to 4.
  // GoldPurchaseTarget and GoldSellingTarget are given here because a missing one would count as 0
  // and add an error line, failing the last check.
  const TMainAIOptions o = ReadRules(
      "[MainAI]\n"
      "AtackArmyPriorityNormal = 10, 20, 30, 40, 50\n"
      "RandomTargetPriority = 30, 100, 0, 50, 50\n"
      "MinPurchaseTarget = 2, 2, 2, 2, 2\n"
      "MaxPurchaseTarget = 5, 5, 5, 5, 5\n"
      "MinSellingTarget = 1, 1, 1, 1, 1\n"
      "MaxSellingTarget = 4, 4, 4, 4, 4\n"
      "GoldPurchaseTarget = 300, 300, 300, 300, 300\n"
      "GoldSellingTarget = 400, 400, 400, 400, 400\n"
      "GoldVillageTarget = 100, 100, 100, 100, 100\n"
      "MinVillageTarget = 7, 7, 7, 7, 7\n"
      "TimeWaitInField = 60, 60, 60, 60, 90\n"
      "WaitMinArmyDist = 12\n"
      "BattleTrophies = 101, 102, 103\n"
      "BattleTrophiesMultiplier = 2, 3, 4\n"
      "SummonGhostIndex = 31, 32, 33, 34, 35, 36, 37\n"
      "MisticBattleShield = 17\n");
  EXPECT_EQ(o.MainAIRules[0].AtackArmyPriorityNormal, 100);
  EXPECT_EQ(o.MainAIRules[4].AtackArmyPriorityNormal, 500);
  // The random priority is stored inverted and times ten: 30 becomes (100 - 30) x 10 = 700, 100
  // becomes 0 and 0 becomes 1000.
  EXPECT_EQ(o.MainAIRules[0].RandomTargetPriority, 700);
  EXPECT_EQ(o.MainAIRules[1].RandomTargetPriority, 0);
  EXPECT_EQ(o.MainAIRules[2].RandomTargetPriority, 1000);
  EXPECT_EQ(o.MainAIRules[3].MinPurchaseTarget, 20);
  EXPECT_EQ(o.MainAIRules[3].MaxPurchaseTarget, 50);
  // Spans are maximum less minimum after scaling: 50 - 20 for purchases, 40 - 10 for selling.
  EXPECT_EQ(o.MainAIRules[3].PurchaseSpan, 30);
  EXPECT_EQ(o.MainAIRules[3].SellingSpan, 30);
  EXPECT_EQ(o.MainAIRules[0].MinVillageTarget, 7);  // kept as read
  EXPECT_EQ(o.MainAIRules[4].TimeWaitInField, 90);
  EXPECT_EQ(o.WaitMinArmyDist, 12);
  EXPECT_EQ(o.BattleTrophies, (std::array<int32_t, 3>{101, 102, 103}));
  EXPECT_EQ(o.BattleTrophiesMultiplier, (std::array<int32_t, 3>{2, 3, 4}));
  // Seven values are read into a list of eight, whose last entry stays 0.
  EXPECT_EQ(o.SummonGhostTypes, (std::vector<int32_t>{31, 32, 33, 34, 35, 36, 37, 0}));
  EXPECT_EQ(o.MisticBattleShield, 17);
  EXPECT_FALSE(Engine_HasErrors());
}

TEST(MainAIOptionsTest, DifficultyBehaviourAndSingleValues) {
  const TMainAIOptions o = ReadRules(
      "[Difficulty]\n"
      "HeroIncome = 150, 120, 100, 80\n"
      "EnemyExperienceGrowth = 2, 4, 6, 8\n"
      "BattleAction = N, Y, y, 1\n"
      "GoldCorrection = 1, 2, 3, 4\n"
      "[ArmyBehavior]\n"
      "Trader = Y, N, 7.5, 2, 0.25, Market, Tavern, Nowhere, , Port\n"
      "Undeads = N, Y, 0, 0, 0\n"
      "[UnitHeal]\nMinHealingCost = 5\nNobleHealing = 9\n"
      "[UnitCost]\nLeaderMaintenance = 40\n"
      "[HeroBehavior]\nDetectionRange = 20\nArmyVisibility = 25\n"
      "[Economic]\nVillageGoldReservePercent = 30\n");
  // Difficulty levels count from 1, so the first of the four columns goes to index 1 and the last
  // to index 4.
  EXPECT_EQ(o.DifficultyRules[1].HeroIncome, 150);
  EXPECT_EQ(o.DifficultyRules[4].HeroIncome, 80);
  EXPECT_EQ(o.DifficultyRules[3].EnemyExperienceGrowth, 6);
  // Lower-case y and the digit 1 count as yes, just like Y.
  EXPECT_FALSE(o.DifficultyRules[1].BattleAction);
  EXPECT_TRUE(o.DifficultyRules[2].BattleAction && o.DifficultyRules[3].BattleAction &&
              o.DifficultyRules[4].BattleAction);
  EXPECT_EQ(o.DifficultyRules[4].GoldCorrection, 4);
  // Comparing addresses shows that a level out of range is answered with the entry of level 2
  // itself, not with a copy.
  EXPECT_EQ(&o.Difficulty(9), &o.DifficultyRules[2]);

  const TArmyBehaviorRule& trader = o.ArmyBehaviorRules[size_t(TArmyBehaviour::Trader)];
  EXPECT_TRUE(trader.MarketKind0);
  EXPECT_FALSE(trader.MarketOther);
  // Times are written in hours, fractions allowed, and kept in minutes: 7.5 x 60 = 450, 2 x 60 =
  // 120 and 0.25 x 60 = 15.
  EXPECT_EQ(trader.PreferredMinute, 450);
  EXPECT_EQ(trader.WindowMinutes, 120);
  EXPECT_EQ(trader.StayMinutes, 15);
  // One bit for each building kind. The unknown name and the empty field in the list are skipped
  // without ending it, so Port after them still counts.
  const uint32_t kinds = (1u << uint32_t(TBuildingKind::Market)) | (1u << uint32_t(TBuildingKind::Tavern)) |
                         (1u << uint32_t(TBuildingKind::Port));
  EXPECT_EQ(trader.BuildingKinds, kinds);
  EXPECT_TRUE(o.ArmyBehaviorRules[size_t(TArmyBehaviour::Undeads)].MarketOther);
  // A behaviour without a line keeps the default rule.
  EXPECT_EQ(o.ArmyBehaviorRules[size_t(TArmyBehaviour::Feudal)], TArmyBehaviorRule{});

  EXPECT_EQ(o.MinHealingCost, 5);
  EXPECT_EQ(o.NobleHealing, 9);
  EXPECT_EQ(o.LeaderMaintenance, 40);
  EXPECT_EQ(o.DetectionRange, 20);
  EXPECT_EQ(o.ArmyVisibility, 25);
  EXPECT_EQ(o.VillageGoldReservePercent, 30);
}

TEST(MainAIOptionsTest, FeaturesFillTheListsOfTheirAttackClass) {
  const TMainAIOptions o = ReadRules(
      "[Personalization]\n"
      "UseUnitPersonalization = Y\n"
      "SmallRandomCount = 3\n"
      "SmallRandomMaxDelta = 2, 0, 1, 1, 1, 1, 1, 3\n"
      "FeaturesPercent = 40\n"
      "Features00 = Brave, 3, AT, 2, HP, 5\n"
      "Features01 = Swf, 2, in, 1\n"
      "Features02 = Odd, 1, SH, 1, MP, 2, XX, 9\n"
      "Features04 = Gap, 5, AT, 1\n");
  EXPECT_TRUE(o.PersonalizationRules.UseUnitPersonalization);
  EXPECT_EQ(o.PersonalizationRules.SmallRandomCount, 3);
  // Each delta is stored one higher than written: 2 becomes 3 and 0 becomes 1. Code that uses
  // these values must not add the one again.
  EXPECT_EQ(o.PersonalizationRules.SmallRandomMaxDelta, (std::array<int32_t, 8>{3, 1, 2, 2, 2, 2, 2, 4}));
  EXPECT_EQ(o.PersonalizationRules.FeaturesPercent, 40);
  ASSERT_EQ(o.PersonalFeatures.size(), 3u);  // numbering stops at the gap
  // Codes are cut to three characters, and the names file finds a feature's epithets by this code.
  EXPECT_EQ(o.PersonalFeatures[0].Code, "Bra");
  EXPECT_EQ(o.PersonalFeatures[0].Weight, 3);
  // HP lands in index 0 and AT in index 2, whatever their order in the line; the unknown XX of the
  // third feature is ignored.
  EXPECT_EQ(o.PersonalFeatures[0].StatDeltas, (std::array<int16_t, 8>{5, 0, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(o.PersonalFeatures[1].StatDeltas[1], 1);  // codes compare upper-cased
  // A feature's index is repeated as often as its weight, so an even draw from the list follows
  // the weights. Feature 0, with AT, goes to the melee list alone, three times; feature 1, with
  // only IN, goes twice into all three lists.
  EXPECT_EQ(o.FeatureLists[fcMelee], (std::vector<int32_t>{0, 0, 0, 1, 1}));
  EXPECT_EQ(o.FeatureLists[fcRanged], (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(o.FeatureLists[fcMagic], (std::vector<int32_t>{1, 1, 2}));  // the last of SH and MP decides
}

TEST(MainAIOptionsTest, PocketMoneyByUnitKind) {
  const TMainAIOptions o = ReadRules(
      "[PoketMoney]\n"
      "Recruit = 0.5, 10, 100\n"
      "Leader = 1.25, 50, 500\n");
  // The factor is kept in ten-thousandths, 0.5 as 5000 and 1.25 as 12500, while the other two
  // numbers stay as written.
  EXPECT_EQ(o.PocketMoneyRules[size_t(TUnitKind::Recruit)], (TPocketMoneyRule{5000, 10, 100}));
  EXPECT_EQ(o.PocketMoneyRules[size_t(TUnitKind::Leader)], (TPocketMoneyRule{12500, 50, 500}));
  EXPECT_EQ(o.PocketMoneyRules[size_t(TUnitKind::Military)], TPocketMoneyRule{});
}

// Each bad value is replaced by the nearest allowed one and reading goes on, so one faulty line
// does not lose the rest. The expected numbers are the limits themselves.
TEST(MainAIOptionsTest, ValuesThatWouldReachDivisionsOrIndicesAreClampedWithOneLineEach) {
  Engine_ClearErrorText();
  const TMainAIOptions o = ReadRules(
      "[MainAI]\n"
      "GoldPurchaseTarget = 0, -5, 10, 10, 10\n"
      "SummonGhostIndex = 9999, -3, 1\n"
      "BattleTrophies = 5000, 1, 1\n"
      "MisticBattleShield = 101\n"
      "[Difficulty]\n"
      "SellIncorrectItem = 0, 4, -2, 3\n"
      "[Personalization]\n"
      "SmallRandomCount = -4\n"
      "SmallRandomMaxDelta = -1, 70000\n"
      "Features00 = Neg, -5, AT, 1\n"
      "Features01 = Big, 999999, AT, 1\n");
  EXPECT_EQ(o.MainAIRules[0].GoldPurchaseTarget, 1);
  EXPECT_EQ(o.MainAIRules[1].GoldPurchaseTarget, 1);
  EXPECT_EQ(o.MainAIRules[2].GoldPurchaseTarget, 10);
  EXPECT_EQ(o.MainAIRules[0].GoldSellingTarget, 1);  // missing: 0 would divide
  EXPECT_EQ(o.SummonGhostTypes[0], MaxUnitTypes);
  EXPECT_EQ(o.SummonGhostTypes[1], 0);
  EXPECT_EQ(o.BattleTrophies[0], MaxItems);
  EXPECT_EQ(o.MisticBattleShield, MaxSpells);
  EXPECT_EQ(o.DifficultyRules[1].SellIncorrectItem, 1);
  EXPECT_EQ(o.DifficultyRules[2].SellIncorrectItem, 4);
  EXPECT_EQ(o.DifficultyRules[3].SellIncorrectItem, 1);
  EXPECT_EQ(o.PersonalizationRules.SmallRandomCount, 0);
  // The smallest stored delta is 1, which is also what a written 0 gives; the upper limit is the
  // largest 16-bit signed number.
  EXPECT_EQ(o.PersonalizationRules.SmallRandomMaxDelta[0], 1);
  EXPECT_EQ(o.PersonalizationRules.SmallRandomMaxDelta[1], 32767);
  EXPECT_EQ(o.PersonalFeatures[0].Weight, 0);
  EXPECT_EQ(o.PersonalFeatures[1].Weight, MainAI_MaxFeatureWeight);
  // The weight of -5 became 0 and adds no entry, so the whole list comes from the second feature.
  // The limit on weights is thus also what keeps this list from growing to 999999 entries.
  EXPECT_EQ(o.FeatureLists[fcMelee].size(), size_t(MainAI_MaxFeatureWeight));
  const std::string errors = Engine_ErrorText();
  for (const char* key :
       {"GoldPurchaseTarget", "GoldSellingTarget", "SummonGhostIndex", "BattleTrophies", "MisticBattleShield",
        "SellIncorrectItem", "SmallRandomCount", "SmallRandomMaxDelta", "Features"}) {
    // The key is matched together with its closing bracket. Both Features lines are reported under
    // the name without a number, which is why two bad lines still make one report.
    const std::string line = std::string(key) + ") -> VALUE OUT OF RANGE!";
    const size_t first = errors.find(line);
    EXPECT_NE(first, std::string::npos) << key;
    // Searching on from just behind the first hit finds a second report of the same key.
    EXPECT_EQ(errors.find(line, first + 1), std::string::npos) << key << " reported twice";
  }
  Engine_ClearErrorText();
}

// Unit types 1..n of a rules table built in code.
void AddType(TRulesTables& rules, TUnitKind kind, int32_t level, uint8_t attackClass, bool used = true) {
  // The count is raised before it is used, so entry 0 stays empty and the order of the calls gives
  // the type numbers.
  TUnit& type = rules.UnitTypeTable[++rules.UnitCount];
  type.Nature = uint8_t(TUnitKind::People);
  type.Kind = uint8_t(kind);
  type.Level = level;
  type.AttackClass = attackClass;
  type.Used = used;
}

int32_t CountOf(const std::vector<int32_t>& list, int32_t type) {
  // Element 0 of a pool list holds the number of entries, not a type, and is skipped; otherwise a
  // count equal to the type number would be taken for a hit. The list must have that element.
  return int32_t(std::count(list.begin() + 1, list.end(), type));
}

TEST(MainAIOptionsTest, PoolsDrawRecruitsByKindLevelAndAttackClass) {
  auto rules = std::make_unique<TRulesTables>();
  AddType(*rules, TUnitKind::Recruit, 1, 4);         // 1: pool 0, weight 4 x 4
  AddType(*rules, TUnitKind::Recruit, 2, 13);        // 2: pools 0 (1 x 2) and 1 (4 x 2)
  AddType(*rules, TUnitKind::Rogue, 3, 16);          // 3: pool 2, weight 1
  AddType(*rules, TUnitKind::Military, 4, 4);        // 4: pools 3 and 7, weight 4 x 4
  AddType(*rules, TUnitKind::Leader, 5, 13);         // 5: pools 4, 6 and 7, weight 1 x 2
  AddType(*rules, TUnitKind::Garrison, 1, 0);        // 6: pool 8
  AddType(*rules, TUnitKind::Recruit, 1, 4, false);  // 7: not used
  // Lies behind the seven counted types and so outside the span handed over below.
  rules->UnitTypeTable[8].Nature = uint8_t(TUnitKind::Undead);
  TMainAIOptions o;
  // The span starts at entry 1, so its first element is type 1; the builder has to add the one to
  // get type numbers.
  UnitTypePools_Build(o, std::span<const TUnit>(&rules->UnitTypeTable[1], size_t(rules->UnitCount)));
  const auto& pools = o.UnitTypePools;
  // The leading 2 is the count, followed by types 1 and 2.
  EXPECT_EQ(pools[0].Plain, (std::vector<int32_t>{2, 1, 2}));
  EXPECT_EQ(CountOf(pools[0].Weighted, 1), 16);
  EXPECT_EQ(CountOf(pools[0].Weighted, 2), 2);
  // 16 entries for type 1 and 2 for type 2. The weight is a level factor times an attack class
  // factor, where class 4 gives 4, class 13 gives 2 and class 16 gives 1.
  EXPECT_EQ(pools[0].Weighted[0], 18);
  EXPECT_EQ(CountOf(pools[1].Weighted, 2), 8);
  EXPECT_EQ(pools[2].Weighted, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(CountOf(pools[3].Weighted, 4), 16);
  EXPECT_EQ(pools[4].Weighted, (std::vector<int32_t>{2, 5, 5}));
  // An empty pool still has its count element, 0, so reading element 0 works for every pool here.
  EXPECT_EQ(pools[5].Plain, (std::vector<int32_t>{0}));
  EXPECT_EQ(pools[6].Weighted, (std::vector<int32_t>{2, 5, 5}));
  EXPECT_EQ(pools[7].Plain, (std::vector<int32_t>{2, 4, 5}));
  EXPECT_EQ(pools[8].Weighted, (std::vector<int32_t>{1, 6}));
}

struct TConfigFolder {
  TTestFolder folder{"MainAIOptions"};
  TGameData data;
  TConfigFolder() {
    // The folders must exist before Write is called, since opening an output stream creates a file
    // but no directories.
    std::filesystem::create_directories(folder.Path() / "Config" / "Eng");
    GameData_Init(data, folder.Path().string() + "/");
    Language_Switch(data, langEng);
  }
  // The path is relative to the program folder. Binary mode keeps the line ends exactly as given.
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(folder.Path() / relative, std::ios::binary) << text;
  }
};

TEST(MainAIOptionsTest, WithoutTheNamesFilePersonalizationIsOff) {
  TConfigFolder config;
  config.Write("Config/Options_AI.ini",
               "[Personalization]\nUseUnitPersonalization = Y\nFeatures00 = Brv, 1\n");
  auto rules = std::make_unique<TRulesTables>();
  AddType(*rules, TUnitKind::Recruit, 1, 4);
  int recalcs = 0;
  TMainAIOptions o;
  Load_MainAIOptions(o, config.data, *rules, [&](TUnit& unit) {
    ++recalcs;
    // Class 13 halves the weight that class 4 would give: 4 x 2 = 8 entries instead of 16. This
    // proves that the callback runs before the pools are built.
    unit.AttackClass = 13;  // the pools see the recomputed type
  });
  // The rules ask for personalisation, yet it is switched off, as there are no names to draw from.
  EXPECT_FALSE(o.PersonalizationRules.UseUnitPersonalization);
  EXPECT_EQ(recalcs, 1);
  EXPECT_EQ(o.UnitTypePools[0].Weighted[0], 8);
}

TEST(MainAIOptionsTest, NamesFileGivesNamesAndEpithets) {
  TConfigFolder config;
  config.Write(
      "Config/Options_AI.ini",
      "[Personalization]\nUseUnitPersonalization = Y\nFeatures00 = Brv, 1, AT, 1\nFeatures01 = Old, 1\n");
  config.Write("Config/Eng/Thornvale_Names.Eng",
               "[NobleNames]\nMan = Aldric, Berend\nWoman = Cwen\n[PlebNames]\nMan = Dunn\n"
               "[Features]\nBrv = the Brave, the Brave, the Bold, the Bold, , x\n"
               "Old = the Old, the Old, , , the Grey, the Grey\n");
  auto rules = std::make_unique<TRulesTables>();
  TMainAIOptions o;
  Load_MainAIOptions(o, config.data, *rules, {});
  EXPECT_TRUE(o.PersonalizationRules.UseUnitPersonalization);
  // Lists 0 and 1 hold the noble men and women and list 6 the pleb men; a group missing from the
  // names file leaves its lists empty.
  EXPECT_EQ(o.PersonalNames.Lists[0], (std::vector<std::string>{"Aldric", "Berend"}));
  EXPECT_EQ(o.PersonalNames.Lists[1], (std::vector<std::string>{"Cwen"}));
  EXPECT_EQ(o.PersonalNames.Lists[6], (std::vector<std::string>{"Dunn"}));
  EXPECT_TRUE(o.PersonalNames.Lists[2].empty());
  ASSERT_EQ(o.PersonalFeatures.size(), 2u);
  // Epithets come in pairs, male then female, so six fields are three pairs. The third has no male
  // form and ends the reading, which leaves two.
  EXPECT_EQ(o.PersonalFeatures[0].EpithetCount, 2);
  EXPECT_EQ(o.PersonalFeatures[0].FemaleEpithets[1], "the Bold");
  EXPECT_EQ(o.PersonalFeatures[1].EpithetCount, 1);  // pair 1 has no male epithet: the reading stops
  EXPECT_EQ(o.PersonalFeatures[1].MaleEpithets[0], "the Old");
}

TEST(MainAIOptionsTest, WithoutTheRulesFileEverythingStaysZero) {
  TConfigFolder config;
  auto rules = std::make_unique<TRulesTables>();
  TMainAIOptions o;
  // A value left from earlier use must not survive: loading starts from fresh options even when
  // there is no rules file, and a missing file is not reported as an error.
  o.WaitMinArmyDist = 5;
  Engine_ClearErrorText();
  Load_MainAIOptions(o, config.data, *rules, {});
  EXPECT_EQ(o, TMainAIOptions{});
  EXPECT_FALSE(Engine_HasErrors());
}

}  // namespace

namespace {

// Works on the data shipped with the source. Apart from the feature count it checks relations and
// signs, not exact values, so the numbers can be rebalanced without touching the test.
TEST(MainAIOptionsTest, TheGamesOwnRulesFileReadsWholeAndClean) {
  Engine_ClearErrorText();
  TScript script(std::string(TV_SOURCE_DIR) + "/data/Config/Options_AI.ini", true);
  TMainAIOptions o;
  MainAIOptions_ReadRules(script, o);
  EXPECT_FALSE(Engine_HasErrors()) << Engine_ErrorText();
  for (int32_t c = 0; c < 5; ++c) {
    const TMainAIRules& r = o.MainAIRules[size_t(c)];
    EXPECT_GT(r.AtackArmyPriorityNormal, 0) << c;
    EXPECT_LT(r.MinHealingTarget, r.MaxHealingTarget) << c;
    EXPECT_LT(r.MinRecruitTarget, r.MaxRecruitTarget) << c;
    EXPECT_GT(r.PurchaseSpan, 0) << c;
    EXPECT_GT(r.TimeWaitInField, 0) << c;
  }
  // Bolder attitudes attack more readily.
  EXPECT_LT(o.MainAIRules[0].AtackArmyPriorityNormal, o.MainAIRules[4].AtackArmyPriorityNormal);
  for (int32_t level = 1; level <= 4; ++level) {
    EXPECT_GT(o.DifficultyRules[size_t(level)].HeroIncome, 0);
    EXPECT_GE(o.DifficultyRules[size_t(level)].SellIncorrectItem, 1);
  }
  // Level 1 is the easiest: the hero earns more there than on level 4, and enemies gain experience
  // more slowly.
  EXPECT_GT(o.DifficultyRules[1].HeroIncome, o.DifficultyRules[4].HeroIncome);
  EXPECT_LT(o.DifficultyRules[1].EnemyExperienceGrowth, o.DifficultyRules[4].EnemyExperienceGrowth);
  for (size_t model = 0; model < o.ArmyBehaviorRules.size(); ++model) {
    // A behaviour with no building kinds would come from a missing line or from names that the
    // reader does not know.
    EXPECT_NE(o.ArmyBehaviorRules[model].BuildingKinds, 0u) << model;
    EXPECT_GT(o.ArmyBehaviorRules[model].StayMinutes, 0) << model;
  }
  EXPECT_GT(o.RecruitMaintenance, 0);
  EXPECT_GT(o.DetectionRange, 0);
  EXPECT_GT(o.CastleGoldReservePercent, 0);
  EXPECT_TRUE(o.PersonalizationRules.UseUnitPersonalization);
  // Adding or removing a feature in the data means changing this number. A gap in the numbering
  // also shows up here, because reading stops at it.
  EXPECT_EQ(o.PersonalFeatures.size(), 10u);
  for (const auto& list : o.FeatureLists) EXPECT_FALSE(list.empty());
  EXPECT_GT(o.PocketMoneyRules[size_t(TUnitKind::Leader)].Factor, 0);
}

}  // namespace

namespace {

// The game's data folder as the program folder: the rules file with the names file of both
// languages, every feature finding its epithets.
TEST(MainAIOptionsTest, TheGamesFeaturesHaveEpithetsInEveryLanguage) {
  // The rules are the same for both languages but the names file differs, so a feature code
  // missing from just one of them is caught, with the language number in the message.
  for (uint8_t language : {uint8_t(langEng), uint8_t(langRus)}) {
    TGameData data;
    GameData_Init(data, std::string(TV_SOURCE_DIR) + "/data/");
    Language_Switch(data, language);
    auto rules = std::make_unique<TRulesTables>();
    TMainAIOptions o;
    Load_MainAIOptions(o, data, *rules, {});
    EXPECT_TRUE(o.PersonalizationRules.UseUnitPersonalization) << int(language);
    // Every group needs at least one name, for men and women alike, in both languages.
    for (const auto& list : o.PersonalNames.Lists) EXPECT_FALSE(list.empty()) << int(language);
    for (const TPersonalFeature& feature : o.PersonalFeatures) {
      EXPECT_GE(feature.EpithetCount, 1) << feature.Code << " in " << int(language);
      EXPECT_FALSE(feature.MaleEpithets[0].empty()) << feature.Code;
    }
  }
}

}  // namespace

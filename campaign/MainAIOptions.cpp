/*
 * Fills the options that steer computer armies, difficulty, healing and hiring costs and unit
 * personalization from the rules script and the names file, then sorts the unit types into
 * weighted pools. The load runs in a fixed order: rules, names, recalculation of the types, pools.
 * Names come after the rules because the epithets are looked up by the feature codes read there,
 * and the pools come last because they read the recalculated types. Values that later code divides
 * by or uses as bounds pass through one range guard, which corrects and reports them.
 */
#include "campaign/MainAIOptions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Script.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

namespace {

constexpr std::string_view Routine = "Load_MainAIOptions";
constexpr std::array<std::string_view, 8> StatCodes = {"HP", "IN", "AT", "SH", "MP", "DF", "DS", "WP"};

// Callers scale in 64 bits and narrow here: a file value of 300000000 times 10 becomes 2147483647
// instead of wrapping to a negative number.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Keeps a value from the file inside [low, high]; a value outside is reported once per key.
class TRangeGuard {
 public:
  explicit TRangeGuard(std::string fileName) : fileName_(std::move(fileName)) {}
  int32_t Clamp(std::string_view key, int32_t value, int32_t low, int32_t high) {
    if (value >= low && value <= high) return value;
    // The key holds no column number, so bad values in two columns of one key are both corrected
    // but give a single message.
    if (std::find(reported_.begin(), reported_.end(), key) == reported_.end()) {
      reported_.emplace_back(key);
      Engine_AppendError(Routine, fileName_ + ": " + std::string(key), "VALUE OUT OF RANGE");
    }
    return std::clamp(value, low, high);
  }

 private:
  std::string fileName_;
  std::vector<std::string> reported_;
};

void ReadMainAI(TScript& script, TMainAIOptions& options, TRangeGuard& guard) {
  if (!script.SelectSection("MainAI")) return;
  // Values in the script count from 1, hence c + 1, and a missing one reads as 0. The result is 64
  // bits wide so that the scaling by 10 cannot overflow before Saturate.
  auto item = [&](std::string_view key, int32_t c) { return int64_t(script.ReadInteger(key, c + 1, 0)); };
  for (int32_t c = 0; c < 5; ++c) {
    TMainAIRules& r = options.MainAIRules[size_t(c)];
    r.AtackArmyPriorityNormal = Saturate(item("AtackArmyPriorityNormal", c) * 10);
    r.AtackArmyPrioritySuicidal = Saturate(item("AtackArmyPrioritySuicidal", c) * 10);
    r.AtackBuildingPriorityNormal = Saturate(item("AtackBuildingPriorityNormal", c) * 10);
    r.AtackBuildingPrioritySuicidal = Saturate(item("AtackBuildingPrioritySuicidal", c) * 10);
    // Stored inverted: 30 in the file becomes (100 - 30) * 10 = 700, 100 becomes 0, and anything
    // above 100 turns negative.
    r.RandomTargetPriority = Saturate((100 - item("RandomTargetPriority", c)) * 10);
    r.BypassPossession = Saturate(item("BypassPossession", c) * 10);
    r.MaxTalkingTarget = Saturate(item("MaxTalkingTarget", c) * 10);
    r.MinHealingTarget = Saturate(item("MinHealingTarget", c) * 10);
    r.MaxHealingTarget = Saturate(item("MaxHealingTarget", c) * 10);
    r.MinRecruitTarget = Saturate(item("MinRecruitTarget", c) * 10);
    r.MaxRecruitTarget = Saturate(item("MaxRecruitTarget", c) * 10);
    r.MinGarrisonTarget = Saturate(item("MinGarrisonTarget", c) * 10);
    r.MaxGarrisonTarget = Saturate(item("MaxGarrisonTarget", c) * 10);
    r.MinPurchaseTarget = Saturate(item("MinPurchaseTarget", c) * 10);
    r.MaxPurchaseTarget = Saturate(item("MaxPurchaseTarget", c) * 10);
    // Taken from the scaled values: 20 and 80 in the file give 200 and 800 and a span of 600. A
    // maximum below the minimum gives a negative span.
    r.PurchaseSpan = Saturate(int64_t(r.MaxPurchaseTarget) - r.MinPurchaseTarget);
    // The gold targets divide the army's gold when it is above them: never below 1.
    r.GoldPurchaseTarget = guard.Clamp("GoldPurchaseTarget", Saturate(item("GoldPurchaseTarget", c)), 1,
                                       std::numeric_limits<int32_t>::max());
    r.MinSellingTarget = Saturate(item("MinSellingTarget", c) * 10);
    r.MaxSellingTarget = Saturate(item("MaxSellingTarget", c) * 10);
    r.SellingSpan = Saturate(int64_t(r.MaxSellingTarget) - r.MinSellingTarget);
    r.GoldSellingTarget = guard.Clamp("GoldSellingTarget", Saturate(item("GoldSellingTarget", c)), 1,
                                      std::numeric_limits<int32_t>::max());
    // The village targets and the waiting times below are kept as written, without the factor of
    // 10 used above.
    r.MinVillageTarget = Saturate(item("MinVillageTarget", c));
    r.MaxVillageTarget = Saturate(item("MaxVillageTarget", c));
    r.GoldVillageTarget = guard.Clamp("GoldVillageTarget", Saturate(item("GoldVillageTarget", c)), 1,
                                      std::numeric_limits<int32_t>::max());
    r.TimeWaitInBuilding = Saturate(item("TimeWaitInBuilding", c));
    r.TimeWaitInField = Saturate(item("TimeWaitInField", c));
  }
  options.WaitMinArmyDist = script.ReadInteger("WaitMinArmyDist", 1, 0);
  for (int32_t i = 0; i < 3; ++i) {
    options.BattleTrophies[size_t(i)] =
        guard.Clamp("BattleTrophies", script.ReadInteger("BattleTrophies", i + 1, 0), 0, MaxItems);
    options.BattleTrophiesMultiplier[size_t(i)] = script.ReadInteger("BattleTrophiesMultiplier", i + 1, 0);
  }
  // A missing entry reads as 0, which lies inside the range and is therefore accepted without a
  // report.
  for (int32_t i = 0; i < 7; ++i)
    options.SummonGhostTypes[size_t(i)] =
        guard.Clamp("SummonGhostIndex", script.ReadInteger("SummonGhostIndex", i + 1, 0), 0, MaxUnitTypes);
  options.MisticBattleShield =
      guard.Clamp("MisticBattleShield", script.ReadInteger("MisticBattleShield", 1, 0), 0, MaxSpells);
}

void ReadDifficulty(TScript& script, TMainAIOptions& options, TRangeGuard& guard) {
  if (!script.SelectSection("Difficulty")) return;
  // The level is both the column in the file and the index in the table, so entry 0 keeps its
  // defaults.
  for (int32_t level = 1; level <= 4; ++level) {
    TDifficultyRules& d = options.DifficultyRules[size_t(level)];
    d.EnemyExperienceGrowth = script.ReadInteger("EnemyExperienceGrowth", level, 0);
    d.EnemyExperienceFromHero = script.ReadInteger("EnemyExperienceFromHero", level, 0);
    d.HeroExperiencePercent = script.ReadInteger("HeroExperiencePercent", level, 0);
    d.HeroExperienceAddition = script.ReadInteger("HeroExperienceAddition", level, 0);
    d.HeroIncome = script.ReadInteger("HeroIncome", level, 0);
    d.EnemyIncome = script.ReadInteger("EnemyIncome", level, 0);
    d.HeroSupport = script.ReadInteger("HeroSupport", level, 0);
    d.EnemySupport = script.ReadInteger("EnemySupport", level, 0);
    d.TestStrikeMode = script.ReadBool("TestStrikeMode", level);
    d.BattleKillTarget = script.ReadBool("BattleKillTarget", level);
    d.BattleCureTarget = script.ReadBool("BattleCureTarget", level);
    d.BattleAction = script.ReadBool("BattleAction", level);
    // Divides the sale price of goods the building does not trade: never below 1.
    d.SellIncorrectItem = guard.Clamp("SellIncorrectItem", script.ReadInteger("SellIncorrectItem", level, 0),
                                      1, std::numeric_limits<int32_t>::max());
    d.GoldCorrection = script.ReadInteger("GoldCorrection", level, 0);
  }
}

int32_t HoursToMinutes(float hours) {
  // Under the default rounding mode a half goes to the even minute: 1.5 hours give 90, 0.125 hours
  // are 7.5 and give 8, 0.375 hours are 22.5 and give 22.
  return Saturate(static_cast<int64_t>(std::nearbyint(static_cast<double>(hours) * 60.0)));
}

// One line per behaviour, holding two switches, three times in hours and up to seven building kind
// names. The position in ArmyBehaviourNames is the index of the rule, so the order of that list
// matters.
void ReadArmyBehavior(TScript& script, TMainAIOptions& options) {
  if (!script.SelectSection("ArmyBehavior")) return;
  for (size_t model = 0; model < ArmyBehaviourNames.size(); ++model) {
    const std::string_view key = ArmyBehaviourNames[model];
    TArmyBehaviorRule& rule = options.ArmyBehaviorRules[model];
    rule.MarketKind0 = script.ReadBool(key, 1);
    rule.MarketOther = script.ReadBool(key, 2);
    rule.PreferredMinute = HoursToMinutes(script.ReadFloat(key, 3, 0.0f));
    rule.WindowMinutes = HoursToMinutes(script.ReadFloat(key, 4, 0.0f));
    rule.StayMinutes = HoursToMinutes(script.ReadFloat(key, 5, 0.0f));
    rule.BuildingKinds = 0;
    // An empty column is skipped and does not end the list. The kinds become bits by their
    // position in BuildingKindNames, so positions 0 and 2 give 1 + 4 = 5. The comparison is exact,
    // and a name that matches nothing is dropped without a report.
    for (int32_t i = 6; i <= 12; ++i) {
      const std::string kind = script.ReadString(key, i);
      if (kind.empty()) continue;
      for (size_t k = 0; k < BuildingKindNames.size(); ++k)
        if (BuildingKindNames[k] == kind) rule.BuildingKinds |= 1u << k;
    }
  }
}

// The three sections are independent: a missing one leaves its fields at their defaults and the
// others are still read.
void ReadSingles(TScript& script, TMainAIOptions& o) {
  if (script.SelectSection("UnitHeal")) {
    o.MinHealingCost = script.ReadInteger("MinHealingCost", 1, 0);
    o.HealingCostPercent = script.ReadInteger("HealingCostPercent", 1, 0);
    o.HeavyWoundsPercent = script.ReadInteger("HeavyWoundsPercent", 1, 0);
    o.UnitLevelPercent = script.ReadInteger("UnitLevelPercent", 1, 0);
    o.PeasantHealing = script.ReadInteger("PeasantHealing", 1, 0);
    o.RecruitHealing = script.ReadInteger("RecruitHealing", 1, 0);
    o.NobleHealing = script.ReadInteger("NobleHealing", 1, 0);
  }
  if (script.SelectSection("UnitCost")) {
    o.RecruitHiring = script.ReadInteger("RecruitHiring", 1, 0);
    o.RecruitMaintenance = script.ReadInteger("RecruitMaintenance", 1, 0);
    o.MercenaryHiring = script.ReadInteger("MercenaryHiring", 1, 0);
    o.MercenaryMaintenance = script.ReadInteger("MercenaryMaintenance", 1, 0);
    o.LeaderHiring = script.ReadInteger("LeaderHiring", 1, 0);
    o.LeaderMaintenance = script.ReadInteger("LeaderMaintenance", 1, 0);
  }
  if (script.SelectSection("HeroBehavior")) {
    o.DetectionRange = script.ReadInteger("DetectionRange", 1, 0);
    o.ArmyVisibility = script.ReadInteger("ArmyVisibility", 1, 0);
  }
}

void ReadPersonalization(TScript& script, TMainAIOptions& options, TRangeGuard& guard) {
  options.FeatureLists = {};
  if (!script.SelectSection("Personalization")) return;
  TPersonalizationRules& p = options.PersonalizationRules;
  p.UseUnitPersonalization = script.ReadBool("UseUnitPersonalization", 1);
  p.SmallRandomCount = guard.Clamp("SmallRandomCount", script.ReadInteger("SmallRandomCount", 1, 0), 0,
                                   MainAI_MaxSmallRandomCount);
  for (int32_t s = 0; s < 8; ++s) {
    // The bound handed to the random draw: never below 1.
    const int32_t delta =
        guard.Clamp("SmallRandomMaxDelta", script.ReadInteger("SmallRandomMaxDelta", s + 1, 0), 0, 32766);
    // The file gives the largest delta and the table holds one more: 0 is stored as 1, 32766 as
    // 32767.
    p.SmallRandomMaxDelta[size_t(s)] = delta + 1;
  }
  p.FeaturesPercent = script.ReadInteger("FeaturesPercent", 1, 0);

  // Features are numbered from 0 without gaps; the first missing key ends the list, and any later
  // ones are not read.
  for (int32_t n = 0;; ++n) {
    const std::string key = "Features" + Int64ToStrZero(2, n);
    if (!script.KeyExists(key)) break;
    if (n >= MainAI_MaxFeatures) {
      // Called for its report alone, since n is past the limit here; the returned value is not
      // needed.
      guard.Clamp("Features", n, 0, MainAI_MaxFeatures - 1);
      break;
    }
    TPersonalFeature feature;
    // The shortened code is also the key under which MainAIOptions_ReadNames looks up the
    // epithets, so the names file must use the shortened form.
    feature.Code = script.ReadString(key, 1).substr(0, PersonalFeature_MaxCodeLength);
    feature.Weight = guard.Clamp("Features", script.ReadInteger(key, 2, 0), 0, MainAI_MaxFeatureWeight);
    int32_t featureClass = -1;  // the last of AT, SH, MP decides
    // Codes and deltas alternate from value 3 on: 3 and 4 are the first pair, 5 and 6 the second.
    // An empty code ends the list, and an unknown one changes nothing.
    for (int32_t k = 0;; ++k) {
      const std::string code = UpperStr(script.ReadString(key, 2 * k + 3));
      if (code.empty()) break;
      const int32_t delta = script.ReadInteger(key, 2 * k + 4, 0);
      for (size_t s = 0; s < StatCodes.size(); ++s)
        if (code == StatCodes[s]) feature.StatDeltas[s] = static_cast<int16_t>(delta);
      if (code == "AT") featureClass = fcMelee;
      if (code == "SH") featureClass = fcRanged;
      if (code == "MP") featureClass = fcMagic;
    }
    // The feature's number is entered Weight times, so an even pick from the list finds a feature
    // of weight 3 three times as often as one of weight 1. Without AT, SH or MP it goes into all
    // three lists; with weight 0 into none.
    for (int32_t c = fcMelee; c <= fcMagic; ++c) {
      if (featureClass >= 0 && featureClass != c) continue;
      options.FeatureLists[size_t(c)].insert(options.FeatureLists[size_t(c)].end(), size_t(feature.Weight),
                                             n);
    }
    // The lists hold n as an index into this vector, so every feature must be stored, even one of
    // weight 0. It also relies on the vector being empty at the start, which the fresh options in
    // MainAIOptions_ReadRules provide.
    options.PersonalFeatures.push_back(std::move(feature));
  }
}

void ReadPocketMoney(TScript& script, TMainAIOptions& options) {
  options.PocketMoneyRules = {};
  if (!script.SelectSection("PoketMoney")) return;
  for (size_t kind = 0; kind < UnitKindNames.size(); ++kind) {
    const std::string_view key = UnitKindNames[kind];
    if (!script.KeyExists(key)) continue;
    TPocketMoneyRule& rule = options.PocketMoneyRules[kind];
    // Kept as a whole number of ten-thousandths: 0.25 becomes 2500. Rounding absorbs the small
    // error of fractions a float cannot hold exactly.
    rule.Factor =
        static_cast<int64_t>(std::nearbyint(static_cast<double>(script.ReadFloat(key, 1, 0.0f)) * 10000.0));
    rule.Minimum = script.ReadInteger(key, 2, 0);
    rule.Maximum = script.ReadInteger(key, 3, 0);
  }
}

void ReadEconomic(TScript& script, TMainAIOptions& o) {
  if (!script.SelectSection("Economic")) return;
  o.CastleGoldReservePercent = script.ReadInteger("CastleGoldReservePercent", 1, 0);
  o.VillageGoldReservePercent = script.ReadInteger("VillageGoldReservePercent", 1, 0);
  o.OtherBuildingGoldReservePercent = script.ReadInteger("OtherBuildingGoldReservePercent", 1, 0);
}

// The cut comes after the conversion, so the length limits the narrow string that is stored, not
// the wide source.
std::string NarrowCut(const std::u16string& text, size_t length) {
  std::string narrow = Wide_ToNarrow(text);
  if (narrow.size() > length) narrow.resize(length);
  return narrow;
}

}  // namespace

// Reads into a new object so that nothing from an earlier load survives a key or section that is
// now absent. Names and pools do not come from this script and are carried over. The guard lives
// for one call, so a later load reports its bad values again.
void MainAIOptions_ReadRules(TScript& script, TMainAIOptions& options) {
  TMainAIOptions fresh;
  fresh.PersonalNames = std::move(options.PersonalNames);
  fresh.UnitTypePools = std::move(options.UnitTypePools);
  TRangeGuard guard(script.FileName().empty() ? std::string("Options_AI.ini") : script.FileName());
  ReadMainAI(script, fresh, guard);
  ReadDifficulty(script, fresh, guard);
  ReadArmyBehavior(script, fresh);
  ReadSingles(script, fresh);
  ReadPersonalization(script, fresh, guard);
  ReadPocketMoney(script, fresh);
  ReadEconomic(script, fresh);
  options = std::move(fresh);
}

void MainAIOptions_ReadNames(TIniFile& names, TMainAIOptions& options) {
  static constexpr std::array<std::string_view, 4> Sections = {"NobleNames", "PriestNames", "MerchantNames",
                                                               "PlebNames"};
  static constexpr std::array<std::string_view, 2> Keys = {"Man", "Woman"};
  for (size_t s = 0; s < Sections.size(); ++s) {
    for (size_t k = 0; k < Keys.size(); ++k) {
      // Two lists per section, men first: the women of PriestNames land in 1 * 2 + 1 = 3.
      // Reordering either array above would shift the lists. Clearing comes before the section
      // test, so a missing section leaves its lists empty.
      std::vector<std::string>& list = options.PersonalNames.Lists[s * 2 + k];
      list.clear();
      if (!names.SelectSection(Sections[s])) continue;
      const int32_t count = names.ValueCount(Keys[k]);
      for (int32_t i = 1; i <= count; ++i) list.push_back(Wide_ToNarrow(names.ReadWideString(Keys[k], i)));
    }
  }
  if (!names.SelectSection("Features")) return;
  for (TPersonalFeature& feature : options.PersonalFeatures) {
    feature.EpithetCount = 0;
    feature.MaleEpithets = {};
    feature.FemaleEpithets = {};
    // Male forms stand at values 1, 3 and 5, their female partners at 2, 4 and 6. The first pair
    // is counted even when it is empty, so EpithetCount is at least 1 here; a later pair without a
    // male form ends the list.
    for (int32_t pair = 0; pair < 3; ++pair) {
      const std::u16string male = names.ReadWideString(feature.Code, 2 * pair + 1);
      if (pair > 0 && male.empty()) break;
      feature.MaleEpithets[size_t(pair)] = NarrowCut(male, PersonalFeature_MaxEpithetLength);
      feature.FemaleEpithets[size_t(pair)] =
          NarrowCut(names.ReadWideString(feature.Code, 2 * pair + 2), PersonalFeature_MaxEpithetLength);
      feature.EpithetCount = pair + 1;
    }
  }
}

// Element 0 of both lists is the count of the entries after it, so a new pool must already hold
// that element. The weighted list repeats the type: weight 4 gives 16 copies for attack class 4, 8
// for class 13 and 4 for the rest.
void Pool_AddUnitType(TMainAIOptions& options, const TUnit& type, int32_t typeIndex, int32_t pool,
                      int32_t weight, bool flag, bool& marker) {
  if (pool < 0 || pool >= UnitTypePoolCount) return;
  TUnitTypePool& target = options.UnitTypePools[size_t(pool)];
  target.Plain.push_back(typeIndex);
  ++target.Plain[0];
  int32_t times = weight;
  if (type.AttackClass == 4) times = weight * 4;
  if (type.AttackClass == 13) times = weight * 2;
  for (int32_t i = 0; i < times; ++i) target.Weighted.push_back(typeIndex);
  // The count follows the loop above, which adds nothing when times is negative.
  target.Weighted[0] += std::max(times, 0);
  // The marker is set here and never cleared, so it survives further calls for the same type.
  if (flag) marker = true;
}

// Rebuilds all pools from scratch. Lower levels weigh more within a pool, and a type can be in
// several: a Recruit of level 2 enters pool 0 with weight (2 - 2) * 3 + 1 = 1 and pool 1 with (3 -
// 2) * 3 + 1 = 4.
void UnitTypePools_Build(TMainAIOptions& options, std::span<const TUnit> types) {
  for (TUnitTypePool& pool : options.UnitTypePools) pool = TUnitTypePool{};
  constexpr uint8_t People = uint8_t(TUnitKind::People), Recruit = uint8_t(TUnitKind::Recruit),
                    Rogue = uint8_t(TUnitKind::Rogue), Leader = uint8_t(TUnitKind::Leader),
                    Garrison = uint8_t(TUnitKind::Garrison);
  for (size_t i = 0; i < types.size(); ++i) {
    const TUnit& type = types[i];
    // The span starts at type 1, so position 0 stands for type index 1.
    const int32_t index = static_cast<int32_t>(i) + 1;
    if (type.Nature != People || !type.Used) continue;
    const int32_t level = type.Level;
    const uint8_t kind = type.Kind;
    bool marker = false;
    if (kind == Recruit && (level == 1 || level == 2))
      Pool_AddUnitType(options, type, index, 0, (2 - level) * 3 + 1, false, marker);
    if (kind == Recruit && (level == 2 || level == 3))
      Pool_AddUnitType(options, type, index, 1, (3 - level) * 3 + 1, false, marker);
    if (kind == Rogue && level >= 1 && level <= 3)
      Pool_AddUnitType(options, type, index, 2, (3 - level) * 3 + 1, false, marker);
    const bool elite = level == 4 || level == 5;
    if (kind != People && elite && type.AttackClass == 4)
      Pool_AddUnitType(options, type, index, 3, (5 - level) * 3 + 1, true, marker);
    if (kind != People && elite && type.AttackClass == 13)
      Pool_AddUnitType(options, type, index, 4, (5 - level) * 3 + 1, true, marker);
    if (kind != People && elite && type.AttackClass == 16)
      Pool_AddUnitType(options, type, index, 5, (5 - level) * 3 + 1, true, marker);
    if (kind == Leader && elite) Pool_AddUnitType(options, type, index, 6, (5 - level) * 3 + 1, true, marker);
    // Collects what entered pools 3 to 6, once per type: a Leader of level 4 and attack class 4 is
    // in pools 3 and 6 but only once here. The marker implies level 4 or 5, so the weight is 4 or
    // 1.
    if (marker) Pool_AddUnitType(options, type, index, 7, (5 - level) * 3 + 1, false, marker);
    if (kind == Garrison) Pool_AddUnitType(options, type, index, 8, 1, false, marker);
  }
}

void Load_MainAIOptions(TMainAIOptions& options, const TGameData& data, TRulesTables& rules,
                        const TUnitRecalcHook& recalc) {
  const std::string rulesPath = Config_GetPath(data, "Options_AI.ini", CONFIG_FIND);
  if (rulesPath.empty()) {
    // Silent: every rule stays zero and nobody is personalized.
    options = TMainAIOptions{};
  } else {
    TScript script(rulesPath, true);
    MainAIOptions_ReadRules(script, options);
  }

  const std::string namesPath =
      Config_GetLangPath(data, "Thornvale_Names.Ini", data.TextLanguage, CONFIG_FALLBACK);
  // Old names are dropped before anything is decided, so none remain when personalization is off.
  // A names file that is missing or fails to load switches personalization off.
  options.PersonalNames = TPersonalNames{};
  if (namesPath.empty()) options.PersonalizationRules.UseUnitPersonalization = false;
  if (options.PersonalizationRules.UseUnitPersonalization) {
    TIniFile names;
    if (names.Load(namesPath))
      MainAIOptions_ReadNames(names, options);
    else
      options.PersonalizationRules.UseUnitPersonalization = false;
  }

  const int32_t count = std::clamp(rules.UnitCount, 0, MaxUnitTypes);
  // Entry 0 of the table is no type and is left out; without any types the span is empty and the
  // pools come out empty.
  const std::span<TUnit> types(count > 0 ? &rules.UnitTypeTable[1] : nullptr, size_t(count));
  // Must run before the pools are built, as they go by the level, kind and attack class of types
  // the hook is free to change. An empty hook leaves the types as they are.
  if (recalc)
    for (TUnit& type : types) recalc(type);
  UnitTypePools_Build(options, types);
}

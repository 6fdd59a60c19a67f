#pragma once
// The strategic rules of "Options_AI.ini" and the personal names of "Thornvale_Names.Ini", read
// once at start-up into tables that live for the whole run: the AI priorities per army attitude,
// the difficulty levels, the behaviour models, healing, hiring and upkeep, the treasury reserves,
// unit personalization, pocket money, and the nine pools random recruits are drawn from.
// A missing rules file leaves every table zero; a missing names file turns personalization off.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "gamedata/Global/MapRecords.h"
#include "gamedata/Global/UnitRecord.h"

class TScript;
class TIniFile;
struct TGameData;
struct TRulesTables;

// One column per army attitude 0..4. Priorities and targets are kept x 10.
struct TMainAIRules {
  int32_t AtackArmyPriorityNormal = 0;
  int32_t AtackArmyPrioritySuicidal = 0;
  int32_t AtackBuildingPriorityNormal = 0;
  int32_t AtackBuildingPrioritySuicidal = 0;
  int32_t RandomTargetPriority = 0;  // (100 - value) x 10
  int32_t BypassPossession = 0;
  int32_t MaxTalkingTarget = 0;
  int32_t MinHealingTarget = 0;
  int32_t MaxHealingTarget = 0;
  int32_t MinRecruitTarget = 0;
  int32_t MaxRecruitTarget = 0;
  int32_t MinGarrisonTarget = 0;
  int32_t MaxGarrisonTarget = 0;
  int32_t MinPurchaseTarget = 0;
  int32_t MaxPurchaseTarget = 0;
  int32_t PurchaseSpan = 0;  // MaxPurchaseTarget - MinPurchaseTarget
  int32_t GoldPurchaseTarget = 0;
  int32_t MinSellingTarget = 0;
  int32_t MaxSellingTarget = 0;
  int32_t SellingSpan = 0;  // MaxSellingTarget - MinSellingTarget
  int32_t GoldSellingTarget = 0;
  int32_t MinVillageTarget = 0;
  int32_t MaxVillageTarget = 0;
  int32_t GoldVillageTarget = 0;
  int32_t TimeWaitInBuilding = 0;
  int32_t TimeWaitInField = 0;

  bool operator==(const TMainAIRules&) const = default;
};

struct TDifficultyRules {
  int32_t HeroIncome = 0;
  int32_t EnemyIncome = 0;
  int32_t HeroSupport = 0;
  int32_t EnemySupport = 0;
  int32_t EnemyExperienceGrowth = 0;
  int32_t EnemyExperienceFromHero = 0;
  int32_t HeroExperiencePercent = 0;
  int32_t HeroExperienceAddition = 0;
  int32_t SellIncorrectItem = 0;
  int32_t GoldCorrection = 0;
  bool TestStrikeMode = false;
  bool BattleKillTarget = false;
  bool BattleCureTarget = false;
  bool BattleAction = false;

  bool operator==(const TDifficultyRules&) const = default;
};

struct TArmyBehaviorRule {
  int32_t PreferredMinute = 0;  // the hour of the day at which the army seeks a building, in minutes
  int32_t WindowMinutes = 0;    // how far from that hour the wish holds
  int32_t StayMinutes = 0;
  uint32_t BuildingKinds = 0;  // bit k: BuildingKindNames[k]
  bool MarketKind0 = false;    // visits markets of market kind 0
  bool MarketOther = false;    // visits markets of any other market kind

  bool operator==(const TArmyBehaviorRule&) const = default;
};

struct TPersonalizationRules {
  bool UseUnitPersonalization = false;
  int32_t SmallRandomCount = 0;
  std::array<int32_t, 8> SmallRandomMaxDelta{};  // value + 1 per stat HP .. WP
  int32_t FeaturesPercent = 0;

  bool operator==(const TPersonalizationRules&) const = default;
};

constexpr int32_t PersonalFeature_MaxEpithetLength = 50;
constexpr int32_t PersonalFeature_MaxCodeLength = 3;

struct TPersonalFeature {
  std::string Code;
  std::array<std::string, 3> MaleEpithets;
  std::array<std::string, 3> FemaleEpithets;
  int32_t Weight = 0;
  int32_t EpithetCount = 0;             // pairs read from the names file, 0..3
  std::array<int16_t, 8> StatDeltas{};  // HP, IN, AT, SH, MP, DF, DS, WP

  bool operator==(const TPersonalFeature&) const = default;
};

// Feature lists by attack class: melee, ranged, magic.
enum TFeatureClass : int32_t { fcMelee = 0, fcRanged = 1, fcMagic = 2 };

struct TPocketMoneyRule {
  int64_t Factor = 0;  // x 10000
  int32_t Minimum = 0;
  int32_t Maximum = 0;

  bool operator==(const TPocketMoneyRule&) const = default;
};

struct TPersonalNames {
  // NobleNames, PriestNames, MerchantNames, PlebNames; Man then Woman each.
  std::array<std::vector<std::string>, 8> Lists;

  bool operator==(const TPersonalNames&) const = default;
};

// A pool's lists hold their count at element 0 and the unit types from element 1.
struct TUnitTypePool {
  std::vector<int32_t> Plain{0};
  std::vector<int32_t> Weighted{0};

  bool operator==(const TUnitTypePool&) const = default;
};


struct TMainAIOptions {
  std::array<TMainAIRules, 5> MainAIRules{};
  int32_t WaitMinArmyDist = 0;
  std::array<int32_t, 3> BattleTrophies{};
  std::array<int32_t, 3> BattleTrophiesMultiplier{};
  std::vector<int32_t> SummonGhostTypes = std::vector<int32_t>(8, 0);
  int32_t MisticBattleShield = 0;

  std::array<TDifficultyRules, 5> DifficultyRules{};  // levels 1..4; entry 0 unused
  std::array<TArmyBehaviorRule, 15> ArmyBehaviorRules{};

  // UnitHeal
  int32_t MinHealingCost = 0;
  int32_t HealingCostPercent = 0;
  int32_t HeavyWoundsPercent = 0;
  int32_t UnitLevelPercent = 0;
  int32_t PeasantHealing = 0;
  int32_t RecruitHealing = 0;
  int32_t NobleHealing = 0;
  // UnitCost
  int32_t RecruitHiring = 0;
  int32_t RecruitMaintenance = 0;
  int32_t MercenaryHiring = 0;
  int32_t MercenaryMaintenance = 0;
  int32_t LeaderHiring = 0;
  int32_t LeaderMaintenance = 0;
  // HeroBehavior
  int32_t DetectionRange = 0;
  int32_t ArmyVisibility = 0;
  // Economic
  int32_t CastleGoldReservePercent = 0;
  int32_t VillageGoldReservePercent = 0;
  int32_t OtherBuildingGoldReservePercent = 0;

  TPersonalizationRules PersonalizationRules;
  std::vector<TPersonalFeature> PersonalFeatures;
  std::array<std::vector<int32_t>, 3> FeatureLists;  // by TFeatureClass; feature numbers by weight
  std::array<TPocketMoneyRule, 23> PocketMoneyRules{};
  TPersonalNames PersonalNames;
  std::array<TUnitTypePool, UnitTypePoolCount> UnitTypePools;

  // The difficulty's rules; a level outside 1..4 reads level 2.
  const TDifficultyRules& Difficulty(int32_t level) const {
    return DifficultyRules[level >= 1 && level <= 4 ? level : 2];
  }
  bool operator==(const TMainAIOptions&) const = default;
};

// Bounds that keep values from the file away from indices, divisors and endless appends. A value
// outside is clamped and reported once per key.
constexpr int32_t MainAI_MaxFeatures = 1000;
constexpr int32_t MainAI_MaxFeatureWeight = 1000;
constexpr int32_t MainAI_MaxSmallRandomCount = 100;

// Recomputes one unit type in place (mode 0, weapon choice -1). The unit rules fill it; when it
// is empty the types are taken as loaded.
using TUnitRecalcHook = std::function<void(TUnit& unit)>;

// Reads the rules file's sections (all but DefaultRules) into options; every table is cleared
// first. The script's name is used in error lines.
void MainAIOptions_ReadRules(TScript& script, TMainAIOptions& options);
// Reads the personal names and the features' epithets from the names file (already loaded).
void MainAIOptions_ReadNames(TIniFile& names, TMainAIOptions& options);
// Empties the nine pools and fills them from the unit types 1..n (types[0] is type 1).
void UnitTypePools_Build(TMainAIOptions& options, std::span<const TUnit> types);
// Appends type once to the pool's plain list and weight times (x 4 melee, x 2 ranged) to its
// weighted list; with flag, sets marker.
void Pool_AddUnitType(TMainAIOptions& options, const TUnit& type, int32_t typeIndex, int32_t pool,
                      int32_t weight, bool flag, bool& marker);

// The whole start-up read: "Options_AI.ini" through the configuration lookup (mod first), the
// names file of the text language (with its fall-back), then every unit type 1..UnitCount of the
// rules recomputed by recalc and the pools built from them.
void Load_MainAIOptions(TMainAIOptions& options, const TGameData& data, TRulesTables& rules,
                        const TUnitRecalcHook& recalc);

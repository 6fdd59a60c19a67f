#pragma once
// The unit window's equipment lists and its estimate of an edited unit: the statistics with the
// chosen equipment and after one to three level-ups, and the automatic base bonuses.
#include <array>
#include <cstdint>
#include <vector>

#include "campaign/Equipment.h"
#include "gamedata/Global/RulesTables.h"

// The item main types the three weapon keywords allow (bit t for main type t), with Lance (12)
// for a rider. "AllShot" allows the ranged kinds, Sling to Canon (14..18).
TItemKindSet Unit_AllowedItemTypes(const uint8_t (&weapons)[3], bool horse);

// What the window's controls say about the unit.
struct TEquipmentInputs {
  uint8_t Weapon[3] = {};  // WeaponKindNames
  bool Horse = false;
  bool PlusDagger = false;
  int32_t EquipmentType = 0;  // Noble 3, Army 2, Peasant 1, else 0
  uint8_t Nature = 0;
  uint8_t Kind = 0;
  int32_t ShieldLine = 0;  // 0 None, 1 Shield, 2 BigShield, 3 Pavise
  int32_t ArmorLine = 0;
  bool UseAllWeapon = false;
  bool UseAllDefence = false;
  bool Used = false;
};

// A list's lines as item numbers: 0 the empty line, HandInUse the left hand held by a two-handed
// weapon. An empty list has no line to select (Selected -1).
inline constexpr int32_t HandInUse = -1;
struct TEquipmentList {
  std::vector<int32_t> Lines;
  int32_t Selected = -1;
  bool Enabled = false;
  int32_t Item() const { return Selected > 0 ? Lines[static_cast<size_t>(Selected)] : 0; }
};
struct TEquipmentLists {
  TEquipmentList Right, Left, Helmet, Armor;
};

// The four lists for the inputs, selecting the given items where they are listed; the left hand
// follows the right hand's selected item.
TEquipmentLists Unit_EquipmentLists(const TRulesTables& rules, const TEquipmentInputs& in, int32_t right,
                                    int32_t left, int32_t helmet, int32_t armor);

struct TStatEstimate {
  TUnitStats Value{};                    // with the equipment
  std::array<TUnitStats, 3> LevelUps{};  // after one, two and three level-ups
};
// The base statistics with the four items' Max, Abs and Prc modifiers (a shield beside a weapon of
// main type 6..11 ignored), and each plus its growth (in tenths) times 1..3, cut toward zero.
TStatEstimate Unit_EstimateStats(const TRulesTables& rules, const TUnitStats& base,
                                 const TUnitStats& growthTenths, int32_t right, int32_t left, int32_t helmet,
                                 int32_t armor);

// The automatic base bonuses in the order Live1, Live2, Attack1, Attack2, Defense1, Defense2,
// Spirit1, Spirit2 (TBonusType codes).
std::array<uint8_t, 8> Unit_BaseBonuses(const TRulesTables& rules, uint8_t nature, uint8_t kind,
                                        uint8_t levelUp, int32_t right, int32_t left, int16_t magicPower);

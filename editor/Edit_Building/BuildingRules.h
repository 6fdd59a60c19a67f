#pragma once
// The building dialog's work without a window: the values its controls load from a building
// record, the rules between them (owner and group, castle and village, medals, garrison rows,
// recruit rows, item marks), the control list, Prev/Next, the store back into the record and the
// market test's sample roll.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamedata/Global/MapTables.h"

struct TRulesTables;

inline constexpr int32_t BuildingKindNone = 20;
inline constexpr int32_t BuildingCategories = 32;
inline constexpr int32_t OwnerKindGroups = 9;  // the army kind groups 1..9 besides the hero's 0
inline constexpr int32_t MarketPlaces = 40;
inline constexpr int32_t MarketCards = 28;

// A garrison row: medals as form values (record value + 1 for a medal, 1 the place where one
// can be added, 0 no place).
struct TGarrisonRow {
  int32_t UnitType = 0, Count = 0, Weapon = 0;
  std::array<int32_t, 4> Medals{};
  bool operator==(const TGarrisonRow&) const = default;
};

enum TBuildingMode {
  bmCastle,
  bmGarrison,
  bmRecruit,
  bmTrade,
  bmVillage,
  bmPort,
  bmAltar,
  bmRuin,
  bmCure,
  bmDream
};

// Trade groups: weapons, armour and clothing, jewels and books, potions; then the horses.
struct TTradeGroup {
  int32_t Count = 0, MinPrice = 0, MaxPrice = 0;
  double Margin = 0;  // the spin's factor, one decimal
  bool operator==(const TTradeGroup&) const = default;
};

struct TBuildingForm {
  std::string Name, Description;  // narrow, as stored
  int32_t Category = 1, Model = 0;
  int32_t Scale = 100, Rotate = 0;
  int32_t Kind = 0;
  std::array<bool, 10> Modes{};  // by TBuildingMode
  bool HideGarrison = false, EntranceClosed = false, Unknown = false;
  // Owner: the kind group chosen (-1 none, 0 the hero, 1..9) and the entry of its list; the
  // group box entry (0 no group, g + 1 group g).
  int32_t OwnerGroup = -1, OwnerEntry = 0, GroupEntry = 0;
  bool ForKnight = false, ForMistic = false, ForBaroness = false;
  int32_t DefenderAttack = 0, GateDurability = 0, BattleDefense = 0;
  int32_t UnitSupport = 0, GarrisonSupport = 0, GoldIncome = 0, ControlDistance = 0;
  int32_t Coat = 0;
  std::array<TGarrisonRow, 7> Garrison{};  // rows 1..6
  std::array<int32_t, 8> Items{};          // signed: the sign is the mark
  int32_t GarrisonGold = 0;
  std::array<THireEntry, 9> Recruits{};
  // Alignments good, neutral, evil, then the fifteen type switches in record order.
  std::array<bool, 18> TradeFlags{};
  std::array<TTradeGroup, 5> Trade{};  // 4 = the horses
  bool TradeHorse = false, TradeHorseItem = false, BlackMarket = false;
  std::array<int32_t, 8> FixedGoods{};
};

// The kind group lists of the owner box: for group g the army numbers in table order, entry 0
// being the hero (group 0) or no owner.
struct TOwnerLists {
  std::vector<std::vector<int32_t>> Armies;        // groups 0..9
  std::vector<std::pair<int32_t, int32_t>> Place;  // by army: (group, entry)
};
TOwnerLists Building_OwnerLists(const TMapScenario& map);

bool Building_Valid(const TMapScenario& map, int32_t index);
// "7 (12.3)".
std::string Building_Label(int32_t index, int32_t category, int32_t model);
// The scale in hundredths; the turn in whole degrees 0..359 (a negative turn too).
int32_t Building_ScaleShown(float scale);
int32_t Building_AngleShown(float radians);

// The record's values. A value its control or table cannot hold (category, model, kind, fixed
// good, owner list) gives one error line naming the field; the form is then not to be used.
// The coat is taken over from the owner army when the building has none (the record changes).
bool Building_Load(TMapScenario& map, int32_t index, const TOwnerLists& owners, TBuildingForm& form,
                   std::string& error);
// The dialog's first load: a building of kind None is filled from its preset first; a record
// the load refuses is filled from its preset and loaded again (the refusal in error).
bool Building_Open(TMapScenario& map, int32_t index, const TOwnerLists& owners,
                   const std::function<void(int32_t index)>& autoFill, TBuildingForm& form,
                   std::string& error);
// Writes the form back; false with one error line naming the field when a value does not fit
// its field: nothing is written then.
bool Building_Store(const TBuildingForm& form, TMapScenario& map, int32_t index, const TOwnerLists& owners,
                    std::string& error);

// Owner rules. A kind group chosen from the menu (t 0..9; past that none): entry 0, the group
// box as the rules say.
void Owner_ChooseGroup(TBuildingForm& form, const TOwnerLists& owners, int32_t t);
// An entry of the owner box: the group box follows the army's group.
void Owner_ChooseEntry(TBuildingForm& form, const TMapScenario& map, const TOwnerLists& owners,
                       int32_t entry);
// The army behind the owner controls: -1 none, 0 the hero, 1.. an army.
int32_t Owner_Army(const TBuildingForm& form, const TOwnerLists& owners);
bool Owner_GroupEnabled(const TBuildingForm& form);
// The hero boxes are enabled unless group 0 is chosen, which checks all three.
bool Owner_HeroBoxesEnabled(const TBuildingForm& form);
void Owner_ApplyGroup(TBuildingForm& form);
enum class TOwnerColour { Black, Green, Red, Blue, Unchanged };
TOwnerColour Owner_Colour(const TMapScenario& map, int32_t groupEntry);

// The castle and the village exclude each other; returns whether each box is enabled.
std::pair<bool, bool> Building_CastleVillage(TBuildingForm& form);

inline bool Building_Controlling(int32_t kind) { return kind >= 0 && kind <= 4; }
inline bool Building_Controlled(int32_t kind) { return kind >= 6 && kind <= 10; }
// The buildings listed under the control distance, in table order: loading (by the record's kind
// and distances) or for a spin value (the controlled buildings within it).
std::vector<int32_t> Building_ControlList(const TMapScenario& map, int32_t index, int32_t kind,
                                          int32_t distance, bool loading);
// The next building of the same kind stepping by dir (-1, 1), wrapping; the building itself
// when it is the only one.
int32_t Building_Step(const TMapScenario& map, int32_t index, int32_t dir);

// Garrison rows.
void Garrison_NormalizeMedals(TGarrisonRow& row);
void Garrison_RemoveSlot(TBuildingForm& form, int32_t s);
// A unit picked for row s; weapon the unit's default. Count 1 when the row was empty.
void Garrison_SetUnit(TBuildingForm& form, int32_t s, int32_t unitType, int32_t weapon);
// The count spin: 0 removes the row.
void Garrison_SetCount(TBuildingForm& form, int32_t s, int32_t count);

// Recruit rows: what the row's controls show and allow. Applying it fixes the counts the rules
// force (a group without the garrison flag offers one; a garrison row starts with none).
struct TRecruitView {
  bool Filled = false, MaxEnabled = false, CurEnabled = false;
  int32_t ClassCell = 0, HeroCell = 0, ArmiesCell = 0, GarrisonCell = 0;  // PicClipRecruit cells
};
TRecruitView Recruit_Apply(THireEntry& slot);
void Recruit_SetMax(THireEntry& slot, int32_t value);
// The start spin: snapped to the maximum. Returns the value the spin shows.
int32_t Recruit_SetStart(THireEntry& slot, int32_t value);
// Mode picture t div 10: 1 hero, 2 armies, 3 garrison toggled.
void Recruit_Toggle(THireEntry& slot, int32_t mode);

// An item picked for a place keeps the place's mark (its sign).
inline int32_t Item_Picked(int32_t previous, int32_t picked) {
  const int32_t item = picked < 0 ? -picked : picked;
  return previous < 0 ? -item : item;
}

// The fixed goods and the trade settings the market test rolls with, into list places 1..8
// first; entries of the returned list are item numbers, 0 empty. Uses the rules' items and the
// campaign's goods roll for building 0 with every item's availability cleared.
std::array<int32_t, MarketPlaces> Building_MarketTest(const TBuildingForm& form, const TRulesTables& rules);
// The trade fields of a record as the market test sets them from the form.
void Trade_StoreInto(const TBuildingForm& form, TMapBuilding& b);

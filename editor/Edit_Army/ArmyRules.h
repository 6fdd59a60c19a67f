#pragma once
// The army dialog's work without a window: the values its controls load from an army record, the
// owner lists, the patrol commands, the totals, Prev/Next and the store back into the record. The
// slots and items are edited with the hero start armies' rules (THeroForm).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/Edit_Story/StoryRules.h"
#include "gamedata/Global/MapTables.h"

constexpr int32_t Army_TypeCount = 15;
// The map model an army of each type gets when its type changes.
constexpr std::array<uint8_t, Army_TypeCount> Army_DefaultModel = {63, 62, 12, 17, 35, 38, 91, 60,
                                                                   57, 70, 42, 8,  89, 87, 83};
// The patrol menu's commands by Tag.
constexpr int32_t Patrol_AtArmy = 4, Patrol_Clear = 5;
constexpr int32_t Patrol_MaxCommands = 6;
constexpr int32_t Patrol_ArmyRadius = 16;
constexpr int32_t Patrol_MaxCoordinate = 999;

struct TPatrolRow {
  int32_t X = 0, Y = 0, R = 0;
  int32_t Kind = 0;  // the row button's Tag
};

// The owner lists: group 0 the player's hero, groups 1..N the armies by their kind group. Entry 0
// of every list is index 0 (the hero in group 0, "not selected" in the others).
struct TArmyOwnerLists {
  std::vector<std::vector<int32_t>> Armies;   // per group, army indices
  std::vector<std::array<int32_t, 2>> Place;  // per army 0..count: (group, position)
  int32_t Groups() const { return static_cast<int32_t>(Armies.size()); }
};

struct TArmyForm {
  int32_t Index = 0;
  int32_t LoadedType = 0;
  std::string Name, Leader, Description;  // narrow, as stored
  int32_t Type = 0;                       // may be past the type list when the record held such a value
  int32_t Coat = 0;
  int32_t Gold = 0, Support = 0, GoldIncome = 0, Experience = 100;
  // Entry 0 none, then the buildings this army owns; a stored home building that is none of
  // them is kept as a last entry so that a save does not lose it.
  std::vector<int32_t> NativeCandidates{0};
  int32_t OwnedBuildings = 0;  // candidates 1..OwnedBuildings are owned by the army
  int32_t NativeChoice = 0;
  int32_t Group = 0, Behaviour = 0;
  bool Independent = false;
  int32_t Hierarchy = 0;
  int32_t OwnerGroup = -1, OwnerPosition = 0;
  int32_t UnknownOwner = -1;  // a stored owner that names no army, kept until an owner is chosen
  bool Vanguard = false, Reserve = false;
  THeroForm Troop;  // slots 0..6 (0 the leader) and items 1..8
  std::array<TPatrolRow, 4> Patrol{};
  bool Active = false, RandomTarget = false, ManyRandom = false;
  bool Ally = false, Enemy = false, Castle = false, Defense = false, Bypass = false, Guard = false,
       Waiting = false, TimeLive = false;
  int32_t Aggression = 50;  // magnitude
  bool Hostile = false;
  int32_t Speed = 100, RespawnCount = 0, RespawnTime = 1;
  bool StartArmy = false, InHome = false, InGroup = false, InNeutral = false;
};

bool Army_Valid(const TMapScenario& map, int32_t index);
// "<caption> №<index>".
std::string Army_Caption(const std::string& caption, int32_t index);
// groups = N + 1 (the hero's group and the N kind groups); kindGroup gives an army's group 1..N.
TArmyOwnerLists Army_OwnerLists(const TMapScenario& map, int32_t groups,
                                const std::function<int32_t(const TMapArmy&)>& kindGroup);
// The army's values. Values past their lists or tables give one line each in errors (naming the
// field) and are kept as they are, so that a save writes them back unchanged.
TArmyForm Army_Load(const TMapScenario& map, int32_t index, const TArmyOwnerLists& owners, int32_t itemCount,
                    int32_t unitCount, std::vector<std::string>& errors);
// Writes the form back. False, naming the field, for a value its field cannot hold; nothing is
// written then. typeChanged tells that the map model was replaced by the new type's default.
bool Army_Store(const TArmyForm& form, const TArmyOwnerLists& owners, TMapScenario& map, bool& typeChanged,
                std::string& error);

// The leader slot holds no kind of its own and is emptied in place; the unit slots close up.
void Army_RemoveSlot(TArmyForm& form, int32_t s);
// The picked unit type for slot s: 0 or a group entry (9999) removes the slot.
void Army_ChooseUnit(TArmyForm& form, int32_t s, int32_t type, int32_t weapon, int32_t kind, int32_t level);
void Army_SetCount(TArmyForm& form, int32_t s, int32_t count);

// Hierarchy 0..2: an overlord has no owner; vanguard and reserve are cleared for the list owners.
void Army_SetHierarchy(TArmyForm& form, int32_t hierarchy);
// An owner menu entry: m below the group count chooses that group's first entry, others reset.
void Army_ChooseOwnerGroup(TArmyForm& form, const TArmyOwnerLists& owners, int32_t m);
// The army index the stored owner will be: -1 none, 0 the player's hero.
int32_t Army_OwnerValue(const TArmyForm& form, const TArmyOwnerLists& owners);

// A patrol menu command on row p (1..4); x and z the army's map position.
void Army_PatrolCommand(TArmyForm& form, int32_t p, int32_t tag, float x, float z);

// Own income and support plus those of every building the army owns.
struct TArmyTotals {
  int32_t GoldIncome = 0, Support = 0;
};
TArmyTotals Army_IncomeTotals(const TMapScenario& map, const TArmyForm& form);
// "+7", "-3", "+0".
std::string Army_SignedText(int32_t value);
// Gold plus the pocket money of every unit in the slots; pocketMoney of a unit type.
int64_t Army_Booty(const TArmyForm& form, const std::function<int32_t(int32_t unitType)>& pocketMoney);

// The next army of the given type stepping by step (-1, +1), wrapping round; index itself when it
// is the only one.
int32_t Army_Step(const TMapScenario& map, int32_t index, int32_t step, int32_t type);

#pragma once
// One tactical battle: both sides, the field's cell maps, the animation timeline and the records
// the battle screen shows. Every battle rule takes a TBattle (the state with the rules it reads)
// and changes the state in place; nothing of a battle lives anywhere else. The battle rules draw
// no random numbers, so the same state plays the same battle.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "battle/BattleRules.h"
#include "campaign/CampaignRecords.h"
#include "campaign/UnitRecalc.h"
#include "gamedata/Global/UnitRecord.h"

// Battle action codes: decisions, step kinds, reactions and attack modes share them.
enum TBattleAction : uint8_t {
  mNone = 0,
  mSkip = 1,
  mMove = 2,
  mMoveTo = 3,
  mFight = 4,
  mFightGroup = 5,
  mFightLeft = 6,
  mFightRight = 7,
  mFightLong = 8,
  mFightCounter = 9,
  mFightBack = 10,
  mFightMirror = 11,
  mFightRecoil = 12,
  mShoot = 13,
  mShootSlow = 14,
  mShootAimed = 15,
  mSpell = 16,
  mEnemy = 17,
  mEnemyAll = 18,
  mAlly = 19,
  mAllyAll = 20,
  mCure = 21,
  mDefense = 22,
  mProtect = 23,
  mResist = 24,
  mBlessed = 25,
  mCursed = 26,
  mDie = 27,
  mError = 28,
  mWait = 29,
  mBusy = 30,
  mSelect = 31,
  mRetreat = 32,
  mSitDown = 33,
  mStandUp = 34,
  mPoint = 35,
  mHorseFall = 36,
  mHorseDie = 37,
  mAction = 38,
  mPotion = 39,
  mFightWill = 40,
  mScared = 41,
  mEffect = 42,
  mEnemyInstantly = 43,
  mSummon = 44,
  mEnemySpecial = 45,
  mQuake = 46,
  mSpellSummon = 47,
  mDieGhost = 48,
  mDieGhostHorse = 49,
  mEndTurn = 50,
};
inline constexpr int32_t BattleActionCount = 51;

inline constexpr std::array<std::string_view, BattleActionCount> BattleActionNames = {
    "mNone",        "mSkip",           "mMove",      "mMoveTo",       "mFight",     "mFightGroup",
    "mFightLeft",   "mFightRight",     "mFightLong", "mFightCounter", "mFightBack", "mFightMirror",
    "mFightRecoil", "mShoot",          "mShootSlow", "mShootAimed",   "mSpell",     "mEnemy",
    "mEnemyAll",    "mAlly",           "mAllyAll",   "mCure",         "mDefense",   "mProtect",
    "mResist",      "mBlessed",        "mCursed",    "mDie",          "mError",     "mWait",
    "mBusy",        "mSelect",         "mRetreat",   "mSitDown",      "mStand Up",  "mPoint",
    "mHorseFall",   "mHorseDie",       "mAction",    "mPotion",       "mFightWill", "mScared",
    "mEffect",      "mEnemyInstantly", "mSummon",    "mEnemySpecial", "mQuake",     "mSpellSummon",
    "mDieGhost",    "mDieGhostHorse",  "mEndTurn",
};

// Whether carrying out the code uses up the unit's action for the round.
bool BattleAction_UsesAction(uint8_t code);

// The field: columns -3..3, rows 1..6; maps hold one entry per pair, (x + 3) x 6 + (y - 1).
inline constexpr int32_t CellMapSize = 42;
using TCellMap = std::array<int32_t, CellMapSize>;
using TByteCellMap = std::array<uint8_t, CellMapSize>;

inline constexpr int32_t BattleSides = 2;
inline constexpr int32_t BattleUnitsPerSide = RosterPlaces;  // 15
inline constexpr int32_t BattleSupporters = 12;
inline constexpr int32_t BattleTimelineSize = 24;
inline constexpr int32_t BattleEffectSlots = 5;

// The bonus set of a unit seen by the screen: 208 bits, the same bytes as a unit's set plus two.
using TBonusBits = std::array<uint8_t, 26>;

struct TUnitOrder {
  uint8_t OrderKind = 0;  // 0 none, mMove, mFight, mSpell
  int32_t Param1 = 0;
  int32_t Param2 = 0;
  int32_t Param3 = 0;
  int32_t Target = 0;  // +u same side, -u the other side
  int32_t GoalX = 0;
  int32_t GoalY = 0;
  bool operator==(const TUnitOrder&) const = default;
};

struct TUnitBattleRecord {
  uint8_t FirstStrikes = 0;
  uint8_t NobleInspired = 0;
  uint8_t InsanityTurns = 0;
  uint8_t SummonedUnit = 0;
  std::array<int8_t, BattleSupporters> Supporters{};  // +u own side, -u other side, 0 free
  TUnitOrder Order;
  uint8_t Refresh = 0;
  bool operator==(const TUnitBattleRecord&) const = default;
};

struct TBattleSideBlock {
  uint8_t Kills = 0;
  std::array<TUnitBattleRecord, BattleUnitsPerSide> Units{};  // unit u at [u - 1]
  bool operator==(const TBattleSideBlock&) const = default;
};

struct TTimelineEntry {
  int32_t Side = 0;
  int32_t Unit = 0;
  uint8_t Kind = 0;
  uint8_t Value = 0;
  int32_t Start = 0;
  int32_t End = 0;
  bool operator==(const TTimelineEntry&) const = default;
};

struct TBattleTurn {
  int32_t Side = 0;
  int32_t Unit = 0;
  int32_t TargetSide = 0;
  int32_t TargetUnit = 0;
  uint8_t Action = mNone;
  int32_t CellX = 0;
  int32_t CellY = 0;
  int32_t Param1 = 0;  // spell slot
  int32_t Param2 = 0;  // ability index
  int32_t Param3 = 0;  // potion slot
  int32_t GoalX = 0;
  int32_t GoalY = 0;
  int32_t Cell2X = 0;
  int32_t Cell2Y = 0;
  uint8_t PlayerDecides = 0;
  uint8_t AutoSkip = 0;
  uint8_t MoveVariant = 0;
  bool operator==(const TBattleTurn&) const = default;
};

struct TUnitSnapshot {
  int32_t Health = 0;
  int32_t Mana = 0;
  uint8_t Mounted = 0;
  std::array<uint8_t, 32> Stats{};  // current stats, then the current bonus slots
  std::array<int32_t, BattleEffectSlots> SlotSpells{};
  std::array<int32_t, BattleEffectSlots> InstantSpells{};
  TBonusBits Bonuses{};
  TBonusBits Marks{};
  bool operator==(const TUnitSnapshot&) const = default;
};

struct TUnitChange {
  std::array<int32_t, UnitStatCount> StatDelta{};
  int32_t HealthDelta = 0;
  int32_t ManaDelta = 0;
  int32_t PreviewManaCost = 0;  // negative mana cost in a cast preview
  std::array<int32_t, BattleEffectSlots> SlotDelta{};
  std::array<int32_t, BattleEffectSlots> InstantSpells{};
  TBonusBits BonusesGained{};
  TBonusBits Marks{};
  uint8_t Killed = 0;
  uint8_t PreviewFlags[2] = {0, 0};
  bool operator==(const TUnitChange&) const = default;
};

struct TBattleStep {
  int32_t Side = 0;
  int32_t Unit = 0;
  int32_t TargetSide = 0;
  int32_t TargetUnit = 0;
  int32_t Start = 0;
  int32_t Duration = 0;
  uint8_t Kind = mNone;
  uint8_t Value = mNone;
  uint8_t ScreenMark = 0;
  TUnitChange Change;
  int32_t Group = 0;
  uint8_t Extra = 0;
  bool operator==(const TBattleStep&) const = default;
};
using TActionList = std::vector<TBattleStep>;

// The two sides compare byte for byte, like the dump that holds them.
struct TBattleSides : std::array<TBattleArmy, BattleSides> {
  bool operator==(const TBattleSides& other) const;
};

// Units whose statistics or bonuses (Mask) and whose health (HealthMask) the unit queries read,
// one bit each (side 1's units in bits 0..14, side 2's in 16..30). The battle AI keeps a blow
// across its spell previews while the blow read nothing the preview changed: a preview that only
// hurts or heals a unit leaves the blows that never asked for its health. Bookkeeping, not battle
// state: states compare equal whatever it holds.
// Fields holds, per unit at its bit's place, which of its statistics (bits 0..7, statistic 1..8) and
// whether its bonus set (bit 8) were read: a preview that changes only a unit's initiative leaves
// the blows that read its attack and defence alone.
struct TUnitReads {
  mutable uint32_t Mask = 0;
  mutable uint32_t HealthMask = 0;
  mutable std::array<uint16_t, 32> Fields{};
  bool operator==(const TUnitReads&) const { return true; }
};
inline constexpr uint16_t UnitRead_BonusSet = 0x100;
inline int32_t UnitRead_Index(int32_t side, int32_t unit) { return (side - 1) * 16 + (unit - 1); }
inline uint32_t UnitRead_Bit(int32_t side, int32_t unit) { return 1u << UnitRead_Index(side, unit); }

struct TBattleState {
  uint8_t Visual = 0;
  int32_t WorkSide = 0;
  int32_t WorkUnit = 0;
  std::array<int32_t, BattleSides> RoundLoss{};  // side s at [s - 1]
  uint8_t BattleKind = 0;
  uint8_t DayPart = 0;
  uint8_t UnitDied = 0;
  int32_t RoundsFought = 0;
  int32_t GroupCounter = 0;
  uint8_t SimMode = 0;
  uint8_t KeepChanges = 0;
  int32_t Round = 0;
  int32_t ActorInitiative = 0;
  uint8_t Ended = 0;
  // The packed sides start on an 8-byte boundary, so their fields sit as they would in the dump.
  alignas(8) TBattleSides Sides{};  // side s at [s - 1]
  std::array<TBattleSideBlock, BattleSides> SideBlocks{};
  TByteCellMap ActionMap{};
  TCellMap AIMap{};
  TCellMap Occupancy{};  // +u unit u of side 1, -u unit u of side 2, 0 empty
  std::array<TTimelineEntry, BattleTimelineSize> Timeline{};
  int32_t TimelineCount = 0;
  int32_t HoldTime = 0;
  int32_t TimelineEnd = 0;
  TCellMap PlayerMoveMap{};
  int32_t PlayerApproach = 0;
  TUnitChange TargetChange;
  TUnitChange ActorChange;
  TUnitSnapshot TargetBefore;
  TUnitSnapshot ActorBefore;
  TUnitSnapshot ActorAfter;
  TCellMap StartOccupancy{};
  alignas(8) TBattleSides StartSides{};
  uint8_t ResolvedFast = 0;
  TUnitReads UnitReads;

  bool operator==(const TBattleState&) const = default;
};

// Rules of other parts that the battle rules call; an empty entry gives the neutral answer.
struct TBattleHooks {
  // The change of a statistic (0 HP .. 8 WP, by the effect's kind) that effect 1..3 of the spell
  // makes on the unit, at that power and strength word.
  std::function<int32_t(const TBattleState& state, int32_t spell, int32_t effect, int32_t stat, int32_t side,
                        int32_t unit, int32_t power, int32_t strength)>
      Spell_CalkPower;
};

// What one battle rule works on: the state, the rules tables and unit rules, the battle rule
// constants, the pending assault and the hooks. The game holds one for the battle screen; the
// simulations and forecasts build their own.
struct TBattle {
  TBattleState& State;
  const TUnitRules& UnitRules;
  const TBattleRules& Rules;
  const TSiegeInfo& SiegeInfo;
  const TBattleHooks& Hooks;
};

// Counters and accounts of a side or unit stop at the ends of their range: a record read from a
// dump may hold any value.
inline void Counter_Add(int32_t& counter, int64_t amount) {
  const int64_t sum = int64_t(counter) + amount;
  counter = static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}
// The unit number an Occupancy entry names, 0..2^31.
inline int64_t Occupancy_UnitNumber(int32_t entry) { return entry < 0 ? -int64_t(entry) : int64_t(entry); }

// Side 1..2 and unit 1..15 of the state; null for anything else. Inline: the rules and the AI
// ask for units at every turn of every simulated battle.
inline TBattleArmy* Battle_Side(TBattleState& state, int32_t side) {
  return side >= 1 && side <= BattleSides ? &state.Sides[size_t(side - 1)] : nullptr;
}
inline const TBattleArmy* Battle_Side(const TBattleState& state, int32_t side) {
  return side >= 1 && side <= BattleSides ? &state.Sides[size_t(side - 1)] : nullptr;
}
inline TUnit* Battle_Unit(TBattleState& state, int32_t side, int32_t unit) {
  TBattleArmy* army = Battle_Side(state, side);
  return army && unit >= 1 && unit <= BattleUnitsPerSide ? &army->Units[unit - 1] : nullptr;
}
inline const TUnit* Battle_Unit(const TBattleState& state, int32_t side, int32_t unit) {
  const TBattleArmy* army = Battle_Side(state, side);
  return army && unit >= 1 && unit <= BattleUnitsPerSide ? &army->Units[unit - 1] : nullptr;
}
inline TUnitBattleRecord* Battle_UnitRecord(TBattleState& state, int32_t side, int32_t unit) {
  if (side < 1 || side > BattleSides || unit < 1 || unit > BattleUnitsPerSide) return nullptr;
  return &state.SideBlocks[size_t(side - 1)].Units[size_t(unit - 1)];
}
inline const TUnitBattleRecord* Battle_UnitRecord(const TBattleState& state, int32_t side, int32_t unit) {
  if (side < 1 || side > BattleSides || unit < 1 || unit > BattleUnitsPerSide) return nullptr;
  return &state.SideBlocks[size_t(side - 1)].Units[size_t(unit - 1)];
}

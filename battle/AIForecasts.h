#pragma once
// The battle AI's forecast pass: for every unit, the damage it can take before and after its next
// turn, what it can deal, and a value weighing its striking power by its chance to survive. The
// record lives inside the unit (the real one, and a second one under a previewed spell).
#include <array>
#include <cstddef>
#include <cstdint>

#include "battle/AIMoveMaps.h"
#include "battle/BattleState.h"

#pragma pack(push, 1)
struct TBattleForecast {
  int64_t Value = 0;  // x 10000
  int64_t Scratch8 = 0;
  int64_t Scratch16 = 0;
  int32_t ActingDamage = 0;
  int32_t ThreatBeforeTurn = 0;
  int32_t Threat = 0;
  int32_t Scratch36 = 0;
  int32_t CounterValue = 0;
  int32_t FirstStrikeValue = 0;
  int32_t FirstStrikeSaving = 0;
  int32_t Scratch52 = 0;
  int32_t MeleeThreatBeforeTurn = 0;
  int32_t MeleeThreat = 0;
  int32_t ThreatBeforeTurnCount = 0;
  int32_t ThreatCount = 0;
  int32_t MeleeThreatBeforeTurnCount = 0;
  int32_t MeleeThreatCount = 0;
  uint8_t Scratch80 = 0;
  uint8_t FacesUnhurtable = 0;
  uint8_t Reserved82[2] = {0, 0};
  int16_t AttackValue = 0;
  int16_t TargetCount = 0;
  int32_t MaxDamage = 0;
  int32_t Scratch92 = 0;
  int32_t StrikeBack = 0;
  int32_t StrikeBackStance = 0;
  int16_t ExtraStrike = 0;
  int16_t KillCount = 0;
};
#pragma pack(pop)
static_assert(sizeof(TBattleForecast) == 108);
static_assert(offsetof(TBattleForecast, ActingDamage) == 24);
static_assert(offsetof(TBattleForecast, CounterValue) == 40);
static_assert(offsetof(TBattleForecast, MeleeThreatBeforeTurn) == 56);
static_assert(offsetof(TBattleForecast, MeleeThreatCount) == 76);
static_assert(offsetof(TBattleForecast, FacesUnhurtable) == 81);
static_assert(offsetof(TBattleForecast, AttackValue) == 84);
static_assert(offsetof(TBattleForecast, MaxDamage) == 88);
static_assert(offsetof(TBattleForecast, StrikeBack) == 96);
static_assert(offsetof(TBattleForecast, ExtraStrike) == 104);
static_assert(offsetof(TBattleForecast, KillCount) == 106);

// The real forecast (preview false) or the one under a previewed spell of the unit.
TBattleForecast BattleUnit_Forecast(const TUnit& unit, bool preview = false);
void BattleUnit_SetForecast(TUnit& unit, const TBattleForecast& forecast, bool preview = false);
// The real forecast of side/unit; an empty one for a unit not there.
TBattleForecast Battle_Forecast(const TBattleState& state, int32_t side, int32_t unit, bool preview = false);

// The damage each enemy brings to each place round a unit it can strike from.
inline constexpr int32_t ApproachCells = 15;
// Reach directions round one unit: at most 18 distinct cells compete for the 15 places.
inline constexpr int32_t ApproachCandidates = 18;
struct TApproachEntry {
  int32_t All = 0;    // the blow whenever it comes
  int32_t Early = 0;  // the part that comes before the unit's next turn
};
using TApproachTable = std::array<std::array<TApproachEntry, BattleUnitsPerSide>, ApproachCandidates>;
// Drops the cells whose strongest claim is weakest (the later of equals) until at most 15 are
// left, keeping the others' order; returns the number left.
int32_t ApproachTable_KeepBest(TApproachTable& table, int32_t cells);

struct TBlowCarry;

// The blows (hit modes 0 and 4) that forecast passes worked out, and whether the attacker can
// strike the target from where it stands, each with the units it read. The spell choice runs one
// pass per previewed target on an otherwise unchanged state: an answer that read no unit the
// preview changed comes out the same, so it is kept from the earlier passes (and, in a simulated
// battle, from earlier decisions). The table holds answers of the state without a preview only:
// one that read a unit the preview changed is used for that preview alone.
struct TForecastBlows {
  struct TEntry {
    int32_t Value = 0;
    uint32_t UnitsRead = 0;  // statistics and bonuses, and the attacker and the target
    uint32_t HealthRead = 0;
    uint32_t CureRead = 0;  // only what a mass cure reads: alive, health statistic, will
    uint32_t Generation = 0;
    // Which statistics and whether the bonus set of the attacker and of the target were read
    // (TUnitReads::Fields): a preview changes one unit's working copy, most often one statistic.
    uint16_t AttackerFields = 0, TargetFields = 0;
  };
  static constexpr int32_t Units = BattleSides * BattleUnitsPerSide;
  static constexpr int32_t Kinds = 3;  // hit mode 0, hit mode 4, can strike
  std::array<TEntry, size_t(Kinds* Units* Units)> Entries{};
  // A unit's routes to its nearest attack positions, for the passes over the same field: the
  // units stand still between them, so only who is alive, the unit's reach and whom it takes for
  // its enemies can differ (a preview may kill a unit, or give or take a bonus).
  struct TApproach {
    uint32_t Generation = 0;
    uint32_t Alive = 0;  // UnitRead_Bit of every unit with health above 0
    int32_t Reach = 0;
    int32_t EnemySide = 0;
    TCellMap Map{};
  };
  std::array<TApproach, size_t(Units)> Approaches{};
  // The cell in each reach direction 1..18 round a unit (-1 where Cell_Neighbour finds none), for
  // the passes over the same field.
  struct TAround {
    uint32_t Generation = 0;
    std::array<int8_t, HexDirections> Cells{};
  };
  std::array<TAround, size_t(Units)> Arounds{};
  uint32_t Generation = 1;
  // What a unit's part of a pass read that a preview can change: the fields of each unit
  // (TUnitReads::Fields, at UnitRead_Index), the units an answer read besides its attacker and
  // target (any field), health, and what a mass cure reads.
  struct TPartReads {
    std::array<uint16_t, 32> Fields{};
    uint32_t Others = 0, Health = 0, Cure = 0;
    void Add(uint32_t read, uint32_t health, uint32_t cure, int32_t from, uint16_t attackerFields, int32_t to,
             uint16_t targetFields) {
      Fields[size_t(from)] |= attackerFields;
      Fields[size_t(to)] |= targetFields;
      Others |= read & ~((1u << from) | (1u << to));
      Health |= health;
      Cure |= cure;
    }
  };
  // What a pass asks of each unit once and the units' parts read: whether it can act, its turn
  // order key, reach, enemy side, immobility, whether it cannot be hurt.
  struct TSteady {
    bool Active = false, Immobile = false, Unhurtable = false;
    int32_t Initiative = 0, Reach = 0, EnemySide = 0;
    bool operator==(const TSteady&) const = default;
  };
  using TSteadyUnits = std::array<std::array<TSteady, BattleUnitsPerSide + 1>, BattleSides>;
  // One living unit's part of a pass: the fields of its own forecast, the blow each enemy that
  // strikes or reaches it brings (an enemy's largest blow is the largest of these), and what the
  // part read.
  struct TUnitPart {
    TBattleForecast Own{};
    std::array<int32_t, BattleUnitsPerSide + 1> Took{};
    uint16_t MetUnhurtable = 0;  // bit x: enemy x's blow on it is 0 and it cannot be hurt
    TPartReads Reads;
  };
  // The decision's own pass (this generation's pass outside a preview) for its acting unit: a
  // preview that changes no unit works out the same again, and one under which the same units
  // live takes the parts of the units that read nothing it changed.
  struct TOwnPass {
    uint32_t Generation = 0;
    int32_t Side = 0, Unit = 0;
    std::array<std::array<TBattleForecast, BattleUnitsPerSide>, BattleSides> Forecasts{};
    bool PartsKept = false;  // the fields below are this pass's
    uint32_t Alive = 0;
    int32_t ActKey = 0;
    TSteadyUnits Steady{};
    std::array<std::array<TUnitPart, BattleUnitsPerSide>, BattleSides> Parts{};
    // Who can strike whom from where they stand, and what those answers read together.
    std::array<std::array<uint16_t, BattleUnitsPerSide + 1>, BattleSides> StrikesOn{};
    TPartReads StrikeReads;
    // The acting unit's enemies' forecasts right after its part, which writes their strike-backs.
    std::array<TBattleForecast, BattleUnitsPerSide> AfterActing{};
  };
  TOwnPass OwnPass;
  // The entries of this generation, each once: only they can be carried over, and the table is
  // far larger than one decision's blows.
  std::array<uint16_t, size_t(Kinds* Units* Units)> Listed{};
  int32_t ListedCount = 0;
  static_assert(Kinds * Units * Units <= 0x10000);
  // Forgets every blow and route: the state changed.
  void Clear();
  // Starts the next decision of the same battle: keeps what the last decision's own pass (not its
  // previews) worked out from units that have not changed since, while the field is the same.
  void CarryOver(const TBattle& battle, TBlowCarry& carry);
};

// What the kept blows were worked out on, compared at the start of every decision. A blow reads
// its attacker, its target, the units it asks about and the field; the battle's rules stay put.
struct TBlowCarry {
  bool Seen = false;
  // The battle's state and rules, by address: any other starts afresh.
  std::array<const void*, 5> Battle{};
  TCellMap Occupancy{};
  std::array<int32_t, BattleSides> UnitCounts{};
  std::array<TUnit, size_t(TForecastBlows::Units)> Units{};
};

// Whether the battle AI on this thread keeps worked-out answers: blows and routes within a decision,
// blows carried between the decisions of a battle, the forecasts of a preview that changed
// nothing. They change no decision; off, every pass works everything out afresh (the tests
// compare both ways). On unless a TAIBattleScope turns it off.
bool BattleAI_Caching();
void BattleAI_SetCaching(bool on);

// Writes the forecasts of every unit of both sides for the acting unit's decision: the real ones,
// or the preview ones while a preview is active. Blows are kept in the given table between
// passes over the same state; without one they are kept for this pass only.
void AI_CalkForecasts(TBattle& battle, int32_t side, int32_t unit, TForecastBlows* blows = nullptr);

#include "battle/AIForecasts.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "battle/AIMoveMaps.h"
#include "battle/BattleField.h"
#include "battle/BattleStats.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"

namespace {

using B = TBonusType;

int32_t Hit(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit, uint8_t mode,
            TCell cell = {}) {
  ++BattleAI_Counters().Hits;
  return Battle_CalkHit(battle, side, unit, targetSide, targetUnit, mode, cell);
}

// The units whose working copy differs from the unit itself while a preview is active: the
// previewed unit when the spell changed its statistics or bonuses, and apart from that every unit
// whose health the preview changed (the previewed unit, the neighbours a strike circle would hurt).
struct TPreviewed {
  uint32_t Full = 0;
  int32_t Work = -1;    // the previewed unit's table index when Full names it
  uint16_t Fields = 0;  // what of it changed, as TUnitReads::Fields counts reads
  uint32_t Health = 0;
  uint32_t Cure = 0;    // units whose life, health statistic or will the preview changed
  bool Caching = true;  // false: the pass keeps no answer
};
TPreviewed PreviewedUnits(const TBattleState& s) {
  TPreviewed changed;
  if (s.WorkSide == 0) return changed;
  if (const TUnit* w = Battle_Unit(s, s.WorkSide, s.WorkUnit)) {
    TUnitStats preview;
    std::memcpy(&preview, w->PreviewStats, sizeof preview);
    for (int32_t k = 0; k < UnitStatCount; ++k)
      if (preview[k] != w->CurrentStats[k]) changed.Fields |= uint16_t(1u << k);
    if (std::memcmp(w->PreviewBonusSet, w->BonusSet, BonusSetBytes) != 0) changed.Fields |= UnitRead_BonusSet;
    if (changed.Fields != 0) {
      changed.Full = UnitRead_Bit(s.WorkSide, s.WorkUnit);
      changed.Work = UnitRead_Index(s.WorkSide, s.WorkUnit);
    }
  }
  if (const TUnit* w = Battle_Unit(s, s.WorkSide, s.WorkUnit)) {
    TUnitStats preview;
    std::memcpy(&preview, w->PreviewStats, sizeof preview);
    if (preview.Hits != w->CurrentStats.Hits || preview.Will != w->CurrentStats.Will)
      changed.Cure = UnitRead_Bit(s.WorkSide, s.WorkUnit);
  }
  for (int32_t side = 1; side <= BattleSides; ++side)
    for (int32_t unit = 1; unit <= BattleUnitsPerSide; ++unit)
      if (const TUnit* u = Battle_Unit(s, side, unit); u->PreviewHealth != u->Health) {
        changed.Health |= UnitRead_Bit(side, unit);
        if ((u->PreviewHealth > 0) != (u->Health > 0)) changed.Cure |= UnitRead_Bit(side, unit);
      }
  return changed;
}

// The forecast of a unit that cannot act (down or paralysed): no value, its attack value and one
// target, written as its real forecast. A preview keeps the rest of its real forecast.
TBattleForecast WriteDownForecast(TBattleState& s, int32_t side, int32_t unit, bool preview) {
  TUnit& U = *Battle_Unit(s, side, unit);
  TBattleForecast real = preview ? BattleUnit_Forecast(U) : TBattleForecast{};
  real.Value = 0;
  real.AttackValue = ClampToInt16(BattleUnit_GetStat(s, side, unit, 0));
  real.TargetCount = 1;
  BattleUnit_SetForecast(U, real);
  return real;
}

// Whether an answer of the attacker and target at these table indices read what the preview
// changed. Of the previewed unit only its working copy differs, which the rules read through the
// unit queries alone: as the attacker or the target, the fields it asked for tell.
bool ReadChanged(uint32_t read, uint32_t healthRead, uint32_t cureRead, uint16_t attackerFields,
                 uint16_t targetFields, int32_t from, int32_t to, const TPreviewed& previewed) {
  if ((healthRead & previewed.Health) != 0 || (cureRead & previewed.Cure) != 0) return true;
  if ((read & previewed.Full) == 0) return false;
  const int32_t work = previewed.Work;
  if (work != from && work != to) return true;
  const uint16_t fields = (work == from ? attackerFields : 0) | (work == to ? targetFields : 0);
  return (fields & previewed.Fields) != 0;
}

// Works an answer out, with the units it read; into the table unless it read what the preview
// changed.
using TPartReads = TForecastBlows::TPartReads;

template <typename Work>
[[gnu::noinline]] int32_t WorkOut(const TBattleState& s, TForecastBlows& blows, TForecastBlows::TEntry& e,
                                  TPreviewed previewed, TPartReads* reads, int32_t side, int32_t unit,
                                  int32_t targetSide, int32_t targetUnit, Work work) {
  const int32_t from = UnitRead_Index(side, unit), to = UnitRead_Index(targetSide, targetUnit);
  // What the part that asks read itself is put back afterwards.
  const uint32_t outerMask = s.UnitReads.Mask, outerHealth = s.UnitReads.HealthMask;
  const uint32_t outerCure = Battle_CureReads();
  const uint16_t outerFrom = s.UnitReads.Fields[size_t(from)], outerTo = s.UnitReads.Fields[size_t(to)];
  s.UnitReads.Mask = s.UnitReads.HealthMask = 0;
  s.UnitReads.Fields[size_t(from)] = s.UnitReads.Fields[size_t(to)] = 0;
  Battle_CureReads() = 0;
  const int32_t value = work();
  // The attacker and the target count as read whatever the rules asked of them: the rules read
  // their records' fields directly. A preview changes no field but the working copy's.
  const uint32_t read = s.UnitReads.Mask | UnitRead_Bit(side, unit) | UnitRead_Bit(targetSide, targetUnit);
  const uint32_t healthRead = s.UnitReads.HealthMask;
  const uint32_t cureRead = Battle_CureReads();
  const uint16_t attackerFields = s.UnitReads.Fields[size_t(from)];
  const uint16_t targetFields = s.UnitReads.Fields[size_t(to)];
  s.UnitReads.Mask = outerMask, s.UnitReads.HealthMask = outerHealth;
  s.UnitReads.Fields[size_t(to)] = outerTo;
  s.UnitReads.Fields[size_t(from)] = outerFrom;
  Battle_CureReads() = outerCure;
  if (reads) reads->Add(read, healthRead, cureRead, from, attackerFields, to, targetFields);
  if (ReadChanged(read, healthRead, cureRead, attackerFields, targetFields, from, to, previewed))
    return value;
  // Read nothing the preview changed: the answer of the state without it.
  if (e.Generation != blows.Generation)
    blows.Listed[size_t(blows.ListedCount++)] = uint16_t(&e - blows.Entries.data());
  e = {value, read, healthRead, cureRead, blows.Generation, attackerFields, targetFields};
  return value;
}

// The answer of kind 0..2 for the attacker and target, from the table when it holds one that read
// no unit whose working copy differs now. Inline: a pass asks far more often than it works
// anything out.
template <typename Work>
[[gnu::always_inline]] inline int32_t Kept(const TBattleState& s, TForecastBlows& blows, TPreviewed previewed,
                                           TPartReads* reads, int32_t kind, int32_t side, int32_t unit,
                                           int32_t targetSide, int32_t targetUnit, Work work) {
  if (!previewed.Caching) return work();
  const int32_t from = (side - 1) * BattleUnitsPerSide + unit - 1;
  const int32_t to = (targetSide - 1) * BattleUnitsPerSide + targetUnit - 1;
  TForecastBlows::TEntry& e =
      blows.Entries[size_t((kind * TForecastBlows::Units + from) * TForecastBlows::Units + to)];
  if (e.Generation == blows.Generation &&
      !ReadChanged(e.UnitsRead, e.HealthRead, e.CureRead, e.AttackerFields, e.TargetFields,
                   UnitRead_Index(side, unit), UnitRead_Index(targetSide, targetUnit), previewed)) {
    if (reads)
      reads->Add(e.UnitsRead, e.HealthRead, e.CureRead, UnitRead_Index(side, unit), e.AttackerFields,
                 UnitRead_Index(targetSide, targetUnit), e.TargetFields);
    return e.Value;
  }
  return WorkOut(s, blows, e, previewed, reads, side, unit, targetSide, targetUnit, work);
}

// A blow of mode 0 or 4. A spell caster's blow is the same in both modes (its cells do not count).
// Both units are places 1..BattleUnitsPerSide of their sides; magic: the attacker is a caster.
[[gnu::always_inline]] inline int32_t Blow(TBattle& battle, TForecastBlows& blows, TPreviewed previewed,
                                           TPartReads* reads, bool magic, int32_t side, int32_t unit,
                                           int32_t targetSide, int32_t targetUnit, uint8_t mode) {
  const TBattleState& s = battle.State;
  if (magic) mode = 0;
  return Kept(s, blows, previewed, reads, mode == 4 ? 1 : 0, side, unit, targetSide, targetUnit,
              // By value: the pass asks far more often than it works anything out.
              [&battle, side, unit, targetSide, targetUnit, mode] {
                return Hit(battle, side, unit, targetSide, targetUnit, mode);
              });
}

// Whether the attacker can strike the target from where it stands; both are places
// 1..BattleUnitsPerSide of their sides.
[[gnu::always_inline]] inline bool Strikes(const TBattleState& s, TForecastBlows& blows, TPreviewed previewed,
                                           TPartReads* reads, int32_t side, int32_t unit, int32_t targetSide,
                                           int32_t targetUnit) {
  return Kept(s, blows, previewed, reads, 2, side, unit, targetSide, targetUnit,
              [&s, side, unit, targetSide, targetUnit] {
                return BattleUnit_CanHit(s, side, unit, targetSide, targetUnit) ? 1 : 0;
              }) != 0;
}

// Whether what a part of the decision's own pass read differs under the preview.
bool ReadsChanged(const TPartReads& r, const TPreviewed& previewed) {
  return (r.Health & previewed.Health) != 0 || (r.Cure & previewed.Cure) != 0 ||
         (r.Others & previewed.Full) != 0 ||
         (previewed.Work >= 0 && (r.Fields[size_t(previewed.Work)] & previewed.Fields) != 0);
}

// A field of the packed forecast record, read and written byte by byte: through a member pointer
// the compiler would take it as aligned.
template <auto Field>
auto ForecastField(const TBattleForecast& f) {
  std::remove_cvref_t<decltype(f.*Field)> value;
  std::memcpy(&value, reinterpret_cast<const char*>(&(f.*Field)), sizeof value);
  return value;
}
template <auto Field>
void ForecastField_Copy(TBattleForecast& to, const TBattleForecast& from) {
  std::memcpy(reinterpret_cast<char*>(&(to.*Field)), reinterpret_cast<const char*>(&(from.*Field)),
              sizeof(to.*Field));
}

// Forecast fields copied or compared together.
template <auto... Field>
struct TForecastFields {
  static void Copy(TBattleForecast& to, const TBattleForecast& from) {
    (ForecastField_Copy<Field>(to, from), ...);
  }
  static bool Same(const TBattleForecast& a, const TBattleForecast& b) {
    return ((ForecastField<Field>(a) == ForecastField<Field>(b)) && ...);
  }
};
using TF = TBattleForecast;
// The fields a unit's own part of a pass writes into its forecast.
using TOwnFields = TForecastFields<&TF::Value, &TF::ActingDamage, &TF::ThreatBeforeTurn, &TF::Threat,
                                   &TF::MeleeThreatBeforeTurn, &TF::MeleeThreat, &TF::ThreatBeforeTurnCount,
                                   &TF::ThreatCount, &TF::MeleeThreatBeforeTurnCount, &TF::MeleeThreatCount,
                                   &TF::AttackValue, &TF::TargetCount, &TF::KillCount>;
// The fields the acting unit's part writes into its enemies' forecasts.
using TStrikeBacks = TForecastFields<&TF::StrikeBack, &TF::StrikeBackStance, &TF::FirstStrikeValue,
                                     &TF::CounterValue, &TF::FirstStrikeSaving, &TF::ExtraStrike>;

// What the kept answer of the strike test of the attacker on the target read, added to a part's.
void AddStrikeReads(const TForecastBlows& blows, TPartReads& reads, int32_t side, int32_t unit,
                    int32_t targetSide, int32_t targetUnit) {
  const int32_t from = (side - 1) * BattleUnitsPerSide + unit - 1;
  const int32_t to = (targetSide - 1) * BattleUnitsPerSide + targetUnit - 1;
  const TForecastBlows::TEntry& e =
      blows.Entries[size_t((2 * TForecastBlows::Units + from) * TForecastBlows::Units + to)];
  reads.Add(e.UnitsRead, e.HealthRead, e.CureRead, UnitRead_Index(side, unit), e.AttackerFields,
            UnitRead_Index(targetSide, targetUnit), e.TargetFields);
}

int32_t UnitCount(const TBattleState& state, int32_t side) {
  const TBattleArmy* army = Battle_Side(state, side);
  return army ? std::clamp<int32_t>(army->UnitCount, 0, BattleUnitsPerSide) : 0;
}

bool ActsBefore(int32_t r, int32_t d, int32_t e, bool enemyHasActions) {
  return (e < r && enemyHasActions && (d < e || r < d)) || (r < e && d < e && r < d);
}

// The enemies' places round one unit, given out one attacker per cell: the smallest claims first.
void PlaceApproaches(const TApproachTable& table, int32_t cells, bool early, int64_t& sum, int32_t& count,
                     int64_t* approach, int32_t* approachCount) {
  std::array<int64_t, BattleUnitsPerSide> claim{};
  for (int32_t x = 0; x < BattleUnitsPerSide; ++x)
    for (int32_t c = 0; c < cells; ++c)
      claim[size_t(x)] += early ? table[size_t(c)][size_t(x)].Early : table[size_t(c)][size_t(x)].All;
  std::array<int64_t, ApproachCells> held{};
  for (int32_t round = 0; round < BattleUnitsPerSide; ++round) {
    int32_t chosen = -1;
    for (int32_t x = 0; x < BattleUnitsPerSide; ++x)
      if (claim[size_t(x)] > 0 && (chosen < 0 || claim[size_t(x)] < claim[size_t(chosen)])) chosen = x;
    if (chosen < 0) break;
    int32_t best = -1;
    int64_t bestGain = 0;
    for (int32_t c = 0; c < cells; ++c) {
      const TApproachEntry& e = table[size_t(c)][size_t(chosen)];
      const int64_t gain = (early ? e.Early : e.All) - held[size_t(c)];
      if (gain > 0 && (best < 0 || gain > bestGain)) best = c, bestGain = gain;
    }
    if (best >= 0) {
      const TApproachEntry& e = table[size_t(best)][size_t(chosen)];
      held[size_t(best)] = early ? e.Early : e.All;
    }
    claim[size_t(chosen)] = 0;
  }
  for (int32_t c = 0; c < cells; ++c) {
    if (held[size_t(c)] <= 0) continue;
    sum += held[size_t(c)];
    ++count;
    if (approach) *approach += held[size_t(c)], ++*approachCount;
  }
}

}  // namespace

int32_t ApproachTable_KeepBest(TApproachTable& table, int32_t cells) {
  cells = std::clamp(cells, 0, ApproachCandidates);
  while (cells > ApproachCells) {
    int32_t weakest = 0;
    int64_t weakestValue = INT64_MAX;
    for (int32_t c = 0; c < cells; ++c) {
      int64_t best = 0;
      for (const TApproachEntry& e : table[size_t(c)]) best = std::max<int64_t>(best, e.All);
      if (best <= weakestValue) weakest = c, weakestValue = best;
    }
    for (int32_t c = weakest; c + 1 < cells; ++c) table[size_t(c)] = table[size_t(c + 1)];
    table[size_t(--cells)] = {};
  }
  return cells;
}

TBattleForecast BattleUnit_Forecast(const TUnit& unit, bool preview) {
  TBattleForecast f;
  std::memcpy(&f, preview ? unit.PreviewForecast : unit.Forecast, sizeof f);
  return f;
}

void BattleUnit_SetForecast(TUnit& unit, const TBattleForecast& forecast, bool preview) {
  std::memcpy(preview ? unit.PreviewForecast : unit.Forecast, &forecast, sizeof forecast);
}

TBattleForecast Battle_Forecast(const TBattleState& state, int32_t side, int32_t unit, bool preview) {
  const TUnit* u = Battle_Unit(state, side, unit);
  return u ? BattleUnit_Forecast(*u, preview) : TBattleForecast{};
}

namespace {
thread_local bool CachingOff = false;
}  // namespace

bool BattleAI_Caching() { return !CachingOff; }

void BattleAI_SetCaching(bool on) { CachingOff = !on; }

void TForecastBlows::Clear() {
  ListedCount = 0;
  if (++Generation == 0) {
    Entries.fill({});
    Approaches.fill({});
    Arounds.fill({});
    Generation = 1;
  }
}

namespace {

// The parts of a unit record that no blow reads: the AI's own notes (the castable flags and the
// forecast and preview records, which every pass rewrites) and the bookkeeping of the turn order,
// the scene and the results (actions left, kills, merit, experience, the 3D placement). A unit
// that only acted or was only counted keeps its blows; the rules read none of these.
struct TSkippedBytes {
  size_t Begin, End;
};
constexpr TSkippedBytes Skip(size_t offset, size_t size) { return {offset, offset + size}; }
constexpr TSkippedBytes NotRead[] = {
    Skip(offsetof(TUnit, SideKills), sizeof(TUnit::SideKills)),
    Skip(offsetof(TUnit, SpellCastable), sizeof(TUnit::SpellCastable)),
    {offsetof(TUnit, Forecast), offsetof(TUnit, HorseHitsInBattle)},
    Skip(offsetof(TUnit, HorseHitsInBattle), sizeof(TUnit::HorseHitsInBattle)),
    Skip(offsetof(TUnit, ActionsLeft), sizeof(TUnit::ActionsLeft)),
    Skip(offsetof(TUnit, TurnEndedRound), sizeof(TUnit::TurnEndedRound)),
    Skip(offsetof(TUnit, ExperienceAwards), sizeof(TUnit::ExperienceAwards)),
    Skip(offsetof(TUnit, BattleExperience), sizeof(TUnit::BattleExperience)),
    Skip(offsetof(TUnit, Position), sizeof(TUnit::Position)),
    Skip(offsetof(TUnit, Movement), sizeof(TUnit::Movement)),
    Skip(offsetof(TUnit, TurnStartFacing), sizeof(TUnit::TurnStartFacing)),
    Skip(offsetof(TUnit, TurnDelta), sizeof(TUnit::TurnDelta)),
    Skip(offsetof(TUnit, Merit), sizeof(TUnit::Merit)),
    Skip(offsetof(TUnit, HitsSinceActed), sizeof(TUnit::HitsSinceActed)),
};
constexpr bool InRecordOrder() {
  size_t end = 0;
  for (const TSkippedBytes& skip : NotRead) {
    if (skip.Begin < end || skip.End <= skip.Begin || skip.End > sizeof(TUnit)) return false;
    end = skip.End;
  }
  return true;
}
static_assert(InRecordOrder());

// The unit as the blows see it.
bool SameForBlows(const TUnit& a, const TUnit& b) {
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  size_t from = 0;
  for (const TSkippedBytes& skip : NotRead) {
    if (std::memcmp(x + from, y + from, skip.Begin - from) != 0) return false;
    from = skip.End;
  }
  return std::memcmp(x + from, y + from, sizeof(TUnit) - from) == 0;
}

// The unit as the blows see it but for how much health it has left while it lives: the rules read
// that through BattleUnit_Health alone, and the record's health only for whether the unit lives.
bool SameButHealth(const TUnit& a, const TUnit& b) {
  if ((a.Health > 0) != (b.Health > 0)) return false;
  thread_local TUnit c;
  c = b;
  c.Health = a.Health;
  return SameForBlows(a, c);
}

}  // namespace

void TForecastBlows::CarryOver(const TBattle& battle, TBlowCarry& carry) {
  const TBattleState& s = battle.State;
  const std::array<const void*, 5> identity = {&battle.State, &battle.UnitRules, &battle.Rules,
                                               &battle.SiegeInfo, &battle.Hooks};
  bool all = !carry.Seen || carry.Battle != identity;
  carry.Battle = identity;
  uint32_t changed = 0;
  uint32_t cureChanged = 0;    // changed in what a mass cure's sum reads
  uint32_t healthChanged = 0;  // changed only in how much health a living unit has left
  for (int32_t side = 1; side <= BattleSides; ++side) {
    const int32_t count = Battle_Side(s, side)->UnitCount;
    all = all || carry.UnitCounts[size_t(side - 1)] != count;
    carry.UnitCounts[size_t(side - 1)] = count;
    // Places past the count hold no unit of the battle; a summons raises the count and starts afresh.
    for (int32_t unit = 1; unit <= std::clamp(count, 0, BattleUnitsPerSide); ++unit) {
      const TUnit& u = *Battle_Unit(s, side, unit);
      TUnit& seen = carry.Units[size_t((side - 1) * BattleUnitsPerSide + unit - 1)];
      if (SameForBlows(u, seen)) continue;
      if (SameButHealth(u, seen)) {
        healthChanged |= UnitRead_Bit(side, unit);
        seen = u;
        continue;
      }
      changed |= UnitRead_Bit(side, unit);
      if ((u.Health > 0) != (seen.Health > 0) || u.CurrentStats.Hits != seen.CurrentStats.Hits ||
          u.CurrentStats.Will != seen.CurrentStats.Will)
        cureChanged |= UnitRead_Bit(side, unit);
      // The field's queries read any unit's attack class without asking for the unit.
      all = all || u.AttackClass != seen.AttackClass;
      seen = u;
    }
  }
  // A unit that moved has changed itself. Beyond the two units' records, the hit rules and the
  // strike test read the field only on the cells next to the attacker's and the target's (the
  // units engaging a shooter, a long sword's flanks, a pike's middle cell, a healing circle): the
  // answers of a pair with no changed cell within one step of either stay as they were. A mass
  // cure's circles round the caster's side read the cells next to each unit of that side: an
  // answer that read a unit standing within one step of a changed cell is worked out again.
  const bool moved = all || carry.Occupancy != s.Occupancy;
  uint32_t nearMove = 0;      // bit i: table unit i stands within one step of a changed cell
  uint32_t nearMoveRead = 0;  // the same units by their UnitRead_Bit, as the cure reads name them
  for (int32_t i = 0; moved && !all && i < CellMapSize; ++i) {
    if (carry.Occupancy[size_t(i)] == s.Occupancy[size_t(i)]) continue;
    const TCell cell{i / 6 - 3, i % 6 + 1};
    for (int32_t side = 1; side <= BattleSides; ++side)
      for (int32_t unit = 1; unit <= std::clamp(carry.UnitCounts[size_t(side - 1)], 0, BattleUnitsPerSide);
           ++unit)
        if (Hex_Distance(BattleUnit_Cell(s, side, unit), cell) <= 1) {
          nearMove |= 1u << ((side - 1) * BattleUnitsPerSide + unit - 1);
          nearMoveRead |= UnitRead_Bit(side, unit);
        }
  }
  carry.Seen = true;
  carry.Occupancy = s.Occupancy;
  const uint32_t last = Generation;
  const int32_t listed = ListedCount;
  Clear();
  if (all || Generation != last + 1) return;
  // The list is compacted in place: the kept entries keep their order.
  const uint32_t healthDrop = changed | healthChanged, cureDrop = cureChanged | nearMoveRead;
  for (int32_t k = 0; k < listed; ++k) {
    const uint16_t index = Listed[size_t(k)];
    TEntry& e = Entries[index];
    if (((e.UnitsRead & changed) | (e.HealthRead & healthDrop) | (e.CureRead & cureDrop)) != 0) continue;
    if (nearMove != 0) {
      const int32_t pair = index % (Units * Units);
      if (((nearMove >> (pair / Units)) & 1) != 0 || ((nearMove >> (pair % Units)) & 1) != 0) continue;
    }
    e.Generation = Generation;
    Listed[size_t(ListedCount++)] = index;
  }
  // Routes depend on the whole field, the cells round a unit on where the units stand.
  for (int32_t i = 0; !moved && i < Units; ++i) {
    if (Approaches[size_t(i)].Generation == last &&
        (changed & UnitRead_Bit(i / BattleUnitsPerSide + 1, i % BattleUnitsPerSide + 1)) == 0)
      Approaches[size_t(i)].Generation = Generation;
    if (Arounds[size_t(i)].Generation == last) Arounds[size_t(i)].Generation = Generation;
  }
}

void AI_CalkForecasts(TBattle& battle, int32_t actSide, int32_t actUnit, TForecastBlows* kept) {
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  ++BattleAI_Counters().ForecastPasses;
  thread_local TForecastBlows passBlows;
  if (!kept) passBlows.Clear();
  TForecastBlows& blows = kept ? *kept : passBlows;
  TPreviewed previewed = PreviewedUnits(s);
  previewed.Caching = BattleAI_Caching();
  // The pass changes nothing the hit rules read.
  const TSteadyHits steady(previewed.Caching);
  const bool preview = s.WorkSide != 0;
  // A preview that changed no unit (the spell does nothing to its target) sees the state of the
  // decision's own pass: its live units' forecasts come out as that pass's.
  TForecastBlows::TOwnPass& own = blows.OwnPass;
  if (preview && kept && previewed.Caching && (previewed.Full | previewed.Health) == 0 &&
      own.Generation == blows.Generation && own.Side == actSide && own.Unit == actUnit) {
    for (int32_t su = 1; su <= BattleSides; ++su)
      for (int32_t u = 1; u <= UnitCount(s, su); ++u) {
        TUnit& U = *Battle_Unit(s, su, u);
        if (BattleUnit_Health(s, su, u) < 1 || BattleUnit_HasBonus(s, su, u, B::eParalysation)) {
          WriteDownForecast(s, su, u, true);
          BattleUnit_SetForecast(U, TBattleForecast{}, true);
        } else {
          BattleUnit_SetForecast(U, own.Forecasts[size_t(su - 1)][size_t(u - 1)], true);
        }
      }
    return;
  }
  std::array<std::array<TBattleForecast, BattleUnitsPerSide>, BattleSides> fc{};
  // The sides' unit counts, asked once: the loops below ask them for every pair.
  const std::array<int32_t, BattleSides + 1> count = {0, UnitCount(s, 1), UnitCount(s, 2)};
  const int32_t actKey = BattleUnit_Initiative(s, actSide, actUnit);
  const TUnit* acting = Battle_Unit(s, actSide, actUnit);
  // A unit's routes to its nearest attack positions do not depend on whom the pass evaluates, and
  // are kept with the blows while the same units live.
  uint32_t alive = 0;
  for (int32_t side = 1; side <= BattleSides; ++side)
    for (int32_t unit = 1; unit <= BattleUnitsPerSide; ++unit)
      if (BattleUnit_Health(s, side, unit) > 0) alive |= UnitRead_Bit(side, unit);
  // What the pass asks of every unit again and again, asked once: nothing it reads changes
  // during the pass.
  struct TUnitFacts {
    int32_t Reach = 0;
    int32_t EnemySide = 0;
    bool Immobile = false;
    bool Unhurtable = false;  // ThePhantom or bInvincible
    bool Magic = false;       // a spell caster
  };
  std::array<std::array<TUnitFacts, BattleUnitsPerSide + 1>, BattleSides> facts;
  auto around = [&](int32_t side, int32_t unit) -> const std::array<int8_t, HexDirections>& {
    TForecastBlows::TAround& kept = blows.Arounds[size_t((side - 1) * BattleUnitsPerSide + unit - 1)];
    if (!previewed.Caching || kept.Generation != blows.Generation) {
      const TCell cell = BattleUnit_Cell(s, side, unit);
      for (int32_t dir = 1; dir < HexDirections; ++dir) {
        TCell c;
        kept.Cells[size_t(dir)] = int8_t(Cell_Neighbour(s, cell, dir, c) ? CellMap_Index(c) : -1);
      }
      kept.Generation = blows.Generation;
    }
    return kept.Cells;
  };
  auto approachMap = [&](int32_t side, int32_t unit) -> const TCellMap& {
    TForecastBlows::TApproach& kept = blows.Approaches[size_t((side - 1) * BattleUnitsPerSide + unit - 1)];
    const TUnitFacts& f = facts[size_t(side - 1)][size_t(unit)];
    const int32_t reach = f.Reach;
    const int32_t enemySide = f.EnemySide;
    if (!previewed.Caching || kept.Generation != blows.Generation || kept.Alive != alive ||
        kept.Reach != reach || kept.EnemySide != enemySide) {
      Battle_CalkUnitMoveMap(s, side, unit, kept.Map);
      MoveMap_TrimToNearestAttack(s, side, unit, false, kept.Map);
      kept = {blows.Generation, alive, reach, enemySide, kept.Map};
    }
    return kept.Map;
  };

  // Who can act, and in which order, stays put through the pass: asked once per unit, not per pair.
  std::array<std::array<bool, BattleUnitsPerSide + 1>, BattleSides> active{};
  std::array<std::array<int32_t, BattleUnitsPerSide + 1>, BattleSides> initiative{};
  TForecastBlows::TSteadyUnits asked{};
  // Under a preview of the caster's own pass with the same units alive, only the previewed unit's
  // working copy differs: the others answer as they did there.
  const bool askedBefore = preview && kept && previewed.Caching && own.Generation == blows.Generation &&
                           own.Side == actSide && own.Unit == actUnit && own.PartsKept && own.Alive == alive;
  for (int32_t side = 1; side <= BattleSides; ++side)
    for (int32_t unit = 1; unit <= count[size_t(side)]; ++unit) {
      TUnitFacts& f = facts[size_t(side - 1)][size_t(unit)];
      TForecastBlows::TSteady& a = asked[size_t(side - 1)][size_t(unit)];
      f.Magic = Battle_Unit(s, side, unit)->AttackClass == AttackMagic;
      if (askedBefore && !(side == s.WorkSide && unit == s.WorkUnit)) {
        a = own.Steady[size_t(side - 1)][size_t(unit)];
      } else {
        a.Active =
            BattleUnit_Health(s, side, unit) > 0 && !BattleUnit_HasBonus(s, side, unit, B::eParalysation);
        a.Initiative = BattleUnit_Initiative(s, side, unit);
        a.Reach = BattleUnit_Reach(s, side, unit);
        a.EnemySide = BattleUnit_EnemySide(s, side, unit);
        a.Immobile = BattleUnit_HasBonus(s, side, unit, B::eImmobility);
        a.Unhurtable = BattleUnit_HasBonus(s, side, unit, B::ThePhantom) ||
                       BattleUnit_HasBonus(s, side, unit, B::bInvincible);
      }
      active[size_t(side - 1)][size_t(unit)] = a.Active;
      initiative[size_t(side - 1)][size_t(unit)] = a.Initiative;
      f.Reach = a.Reach;
      f.EnemySide = a.EnemySide;
      f.Immobile = a.Immobile;
      f.Unhurtable = a.Unhurtable;
    }

  // The decision's own pass keeps each unit's part with what it read. A preview under which the
  // same units live and can act as they could there takes the part of every unit that read
  // nothing the preview changed: it would come out the same. Only the previewed unit's turn order
  // key may differ: its part and its enemies' parts read it, to learn who acts before whom, and
  // are worked out again where that changed. The strike-backs the acting unit's
  // part writes are read by the parts of its side after it, worked out again when they changed.
  // Only a spell caster previews: other units' passes keep no parts.
  const bool ownPass = !preview && kept && previewed.Caching;
  const bool record = ownPass && acting && acting->AttackClass == AttackMagic;
  bool incremental = askedBefore && own.ActKey == actKey;
  bool keyChanged = false;
  if (incremental && own.Steady != asked) {
    TForecastBlows::TSteadyUnits same = asked;
    if (previewed.Work >= 0) {
      int32_t& key = same[size_t(s.WorkSide - 1)][size_t(s.WorkUnit)].Initiative;
      key = own.Steady[size_t(s.WorkSide - 1)][size_t(s.WorkUnit)].Initiative;
    }
    keyChanged = previewed.Work >= 0 && own.Steady == same;
    incremental = keyChanged;
  }
  // Whether the part of the unit learns otherwise who acts before whom under the changed key.
  auto orderChanged = [&](int32_t su, int32_t u) {
    const int32_t ws = s.WorkSide, wu = s.WorkUnit;
    const int32_t was = own.Steady[size_t(ws - 1)][size_t(wu)].Initiative,
                  is = initiative[size_t(ws - 1)][size_t(wu)];
    if (su == ws && u == wu) {
      const int32_t sx = OtherSide(ws);
      for (int32_t x = 1; x <= count[size_t(sx)]; ++x) {
        if (!active[size_t(sx - 1)][size_t(x)]) continue;
        const int32_t key = initiative[size_t(sx - 1)][size_t(x)];
        const bool acts = Battle_Unit(s, sx, x)->ActionsLeft > 0;
        if (ActsBefore(actKey, was, key, acts) != ActsBefore(actKey, is, key, acts)) return true;
      }
      return false;
    }
    if (su == ws || !active[size_t(ws - 1)][size_t(wu)]) return false;  // not its enemy
    const int32_t key = initiative[size_t(su - 1)][size_t(u)];
    const bool acts = Battle_Unit(s, ws, wu)->ActionsLeft > 0;
    return ActsBefore(actKey, key, was, acts) != ActsBefore(actKey, key, is, acts);
  };
  bool strikeBacksChanged = false;

  // Whether each unit can strike each unit of the other side from where it stands: bit x of
  // [side - 1][unit]. Each unit's evaluation asks it of both; asked once per pair, and taken from
  // the own pass by a preview that changed nothing those answers read.
  std::array<std::array<uint16_t, BattleUnitsPerSide + 1>, BattleSides> strikesOn{};
  if (record) own.StrikeReads = {};
  if (incremental && !ReadsChanged(own.StrikeReads, previewed)) {
    strikesOn = own.StrikesOn;
  } else {
    for (int32_t side = 1; side <= BattleSides; ++side)
      for (int32_t unit = 1; unit <= count[size_t(side)]; ++unit) {
        if (!active[size_t(side - 1)][size_t(unit)]) continue;
        const int32_t other = OtherSide(side);
        for (int32_t x = 1; x <= count[size_t(other)]; ++x)
          if (active[size_t(other - 1)][size_t(x)] &&
              Strikes(s, blows, previewed, record ? &own.StrikeReads : nullptr, side, unit, other, x))
            strikesOn[size_t(side - 1)][size_t(unit)] |= uint16_t(1u << x);
      }
  }
  if (record) own.StrikesOn = strikesOn;

  TApproachTable table{};
  int32_t tableRows = 0;
  for (int32_t su = 1; su <= BattleSides; ++su) {
    const int32_t sx = OtherSide(su);
    const int32_t enemyCount = count[size_t(sx)];
    for (int32_t u = 1; u <= count[size_t(su)]; ++u) {
      TUnit& U = *Battle_Unit(s, su, u);
      TBattleForecast& slot = fc[size_t(su - 1)][size_t(u - 1)];
      const bool isActing = su == actSide && u == actUnit;
      if (record) {
        s.UnitReads.Mask = s.UnitReads.HealthMask = 0;
        s.UnitReads.Fields.fill(0);
        Battle_CureReads() = 0;
      }
      const int32_t health = BattleUnit_Health(s, su, u);
      if (health < 1 || BattleUnit_HasBonus(s, su, u, B::eParalysation)) {
        const TBattleForecast real = WriteDownForecast(s, su, u, preview);
        if (!preview) slot = real;
        continue;
      }
      if (incremental) {
        const TForecastBlows::TUnitPart& part = own.Parts[size_t(su - 1)][size_t(u - 1)];
        const bool readChanged = ReadsChanged(part.Reads, previewed) || (keyChanged && orderChanged(su, u)) ||
                                 (strikeBacksChanged && su == actSide && u > actUnit);
        if (!readChanged) {
          TOwnFields::Copy(slot, part.Own);
          for (int32_t x = 1; x <= enemyCount; ++x) {
            TBattleForecast& X = fc[size_t(sx - 1)][size_t(x - 1)];
            X.MaxDamage = std::max(X.MaxDamage, part.Took[size_t(x)]);
            if ((part.MetUnhurtable >> x) & 1) X.FacesUnhurtable = 1;
            if (isActing) TStrikeBacks::Copy(X, own.AfterActing[size_t(x - 1)]);
          }
          continue;
        }
      }
      // Outside the own pass the part is not kept.
      thread_local TForecastBlows::TUnitPart scratch;
      TForecastBlows::TUnitPart& P = record ? own.Parts[size_t(su - 1)][size_t(u - 1)] : scratch;
      P.Took.fill(0);
      P.MetUnhurtable = 0;
      P.Own.ActingDamage = 0;
      TPartReads* reads = nullptr;
      if (record) {
        P.Reads = {};
        reads = &P.Reads;
      }
      TBattleForecast& F = P.Own;
      const int32_t maxHP = BattleUnit_GetStat(s, su, u, 1);
      int64_t threat = 0;
      int64_t loss = 0;
      if (!U.SilverStruck) {
        for (B b : {B::Regeneration, B::bRegeneration, B::pRegeneration})
          if (BattleUnit_HasBonus(s, su, u, b)) loss += R.BV(b);
      }
      if (BattleUnit_HasBonus(s, su, u, B::ePoison)) loss -= R.BV(B::ePoison);
      if (BattleUnit_HasBonus(s, su, u, B::Poisoned)) loss -= R.BV(B::Poisoned);
      if (loss != 0) threat = -(int64_t(maxHP) * loss / 100);
      const int32_t will = BattleUnit_GetStat(s, su, u, 8);
      if (BattleUnit_HasBonus(s, su, u, B::eWillLost) && will < 0) threat -= will;
      if (BattleUnit_HasBonus(s, su, u, B::eInvalid))
        threat += RoundHalfEven(static_cast<long double>(maxHP) * R.BV(B::eInvalid) / 100);

      const int32_t ownKey = initiative[size_t(su - 1)][size_t(u)];
      const bool uMelee = U.AttackClass == AttackMelee;
      int64_t total = 0, dealt = 0, now = 0, hitSum = 0, maxIn = 0, approach = 0;
      int32_t dealtCount = 0, hits = 0, kills = 0, approachCount = 0;
      int64_t threatBefore = 0, meleeThreat = 0, meleeBefore = 0;
      int32_t threatCount = 0, beforeCount = 0, meleeCount = 0, meleeBeforeCount = 0;

      // The pass changes nothing the hit rules read, so each blow is worked out once.
      std::array<int32_t, BattleUnitsPerSide + 1> blowOn{}, expected{};
      for (int32_t x = 1; x <= enemyCount; ++x) {
        if (!active[size_t(sx - 1)][size_t(x)]) continue;
        blowOn[size_t(x)] =
            Blow(battle, blows, previewed, reads, facts[size_t(sx - 1)][size_t(x)].Magic, sx, x, su, u, 0);
        expected[size_t(x)] =
            Blow(battle, blows, previewed, reads, facts[size_t(su - 1)][size_t(u)].Magic, su, u, sx, x, 4);
        if (reads) AddStrikeReads(blows, *reads, su, u, sx, x), AddStrikeReads(blows, *reads, sx, x, su, u);
        total += blowOn[size_t(x)];
        const int32_t v = expected[size_t(x)];
        if (v > 0) dealt += v, ++dealtCount;
      }

      // The place of each reach direction round the unit in the table, in the order first met.
      std::array<int8_t, HexDirections> placeOf;
      placeOf.fill(-1);
      int32_t cellCount = 0;
      // Only the rows the unit before used are cleared: the whole table is large for every unit.
      std::fill_n(table.begin(), tableRows, TApproachTable::value_type{});
      const bool uFirst = BattleUnit_HasFirstStrike(s, su, u);
      // Worked out for the acting unit alone: the loop's counters go by value.
      auto extras = [&battle, &s, &R, &fc, &U, &blowOn, sx, su, u, uFirst](int32_t x, bool approaching) {
        TBattleForecast& X = fc[size_t(sx - 1)][size_t(x - 1)];
        const TUnit& XU = *Battle_Unit(s, sx, x);
        const bool xFirst = BattleUnit_HasFirstStrike(s, sx, x);
        const bool xStance = XU.Stance == uint8_t(B::pCounterSpear);
        const bool uStance = U.Stance == uint8_t(B::pCounterSpear);
        if (!approaching) {
          if (XU.AttackClass != AttackMelee) return;
          if (xFirst && xStance) X.StrikeBack = X.StrikeBackStance = Hit(battle, sx, x, su, u, 10);
          if (uFirst) {
            X.FirstStrikeValue = Hit(battle, su, u, sx, x, 10);
            if (uStance) X.CounterValue = X.FirstStrikeValue;
            X.FirstStrikeSaving = blowOn[size_t(x)] - Hit(battle, sx, x, su, u, 9);
          }
        } else {
          if (xFirst) {
            X.StrikeBackStance = Hit(battle, sx, x, su, u, 10);
            if (xStance)
              X.StrikeBack = X.StrikeBackStance;
            else if (!U.Engaged)
              X.StrikeBack = Hit(battle, sx, x, su, u, 8);
          }
          if (uFirst) {
            X.FirstStrikeValue = Hit(battle, su, u, sx, x, 10);
            X.CounterValue = uStance ? X.FirstStrikeValue : Hit(battle, su, u, sx, x, 8);
            X.FirstStrikeSaving = blowOn[size_t(x)] - Hit(battle, sx, x, su, u, 9);
          }
        }
        if (BattleUnit_HasBonus(s, sx, x, B::BackStrike) || BattleUnit_HasBonus(s, sx, x, B::eEvilProtect))
          X.ExtraStrike = ClampToInt16(Hit(battle, sx, x, su, u, 11));
        if (BattleUnit_HasBonus(s, sx, x, B::pMagicRecoil))
          X.ExtraStrike = ClampToInt16(R.BV(B::pMagicRecoil));
      };
      auto strikeOf = [&](int32_t x, int32_t m) {
        TBattleForecast& X = fc[size_t(sx - 1)][size_t(x - 1)];
        if (m == 0 && facts[size_t(su - 1)][size_t(u)].Unhurtable)
          X.FacesUnhurtable = 1, P.MetUnhurtable |= uint16_t(1u << x);
        X.MaxDamage = std::max(X.MaxDamage, m);
        P.Took[size_t(x)] = m;
        if (acting && sx == actSide && x == actUnit) F.ActingDamage = m;
      };

      for (int32_t x = 1; x <= enemyCount; ++x) {
        if (!active[size_t(sx - 1)][size_t(x)]) continue;
        const TUnit& XU = *Battle_Unit(s, sx, x);
        const bool xMelee = XU.AttackClass == AttackMelee;
        const bool before =
            ActsBefore(actKey, ownKey, initiative[size_t(sx - 1)][size_t(x)], XU.ActionsLeft > 0);
        if ((strikesOn[size_t(sx - 1)][size_t(x)] >> u) & 1) {
          const int32_t m = blowOn[size_t(x)];
          strikeOf(x, m);
          now += m;
          if (m != 0) threat += m, ++threatCount;
          if (xMelee) meleeThreat += m, ++meleeCount;
          if (isActing) extras(x, false);
          if (before) {
            threatBefore += m, ++beforeCount;
            if (xMelee) meleeBefore += m, ++meleeBeforeCount;
          }
        } else if (xMelee && !XU.Engaged && !facts[size_t(sx - 1)][size_t(x)].Immobile) {
          const TCellMap& map = approachMap(sx, x);
          const int32_t reach = facts[size_t(sx - 1)][size_t(x)].Reach;
          const std::array<int8_t, HexDirections>& cellOf = around(su, u);
          std::array<int32_t, ApproachCandidates> mine{};
          int32_t mineCount = 0;
          // Each direction names its own cell.
          for (int32_t dir = 1; dir <= reach; ++dir) {
            const int32_t c = cellOf[size_t(dir)];
            if (c < 0) continue;
            const int32_t v = map[size_t(c)];
            if (v < 1 || v >= MoveMapFree) continue;
            int8_t& place = placeOf[size_t(dir)];
            if (place < 0) {
              if (cellCount == ApproachCandidates) continue;
              place = int8_t(cellCount++);
            }
            mine[size_t(mineCount++)] = place;
          }
          if (mineCount > 0) {
            const int32_t m = blowOn[size_t(x)];
            strikeOf(x, m);
            maxIn = std::max<int64_t>(maxIn, m);
            if (isActing) extras(x, true);
            const TBattleForecast& X = fc[size_t(sx - 1)][size_t(x - 1)];
            for (int32_t k = 0; k < mineCount; ++k) {
              TApproachEntry& e = table[size_t(mine[size_t(k)])][size_t(x - 1)];
              e.All = ClampToInt32(int64_t(X.StrikeBack) + m + X.ExtraStrike);
              e.Early = ClampToInt32(int64_t(before ? m : 0) + X.StrikeBack);
            }
          }
        }
        if ((strikesOn[size_t(su - 1)][size_t(u)] >> x) & 1) {
          const int32_t v = expected[size_t(x)];
          if (v > 0) {
            ++hits, hitSum += v;
            if (BattleUnit_Health(s, sx, x) < v) ++kills;
          }
        }
      }

      tableRows = cellCount;
      if (cellCount > 0) {
        cellCount = ApproachTable_KeepBest(table, cellCount);
        int32_t dummy = 0;
        int64_t before2 = 0;
        int32_t beforeCount2 = 0;
        PlaceApproaches(table, cellCount, true, before2, beforeCount2, nullptr, &dummy);
        threatBefore += before2, meleeBefore += before2;
        beforeCount += beforeCount2, meleeBeforeCount += beforeCount2;
        int64_t all = 0;
        int32_t allCount = 0;
        PlaceApproaches(table, cellCount, false, all, allCount, &approach, &approachCount);
        threat += all, meleeThreat += all;
        threatCount += allCount, meleeCount += allCount;
      }

      if (hits == 0 && uMelee && !U.Engaged && !facts[size_t(su - 1)][size_t(u)].Immobile) {
        const TCellMap& map = approachMap(su, u);
        const int32_t reach = facts[size_t(su - 1)][size_t(u)].Reach;
        for (int32_t x = 1; x <= enemyCount; ++x) {
          if (!active[size_t(sx - 1)][size_t(x)]) continue;
          const std::array<int8_t, HexDirections>& cellOf = around(sx, x);
          int32_t last = -1;
          for (int32_t dir = 1; dir <= reach; ++dir) {
            const int32_t c = cellOf[size_t(dir)];
            if (c < 0) continue;
            const int32_t v = map[size_t(c)];
            if (v >= 1 && v < MoveMapFree) last = c;
          }
          if (last < 0) continue;
          const TCell attackCell{last / 6 - 3, last % 6 + 1};
          const int32_t v = Hit(battle, su, u, sx, x, 6, attackCell);
          if (v > 0) {
            ++hits, hitSum += v;
            if (BattleUnit_Health(s, sx, x) < v) ++kills;
          }
        }
      }
      if (U.AttackClass == AttackMagic) {
        for (int32_t t = 1; t <= count[size_t(su)]; ++t) {
          if (!active[size_t(su - 1)][size_t(t)]) continue;
          const int32_t v = Blow(battle, blows, previewed, reads, true, su, u, su, t, 0);
          if (v > 0) ++hits, ++dealtCount, hitSum += v, dealt += v;
        }
      }
      F.TargetCount = ClampToInt16(hits);
      F.KillCount = ClampToInt16(kills);
      dealtCount = std::max(dealtCount, 1);
      hits = std::max(hits, 1);
      if (approach > 0) now += approachCount < 2 ? maxIn : (approach - maxIn) / (approachCount - 1) + maxIn;

      const long double realA = (static_cast<long double>(dealt) / dealtCount + 3.0L * hitSum / hits) / 4;
      int64_t a = RoundHalfEven(realA * 10000);
      const int64_t f = RoundHalfEven(((3.0L * now + total) / 4 + 1) * 10000);
      if (a == 0 && U.AttackClass == AttackMagic && !BattleUnit_HasBonus(s, su, u, B::eInvulnerability)) {
        const int64_t mp = BattleUnit_GetStat(s, su, u, 5);
        const long double product = static_cast<long double>(U.Mana) * mp;
        a = mp == 0 || product <= 0 ? 0 : RoundHalfEven(std::sqrt(product) * 10000);
      }
      F.AttackValue = ClampToInt16(RoundHalfEven(static_cast<long double>(a) / 10000));
      // Survival: z rises from 0 towards 1.2036 as health outlasts the incoming damage.
      const long double t =
          f == 0 ? 0 : static_cast<long double>(health) / (static_cast<long double>(f) / 10000);
      const int64_t sq = RoundHalfEven(t * t * 10000);
      const long double sr = static_cast<long double>(sq) / 10000;
      const int64_t z = RoundHalfEven(sr / (sr / 1.2036L + 0.17L) * 10000);
      F.Value = RoundHalfEven(static_cast<long double>(a) * z / 10000);
      F.Threat = ClampToInt32(threat);
      F.ThreatCount = threatCount;
      F.ThreatBeforeTurn = ClampToInt32(threatBefore);
      F.ThreatBeforeTurnCount = beforeCount;
      F.MeleeThreat = ClampToInt32(meleeThreat);
      F.MeleeThreatCount = meleeCount;
      F.MeleeThreatBeforeTurn = ClampToInt32(meleeBefore);
      F.MeleeThreatBeforeTurnCount = meleeBeforeCount;
      TOwnFields::Copy(slot, F);
      if (record) {
        // The part's own questions, beside those of the answers it took.
        for (size_t i = 0; i < P.Reads.Fields.size(); ++i) P.Reads.Fields[i] |= s.UnitReads.Fields[i];
        P.Reads.Health |= s.UnitReads.HealthMask;
        P.Reads.Cure |= Battle_CureReads();
      }
      if (isActing) {
        const std::array<TBattleForecast, BattleUnitsPerSide>& after = fc[size_t(sx - 1)];
        if (record) own.AfterActing = after;
        for (int32_t x = 1; incremental && x <= enemyCount; ++x)
          strikeBacksChanged =
              strikeBacksChanged || !TStrikeBacks::Same(after[size_t(x - 1)], own.AfterActing[size_t(x - 1)]);
      }
    }
  }
  for (int32_t su = 1; su <= BattleSides; ++su)
    for (int32_t u = 1; u <= UnitCount(s, su); ++u) {
      TUnit& U = *Battle_Unit(s, su, u);
      const bool down = BattleUnit_Health(s, su, u) < 1 || BattleUnit_HasBonus(s, su, u, B::eParalysation);
      if (down && !preview) continue;  // already written
      BattleUnit_SetForecast(U, fc[size_t(su - 1)][size_t(u - 1)], preview);
    }
  if (ownPass) {
    own.PartsKept = record;
    own.Generation = blows.Generation;
    own.Side = actSide, own.Unit = actUnit;
    own.Forecasts = fc;
    own.Alive = alive;
    own.ActKey = actKey;
    own.Steady = asked;
  }
}

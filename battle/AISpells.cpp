// A mage's spell choice: every castable spell previewed on every cell it can target, the forecast
// pass rerun under the preview, and the difference weighted by how long the effect matters; or
// its energy bursts, a mana potion, meditation, or waiting.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "battle/AIChooseAction.h"
#include "battle/AIOrders.h"
#include "battle/BattleField.h"
#include "battle/BattleStats.h"
#include "battle/Hits.h"
#include "battle/HitsSupport.h"
#include "campaign/Equipment.h"
#include "campaign/MainAIOptions.h"

namespace {

using B = TBonusType;
using E = TSpellEffect;

// Divisors by the number of threats; a count past the table takes its last entry.
constexpr std::array<int64_t, 16> ThreatDivisor = {0, 1, 3, 5, 8, 11, 14, 18, 22, 26, 31, 35, 41, 46, 51, 57};

// value div K[count]; a zero divisor leaves the value unscaled.
int64_t DivideByThreats(int64_t value, int64_t count) {
  // Negative counts fall on entry 0 and leave the value as it is. A value of 100 with four threats
  // gives 100 / 8 = 12.
  const int64_t k = ThreatDivisor[size_t(std::clamp<int64_t>(count, 0, 15))];
  return k == 0 ? value : value / k;
}

int32_t Hit(TBattle& battle, int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit,
            uint8_t mode) {
  ++BattleAI_Counters().Hits;
  return Battle_CalkHit(battle, side, unit, targetSide, targetUnit, mode);
}

// The stored count is clamped to the side's places, so loops up to it stay within the army; a
// missing army counts as empty.
int32_t UnitCount(const TBattleState& state, int32_t side) {
  const TBattleArmy* army = Battle_Side(state, side);
  return army ? std::clamp<int32_t>(army->UnitCount, 0, BattleUnitsPerSide) : 0;
}

// Also false for a place without a unit, so callers can dereference Battle_Unit once this has
// returned true.
bool Lives(const TBattleState& s, int32_t side, int32_t unit) {
  const TUnit* u = Battle_Unit(s, side, unit);
  return u && u->Health > 0;
}

// A positive occupancy entry belongs to side 1 and a negative one to side 2. An entry beyond the
// side's places returns 0 while the side stays set, so callers must test the unit number too.
int32_t UnitOn(const TBattleState& s, const TCell& c, int32_t& side) {
  const int32_t entry = CellMap_Get(s.Occupancy, c);
  side = entry > 0 ? 1 : entry < 0 ? 2 : 0;
  const int64_t unit = Occupancy_UnitNumber(entry);
  return unit <= BattleUnitsPerSide ? int32_t(unit) : 0;
}

bool FearImmune(const TBattleState& s, int32_t side, int32_t unit) {
  return BattleUnit_HasBonus(s, side, unit, B::Fearless) || BattleUnit_HasBonus(s, side, unit, B::eCourage) ||
         BattleUnit_HasBonus(s, side, unit, B::pFearless);
}

// What fear takes from the unit: its attack stat's share, for a mage the mana it would lose.
int64_t FearValue(const TBattle& battle, int32_t side, int32_t unit, bool rounded) {
  const TBattleState& s = battle.State;
  const TUnit& u = *Battle_Unit(s, side, unit);
  const int64_t stat = BattleUnit_GetStat(s, side, unit, 0);
  const int64_t fear = battle.UnitRules.BV(B::eFear);
  // The two forms differ only in the fraction: a fear bonus of 5 on a stat of 23 is 690 / 100,
  // which gives 7 rounded and 6 truncated.
  int64_t v =
      rounded ? RoundHalfEven(static_cast<long double>(fear) * 6 * stat / 100) : fear * 6 * stat / 100;
  // For a mage the loss is only the mana above the lowered maximum. With a maximum of 100 and a
  // share of 15 the ceiling is 85, so 90 mana loses 5 and 80 mana loses nothing.
  if (u.AttackClass == AttackMagic) {
    const int64_t mp = BattleUnit_GetStat(s, side, unit, 5);
    v = mp - v < u.Mana ? u.Mana - (mp - v) : 0;
  }
  return v;
}

struct THealer {
  int32_t Spell = 0;
  int32_t Effect = 0;
  int32_t Value = 0;
  int32_t Mana = 0;
};
// The cure effects of the enemy healers' books, without allocating: one per effect of each book
// place of each enemy at most.
struct THealers {
  // Nothing checks the bound on insertion. The capacity suffices because the list is filled only
  // while it is empty, so one pass over the enemies is the most it ever receives.
  std::array<THealer, size_t(BattleUnitsPerSide* UnitSpellBookSize * 3)> Items{};
  size_t Count = 0;
  bool empty() const { return Count == 0; }
  void push_back(const THealer& healer) { Items[Count++] = healer; }
  const THealer* begin() const { return Items.data(); }
  const THealer* end() const { return Items.data() + Count; }
};

// Cells with no action code or with mPoint are left out of the scoring, so their entries keep the
// initial value.
bool IsTargetCode(uint8_t code) { return code != 0 && code != mPoint; }

}  // namespace

// Scores are found by trial: each target cell gets the spell as a preview, the forecasts are run
// again, and the real and preview forecasts of the same units are compared. The preview fields and
// the action map are shared battle state and keep whatever the last trial left there, so a caller
// that needs the targets of one spell must call Spell_CalkTargets again.
void AI_ScoreSpells(TAIDecision& d, TAISpellScores& scores) {
  TBattle& battle = d.Battle;
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  TUnit& self = *Battle_Unit(s, d.Side, d.Unit);
  const bool insane = BattleUnit_HasBonus(s, d.Side, d.Unit, B::eInsanity);
  // Insanity swaps the sides for the whole scoring: the mage's former enemies count as allied and
  // its own side as the enemy.
  const int32_t allied = insane ? OtherSide(d.Side) : d.Side;
  const int32_t enemy = OtherSide(allied);
  const TBattleArmy& alliedArmy = *Battle_Side(s, allied);
  scores = TAISpellScores{};
  // How many rounds an effect is likely to matter.
  std::array<long double, BattleSides> rounds{};
  // For each side this takes the mean of health over threat among its threatened units, times the
  // number of blows expected, over the living opponents. Units of 60 health under 30 threat and 40
  // under 40 give 2 + 1 = 3; with four blows and three opponents that is 3 * 4 / 2 / 3 = 2 rounds.
  // A side without threatened units or without opponents gets 0, which also avoids the division by
  // zero.
  for (int32_t side = 1; side <= BattleSides; ++side) {
    int64_t n = 0, c = 0;
    long double h = 0;
    int32_t others = 0;
    for (int32_t u = 1; u <= UnitCount(s, OtherSide(side)); ++u)
      others += Lives(s, OtherSide(side), u) ? 1 : 0;
    for (int32_t u = 1; u <= UnitCount(s, side); ++u) {
      if (!Lives(s, side, u)) continue;
      const TBattleForecast f = Battle_Forecast(s, side, u);
      const int32_t health = Battle_Unit(s, side, u)->Health;
      if (health < f.ThreatBeforeTurn)
        ++n, c += f.ThreatBeforeTurnCount, h += static_cast<long double>(health) / f.ThreatBeforeTurn;
      else if (f.Threat >= 1)
        ++n, c += f.ThreatCount, h += static_cast<long double>(health) / f.Threat;
    }
    rounds[size_t(side - 1)] = n == 0 || others == 0 ? 0 : h * c / n / others;
  }
  // The shorter of the two estimates limits how long an effect can count. It stays 1 when either
  // side has no estimate or both are equal.
  long double cap = 1;
  if (rounds[0] > 0 && rounds[0] < rounds[1])
    cap = rounds[0];
  else if (rounds[1] > 0 && rounds[1] < rounds[0])
    cap = rounds[1];

  std::fill(std::begin(self.SpellCastable), std::end(self.SpellCastable), uint8_t(0));
  const int32_t staff = WeaponKind(self) == uint8_t(B::bStaff) ? 1 : 0;
  int32_t lifestealer = 0;
  for (int32_t x = 1; x <= UnitCount(s, enemy); ++x)
    if (Lives(s, enemy, x) && BattleUnit_HasBonus(s, enemy, x, B::pLifesteal)) lifestealer = x;

  THealers healers;
  // Only the previewed unit (and a strike circle's neighbours) change from one preview to the next,
  // and from the decision's own pass to the first preview.
  thread_local TForecastBlows ownBlows;
  // The fallback store is thread-local and outlives the call, so it is cleared to keep blows of an
  // earlier decision out of this one. A store handed in with the decision is kept, since its blows
  // still apply.
  if (!d.Blows) ownBlows.Clear();
  TForecastBlows& blows = d.Blows ? *d.Blows : ownBlows;
  for (int32_t k = 1; k <= UnitSpellBookSize; ++k) {
    const TUnitSpell book = self.SpellBook[k - 1];
    const TSpell* spell = Spell_Of(R.Rules, book.Spell);
    if (!spell) continue;
    TCellMap& score = scores.Score[size_t(k - 1)];
    TByteCellMap& doubtful = scores.Doubtful[size_t(k - 1)];
    // F is the number of rounds the effect is weighted with, 0 for an instant spell. A time of 3
    // with a staff makes 4, which a cap of 2.5 cuts to 2.5.
    const long double F = spell->Time < 1 ? 0 : std::min<long double>(spell->Time + staff, cap);
    // This call fills the action map read below. A spell without targets is skipped before it is
    // marked castable, so its scores stay at their initial values.
    if (Spell_CalkTargets(battle, d.Side, d.Unit, k) <= 0) continue;
    self.SpellCastable[k - 1] = 1;
    d.SpellCastable = true;
    bool evilEye = false;
    for (int e = 0; e < 3; ++e) evilEye = evilEye || spell->EffectBonus[e] == uint8_t(B::eEvilEye);
    // The healers are needed only to judge an evil eye, so they are gathered when the first
    // castable spell with that bonus turns up and reused for later ones. Effect numbers are stored
    // from 1, as Spell_CalkPower is given them.
    if (evilEye && healers.empty()) {
      for (int32_t x = 1; x <= UnitCount(s, enemy); ++x) {
        const TUnit* X = Battle_Unit(s, enemy, x);
        if (!Lives(s, enemy, x) || X->MagicSchool != 3) continue;
        for (const TUnitSpell& hs : X->SpellBook) {
          const TSpell* sp = Spell_Of(R.Rules, hs.Spell);
          for (int e = 0; sp && e < 3; ++e)
            if (sp->Effect[e] == uint8_t(E::eCure)) healers.push_back({hs.Spell, e + 1, hs.Value, X->Mana});
        }
      }
    }
    // A copy fixes the set of target cells, so the scoring, the mass sum and the final scaling all
    // run over the same cells whatever happens to the shared map meanwhile.
    const TByteCellMap targets = s.ActionMap;
    int64_t lifeSteal = 0;
    for (int32_t i = 0; i < CellMapSize; ++i) {
      if (!IsTargetCode(targets[size_t(i)])) continue;
      // Inverts the map index: 0 is the cell (-3, 1) and 20 is (0, 3). Y starts at 1, which leaves
      // Y = 0 free to mean no cell.
      const TCell c{i / 6 - 3, i % 6 + 1};
      int32_t ts = 0;
      const int32_t tu = UnitOn(s, c, ts);
      int64_t value = 0;
      if (tu == 0 || ts == 0) {
        // Empty cell: a summoned ghost frightens the enemies round it.
        for (int e = 0; e < 3; ++e) {
          if (spell->Effect[e] != uint8_t(E::eSummonGhost)) continue;
          const int32_t school = self.MagicSchool;
          const std::vector<int32_t>& ghosts = R.AI.SummonGhostTypes;
          // Schools count from 1 while the list counts from 0. A school outside the list gives
          // type 0, which the next check turns into no ghost; the fright is then still scored, but
          // no will loss.
          const int32_t ghostType =
              school >= 1 && size_t(school) <= ghosts.size() ? ghosts[size_t(school - 1)] : 0;
          const TUnit* ghost = ghostType >= -MaxUnitTypes && ghostType <= MaxUnitTypes && ghostType != 0
                                   ? &R.Rules.UnitTypeTable[ghostType]
                                   : nullptr;
          const int32_t ghostSchool = ghost ? ghost->MagicSchool : 0;
          int64_t w = 0, hm = 0;
          for (int32_t dir = 1; dir <= 6; ++dir) {
            TCell n;
            if (!Hex_Neighbour(c.X, c.Y, dir, n.Y, n.X)) continue;
            int32_t ns = 0;
            const int32_t nu = UnitOn(s, n, ns);
            if (nu == 0 || !Lives(s, ns, nu)) continue;
            const TUnit& N = *Battle_Unit(s, ns, nu);
            const int64_t av = Battle_Forecast(s, ns, nu).AttackValue;
            if (ns == enemy) {
              // Each enemy not yet afraid and not immune adds three times its worth and each such
              // ally takes away two. With an attack value of 10 and a fear value of 4, that is
              // +120 for an enemy and -80 for an ally.
              if (N.FearLevel == 0 && !FearImmune(s, ns, nu)) w += av * FearValue(battle, ns, nu, true) * 3;
              if (ghost && ghostSchool >= 0 && ghostSchool < int32_t(R.Rules.SchoolBattleSpells.size())) {
                const TSchoolBattleSpells& list = R.Rules.SchoolBattleSpells[size_t(ghostSchool)];
                for (int32_t j = 0; j < std::clamp(list.Count, 0, MaxSchoolBattleSpells); ++j) {
                  const TSpell* sp = Spell_Of(R.Rules, list.Spells[size_t(j)]);
                  if (!sp || !sp->WillLoss) continue;
                  // The power is negated so that a loss counts as a gain. Of all the ghost's
                  // spells and all neighbouring enemies only the best single product is kept in
                  // hm, whereas the fright in w is summed.
                  int64_t q = -int64_t(Spell_CalkPower(battle, list.Spells[size_t(j)], sp->WillLossEffect,
                                                       ghost->CurrentStats.MagicPower, 100, ns, nu, 8));
                  if (!FearImmune(s, ns, nu) && !BattleUnit_HasBonus(s, ns, nu, B::bUndead) &&
                      !BattleUnit_HasBonus(s, ns, nu, B::eFear))
                    q += R.BV(B::eFear);
                  hm = std::max(hm, q * av);
                }
              }
            } else if (N.FearLevel == 0 && !FearImmune(s, ns, nu)) {
              w -= av * FearValue(battle, ns, nu, true) * 2;
            }
          }
          value = w + hm;
        }
        // An empty cell is finished here: with nobody to preview on, the forecasts need no new
        // run.
        score[size_t(i)] = ClampToInt32(value);
        continue;
      }
      // Preview the spell on the unit there and forecast again.
      for (int32_t side = 1; side <= BattleSides; ++side)
        for (int32_t u = 1; u <= BattleUnitsPerSide; ++u)
          if (TUnit* x = Battle_Unit(s, side, u)) x->PreviewHealth = x->Health;
      BattleUnit_CalkStats(battle, ts, tu, book.Spell, book.Value, self.Mana, ts == allied);
      AI_CalkForecasts(battle, d.Side, d.Unit, &blows);
      s.WorkSide = s.WorkUnit = 0;

      const TUnit& T = *Battle_Unit(s, ts, tu);
      // The same unit is read twice, as it stands and as it would stand under the spell. Every
      // gain below is a difference between these two.
      const TBattleForecast real = BattleUnit_Forecast(T), prev = BattleUnit_Forecast(T, true);
      const int64_t health = T.Health, work = T.PreviewHealth;
      const int64_t av = real.AttackValue;
      int64_t W = 0, A = 0, K = 0, G = 0;
      bool doubt = false;
      // Only spells with a duration are scaled by the rounds; for an instant spell F is 0 and
      // would wipe out the gain.
      auto weigh = [&](int64_t g) {
        return spell->Time > 0 ? RoundHalfEven(static_cast<long double>(g) * F) : g;
      };
      if (ts == allied) {
        // An ally that would fall before its turn but survives under the spell earns its attack
        // value, and again if it also outlasts the full threat: with a value of 12 a double rescue
        // gives 24. If the first rescue does not happen, also because the ally was in no danger,
        // the score is marked doubtful.
        if (alliedArmy.CureTarget) {
          if (health < real.ThreatBeforeTurn && prev.ThreatBeforeTurn < work)
            W = av;
          else
            doubt = true;
          if (health < real.Threat && prev.Threat < work) W += av;
        }
        // A spell on an ally can also pay off through the enemies it strikes. A keeps the attack
        // value of the strongest enemy that becomes possible to fell; K adds up the health the
        // preview takes from all of them, plus the attack value of each it kills.
        if (alliedArmy.KillTarget) {
          for (int32_t x = 1; x <= UnitCount(s, enemy); ++x) {
            if (!Lives(s, enemy, x)) continue;
            const TUnit& X = *Battle_Unit(s, enemy, x);
            const TBattleForecast xr = BattleUnit_Forecast(X), xp = BattleUnit_Forecast(X, true);
            if ((X.Health >= xr.ThreatBeforeTurn && X.PreviewHealth < xp.ThreatBeforeTurn) ||
                (X.Health >= xr.Threat && X.PreviewHealth < xp.Threat))
              A = std::max<int64_t>(A, xr.AttackValue);
            K += int64_t(X.Health) - X.PreviewHealth + (X.PreviewHealth <= 0 ? xr.AttackValue : 0);
          }
        }
        // A benefit on the attacking side outweighs the missing rescue, so the doubt is withdrawn.
        if (A > 0 || K > 0) doubt = false;
        G = weigh((int64_t(real.Threat) - prev.Threat) + (int64_t(prev.AttackValue) - real.AttackValue));
        // Healing counts by need. For 30 points healed at 40 health, a threat of 50 counts all 30,
        // a threat of 25 counts 15, or 10 in round 0, and a threat of 15 counts nothing.
        if (health < prev.Threat)
          G += work - health;
        else if (health < 2 * int64_t(prev.Threat))
          G += (work - health) / (s.Round == 0 ? 3 : 2);
      } else {
        // An enemy already due to fall before its turn makes the spell doubtful, since the blow
        // may be wasted. Pushing it below the early threat earns its attack value, and below the
        // full threat earns it again.
        if (alliedArmy.KillTarget) {
          if (health < real.ThreatBeforeTurn)
            doubt = true;
          else if (work < prev.ThreatBeforeTurn)
            W = av;
          if (real.Threat < health && work < prev.Threat) W += av;
        }
        if (alliedArmy.CureTarget) {
          for (int32_t y = 1; y <= UnitCount(s, allied); ++y) {
            if (!Lives(s, allied, y)) continue;
            const TUnit& Y = *Battle_Unit(s, allied, y);
            const TBattleForecast yr = BattleUnit_Forecast(Y), yp = BattleUnit_Forecast(Y, true);
            // An ally is added only if its attack value exceeds the sum so far, so the order of
            // units matters: 10, 8, 12 gives 22, while 12, 10, 8 gives 12.
            if ((Y.Health < yr.ThreatBeforeTurn && Y.PreviewHealth >= yp.ThreatBeforeTurn) ||
                (Y.Health < yr.Threat && Y.PreviewHealth >= yp.Threat)) {
              // Each saved ally smaller than the sum so far adds to it (not the largest alone).
              if (A < yr.AttackValue) A += yr.AttackValue;
            }
          }
        }
        // The mirror of the allied case: more threat on the enemy and less attack from it are
        // gains. Threat rising from 20 to 30 and attack falling from 15 to 10 over 2 rounds give
        // 30; 12 damage is added unweighted for 42.
        G = weigh((int64_t(prev.Threat) - real.Threat) + (int64_t(real.AttackValue) - prev.AttackValue)) +
            health - work;
      }
      // A fifth of the attack stat is the least worth of a target, so one with no blow in the
      // forecast still counts. A stat of 50 and a forecast of 4 turn a gain of 42 into 10 * 42 =
      // 420.
      value = std::max<int64_t>(BattleUnit_GetStat(s, ts, tu, 0) / 5, av) * (G + W + A + K);

      // At least 1, because the insanity case divides by it.
      const int64_t maxHP = std::max(BattleUnit_GetStat(s, ts, tu, 1), 1);
      for (int e = 0; e < 3; ++e) {
        if (spell->Effect[e] == 0) continue;
        if (spell->Effect[e] == uint8_t(E::eWillLifeSteal)) {
          // Summed over all targets of this spell and used only in the mass step after the cell
          // loop.
          lifeSteal += health - work;
          // Health stolen back that saves the mage itself counts its worth.
          if (alliedArmy.CureTarget) {
            const TBattleForecast mr = BattleUnit_Forecast(self), mp = BattleUnit_Forecast(self, true);
            if (self.Health < mr.ThreatBeforeTurn && self.PreviewHealth >= mp.ThreatBeforeTurn)
              lifeSteal += mr.AttackValue;
            if (self.Health < mr.Threat && self.PreviewHealth >= mp.Threat) lifeSteal += mr.AttackValue;
          }
        }
        switch (B(spell->EffectBonus[e])) {
          case B::eInsanity: {
            int64_t v;
            // The target's own strength is what is won by turning it, so the stat of its kind of
            // attack is squared and halved.
            if (T.AttackClass == AttackMelee) {
              const int64_t a = BattleUnit_GetStat(s, ts, tu, 3);
              v = a * a / 2;
            } else if (T.AttackClass == AttackRanged) {
              const int64_t a = BattleUnit_GetStat(s, ts, tu, 4);
              v = a * a / 2;
            } else {
              v = av * av * 3;
            }
            // Scales with health from about half up to the full amount: a stat of 20 gives 200,
            // and at 50 of 100 health (100 + 50) * 200 / 200 = 150. A target that could not reach
            // anyone, or is paralysed, is worth nothing.
            value += (maxHP + health) * v / (2 * maxHP);
            if ((T.AttackClass == AttackMelee && BattleUnit_HasBonus(s, ts, tu, B::eImmobility) &&
                 !T.Engaged) ||
                BattleUnit_HasBonus(s, ts, tu, B::eParalysation))
              value = 0;
            break;
          }
          case B::eInvulnerability: {
            if (value < 1) break;
            int64_t sum = 0;
            const int32_t other = OtherSide(ts);
            // Adds up the greatest damage of adjacent living units of the given side that have
            // exactly one target in the forecast; the flags narrow this to melee units and to sane
            // ones.
            auto round = [&](int32_t side, bool melee, bool sane) {
              for (int32_t dir = 1; dir <= 6; ++dir) {
                TCell n;
                if (!Hex_Neighbour(T.FormationColumn, T.FormationRow, dir, n.Y, n.X)) continue;
                int32_t ns = 0;
                const int32_t nu = UnitOn(s, n, ns);
                if (nu == 0 || ns != side || !Lives(s, ns, nu)) continue;
                if (melee && Battle_Unit(s, ns, nu)->AttackClass != AttackMelee) continue;
                if (sane && BattleUnit_HasBonus(s, ns, nu, B::eInsanity)) continue;
                const TBattleForecast f = Battle_Forecast(s, ns, nu);
                if (f.TargetCount == 1) sum += f.MaxDamage;
              }
            };
            // Shielding an ally pays only if it is engaged or due to fall before its turn, and if
            // the neighbours' damage reaches its attack value. For an engaged melee enemy the same
            // sum is taken over the units around it, without the two filters.
            if (ts == allied) {
              if (!T.Engaged && health >= real.ThreatBeforeTurn) value = 0;
              round(other, true, true);
              if (sum < av) value = 0;
            } else if (T.Engaged && T.AttackClass == AttackMelee) {
              round(other, false, false);
              if (sum < av) value = 0;
            }
            break;
          }
          case B::eCureAndMove:
            // A wounded target adds one to the root of the rounds. With F = 4, an attack value of
            // 10 and a threat of 20 this is (2 + 1) * 10 * 20 / 2 = 300.
            value += RoundHalfEven((std::sqrt(F) + (health < maxHP ? 1 : 0)) * av * prev.Threat / 2);
            break;
          case B::eStopCure:
            // If the threat over the weighted rounds exceeds its health, the target is likely to
            // fall without any cure, so blocking cures is worth half: 50 health against 30 * 2 =
            // 60.
            if (health < real.Threat * F) value /= 2;
            break;
          case B::eEvilProtect: {
            if (real.MeleeThreat < 1) break;
            int64_t p1 = 0, p2 = 0, c1 = 0, c2 = 0;
            const int32_t key = BattleUnit_Initiative(s, ts, tu);
            for (int32_t dir = 1; dir <= 6; ++dir) {
              TCell n;
              if (!Hex_Neighbour(T.FormationColumn, T.FormationRow, dir, n.Y, n.X)) continue;
              int32_t ns = 0;
              const int32_t nu = UnitOn(s, n, ns);
              if (nu == 0 || ns == ts || !Lives(s, ns, nu)) continue;
              if (Battle_Unit(s, ns, nu)->AttackClass != AttackMelee ||
                  !BattleUnit_HasBonus(s, ns, nu, B::eInsanity))
                continue;
              const int64_t nav = Battle_Forecast(s, ns, nu).AttackValue;
              // Insane melee neighbours are split by initiative, to match the forecast's split
              // into threat before the unit's turn and threat after it.
              if (BattleUnit_Initiative(s, ns, nu) > key)
                p1 += nav, ++c1;
              else
                p2 += nav, ++c2;
            }
            int64_t v = 0;
            // The insane neighbours' share is taken out of both the threat and the count before
            // dividing. An early threat of 40 from three units, one of them insane with 10, leaves
            // 30 from two, so 30 / 3 = 10.
            const int64_t index = real.MeleeThreatBeforeTurnCount - c1;
            if (real.MeleeThreatBeforeTurn >= 1 && index >= 1)
              v = DivideByThreats(real.MeleeThreatBeforeTurn - p1, index);
            const int64_t i2 = int64_t(real.MeleeThreatCount) - real.MeleeThreatBeforeTurnCount - c2;
            if (real.MeleeThreatBeforeTurnCount < real.MeleeThreatCount && i2 >= 1)
              v += DivideByThreats(int64_t(real.MeleeThreat) - real.MeleeThreatBeforeTurn - p2, i2);
            v = av * v * R.BV(B::eEvilProtect) / 100;
            // The protection is multiplied by the rounds only if the target's health exceeds the
            // scaled threat, so that it lives to use them.
            if (DivideByThreats(real.Threat, real.ThreatCount) < health) v = RoundHalfEven(v * F);
            value += v;
            break;
          }
          case B::eBloodyRage: {
            if (T.AttackClass != AttackMelee || doubt) break;
            const int32_t other = OtherSide(ts);
            for (int32_t x = 1; x <= UnitCount(s, other); ++x) {
              if (!Lives(s, other, x) || !BattleUnit_CanHit(s, ts, tu, other, x)) continue;
              // One opponent in reach that a single blow would more than kill is enough. The
              // square of the attack value then replaces the whole score instead of adding to it.
              if (Hit(battle, ts, tu, other, x, 0) > Battle_Unit(s, other, x)->Health) {
                value = av * av;
                break;
              }
            }
            break;
          }
          case B::eImmobility: {
            if (BattleUnit_HasBonus(s, ts, tu, B::eInsanity) ||
                BattleUnit_HasBonus(s, ts, tu, B::eParalysation))
              value = 0;
            // A target that melee units strike before its turn is already being fought, so holding
            // it in place is worth half, and with several such units it is also divided by the
            // rounds.
            if (prev.MeleeThreatBeforeTurnCount > 0) {
              value /= 2;
              // An instant spell has no duration to spread over.
              if (prev.MeleeThreatBeforeTurnCount > 1 && F > 0) value = RoundHalfEven(value / F);
            }
            // In round 0 an enemy that faster allies can soon meet need not be held. Each such
            // ally within 2 cells adds 3 if it shares the target's Y, else 1, to a start of 1, so
            // one with the same Y or three others reach the limit of 4.
            if (s.Round == 0) {
              int64_t w = 1;
              const int32_t key = BattleUnit_Initiative(s, ts, tu);
              for (int32_t u = 1; u <= UnitCount(s, allied); ++u) {
                if (!Lives(s, allied, u) || (allied == ts && u == tu)) continue;
                const TCell uc = BattleUnit_Cell(s, allied, u);
                if (Hex_Distance(uc, c) > 2 || BattleUnit_Initiative(s, allied, u) <= key) continue;
                w += uc.Y == c.Y ? 3 : 1;
              }
              if (w >= 4) value = 0;
            }
            break;
          }
          case B::eEvilEye: {
            if (real.Threat < 1 || healers.empty()) break;
            int64_t h = 0, last = 0;
            for (const THealer& healer : healers) {
              last =
                  Spell_CalkPower(battle, healer.Spell, healer.Effect, healer.Value, healer.Mana, ts, tu, 0);
              h = std::max(h, last);
            }
            // Each point is worth the square of the attack value. Two of them need a target in
            // danger that the spell's preview plus the strongest enemy cure would carry through,
            // before its turn or over the whole round; with a value of 10, two points add 200.
            int64_t w = last < maxHP - health ? 1 : 0;
            if (health < real.ThreatBeforeTurn && prev.ThreatBeforeTurn < work + h) ++w;
            if (health < real.Threat && prev.Threat < work + h) ++w;
            value += av * av * w;
            break;
          }
          case B::eInvalid:
            value *= 2;
            break;
          default:
            break;
        }
      }
      // A charming target gains extra worth while the enemy has a living lifestealer, measured by
      // that unit's greatest damage and attack value.
      if (lifestealer && BattleUnit_HasBonus(s, ts, tu, B::pCharming)) {
        const TBattleForecast ef = Battle_Forecast(s, enemy, lifestealer);
        value += (int64_t(ef.MaxDamage) + ef.AttackValue) * R.BV(B::pCharming);
      }
      score[size_t(i)] = ClampToInt32(value);
      doubtful[size_t(i)] = doubt ? 1 : 0;
    }
    if (spell->MassEffect || BattleUnit_HasBonus(s, d.Side, d.Unit, B::eManaBurnPos)) {
      int64_t m = 0, sum = 0, ls = 0;
      bool first = true;
      for (int32_t i = 0; i < CellMapSize; ++i) {
        if (!IsTargetCode(targets[size_t(i)])) continue;
        // The first target sets the maximum even when its score is negative; starting from 0 would
        // give a wrong base when all scores are below zero.
        if (first || score[size_t(i)] > m) m = score[size_t(i)];
        first = false;
        sum += score[size_t(i)];
      }
      bool steals = false;
      for (int e = 0; e < 3; ++e) steals = steals || spell->Effect[e] == uint8_t(E::eWillLifeSteal);
      if (steals) ls = int64_t(BattleUnit_Forecast(self).MaxDamage) * lifeSteal + 50;
      // A spell that hits everyone is worth its total wherever it is aimed, but the ranking of
      // cells must survive. Scores 50, 30 and -10 sum to 70 with a maximum of 50, so they become
      // 70, 50 and -10; cells at or below zero are not raised.
      for (int32_t& v : score)
        if (v > 0) v = ClampToInt32(v + sum + ls - m);
    }
    // Brings the scores to the scale that the limits in AI_ChooseSpell expect. A score of 420
    // becomes 42, and 14 if doubtful; the division truncates, so anything between -10 and 10
    // becomes 0.
    for (int32_t i = 0; i < CellMapSize; ++i) {
      if (!IsTargetCode(targets[size_t(i)])) continue;
      score[size_t(i)] /= 10;
      if (doubtful[size_t(i)]) score[size_t(i)] /= 3;
    }
  }
}

// Returns true when the turn's action is settled here: energy bursts, a potion, meditation or a
// step towards the target. False leaves the action to the caller, with the spell's place in Param1
// and its cell in the turn, or with a cleared cell when there is nothing to cast.
bool AI_ChooseSpell(TAIDecision& d) {
  TBattle& battle = d.Battle;
  TBattleState& s = battle.State;
  const TUnitRules& R = battle.UnitRules;
  TBattleTurn& turn = d.Turn;
  TUnit& self = *Battle_Unit(s, d.Side, d.Unit);
  TUnitBattleRecord* record = Battle_UnitRecord(s, d.Side, d.Unit);
  const bool insane = BattleUnit_HasBonus(s, d.Side, d.Unit, B::eInsanity);
  const int32_t allied = insane ? OtherSide(d.Side) : d.Side;
  const int32_t enemy = OtherSide(allied);

  // A spell chosen together with a move is cast now.
  const int64_t ordered = record ? std::abs(int64_t(record->Order.Target)) : 0;
  if (record && ordered >= 1 && ordered <= BattleUnitsPerSide && record->Order.Param1 != 0) {
    const int32_t t = record->Order.Target;
    turn.TargetSide = t > 0 ? d.Side : OtherSide(d.Side);
    turn.TargetUnit = int32_t(ordered);
    const TCell cell = BattleUnit_Cell(s, turn.TargetSide, turn.TargetUnit);
    turn.CellX = cell.X;
    turn.CellY = cell.Y;
    turn.Param1 = record->Order.Param1;
    // The order is used up here, so the same spell is not cast again next turn. The action map is
    // then refilled for the ordered spell, as the scoring that normally does so is skipped.
    record->Order.Target = 0;
    record->Order.Param1 = 0;
    Spell_CalkTargets(battle, d.Side, d.Unit, turn.Param1);
    return false;
  }

  TAISpellScores scores;
  AI_ScoreSpells(d, scores);

  // A mage with nothing to cast can be passed over, but a player's unit keeps its turn while it
  // has a potion or an ability it could use.
  turn.AutoSkip = d.SpellCastable ? 0 : 1;
  if (d.PlayerSide && (self.PotionSlotCount > 0 || (self.AbilityCount > 0 && self.Stance == 0)))
    turn.AutoSkip = 0;

  int32_t chosenSlot = 0;
  TCell chosen{};
  int32_t best = 0;
  for (int32_t k = 1; k <= UnitSpellBookSize; ++k) {
    const TCell c = CellMap_FindMax(scores.Score[size_t(k - 1)]);
    if (c.Y == 0) continue;
    const int32_t v = CellMap_Get(scores.Score[size_t(k - 1)], c);
    // The comparison is strict, so among equal scores the earlier book place wins. The first place
    // with a cell is taken whatever its score, even a negative one.
    if (chosenSlot == 0 || v > best) chosenSlot = k, chosen = c, best = v;
  }
  turn.Param1 = chosenSlot;
  const TBattleForecast mine = BattleUnit_Forecast(self);
  const int32_t health = self.Health;

  // Bursts are considered only while the whole forecast threat leaves the mage alive and its
  // stance is 0.
  if (chosenSlot != 0 && self.Stance == 0 && mine.Threat < health &&
      BattleUnit_HasBonus(s, d.Side, d.Unit, B::tEnergyBursts)) {
    int64_t total = 0, counted = 0;
    for (int32_t k = 1; k <= UnitSpellBookSize; ++k) {
      const TSpell* spell = Spell_Of(R.Rules, self.SpellBook[k - 1].Spell);
      if (!spell || spell->MassEffect) continue;
      // The mana must exceed the cost multiplied by the burn bonus: a cost of 10 and a bonus of 3
      // rule out a mage with 30 mana.
      if (int64_t(Spell_CalkManaCost(battle, d.Side, d.Unit, k, 0, 0)) * R.BV(B::eManaBurnPos) >= self.Mana)
        continue;
      int64_t max = 0, sum = 0, count = 0;
      for (int32_t i = 0; i < CellMapSize; ++i) {
        const int32_t v = scores.Score[size_t(k - 1)][size_t(i)];
        if (scores.Doubtful[size_t(k - 1)][size_t(i)] || v == 0 || v == -999) continue;
        max = std::max<int64_t>(max, v), sum += v, ++count;
      }
      // A spell counts if it has more than three sure targets or a high average. A single target
      // averages 0 here, so it never qualifies a spell.
      const int64_t average = count > 1 ? sum / count : 0;
      if (count > 3 || average > 75) total += average, ++counted;
    }
    // At least two spells must qualify, as bursts pay off through several casts. Averages of 80
    // and 40 give 60, which passes the limit of 50.
    const int64_t overall = counted > 1 ? total / counted : 0;
    if (overall > 50) {
      for (int32_t a = 1; a <= std::clamp<int32_t>(self.AbilityCount, 0, 5); ++a) {
        if (self.Abilities[a - 1] != uint8_t(B::tEnergyBursts)) continue;
        AI_SetAction(d, mAction, a);
        if (d.PlayerSide) turn.PlayerDecides = 1;
        return true;
      }
    }
  }

  if (chosenSlot == 0) {
    if (!d.PlayerSide && self.PotionSlotCount > 0) {
      const int32_t missing = BattleUnit_GetStat(s, d.Side, d.Unit, 5) - self.Mana;
      int32_t bestSlot = 0, bestMana = 0;
      for (int32_t k = 1; k <= std::clamp<int32_t>(self.PotionSlotCount, 0, 2); ++k) {
        const int32_t belt = self.PotionBeltSlot[k - 1];
        if (belt < 1 || belt > 2) continue;
        const TItems* item = Item_Of(R.Rules, self.Equipment[7 + belt]);
        if (!item) continue;
        // Takes the strongest potion that still fits below the missing mana, so none is wasted:
        // with 50 missing, 30 is drunk and 60 is left alone.
        const int32_t mana = item->dMana;
        if (mana > 0 && mana < missing && mana > bestMana) bestSlot = k, bestMana = mana;
      }
      if (bestSlot) return AI_SetAction(d, mPotion, bestSlot), true;
    }
    if (!d.PlayerSide && self.Stance == 0) {
      for (int32_t a = 1; a <= std::clamp<int32_t>(self.AbilityCount, 0, 5); ++a) {
        const uint8_t ability = self.Abilities[a - 1];
        if (ability != uint8_t(B::pMeditation) && ability != uint8_t(B::bMeditation)) continue;
        // Meditates only if more mana is missing than the bonus value of eManaPos; the first
        // meditation ability decides, and no later one is tried.
        if (BattleUnit_GetStat(s, d.Side, d.Unit, 5) - self.Mana > R.BV(B::eManaPos))
          return AI_SetAction(d, mAction, a), true;
        break;
      }
    }
    turn.CellX = turn.CellY = 0;
    return false;
  }

  turn.CellX = chosen.X;
  turn.CellY = chosen.Y;
  // The scoring left the action map of the last spell tried, so it must be rebuilt for the chosen
  // one before its code is read below.
  Spell_CalkTargets(battle, d.Side, d.Unit, chosenSlot);
  const TSpell* spell = Spell_Of(R.Rules, self.SpellBook[chosenSlot - 1].Spell);
  if (!spell || !spell->NeedsNearby) return false;
  const TCell own = BattleUnit_Cell(s, d.Side, d.Unit);
  const uint8_t code = CellMap_GetByte(s.ActionMap, chosen);
  TCell goal{};
  int32_t distance = 0;
  if (BattleUnit_HasBonus(s, d.Side, d.Unit, B::tPunishingFire) && Hex_Distance(own, chosen) > 1) {
    TCellMap map;
    Battle_CalkUnitMoveMap(s, d.Side, d.Unit, map);
    distance = MoveMap_TrimToNearestAttack(s, d.Side, d.Unit, true, map);
    // AI_FollowOrder is given this stored map at the end, so it must be the same map the goal is
    // picked from.
    s.PlayerMoveMap = map;
    for (int32_t dir = 1; dir <= 6 && goal.Y == 0; ++dir) {
      TCell n;
      // Takes the first neighbour of the target whose step count equals the shortest way to an
      // attack; without one the spell is left to the caller.
      if (Hex_Neighbour(chosen.X, chosen.Y, dir, n.Y, n.X) && CellMap_Get(map, n) == distance) goal = n;
    }
    if (goal.Y == 0) return false;
  } else if (BattleUnit_HasBonus(s, d.Side, d.Unit, B::bLevitation)) {
    TCellMap map;
    Battle_CalkUnitMoveMap(s, d.Side, d.Unit, map);
    s.PlayerMoveMap = map;
    TCellMap value{};
    for (int32_t dir = 1; dir <= 6; ++dir) {
      TCell h;
      // Held cells and those off the field, 888 and 999, are refused. Free cells without a path,
      // 777, are accepted, because a levitating mage does not walk there.
      if (!Hex_Neighbour(chosen.X, chosen.Y, dir, h.Y, h.X) || CellMap_Get(map, h) > MoveMapFree) continue;
      int64_t v = 0;
      for (int32_t dir2 = 1; dir2 <= 6; ++dir2) {
        TCell n;
        if (!Hex_Neighbour(h.X, h.Y, dir2, n.Y, n.X)) continue;
        int32_t ns = 0;
        const int32_t nu = UnitOn(s, n, ns);
        if (nu == 0 || !Lives(s, ns, nu)) continue;
        const TUnit& N = *Battle_Unit(s, ns, nu);
        if (N.FearLevel != 0 || FearImmune(s, ns, nu)) continue;
        if (ns == enemy) {
          v += FearValue(battle, ns, nu, false);
          // A will-loss effect of the ghosts' school already on the enemy keeps further ones off.
          bool haunted = false;
          for (const TUnitEffect& effect : N.Effects) {
            const TSpell* sp = Spell_Of(R.Rules, effect.Spell);
            haunted = haunted || (sp && sp->WillLoss && sp->School == uint8_t(TSpellSchool::GhostForce));
          }
          for (int32_t k = 1; k <= UnitSpellBookSize && !haunted; ++k) {
            const TSpell* sp = Spell_Of(R.Rules, self.SpellBook[k - 1].Spell);
            if (!sp || !sp->WillLoss) continue;
            // Counts only what falls below zero: a power of -30 on a stat of 20 leaves -10, which
            // adds 10 to the cell's value.
            const int64_t left =
                int64_t(Spell_CalkPower(battle, self.SpellBook[k - 1].Spell, sp->WillLossEffect,
                                        self.SpellBook[k - 1].Value, self.Mana, ns, nu, 8)) +
                BattleUnit_GetStat(s, ns, nu, 8);
            if (left < 0) v -= left;
          }
        } else {
          v -= FearValue(battle, ns, nu, false);
        }
      }
      CellMap_Set(value, h, ClampToInt32(v));
    }
    goal = CellMap_FindMax(value);
    if (goal.Y == 0) return false;
  } else {
    return false;
  }
  // The target must be taken from the spell's cell now, since AI_FollowOrder replaces that cell
  // with the step to take.
  AI_TargetFromCell(d);
  turn.Action = code;
  // A failed AI_FollowOrder can leave goal and cell fields changed, so the turn is restored from
  // this copy before the cell is cleared. If the mage already stands on the goal, the call
  // succeeds without setting an action and the spell's code stays.
  const TBattleTurn before = turn;
  if (!AI_FollowOrder(s, s.PlayerMoveMap, goal, turn)) {
    turn = before;
    turn.CellX = turn.CellY = 0;
    return false;
  }
  // Clamped to fit the byte; on the levitation path the distance was never set and stays 0.
  turn.MoveVariant = static_cast<uint8_t>(std::clamp(distance, 0, 255));
  if (d.PlayerSide) turn.PlayerDecides = 1;
  return true;
}

/*
 * Fights a long list of simulated battles and condenses the losses into a text report. The batch
 * lists its pairings in a fixed order, hands ranges of them to the worker pool, and each worker
 * stores a result in the slot of its pairing. The tallies then add up the finished battles per
 * weapon and per unit type, and the report turns them into percentages of the best. Next_
 * separates fought from unfought pairings and moves only after the pool has returned, so a report
 * may be drawn from a part of the batch. Tallied values are integers scaled by 10,000.
 */
#include "editor/AIBattle_Test/BattleTestReport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "battle/AIChooseAction.h"
#include "battle/Hits.h"
#include "battle/Simulate.h"
#include "campaign/FormationCells.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "engine/Tv6_System/Random.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"

// The position is the meaning: entry w - 1 must name weapon choice w as BattleTest_BatchWeapons
// numbers it, so kind 0 is 1 (Sword) and with a dagger 15 (Sword+Dagger). Reordering the names
// would mislabel the report.
const std::array<std::string_view, BatchWeaponCount> BatchWeaponNames = {
    "Sword",     "Axe",      "Crowbill",     "Mace",       "Dagger",          "Pole",
    "Pitchfork", "Spear",    "LongSword",    "Halberd",    "Hammer",          "Pike",
    "Lance",     "Spectral", "Sword+Dagger", "Axe+Dagger", "Crowbill+Dagger", "Mace+Dagger",
    "Claws",     "Paw",      "Sling",        "Bow",        "Arbalet",         "Gun",
    "Canon",     "Hand",     "Hand1",        "Hand2",      "Hand3",           "Hand4",
    "Hand5",     "Staff",    "Staff1",       "Staff2",     "Staff3",          "Staff4",
    "Staff5",    "Wand",     "Wand1",        "Wand2",      "Wand3",           "Wand4",
    "Wand5",     "Book",     "Book1",        "Book2",      "Book3",           "Book4",
    "Book5",
};

namespace {

// Fixed-point unit of the tallies and percentages: 10000 stands for 1.0, and 75 % is kept as
// 750000.
constexpr int64_t Scale = 10000;
constexpr const char* Dashes = "--------------------------";

// The report is UTF-8; the names are kept in the code page of the rules.
std::string TypeName(const TRulesTables& rules, int32_t type) {
  return Wide_ToUtf8(Narrow_ToWide(rules.UnitTypeTable[type].Name.Get()));
}
int64_t Round(long double value) { return static_cast<int64_t>(std::nearbyint(value)); }
std::string Number(int64_t value, int decimals) {
  return FloatToStrN(float(double(value) / Scale), decimals);
}
// Guards both the name lookup at w - 1 and the tally arrays, whose element 0 is unused.
bool ValidWeapon(int32_t w) { return w >= 1 && w <= BatchWeaponCount; }

// What the workers of one range share. The pointers are borrowed and the rules and pairings only
// read; the workers change nothing but the counter and their own elements of Results.
struct TBatchRun {
  const TBattleTest* Test = nullptr;
  const TBattleRules* Rules = nullptr;
  const std::vector<TBatchPairing>* Pairings = nullptr;
  std::vector<TBatchResult>* Results = nullptr;
  size_t Last = 0;  // the battles before it; the workers take them from Next on
  std::atomic<size_t> Next{0};
};

// Everything the battle changes is local to the call, so calls can run side by side. The result
// depends on the index as well as the pairing, because the index seeds the random stream.
TBatchResult FightPairing(const TBattleTest& test, const TBattleRules& rules, const TBatchPairing& p,
                          size_t index) {
  // The battle's units and fight draw from a stream of its own, seeded by its pairing: the same
  // draws on whichever worker, beside whatever the others draw.
  const TRandomStreamScope stream(uint32_t(index) * 2654435761u + 12345u);
  auto setup = std::make_unique<TBattleTestSetup>();
  BattleTest_Clear(*setup);
  test.FillSide(1, p.Type1, *setup, p.Weapon1);
  test.FillSide(2, p.Type2, *setup, p.Weapon2);
  // The AI level has to follow FillSide, which zeroes the whole army first.
  BattleTest_ApplyAILevel(setup->Side1, 1, 0);
  BattleTest_ApplyAILevel(setup->Side2, 2, 0);
  const TUnitRules& unitRules = *test.Context.UnitRules;
  const TBattleHooks hooks = Battle_StandardHooks(unitRules);
  const TSiegeInfo siege{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  auto state = std::make_unique<TBattleState>();
  TBattle battle{*state, unitRules, rules, siege, hooks};
  TBattleSimContext context;
  // The decision function is called from several workers at once, so one supplied by the test must
  // stand that.
  context.Decide = test.Context.Decide ? test.Context.Decide : TBattleDecide(AI_ChooseAction);
  Battle_Simulate(battle, setup->Side1, setup->Side2, uint8_t(test.Switches.ArenaRelief + 1), 0, 2, context);
  // The set-up's sides are spent: they take the results.
  Battle_CalkResults(battle, setup->Side1, setup->Side2, false);
  return TBatchResult{setup->Side1.EndTotals[0], setup->Side1.EndTotals[2], setup->Side2.EndTotals[0],
                      setup->Side2.EndTotals[2]};
}

// The atomic increment gives each index to exactly one worker, so no two write the same result and
// no lock is needed. Each call ends by stepping the counter once past Last, which does no harm as
// every range starts a new counter. The call's own number is unused.
void RunBatchWorker(int32_t, void* data) {
  TBatchRun& run = *static_cast<TBatchRun*>(data);
  for (size_t i = run.Next++; i < run.Last; i = run.Next++)
    (*run.Results)[i] = FightPairing(*run.Test, *run.Rules, (*run.Pairings)[i], i);
}

}  // namespace

bool BattleTest_IsTestUnitType(const TRulesTables& rules, int32_t type) {
  // The range is tested before the table is read, so any number may be passed in.
  if (type < 1 || type > std::min(rules.UnitCount, MaxUnitTypes)) return false;
  const TUnit& t = rules.UnitTypeTable[type];
  return t.Used != 0 && t.AttackClass != AttackMagic && t.AttackClass != AttackRanged && t.Nature == 1;
}

// An unknown type gives an empty list and so takes part in no pairing.
std::vector<int32_t> BattleTest_BatchWeapons(const TRulesTables& rules, int32_t type) {
  std::vector<int32_t> weapons;
  TItemKindSet kinds = 0;
  if (!Unit_WeaponKindsByIndex(rules, type, kinds)) return weapons;
  const bool dagger = rules.UnitTypeTable[type].Dagger != 0;
  // Kind 3 gives choice 4, or 18 with a dagger. This numbering fits melee types only;
  // TestWeaponChoice has other formulas for ranged and magic ones.
  for (int32_t k = 0; k <= 22 && int32_t(weapons.size()) < BatchMaxWeaponKinds; ++k)
    if (ItemKindSet_Has(kinds, k)) weapons.push_back(dagger ? k + 15 : k + 1);
  return weapons;
}

// Text longer than the width is returned uncut. The width counts bytes, so columns line up for the
// ASCII names and numbers used here but would not for Cyrillic UTF-8.
std::string PadLeft(std::string_view text, size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + std::string(text);
}
std::string PadRight(std::string_view text, size_t width) {
  return std::string(text) + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

TBattleTestBatch::TBattleTestBatch(const TBattleTest& test, TParallelizer& workers)
    : Test_(test), Workers_(workers) {
  Rules_ = test.Rules;
  // Starts from the test's own rules and lets the loader, when there is one, change this copy; the
  // test's rules stay as they are.
  if (test.Context.LoadRules) test.Context.LoadRules(Rules_);
  const TRulesTables& rules = test.Context.UnitRules->Rules;
  const int32_t count = std::min(rules.UnitCount, MaxUnitTypes);
  std::vector<int32_t> types;
  std::vector<std::vector<int32_t>> weapons(size_t(count) + 1);
  for (int32_t t = 1; t <= count; ++t)
    if (BattleTest_IsTestUnitType(rules, t)) {
      types.push_back(t);
      weapons[size_t(t)] = BattleTest_BatchWeapons(rules, t);
    }
  // The nesting order matters twice. Step needs all pairings of one side-1 type and weapon to be
  // adjacent, and the position seeds the battle's random stream, so another order gives other
  // results. Two types with 3 and 2 weapons make 5 rows of 5 pairings.
  for (int32_t u : types)
    for (int32_t w1 : weapons[size_t(u)])
      for (int32_t v : types)
        for (int32_t w2 : weapons[size_t(v)]) Pairings_.push_back({u, w1, v, w2});
  // Sized in full beforehand, so workers can write their elements without the vector ever moving.
  Results_.assign(Pairings_.size(), TBatchResult{});
}

std::string TBattleTestBatch::Caption() const {
  if (Done()) return {};
  const TRulesTables& rules = Test_.Context.UnitRules->Rules;
  const TBatchPairing& p = Pairings_[Next_];
  const std::string weapon =
      ValidWeapon(p.Weapon1) ? std::string(BatchWeaponNames[size_t(p.Weapon1 - 1)]) : "";
  return TypeName(rules, p.Type1) + " " + weapon + " -> " + TypeName(rules, p.Type2);
}

// A row ends where the side-1 type or weapon changes, found by scanning on from the next pairing.
bool TBattleTestBatch::Step() {
  if (Done()) return false;
  size_t last = Next_;
  while (last < Pairings_.size() && Pairings_[last].Type1 == Pairings_[Next_].Type1 &&
         Pairings_[last].Weapon1 == Pairings_[Next_].Weapon1)
    ++last;
  FightUpTo(last);
  return true;
}

void TBattleTestBatch::RunAll() { FightUpTo(Pairings_.size()); }

// The run lives in this stack frame, so the workers must be through with it when Run returns.
void TBattleTestBatch::FightUpTo(size_t last) {
  if (last <= Next_) return;
  TBatchRun run;
  run.Test = &Test_;
  run.Rules = &Rules_;
  run.Pairings = &Pairings_;
  run.Results = &Results_;
  run.Last = last;
  // The counter holds positions in the whole list, not in the range, so fighting row by row or all
  // at once uses the same seeds and gives the same results.
  run.Next = Next_;
  // 0..count so that every worker gets a call (the last one two): each takes battles from the
  // shared counter until none is left.
  Workers_.Run(RunBatchWorker, 0, Workers_.WorkerCount(), &run, true);
  Next_ = last;
}

// Each battle counts once for either side, so a weapon that meets itself gains two battles. With
// totals 500 and 400 and losses 200 and 400, weapon 1 gets damage 400, remaining 300 and survival
// 700; weapon 2 gets 200, 0 and 200.
TBatchTallies TBattleTestBatch::Tallies() const {
  const TRulesTables& rules = Test_.Context.UnitRules->Rules;
  TBatchTallies t;
  t.Surv.assign(size_t(std::clamp(rules.UnitCount, 0, MaxUnitTypes)) + 1, {});
  for (size_t i = 0; i < Next_; ++i) {
    const TBatchPairing& p = Pairings_[i];
    const TBatchResult& r = Results_[i];
    if (!ValidWeapon(p.Weapon1) || !ValidWeapon(p.Weapon2)) continue;
    // Widened to 64 bits before scaling: from 214,749 health points on, the product with 10,000 no
    // longer fits 32 bits.
    const int64_t t1 = r.Total1, l1 = r.Lost1, t2 = r.Total2, l2 = r.Lost2;
    ++t.Battles[size_t(p.Weapon1)];
    ++t.Battles[size_t(p.Weapon2)];
    t.Damage[size_t(p.Weapon1)] += l2 * Scale;
    t.Damage[size_t(p.Weapon2)] += l1 * Scale;
    t.Remaining[size_t(p.Weapon1)] += (t1 - l1) * Scale;
    t.Remaining[size_t(p.Weapon2)] += (t2 - l2) * Scale;
    t.Surv[size_t(p.Type1)][size_t(p.Weapon1)] += (l2 + t1 - l1) * Scale;
    t.Surv[size_t(p.Type2)][size_t(p.Weapon2)] += (l1 + t2 - l2) * Scale;
  }
  return t;
}

std::vector<std::string> TBattleTestBatch::ReportLines() const {
  return BattleTest_BatchReport(Test_.Context.UnitRules->Rules, Tallies());
}

// Takes the tallies by value because it overwrites them with averages and percentages.
std::vector<std::string> BattleTest_BatchReport(const TRulesTables& rules, TBatchTallies t) {
  const int32_t count = std::min(int32_t(t.Surv.size()) - 1, std::min(rules.UnitCount, MaxUnitTypes));
  // Per cent of the best; with no best (nothing fought, or nothing left) every value reads 0 %.
  auto percent = [](int64_t value, int64_t best) {
    // 300 against a best of 400 gives 750000, which prints as 75 %.
    return best > 0 ? Round((long double)value * 100 / best * Scale) : int64_t(0);
  };
  int64_t best = 0;
  for (int32_t w = 1; w <= BatchWeaponCount; ++w) {
    if (t.Battles[size_t(w)] <= 0) continue;
    // Averages per battle and per unit, five to a side: 5000 points of damage over 10 battles make
    // 100.
    t.Damage[size_t(w)] = Round((long double)t.Damage[size_t(w)] / t.Battles[size_t(w)] / 5);
    t.Remaining[size_t(w)] = Round((long double)t.Remaining[size_t(w)] / t.Battles[size_t(w)] / 5);
    best = std::max(best, t.Remaining[size_t(w)]);
  }
  for (int32_t w = 1; w <= BatchWeaponCount; ++w)
    t.Remaining[size_t(w)] = percent(t.Remaining[size_t(w)], best);
  // These sums are not divided by a battle count. In a complete batch each type and weapon fights
  // every opponent once from either side, so all have equally many battles; in a partial one the
  // sums are not comparable.
  int64_t bestSurv = 0;
  for (int32_t u = 1; u <= count; ++u)
    if (BattleTest_IsTestUnitType(rules, u))
      for (int32_t w = 1; w <= BatchWeaponCount; ++w)
        bestSurv = std::max(bestSurv, t.Surv[size_t(u)][size_t(w)]);
  for (int32_t u = 1; u <= count; ++u)
    if (BattleTest_IsTestUnitType(rules, u))
      for (int32_t w = 1; w <= BatchWeaponCount; ++w)
        t.Surv[size_t(u)][size_t(w)] = percent(t.Surv[size_t(u)][size_t(w)], bestSurv);

  std::vector<std::string> lines{"Эффективность всего оружия", Dashes};
  // Weapons that did no damage are left out, among them those that never fought.
  for (int32_t w = 1; w <= BatchWeaponCount; ++w)
    if (t.Damage[size_t(w)] > 0)
      lines.push_back(PadRight(BatchWeaponNames[size_t(w - 1)], 16) +
                      PadLeft(Number(t.Remaining[size_t(w)], 1), 6) + "% " +
                      PadLeft(Number(t.Damage[size_t(w)], 2), 6));
  lines.insert(lines.end(), {Dashes, "Живучесть юнитов", Dashes});
  for (int32_t u = 1; u <= count; ++u) {
    if (!BattleTest_IsTestUnitType(rules, u)) continue;
    lines.push_back(TypeName(rules, u));
    int64_t sum = 0, n = 0;
    for (int32_t w = 1; w <= BatchWeaponCount; ++w) {
      const int64_t s = t.Surv[size_t(u)][size_t(w)];
      if (s <= 0) continue;
      lines.push_back(PadRight(BatchWeaponNames[size_t(w - 1)], 16) + PadLeft(Number(s, 1), 6) + "%");
      sum += s;
      ++n;
    }
    if (n > 0) {
      // Mean and standard deviation over the weapons with a positive value, dividing by n. Values
      // of 80 % and 60 % give a mean of 70 and deviations of 10 each, so v is 2000000 and the
      // spread 10 %; a single weapon gives 0.
      const int64_t mean = Round((long double)sum / n);
      int64_t v = 0;
      for (int32_t w = 1; w <= BatchWeaponCount; ++w) {
        const int64_t s = t.Surv[size_t(u)][size_t(w)];
        if (s <= 0) continue;
        const long double d = (long double)(s - mean) / Scale;
        v = Round(v + d * d * Scale);
      }
      const int64_t spread = Round(std::sqrt((long double)v / n / Scale) * Scale);
      lines.push_back("========= " + PadLeft(Number(mean, 1), 6) + "% ~" + PadLeft(Number(spread, 1), 5) +
                      "%");
    }
    lines.push_back(Dashes);
  }
  return lines;
}

std::string BattleTest_ReportText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool BattleTest_WriteReport(const std::vector<std::string>& lines, std::string_view path,
                            std::string& message, bool english) {
  const std::string text = BattleTest_ReportText(lines);
  if (Platform_WriteFileAtomic(path, text.data(), text.size())) {
    message.clear();
    return true;
  }
  message = std::string(BattleTest_Texts(english).NotWritten) + std::string(path);
  return false;
}

// The caption is asked for before Step, which moves on to the next row. progress runs on the
// calling thread between rows. With no pairings at all the report is still written, holding just
// its headings.
bool BattleTest_RunBatch(const TBattleTest& test, TParallelizer& workers, std::string_view path,
                         std::string& message, const std::function<void(const std::string&)>& progress) {
  TBattleTestBatch batch(test, workers);
  while (!batch.Done()) {
    if (progress) progress(batch.Caption());
    batch.Step();
  }
  return BattleTest_WriteReport(batch.ReportLines(), path, message, test.Context.English);
}

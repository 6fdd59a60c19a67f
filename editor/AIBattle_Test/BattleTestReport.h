#pragma once
// The batch unit test: every melee unit type fights every other (itself included) with every
// weapon each can wield, five against five with the AI on both sides, and the report
// "UnitTest.Txt" compares the weapons and the unit types. The battles run on all the workers of a
// pool, each with its own set-up and state and a random stream of its own seeded by its pairing,
// so the report is the same whatever the number of workers.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/AIBattle_Test/BattleTest.h"

struct TParallelizer;

inline constexpr int32_t BatchWeaponCount = 49;
inline constexpr int32_t BatchMaxWeaponKinds = 14;
// The report names of weapon choices 1..49 (at [w - 1]).
extern const std::array<std::string_view, BatchWeaponCount> BatchWeaponNames;

// Used, neither ranged nor magic, Nature 1.
bool BattleTest_IsTestUnitType(const TRulesTables& rules, int32_t type);
// The type's weapon choices in order: kind k + 1, or k + 15 with a dagger, for the weapon kinds
// 0..22 it can wield; at most 14 (the rest is left out).
std::vector<int32_t> BattleTest_BatchWeapons(const TRulesTables& rules, int32_t type);

std::string PadLeft(std::string_view text, size_t width);
std::string PadRight(std::string_view text, size_t width);

// The tallies, values x 10,000.
struct TBatchTallies {
  std::array<int32_t, BatchWeaponCount + 1> Battles{};
  std::array<int64_t, BatchWeaponCount + 1> Damage{};
  std::array<int64_t, BatchWeaponCount + 1> Remaining{};
  std::vector<std::array<int64_t, BatchWeaponCount + 1>> Surv;  // per unit type 0..count
};

// One battle of the batch.
struct TBatchPairing {
  int32_t Type1 = 0, Weapon1 = 0, Type2 = 0, Weapon2 = 0;
};
struct TBatchResult {
  int32_t Total1 = 0, Lost1 = 0, Total2 = 0, Lost2 = 0;  // HealthTotal and HealthLost per side
};

// The whole batch, stepped one row (a side-1 type and weapon against everything) at a time so the
// window stays alive between rows.
class TBattleTestBatch {
 public:
  // The test's rules and the relief row of the window; the battle rule constants are read once.
  TBattleTestBatch(const TBattleTest& test, TParallelizer& workers);

  const std::vector<TBatchPairing>& Pairings() const { return Pairings_; }
  const std::vector<TBatchResult>& Results() const { return Results_; }
  // The caption of the next row (u's name, w1's report name, " -> ", the first v's name), UTF-8.
  std::string Caption() const;
  // Fights the next row; false when none was left.
  bool Step();
  // Fights every row left.
  void RunAll();
  bool Done() const { return Next_ >= Pairings_.size(); }
  // The tallies and the report lines (UTF-8) of the battles fought.
  TBatchTallies Tallies() const;
  std::vector<std::string> ReportLines() const;

 private:
  const TBattleTest& Test_;
  TParallelizer& Workers_;
  TBattleRules Rules_;
  std::vector<TBatchPairing> Pairings_;
  std::vector<TBatchResult> Results_;
  size_t Next_ = 0;
  // Fights the battles from the next one up to (not including) last on the workers.
  void FightUpTo(size_t last);
};

// The report of the tallies, one UTF-8 string per line.
std::vector<std::string> BattleTest_BatchReport(const TRulesTables& rules, TBatchTallies tallies);
// The report's text: the lines, each followed by CR LF.
std::string BattleTest_ReportText(const std::vector<std::string>& lines);
// Writes that text whole through a temporary file; false and the message
// when it could not be written (in English when english is set).
bool BattleTest_WriteReport(const std::vector<std::string>& lines, std::string_view path,
                            std::string& message, bool english = false);
// sbButtonRunTestClick's work: the whole batch and the report into path ("UnitTest.Txt" of the
// program folder). progress gets each row's caption before it is fought.
bool BattleTest_RunBatch(const TBattleTest& test, TParallelizer& workers, std::string_view path,
                         std::string& message, const std::function<void(const std::string&)>& progress = {});

#pragma once
// The battle rule constants of section DefaultRules of "Options_AI.ini". They start with the
// values of a game without the file; Load_BattleAIOptions reads them at the start of every
// simulated battle.
#include <array>
#include <cstdint>

struct TGameData;

struct TBattleRules {
  bool UseRetreat = true;
  bool FriendlyFear = false;
  int32_t BattleEndTurn = 25;
  int32_t MinDamage = 5;
  int32_t MinManaCost = 5;
  std::array<int64_t, 6> ExpCorrection{10000, 40000, 10000, 10000, 10000, 10000};  // x 10000
  int64_t BadWound = -2500;                                                        // negated, x 10000

  bool operator==(const TBattleRules&) const = default;
};

// Reads DefaultRules of "Options_AI.ini" (mod first) into rules; a missing file leaves rules as
// they are, a missing key takes its own default. The file is parsed once and its values reused
// until its path, size or write time changes, since every simulated battle asks for it.
void Load_BattleAIOptions(TBattleRules& rules, const TGameData& data);
void Load_BattleAIOptions(TBattleRules& rules);
// Forgets the parsed file, so the next call reads it again.
void BattleAIOptions_ClearCache();

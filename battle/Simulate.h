#pragma once
// A whole battle fought without the battle screen, the dump written for it, and the strength and
// results of the sides afterwards.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "battle/TurnOrder.h"

// What a simulation needs besides the battle: the battle AI, where and under which names the
// dump goes, and how a failure is shown.
struct TBattleSimContext {
  TBattleDecide Decide;
  // Reads the battle rule constants into the rules the battle uses; every simulation starts so.
  std::function<void()> LoadRules;
  int32_t Difficulty = 2;
  std::string SavesFolder;                            // empty: no dump is written
  std::function<std::string(int32_t army)> ArmyName;  // an army's or a garrison's name for the dump
  std::function<std::string(int32_t army)> ArmyCaption;
  bool Windowed = false;  // failures are shown and dumped only then
  std::function<void(const std::string& text, const std::string& caption)> ShowMessage;
  // The battle AI keeps worked-out answers within and between its decisions; they change no
  // decision, and off every decision works everything out afresh (for the tests that check so).
  bool AICaches = true;
  // Called in place of a turn when set; lets tests make a turn fail.
  std::function<void(int32_t turnNumber)> BeforeTurn;
};

inline constexpr int32_t BattleDumpSize = 52720;
inline constexpr int32_t BattleDumpMapsSize = 4 * 168;

// Fights the battle in mode 0..3 (0, 1, 3 put the sides back afterwards; 2 keeps the end state).
void Battle_Simulate(TBattle& battle, const TBattleArmy& side1, const TBattleArmy& side2, uint8_t kind,
                     uint8_t dayPart, uint8_t mode, const TBattleSimContext& context = {});

// The 52,720 bytes of the dump of two sides, the pending assault patched into its attacker.
std::vector<uint8_t> BattleDump_Image(const TBattleArmy& side1, const TBattleArmy& side2,
                                      const TSiegeInfo& siege);
// Writes the dump as folder + ("Error! " when error) + name + ".Bgd"; false with an error line
// when the folder is missing or the write fails.
bool Save_BattleDump(const TBattleArmy& side1, const TBattleArmy& side2, const TSiegeInfo& siege,
                     const std::string& folder, const std::string& name, bool error);

void Battle_CalkArmyStrength(TBattleArmy& side);
void Battle_CalkResults(TBattle& battle, TBattleArmy& side1, TBattleArmy& side2, bool copyOnly);

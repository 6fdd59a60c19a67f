#pragma once
// The battle log: the played steps queued with their due times and written, one page per entry, as
// who did what to whom and with which effect.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/BattleState.h"

struct TBattleLogLine {
  std::u16string Text;
  uint32_t Colour = 0;  // 0xRRGGBB
};
using TBattleLogPage = std::vector<TBattleLogLine>;

struct TBattleLog {
  struct TEntry {
    TBattleStep Step;
    int32_t Due = 0;  // 0: written or free
  };
  std::vector<TEntry> Queue;
  std::vector<TBattleLogPage> Pages;  // what the console holds
  bool Open = false;
  // Names and texts: a unit's name, the what-text of a step, a bonus's name with an icon (empty
  // without one), a key of "Hints".
  std::function<std::u16string(int32_t side, int32_t unit)> UnitName;
  std::function<std::u16string(const TBattleStep& step)> WhatText;
  std::function<std::u16string(int32_t bonus)> IconBonusName;
  std::function<std::u16string(std::string_view key)> HintText;
};
extern TBattleLog BattleLog;

void BattleLog_AddStep(const TBattleStep& step, int32_t due);
void BattleLog_Update(int32_t now);
void BattleLog_Clear();
void BattleLog_Open();
void BattleLog_Close();
void BattleLog_Toggle(bool checked);
// The base line of the panel for a screen height.
int32_t BattleLog_Top(int32_t screenHeight);

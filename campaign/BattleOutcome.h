#pragma once
// The end of a battle on the campaign: experience, wounds, deaths and used potions go back into
// the rosters, units level up, the loser dies or loses its garrison, the winner takes trophies
// and gold, and the other computer armies learn from the hero's fights.
#include <array>
#include <cstdint>
#include <vector>

#include "campaign/EquipmentOps.h"
#include "campaign/Notices.h"

// What the victory screen shows of the last battle, the count of the player's battles and the
// notices queued for the map screen.
struct TBattleOutcome {
  std::array<int32_t, 13> BattleExpBySlot{};  // roster place 1..12
  std::vector<uint16_t> BattleTrophyItems;
  int32_t BattleTrophyGold = 0;
  uint8_t BattleLoserOutcome = 0;
  int32_t PlayerBattleCount = 0;
  std::vector<TNotice> Notices;

  bool operator==(const TBattleOutcome&) const = default;
};

// One distinct item of a side's trophy list; entry 0 holds the list's averages.
struct TTrophyEntry {
  int32_t Item = 0;
  int32_t Cost = 0;
  int32_t Value = 0;
  int32_t Count = 0;
  int32_t Quality = 0;
};

// The finished battle as the battle rules left it: both sides after their results were
// computed, and whether the player had the rest resolved without display.
struct TBattleEnd {
  TBattleArmy& Side1;
  TBattleArmy& Side2;
  uint8_t ResolvedFast = 0;
};

// Applies the battle to the campaign and returns side 1's outcome byte (0 won, 3 lost, 1
// undecided). A failure inside keeps what was changed and is noted in AIErrorText.
uint8_t AI_GetBattleResult(const TUnitContext& context, TBattleOutcome& outcome, const TBattleEnd& battle);
// Experience, belt, wounds and health of the side's battle units back into their roster units.
void Battle_WriteBackSide(const TUnitContext& context, const TBattleArmy& side);
void Trophy_AddItem(const TRulesTables& rules, int32_t item, std::vector<TTrophyEntry>& list);
// The side's inventory and the equipment of its battle units (only the fallen when deadOnly),
// sorted by cost, with the averages of the entries other than potions in entry 0.
void Trophy_BuildList(const TUnitContext& context, const TBattleArmy& side, bool deadOnly,
                      std::vector<TTrophyEntry>& list);

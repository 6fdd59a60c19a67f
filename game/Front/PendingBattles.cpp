/*
 * Keeps a first-come queue of battle entries and weeds it against a campaign state. Adding checks
 * for duplicates alone; whether an entry can still be fought is judged later, when
 * BattleQueue_Compact puts each one through Qualifies. The queue is one global vector.
 */
#include "game/Front/PendingBattles.h"

#include <algorithm>

#include "campaign/CampaignState.h"
#include "game/Shell/GameSession.h"

std::vector<int32_t> PendingBattleQueue;

namespace {

bool Qualifies(const TCampaignState& state, int32_t entry) {
  if (entry == 0) return false;
  // A queue filled from an older game or a damaged save may name armies the table lacks.
  const int64_t army = entry > 0 ? entry : Target_Index(state, entry);
  if (army < 0 || army >= static_cast<int64_t>(state.ArmyTable.size())) return false;
  const TGameArmy& record = state.ArmyTable[static_cast<size_t>(army)];
  if (record.HealthyCount == 0) return false;
  // Defeated counts for armies alone: a garrison with healthy men qualifies whatever its flag
  // says.
  return entry < 0 || record.Defeated == 0;
}

}  // namespace

void BattleQueue_Add(int32_t entry) {
  if (std::find(PendingBattleQueue.begin(), PendingBattleQueue.end(), entry) != PendingBattleQueue.end())
    return;
  PendingBattleQueue.push_back(entry);
}

bool BattleQueue_Compact(const TCampaignState& state) {
  // Kept entries slide left by the number removed so far: {5, 0, 7} becomes {5, 7, 0}, then is cut
  // to {5, 7}.
  size_t removed = 0;
  for (size_t i = 0; i < PendingBattleQueue.size(); ++i) {
    if (!Qualifies(state, PendingBattleQueue[i])) {
      ++removed;
    } else if (removed > 0) {
      PendingBattleQueue[i - removed] = PendingBattleQueue[i];
      PendingBattleQueue[i] = 0;
    }
  }
  PendingBattleQueue.resize(PendingBattleQueue.size() - removed);
  return !PendingBattleQueue.empty();
}

bool BattleQueue_Compact() { return BattleQueue_Compact(GameSession().State); }

bool BattleQueue_Any() {
  return std::any_of(PendingBattleQueue.begin(), PendingBattleQueue.end(), [](int32_t e) { return e != 0; });
}

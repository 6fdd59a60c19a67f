#pragma once
// The opponents waiting to fight the player's army, in the order they came: the map serves the
// first one that still qualifies as the next battle, story results add to it, and the battle
// screen spends the entry it just fought.
#include <cstdint>
#include <vector>

struct TCampaignState;

// An army's number in the army table; a building's number negated (its garrison fights); 0 spent.
extern std::vector<int32_t> PendingBattleQueue;

// Appends the entry unless an equal one is queued already.
void BattleQueue_Add(int32_t entry);
// Drops the spent entries and those whose army has left the map (or, for an army, was beaten),
// keeping the order of the rest; true when entries remain. Entries that name no army of the state
// are dropped too.
bool BattleQueue_Compact(const TCampaignState& state);
// The same over the running game.
bool BattleQueue_Compact();
// True when any entry is not spent, qualifying or not.
bool BattleQueue_Any();

#pragma once
// What an army reached after its step: nothing, an army to meet or to fight, a building to enter,
// to take or to assault. The map screen dispatches on the code.
#include <cstdint>

struct TCampaign;
struct TCampaignState;

enum : int32_t {
  ContactNone = 0,
  ContactFriendly = 1,  // also: the army is hidden
  ContactMeeting = 2,
  ContactBattle = 3,
  ContactAssault = 4,
  ContactDefended = 6,
  ContactUndefended = 7,
  ContactEnter = 8,
};

// Meetings count within this many cells (map distance below it).
constexpr int32_t Contact_MeetingRange = 4;

void ContactList_Add(TCampaignState& state, int32_t value);
// NearDistances[c] = the map distance from a to c (0 for a, dead and hidden armies) and the
// nearest of them in NearestDistance (1111 when none).
void AI_Army_MeasureDistances(TCampaignState& state, int32_t a);
// The contact code of army a; fills ContactList, records meetings, and fills SiegeInfo for an
// assault (otherwise it holds no assault).
int32_t Army_CheckContact(TCampaign& campaign, int32_t a);

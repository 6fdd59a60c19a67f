#pragma once
// Which story event starts now: the first event in number order whose conditions hold, or the
// event a result forced; its variant by the automatic choice modes and the follow-ups that hold
// right after it. Events that hold but wait for the player in a building are only listed.
#include <cstdint>
#include <vector>

#include "campaign/Campaign.h"

// The event that starts now, 0 when none; rebuilds the offered list and, for the event returned,
// picks its variant and collects its follow-ups.
int32_t StoryEvent_ScanAll(TCampaign& campaign);
// Fixes the variant of event e by its choice mode 3..6; whether one was chosen.
bool StoryEvent_PickVariant(TCampaign& campaign, int32_t e);
// Choice mode 3 with the draw r (0..99): the first choice whose weight is at least what is left of
// r, each passed choice taking its weight off; -1 when none.
int32_t StoryEvent_ChooseByWeight(const std::vector<int32_t>& weights, int32_t r);
// Rebuilds the pending follow-ups of event e; whether there are any.
bool StoryEvent_CollectNext(TCampaign& campaign, int32_t e);
// Builds every event's follow-up list from the parent links of its follow-up rows (scenario start).
void StoryEvent_BuildFollowUps(TCampaign& campaign);
// The armies inside building b that have an event to tell, in army order (the hero never).
void Building_ArmiesInside(TCampaign& campaign, int32_t b, TArmyInBuildingArr& list);

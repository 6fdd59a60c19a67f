#pragma once
// Whether a story event may start now: its requirement rows evaluated in stored order by kind,
// combined by the group rules, the per-army meeting rule and the calculation slots. Reads the
// campaign and changes nothing but the offered flag of the story state.
#include <cstdint>
#include <string>

#include "campaign/Campaign.h"

// The bytes and values of a requirement or result row by their place in the row: +1 sub-kind or
// group, +2, +3, +4 small arguments, +8, +12, +16 values.
inline int8_t StoryRow_B1(const TStoryRow& row) { return int8_t(row.Params[0]); }
inline int8_t StoryRow_B2(const TStoryRow& row) { return int8_t(row.Params[1]); }
inline int8_t StoryRow_B3(const TStoryRow& row) { return int8_t(row.Params[2]); }
inline int8_t StoryRow_B4(const TStoryRow& row) { return int8_t(row.SubKind); }
inline int32_t StoryRow_V8(const TStoryRow& row) { return row.Values[0]; }
inline int32_t StoryRow_V12(const TStoryRow& row) { return row.Values[1]; }
inline int32_t StoryRow_V16(const TStoryRow& row) { return row.Values[2]; }

// Requirement kinds.
enum : uint8_t {
  rqEventDone = 0,
  rqVariable = 1,
  rqDateTime = 2,
  rqArmyMet = 3,
  rqArmyFate = 4,
  rqBuildingOwner = 5,
  rqItemCount = 6,
  rqUnitCount = 7,
  rqCalculation = 8,
  rqHeroValue = 9,
  rqDiplomacy = 10,
  rqFollowUp = 11,
};

constexpr int32_t StoryCalkSlots = 5;

// Whether event e exists with its record, rows and running state (0..StoryEventCount).
bool StoryEvent_Exists(const TCampaign& campaign, int32_t e);
// One error line per cause for a bad row or index of the story events.
void StoryEvent_Report(const char* routine, const std::string& argument, const char* reason);
// Day number, hour of day and minute of day of a game time.
int64_t StoryClock_Day(int64_t t);
int32_t StoryClock_Hour(int64_t t);
int32_t StoryClock_MinuteOfDay(int64_t t);

// True when event e may start now. Follow-up mode evaluates every row whatever the running
// verdict and lets the follow-up rows hold; otherwise a follow-up row fails.
bool StoryEvent_Check(TCampaign& campaign, int32_t e, bool followUp);
// The map buildings of the scenario kind whose owner is the player's army.
int32_t Buildings_CountPlayerOfKind(const TCampaign& campaign, uint8_t kind);
// The value a hero-value row compares (selector, argument); 0 for an unknown selector.
int64_t StoryEvent_HeroValue(const TCampaign& campaign, int32_t selector, int32_t argument);

/*
 * Selects the story event that starts now and leaves the outcome in campaign.State.Story.
 * StoryEvent_ScanAll settles on one number, forced or found by StoryEvent_Check, then hands it to
 * StoryEvent_PickVariant and StoryEvent_CollectNext. The latter reads lists that
 * StoryEvent_BuildFollowUps must have built beforehand. Building_ArmiesInside stands apart: it
 * uses the same check for armies in a building and answers through the caller's list.
 */
#include "campaign/StoryScan.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "campaign/AIRandom.h"
#include "campaign/StoryConditions.h"

namespace {

// The event variable of choice mode 4, the int32 at +40 of the event record.
int32_t ChoiceVariable(const TStoryEventStart& record) {
  int32_t variable;
  std::memcpy(&variable, record.Carried40, sizeof variable);
  return variable;
}

}  // namespace

// With weights 30 and 70, a draw of 30 gives index 0, while 31 leaves 1 after the first step and
// gives index 1. With 20 and 30, a draw of 60 ends with 10 left, hence -1.
int32_t StoryEvent_ChooseByWeight(const std::vector<int32_t>& weights, int32_t r) {
  int64_t left = r;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] >= left) return int32_t(i);
    left -= weights[i];
  }
  return -1;
}

bool StoryEvent_PickVariant(TCampaign& campaign, int32_t e) {
  TStoryState& story = campaign.State.Story;
  // Reset first, so that an early exit does not leave the variant of an earlier event standing.
  story.EventVariantChosen = false;
  story.EventVariantIndex = 0;
  if (!StoryEvent_Exists(campaign, e)) {
    StoryEvent_Report("StoryEvent_PickVariant", std::to_string(e), "EVENT OUT OF RANGE");
    return false;
  }
  const TStoryEventStart& record = campaign.Map.StoryEvents[size_t(e)];
  const std::vector<TStoryChoice>& choices = campaign.Map.StoryEventRows[size_t(e)].Choices;
  const TCampaignState& state = campaign.State;
  // There is no break, so a later match replaces an earlier one: values 3, 5, 5 with 5 units give
  // index 2. The caller's test need not be equality.
  auto chooseLastEqual = [&](auto matches) {
    for (size_t i = 0; i < choices.size(); ++i)
      if (matches(choices[i].Select.Value)) {
        story.EventVariantChosen = true;
        story.EventVariantIndex = int32_t(i);
      }
  };
  switch (record.ChoiceMode) {
    case 3: {
      AI_ReseedRandom(state, e, 0, 0);
      const int32_t r = AI_RandomInt(100);
      std::vector<int32_t> weights;
      for (const TStoryChoice& choice : choices) weights.push_back(choice.Select.Value);
      const int32_t chosen = StoryEvent_ChooseByWeight(weights, r);
      if (chosen >= 0) {
        story.EventVariantChosen = true;
        story.EventVariantIndex = chosen;
      }
      break;
    }
    case 4: {
      const int32_t v = ChoiceVariable(record);
      const auto& values = campaign.Map.EventVariableValues;
      if (v < 0 || size_t(v) >= values.size()) {
        StoryEvent_Report("StoryEvent_PickVariant", std::to_string(v), "VARIABLE OUT OF RANGE");
        break;
      }
      const int32_t value = values[size_t(v)];
      chooseLastEqual([value](int32_t x) { return x == value; });
      break;
    }
    case 5:
    case 6: {
      if (state.ArmyTable.empty()) break;
      const TGameArmy& hero = state.ArmyTable[0];
      if (record.ChoiceMode == 5) {
        const int32_t units = hero.UnitCount;
        chooseLastEqual([units](int32_t x) { return x == units; });
      } else {
        const int32_t gold = hero.Gold;
        // The last value strictly below the gold wins, so rising values act as thresholds: with 0,
        // 100, 500 and 300 gold the result is index 1, with exactly 100 gold index 0.
        chooseLastEqual([gold](int32_t x) { return x < gold; });
      }
      break;
    }
    default:
      break;
  }
  return story.EventVariantChosen;
}

bool StoryEvent_CollectNext(TCampaign& campaign, int32_t e) {
  TStoryState& story = campaign.State.Story;
  story.PendingFollowUps.clear();
  const auto& lists = campaign.State.StoryEventFollowUps;
  if (e < 0 || size_t(e) >= lists.size()) return false;
  // A copy: the checks below must not see the list change under them.
  const std::vector<int32_t> followUps = lists[size_t(e)];
  for (int32_t f : followUps)
    if (StoryEvent_Check(campaign, f, true)) story.PendingFollowUps.push_back(f);
  return !story.PendingFollowUps.empty();
}

void StoryEvent_BuildFollowUps(TCampaign& campaign) {
  const TMapState& map = campaign.Map;
  auto& lists = campaign.State.StoryEventFollowUps;
  // A negative count would become a huge size in the cast below.
  const int32_t count = std::max(map.StoryEventCount, 0);
  lists.assign(size_t(count) + 1, {});
  for (int32_t e = 1; e <= count && size_t(e) < map.StoryEventRows.size(); ++e) {
    for (const TStoryRequire& row : map.StoryEventRows[size_t(e)].Requires) {
      if (row.Kind != rqFollowUp) continue;
      const int32_t parent = StoryRow_V8(row);
      if (parent <= 0) continue;
      if (parent > count) {
        StoryEvent_Report("StoryEvent_BuildFollowUps", std::to_string(parent), "EVENT OUT OF RANGE");
        continue;
      }
      // Event 7 with a row naming parent 3 lands in list 3. Events are visited in rising order, so
      // each list is ascending.
      lists[size_t(parent)].push_back(e);
    }
  }
}

int32_t StoryEvent_ScanAll(TCampaign& campaign) {
  TStoryState& story = campaign.State.Story;
  story.BuildingOfferedEvents.clear();
  int32_t taken = 0;
  // A forced event skips the condition check. A forced 0 starts nothing, and the ordinary scan
  // does not run either.
  if (story.ForcedEventFlag) {
    const int32_t forced = story.ForcedEventNumber;
    if (forced != 0 && !StoryEvent_Exists(campaign, forced))
      StoryEvent_Report("StoryEvent_ScanAll", std::to_string(forced), "EVENT OUT OF RANGE");
    else
      taken = forced;
  } else {
    for (int32_t e = 1; e <= campaign.Map.StoryEventCount && StoryEvent_Exists(campaign, e); ++e) {
      if (!StoryEvent_Check(campaign, e, false)) continue;
      // The flag belongs to the last check, so read it before another one runs. Offered events do
      // not end the scan: if 2 and 6 are offered and 4 holds outright, the list gets 2, the result
      // is 4, and the scan never reaches 6.
      if (story.EventOfferedFlag) {
        story.BuildingOfferedEvents.push_back(e);
        continue;
      }
      taken = e;
      break;
    }
  }
  // With no event, the variant and follow-ups of the previous call stay as they were.
  if (taken == 0) return 0;
  StoryEvent_PickVariant(campaign, taken);
  StoryEvent_CollectNext(campaign, taken);
  return taken;
}

void Building_ArmiesInside(TCampaign& campaign, int32_t b, TArmyInBuildingArr& list) {
  list.clear();
  TCampaignState& state = campaign.State;
  // Both values are overwritten for each candidate army below and must be put back, or the last
  // one tried would remain contact and target.
  const int32_t keptContact = state.ContactArmy;
  const int32_t keptTarget = campaign.Context.PlayerTargetArmy;
  const TMapState& map = campaign.Map;
  for (int32_t a = 1; a <= state.ArmyCount && size_t(a) < state.ArmyTable.size(); ++a) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    if (!army.Alive || army.Hidden || army.Building != b) continue;
    state.ContactArmy = a;
    campaign.Context.PlayerTargetArmy = a;
    for (int32_t k = 1; k <= map.StoryEventCount && StoryEvent_Exists(campaign, k); ++k) {
      bool names = false;
      for (const TStoryRequire& row : map.StoryEventRows[size_t(k)].Requires)
        if (row.Kind == rqArmyMet && StoryRow_V8(row) == a) names = true;
      // Events that do not name this army are skipped unchecked. The break keeps one entry per
      // army, its lowest-numbered event that holds.
      if (names && StoryEvent_Check(campaign, k, false)) {
        list.push_back({int16_t(a), int16_t(k)});
        break;
      }
    }
  }
  state.ContactArmy = keptContact;
  campaign.Context.PlayerTargetArmy = keptTarget;
}

#pragma once
// What the story events keep between the calls of the event, building and journal screens
// (memory only, never saved): the forced event, the lists of offered events and follow-ups, the
// variant picked by an automatic choice mode, the traces of the last execution for the results
// panel and the map results the event screen applies afterwards.
#include <cstdint>
#include <vector>

// One gain or loss of items of the player's army: direction +1 received, -1 lost.
struct TEventItemChange {
  int32_t Item = 0;
  int32_t Count = 0;
  int32_t Direction = 0;
  bool operator==(const TEventItemChange&) const = default;
};
// A unit type that joined (+1) or left (-1) the player's army.
struct TEventUnitChange {
  int32_t UnitType = 0;
  int32_t Direction = 0;
  bool operator==(const TEventUnitChange&) const = default;
};
// Something the event screen does on the map after an execution.
struct TMapResult {
  uint8_t Kind = 0;
  uint8_t Sub = 0;
  int32_t Value = 0;
  bool operator==(const TMapResult&) const = default;
};
// An army inside a building that has an event to tell.
struct TArmyInBuilding {
  int16_t Army = 0;
  int16_t Event = 0;
  bool operator==(const TArmyInBuilding&) const = default;
};
using TArmyInBuildingArr = std::vector<TArmyInBuilding>;

struct TStoryState {
  bool ForcedEventFlag = false;
  int32_t ForcedEventNumber = 0;
  std::vector<int32_t> BuildingOfferedEvents;
  std::vector<int32_t> PendingFollowUps;
  bool EventVariantChosen = false;
  int32_t EventVariantIndex = 0;  // 0-based choice
  bool EventOfferedFlag = false;  // set by the last check

  int32_t EventGoldChange = 0;
  std::vector<TEventItemChange> EventItemChanges;
  std::vector<TEventUnitChange> EventUnitChanges;
  std::vector<TMapResult> MapResultList;
  int32_t JournalNewEntries = 0;

  bool operator==(const TStoryState&) const = default;
};

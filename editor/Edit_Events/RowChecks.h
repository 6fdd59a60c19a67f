#pragma once
// What the requirement and result rows check while they show a stored row: a row naming something
// its lists do not hold is shown bare and stored as it was.
#include <cstdint>

#include "editor/Edit_Events/EventLists.h"

namespace row_checks {

struct TOutOfList {};

inline void Need(bool ok) {
  if (!ok) throw TOutOfList{};
}

inline bool In(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

inline int32_t Signed(uint8_t byte) { return static_cast<int8_t>(byte); }

// Where army stands in the army lists.
inline TListPlace ArmyPlaceOf(const TEventLists& lists, int32_t army) {
  Need(army >= 0 && size_t(army) < lists.ArmyPlace.size());
  return lists.ArmyPlace[size_t(army)];
}

// No building (0), or one placed in a building list.
inline void NeedBuilding(const TEventLists& lists, int32_t building) {
  Need(building == 0 || (building > 0 && size_t(building) < lists.BuildingPlace.size() &&
                         lists.BuildingPlace[size_t(building)].Group >= 0));
}

}  // namespace row_checks

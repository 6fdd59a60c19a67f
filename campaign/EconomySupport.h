#pragma once
// Small lookups the building, economy and hiring rules share: checked access to the scenario's
// building and army records and to the running tables, packed map points, saturating stores
// into the narrow fields of the saved records, and one error line per cause.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "campaign/EquipmentOps.h"

// Appends "routine(argument) -> reason!" to the error text the first time this routine meets
// this reason; later causes of the same kind stay silent so a bad table cannot flood the text.
void Economy_ReportOnce(std::string_view routine, std::string_view argument, std::string_view reason);
// Lets every cause report again (a new game, a test).
void Economy_ForgetReports();

// Building b's scenario record; null outside 1..BuildingCount and the loaded records.
inline const TMapBuilding* Economy_ScenarioBuilding(const TCampaign& campaign, int32_t b) {
  const auto& records = campaign.Map.MapBuildings;
  if (b < 1 || b > campaign.State.BuildingCount || size_t(b) >= records.size()) return nullptr;
  return &records[size_t(b)];
}

// Building b's running record; null outside 1..BuildingCount and the table.
inline TGameBuilding* Economy_BuildingState(TCampaignState& state, int32_t b) {
  if (b < 1 || b > state.BuildingCount || size_t(b) >= state.BuildingStateTable.size()) return nullptr;
  return &state.BuildingStateTable[size_t(b)];
}

// Army a's scenario record (armies 1..the scenario's army count); null for the hero and garrisons.
inline const TMapArmy* Economy_ScenarioArmy(const TCampaign& campaign, int32_t a) {
  const auto& records = campaign.Map.MapArmies;
  if (a < 1 || a > campaign.State.ArmyCount || a > campaign.Map.MapArmyCount || size_t(a) >= records.size())
    return nullptr;
  return &records[size_t(a)];
}

// The hero set-up of hero type t (1..6); null outside.
inline const THeroClassEntry* Economy_HeroSetup(const TCampaign& campaign, int32_t heroType) {
  if (heroType < 1 || heroType > 6) return nullptr;
  return &campaign.Map.ScenarioHeader.HeroClasses[heroType - 1];
}
// The set-up's base daily income (+3) and default coat of arms (+4).
inline uint8_t HeroSetup_BaseIncome(const THeroClassEntry& setup) { return setup.Carried3[0]; }
inline uint8_t HeroSetup_DefaultCoat(const THeroClassEntry& setup) { return setup.Carried3[1]; }

// The building's garrison gold base, the uint16 at +37.
inline uint16_t Building_GarrisonGoldBase(const TMapBuilding& building) {
  uint16_t value;
  std::memcpy(&value, building.Carried37, sizeof value);
  return value;
}
// Service switches of the scenario record (+342 ..).
inline bool Building_Fortified(const TMapBuilding& b) { return b.Services[0] != 0; }
inline bool Building_OwnerPaysGarrison(const TMapBuilding& b) { return b.Services[1] != 0; }
inline bool Building_HasHireSlots(const TMapBuilding& b) { return b.Services[2] != 0; }
inline bool Building_SellsGoods(const TMapBuilding& b) { return b.Services[3] != 0; }
inline bool Building_CollectsInPerson(const TMapBuilding& b) { return b.Services[4] != 0; }

inline uint32_t Economy_PackPoint(int32_t x, int32_t y) {
  return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16);
}
inline uint32_t Building_MapPoint(const TMapBuilding& b) { return Economy_PackPoint(b.CellX, b.CellZ); }
inline uint32_t Army_MapPoint(const TGameArmy& a) { return Economy_PackPoint(a.CellX, a.CellY); }

// Round half to even of a real, kept inside int64.
inline int64_t Economy_Round(long double value) {
  if (!(value == value)) return 0;
  return static_cast<int64_t>(std::nearbyint(std::clamp(value, -9.0e18L, 9.0e18L)));
}
inline int32_t Economy_ToInt32(int64_t value) {
  return int32_t(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
// The records' 16-bit fields saturate rather than wrap to the other sign.
inline int16_t Economy_ToInt16(int64_t value) {
  return int16_t(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}
inline void Economy_AddGold(TGameArmy& army, int64_t amount) {
  army.Gold = Economy_ToInt32(int64_t(army.Gold) + amount);
}

// Places 1..UnitCount of a roster, never past its 15 places.
inline int32_t Army_RosterCount(const TGameArmy& army) {
  return std::min<int32_t>(army.UnitCount, RosterPlaces);
}
// Patrol points in use, never past the four the record holds.
inline int32_t Army_PatrolCount(const TGameArmy& army) { return std::min<int32_t>(army.PatrolCount, 4); }

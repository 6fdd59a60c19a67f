#include "game/Widgets/InfoPopups.h"

#include <algorithm>

#include "campaign/Buildings.h"
#include "campaign/CampaignState.h"
#include "campaign/Relations.h"
#include "game/Shell/GameSession.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/MapRecords.h"

namespace {
// Services of a scenario building: castle, garrison, recruiting, trade, village, port, altar, ruin.
constexpr size_t kGarrison = 1, kHiring = 2, kTrade = 3, kVillage = 4, kRuin = 7;

bool InTable(const TCampaignState& state, int32_t army) {
  return army >= 0 && size_t(army) < state.ArmyTable.size();
}

bool HoldsUnit(const TGameArmy& army) {
  for (const auto& row : army.Formation)
    for (int32_t cell : row)
      if (cell > 0) return true;
  return false;
}
}  // namespace

void Info_PopupPosition(int32_t x, int32_t y, int32_t w, int32_t h, int32_t screenW, int32_t screenH,
                        int32_t& left, int32_t& top) {
  left = std::max(0, std::min(x - w / 2, screenW - w));
  top = std::max(0, std::min(y - h / 2, screenH - h));
}

int32_t Info_BuildingArmy(const TCampaignState& state, int32_t building) {
  if (building < 1 || building > state.BuildingCount) return -1;
  const int32_t garrison = Target_Index(state, building);
  if (!InTable(state, garrison)) return -1;
  if (HoldsUnit(state.ArmyTable[size_t(garrison)])) return garrison;
  int32_t last = -1;
  for (int32_t a = 0; a <= state.ArmyCount && InTable(state, a); ++a) {
    const TGameArmy& army = state.ArmyTable[size_t(a)];
    if (army.Alive == 0 || army.Building != building) continue;
    if (a != 0 && Relation_Get(state, 0, a, 0) < 0) return a;
    last = a;
  }
  return last >= 0 ? last : garrison;
}

TInfoRelation Info_BuildingRelation(const TCampaignState& state, int32_t building) {
  if (building >= 1 && size_t(building) < state.BuildingStateTable.size() &&
      state.BuildingStateTable[size_t(building)].OwnerArmy == 0)
    return irOwn;
  const int32_t relation = Relation_Get(state, 0, -building, 1);
  if (relation < 0) return irHostile;
  return relation < 1 ? irNeutral : irFriendly;
}

TInfoRelation Info_ArmyRelation(const TCampaignState& state, int32_t army) {
  return Relation_Get(state, 0, army, 0) < 0 ? irHostile : irFriendly;
}

std::string_view Info_RelationKey(TInfoRelation relation) {
  switch (relation) {
    case irOwn:
      return "InfoRelationship_Own";
    case irHostile:
      return "InfoRelationship_Hostile";
    case irNeutral:
      return "InfoRelationship_Neutral";
    default:
      return "InfoRelationship_Friendly";
  }
}

int32_t Info_RelationColor(TInfoRelation relation) {
  switch (relation) {
    case irOwn:
      return int32_t(0xFF007F00u);
    case irHostile:
      return int32_t(0xFFFF1414u);
    case irNeutral:
      return int32_t(0xFF7F3FF0u);
    default:
      return int32_t(0xFF3F5FFFu);
  }
}

bool Info_GarrisonShown(const TMapBuilding& building) {
  return building.Services[kGarrison] != 0 && building.Services[kVillage] == 0 &&
         building.Services[kRuin] == 0;
}

std::array<bool, InfoIconCount> Info_ServiceIcons(TGameSession& session, int32_t building) {
  std::array<bool, InfoIconCount> shown{};
  const TCampaignState& state = session.State;
  if (building < 1 || size_t(building) >= session.Map.MapBuildings.size() ||
      size_t(building) >= state.BuildingStateTable.size())
    return shown;
  const TMapBuilding& scenario = session.Map.MapBuildings[size_t(building)];
  const TGameBuilding& runtime = state.BuildingStateTable[size_t(building)];
  shown[InfoIconHealing] = scenario.Healing != 0 && runtime.HealingOffered != 0;
  shown[InfoIconHiring] = scenario.Services[kHiring] != 0 && runtime.HiringOpen != 0 &&
                          Building_CountOfferedSlots(session.Campaign, building, false) > 0 &&
                          Building_CountHireSlots(session.Units, building, 0) > 0;
  shown[InfoIconTrade] = scenario.Services[kTrade] != 0 && runtime.TradeOpen != 0 && runtime.Reserved282 == 0;
  shown[InfoIconIncome] = scenario.GoldIncome != 0;
  return shown;
}

std::u16string Info_IncomeHintText(std::u16string_view text, int32_t income, bool paysInto,
                                   std::u16string_view payeeName) {
  std::u16string result(text);
  const std::string digits = std::to_string(income);
  const std::u16string number(digits.begin(), digits.end());
  for (size_t at = result.find(u"[#]"); at != std::u16string::npos;
       at = result.find(u"[#]", at + number.size()))
    result.replace(at, 3, number);
  const size_t mark = result.find(u"<>");
  if (paysInto) {
    if (mark != std::u16string::npos) result.erase(mark, 2);
    result += u' ';
    result += payeeName;
  } else if (mark != std::u16string::npos) {
    result.erase(mark, 100);
  }
  return result;
}

#include "game/Map/MapPassability.h"

#include <atomic>

#include "campaign/ArmyMovement.h"
#include "campaign/PathGrid.h"
#include "campaign/StrategicPlan.h"
#include "game/Shell/GameSession.h"

TMapPassabilityLinks MapPassabilityLinks;

namespace {

std::atomic<bool> BuildingsDue{false};

}  // namespace

void MapPassability_Calk() {
  const TMapPassabilityLinks& links = MapPassabilityLinks;
  if (links.CanDraw && links.CanDraw()) {
    if (links.Draw) links.Draw();
    return;
  }
  if (links.Ground) links.Ground();
  BuildingsDue = links.Draw != nullptr;
}

bool MapPassability_Finish(TGameSession& session) {
  const TMapPassabilityLinks& links = MapPassabilityLinks;
  if (!BuildingsDue.load() || !links.CanDraw || !links.CanDraw()) return false;
  BuildingsDue = false;
  TCampaign& campaign = session.Campaign;
  TCampaignState& state = session.State;
  const TMapState& map = session.Map;
  // The hook is called again, now where it draws.
  if (state.Paths.PathFindingOn && state.Paths.PassabilityCopyOn)
    PathMap_CopyPassability(campaign);
  else
    MapPassability_Calk();
  for (int32_t p = 1; p < int32_t(state.PointStates.size()) && p <= map.MapPointCount; ++p)
    if (map.MapPoints[size_t(p)].Radius != 0) MapPoint_SetBlocked(campaign, p);
  for (int32_t a = 1; a <= state.ArmyCount; ++a)
    if (AI_Army_Active(session.Strategic, a)) AI_Army_PlanPath(session.Strategic, a);
  return true;
}

void MapPassability_Reset() { BuildingsDue = false; }

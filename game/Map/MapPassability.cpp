/*
 * Works out the passability of the map, in two stages when the calling thread cannot draw.
 * MapPassability_Calk runs the full pass or the ground one alone and notes the missing buildings;
 * MapPassability_Finish later makes good through MapPassability_Redo, which also blocks the event
 * points and plans the armies again. MapPassability_GridBytes packs the result for a logged run.
 */
#include "game/Map/MapPassability.h"

#include <atomic>

#include "campaign/ArmyMovement.h"
#include "campaign/PathGrid.h"
#include "campaign/StrategicPlan.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "landscape/TerrainGrid.h"

TMapPassabilityLinks MapPassabilityLinks;

namespace {

// Atomic because the loading thread may set it while the main thread polls it.
std::atomic<bool> BuildingsDue{false};

}  // namespace

void MapPassability_Calk() {
  const TMapPassabilityLinks& links = MapPassabilityLinks;
  if (links.CanDraw && links.CanDraw()) {
    if (links.Draw) links.Draw();
    return;
  }
  if (links.Ground) links.Ground();
  // Without a Draw link no later pass could add the buildings, so none are left due.
  BuildingsDue = links.Draw != nullptr;
}

bool MapPassability_Finish(TGameSession& session) {
  const TMapPassabilityLinks& links = MapPassabilityLinks;
  if (!BuildingsDue.load() || !links.CanDraw || !links.CanDraw()) return false;
  // Cleared before the pass, so a ground-only fallback inside it can mark them due again.
  BuildingsDue = false;
  // The hook is called again, now where it draws. A logged run keeps what it drew: a replay has
  // no device to draw the buildings with. The armies' plans after it start their turns at this
  // frame's clock, which the replay must read as well.
  GameSession_LogMilliseconds(session);
  MapPassability_Redo(session, [&session] {
    if (!DecisionLog_On()) return;
    const std::string path = DecisionLog_SideFile("grid", MapPassability_GridBytes(session.Map));
    if (!path.empty()) DecisionLog_Line("grid", session.State.GameClock, path);
  });
  return true;
}

void MapPassability_Redo(TGameSession& session, const std::function<void()>& afterPass) {
  TCampaign& campaign = session.Campaign;
  TCampaignState& state = session.State;
  const TMapState& map = session.Map;
  if (state.Paths.PathFindingOn && state.Paths.PassabilityCopyOn)
    PathMap_CopyPassability(campaign);
  else if (campaign.Hooks.Land_CalkPassability)
    campaign.Hooks.Land_CalkPassability();
  if (afterPass) afterPass();
  // Slot 0 is skipped here and for the armies. Blocks come before plans, because the paths are
  // planned over them.
  for (int32_t p = 1; p < int32_t(state.PointStates.size()) && p <= map.MapPointCount; ++p)
    if (map.MapPoints[size_t(p)].Radius != 0) MapPoint_SetBlocked(campaign, p);
  for (int32_t a = 1; a <= state.ArmyCount; ++a)
    if (AI_Army_Active(session.Strategic, a)) AI_Army_PlanPath(session.Strategic, a);
}

size_t MapPassability_GridSize(int32_t side) {
  if (side < 0 || side > Map_MaxSide) return 0;
  // Side 2 gives 4 + 4 + 9 * 5 = 53 bytes.
  return sizeof MapPassability_GridMagic + 4 + size_t(side + 1) * size_t(side + 1) * MapPassability_GridVertexBytes;
}

std::string MapPassability_GridBytes(const TMapState& map) {
  const int32_t n = Land_MapSide(map);
  std::string bytes(MapPassability_GridMagic, sizeof MapPassability_GridMagic);
  bytes.reserve(MapPassability_GridSize(n));
  const auto put = [&bytes](uint32_t value, int count) {
    // Low byte first on any machine: 0x0102 with count 2 is written as 02 01.
    for (int i = 0; i < count; ++i) bytes += char(uint8_t(value >> (8 * i)));
  };
  put(uint32_t(n), 4);
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      const TMapVertex& vertex = map.MapVertices(x, z);
      put(vertex.MoveCost, 1);
      put(vertex.Passability, 1);
      put(vertex.PassabilityCopy, 1);
      put(vertex.CoveringBuilding, 2);
    }
  return bytes;
}

void MapPassability_Reset() { BuildingsDue = false; }

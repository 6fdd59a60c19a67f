/*
 * Answers how an army stands to another army or to a building's owner, whether it is stationary,
 * and whether a map point lies in its patrol area, and it records requests to re-plan. Relations
 * are directed: each pair has one value per side, and both are read and combined. Out-of-range
 * indices are reported through Economy_ReportOnce and end in 0, false or no change. The re-plan
 * and stationary rules read the same army fields, so a caller that changes the task or patrol must
 * do so before calling either.
 */
#include "campaign/Relations.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "campaign/Campaign.h"
#include "campaign/EconomySupport.h"

namespace {

// ArmyCount itself is a valid index because row 0 exists too. Rows of ArmyTable past ArmyCount are
// refused, and so is a relation row too short to hold its own diagonal cell.
bool ArmyRowExists(const TCampaignState& state, int32_t a) {
  return a >= 0 && a <= state.ArmyCount && size_t(a) < state.ArmyRelationTable.size() &&
         size_t(a) < state.ArmyTable.size() && size_t(a) < state.ArmyRelationTable[size_t(a)].size();
}

// Both directions are checked because Relation_Get reads [a][b] and [b][a].
bool ArmyCellsExist(const TCampaignState& state, int32_t a, int32_t b) {
  return ArmyRowExists(state, a) && ArmyRowExists(state, b) &&
         size_t(b) < state.ArmyRelationTable[size_t(a)].size() &&
         size_t(a) < state.ArmyRelationTable[size_t(b)].size();
}

// The limits come from the table itself, not from GroupCount.
bool FactionCellsExist(const TCampaignState& state, int32_t f, int32_t g) {
  const auto& table = state.FactionRelationTable;
  return f >= 0 && g >= 0 && size_t(f) < table.size() && size_t(g) < table.size() &&
         size_t(g) < table[size_t(f)].size() && size_t(f) < table[size_t(g)].size();
}

}  // namespace

int32_t Relation_Get(const TCampaignState& state, int32_t a, int32_t target, uint8_t direction) {
  // Made only for a report: the call is on the planning's hot path.
  const auto argument = [a, target] { return std::to_string(a) + ", " + std::to_string(target); };
  if (!ArmyRowExists(state, a)) {
    Economy_ReportOnce("Relation_Get", argument(), "ARMY OUT OF RANGE");
    return 0;
  }
  // A building owned by neither an army nor a faction keeps these values and ends as -20 / 20 =
  // -1, hostile.
  int64_t x = -20;
  int64_t y = -20;
  if (target >= 0) {
    if (!ArmyCellsExist(state, a, target)) {
      Economy_ReportOnce("Relation_Get", argument(), "TARGET ARMY OUT OF RANGE");
      return 0;
    }
    x = state.ArmyRelationTable[size_t(a)][size_t(target)].Value;
    y = state.ArmyRelationTable[size_t(target)][size_t(a)].Value;
  } else {
    // Negated in 64 bits, since the lowest int32 has no positive counterpart.
    const int64_t b = -int64_t(target);
    if (b > state.BuildingCount || size_t(b) >= state.BuildingStateTable.size()) {
      Economy_ReportOnce("Relation_Get", argument(), "BUILDING OUT OF RANGE");
      return 0;
    }
    const TGameBuilding& building = state.BuildingStateTable[size_t(b)];
    // An owner army takes precedence over an owner faction, and army 0 counts as an owner.
    if (building.OwnerArmy >= 0) {
      const int32_t owner = building.OwnerArmy;
      if (!ArmyCellsExist(state, a, owner)) {
        Economy_ReportOnce("Relation_Get", argument(), "OWNER ARMY OUT OF RANGE");
        return 0;
      }
      x = state.ArmyRelationTable[size_t(a)][size_t(owner)].Value;
      y = state.ArmyRelationTable[size_t(owner)][size_t(a)].Value;
    } else if (building.OwnerFaction >= 0) {
      const int32_t own = state.ArmyTable[size_t(a)].Faction;
      const int32_t other = building.OwnerFaction;
      if (!FactionCellsExist(state, own, other)) {
        Economy_ReportOnce("Relation_Get", argument(), "FACTION OUT OF RANGE");
        return 0;
      }
      x = state.FactionRelationTable[size_t(own)][size_t(other)];
      y = state.FactionRelationTable[size_t(other)][size_t(own)];
    }
  }
  if (direction != 0) std::swap(x, y);
  // The first side's hostility decides alone; if it is not hostile, the other side's hostility is
  // subtracted, but its goodwill adds nothing. So 60 and -40 give 20 / 20 = 1, 60 and 10 give 3,
  // and -40 gives -2 whatever the other side feels. The division drops the fraction, so sums from
  // -19 to 19 become 0.
  const int64_t v = x < 0 ? x : (y < 0 ? x + y : x);
  return static_cast<int32_t>(v / 20);
}

namespace {

// Exactly one patrol point, of radius 0: the army keeps its post.
bool HoldsOnePost(const TGameArmy& army) { return army.PatrolCount == 1 && army.PatrolPoints[0].Radius == 0; }

}  // namespace

void Army_RequestReplan(TCampaignState& state, int32_t a, int32_t level) {
  if (a < 0 || a > state.ArmyCount || size_t(a) >= state.ArmyTable.size() ||
      size_t(a) >= state.ReplanLevels.size()) {
    Economy_ReportOnce("Army_RequestReplan", std::to_string(a), "ARMY OUT OF RANGE");
    return;
  }
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  // Apart from army 0, an army with neither patrol points nor a task has nothing to re-plan; one
  // that holds a single post is skipped even when it has a task.
  if (!(a == 0 || army.PatrolCount > 0 || army.TaskKind != 0) || HoldsOnePost(army)) return;
  int32_t& pending = state.ReplanLevels[size_t(a)];
  // A level can only rise here, and the army is counted once, when it leaves 0: requests 3, 5, 2
  // end at level 5 with PendingReplans raised by 1.
  if (pending >= level) return;
  if (pending == 0) ++state.PendingReplans;
  pending = level;
}

// The byte is stored, not derived on reading, so this must run again after PatrolCount, TaskKind
// or the first patrol point's radius changes.
bool Army_UpdateStationary(TCampaignState& state, int32_t a) {
  if (a < 0 || size_t(a) >= state.ArmyTable.size()) {
    Economy_ReportOnce("Army_UpdateStationary", std::to_string(a), "ARMY OUT OF RANGE");
    return false;
  }
  TGameArmy& army = state.ArmyTable[size_t(a)];
  const bool stationary = (a != 0 && army.PatrolCount == 0 && army.TaskKind == 0) || HoldsOnePost(army);
  army.Stationary = stationary ? 1 : 0;
  return stationary;
}

bool Army_InPatrolArea(const TCampaign& campaign, int32_t a, uint32_t point) {
  const TCampaignState& state = campaign.State;
  if (a < 0 || size_t(a) >= state.ArmyTable.size()) {
    Economy_ReportOnce("Army_InPatrolArea", std::to_string(a), "ARMY OUT OF RANGE");
    return false;
  }
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  // The low 16 bits hold x and the high 16 bits y.
  const int32_t px = int32_t(point & 0xFFFF);
  const int32_t py = int32_t(point >> 16);
  // The vertex grid ends at the largest map; a limit past it is a broken map state.
  const int32_t limit = std::min(state.Paths.MapLimit, Map_MaxSide);
  const int32_t count = Army_PatrolCount(army);
  // Points on the border or outside it are refused before the vertex lookup below uses them as
  // indices.
  if (!(px > 128 && px < limit && py > 128 && py < limit) || count == 0) return false;

  const uint8_t vertexKind = campaign.Map.MapVertices(px, py).VertexKind;
  const bool openVertex = vertexKind != 1 && vertexKind != 2;
  for (int32_t i = 0; i < count; ++i) {
    const TArmyPatrolPoint& p = army.PatrolPoints[i];
    // The circle includes its rim, and a vertex of kind 1 or 2 rules out the circles but not the
    // corridors below.
    if (openVertex && Map_OctileDistance(point, Economy_PackPoint(p.CellX, p.CellY)) <= p.Radius) return true;
  }
  // Kind 2 on a point joins it to the one before it, so the first point cannot open a corridor.
  for (int32_t i = 1; i < count; ++i) {
    const TArmyPatrolPoint& q = army.PatrolPoints[i];
    if (q.Kind != 2) continue;
    const TArmyPatrolPoint& p = army.PatrolPoints[i - 1];
    const int32_t length =
        Map_OctileDistance(Economy_PackPoint(p.CellX, p.CellY), Economy_PackPoint(q.CellX, q.CellY));
    if (length == 0) continue;  // two points on one cell make no corridor
    const double ux = double(q.CellX - p.CellX) / length;
    const double uy = double(q.CellY - p.CellY) / length;
    const double t = ux * (px - p.CellX) + uy * (py - p.CellY);
    // Only the stretch between the two points counts; beyond its ends the circles above decide.
    if (!(t > 0 && t < length)) continue;
    const int64_t fx = int64_t(std::nearbyint(ux * t)) + p.CellX;
    const int64_t fy = int64_t(std::nearbyint(uy * t)) + p.CellY;
    const int64_t dx = std::llabs(px - fx);
    const int64_t dy = std::llabs(py - fy);
    // The longer side plus half the shorter: 6 and 4 give 8.
    const int64_t distance = std::max(dx, dy) + std::min(dx, dy) / 2;
    // The half-width runs evenly from one radius to the other. From (200, 300) with radius 10 to
    // (300, 300) with radius 20, the point (250, 312) projects to t 50, lies 12 away and has a
    // limit of 15, so it is inside.
    const double width = p.Radius + double(int32_t(q.Radius) - int32_t(p.Radius)) * t / length;
    if (double(distance) < width) return true;
  }
  return false;
}

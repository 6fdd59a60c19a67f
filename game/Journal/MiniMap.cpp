/*
 * Keeps the minimap as plain data: a square view into the 2048-pixel map image, the zoom, and the
 * markers' places and icons on screen. Journal_BuildMapMarkers starts a scenario with the whole
 * map in view, and MiniMap_Place must follow it, because the pixels per cell depend on the new
 * map's size. Zooming and dragging change the view alone; MiniMap_RefreshModel then clamps it and
 * works out the hero, camera outline and marker positions from it. TMiniMap is the state they
 * share, and its ViewSide and MiniMapZoom must change together.
 */
#include "game/Journal/MiniMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "campaign/CampaignState.h"
#include "campaign/EquipmentOps.h"
#include "campaign/Relations.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/MapTables.h"
#include "platform/System/CodePage.h"

namespace {

constexpr int32_t kRuin = 13, kCementry = 14, kAltar = 15, kCave = 17;
constexpr int32_t kNeutralArmyU = 101, kNeutralArmyV = 5;

// Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int32_t Round(double value) { return int32_t(std::lrint(value)); }

// Needed after MiniMap_SetZoom, which may leave the view sticking out of the image. At zoom 2 the
// side is 1024, so the corner may lie from 0 to 1024; a view larger than the image is pinned to 0.
void ClampView(TMiniMap& m) {
  const int32_t limit = std::max(0, MapImageSize - m.ViewSide);
  m.ViewX = std::clamp(m.ViewX, 0, limit);
  m.ViewY = std::clamp(m.ViewY, 0, limit);
}

// The margin keeps icons that overlap the edge from vanishing early. For a rectangle 300 high at Y
// 0, a marker at y 315 still counts and one at 316 does not.
bool NearRect(const TMiniMap& m, int32_t x, int32_t y) {
  return x >= m.X - 32 && x < m.X + m.W + 32 && y >= m.Y - 32 && y < m.Y + m.H + 16;
}

// Entry 0 is not counted, so the last usable number is the table's size less one. An empty table
// gives 0, and the result can index the table directly.
int32_t ArmyCount(const TCampaignState& state) {
  return std::clamp(state.ArmyCount, 0, std::max(0, int32_t(state.ArmyTable.size()) - 1));
}

void RefreshArmy(TMiniMap& m, const TCampaignState& state, const TArmySeen& seen, TMiniMapMarker& marker) {
  marker.Visible = false;
  const int32_t a = marker.Source;
  if (a < 1 || a > ArmyCount(state)) return;
  const TGameArmy& army = state.ArmyTable[size_t(a)];
  // An empty seen function counts as seeing every army.
  if (army.JournalMarkerOff != 0 || army.Alive == 0 || (seen && !seen(a))) return;
  if (army.Faction == state.ArmyTable[size_t(HeroArmy)].Faction) {
    marker.IconU = 5;
  } else {
    const int32_t r = Relation_Get(state, a, HeroArmy, 0);
    // The icons stand 32 texels apart from 5 on: 5 for the hero's faction, 37 for a positive
    // relation, 69 for a negative one, 101 for zero.
    marker.IconU = r > 0 ? 37 : (r == 0 ? kNeutralArmyU : 69);
  }
  marker.IconV = 5;
  marker.X = MiniMap_ToScreenX(m, float(army.CellX));
  marker.Y = MiniMap_ToScreenY(m, float(army.CellY));
  marker.Visible = NearRect(m, marker.X, marker.Y);
}

void RefreshBuilding(TMiniMap& m, const TMapScenario& map, const TCampaignState& state,
                     TMiniMapMarker& marker) {
  marker.Visible = false;
  const int32_t b = marker.Source;
  // MapBuildings itself is not measured here: Source was bounded by its size when the markers were
  // built, so the map must be the one they were built from.
  if (b < 1 || size_t(b) >= state.BuildingStateTable.size() || b > map.MapBuildingCount) return;
  const TGameBuilding& running = state.BuildingStateTable[size_t(b)];
  if (running.Undiscovered != 0) return;
  const TMapBuilding& building = map.MapBuildings[size_t(b)];
  const int32_t kind = building.BuildingType;
  const int32_t row = MiniMap_BuildingRow(kind);
  if (row < 0) return;
  // These four kinds stay in column 3 whoever owns them, the same column as a relation of zero.
  int32_t column = 3;
  if (kind != kRuin && kind != kCementry && kind != kAltar && kind != kCave) {
    if (running.OwnerArmy == HeroArmy) {
      column = 0;
    } else {
      // The building goes in as a negative number, with 1 as the last argument, where armies pass
      // their plain number and 0.
      const int32_t r = Relation_Get(state, HeroArmy, -b, 1);
      column = r < 0 ? 2 : (r == 0 ? 3 : 1);
    }
  }
  marker.IconU = 32 * column;
  marker.IconV = 32 * row;
  marker.X = MiniMap_ToScreenX(m, building.X);
  marker.Y = MiniMap_ToScreenY(m, building.Z);
  marker.Visible = NearRect(m, marker.X, marker.Y);
}

}  // namespace

TMiniMap& MiniMap() {
  static TMiniMap minimap;
  return minimap;
}

// The row times 32 is the icon's V: kind 0 has row 14 and so V 448. Callers must test for -1
// before using the row.
int32_t MiniMap_BuildingRow(int32_t kind) {
  // By BuildingKindNames: Town .. Cave; bridges, objects and none are never marked.
  static constexpr int32_t kRows[18] = {14, 3, 7, 6, 6, 6, 15, 8, 13, 8, 9, 10, 11, 12, 5, 1, 2, 4};
  return kind >= 0 && kind < 18 ? kRows[kind] : -1;
}

void Journal_BuildMapMarkers(TMiniMap& m, const TMapScenario& map, const TCampaignState& state) {
  // At least 257, so that Covered(), the side less 128 cells of border at each edge, never falls
  // below 1.
  m.MapSide = std::max(map.MapSide(), 257);
  m.MiniMapZoom = 1.0f;
  m.ViewX = m.ViewY = 0;
  m.ViewSide = MapImageSize;
  // The sprite numbers held by the old markers are lost here.
  m.MiniMapMarkers.clear();
  const int32_t armies = ArmyCount(state);
  for (int32_t a = 1; a <= armies; ++a) {
    TMiniMapMarker marker;
    marker.Kind = 1;
    marker.Source = a;
    marker.IconU = kNeutralArmyU, marker.IconV = kNeutralArmyV;
    if (size_t(a) < map.ArmyTexts.size())
      marker.Caption = Text_CutAtHash(Narrow_ToWide(map.ArmyTexts[size_t(a)].Name));
    m.MiniMapMarkers.push_back(marker);
  }
  const int32_t buildings =
      std::clamp(map.MapBuildingCount, 0, std::max(0, int32_t(map.MapBuildings.size()) - 1));
  for (int32_t b = 1; b <= buildings; ++b) {
    // A building that is not to be marked still gets its entry, with Kind 0, so building b stays
    // at index armies + b - 1. MiniMap_RefreshModel passes over such entries and they remain
    // invisible.
    TMiniMapMarker marker;
    marker.Source = b;
    const std::string name = size_t(b) < map.BuildingTexts.size() ? map.BuildingTexts[size_t(b)].Name : "";
    if (MiniMap_BuildingRow(map.MapBuildings[size_t(b)].BuildingType) >= 0 && !name.empty()) {
      marker.Kind = 2;
      marker.IconU = marker.IconV = 96;
      marker.Caption = Text_CutAtHash(Narrow_ToWide(name));
    }
    m.MiniMapMarkers.push_back(marker);
  }
}

void MiniMap_Place(TMiniMap& m, int32_t x, int32_t y, int32_t width, bool follow, int32_t height) {
  m.MiniMapFollow = follow;
  m.X = x, m.Y = y, m.W = width, m.H = height;
  // Pixels per cell at zoom 1, taken from the width alone: 300 pixels over 256 covered cells give
  // about 1.17. The height must match the width for the whole map to fit.
  m.Scale = float(width) / float(std::max(1, m.Covered()));
  m.MiniMapZoom = MiniMap_SetZoom(m, false, 1.0f);
}

// Changes the view but only returns the clamped zoom; the caller has to store it in MiniMapZoom,
// or markers and image would disagree. The corner may end up outside the image until the next
// refresh clamps it.
float MiniMap_SetZoom(TMiniMap& m, bool aboutPointer, float zoom) {
  zoom = std::max(std::min(zoom, MiniMap_MaxZoom), 1.0f);
  const double fx = double(m.PointerX - m.X) / double(std::max(1, m.W));
  const double fy = double(m.PointerY - m.Y) / double(std::max(1, m.H));
  const int32_t side = Round(double(MapImageSize) / zoom);
  const int32_t half = side / 2;
  if (aboutPointer) {
    // Keeps the image point under the pointer in place. From the whole image to zoom 2 with the
    // pointer a quarter across: 512 + 256 - 512 moves ViewX to 256, and 256 + 1024 / 4 is again
    // 512.
    m.ViewX += Round(m.ViewSide * fx) + Round((0.5 - fx) * side) - half;
    m.ViewY += Round(m.ViewSide * fy) + Round((0.5 - fy) * side) - half;
  } else {
    m.ViewX += m.ViewSide / 2 - half;
    m.ViewY += m.ViewSide / 2 - half;
  }
  m.ViewSide = side;
  return zoom;
}

int32_t MiniMap_ToScreenX(const TMiniMap& m, float x) {
  // With X 0, W 300, 256 covered cells, zoom 2 and ViewX 512, cell 256 gives (150 - 75) * 2 = 150,
  // the middle of the minimap.
  return m.X + Round(((double(x) - 128.0) * m.Scale - double(m.ViewX) / MapImageSize * m.W) * m.MiniMapZoom);
}

int32_t MiniMap_ToScreenY(const TMiniMap& m, float y) {
  // Cells count upwards and pixels downwards, hence the subtraction from H: at zoom 1 cell 128
  // lies on the bottom edge.
  return m.Y +
         Round((m.H - (double(y) - 128.0) * m.Scale - double(m.ViewY) / MapImageSize * m.H) * m.MiniMapZoom);
}

void MiniMap_RefreshModel(TMiniMap& m, const TMapScenario& map, const TCampaignState& state,
                          const TArmySeen& seen) {
  const bool hasHero = !state.ArmyTable.empty();
  const TGameArmy* hero = hasHero ? &state.ArmyTable[size_t(HeroArmy)] : nullptr;
  const int32_t hx = hero != nullptr ? hero->CellX : 0, hy = hero != nullptr ? hero->CellY : 0;
  const double covered = std::max(1, m.Covered());
  if (m.MiniMapFollow) {
    // The 200 cells around the hero, whatever the map's size.
    m.MiniMapZoom = float(covered / 200.0);
    m.ViewSide = Round(MapImageSize / double(m.MiniMapZoom));
    m.ViewX = Round((hx - 100 - 128) * double(MapImageSize) / covered);
    m.ViewY = Round((m.MapSide - hy - 100 - 128) * double(MapImageSize) / covered);
  }
  // Must come before any conversion to screen places, since those read the view. It also holds in
  // follow mode, so near the map's edge the hero leaves the centre: at cell 300 of a 512 map ViewX
  // would be 576 but stops at 448.
  ClampView(m);
  if (hero != nullptr) {
    m.HeroAngle = float(double(hero->Heading) / 10000.0);
    m.HeroX = MiniMap_ToScreenX(m, float(hx)) - 16;
    m.HeroY = MiniMap_ToScreenY(m, float(hy)) - 16;
    m.HeroVisible = m.HeroX >= m.X && m.HeroX <= m.X + m.W && m.HeroY >= m.Y && m.HeroY <= m.Y + m.H;
  }
  if (m.ViewKnown) {
    // Swapping the last two corners makes the outline run round the view instead of crossing
    // itself.
    static constexpr int32_t kOrder[4] = {0, 1, 3, 2};
    for (size_t i = 0; i < 4; ++i) {
      const TVec2& corner = m.ViewGround[size_t(kOrder[i])];
      m.Trapezoid[2 * i] = MiniMap_ToScreenX(m, corner.x);
      m.Trapezoid[2 * i + 1] = MiniMap_ToScreenY(m, corner.y);
    }
  }
  for (TMiniMapMarker& marker : m.MiniMapMarkers) {
    if (marker.Kind == 1)
      RefreshArmy(m, state, seen, marker);
    else if (marker.Kind == 2)
      RefreshBuilding(m, map, state, marker);
  }
}

std::array<TVec2, 4> MiniMap_GroundCorners(const TMatrix4& viewProjection, float groundY) {
  std::array<TVec2, 4> corners{};
  TMatrix4 inverse;
  // A matrix without an inverse yields four corners at (0, 0).
  if (Matrix_Inverse(viewProjection, inverse) != MATH_OK) return corners;
  auto unproject = [&inverse](float x, float y, float z) {
    const TVec4 p = Vec4_Transform(TVec4{x, y, z, 1}, inverse);
    // A w near zero is replaced to avoid dividing by zero.
    const float w = std::fabs(p.w) > 1e-12f ? p.w : 1e-12f;
    return TVec3{p.x / w, p.y / w, p.z / w};
  };
  static constexpr float kScreen[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  for (size_t i = 0; i < 4; ++i) {
    const TVec3 nearPoint = unproject(kScreen[i][0], kScreen[i][1], 0);
    const TVec3 farPoint = unproject(kScreen[i][0], kScreen[i][1], 1);
    const float dy = farPoint.y - nearPoint.y;
    // The share of the way from near to far plane. From height 10 down to -30 with the ground at
    // 0, t is -10 / -40 = 0.25; level or rising rays, and those starting at or below the ground,
    // keep 1.
    float t = 1;
    if (dy < 0 && nearPoint.y > groundY) t = std::min(1.0f, (groundY - nearPoint.y) / dy);
    corners[i] = {nearPoint.x + (farPoint.x - nearPoint.x) * t, nearPoint.z + (farPoint.z - nearPoint.z) * t};
  }
  return corners;
}

std::u16string MiniMap_ZoomText(float zoom) { return u"x" + Narrow_ToWide(FloatToStrN(zoom, -1)); }

void MiniMap_ZoomIn(TMiniMap& m) {
  if (m.MiniMapZoom < MiniMap_MaxZoom) m.MiniMapZoom = MiniMap_SetZoom(m, false, m.MiniMapZoom + 0.5f);
}

void MiniMap_ZoomOut(TMiniMap& m) {
  if (m.MiniMapZoom > 1.0f) m.MiniMapZoom = MiniMap_SetZoom(m, false, m.MiniMapZoom - 0.5f);
}

bool MiniMap_Wheel(TMiniMap& m, int32_t wheel) {
  if (wheel == 0) return false;
  // Each call is one step of 0.5, however large the wheel value. PointerX and PointerY must be
  // current, as the zoom is about them.
  m.MiniMapZoom = MiniMap_SetZoom(m, true, m.MiniMapZoom + (wheel > 0 ? 0.5f : -0.5f));
  return true;
}

void MiniMap_DragStart(TMiniMap& m, int32_t pointerX, int32_t pointerY) {
  m.AnchorX = pointerX;
  m.AnchorY = pointerY;
}

void MiniMap_DragEnd(TMiniMap& m) { m.AnchorX = m.AnchorY = -1; }

bool MiniMap_Drag(TMiniMap& m, int32_t pointerX, int32_t pointerY) {
  // A negative anchor means no drag is under way, and at zoom 1 the whole image is in view
  // already.
  if (m.AnchorX < 0 || m.AnchorY < 0 || m.MiniMapZoom <= 1.0f) return false;
  const int32_t limit = std::max(0, MapImageSize - m.ViewSide);
  bool moved = false;
  const int32_t dx = m.AnchorX - pointerX;
  // The anchor moves only when the view does, so shorter moves add up instead of being lost. At
  // zoom 2 and width 300, 30 pixels to the left shift the view right by 102 image pixels.
  if (float(std::abs(dx)) > m.MiniMapZoom) {
    m.ViewX = std::clamp(m.ViewX + Round(double(dx) / m.W * MapImageSize / m.MiniMapZoom), 0, limit);
    m.AnchorX = pointerX;
    moved = true;
  }
  const int32_t dy = m.AnchorY - pointerY;
  if (float(std::abs(dy)) > m.MiniMapZoom) {
    m.ViewY = std::clamp(m.ViewY + Round(double(dy) / m.H * MapImageSize / m.MiniMapZoom), 0, limit);
    m.AnchorY = pointerY;
    moved = true;
  }
  return moved;
}

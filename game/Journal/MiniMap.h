#pragma once
// The minimap: the map image rendered from above at scenario start, zoomed and panned in the
// journal or following the hero in the map's scroll, with markers for the armies the hero sees
// and the named buildings. The view, the markers' places and icons are window-free; the journal
// window draws them.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"

struct TMapScenario;
struct TCampaignState;

constexpr int32_t MapImageSize = 2048;
constexpr float MiniMap_MaxZoom = 3.5f;
constexpr int32_t MiniMapFilter_Buildings = 0, MiniMapFilter_Armies = 1, MiniMapFilter_Coats = 2,
                  MiniMapFilter_Names = 3;

struct TMiniMapMarker {
  uint8_t Kind = 0;              // 0 none, 1 army, 2 building
  int32_t Source = 0;            // the army or building number
  int32_t IconU = 0, IconV = 0;  // texels of the icon in the icon picture
  int32_t X = 0, Y = 0;
  std::u16string Caption;
  bool Visible = false;
  // Sprites, made by the window (-1 headless).
  int32_t Icon = -1, IconBack = -1, CaptionSprite = -1, CaptionBack = -1;
};

struct TMiniMap {
  int32_t X = 0, Y = 0, W = 300, H = 300;  // MiniMapRect
  float Scale = 1.0f;
  float MiniMapZoom = 1.0f;
  int32_t ViewX = 0, ViewY = 0, ViewSide = MapImageSize;  // MiniMapView
  bool MiniMapFollow = false;
  int32_t AnchorX = -1, AnchorY = -1;
  bool Filters[4] = {true, true, false, true};
  int32_t MapSide = 512;
  int32_t PointerX = 0, PointerY = 0;
  int32_t HeroX = 0, HeroY = 0;  // the hero marker's corner
  bool HeroVisible = false;
  float HeroAngle = 0.0f;
  std::vector<TMiniMapMarker> MiniMapMarkers;
  // The map camera's view on the ground (cells; top left, top right, bottom left, bottom right of
  // the screen) and its trapezoid on the minimap in the sprite's order: 1, 2, 4, 3.
  std::array<TVec2, 4> ViewGround{};
  bool ViewKnown = false;
  std::array<int32_t, 8> Trapezoid{};

  int32_t Covered() const { return MapSide - 256; }
};

// Whether the hero sees an army; the game asks the campaign's rules.
using TArmySeen = std::function<bool(int32_t army)>;

TMiniMap& MiniMap();

// The markers of a new scenario: one per army, then one per building (kind 0 for a building
// without a name or of a kind never marked); the view back to the whole map.
void Journal_BuildMapMarkers(TMiniMap& minimap, const TMapScenario& map, const TCampaignState& state);
void MiniMap_Place(TMiniMap& minimap, int32_t x, int32_t y, int32_t width, bool follow, int32_t height);
float MiniMap_SetZoom(TMiniMap& minimap, bool aboutPointer, float zoom);
int32_t MiniMap_ToScreenX(const TMiniMap& minimap, float x);
int32_t MiniMap_ToScreenY(const TMiniMap& minimap, float y);
// The view (following the hero's cell in follow mode, kept inside the image otherwise), the hero
// marker and the markers' places, icons and visibility.
void MiniMap_RefreshModel(TMiniMap& minimap, const TMapScenario& map, const TCampaignState& state,
                          const TArmySeen& seen);
// Where the rays through the four screen corners of a camera (world to clip space, row vectors)
// meet the level ground at height groundY: (x, z) of top left, top right, bottom left, bottom
// right. A ray that never comes down to the ground ends at the far plane.
std::array<TVec2, 4> MiniMap_GroundCorners(const TMatrix4& viewProjection, float groundY);
// The zoom label's text: "x" and the zoom without trailing zeros.
std::u16string MiniMap_ZoomText(float zoom);
// The icon row of a building kind, -1 for the kinds never marked.
int32_t MiniMap_BuildingRow(int32_t kind);
void MiniMap_ZoomIn(TMiniMap& minimap);
void MiniMap_ZoomOut(TMiniMap& minimap);
// One wheel turn at the pointer (above 0 in, below 0 out); false for no turn.
bool MiniMap_Wheel(TMiniMap& minimap, int32_t wheel);
void MiniMap_DragStart(TMiniMap& minimap, int32_t pointerX, int32_t pointerY);
void MiniMap_DragEnd(TMiniMap& minimap);
// Moves the view by the pointer's way since the anchor; false when nothing moved.
bool MiniMap_Drag(TMiniMap& minimap, int32_t pointerX, int32_t pointerY);

/*
 * Exercises the journal's minimap model: zoom, the visible part of the map image, marker placement
 * and the outline of the camera's view. Apart from the wheel case, a small world goes through
 * Journal_BuildMapMarkers, then MiniMap_Place sets the screen square, and MiniMap_RefreshModel
 * derives what is drawn from the campaign state. Zooming and dragging change ViewX, ViewY and
 * ViewSide, which count texels of the whole map image, so later steps in a case depend on earlier
 * ones. The expected numbers rest on that image leaving out a margin of 128 cells on each side of
 * the map.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "campaign/CampaignState.h"
#include "game/Journal/MiniMap.h"
#include "gamedata/Global/MapTables.h"
#include "landscape/Render/MapPipe.h"

namespace game_journal {
namespace {

// The map cell under a screen point, by the inverse of the screen mapping.
double CellUnderX(const TMiniMap& m, int32_t px) {
  // ViewX is in image texels, so it is first turned into pixels at zoom 1, the unit Scale divides
  // into cells. On a 512 map drawn 512 wide, Scale is 2; at zoom 2 with ViewX 512 the left edge
  // gives 512 / 2048 * 512 = 128 pixels, 64 cells, hence cell 192.
  return 128.0 + ((px - m.X) / m.MiniMapZoom + double(m.ViewX) / MapImageSize * m.W) / m.Scale;
}
double CellUnderY(const TMiniMap& m, int32_t py) {
  // Cells count upward while screen rows count downward, so the distance from the top is taken
  // away from H.
  return 128.0 + (m.H - (py - m.Y) / m.MiniMapZoom - double(m.ViewY) / MapImageSize * m.H) / m.Scale;
}

// Army 0 is the hero and armies 1 to 4 are the others. Buildings count from 1, so slot 0 of their
// tables stays unused.
struct TMarkerWorld {
  std::unique_ptr<TMapScenario> Map = std::make_unique<TMapScenario>();
  TCampaignState State;
  TMarkerWorld() {
    Map->MapInitRecord.MapSide = 512;
    State.ArmyCount = 4;
    State.ArmyTable.resize(5);
    State.ArmyRelationTable.assign(5, std::vector<TArmyRelation>(5, TArmyRelation{}));
    Map->ArmyTexts.assign(5, TTextInfo{});
    for (int32_t a = 0; a <= 4; ++a) {
      TGameArmy& army = State.ArmyTable[size_t(a)];
      army.Alive = 1;
      army.Faction = uint8_t(a == 1 ? 0 : a);
      army.CellX = int16_t(200 + 10 * a);
      army.CellY = 256;
      Map->ArmyTexts[size_t(a)].Name = "Army#" + std::to_string(a);
    }
    // Army 2 friendly, 3 hostile to the hero; army 1 shares the hero's faction but is hostile.
    const std::pair<int32_t, int16_t> relations[] = {{1, -100}, {2, 100}, {3, -100}};
    // Both directions are written, so a lookup gives the same value whichever army is named first.
    // Army 4 keeps the default relation.
    for (const auto& [a, value] : relations) {
      State.ArmyRelationTable[size_t(a)][0].Value = value;
      State.ArmyRelationTable[0][size_t(a)].Value = value;
    }
    Map->MapBuildingCount = 4;
    State.BuildingCount = 4;
    State.BuildingStateTable.resize(5);
    Map->BuildingTexts.assign(5, TTextInfo{});
    const std::pair<uint8_t, const char*> buildings[] = {
        {0, "Town#x"}, {13, "Ruin"}, {18, "Bridge"}, {1, ""}};
    for (int32_t b = 1; b <= 4; ++b) {
      Map->MapBuildings[size_t(b)].BuildingType = buildings[b - 1].first;
      Map->MapBuildings[size_t(b)].X = float(220 + 10 * b);
      Map->MapBuildings[size_t(b)].Z = 300.0f;
      Map->BuildingTexts[size_t(b)].Name = buildings[b - 1].second;
      // Building 1 alone belongs to the hero's army; -1 stands for no owner.
      State.BuildingStateTable[size_t(b)].OwnerArmy = b == 1 ? 0 : -1;
      State.BuildingStateTable[size_t(b)].OwnerFaction = -1;
    }
  }
};

TEST(MiniMap, FollowModeSpansTwoHundredCellsAroundTheHero) {
  struct TCase {
    int32_t Side;
    float Zoom;
  };
  // Without the margins the sides are 256 and 1024 cells, and 256 / 200 = 1.28 while 1024 / 200 =
  // 5.12.
  for (const TCase& c : {TCase{512, 1.28f}, TCase{1280, 5.12f}}) {
    TMarkerWorld world;
    world.Map->MapInitRecord.MapSide = c.Side;
    // In the map's middle the 200 cells fit on both sides: on the smaller map they run from 156 to
    // 356, inside 128 to 384. The view therefore need not shift at an edge, which would push the
    // hero off centre.
    world.State.ArmyTable[0].CellX = int16_t(c.Side / 2);
    world.State.ArmyTable[0].CellY = int16_t(c.Side / 2);
    TMiniMap m;
    Journal_BuildMapMarkers(m, *world.Map, world.State);
    MiniMap_Place(m, 1000, 40, 300, true, 300);
    MiniMap_RefreshModel(m, *world.Map, world.State, nullptr);
    EXPECT_FLOAT_EQ(m.MiniMapZoom, c.Zoom) << c.Side;
    EXPECT_NEAR(double(m.ViewSide) / MapImageSize * (c.Side - 256), 200.0, 0.5) << c.Side;
    // The hero is in the middle of the square.
    EXPECT_NEAR(m.HeroX + 16, 1150, 2) << c.Side;
    EXPECT_NEAR(m.HeroY + 16, 190, 2) << c.Side;
    EXPECT_TRUE(m.HeroVisible);
  }
}

TEST(MiniMap, TheViewTrapezoidIsTheCameraViewOnTheGroundCornersOneTwoFourThree) {
  struct TCase {
    float Pitch;
    bool Square;  // straight down: a rectangle; tilted: wider far away than near
  };
  for (const TCase& c : {TCase{1.5707963f, true}, TCase{0.5235988f, false}}) {
    TMapPipe pipe;
    pipe.MapCameraPos = {300, 4, 300};
    pipe.MapCameraDistance = 100, pipe.MapCameraYaw = 0, pipe.MapCameraPitch = c.Pitch;
    pipe.ViewWidth = 1024, pipe.ViewHeight = 768;
    MapPipe_UpdateCamera(pipe);
    const TMatrix4 viewProjection =
        Matrix_Multiply(Matrix_Multiply(pipe.MapCameraMatrix, pipe.MapViewMatrix), pipe.MapProjMatrix);
    // The second argument is the height of the ground plane, equal to the height of the camera's
    // target, so the target itself lies on that plane.
    const std::array<TVec2, 4> g = MiniMap_GroundCorners(viewProjection, 4);
    // Left and right mirror each other about the point the camera turns about.
    EXPECT_NEAR(g[0].x + g[1].x, 600, 0.1) << c.Pitch;
    EXPECT_NEAR(g[2].x + g[3].x, 600, 0.1) << c.Pitch;
    EXPECT_NEAR(g[0].y, g[1].y, 0.1) << c.Pitch;
    EXPECT_NEAR(g[2].y, g[3].y, 0.1) << c.Pitch;
    const float top = std::fabs(g[1].x - g[0].x), bottom = std::fabs(g[3].x - g[2].x);
    if (c.Square) {
      EXPECT_NEAR(top, bottom, 0.1);
      EXPECT_NEAR(g[0].y + g[2].y, 600, 0.1);
      // The screen's sides at 4:3 on the ground.
      EXPECT_NEAR(top / std::fabs(g[0].y - g[2].y), 4.0 / 3.0, 0.01);
    } else {
      EXPECT_GT(top, 1.5f * bottom);
    }
    // The point looked at lies between the near and the far edge.
    EXPECT_LT(std::min(g[0].y, g[2].y), 300.0f);
    EXPECT_GT(std::max(g[0].y, g[2].y), 300.0f);
  }
  TMarkerWorld world;
  TMiniMap m;
  Journal_BuildMapMarkers(m, *world.Map, world.State);
  MiniMap_Place(m, 0, 0, 256, false, 256);
  // Corners are given as the two at z 300, then the two at z 250, each pair from left to right.
  // ViewKnown has to be set along with them for the refresh to have a view to draw.
  m.ViewGround = {TVec2{200, 300}, TVec2{260, 300}, TVec2{220, 250}, TVec2{240, 250}};
  m.ViewKnown = true;
  MiniMap_RefreshModel(m, *world.Map, world.State, nullptr);
  // The sprite's corners run round the quad: top left, top right, bottom right, bottom left.
  const std::array<int32_t, 8> expected = {MiniMap_ToScreenX(m, 200), MiniMap_ToScreenY(m, 300),
                                           MiniMap_ToScreenX(m, 260), MiniMap_ToScreenY(m, 300),
                                           MiniMap_ToScreenX(m, 240), MiniMap_ToScreenY(m, 250),
                                           MiniMap_ToScreenX(m, 220), MiniMap_ToScreenY(m, 250)};
  EXPECT_EQ(m.Trapezoid, expected);
  // At zoom 1 a 256 pixel square shows one cell per pixel: x is 200 - 128 = 72, and y is 256 -
  // (300 - 128) = 84.
  EXPECT_EQ(m.Trapezoid[0], 72);
  EXPECT_EQ(m.Trapezoid[1], 84);
}

TEST(MiniMap, WheelZoomKeepsThePointUnderThePointerAndButtonsZoomAboutTheCentre) {
  TMiniMap m;
  // No world is built in this case, so the map side is filled in by hand.
  m.MapSide = 512;
  MiniMap_Place(m, 100, 50, 560, false, 560);
  m.PointerX = 100 + 400, m.PointerY = 50 + 150;
  const double cx = CellUnderX(m, m.PointerX), cy = CellUnderY(m, m.PointerY);
  for (int32_t turn = 0; turn < 3; ++turn) {
    ASSERT_TRUE(MiniMap_Wheel(m, 120));
    // The view moves in whole texels of 0.125 cell each on this map, so the point can only be held
    // to within a small tolerance.
    EXPECT_NEAR(CellUnderX(m, m.PointerX), cx, 0.5) << turn;
    EXPECT_NEAR(CellUnderY(m, m.PointerY), cy, 0.5) << turn;
  }
  // Three turns from zoom 1 add 0.5 each.
  EXPECT_FLOAT_EQ(m.MiniMapZoom, 2.5f);
  const double mx = CellUnderX(m, 100 + 280), my = CellUnderY(m, 50 + 280);
  MiniMap_ZoomIn(m);
  EXPECT_FLOAT_EQ(m.MiniMapZoom, 3.0f);
  EXPECT_NEAR(CellUnderX(m, 100 + 280), mx, 0.5);
  EXPECT_NEAR(CellUnderY(m, 50 + 280), my, 0.5);
  // The first of these starts at 3.0; by the second the zoom must rest exactly on the limit.
  MiniMap_ZoomIn(m);
  MiniMap_ZoomIn(m);
  EXPECT_FLOAT_EQ(m.MiniMapZoom, MiniMap_MaxZoom);
  EXPECT_FALSE(MiniMap_Wheel(m, 0));
}

TEST(MiniMap, DraggingMovesTheViewOnlyWhenZoomedAndStaysInsideTheImage) {
  TMarkerWorld world;
  TMiniMap m;
  Journal_BuildMapMarkers(m, *world.Map, world.State);
  MiniMap_Place(m, 0, 0, 512, false, 512);
  MiniMap_DragStart(m, 200, 200);
  // At zoom 1 the whole image is in view, so there is nowhere to move. The refused drag also
  // leaves the starting point at 200, 200, which the offsets expected further down are measured
  // from.
  EXPECT_FALSE(MiniMap_Drag(m, 100, 100));
  EXPECT_EQ(m.ViewX, 0);
  // The zoom is returned and has to be stored by the caller. Half of the 2048 texels are then
  // visible, centred at (2048 - 1024) / 2 = 512.
  m.MiniMapZoom = MiniMap_SetZoom(m, false, 2.0f);
  EXPECT_EQ(m.ViewSide, 1024);
  EXPECT_EQ(m.ViewX, 512);
  EXPECT_TRUE(MiniMap_Drag(m, 100, 150));
  EXPECT_EQ(m.ViewX, 512 + 200);  // 100 pixels at 4 texels a pixel, halved by the zoom
  EXPECT_EQ(m.ViewY, 512 + 100);
  EXPECT_TRUE(MiniMap_Drag(m, -900, 150));
  // The furthest offset is the image size less the visible side, 2048 - 1024.
  EXPECT_EQ(m.ViewX, 1024);
  MiniMap_DragEnd(m);
  EXPECT_FALSE(MiniMap_Drag(m, 0, 0));
  // Zooming out near the edge: the refresh pulls the view back inside.
  MiniMap_ZoomOut(m);
  MiniMap_ZoomOut(m);
  MiniMap_RefreshModel(m, *world.Map, world.State, nullptr);
  EXPECT_EQ(m.ViewSide, MapImageSize);
  EXPECT_EQ(m.ViewX, 0);
  EXPECT_EQ(m.ViewY, 0);
}

TEST(MiniMap, MarkersShowSeenArmiesAndNamedBuildingsByRelation) {
  TMarkerWorld world;
  TMiniMap m;
  Journal_BuildMapMarkers(m, *world.Map, world.State);
  MiniMap_Place(m, 0, 0, 512, false, 512);
  // Armies 1 to 4 take markers 0 to 3 and buildings 1 to 4 take markers 4 to 7; the hero's own
  // army gets no entry here.
  ASSERT_EQ(m.MiniMapMarkers.size(), 8u);
  world.State.ArmyTable[4].JournalMarkerOff = 1;
  // The callback decides which armies the hero sees; here it rejects army 3, which is marker 2.
  MiniMap_RefreshModel(m, *world.Map, world.State, [](int32_t army) { return army != 3; });
  struct TCase {
    size_t Marker;
    uint8_t Kind;
    bool Visible;
    int32_t U, V;
  };
  // Kind is 1 for an army, 2 for a building and 0 for no marker. An army that is not shown still
  // gets its kind and icon, so those are compared as well.
  const TCase cases[] = {
      {0, 1, true, 5, 5},         // the hero's faction: own, whatever the relation
      {1, 1, true, 37, 5},        // friendly
      {2, 1, false, 101, 5},      // not seen by the hero
      {3, 1, false, 101, 5},      // hidden from the minimap
      {4, 2, true, 0, 32 * 14},   // the hero's town
      {5, 2, true, 96, 32 * 12},  // a ruin is always neutral
      {6, 0, false, 0, 0},        // bridges are never marked
      {7, 0, false, 0, 0},        // nor buildings without a name
  };
  for (const TCase& c : cases) {
    const TMiniMapMarker& marker = m.MiniMapMarkers[c.Marker];
    EXPECT_EQ(marker.Kind, c.Kind) << c.Marker;
    EXPECT_EQ(marker.Visible, c.Visible) << c.Marker;
    if (c.Kind != 0) {
      EXPECT_EQ(marker.IconU, c.U) << c.Marker;
      EXPECT_EQ(marker.IconV, c.V) << c.Marker;
    }
  }
  // The caption ends before the '#' of "Town#x".
  EXPECT_EQ(m.MiniMapMarkers[4].Caption, u"Town");
  EXPECT_EQ(m.MiniMapMarkers[4].X, MiniMap_ToScreenX(m, 230.0f));
  EXPECT_EQ(m.MiniMapMarkers[4].Y, MiniMap_ToScreenY(m, 300.0f));
  // An undiscovered building drops off the map.
  world.State.BuildingStateTable[1].Undiscovered = 1;
  MiniMap_RefreshModel(m, *world.Map, world.State, nullptr);
  EXPECT_FALSE(m.MiniMapMarkers[4].Visible);
  EXPECT_EQ(MiniMap_ZoomText(2.5f), u"x2.5");
  // A whole zoom is written without a decimal part.
  EXPECT_EQ(MiniMap_ZoomText(1.0f), u"x1");
}

}  // namespace
}  // namespace game_journal

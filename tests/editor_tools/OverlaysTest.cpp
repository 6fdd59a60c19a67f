// The helper drawings: brush circles, patrol routes, road outlines, and the circle on the map's edge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "editor/LandscapeEdit/Overlays.h"
#include "tests/editor_tools/ToolTestSupport.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

using namespace tooltest;

// How many lines meet at each vertex: 2 everywhere on a closed loop.
std::map<int32_t, int32_t> Degrees(const TLineGeometry& g) {
  // Lines holds two vertex indices per segment, so counting entries counts segment ends. A vertex
  // no line uses has no entry here.
  std::map<int32_t, int32_t> degree;
  for (const int32_t v : g.Lines) ++degree[v];
  return degree;
}

TEST(OverlayGeometry, CirclesHaveACentreCrossAndAClosedRing) {
  // Radius 0 leaves just the cross: a centre and four tips, joined by four segments of two
  // indices.
  const TLineGeometry dot = Tool_CircleGeometry(0);
  EXPECT_EQ(dot.Vertices.size(), 5u);
  EXPECT_EQ(dot.Lines.size(), 8u);
  const TLineGeometry ring = Tool_CircleGeometry(3);
  ASSERT_EQ(ring.Vertices.size(), 5u + 19u);  // round(6 pi) ring points
  EXPECT_EQ(ring.Lines.size(), 2u * (4 + 19));
  // The ring's points follow the five of the cross.
  for (size_t v = 5; v < ring.Vertices.size(); ++v) {
    const TVec3 p = ring.Vertices[v].Position;
    EXPECT_NEAR(std::hypot(p.x, p.z), 3, 1e-5);
    EXPECT_EQ(Degrees(ring)[int32_t(v)], 2);
  }
}

class Overlays : public TToolFixture {
 protected:
  void SetUp() override {
    StartTools(128);
    // The ground rises 0.1 per cell in x, so a drawing that did not sample it would lie at the
    // wrong height.
    for (int32_t x = 0; x <= 128; ++x)
      for (int32_t z = 0; z <= 128; ++z) map_->MapVertices(x, z).Position[1] = float(x) * 0.1f;
  }
};

TEST_F(Overlays, APatrolPointOfRadiusSixIsAClosedOctagonOf48SegmentsOnTheGround) {
  TMapArmy& a = map_->MapArmies[1];
  map_->MapArmyCount = 1;
  a.PatrolCount = 3;
  // The second number is the radius, and the outline takes eight segments per unit of it: 48 for
  // radius 6, 16 for radius 2.
  a.Patrol[0] = {40, 50, {0, 6}};
  a.Patrol[1] = {60, 60, {0, 0}};  // radius 0: nothing
  a.Patrol[2] = {90, 20, {0, 2}};
  const TLineGeometry g = Tool_PatrolGeometry(*map_, 1);
  ASSERT_EQ(g.Vertices.size(), 48u + 16u);
  EXPECT_EQ(g.Lines.size(), 2u * (48 + 16));
  for (const auto& [v, degree] : Degrees(g)) EXPECT_EQ(degree, 2) << v;
  // The first corner lies r above the point in z; every point 0.01 above its ground.
  EXPECT_FLOAT_EQ(g.Vertices[0].Position.x, 40);
  // The point's z of 50 plus the radius of 6.
  EXPECT_FLOAT_EQ(g.Vertices[0].Position.z, 56);
  for (const T3D_Vertex& v : g.Vertices)
    EXPECT_NEAR(v.Position.y, SetXYpointToLandscape(*map_, v.Position, false).y + 0.01f, 1e-5);
  // A count beyond the record's four points and unknown armies read nothing outside it.
  a.PatrolCount = 200;
  EXPECT_NO_FATAL_FAILURE(Tool_PatrolGeometry(*map_, 1));
  // One army exists, so only index 1 is valid; the others must give empty geometry.
  for (int32_t army : {0, 2, -1, 251, 1 << 30})
    EXPECT_TRUE(Tool_PatrolGeometry(*map_, army).Vertices.empty());
}

TEST_F(Overlays, ARoadOutlineIsAClosedStadiumAndAOneCellRoadACircle) {
  struct Case {
    float start[2], end[2];
    int32_t width;
    size_t vertices;
  } cases[] = {{{30, 30}, {30, 30}, 4, 2 * 9 + 2},
               {{10, 10}, {20, 10}, 2, 2 * 5 + 2 + 2 * 9},
               {{10, 10}, {17, 31}, 3, 2 * 7 + 2 + 2 * 21}};
  // Each rounded end has 2 * width + 1 points and two more belong to the outline as a whole. The
  // sides add inner points: 9 each for length 10, 21 each for length 22.1, none for a single cell.
  // The totals are 20, 30 and 58.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    const TLineGeometry g = Tool_RoadLineGeometry(*map_, c.start, c.end, c.width);
    ASSERT_EQ(g.Vertices.size(), c.vertices);
    for (const auto& [v, degree] : Degrees(g)) EXPECT_EQ(degree, 2) << v;
    // Every point half the width from the road's centre line.
    const double dx = c.end[0] - c.start[0], dz = c.end[1] - c.start[1], l2 = dx * dx + dz * dz;
    for (const T3D_Vertex& v : g.Vertices) {
      // Projects the point onto the centre line and clamps to its ends, so the round caps are
      // measured from the end points. On the second road (15, 11) gives t = 0.5 and distance 1,
      // half the width. A single-cell road has length 0 and must not be divided by.
      const double t =
          l2 > 0 ? std::clamp(((v.Position.x - c.start[0]) * dx + (v.Position.z - c.start[1]) * dz) / l2, 0.0,
                              1.0)
                 : 0.0;
      const double d = std::hypot(v.Position.x - (c.start[0] + t * dx), v.Position.z - (c.start[1] + t * dz));
      EXPECT_NEAR(d, c.width / 2.0, 1e-3);
    }
  }
}

TEST_F(Overlays, TheBrushCircleHugsTheGroundAndKeepsTheCursorHeightOffTheMap) {
  TWorldResources world;
  Tool_LoadMarkers(tool_, world);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_TRUE(tool_.PointModels[size_t(i)].empty());  // none written here
  // Close to the map's corner, so part of the circle hangs over the edge.
  tool_.CursorPoint = {1, 3, 1};
  Tool_ShowMarker(tool_, 5, 0xFF00FF00, 10000, 10000);
  const T3D_SceneMesh* instance = Scene().MeshAt(tool_.Lines.CircleInstances[5]);
  EXPECT_EQ(instance->Visible, 1);
  EXPECT_FLOAT_EQ(instance->World(1, 3), 3.05f);
  const T3D_Mesh* mesh = render_.Mesh_Get(tool_.Lines.CircleMeshes[5]);
  ASSERT_EQ(mesh->VertexCount, int32_t(tool_.Lines.CircleShapes[5].size()));
  for (int32_t v = 0; v < mesh->VertexCount; ++v) {
    float p[3];
    // The vertex block is raw bytes with a stride of VertexSize; the position is the first three
    // floats of each vertex.
    std::memcpy(p, mesh->VertexBlock.data() + size_t(v) * size_t(mesh->VertexSize), sizeof p);
    const float x = 1 + p[0], z = 1 + p[2];
    const bool onMap = x >= 0 && z >= 0;
    // Mesh heights are relative to the cursor's height of 3: ground at x = 4 gives 0.4 - 3 = -2.6.
    // Off the map there is no ground to follow and the offset is 0.
    EXPECT_NEAR(p[1], onMap ? x * 0.1f - 3 : 0.0f, 1e-4) << x << "," << z;
  }
  // Another size hides the first; sizes outside 0..20 do nothing.
  Tool_ShowMarker(tool_, 2, 0xFF00FF00, 500000, 500000);
  EXPECT_EQ(instance->Visible, 0);
  for (int32_t size : {-1, 21, 1 << 30}) Tool_ShowMarker(tool_, size, 0, 0, 0);
  Tool_HideMarker(tool_);
  EXPECT_EQ(Scene().MeshAt(tool_.Lines.CircleInstances[2])->Visible, 0);
}

TEST_F(Overlays, ShowingARouteOrRoadAgainReplacesTheOneShown) {
  map_->MapArmyCount = 1;
  map_->MapArmies[1].PatrolCount = 1;
  map_->MapArmies[1].Patrol[0] = {40, 50, {0, 3}};
  Tool_ShowPatrolRoute(tool_, 1);
  // Taken with one route already shown. Showing it again must not add a mesh, and two roads in
  // turn leave just one more.
  const int32_t live = render_.LiveMeshes;
  Tool_ShowPatrolRoute(tool_, 1);
  const float a[2] = {5, 5}, b[2] = {9, 9};
  Tool_ShowRoadLine(tool_, a, b, 2);
  Tool_ShowRoadLine(tool_, a, b, 3);
  EXPECT_EQ(render_.LiveMeshes, live + 1);
  EXPECT_EQ(render_.Mesh_Get(tool_.Lines.RouteMesh)->MeshName, "Patrul1");
  EXPECT_EQ(Scene().MeshAt(tool_.Lines.RoadInstance)->Groups & 2048, 2048);
  Tool_HideRoadLine(tool_);
  EXPECT_EQ(Scene().MeshAt(tool_.Lines.RoadInstance)->Visible, 0);
  // A route without points has nothing to draw, so the instance shown before must be hidden.
  map_->MapArmies[1].PatrolCount = 0;
  Tool_ShowPatrolRoute(tool_, 1);
  EXPECT_EQ(Scene().MeshAt(tool_.Lines.RouteInstance)->Visible, 0);
}

}  // namespace

namespace {

using namespace tooltest;

TEST_F(Overlays, TheWorldMakersMarkersLoadAsTheThreePointModels) {
  TTestFolder out("markers");
  std::vector<TWorldJob> pictures, models;
  EditorMarkers_AddJobs(pictures, models);
  // The jobs write the files that Tool_LoadMarkers reads below, so a failed job ends the test
  // here.
  for (const std::vector<TWorldJob>* jobs : {&pictures, &models})
    for (const TWorldJob& job : *jobs) ASSERT_TRUE(job.Run(out.Path().string())) << job.Name;
  tool_.View.Host.Folders.ObjectsFolder =
      NativeToEnginePath((out.Path() / "Landscape" / "Objects").string()) + "\\";
  TWorldResources world;
  Tool_LoadMarkers(tool_, world);
  for (int32_t i = 1; i <= 3; ++i) {
    ASSERT_EQ(tool_.PointModels[size_t(i)].size(), 1u) << i;
    EXPECT_GT(render_.Mesh_Get(tool_.PointModels[size_t(i)][0])->VertexCount, 0);
  }
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

}  // namespace

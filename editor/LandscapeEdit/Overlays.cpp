/*
 * Draws the editor's helper lines over the map and sets up the camera for icon renders. Pure
 * geometry functions produce vertices and index pairs, and the show functions put those into
 * renderer meshes with scene instances whose numbers are kept in the tool's line overlays. Brush
 * circles are made once and afterwards only re-shaped, shown and hidden, while the patrol route
 * and the road outline are built anew at each showing. The circles must have been loaded before a
 * marker can appear; hiding leaves meshes and instances in place.
 */
#include "editor/LandscapeEdit/Overlays.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/Shadow.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Surface.h"
#include "landscape/TerrainGrid.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kRouteColour = 0xFFFF00FF, kRoadColour = 0xFFFF4000;
// Group bit put on the brush circles and the road outline; the patrol route is shown without it.
constexpr int32_t kLineGroup = 2048;

// The returned index is what Lines refers to, so vertices may be added but not reordered
// afterwards.
int32_t Add(TLineGeometry& g, const TVec3& p, uint32_t colour) {
  T3D_Vertex v;
  v.Position = p;
  v.Color = colour;
  g.Vertices.push_back(v);
  return int32_t(g.Vertices.size()) - 1;
}
void Line(TLineGeometry& g, int32_t a, int32_t b) { g.Lines.push_back(a), g.Lines.push_back(b); }
// Joins the vertices from first on in order and the last back to first.
void Loop(TLineGeometry& g, int32_t first) {
  const int32_t last = int32_t(g.Vertices.size()) - 1;
  for (int32_t k = first + 1; k <= last; ++k) Line(g, k - 1, k);
  // A single vertex gets no closing line, which would join it to itself.
  if (last > first) Line(g, last, first);
}
// The height comes from the landscape under (x, z); the lift keeps the line just above the
// surface.
TVec3 OnGround(const TMapState& map, double x, double z, float lift) {
  TVec3 p = SetXYpointToLandscape(map, {float(x), 0, float(z)}, false);
  p.y += lift;
  return p;
}

// A line mesh with its geometry and a visible scene mesh of it; the old pair is freed first.
void ShowLines(TToolContext& tool, int32_t& mesh, int32_t& instance, const std::string& meshName,
               const std::string& sceneName, const TLineGeometry& g, int32_t group) {
  T3D_Render* render = tool.View.Host.Render;
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  // The instance refers to the mesh, so it leaves the scene before the mesh is freed.
  if (scene && scene->MeshAt(instance)) scene->Mesh_Remove(instance);
  if (render && mesh >= 0) render->Mesh_Free(mesh);
  // Both numbers are reset before the early return, so nothing freed is named when there is no
  // renderer or scene.
  mesh = instance = -1;
  if (!render || !scene) return;
  mesh = render->Mesh_Create(MESH_GRID, meshName, 1);
  if (T3D_Mesh* m = render->Mesh_Get(mesh); m && m->ImportGeometry(g.Vertices, g.Lines) && !g.Lines.empty())
    m->AddSubMesh(0, int32_t(g.Lines.size()));
  instance = scene->Mesh_Add(mesh, sceneName);
  MapScene_SetShaders(tool.View, MapSceneName, instance, MK_GRID, "", 0);
  if (T3D_SceneMesh* sm = scene->MeshAt(instance)) {
    sm->Groups |= group;
    sm->Visible = 1;
  }
  tool.SceneChanged();
}

// Turns off visibility and nothing more; the instance can be shown again or replaced later.
void Hide(TToolContext& tool, int32_t instance) {
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  if (T3D_SceneMesh* sm = scene ? scene->MeshAt(instance) : nullptr) {
    sm->Visible = 0;
    tool.SceneChanged();
  }
}

}  // namespace

TLineGeometry Tool_CircleGeometry(int32_t radius) {
  TLineGeometry g;
  const int32_t r = std::clamp(radius, 0, 20);
  // As many points as the circumference has cells, so the ring can follow the ground about cell by
  // cell: radius 3 gives round(18.85) = 19 points, radius 20 gives 126. Radius 0 leaves just the
  // cross.
  const int32_t s = r == 0 ? 0 : int32_t(std::nearbyint(2 * kPi * r));
  Add(g, {0, 0, 0}, 0xFFFFFFFF);
  for (int32_t k = 1; k <= 4; ++k) {
    const double a = k * kPi / 2;
    // Each arm of the cross is a line from vertex 0, the centre, to a point half a cell away.
    Line(g, 0, Add(g, {float(0.5 * std::cos(a)), 0, float(0.5 * std::sin(a))}, 0xFFFFFFFF));
  }
  // The ring starts after the centre and the four arm ends, so the loop does not run through the
  // cross.
  const int32_t first = int32_t(g.Vertices.size());
  for (int32_t j = 0; j < s; ++j) {
    const double a = j * 2 * kPi / s;
    Add(g, {float(r * std::cos(a)), 0, float(r * std::sin(a))}, 0xFFFFFFFF);
  }
  if (s > 0) Loop(g, first);
  return g;
}

TLineGeometry Tool_PatrolGeometry(const TMapState& map, int32_t army) {
  TLineGeometry g;
  // Armies count from 1, and the limit is the smaller of the recorded count and what the table
  // holds.
  if (army < 1 || army > std::min<int32_t>(map.MapArmyCount, int32_t(map.MapArmies.size()) - 1)) return g;
  const TMapArmy& a = map.MapArmies[size_t(army)];
  // A count beyond the record's four points names nothing more.
  const int32_t count = std::min<int32_t>(a.PatrolCount, 4);
  for (int32_t i = 0; i < count; ++i) {
    const TPatrolPoint& point = a.Patrol[i];
    // The second Stay value serves as the radius of the octagon.
    const int32_t r = point.Stay[1];
    if (r <= 0) continue;
    // Coordinates are read as unsigned, so values above 32767 do not turn negative. The diagonal
    // corners lie at two thirds of the radius on both axes: radius 6 puts them at 4 and 4, about
    // 5.7 from the centre.
    const double px = uint16_t(point.X), pz = uint16_t(point.Z), d = 2.0 * r / 3;
    const double corners[8][2] = {{px, pz + r}, {px + d, pz + d}, {px + r, pz}, {px + d, pz - d},
                                  {px, pz - r}, {px - d, pz - d}, {px - r, pz}, {px - d, pz + d}};
    const int32_t first = int32_t(g.Vertices.size());
    for (int32_t k = 0; k < 8; ++k) {
      const double* from = corners[k];
      const double* to = corners[(k + 1) % 8];
      // The end corner is left out because the next side begins with it, so an octagon has 8 * r
      // vertices, 24 for radius 3.
      for (int32_t step = 0; step < r; ++step) {
        const double t = double(step) / r;
        Add(g, OnGround(map, from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t, 0.01f),
            kRouteColour);
      }
    }
    // Closed from its own first vertex, so octagons of different patrol points are not joined
    // together.
    Loop(g, first);
  }
  return g;
}

TLineGeometry Tool_RoadLineGeometry(const TMapState& map, const float (&start)[2], const float (&end)[2],
                                    int32_t width) {
  TLineGeometry g;
  const double dx = double(end[0]) - start[0], dz = double(end[1]) - start[1];
  const double length = std::sqrt(dx * dx + dz * dz);
  // Broken coordinates or a width outside 0..1024 give empty geometry instead of an endless or
  // huge outline.
  if (!std::isfinite(length) || width < 0 || width > 1024) return g;
  // The road's own direction, so that the half circles close onto the straight sides.
  const double along = std::atan2(dz, dx);
  // The number of points between the ends of a side, about one per cell: length 10 gives 9 points
  // at steps of 1. A length of 0 gives none, and the two half circles form a full one.
  const int32_t m = std::max(int32_t(std::min(length, 4096.0)) - 1, 0);
  // A half circle has h + 1 points, so width 4 gives 10 of them at radius 2.
  const int32_t h = 2 * width + 1;
  const double half = width / 2.0;
  auto arc = [&](const float(&c)[2], double from) {
    for (int32_t i = 0; i <= h; ++i) {
      const double a = i * kPi / h + from;
      Add(g, OnGround(map, c[0] + half * std::cos(a), c[1] + half * std::sin(a), 0.05f), kRoadColour);
    }
  };
  auto side = [&](double sx, double sz, double stepX, double stepZ) {
    for (int32_t k = 1; k <= m; ++k)
      Add(g, OnGround(map, sx + stepX * k, sz + stepZ * k, 0.05f), kRoadColour);
  };
  // The order of the four parts makes one unbroken outline. For a road from (0, 0) to (10, 0) of
  // width 4, the first arc runs from (0, 2) through (-2, 0) to (0, -2), the side follows z = -2,
  // the second arc runs from (10, -2) through (12, 0) to (10, 2), and the last side returns along
  // z = 2. Loop then closes it.
  const double nx = half * std::cos(along - kPi / 2), nz = half * std::sin(along - kPi / 2);
  arc(start, along + kPi / 2);
  side(start[0] + nx, start[1] + nz, dx / (m + 1), dz / (m + 1));
  arc(end, along - kPi / 2);
  side(end[0] - nx, end[1] - nz, -dx / (m + 1), -dz / (m + 1));
  Loop(g, 0);
  return g;
}

void Tool_LoadMarkers(TToolContext& tool, TWorldResources& world) {
  const TMapRenderHost& host = tool.View.Host;
  static const char* const names[3] = {"MarkerRed", "MarkerYellow", "MarkerGreen"};
  const std::string folder = host.Folders.ObjectsFolder;
  for (int32_t i = 1; i <= 3; ++i) {
    // Emptied first, so a marker that fails to load has no meshes instead of old ones.
    tool.PointModels[size_t(i)].clear();
    // The COLLADA file when it is at least as new as the mesh file, or the only one there.
    const std::string base = names[i - 1];
    std::error_code e1, e2;
    const auto dae = std::filesystem::last_write_time(Platform_NativePath(folder + base + ".DAE"), e1);
    const auto d3d = std::filesystem::last_write_time(Platform_NativePath(folder + base + ".D3D"), e2);
    const std::string file = !e1 && (e2 || dae >= d3d) ? base + ".DAE" : base + ".D3D";
    // The mesh list is copied out right after the load, before the next marker's load can replace
    // it.
    if (Load_GraphData(world, host, folder, file, MODEL_FORMAT_BUILDING, GRAPH_OBJECTS, ""))
      tool.PointModels[size_t(i)] = world.LastModelMeshes;
  }
  host.LogLine(6, "Загрузка маркеров");
  T3D_Render* render = host.Render;
  T3D_Scene* scene = MapPipe_Scene(host);
  TToolOverlays& lines = tool.Lines;
  // Markers are loaded at each call, but the circles just once, and not before both renderer and
  // scene exist.
  for (int32_t r = 0; r <= 20 && render && scene && !lines.Loaded; ++r) {
    TLineGeometry g = Tool_CircleGeometry(r);
    const int32_t mesh = render->Mesh_Create(MESH_GRID, "Circle" + std::to_string(r), 1);
    if (T3D_Mesh* m = render->Mesh_Get(mesh); m && m->ImportGeometry(g.Vertices, g.Lines))
      m->AddSubMesh(0, int32_t(g.Lines.size()));
    // The flat shape is kept because Tool_ShowMarker starts from it each time it lays the circle
    // on the ground.
    lines.CircleShapes[size_t(r)] = std::move(g.Vertices);
    lines.CircleLines[size_t(r)] = std::move(g.Lines);
    lines.CircleMeshes[size_t(r)] = mesh;
    const int32_t sm = scene->Mesh_Add(mesh, "Circle+" + std::to_string(r));
    MapScene_SetShaders(tool.View, MapSceneName, sm, MK_GRID, "", 0);
    if (T3D_SceneMesh* instance = scene->MeshAt(sm)) instance->Groups |= kLineGroup, instance->Visible = 0;
    lines.CircleInstances[size_t(r)] = sm;
  }
  lines.Loaded = lines.Loaded || (render && scene);
}

void Tool_ShowMarker(TToolContext& tool, int32_t size, uint32_t colour, int64_t x, int64_t z) {
  TToolOverlays& lines = tool.Lines;
  if (!lines.Loaded || !tool.View.Map || size < 0 || size > 20) return;
  T3D_Scene* scene = MapPipe_Scene(tool.View.Host);
  T3D_Mesh* mesh =
      tool.View.Host.Render ? tool.View.Host.Render->Mesh_Get(lines.CircleMeshes[size_t(size)]) : nullptr;
  T3D_SceneMesh* instance = scene ? scene->MeshAt(lines.CircleInstances[size_t(size)]) : nullptr;
  if (!mesh || !instance) return;
  const TMapState& map = *tool.View.Map;
  const int32_t n = Land_MapSide(map);
  // Whole numbers carry four decimals here: 1235000 stands for 123.5 cells.
  const float cx = float(double(x) / 10000), cz = float(double(z) / 10000);
  const float cursor = tool.CursorPoint.y, height = cursor + 0.05f;
  // Only the heights change: the circle hugs the ground, and keeps the cursor's height off the map.
  T3D_VertexArray vertices = lines.CircleShapes[size_t(size)];
  for (T3D_Vertex& v : vertices) {
    const float px = cx + v.Position.x, pz = cz + v.Position.z;
    const bool onMap = px >= 0 && px <= n && pz >= 0 && pz <= n;
    // Heights are stored relative to the cursor because the instance is moved up by the cursor
    // height plus 0.05. With the cursor at 5 and ground at 7 the vertex gets 2 and is drawn at
    // 7.05; off the map it gets 0 and is drawn at 5.05.
    v.Position.y = (onMap ? SetXYpointToLandscape(map, {px, 0, pz}, false).y : cursor) - cursor;
    v.Color = colour;
  }
  mesh->ImportGeometry(vertices, lines.CircleLines[size_t(size)]);
  if (!lines.CircleLines[size_t(size)].empty())
    mesh->AddSubMesh(0, int32_t(lines.CircleLines[size_t(size)].size()));
  // A circle of another size is hidden first. Hiding resets ShownCircle to -1, so the new size has
  // to be stored after it.
  if (lines.ShownCircle != size) Tool_HideMarker(tool);
  lines.ShownCircle = size;
  instance->Visible = 1;
  instance->World_Reset();
  instance->World_Translate(cx, height, cz);
  tool.SceneChanged();
}

void Tool_HideMarker(TToolContext& tool) {
  TToolOverlays& lines = tool.Lines;
  if (lines.ShownCircle >= 0) Hide(tool, lines.CircleInstances[size_t(lines.ShownCircle)]);
  lines.ShownCircle = -1;
}

void Tool_ShowPatrolRoute(TToolContext& tool, int32_t army) {
  if (!tool.View.Map) return;
  const TLineGeometry g = Tool_PatrolGeometry(*tool.View.Map, army);
  TToolOverlays& lines = tool.Lines;
  // An unknown army or one without a usable radius hides the route shown before, so no other
  // army's route stays visible.
  if (g.Lines.empty()) {
    Hide(tool, lines.RouteInstance);
    return;
  }
  ShowLines(tool, lines.RouteMesh, lines.RouteInstance, "Patrul" + std::to_string(army),
            "Patrul+" + std::to_string(army), g, 0);
}

void Tool_ShowRoadLine(TToolContext& tool, const float (&start)[2], const float (&end)[2], int32_t width) {
  if (!tool.View.Map) return;
  TToolOverlays& lines = tool.Lines;
  ShowLines(tool, lines.RoadMesh, lines.RoadInstance, "RoadLine", "RoadLine",
            Tool_RoadLineGeometry(*tool.View.Map, start, end, width), kLineGroup);
}

void Tool_HideRoadLine(TToolContext& tool) { Hide(tool, tool.Lines.RoadInstance); }

void Tool_InitView(TToolContext& tool, float pitch, float yaw, float distance, float fieldOfView,
                   const TVec3& lightPos) {
  TMapPipe* pipe = tool.View.Pipe;
  if (!pipe || !tool.View.Map) return;
  pipe->MapCameraPos = {0, 0, 0};
  pipe->MapCameraDistance = distance;
  pipe->MapCameraYaw = yaw;
  pipe->MapCameraPitch = pitch;
  pipe->MapCameraViewAngle = fieldOfView;
  MapPipe_UpdateCamera(*pipe);
  const float w = float(std::max(pipe->ViewWidth, 1)), h = float(std::max(pipe->ViewHeight, 1));
  // Depth reaches 50 to either side of the origin, with the near plane held at 1 or more: distance
  // 30 gives 1 to 80.
  Matrix_Perspective(fieldOfView, h / w, std::max(distance - 50, 1.0f), distance + 50, pipe->MapProjMatrix);
  // The icons stand on a small patch: the cascade is fitted to that patch, then the map gets its
  // own size back so that the next view of the map fits the whole map again.
  TMapState& map = *tool.View.Map;
  // Size and heights are saved for the restore below. A return added in between would leave the
  // map with a side of 128.
  const int32_t side = map.MapInitRecord.MapSide;
  const float lowest = map.MapLowestHeight, highest = map.MapHighestHeight;
  map.MapInitRecord.MapSide = 128;
  map.MapLowestHeight = -0.5f, map.MapHighestHeight = 20;
  Shadow_SetupCascades(*pipe, &tool.View.Host, map, lightPos, 0, true);
  map.MapInitRecord.MapSide = side;
  map.MapLowestHeight = lowest, map.MapHighestHeight = highest;
}

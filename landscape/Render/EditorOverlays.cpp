/*
 * Turns surface heights, passability and water flow into coloured line lists and loads them into
 * the meshes of the land cells. The three Cells_Build functions lead into BuildOverlay, which
 * picks the cells and handles the meshes; Cell_BuildOverlayGeometry fills one buffer per cell,
 * with TOverlayBuilder adding the lines block by block. The two halves are tied by the index count
 * of each block, which must follow the order of the index list, because BuildOverlay sums the
 * counts to find where a sub-mesh starts. A call with cell 0 comes first: it sets the cell count
 * and creates the meshes that later calls refill.
 */
#include "landscape/Render/EditorOverlays.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_Render/Render.h"
#include "landscape/Render/LandCells.h"
#include "landscape/Surface.h"
#include "landscape/TerrainGrid.h"

namespace {

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}
constexpr uint32_t kRed = Argb(255, 255, 0, 0), kBlack = Argb(255, 0, 0, 0), kGrey = Argb(255, 50, 50, 50);
constexpr uint32_t kBlue = Argb(255, 0, 0, 255);
constexpr double kPi = 3.14159265358979323846;

float SurfaceHeight(const TMapState& map, int32_t x, int32_t z) {
  // Packed record: the fields are copied out before comparing.
  const TMapVertex& v = map.MapVertices(x, z);
  const float ground = v.Position[1], water = v.WaterHeight;
  return std::max(ground, water);
}

// The lines of one cell, block by block.
class TOverlayBuilder {
 public:
  TOverlayBuilder(const TMapState& map, TOverlayGeometry& out, const TBridgeDecks* decks)
      : map_(map), out_(out), decks_(decks), n_(Land_MapSide(map)) {}

  // Border lines go in before the inner ones because a shared point keeps the colour it was first
  // added with. The grey lines therefore run into the border's red or black at their ends, and a
  // block corner takes the colour of its west or east edge.
  void Grid(int32_t bx, int32_t bz) {
    shared_.assign(17 * 17, -1);
    bx_ = bx, bz_ = bz;
    // The red frame lies 8 blocks inside the map. With a side of 512 there are 32 blocks: last is
    // 24 and along runs 8..23, so the frame joins vertices 128 and 384 on both axes. Both blocks
    // beside an edge draw it, and they agree on the colour because it depends only on the line and
    // the position along it.
    const int32_t last = n_ / 16 - 8;
    auto edgeColour = [&](int32_t line, int32_t along) {
      return (line == 8 || line == last) && along >= 8 && along <= n_ / 16 - 9 ? kRed : kBlack;
    };
    const uint32_t west = edgeColour(bx / 16, bz / 16), east = edgeColour((bx + 16) / 16, bz / 16);
    const uint32_t south = edgeColour(bz / 16, bx / 16), north = edgeColour((bz + 16) / 16, bx / 16);
    for (int32_t k = 0; k < 16; ++k) GridSegment(bx, bz + k, bx, bz + k + 1, west);
    for (int32_t k = 0; k < 16; ++k) GridSegment(bx + 16, bz + k, bx + 16, bz + k + 1, east);
    for (int32_t k = 0; k < 16; ++k) GridSegment(bx + k, bz, bx + k + 1, bz, south);
    for (int32_t k = 0; k < 16; ++k) GridSegment(bx + k, bz + 16, bx + k + 1, bz + 16, north);
    for (int32_t line : {4, 8, 12})
      for (int32_t k = 0; k < 16; ++k) GridSegment(bx + line, bz + k, bx + line, bz + k + 1, kGrey);
    for (int32_t line : {4, 8, 12})
      for (int32_t k = 0; k < 16; ++k) GridSegment(bx + k, bz + line, bx + k + 1, bz + line, kGrey);
  }

  void Move(int32_t bx, int32_t bz) {
    // A block marks its vertices 0..15 and leaves the 16th to the next block, so no vertex is
    // marked twice. The last block has no successor and takes the map's edge too: with a side of
    // 512, the block at 496 runs to 512.
    const int32_t lastX = bx + 15 >= n_ - 1 ? n_ : bx + 15, lastZ = bz + 15 >= n_ - 1 ? n_ : bz + 15;
    for (int32_t x = bx; x <= lastX; ++x)
      for (int32_t z = bz; z <= lastZ; ++z) Mark(x, z);
  }

  void Flow(const TBlockCell& block) {
    // A block without water has no arrow and adds no indices, which later leaves it without a
    // sub-mesh.
    if (block.WaterShare == 0) return;
    const float x = block.CentreX, z = block.CentreZ, a = block.FlowAngle;
    auto onLand = [&](double angle, float distance) {
      return SetXYpointToLandscape(
          map_, {x + distance * float(std::cos(angle)), 0, z + distance * float(std::sin(angle))}, false);
    };
    const int32_t tip = Add(onLand(a, 2.0f), kBlue);
    int32_t nearPoints[4];
    // Quarter turns from the flow direction: left or right first, then behind, and the fourth
    // point lies straight ahead, half a vertex from the centre. The four form a small diamond, and
    // a line from each to the tip 2 ahead makes the arrow, 8 segments or 16 indices in all.
    for (int32_t i = 1; i <= 4; ++i) nearPoints[i - 1] = Add(onLand(a + i * kPi / 2, 0.5f), kBlue);
    for (int32_t i = 0; i < 4; ++i) Segment(nearPoints[i], nearPoints[(i + 1) % 4]);
    for (int32_t i = 0; i < 4; ++i) Segment(nearPoints[i], tip);
  }

 private:
  int32_t Add(const TVec3& p, uint32_t colour) {
    T3D_Vertex v;
    v.Position = p;
    v.Color = colour;
    out_.Vertices.push_back(v);
    return int32_t(out_.Vertices.size() - 1);
  }
  void Segment(int32_t a, int32_t b) { out_.Indices.push_back(a), out_.Indices.push_back(b); }

  int32_t GridPoint(int32_t x, int32_t z, uint32_t colour) {
    // Offsets run 0..16 on both axes, hence 17 x 17 entries with z running fastest: 16 east and 3
    // north of the block's corner is entry 16 * 17 + 3 = 275. Points outside the block set by Grid
    // must not be asked for.
    int32_t& shared = shared_[size_t((x - bx_) * 17 + (z - bz_))];
    // The 0.02 lift keeps the lines from coinciding with the surface and flickering in it.
    if (shared < 0) shared = Add({float(x), SurfaceHeight(map_, x, z) + 0.02f, float(z)}, colour);
    return shared;
  }
  void GridSegment(int32_t x1, int32_t z1, int32_t x2, int32_t z2, uint32_t colour) {
    const int32_t a = GridPoint(x1, z1, colour);
    Segment(a, GridPoint(x2, z2, colour));
  }

  // The reach of a mark from its vertex. The largest is 0.4, so the marks of two vertices one unit
  // apart leave a gap between them.
  static float MarkSize(int32_t t) {
    return t == 0 ? 0.4f : t <= 4 ? 0.1f : t <= 7 ? 0.14f : t <= 10 ? 0.18f : t <= 13 ? 0.22f : 0.26f;
  }
  // Kinds 0 and 1 use a blue scale, other kinds one from green through yellow to orange. In the
  // blue scale 1..7 and 16 upwards share the last colour, so there only the mark's size tells them
  // apart. Cost 0 has a colour of its own in both scales.
  static uint32_t MarkColour(int32_t t, int32_t k) {
    if (k <= 1) {
      if (t == 0) return Argb(255, 0, 0, 255);
      if (t == 8 || t == 9) return Argb(255, 200, 200, 255);
      if (t == 10 || t == 11) return Argb(255, 164, 164, 255);
      if (t >= 12 && t <= 15) return Argb(255, 128, 128, 255);
      return Argb(255, 64, 64, 255);
    }
    if (t == 0) return Argb(255, 255, 0, 0);
    if (t <= 3) return Argb(255, 0, 255, 0);
    if (t <= 5) return Argb(255, 128, 255, 0);
    if (t <= 7) return Argb(255, 200, 255, 0);
    if (t <= 9) return Argb(255, 255, 255, 0);
    if (t <= 11) return Argb(255, 255, 200, 0);
    if (t <= 13) return Argb(230, 230, 150, 0);
    if (t <= 15) return Argb(205, 205, 100, 0);
    return Argb(255, 255, 64, 0);
  }

  void Mark(int32_t x, int32_t z) {
    // The class is the passability the pass left, so buildings and bridge decks show.
    const int32_t t = map_.MapVertices(x, z).Passability;
    const int32_t k = map_.MapCells(x, z).Kind;
    const float s = MarkSize(t);
    const uint32_t colour = MarkColour(t, k);
    const float h = MarkHeight(x, z);
    const TVec3 centre{float(x), h, float(z)};
    const int32_t middle = Add(centre, colour);
    TVec3 previous = centre;
    int32_t sides[4];
    // A side point lies s towards the neighbour and takes a third of the height difference, so the
    // mark tilts with the slope: at height 10 beside a neighbour at 13 it is at 11. Towards a
    // neighbour off the map the point falls back on the previous one, or on the centre for the
    // first, which keeps four points for the outline.
    for (int32_t d = 1; d <= 4; ++d) {
      const int32_t nx = x + NeighbourDX[size_t(d)], nz = z + NeighbourDZ[size_t(d)];
      TVec3 p{previous.x, h, previous.z};
      if (nx >= 0 && nx <= n_ && nz >= 0 && nz <= n_)
        p = {float(x) + float(NeighbourDX[size_t(d)]) * s, h + (MarkHeight(nx, nz) - h) / 3.0f,
             float(z) + float(NeighbourDZ[size_t(d)]) * s};
      sides[d - 1] = Add(p, colour);
      previous = p;
    }
    for (int32_t i = 0; i < 4; ++i) Segment(sides[i], sides[(i + 1) % 4]);
    // Blocked vertices also get spokes to the centre, so they stand out by shape as well as
    // colour. This doubles the mark from 8 to 16 indices.
    if (t == 0)
      for (int32_t i = 0; i < 4; ++i) Segment(sides[i], middle);
  }

  const TMapState& map_;
  // The surface, or the deck of the bridge that covers the vertex.
  float MarkHeight(int32_t x, int32_t z) const {
    const float h = SurfaceHeight(map_, x, z);
    // Without decks the marks stay on the terrain or water, even under a bridge.
    if (!decks_) return h;
    return Land_HeightOnBridge(map_, *decks_, {float(x), h, float(z)},
                               map_.MapVertices(x, z).CoveringBuilding)
        .y;
  }

  TOverlayGeometry& out_;
  const TBridgeDecks* decks_;
  int32_t n_;
  // Index into out_.Vertices of the grid points already added for the current block, -1 where none
  // is. Grid resets it per block, so points are not shared between blocks.
  std::vector<int32_t> shared_;
  int32_t bx_ = 0, bz_ = 0;
};

const char* const kOverlayNames[3] = {"GridCell", "MoveCell", "FlowCell"};
const char* const kOverlayLogs[3] = {"Генерация ячеек сетки", "Генерация сетки проходимости",
                                     "Генерация сетки течений"};

std::vector<int32_t>& Slots(TOverlayCells& cells, int32_t overlay) {
  return overlay == OVERLAY_GRID   ? cells.GridCellMeshes
         : overlay == OVERLAY_MOVE ? cells.MoveCellMeshes
                                   : cells.FlowCellMeshes;
}
std::vector<int32_t>& SceneSlots(TOverlayCells& cells, int32_t overlay) {
  return overlay == OVERLAY_GRID   ? cells.GridCellSceneMeshes
         : overlay == OVERLAY_MOVE ? cells.MoveCellSceneMeshes
                                   : cells.FlowCellSceneMeshes;
}

// Fills the meshes of one cell or of all. A single cell relies on the counts left by an earlier
// call for the whole map: landCellsPerRow is ignored for it, and before such a call the count is 0
// and nothing is built.
void BuildOverlay(TOverlayCells& cells, const TMapState& map, const TBlockGrid& blocks,
                  int32_t landCellsPerRow, int32_t overlay, int32_t cell, const TMapRenderHost& host,
                  const TBridgeDecks* decks = nullptr) {
  T3D_Render* render = host.Render;
  if (!render) return;
  int32_t first = cell, last = cell;
  if (cell <= 0) {
    cells.LandCellsPerRow = std::clamp(landCellsPerRow, 0, Map_MaxSide / LAND_CELL_SIZE);
    cells.LandCellCount = cells.LandCellsPerRow * cells.LandCellsPerRow;
    // Cells count from 1, so entry 0 stays unused. Resizing keeps the mesh numbers already stored,
    // which a refill with a negative cell needs to find its meshes.
    Slots(cells, overlay).resize(size_t(cells.LandCellCount) + 1, -1);
    SceneSlots(cells, overlay).resize(size_t(cells.LandCellCount) + 1, -1);
    first = 1, last = cells.LandCellCount;
  }
  if (first < 1 || last > cells.LandCellCount) return;
  std::vector<int32_t>& slots = Slots(cells, overlay);
  TOverlayGeometry g;
  for (int32_t c = first; c <= last; ++c) {
    Cell_BuildOverlayGeometry(map, blocks, cells.LandCellsPerRow, overlay, c, g, decks);
    if (cell == 0)
      slots[size_t(c)] = render->Mesh_Create(MESH_GRID, kOverlayNames[overlay] + std::to_string(c), 1);
    T3D_Mesh* mesh = render->Mesh_Get(slots[size_t(c)]);
    // The import comes before the test for indices, so it also runs for a cell that has no lines
    // now; only the sub-meshes are left out.
    if (mesh && mesh->ImportGeometry(g.Vertices, g.Indices) && !g.Indices.empty()) {
      int32_t at = 0;
      for (const int32_t n : g.BlockIndexCounts) {
        // Empty blocks get no sub-mesh, so a sub-mesh number is not a block number: counts 16, 0,
        // 16 give two sub-meshes, starting at 0 and 16.
        if (n > 0) mesh->AddSubMesh(at, n);
        at += n;
      }
    }
    if (cell == 0 && (overlay == OVERLAY_GRID || c % 2 == 0)) host.Step();
  }
  if (cell == 0) host.LogLine(6, kOverlayLogs[overlay]);
}

}  // namespace

void Cell_BuildOverlayGeometry(const TMapState& map, const TBlockGrid& blocks, int32_t landCellsPerRow,
                               int32_t overlay, int32_t cell, TOverlayGeometry& out,
                               const TBridgeDecks* decks) {
  out.Vertices.clear(), out.Indices.clear(), out.BlockIndexCounts.fill(0);
  if (landCellsPerRow <= 0 || cell < 1 || cell > landCellsPerRow * landCellsPerRow) return;
  // Cells are numbered along z first: with 4 per row, cell 6 is one cell along x and one along z.
  const int32_t x0 = ((cell - 1) / landCellsPerRow) * LAND_CELL_SIZE,
                z0 = ((cell - 1) % landCellsPerRow) * LAND_CELL_SIZE;
  TOverlayBuilder builder(map, out, decks);
  for (int32_t w = 0; w < LAND_BLOCKS_PER_CELL; ++w) {
    // The order in which blocks enter the index list; BlockIndexCounts uses the same w. The entry
    // a is split like a cell number, a / 4 along x and a % 4 along z.
    const int32_t a = LandBlockOrder[size_t(w)];
    const int32_t bx = x0 + BLOCK_SIZE * (a / 4), bz = z0 + BLOCK_SIZE * (a % 4);
    const size_t before = out.Indices.size();
    if (overlay == OVERLAY_GRID) builder.Grid(bx, bz);
    if (overlay == OVERLAY_MOVE) builder.Move(bx, bz);
    if (overlay == OVERLAY_FLOW) {
      const size_t gx = size_t(bx / BLOCK_SIZE), gz = size_t(bz / BLOCK_SIZE);
      // Blocks beyond the grid handed in get no arrow.
      if (gx < blocks.size() && gz < blocks[gx].size()) builder.Flow(blocks[gx][gz]);
    }
    out.BlockIndexCounts[size_t(w)] = int32_t(out.Indices.size() - before);
  }
}

void Cells_BuildGrid(TOverlayCells& cells, const TMapState& map, int32_t landCellsPerRow, int32_t cell,
                     const TMapRenderHost& host) {
  // The grid lines do not read the block grid, so an empty one is enough.
  BuildOverlay(cells, map, {}, landCellsPerRow, OVERLAY_GRID, cell, host);
}
void Cells_BuildMove(TOverlayCells& cells, const TMapState& map, int32_t landCellsPerRow, int32_t cell,
                     const TMapRenderHost& host, const TBridgeDecks* decks) {
  BuildOverlay(cells, map, {}, landCellsPerRow, OVERLAY_MOVE, cell, host, decks);
}
void Cells_BuildFlow(TOverlayCells& cells, const TMapState& map, const TBlockGrid& blocks,
                     int32_t landCellsPerRow, int32_t cell, const TMapRenderHost& host) {
  BuildOverlay(cells, map, blocks, landCellsPerRow, OVERLAY_FLOW, cell, host);
}

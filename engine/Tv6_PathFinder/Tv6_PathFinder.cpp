/*
 * Finds paths on 16-bit cost grids by spreading a wave of distances over enterable cells and
 * walking back downhill through them. A tracker takes its grids and work area from a map through
 * Init, then gathers sources and, if wanted, penalties. After that, either Spread stores the
 * distances for BuildPath to walk, or FindPath spreads and walks directly in the work area without
 * storing. Trackers made from one map share its grids, so a later stored spread replaces the
 * distances an earlier one left. Callers' cells are packed pairs offset by Origin; the grids
 * themselves count from 0.
 */
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "engine/Tv6_PathFinder/Wavefront.h"

namespace {

bool Grid_Inside(const TPF_Grid* grid, int32_t x, int32_t y) {
  return grid != nullptr && x >= 0 && y >= 0 && x < grid->Width && y < grid->Height;
}

// A null grid gives a new 0 x 0 grid rather than null, so the map's parts can be read without a
// test.
TPF_Grid* Grid_SameSize(const TPF_Grid* grid) {
  return PF_CreateGrid(grid ? grid->Width : 0, grid ? grid->Height : 0);
}

// Puts x in the low and y in the high 16 bits: (3, 2) becomes 0x00020003. Each coordinate is cut
// to 16 bits.
uint32_t Pack(int32_t x, int32_t y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }

// The cells of the straight line from (x0, y0) to (x1, y1), the first cell left out, the last one in.
template <typename Visit>
void Line_Walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit visit) {
  int32_t dx = x1 - x0, dy = y1 - y0;
  int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
  bool xMajor = std::abs(dx) >= std::abs(dy);
  int32_t major = xMajor ? std::abs(dx) : std::abs(dy);
  int32_t minor = xMajor ? std::abs(dy) : std::abs(dx);
  // The sign of err decides the minor step before err is updated. From (0, 0) to (4, 1) err runs
  // 2, 0, -2, 4, so y moves on the third step and the cells are (1, 0), (2, 0), (3, 1), (4, 1).
  // After major steps the walk stands exactly on the end cell; equal end points visit nothing.
  int32_t err = major - 2 * minor;
  int32_t x = x0, y = y0;
  for (int32_t i = 0; i < major; ++i) {
    bool wasNegative = err < 0;
    if (xMajor) {
      x += sx;
      if (wasNegative) y += sy;
    } else {
      y += sy;
      if (wasNegative) x += sx;
    }
    err -= 2 * minor;
    if (wasNegative) err += 2 * major;
    if (!visit(x, y)) return;
  }
}

}  // namespace

TPF_Grid* PF_CreateGrid(int16_t width, int16_t height) {
  TPF_Grid* grid = new TPF_Grid;
  // Negative sizes become 0, so the cell count below cannot turn into a huge unsigned number.
  grid->Width = std::max<int16_t>(width, 0);
  grid->Height = std::max<int16_t>(height, 0);
  grid->Cells.assign(size_t(grid->Width) * size_t(grid->Height), 0);
  return grid;
}

void PF_FreeGrid(TPF_Grid*& grid) {
  delete grid;
  grid = nullptr;
}

// Outside the grid, or without one, the answer is 0, the same value as a blocked cell.
uint16_t PF_GetCell(const TPF_Grid* grid, int32_t x, int32_t y) {
  if (!Grid_Inside(grid, x, y)) return 0;
  return grid->Cells[size_t(y) * grid->Width + x];
}

void PF_SetCell(TPF_Grid* grid, int32_t x, int32_t y, uint16_t value) {
  if (!Grid_Inside(grid, x, y)) return;
  uint16_t& cell = grid->Cells[size_t(y) * grid->Width + x];
  if (cell == value) return;
  cell = value;
  static std::atomic<uint64_t> stamps{0};
  // One counter serves all grids, so changes on different grids or threads get different stamps.
  // Writing the value a cell already holds returns earlier and keeps the stamp. AddPenalty and
  // ResetPenalty write Cells directly and leave it alone.
  grid->Stamp = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t PF_Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int32_t dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
  // Whole-number estimate that counts the shorter side half: offsets 5 and 3 give 5 + 3 / 2 = 6.
  return std::max(dx, dy) + std::min(dx, dy) / 2;
}

// Blocked cells keep label 0 and regions count from 1 in reading order. A grid with fewer cells
// than its size calls for gives all zeros.
void PF_LabelRegions(const TPF_Grid& cost, std::vector<int32_t>& labels) {
  const int32_t w = std::max<int32_t>(cost.Width, 0), h = std::max<int32_t>(cost.Height, 0);
  labels.assign(size_t(w) * size_t(h), 0);
  if (cost.Cells.size() < labels.size()) return;
  // Runs of enterable cells row by row, joined to the runs of the row above that they touch
  // (diagonals included) in a union-find forest; then each region is numbered by its first run.
  struct TRun {
    int32_t First, Last, Parent;
  };
  std::vector<TRun> runs;
  std::vector<size_t> rowStart(size_t(h) + 1, 0);
  const auto root = [&runs](int32_t r) {
    while (runs[size_t(r)].Parent != r) {
      // Points each visited run at its grandparent, which keeps the chains short for later
      // lookups.
      runs[size_t(r)].Parent = runs[size_t(runs[size_t(r)].Parent)].Parent;
      r = runs[size_t(r)].Parent;
    }
    return r;
  };
  for (int32_t y = 0; y < h; ++y) {
    rowStart[size_t(y)] = runs.size();
    const uint16_t* row = cost.Cells.data() + size_t(y) * size_t(w);
    size_t above = y > 0 ? rowStart[size_t(y - 1)] : 0;
    const size_t aboveEnd = y > 0 ? rowStart[size_t(y)] : 0;
    for (int32_t x = 0; x < w;) {
      while (x < w && row[x] == 0) ++x;
      if (x == w) break;
      const int32_t first = x;
      while (x < w && row[x] != 0) ++x;
      const int32_t id = int32_t(runs.size());
      runs.push_back({first, x - 1, id});
      while (above < aboveEnd && runs[above].Last < first - 1) ++above;
      // Here x is one past the run, so First <= x and Last >= first - 1 include diagonal contact:
      // a run 3..5 joins runs above that end at 2 or later and start at 6 or earlier. The scan
      // uses its own index because a wide run above may also touch the next run of this row.
      for (size_t a = above; a < aboveEnd && runs[a].First <= x; ++a) {
        const int32_t r1 = root(id), r2 = root(int32_t(a));
        // The lower index becomes the parent, so a root is the earliest run of its region and no
        // cycle can form.
        if (r1 != r2) runs[size_t(std::max(r1, r2))].Parent = std::min(r1, r2);
      }
    }
  }
  rowStart[size_t(h)] = runs.size();
  std::vector<int32_t> number(runs.size(), 0);
  int32_t next = 0;
  for (int32_t y = 0; y < h; ++y)
    for (size_t r = rowStart[size_t(y)]; r < rowStart[size_t(y) + 1]; ++r) {
      int32_t& label = number[size_t(root(int32_t(r)))];
      if (label == 0) label = ++next;
      std::fill(labels.begin() + ptrdiff_t(size_t(y) * size_t(w) + size_t(runs[r].First)),
                labels.begin() + ptrdiff_t(size_t(y) * size_t(w) + size_t(runs[r].Last) + 1), label);
    }
}

// The caller keeps ownership of cost, which must outlive the map. The other grids and the work
// area belong to the map and take their size from cost at this moment.
TPF_Map PF_CreateMap(TPF_Grid* cost) {
  TPF_Map map;
  map.Cost = cost;
  map.EffectiveCost = Grid_SameSize(cost);
  map.Distance = Grid_SameSize(cost);
  map.Fronts = new TPF_FrontBuffers;
  map.Fronts->Resize(map.Distance->Width, map.Distance->Height);
  map.CostIsCallers = true;
  return map;
}

void PF_FreeMap(TPF_Map& map) {
  PF_FreeGrid(map.EffectiveCost);
  PF_FreeGrid(map.Distance);
  delete map.Fronts;
  map.Fronts = nullptr;
  if (!map.CostIsCallers) PF_FreeGrid(map.Cost);
  map.Cost = nullptr;
}

// Only pointers are taken, so the map's parts must outlive the tracker unless ownsMap hands them
// over to Done. It also sets EffectiveCost again, so UsePenaltyGrid has to come after it.
void TPF_Tracker::Init(const TPF_Map& map, int32_t origin, bool ownsMap) {
  Cost = map.Cost;
  EffectiveCost = map.EffectiveCost;
  Distance = map.Distance;
  Fronts = map.Fronts;
  CostShared = map.CostIsCallers;
  OwnsMap = ownsMap;
  Origin = origin;
  // A map without all its parts behaves as an empty grid.
  bool complete = Cost && EffectiveCost && Distance && Fronts && Cost->Width == EffectiveCost->Width &&
                  Cost->Height == EffectiveCost->Height && Cost->Width == Distance->Width &&
                  Cost->Height == Distance->Height && Fronts->Width == Cost->Width &&
                  Fronts->Height == Cost->Height;
  Width = complete ? Cost->Width : 0;
  Height = complete ? Cost->Height : 0;
  // Index offsets in a row-major grid: with a width of 100, a step of one right and one down is
  // 101.
  for (int k = 0; k < 8; ++k) NeighbourOffsets[k] = PF_DirX[k] + PF_DirY[k] * Width;
  SourceCount = 0;
  // Room for a path is one entry per eight cells: a 64 x 64 grid gets 512. A grid of fewer than 8
  // cells gets none, and WalkPath then returns false.
  PathSteps.assign(size_t(Width) * size_t(Height) / 8, TPF_PathStep{0, 0, -1});
  StepCount = 0;
  PathCost = 0;
  PathLength = 0;
  WayPoints.clear();
  LastWayPoint = -1;
}

// Switches to a grid holding penalties alone, multiplied by the cost when read. It must have the
// tracker's size. The window bounds the cells that may differ from 1: all zeros means there are
// none, and a right edge of -1 means the window is unknown.
void TPF_Tracker::UsePenaltyGrid(TPF_Grid* penalties, bool allOnes) {
  EffectiveCost = penalties;
  PenaltiesOnly = true;
  PenaltyLeft = PenaltyTop = 0;
  PenaltyRight = PenaltyBottom = allOnes ? 0 : -1;
}

void TPF_Tracker::ResetPenalty() {
  if (Width == 0) return;
  // With a known window only its cells need to go back to 1; otherwise the whole grid is filled.
  // Either way the window is known and empty afterwards.
  if (PenaltiesOnly && PenaltyRight >= 0) {
    for (int32_t r = PenaltyTop; r < PenaltyBottom; ++r)
      std::fill_n(EffectiveCost->Cells.data() + size_t(r) * Width + PenaltyLeft, PenaltyRight - PenaltyLeft,
                  uint16_t(1));
  } else {
    std::fill(EffectiveCost->Cells.begin(), EffectiveCost->Cells.end(), uint16_t(1));
  }
  PenaltyLeft = PenaltyTop = PenaltyRight = PenaltyBottom = 0;
}

void TPF_Tracker::AddPenalty(uint32_t centre, int32_t radius, int32_t divisor) {
  if (Width == 0 || divisor <= 0 || radius < 0) return;
  int32_t x = int32_t(centre & 0xFFFF) - Origin;
  int32_t y = int32_t(centre >> 16) - Origin;
  // 64-bit window bounds: any radius is cut at the grid's edges, whatever the centre.
  int64_t r64 = radius;
  int32_t left = static_cast<int32_t>(std::max<int64_t>(0, x - r64 - 1));
  int32_t top = static_cast<int32_t>(std::max<int64_t>(0, y - r64 - 1));
  int32_t right = static_cast<int32_t>(std::min<int64_t>(Width, left + 2 * r64 + 1));
  int32_t bottom = static_cast<int32_t>(std::min<int64_t>(Height, top + 2 * r64 + 1));
  // Only cells with 2 x max(dc, dr) < R + D can gain (u >= 0 needs R - t > -D): the window is
  // twice as wide as that, so the loop keeps to the part that counts.
  const int64_t reach = (r64 + divisor - 1) / 2;
  left = static_cast<int32_t>(std::max<int64_t>(left, x - reach));
  top = static_cast<int32_t>(std::max<int64_t>(top, y - reach));
  right = static_cast<int32_t>(std::min<int64_t>(right, x + reach + 1));
  bottom = static_cast<int32_t>(std::min<int64_t>(bottom, y + reach + 1));
  if (left >= right || top >= bottom) return;
  // An unknown window stays unknown. An empty one is replaced, not merged, since its zeros would
  // stretch the window to the grid's corner.
  if (PenaltyRight >= 0) {
    const bool empty = PenaltyRight <= PenaltyLeft || PenaltyBottom <= PenaltyTop;
    PenaltyLeft = empty ? left : std::min(PenaltyLeft, left);
    PenaltyTop = empty ? top : std::min(PenaltyTop, top);
    PenaltyRight = empty ? right : std::max(PenaltyRight, right);
    PenaltyBottom = empty ? bottom : std::max(PenaltyBottom, bottom);
  }
  for (int32_t r = top; r < bottom; ++r)
    for (int32_t c = left; c < right; ++c) {
      int32_t dc = std::abs(x - c), dr = std::abs(y - r);
      int32_t t = 2 * std::max(dc, dr) + std::min(dc, dr);
      int32_t u = (radius - t) / divisor;
      if (u >= 0) {
        uint16_t& cell = EffectiveCost->Cells[size_t(r) * Width + c];
        // The centre gains most: radius 10 and divisor 4 add 10 / 4 + 1 = 3 there and 1 at the
        // rim. Overlapping penalties add up.
        cell = static_cast<uint16_t>(cell + u + 1);
      }
    }
}

void TPF_Tracker::ClearSources() { SourceCount = 0; }

// Returns the source's index, or a negative number when it is refused: off the left or top edge,
// on a blocked or outside cell, or with the list full.
int32_t TPF_Tracker::AddSource(uint32_t cell, int32_t startDistance) {
  int32_t x = int32_t(cell & 0xFFFF) - Origin;
  int32_t y = int32_t(cell >> 16) - Origin;
  if (x < 0) return x;
  if (y < 0) return y;
  if (Width == 0 || PF_GetCell(Cost, x, y) == 0) return -1;
  // Stored distances must fit the 16-bit distance grid above 0.
  startDistance = std::clamp(startDistance, 0, 32766);
  for (int32_t i = 0; i < SourceCount; ++i)
    if (Sources[i].X == x && Sources[i].Y == y && Sources[i].Distance < startDistance) return -1;
  if (SourceCount >= PF_MAX_SOURCES) return -1;
  // Distances are stored one higher, because 0 marks a cell that WalkPath must not step to.
  Sources[SourceCount] = {int16_t(x), int16_t(y), startDistance + 1};
  return SourceCount++;
}

bool TPF_Tracker::Spread(uint32_t target, bool useSources) {
  return SpreadWave(target, useSources, true, true);
}

// Sources must be added first when useSources is set. The result is true only if an ordered or
// guided run reached the target; the loose runs leave it false even though they fill in distances.
bool TPF_Tracker::SpreadWave(uint32_t target, bool useSources, bool frontOrder, bool store) {
  if (Width == 0) return false;
  const int32_t tx = int32_t(target & 0xFFFF) - Origin;
  const int32_t ty = int32_t(target >> 16) - Origin;
  const bool targetInside = tx >= 0 && ty >= 0 && tx < Width && ty < Height;
  TPF_WaveSeed seeds[PF_MAX_SOURCES];
  int32_t seedCount = 0;
  if (useSources) {
    int32_t kept = 0;
    for (int32_t i = 0; i < SourceCount; ++i) {
      const TPF_Source& s = Sources[i];
      // A source on the target itself is dropped from the list for good. Those after it move down,
      // so indices returned by AddSource may no longer match.
      if (s.X == tx && s.Y == ty) continue;
      seeds[seedCount++] = {s.X, s.Y, s.Distance};
      Sources[kept++] = s;
    }
    SourceCount = kept;
    // Nothing to spread and nothing to store: a private penalty grid keeps no product, so the
    // work area's preparation (a pass over the whole grid once its cost changed) can wait.
    if (seedCount == 0 && !store && PenaltiesOnly) return false;
  }
  // The penalty window tells the work area which cells may have a penalty other than 1; an unknown
  // window is passed as the whole grid.
  if (!PenaltiesOnly)
    Fronts->Prepare(*EffectiveCost, *Cost);
  else if (PenaltyRight < 0)
    Fronts->PrepareSteps(*EffectiveCost, *Cost, 0, 0, Width, Height);
  else
    Fronts->PrepareSteps(*EffectiveCost, *Cost, PenaltyLeft, PenaltyTop, PenaltyRight, PenaltyBottom);

  bool reached = false;
  if (useSources) {
    const int32_t targetCell = targetInside ? Fronts->Index(tx, ty) : -1;
    // A target that no step can enter is never reached: the whole wave runs, and its order is moot.
    if (targetCell < 0 || Fronts->Step[targetCell] == 0xFFFF)
      Fronts->RunLoose(seeds, seedCount);
    else if (frontOrder)
      reached = Fronts->RunOrdered(seeds, seedCount, targetCell);
    else
      reached = Fronts->RunGuided(seeds, seedCount, targetCell);
  } else if (targetInside) {
    // Without sources the wave starts from the target with distance 0, the value at which WalkPath
    // stops.
    seeds[seedCount++] = {tx, ty, 0};
    Fronts->RunLoose(seeds, seedCount);
  }
  if (store) Fronts->Store(*Distance);
  return reached;
}

// Needs a spread that stored its distances. The pointer can be null only while Width is 0, and
// WalkPath then returns before reading it.
bool TPF_Tracker::BuildPath(uint32_t start, bool smooth) {
  const uint16_t* dist = Distance ? Distance->Cells.data() : nullptr;
  const int32_t width = Width;
  return WalkPath(start, smooth, [dist, width](int32_t x, int32_t y) { return dist[y * width + x]; },
                  [](int32_t, int32_t, int32_t) {});
}

// The walk begins at the target and runs down towards a source, so the steps are in that order. If
// the target is not reached the previous path stays. A path too long for its room still returns
// true, with the one-cell path.
bool TPF_Tracker::FindPath(uint32_t target, bool smooth) {
  if (!SpreadWave(target, true, false, false)) return false;
  TPF_FrontBuffers& fronts = *Fronts;
  WalkPath(
      target, smooth, [&fronts](int32_t x, int32_t y) { return fronts.Dist[size_t(fronts.Index(x, y))]; },
      [&fronts](int32_t x, int32_t y, int32_t below) { fronts.SettleNear(x, y, below); });
  return true;
}

// Goes from cell to cell by steepest descent, then straightens the result if asked and shifts it
// to the caller's coordinates. It returns false for a start outside the grid, no room at all or
// too long a path, but true when the descent merely ends for lack of a lower neighbour.
template <typename TDistanceAt, typename TBeforeStep>
bool TPF_Tracker::WalkPath(uint32_t start, bool smooth, TDistanceAt distanceAt, TBeforeStep beforeStep) {
  StepCount = 0;
  PathCost = 0;
  PathLength = 0;
  int32_t x = int32_t(start & 0xFFFF) - Origin;
  int32_t y = int32_t(start >> 16) - Origin;
  // A start outside the grid stops before the way points: the previous path's stay.
  if (x < 0 || y < 0 || x >= Width || y >= Height) return false;
  WayPoints.clear();
  LastWayPoint = -1;
  if (PathSteps.empty()) return false;
  const uint16_t* penalty = EffectiveCost->Cells.data();
  const uint16_t* cost = Cost->Cells.data();
  const bool product = PenaltiesOnly;
  // The effective cost as a spread leaves it: cost x penalty, 16-bit.
  auto eff = [penalty, cost, product](int32_t i) -> uint16_t {
    return product ? static_cast<uint16_t>(penalty[i] * cost[i]) : penalty[i];
  };
  PathSteps[0] = {int16_t(x), int16_t(y), -1};
  int32_t d = distanceAt(x, y);
  int32_t c = eff(y * Width + x);
  bool fits = true;
  while (d != 0) {
    // Has to run before the neighbours are compared, so that distances settled in the work area
    // are the ones read. For a stored grid it does nothing.
    beforeStep(x, y, d);
    int32_t best = -1, bestDistance = d;
    for (int32_t k = 0; k < 8; ++k) {
      int32_t nx = x + PF_DirX[k], ny = y + PF_DirY[k];
      if (nx < 0 || ny < 0 || nx >= Width || ny >= Height) continue;
      int32_t nd = distanceAt(nx, ny);
      // Distances must fall strictly, so the walk cannot circle. Among equal neighbours the first
      // direction wins.
      if (nd > 0 && nd < bestDistance) {
        best = k;
        bestDistance = nd;
      }
    }
    if (best < 0) break;
    if (StepCount + 1 >= PathCapacity()) {
      fits = false;
      break;
    }
    PathSteps[StepCount].Direction = best;
    bool diagonal = (best & 1) == 0;
    // Charges the cell being left, not the one entered: a cost of 10 adds 10 straight or 14
    // diagonally. Even directions are the diagonals.
    PathCost += diagonal ? static_cast<int32_t>(std::nearbyint(c * 1.4)) : c;
    PathLength += diagonal ? 1.41f : 1.0f;
    x += PF_DirX[best];
    y += PF_DirY[best];
    PathSteps[++StepCount] = {int16_t(x), int16_t(y), -1};
    d = bestDistance;
    c = eff(y * Width + x);
  }
  if (!fits) {
    // Too long for the path's room: the army keeps a one-cell path where it stands.
    StepCount = 0;
    PathCost = 0;
    PathLength = 0;
    PathSteps[0].Direction = -1;
  }
  auto effAt = [&](int32_t px, int32_t py) { return eff(py * Width + px); };
  WayPoints.push_back(Pack(PathSteps[0].X, PathSteps[0].Y));

  if (smooth && StepCount > 0) {
    int32_t i = 0;
    while (i < StepCount) {
      const int32_t ix = PathSteps[i].X, iy = PathSteps[i].Y;
      const uint16_t ref = effAt(ix, iy);
      auto lineOf = [&](int32_t j, auto test) {
        bool all = true;
        Line_Walk(ix, iy, PathSteps[j].X, PathSteps[j].Y, [&](int32_t lx, int32_t ly) {
          all = test(effAt(lx, ly));
          return all;
        });
        return all;
      };
      auto sameCost = [ref](uint16_t e) { return e == ref; };
      // Stretches the segment while cell j costs the same as cell i and so does the whole line
      // between them. With costs 1, 1, 1, 5 along a straight path, j stops on the 5. Starting at i
      // + 1 makes each pass advance.
      int32_t j = i + 1;
      while (j < StepCount && effAt(PathSteps[j].X, PathSteps[j].Y) == ref && lineOf(j, sameCost)) ++j;
      // The segment ends on the first cell that breaks the line of sight; when its line would cut
      // through a blocked cell it ends one cell earlier, on the last clear one.
      if (ref != 0 && j - 1 > i && !lineOf(j, [](uint16_t e) { return e != 0; })) --j;
      int32_t entry = i;
      const int32_t jx = PathSteps[j].X, jy = PathSteps[j].Y;
      // Overwrites the walked cells with the straight line. A line takes no more steps than the
      // walk between the same cells, so it stays within entries i + 1 to j. Direction, PathCost
      // and PathLength still describe the walk before smoothing.
      Line_Walk(ix, iy, jx, jy, [&](int32_t lx, int32_t ly) {
        ++entry;
        PathSteps[entry].X = int16_t(lx);
        PathSteps[entry].Y = int16_t(ly);
        return true;
      });
      WayPoints.push_back(Pack(jx, jy));
      i = j;
    }
  }

  // Comes last because the smoothing reads costs by grid coordinates.
  if (Origin >= 1) {
    for (int32_t s = 0; s <= StepCount; ++s) {
      PathSteps[s].X = int16_t(PathSteps[s].X + Origin);
      PathSteps[s].Y = int16_t(PathSteps[s].Y + Origin);
    }
    for (uint32_t& w : WayPoints) w = Pack(int32_t(w & 0xFFFF) + Origin, int32_t(w >> 16) + Origin);
  }
  LastWayPoint = static_cast<int32_t>(WayPoints.size()) - 1;
  return fits;
}

// Makes a path of one cell that is already complete. The cell is in the caller's coordinates and
// is kept as given, without Origin.
void TPF_Tracker::Reset(uint32_t cell) {
  StepCount = 0;
  PathCost = 0;
  PathLength = 0;
  if (!PathSteps.empty()) PathSteps[0] = {int16_t(cell & 0xFFFF), int16_t(cell >> 16), -1};
  WayPoints.assign(1, cell);
  LastWayPoint = 0;
}

// Frees the map's parts only if the tracker owns them, and even then leaves a caller's cost grid
// alone. With Width at 0 later spreads and walks return at once until Init is called again.
void TPF_Tracker::Done() {
  PathSteps = {};
  WayPoints = {};
  if (OwnsMap) {
    TPF_Map map{Cost, EffectiveCost, Distance, Fronts, CostShared};
    PF_FreeMap(map);
  }
  Cost = EffectiveCost = Distance = nullptr;
  Fronts = nullptr;
  Width = Height = 0;
  SourceCount = 0;
  StepCount = 0;
  WayPoints.clear();
  LastWayPoint = -1;
}

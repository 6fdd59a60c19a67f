#include "engine/Tv6_PathFinder/Wavefront.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr int32_t kLevels = 0x10000;  // distances are 16-bit
// The order line; spans are cut from it, so the sum of all live spans never exceeds it.
constexpr uint64_t kOrderLine = uint64_t(1) << 62;
// Bits a span loses when shared among 1..8 children: the rounded-up base-2 logarithm.
constexpr int32_t ChildShiftCut[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};
// The guided run's bound counts at most this for a step: a grid of costly cells only would
// otherwise spread its levels far apart, each taken in turn, for a bound that helps no more.
constexpr int32_t kMaxBoundStep = 16;
// The ring bound stops growing here: its levels, like the distances, stay within 16 bits.
constexpr int32_t kMaxRingBound = 0xFFFF;
// Rings scanned at most: farther rings count the cheapest step of the grid, which needs no scan.
constexpr int32_t kMaxScannedRings = 256;

int32_t FloorLog2(uint64_t v) { return 63 - __builtin_clzll(v | 1); }

// The smallest and largest seed distance into low and high.
void SeedLevels(const TPF_WaveSeed* seeds, int32_t count, int32_t& low, int32_t& high) {
  for (int32_t i = 0; i < count; ++i) {
    low = std::min(low, seeds[i].Distance);
    high = std::max(high, seeds[i].Distance);
  }
}

// Live entries never share a Low value. (A function object, so that the sorts inline it.)
struct TByLow {
  bool operator()(const TPF_FrontBuffers::TFrontEntry& a, const TPF_FrontBuffers::TFrontEntry& b) const {
    return a.Low < b.Low;
  }
};
constexpr TByLow ByLow;

}  // namespace

void TPF_FrontBuffers::Resize(int32_t width, int32_t height) {
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  Pitch = Width + 2;
  size_t padded = size_t(Pitch) * size_t(Height + 2);
  Dist.assign(padded, 0);
  Step.assign(padded, 0xFFFF);
  StepsOf = nullptr;
  // Nothing is known of a new distance grid: the first run resets and stores every row.
  TouchedLow = Index(0, 0);
  TouchedHigh = Index(Width - 1, Height - 1);
  StoredTop = 0;
  StoredBottom = Height - 1;
  for (int k = 0; k < 8; ++k) Offsets[k] = PF_DirX[k] + PF_DirY[k] * Pitch;
  // A wave of 120,000 entries across the 1024 map took three times as long in a new work area
  // as the same wave later. Most levels of such a wave hold fewer than 64 entries.
  const size_t perLevel = std::min<size_t>(64, size_t(Width + Height) / 16);
  Front.Reserve(perLevel);
  CellFront.Reserve(perLevel);
}

void TPF_FrontBuffers::Prepare(TPF_Grid& effectiveCost, const TPF_Grid& cost) {
  StepsOf = nullptr;
  uint16_t low = 0xFFFF;
  for (int32_t y = 0; y < Height; ++y) {
    uint16_t* __restrict eff = effectiveCost.Cells.data() + size_t(y) * Width;
    const uint16_t* __restrict base = cost.Cells.data() + size_t(y) * Width;
    uint16_t* __restrict step = Step.data() + Index(0, y);
    for (int32_t x = 0; x < Width; ++x) {
      const uint16_t product = static_cast<uint16_t>(eff[x] * base[x]);
      eff[x] = product;
      step[x] = product == 0 ? 0xFFFF : product;
      low = std::min(low, step[x]);
    }
  }
  StepLow = low;
  ResetTouched();
}

void TPF_FrontBuffers::PrepareSteps(const TPF_Grid& penalties, const TPF_Grid& cost, int32_t left,
                                    int32_t top, int32_t right, int32_t bottom) {
  uint16_t low = 0xFFFF;
  const auto costSteps = [this, &cost, &low](int32_t y, int32_t from, int32_t to) {
    const uint16_t* __restrict base = cost.Cells.data() + size_t(y) * Width;
    uint16_t* __restrict step = Step.data() + Index(0, y);
    for (int32_t x = from; x < to; ++x) {
      step[x] = base[x] == 0 ? 0xFFFF : base[x];
      low = std::min(low, step[x]);
    }
  };
  if (StepsOf == &cost && cost.Stamp != 0 && cost.Stamp == StepsStamp) {
    for (int32_t y = StepsTop; y < StepsBottom; ++y) costSteps(y, StepsLeft, StepsRight);
    low = uint16_t(CostStepLow);
  } else {
    for (int32_t y = 0; y < Height; ++y) costSteps(y, 0, Width);
    CostStepLow = low;
  }
  for (int32_t y = top; y < bottom; ++y) {
    const uint16_t* __restrict base = cost.Cells.data() + size_t(y) * Width;
    const uint16_t* __restrict pen = penalties.Cells.data() + size_t(y) * Width;
    uint16_t* __restrict step = Step.data() + Index(0, y);
    for (int32_t x = left; x < right; ++x) {
      const uint16_t product = static_cast<uint16_t>(pen[x] * base[x]);
      step[x] = product == 0 ? 0xFFFF : product;
      low = std::min(low, step[x]);
    }
  }
  StepLow = low;
  StepsOf = &cost;
  StepsStamp = cost.Stamp;
  StepsLeft = left;
  StepsTop = top;
  StepsRight = right;
  StepsBottom = bottom;
  ResetTouched();
}

// Makes every distance unreached again (only the rows the last run touched hold any).
void TPF_FrontBuffers::ResetTouched() {
  if (TouchedHigh >= TouchedLow) {
    const int32_t top = std::max(TouchedLow / Pitch - 1, 0);
    const int32_t bottom = std::min(TouchedHigh / Pitch - 1, Height - 1);
    for (int32_t y = top; y <= bottom; ++y) std::fill_n(Dist.data() + Index(0, y), Width, PF_UNREACHED);
  }
  TouchedLow = static_cast<int32_t>(Dist.size());
  TouchedHigh = -1;
}

void TPF_FrontBuffers::Store(TPF_Grid& distance) {
  int32_t top = Height, bottom = -1;
  if (TouchedHigh >= TouchedLow) {
    top = std::max(TouchedLow / Pitch - 1, 0);
    bottom = std::min(TouchedHigh / Pitch - 1, Height - 1);
  }
  // Rows written last time are copied too, so that they read unreached again.
  const int32_t first = std::min(top, StoredTop), last = std::max(bottom, StoredBottom);
  for (int32_t y = first; y <= last; ++y)
    std::copy_n(Dist.data() + Index(0, y), Width, distance.Cells.data() + size_t(y) * Width);
  StoredTop = top;
  StoredBottom = bottom;
}

void TPF_FrontBuffers::RunLoose(const TPF_WaveSeed* seeds, int32_t count) {
  int32_t low = kLevels, high = -1;
  StartCellFront(seeds, count, low, high);
  uint16_t* dist = Dist.data();
  const uint16_t* step = Step.data();
  for (int32_t level = low; level <= high; ++level) {
    CellFront.BringNearInTime(level, low);
    std::vector<int32_t>& current = CellFront.Slot(level);
    for (size_t s = 0; s < current.size(); ++s) {
      const int32_t cell = current[s];
      if (dist[cell] < level) continue;  // improved since: its better entry has spread already
      for (int32_t k = 7; k >= 0; --k) {
        const int32_t n = cell + Offsets[k];
        const int32_t candidate = level + int32_t(step[n]) * PF_DirWeight[k];
        if (candidate < dist[n]) {
          dist[n] = static_cast<uint16_t>(candidate);
          Push(CellFront, level, candidate, n, n);
          if (candidate > high) high = candidate;
        }
      }
    }
    current.clear();
  }
}

// A cell enters the guided front at its distance plus its bound. The bound never falls by more
// than a step can cost, so a cell's children never enter below it, and a cell is taken with
// its final distance: every cell whose distance plus bound lies below the level being taken
// has been taken, as in the plain wave, only the cells far off the target's way wait longer.
bool TPF_FrontBuffers::RunGuided(const TPF_WaveSeed* seeds, int32_t count, int32_t target) {
  CellFront.Empty();
  Guided = {};
  Guided.TargetX = target % Pitch;
  Guided.TargetY = target / Pitch;
  Guided.BoundStep = std::min(StepLow, kMaxBoundStep);
  // The rings out to the nearest seed's hold the ground that every way to the target crosses.
  int32_t scanned = kMaxScannedRings;
  for (int32_t i = 0; i < count; ++i)
    scanned = std::min(scanned, std::max(std::abs(seeds[i].X + 1 - Guided.TargetX),
                                         std::abs(seeds[i].Y + 1 - Guided.TargetY)));
  MeasureRings(scanned);
  int32_t low = std::numeric_limits<int32_t>::max(), high = -1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t level = seeds[i].Distance + GuideBound(seeds[i].X + 1, seeds[i].Y + 1);
    low = std::min(low, level);
    high = std::max(high, level);
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = seeds[i].X + 1, y = seeds[i].Y + 1;
    const int32_t cell = y * Pitch + x;
    Dist[cell] = static_cast<uint16_t>(seeds[i].Distance);
    Push(CellFront, low, seeds[i].Distance + GuideBound(x, y), x | y << 16, cell);
  }
  if (count == 0) low = 0;  // nothing to take: the front is empty from the first level on
  Guided.Level = Guided.First = low;
  Guided.High = high;
  return AdvanceGuided(std::numeric_limits<int32_t>::max(), target);
}

void TPF_FrontBuffers::MeasureRings(int32_t scanned) {
  const int32_t tx = Guided.TargetX, ty = Guided.TargetY, rows = Height + 2;
  const int32_t rings = std::max(Pitch, rows);
  RingBound.resize(size_t(rings) + 1);
  RingBound[0] = 0;
  const uint16_t* step = Step.data();
  for (int32_t r = 0; r < rings; ++r) {
    int32_t cheapest = Guided.BoundStep;
    if (r < scanned) {
      // Ring r: rows ty - r and ty + r, columns tx - r and tx + r between them, inside the work
      // grid (its border is blocked and lowers nothing).
      uint16_t low = 0xFFFF;
      const int32_t left = std::max(tx - r, 0), right = std::min(tx + r, Pitch - 1);
      const int32_t top = std::max(ty - r + 1, 0), bottom = std::min(ty + r - 1, rows - 1);
      for (const int32_t y : {ty - r, ty + r}) {
        if (y < 0 || y >= rows) continue;
        for (int32_t x = left; x <= right; ++x) low = std::min(low, step[y * Pitch + x]);
        if (r == 0) break;
      }
      for (const int32_t x : {tx - r, tx + r}) {
        if (r == 0 || x < 0 || x >= Pitch) continue;
        for (int32_t y = top; y <= bottom; ++y) low = std::min(low, step[y * Pitch + x]);
      }
      cheapest = low;
    }
    RingBound[size_t(r) + 1] = std::min(RingBound[size_t(r)] + 2 * cheapest, kMaxRingBound);
  }
}

void TPF_FrontBuffers::SettleNear(int32_t x, int32_t y, int32_t below) {
  int32_t bound = 0;
  for (int32_t k = 0; k < 8; ++k) bound = std::max(bound, GuideBound(x + 1 + PF_DirX[k], y + 1 + PF_DirY[k]));
  const int32_t through = below - 1 + bound;
  if (through >= Guided.Level) AdvanceGuided(through, -1);
}

bool TPF_FrontBuffers::AdvanceGuided(int32_t through, int32_t target) {
  uint16_t* dist = Dist.data();
  const uint16_t* step = Step.data();
  // The run's place in locals: the front's pushes would otherwise make the compiler read it back.
  const TGuidedRun start = Guided;
  const int32_t* rings = RingBound.data();
  int32_t level = start.Level, high = start.High;
  size_t next = size_t(start.Next);
  bool reached = false;
  for (; level <= high && level <= through; ++level, next = 0) {
    if (next == 0) CellFront.BringNearInTime(level, start.First);
    std::vector<int32_t>& current = CellFront.Slot(level);
    // Children whose bound falls by their step's full cost join this same level while it is taken.
    while (next < current.size()) {
      const int32_t x = current[next] & 0xFFFF, y = current[next] >> 16;
      ++next;
      const int32_t cell = y * Pitch + x;
      const int32_t distance = level - GuideBound(start, rings, x, y);
      if (dist[cell] < distance) continue;  // improved since: its better entry has spread already
      for (int32_t k = 7; k >= 0; --k) {
        const int32_t n = cell + Offsets[k];
        const int32_t candidate = distance + int32_t(step[n]) * PF_DirWeight[k];
        if (candidate < dist[n]) {
          dist[n] = static_cast<uint16_t>(candidate);
          reached = reached || n == target;
          const int32_t nx = x + PF_DirX[k], ny = y + PF_DirY[k];
          const int32_t childLevel = candidate + GuideBound(start, rings, nx, ny);
          Push(CellFront, level, childLevel, nx | ny << 16, n);
          if (childLevel > high) high = childLevel;
        }
      }
      if (reached) break;
    }
    if (reached) break;
    current.clear();
  }
  Guided.Level = level;
  Guided.Next = int32_t(next);
  Guided.High = high;
  CellFront.LeftFrom = level;
  CellFront.LeftTo = high;
  return reached;
}

// StartFront for the unordered runs' front (no order line to share).
void TPF_FrontBuffers::StartCellFront(const TPF_WaveSeed* seeds, int32_t count, int32_t& low, int32_t& high) {
  CellFront.Empty();
  SeedLevels(seeds, count, low, high);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t cell = Index(seeds[i].X, seeds[i].Y);
    Dist[cell] = static_cast<uint16_t>(seeds[i].Distance);
    Push(CellFront, low, seeds[i].Distance, cell, cell);
  }
}

// Empties the front and puts the seeds into it, in order, sharing the order line evenly; low and
// high become the smallest and largest seed distance.
void TPF_FrontBuffers::StartFront(const TPF_WaveSeed* seeds, int32_t count, int32_t& low, int32_t& high) {
  Front.Empty();
  SeedLevels(seeds, count, low, high);
  const int32_t seedShift = FloorLog2(kOrderLine / uint64_t(std::max(count, 1)));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t cell = Index(seeds[i].X, seeds[i].Y);
    Dist[cell] = static_cast<uint16_t>(seeds[i].Distance);
    Push(Front, low, seeds[i].Distance, {uint64_t(i) << seedShift, cell, seedShift}, cell);
  }
}

// Puts a level's entries into front order. They joined the level in front order level by level,
// so they form a few ascending runs, one per level that fed them: those are merged, not sorted.
void TPF_FrontBuffers::SortLevel(std::vector<TFrontEntry>& entries) {
  if (std::is_sorted(entries.begin(), entries.end(), ByLow)) return;
  // Short levels, the most, sort faster than their runs merge.
  if (entries.size() < 64) {
    std::sort(entries.begin(), entries.end(), ByLow);
    return;
  }
  const size_t width = entries.size();
  std::vector<size_t>& runs = Runs;
  runs.clear();
  for (size_t i = 0; i < width; ++i)
    if (i == 0 || entries[i].Low < entries[i - 1].Low) runs.push_back(i);
  if (runs.size() > 16) {
    std::sort(entries.begin(), entries.end(), ByLow);
    return;
  }
  runs.push_back(width);
  MergeScratch.resize(width);
  while (runs.size() > 2) {
    std::vector<size_t>& merged = MergedRuns;
    merged.clear();
    for (size_t r = 0; r + 1 < runs.size(); r += 2) {
      merged.push_back(runs[r]);
      const size_t begin = runs[r], middle = runs[r + 1];
      const size_t end = r + 2 < runs.size() ? runs[r + 2] : middle;
      std::merge(entries.begin() + begin, entries.begin() + middle, entries.begin() + middle,
                 entries.begin() + end, MergeScratch.begin() + begin, ByLow);
    }
    merged.push_back(width);
    entries.swap(MergeScratch);
    runs.swap(merged);
  }
}

// Gives every live entry an even share of the order line again, keeping their order. Live are the
// entry being expanded and the rest of its level, and every entry of a later level.
void TPF_FrontBuffers::Respace(int32_t level, std::vector<TFrontEntry>& current, size_t entry) {
  Live.clear();
  for (size_t s = entry; s < current.size(); ++s) Live.emplace_back(current[s].Low, &current[s]);
  for (int32_t l = level + 1; l < level + kRing; ++l)
    for (TFrontEntry& e : Front.Slot(l)) Live.emplace_back(e.Low, &e);
  for (auto& far : Front.Far) Live.emplace_back(far.Item.Low, &far.Item);
  std::sort(Live.begin(), Live.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const int32_t shift = FloorLog2(kOrderLine / uint64_t(Live.size()));
  uint64_t low = 0;
  for (const auto& [old, e] : Live) {
    e->Low = low;
    e->Shift = shift;
    low += uint64_t(1) << shift;
  }
}

bool TPF_FrontBuffers::RunOrdered(const TPF_WaveSeed* seeds, int32_t count, int32_t target) {
  int32_t low = kLevels, high = -1;
  StartFront(seeds, count, low, high);

  uint16_t* dist = Dist.data();
  const uint16_t* step = Step.data();
  struct TChild {
    int32_t Cell, Distance;
  };
  for (int32_t level = low; level <= high; ++level) {
    Front.BringNearInTime(level, low);
    std::vector<TFrontEntry>& current = Front.Slot(level);
    if (current.empty()) continue;
    if (current.size() > 1) SortLevel(current);
    for (size_t s = 0; s < current.size(); ++s) {
      const int32_t cell = current[s].Cell;
      // An entry whose cell has since been given a smaller distance spreads nothing.
      if (dist[cell] < level) continue;
      TChild children[8];
      int32_t childCount = 0;
      for (int32_t k = 7; k >= 0; --k) {
        int32_t n = cell + Offsets[k];
        int32_t candidate = level + int32_t(step[n]) * PF_DirWeight[k];
        if (candidate < dist[n]) {
          dist[n] = static_cast<uint16_t>(candidate);
          if (n == target) {
            // The spread ends here: the cells improved so far keep their distances.
            Touch(n);
            for (int32_t i = 0; i < childCount; ++i) Touch(children[i].Cell);
            Front.LeftFrom = level;
            Front.LeftTo = high;
            return true;
          }
          children[childCount++] = {n, candidate};
        }
      }
      if (childCount == 0) continue;
      // The children take the entry's place in the front.
      // Each child gets the largest power of two that childCount times fit the entry's span.
      const int32_t cut = ChildShiftCut[childCount];
      if (current[s].Shift < cut) Respace(level, current, s);
      const int32_t shift = current[s].Shift - cut;
      const uint64_t span = uint64_t(1) << shift;
      const uint64_t base = current[s].Low;
      for (int32_t i = 0; i < childCount; ++i) {
        Push(Front, level, children[i].Distance, {base + span * uint64_t(i), children[i].Cell, shift},
             children[i].Cell);
        if (children[i].Distance > high) high = children[i].Distance;
      }
    }
    current.clear();
  }
  return false;
}

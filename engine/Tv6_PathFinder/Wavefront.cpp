#include "engine/Tv6_PathFinder/Wavefront.h"

#include <algorithm>

namespace {

constexpr int32_t kLevels = TPF_FrontBuffers::kBucketLevels;
// The order line; spans are cut from it, so the sum of all live spans never exceeds it.
constexpr uint64_t kOrderLine = uint64_t(1) << 62;

// Live entries never share a Low value.
bool ByLow(const std::pair<uint64_t, int32_t>& a, const std::pair<uint64_t, int32_t>& b) {
  return a.first < b.first;
}

}  // namespace

void TPF_FrontBuffers::Resize(int32_t width, int32_t height) {
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  Pitch = Width + 2;
  size_t padded = size_t(Pitch) * size_t(Height + 2);
  Dist.assign(padded, 0);
  Step.assign(padded, 0xFFFF);
  BucketHead.assign(kLevels, -1);
  // Nothing is known of a new distance grid: the first run resets and stores every row.
  TouchedLow = Index(0, 0);
  TouchedHigh = Index(Width - 1, Height - 1);
  StoredTop = 0;
  StoredBottom = Height - 1;
  for (int k = 0; k < 8; ++k) Offsets[k] = PF_DirX[k] + PF_DirY[k] * Pitch;
}

void TPF_FrontBuffers::Prepare(TPF_Grid& effectiveCost, const TPF_Grid& cost) {
  for (int32_t y = 0; y < Height; ++y) {
    uint16_t* __restrict eff = effectiveCost.Cells.data() + size_t(y) * Width;
    const uint16_t* __restrict base = cost.Cells.data() + size_t(y) * Width;
    uint16_t* __restrict step = Step.data() + Index(0, y);
    for (int32_t x = 0; x < Width; ++x) {
      const uint16_t product = static_cast<uint16_t>(eff[x] * base[x]);
      eff[x] = product;
      step[x] = product == 0 ? 0xFFFF : product;
    }
  }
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
  std::fill_n(BucketHead.begin(), BucketsUsed, -1);
  Loose.clear();
  LooseFree = -1;
  auto push = [this](int32_t cell, int32_t level) {
    int32_t node;
    if (LooseFree >= 0) {
      node = LooseFree;
      LooseFree = Loose[node].Next;
      Loose[node] = {cell, BucketHead[level]};
    } else {
      node = static_cast<int32_t>(Loose.size());
      Loose.push_back({cell, BucketHead[level]});
    }
    BucketHead[level] = node;
    Touch(cell);
  };
  int32_t low = kLevels, high = -1;
  for (int32_t i = 0; i < count; ++i) {
    int32_t cell = Index(seeds[i].X, seeds[i].Y);
    Dist[cell] = static_cast<uint16_t>(seeds[i].Distance);
    push(cell, seeds[i].Distance);
    low = std::min(low, seeds[i].Distance);
    high = std::max(high, seeds[i].Distance);
  }
  uint16_t* dist = Dist.data();
  const uint16_t* step = Step.data();
  const int32_t o0 = Offsets[0], o1 = Offsets[1], o2 = Offsets[2], o3 = Offsets[3];
  const int32_t o4 = Offsets[4], o5 = Offsets[5], o6 = Offsets[6], o7 = Offsets[7];
  for (int32_t level = low; level <= high; ++level) {
    int32_t node = BucketHead[level];
    if (node < 0) continue;
    BucketHead[level] = -1;
    while (node >= 0) {
      int32_t cell = Loose[node].Cell;
      int32_t next = Loose[node].Next;
      Loose[node].Next = LooseFree;
      LooseFree = node;
      node = next;
      if (dist[cell] < level) continue;  // improved since: its better entry has spread already
      auto relax = [&](int32_t n, int32_t weight) {
        int32_t candidate = level + int32_t(step[n]) * weight;
        if (candidate < dist[n]) {
          dist[n] = static_cast<uint16_t>(candidate);
          push(n, candidate);
          if (candidate > high) high = candidate;
        }
      };
      relax(cell + o7, 2);
      relax(cell + o6, 3);
      relax(cell + o5, 2);
      relax(cell + o4, 3);
      relax(cell + o3, 2);
      relax(cell + o2, 3);
      relax(cell + o1, 2);
      relax(cell + o0, 3);
    }
  }
  BucketsUsed = 0;  // the loose wave drains every level
}

int32_t TPF_FrontBuffers::NewOrderedNode(int32_t cell, int32_t distance, uint64_t low, uint64_t span) {
  int32_t node;
  if (OrderedFree >= 0) {
    node = OrderedFree;
    OrderedFree = Ordered[node].BucketNext;
  } else {
    node = static_cast<int32_t>(Ordered.size());
    Ordered.push_back({});
  }
  Ordered[node] = {low, span, cell, BucketHead[distance]};
  BucketHead[distance] = node;
  Touch(cell);
  return node;
}

// Puts Scratch into front order. Entries join a level in front order level by level and the list
// is built backwards, so reversed it is a few ascending runs, one per level that fed it: those are
// merged rather than sorted.
void TPF_FrontBuffers::SortLevel() {
  std::reverse(Scratch.begin(), Scratch.end());
  if (std::is_sorted(Scratch.begin(), Scratch.end(), ByLow)) return;
  // Short levels, the most, sort faster than their runs merge.
  if (Scratch.size() < 64) {
    std::sort(Scratch.begin(), Scratch.end(), ByLow);
    return;
  }
  const size_t width = Scratch.size();
  std::vector<size_t>& runs = Runs;  // one start per feeding level
  runs.clear();
  for (size_t i = 0; i < Scratch.size(); ++i)
    if (i == 0 || Scratch[i].first < Scratch[i - 1].first) runs.push_back(i);
  if (runs.size() <= 1) return;
  if (runs.size() > 16) {
    std::sort(Scratch.begin(), Scratch.end(), ByLow);
    return;
  }
  runs.push_back(width);
  while (runs.size() > 2) {
    MergeScratch.resize(Scratch.size());
    std::vector<size_t>& merged = MergedRuns;
    merged.clear();
    for (size_t r = 0; r + 1 < runs.size(); r += 2) {
      merged.push_back(runs[r]);
      const size_t begin = runs[r], middle = runs[r + 1];
      const size_t end = r + 2 < runs.size() ? runs[r + 2] : middle;
      std::merge(Scratch.begin() + begin, Scratch.begin() + middle, Scratch.begin() + middle,
                 Scratch.begin() + end, MergeScratch.begin() + begin, ByLow);
    }
    merged.push_back(width);
    Scratch.swap(MergeScratch);
    runs.swap(merged);
  }
}

// Gives every live entry an even share of the order line again, keeping their order. Live are the
// entry being expanded, the rest of its level (Scratch from next on) and every deferred entry.
void TPF_FrontBuffers::Respace(int32_t level, int32_t high, size_t next, int32_t entry) {
  MergeScratch.clear();
  MergeScratch.emplace_back(Ordered[entry].Low, entry);
  for (size_t s = next; s < Scratch.size(); ++s) MergeScratch.push_back(Scratch[s]);
  for (int32_t l = level + 1; l <= high; ++l)
    for (int32_t node = BucketHead[l]; node >= 0; node = Ordered[node].BucketNext)
      MergeScratch.emplace_back(Ordered[node].Low, node);
  std::sort(MergeScratch.begin(), MergeScratch.end(), ByLow);
  const uint64_t span = kOrderLine / uint64_t(MergeScratch.size());
  uint64_t low = 0;
  for (const auto& [old, node] : MergeScratch) {
    Ordered[node].Low = low;
    Ordered[node].Span = span;
    low += span;
  }
  // Scratch keeps its order; only the values it was sorted by are stale, and nobody reads them.
}

bool TPF_FrontBuffers::RunOrdered(const TPF_WaveSeed* seeds, int32_t count, int32_t target) {
  std::fill_n(BucketHead.begin(), BucketsUsed, -1);
  Ordered.clear();
  OrderedFree = -1;
  int32_t low = kLevels, high = -1;
  const uint64_t seedSpan = kOrderLine / uint64_t(std::max(count, 1));
  for (int32_t i = 0; i < count; ++i) {
    int32_t cell = Index(seeds[i].X, seeds[i].Y);
    Dist[cell] = static_cast<uint16_t>(seeds[i].Distance);
    NewOrderedNode(cell, seeds[i].Distance, seedSpan * uint64_t(i), seedSpan);
    low = std::min(low, seeds[i].Distance);
    high = std::max(high, seeds[i].Distance);
  }

  uint16_t* dist = Dist.data();
  const uint16_t* step = Step.data();
  struct TChild {
    int32_t Cell, Distance;
  };
  bool reached = false;
  for (int32_t level = low; level <= high && !reached; ++level) {
    int32_t node = BucketHead[level];
    if (node < 0) continue;
    BucketHead[level] = -1;
    Scratch.clear();
    for (; node >= 0; node = Ordered[node].BucketNext) Scratch.emplace_back(Ordered[node].Low, node);
    if (Scratch.size() > 1) SortLevel();
    for (size_t s = 0; s < Scratch.size(); ++s) {
      const int32_t entry = Scratch[s].second;
      const int32_t cell = Ordered[entry].Cell;
      // An entry whose cell has since been given a smaller distance spreads nothing.
      if (dist[cell] >= level) {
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
              reached = true;
              break;
            }
            children[childCount++] = {n, candidate};
          }
        }
        if (reached) break;
        // The children take the entry's place in the front.
        if (childCount > 0) {
          if (Ordered[entry].Span < uint64_t(childCount)) Respace(level, high, s + 1, entry);
          const uint64_t span = Ordered[entry].Span / uint64_t(childCount);
          const uint64_t base = Ordered[entry].Low;
          for (int32_t i = 0; i < childCount; ++i) {
            NewOrderedNode(children[i].Cell, children[i].Distance, base + span * uint64_t(i), span);
            if (children[i].Distance > high) high = children[i].Distance;
          }
        }
      }
      Ordered[entry].BucketNext = OrderedFree;
      OrderedFree = entry;
    }
  }
  BucketsUsed = high + 1;
  return reached;
}

#include "engine/Tv6_PathFinder/Wavefront.h"

#include <algorithm>

namespace {

constexpr int32_t kLevels = 0x10000;
constexpr uint64_t kLabelSpace = uint64_t(1) << 62;
constexpr int32_t kHead = 0, kTail = 1;

}  // namespace

void TPF_FrontBuffers::Resize(int32_t width, int32_t height) {
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  Pitch = Width + 2;
  size_t padded = size_t(Pitch) * size_t(Height + 2);
  Dist.assign(padded, 0);
  Step.assign(padded, 0xFFFF);
  BucketHead.assign(kLevels, -1);
  for (int k = 0; k < 8; ++k) Offsets[k] = PF_DirX[k] + PF_DirY[k] * Pitch;
}

void TPF_FrontBuffers::Prepare(const TPF_Grid& effectiveCost) {
  for (int32_t y = 0; y < Height; ++y) {
    const uint16_t* eff = effectiveCost.Cells.data() + size_t(y) * Width;
    uint16_t* step = Step.data() + Index(0, y);
    uint16_t* dist = Dist.data() + Index(0, y);
    for (int32_t x = 0; x < Width; ++x) {
      step[x] = eff[x] == 0 ? 0xFFFF : eff[x];
      dist[x] = PF_UNREACHED;
    }
  }
}

void TPF_FrontBuffers::Store(TPF_Grid& distance) const {
  for (int32_t y = 0; y < Height; ++y)
    std::copy_n(Dist.data() + Index(0, y), Width, distance.Cells.data() + size_t(y) * Width);
}

void TPF_FrontBuffers::RunLoose(const TPF_WaveSeed* seeds, int32_t count) {
  std::fill(BucketHead.begin(), BucketHead.end(), -1);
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
}

int32_t TPF_FrontBuffers::NewOrderedNode(int32_t cell, int32_t distance) {
  int32_t node;
  if (OrderedFree >= 0) {
    node = OrderedFree;
    OrderedFree = Ordered[node].Next;
  } else {
    node = static_cast<int32_t>(Ordered.size());
    Ordered.push_back({});
  }
  TOrderedNode& n = Ordered[node];
  n.Cell = cell;
  n.Distance = distance;
  n.BucketNext = BucketHead[distance];
  BucketHead[distance] = node;
  return node;
}

// Spreads the labels of the whole front evenly again when a gap has run out.
void TPF_FrontBuffers::Relabel() {
  uint64_t spacing = kLabelSpace / uint64_t(FrontCount + 1);
  uint64_t label = 0;
  for (int32_t node = Ordered[kHead].Next; node != kTail; node = Ordered[node].Next) {
    label += spacing;
    Ordered[node].Label = label;
  }
}

bool TPF_FrontBuffers::RunOrdered(const TPF_WaveSeed* seeds, int32_t count, int32_t target) {
  std::fill(BucketHead.begin(), BucketHead.end(), -1);
  Ordered.clear();
  Ordered.push_back({0, -1, 0, -1, kTail, -1});
  Ordered.push_back({kLabelSpace, -1, 0, kHead, -1, -1});
  OrderedFree = -1;
  FrontCount = 0;
  auto linkAfter = [this](int32_t after, int32_t node) {
    int32_t next = Ordered[after].Next;
    Ordered[node].Prev = after;
    Ordered[node].Next = next;
    Ordered[after].Next = node;
    Ordered[next].Prev = node;
    ++FrontCount;
  };
  int32_t low = kLevels, high = -1;
  int32_t last = kHead;
  for (int32_t i = 0; i < count; ++i) {
    int32_t cell = Index(seeds[i].X, seeds[i].Y);
    Dist[cell] = static_cast<uint16_t>(seeds[i].Distance);
    int32_t node = NewOrderedNode(cell, seeds[i].Distance);
    linkAfter(last, node);
    last = node;
    low = std::min(low, seeds[i].Distance);
    high = std::max(high, seeds[i].Distance);
  }
  Relabel();

  uint16_t* dist = Dist.data();
  const uint16_t* step = Step.data();
  struct TChild {
    int32_t Cell, Distance;
  };
  for (int32_t level = low; level <= high; ++level) {
    int32_t node = BucketHead[level];
    if (node < 0) continue;
    BucketHead[level] = -1;
    Scratch.clear();
    for (; node >= 0; node = Ordered[node].BucketNext) Scratch.emplace_back(Ordered[node].Label, node);
    // Labels may be renewed below, but never change their order.
    if (Scratch.size() > 1) std::sort(Scratch.begin(), Scratch.end());
    for (size_t s = 0; s < Scratch.size(); ++s) {
      int32_t entry = Scratch[s].second;
      int32_t cell = Ordered[entry].Cell;
      TChild children[8];
      int32_t childCount = 0;
      if (dist[cell] >= level) {
        for (int32_t k = 7; k >= 0; --k) {
          int32_t n = cell + Offsets[k];
          int32_t candidate = level + int32_t(step[n]) * PF_DirWeight[k];
          if (candidate < dist[n]) {
            dist[n] = static_cast<uint16_t>(candidate);
            if (n == target) return true;
            children[childCount++] = {n, candidate};
          }
        }
      }
      // The children take the entry's place in the front.
      if (childCount > 0) {
        int32_t next = Ordered[entry].Next;
        if (Ordered[next].Label - Ordered[entry].Label <= uint64_t(childCount)) Relabel();
        uint64_t base = Ordered[entry].Label;
        uint64_t gap = (Ordered[next].Label - base) / uint64_t(childCount + 1);
        int32_t after = entry;
        for (int32_t i = 0; i < childCount; ++i) {
          int32_t child = NewOrderedNode(children[i].Cell, children[i].Distance);
          Ordered[child].Label = base + gap * uint64_t(i + 1);
          linkAfter(after, child);
          after = child;
          if (children[i].Distance > high) high = children[i].Distance;
        }
      }
      int32_t prev = Ordered[entry].Prev, next = Ordered[entry].Next;
      Ordered[prev].Next = next;
      Ordered[next].Prev = prev;
      --FrontCount;
      Ordered[entry].Next = OrderedFree;
      OrderedFree = entry;
    }
  }
  return false;
}

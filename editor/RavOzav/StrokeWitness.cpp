/*
 * Keeps a byte copy of the map cells around a stroke and of the tree table, then compares both
 * with the map afterwards. Take sets the rectangle and the copies that Changed reads, so it must
 * run before the stroke; Clear drops them. With nothing taken, Changed answers true.
 */
#include "editor/RavOzav/StrokeWitness.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t ChunkSide = 64, Margin = 2;

// The first cell of the chunk holding c, and the last cell of the chunk holding d, within 0..n.
void ChunkSpan(int32_t c, int32_t d, int32_t n, int32_t& first, int32_t& last) {
  // Both ends are inclusive. With c = 70, d = 130 and n = 200 the margin gives 68..132, so first
  // is 64 and last is 192.
  const int32_t a = std::clamp(std::min(c, d) - Margin, 0, n), b = std::clamp(std::max(c, d) + Margin, 0, n);
  first = a / ChunkSide * ChunkSide;
  last = std::min(n, (b / ChunkSide + 1) * ChunkSide);
}

bool SameBytes(const void* a, const void* b, size_t size) { return size == 0 || std::memcmp(a, b, size) == 0; }

}  // namespace

void TStrokeWitness::Take(const TMapScenario& map, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
  const int32_t n = std::clamp(map.MapSide(), 0, Map_MaxSide);
  ChunkSpan(x0, x1, n, x0_, x1_);
  ChunkSpan(z0, z1, n, z0_, z1_);
  const size_t rowLength = size_t(z1_ - z0_ + 1);
  cells_.resize(size_t(x1_ - x0_ + 1) * rowLength);
  for (int32_t x = x0_; x <= x1_; ++x)
    std::memcpy(static_cast<void*>(&cells_[size_t(x - x0_) * rowLength]), map.MapCells.Row(x) + z0_,
                rowLength * sizeof(TMapCell));
  treeCount_ = std::clamp(map.MapTreeCount, 0, int32_t(map.MapTrees.size()) - 1);
  // The count is used as the last index: entries 0..treeCount_ are kept, one more than the count.
  trees_.assign(map.MapTrees.begin(), map.MapTrees.begin() + treeCount_ + 1);
  taken_ = true;
}

bool TStrokeWitness::Changed(const TMapScenario& map) const {
  if (!taken_) return true;
  // The count is compared first, so the byte comparison runs only over tables of equal length.
  if (map.MapTreeCount != treeCount_ ||
      !SameBytes(trees_.data(), map.MapTrees.data(), trees_.size() * sizeof(TMapTree)))
    return true;
  const size_t rowLength = size_t(z1_ - z0_ + 1);
  for (int32_t x = x0_; x <= x1_; ++x)
    if (!SameBytes(&cells_[size_t(x - x0_) * rowLength], map.MapCells.Row(x) + z0_, rowLength * sizeof(TMapCell)))
      return true;
  return false;
}

void TStrokeWitness::Clear() {
  taken_ = false;
  cells_.clear();
  trees_.clear();
  treeCount_ = 0;
}

#pragma once
// Whether a brush stroke changed the scenario: what it can change is kept before the stroke (the
// whole chunks around its cells, and the trees) and compared after. A stroke that changes nothing
// leaves an unmodified scenario unmodified.
#include <cstdint>
#include <vector>

#include "gamedata/Global/MapTables.h"

class TStrokeWitness {
 public:
  // Keeps the cells of the chunks that the rectangle (x0, z0)..(x1, z1) of cells touches, with a
  // margin of two cells, and the tree table.
  void Take(const TMapScenario& map, int32_t x0, int32_t z0, int32_t x1, int32_t z1);
  bool Taken() const { return taken_; }
  // The kept cells or trees differ from the map's now.
  bool Changed(const TMapScenario& map) const;
  void Clear();

 private:
  bool taken_ = false;
  int32_t x0_ = 0, z0_ = 0, x1_ = -1, z1_ = -1;
  std::vector<TMapCell> cells_;
  int32_t treeCount_ = 0;
  std::vector<TMapTree> trees_;
};

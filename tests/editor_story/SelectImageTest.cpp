#include <gtest/gtest.h>

#include "editor/SelectImage/SelectImageRules.h"

namespace {

TEST(SelectImage, CellUnderThePoint) {
  EXPECT_EQ(SelectImg_CellSize(0), 32);
  EXPECT_EQ(SelectImg_CellSize(1), 66);
  EXPECT_EQ(SelectImg_Columns(640, 0), 20);
  EXPECT_EQ(SelectImg_Columns(700, 1), 10);
  const struct {
    int32_t X, Y, Width, Height, Mode, Index;
  } cases[] = {
      {3 * 32 + 5, 2 * 32 + 5, 640, 96, 0, 43},  // column 3, row 2
      {0, 0, 640, 96, 0, 0},
      {639, 95, 640, 96, 0, 59},
      {650, 10, 660, 96, 0, -1},  // past the last whole column: not the next row's first cell
      {10, 96, 640, 96, 0, -1},   // below the last row
      {-1, 10, 640, 96, 0, -1},
      {66 * 2 + 1, 66 + 1, 700, 140, 1, 12},
      {10, 10, 20, 20, 0, -1},  // a sheet smaller than one cell has none
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectImg_IndexAt(c.X, c.Y, c.Width, c.Height, c.Mode), c.Index) << c.X << "," << c.Y;
}

}  // namespace

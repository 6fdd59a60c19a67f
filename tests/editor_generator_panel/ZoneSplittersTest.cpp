// The generator's zone and mode bars: a dragged splitter moves only the border between its two
// panels, held to their room.
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "editor/RavOzav/ZoneSplitters.h"

namespace {

TEST(ZoneSplitters, DragMovesOneBorderWithinItsRoom) {
  struct Case {
    int32_t Splitter, Wanted, Got;
    std::array<int32_t, 6> After;
  } cases[] = {
      {1, 20, 20, {20, 25, 70, 15, 15, 28}},   // water grows, shore gives
      {4, 0, 0, {15, 30, 70, 0, 30, 28}},      // upland shrinks to nothing
      {4, 200, 30, {15, 30, 70, 30, 0, 28}},   // cut to the two panels' room
      {3, 0, 0, {15, 30, 0, 85, 15, 28}},
      {5, -7, 0, {15, 30, 70, 15, 0, 43}},     // never below 0
      {0, 10, -1, {15, 30, 70, 15, 15, 28}},   // no such splitter
      {6, 10, -1, {15, 30, 70, 15, 15, 28}},
  };
  for (const Case& c : cases) {
    std::array<int32_t, 6> widths{15, 30, 70, 15, 15, 28};
    EXPECT_EQ(ZoneSplitter_Drag(widths, c.Splitter, c.Wanted), c.Got) << c.Splitter << " " << c.Wanted;
    EXPECT_EQ(widths, c.After) << c.Splitter << " " << c.Wanted;
  }
  // Hostile widths from a settings file: no overflow, no negative room.
  std::array<int32_t, 3> odd{INT32_MAX, INT32_MAX, -5};
  EXPECT_EQ(ZoneSplitter_Drag(odd, 2, 10), 10);
  EXPECT_EQ(odd[2], INT32_MAX - 15);
  std::array<int32_t, 2> negative{-5, -5};
  EXPECT_EQ(ZoneSplitter_Drag(negative, 1, 10), 0);
  EXPECT_EQ(negative, (std::array<int32_t, 2>{0, 0}));
  std::array<int32_t, 2> big{INT32_MAX, 5};
  EXPECT_EQ(ZoneSplitter_Drag(big, 1, 0), 0);
  EXPECT_EQ(big[1], INT32_MAX);
}

TEST(ZoneSplitters, PanelPlaces) {
  const std::array<int32_t, 3> widths{47, 13, 9};
  EXPECT_EQ(ZoneSplitter_PanelLeft(widths, 0, 4), 0);
  EXPECT_EQ(ZoneSplitter_PanelLeft(widths, 1, 4), 51);
  EXPECT_EQ(ZoneSplitter_PanelLeft(widths, 2, 4), 68);
  EXPECT_EQ(ZoneSplitter_PanelLeft(widths, 9, 4), 81);  // past the last: the bar's end
}

}  // namespace

#include "editor/RavOzav/ZoneSplitters.h"

#include <algorithm>
#include <climits>

int32_t ZoneSplitter_Drag(std::span<int32_t> widths, int32_t splitter, int32_t leftWidth) {
  if (splitter < 1 || size_t(splitter) >= widths.size()) return -1;
  int32_t& left = widths[size_t(splitter - 1)];
  int32_t& right = widths[size_t(splitter)];
  // Widths read from a hand-edited settings file may be negative: the room is never below 0, nor past what a width holds.
  const int64_t room = std::clamp<int64_t>(int64_t(left) + right, 0, INT32_MAX);
  const int32_t w = int32_t(std::clamp<int64_t>(leftWidth, 0, room));
  right = int32_t(room - w);
  left = w;
  return w;
}

int32_t ZoneSplitter_PanelLeft(std::span<const int32_t> widths, int32_t k, int32_t splitterWidth) {
  int64_t x = 0;
  for (int32_t i = 0; i < k && size_t(i) < widths.size(); ++i) x += std::max(widths[size_t(i)], 0) + splitterWidth;
  return int32_t(std::min<int64_t>(x, INT32_MAX));
}

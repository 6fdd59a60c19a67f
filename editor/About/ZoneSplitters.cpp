/*
 * Does the arithmetic of moving a border: splitter tag divides zones tag - 1 and tag, whose joint
 * width stays constant.
 */
#include "editor/About/ZoneSplitters.h"

#include <algorithm>

int32_t ZoneSplitter_Room(const TZoneWidths& widths, int tag) {
  if (tag < 1 || tag >= ZoneCount) return 0;
  return widths[static_cast<size_t>(tag - 1)] + widths[static_cast<size_t>(tag)];
}

bool ZoneSplitter_CanResize(const TZoneWidths& widths, int tag, int32_t& newSize) {
  if (tag < 1 || tag >= ZoneCount) return false;
  const int32_t room = ZoneSplitter_Room(widths, tag);
  if (newSize > room) {
    // The size is corrected but still refused: for widths 40 and 20, 70 becomes 60 and the answer
    // is false.
    newSize = room;
    return false;
  }
  if (newSize < 0) {
    newSize = 0;
    return false;
  }
  return true;
}

void ZoneSplitter_Move(TZoneWidths& widths, int tag, int32_t newSize) {
  if (tag < 1 || tag >= ZoneCount) return;
  const int32_t room = ZoneSplitter_Room(widths, tag);
  const int32_t left = std::clamp(newSize, int32_t{0}, room);
  widths[static_cast<size_t>(tag - 1)] = left;
  widths[static_cast<size_t>(tag)] = room - left;
}

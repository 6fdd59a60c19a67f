#pragma once
// The generator's zone and mode bars: panels side by side whose widths are the zones' shares,
// with a splitter between each two. Dragging a splitter moves only the border between the two
// panels beside it; the rest keep their widths and places.
#include <cstdint>
#include <span>

// Splitter s (1-based, between panel s - 1 and panel s, 0-based) dragged so that the panel on its
// left becomes leftWidth wide: held to the room of the two panels (0 .. their sum), the right
// panel takes what is left. Returns the width the left panel got; a splitter outside the bar
// changes nothing and returns -1.
int32_t ZoneSplitter_Drag(std::span<int32_t> widths, int32_t splitter, int32_t leftWidth);
// The left edge of panel k when splitters of splitterWidth pixels stand between the panels.
int32_t ZoneSplitter_PanelLeft(std::span<const int32_t> widths, int32_t k, int32_t splitterWidth);

#pragma once
// The generator's zone bar: six zones (water, beach, lowland, highland, mountain, rock) side by
// side with five splitters between them; splitter k (1..5) lies between zones k-1 and k. Dragging
// a splitter moves only that border: the two zones next to it share their room.
#include <array>
#include <cstdint>

inline constexpr int ZoneCount = 6;
using TZoneWidths = std::array<int32_t, ZoneCount>;

// The room of the zone left of splitter tag: both zones next to it; 0 for a tag outside 1..5.
int32_t ZoneSplitter_Room(const TZoneWidths& widths, int tag);
// True when the zone left of the splitter may take newSize; a larger size is cut to the room and
// refused, as is any size below 0 (held to 0) and any tag outside 1..5.
bool ZoneSplitter_CanResize(const TZoneWidths& widths, int tag, int32_t& newSize);
// The zone left of the splitter takes newSize (held to its room), the zone right of it the rest.
void ZoneSplitter_Move(TZoneWidths& widths, int tag, int32_t newSize);

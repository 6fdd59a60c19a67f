#pragma once
// Passability: the move cost of each vertex plus the obstacles standing on it (trees, buildings,
// bridge decks, landscape objects). Buildings and objects come from the index picture, the map
// rendered from above with each pixel holding the code of the item covering it (2 x 2 pixels per
// vertex); the picture is made by the render side and handed in here.
#include <cstdint>
#include <functional>
#include <span>

#include "gamedata/Global/MapTables.h"
#include "landscape/Surface.h"

struct TTerrainState;

// A read-only view of the index picture: 16-bit codes, row 0 at the top (the largest z).
struct TIndexPicture {
  const uint16_t* Pixels = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Pitch = 0;  // pixels from one row to the next
  // The pixel, 0 (ground) outside the picture.
  uint16_t At(int32_t column, int32_t row) const {
    if (!Pixels || column < 0 || row < 0 || column >= Width || row >= Height) return 0;
    return Pixels[size_t(row) * size_t(Pitch) + size_t(column)];
  }
};

struct TPassabilitySources {
  // Whether the building's model has a "Collision" part and no "Enter" part; false when unknown.
  std::function<bool(int32_t building)> ModelCollision;
  TBridgeDecks Decks;
  // Renders the index picture of the whole map; false when it could not be made (then only the
  // terrain, trees and objects count).
  std::function<bool(TIndexPicture& picture)> RenderIndexPicture;
  // Called when the picture is no longer read (the render side's unlock).
  std::function<void()> ReleaseIndexPicture;
  std::function<void()> ProgressStep;
};

// The vertex back to its bare move cost: cost 0 or 1 (deep or steep water, cliffs) is blocked.
void Land_ResetPassability(TMapState& map, int32_t x, int32_t z);
// One mark on neighbour k of (x, z); nothing when it is off the map or already blocked.
void Land_MarkNeighbour(TMapState& map, int32_t x, int32_t z, int32_t k, bool soft);
// The marks of one tree of the kind on the vertex grid.
void Tree_MarkObstacle(TMapState& map, int32_t x, int32_t z, int32_t kind);
// The covering building and the building, bridge and object marks of one vertex. Codes read from
// the picture that name no building on the map count as ground.
void Land_MarkBuildings(TMapState& map, int32_t x, int32_t z, const TIndexPicture& picture,
                        const TPassabilitySources& sources);
// Recomputes the land cells given (1-based), or the whole map when the list is empty.
void Land_CalkPassability(TMapState& map, const TTerrainState& terrain, std::span<const int32_t> cells,
                          const TPassabilitySources& sources);

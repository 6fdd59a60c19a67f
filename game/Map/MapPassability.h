#pragma once
// The passability of a start. The buildings' cells come from the index picture, which the device
// draws, and the device belongs to the main thread while a start runs on the loading thread: there
// the pass leaves the buildings out, and the main thread runs it whole before the map's first step
// and redoes what the start did over the path grid.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct TGameSession;
struct TMapState;

struct TMapPassabilityLinks {
  std::function<bool()> CanDraw;  // on the device's thread, with the map scene built
  std::function<void()> Draw;     // the pass with the index picture
  std::function<void()> Ground;   // the pass without it: terrain, trees, objects
};
extern TMapPassabilityLinks MapPassabilityLinks;

// The session's passability hook: drawn where the device may draw, else the ground only and the
// buildings left due.
void MapPassability_Calk();
// Main thread, the worker idle: when the buildings are due, the whole pass into the path grid, the
// event points' blocks and openings again and the computer armies' first plans over it. True when
// it ran.
bool MapPassability_Finish(TGameSession& session);
// The pass into the path grid again (the session's hook), afterPass called once it is done, then
// the event points' blocks and openings and the computer armies' first plans over it.
void MapPassability_Redo(TGameSession& session, const std::function<void()>& afterPass = {});

// What the finished pass leaves on the vertices, kept beside a decision log for its replay: the
// magic, the map side N (int32), then for each vertex (x, z) of 0..N, x outer, z inner: MoveCost,
// Passability, PassabilityCopy and CoveringBuilding (16 bits); numbers little end first.
constexpr char MapPassability_GridMagic[4] = {'T', 'V', 'P', 'G'};
constexpr size_t MapPassability_GridVertexBytes = 5;
// The bytes such a file of a map of the side has; 0 for a side off the vertex grid.
size_t MapPassability_GridSize(int32_t side);
std::string MapPassability_GridBytes(const TMapState& map);

// Forgets buildings left due (a session's end, tests).
void MapPassability_Reset();

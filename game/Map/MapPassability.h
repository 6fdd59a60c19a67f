#pragma once
// The passability of a start. The buildings' cells come from the index picture, which the device
// draws, and the device belongs to the main thread while a start runs on the loading thread: there
// the pass leaves the buildings out, and the main thread runs it whole before the map's first step
// and redoes what the start did over the path grid.
#include <functional>

struct TGameSession;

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
// Forgets buildings left due (a session's end, tests).
void MapPassability_Reset();

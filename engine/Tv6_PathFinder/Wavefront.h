#pragma once
// The spread's work area and its two wave runners.
//
// The wave expands its front in rounds: each round takes every front entry with the smallest
// distance, in front order, and replaces it in place by the neighbours it improved (directions 7
// down to 0). Distances only grow along a chain, so the rounds are a bucket queue by distance.
// Order inside a distance matters only when the wave has a target: the first entry that touches
// the target ends the spread there and then, and which neighbours were improved by that moment,
// and by which entry, follows from the front order. The ordered runner keeps that order with
// labels on a linked front; the loose runner ignores it and serves waves without a target, whose
// final distances do not depend on it.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"

struct TPF_WaveSeed {
  int32_t X, Y;
  int32_t Distance;
};

struct TPF_FrontBuffers {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Pitch = 0;  // Width + 2: the work grids have a one-cell border
  int32_t Offsets[8] = {};
  // Padded distances: the border holds 0 so that it is never improved.
  std::vector<uint16_t> Dist;
  // Padded step costs: a blocked cell holds 0xFFFF, which can never give a storable distance.
  std::vector<uint16_t> Step;
  std::vector<int32_t> BucketHead;  // one list per distance 0..0xFFFF

  struct TLooseNode {
    int32_t Cell;
    int32_t Next;
  };
  std::vector<TLooseNode> Loose;
  int32_t LooseFree = -1;

  struct TOrderedNode {
    uint64_t Label;  // increases along the front
    int32_t Cell;
    int32_t Distance;
    int32_t Prev, Next;  // the front, in order
    int32_t BucketNext;
  };
  std::vector<TOrderedNode> Ordered;
  int32_t OrderedFree = -1;
  int32_t FrontCount = 0;
  std::vector<std::pair<uint64_t, int32_t>> Scratch;

  void Resize(int32_t width, int32_t height);
  int32_t Index(int32_t x, int32_t y) const { return (y + 1) * Pitch + x + 1; }
  // Step costs from the effective-cost grid, every distance unreached.
  void Prepare(const TPF_Grid& effectiveCost);
  // Copies the distances into the map's distance grid.
  void Store(TPF_Grid& distance) const;
  // Fills every cell that the seeds reach; order-free.
  void RunLoose(const TPF_WaveSeed* seeds, int32_t count);
  // Runs in front order until the target cell (a padded index) is first given a distance.
  bool RunOrdered(const TPF_WaveSeed* seeds, int32_t count, int32_t target);

 private:
  int32_t NewOrderedNode(int32_t cell, int32_t distance);
  void Relabel();
};

#pragma once
// The spread's work area and its wave runners.
//
// The wave expands its front in rounds: each round takes every front entry with the smallest
// distance, in front order, and replaces it in place by the neighbours it improved (directions 7
// down to 0). Distances only grow along a chain, so the rounds are a bucket queue by distance.
// Order inside a distance matters only when the wave has a target: the first entry that touches
// the target ends the spread there and then, and which neighbours were improved by that moment,
// and by which entry, follows from the front order. The ordered runner keeps that order with
// spans of an order line that children cut from their parent; the loose runner ignores it, as
// waves without a target end with the same distances in any order. The guided runner serves the
// callers that read only a path's distances: it takes cells by distance plus a lower bound of
// what is left to the target, so that it reaches far fewer cells, and goes on further only where
// the path walk asks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"

struct TPF_WaveSeed {
  int32_t X, Y;
  int32_t Distance;
};

// A wave's front by distance: the levels within kRing of the one being expanded each in its own
// slot (in the order they joined), the farther ones in Far with their level.
template <typename Entry>
struct TPF_LevelRing {
  static constexpr int32_t kRing = 4096;
  struct TFar {
    int32_t Level;
    Entry Item;
  };
  std::vector<std::vector<Entry>> Slots;
  std::vector<TFar> Far;
  // Levels whose slots may still hold entries: a wave that stops at its target leaves the levels
  // after its own. The next run empties only those slots.
  int32_t LeftFrom = 0, LeftTo = kRing - 1;

  std::vector<Entry>& Slot(int32_t level) { return Slots[std::size_t(level & (kRing - 1))]; }
  // Room for perLevel entries in every slot up front, touched now: a new work area otherwise
  // grows thousands of slots entry by entry in its first long waves, on fresh pages.
  void Reserve(std::size_t perLevel) {
    Slots.resize(kRing);
    LeftFrom = 0;
    LeftTo = kRing - 1;
    for (std::vector<Entry>& level : Slots) {
      level.resize(perLevel);
      level.clear();
    }
  }
  // Empties the slots the last run left and the far entries.
  void Empty() {
    if (Slots.size() != std::size_t(kRing)) Slots.resize(kRing);
    for (int32_t level = LeftFrom; level <= std::min(LeftTo, LeftFrom + kRing - 1); ++level) Slot(level).clear();
    LeftFrom = 0;
    LeftTo = -1;
    Far.clear();
  }
  // Entries join their level's slot while that level lies within the ring of the one expanded.
  void Push(int32_t level, int32_t distance, const Entry& entry) {
    if (distance - level < kRing)
      Slot(distance).push_back(entry);
    else
      Far.push_back({distance, entry});
  }
  // Far entries come near every half ring from the first level, before their level can be reached.
  void BringNearInTime(int32_t level, int32_t first) {
    if (Far.empty() || (level - first) % (kRing / 2) != 0) return;
    std::size_t kept = 0;
    for (const TFar& far : Far) {
      if (far.Level - level < kRing)
        Slot(far.Level).push_back(far.Item);
      else
        Far[kept++] = far;
    }
    Far.resize(kept);
  }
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
  // The cheapest step in Step (0xFFFF when every cell is blocked), and that of the cost grid
  // alone while it keeps StepsStamp.
  int32_t StepLow = 1, CostStepLow = 1;

  // An entry of the ordered front owns the span [Low, Low + 2^Shift) of the order line; spans
  // of live entries never overlap, so their Low values give the front order. An expanded entry
  // shares its span among the children that take its place. (Powers of two keep an entry at 16
  // bytes: the front is sorted and moved level by level.)
  struct TFrontEntry {
    uint64_t Low;
    int32_t Cell;
    int32_t Shift;
  };
  static constexpr int32_t kRing = TPF_LevelRing<TFrontEntry>::kRing;
  TPF_LevelRing<TFrontEntry> Front;
  // The front of the loose and guided runs: four bytes an entry, a quarter of an ordered entry's
  // bytes to write and read back. The loose run keeps padded cells, the guided run padded x and
  // y (y in the high half), which its bound needs.
  TPF_LevelRing<int32_t> CellFront;
  // Where the last guided run stands, kept for the walk that goes on with it: the level being
  // taken and the next entry in it, the highest level in the front, the first level, the
  // target's padded place and the step cost its bound counts for each step left.
  struct TGuidedRun {
    int32_t Level = 0, Next = 0, High = -1, First = 0;
    int32_t TargetX = 0, TargetY = 0;
    int32_t BoundStep = 0;
  } Guided;
  // The guided run's second bound by ring around the target (cells r steps away at the most, in
  // x or y): a way in from ring r enters a cell of every ring inside it, each for at least twice
  // its cheapest step. Dear ground around the target, a ford or a crowd, raises it far above the
  // bound by the cheapest step of the whole grid.
  std::vector<int32_t> RingBound;
  std::vector<TFrontEntry> MergeScratch;
  std::vector<std::pair<uint64_t, TFrontEntry*>> Live;
  std::vector<std::size_t> Runs, MergedRuns;
  // Padded cells given a distance by the last run (the lowest and highest index). Only they need
  // resetting before the next run, and only their rows copying out: a wave that stops at its
  // target touches a small part of a large map.
  int32_t TouchedLow = 0, TouchedHigh = -1;
  // Front entries made by every run so far (a cell counts again each time it is improved): the
  // benchmarks' measure of how far the waves went.
  int64_t EntriesMade = 0;
  // Rows of the distance grid that may hold a distance: only spreads write that grid.
  int32_t StoredTop = 0, StoredBottom = -1;
  // The step grid holds the steps of this cost grid at this stamp outside the box (penalties
  // applied inside it); no grid: the steps are not known.
  const TPF_Grid* StepsOf = nullptr;
  uint64_t StepsStamp = 0;
  int32_t StepsLeft = 0, StepsTop = 0, StepsRight = 0, StepsBottom = 0;

  void Resize(int32_t width, int32_t height);
  int32_t Index(int32_t x, int32_t y) const { return (y + 1) * Pitch + x + 1; }
  // Multiplies the effective cost by the cost (both grids of Width x Height), takes the step
  // costs from the product and makes every distance unreached.
  void Prepare(TPF_Grid& effectiveCost, const TPF_Grid& cost);
  // The same steps from a penalty grid that holds 1 outside [left, right) x [top, bottom), which
  // it leaves as it is. While the cost grid keeps its stamp, only the boxes of this and the last
  // such call are written again.
  void PrepareSteps(const TPF_Grid& penalties, const TPF_Grid& cost, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
  // Copies the distances into the map's distance grid (the rows the last two runs touched).
  void Store(TPF_Grid& distance);
  // Fills every cell that the seeds reach; order-free.
  void RunLoose(const TPF_WaveSeed* seeds, int32_t count);
  // Runs in front order until the target cell (a padded index) is first given a distance.
  bool RunOrdered(const TPF_WaveSeed* seeds, int32_t count, int32_t target);
  // Runs until the target cell (a padded index) is given a distance, in order of distance plus
  // the least that the steps left to the target can cost. Every cell taken holds the ordered
  // wave's distance; the others hold that or more, or none.
  bool RunGuided(const TPF_WaveSeed* seeds, int32_t count, int32_t target);
  // Goes on with the last guided run until every neighbour of (x, y) whose distance lies below
  // below holds it: a walk down from (x, y) then steps where it would after the ordered wave.
  void SettleNear(int32_t x, int32_t y, int32_t below);

 private:
  // The guided run's bound at padded (x, y): BoundStep times the steps to the target, weighted
  // like the wave's steps (2 straight, 3 diagonal), or the ring bound when larger. Either never
  // falls by more than a step into the cell costs, and so neither does the larger.
  static int32_t GuideBound(const TGuidedRun& run, const int32_t* rings, int32_t x, int32_t y) {
    const int32_t dx = x > run.TargetX ? x - run.TargetX : run.TargetX - x;
    const int32_t dy = y > run.TargetY ? y - run.TargetY : run.TargetY - y;
    const int32_t ring = dx > dy ? dx : dy;
    const int32_t steps = run.BoundStep * (dx + dy + ring);
    return steps > rings[ring] ? steps : rings[ring];
  }
  int32_t GuideBound(int32_t x, int32_t y) const { return GuideBound(Guided, RingBound.data(), x, y); }
  // Fills RingBound for the target of Guided, scanning the rings out to the nearest seed's.
  void MeasureRings(int32_t scanned);
  // Takes the guided front's levels up to through; with a target, stops once the entry that
  // first gives the target a distance has spread (true).
  bool AdvanceGuided(int32_t through, int32_t target);
  void StartFront(const TPF_WaveSeed* seeds, int32_t count, int32_t& low, int32_t& high);
  void StartCellFront(const TPF_WaveSeed* seeds, int32_t count, int32_t& low, int32_t& high);
  template <typename Entry>
  void Push(TPF_LevelRing<Entry>& front, int32_t level, int32_t distance, const Entry& entry, int32_t cell) {
    front.Push(level, distance, entry);
    Touch(cell);
    ++EntriesMade;
  }
  void ResetTouched();
  void SortLevel(std::vector<TFrontEntry>& entries);
  void Respace(int32_t level, std::vector<TFrontEntry>& current, std::size_t entry);
  void Touch(int32_t cell) {
    TouchedLow = cell < TouchedLow ? cell : TouchedLow;
    TouchedHigh = cell > TouchedHigh ? cell : TouchedHigh;
  }
};

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"
#include "engine/Tv6_PathFinder/Wavefront.h"

namespace {

uint32_t Packed(int32_t x, int32_t y, int32_t origin = 0) {
  return uint32_t(uint16_t(x + origin)) | (uint32_t(uint16_t(y + origin)) << 16);
}

// A cost grid drawn as text: '#' blocked, '.' cost 1, a digit that cost.
TPF_Grid* DrawGrid(const std::vector<std::string>& rows) {
  TPF_Grid* grid = PF_CreateGrid(int16_t(rows[0].size()), int16_t(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      char c = rows[y][x];
      PF_SetCell(grid, int32_t(x), int32_t(y), c == '#' ? 0 : c == '.' ? 1 : uint16_t(c - '0'));
    }
  return grid;
}

// Distances as text, '-' for unreached.
std::vector<std::string> DrawDistances(const TPF_Grid* grid) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < grid->Height; ++y) {
    std::string row;
    for (int32_t x = 0; x < grid->Width; ++x) {
      uint16_t d = PF_GetCell(grid, x, y);
      if (x > 0) row += ' ';
      row += d == PF_UNREACHED ? "-" : std::to_string(d);
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::pair<int, int>> PathCells(const TPF_Tracker& t) {
  std::vector<std::pair<int, int>> cells;
  for (int32_t i = 0; i <= t.StepCount; ++i) cells.emplace_back(t.PathSteps[i].X, t.PathSteps[i].Y);
  return cells;
}

// One tracker owning a map over a drawn grid.
struct TrackerOn {
  TPF_Grid* cost;
  TPF_Map map;
  TPF_Tracker tracker;

  explicit TrackerOn(const std::vector<std::string>& rows, int32_t origin = 0) : cost(DrawGrid(rows)) {
    map = PF_CreateMap(cost);
    tracker.Init(map, origin, true);
    tracker.ResetPenalty();
  }
  ~TrackerOn() {
    tracker.Done();
    PF_FreeGrid(cost);
  }
  TPF_Tracker* operator->() { return &tracker; }
};

TEST(PathFinderGrid, CellsDistanceAndEdges) {
  EXPECT_EQ(PF_Distance(0, 0, 3, 1), 3);
  EXPECT_EQ(PF_Distance(0, 0, 3, 3), 4);
  EXPECT_EQ(PF_Distance(5, 2, 0, 0), 6);
  TPF_Grid* g = PF_CreateGrid(3, 2);
  PF_SetCell(g, 2, 1, 77);
  PF_SetCell(g, 3, 0, 5);   // outside: ignored
  PF_SetCell(g, -1, 0, 5);  // outside: ignored
  EXPECT_EQ(PF_GetCell(g, 2, 1), 77);
  EXPECT_EQ(PF_GetCell(g, 0, 0), 0);
  EXPECT_EQ(PF_GetCell(g, 0, 2), 0);
  EXPECT_EQ(std::count(g->Cells.begin(), g->Cells.end(), 5), 0);
  PF_FreeGrid(g);
  EXPECT_EQ(g, nullptr);
  TPF_Grid* empty = PF_CreateGrid(-4, 3);
  EXPECT_EQ(empty->Width, 0);
  EXPECT_EQ(PF_GetCell(empty, 0, 0), 0);
  PF_FreeGrid(empty);
}

TEST(PathFinderSources, AddSourceRules) {
  TrackerOn t({"..#.", "....", "...."}, 128);
  EXPECT_EQ(t->AddSource(Packed(0, 0, 128), 0), 0);
  EXPECT_EQ(t->Sources[0].Distance, 1);
  EXPECT_EQ(t->AddSource(Packed(-3, 1, 128), 0), -3);  // the negative coordinate is the result
  EXPECT_EQ(t->AddSource(Packed(1, -2, 128), 0), -2);
  EXPECT_EQ(t->AddSource(Packed(2, 0, 128), 0), -1);     // blocked
  EXPECT_EQ(t->AddSource(Packed(4, 0, 128), 0), -1);     // outside
  EXPECT_EQ(t->AddSource(Packed(1, 1, 128), 50000), 1);  // cut to 32766
  EXPECT_EQ(t->Sources[1].Distance, 32767);
  EXPECT_EQ(t->AddSource(Packed(3, 2, 128), -40), 2);  // raised to 0
  EXPECT_EQ(t->Sources[2].Distance, 1);

  // A cell already listed closer refuses the new distance; otherwise it is listed again.
  EXPECT_EQ(t->AddSource(Packed(0, 1, 128), 5), 3);  // stored 6
  EXPECT_EQ(t->AddSource(Packed(0, 1, 128), 7), -1);
  EXPECT_EQ(t->AddSource(Packed(0, 1, 128), 6), 4);  // 6 is not below 6
  EXPECT_EQ(t->AddSource(Packed(0, 1, 128), 2), 5);
  EXPECT_EQ(t->SourceCount, 6);
  t->ClearSources();
  EXPECT_EQ(t->SourceCount, 0);
}

TEST(PathFinderSources, ListIsBounded) {
  std::vector<std::string> rows(24, std::string(24, '.'));
  TrackerOn t(rows);
  for (int32_t i = 0; i < PF_MAX_SOURCES; ++i) ASSERT_EQ(t->AddSource(Packed(i % 24, i / 24), i), i);
  EXPECT_EQ(t->AddSource(Packed(23, 23), 0), -1);
  EXPECT_EQ(t->SourceCount, PF_MAX_SOURCES);
}

TEST(PathFinderSpread, WithoutSourcesFillsFromTheTarget) {
  TrackerOn t({".....", ".....", "....."});
  EXPECT_FALSE(t->Spread(Packed(2, 1), false));
  EXPECT_EQ(DrawDistances(t->Distance), (std::vector<std::string>{"5 3 2 3 5", "4 2 0 2 4", "5 3 2 3 5"}));
  // A target outside the grid spreads nothing.
  t->ResetPenalty();
  t->Spread(Packed(9, 9), false);
  EXPECT_EQ(DrawDistances(t->Distance), (std::vector<std::string>{"- - - - -", "- - - - -", "- - - - -"}));
}

TEST(PathFinderSpread, SourceDistancesCostsAndWalls) {
  TrackerOn t({"...", "...", "..."});
  t->AddSource(Packed(1, 1), 0);
  EXPECT_FALSE(t->Spread(Packed(50, 50), true));
  EXPECT_EQ(DrawDistances(t->Distance), (std::vector<std::string>{"4 3 4", "3 1 3", "4 3 4"}));

  // Costs weigh the cell entered; a wall is never entered; a cost that would pass 0xFFFF is unreached.
  TrackerOn c({"1.3#.", "..9#9", ".....", "....."});
  c->ResetPenalty();
  PF_SetCell(c->Cost, 4, 3, 40000);
  c->AddSource(Packed(0, 0), 2);
  c->Spread(Packed(-1, -1), true);
  EXPECT_EQ(DrawDistances(c->Distance),
            (std::vector<std::string>{"3 5 11 - 33", "5 6 24 - 31", "7 8 9 11 13", "9 10 11 12 -"}));
}

TEST(PathFinderSpread, DuplicateSourceKeepsItsOwnDistanceInTheFront) {
  // Listed with 5 and then 6: the cell shows the last one, the wave leaves from the first.
  TrackerOn t({"..."});
  t->AddSource(Packed(0, 0), 5);
  t->AddSource(Packed(0, 0), 6);
  t->Spread(Packed(7, 0), true);
  EXPECT_EQ(DrawDistances(t->Distance), (std::vector<std::string>{"7 8 10"}));
}

TEST(PathFinderSpread, TargetKeepsTheFirstDistanceInFrontOrder) {
  // A touches the target diagonally, B straight; both leave at the same distance. Whichever comes
  // first in the source list reaches the target, and the spread stops in the middle of its round.
  struct Case {
    bool diagonalFirst;
    std::vector<std::string> distances;
  } cases[] = {
      {true, {"3 1 - -", "4 3 4 1", "- - - -"}},
      {false, {"- 1 - -", "- - 3 1", "- - - -"}},
  };
  for (const Case& c : cases) {
    TrackerOn t({"....", "....", "...."});
    uint32_t a = Packed(1, 0), b = Packed(3, 1);
    t->AddSource(c.diagonalFirst ? a : b, 0);
    t->AddSource(c.diagonalFirst ? b : a, 0);
    EXPECT_TRUE(t->Spread(Packed(2, 1), true));
    EXPECT_EQ(DrawDistances(t->Distance), c.distances) << c.diagonalFirst;
  }
}

TEST(PathFinderSpread, SourceOnTheTargetIsDropped) {
  TrackerOn t({"....."});
  t->AddSource(Packed(0, 0), 0);
  t->AddSource(Packed(4, 0), 0);
  t->AddSource(Packed(2, 0), 3);
  EXPECT_TRUE(t->Spread(Packed(4, 0), true));
  EXPECT_EQ(t->SourceCount, 2);
  EXPECT_EQ(t->Sources[1].X, 2);
  EXPECT_EQ(DrawDistances(t->Distance), (std::vector<std::string>{"1 3 4 6 8"}));
  // Nothing listed: nothing reached.
  t->ClearSources();
  EXPECT_FALSE(t->Spread(Packed(4, 0), true));
  EXPECT_EQ(DrawDistances(t->Distance), (std::vector<std::string>{"- - - - -"}));
}

TEST(PathFinderSpread, EnclosedTargetIsNeverReached) {
  TrackerOn t({".....", ".###.", ".#.#.", ".###.", "....."});
  t->AddSource(Packed(0, 0), 0);
  EXPECT_FALSE(t->Spread(Packed(2, 2), true));
  EXPECT_EQ(PF_GetCell(t->Distance, 2, 2), PF_UNREACHED);
  EXPECT_EQ(PF_GetCell(t->Distance, 4, 4), 16);
  EXPECT_TRUE(t->BuildPath(Packed(2, 2), true));
  EXPECT_EQ(t->StepCount, 0);
  EXPECT_EQ(t->WayPoints, (std::vector<uint32_t>{Packed(2, 2)}));
}

TEST(PathFinderRegions, EnterableCellsJoinThroughTheirEightNeighbours) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {{"..#..", "..#..", "#####", "....."}, {"11022", "11022", "00000", "33333"}},
      // A diagonal step between two walls joins the cells on either side, as the wave steps it.
      {{".#.", "#.#", ".#."}, {"101", "010", "101"}},
      {{"##", "##"}, {"00", "00"}},
      {{".#.#."}, {"10203"}},
  };
  for (const Case& c : cases) {
    TPF_Grid* grid = DrawGrid(c.rows);
    std::vector<int32_t> labels;
    PF_LabelRegions(*grid, labels);
    std::vector<std::string> drawn;
    for (int32_t y = 0; y < grid->Height; ++y) {
      std::string row;
      for (int32_t x = 0; x < grid->Width; ++x) row += char('0' + labels[size_t(y * grid->Width + x)]);
      drawn.push_back(row);
    }
    EXPECT_EQ(drawn, c.labels) << c.rows[0];
    PF_FreeGrid(grid);
  }
}

// The regions as a plain flood fill from each unlabelled cell in row order finds them.
std::vector<int32_t> FloodRegions(const TPF_Grid& cost) {
  const int w = cost.Width, h = cost.Height;
  std::vector<int32_t> labels(size_t(w) * h, 0);
  int32_t next = 0;
  for (int start = 0; start < w * h; ++start) {
    if (cost.Cells[size_t(start)] == 0 || labels[size_t(start)] != 0) continue;
    labels[size_t(start)] = ++next;
    std::vector<int> open{start};
    while (!open.empty()) {
      const int cell = open.back();
      open.pop_back();
      for (int k = 0; k < 8; ++k) {
        const int x = cell % w + PF_DirX[k], y = cell / w + PF_DirY[k];
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const size_t n = size_t(y) * w + x;
        if (cost.Cells[n] == 0 || labels[n] != 0) continue;
        labels[n] = next;
        open.push_back(int(n));
      }
    }
  }
  return labels;
}

// Sources in regions other than the target's never reach it: without them the target's region is
// spread in the same order, and the path from the target is the same.
TEST(PathFinderRegions, SourcesOfOtherRegionsLeaveThePathAsItIs) {
  std::mt19937 random(1213);
  int differentRegions = 0;
  for (int round = 0; round < 300; ++round) {
    const int w = 8 + int(random() % 40), h = 8 + int(random() % 40);
    TPF_Grid* cost = PF_CreateGrid(int16_t(w), int16_t(h));
    for (auto& c : cost->Cells) c = random() % 100 < 30 ? 0 : uint16_t(1 + random() % 5);
    std::vector<int32_t> labels;
    PF_LabelRegions(*cost, labels);
    ASSERT_EQ(labels, FloodRegions(*cost)) << "round " << round;
    TPF_Map all = PF_CreateMap(cost), own = PF_CreateMap(cost);
    TPF_Tracker a, b;
    a.Init(all, 0, false);
    b.Init(own, 0, false);
    a.ResetPenalty();
    b.ResetPenalty();
    const int tx = int(random() % w), ty = int(random() % h);
    const int32_t region = labels[size_t(ty * w + tx)];
    for (int i = 0; i < 12; ++i) {
      const int x = int(random() % w), y = int(random() % h), d = int(random() % 30);
      if (a.AddSource(Packed(x, y), d) < 0) continue;
      if (labels[size_t(y * w + x)] == region)
        b.AddSource(Packed(x, y), d);
      else
        ++differentRegions;
    }
    const bool reached = a.Spread(Packed(tx, ty), true);
    ASSERT_EQ(b.Spread(Packed(tx, ty), true), reached) << "round " << round;
    if (reached) {
      ASSERT_TRUE(a.BuildPath(Packed(tx, ty), true));
      ASSERT_TRUE(b.BuildPath(Packed(tx, ty), true));
      ASSERT_EQ(PathCells(a), PathCells(b)) << "round " << round;
      ASSERT_EQ(a.WayPoints, b.WayPoints) << "round " << round;
      ASSERT_EQ(a.PathCost, b.PathCost) << "round " << round;
    }
    for (size_t i = 0; i < labels.size(); ++i)
      if (labels[i] == region && region != 0)
        ASSERT_EQ(all.Distance->Cells[i], own.Distance->Cells[i]) << "round " << round;
    a.Done();
    b.Done();
    PF_FreeMap(all);
    PF_FreeMap(own);
    PF_FreeGrid(cost);
  }
  EXPECT_GT(differentRegions, 100);
}

TEST(PathFinderPenalty, RaisesByDistanceWithinItsWindow) {
  TrackerOn t({"..........", "..........", "..........", "..........", "..........", "..........",
               "..........", "..........", "..........", ".........."});
  t->AddPenalty(Packed(5, 5), 4, 2);
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 5, 5), 4);  // 1 + 3
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 5, 4), 3);  // straight: + 2
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 4, 4), 2);  // diagonal: + 1
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 7, 4), 2);  // t = 5: (4 - 5) div 2 truncates to 0
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 8, 5), 1);  // t = 6: untouched

  // The window runs from x - R - 1 to x + R - 1: the far side one cell short.
  t->ResetPenalty();
  t->AddPenalty(Packed(5, 5), 2, 4);
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 3, 4), 2);  // t = 5, inside the window
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 7, 4), 1);  // t = 5, past the window
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 5, 7), 1);

  // Near the corner, large radius and a bad divisor: cut at the edges, nothing written outside.
  t->ResetPenalty();
  t->AddPenalty(Packed(1, 1), 30, 1);
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 1, 1), 32);
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 9, 9), 1 + (30 - 24) + 1);
  t->AddPenalty(Packed(9, 9), 50, 0);
  t->AddPenalty(Packed(9, 9), -3, 1);
  t->AddPenalty(Packed(40, 40), 5, 1);
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 9, 9), 1 + (30 - 24) + 1);
  // The largest radius cannot overflow the window.
  t->ResetPenalty();
  t->AddPenalty(Packed(0, 0), INT32_MAX, 1 << 20);
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 9, 9), 1 + (INT32_MAX - 27) / (1 << 20) + 1);
  // With radius 0 the window holds only the cell left of the centre, which t = 2 leaves alone.
  t->ResetPenalty();
  t->AddPenalty(Packed(5, 5), 0, 1);
  EXPECT_EQ(std::count(t->EffectiveCost->Cells.begin(), t->EffectiveCost->Cells.end(), 1), 100);
}

// Against the window walked cell by cell as the rule states it, for radii, divisors and centres
// (inside, near the edges and outside) drawn at random.
TEST(PathFinderPenalty, MatchesTheWholeWindow) {
  std::mt19937 random(1213);
  for (int round = 0; round < 300; ++round) {
    const int w = 1 + int(random() % 40), h = 1 + int(random() % 40);
    TPF_Grid* cost = PF_CreateGrid(int16_t(w), int16_t(h));
    TPF_Map map = PF_CreateMap(cost);
    TPF_Tracker tracker;
    tracker.Init(map, 0, true);
    tracker.ResetPenalty();
    std::vector<uint16_t> expected(size_t(w) * h, 1);
    for (int p = 0; p < 3; ++p) {
      const int x = int(random() % (w + 20)) - 10, y = int(random() % (h + 20)) - 10;
      const int radius = int(random() % 60), divisor = 1 + int(random() % 9);
      tracker.AddPenalty(Packed(std::max(x, 0), std::max(y, 0)), radius, divisor);
      const int cx = std::max(x, 0), cy = std::max(y, 0);
      const int left = std::max(0, cx - radius - 1), top = std::max(0, cy - radius - 1);
      const int right = std::min(w, left + 2 * radius + 1), bottom = std::min(h, top + 2 * radius + 1);
      for (int r = top; r < bottom; ++r)
        for (int c = left; c < right; ++c) {
          const int dc = std::abs(cx - c), dr = std::abs(cy - r);
          const int u = (radius - (2 * std::max(dc, dr) + std::min(dc, dr))) / divisor;
          if (u >= 0) expected[size_t(r) * w + c] = uint16_t(expected[size_t(r) * w + c] + u + 1);
        }
    }
    ASSERT_EQ(map.EffectiveCost->Cells, expected) << "round " << round;
    tracker.Done();
    PF_FreeGrid(cost);
  }
}

TEST(PathFinderPenalty, SpreadMultipliesPenaltiesByCosts) {
  TrackerOn t({".3."});
  t->AddPenalty(Packed(1, 0), 1, 1);  // the centre only: 1 + 2
  t->AddSource(Packed(0, 0), 0);
  t->Spread(Packed(9, 9), true);
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 1, 0), 9);
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 2, 0), 1);
  EXPECT_EQ(DrawDistances(t->Distance), (std::vector<std::string>{"1 19 21"}));
  // Without a reset the next spread multiplies again.
  t->Spread(Packed(9, 9), true);
  EXPECT_EQ(PF_GetCell(t->EffectiveCost, 1, 0), 27);
}

// Plans on a private penalty grid (waves side by side) against plans on the map's own grid: the
// same distances, paths, costs and way points, and the private grid all 1s again after each reset,
// whether it started known clean or not. Penalties reach the edges and wrap 16 bits; cells of the
// cost grid change between some plans.
TEST(PathFinderPenalty, APrivatePenaltyGridPlansAsTheMapsOwnGrid) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 120; ++round) {
    const int w = 8 + int(random() % 90), h = 8 + int(random() % 90);
    TPF_Grid* cost = PF_CreateGrid(int16_t(w), int16_t(h));
    const auto roll = [&random] {
      const int r = int(random() % 100);
      return r < 12 ? uint16_t(0) : r < 15 ? uint16_t(2000 + random() % 30000) : uint16_t(1 + random() % 6);
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) PF_SetCell(cost, x, y, roll());
    TPF_Map own = PF_CreateMap(cost), work = PF_CreateMap(cost);
    TPF_Grid* penalties = PF_CreateGrid(int16_t(w), int16_t(h));
    std::fill(penalties->Cells.begin(), penalties->Cells.end(), uint16_t(round % 3 == 0 ? 7 : 1));
    TPF_Tracker plain, sideBySide;
    plain.Init(own, 0, false);
    sideBySide.Init(work, 0, false);
    sideBySide.UsePenaltyGrid(penalties, round % 3 != 0);
    for (int plan = 0; plan < 4; ++plan) {
      plain.ResetPenalty();
      if (plan == 0) sideBySide.ResetPenalty();
      if (plan == 2)
        for (int i = 0; i < 20; ++i) PF_SetCell(cost, int(random() % w), int(random() % h), roll());
      plain.ClearSources();
      sideBySide.ClearSources();
      for (int p = int(random() % 5); p > 0; --p) {
        const uint32_t centre = Packed(int(random() % w) - 3, int(random() % h) - 3);
        const int32_t radius = random() % 6 == 0 ? 200 : int32_t(random() % 20);
        const int32_t divisor = random() % 6 == 0 ? 1 : 1 + int32_t(random() % 4);
        plain.AddPenalty(centre, radius, divisor);
        sideBySide.AddPenalty(centre, radius, divisor);
      }
      for (int i = int(random() % 5); i > 0; --i) {
        const uint32_t source = Packed(int(random() % w), int(random() % h));
        const int32_t distance = int32_t(random() % 60);
        plain.AddSource(source, distance);
        sideBySide.AddSource(source, distance);
      }
      const uint32_t start = Packed(int(random() % w), int(random() % h));
      const bool reached = plain.Spread(start, true);
      const std::string where = "round " + std::to_string(round) + " plan " + std::to_string(plan);
      ASSERT_EQ(sideBySide.Spread(start, true), reached) << where;
      ASSERT_EQ(work.Distance->Cells, own.Distance->Cells) << where;
      if (reached) {
        const bool fits = plain.BuildPath(start, true);
        ASSERT_EQ(sideBySide.BuildPath(start, true), fits) << where;
        EXPECT_EQ(PathCells(sideBySide), PathCells(plain)) << where;
        EXPECT_EQ(sideBySide.WayPoints, plain.WayPoints) << where;
        EXPECT_EQ(sideBySide.PathCost, plain.PathCost) << where;
        EXPECT_EQ(sideBySide.PathLength, plain.PathLength) << where;
      }
      sideBySide.ResetPenalty();
      ASSERT_EQ(std::count(penalties->Cells.begin(), penalties->Cells.end(), 1), w * h) << where;
    }
    plain.Done();
    sideBySide.Done();
    PF_FreeMap(own);
    PF_FreeMap(work);
    PF_FreeGrid(penalties);
    PF_FreeGrid(cost);
  }
}

TEST(PathFinderPath, WalksDownhillWithCostAndLength) {
  TrackerOn t({"55555555", "55555555", "55555555", "55555555"});
  t->AddSource(Packed(0, 0), 0);
  ASSERT_TRUE(t->Spread(Packed(3, 3), true));
  EXPECT_EQ(PF_GetCell(t->Distance, 3, 3), 46);
  ASSERT_TRUE(t->BuildPath(Packed(3, 3), false));
  EXPECT_EQ(PathCells(t.tracker), (std::vector<std::pair<int, int>>{{3, 3}, {2, 2}, {1, 1}, {0, 0}}));
  EXPECT_EQ(t->PathSteps[0].Direction, 0);
  EXPECT_EQ(t->PathSteps[2].Direction, 0);
  EXPECT_EQ(t->PathSteps[3].Direction, -1);
  EXPECT_EQ(t->PathCost, 3 * 7);  // round(5 x 1.4) per diagonal step
  EXPECT_FLOAT_EQ(t->PathLength, 1.41f + 1.41f + 1.41f);
  EXPECT_EQ(t->WayPoints, (std::vector<uint32_t>{Packed(3, 3)}));
  EXPECT_EQ(t->LastWayPoint, 0);

  // From a source the path is one cell; straight steps cost the cell that is left.
  std::vector<std::string> rows(8, "......");
  rows[1] = ".....2";
  TrackerOn s(rows);
  s->AddSource(Packed(0, 1), 0);
  ASSERT_TRUE(s->Spread(Packed(5, 1), true));
  ASSERT_TRUE(s->BuildPath(Packed(5, 1), false));
  EXPECT_EQ(PathCells(s.tracker),
            (std::vector<std::pair<int, int>>{{5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}}));
  EXPECT_EQ(s->PathCost, 2 + 4);
  EXPECT_FLOAT_EQ(s->PathLength, 5);
  ASSERT_TRUE(s->BuildPath(Packed(0, 1), false));
  EXPECT_EQ(s->StepCount, 0);
}

TEST(PathFinderPath, TiesTakeTheFirstDirection) {
  // Both sources neighbour the target at distance 1; direction 0 (up-left) wins whoever hit it.
  for (bool leftFirst : {true, false}) {
    TrackerOn t({"...", "...", "...", "...", "...", "..."});
    t->AddSource(Packed(leftFirst ? 0 : 2, 0), 0);
    t->AddSource(Packed(leftFirst ? 2 : 0, 0), 0);
    ASSERT_TRUE(t->Spread(Packed(1, 1), true));
    ASSERT_TRUE(t->BuildPath(Packed(1, 1), false));
    EXPECT_EQ(PathCells(t.tracker), (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}})) << leftFirst;
  }
}

TEST(PathFinderPath, WaveOriginEndsTheWalkBesideIt) {
  TrackerOn t({"......", "......", "......", "......", "......", "......"});
  t->Spread(Packed(0, 0), false);
  ASSERT_TRUE(t->BuildPath(Packed(4, 0), false));
  EXPECT_EQ(PathCells(t.tracker), (std::vector<std::pair<int, int>>{{4, 0}, {3, 0}, {2, 0}, {1, 0}}));
  ASSERT_TRUE(t->BuildPath(Packed(0, 0), true));
  EXPECT_EQ(t->StepCount, 0);
  EXPECT_EQ(t->WayPoints, (std::vector<uint32_t>{Packed(0, 0)}));
}

TEST(PathFinderPath, TooLongOrOutsideIsRefused) {
  // 24 cells hold a path of 3 cells.
  TrackerOn t({"........................"});
  ASSERT_EQ(t->PathCapacity(), 3);
  t->AddSource(Packed(0, 0), 0);
  t->Spread(Packed(23, 0), true);
  EXPECT_FALSE(t->BuildPath(Packed(10, 0), true));
  EXPECT_EQ(t->StepCount, 0);
  EXPECT_EQ(t->PathSteps[0].X, 10);
  EXPECT_EQ(t->WayPoints, (std::vector<uint32_t>{Packed(10, 0)}));
  EXPECT_TRUE(t->BuildPath(Packed(2, 0), true));
  EXPECT_EQ(t->StepCount, 2);
  EXPECT_FALSE(t->BuildPath(Packed(24, 0), true));
  EXPECT_FALSE(t->BuildPath(Packed(3, 0xFFFF), true));
  EXPECT_EQ(t->StepCount, 0);
}

// A start outside the grid stops before the way points are touched: the last path's stay, while
// step count, cost and length start again from 0.
TEST(PathFinderPath, OutsideStartKeepsTheWayPoints) {
  struct Case {
    const char* name;
    int32_t x, y;
  };
  const Case cases[] = {
      {"right of the grid", 8, 1},   {"below the grid", 1, 8},    {"far corner", 8, 8},
      {"left of the origin", -1, 1}, {"above the origin", 1, -1}, {"highest packed value", 0xFFFF - 2, 0},
  };
  for (const Case& c : cases) {
    TrackerOn t(std::vector<std::string>(8, "........"), 2);
    t->AddSource(Packed(0, 0, 2), 0);
    ASSERT_TRUE(t->Spread(Packed(5, 3, 2), true));
    ASSERT_TRUE(t->BuildPath(Packed(5, 3, 2), true));
    const std::vector<uint32_t> wayPoints = t->WayPoints;
    const int32_t lastWayPoint = t->LastWayPoint;
    ASSERT_GT(t->StepCount, 0);
    ASSERT_FALSE(wayPoints.empty());

    EXPECT_FALSE(t->BuildPath(Packed(c.x, c.y, 2), true)) << c.name;
    EXPECT_EQ(t->WayPoints, wayPoints) << c.name;
    EXPECT_EQ(t->LastWayPoint, lastWayPoint) << c.name;
    EXPECT_EQ(t->StepCount, 0) << c.name;
    EXPECT_EQ(t->PathCost, 0) << c.name;
    EXPECT_EQ(t->PathLength, 0) << c.name;
  }
}

TEST(PathFinderSmoothing, OpenGroundBecomesOneSegment) {
  std::vector<std::string> rows(8, "........");
  TrackerOn t(rows);
  t->AddSource(Packed(0, 0), 0);
  ASSERT_TRUE(t->Spread(Packed(7, 3), true));
  ASSERT_TRUE(t->BuildPath(Packed(7, 3), true));
  EXPECT_EQ(PathCells(t.tracker), (std::vector<std::pair<int, int>>{
                                      {7, 3}, {6, 3}, {5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}));
  EXPECT_EQ(t->WayPoints, (std::vector<uint32_t>{Packed(7, 3), Packed(0, 0)}));
  EXPECT_EQ(t->LastWayPoint, 1);
}

TEST(PathFinderSmoothing, SegmentEndsOnTheFirstCellOfOtherCost) {
  std::vector<std::string> rows(8, ".....222");
  TrackerOn t(rows);
  t->AddSource(Packed(0, 3), 0);
  ASSERT_TRUE(t->Spread(Packed(7, 3), true));
  ASSERT_TRUE(t->BuildPath(Packed(7, 3), true));
  EXPECT_EQ(t->StepCount, 7);
  EXPECT_EQ(t->WayPoints, (std::vector<uint32_t>{Packed(7, 3), Packed(4, 3), Packed(0, 3)}));
}

TEST(PathFinderSmoothing, SegmentNeverCutsThroughAWall) {
  // The line from (4, 2) to (1, 0) would cross the wall at (2, 1): the segment stops at (2, 0).
  TrackerOn t({"........", "..#.....", "........", "........", "........"});
  t->AddSource(Packed(0, 0), 0);
  ASSERT_TRUE(t->Spread(Packed(4, 2), true));
  ASSERT_TRUE(t->BuildPath(Packed(4, 2), true));
  EXPECT_EQ(PathCells(t.tracker), (std::vector<std::pair<int, int>>{{4, 2}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(t->WayPoints, (std::vector<uint32_t>{Packed(4, 2), Packed(2, 0), Packed(0, 0)}));
}

TEST(PathFinderTracker, OriginOffsetIsAddedBackToThePath) {
  TrackerOn t({"......", "......", "......", "......"}, 128);
  t->AddSource(Packed(0, 0, 128), 0);
  ASSERT_TRUE(t->Spread(Packed(2, 1, 128), true));
  ASSERT_TRUE(t->BuildPath(Packed(2, 1, 128), true));
  EXPECT_EQ(PathCells(t.tracker), (std::vector<std::pair<int, int>>{{130, 129}, {129, 129}, {128, 128}}));
  EXPECT_EQ(t->WayPoints, (std::vector<uint32_t>{Packed(2, 1, 128), Packed(0, 0, 128)}));
  t->Reset(Packed(7, 9));
  EXPECT_EQ(t->StepCount, 0);
  EXPECT_EQ(PathCells(t.tracker), (std::vector<std::pair<int, int>>{{7, 9}}));
  EXPECT_EQ(t->WayPoints, (std::vector<uint32_t>{Packed(7, 9)}));
  EXPECT_EQ(t->LastWayPoint, 0);
}

TEST(PathFinderTracker, TrackersShareOneMap) {
  TPF_Grid* cost = DrawGrid({"....", "....", "...."});
  TPF_Map map = PF_CreateMap(cost);
  TPF_Tracker a, b;
  a.Init(map, 0, false);
  b.Init(map, 0, false);
  a.ResetPenalty();
  a.AddSource(Packed(0, 0), 0);
  b.AddSource(Packed(3, 2), 0);
  a.Spread(Packed(9, 9), true);
  EXPECT_EQ(PF_GetCell(map.Distance, 3, 2), 9);
  b.ResetPenalty();
  b.Spread(Packed(9, 9), true);
  EXPECT_EQ(PF_GetCell(map.Distance, 3, 2), 1);
  a.Done();
  b.Done();
  EXPECT_NE(map.Distance, nullptr);  // nobody owned it
  PF_FreeMap(map);
  EXPECT_EQ(map.Distance, nullptr);
  PF_FreeGrid(cost);

  // A tracker on an empty map does nothing.
  TPF_Tracker idle;
  idle.Init(TPF_Map{}, 0, false);
  EXPECT_EQ(idle.AddSource(Packed(0, 0), 0), -1);
  EXPECT_FALSE(idle.Spread(Packed(0, 0), true));
  EXPECT_FALSE(idle.BuildPath(Packed(0, 0), true));
  idle.AddPenalty(Packed(0, 0), 3, 1);
  idle.Done();
}

// The wave exactly as the rounds run it: two fronts, every entry visited every round.
struct ReferenceWave {
  struct Entry {
    int x, y, d;
  };
  static bool Spread(int w, int h, const std::vector<uint16_t>& cost, std::vector<uint16_t>& eff,
                     std::vector<uint16_t>& dist, std::vector<Entry>& sources, int tx, int ty,
                     bool useSources) {
    for (size_t i = 0; i < eff.size(); ++i) eff[i] = uint16_t(eff[i] * cost[i]);
    std::fill(dist.begin(), dist.end(), PF_UNREACHED);
    std::vector<Entry> a, b;
    if (useSources) {
      std::vector<Entry> kept;
      for (const Entry& s : sources)
        if (s.x != tx || s.y != ty) {
          a.push_back(s);
          kept.push_back(s);
          dist[s.y * w + s.x] = uint16_t(s.d);
        }
      sources = kept;
    } else if (tx >= 0 && ty >= 0 && tx < w && ty < h) {
      a.push_back({tx, ty, 0});
      dist[ty * w + tx] = 0;
    }
    int threshold = 1;
    while (!a.empty()) {
      b.clear();
      for (const Entry& e : a) {
        if (e.d > threshold) {
          b.push_back(e);
          continue;
        }
        for (int k = 7; k >= 0; --k) {
          int nx = e.x + PF_DirX[k], ny = e.y + PF_DirY[k];
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          int ec = eff[ny * w + nx];
          int candidate = ec == 0 ? 0xFFFF : e.d + ec * PF_DirWeight[k];
          if (candidate < dist[ny * w + nx]) {
            dist[ny * w + nx] = uint16_t(candidate);
            b.push_back({nx, ny, candidate});
            if (useSources && nx == tx && ny == ty) return true;
          }
        }
      }
      threshold = 0xFFFF;
      for (const Entry& e : b) threshold = std::min(threshold, e.d);
      std::swap(a, b);
    }
    return false;
  }
};

// Several spreads on one map in a row (the work grids carry over between them), on grids up to
// 160 cells wide, whose waves run deep enough for the front order to be spaced out again.
TEST(PathFinderSpread, MatchesTheRoundsOnRandomGrids) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 620; ++round) {
    const int side = round < 500 ? 14 : round < 600 ? 60 : 160;
    int w = 1 + int(random() % side);
    int h = 1 + int(random() % side);
    TPF_Grid* cost = PF_CreateGrid(int16_t(w), int16_t(h));
    int style = int(random() % 4);
    for (auto& c : cost->Cells) {
      int roll = int(random() % 100);
      if (style == 0)
        c = roll < 15 ? 0 : 1;
      else if (style == 1)
        c = roll < 10 ? 0 : uint16_t(1 + random() % 4);
      else if (style == 2)
        c = roll < 5 ? 0 : roll < 10 ? uint16_t(3000 + random() % 20000) : uint16_t(1 + random() % 9);
      else
        c = roll < 20 ? 0 : uint16_t(1 + random() % 300);
    }
    TPF_Map map = PF_CreateMap(cost);
    TPF_Tracker tracker;
    tracker.Init(map, 0, true);
    for (int spread = 0; spread < 3; ++spread) {
      tracker.ResetPenalty();
      if (random() % 2) tracker.AddPenalty(Packed(int(random() % w), int(random() % h)), 5, 2);
      std::vector<uint16_t> eff = map.EffectiveCost->Cells, dist(size_t(w) * h);
      tracker.ClearSources();
      int sourceCount = int(random() % 6);
      for (int i = 0; i < sourceCount; ++i) {
        int x = int(random() % w), y = int(random() % h);
        if (i > 0 && random() % 4 == 0) {
          x = tracker.Sources[0].X;
          y = tracker.Sources[0].Y;
        }
        tracker.AddSource(Packed(x, y), int(random() % 40));
      }
      std::vector<ReferenceWave::Entry> sources;
      for (int i = 0; i < tracker.SourceCount; ++i)
        sources.push_back({tracker.Sources[i].X, tracker.Sources[i].Y, tracker.Sources[i].Distance});
      bool useSources = random() % 5 != 0;
      int tx = int(random() % (w + 1)), ty = int(random() % h);
      bool expected = ReferenceWave::Spread(w, h, cost->Cells, eff, dist, sources, tx, ty, useSources);
      bool reached = tracker.Spread(Packed(tx, ty), useSources);
      ASSERT_EQ(reached, expected) << "round " << round << " spread " << spread;
      ASSERT_EQ(map.EffectiveCost->Cells, eff) << "round " << round << " spread " << spread;
      ASSERT_EQ(map.Distance->Cells, dist) << "round " << round << " spread " << spread;
      ASSERT_EQ(tracker.SourceCount, int(sources.size()));
    }
    tracker.Done();
    PF_FreeGrid(cost);
  }
}

// FindPath's wave keeps no front order, is guided toward its target and its walk reads the work
// area, yet it finds the same path as the ordered wave and the walk over the map's distance grid,
// holds no cell below its distance in a full wave, reaches fewer cells than the ordered wave, and
// leaves that grid as it was. Many equal costs and many sources give many ties inside a level;
// cheap roads through dear ground leave the guide a weak bound; a target amid a dear patch, a
// ford or a crowd, raises its bound by ring; several waves in a row share each work area.
TEST(PathFinderPath, FindPathWalksTheOrderedWavesPath) {
  std::mt19937 random(7741);
  int64_t reachedWaves = 0, orderedCells = 0, guidedCells = 0;
  for (int round = 0; round < 300; ++round) {
    const int side = round < 200 ? 24 : 140;
    const int w = 4 + int(random() % side), h = 4 + int(random() % side);
    TPF_Grid* cost = PF_CreateGrid(int16_t(w), int16_t(h));
    const int style = int(random() % 5);
    const int cx = int(random() % w), cy = int(random() % h), patch = 1 + int(random() % 6);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int roll = int(random() % 100);
        const bool inPatch = std::abs(x - cx) <= patch && std::abs(y - cy) <= patch;
        cost->Cells[size_t(y * w + x)] = roll < 12    ? 0
                                         : style == 0 ? 1
                                         : style == 1 ? uint16_t(1 + random() % 3)
                                         : style == 2 ? uint16_t(1 + random() % 40)
                                         : style == 3 ? uint16_t(roll < 30 ? 2 : 5 + random() % 4)
                                         : inPatch    ? uint16_t(20 + random() % 40)
                                                      : uint16_t(2 + random() % 3);
      }
    TPF_Map ordered = PF_CreateMap(cost), loose = PF_CreateMap(cost), whole = PF_CreateMap(cost);
    TPF_Tracker exact, found, full;
    exact.Init(ordered, 0, true);
    found.Init(loose, 0, true);
    full.Init(whole, 0, true);
    for (int wave = 0; wave < 3; ++wave) {
      const std::string where = "round " + std::to_string(round) + " wave " + std::to_string(wave);
      for (TPF_Tracker* t : {&exact, &found, &full}) {
        t->ResetPenalty();
        t->ClearSources();
      }
      if (random() % 2) {
        const uint32_t centre = Packed(int(random() % w), int(random() % h));
        for (TPF_Tracker* t : {&exact, &found, &full}) t->AddPenalty(centre, 6, 2);
      }
      for (int i = 0, n = 1 + int(random() % 24); i < n; ++i) {
        const uint32_t cell = Packed(int(random() % w), int(random() % h));
        const int start = int(random() % 3) * 5;
        for (TPF_Tracker* t : {&exact, &found, &full}) t->AddSource(cell, start);
      }
      int tx = int(random() % w), ty = int(random() % h);
      if (style == 4 && random() % 2) {
        tx = cx;
        ty = cy;
      }
      const std::vector<uint16_t> distancesBefore = loose.Distance->Cells;
      const bool reached = exact.Spread(Packed(tx, ty), true);
      ASSERT_EQ(found.FindPath(Packed(tx, ty), true), reached) << where;
      ASSERT_EQ(loose.Distance->Cells, distancesBefore) << where;
      if (!reached) continue;
      ++reachedWaves;
      full.Spread(Packed(w, h), true);  // a target outside: every cell gets its distance
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint16_t a = PF_GetCell(ordered.Distance, x, y),
                         b = loose.Fronts->Dist[size_t(loose.Fronts->Index(x, y))];
          ASSERT_GE(b, PF_GetCell(whole.Distance, x, y)) << where << " cell " << x << ", " << y;
          orderedCells += a != PF_UNREACHED;
          guidedCells += b != PF_UNREACHED;
        }
      exact.BuildPath(Packed(tx, ty), true);
      ASSERT_EQ(PathCells(found), PathCells(exact)) << where;
      ASSERT_EQ(found.WayPoints, exact.WayPoints) << where;
      ASSERT_EQ(found.LastWayPoint, exact.LastWayPoint) << where;
      ASSERT_EQ(found.PathCost, exact.PathCost) << where;
      ASSERT_EQ(found.PathLength, exact.PathLength) << where;
    }
    exact.Done();
    found.Done();
    full.Done();
    PF_FreeGrid(cost);
  }
  EXPECT_GT(reachedWaves, 600);
  EXPECT_LT(guidedCells, orderedCells * 3 / 4);
}

}  // namespace

#pragma once
// Hints the map screen shows after a campaign step: buildings the hero lost and garrisons of his
// that were attacked. Memory only; emptied at scenario start and by the map screen.
#include <cstddef>
#include <cstdint>
#include <vector>

enum : uint8_t {
  NoticeBuildingTaken = 1,     // key 1 the army, key 2 the building
  NoticeBuildingTakenBy = 2,   // the same, pressed by the building in value
  NoticeGarrisonAttacked = 3,  // key 1 the building, key 2 the army
};

struct TNotice {
  uint8_t Kind = 0;
  int32_t Key1 = 0;
  int32_t Key2 = 0;
  int32_t Value = 0;

  bool operator==(const TNotice&) const = default;
};

// A list this long is never reached between two showings; further notices are dropped.
constexpr size_t Notices_MaxCount = 10000;

// Appends the notice unless an equal one with a positive value is listed; value 0 always appends.
void Notice_Add(std::vector<TNotice>& notices, uint8_t kind, int32_t key1, int32_t key2, int32_t value);

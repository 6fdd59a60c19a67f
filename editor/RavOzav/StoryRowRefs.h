#pragma once
// Which fields of a story row name something that renumbering must follow: map items, events and
// event variables. The crop, deleting items and the event editor walk the rows through these.
#include <array>
#include <cstdint>

#include "gamedata/Global/MapTables.h"

enum class TStoryRefKind : uint8_t {
  Building,
  Point,
  Army,
  Event,        // an event number
  SignedEvent,  // an event number, negated for "has not run"
  Variable,     // a 0-based position in the variable list
};

namespace story_refs {

// A target's type byte: 1 building, 2 event point, 3 army; other types name nothing.
template <class F>
void VisitTarget(int32_t type, int32_t& value, F&& visit) {
  if (type == 1) visit(TStoryRefKind::Building, value);
  if (type == 2) visit(TStoryRefKind::Point, value);
  if (type == 3) visit(TStoryRefKind::Army, value);
}

// Both sides of a relation: Param1 0..3, bit 1 the first side an army, bit 0 the second.
template <class F>
void VisitSides(const TStoryRow& row, F&& visit, int32_t& first, int32_t& second) {
  const int8_t sides = static_cast<int8_t>(row.Params[0]);
  if (sides < 0 || sides > 3) return;
  if (sides / 2 == 1) visit(TStoryRefKind::Army, first);
  if (sides % 2 == 1) visit(TStoryRefKind::Army, second);
}

}  // namespace story_refs

// Every field of a requirement row that names a map item, an event or a variable.
template <class F>
void VisitRequire(TStoryRequire& row, F&& visit) {
  using namespace story_refs;
  int32_t* v = row.Values;
  const int8_t param1 = static_cast<int8_t>(row.Params[0]);
  const int8_t op = static_cast<int8_t>(row.SubKind);
  switch (row.Kind) {
    case 0:
      visit(TStoryRefKind::SignedEvent, v[0]);
      break;
    case 1:
      visit(TStoryRefKind::Variable, v[0]);
      break;
    case 3:
    case 4:
      visit(TStoryRefKind::Army, v[0]);
      break;
    case 5:
      visit(TStoryRefKind::Building, v[0]);
      break;
    case 8:  // army A, operand B by Param1, army C for operators 4 and 5
      visit(TStoryRefKind::Army, v[0]);
      VisitTarget(param1 + 1, v[1], visit);
      if (op == 4 || op == 5) visit(TStoryRefKind::Army, v[2]);
      break;
    case 9:
      if (v[0] == 10) visit(TStoryRefKind::Army, v[2]);
      if (v[0] == 11) visit(TStoryRefKind::Building, v[2]);
      break;
    case 10:
      VisitSides(row, visit, v[0], v[1]);
      break;
    case 11:
      visit(TStoryRefKind::Event, v[0]);
      break;
    default:
      break;
  }
}

template <class F>
void VisitResult(TStoryResult& row, F&& visit) {
  using namespace story_refs;
  int32_t* v = row.Values;
  const int8_t param1 = static_cast<int8_t>(row.Params[0]);
  switch (row.Kind) {
    case 0:
    case 1:
    case 2:
      visit(TStoryRefKind::Army, v[1]);
      break;
    case 3:  // a negative number is a building's garrison
      if (v[1] >= 0) {
        visit(TStoryRefKind::Army, v[1]);
      } else if (v[1] != INT32_MIN) {  // which has no building to name
        int32_t building = -v[1];
        visit(TStoryRefKind::Building, building);
        v[1] = -building;
      }
      break;
    case 4:
      visit(TStoryRefKind::Army, v[0]);
      if (param1 == 2 || param1 == 5) VisitTarget(row.Params[2], v[1], visit);
      break;
    case 5:
      visit(TStoryRefKind::Building, v[0]);
      if (param1 == 7) visit(TStoryRefKind::Army, v[1]);
      break;
    case 6:
      visit(TStoryRefKind::Variable, v[0]);
      break;
    case 8:  // journal: an event, a target or a variable by action
      if (param1 == 0 || param1 == 1 || param1 == 3) visit(TStoryRefKind::Event, v[0]);
      if (param1 == 2) VisitTarget(row.Params[1], v[0], visit);
      if (param1 == 4) visit(TStoryRefKind::Variable, v[0]);
      break;
    case 9:
      VisitSides(row, visit, v[0], v[1]);
      break;
    case 10:
    case 12:
      visit(TStoryRefKind::Event, v[0]);
      break;
    case 11:
      visit(TStoryRefKind::Point, v[0]);
      break;
    case 13:
      if (param1 == 1 || param1 == 2) VisitTarget(row.Params[1], v[0], visit);
      break;
    default:
      break;
  }
}

// The row kinds whose fields can name each kind of map item, as bits 1 << TStoryRefKind: a pass
// after one kind's items changed skips every other row without looking into it. Mirrors the
// visitors above; a change there changes this table too.
constexpr uint8_t StoryRefBit(TStoryRefKind kind) { return static_cast<uint8_t>(1u << unsigned(kind)); }
struct TStoryRowItemKinds {
  std::array<uint8_t, 256> Requires{}, Results{};
};
constexpr TStoryRowItemKinds MakeStoryRowItemKinds() {
  TStoryRowItemKinds t;
  constexpr uint8_t building = StoryRefBit(TStoryRefKind::Building),
                    point = StoryRefBit(TStoryRefKind::Point), army = StoryRefBit(TStoryRefKind::Army);
  t.Requires[3] = t.Requires[4] = army;
  t.Requires[5] = building;
  t.Requires[8] = army | building | point;
  t.Requires[9] = army | building;
  t.Requires[10] = army;
  t.Results[0] = t.Results[1] = t.Results[2] = army;
  t.Results[3] = army | building;
  t.Results[4] = t.Results[13] = army | building | point;
  t.Results[5] = army | building;
  t.Results[8] = army | building | point;
  t.Results[9] = army;
  t.Results[11] = point;
  return t;
}
inline constexpr TStoryRowItemKinds StoryRowItemKinds = MakeStoryRowItemKinds();

// Every reference in the rows of one event.
template <class F>
void VisitEventRows(TStoryEventRows& rows, F&& visit) {
  for (TStoryRequire& require : rows.Requires) VisitRequire(require, visit);
  for (TStoryChoice& choice : rows.Choices)
    for (TStoryResult& result : choice.Results) VisitResult(result, visit);
}

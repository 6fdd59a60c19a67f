/*
 * Edits the event tree while the scenario keeps it as a flat table, parents before children.
 * EventTree_Levels derives usable depths from the stored levels, and ChangeNodes moves, shifts,
 * inserts or erases a block of lightweight nodes. ChangeTree then turns the new node order into
 * number maps, reorders the four event tables by them and rewrites the references in rows and
 * header. A subtree is always a contiguous run of nodes, which is why the moves are plain
 * rotations.
 */
#include "editor/Edit_Events/EventTree.h"

#include <algorithm>
#include <string>

#include "editor/RavOzav/StoryRowRefs.h"

namespace {

// Events the tables really hold: a count past them names nothing.
int32_t EventCount(const TMapScenario& map) {
  // Slot 0 is no event, so the highest usable number is one less than the shorter table's size.
  const size_t slots = std::min(map.StoryEvents.size(), map.StoryEventRows.size());
  if (slots == 0) return 0;
  return std::clamp<int32_t>(map.StoryEventCount, 0, int32_t(std::min<size_t>(slots - 1, INT32_MAX)));
}

// The record's Parent field holds a level, not the number of the parent event.
int32_t StoredLevel(const TStoryEventStart& event) {
  return std::min<int32_t>(event.Parent, EventTree_MaxLevel);
}

// One event in tree order. Data keeps the old number while nodes move about, which is how
// ChangeTree later learns where each event went.
struct TNode {
  int32_t Data;  // the event number before the operation, 0 for a new one
  int32_t Depth;
};
using TNodes = std::vector<TNode>;

// One past the last descendant of node i. With depths 0, 1, 2, 1, 0, node 0 ends at 4 and node 1
// at 3.
size_t SubtreeEnd(const TNodes& nodes, size_t i) {
  size_t j = i + 1;
  while (j < nodes.size() && nodes[j].Depth > nodes[i].Depth) ++j;
  return j;
}
constexpr size_t kNone = SIZE_MAX;
// Walks back over deeper nodes, which belong to earlier siblings. Meeting a shallower node first
// means that i is its parent's first child.
size_t PrevSibling(const TNodes& nodes, size_t i) {
  for (size_t j = i; j-- > 0;) {
    if (nodes[j].Depth == nodes[i].Depth) return j;
    if (nodes[j].Depth < nodes[i].Depth) return kNone;
  }
  return kNone;
}
// The node right after the subtree is either a sibling or shallower, so one comparison settles it.
size_t NextSibling(const TNodes& nodes, size_t i) {
  const size_t end = SubtreeEnd(nodes, i);
  return end < nodes.size() && nodes[end].Depth == nodes[i].Depth ? end : kNone;
}
// The nearest earlier node with a smaller depth. This is the direct parent because
// EventTree_Levels never lets the depth rise by more than one from one event to the next.
size_t Parent(const TNodes& nodes, size_t i) {
  for (size_t j = i; j-- > 0;)
    if (nodes[j].Depth < nodes[i].Depth) return j;
  return kNone;
}
int32_t DeepestIn(const TNodes& nodes, size_t i) {
  int32_t deepest = nodes[i].Depth;
  const size_t end = SubtreeEnd(nodes, i);
  for (size_t j = i + 1; j < end; ++j) deepest = std::max(deepest, nodes[j].Depth);
  return deepest;
}

void Shift(TNodes& nodes, size_t from, size_t to, int32_t by) {
  for (size_t j = from; j < to; ++j) nodes[j].Depth += by;
}

// Levels of events 1..n (entry 0 unused) as the nodes top to bottom.
TNodes NodesOf(const std::vector<int32_t>& levels) {
  // Needs the unused entry 0 to be present; an empty vector would make the size wrap around.
  TNodes nodes(levels.size() - 1);
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i] = {int32_t(i + 1), levels[i + 1]};
  return nodes;
}

// Changes the nodes as the button says; returns where the selected (or new) node is, kNone for none.
size_t ChangeNodes(TNodes& nodes, TTreeOp op, size_t s) {
  // Add comes first because it alone may run without a selection; the code below indexes nodes
  // with s.
  if (op == TTreeOp::Add) {
    size_t at = nodes.size();
    int32_t depth = 0;
    if (s != kNone && nodes[s].Depth == 0) {
      // A new event after a top-level one must go behind its whole subtree, or it would cut the
      // children off from their parent.
      at = SubtreeEnd(nodes, s);
    } else if (s != kNone) {
      // Before the following node when it is a child or a sibling, else the selected one's last sibling.
      at = s + 1;
      // With the selection at depth 1, a next node at depth 2 makes the new event a first child,
      // one at depth 1 a sibling just after the selection, and one at depth 0 or none a last
      // sibling.
      depth = at < nodes.size() && nodes[at].Depth >= nodes[s].Depth ? nodes[at].Depth : nodes[s].Depth;
    }
    nodes.insert(nodes.begin() + std::ptrdiff_t(at), TNode{0, depth});
    return at;
  }
  const size_t end = SubtreeEnd(nodes, s);
  const auto it = [&](size_t i) { return nodes.begin() + std::ptrdiff_t(i); };
  switch (op) {
    case TTreeOp::Up:
      if (const size_t p = PrevSibling(nodes, s); p != kNone) {
        // The previous sibling's subtree ends exactly at s, so the two neighbouring blocks simply
        // swap and the selected one starts at p.
        std::rotate(it(p), it(s), it(end));
        return p;
      }
      return s;
    case TTreeOp::Down:
      if (const size_t next = NextSibling(nodes, s); next != kNone) {
        const size_t after = SubtreeEnd(nodes, next);
        std::rotate(it(s), it(end), it(after));
        // The selected block moves down by the length of the block that passed it.
        return s + (after - end);
      }
      return s;
    case TTreeOp::OutOfParent: {
      const size_t p = Parent(nodes, s);
      if (p == kNone) return s;
      // Must be found before the shift: afterwards s has its parent's depth and would itself be
      // taken for the parent's next sibling.
      const size_t beyond = NextSibling(nodes, p);
      Shift(nodes, s, end, -1);
      if (beyond != kNone) {
        // The block passes its own later siblings, which therefore stay under the old parent, and
        // lands just before the parent's next sibling.
        std::rotate(it(s), it(end), it(beyond));
        return beyond - (end - s);
      }
      // When the parent is the last of its siblings, the block goes in front of it instead, and
      // the parent keeps its other children together.
      std::rotate(it(p), it(s), it(end));
      return p;
    }
    // The order need not change: the previous sibling's subtree lies directly before s, so one
    // more level makes s its last child.
    case TTreeOp::IntoPrevious:
      // A subtree that would pass the deepest level stays: its stored levels could not hold it.
      if (PrevSibling(nodes, s) != kNone && DeepestIn(nodes, s) < EventTree_MaxLevel) Shift(nodes, s, end, 1);
      return s;
    case TTreeOp::Delete:
      nodes.erase(it(s), it(end));
      if (nodes.empty()) return kNone;
      // The node that slid into the gap becomes selected, or the new last one when the tail was
      // deleted.
      return std::min(s, nodes.size() - 1);
    case TTreeOp::Add:
      break;
  }
  return s;
}

template <class T>
void CopyEntry(std::vector<T>& table, size_t from, size_t to) {
  // A table too short for the source has nothing to copy, so it grows only when the source entry
  // exists; otherwise an existing target is reset to an empty entry.
  if (to >= table.size()) {
    if (from >= table.size()) return;
    table.resize(to + 1);
  }
  table[to] = from < table.size() ? table[from] : T{};
}

// Slot j of the result holds the former slot order[j] (0: from fresh); slot 0 is kept. With the
// count unchanged only the slots that move are touched.
template <class T, class F>
void Reorder(std::vector<T>& table, const std::vector<int32_t>& order, F fresh) {
  // Trims the unmoved slots at both ends. Swapping events 3 and 4 of 100 leaves first = 3 and last
  // = 5, so two entries move.
  if (order.size() == table.size()) {
    size_t first = 1, last = order.size();
    while (first < last && order[first] == int32_t(first)) ++first;
    while (last > first && order[last - 1] == int32_t(last - 1)) --last;
    // The entries are set aside first because writing in place would overwrite slots that later
    // positions still have to read.
    std::vector<T> moved;
    moved.reserve(last - first);
    for (size_t j = first; j < last; ++j)
      moved.push_back(order[j] == 0 ? fresh() : std::move(table[size_t(order[j])]));
    std::move(moved.begin(), moved.end(), table.begin() + std::ptrdiff_t(first));
    return;
  }
  std::vector<T> out(order.size());
  if (!table.empty()) out[0] = std::move(table[0]);
  for (size_t j = 1; j < order.size(); ++j) {
    const size_t from = size_t(order[j]);
    if (from == 0)
      out[j] = fresh();
    else if (from < table.size())
      out[j] = std::move(table[from]);
  }
  table = std::move(out);
}

// Header references are event * 10 + choice. If event 7 becomes 5, then 73 becomes 53; values of 0
// or less and unknown events stay as they are.
void FollowHeader(int32_t& reference, const std::vector<int32_t>& oldToNew) {
  if (reference <= 0) return;
  const int32_t e = reference / 10;
  if (e < 1 || size_t(e) >= oldToNew.size()) return;
  // A deleted event takes its choice digit with it.
  reference = oldToNew[size_t(e)] != 0 ? oldToNew[size_t(e)] * 10 + reference % 10 : 0;
}

}  // namespace

// Keeps the current chain of ancestors and looks in it, deepest first, for an event stored one
// level higher. Depth is the position in that chain, not the stored level: stored levels 0, 2, 3
// give depths 0, 0, 1, since the second finds no parent and the third hangs under it.
std::vector<int32_t> EventTree_Levels(const TMapScenario& map) {
  const int32_t n = EventCount(map);
  std::vector<int32_t> depth(size_t(n) + 1, 0);
  std::vector<int32_t> line;  // the events from the top level down to the previous one
  for (int32_t e = 1; e <= n; ++e) {
    const int32_t stored = StoredLevel(map.StoryEvents[size_t(e)]);
    // line.size() stands for no parent found; level 0 skips the search and keeps it.
    size_t parent = line.size();
    for (size_t c = line.size(); stored > 0 && c-- > 0;)
      if (StoredLevel(map.StoryEvents[size_t(line[c])]) == stored - 1) {
        parent = c;
        break;
      }
    if (parent == line.size()) {
      line.clear();
    } else {
      // Cutting the chain behind the parent drops finished branches, so later events cannot attach
      // to them.
      line.resize(parent + 1);
      depth[size_t(e)] = int32_t(parent) + 1;
    }
    line.push_back(e);
  }
  return depth;
}

// Uses the same tests as ChangeNodes, so a button is offered only when its operation would move,
// shift or delete something.
TTreeButtons EventTree_Buttons(const std::vector<int32_t>& levels, int32_t selected) {
  TTreeButtons b;
  if (selected < 1 || size_t(selected) >= levels.size()) return b;
  const TNodes nodes = NodesOf(levels);
  const size_t s = size_t(selected) - 1;
  b.Delete = true;
  b.Up = PrevSibling(nodes, s) != kNone;
  b.IntoPrevious = b.Up && DeepestIn(nodes, s) < EventTree_MaxLevel;
  b.OutOfParent = Parent(nodes, s) != kNone;
  b.Down = NextSibling(nodes, s) != kNone;
  return b;
}

std::u16string Event_NewTitle(std::u16string_view newEventTitle, int32_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::u16string title(newEventTitle);
  title += u" #";
  title.append(digits.begin(), digits.end());
  return title;
}

// The record is copied whole, UID included; no new unique number is drawn here.
void Event_CopySlot(TMapScenario& map, int32_t from, int32_t to) {
  const size_t slots = std::min(map.StoryEvents.size(), map.StoryEventRows.size());
  if (from < 0 || to < 0 || size_t(from) >= slots || size_t(to) >= slots || from == to) return;
  map.StoryEvents[size_t(to)] = map.StoryEvents[size_t(from)];
  map.StoryEventRows[size_t(to)] = map.StoryEventRows[size_t(from)];
  CopyEntry(map.StoryEventTexts, size_t(from), size_t(to));
  CopyEntry(map.StoryEventCalk, size_t(from), size_t(to));
}

TTreeChange ChangeTree(TMapScenario& map, TTreeOp op, int32_t selected, std::u16string_view newEventTitle,
                       bool& eventsChanged) {
  const int32_t n = EventCount(map);
  const size_t s = selected >= 1 && selected <= n ? size_t(selected) - 1 : kNone;
  if (s == kNone && op != TTreeOp::Add) return {};

  // The plan is made entirely on the nodes; the tables stay untouched until both number maps are
  // complete.
  TNodes nodes = NodesOf(EventTree_Levels(map));
  const size_t at = ChangeNodes(nodes, op, s);

  const size_t k = nodes.size();
  // 0 marks a new event in newToOld and a deleted one in oldToNew. Deleting event 2 of 3 gives
  // newToOld 0, 1, 3 and oldToNew 0, 1, 0, 2.
  std::vector<int32_t> newToOld(k + 1, 0), oldToNew(size_t(n) + 1, 0);
  bool changed = k != size_t(n);
  for (size_t j = 1; j <= k; ++j) {
    const int32_t old = nodes[j - 1].Data;
    newToOld[j] = old;
    if (old != 0) oldToNew[size_t(old)] = int32_t(j);
    // A stored level that differs from the tree depth counts as a change too, since it is
    // rewritten below even if no event moves.
    changed |= old != int32_t(j) || (old != 0 && map.StoryEvents[size_t(old)].Parent != nodes[j - 1].Depth);
  }

  // Short text tables are read as empty texts; they move with their events from here on.
  map.StoryEventTexts.resize(std::max(map.StoryEventTexts.size(), size_t(n) + 1));
  map.StoryEventCalk.resize(std::max(map.StoryEventCalk.size(), size_t(n) + 1));
  Reorder(map.StoryEvents, newToOld, [&] {
    TStoryEventStart event{};
    event.UID = Map_NextUID(map.ScenarioHeader, 0);
    event.ChoiceCount = 1;
    return event;
  });
  Reorder(map.StoryEventRows, newToOld, [] {
    TStoryEventRows rows;
    // One empty choice, to agree with the ChoiceCount of 1 in the new record.
    rows.Choices.resize(1);
    return rows;
  });
  Reorder(map.StoryEventTexts, newToOld, [&] {
    TStoryEventText texts;
    // The title takes the new total, not the slot: an event inserted at slot 3 among ten is
    // numbered 011.
    texts.Title = Event_NewTitle(newEventTitle, n + 1);
    return texts;
  });
  Reorder(map.StoryEventCalk, newToOld, [] { return TStoryEventCalkData(); });
  map.StoryEventCount = int32_t(k);

  // Tests against the old count because the rows still hold old numbers. Each row must be visited
  // once only, as a second pass would map numbers that are already new. Signed references keep
  // their sign, and values out of range are left alone.
  const auto follow = [&](TStoryRefKind kind, int32_t& v) {
    const bool inRange = v >= 1 && v <= n;
    if ((kind == TStoryRefKind::Event || kind == TStoryRefKind::SignedEvent) && inRange)
      v = oldToNew[size_t(v)];
    else if (kind == TStoryRefKind::SignedEvent && v <= -1 && v >= -n)
      v = -oldToNew[size_t(-v)];
  };
  for (size_t j = 1; j <= k; ++j) {
    map.StoryEvents[j].Parent = uint8_t(std::min(nodes[j - 1].Depth, EventTree_MaxLevel));
    VisitEventRows(map.StoryEventRows[j], follow);
  }
  TMapStory& header = map.ScenarioHeader;
  FollowHeader(header.VictoryEvent, oldToNew);
  FollowHeader(header.DefeatEvent, oldToNew);
  for (int32_t& next : header.NextMapEvents) FollowHeader(next, oldToNew);

  eventsChanged |= changed;
  TTreeChange result;
  result.Changed = changed;
  // A single remaining event is selected whatever the operation returned; 0 is left for an emptied
  // tree.
  result.Selected = k == 1 ? 1 : at == kNone ? 0 : int32_t(at) + 1;
  return result;
}

std::vector<int32_t> Event_Recolour(TMapScenario& map, int32_t e, int32_t colour, bool& eventsChanged) {
  const std::vector<int32_t> depth = EventTree_Levels(map);
  const int32_t n = int32_t(depth.size()) - 1;
  std::vector<int32_t> recoloured;
  if (e < 1 || e > n) return recoloured;
  // The event is reported even if it had the colour already, but only a real difference raises
  // eventsChanged.
  const auto give = [&](int32_t event) {
    TStoryEventStart& record = map.StoryEvents[size_t(event)];
    eventsChanged |= record.PictureBase != colour;
    record.PictureBase = colour;
    recoloured.push_back(event);
  };
  give(e);
  for (int32_t j = e + 1; j <= n && depth[size_t(j)] > depth[size_t(e)]; ++j) {
    // The next event is not deeper, so j has no children. With depths 0, 1, 2, 1 and e = 1, events
    // 1 and 4 are recoloured: event 2 has a child and event 3 is too deep.
    const bool leaf = j == n || depth[size_t(j) + 1] <= depth[size_t(j)];
    if (depth[size_t(j)] == depth[size_t(e)] + 1 && leaf) give(j);
  }
  return recoloured;
}

/*
 * Decides which events the tree marks. RefCounts gathers how many of each thing exist, and
 * Event_Faulty passes those counts to the requirement and result checks, which read a row's values
 * according to its Kind and stop at the first bad reference. On the search side, Event_ParseSearch
 * reads the typed text once in several ways, and the match, building and selection functions work
 * from that parsed form. Nothing here changes the scenario.
 */
#include "editor/Edit_Events/EventMarks.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Row parameters are stored as unsigned bytes but compared as signed numbers, so 255 reads as -1.
int32_t Signed(uint8_t byte) { return static_cast<int8_t>(byte); }

// A whole number, or 0 for text that is not one.
int32_t NumberOr0(std::u16string_view text) {
  // Ten characters at most, a minus sign included, keep the sum far inside int64_t; the int32_t
  // range is tested only at the end, so 2147483648 gives 0.
  if (text.empty() || text.size() > 10) return 0;
  int64_t value = 0;
  size_t i = text[0] == u'-' ? 1 : 0;
  if (i == text.size()) return 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return 0;
    value = value * 10 + (text[i] - u'0');
  }
  if (text[0] == u'-') value = -value;
  return value < INT32_MIN || value > INT32_MAX ? 0 : int32_t(value);
}

// Slot 0 holds no event, so event 0 and numbers past the table report no choices.
size_t ChoicesOf(const TMapScenario& map, int64_t e) {
  return e > 0 && size_t(e) < map.StoryEventRows.size() ? map.StoryEventRows[size_t(e)].Choices.size() : 0;
}

// A target by its type byte: 1 building, 2 point, 3 army.
bool TargetFaulty(int32_t type, int32_t value, const TRefCounts& c) {
  // Only 0 and numbers above the count are faulty; negative values pass these three tests.
  if (type == 1) return value > c.Buildings || value == 0;
  if (type == 2) return value > c.Points || value == 0;
  if (type == 3) return value > c.Armies || value == 0;
  return false;
}

}  // namespace

TRefCounts RefCounts(const TMapScenario& map, int32_t variables, int32_t items, int32_t units) {
  TRefCounts c;
  c.Events = map.StoryEventCount;
  c.Variables = variables;
  c.Armies = map.MapArmyCount;
  c.Buildings = map.MapBuildingCount;
  c.Points = map.MapPointCount;
  c.Items = items;
  c.Units = units;
  c.Characters = map.NamedCharacterCount;
  c.Groups = map.ScenarioHeader.GroupCount;
  return c;
}

// Checks only the values that the row's Kind uses. Where 0 is tested it means that nothing was
// chosen; kinds without a case count as sound.
bool Require_Faulty(const TStoryRequire& row, const TRefCounts& c, const TMapScenario& map) {
  const int32_t p1 = Signed(row.Params[0]), p2 = Signed(row.Params[1]);
  const int32_t v1 = row.Values[0], v2 = row.Values[1], v3 = row.Values[2];
  switch (row.Kind) {
    case 0: {
      // The event may be stored negated, so its size is what counts. Widening first keeps the
      // absolute value defined even for the lowest int32_t.
      const int64_t e = std::llabs(int64_t(v1));
      if (e > c.Events || e == 0 || p1 < 0 || p1 > 2) return true;
      const size_t choices = ChoicesOf(map, e);
      // Choices count from 1 and p2 of 0 or less names none. With p2 = 3, an event with two
      // choices is faulty; one with no choice entries at all is not.
      return p2 >= 1 && choices >= 1 && choices < size_t(p2);
    }
    case 1:
      return v1 < 0 || v1 > c.Variables;
    case 3:
    case 4:
      return v1 > c.Armies || v1 == 0;
    case 5:
      return v1 > c.Buildings || v1 == 0;
    case 6:
      return v1 > c.Items;
    case 7:
      // Positive numbers are unit types and negative ones named characters: with 40 units and 6
      // characters, 1 to 40 and -6 to -1 are accepted.
      return v1 > c.Units || v1 < -c.Characters || v1 == 0;
    case 8:
      if (v1 > c.Armies) return true;
      if (p1 == 0) return v2 > c.Buildings || v2 == 0;
      if (p1 == 1) return v2 > c.Points || v2 == 0;
      if (p1 == 2) return v2 > c.Armies;
      return false;
    case 9:
      // The third value is a reference only for properties 10 (army) and 11 (building), so it is
      // ignored for the others.
      return v1 > 12 || (v1 == 10 && v3 > c.Armies) || (v1 == 11 && v3 > c.Buildings);
    case 10: {
      // p1 packs both sides: p1 / 2 picks group or army for the first, p1 % 2 for the second. With
      // p1 = 2, v1 is an army and v2 a group.
      const bool first = p1 / 2 == 0 ? v1 > c.Groups : v1 > c.Armies || v1 == 0;
      const bool second = p1 % 2 == 0 ? v2 > c.Groups : v2 > c.Armies || v2 == 0;
      return first || second;
    }
    case 11:
      return v1 > c.Events || v1 < 1;
    default:
      return false;
  }
}

bool Result_Faulty(const TStoryResult& row, const TRefCounts& c) {
  const int32_t b1 = Signed(row.Params[0]), b2 = Signed(row.Params[1]), b3 = Signed(row.Params[2]);
  const int32_t x = row.Values[0], y = row.Values[1];
  switch (row.Kind) {
    case 0:
    case 1:
      return x == 0 || y > c.Armies;
    case 2:
      return x > c.Items || x == 0 || y > c.Armies;
    case 3:  // codes from 250 on are the any-unit entries
      return x == 0 || (x > c.Units && x < 250) || y > c.Armies;
    case 4:
      if (x > c.Armies || x == 0) return true;
      // Only b1 values 2 and 5 make y a target; for the others it is not looked at.
      if (b1 != 2 && b1 != 5) return false;
      // Army 0 is accepted here, whereas TargetFaulty would reject it.
      return b3 == 3 ? y > c.Armies : TargetFaulty(b3, y, c);
    case 5:
      return x > c.Buildings || x == 0;
    case 6:
      return x < 0 || x > c.Variables;
    case 8:
      if (b1 == 2) return TargetFaulty(b2, x, c);
      if (b1 == 4) return x > c.Variables;
      return false;
    case 9: {
      const bool first = b1 / 2 == 0 ? x > c.Groups : x > c.Armies;
      const bool second = b1 % 2 == 1 ? y > c.Armies : y > c.Groups;
      return first || second;
    }
    case 10:
    case 12:
      return x > c.Events || x == 0;
    case 11:
      return x > c.Points || x == 0;
    case 13:
      return (b1 == 1 || b1 == 2) && TargetFaulty(b2, x, c);
    default:
      return false;
  }
}

// An event number outside the table is not marked, so callers may pass 0 for no event.
bool Event_Faulty(const TMapScenario& map, int32_t e, const TRefCounts& counts) {
  if (e < 1 || size_t(e) >= map.StoryEventRows.size()) return false;
  const TStoryEventRows& rows = map.StoryEventRows[size_t(e)];
  for (const TStoryRequire& row : rows.Requires)
    if (Require_Faulty(row, counts, map)) return true;
  for (const TStoryChoice& choice : rows.Choices)
    for (const TStoryResult& row : choice.Results)
      if (Result_Faulty(row, counts)) return true;
  return false;
}

// The readings are independent: "12" is both event number 12 and a title part, while "#1001" fills
// UID and leaves Number 0 because "#" is no digit.
TEventSearch Event_ParseSearch(std::u16string_view text) {
  TEventSearch search;
  search.Text = text;
  search.Number = NumberOr0(text);
  // The whole number counts: unique numbers run past 999.
  if (!text.empty() && text[0] == u'#') search.UID = NumberOr0(text.substr(1));
  if (text.size() >= 2 && text[0] == u'$' && text[1] == u'B') search.Building = NumberOr0(text.substr(2));
  return search;
}

bool Event_Matches(const TMapScenario& map, int32_t e, const TEventSearch& search) {
  // An empty search must stop here, since find would locate an empty text in any title.
  if (search.Text.empty() || e < 1 || size_t(e) >= map.StoryEvents.size()) return false;
  if (search.Number == e) return true;
  if (search.UID != 0 && map.StoryEvents[size_t(e)].UID == search.UID) return true;
  return size_t(e) < map.StoryEventTexts.size() &&
         map.StoryEventTexts[size_t(e)].Title.find(search.Text) != std::u16string::npos;
}

bool Event_GivesBuilding(const TMapScenario& map, int32_t e, const TEventSearch& search) {
  if (search.Building == 0 || e < 1 || size_t(e) >= map.StoryEventRows.size()) return false;
  for (const TStoryChoice& choice : map.StoryEventRows[size_t(e)].Choices)
    for (const TStoryResult& row : choice.Results)
      if (row.Kind == 5 && row.Values[0] == search.Building) return true;
  return false;
}

int32_t Event_FindSelect(const TMapScenario& map, const TEventSearch& search) {
  // With an empty event table n is at most -1, so neither the loop nor the number test below can
  // reach a slot.
  const int32_t n = std::min<int32_t>(map.StoryEventCount, int32_t(map.StoryEvents.size()) - 1);
  // Text starting with "#" never falls back to the event number. The loop runs to the end so that
  // the last of several equal unique numbers wins.
  if (!search.Text.empty() && search.Text[0] == u'#') {
    int32_t found = 0;
    if (search.UID > 0)
      for (int32_t e = 1; e <= n; ++e)
        if (map.StoryEvents[size_t(e)].UID == search.UID) found = e;
    return found;
  }
  return search.Number >= 1 && search.Number <= n ? search.Number : 0;
}

/*
 * Turns a stored story result into the controls of its row and back, and keeps those controls
 * consistent while the author works through menus and lists. Result_Show runs ShowKind, which
 * fills the view through TLayout; one value outside its list makes the whole view Failed. The
 * click and change functions edit that view in place, and Result_Store writes it to the row with
 * the inverse encodings, so a change to how a kind shows needs the same change in storing. Buttons
 * and combos count from 1 in TLayout and the click functions, but from 0 in the view's arrays.
 */
#include "editor/Edit_Events/ResultRows.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "editor/Edit_Events/RowChecks.h"

namespace {

using namespace row_checks;

using C = TResultControl;

// A list number outside the range counts as an empty list, so callers that test for more than one
// entry disable the combo instead of reading past the end.
size_t ListSize(const std::vector<std::vector<int32_t>>& lists, int32_t list) {
  return list >= 0 && size_t(list) < lists.size() ? lists[size_t(list)].size() : 0;
}

// The longest span the spin edit steps: its Tag holds days x 100 + hours.
constexpr int64_t MaxSpanDays = INT_MAX / 100 - 1;

// The line of a kind, left to right: the controls a row may show, whichever of them it shows.
std::vector<C> OrderFor(const TResultRowView& view) {
  // The action sits on button 2 for kind 4 and on button 1 elsewhere; only kinds 4 and 13 let it
  // change their order.
  const int32_t action = view.Kind == 4 ? view.SB[1].Tag : view.SB[0].Tag;
  switch (view.Kind) {
    case 0:
    case 1:
      return {C::SB1, C::Number, C::SB2, C::CB2};
    case 2:
      return {C::SB1, C::SB3, C::Pick, C::SB2, C::CB2};
    case 3:
      return {C::SB1, C::SB3, C::Pick, C::SB2, C::CB2, C::CB1};
    case 4:
      // For these actions combo 3 decides what button 3 means, so it comes first. For the others
      // button 3 picks the group whose list combo 3 shows, so the button leads.
      if (action == 3 || action == 6 || action == 7)
        return {C::SB1, C::CB1, C::SB2, C::CB2, C::CB3, C::SB3, C::Number};
      return {C::SB1, C::CB1, C::SB2, C::CB2, C::SB3, C::CB3, C::Number};
    case 5:
      return {C::SB1, C::CB1, C::SB2, C::SB3, C::CB2};
    case 6:
      return {C::CB1, C::SB1, C::SB2};
    case 7:
      return {C::SB1};
    case 8:
      return {C::SB1, C::CB1, C::SB2, C::CB2};
    case 9:
      return {C::CB3, C::SB1, C::CB1, C::CB4, C::SB2, C::CB2, C::SB3, C::Number};
    case 10:
      return {C::CB1, C::Number};
    case 11:
      return {C::CB1, C::SB1};
    case 12:
      return {C::SB1, C::CB1};
    case 13:
      if (action == 8 || action == 9) return {C::SB1, C::CB1, C::CB2, C::SB2, C::Number};
      return {C::SB1, C::CB1, C::SB2, C::CB2, C::Number};
    default:
      return {};
  }
}

// Writes controls into a view it only references, so it must not outlive the view or the lists.
// Values are checked with Need before they are shown, and a failed check abandons the whole
// layout.
struct TLayout {
  TResultRowView& view;
  const TEventLists& lists;

  void Button(int sb, int32_t tag) { view.SB[size_t(sb) - 1] = {true, tag}; }
  // Hiding clears just Visible; the Tag keeps its old value, so code that reads a button must go
  // by kind and action, not by what the Tag holds.
  void HideButton(int sb) { view.SB[size_t(sb) - 1].Visible = false; }
  TRowCombo& Combo(int cb, TRowList list, int32_t itemIndex, int32_t group = 0) {
    TRowCombo& combo = view.CB[size_t(cb) - 1];
    // The whole combo is replaced, which also resets Tag to 0 and QuestEvents to false. Callers
    // that need another Tag, Enabled or QuestEvents set it on the returned reference afterwards.
    combo = {true, true, list, group, itemIndex, 0};
    return combo;
  }
  void HideCombo(int cb) { view.CB[size_t(cb) - 1].Visible = false; }
  void HideNumber() { view.Number.Visible = false; }
  // Within its list: a list the texts give too short shows the row failed.
  TRowCombo& Listed(int cb, TRowList list, int32_t itemIndex, int32_t size) {
    Need(In(itemIndex, 0, int64_t(size) - 1));
    return Combo(cb, list, itemIndex);
  }
  TRowSpin& Number(int32_t width, int32_t min, int32_t max, int32_t increment, bool allowNegative,
                   int32_t value) {
    view.Number = {true, true, allowNegative, value, min, max, increment, 0, width};
    return view.Number;
  }
  // Days and hours of one sign, kept in the Tag.
  void Span(int32_t days, int32_t hours) {
    // Days and hours share one number, so their signs must agree: -2 days and 5 hours could not be
    // split again. Widening before std::abs keeps INT_MIN defined, and the day limit keeps days *
    // 100 + hours inside an int.
    Need(In(std::abs(int64_t(days)), 0, MaxSpanDays) && In(hours, -23, 23) && !(days > 0 && hours < 0) &&
         !(days < 0 && hours > 0));
    // 3 days 4 hours become Tag 304, and -3 days -4 hours become -304. Value stays 0 because a
    // span lives in the Tag alone.
    Number(107, -9999, 9999, 1, false, 0).Tag = days * 100 + hours;
  }
  void Army(int sb, int cb, int32_t army, TRowList list = TRowList::Army) {
    // An army number is split into its list, kept on the button, and its position there, kept in
    // the combo. Result_Store needs both to find the number again.
    const TListPlace place = ArmyPlaceOf(lists, army);
    Button(sb, place.Group);
    Combo(cb, list, place.Position, place.Group);
  }
  void Building(int sb, int cb, int32_t building, int32_t tagOffset = 0) {
    NeedBuilding(lists, building);
    const int32_t group = lists.BuildingGroupOf(building);
    // tagOffset shifts the button's Tag but not the combo's Group: building list 2 as a target
    // gets Tag 3 while its combo still fills from list 2.
    Button(sb, group + tagOffset);
    Combo(cb, TRowList::Building, lists.BuildingGroupIndex(building), group);
  }
  void Point(int cb, int32_t point) {
    // Point 0 passes without a place; any other number must lie inside PointPlace and have a place
    // that is not negative.
    Need(point == 0 ||
         (point > 0 && size_t(point) < lists.PointPlace.size() && lists.PointPlace[size_t(point)] >= 0));
    Combo(cb, TRowList::Points, lists.PointPosition(point));
  }
  // A target: type 1 building, 2 event point, 3 army; another type asks for one.
  void Target(int sb, int cb, int32_t type, int32_t number) {
    // One Tag tells the three target types apart: 0 for points, list + 1 for buildings, -(list +
    // 1) for armies. The offset of one keeps list 0 distinct from the points. TargetOf decodes it.
    switch (type) {
      case 1:
        Building(sb, cb, number, 1);
        break;
      case 2:
        Button(sb, 0);
        Point(cb, number);
        break;
      case 3: {
        Army(sb, cb, number);
        // Army has just put the plain list number on the button; here it is recoded, so list 2
        // becomes -3. The combo's Group keeps the plain 2.
        view.SB[size_t(sb) - 1].Tag = -(view.SB[size_t(sb) - 1].Tag + 1);
        break;
      }
      default:
        // Nothing is chosen yet. Result_Store skips a target whose button holds NoTarget, so the
        // row's old type and number stay as they were.
        Button(sb, NoTarget);
        Combo(cb, TRowList::None, -1);
        break;
    }
  }
  void Variable(int cb, int32_t variable, bool stored) {
    // A stored row may hold -1, which selects no entry. A new row ignores the number passed in and
    // takes the first variable, or -1 when there are none.
    if (stored)
      Need(In(variable, -1, int64_t(lists.Variables) - 1));
    else
      variable = lists.Variables > 0 ? 0 : -1;
    Combo(cb, TRowList::Variables, variable);
  }
  TRowCombo& EventRef(int cb, int32_t event, int32_t choice, TRowList list) {
    // The choice has to fit one decimal digit because the Tag carries both: event 12 with choice 3
    // gives 123, which Result_Store splits by / 10 and % 10. Event 0 is accepted as well as the
    // last event.
    Need(In(event, 0, lists.Events) && In(choice, 0, 9));
    TRowCombo& combo = Combo(cb, list, 0);
    combo.Tag = event * 10 + choice;
    return combo;
  }
  // A value button showing entry.
  void Entry(int sb, int32_t entry, int32_t low, int32_t high) {
    Need(In(entry, low, high));
    Button(sb, entry);
  }
  // Value2 of kinds 4 and 13 counted 1..9 and more, shown on a digit entry.
  void Digit(int sb, int32_t value) { Entry(sb, value + EntryDigit0, EntryDigit0, EntryDigit0 + 9); }
  // An army party needs a button for its list and a combo for the army; a group party has a single
  // list, so its button is hidden.
  void Party(int sb, int cb, bool army, int32_t value) {
    if (army) {
      Army(sb, cb, value, TRowList::ArmyHeroFirst);
    } else {
      HideButton(sb);
      Listed(cb, TRowList::Groups, value, lists.Groups);
    }
  }
};

// Also runs on an all-zero record for a new row, so each kind has to show something sensible for
// zeros. The stored flag matters to Variable alone.
void ShowKind(TResultRowView& view, const TStoryResult& r, bool stored, const TEventLists& lists) {
  TLayout show{view, lists};
  const TEventListSizes& sizes = lists.Sizes;
  // The parameters are bytes in the row but can mean negative numbers, such as the hours of a
  // negative span: Result_Store writes -5 as 251, and it must read as -5 here.
  const int32_t p1 = Signed(r.Params[0]), p2 = Signed(r.Params[1]), p3 = Signed(r.Params[2]);
  const int32_t p4 = Signed(r.SubKind);
  const int32_t v1 = r.Values[0], v2 = r.Values[1], v3 = r.Values[2];
  switch (view.Kind) {
    case 0:
    case 1:
      // INT_MIN is ruled out first because std::abs cannot represent its magnitude. The sign then
      // goes to button 1 and the magnitude to the number box: -250 shows minus and 250.
      Need(v1 != INT_MIN && std::abs(v1) <= 9999);
      show.Button(1, v1 < 0 ? EntryMinus : EntryPlus);
      show.Number(52, 0, 9999, 50, true, std::abs(v1));
      show.Army(2, 2, v2);
      break;
    case 2:
    case 3: {
      show.Entry(1, p2, 0, 1);
      Need(In(p3, 0, 9));
      // A stored 0 shows entry 10, the first entry Result_ButtonMenu offers for this button.
      show.Button(3, p3 > 0 ? p3 + EntryDigit0 : 10);
      if (view.Kind == 2) {
        Need(In(v1, 0, lists.Items));
        view.Pick = {true, false, v1};
        show.Army(2, 2, v2);
      } else {
        Need(In(v1, -255, 253));
        view.Pick = {true, true, v1};
        // The sign of Values[1] selects the type: -7 is building 7, while 0 and above are army
        // numbers. INT_MIN is replaced by -1 because negating it would overflow.
        if (v2 < 0)
          show.Building(2, 2, v2 == INT_MIN ? -1 : -v2, 1);
        else
          show.Target(2, 2, 3, v2);
        show.Listed(1, TRowList::Mercenaries, p4, sizes.Mercenary);
      }
      // With a single entry or none there is nothing to choose, so the combo is shown disabled.
      // The list to measure depends on which type the lines above picked.
      view.CB[1].Enabled =
          (view.CB[1].List == TRowList::Building ? ListSize(lists.BuildingListIndex, view.CB[1].Group)
                                                 : ListSize(lists.ArmyListIndex, view.CB[1].Group)) > 1;
      break;
    }
    case 4: {
      const int32_t armies = int32_t(lists.ArmyPlace.size()) - 1;
      // Positive numbers are armies, -1 and -2 are entries 1 and 2 of the current army's list, and
      // 0 shows as entry 0 of list 1.
      Need(In(v1, -2, armies));
      if (v1 > 0) {
        show.Army(1, 1, v1);
      } else if (v1 < 0) {
        show.Button(1, lists.CurrentArmyList());
        show.Combo(1, TRowList::Army, -v1, lists.CurrentArmyList());
      } else {
        show.Button(1, 1);
        show.Combo(1, TRowList::Army, 0, 1);
      }
      // Only negative actions are refused. An action without a branch below shows just the army
      // and the action button.
      Need(p1 >= 0);
      show.Button(2, p1);
      if (p1 == 0) show.Listed(3, TRowList::Activate, v2, sizes.Activate);
      if (p1 == 2) show.Listed(2, TRowList::TargetPriority, p4, sizes.TargetPriority);
      if (p1 == 2 || p1 == 5) show.Target(3, 3, p3, v2);
      if (p1 == 3) {
        show.Listed(3, TRowList::Patrol, p3, sizes.Patrol);
        // Mode 1 takes a digit from 0 to 9; the other modes take a signed number up to 200. A 0
        // shows the minus entry, which makes no difference when stored.
        if (p3 == 1) {
          show.Digit(3, v2);
        } else {
          Need(In(std::abs(int64_t(v2)), 0, 200));
          show.Button(3, v2 < 1 ? EntryMinus : EntryPlus);
          // The box is filled even when it is hidden, because Result_Store reads its Value for
          // every mode but 1; an unfilled box would turn the stored number into 0.
          show.Number(52, 0, 200, 5, true, std::abs(v2)).Visible = p3 == 0;
        }
      }
      if (p1 == 6 || p1 == 7) {
        show.Listed(3, TRowList::Hits, p3, sizes.Hits);
        show.Digit(3, v2);
      }
      break;
    }
    case 5:
      // No building set: the row shows list 1 at its first entry instead of failing.
      if (v1 < 1) {
        show.Button(1, 1);
        show.Combo(1, TRowList::Building, 0, 1);
      } else {
        show.Building(1, 1, v1);
      }
      Need(p1 >= 0);
      show.Button(2, p1);
      // Action 7 takes an army from Values[1]; the other actions take an off or on switch from
      // Params[1].
      if (p1 == 7)
        show.Army(3, 2, v2);
      else
        show.Entry(3, p2 + EntrySwitchOff, EntrySwitchOff, EntrySwitchOff + 1);
      break;
    case 6:
      show.Variable(1, v1, stored);
      show.Entry(1, p2, 0, 2);
      show.Digit(2, v2);
      break;
    case 7:
      show.Button(1, p1);
      break;
    case 8:
      Need(p1 >= 0);
      show.Button(1, p1);
      if (p1 == 0 || p1 == 1 || p1 == 3) show.EventRef(2, v1, p2, TRowList::Event).QuestEvents = true;
      // The type comes from Params[1] and the number from Values[0] here, as in kind 13, whereas
      // kind 4 keeps them in Params[2] and Values[1].
      if (p1 == 2) show.Target(2, 2, p2, v1);
      if (p1 == 4) show.Variable(1, v1, stored);
      break;
    case 9:
      Need(In(p1, 0, 3) && In(v3, 0, 100));
      // Params[0] packs two choices: half of it says whether the first party is an army, the
      // remainder says so for the second. With 2, the first party is an army and the second a
      // group.
      show.Listed(3, TRowList::Diplomacy, p1 / 2, sizes.Diplomacy);
      show.Party(1, 1, p1 / 2 == 1, v1);
      show.Listed(4, TRowList::DiplomacyTo, p1 % 2, sizes.DiplomacyTo);
      show.Party(2, 2, p1 % 2 == 1, v2);
      show.Entry(3, p4, EntryPlus, EntryMinus);
      show.Number(52, 0, 100, 1, true, v3);
      break;
    case 10:
      show.EventRef(1, v1, 0, TRowList::FollowEvent);
      show.Span(v2, p3);
      break;
    case 11:
      show.Point(1, v1);
      show.Entry(1, p2, 0, 3);
      break;
    case 12:
      show.Entry(1, p2 + EntryStartNow, EntryStartNow, EntryStartNow + 1);
      show.EventRef(1, v1, 0, TRowList::FollowEvent);
      break;
    case 13:
      Need(p1 >= 0);
      show.Button(1, p1);
      switch (p1) {
        case 0:
          show.Span(v1, p2);
          break;
        case 1:
        case 2:
          show.Target(2, 2, p2, v1);
          break;
        case 3:
          show.Entry(2, p2, 0, 1);
          break;
        case 4:
          show.Listed(1, TRowList::MapVisibility, v1, sizes.MapVisibility);
          break;
        case 5:
          // Shown for information: the combo is disabled, yet Result_Store still writes its entry
          // back.
          show.Listed(1, TRowList::Achievements, v1, sizes.Achievements).Enabled = false;
          break;
        case 8:
        case 9:
          show.Listed(2, TRowList::Hits, p3, sizes.Hits);
          show.Digit(2, v2);
          break;
        default:
          break;
      }
      break;
    default:
      throw TOutOfList{};  // kinds this editor does not know: the kind button alone
  }
}

int32_t SpanDays(int32_t tag) { return tag / 100; }  // truncation keeps the sign
// The remainder takes the sign of the Tag, so -205 gives -2 days and -5 hours.
int32_t SpanHours(int32_t tag) { return tag % 100; }

// A target from its button and combo: type and number.
std::pair<int32_t, int32_t> TargetOf(const TRowButton& button, const TRowCombo& combo,
                                     const TEventLists& lists) {
  // Inverse of TLayout::Target: Tag 3 is building list 2, and Tag -3 is army list 2. The caller
  // must rule out NoTarget first, or it would be decoded like a list.
  const int32_t tag = button.Tag;
  if (tag > 0) return {1, lists.BuildingAt(tag - 1, combo.ItemIndex)};
  if (tag == 0) return {2, lists.PointAt(combo.ItemIndex)};
  return {3, lists.ArmyAt(-tag - 1, combo.ItemIndex)};
}

}  // namespace

int32_t ResultKindImage(int32_t kind, bool isNew) {
  static constexpr int32_t icons[14] = {11, 4, 6, 12, 8, 9, 3, 16, 13, 17, 2, 15, 1, 7};
  // The range check must come before the table is read. Kind 0 gives 11 * 12 = 132, or 135 for a
  // new row.
  if (!In(kind, 0, 13)) return -1;
  return icons[kind] * 12 + (isNew ? 3 : 0);
}

TResultRowView Result_Show(const TStoryResult* row, int32_t kind, const TEventLists& lists) {
  TResultRowView view;
  view.Kind = kind;
  view.State = row ? RowComplete : RowNewOrInvalid;
  const TStoryResult zero{};
  try {
    ShowKind(view, row ? *row : zero, row != nullptr, lists);
  } catch (const TOutOfList&) {
    // The check may fail after some controls were already filled, so a fresh view is returned
    // instead of the half-built one. Failed then makes storing and clicking do nothing.
    TResultRowView bare;
    bare.Kind = kind;
    bare.State = RowNewOrInvalid;
    bare.Failed = true;
    return bare;
  }
  // Comes after ShowKind because the order depends on the action it put on the button.
  view.Order = OrderFor(view);
  return view;
}

TResultRowView Result_New(int32_t kind, int32_t currentEvent, const TEventLists& lists) {
  TResultRowView view = Result_Show(nullptr, kind, lists);
  if (kind == 10 && !view.Failed) {
    // A view that did not fail has passed the event check with event 0, so lists.Events is not
    // negative and the clamp's bounds are in order. Event 7 gives Tag 70, that is choice 0, and
    // the span starts at 200, two days.
    view.CB[0].Tag = std::clamp(currentEvent, 0, lists.Events) * 10;
    view.Number.Tag = 200;
  }
  return view;
}

// Writes only the fields the kind and action use; the rest of the row keeps its bytes. A failed
// view returns before even the kind is written, so the row survives unchanged.
void Result_Store(const TResultRowView& view, const TEventLists& lists, TStoryResult& row) {
  if (view.Failed) return;
  row.Kind = uint8_t(view.Kind);
  const auto& sb = view.SB;
  const auto& cb = view.CB;
  // Index 3 goes to SubKind, matching p4 in ShowKind. The cast wraps negative values into a byte,
  // which reading undoes.
  auto param = [&row](int32_t i, int32_t value) {
    if (i == 3)
      row.SubKind = uint8_t(value);
    else
      row.Params[i] = uint8_t(value);
  };
  int32_t* v = row.Values;
  // The indexes given to these helpers count from 0, one less than the numbers TLayout uses for
  // the same controls.
  auto army = [&](int b, int c) { return lists.ArmyAt(sb[size_t(b)].Tag, cb[size_t(c)].ItemIndex); };
  auto target = [&](int b, int c, int typeParam, int valueIndex) {
    if (sb[size_t(b)].Tag == NoTarget) return;
    const auto [type, number] = TargetOf(sb[size_t(b)], cb[size_t(c)], lists);
    param(typeParam, type);
    v[valueIndex] = number;
  };
  auto span = [&](int valueIndex, int paramIndex) {
    v[valueIndex] = SpanDays(view.Number.Tag);
    param(paramIndex, SpanHours(view.Number.Tag));
  };
  switch (view.Kind) {
    case 0:
    case 1:
      v[0] = view.Number.Value * (sb[0].Tag != EntryPlus ? -1 : 1);
      // Without a selected entry the row keeps its old army number.
      if (cb[1].ItemIndex >= 0) v[1] = army(1, 1);
      break;
    case 2:
    case 3:
      param(1, sb[0].Tag);
      param(2, sb[2].Tag - EntryDigit0);
      v[0] = view.Pick.Tag;
      if (view.Kind == 2) {
        v[1] = army(1, 1);
      } else {
        // Armies are stored as they are and buildings negated, the form ShowKind tells apart by
        // sign. A Tag of 0 writes nothing.
        if (sb[1].Tag < 0) v[1] = lists.ArmyAt(-sb[1].Tag - 1, cb[1].ItemIndex);
        if (sb[1].Tag > 0) v[1] = -lists.BuildingAt(sb[1].Tag - 1, cb[1].ItemIndex);
        param(3, cb[0].ItemIndex);
      }
      break;
    case 4: {
      // Without an army selected, nothing but the kind is written, not even the action.
      if (cb[0].ItemIndex < 0) break;
      v[0] = army(0, 0);
      const int32_t action = sb[1].Tag;
      param(0, action);
      if (action == 0) v[1] = cb[2].ItemIndex;
      if (action == 2 || action == 5) target(2, 2, 2, 1);
      if (action == 2) param(3, cb[1].ItemIndex);
      if (action == 3) {
        param(2, cb[2].ItemIndex);
        v[1] = cb[2].ItemIndex == 1 ? sb[2].Tag - EntryDigit0
                                    : view.Number.Value * (sb[2].Tag != EntryPlus ? -1 : 1);
      }
      if (action == 6 || action == 7) {
        param(2, cb[2].ItemIndex);
        v[1] = sb[2].Tag - EntryDigit0;
      }
      break;
    }
    case 5:
      v[0] = lists.BuildingAt(sb[0].Tag, cb[0].ItemIndex);
      param(0, sb[1].Tag);
      // Each branch also clears the field that belongs to the other, so switching the action
      // leaves no stale army or switch value behind.
      if (sb[1].Tag == 7) {
        v[1] = army(2, 1);
        param(1, 0);
      } else {
        param(1, sb[2].Tag - EntrySwitchOff);
        v[1] = 0;
      }
      break;
    case 6:
      v[0] = cb[0].ItemIndex;
      param(1, sb[0].Tag);
      v[1] = sb[1].Tag - EntryDigit0;
      break;
    case 8: {
      const int32_t action = sb[0].Tag;
      param(0, action);
      if (action == 2) target(1, 1, 1, 0);
      if (action == 4) v[0] = cb[0].ItemIndex;
      if (action == 0 || action == 1 || action == 3) {
        v[0] = cb[1].Tag / 10;
        param(1, cb[1].Tag % 10);
      }
      break;
    }
    case 9:
      // Packs the two choices that ShowKind splits with / 2 and % 2; each party is then stored as
      // an army number or as a plain group entry.
      param(0, cb[2].ItemIndex * 2 + cb[3].ItemIndex);
      v[0] = cb[2].ItemIndex == 1 ? army(0, 0) : cb[0].ItemIndex;
      v[1] = cb[3].ItemIndex == 1 ? army(1, 1) : cb[1].ItemIndex;
      param(3, sb[2].Tag);
      v[2] = view.Number.Value;
      break;
    case 10:
      v[0] = cb[0].Tag / 10;
      span(1, 2);
      break;
    case 11:
      v[0] = lists.PointAt(cb[0].ItemIndex);
      param(1, sb[0].Tag);
      break;
    case 12:
      v[0] = cb[0].Tag / 10;
      param(1, sb[0].Tag - EntryStartNow);
      break;
    case 13: {
      const int32_t action = sb[0].Tag;
      param(0, action);
      if (action == 0) span(0, 1);
      if (action == 1 || action == 2) target(1, 1, 1, 0);
      if (action == 3) param(1, sb[1].Tag);
      if (action == 4 || action == 5) v[0] = cb[0].ItemIndex;
      if (action == 8 || action == 9) {
        param(2, cb[1].ItemIndex);
        v[1] = sb[1].Tag - EntryDigit0;
      }
      break;
    }
    // Kind 7 ends here too, so its Params[0] stays as it was.
    default:
      break;
  }
}

// Tells which menu a button opens and which value entries it offers. The answer depends on the
// current action and mode, so it has to be asked for at each click.
TResultMenuUse Result_ButtonMenu(const TResultRowView& view, int32_t sb) {
  using M = TResultMenu;
  auto Use = [](M menu) {
    TResultMenuUse use;
    use.Menu = menu;
    return use;
  };
  if (view.Failed || sb < 1 || sb > 3) return {};
  auto value = [&Use](int32_t a, int32_t b) {
    TResultMenuUse use = Use(M::Value);
    use.Ranges = {{a, b}};
    return use;
  };
  TResultMenuUse heroArmies = Use(M::Army);
  heroArmies.Hero = true;
  TResultMenuUse target = Use(M::Target);
  switch (view.Kind) {
    case 0:
    case 1:
      return sb == 1 ? value(0, 1) : sb == 2 ? heroArmies : TResultMenuUse{};
    case 2:
    case 3:
      if (sb == 1) return value(0, 1);
      if (sb == 3) return value(10, 15);
      if (view.Kind == 2) return heroArmies;
      // Values[1] of kind 3 has room for armies and buildings only, told apart by sign, so points
      // are left out of the menu.
      target.Hero = true;
      target.NoPoint = true;
      return target;
    case 4:
      if (sb == 1) {
        TResultMenuUse current = Use(M::Army);
        current.CurrentArmy = true;
        return current;
      }
      if (sb == 2) return Use(M::ArmyAction);
      switch (view.SB[1].Tag) {
        case 2:
        case 5:
          return target;
        // The mode in combo 3 decides: a sign for mode 0, digits for mode 1, and a value menu
        // without ranges for the rest.
        case 3:
          if (view.CB[2].ItemIndex == 0) return value(0, 1);
          if (view.CB[2].ItemIndex == 1) return value(9, 13);
          return Use(M::Value);
        case 6:
        case 7:
          return value(10, 18);
        default:
          return {};
      }
    case 5:
      if (sb == 1) return Use(M::Building);
      if (sb == 2) return Use(M::BuildingAction);
      return view.SB[1].Tag == 7 ? Use(M::ArmyAsLeft) : value(19, 20);
    case 6:
      return sb == 1 ? value(0, 2) : sb == 2 ? value(9, 18) : TResultMenuUse{};
    case 8:
      if (sb == 1) return Use(M::LogAction);
      return sb == 2 && view.SB[0].Tag == 2 ? target : TResultMenuUse{};
    case 9:
      return sb == 3 ? value(0, 1) : heroArmies;
    case 11:
      return sb == 1 ? Use(M::Toggle) : TResultMenuUse{};
    case 12:
      return sb == 1 ? value(21, 22) : TResultMenuUse{};
    case 13:
      if (sb == 1) return Use(M::HeroAction);
      if (sb != 2) return {};
      switch (view.SB[0].Tag) {
        case 1:
          target.OnlyPlaces = true;
          return target;
        case 2:
          return target;
        case 3:
          return Use(M::Toggle);
        case 8:
        case 9:
          return value(10, 18);
        default:
          return {};
      }
    default:
      return {};
  }
}

void Result_Toggle(TResultRowView& view, int32_t sb) {
  if (view.Failed) return;
  // Steps 0, 1, 2, 3 and back to 0, which stays inside the range ShowKind accepts for this button.
  if (view.Kind == 11 && sb == 1) view.SB[0].Tag = (view.SB[0].Tag + 1) % 4;
  if (view.Kind == 13 && sb == 2 && view.SB[0].Tag == 3) view.SB[1].Tag = (view.SB[1].Tag + 1) % 2;
}

void Result_ValueMenuClick(TResultRowView& view, int32_t sb, int32_t entry) {
  if (view.Failed || sb < 1 || sb > 3) return;
  view.SB[size_t(sb) - 1].Tag = entry;
}

// Gives the new action its own controls at their starting values, and returns what the author
// should be led to next: a combo to drop, a button's menu to open or an event to pick.
TResultFollowUp Result_ActionClick(TResultRowView& view, int32_t action, const TEventLists& lists) {
  TResultFollowUp next;
  if (view.Failed) return next;
  TLayout show{view, lists};
  switch (view.Kind) {
    case 4:
      // Everything the previous action showed is hidden first, because the branches below only add
      // controls. An action without a branch ends with just the army and the action button.
      show.Button(2, action);
      show.HideNumber();
      show.HideCombo(2);
      show.HideCombo(3);
      show.HideButton(3);
      if (action == 0) {
        show.Combo(3, TRowList::Activate, 0);
        next.DropCombo = 3;
      } else if (action == 2 || action == 5) {
        if (action == 2) show.Combo(2, TRowList::TargetPriority, 0);
        // The target starts unset and its menu is requested at once. If the author picks nothing,
        // NoTarget keeps Result_Store from overwriting the row's target.
        show.Button(3, NoTarget);
        show.Combo(3, TRowList::None, -1);
        next.OpenButton = 3;
      } else if (action == 3) {
        show.Combo(3, TRowList::Patrol, 0);
        show.Button(3, EntryPlus);
        show.Number(52, 0, 200, 5, true, 0);
        next.DropCombo = 3;
      } else if (action == 6 || action == 7) {
        show.Combo(3, TRowList::Hits, 0);
        show.Button(3, EntryDigit0 + 1);
        next.DropCombo = 3;
      }
      break;
    case 5:
      show.Button(2, action);
      if (action == 7) {
        show.Button(3, 1);
        show.Combo(2, TRowList::Army, 0, 1);
        next.OpenButton = 3;
      } else {
        show.Button(3, EntrySwitchOff);
        show.HideCombo(2);
      }
      break;
    case 8:
      show.Button(1, action);
      show.HideCombo(1);
      show.HideCombo(2);
      show.HideButton(2);
      if (action == 0 || action == 1 || action == 3) {
        show.Combo(2, TRowList::Event, 0).Tag = 0;
        next.PickEvent = true;
      } else if (action == 2) {
        show.Button(2, NoTarget);
        show.Combo(2, TRowList::None, -1);
        next.OpenButton = 2;
      } else if (action == 4) {
        show.Variable(1, 0, false);
        next.DropCombo = 1;
      }
      break;
    case 13:
      show.Button(1, action);
      show.HideCombo(1);
      show.HideCombo(2);
      show.HideButton(2);
      show.HideNumber();
      if (action == 0) {
        show.Span(0, 0);
      } else if (action == 1 || action == 2) {
        // Tag 0 means points in the target encoding, so the row starts at the first point and no
        // menu has to open.
        show.Button(2, 0);
        show.Combo(2, TRowList::Points, 0);
      } else if (action == 3) {
        show.Button(2, 0);
      } else if (action == 4) {
        show.Combo(1, TRowList::MapVisibility, 0);
      } else if (action == 5) {
        show.Combo(1, TRowList::Achievements, 0).Enabled = false;
      } else if (action == 8 || action == 9) {
        show.Combo(2, TRowList::Hits, 0);
        show.Button(2, EntryDigit0 + 1);
      }
      break;
    default:
      // The remaining kinds have no action button, so their view and order are left alone.
      return next;
  }
  view.Order = OrderFor(view);
  return next;
}

TResultFollowUp Result_GroupMenuClick(TResultRowView& view, int32_t sb, TGroupMenu menu, int32_t tag,
                                      const TEventLists& lists) {
  TResultFollowUp next;
  if (view.Failed || sb < 1 || sb > 3) return next;
  // The combo each kind's button fills.
  int32_t cb = 0;
  switch (view.Kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
    case 13:
      cb = sb == 2 ? 2 : 0;
      break;
    case 4:
      cb = sb == 1 ? 1 : sb == 3 ? 3 : 0;
      break;
    case 5:
      cb = sb == 1 ? 1 : sb == 3 ? 2 : 0;
      break;
    case 9:
      cb = sb == 1 ? 1 : sb == 2 ? 2 : 0;
      break;
    default:
      break;
  }
  // The Tag is taken over even when the button fills no combo; cb 0 then ends the call.
  view.SB[size_t(sb) - 1].Tag = tag;
  if (cb == 0) return next;
  TRowCombo& combo = view.CB[size_t(cb) - 1];
  size_t entries = 0;
  TRowList list = TRowList::Army;
  int32_t group = tag;
  if (menu == TGroupMenu::Building) {
    list = TRowList::Building;
    entries = ListSize(lists.BuildingListIndex, tag);
  } else if (menu == TGroupMenu::Target) {
    list = tag == 0 ? TRowList::Points : tag > 0 ? TRowList::Building : TRowList::Army;
    // Undoes the target encoding: Tag 3 gives building list 2, Tag -3 gives army list 2.
    group = tag == 0 ? 0 : tag > 0 ? tag - 1 : -tag - 1;
    entries = tag == 0  ? lists.PointListIndex.size()
              : tag > 0 ? ListSize(lists.BuildingListIndex, group)
                        : ListSize(lists.ArmyListIndex, group);
  } else {
    entries = ListSize(lists.ArmyListIndex, tag);
    if (view.Kind == 9) list = TRowList::ArmyHeroFirst;
  }
  combo = {true, entries > 1, list, group, 0, 0};
  if (combo.Enabled) {
    next.DropCombo = cb;
  } else if (menu == TGroupMenu::Target && tag != -1) {
    view.SB[size_t(sb) - 1].Tag = NoTarget;  // nothing to pick there: the menu again
    next.OpenButton = sb;
  }
  view.Order = OrderFor(view);
  return next;
}

// Expects the combo's new ItemIndex to be in the view already, and refits the controls that depend
// on it.
void Result_ComboChange(TResultRowView& view, int32_t cb, const TEventLists& lists) {
  if (view.Failed || cb < 1 || cb > 4) return;
  const int32_t entry = view.CB[size_t(cb) - 1].ItemIndex;
  TLayout show{view, lists};
  if (view.Kind == 4 && cb == 3 && view.SB[1].Tag == 3) {
    // The starting values match what Result_ActionClick sets for mode 0. Modes above 1 leave the
    // button and the number box as they are.
    if (entry == 0) {
      show.Button(3, EntryPlus);
      show.Number(52, 0, 200, 5, true, 0);
    } else if (entry == 1) {
      show.Button(3, EntryDigit0 + 1);
      show.HideNumber();
    }
  }
  if (view.Kind == 9 && (cb == 3 || cb == 4)) {
    const int32_t party = cb - 2;  // the button and combo of the party
    if (entry == 1) {
      // Army 0 is the starting choice for an army party, shown in whichever list holds it; with no
      // armies at all a default place is used.
      const TListPlace hero = lists.ArmyPlace.empty() ? TListPlace{} : lists.ArmyPlace[0];
      show.Button(party, hero.Group);
      show.Combo(party, TRowList::ArmyHeroFirst, 0, hero.Group);
    } else {
      show.HideButton(party);
      show.Combo(party, TRowList::Groups, 0);
    }
  }
  view.Order = OrderFor(view);
}

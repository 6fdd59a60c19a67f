/*
 * Turns a stored requirement row into a description of the controls that edit it, and the edited
 * description back into the row. Require_Show fills a TRequireRowView through ShowKind, the change
 * and click handlers adjust that view in place, and Require_Store reads it back, undoing the tag
 * offsets that ShowKind applied. Values that the lists cannot show end in a view marked Failed,
 * which the handlers and Require_Store leave alone. StepSpinData works apart from this, on the
 * text and value of a single spin field.
 */
#include "editor/Edit_Events/RequirementRows.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "editor/Edit_Events/RowChecks.h"

namespace {

using namespace row_checks;

using C = TRowControl;

// The position is the code stored in the row and the value is the menu entry shown for it: code 0
// is entry 4. CodeOf goes the other way when storing.
const std::array<int32_t, 4> comparisonEntries = {4, 5, 2, 3};
// Codes 4 and 5 (entries 23 and 24) compare with a second army; codes 2, 3 and 6 take no operand.
const std::array<int32_t, 7> operatorEntries = {4, 5, 2, 3, 23, 24, 25};

// The code behind a value-menu entry, or -1 for an entry the table has not.
template <size_t N>
int32_t CodeOf(const std::array<int32_t, N>& entries, int32_t tag) {
  for (size_t i = 0; i < N; ++i)
    if (entries[i] == tag) return int32_t(i);
  return -1;
}

// Makes controls visible in the view. Each call also appends to Order, so the sequence of calls in
// ShowKind is the sequence of controls in the row.
struct TShow {
  TRequireRowView& view;
  void Button(C c, int32_t tag) {
    // Indexing by distance from SB1 relies on the button enumerators being consecutive; Combo
    // relies on the same for CB1 onwards.
    view.SB[size_t(c) - size_t(C::SB1)] = {true, tag};
    view.Order.push_back(c);
  }
  // Returns the combo so that the caller can still set its Tag or Enabled state.
  TRowCombo& Combo(C c, TRowList list, int32_t itemIndex, int32_t group = 0) {
    TRowCombo& combo = c == C::Option ? view.Option : view.CB[size_t(c) - size_t(C::CB1)];
    combo.Visible = true;
    combo.List = list;
    combo.ItemIndex = itemIndex;
    combo.Group = group;
    view.Order.push_back(c);
    return combo;
  }
  TRowSpin& Number(int32_t width, int32_t min, int32_t max, int32_t value, bool allowNegative) {
    TRowSpin& spin = view.Number;
    spin = {true, true, allowNegative, value, min, max, 1, 0, width};
    view.Order.push_back(C::Number);
    return spin;
  }
  // An army takes two controls: a button tagged with its list and a combo with its position in
  // that list. ArmyAt combines the two again when storing.
  void Army(C sb, C cb, int32_t army, TRowList list) {
    const TListPlace place = ArmyPlaceOf(lists, army);
    Button(sb, place.Group);
    Combo(cb, list, place.Position, place.Group);
  }
  const TEventLists& lists;
};

// Reads the row by view.Kind, not by its stored Kind, so a row can be shown as another kind. The
// values are checked before they index a table or a list; a TOutOfList thrown on the way abandons
// the whole view.
void ShowKind(TRequireRowView& view, const TStoryRequire& r, bool loading, const TEventLists& lists,
              const TMapScenario& map) {
  TShow show{view, lists};
  const int32_t p1 = Signed(r.Params[0]), p2 = Signed(r.Params[1]), p3 = Signed(r.Params[2]);
  const int32_t sub = Signed(r.SubKind);
  const int32_t v1 = r.Values[0], v2 = r.Values[1], v3 = r.Values[2];
  switch (view.Kind) {
    case 0: {
      // INT_MIN is excluded before std::abs, which is undefined for it. p2 is held to one digit
      // because it shares a tag with the event number.
      Need(In(p1, 0, 2) && In(p2, 0, 9) && v1 != INT_MIN && std::abs(v1) <= lists.Events);
      show.Button(C::SB2, p1 + 6);
      show.Button(C::SB1, v1 < 0 ? 3 : 2);
      const int32_t e = std::abs(v1);
      // Event and choice share one tag: event 12 with choice 3 gives 123, and the sign is kept
      // apart in SB1.
      int32_t tag = e * 10 + p2;
      // A choice its event no longer has is dropped.
      if (e > 0 && p2 > 0 && size_t(e) < map.StoryEvents.size() && size_t(e) < map.StoryEventRows.size() &&
          map.StoryEvents[size_t(e)].ChoiceMode == 2 &&
          map.StoryEventRows[size_t(e)].Choices.size() < size_t(p2)) {
        tag = e * 10;
        view.State = RowNewOrInvalid;
      }
      show.Combo(C::CB1, TRowList::Event, 0).Tag = tag;
      break;
    }
    case 1:
      // The variable is checked only for an existing row, so a new row of zeros can be shown while
      // the scenario has no variables yet.
      Need(In(p1, 0, 2) && In(p2, 0, 3) && In(v2, 0, 9) && (!loading || In(v1, 0, lists.Variables - 1)));
      show.Button(C::SB2, p1 + 6);
      show.Combo(C::CB1, TRowList::Variables, v1);
      show.Button(C::SB1, comparisonEntries[size_t(p2)]);
      show.Button(C::SB3, v2 + 9);
      break;
    case 2: {
      // The bound on v1 keeps v1 * 100 plus the hour within an int.
      Need(In(p1, 0, lists.Sizes.Time - 1) && In(p2, 0, 23) && In(v1, 0, INT_MAX / 100 - 1) &&
           In(v2, 0, lists.Sizes.Repeat - 1) && In(v3, 0, lists.Sizes.Period - 1));
      show.Combo(C::Option, TRowList::Time, p1);
      TRowSpin& spin = show.Number(107, 0, 0, 0, false);
      // The tag is day * 100 + hour: day 3 at 14 hours is 314. Hours stay below 24, so 99 is free
      // to mean no date.
      spin.Tag = p1 >= 2 ? 99 : v1 * 100 + (p1 == 1 ? p2 : 0);
      spin.Enabled = p1 <= 1;
      // Require_OptionChange repeats these enabling rules when the time option changes; the two
      // must agree.
      show.Combo(C::CB2, TRowList::Repeat, v2).Enabled = p1 != 3;
      show.Combo(C::CB3, TRowList::Period, v3).Enabled = p1 == 0 || p1 == 2;
      break;
    }
    case 3:
    case 4:
      Need(v1 >= 0);
      {
        const TListPlace place = ArmyPlaceOf(lists, v1);
        // Army 0 is shown under group 1 whatever place the lists give it.
        show.Button(C::SB1, v1 < 1 ? 1 : place.Group);
        show.Combo(C::CB1, TRowList::Army, place.Position, v1 < 1 ? 1 : place.Group);
      }
      if (view.Kind == 4) {
        Need(In(p1, 0, lists.VictoryEntries() - 1));
        show.Combo(C::Option, TRowList::Victory, p1);
      }
      break;
    case 5:
      NeedBuilding(lists, v1);
      Need(In(p1, 0, lists.MasterEntries() - 1));
      show.Button(C::SB1, lists.BuildingGroupOf(v1));
      show.Combo(C::CB1, TRowList::Building, lists.BuildingGroupIndex(v1), lists.BuildingGroupOf(v1));
      show.Combo(C::Option, TRowList::Master, p1);
      break;
    case 6:
    case 7: {
      const bool units = view.Kind == 7;
      Need(In(p2, 0, 9) && In(p3, 0, 1) && In(v2, 0, lists.OwnerEntries() - 1));
      if (units)
        Need((In(v1, -255, 253)) && In(v3, 0, lists.Sizes.Mercenary) && sub >= 0);
      else
        Need(In(v1, 0, lists.Items));
      // 0 and 1 share tag 10, so storing a row that held 0 writes 1.
      show.Button(C::SB1, (p2 == 0 ? 1 : p2) + 9);
      if (units) show.Button(C::SB3, sub);
      view.Pick = {true, units, v1};
      view.Order.push_back(C::Pick);
      if (units) show.Combo(C::CB1, TRowList::Mercenary, v3);
      show.Button(C::SB2, p3 != 0 ? 3 : 2);
      show.Combo(C::Option, TRowList::Owner, v2);
      break;
    }
    case 8: {
      Need(In(p1, 0, 2) && In(sub, 0, 6));
      show.Army(C::SB1, C::CB1, v1, TRowList::ArmyHeroFirst);
      if (p1 == 1) {
        const int32_t points = int32_t(lists.PointPlace.size()) - 1;
        // A point past the end of the list is shown as point 0 instead of failing the row;
        // negative ones fail in the next check.
        const int32_t point = v2 > points ? 0 : v2;
        Need(point >= 0 && lists.PointPlace[size_t(point)] >= 0);
        show.Button(C::SB2, 0);
        show.Combo(C::CB2, TRowList::Points, lists.PointPosition(point));
      } else if (p1 == 2) {
        const TListPlace place = ArmyPlaceOf(lists, v2);
        // The tag of SB2 tells the operand's type: 0 for points, -(group + 1) for an army list,
        // group + 1 for a building list. Army group 2 gives -3 and building group 0 gives 1, so no
        // group can collide with the 0 of points.
        show.Button(C::SB2, -place.Group - 1);
        show.Combo(C::CB2, TRowList::Army, place.Position, place.Group);
      } else {
        NeedBuilding(lists, v2);
        show.Button(C::SB2, lists.BuildingGroupOf(v2) + 1);
        show.Combo(C::CB2, TRowList::Building, lists.BuildingGroupIndex(v2), lists.BuildingGroupOf(v2));
      }
      // Rows from before the operator was asked for hold zeros: the building itself.
      const int32_t op = sub == 0 && v3 == 0 ? 2 : sub;
      show.Button(C::SB3, operatorEntries[size_t(op)]);
      // Operators 4 and 5 read v3 as an army, the others as a number that can be edited only for 0
      // and 1.
      if (op == 4 || op == 5) {
        show.Army(C::SB4, C::CB3, v3, TRowList::ArmyHeroFirst);
      } else {
        Need(In(v3, 0, 999));
        show.Number(42, 0, 999, v3, true).Enabled = op <= 1;
      }
      break;
    }
    case 9: {
      Need(In(p1, 0, 2) && In(p2, 0, 3) && In(v1, 0, lists.Sizes.Properties - 1) && In(v2, 0, 9999));
      show.Button(C::SB2, p1 + 6);
      show.Combo(C::CB1, TRowList::Properties, v1);
      if (v1 == 10) show.Army(C::SB3, C::CB3, v3, TRowList::Army);
      if (v1 == 11) {
        NeedBuilding(lists, v3);
        show.Button(C::SB3, lists.BuildingGroupOf(v3));
        show.Combo(C::CB3, TRowList::Building, lists.BuildingGroupIndex(v3), lists.BuildingGroupOf(v3));
      }
      show.Button(C::SB1, comparisonEntries[size_t(p2)]);
      // These three properties are stored in tenths: a stored 250 is shown as 2500 and steps by
      // 10. Require_Store divides by 10 again.
      const bool tens = v1 == 2 || v1 == 10 || v1 == 11;
      TRowSpin& spin = tens ? show.Number(60, 0, 99999, v2 * 10, true) : show.Number(50, 0, 9999, v2, true);
      spin.Increment = tens ? 10 : 1;
      break;
    }
    case 10: {
      Need(In(p1, 0, 3) && In(sub, 0, 1) && In(v3, -100, 100));
      // p1 holds two choices, first side * 2 + second side, each 0 for a group or 1 for an army; 3
      // compares two armies.
      show.Combo(C::Option, TRowList::Diplomacy, p1 / 2);
      if (p1 / 2 == 1)
        show.Army(C::SB1, C::CB1, v1, TRowList::ArmyHeroFirst);
      else
        Need(In(v1, 0, lists.Groups - 1)), show.Combo(C::CB1, TRowList::Groups, v1);
      show.Combo(C::CB3, TRowList::DiplomacyTo, p1 % 2);
      if (p1 % 2 == 1)
        show.Army(C::SB2, C::CB2, v2, TRowList::ArmyHeroFirst);
      else
        Need(In(v2, 0, lists.Groups - 1)), show.Combo(C::CB2, TRowList::Groups, v2);
      show.Button(C::SB3, sub != 0 ? 5 : 4);
      show.Number(52, -100, 100, v3, true);
      break;
    }
    case 11:
      Need(In(v1, 0, lists.Events));
      // Same tag form as kind 0, with the choice digit always 0.
      show.Combo(C::CB1, TRowList::FollowEvent, 0).Tag = v1 * 10;
      break;
    default:  // kinds this editor does not know: the kind button alone
      break;
  }
}

}  // namespace

// Each icon owns a block of twelve images and the state picks one inside it: kind 0 in state 1 is
// 4 * 12 + 5 = 53. An unknown kind or state gives -1.
int32_t RequireKindImage(int32_t kind, int32_t state) {
  static constexpr int32_t icons[12] = {4, 3, 2, 8, 7, 9, 6, 12, 10, 5, 17, 0};
  static constexpr int32_t offsets[3] = {9, 5, 3};
  if (!In(kind, 0, 11) || !In(state, 0, 2)) return -1;
  return icons[kind] * 12 + offsets[state];
}

int32_t Require_ComparisonEntry(int32_t comparison) {
  return In(comparison, 0, 3) ? comparisonEntries[size_t(comparison)] : -1;
}

TRequireRowView Require_Show(const TStoryRequire* row, int32_t kind, const TEventLists& lists,
                             const TMapScenario& map) {
  TRequireRowView view;
  view.Kind = kind;
  view.State = row ? RowComplete : RowNewOrInvalid;
  // A missing row is shown as zeros, which gives a new row its starting controls.
  const TStoryRequire zero{};
  try {
    ShowKind(view, row ? *row : zero, row != nullptr, lists, map);
  } catch (const TOutOfList&) {
    // Starts again from an empty view because ShowKind may have filled some controls before it
    // gave up. Failed then keeps Require_Store from overwriting the stored values.
    TRequireRowView bare;
    bare.Kind = kind;
    bare.State = RowNewOrInvalid;
    bare.Failed = true;
    return bare;
  }
  return view;
}

// The inverse of ShowKind. Only fields that the kind uses are written; the rest of the row keeps
// its earlier contents, so a row changed to another kind can still carry old values.
void Require_Store(const TRequireRowView& view, const TEventLists& lists, TStoryRequire& row) {
  if (view.Failed) return;
  row.Kind = uint8_t(view.Kind);
  const auto& sb = view.SB;
  const auto& cb = view.CB;
  const int32_t option = view.Option.ItemIndex;
  // The cast wraps a negative value into a byte, and Signed restores it on reading.
  auto param = [&row](int32_t i, int32_t value) { row.Params[i] = uint8_t(value); };
  int32_t* v = row.Values;
  switch (view.Kind) {
    case 0:
      param(0, sb[1].Tag - 6);
      // Tag 123 with SB1 on entry 3 stores event -12, and the next step stores choice 3.
      v[0] = cb[0].Tag / 10 * (sb[0].Tag == 3 ? -1 : 1);
      param(1, cb[0].Tag % 10);
      break;
    case 1:
    case 9: {
      param(0, sb[1].Tag - 6);
      v[0] = cb[0].ItemIndex;
      const int32_t comparison = CodeOf(comparisonEntries, sb[0].Tag);
      // A button tag that is not in the table leaves the stored comparison as it was.
      if (comparison >= 0) param(1, comparison);
      if (view.Kind == 1) {
        v[1] = sb[2].Tag - 9;
      } else if (v[0] == 2) {
        // Back to tenths: 1230 becomes 123, and a last digit other than 0 is dropped.
        v[1] = view.Number.Value / 10;
      } else if (v[0] == 10 || v[0] == 11) {
        v[2] = v[0] == 10 ? lists.ArmyAt(sb[2].Tag, cb[2].ItemIndex)
                          : lists.BuildingAt(sb[2].Tag, cb[2].ItemIndex);
        v[1] = view.Number.Value / 10;
      } else {
        v[1] = view.Number.Value;
        v[2] = 0;
      }
      break;
    }
    case 2:
      param(0, option);
      // Tag 314 gives day 3, and hour 14 is stored only under option 1. The no-date tag 99 must be
      // tested first, since it holds no day.
      v[0] = view.Number.Tag == 99 ? 0 : view.Number.Tag / 100;
      if (option == 1) param(1, view.Number.Tag % 100);
      v[1] = cb[1].ItemIndex;
      v[2] = cb[2].ItemIndex;
      break;
    case 3:
    case 4:
      if (view.Kind == 4) param(0, option);
      v[0] = lists.ArmyAt(sb[0].Tag, cb[0].ItemIndex);
      break;
    case 5:
      param(0, option);
      v[0] = lists.BuildingAt(sb[0].Tag, cb[0].ItemIndex);
      break;
    case 6:
    case 7:
      param(1, sb[0].Tag - 9);
      v[0] = view.Pick.Tag;
      param(2, sb[1].Tag == 2 ? 0 : 1);
      v[1] = option;
      if (view.Kind == 7) {
        v[2] = cb[0].ItemIndex;
        row.SubKind = uint8_t(sb[2].Tag);
      }
      break;
    case 8: {
      v[0] = lists.ArmyAt(sb[0].Tag, cb[0].ItemIndex);
      // Undoes the tag of SB2: -3 is army group 2, 0 is points and 1 is building group 0.
      if (sb[1].Tag < 0) {
        param(0, 2);
        v[1] = lists.ArmyAt(-sb[1].Tag - 1, cb[1].ItemIndex);
      } else if (sb[1].Tag == 0) {
        param(0, 1);
        v[1] = lists.PointAt(cb[1].ItemIndex);
      } else {
        param(0, 0);
        v[1] = lists.BuildingAt(sb[1].Tag - 1, cb[1].ItemIndex);
      }
      const int32_t op = CodeOf(operatorEntries, sb[2].Tag);
      if (op >= 0) row.SubKind = uint8_t(op);
      // Read back from the row rather than from the menu, so that an unknown entry leaves the old
      // operator in charge of how v[2] is filled.
      const int32_t stored = Signed(row.SubKind);
      if (stored == 4 || stored == 5)
        v[2] = lists.ArmyAt(sb[3].Tag, cb[2].ItemIndex);
      else
        v[2] = view.Number.Value;
      break;
    }
    case 10:
      // Joins the two side choices into one byte, which ShowKind splits with / 2 and % 2.
      param(0, 2 * option + cb[2].ItemIndex);
      v[0] = option != 1 ? cb[0].ItemIndex : lists.ArmyAt(sb[0].Tag, cb[0].ItemIndex);
      v[1] = cb[2].ItemIndex != 1 ? cb[1].ItemIndex : lists.ArmyAt(sb[1].Tag, cb[1].ItemIndex);
      row.SubKind = sb[2].Tag == 4 ? 0 : 1;
      v[2] = view.Number.Value;
      break;
    case 11:
      v[0] = cb[0].Tag / 10;
      break;
    default:
      break;
  }
}

// Applies a new entry of the Option combo. Only kinds 2 and 10 have controls that depend on it;
// the others just take the index.
void Require_OptionChange(TRequireRowView& view, int32_t index, const TEventLists& lists) {
  if (view.Failed) return;
  view.Option.ItemIndex = index;
  TRowSpin& spin = view.Number;
  if (view.Kind == 2) {
    view.CB[1].Enabled = index != 3;
    view.CB[2].Enabled = index == 0 || index == 2;
    // A combo that is about to be disabled goes back to its first entry, so no hidden leftover is
    // stored.
    if (index == 1 || index == 3) view.CB[2].ItemIndex = 0;
    if (index == 3) view.CB[1].ItemIndex = 0;
    // Coming back to a dated option must clear the 99, or the spin would go on showing no date.
    if (index <= 1 && spin.Tag == 99) spin.Tag = 0;
    if (index >= 2) spin.Tag = 99;
    spin.Enabled = index <= 1;
  }
  if (view.Kind == 10) {
    // A fresh army side starts on army 0, at the place the lists give it, or at a default place
    // when there are none.
    const TListPlace hero = lists.ArmyPlace.empty() ? TListPlace{} : lists.ArmyPlace[0];
    view.SB[0] = {index == 1, hero.Group};
    view.CB[0].List = index == 1 ? TRowList::ArmyHeroFirst : TRowList::Groups;
    view.CB[0].Group = hero.Group;
    view.CB[0].ItemIndex = 0;
  }
}

// Called after the combo's ItemIndex has changed; cb counts from 1. It updates dependent controls
// and the row state, in which entry 0 mostly means that a choice is still missing.
void Require_ComboChange(TRequireRowView& view, int32_t cb, const TEventLists& lists) {
  if (view.Failed || cb < 1 || cb > 3) return;
  const int32_t changed = view.CB[size_t(cb) - 1].ItemIndex;
  switch (view.Kind) {
    case 8:
      if (view.CB[0].ItemIndex == 0) {  // the first entry is the hero's army
        view.CB[0] = {true, false, TRowList::ArmyHeroFirst, 0, 0, 0};
        view.SB[0].Tag = 0;
      }
      // The first army may stay on the hero's entry, so only the operand in CB2 decides whether
      // the row is complete.
      view.State = view.CB[1].ItemIndex != 0 ? RowComplete : RowChoiceMissing;
      return;
    case 9:
      if (cb != 1) return;
      // Properties 10 and 11 need an army or a building as well; a change of property always
      // starts that choice afresh.
      view.SB[2] = {changed == 10 || changed == 11, 0};
      view.CB[2] = {
          changed == 10 || changed == 11, true, changed == 11 ? TRowList::Building : TRowList::Army, 0, 0, 0};
      // Range, step and width must match what ShowKind sets for the same properties. The number
      // itself is not changed here.
      view.Number.Max = changed == 2 || changed == 10 || changed == 11 ? 99999 : 9999;
      view.Number.Increment = view.Number.Max == 99999 ? 10 : 1;
      view.Number.Width = view.Number.Max == 99999 ? 60 : 50;
      return;
    case 10:
      if (cb == 3) {
        const TListPlace hero = lists.ArmyPlace.empty() ? TListPlace{} : lists.ArmyPlace[0];
        view.SB[1] = {changed == 1, hero.Group};
        view.CB[1].List = changed == 1 ? TRowList::ArmyHeroFirst : TRowList::Groups;
        view.CB[1].Group = hero.Group;
        view.CB[1].ItemIndex = 0;
      }
      // With a group on the first side, the state is left as it is.
      if (view.Option.ItemIndex == 1) view.State = changed != 0 ? RowComplete : RowChoiceMissing;
      return;
    default:
      view.State = changed != 0 ? RowComplete : RowChoiceMissing;
      return;
  }
}

// Beyond setting the tag, only the operator button SB3 of kind 8 changes other controls.
void Require_ValueMenuClick(TRequireRowView& view, int32_t sb, int32_t entry) {
  if (view.Failed || sb < 1 || sb > 4) return;
  view.SB[size_t(sb) - 1].Tag = entry;
  if (view.Kind != 8 || sb != 3) return;
  const bool armyC = entry == 23 || entry == 24;
  // The second army and the number share one place in the row, and both are stored in the third
  // value, so exactly one is visible.
  view.SB[3].Visible = armyC;
  view.CB[2].Visible = armyC;
  view.Number.Visible = !armyC;
  if (armyC) {
    view.SB[3].Tag = 0;
    view.CB[2] = {true, true, TRowList::ArmyHeroFirst, 0, 0, 0};
  } else if (entry == 2 || entry == 3 || entry == 25) {
    view.Number.Enabled = false;
    // These operators take no operand; the zero is what Require_Store then writes.
    view.Number.Value = 0;
  } else {
    view.Number.Enabled = true;
  }
}

// Points a combo at the list picked from its button's menu and returns it to the first entry,
// since a position in the old list means nothing in the new one.
void Require_GroupMenuClick(TRequireRowView& view, int32_t sb, int32_t tag, const TEventLists& lists) {
  if (view.Failed || sb < 1 || sb > 4) return;
  // A list number outside the table counts as empty, which leaves the combo disabled.
  auto size = [](const std::vector<std::vector<int32_t>>& all, int32_t list) {
    return list >= 0 && size_t(list) < all.size() ? all[size_t(list)].size() : 0;
  };
  // SB3 and SB4 both steer CB3, because kind 8 keeps its operator on SB3 and the button of its
  // second army on SB4.
  TRowCombo& combo = view.CB[sb == 1 ? 0 : sb == 2 ? 1 : 2];
  size_t entries;
  if (view.Kind == 8 && sb == 2) {  // the operand: points, an army list or a building list
    combo.List = tag == 0 ? TRowList::Points : tag < 0 ? TRowList::Army : TRowList::Building;
    // Reverses the tag form of ShowKind: -3 is army group 2 and 4 is building group 3.
    combo.Group = tag < 0 ? -tag - 1 : std::max(tag - 1, 0);
    entries = tag == 0  ? lists.PointListIndex.size()
              : tag < 0 ? size(lists.ArmyListIndex, combo.Group)
                        : size(lists.BuildingListIndex, combo.Group);
    view.State = RowChoiceMissing;
  } else if (combo.List == TRowList::Building || (view.Kind == 9 && view.CB[0].ItemIndex == 11 && sb == 3)) {
    combo.List = TRowList::Building;
    combo.Group = tag;
    entries = size(lists.BuildingListIndex, tag);
  } else {
    // A distance row's army list with no army besides its first entry is the hero's.
    if (view.Kind == 8 && size(lists.ArmyListIndex, tag) <= 1) tag = 0;
    // A combo that offers the hero first keeps that form when its group changes.
    if (combo.List != TRowList::ArmyHeroFirst) combo.List = TRowList::Army;
    combo.Group = tag;
    entries = size(lists.ArmyListIndex, tag);
  }
  view.SB[size_t(sb) - 1].Tag = tag;
  combo.Visible = true;
  combo.ItemIndex = 0;
  // With one entry or none there is nothing to choose.
  combo.Enabled = entries > 1;
}

namespace {

// A whole number in the text, or fallback when the text is not one.
int32_t StrictNumber(std::u16string_view text, int32_t fallback) {
  // Leading spaces and one sign are accepted; any other character, a trailing space included,
  // gives the fallback.
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i >= text.size()) return fallback;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    // Testing the running value before it is multiplied keeps long input from overflowing int64_t.
    if (text[i] < u'0' || text[i] > u'9' || value > INT_MAX) return fallback;
    value = value * 10 + (text[i] - u'0');
  }
  return value > INT_MAX ? fallback : int32_t(negative ? -value : value);
}

// Skips whatever is not a digit, so unit words and signs do not matter. Once INT_MAX is reached
// further digits are ignored, which bounds the result.
int64_t DigitsOnly(std::u16string_view text) {
  int64_t value = 0;
  for (char16_t c : text)
    if (c >= u'0' && c <= u'9' && value < INT_MAX) value = value * 10 + (c - u'0');
  return value;
}

std::u16string Decimal(int64_t value) {
  const std::string narrow = std::to_string(value);
  return std::u16string(narrow.begin(), narrow.end());
}

}  // namespace

// Steps a spin field and rewrites its text. Plain numbers use Value; day and hour fields read the
// typed text, work in total hours and put the result into Tag. A step of 99 only redraws a day and
// hour field from its Tag.
void StepSpinData(TSpinEditState& spin, int32_t step, const TSpanTexts& texts) {
  if (spin.AllowNegative) {
    int64_t value = int64_t(spin.Value) + int64_t(step) * spin.Increment;
    // Min equal to Max means that there are no limits.
    if (spin.Min < spin.Max) value = std::clamp<int64_t>(value, spin.Min, spin.Max);
    spin.Value = int32_t(value);
    spin.Text = Decimal(spin.Value);
    return;
  }
  // A field without a date cannot be stepped; the owner has to change its tag first.
  if (spin.Tag == 99) {
    spin.Text = texts.NoDate;
    return;
  }
  int64_t days, hours, total;
  if (step == 99) {
    const int64_t tag = std::abs(int64_t(spin.Tag));
    hours = tag % 100;
    days = tag / 100;
    total = (spin.Tag < 0 ? -1 : 1) * (days * 24 + hours);
  } else {
    const std::u16string_view text = spin.Text;
    const int64_t sign = !text.empty() && text[0] == u'-' ? -1 : 1;
    const size_t p = texts.DaySeparator.empty() ? std::u16string::npos : text.find(texts.DaySeparator);
    const int64_t separatorEnd = p == std::u16string::npos ? int64_t(texts.DaySeparator.size()) - 1
                                                           : int64_t(p + texts.DaySeparator.size());
    if (p == std::u16string::npos) {
      days = DigitsOnly(text);
      hours = 0;
    } else {
      days = DigitsOnly(text.substr(0, p));
      // One more character is skipped because the text is written with a space after the
      // separator.
      const size_t s = p + texts.DaySeparator.size() + 1;
      auto two = [&](size_t at) { return at < text.size() ? text.substr(at, 2) : std::u16string_view(); };
      hours = StrictNumber(two(s), 0);
      // A digit typed after the hours: the second hour digit and it are the hours.
      if (hours < 10 && s + 2 < text.size() && text[s + 2] >= u'1' && text[s + 2] <= u'9') {
        // With "01" in the field and 2 typed after it, "12" is taken as the hours. A result above
        // 23 falls to 0 below.
        const int32_t typed = StrictNumber(two(s + 1), 0);
        if (typed > 0) hours = typed;
      }
    }
    if (hours > 23) hours = 0;
    total = sign * (days * 24 + hours);
    // The caret decides the unit: behind the separator a step is one hour, otherwise a day. From 2
    // days 23 hours, one hour up makes 72 hours, shown as 3 days 00.
    total += spin.Caret > separatorEnd ? step : int64_t(step) * 24;
    // A field that starts at 0 stops at day 0 and keeps its hour: 0 days 5 hours less one day
    // stays at 5 hours.
    if (spin.Min == 0 && total < 0) total = hours;
    days = std::abs(total) / 24;
    hours = std::abs(total) % 24;
  }
  // Fields that start at 0 never show a sign, and neither does a total of zero.
  const char16_t* signText = total == 0 || spin.Min == 0 ? u"" : total > 0 ? u"+" : u"-";
  const std::u16string hh = (hours < 10 ? u"0" : u"") + Decimal(hours);
  spin.Text = signText + Decimal(days) + texts.DaySeparator + u" " + hh + texts.HourSuffix;
  // The new text may be shorter, so the caret is kept inside it.
  spin.Caret = std::min<int32_t>(spin.Caret, int32_t(spin.Text.size()));
  // Same form as in ShowKind, with a sign: 3 days 14 hours before gives -314.
  const int64_t tag = (total < 0 ? -1 : total > 0 ? 1 : 0) * (hours + days * 100);
  spin.Tag = int32_t(std::clamp<int64_t>(tag, INT_MIN, INT_MAX));
}

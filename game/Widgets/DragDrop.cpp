/*
 * Carries a mouse drag of one item or one unit from pick-up to drop, with the running drag held in
 * the shared DragDrop record. Picking up changes only the view: the slot, list or portrait is
 * emptied while the campaign still holds the item or unit where it was. A drop asks the campaign
 * through the Army_ functions; if it agrees, the drag ends without putting back and the lists and
 * panels are read anew, otherwise the drag stays alive until a release handler puts the thing
 * back. Handlers copy what they need from the record before ending the drag, because ending clears
 * it.
 */
#include "game/Widgets/DragDrop.h"

#include "campaign/Equipment.h"
#include "campaign/Hiring.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/ItemActions.h"
#include "game/Widgets/ItemLists.h"
#include "game/Widgets/WidgetHelpers.h"

TDragDrop DragDrop;
// May be replaced or emptied by the host; the draw step tests it before calling.
std::function<void(const TUnit& unit, int32_t x, int32_t y)> DragDrop_DrawUnit = PersIcon_DrawDragged;

// A number outside the sound table, negative ones included, is silently ignored, as is every call
// while MusicEnabled is off.
void DragDrop_Sound(int32_t sound) {
  if (MusicEnabled && sound >= 0 && sound < InterfaceSoundCount)
    Sound_Play(InterfaceSounds[size_t(sound)], true, false);
}

namespace {

// False when the hook is not set, and army and place then keep the values the caller gave them.
bool Selected(int32_t& army, int32_t& place) {
  return ItemScreen.SelectedPersonage && ItemScreen.SelectedPersonage(army, place);
}

// The equipment slot an item drag came from: its slot number, 0 for a list cell.
int32_t SourceEquipNumber() {
  // Also 0 when there is no source at all, so callers test for above 0 before treating the drag as
  // one from a worn slot.
  return DragDrop.Source && DragDrop.Source->IsEquipment()
             ? ItemSlot_EquipNumber(DragDrop.Source->Kind, false)
             : 0;
}

// The army whose inventory or personage the dragged item belongs to; items never change armies
// by a drop.
int32_t DraggedItemOwner() {
  // The -1 without a source matches no army number from 0 up, so the ownership tests built on this
  // refuse the drop.
  if (!DragDrop.Source) return -1;
  if (DragDrop.Source->List) return DragDrop.Source->List->Owner;
  return DragDrop.SourceArmy;
}

// Whether the dragged item could go onto roster place `place` of the army in `slot` (0 any):
// asked of the personage as it would be with the dragged item already off.
uint8_t ItemDropReason(int32_t army, int32_t place, int32_t slot) {
  // EquipUnknownKind also serves as the answer for an empty place and for another army's unit. The
  // slot is reset on a copy, so merely hovering never changes the campaign; the list of removed
  // items is needed only for the call and is thrown away.
  const TUnit* unit = ItemScreen_Units().Place(army, place);
  if (!unit || unit->TypeIndex == 0 || army != DraggedItemOwner()) return EquipUnknownKind;
  TUnit probe = *unit;
  const int32_t from = SourceEquipNumber();
  if (from > 0 && army == DragDrop.SourceArmy && place == DragDrop.SourceSlot) {
    std::vector<int32_t> removed;
    Unit_ResetSlot(ItemScreen_Units().UnitRules(), probe, from, removed);
  }
  return Unit_CanEquipShown(probe, DragDrop.Item, slot);
}

void DropRegions(TItemSlot& slot, bool on) {
  if (slot.List) slot.List->AcceptDrops(on);
  if (slot.Partner) slot.Partner->AcceptDrops(on);
}

// The item lists that show the army's inventory, shown anew after a campaign change.
void ReloadLists(TItemSlot* slot) {
  if (!slot) return;
  if (slot->List) slot->List->Reload();
  // Both pointers may name the same list, which is then reloaded only once.
  if (slot->Partner && slot->Partner != slot->List) slot->Partner->Reload();
}

// Puts the dragged item on roster place `place` of the army in `slot` (0: natural); false when
// the campaign refused it.
bool EquipDragged(int32_t army, int32_t place, int32_t slot, float factor) {
  const TUnitContext& units = ItemScreen_Units();
  const int32_t from = SourceEquipNumber();
  if (army != DraggedItemOwner()) return false;
  uint8_t reason;
  if (from > 0) {
    // Dropping on the slot it came from, or on the same unit with no slot named, is no move. With
    // an item from slot 3, both slot 3 and slot 0 on its wearer return false before the campaign
    // is asked, and the drag stays alive to be put back.
    if (army == DragDrop.SourceArmy && place == DragDrop.SourceSlot && (slot == from || slot == 0))
      return false;
    reason = Army_MoveEquipped(units, army, DragDrop.SourceSlot, from, place, slot, factor);
  } else {
    reason = Army_EquipFromInventory(units, army, place, DragDrop.Item, slot, factor);
  }
  return reason == EquipAllowed;
}

void ShowHint(const std::u16string& text, TGUI_Object* owner) {
  if (!text.empty() && !HintTable.empty()) Hint_ShowText(text, owner);
}

std::u16string HintText(std::string_view key) {
  if (!TextsIni || key.empty()) return {};
  TextsIni->SelectSection("Hints");
  std::u16string text = Text_Get(*TextsIni, key);
  // The selected section is state kept in the shared TextsIni, so it is set back to Texts before
  // returning.
  TextsIni->SelectSection("Texts");
  return text;
}

void SlotDown(TItemSlot& slot) {
  // An empty slot never gets isPressed, and without that flag SlotDrag starts nothing.
  if (slot.Item == 0) return;
  slot.PressX = GUI_MouseX, slot.PressY = GUI_MouseY;
  slot.Flags |= isPressed;
}

void SlotDrag(TItemSlot& slot) {
  // Squared distances are compared, in 64 bits so that the products cannot overflow. If
  // DragStartDistance were 5, an offset of 3 and 4 gives 25, which is not below 25, and the drag
  // starts.
  const int64_t dx = GUI_MouseX - slot.PressX, dy = GUI_MouseY - slot.PressY;
  if (DragDrop.Dragging || !(slot.Flags & isPressed) || (slot.Flags & isRefused) || slot.Item == 0 ||
      slot.Kind == ikBuyCell || dx * dx + dy * dy < int64_t(DragStartDistance) * DragStartDistance)
    return;
  // Must come before the slot is emptied below, since it copies the item and its picture from the
  // slot.
  DragDrop.BeginItem(slot);
  if (slot.IsEquipment()) {
    DragDrop.GrabX = GUI_MouseX - slot.X, DragDrop.GrabY = GUI_MouseY - slot.Y;
    // Remembers the wearer now, because the selection may differ by the time of the drop.
    Selected(DragDrop.SourceArmy, DragDrop.SourceSlot);
    // Empties the picture only; the unit in the campaign wears the item until a drop succeeds.
    slot.SetItem(0);
    DragDrop_Sound(isInvItemRemove);
  } else {
    // An item from a list hangs by the middle of its cell, whatever point was pressed; one from an
    // equipment slot keeps the pressed point.
    DragDrop.GrabX = DragDrop.GrabY = ItemCellWidth / 2;
    if (TInventoryList* list = slot.List) {
      list->RemoveItem(slot.Index, list->CurrentPage);
      list->PreviousPage = list->CurrentPage;
      list->Rebuild();
      list->Layout(true);
    }
    DragDrop_Sound(isInvItemDrag);
  }
  DropRegions(slot, true);
}

void SlotEnter(TItemSlot& slot) {
  if (DragDrop.Dragging && DragDrop.Kind == dkItem) {
    slot.Flags |= isHovered;
    if (slot.Kind < ikLeftHand || slot.Kind > ikHorseItem2) return;
    int32_t army = 0, place = 0;
    // With no personage selected there is nobody to wear the item, which counts as a refusal.
    const uint8_t reason =
        Selected(army, place)
            ? ItemDropReason(army, place, ItemSlot_EquipNumber(slot.Kind, ItemScreen.CampWindow))
            : uint8_t(EquipUnknownKind);
    // The slot the item came from is never marked refused, so coming back over it shows the item's
    // own hint.
    if (reason != EquipAllowed && &slot != DragDrop.Source) {
      slot.Flags |= isRefused;
      if (ItemScreen.EquipRefusalText) ShowHint(ItemScreen.EquipRefusalText(reason), slot.Widget.get());
    } else if (ItemScreen.ShowItemHint) {
      ItemScreen.ShowItemHint(DragDrop.Item, slot.Kind, slot.Widget.get());
    }
    return;
  }
  if (slot.Item == 0) return;
  slot.Flags |= isHovered;
  if (ItemScreen.ShowItemHint) ItemScreen.ShowItemHint(slot.Item, slot.Kind, slot.Widget.get());
}

// Equipping by drag is completed here and not in SlotUp. When it succeeds, Dragging is off and a
// later SlotUp only closes the drop regions; when it fails, the drag is still on and SlotUp puts
// the item back.
void SlotMove(TItemSlot& slot) {
  if (!slot.IsEquipment()) {
    if (slot.List) slot.List->Wheel();
    return;
  }
  if (!DragDrop.Dragging || DragDrop.Kind != dkItem) return;
  if (slot.Flags & isRefused) {
    slot.Flags &= uint8_t(~isRefused);
    if (ItemScreen.ShowItemHint) ItemScreen.ShowItemHint(DragDrop.Item, slot.Kind, slot.Widget.get());
    return;  // the release then puts the item back
  }
  int32_t army = 0, place = 0;
  // Copied because End clears both fields, while the report and the reloads still need them.
  TItemSlot* source = DragDrop.Source;
  const int32_t item = DragDrop.Item;
  if (!Selected(army, place) || !EquipDragged(army, place, ItemSlot_EquipNumber(slot.Kind, false), 1.0f))
    return;
  DragDrop_Sound(isInvItemEquip);
  if (ItemScreen.ItemAction) ItemScreen.ItemAction(0, item);
  // No putting back: the campaign has already moved the item, and the reloads below show its new
  // place.
  DragDrop.End(false);
  if (source) DropRegions(*source, false);
  ReloadLists(source);
  ReloadLists(&slot);
  if (ItemScreen.RefreshPersonage) ItemScreen.RefreshPersonage();
}

void SlotUp(TItemSlot& slot) {
  // Done even when no drag is left, so the lists stop taking drops after every release.
  DropRegions(slot, false);
  if (!DragDrop.Dragging || DragDrop.Kind != dkItem) return;
  DragDrop.End(true);
  if (slot.List) {
    slot.List->PreviousPage = slot.List->CurrentPage;
    slot.List->Rebuild();
    slot.List->Layout(true);
  }
  if (slot.IsEquipment() && ItemScreen.RefreshPersonage) ItemScreen.RefreshPersonage();
}

// An item taken from a worn slot changes the campaign, while one from a list cell only returns to
// the view. If the campaign refuses the first, the drag is left alive and nothing is reported.
void ListDrop(TInventoryList& list) {
  if (!DragDrop.Dragging || DragDrop.Kind != dkItem) return;
  TItemSlot* source = DragDrop.Source;
  const int32_t item = DragDrop.Item;
  const int32_t from = SourceEquipNumber();
  if (from > 0) {
    // Taken off into the army's inventory: the campaign changes here.
    if (!Army_UnequipToInventory(ItemScreen_Units(), DragDrop.SourceArmy, DragDrop.SourceSlot, from)) return;
    DragDrop.End(false);
    ReloadLists(source);
    list.Reload();
    if (ItemScreen.RefreshPersonage) ItemScreen.RefreshPersonage();
  } else {
    // From a cell of the same inventory: only the view had taken it.
    list.AddItem(item);
    // The item was added to the list just above; ending with a put-back would add it a second
    // time.
    DragDrop.End(false);
    list.PreviousPage = list.CurrentPage;
    list.Rebuild();
    list.Layout(true);
  }
  // Both branches report 1, where an equip by SlotMove reports 0.
  if (ItemScreen.ItemAction) ItemScreen.ItemAction(1, item);
  list.AcceptDrops(false);
  if (source) DropRegions(*source, false);
  if (ItemScreen.RefreshMarket) ItemScreen.RefreshMarket();
}

}  // namespace

void TDragDrop::Init() {
  Dragging = false;
  Kind = 0;
  UnitCopy.reset();
  GrabX = GrabY = 0;
  Picture = -1;
  Item = Style = 0;
  Source = nullptr;
  SourcePanel = nullptr;
  SourceArmy = SourceSlot = 0;
  SourcePlace = -1;
}

// Two numberings meet here: place is the position on the panel, rosterSlot the unit's place in the
// army. The unit is copied for drawing; if the roster place holds none, the drag runs but nothing
// is drawn.
void TDragDrop::BeginUnit(TDragPanel& panel, int32_t place, int32_t rosterSlot) {
  Dragging = true;
  Kind = dkUnit;
  Style = panel.Style();
  SourcePanel = &panel;
  SourceArmy = panel.Army();
  SourceSlot = rosterSlot;
  SourcePlace = place;
  const TUnit* unit = ItemScreen_Units().Place(SourceArmy, rosterSlot);
  UnitCopy = unit ? std::make_unique<TUnit>(*unit) : nullptr;
}

// Leaves the grab offset and the source army and slot alone; SlotDrag fills them in after this
// call.
void TDragDrop::BeginItem(TItemSlot& slot) {
  Dragging = true;
  Kind = dkItem;
  Item = slot.Item;
  Source = &slot;
  UnitCopy.reset();
  Picture = slot.IconSprite();
}

// Putting back restores the view only and has to come first, as it reads the fields cleared below.
// Kind and the grab offset keep their old values, so Kind means something only while Dragging is
// true; test Dragging first.
void TDragDrop::End(bool putBack) {
  if (Dragging && putBack) {
    if (Kind == dkItem && Source) {
      if (Source->List)
        Source->List->AddItem(Item);
      else
        Source->SetItem(Item);
    } else if (Kind == dkUnit && SourcePanel) {
      SourcePanel->Rebind();
    }
  }
  UnitCopy.reset();
  Item = Style = 0;
  Source = nullptr;
  SourcePanel = nullptr;
  SourceArmy = SourceSlot = 0;
  SourcePlace = -1;
  Picture = -1;
  Dragging = false;
}

void TDragDrop::Draw() {
  if (!Dragging) return;
  // Keeps the grabbed point under the pointer: grabbed 20 to the right of the left edge, with the
  // mouse at 500, the picture is drawn at 480.
  const int32_t x = GUI_MouseX - GrabX, y = GUI_MouseY - GrabY;
  if (Kind == dkItem)
    Screen_DrawSprite(Picture, x, y, -1);
  else if (Kind == dkUnit && UnitCopy && DragDrop_DrawUnit)
    DragDrop_DrawUnit(*UnitCopy, x, y);
}

// The handlers keep the slot's address, so the slot must stay at that address for as long as its
// widget can call them. Binding replaces any handlers set before.
void DragDrop_BindSlot(TItemSlot& slot) {
  TGUI_Object& widget = *slot.Widget;
  TItemSlot* s = &slot;
  widget.OnLeftDown = [s](TGUI_Object*) { SlotDown(*s); };
  widget.OnDrag = [s](TGUI_Object*) { SlotDrag(*s); };
  widget.OnEnter = [s](TGUI_Object*) { SlotEnter(*s); };
  // Dropping isPressed here means a drag can start only after a new press on the slot.
  widget.OnLeave = [s](TGUI_Object*) { s->Flags &= uint8_t(~(isHovered | isPressed | isRefused)); };
  widget.OnMove = [s](TGUI_Object*) { SlotMove(*s); };
  widget.OnLeftUp = [s](TGUI_Object*) { SlotUp(*s); };
}

// Needs DropRegion to exist already, and the list must not move in memory while the region can
// call back.
void DragDrop_BindList(TInventoryList& list) {
  TInventoryList* l = &list;
  list.DropRegion->OnMove = [l](TGUI_Object*) { ListDrop(*l); };
}

// ---- Army panel places ----------------------------------------------------------------------------

void DragDrop_PlaceDrag(TDragPanel& panel, int32_t place, int32_t pressX, int32_t pressY) {
  const int64_t dx = GUI_MouseX - pressX, dy = GUI_MouseY - pressY;
  if (panel.Style() > 1 || DragDrop.Dragging ||
      dx * dx + dy * dy < int64_t(DragStartDistance) * DragStartDistance)
    return;
  const int32_t slot = Army_UnitAtPanelPlace(ItemScreen_Units(), panel.Army(), place);
  // Roster slot 0 means the panel place is empty, so there is nothing to pick up.
  if (slot == 0 || panel.HoveredPlace() < 0) return;
  DragDrop.BeginUnit(panel, place, slot);
  if (TGUI_Object* widget = panel.PlaceWidget(place))
    DragDrop.GrabX = GUI_MouseX - widget->X, DragDrop.GrabY = GUI_MouseY - widget->Y;
  // Only the portrait goes; the army's roster is unchanged until Army_MoveUnit runs in the drop.
  panel.ClearPortrait(place);
  panel.SelectedPlace() = -1;
}

// Returns the hint for the caller to show. Without a drag it tells why the unit cannot fight, the
// first match winning: Health 0 with unpaid upkeep gives the dead text, not the money one. A
// refusal during a drag replaces that text.
std::u16string DragDrop_PlaceEnter(TDragPanel& panel, int32_t place) {
  const TUnitContext& units = ItemScreen_Units();
  const int32_t slot = Army_UnitAtPanelPlace(units, panel.Army(), place);
  const TUnit* unit = slot > 0 ? units.Place(panel.Army(), slot) : nullptr;
  std::string_view key;
  if (unit)
    key = unit->Health == 0        ? "NotFightInBattle_Dead"
          : unit->Health == 1      ? "NotFightInBattle_Wounded"
          : unit->UnpaidUpkeep > 0 ? "NotFightInBattle_NoMoney"
                                   : "";
  std::u16string hint = HintText(key);
  bool refused = false;
  // Moves within one army are not questioned here; only a unit coming from another army can be
  // refused.
  if (DragDrop.Dragging && DragDrop.Kind == dkUnit && DragDrop.SourceArmy != panel.Army()) {
    const std::string_view refusal =
        Army_UnitMoveRefusal(units, DragDrop.SourceArmy, DragDrop.SourceSlot, panel.Army(), place);
    if (!refusal.empty()) refused = true, hint = HintText(refusal);
  } else if (DragDrop.Dragging && DragDrop.Kind == dkItem && unit) {
    const uint8_t reason = ItemDropReason(panel.Army(), slot, 0);
    if (reason != EquipAllowed) {
      refused = true;
      if (ItemScreen.EquipRefusalText) hint = ItemScreen.EquipRefusalText(reason);
    }
  }
  // This -1 is how the refusal reaches DragDrop_PlaceDrop, which drops nothing on a negative
  // hovered place.
  panel.HoveredPlace() = refused ? -1 : place;
  panel.SetRefused(place, refused);
  return hint;
}

void DragDrop_PlaceDrop(TDragPanel& panel, int32_t place) {
  if (panel.Style() > 1 || !DragDrop.Dragging) return;
  const int32_t hovered = panel.HoveredPlace();
  // The mark and the hint are cleared but the drag stays alive; for a unit, DragDrop_PlaceCancel
  // then sends it back.
  if (hovered < 0) {
    panel.SetRefused(place, false);
    if (!HintTable.empty()) HintTable[0].Reset();
    return;
  }
  const TUnitContext& units = ItemScreen_Units();
  if (DragDrop.Kind == dkUnit) {
    TDragPanel* source = DragDrop.SourcePanel;
    const int32_t sourceArmy = DragDrop.SourceArmy, sourceSlot = DragDrop.SourceSlot;
    // Looked up before the move, since afterwards the place holds the dragged unit. Above 0 it
    // names the unit that was standing there, which is reported below as going the other way.
    const int32_t target = Army_UnitAtPanelPlace(units, panel.Army(), hovered);
    if (!Army_MoveUnit(units, sourceArmy, sourceSlot, panel.Army(), hovered)) {
      // Nowhere to put it (every roster place of the army in use): it goes back, selected in the
      // panel it came from.
      (source ? *source : panel).SelectedPlace() = DragDrop.SourcePlace;
      DragDrop.End(true);
      return;
    }
    // Has to run before End, which sets SourcePlace to -1.
    panel.SwapRenderRecords(DragDrop.SourcePlace, hovered);
    // Reported only when the unit changes armies. From army 0, slot 5, onto slot 3 of army 2:
    // first 47 with HeroArmy and 5, then 48 with 2 and 3. Onto an empty place only the first is
    // sent.
    if (sourceArmy != panel.Army() && ItemScreen.UnitAction) {
      const bool fromGarrison = sourceArmy > 0;
      ItemScreen.UnitAction(fromGarrison ? 48 : 47, fromGarrison ? panel.Army() : HeroArmy, sourceSlot);
      if (target > 0)
        ItemScreen.UnitAction(fromGarrison ? 47 : 48, fromGarrison ? HeroArmy : panel.Army(), target);
    }
    panel.SelectedPlace() = hovered;
    DragDrop.End(false);
    if (source && source != &panel) source->Rebind();
    panel.Rebind();
    return;
  }
  const int32_t slot = Army_UnitAtPanelPlace(units, panel.Army(), hovered);
  TItemSlot* source = DragDrop.Source;
  // Slot 0 lets the item go to its natural slot. An empty place or a refusal returns with the drag
  // still alive.
  if (slot == 0 || !EquipDragged(panel.Army(), slot, 0, Army_AlchemyFactor(units, HeroArmy))) return;
  DragDrop.End(false);
  if (source) DropRegions(*source, false);
  ReloadLists(source);
  if (ItemScreen.RefreshPersonage) ItemScreen.RefreshPersonage();
  DragDrop_Sound(isInvItemDrop);
}

void DragDrop_PlaceCancel(TDragPanel& panel, int32_t /*place*/) {
  // A release over an accepted place has dropped already; a drag still alive was let go over a
  // refused place or over no place at all, and goes back.
  if (panel.Style() > 1 || !DragDrop.Dragging || DragDrop.Kind != dkUnit) return;
  // Read before End, which clears SourcePlace, so that the returned unit is selected again.
  panel.SelectedPlace() = DragDrop.SourcePlace;
  DragDrop.End(true);
}

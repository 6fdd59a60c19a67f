#pragma once
// The one drag of the camp and building windows: an army panel's unit or an item of a list cell or
// an equipment slot, from the press that moved 3 pixels to the drop (or the release that puts it
// back). The campaign changes only at the drop, through one call of ItemActions.h; during the drag
// the widgets only show the dragged thing as taken.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TGUI_Object;
class TItemSlot;
class TInventoryList;
struct TUnit;

enum : uint8_t { dkItem = 1, dkUnit = 2 };

// What a unit drag needs of an army panel; the army panels implement it and call the
// DragDrop_Place* handlers below from the handlers of their places.
class TDragPanel {
 public:
  virtual ~TDragPanel() = default;
  virtual int32_t Army() const = 0;
  virtual int32_t Style() const = 0;
  virtual int32_t& HoveredPlace() = 0;
  virtual int32_t& SelectedPlace() = 0;
  virtual TGUI_Object* PlaceWidget(int32_t place) = 0;
  // The place's portrait drawn with the refused glow.
  virtual void SetRefused(int32_t place, bool refused) = 0;
  // The place's portrait shows no unit (its unit is being dragged).
  virtual void ClearPortrait(int32_t place) = 0;
  // Every portrait bound again to the army's formation.
  virtual void Rebind() = 0;
  // The personage render records of the camp, swapped with the units they show.
  virtual void SwapRenderRecords(int32_t /*from*/, int32_t /*to*/) {}
};

struct TDragDrop {
  bool Dragging = false;
  uint8_t Kind = 0;
  std::unique_ptr<TUnit> UnitCopy;
  int32_t GrabX = 0, GrabY = 0;
  int32_t Picture = -1;  // an item's icon sprite
  int32_t Item = 0;      // an item drag's reference
  int32_t Style = 0;     // a unit drag's panel style
  TItemSlot* Source = nullptr;
  TDragPanel* SourcePanel = nullptr;
  int32_t SourceArmy = 0;
  int32_t SourceSlot = 0;    // roster place 1..15
  int32_t SourcePlace = -1;  // the panel place it was taken from

  void Init();
  void BeginUnit(TDragPanel& panel, int32_t place, int32_t rosterSlot);
  void BeginItem(TItemSlot& slot);
  void End(bool putBack);
  void Draw();
};
extern TDragDrop DragDrop;

// Draws a dragged unit's portrait at the pointer: the army panels' portrait style 4
// (PersIcon_DrawDragged); empty: none.
extern std::function<void(const TUnit& unit, int32_t x, int32_t y)> DragDrop_DrawUnit;
// Plays an interface sound when the sounds are on (TInterfaceSound).
void DragDrop_Sound(int32_t sound);

// The handlers of item cells and equipment slots, and of a list's drop region.
void DragDrop_BindSlot(TItemSlot& slot);
void DragDrop_BindList(TInventoryList& list);

// The army panel places' handlers (styles 0 and 1): drag start, drop test (returns the hint text,
// a refusal's when refused), drop and cancel.
void DragDrop_PlaceDrag(TDragPanel& panel, int32_t place, int32_t pressX, int32_t pressY);
std::u16string DragDrop_PlaceEnter(TDragPanel& panel, int32_t place);
void DragDrop_PlaceDrop(TDragPanel& panel, int32_t place);
void DragDrop_PlaceCancel(TDragPanel& panel, int32_t place);

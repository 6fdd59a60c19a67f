#pragma once
// The item widgets of the camp, the building window and the personage pop-up: scrolling item lists
// with eight pages of item kinds, their cells, the market's trade cells with price and a buy or
// sell button, and the single equipment slots of a personage. Cells and slots are one record,
// TItemSlot, told apart by their kind. The lists load their items from an army's inventory or a
// building's goods, sort and page them, mark what the selected personage can use, lay themselves
// out and scroll; what changes the campaign goes through ItemActions.h.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_GUI/Object.h"

class TGUI_Window;
class TGUI_Button;
class TGUI_Label;
class TGUI_ScrollBar;
class TInventoryList;
struct TRulesTables;
struct TUnit;
struct TUnitContext;

// Slot kinds.
enum : uint8_t {
  ikListCell = 0,  // a camp or army list
  ikSellCell = 1,  // the player's goods in a market
  ikBuyCell = 2,   // the market's goods
  ikTrophy = 3,    // made by no screen
  ikDefault = 4,   // a default item
  ikLeftHand = 5,  // ikLeftHand..ikHorseItem2: the equipment slots
  ikRightHand = 6,
  ikBody = 7,
  ikHead = 8,
  ikHorse = 9,
  ikAlterWeapon = 10,
  ikAmulet1 = 11,  // 11..14 amulets
  ikBelt1 = 15,    // 15, 16 belts
  ikBelt3 = 17,
  ikHorseItem1 = 18,
  ikHorseItem2 = 19,
  ikPopupLarge = 20,
  ikPopupSmall = 21,
};
// Flags of TItemSlot.
enum : uint8_t { isHovered = 1, isPressed = 2, isRefused = 4 };

constexpr int32_t ItemCellWidth = 96;
constexpr int32_t ItemCellsPerRow = 4;
// A trade cell's button is no wider than its column less a gap, so the buttons of a row stand apart
// and the last column's ends inside the list, clear of its scroll bar.
constexpr int32_t TradeButtonWidth = ItemCellWidth - 4;
// The coin at the left end of the trade button's picture, and the room its caption has beside it.
constexpr int32_t TradeCoinWidth = 22, TradeCaptionWidth = TradeButtonWidth - TradeCoinWidth - 4;
constexpr int32_t ItemListPages = 8;
constexpr int32_t MarketGoods = 40;
// A drag starts once the pointer is this far from the press point.
constexpr int32_t DragStartDistance = 3;

// What the item widgets ask of the screen that shows them; the camp and the building window set
// it when they open. Empty entries do nothing.
struct TItemScreenHooks {
  // The campaign they price and equip against; nil: the running game's session.
  const TUnitContext* Units = nullptr;
  // The selected personage (army, roster place); false when none.
  std::function<bool(int32_t& army, int32_t& place)> SelectedPersonage;
  // The personage's display after its equipment changed (the camp refreshes the personage, the
  // building window refills its equipment slots).
  std::function<void()> RefreshPersonage;
  // After a drop into a list: the building window's market and army list.
  std::function<void()> RefreshMarket;
  // The item's hint over the widget of a slot of the given kind (the item description texts; the
  // kind decides whether the item's list price is told).
  std::function<void(int32_t item, int32_t kind, TGUI_Object* owner)> ShowItemHint;
  // The text of an equipment refusal (a Unit_CanEquip reason).
  std::function<std::u16string(uint8_t reason)> EquipRefusalText;
  // The telemetry's item action: 0 equipped, 1 dropped into a list, 2 returned to a list.
  std::function<void(int32_t action, int32_t item)> ItemAction;
  // The telemetry's unit action (47 into the player's army, 48 into another) of a roster place.
  std::function<void(int32_t code, int32_t army, int32_t slot)> UnitAction;
  // The camp's "cb_TakeHorse" switch, for the camp's own drop test.
  bool TakeHorse = false;
  bool CampWindow = false;
  // -1: the option "IndividualSort" orders the lists; 0 or 1 in its place (a replay of the game).
  int8_t IndividualSort = -1;
};
// Whether the lists are ordered by the selected personage's use of the items.
bool ItemScreen_IndividualSort();
extern TItemScreenHooks ItemScreen;
const TUnitContext& ItemScreen_Units();

// The page 1..7 of an item (8 is "all"): by the item's main type.
int32_t Item_Page(const TRulesTables& rules, int32_t reference);
// The player's price in the building its army stands in; sell: what the player receives.
int32_t Item_PlayerPrice(int32_t item, bool sell);
// -1 the unit cannot use the item, 0 neutral, 1 it would gain strength.
int32_t Item_UseMark(const TUnit& unit, int32_t item);
// Unit_CanEquip for what the screens only show (marks, drop tests): the rules' generator, which
// the answer may draw from, is left as it was, so that hovering changes no later roll.
uint8_t Unit_CanEquipShown(const TUnit& unit, int32_t item, int32_t slot);
// The equipment slot 1..14 a slot kind shows, 0 for lists and pop-up slots; with campSwitch the
// right hand and the spare weapon follow the camp's "cb_TakeHorse".
int32_t ItemSlot_EquipNumber(int32_t kind, bool campSwitch);
// The text key of an empty slot of the kind; empty for kinds without one.
std::string_view ItemSlot_EmptyKey(int32_t kind, bool takeHorse);
// The side of a slot kind in pixels (trade cells are 144 high).
int32_t ItemSlot_Size(int32_t kind);

// One list cell, trade cell or equipment slot.
class TItemSlot {
  // The price and the use mark, worked out when first asked (drawn, laid out, marked for trade),
  // not when the item is set: a list of hundreds of items shows a few rows, and its rebuild would
  // cost more than its sort. Setting the item or marking the list for another personage forgets
  // them. Kept beside the item, which a rebuild sets in every cell too.
  mutable int32_t PriceValue = 0, MarkValue = 0;
  mutable bool PriceKnown = true, MarkKnown = true;

 public:
  bool Affordable = false;
  uint8_t Kind = 0;
  int32_t Item = 0;
  int32_t Icon = -1;   // own icon sprite (kinds 4, 11..16, 20, 21)
  int32_t Extra = -1;  // drawn beside the cell at alpha 180
  TGUI_Window* Window = nullptr;
  TInventoryList* List = nullptr;     // nil for equipment slots
  TInventoryList* Partner = nullptr;  // receives the items taken off this slot
  std::unique_ptr<TGUI_Object> Widget;
  std::unique_ptr<TGUI_Button> TradeButton;
  std::unique_ptr<TGUI_Label> TradeLabel, PriceLabel;
  bool Shown = false;
  int32_t X = 0, Y = 0;
  int32_t PressX = 0, PressY = 0;
  uint8_t Flags = 0;
  int32_t Index = -1;  // the cell's index in its list

  TItemSlot();
  TItemSlot(const TItemSlot&) = delete;
  TItemSlot& operator=(const TItemSlot&) = delete;
  ~TItemSlot();

  void Init(TGUI_Window* window, TInventoryList* list, int32_t x, int32_t y, uint8_t kind);
  void SetItem(int32_t reference);
  void SetPos(int32_t x, int32_t y);
  void Hide();
  void Enable();
  void Disable();
  void Draw();
  // Names the widget in its window, for scripted input ("ItemCell3" is found as "itemcell3").
  void SetName(const std::string& name);
  void NameTradeButton();
  bool IsEquipment() const { return Kind > ikTrophy; }
  // The icon drawn for the item: the slot's own copy or the item's shared icon.
  int32_t IconSprite() const;
  // Integer gold: the item's cost, or for a trade cell the player's price where its army stands.
  int32_t Price() const;
  // -1 the list's personage cannot use the item, 0 neutral, 1 it would gain strength.
  int32_t UseMark() const;

 private:
  void CreateTradeButton();
  // Kinds with their own icon sprite: a copy of the item's shared icon.
  void CopyIcon();
  friend class TInventoryList;
};

class TInventoryList {
 public:
  TGUI_Window* Window = nullptr;
  bool Shown = false;
  uint8_t Kind = 0;  // 0 the camp's list, 1 the army's list in a market, 2 the market's goods
  TInventoryList* Partner = nullptr;
  TGUI_ScrollBar* ScrollBar = nullptr;
  TGUI_ObjectEvent TradeHandler;
  std::unique_ptr<TGUI_Object> DropRegion, BackRegion;
  int32_t Marker = -1, Highlight = -1;
  std::vector<std::unique_ptr<TItemSlot>> Cells;
  std::array<std::vector<int32_t>, ItemListPages + 1> Pages;  // 1..8
  std::array<float, ItemListPages + 1> PageScroll{};
  int32_t FilterType = 0, CurrentPage = 0, PreviousPage = 0, ScrollOffset = 0;
  // A rebuild gave the cells other items (or added cells): the next layout places them all.
  bool CellsChanged = false;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  int32_t Owner = -1;  // the army or building last loaded
  // The personage the cells' use marks are for, as it was at the last rebuild or marking.
  std::unique_ptr<TUnit> MarkUnit;

  TInventoryList() = default;
  TInventoryList(const TInventoryList&) = delete;
  TInventoryList& operator=(const TInventoryList&) = delete;
  ~TInventoryList();

  void Init(TGUI_Window* window, uint8_t kind);
  void AttachScrollBar(std::string_view barName, std::string_view markerName);
  // Kinds 0 and 1: an army's inventory; kind 2: a building's goods.
  void LoadFrom(int32_t owner);
  void StoreTo(int32_t owner) const;
  void AddItem(int32_t reference);
  void RemoveItem(int32_t index, int32_t page);
  void SetFilter(int32_t filterType);
  void ShowPageSwitches(int32_t page);
  void Rebuild();
  void MarkUsable(const TUnit& unit);
  void Layout(bool force);
  void Place(int32_t x, int32_t y, int32_t width, int32_t height);
  void Hide();
  void Draw();
  // The wheel's scroll step of the list's scroll bar.
  void Wheel();
  int32_t RowHeight() const { return Kind == 0 ? 96 : 144; }
  // The cells a full view shows: 4 per whole row of the height.
  int32_t ViewCells() const;
  // The current page's items (none for page 7 and before a filter is set).
  const std::vector<int32_t>* Current() const;
  // Mouse input of the drop region (drawn highlighted while on).
  void AcceptDrops(bool on);
  // Loads the owner's items again and shows the current page anew (after a campaign change).
  void Reload();

 private:
  TItemSlot& NewCell();
};

/*
 * Keeps the lists of item cells shown for an army's inventory or a market's goods, and the single
 * equipment slots. LoadFrom sorts campaign items onto category pages, SetFilter picks a page,
 * Rebuild orders it and hands one item to each cell, and Layout places the cells for the scroll
 * position. StoreTo writes the pages back to the campaign. Edits to the pages reach the screen
 * through Rebuild followed by Layout. Prices and use marks are worked out late, when a cell is
 * drawn or asked, and kept in the cell until its item or the marked personage changes.
 */
#include "game/Widgets/ItemLists.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "campaign/Equipment.h"
#include "campaign/EquipmentOps.h"
#include "campaign/Prices.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Random.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/DragDrop.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"

// Hooks a screen may fill in. Without Units the running session's campaign is used, without
// SelectedPersonage the selection comes from Unit_CopySelected, and a negative IndividualSort
// leaves the choice to the options file.
TItemScreenHooks ItemScreen;

const TUnitContext& ItemScreen_Units() { return ItemScreen.Units ? *ItemScreen.Units : GameSession().Units; }

namespace {

constexpr int32_t kBlack = static_cast<int32_t>(0xFF000000u);
constexpr int32_t kRed = static_cast<int32_t>(0xFFFF0000u);

// The personage the use marks and the individual sort are computed for; kept between rebuilds
// like the selection it copies.
TUnit& UseMarkReference() {
  static TUnit unit{};
  return unit;
}

// When the hook names a place that holds no unit, the copy made earlier stays in use;
// Unit_CopySelected is asked only when the hook is unset or returns false.
void CopySelectedPersonage() {
  int32_t army = 0, place = 0;
  if (ItemScreen.SelectedPersonage && ItemScreen.SelectedPersonage(army, place)) {
    if (const TUnit* unit = ItemScreen_Units().Place(army, place)) UseMarkReference() = *unit;
    return;
  }
  Unit_CopySelected(UseMarkReference());
}

int32_t Font(TCandaraFont font) { return SupportRender().Fonts.Candara[font]; }

// Adds a widget the list draws itself; front: hit first. A window made from a description file
// keeps a name entry per object, which must stay beside it: the window frees the objects its
// entries call its own and draws by index.
void AddToWindow(TGUI_Window* window, TGUI_Object* object, bool front) {
  if (window == nullptr || object == nullptr) return;
  window->Objects.push_back(object);
  if (auto* graphic = dynamic_cast<TGUI_GraphicWindow*>(window)) {
    // The loop also catches up for objects pushed earlier without a name entry, so both arrays
    // have the same length afterwards.
    while (graphic->ObjectNames.size() < graphic->Objects.size())
      graphic->ObjectNames.push_back(TGUI_ObjectName{"", 2, GUI_KIND_CODE, 1});
  }
  if (front) window->SendToBack(object);
}

// The entry is set to null instead of being erased: erasing would shift the later objects away
// from their ObjectNames entries, which are matched by index.
void RemoveFromWindow(TGUI_Window* window, TGUI_Object* object) {
  if (window == nullptr || object == nullptr) return;
  for (TGUI_Object*& entry : window->Objects)
    if (entry == object) entry = nullptr;
}

// The hover frame's alpha: faded in over 120 ms after the pointer entered, out after it left.
int32_t HoverAlpha(const TGUI_Object& object, int32_t maximum) {
  // Example with maximum 255: 60 ms after entering the alpha is 255 * 60 / 120 = 127, and 30 ms
  // after leaving it is 255 - 63 = 192. An object with neither time set gives 0. The clamp holds
  // the end value once the 120 ms are over.
  const int32_t now = Clock_GetTime(false);
  int32_t alpha = 0;
  if (object.EnterTime >= 0)
    alpha = 255 * (now - object.EnterTime) / 120;
  else if (object.LeaveTime >= 0)
    alpha = 255 - 255 * (now - object.LeaveTime) / 120;
  return std::clamp(alpha, 0, 255) * maximum / 255;
}

std::u16string Number_Text(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

void DrawSprite(TGUI_Window* window, int32_t sprite, int32_t x, int32_t y, int32_t alpha) {
  // A negative sprite is skipped here, so callers may pass -1 for "no picture" without testing it
  // themselves.
  if (window == nullptr || window->Render == nullptr || sprite < 0 || window->Layer < 0) return;
  window->Render->Scene_DrawSprite(window->Layer, sprite, x, y, alpha);
}

}  // namespace

// ---- Small services -------------------------------------------------------------------------------

int32_t Item_Page(const TRulesTables& rules, int32_t reference) {
  // The order of the tests matters, as the later ones rely on the kinds already taken out: 24
  // gives page 2, 31 gives page 1, and 32 and 33 fall through to page 6. Page 7 takes unknown
  // items and kind 13; Current() has no list for it, and the "All" page does not collect it.
  const int32_t kind = Item_Kind(rules, reference);
  if (kind < 0 || kind == 13 || kind >= 35) return 7;
  if (kind <= 22 || kind == 30 || kind == 31) return 1;
  if (kind <= 26) return 2;
  if (kind == 34) return 3;
  if (kind == 27 || kind == 28) return 4;
  if (kind == 29) return 5;
  return 6;  // Horse, HorseItem
}

// The price is the one for HeroArmy at the building it stands in, whichever army the list shows.
// It is 0 when that army does not exist.
int32_t Item_PlayerPrice(int32_t item, bool sell) {
  const TUnitContext& units = ItemScreen_Units();
  const TGameArmy* army = units.Army(HeroArmy);
  return army ? Item_CalkPrice(units, sell ? 1 : 0, item, HeroArmy, army->Building) : 0;
}

uint8_t Unit_CanEquipShown(const TUnit& unit, int32_t item, int32_t slot) {
  // The random state is put back after the check, so showing a cell cannot shift the random
  // sequence the game itself goes on with.
  const uint32_t seed = Random_State();
  const uint8_t reason = Unit_CanEquip(ItemScreen_Units().Rules, unit, item, slot);
  Random_State() = seed;
  return reason;
}

// Gives 1 for an item that would improve the unit, 0 for one without gain or already used, and -1
// for one it cannot wear. EquipNotNow still counts as wearable and goes on to the gain test. A
// unit with type 0 gets 0 before any gain is calculated.
int32_t Item_UseMark(const TUnit& unit, int32_t item) {
  const uint8_t reason = Unit_CanEquipShown(unit, item, 0);
  if (reason != EquipAllowed && reason != EquipNotNow) return reason == EquipAlreadyUsed ? 0 : -1;
  if (unit.TypeIndex == 0) return 0;
  const uint32_t seed = Random_State();
  const bool gains = Unit_EquipGain(ItemScreen_Units().UnitRules(), unit, item) > 0;
  Random_State() = seed;
  return gains ? 1 : 0;
}

// Translates a slot widget's kind into the equipment slot number the campaign functions take; 0
// means the kind stands for no equipment slot. With campSwitch and TakeHorse set, the right hand
// and the alternative weapon trade their numbers 1 and 14. Both horse item kinds lead to slot 12.
int32_t ItemSlot_EquipNumber(int32_t kind, bool campSwitch) {
  const bool swapped = campSwitch && ItemScreen.TakeHorse;
  switch (kind) {
    case ikLeftHand:
      return 2;
    case ikRightHand:
      return swapped ? 14 : 1;
    case ikBody:
      return 4;
    case ikHead:
      return 3;
    case ikHorse:
      return 13;
    case ikAlterWeapon:
      return swapped ? 1 : 14;
    case 11:
    case 12:
    case 13:
    case 14:
      // Kinds 11 to 16 map onto slots 5 to 10, so kind 13 is slot 7.
      return kind - 6;
    case 15:
    case 16:
      return kind - 6;
    case ikBelt3:
      return 11;
    case ikHorseItem1:
    case ikHorseItem2:
      return 12;
    default:
      return 0;
  }
}

std::string_view ItemSlot_EmptyKey(int32_t kind, bool takeHorse) {
  // The position in the table is the slot kind, so a new kind has to be entered at its own index.
  static constexpr std::array<std::string_view, 22> kKeys = {
      "icBaggage",   "icShopSell",  "icShopBuy", "icTrophy", "icDefault",     "icHandLeft",
      "icHandRight", "icBody",      "icHead",    "icHorse",  "icAlterWeapon", "icAmulet",
      "icAmulet",    "icAmulet",    "icAmulet",  "icBelt",   "icBelt",        "",
      "icHorseItem", "icHorseItem", "",          ""};
  if (kind < 0 || kind >= int32_t(kKeys.size())) return {};
  // The two weapon keys change places here just as their slot numbers do in ItemSlot_EquipNumber;
  // the two functions must agree, or the hint would describe the other weapon.
  if (takeHorse && kind == ikRightHand) return "icAlterWeapon";
  if (takeHorse && kind == ikAlterWeapon) return "icHandRight";
  return kKeys[size_t(kind)];
}

int32_t ItemSlot_Size(int32_t kind) {
  if (kind == ikDefault) return 50;
  if (kind >= 11 && kind <= 16) return 70;
  if (kind == ikPopupLarge) return 57;
  if (kind == ikPopupSmall) return 35;
  return ItemCellWidth;
}

// ---- TItemSlot ------------------------------------------------------------------------------------

TItemSlot::TItemSlot() = default;

// The window holds plain pointers to these objects, so they are taken out before the members free
// them. The window and its render must therefore outlive the slot. PriceLabel was never added to
// the window and needs no removal.
TItemSlot::~TItemSlot() {
  RemoveFromWindow(Window, Widget.get());
  RemoveFromWindow(Window, TradeButton.get());
  RemoveFromWindow(Window, TradeLabel.get());
  if (Window && Window->Render && Icon >= 0) Window->Render->Sprite_Free(Icon);
}

void TItemSlot::Init(TGUI_Window* window, TInventoryList* list, int32_t x, int32_t y, uint8_t kind) {
  Window = window;
  List = list;
  Kind = kind;
  Partner = nullptr;
  Item = 0;
  PriceValue = MarkValue = 0;
  // An empty slot starts with price and mark known as 0, so nothing is calculated until SetItem
  // clears the flags.
  PriceKnown = MarkKnown = true;
  T3D_Render* render = window ? window->Render : nullptr;
  // Slots with a size of their own need a private sprite, because resizing the shared icon would
  // change it in every cell that shows it. Other kinds keep Icon at -1 and draw the shared icon
  // directly.
  const bool ownIcon = kind == ikDefault || (kind >= 11 && kind <= 16) || kind >= ikPopupLarge;
  Icon = ownIcon && render ? render->Sprite_Create(0, 0, 0) : -1;
  Extra = -1;
  Shown = false;
  X = x, Y = y;
  Flags = 0;
  Widget = std::make_unique<TGUI_Object>(render);
  const int32_t size = ItemSlot_Size(kind);
  Widget->X = x, Widget->Y = y;
  Widget->Width = size;
  Widget->Height = kind == ikSellCell || kind == ikBuyCell ? 144 : size;
  Widget->Input = 0;
  Widget->Tag = 0;
  if (kind == ikDefault || kind >= ikPopupLarge) {
    // The handler keeps this slot's address, so a slot must stay where it is in memory after Init.
    // NewCell meets this by holding each cell through a pointer.
    Widget->OnEnter = [this](TGUI_Object* sender) {
      if (Item != 0 && ItemScreen.ShowItemHint) ItemScreen.ShowItemHint(Item, Kind, sender);
    };
  } else {
    DragDrop_BindSlot(*this);
  }
  PriceLabel = std::make_unique<TGUI_Label>(render);
  PriceLabel->SetFont(Font(font19));
  PriceLabel->Color = kBlack;
  PriceLabel->Align = 3;
  PriceLabel->SetBlending(2);  // black text: drawn over, not added
  if (kind == ikSellCell || kind == ikBuyCell) CreateTradeButton();
  AddToWindow(window, Widget.get(), false);
}

namespace {

// Gives an object of the window its name for scripted input.
void NameObject(TGUI_Window* window, const TGUI_Object* object, const std::string& name) {
  // Objects and ObjectNames are matched by index, so the object must already be in the window;
  // otherwise nothing is named. The search ends at the shorter array.
  auto* graphic = dynamic_cast<TGUI_GraphicWindow*>(window);
  if (!graphic || !object) return;
  std::string lower = name;
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  for (size_t i = 0; i < graphic->Objects.size() && i < graphic->ObjectNames.size(); ++i)
    if (graphic->Objects[i] == object) graphic->ObjectNames[i].Name = lower;
}

}  // namespace

void TItemSlot::SetName(const std::string& name) { NameObject(Window, Widget.get(), name); }

// "b_Sell3" or "b_Buy3": the trade button of the list's fourth cell, once the cell has its place.
void TItemSlot::NameTradeButton() {
  // Init builds the trade button before NewCell has given the cell its Index, which is why NewCell
  // calls this once more afterwards.
  if (TradeButton && Index >= 0)
    NameObject(Window, TradeButton.get(), (Kind == ikSellCell ? "b_Sell" : "b_Buy") + std::to_string(Index));
}

void TItemSlot::CreateTradeButton() {
  // Both Init and SetPos call this; an existing button is kept.
  if (TradeButton) return;
  T3D_Render* render = Window ? Window->Render : nullptr;
  TradeButton = std::make_unique<TGUI_Button>(render);
  const auto& looks = SharedSprites.TradeButtons[0];
  TradeButton->Normal = looks[0];
  TradeButton->Pressed = looks[1];
  TradeButton->Hover = looks[2];
  TradeButton->DisabledLook = looks[3];
  TradeButton->Current = looks[0];
  TradeButton->Sprite = looks[0];
  if (const T3D_Sprite* look = render ? render->Sprite_Get(looks[0]) : nullptr) {
    TradeButton->Width = std::min(GUI_Round(look->Width), TradeButtonWidth);
    TradeButton->Height = GUI_Round(look->Height);
    // The looks are shared by every trade button: each is drawn at the button's width.
    for (int32_t slot : looks)
      if (T3D_Sprite* sprite = render->Sprite_Get(slot);
          sprite && GUI_Round(sprite->Width) != TradeButton->Width)
        sprite->SetSize(-1, float(TradeButton->Width), sprite->Height), sprite->SetState(0x300, 2);
  }
  // The button starts hidden and without input. SetPos shows it once the cell has an item with a
  // price of at least 1.
  TradeButton->Visible = 0;
  TradeButton->Input = 0;
  TradeLabel = std::make_unique<TGUI_Label>(render);
  TradeLabel->Width = 100, TradeLabel->Height = 30;
  TradeLabel->Align = 2;
  TradeLabel->Color = kBlack;
  TradeLabel->SetBlending(2);
  TradeLabel->Input = 0;
  TradeLabel->SetFont(Font(font21));
  if (TextsIni) {
    TextsIni->SelectSection("Texts");
    // The caption stands right of the button's coin: a longer language's word takes a smaller
    // letter, and only one too long even for that is squeezed.
    const std::u16string text = Text_Get(*TextsIni, Kind == ikSellCell ? "icSell" : "icBuy");
    for (const TCandaraFont font : {font21, font19, font17, font15}) {
      // The limit is lifted while each font is tried, so that Width is the word's natural width.
      // It is set again below, after the letter size has been chosen.
      TradeLabel->WidthLimit = 0;
      TradeLabel->SetFont(Font(font));
      TradeLabel->SetText(u"");
      TradeLabel->SetText(text);
      if (TradeLabel->Width <= TradeCaptionWidth) break;
    }
    TradeLabel->WidthLimit = TradeCaptionWidth;
    TradeLabel->SetText(u"");
    TradeLabel->SetText(text);
  }
  if (Window) {
    // The cell's widget is 144 high and covers the button too, so the button goes in front to get
    // the click. The caption takes no input and can stay behind.
    AddToWindow(Window, TradeButton.get(), true);
    AddToWindow(Window, TradeLabel.get(), false);
    NameTradeButton();
  }
}

// Returns the slot's own sprite, or else the shared icon of the item's image. An unknown item or
// an image outside the table gives -1, which DrawSprite skips.
int32_t TItemSlot::IconSprite() const {
  if (Icon >= 0) return Icon;
  const TItems* item = Item_Of(ItemScreen_Units().Rules, Item);
  const auto& icons = ItemScreen_Units().Rules.ItemIconSprites;
  if (!item || item->Image < 0 || size_t(item->Image) >= icons.size()) return -1;
  return icons[size_t(item->Image)];
}

// Forgets the old price and mark without calculating new ones, so a rebuild of a long page stays
// cheap. Extra belongs to the former item and is cleared with it.
void TItemSlot::SetItem(int32_t reference) {
  Item = reference;
  Extra = -1;
  PriceKnown = MarkKnown = false;
  if (Icon >= 0) CopyIcon();
}

void TItemSlot::CopyIcon() {
  T3D_Render* render = Window ? Window->Render : nullptr;
  if (render) {
    // A copy of the shared icon (its texture and coordinates), sized to the slot.
    const TItems* item = Item_Of(ItemScreen_Units().Rules, Item);
    const auto& icons = ItemScreen_Units().Rules.ItemIconSprites;
    const int32_t shared =
        item && item->Image >= 0 && size_t(item->Image) < icons.size() ? icons[size_t(item->Image)] : -1;
    // The old copy is freed before the new one is made. An empty slot gets a blank sprite instead
    // of -1, since a negative Icon would mark the slot as having no sprite of its own and SetItem
    // would stop copying icons into it.
    render->Sprite_Free(Icon);
    Icon = shared >= 0 && render->Sprite_Get(shared) ? Sprite_Clone(shared) : render->Sprite_Create(0, 0, 0);
    // The icon is two pixels smaller than the slot on each side length: 48 in a slot of 50, 68 in
    // a slot of 70.
    const float side = float(ItemSlot_Size(Kind) - 2);
    if (T3D_Sprite* own = render->Sprite_Get(Icon); own && shared >= 0) own->SetSize(-1, side, side);
  }
}

// Trade cells show the market price, other kinds the item's plain Cost. The first call also writes
// the text of PriceLabel, so Draw has to ask for the price before it draws the label. The value is
// kept until PriceKnown is cleared, as SetItem does.
int32_t TItemSlot::Price() const {
  if (PriceKnown) return PriceValue;
  PriceKnown = true;
  const bool trade = Kind == ikSellCell || Kind == ikBuyCell;
  const TItems* item = Item_Of(ItemScreen_Units().Rules, Item);
  PriceValue = !item ? 0 : trade ? Item_PlayerPrice(Item, Kind == ikSellCell) : item->Cost;
  if (trade && PriceLabel) PriceLabel->SetText(PriceValue > 0 ? Number_Text(PriceValue) : u"");
  return PriceValue;
}

int32_t TItemSlot::UseMark() const {
  if (MarkKnown) return MarkValue;
  MarkKnown = true;
  MarkValue = 0;
  if (Item == 0 || List == nullptr || List->MarkUnit == nullptr) return MarkValue;
  // Copies of one item sort next to each other and share their mark.
  const TItemSlot* before =
      Index > 0 && size_t(Index) <= List->Cells.size() ? List->Cells[size_t(Index - 1)].get() : nullptr;
  // The neighbour's mark is taken only when it has been worked out already. The first drawn cell
  // of a scrolled list may follow a hidden one that was never asked, and then calculates its own.
  if (before && before->Item == Item && before->MarkKnown)
    MarkValue = before->MarkValue;
  else
    MarkValue = Item_UseMark(*List->MarkUnit, Item);
  return MarkValue;
}

// Shows the slot and moves it. The position 0, 0 means "show it where it is": the slot and its
// trade button keep their former places. Equipment slots get their input here, while list cells
// get it from Enable when Layout finds them fully in view.
void TItemSlot::SetPos(int32_t x, int32_t y) {
  Shown = true;
  if (IsEquipment()) Widget->Input = 1;
  if (x == 0 && y == 0) return;
  if (Kind == ikSellCell || Kind == ikBuyCell) {
    CreateTradeButton();
    const bool on = Item != 0 && Price() >= 1;
    TradeButton->Visible = on ? 1 : 0;
    TradeButton->Input = on ? 1 : 0;
    // A price the player cannot pay leaves the button visible but disabled, and Draw then colours
    // its caption red.
    if (on && Affordable)
      TradeButton->Enable();
    else
      TradeButton->Disable();
    TradeButton->X = x;
    // The button sits on the bottom edge of the 144 pixel cell: one 30 high starts at y + 114.
    TradeButton->Y = y + 144 - TradeButton->Height;
    // The caption is centred on the part right of the coin. A button 100 wide with a coin of 20
    // would put it at 20 + 80 / 2 = 60 from the button's left edge.
    TradeLabel->X = TradeButton->X + TradeCoinWidth + (TradeButton->Width - TradeCoinWidth) / 2;
    TradeLabel->Y = TradeButton->Y + 2;
  }
  X = x, Y = y;
  Widget->X = x, Widget->Y = y;
}

void TItemSlot::Hide() {
  Shown = false;
  Disable();
}

// The trade button follows only for an item that has a price and can be afforded, the same
// condition SetPos applies.
void TItemSlot::Enable() {
  Widget->Input = 1;
  if (TradeButton && Item != 0 && Affordable && Price() >= 1) TradeButton->Enable();
}

void TItemSlot::Disable() {
  Widget->Input = 0;
  if (TradeButton) TradeButton->Disable();
}

void TItemSlot::Draw() {
  const TSharedSprites& s = SharedSprites;
  if (IsEquipment()) {
    if (!Shown) return;
    const bool amulet = Kind >= 11 && Kind <= 16;
    if (Item != 0) {
      // A kind without a frame below keeps -1 and draws just the icon. The shift moves the icon
      // inside frames that have a border.
      int32_t frame = -1, shift = 0;
      if (Kind == ikDefault) {
        frame = s.InventorySlots[2], shift = 1;
        // The shared frame is sized for list cells; an own item's slot is 50 pixels.
        if (T3D_Sprite* look = Window && Window->Render ? Window->Render->Sprite_Get(frame) : nullptr)
          look->SetSize(-1, float(ItemSlot_Size(ikDefault) + 2), float(ItemSlot_Size(ikDefault) + 2));
      } else if ((Kind >= ikLeftHand && Kind <= ikAlterWeapon) || Kind == ikHorseItem2)
        frame = s.InventorySlots[0];
      else if (amulet)
        frame = s.InventorySlots[1], shift = 2;
      DrawSprite(Window, frame, X, Y, -1);
      DrawSprite(Window, IconSprite(), X + shift, Y + shift, -1);
    }
    // The hover frame is drawn for an empty slot as well, so a place that could take a dragged
    // item still answers the pointer.
    if (Kind != ikDefault && (Flags & isHovered)) {
      if (Flags & isRefused) {
        // The lock picture is shared by slots of both sizes, so it is sized anew each time before
        // it is drawn.
        if (T3D_Sprite* locked =
                Window && Window->Render ? Window->Render->Sprite_Get(s.ItemLocked) : nullptr)
          locked->SetSize(-1, amulet ? 67.0f : 91.0f, amulet ? 67.0f : 91.0f);
        DrawSprite(Window, s.ItemLocked, X, Y, -1);
      } else {
        DrawSprite(Window, s.ItemCellSelections[amulet ? 1 : 0], X, Y, HoverAlpha(*Widget, 255));
      }
    }
    return;
  }
  if (Item == 0 || !Shown) return;
  const bool trade = Kind == ikSellCell || Kind == ikBuyCell;
  const int32_t useMark = UseMark();
  // Turns the use mark into a frame index: 1 stays 1, -1 becomes 2 and 0 stays 0. An unusable item
  // in an inventory list is thus drawn on InventorySlots[4 + 2].
  const int32_t mark = useMark > 0 ? 1 : useMark < 0 ? 2 : 0;
  DrawSprite(Window, trade ? s.ShopSlots[size_t(mark)] : s.InventorySlots[size_t(4 + mark)], X, Y, -1);
  DrawSprite(Window, IconSprite(), Widget->X + 2, Widget->Y + 2, -1);
  if (trade && Window && Price() > 0) {
    PriceLabel->X = X + 78, PriceLabel->Y = Y + 88 - 19;
    PriceLabel->Draw(Window->Layer);
    if (TradeButton) TradeButton->Draw(Window->Layer);
    if (TradeLabel) {
      if (TradeLabel->Color != (Affordable ? kBlack : kRed)) TradeLabel->SetColor(Affordable ? kBlack : kRed);
      TradeLabel->Draw(Window->Layer);
    }
  }
  if (Extra >= 0) DrawSprite(Window, Extra, Widget->X + 98, Widget->Y + 2, 180);
  DrawSprite(Window, s.ItemCellSelections[0], X, Y, HoverAlpha(*Widget, 255));
}

// ---- TInventoryList -------------------------------------------------------------------------------

TInventoryList::~TInventoryList() {
  // The cells go first, while the list and window they point to still exist. The scroll bar was
  // looked up in the window and is not freed here.
  Cells.clear();
  RemoveFromWindow(Window, DropRegion.get());
  RemoveFromWindow(Window, BackRegion.get());
  if (Window && Window->Render && Highlight >= 0) Window->Render->Sprite_Free(Highlight);
}

// Starts an empty list with no page chosen; nothing is shown until SetFilter picks one. Kind 2
// lists a building's goods, other kinds an army's inventory. The handlers keep this list's
// address, so it must not move afterwards.
void TInventoryList::Init(TGUI_Window* window, uint8_t kind) {
  Window = window;
  Shown = true;
  Kind = kind;
  Partner = nullptr;
  TradeHandler = nullptr;
  T3D_Render* render = window ? window->Render : nullptr;
  DropRegion = std::make_unique<TGUI_Object>(render);
  DropRegion->Visible = 0;
  DropRegion->Input = 0;
  BackRegion = std::make_unique<TGUI_Object>(render);
  BackRegion->Visible = 0;
  DragDrop_BindList(*this);
  BackRegion->OnMove = [this](TGUI_Object*) { Wheel(); };
  if (window) {
    AddToWindow(window, DropRegion.get(), false);
    AddToWindow(window, BackRegion.get(), false);
    window->BringToFront(BackRegion.get());
  }
  X = Y = Width = Height = 0;
  Marker = -1;
  // The highlight is a private copy because Place stretches it to the size of this list.
  Highlight = render && SharedSprites.ItemCellSelections[3] >= 0
                  ? Sprite_Clone(SharedSprites.ItemCellSelections[3])
                  : -1;
  Cells.clear();
  for (auto& page : Pages) page.clear();
  PageScroll.fill(0);
  FilterType = CurrentPage = PreviousPage = ScrollOffset = 0;
}

// Must follow Init, which sets the window and resets the marker. When the bar is not found the
// list still scrolls: Layout and Wheel then work from PageScroll.
void TInventoryList::AttachScrollBar(std::string_view barName, std::string_view markerName) {
  auto* window = dynamic_cast<TGUI_GraphicWindow*>(Window);
  if (!window) return;
  ScrollBar = dynamic_cast<TGUI_ScrollBar*>(Window_FindWidget(*window, barName));
  Marker = window->FindSprite(markerName);
  if (!ScrollBar) return;
  ScrollBar->Speed = 0.33f;
  ScrollBar->OnDrag = [this](TGUI_Object*) { Layout(false); };
  ScrollBar->OnMove = [this](TGUI_Object*) { Wheel(); };
}

void TInventoryList::LoadFrom(int32_t owner) {
  // The pages are emptied before the owner is checked, so an owner outside the tables leaves an
  // empty list and not the items of the previous one. The cells keep their old contents until
  // Rebuild.
  for (auto& page : Pages) page.clear();
  Owner = owner;
  const TCampaignState& state = ItemScreen_Units().Campaign.State;
  const TRulesTables& rules = ItemScreen_Units().Rules;
  if (Kind == 2) {
    if (owner < 1 || size_t(owner) >= state.BuildingStateTable.size()) return;
    for (int32_t good : state.BuildingStateTable[size_t(owner)].Goods)
      if (good != 0) Pages[size_t(Item_Page(rules, good))].push_back(good);
    return;
  }
  if (owner < 0 || size_t(owner) >= state.ArmyTable.size() || size_t(owner) >= state.ArmyItemsTable.size())
    return;
  const std::vector<int32_t>& items = state.ArmyItemsTable[size_t(owner)];
  // Entry 0 is unused, so a vector of 4 holds at most 3 items. The smaller of that and ItemCount
  // is read, which keeps the loop inside the vector.
  const int32_t count =
      std::min<int32_t>(state.ArmyTable[size_t(owner)].ItemCount, int32_t(items.size()) - 1);
  for (int32_t e = 1; e <= count; ++e)
    if (items[size_t(e)] != 0) Pages[size_t(Item_Page(rules, items[size_t(e)]))].push_back(items[size_t(e)]);
}

// Replaces the owner's whole stock with the pages, one page after the other, so the order can
// differ from the one that was loaded.
void TInventoryList::StoreTo(int32_t owner) const {
  TCampaignState& state = ItemScreen_Units().Campaign.State;
  if (Kind == 2) {
    if (owner < 1 || size_t(owner) >= state.BuildingStateTable.size()) return;
    int32_t* goods = state.BuildingStateTable[size_t(owner)].Goods;
    std::fill(goods, goods + MarketGoods, 0);
    int32_t n = 0;
    for (int32_t p = 1; p <= ItemListPages; ++p)
      for (int32_t item : Pages[size_t(p)])
        if (n < MarketGoods) goods[n++] = item;
    return;
  }
  if (owner < 0 || size_t(owner) >= state.ArmyTable.size() || size_t(owner) >= state.ArmyItemsTable.size())
    return;
  std::vector<int32_t>& items = state.ArmyItemsTable[size_t(owner)];
  // The unused entry 0 is put back first. Three items therefore make a vector of 4 and an
  // ItemCount of 3.
  items.assign(1, 0);
  // A negative reference marks a good that stays on sale in a market; in an army's inventory the
  // sign has no place and is dropped. The goods branch above keeps it.
  for (int32_t p = 1; p <= ItemListPages; ++p)
    for (int32_t item : Pages[size_t(p)])
      if (item != 0) items.push_back(std::abs(item));
  state.ArmyTable[size_t(owner)].ItemCount = int32_t(items.size()) - 1;
}

void TInventoryList::AddItem(int32_t reference) {
  // While "All" is shown the item joins page 8 directly, because that is where the items of the
  // other pages have been gathered.
  const int32_t page = CurrentPage == 8 ? 8 : Item_Page(ItemScreen_Units().Rules, reference);
  Pages[size_t(page)].push_back(reference);
}

// The index is the position on the page, which equals the cell's Index after a Rebuild. Following
// a removal the cells are out of step until the next Rebuild. Positions outside the page are
// ignored.
void TInventoryList::RemoveItem(int32_t index, int32_t page) {
  if (page < 1 || page > ItemListPages) return;
  auto& items = Pages[size_t(page)];
  if (index < 0 || size_t(index) >= items.size()) return;
  items.erase(items.begin() + index);
}

void TInventoryList::SetFilter(int32_t filterType) {
  // Position is the filter, value the page: filter 1 is "All" (page 8), filter 3 is page 2. Filter
  // 0 and values out of range lead to page 7, which shows no list.
  static constexpr int32_t kPages[8] = {7, 8, 1, 2, 3, 4, 5, 6};
  // The page being left must be noted before the new one is set: Rebuild uses it to see that "All"
  // was shown and its items have to go back to their own pages.
  PreviousPage = CurrentPage;
  CurrentPage = filterType >= 0 && filterType < 8 ? kPages[filterType] : 7;
  ShowPageSwitches(CurrentPage);
  if (PreviousPage == CurrentPage && (CurrentPage == 0 || CurrentPage == 7)) return;
  Rebuild();
  FilterType = filterType;
}

// Checks the box of the given page and clears the others; page 7 matches none, so all are cleared.
// Tag carries the page number. Boxes the window does not have are skipped.
void TInventoryList::ShowPageSwitches(int32_t page) {
  auto* window = dynamic_cast<TGUI_GraphicWindow*>(Window);
  if (!window) return;
  static constexpr std::array<std::pair<std::string_view, int32_t>, 7> kSwitches = {{{"All", 8},
                                                                                     {"Weapon", 1},
                                                                                     {"Armor", 2},
                                                                                     {"Goods", 3},
                                                                                     {"Talismans", 4},
                                                                                     {"Potions", 5},
                                                                                     {"Horses", 6}}};
  for (const auto& [name, switchPage] : kSwitches) {
    const std::string full = std::string(Kind == 2 ? "cb_t" : "cb_") + std::string(name);
    if (auto* box = dynamic_cast<TGUI_CheckBox*>(window->FindObject(full))) {
      box->IsChecked = switchPage == page ? 1 : 0;
      box->Tag = switchPage;
    }
  }
}

// Null for "no page chosen" and for page 7. Rebuild and Layout then return without touching the
// cells.
const std::vector<int32_t>* TInventoryList::Current() const {
  if (CurrentPage < 1 || CurrentPage > ItemListPages || CurrentPage == 7) return nullptr;
  return &Pages[size_t(CurrentPage)];
}

void TInventoryList::Rebuild() {
  if (!Current()) return;
  const TRulesTables& rules = ItemScreen_Units().Rules;
  // "All" shown again keeps its page as it is (splitting and merging it back would only turn
  // equal items around) and takes in what was loaded onto the other pages.
  if (PreviousPage == 8 && CurrentPage != 8) {
    std::vector<int32_t> all;
    all.swap(Pages[8]);
    for (int32_t item : all) Pages[size_t(Item_Page(rules, item))].push_back(item);
  }
  if (CurrentPage == 8) {
    // After LoadFrom the items lie on their own pages even while "All" is shown; this gathers
    // them. The source pages are cleared, so no item is held twice and StoreTo writes each one
    // once.
    for (int32_t p = 1; p <= 6; ++p) {
      for (auto it = Pages[size_t(p)].rbegin(); it != Pages[size_t(p)].rend(); ++it) Pages[8].push_back(*it);
      Pages[size_t(p)].clear();
    }
  }
  CopySelectedPersonage();
  // The list keeps its own copy of the personage, so marks worked out later, while drawing, belong
  // to the same unit the page was sorted for.
  if (!MarkUnit) MarkUnit = std::make_unique<TUnit>();
  *MarkUnit = UseMarkReference();
  const TUnit& reference = *MarkUnit;
  std::vector<int32_t>& page = Pages[size_t(CurrentPage)];
  const bool individual = ItemScreen_IndividualSort();
  // Every item of the page is keyed on each rebuild: its record is looked up here, as Item_Of
  // does, without two calls into the rules per item.
  const int32_t last = std::min(rules.ItemCount, MaxItems);
  auto key = [&](int32_t ref) -> int64_t {
    // The low 16 bits of the reference without its sign are the record index. It is widened to 64
    // bits before the sign is turned, since the lowest 32-bit value has no positive counterpart.
    const int32_t index = int32_t((ref < 0 ? -int64_t(ref) : int64_t(ref)) & 0xFFFF);
    const TItems* item = index >= 1 && index <= last ? &rules.ItemTable[index] : nullptr;
    const int64_t cost = item ? item->Cost : 0, strength = item ? item->Strength : 0;
    // Cost decides first, then strength, then index. Cost 250, strength 12 and index 7 give
    // 250012007.
    if (!individual) return (cost * 1000 + strength) * 1000 + index;
    // The use mark decides first, then strength, cost and index. With strength 12, cost 250 and
    // index 7, mark 1 gives 20120250007 and mark -1 gives 120250007, so usable items come first.
    // The added 1000 keeps the mark -1 from turning the key negative.
    return ((int64_t(Item_UseMark(reference, ref)) * 1000 + strength + 1000) * 10000 + cost) * 1000 + index;
  };
  struct TKeyed {
    int64_t Key;
    int32_t Reference;
  };
  std::vector<TKeyed> keyed(page.size());
  // Copies of one item lie together once the page was sorted: they share the key.
  for (size_t i = 0; i < page.size(); ++i)
    keyed[i] = {i > 0 && page[i] == page[i - 1] ? keyed[i - 1].Key : key(page[i]), page[i]};
  // A fixed good and the same item on sale share a key: a stable sort keeps their order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const TKeyed& a, const TKeyed& b) { return a.Key > b.Key; });
  if (ScrollBar) ScrollBar->SetPosition(PageScroll[size_t(CurrentPage)]);
  while (Cells.size() < page.size()) NewCell();
  // The prices and marks follow when the cells are drawn or asked.
  for (size_t i = 0; i < Cells.size(); ++i) {
    // Cells are never removed when a page gets shorter: the surplus ones are given item 0, draw
    // nothing and wait for a longer page.
    const int32_t reference = i < page.size() ? keyed[i].Reference : 0;
    // The sorted order is written back to the page, so that a cell's Index also finds its item in
    // the page, as RemoveItem and the price handlers' Tag need.
    if (i < page.size()) page[i] = reference;
    Cells[i]->SetItem(reference);
  }
  CellsChanged = true;
}

TItemSlot& TInventoryList::NewCell() {
  auto cell = std::make_unique<TItemSlot>();
  cell->Init(Window, this, 0, 0, Kind);
  cell->Index = int32_t(Cells.size());
  cell->Widget->Tag = cell->Index;
  cell->Partner = Partner;
  // Named for scripted input.
  static constexpr std::array<const char*, 3> kNames = {"ItemCell", "SellCell", "BuyCell"};
  if (Kind < kNames.size()) cell->SetName(kNames[Kind] + std::to_string(cell->Index));
  cell->NameTradeButton();
  if (cell->TradeButton) {
    cell->TradeButton->Tag = cell->Index;
    cell->TradeButton->OnLeftUp = TradeHandler;
  }
  Cells.push_back(std::move(cell));
  return *Cells.back();
}

// Marks the shown items for another personage. The marks are recalculated when next drawn, but the
// order stays as it was, even under the individual sort, until a Rebuild.
void TInventoryList::MarkUsable(const TUnit& unit) {
  if (!MarkUnit) MarkUnit = std::make_unique<TUnit>();
  *MarkUnit = unit;
  for (auto& cell : Cells) cell->MarkKnown = false;
}

int32_t TInventoryList::ViewCells() const {
  // Rows are rounded, not cut: with four cells a row, a height of 380 and rows of 100 count as 4
  // rows, or 16 cells.
  return ItemCellsPerRow * GUI_Round(double(Height) / double(RowHeight()));
}

void TInventoryList::Layout(bool force) {
  const std::vector<int32_t>* page = Current();
  if (!page) return;
  const int32_t row = RowHeight();
  const int32_t count = int32_t(page->size());
  int32_t offset = 0;
  T3D_Render* render = Window ? Window->Render : nullptr;
  // Dims the bar's slider, arrow and marker when there is nothing to scroll, and restores them
  // when there is.
  auto fade = [&](uint8_t alpha) {
    if (!render) return;
    if (ScrollBar)
      for (int32_t look : {ScrollBar->Slider, ScrollBar->FirstArrow})
        if (T3D_Sprite* sprite = render->Sprite_Get(look)) sprite->SetAlpha(alpha, -1);
    if (T3D_Sprite* marker = render->Sprite_Get(Marker)) marker->SetAlpha(alpha, -1);
  };
  // Compares the height of all items with the height of the list, multiplied out by the four cells
  // of a row to avoid a division.
  if (int64_t(Height) * 4 < int64_t(count) * row) {
    const float p = ScrollBar ? ScrollBar->Position : PageScroll[size_t(CurrentPage)];
    if (ScrollBar) ScrollBar->Input = 1;
    fade(255);
    PageScroll[size_t(CurrentPage)] = p;
    // The hidden rows are rounded up and the offset is cut to whole rows. With 30 items and 16 in
    // view, (30 - 16 + 3) / 4 = 4 rows are hidden; position 0.5 scrolls by 2 rows, and the last
    // row is reached at exactly 1.
    const int32_t hidden = std::max(0, (count - ViewCells() + 3) / 4);
    offset = int32_t(float(hidden) * p) * row;
  } else {
    if (ScrollBar) ScrollBar->Input = 0;
    fade(130);
  }
  // New cells stand nowhere yet and a trade button shows by its cell's new item: both want placing.
  if (force || CellsChanged || offset != ScrollOffset) {
    CellsChanged = false;
    for (size_t i = 0; i < Cells.size(); ++i) {
      TItemSlot& cell = *Cells[i];
      const int32_t top = Y + int32_t(i / ItemCellsPerRow) * row - offset;
      cell.SetPos(X + int32_t(i % ItemCellsPerRow) * ItemCellWidth, top);
      cell.Shown = true;
      // A cell fully inside the list takes input, one cut by an edge is drawn but takes none, and
      // one outside is hidden. For a list from 100 to 480 and cells of 90, a top of 380 is enabled
      // and a top of 400 is not. This must follow SetPos, which marks the cell as shown.
      if (top >= Y && top + ItemCellWidth <= Y + Height)
        cell.Enable();
      else if (top + ItemCellWidth > Y && top < Y + Height)
        cell.Disable();
      else
        cell.Hide();
      if (cell.TradeButton) {
        cell.TradeButton->Tag = int32_t(i);
        // The handler may have been set after the cell was made, so it is copied again at each
        // placing.
        cell.TradeButton->OnLeftUp = TradeHandler;
      }
    }
    // Cells made since the last layout were appended behind the back region, so it is moved to its
    // end of the order again. There it gets the pointer where no cell takes it.
    if (Window && BackRegion) Window->BringToFront(BackRegion.get());
  }
  ScrollOffset = offset;
}

void TInventoryList::Wheel() {
  if (GUI_MouseWheel == 0) return;
  int32_t n = 0;
  for (const auto& cell : Cells)
    if (cell->Item != 0) ++n;
  const int32_t c = ViewCells();
  if (c < n) {
    // One turn moves one row: 30 items with 16 in view hide 4 rows, so the step is 0.25. As c is
    // below n, the divisor is at least 1.
    const float step = 1.0f / float((n - c + 3) / 4);
    float position = ScrollBar ? ScrollBar->Position : PageScroll[size_t(std::max(CurrentPage, 0))];
    // A turn toward the user scrolls down.
    position = GUI_MouseWheel < 0 ? std::min(position + step, 1.0f) : std::max(position - step, 0.0f);
    if (ScrollBar) ScrollBar->SetPosition(position);
    if (CurrentPage >= 1 && CurrentPage <= ItemListPages) PageScroll[size_t(CurrentPage)] = position;
  }
  Layout(false);
}

// Gives the list its area and shows it. A filter chosen earlier is applied again, which rebuilds
// the cells; they get their positions from the next Layout.
void TInventoryList::Place(int32_t x, int32_t y, int32_t width, int32_t height) {
  X = x, Y = y, Width = width, Height = height;
  Shown = true;
  for (TGUI_Object* region : {DropRegion.get(), BackRegion.get()}) {
    region->X = x, region->Y = y, region->Width = width, region->Height = height;
    region->Visible = 0;
  }
  DropRegion->Input = 0;
  BackRegion->Input = 1;
  if (T3D_Sprite* highlight = Window && Window->Render ? Window->Render->Sprite_Get(Highlight) : nullptr)
    highlight->SetSize(-1, float(width), float(height));
  if (ScrollBar) ScrollBar->Visible = 1;
  if (FilterType != 0) SetFilter(FilterType);
}

// The items, the page and the scroll positions are kept, so Place can show the list again. Input
// is switched off everywhere, since a hidden list would otherwise still catch the pointer.
void TInventoryList::Hide() {
  Shown = false;
  for (TGUI_Object* region : {DropRegion.get(), BackRegion.get()}) region->Input = 0;
  if (ScrollBar) ScrollBar->Visible = 0, ScrollBar->Input = 0;
  for (auto& cell : Cells) cell->Hide();
}

void TInventoryList::AcceptDrops(bool on) {
  DropRegion->Input = on ? 1 : 0;
  if (on) {
    // Clearing both times starts the highlight at alpha 0; otherwise a fade left from an earlier
    // drag would flash up.
    DropRegion->EnterTime = -1;
    DropRegion->LeaveTime = -1;
  }
}

// Reads the owner's stock from the campaign again, so page changes not yet written by StoreTo are
// lost. The page and its scroll position stay.
void TInventoryList::Reload() {
  if (Owner < 0) return;
  LoadFrom(Owner);
  PreviousPage = CurrentPage;
  Rebuild();
  Layout(true);
}

void TInventoryList::Draw() {
  if (!Shown || !Window) return;
  T3D_Render* render = Window->Render;
  // The clip cuts rows that stand partly outside the list. Push and pop test the same condition
  // and must stay paired.
  if (render && Window->Layer >= 0) render->Scene_PushClip(Window->Layer, X, Y, X + Width, Y + Height, true);
  for (auto& cell : Cells) cell->Draw();
  if (DropRegion->Input) DrawSprite(Window, Highlight, X, Y, HoverAlpha(*DropRegion, 255));
  if (render && Window->Layer >= 0) render->Scene_PopClip(Window->Layer);
}

bool ItemScreen_IndividualSort() {
  // A value of 0 or more set by the screen wins over the option. Without an options file the
  // answer is false.
  if (ItemScreen.IndividualSort >= 0) return ItemScreen.IndividualSort != 0;
  if (OptionsIni == nullptr) return false;
  OptionsIni->SelectSection("Main");
  return OptionsIni->ReadBool("IndividualSort", -1, false);
}

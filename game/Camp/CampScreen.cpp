/*
 * Builds, draws and runs the camp window, where the player picks a personage, changes its
 * equipment and spends its upgrades. One TCamp object holds the widgets and the page state from
 * Tent_CreateWindow to Tent_Free. Tent_WindowProc drives it: showing prepares trees, army and
 * items, each active pass follows the selection and draws, and hiding stores the inventory and
 * settles the army. A changed selection goes through Tent_ShowPersonage, which works a page button
 * and so leads to Tent_ShowPage. The decisions themselves are taken in the camp model and the
 * upgrade trees.
 */
#include "game/Camp/CampScreen.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/Descriptions.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Camp/CampModel.h"
#include "game/Camp/CampTent.h"
#include "game/Camp/UpgradeTree.h"
#include "game/Front/OptionsScreen.h"
#include "game/Front/Tutorials.h"
#include "game/Map/MapMenu.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Map/MapState.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/Descriptions.h"
#include "game/Widgets/DragDrop.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/InfoPopups.h"
#include "game/Widgets/ItemActions.h"
#include "game/Widgets/ItemLists.h"
#include "game/Widgets/PersPanels.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/Video/VirtualKeys.h"

TGUI_GraphicWindow* Tent_Window = nullptr;

namespace {

TGameSession& Session() { return Map_Session(); }
const TUnitContext& Units() { return Session().Units; }

// State kept between window messages. Several members are paired by index alone: Slots with
// TentSlots, NodeWidgets with Trees.Lines, each inner list with that tree's nodes, and
// TalentWidgets with Talents.Nodes. Adding to or reordering one of a pair means doing the same to
// the other.
struct TCamp {
  std::unique_ptr<TGUI_GraphicWindow> OwnWindow;
  std::unique_ptr<TArmyPanel> Army;
  TArmyDragPanel DragPanel;
  std::unique_ptr<TInventoryList> Items;
  std::array<std::unique_ptr<TItemSlot>, TentSlotCount> Slots;
  std::unique_ptr<TPersStatsPanel> Stats;
  std::unique_ptr<TPersSignsPanel> Signs;
  TUpgradeTree Talents;
  TTentTrees Trees;
  // The unit-line nodes' input areas, one list per tree.
  std::vector<std::vector<std::unique_ptr<TGUI_Object>>> NodeWidgets;
  // The talent buttons of the talent tree's nodes, and each talent's name under its button.
  std::vector<TGUI_Button*> TalentWidgets;
  std::vector<std::unique_ptr<TGUI_StringList>> TalentNames;
  TGUI_Button *Exit = nullptr, *Equip = nullptr, *Tree = nullptr;
  TGUI_CheckBox* TakeHorse = nullptr;
  std::vector<TGUI_CheckBox*> Filters;
  // Panel index 0..11 of the personage last shown; -1 makes the next Tent_ShowPersonage refresh
  // everything, even for the same place.
  int32_t ShownPlace = -1;
  // Set by Tent_ShowPage alone; the drawing, the figures panel and the PersPanels_UpgradePageOpen
  // hook go by it.
  bool UpgradePage = false;
  // Shared by the shortcut keys and the page button presses, and cleared on showing and hiding so
  // that no key state passes from one opening to the next.
  bool KeyHeld = false;
  // The hero type the talent tree was built for: -1 before the first build, 0 when it was built
  // without a hero.
  int32_t TalentHeroType = -1;
  TArmyUnits Opened{};
  // Unit-line nodes show the type's portrait at the node's size: one copy per type.
  std::map<int32_t, int32_t> NodePortraits;
};
// Null before Tent_CreateWindow and after Tent_Free, which is why entry points such as
// Tent_FillEquipment test it first.
std::unique_ptr<TCamp> Camp;

// A talent's name: up to three lines of the small font in the column under its symbol.
constexpr int32_t TentTalentNameWidth = 104, TentTalentNameHeight = 48;
constexpr int32_t kTalentNameColour = int32_t(0xFFFAE6B4u);
int32_t Font(TCandaraFont font) { return SupportRender().Fonts.Candara[font]; }

// The small font, or the smallest where a word of the name would not fit the column whole.
TCandaraFont TalentNameFont(const std::u16string& name) {
  const T3D_Font* font = SupportRender().Render ? SupportRender().Render->Font_Get(Font(font13)) : nullptr;
  if (font == nullptr) return font13;
  for (size_t from = 0; from < name.size();) {
    // Each word is measured alone. For "Holy Fire" the loop takes 0..4, then 5..9, and ends with
    // from at 10; the minimum turns the npos of the last word into the end of the name.
    const size_t end = std::min(name.find(u' ', from), name.size());
    int32_t width = 0, height = 0;
    font->TextWidth(name.substr(from, end - from), width, false, -1000, height);
    if (width > TentTalentNameWidth) return font11;
    from = end + 1;
  }
  return font13;
}

TGUI_GraphicWindow& Window() { return *Tent_Window; }

// SelectedPlace counts the panel's 12 icons from 0. The result points into the panel's own array,
// and is null without a selection or when the icon has no unit.
TPersIcon* SelectedIcon() {
  if (!Camp || !Camp->Army) return nullptr;
  const int32_t place = Camp->Army->SelectedPlace;
  return place >= 0 && place < 12 && Camp->Army->Places[size_t(place)].Unit != nullptr
             ? &Camp->Army->Places[size_t(place)]
             : nullptr;
}

// Takes the unit from the game's records by roster slot. No selection, or an icon of another army,
// gives slot 0 and so null.
TUnit* SelectedUnit() {
  return Tent_SelectedRosterSlot() > 0 ? Units().Place(HeroArmy, Tent_SelectedRosterSlot()) : nullptr;
}

const TUnit* SelectedUnitView() { return SelectedUnit(); }

bool Pending(const TUnit* unit) { return unit != nullptr && unit->PendingUpgrades > 0; }

// Opens the page through its button instead of calling Tent_ShowPage, because the button's
// handlers also set which of the two page buttons is disabled. A unit with upgrades waiting gets
// the tree page, and others, or no unit, the equipment page.
void PressPageButton(const TUnit* unit) {
  TGUI_Button* button = Pending(unit) ? Camp->Tree : Camp->Equip;
  Button_Press(button, Camp->KeyHeld);
  Button_Release(button, Camp->KeyHeld);
}

void Draw(int32_t sprite, int32_t x, int32_t y, int32_t alpha) {
  // A negative number stands for no sprite, as NodePortrait returns for a type outside the rules.
  if (sprite >= 0) Screen_DrawSprite(sprite, x, y, alpha);
}

int32_t Now() { return Clock_GetTime(false); }

// The widget under the pointer since when (-1 not), or since when it left (-1 never).
void HoverTimes(const TGUI_Object* widget, int64_t& entered, int64_t& left) {
  // At most one of the two times is set. Entered at 500 after leaving at 300 gives entered 500;
  // leaving again at 700 gives left 700; a widget never touched leaves both at -1.
  entered = left = -1;
  if (widget == nullptr) return;
  if (widget->EnterTime >= 0 && widget->EnterTime >= widget->LeaveTime)
    entered = widget->EnterTime;
  else if (widget->LeaveTime >= 0)
    left = widget->LeaveTime;
}

void DrawTalents(const TUpgradeTree& tree) {
  const int64_t now = Now();
  for (size_t i = 0; i < tree.Nodes.size() && i < Camp->TalentWidgets.size(); ++i) {
    const TTreeNode& node = tree.Nodes[i];
    const TGUI_Button* button = Camp->TalentWidgets[i];
    int64_t entered = 0, left = 0;
    HoverTimes(button, entered, left);
    // The button's own three sprites serve as the node states: Hover for learned, Pressed for
    // available and Normal for the rest, whatever the pointer does.
    switch (node.State) {
      case NodeLearned:
        Draw(button->Hover, node.X, node.Y, -1);
        break;
      case NodeAvailable:
        // An available talent pulses until the pointer is on it, then holds 255. The selection
        // frame goes over it twice, once pulsing and once with a fade reckoned from the hover
        // times.
        Draw(button->Pressed, node.X, node.Y, entered >= 0 ? 255 : UpgradeTree_Pulse(now, 127, 128));
        Draw(SharedSprites.ItemSelection, node.X, node.Y, UpgradeTree_Pulse(now, 140, 0));
        Draw(SharedSprites.ItemSelection, node.X, node.Y, UpgradeTree_HoverFade(now, entered, left));
        break;
      default:
        Draw(button->Normal, node.X, node.Y, 180);
        break;
    }
  }
}

// The arrow from a node down to its parent: straight, or a side arrow of the link's width.
void DrawArrow(const TTreeNode& node, bool active, int32_t alpha) {
  const auto& arrows = SharedSprites.TalentArrows;
  if (node.Link == 0) {
    Draw(arrows[active ? 13 : 12], node.X + 22, node.Y + 84, alpha);
    return;
  }
  const int32_t width = std::abs(node.Link);
  // Side arrows come in pairs by width, negative link first, with the active ones three pairs
  // later. An inactive link of 1 gives (0 + 1 - 1) * 2 + 1 = 1, and an active link of -2 gives (3
  // + 2 - 1) * 2 + 0 = 8. Widths must stay within 1..3, since 12 and 13 are the straight arrows.
  const size_t index = size_t(((active ? 3 : 0) + width - 1) * 2 + (node.Link > 0 ? 1 : 0));
  const TArrowOffset offset = UpgradeTree_ArrowOffset(node.Link);
  Draw(arrows[index], node.X + offset.X, node.Y + offset.Y, alpha);
}

int32_t NodePortrait(const TTreeNode& node) {
  const TRulesTables& rules = Units().Rules;
  if (node.UnitType < 1 || node.UnitType > rules.UnitCount) return -1;
  // The first request for a type makes its copy and later ones reuse it, so the copy keeps the
  // size of the node that asked first. Tent_Free releases the copies.
  auto [at, added] = Camp->NodePortraits.try_emplace(node.UnitType, -1);
  if (added) {
    // A clone is resized, so that the portrait in the rules table keeps its own size for its other
    // users.
    at->second = Sprite_Clone(rules.UnitTypeTable[node.UnitType].PortraitSmall);
    if (T3D_Sprite* sprite =
            SupportRender().Render ? SupportRender().Render->Sprite_Get(at->second) : nullptr)
      sprite->SetSize(-1, float(node.Width), float(node.Height));
  }
  return at->second;
}

void DrawUnitLine(const TUpgradeTree& tree, const std::vector<std::unique_ptr<TGUI_Object>>& widgets) {
  const int64_t now = Now();
  for (size_t i = 0; i < tree.Nodes.size(); ++i) {
    const TTreeNode& node = tree.Nodes[i];
    const int32_t portrait = NodePortrait(node);
    int64_t entered = -1, left = -1;
    if (i < widgets.size()) HoverTimes(widgets[i].get(), entered, left);
    int32_t alpha = node.State == NodeLearned ? -1 : 190;
    int32_t portraitAlpha = node.State == NodeLearned ? -1 : 96;
    // Replaces both values chosen above, so the slot, the portrait and the arrow of an available
    // node pulse together, or hold 255 under the pointer.
    if (node.State == NodeAvailable)
      alpha = portraitAlpha = entered >= 0 ? 255 : UpgradeTree_Pulse(now, 190, 65);
    Draw(SharedSprites.TalentSlots[node.State == NodeLearned ? 1 : 0], node.X, node.Y, alpha);
    Draw(portrait, node.X, node.Y, portraitAlpha);
    // Node 0 is the root and has no parent to point at.
    if (i > 0) DrawArrow(node, node.State == NodeLearned, alpha);
    if (node.State == NodeAvailable) {
      Draw(SharedSprites.ArmySelection2, node.X, node.Y, UpgradeTree_Pulse(now, 140, 0));
      Draw(SharedSprites.ArmySelection2, node.X, node.Y, UpgradeTree_HoverFade(now, entered, left));
    }
  }
}

void DrawTrees() {
  // The trees keep their own Shown flags, but nothing of them is drawn over the equipment page. A
  // tree without its widget list yet is skipped.
  if (!Camp->UpgradePage) return;
  if (Camp->Talents.Shown) DrawTalents(Camp->Talents);
  for (size_t t = 0; t < Camp->Trees.Lines.size(); ++t)
    if (Camp->Trees.Lines[t].Shown && t < Camp->NodeWidgets.size())
      DrawUnitLine(Camp->Trees.Lines[t], Camp->NodeWidgets[t]);
}

void ShowTreeWidgets(size_t tree, bool shown) {
  if (tree >= Camp->NodeWidgets.size()) return;
  for (auto& widget : Camp->NodeWidgets[tree]) widget->Input = widget->Visible = shown ? 1 : 0;
}

// Must run after the window's layout, since it copies the Visible that the layout gave each button
// for the current page variables.
void ShowTalentWidgets(bool shown) {
  // The layout shows a hero type's buttons; a hidden tree takes no clicks.
  for (TGUI_Button* button : Camp->TalentWidgets) button->Input = shown ? button->Visible : 0;
  // Names beyond the current buttons remain from a hero type with more talents, as BuildTalentTree
  // reuses names and does not remove them; they are hidden here.
  for (size_t i = 0; i < Camp->TalentNames.size(); ++i)
    Camp->TalentNames[i]->Visible =
        shown && i < Camp->TalentWidgets.size() && Camp->TalentWidgets[i]->Visible ? 1 : 0;
}

// The personage pop-up at the pointer.
void ShowInfo(const TUnit& unit) {
  if (InfoPersonage)
    Info_ShowPersonage(*InfoPersonage, TentScene_PopupScene(Window()), GUI_MouseX, unit, GUI_MouseY);
}

// The selected unit as a node's type would make it.
void ShowUnitInfo(int32_t type) {
  TUnit shown{};
  if (Tent_NodeInfoUnit(Units(), HeroArmy, Tent_SelectedRosterSlot(), type, shown)) ShowInfo(shown);
}

// Node widgets for the trees built since the last call, on the window at their nodes.
void AddNodeWidgets() {
  while (Camp->NodeWidgets.size() < Camp->Trees.Lines.size()) {
    // Lists are added in the order of the trees, so the new list gets its tree's index. The
    // handlers keep the two indices and not a pointer, because Lines may move its trees in memory
    // when another one is added.
    const size_t t = Camp->NodeWidgets.size();
    auto& widgets = Camp->NodeWidgets.emplace_back();
    TUpgradeTree& tree = Camp->Trees.Lines[t];
    for (size_t i = 0; i < tree.Nodes.size(); ++i) {
      auto widget = std::make_unique<TGUI_Object>(Window().Render);
      const TTreeNode& node = tree.Nodes[i];
      widget->X = node.X, widget->Y = node.Y, widget->Width = node.Width, widget->Height = node.Height;
      // The areas start closed to input and ShowTreeWidgets opens them together with their tree.
      // Shown stays 0, because DrawUnitLine paints the nodes itself.
      widget->Input = widget->Visible = widget->Shown = 0;
      widget->OnLeftDown = [t, i](TGUI_Object*) {
        if (t < Camp->Trees.Lines.size()) Tent_NodeClick(Camp->Trees.Lines[t], int32_t(i));
      };
      widget->OnRightDown = [t, i](TGUI_Object*) {
        if (t < Camp->Trees.Lines.size() && i < Camp->Trees.Lines[t].Nodes.size())
          ShowUnitInfo(Camp->Trees.Lines[t].Nodes[i].UnitType);
      };
      Window().AddObject(widget.get(), "uc_Unit" + std::to_string(node.UnitType), 2);
      widgets.push_back(std::move(widget));
    }
  }
}

// The window was given plain pointers to these widgets, so each is taken out of it before the list
// that owns it is cleared.
void FreeNodeWidgets() {
  if (!Camp) return;
  for (auto& widgets : Camp->NodeWidgets)
    for (auto& widget : widgets)
      if (Tent_Window != nullptr) Tent_Window->RemoveObject(widget.get());
  Camp->NodeWidgets.clear();
}

void BuildTalentTree(int32_t heroType) {
  Camp->TalentWidgets.clear();
  // The tree builder asks for its buttons by name. The callback gives it the button's rectangle
  // for the node and notes the button in the same order, so that index i means the same talent in
  // both lists; a name the window lacks is answered with false.
  Tent_BuildTalentTree(Camp->Talents, Units().Rules, heroType, [](const char* name, TButtonRect& rect) {
    auto* button = dynamic_cast<TGUI_Button*>(Window().FindObject(name));
    if (button == nullptr) return false;
    rect = {button->X, button->Y, button->Width, button->Height};
    Camp->TalentWidgets.push_back(button);
    return true;
  });
  for (size_t i = 0; i < Camp->TalentWidgets.size(); ++i) {
    TGUI_Button* button = Camp->TalentWidgets[i];
    button->Shown = 0;  // the tree draws its nodes by their states
    button->OnLeftDown = [i](TGUI_Object*) { Tent_NodeClick(Camp->Talents, int32_t(i)); };
    button->OnEnter = [i](TGUI_Object* sender) {
      // Talents belong to roster slot 1 only, and the index is checked against the tree as it is
      // when the pointer arrives, not as it was when the handler was set.
      if (Tent_SelectedRosterSlot() != 1 || i >= Camp->Talents.Nodes.size()) return;
      Hint_ShowText(Bonus_Description(Units().UnitRules(), uint8_t(Camp->Talents.Nodes[i].Talent)), sender);
    };
    // The talent's name under its symbol, in the gap between the rows.
    if (Camp->TalentNames.size() <= i) {
      // Made only for an index not used before. A rebuild for another hero type clears and refills
      // the existing names, so the window gets no second widget under the same name.
      Camp->TalentNames.push_back(std::make_unique<TGUI_StringList>(Window().Render, 4));
      Window().AddObject(Camp->TalentNames.back().get(), "c_TalentName" + std::to_string(i), 2);
    }
    TGUI_StringList& name = *Camp->TalentNames[i];
    name.Clear();
    name.Input = 0;
    name.Shown = 1;
    name.Blending = 2;  // light writing: blended by its glyphs' alpha
    name.Width = TentTalentNameWidth;
    name.SetHeight(TentTalentNameHeight);
    // Centres the column on the button even when the button is narrower: with a width of 64, (64 -
    // 104) / 2 = -20 starts it 20 pixels to the left.
    name.X = button->X + (button->Width - TentTalentNameWidth) / 2;
    name.Y = button->Y + button->Height + 4;
    if (i < Camp->Talents.Nodes.size()) {
      TBonusTTX ttx;
      Bonus_GetTTX(Units().Rules, uint8_t(Camp->Talents.Nodes[i].Talent), ttx);
      const std::u16string text = Text_CutAtHash(ttx.Name);
      name.AddText(text, Font(TalentNameFont(text)), -1, 2, kTalentNameColour, -1000);
    }
  }
  Camp->TalentHeroType = heroType;
}

// Swaps the places of the weapon and lance slots by the check box: checked puts the weapon at
// s_Pike and the lance at s_w1. The box must therefore be set first, as SetTakeHorse does.
void PlaceLance() {
  const bool swapped = Camp->TakeHorse != nullptr && Camp->TakeHorse->IsChecked;
  ItemScreen.TakeHorse = swapped;
  auto at = [](const char* name) {
    return std::pair{Window().GetVariable(std::string(name) + ".X"),
                     Window().GetVariable(std::string(name) + ".Y")};
  };
  TItemSlot* weapon = Camp->Slots[TentWeaponSlot].get();
  TItemSlot* lance = Camp->Slots[TentLanceSlot].get();
  const auto [wx, wy] = at(swapped ? "s_Pike" : "s_w1");
  const auto [lx, ly] = at(swapped ? "s_w1" : "s_Pike");
  // Only slots on show are moved, so the lance slot of a unit that cannot ride, and both slots on
  // the tree page, are left alone.
  if (weapon->Shown) weapon->SetPos(wx, wy);
  if (lance->Shown) lance->SetPos(lx, ly);
}

void SetTakeHorse(const TUnit* unit) {
  if (Camp->TakeHorse != nullptr) Camp->TakeHorse->IsChecked = unit != nullptr && Unit_IsMounted(*unit);
  PlaceLance();
}

// Only sets the variables; Tent_ShowPage lays the window out afterwards, and that brings the
// page's widgets into line with them.
void ApplyPageVariables(const TTentPageVariables& v) {
  TGUI_GraphicWindow& window = Window();
  const std::pair<const char*, int32_t> values[] = {{"Upg.vis", v.Upg},
                                                    {"UpgHero.vis", v.UpgHero},
                                                    {"UpgKnight.vis", v.UpgKnight},
                                                    {"UpgBaroness.vis", v.UpgBaroness},
                                                    {"UpgMystic.vis", v.UpgMystic},
                                                    {"Horse.vis", v.Horse}};
  for (auto [name, value] : values) window.SetVariableInt(name, value, true);
}

// Reads the army's inventory into the list again after something outside the list changed it, such
// as an upgrade, a weapon switch or a banished unit. Does nothing while the list has no filter
// set.
void RefillList() {
  if (!Camp || !Camp->Items || Camp->Items->FilterType == 0) return;
  Camp->Items->LoadFrom(HeroArmy);
  Camp->Items->Rebuild();
  Camp->Items->Layout(true);
}

// These hooks are globals, so they are bound at each opening of the camp. RefreshMarket and
// Selected are emptied, so that a handler set earlier is not called from here.
void BindScreenHooks() {
  ItemScreen.Units = &Session().Units;
  ItemScreen.CampWindow = true;
  ItemScreen.SelectedPersonage = [](int32_t& army, int32_t& place) {
    army = HeroArmy, place = Tent_SelectedRosterSlot();
    return place > 0;
  };
  ItemScreen.RefreshPersonage = [] { Tent_FillEquipment(); };
  ItemScreen.RefreshMarket = nullptr;
  ItemScreen_UseDescriptions();
  ArmyPanel_BindDragHooks([](const TArmyPanel&) { return &Camp->DragPanel; });
  ArmyPanelHooks.Selected = nullptr;
  ArmyPanelHooks.ShowInfo = [](TArmyPanel& panel, int32_t place, int32_t, int32_t) {
    if (const TUnit* unit = place >= 0 && place < 12 ? panel.Places[size_t(place)].Unit : nullptr)
      ShowInfo(*unit);
  };
  ArmyPanelHooks.Banished = [](TArmyPanel&) { RefillList(); };
  ArmyPanelHooks.TopBarRefresh = Map_UpdateTopBar;
}

// The order is the stacking: backdrop, window, panels, then the trees, with the item slots last.
// The trees come after the window because their buttons and input areas are not drawn by it.
void DrawCamp() {
  TentScene_DrawBackdrop();
  Window().Draw();
  if (Camp->Stats) Camp->Stats->Draw();
  if (Camp->Army) Camp->Army->Draw();
  if (Camp->Items) Camp->Items->Draw();
  DrawTrees();
  for (auto& slot : Camp->Slots)
    if (slot) slot->Draw();
}

}  // namespace

TGUI_GraphicWindow* Tent_CreateWindow() {
  Camp = std::make_unique<TCamp>();
  TGUI_GraphicWindow& window = MapPopup_LoadWindow("Tent", Camp->OwnWindow);
  Tent_Window = &window;
  window.WindowProc = Tent_WindowProc;
  static constexpr std::pair<const char*, const char*> kLabels[] = {
      {"c_Inventory", "Tent_Inventory"},
      {"c_Character", "Tent_Character"},
      {"c_Upgrade", "Tent_Upgrade"},
      {"c_Skills", "Tent_Skills"},
      {"c_Equip", "Tent_Army"},
      {"c_TalentsCommon", "Tent_TalentsCommon"},
      {"c_TalentsKnight", "Tent_TalentsKnight"},
      {"c_TalentsMystic", "Tent_TalentsMystic"},
      {"c_TalentsBaroness", "Tent_TalentsBaroness"}};
  if (TextsIni != nullptr) {
    TextsIni->SelectSection("Texts");
    for (auto [label, key] : kLabels) Window_SetLabelText(window, label, Text_Get(*TextsIni, key));
  }
  window.Layout();
  Camp->Exit = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Exit"));
  if (Camp->Exit != nullptr) Camp->Exit->OnLeftUp = [](TGUI_Object*) { Tent_Close(); };
  static constexpr std::pair<const char*, int32_t> kFilters[] = {
      {"cb_Weapon", 1},  {"cb_Armor", 2},  {"cb_Goods", 3}, {"cb_Talismans", 4},
      {"cb_Potions", 5}, {"cb_Horses", 6}, {"cb_All", 8}};
  for (auto [name, tag] : kFilters) {
    auto* box = dynamic_cast<TGUI_CheckBox*>(Window_FindWidget(window, name));
    if (box == nullptr) continue;
    box->Tag = tag;
    // A box's tag becomes its filter by adding one, so cb_Weapon sets 2 and cb_Horses 7, while
    // cb_All with tag 8 sets 1. Tent_SetFilter uses the same rule to find the box to check, so the
    // two must change together.
    box->OnLeftUp = [](TGUI_Object* sender) { Tent_SetFilter(sender->Tag == 8 ? 1 : sender->Tag + 1); };
    box->OnEnter = [](TGUI_Object* sender) { InventoryButton_Hint(sender); };
    Camp->Filters.push_back(box);
  }
  Camp->Equip = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Equip"));
  Camp->Tree = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Tree"));
  // The press disables the chosen button and frees the other; the release opens the page. A
  // negative roster slot asks for the equipment page and a positive one for the tree page, and
  // with nobody selected the 0 is ignored by Tent_ShowPage.
  if (Camp->Equip != nullptr && Camp->Tree != nullptr) {
    Camp->Equip->OnLeftDown = [](TGUI_Object*) { Camp->Equip->Disabled = 1, Camp->Tree->Disabled = 0; };
    Camp->Tree->OnLeftDown = [](TGUI_Object*) { Camp->Tree->Disabled = 1, Camp->Equip->Disabled = 0; };
    Camp->Equip->OnLeftUp = [](TGUI_Object*) { Tent_ShowPage(-Tent_SelectedRosterSlot()); };
    Camp->Tree->OnLeftUp = [](TGUI_Object*) { Tent_ShowPage(Tent_SelectedRosterSlot()); };
    Camp->Tree->OnEnter = [](TGUI_Object* sender) {
      const int32_t slot = Tent_SelectedRosterSlot();
      const TUnit* unit = SelectedUnitView();
      if (slot <= 1 || unit == nullptr) return;
      // Indices run up to 12 in an array of 13, hence the limit. The hint appears for a unit with
      // no tree or a tree of a single node, and not where there is something to upgrade to.
      const int32_t tree = Camp->Trees.OfPlace[size_t(std::min(slot, 12))];
      if (tree >= 0 && Camp->Trees.Lines[size_t(tree)].Nodes.size() > 1) return;
      std::u16string text = Description_Text("Hints", "PersTreeDisable");
      const std::u16string name = TPersStatsPanel::ShownName(*unit);
      if (const size_t at = text.find(u"%%"); at != std::u16string::npos) text.replace(at, 2, name);
      Hint_ShowText(text, sender);
    };
  }
  Camp->Army = std::make_unique<TArmyPanel>();
  Camp->Army->Init(&window, PersIconArmy);
  Camp->DragPanel.Panel = Camp->Army.get();
  Camp->Army->BindBanishButton(dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Dismiss")));
  Camp->Army->BindPaymentButton(dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Payment")));
  Camp->TakeHorse = dynamic_cast<TGUI_CheckBox*>(Window_FindWidget(window, "cb_TakeHorse"));
  if (Camp->TakeHorse != nullptr) {
    Camp->TakeHorse->IsChecked = 0;
    Camp->TakeHorse->OnLeftUp = [](TGUI_Object*) { Tent_TakeHorseClick(); };
  }
  Camp->Items = std::make_unique<TInventoryList>();
  Camp->Items->Init(&window, 0);
  Camp->Items->AttachScrollBar("sb_Bar", "s_SBBody");
  for (int32_t i = 0; i < TentSlotCount; ++i) {
    const TTentSlot& spec = TentSlots[size_t(i)];
    auto slot = std::make_unique<TItemSlot>();
    const std::string place = spec.Place;
    slot->Init(&window, nullptr, window.GetVariable(place + ".X") + spec.Dx,
               window.GetVariable(place + ".Y") + spec.Dy, spec.Kind);
    // The first 14 slots hold worn equipment and work together with the item list; the last four
    // only show the unit's own items and get no partner.
    if (i < 14) slot->Partner = Camp->Items.get();
    slot->SetName("EquipSlot" + std::to_string(i));
    Camp->Slots[size_t(i)] = std::move(slot);
  }
  Camp->Stats = std::make_unique<TPersStatsPanel>();
  Camp->Stats->Init(&window);
  Camp->Signs = std::make_unique<TPersSignsPanel>();
  Camp->Signs->Init(&window);
  Camp->Signs->SetPos(window.GetVariable("s_Skills.X") + 190, window.GetVariable("s_Skills.Y"));
  Camp->Talents.Init();
  PersPanels_UpgradePageOpen = [] { return Camp && Camp->UpgradePage; };
  Tent_SelectedUnit = [] { return SelectedUnitView(); };
  return &window;
}

// The node widgets leave the window while it still exists, the portrait copies go back to the
// renderer, and the panels, slots and list are released before the window they were set up on. The
// hooks are cleared last, so that other panels no longer ask a camp that is gone.
void Tent_Free() {
  if (!Camp) return;
  FreeNodeWidgets();
  if (T3D_Render* render = SupportRender().Render.get())
    for (const auto& [type, sprite] : Camp->NodePortraits)
      if (sprite >= 0) render->Sprite_Free(sprite);
  if (Camp->Army) Camp->Army->Free();
  Camp->Slots = {};
  Camp->Items.reset();
  if (Camp->Stats) Camp->Stats->Free();
  if (Camp->Signs) Camp->Signs->Free();
  Camp->Stats.reset();
  Camp->Signs.reset();
  Camp->Army.reset();
  Camp->OwnWindow.reset();
  Camp.reset();
  Tent_Window = nullptr;
  Tent_SelectedUnit = nullptr;
  PersPanels_UpgradePageOpen = nullptr;
}

// This is the roster slot counted from 1, not the panel index in SelectedPlace. 0 means that no
// personage of the hero's army is selected.
int32_t Tent_SelectedRosterSlot() {
  const TPersIcon* icon = SelectedIcon();
  return icon != nullptr && icon->Army == HeroArmy ? icon->Slot : 0;
}

bool Tent_UpgradePageShown() { return Camp && Camp->UpgradePage; }
TUpgradeTree* Tent_TalentTree() { return Camp ? &Camp->Talents : nullptr; }
TTentTrees* Tent_UnitTrees() { return Camp ? &Camp->Trees : nullptr; }
TArmyPanel* Tent_ArmyPanel() { return Camp ? Camp->Army.get() : nullptr; }
TInventoryList* Tent_ItemList() { return Camp ? Camp->Items.get() : nullptr; }
TItemSlot* Tent_EquipmentSlot(int32_t slot) {
  return Camp && slot >= 0 && slot < TentSlotCount ? Camp->Slots[size_t(slot)].get() : nullptr;
}

// Only queues the message; the preparation is done when Tent_WindowProc gets GUI_WND_SHOW. The map
// is suspended at once and stays so until GUI_WND_HIDE.
void Tent_Open() {
  if (Tent_Window == nullptr) return;
  MapPopup_Queue(Tent_Window, GUI_WND_SHOW);
  MapSuspended = true;
  MapClockStart = 0;
}

void Tent_Close() { MapPopup_Queue(Tent_Window, GUI_WND_HIDE); }

// The node widgets go first, as their handlers refer to the trees by index. The fresh TTentTrees
// has zeros in OfPlace, not -1, so Tent_AssignTrees has to follow before the places are read, as
// it does on showing.
void Tent_InitSkillButtons() {
  if (!Camp || Tent_Window == nullptr) return;
  FreeNodeWidgets();
  Camp->Trees = TTentTrees{};
  const TUnit* hero = Units().Place(HeroArmy, 1);
  BuildTalentTree(hero != nullptr ? hero->TypeIndex : 0);
}

void Tent_SetFilter(int32_t filter) {
  if (!Camp || !Camp->Items) return;
  // The boxes act as one choice: the one whose filter matches is checked and the others are
  // cleared, whatever the click did to them.
  for (TGUI_CheckBox* box : Camp->Filters)
    box->IsChecked = (box->Tag == 8 ? 1 : box->Tag + 1) == filter ? 1 : 0;
  Camp->Items->SetFilter(filter);
  Camp->Items->Rebuild();
  Camp->Items->Layout(true);
}

// Without a selected unit the slots are emptied and the panels and list stay as they were. On the
// tree page the figures and signs are still filled but kept hidden.
void Tent_FillEquipment() {
  if (!Camp) return;
  const TUnit* unit = SelectedUnit();
  for (int32_t i = 0; i < TentSlotCount; ++i) {
    TItemSlot& slot = *Camp->Slots[size_t(i)];
    slot.SetItem(unit != nullptr ? Tent_SlotItem(*unit, i) : 0);
  }
  if (unit == nullptr) return;
  TGUI_GraphicWindow& window = Window();
  Camp->Stats->Rules = &Units().Rules;
  Camp->Signs->Rules = &Units().Rules;
  Camp->Stats->Fill(*unit);
  Camp->Stats->Place(window.GetVariable("Window.X") - 10, window.GetVariable("Window.Y") + 347, 1);
  Camp->Stats->Shown = !Camp->UpgradePage;
  if (Camp->UpgradePage) Camp->Stats->HideHints();
  Camp->Signs->Fill(*unit, 0, 1);
  if (Camp->UpgradePage)
    Camp->Signs->Hide();
  else
    Camp->Signs->Show();
  // The marking comes after the refill, because the refill rebuilds the entries that are to be
  // marked for this unit.
  if (Camp->Items->FilterType != 0) {
    RefillList();
    Camp->Items->MarkUsable(*unit);
  }
}

// The sign of n picks the page and its size the roster slot: 3 is the tree page of slot 3, -3 its
// equipment page, and 0 is ignored. The variables are applied and the window laid out before
// anything else, since the talent buttons and slot places are read from that layout.
void Tent_ShowPage(int32_t n) {
  if (!Camp || n == 0) return;
  const int32_t slot = std::abs(n);
  const TUnit* unit = Units().Place(HeroArmy, slot);
  const TUnit* hero = Units().Place(HeroArmy, 1);
  const TRulesTables& rules = Units().Rules;
  const bool rider = unit != nullptr && Unit_CanRide(*unit);
  ApplyPageVariables(Tent_PageVariables(n, hero != nullptr ? hero->TypeIndex : 0, rider));
  Camp->UpgradePage = n > 0;
  Window().Layout();
  if (n > 0) {
    Camp->Signs->Hide();
    Camp->Stats->Shown = false;
    // The figures' icons belong to the equipment page: over the tree page they would stand on the
    // map, their panel and values gone.
    Camp->Stats->HideHints();
    if (slot == 1) {
      for (size_t t = 0; t < Camp->Trees.Lines.size(); ++t)
        Camp->Trees.Lines[t].Hide(), ShowTreeWidgets(t, false);
      if (hero != nullptr) {
        // The talent tree is rebuilt only for a different hero type; the states are worked out on
        // each visit, because talents and waiting upgrades change in between.
        if (hero->TypeIndex != Camp->TalentHeroType) BuildTalentTree(hero->TypeIndex);
        Camp->Talents.SetTalentStates(rules, *hero, Pending(hero));
      }
      Camp->Talents.Show();
      ShowTalentWidgets(true);
    } else {
      Camp->Talents.Hide();
      ShowTalentWidgets(false);
      const int32_t type = unit != nullptr ? Tent_LineType(rules, *unit) : 0;
      for (size_t t = 0; t < Camp->Trees.Lines.size(); ++t) {
        TUpgradeTree& tree = Camp->Trees.Lines[t];
        // Searched by the unit's present type and not through OfPlace, which is filled when the
        // camp opens. Find gives a single index, so at most one tree is shown.
        const bool holds = type != 0 && Camp->Trees.Find(type) == int32_t(t);
        if (holds)
          tree.SetStates(rules, type, Pending(unit)), tree.Show();
        else
          tree.Hide();
        ShowTreeWidgets(t, holds);
      }
    }
  } else {
    Camp->Talents.Hide();
    ShowTalentWidgets(false);
    for (size_t t = 0; t < Camp->Trees.Lines.size(); ++t)
      Camp->Trees.Lines[t].Hide(), ShowTreeWidgets(t, false);
    Camp->Signs->Show();
    Camp->Stats->Shown = true;
  }
  for (int32_t i = 0; i < TentSlotCount; ++i) {
    TItemSlot& slot = *Camp->Slots[size_t(i)];
    const TTentSlot& spec = TentSlots[size_t(i)];
    // Item slots are hidden on the tree page. On the equipment page riders' slots stay hidden for
    // a unit that cannot ride, and so does a slot that shows nothing, such as s_b3.
    if (n > 0 || (spec.RidersOnly && !rider) || spec.Shows == 0) {
      slot.Hide();
      continue;
    }
    const std::string place = spec.Place;
    slot.SetPos(Window().GetVariable(place + ".X") + spec.Dx, Window().GetVariable(place + ".Y") + spec.Dy);
  }
  // Comes after the loop, which has put the weapon and lance slots back at their own places;
  // SetTakeHorse then swaps them if the unit is mounted.
  if (n < 0) SetTakeHorse(unit), Tent_FillEquipment();
  if (Camp->Army) Camp->Army->SetShown(true);
}

// Here place is the panel index 0..11, while icon.Slot is the roster slot. SelectedPlace is set
// before anything else, because the page buttons and Tent_FillEquipment find the unit through it.
void Tent_ShowPersonage(int32_t place) {
  if (!Camp || !Camp->Army || place < 0 || place >= 12) return;
  TPersIcon& icon = Camp->Army->Places[size_t(place)];
  if (icon.Unit == nullptr) return;
  Camp->Army->SelectedPlace = place;
  // The page is chosen anew only when the personage changes, so that showing the same one again
  // does not throw the player off the page he picked.
  if (Camp->ShownPlace != place) {
    Camp->ShownPlace = place;
    const TUnit* unit = SelectedUnit();
    PressPageButton(unit);
    Tent_FillEquipment();
    if (Camp->Army->BanishButton != nullptr)
      Camp->Army->BanishButton->Disabled = Army_CanBanish(Units(), HeroArmy, icon.Slot) ? 0 : 1;
    if (Camp->Army->PaymentButton != nullptr) {
      const TGameArmy* army = Units().Army(HeroArmy);
      const int32_t debt = unit != nullptr ? unit->UnpaidUpkeep : 0;
      // Payment is open only for a debt above zero and below the army's gold: 30 owed with 100
      // gold enables the button, no debt disables it.
      Camp->Army->PaymentButton->Disabled = debt > 0 && army != nullptr && debt < army->Gold ? 0 : 1;
    }
  }
  // Done even when the personage is the same, so that the check box and the two weapon slots match
  // what the unit carries now.
  SetTakeHorse(SelectedUnit());
}

void Tent_TakeHorseClick() {
  const int32_t slot = Tent_SelectedRosterSlot();
  if (slot > 0 && Tent_TakeHorse(Units(), HeroArmy, slot)) RefillList();
  Tent_FillEquipment();
  // The box is set from the unit and not from the click, so for a unit without a horse, where
  // Tent_TakeHorse changes nothing, it goes back to unchecked unless the unit is mounted.
  SetTakeHorse(SelectedUnit());
}

// Serves both kinds of tree. Only an available node of the selected unit goes through; in other
// cases, or when the tree refuses the upgrade, the result is false and the window is not
// refreshed.
bool Tent_NodeClick(TUpgradeTree& tree, int32_t node) {
  const int32_t slot = Tent_SelectedRosterSlot();
  TUnit* unit = SelectedUnit();
  if (!Camp || unit == nullptr || node < 0 || size_t(node) >= tree.Nodes.size()) return false;
  if (tree.Nodes[size_t(node)].State != NodeAvailable) return false;
  // The testers' record names the unit as it was before the upgrade.
  if (!UpgradeTree_NodeClick(tree, Units(), node, slot, [slot] {
        BetaLog_PlayerUnitAction(slot, BetaLog_UpgradeValue, BetaKind_UnitUpgraded);
      }))
    return false;
  RefillList();
  // The hero stays on the talent page with its states worked out again. Other units are shown
  // afresh, which leads to the equipment page once no upgrades are waiting.
  if (slot == 1) {
    Tent_ShowPage(1);
    Camp->Stats->Fill(*unit);
  } else {
    // The selection is kept over SetArmy, which reads the army into the panel again, and put back
    // afterwards.
    const int32_t place = Camp->Army->SelectedPlace;
    Camp->Army->SetArmy(HeroArmy);
    Camp->Army->SelectedPlace = place;
    // The place is the same as before, so without this Tent_ShowPersonage would skip the page and
    // the equipment.
    Camp->ShownPlace = -1;
    Tent_ShowPersonage(place);
  }
  Map_UpdateTopBar();
  return true;
}

void Tent_WindowProc(int32_t code, TGUI_Window* window) {
  if (!Camp || Tent_Window == nullptr) return;
  switch (code) {
    case GUI_WND_ACTIVE: {
      // The panel only changes SelectedPlace; the change is noticed here and the page follows
      // before drawing. With nobody selected the hero is taken, but not during a drag, when the
      // selection may be empty for the moment.
      const int32_t selected = Camp->Army->SelectedPlace;
      if (selected >= 0 && selected != Camp->ShownPlace)
        Tent_ShowPersonage(selected);
      else if (selected < 0 && !DragDrop.Dragging)
        Tent_ShowPersonage(Army_HeroSlot());
      // The personage follows its unit's items and type.
      TentScene_Show(Camp->Army->SelectedPlace, SelectedUnitView());
      DrawCamp();
      // Whatever is being dragged goes over the camp, the hints over that and the console on top.
      DragDrop.Draw();
      Hints_DrawAll();
      Console_Draw();
      if (window->Render != nullptr)
        if (T3D_Scene* scene = window->Render->Scene_Get(TentScene_Frame(*window))) scene->Render(true);
      MapPopup_SetBlur(false);
      const TShortcut keys[] = {{VK_ESCAPE, Camp->Exit, nullptr}};
      // With the console open, Escape must not reach the camp's exit button.
      if (!Console_IsOpen()) Shortcuts_Process(keys, Camp->KeyHeld);
      break;
    }
    // Under another window the camp is still drawn and its scene kept up, but the selection is not
    // followed, the scene is not rendered here and no keys are taken.
    case GUI_WND_COVERED:
      DrawCamp();
      TentScene_Frame(*window);
      break;
    case GUI_WND_SHOW: {
      CursorKind = 1;
      Camp->KeyHeld = false;
      MapPipe_RenderBackdrop();
      MapPopup_SetBlur(true);
      TentScene_Open(Window());
      BindScreenHooks();
      TGUI_GraphicWindow& w = Window();
      const TUnit* hero = Units().Place(HeroArmy, 1);
      // The trees and widgets are built on the first opening and again when the hero's type has
      // changed; otherwise those of earlier openings are kept.
      if (Camp->TalentHeroType < 0 || (hero != nullptr && hero->TypeIndex != Camp->TalentHeroType))
        Tent_InitSkillButtons();
      // Has to come before AddNodeWidgets, which makes input areas for the trees added here, and
      // after the reset above, which would drop them.
      Tent_AssignTrees(Camp->Trees, Units(), HeroArmy,
                       w.GetVariable("TreeDownCenter.X") + w.GetVariable("Window.X"),
                       w.GetVariable("Window.Y"));
      AddNodeWidgets();
      Camp->Army->Session = &Session();
      Camp->Army->SetArmy(HeroArmy);
      Camp->Army->Place(w.GetVariable("Window.X") + 37, w.GetVariable("Window.Y") + 73, 40, 98);
      Camp->Army->SetShown(true);
      // Forces the full refresh below, since the roster may have changed since the last opening
      // even if the hero stands at the same place.
      Camp->ShownPlace = -1;
      Camp->Items->LoadFrom(HeroArmy);
      Camp->Items->Place(w.GetVariable("_Army_Items.X"), w.GetVariable("_Army_Items.Y"),
                         w.GetVariable("_Army_Items.Width"), w.GetVariable("_Army_Items.Height"));
      // Each opening starts on the filter of cb_All. It is set before the personage is shown,
      // because refilling and marking the list need a filter.
      Tent_SetFilter(1);
      Tent_ShowPersonage(Army_HeroSlot());
      Camp->Opened = Session().State.ArmyUnitsTable[HeroArmy];
      // The roster the closing compares with.
      DecisionLog_Line("campopen", Session().State.GameClock);
      Map_UpdateTopBar();
      BetaLog_GuiEvent("Tent_Window", GUI_WND_SHOW);
      BetaLog_HeroInCamp();
      Tutorials_ShowForEvent(-1, false);
      Options_PlayInterfaceSound(isWindowMAppear);
      break;
    }
    case GUI_WND_HIDE: {
      // A drag still going on is ended first, so that it is settled before the list is stored and
      // the army compared.
      if (DragDrop.Dragging) DragDrop.End(true);
      TentScene_Close(Window());
      // The inventory goes back in the list's order: its filter and sort and the personage it
      // was ordered by.
      DecisionLog_Line("campclose", Session().State.GameClock, Camp->Items->FilterType,
                       Tent_SelectedRosterSlot(), int32_t(ItemScreen_IndividualSort()));
      // The store comes before Tent_CloseArmy, and CampWindow is cleared only after both, so the
      // closing work is still done as the camp.
      Camp->Items->StoreTo(HeroArmy);
      Tent_CloseArmy(Session().State, HeroArmy, Camp->Opened);
      ItemScreen.CampWindow = false;
      MapPopup_MapLayerBack();
      MapSuspended = false;
      Camp->KeyHeld = false;
      Map_UpdateTopBar();
      BetaLog_GuiEvent("Tent_Window", GUI_WND_HIDE);
      Options_PlayInterfaceSound(isWindowMDisappear);
      break;
    }
    default:
      break;
  }
}

#pragma once
// The camp ("Tent.ini"): the player's army in a row of portraits, the selected unit's equipment in
// slots around it, its figures and signs, the army's inventory with its filters, and a second page
// with the unit's upgrade tree or the hero's talents where pending level-ups are spent. Opened
// from the map's army button; game time stands still while it is open.
#include <cstdint>

class TGUI_GraphicWindow;
class TGUI_Window;
class TArmyPanel;
class TInventoryList;
class TItemSlot;
struct TUpgradeTree;
struct TTentTrees;

extern TGUI_GraphicWindow* Tent_Window;

// Builds the window (loader thread) and returns it.
TGUI_GraphicWindow* Tent_CreateWindow();
// Frees the camp's widgets, panels and own window (program end, tests).
void Tent_Free();
void Tent_WindowProc(int32_t code, TGUI_Window* window);
// The map's army button: the camp over the suspended map.
void Tent_Open();
// b_Exit and Escape.
void Tent_Close();
// Selects the unit of army panel place 0..11 and shows its equipment; nothing for an empty place.
void Tent_ShowPersonage(int32_t place);
// n > 0 the tree page of roster place n, n < 0 the equipment page of place -n.
void Tent_ShowPage(int32_t n);
// Fills the 18 equipment slots and the personage panels from the selected unit.
void Tent_FillEquipment();
// A filter check box's value: 1 all, 2 weapons, ... 7 horses.
void Tent_SetFilter(int32_t filter);
// The take-horse box of the selected unit.
void Tent_TakeHorseClick();
// A new scenario: the talent tree of the hero's type built anew, every unit-line tree dropped.
void Tent_InitSkillButtons();
// A left press on node `node` of the tree shown for the selected place: the level-up, then the
// page, panels and bars shown anew. True when a level-up was spent.
bool Tent_NodeClick(TUpgradeTree& tree, int32_t node);

// The parts the tests look at.
int32_t Tent_SelectedRosterSlot();
bool Tent_UpgradePageShown();
TUpgradeTree* Tent_TalentTree();
TTentTrees* Tent_UnitTrees();
TArmyPanel* Tent_ArmyPanel();
TInventoryList* Tent_ItemList();
TItemSlot* Tent_EquipmentSlot(int32_t slot);

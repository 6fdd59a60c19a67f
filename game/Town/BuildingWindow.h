#pragma once
// The building screen ("Building.ini"): the map camera flies to the building, then the place's
// picture with its name and description, the player's army and the folders chosen by tabs:
// encounters, hire, market, actions and garrison. Leaving flies back to the map. What changes the
// campaign goes through the window-free calls of Market.h, Hire.h and BuildingRules.h.
#include <cstdint>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_Window;
class TGUI_Label;
class TInventoryList;
class TItemSlot;
class TArmyPanel;
struct THireFolder;

extern TGUI_GraphicWindow* Building_Window;
extern int32_t Building_Current;  // the building visited; 0 none
extern int32_t Building_Folder;   // the folder shown (TBuildingFolder)
// Set by the story-event screens, consumed by the window's next active frame.
extern bool Building_LeaveRequest, Building_CloseRequest;
extern int32_t Building_TalkedEvent;

// Loader thread: the window, its panels, lists and hire rows.
TGUI_GraphicWindow* Building_CreateWindow();
// Frees the panels, lists, rows and the window (program end, tests).
void Building_FreeWindow();
// The map's entry into the building the player's army stands in.
void Building_Open(int32_t building);
// Leaves the building: the lists written back, the flight back to the map.
void Building_Close();
void Building_ShowFolder(int32_t folder);
// Enables the tabs the building offers and shows the first folder.
void Building_ChooseFolder();
// The talk button of encounter entry (0-based): its story event starts, forced.
void Encounter_Talk(int32_t entry);
void Building_WindowProc(int32_t code, TGUI_Window* window);
// The open folder's parts, for the tests.
TInventoryList* Building_ArmyList();
TInventoryList* Building_GoodsList();
TArmyPanel* Building_ArmyPanel();
TArmyPanel* Building_GarrisonPanel();
// The market's equipment slot i (0..17, the camp's order) of the selected personage.
TItemSlot* Building_EquipmentSlot(int32_t slot);
THireFolder& Building_Hire();
// Hire row r's (0..8) stat i (0..5): the picture drawn at its icon place and its value label.
struct THireStatView {
  int32_t Icon = -1;
  const TGUI_Label* Value = nullptr;
};
THireStatView Building_HireStat(int32_t row, int32_t stat);
// Hire row r's (0..8) cost plate as drawn (picture and place) and the labels on it.
struct THirePlateView {
  int32_t Picture = -1, X = 0, Y = 0;
  const TGUI_Label* Price = nullptr;
  const TGUI_Label* Count = nullptr;
};
THirePlateView Building_HirePlate(int32_t row);
struct TEncounter;
const std::vector<TEncounter>& Building_Encounters();

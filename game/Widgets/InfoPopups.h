#pragma once
// The information pop-ups over a personage, a map building and a map army: where they open, which
// army a building shows, the relation line, the services a building offers the player and the
// income hint's text.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/ItemLists.h"
#include "game/Widgets/PersPanels.h"

struct TCampaignState;
struct TGameSession;
struct TMapBuilding;

// The pop-up's top-left corner for a window of w x h centred on (x, y), kept on a screen of
// screenW x screenH; a window larger than the screen starts at 0.
void Info_PopupPosition(int32_t x, int32_t y, int32_t w, int32_t h, int32_t screenW, int32_t screenH,
                        int32_t& left, int32_t& top);

// The army the building pop-up shows: the garrison when it holds a unit, else the first living
// army inside the building hostile to the player, else the last living army inside it, else the
// garrison. -1 for a building outside the tables.
int32_t Info_BuildingArmy(const TCampaignState& state, int32_t building);

// The relation line of a pop-up.
enum TInfoRelation : uint8_t { irOwn, irHostile, irNeutral, irFriendly };
TInfoRelation Info_BuildingRelation(const TCampaignState& state, int32_t building);
TInfoRelation Info_ArmyRelation(const TCampaignState& state, int32_t army);
// Its text key (section Texts) and colour (0xAARRGGBB).
std::string_view Info_RelationKey(TInfoRelation relation);
int32_t Info_RelationColor(TInfoRelation relation);

// The garrison section (the army panel and its caption) shows only for a building with the
// garrison service that is neither a village nor a ruin.
bool Info_GarrisonShown(const TMapBuilding& building);

// The service icons: healing, hiring, trade, income.
enum { InfoIconHealing = 0, InfoIconHiring, InfoIconTrade, InfoIconIncome, InfoIconCount };
std::array<bool, InfoIconCount> Info_ServiceIcons(TGameSession& session, int32_t building);

// The income hint: every "[#]" becomes the income; paying into another building drops the first
// "<>" and appends a blank and that building's name, otherwise the text is cut at the first "<>".
std::u16string Info_IncomeHintText(std::u16string_view text, int32_t income, bool paysInto,
                                   std::u16string_view payeeName);

// ---- The windows ------------------------------------------------------------------------------
class TGUI_Label;
class TGUI_Object;
class TGUI_StringList;
class TGUI_Window;
class TGUI_GraphicWindow;
struct TUnit;

inline constexpr int32_t InfoPersonageSlots = 14;

// The window comes first so that it goes last: the widgets take themselves off it.
struct TInfoPersonage {
  std::unique_ptr<TGUI_GraphicWindow> Window;
  int32_t Background = -1, Horse = -1;
  std::unique_ptr<TGUI_Label> Caption;
  std::unique_ptr<TGUI_Object> Cover, Portrait;
  TPersStatsPanel Stats;
  TPersSignsPanel Signs;
  std::array<TItemSlot, InfoPersonageSlots> Slots;
};

// What the building and army pop-ups share: the two background halves, the army panel, the
// title, relation and description. The window comes first so that it goes last.
struct TInfoMapPopup {
  std::unique_ptr<TGUI_GraphicWindow> Window;
  int32_t Top = -1, Bottom = -1;  // the two halves of the background
  int32_t TopWidth = 0, TopHeight = 0, BottomHeight = 0;
  TArmyPanel Panel;
  std::unique_ptr<TGUI_Object> Cover;
  std::unique_ptr<TGUI_Label> Title, Relation, Caption;
  std::unique_ptr<TGUI_StringList> Description;
};

struct TInfoBuilding : TInfoMapPopup {
  int32_t Building = 0;
  std::unique_ptr<TGUI_Label> Gold, HireLevel;
  int32_t GoldPicture = -1, CastlePicture = -1;
  bool GarrisonHidden = false;
  std::array<std::unique_ptr<TGUI_Object>, InfoIconCount> Icons;
  std::array<std::u16string, InfoIconCount> IconHints;
};

struct TInfoArmy : TInfoMapPopup {
  int32_t Army = 0;
};

// Made by the create calls, gone after Info_FreeWindows.
extern std::unique_ptr<TInfoPersonage> InfoPersonage;
extern std::unique_ptr<TInfoBuilding> InfoBuilding;
extern std::unique_ptr<TInfoArmy> InfoArmy;
// The map screen's game time restarts when a map pop-up closes (it sets its clock start there);
// empty does nothing.
extern std::function<void()> InfoPopups_MapResume;
// The game the pop-ups show; nil: GameSession().
extern TGameSession* InfoPopups_Session;

// Built once by the loader; freed at shut-down.
void Info_CreatePersonageWindow();
void Info_CreateBuildingWindow();
void Info_CreateArmyWindow();
void Info_FreeWindows();

// Opens the pop-up centred on (x, y) on the layer of the named scene ("2D", "ARENA", "MAP").
void Info_ShowPersonage(TInfoPersonage& info, const std::string& scene, int32_t x, const TUnit& unit,
                        int32_t y);
// building: the map building as a negative index, as the map's picking gives it.
void Info_ShowBuilding(TInfoBuilding& info, const std::string& scene, int32_t x, int32_t building, int32_t y);
void Info_ShowArmy(TInfoArmy& info, const std::string& scene, int32_t x, int32_t army, int32_t y);

void Info_PersonageWindowProc(int32_t code, TGUI_Window* window);
void Info_BuildingWindowProc(int32_t code, TGUI_Window* window);
void Info_ArmyWindowProc(int32_t code, TGUI_Window* window);
// The pop-ups close when nothing of theirs is under the pointer or the right button went up.
bool Info_ShouldClose(const TGUI_Window& window);

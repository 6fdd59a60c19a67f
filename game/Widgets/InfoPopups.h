#pragma once
// The information pop-ups over a personage, a map building and a map army: where they open, which
// army a building shows, the relation line, the services a building offers the player and the
// income hint's text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

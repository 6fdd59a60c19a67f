#pragma once
// What the map draws in 2D over the 3D map each active frame (banners, name plates, the day dial,
// the window's widgets, the minimap scroll, the journal notice, the saving indicator, the scripted
// effects), the top bar and clock labels, and the hints of the resource and time panels.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TGUI_GraphicWindow;
class TGUI_CheckBox;

struct TMapNamePlate {
  int32_t PlateSprite = -1;
  int32_t TextSprite = -1;
  int32_t Width = 0;  // 0: no plate
  float Height = 0;
  std::vector<int32_t> Armies;
};
extern std::vector<TMapNamePlate> MapNamePlates;
// The four plate sprites ("Over_Title_1".."4"), centred on their anchor.
extern std::array<int32_t, 4> MapPlateSprites;
// The day dial sprite and the journal notice sprite.
extern int32_t MapDialSprite, MapQuestSprite;

// What the overlay needs of screens built elsewhere; empty does nothing.
struct TMapOverlayHooks {
  std::function<void()> DrawMinimap;              // the journal minimap in the scroll
  std::function<bool()> QuestNoticeDue;           // quest changes the player has not seen
  std::function<bool(int32_t army)> ArmyInScene;  // the army's model is in the scene
  std::function<bool(int32_t building)> BuildingVisible;
  std::function<float(int32_t building)> BuildingHeight;  // top of the building's model
};
// A plate's height over a building whose model's top is not known.
constexpr float MapPlateDefaultHeight = 10.0f;
extern TMapOverlayHooks MapOverlayHooks;

// Loads the plate, dial and notice sprites and builds the minimap scroll (Map_CreateWindow).
void MapOverlay_Create(TGUI_GraphicWindow& window);
// Takes the scroll off the window and forgets the plates and sprites (the window or renderer goes).
void MapOverlay_Free();

void Map_DrawOverlay(const char* sceneName);
int32_t Map_EdgeAlpha(int32_t halve, int32_t alpha, int32_t x, int32_t y, int32_t w, int32_t h);
// The sprite index 0..3 of a plate for the text width.
int32_t Map_PlateKind(int32_t width);
// x offsets from the plate's anchor of n banners in a row under it, left to right.
std::vector<int32_t> Map_PlateBannerOffsets(int32_t count);
// A name plate as drawn on the virtual screen: the top centre of its picture and its width.
struct TPlatePlace {
  int32_t X = 0, Y = 0, Width = 0;
};
constexpr int32_t MapPlateHeight = 30;
// Lifts plates that would cover one another: the lowest on the screen (the nearest) keeps its
// place, each one above it goes up until it lies clear of those already placed.
void Map_SeparatePlates(std::vector<TPlatePlace>& places);
// The dial's angle at a GameClock value: a turn a day, midnight half a turn.
double Map_DialAngle(int64_t gameClock);
// The dial sprite as one 186 x 186 quad turned to the clock's angle; false without the sprite.
bool Map_SetDayDial();
void Map_BuildNamePlates();
// The bar's values (gold, income, castles, units) into the labels of that name of one window.
void Map_FillTopBar(TGUI_GraphicWindow& window);
void Map_UpdateTopBar();
void Map_PlaceTopBar();
std::u16string Map_UnitsText();
// Refreshes c_Time and c_Date when the minute or the day changed.
void Map_UpdateClock();
// Forgets the last shown minute and day (both labels are rewritten).
void Map_ForgetClock();
// "7:05" and "<day> <month>" of a GameClock value and a start minute.
std::u16string Map_TimeText();
std::u16string Map_ClockTimeText(int64_t gameClock);
std::u16string Map_DateText(int64_t gameClock, int32_t startMinute);
void Map_HourName(bool asName, std::u16string& text);

// The screen point of "army N", "building N" or "ground X Z" on the map; false when unknown or
// off the screen (the script driver's mapclick).
bool Map_ItemScreenPoint(std::string_view item, int32_t& x, int32_t& y);

void MiniMapScroll_Open();
void MiniMapScroll_Close();
void MiniMapScroll_Toggle();
// The scroll's left edge and top.
int32_t MiniMapScroll_X();
int32_t MiniMapScroll_Y();

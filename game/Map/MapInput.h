#pragma once
// The player's hand on the map: what lies under the pointer and the cursor it gives, march orders
// from a left press, the right-button pop-ups, the camera (turn, wheel zoom, limits), game speed
// and pause, the shortcut keys, quick save, autosave and quick load, and the drawn path that shows
// where the hero marches. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TGUI_Object;
class TGUI_GraphicWindow;

// ---- Input state ----
// Picking code of the map item under the pointer (PickId), 0 = nothing.
extern int32_t MapPickedIndex;
// Screens' clock and pointer position of the last left press; -1 after a reset.
extern int32_t MapPressTime, MapPressX, MapPressY;
// World position of the hero's march target.
extern std::array<float, 3> MapTargetPosition;
// The building the hero marches to, 0 = none.
extern int32_t MapTargetBuilding;
// The hero's last standing cell outside buildings that was passable: x | z << 16.
extern uint32_t MapLastFreePoint;
// GameClock of the last autosave.
extern int64_t LastAutosaveTime;
// Game minutes between autosaves.
inline constexpr int32_t AutosaveInterval = 120;

// ---- Camera animation state (the camera itself is the map pipe's) ----
struct TMapCameraMotion {
  bool Turning = false;
  int32_t TurnStartX = 0, TurnStartY = 0;
  float TurnStartYaw = 0, TurnStartPitch = 0;
  bool Zooming = false;
  float ZoomStart = 0, ZoomTarget = 0;
  int32_t ZoomStartTime = 0, ZoomEndTime = 0;
  int32_t LastStepTime = 0;
};
extern TMapCameraMotion MapCameraMotion;

inline constexpr float MapCameraMinDistance = 70, MapCameraMaxDistance = 130;
inline constexpr float MapCameraMinPitch = 0.5236f, MapCameraMaxPitch = 1.2217f;

// ---- What the map needs of screens built elsewhere; empty does nothing ----
struct TMapInputHooks {
  // The save list's titles of manual saves in list order, and loading entry i of that list.
  std::function<std::vector<std::u16string>()> ManualSaveTitles;
  std::function<void(int32_t index)> StartLoad;
  // Writes a new manual save under the title / the autosave.
  std::function<void(const std::u16string& title)> CreateSave;
  std::function<void()> AutoSave;
  // The save screen's quick-save counter; nil: the map keeps its own.
  int32_t* QuickSaveCounter = nullptr;
  // The saves' base name (the player's name when empty).
  std::function<std::u16string()> SaveBaseName;
  // A scenario is being started (quick load refused).
  std::function<bool()> ScenarioStarting;
  // The army and building information pop-ups at the pointer.
  std::function<void(int32_t army, int32_t x, int32_t y)> ShowArmyInfo;
  std::function<void(int32_t building, int32_t x, int32_t y)> ShowBuildingInfo;
  // The camp and the journal.
  std::function<void()> OpenCamp, OpenJournal;
};
extern TMapInputHooks MapInputHooks;

// ---- Speed and pause ----
// Clamps to 0.5..4, sets MapSpeed and MapClockDivisor and the label c_Speed.
void Map_SetSpeed(float factor);
// Pause mode on or off: the pause overlay sprites and the two check boxes.
void Map_SetPause(bool on);
// The speed label's text: the factor without trailing zeros ("1", "1.5").
std::u16string Map_SpeedText(float factor);

// ---- Window set-up (called by Map_CreateWindow) ----
// Finds the input widgets of the window, sets their handlers, tags and hover hints, and makes the
// screen-sized ground object that takes the pointer.
void MapInput_Bind(TGUI_GraphicWindow& window);
// Takes the ground object off the window and forgets the widgets (the window goes).
void MapInput_Free();
// Forgets the press, the camera motions and the drag (the map's reset).
void MapInput_Reset();
// The speed, pause, camp, journal and menu buttons take the mouse or not (scripted scenes).
void MapInput_ButtonsTakeMouse(bool take);
// Puts the ground behind every widget for the pointer once the window's widgets are all added.
void MapInput_GroundLast();
// The links the frame does not fill itself: the assault prompt and the script driver's map points.
void MapUi_Link();

// ---- Frame parts (called by Map_WindowProc) ----
// Shortcut keys (while the console is closed), F5, autosave, F8 and F1.
void Map_HandleKeys();
// Picking under the pointer and the cursor it gives, then a pending click becomes a march order.
void Map_PickAndClick();
// The camera's zoom animation step.
void Map_CameraStep();
// Camera limits: distance, pitch and the looked-at point 32 units inside the map.
void Map_ClampCamera();
bool Map_CameraAnimating();

// ---- Picking ----
// The code of the map item under the screen point (bridges give 0; ground covered by a building
// gives that building), the ground point under it ((0,0,0) when none) and whether that ground is
// impassable.
int32_t Pick_Object(int32_t screenX, int32_t screenY, std::array<float, 3>& point, bool& impassable);
// The world point from a CP_XYZ texel's four values; false when the fourth is 0.
bool Pick_Position(const std::array<uint16_t, 4>& texel, std::array<float, 3>& point);

// ---- Orders ----
// The ground object's left press, right press, right release, drag and move.
void Map_LeftPress(int32_t x, int32_t y);
void Map_RightPress(int32_t x, int32_t y);
void Map_RightRelease();
void Map_CameraTurn(int32_t x, int32_t y);
void Map_WheelZoom(int32_t wheel);
// The pending click as a march order to the picked code and ground point.
void Map_MarchOrder(int32_t code, const std::array<float, 3>& groundPoint);
// The hero's march to a point with the given army or building as target; false when the order was
// blocked or no path was found. Shared by the click and the scripted march.
bool Map_StartMarch(const std::array<float, 3>& point, int32_t targetArmy, int32_t targetBuilding);
// The old target army's mark cleared; no target army or building.
void Map_ForgetMarchTarget();
// The hero's first leg of a new path, facing its heading at once.
void Map_StartHeroLeg();
// True inside the play area (128 < x, z < map size - 128); the point's height becomes 0.
bool Map_PointInside(std::array<float, 3>& point);

// ---- The drawn army path ----
struct TVisualArmyPathMarker {
  float X = 0, Z = 0, DX = 0, DZ = 1;
};
struct TVisualArmyPath {
  int32_t Mesh = -1;
  int32_t SceneMesh = -1;
  int32_t IndicesPerMarker = 0;
  int32_t Progress = 0;
  std::vector<TVisualArmyPathMarker> Markers;
  void Init();
};
extern TVisualArmyPath ArmyPath;

// Markers every 2.5 units along the way points (x, z), the first half a spacing in, each facing
// the next marker (the last one the final way point).
std::vector<TVisualArmyPathMarker> ArmyPath_Markers(const std::vector<std::array<float, 2>>& wayPoints);
void ArmyPath_Build(TVisualArmyPath& path, int32_t army, int32_t markerMesh);
// The nearest of the next markers to the army (x, z) becomes the progress; the batch starts after it.
void ArmyPath_Trim(TVisualArmyPath& path, int32_t army);
void ArmyPath_Clear(TVisualArmyPath& path);
// Stops the hero where he stands; open: a screen is about to open over the map.
void ArmyPath_StopArmy(bool open);

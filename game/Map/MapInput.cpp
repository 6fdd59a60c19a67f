/*
 * Turns mouse and key input on the map screen into camera moves, march orders, saves and window
 * openings. MapInput_Bind wires the window's buttons and lays an invisible Ground object behind
 * them, whose presses reach the map. A left press just records a pending click; Map_PickAndClick
 * later reads what lies under the pointer from the pick textures and passes it to Map_MarchOrder,
 * which plans the hero's path and has its arrows built. Camera moves write to the shared map pipe
 * and set MapPickState, which holds picking back until it is 0 again. ArmyPath_Trim and
 * ArmyPath_StopArmy shorten or hide the arrows as the march goes on or ends.
 */
#include "game/Map/MapInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "campaign/ArmyMovement.h"
#include "campaign/EquipmentOps.h"
#include "campaign/PathGrid.h"
#include "campaign/Relations.h"
#include "campaign/StrategicPlan.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/TextConvert.h"
#include "game/Front/Tutorials.h"
#include "game/Map/Companions.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapMenu.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Saves/SaveGame.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/PickCodes.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/ScenarioReader.h"
#include "landscape/Surface.h"
#include "platform/Video/VirtualKeys.h"

// The raw pick code of what lies under the pointer, as Pick_Decode takes it; 0 stands for plain
// ground or nothing.
int32_t MapPickedIndex = 0;
int32_t MapPressTime = -1, MapPressX = -1, MapPressY = -1;
std::array<float, 3> MapTargetPosition{};
int32_t MapTargetBuilding = 0;
uint32_t MapLastFreePoint = 0;
// On the game clock, not the screens' clock, so time spent in pause does not bring the next
// autosave closer.
int64_t LastAutosaveTime = 0;
TMapCameraMotion MapCameraMotion;
TMapInputHooks MapInputHooks;
TVisualArmyPath ArmyPath;

namespace {

constexpr int32_t kCursorNormal = 1, kCursorHostile = 3, kCursorFriendArmy = 4, kCursorFriendBuilding = 5,
                  kCursorImpassable = 8;
constexpr int32_t kBridgeCategory = 31;
constexpr int32_t kKeyF5 = VK_F1 + 4, kKeyF8 = VK_F1 + 7;
constexpr float kMarkerSpacing = 2.5f;
constexpr int32_t kZoomStepMs = 100;
// Divides the wheel value into camera distance: a value of 120 moves the camera by 6.
constexpr float kWheelDivisor = 20;
constexpr int32_t kPlayBorder = 128;
constexpr float kCameraBorder = 32;

// Pointers into the window's own widgets, null where the window lacks one or holds another type,
// so each use checks them. They are cleared in MapInput_Free.
struct TMapInputWidgets {
  TGUI_CheckBox* Go = nullptr;
  TGUI_CheckBox* Pause = nullptr;
  TGUI_Button *Minus = nullptr, *Plus = nullptr, *Army = nullptr, *Journal = nullptr, *Menu = nullptr;
  TGUI_GraphicWindow* Window = nullptr;
};
TMapInputWidgets Widgets;
// Owned here while the window holds a plain pointer to it, so it must be taken out of the window
// before it is destroyed.
std::unique_ptr<TGUI_Object> Ground;
int32_t OwnQuickSaveCounter = 0;

TCampaignState& State() { return Map_Session().State; }
TMapState& Map() { return Map_Session().Map; }

// Army numbers run from 0 to ArmyCount inclusive, so the table needs one entry more than the
// count. The size test covers a table that is not filled yet.
bool ValidArmy(int32_t army) {
  return army >= 0 && army <= State().ArmyCount && size_t(army) < State().ArmyTable.size();
}
// Buildings count from 1, because 0 means no building throughout these orders.
bool ValidBuilding(int32_t building) {
  return building >= 1 && building <= State().BuildingCount && size_t(building) < Map().MapBuildings.size();
}

int32_t ViewWidth() { return GuiWidth > 0 ? GuiWidth : ScreenWidth; }
int32_t ViewHeight() { return GuiHeight > 0 ? GuiHeight : ScreenHeight; }

bool IsBridge(int32_t building) {
  return ValidBuilding(building) && Map().MapBuildings[size_t(building)].Category == kBridgeCategory;
}

bool BuildingNamed(int32_t building) {
  const auto& texts = Map().BuildingTexts;
  if (!ValidBuilding(building) || size_t(building) >= texts.size() || texts[size_t(building)].Name.empty())
    return false;
  // A building without an entry in the state table counts as discovered, so its name alone
  // decides.
  return size_t(building) >= State().BuildingStateTable.size() ||
         State().BuildingStateTable[size_t(building)].Undiscovered == 0;
}

// No building (0) counts as open, so a march to plain ground passes this test.
bool BuildingClosed(int32_t building) {
  return building > 0 && size_t(building) < State().BuildingStateTable.size() &&
         State().BuildingStateTable[size_t(building)].EntranceClosed != 0;
}

// Rounds to the nearest map vertex, so 10.6 reads vertex 11. Outside the map the cost is 0, the
// same value that marks impassable ground, and callers need no bounds check of their own. Side n
// itself is still a valid vertex.
uint8_t MoveCostAt(float x, float z) {
  const int32_t n = Map().MapSide();
  const int32_t vx = int32_t(std::lrint(x)), vz = int32_t(std::lrint(z));
  if (n <= 0 || vx < 0 || vz < 0 || vx > n || vz > n) return 0;
  return Map().MapVertices(vx, vz).MoveCost;
}

std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

void ShowButtonHint(TGUI_Object* sender) {
  if (TextsIni == nullptr) return;
  // The chosen section is a state of the shared TextsIni, so it is set back to "Texts" before the
  // hint is shown. The widget's Tag forms the key: Tag 4 reads "MapButton4".
  TextsIni->SelectSection("Hints");
  const std::u16string text = Text_Get(*TextsIni, "MapButton" + std::to_string(sender->Tag));
  TextsIni->SelectSection("Texts");
  Hint_ShowText(text, sender);
}

}  // namespace

void Map_ForgetMarchTarget() {
  TCampaignState& state = State();
  // The old number is needed to find the goal in row 0 of the relation table, so it is read before
  // PlayerTargetArmy is cleared. A new target has to be set after this call, or it would be wiped
  // too.
  const int32_t old = Map_Session().Context.PlayerTargetArmy;
  if (ValidArmy(old) && !state.ArmyRelationTable.empty() && size_t(old) < state.ArmyRelationTable[0].size())
    state.ArmyRelationTable[0][size_t(old)].Goal = 0;
  Map_Session().Context.PlayerTargetArmy = 0;
  MapTargetBuilding = 0;
}

// ---- Speed and pause ----

std::u16string Map_SpeedText(float factor) { return Widen(FloatToStrN(factor, -1)); }

void Map_SetSpeed(float factor) {
  factor = std::clamp(factor, 0.5f, 4.0f);
  MapSpeed = factor;
  // The divisor is derived from the speed, so MapSpeed should be changed through here and not
  // written directly. Without a bound window the speed is still set and just the label is left
  // out.
  MapClockDivisor = Map_ClockDivisor(factor);
  if (Widgets.Window != nullptr) Window_SetLabelText(*Widgets.Window, "c_Speed", Map_SpeedText(factor));
}

void Map_SetPause(bool on) {
  MapPauseMode = on;
  if (TGUI_GraphicWindow* window = Widgets.Window) {
    // The overlay's sprites are placed through fixed layout values, so that later layouts keep them.
    const T3D_Sprite* sign =
        window->Render != nullptr ? window->Render->Sprite_Get(window->FindSprite("s_Pause")) : nullptr;
    const int32_t signWidth = sign != nullptr ? int32_t(std::lrint(sign->Width)) : 0;
    // Centred by its real width: a view of 1024 and a sign 200 wide give X 412. When the pause
    // ends, both sprites move to Y -100, above the view.
    const int32_t signX = on ? int32_t(std::lrint((ViewWidth() - signWidth) / 2.0)) : 0;
    window->SetVariableInt("s_PauseShadow.X", 0, true);
    window->SetVariableInt("s_PauseShadow.Y", on ? 0 : -100, true);
    window->SetVariableInt("s_Pause.X", signX, true);
    window->SetVariableInt("s_Pause.Y", on ? 0 : -100, true);
    window->Layout();
  }
  // The two boxes show opposite states of one flag, so both are written on each change, whoever
  // asked for it.
  if (Widgets.Go != nullptr) Widgets.Go->IsChecked = on ? 0 : 1;
  if (Widgets.Pause != nullptr) Widgets.Pause->IsChecked = on ? 1 : 0;
}

// ---- Window set-up ----

void MapInput_Bind(TGUI_GraphicWindow& window) {
  Widgets = TMapInputWidgets{};
  Widgets.Window = &window;
  auto find = [&](const char* name) { return Window_FindWidget(window, name); };
  Widgets.Go = dynamic_cast<TGUI_CheckBox*>(find("cb_Go"));
  Widgets.Pause = dynamic_cast<TGUI_CheckBox*>(find("cb_Pause"));
  Widgets.Minus = dynamic_cast<TGUI_Button*>(find("b_Minus"));
  Widgets.Plus = dynamic_cast<TGUI_Button*>(find("b_Plus"));
  Widgets.Army = dynamic_cast<TGUI_Button*>(find("b_Army"));
  Widgets.Journal = dynamic_cast<TGUI_Button*>(find("b_Journal"));
  Widgets.Menu = dynamic_cast<TGUI_Button*>(find("b_Menu"));
  const std::pair<TGUI_Object*, int32_t> tags[] = {
      {Widgets.Army, 1}, {Widgets.Journal, 2}, {Widgets.Menu, 3}, {Widgets.Minus, 4},
      {Widgets.Plus, 5}, {Widgets.Go, 6},      {Widgets.Pause, 7}};
  // ShowButtonHint finds its text by Tag, so these numbers must match the "MapButton" keys of the
  // hints.
  for (auto [widget, tag] : tags)
    if (widget != nullptr) widget->Tag = tag, widget->OnEnter = ShowButtonHint;
  for (auto [name, tag] : {std::pair{"b_Companions", 11}, std::pair{"b_Companions_Close", 12}})
    if (TGUI_Object* widget = window.FindObject(name)) widget->Tag = tag, widget->OnEnter = ShowButtonHint;
  if (Widgets.Go != nullptr) Widgets.Go->OnLeftUp = [](TGUI_Object*) { Map_SetPause(false); };
  if (Widgets.Pause != nullptr)
    Widgets.Pause->OnLeftUp = [](TGUI_Object*) {
      // The Space key toggles; a mouse click always pauses.
      Map_SetPause(GUI_Keys[VK_SPACE].Held != 0 ? !MapPauseMode : true);
    };
  if (Widgets.Minus != nullptr)
    Widgets.Minus->OnLeftDown = [](TGUI_Object*) { Map_SetSpeed(MapSpeed - 0.5f); };
  if (Widgets.Plus != nullptr) Widgets.Plus->OnLeftDown = [](TGUI_Object*) { Map_SetSpeed(MapSpeed + 0.5f); };
  if (Widgets.Army != nullptr)
    Widgets.Army->OnLeftUp = [](TGUI_Object*) {
      if (MapInputHooks.OpenCamp) MapInputHooks.OpenCamp();
    };
  if (Widgets.Menu != nullptr) Widgets.Menu->OnLeftUp = [](TGUI_Object*) { MapMenu_Open(); };
  if (Widgets.Journal != nullptr)
    Widgets.Journal->OnLeftUp = [](TGUI_Object*) {
      if (MapInputHooks.OpenJournal) MapInputHooks.OpenJournal();
    };
  // The ground takes the pointer wherever no widget lies: it has the last place in the mouse's
  // order (the list's end; a window gives its first objects the pointer first).
  if (Ground) window.RemoveObject(Ground.get());
  Ground = std::make_unique<TGUI_Object>(window.Render);
  Ground->Width = ViewWidth();
  Ground->Height = ViewHeight();
  Ground->OnLeftDown = [](TGUI_Object*) { Map_LeftPress(GUI_MouseX, GUI_MouseY); };
  Ground->OnRightDown = [](TGUI_Object*) { Map_RightPress(GUI_MouseX, GUI_MouseY); };
  Ground->OnRightUp = [](TGUI_Object*) { Map_RightRelease(); };
  // A drag turns the camera only while Map_RightPress has set Turning. The wheel is handled here
  // too, so that zooming also works with a button held.
  Ground->OnDrag = [](TGUI_Object*) {
    Map_CameraTurn(GUI_MouseX, GUI_MouseY);
    Clock_GetTime(true);
    Map_WheelZoom(GUI_MouseWheel);
    Map_ClampCamera();
  };
  Ground->OnMove = [](TGUI_Object*) {
    Clock_GetTime(true);
    Map_WheelZoom(GUI_MouseWheel);
    Map_ClampCamera();
  };
  window.AddObject(Ground.get(), "Ground", 0);
  // The companions row lives on the finished window; the prompts link in with it.
  Companions.Init(&window);
  MapUi_Link();
}

void MapInput_GroundLast() {
  // Widgets added after MapInput_Bind could come behind Ground in the list and get no pointer.
  // Moving Ground to the list's end gives them precedence again, whatever the call's name
  // suggests.
  if (Ground && Widgets.Window != nullptr) Widgets.Window->BringToFront(Ground.get());
}

void MapInput_ButtonsTakeMouse(bool take) {
  // Ground is not in this list: clicks on the map itself are locked separately, through
  // MapClicksEnabled.
  for (TGUI_Object* widget :
       std::initializer_list<TGUI_Object*>{Widgets.Go, Widgets.Pause, Widgets.Minus, Widgets.Plus,
                                           Widgets.Army, Widgets.Journal, Widgets.Menu})
    if (widget != nullptr) widget->Input = take ? 1 : 0;
}

void MapInput_Free() {
  // The order matters: the companions row and Ground leave while the window pointer is still
  // known, Ground is destroyed after the window has let go of it, and the pointers are cleared
  // last.
  Companions.Free();
  if (Ground && Widgets.Window != nullptr) Widgets.Window->RemoveObject(Ground.get());
  Ground.reset();
  Widgets = TMapInputWidgets{};
}

void MapInput_Reset() {
  MapCameraMotion = TMapCameraMotion{};
  MapCameraMotion.TurnStartX = ViewWidth() / 2;
  MapCameraMotion.TurnStartY = ViewHeight() / 2;
  // A click left over from before the reset would otherwise become a march order at the next pick.
  MapClickPending = false;
  MapPressTime = MapPressX = MapPressY = -1;
}

// ---- Camera ----

bool Map_CameraAnimating() { return MapCameraMotion.Turning || MapCameraMotion.Zooming; }

// Changes only the numbers in the pipe; the caller has to call MapPipe_UpdateCamera for them to
// take effect.
void Map_ClampCamera() {
  TMapPipe& pipe = GameMapPipe();
  pipe.MapCameraDistance = std::clamp(pipe.MapCameraDistance, MapCameraMinDistance, MapCameraMaxDistance);
  pipe.MapCameraPitch = std::clamp(pipe.MapCameraPitch, MapCameraMinPitch, MapCameraMaxPitch);
  const float side = float(Map().MapSide());
  // On a map no wider than 64 the lower bound would not lie below the upper one, and std::clamp
  // needs ordered bounds, so the position is left alone there.
  if (side > 2 * kCameraBorder) {
    pipe.MapCameraPos.x = std::clamp(pipe.MapCameraPos.x, kCameraBorder, side - kCameraBorder);
    pipe.MapCameraPos.z = std::clamp(pipe.MapCameraPos.z, kCameraBorder, side - kCameraBorder);
  }
}

void Map_WheelZoom(int32_t wheel) {
  TMapPipe& pipe = GameMapPipe();
  TMapCameraMotion& m = MapCameraMotion;
  if (wheel == 0) return;
  // At a limit, turning the wheel further the same way starts no zoom. A positive wheel value
  // brings the camera closer.
  if ((pipe.MapCameraDistance == MapCameraMaxDistance && wheel < 0) ||
      (pipe.MapCameraDistance == MapCameraMinDistance && wheel > 0))
    return;
  const int32_t now = Clock_GetTime(false);
  const float step = float(wheel) / kWheelDivisor;
  // Turning on in the same direction extends the running zoom. From distance 100 a wheel value of
  // 120 aims at 94 in 100 ms; a second one before the end aims at 88 in 200 ms. Turning the other
  // way starts afresh from the distance reached so far.
  if (m.Zooming && (m.ZoomTarget - m.ZoomStart) * float(-wheel) >= 0) {
    m.ZoomTarget -= step;
    m.ZoomEndTime += kZoomStepMs;
  } else {
    m.Zooming = true;
    m.ZoomStart = pipe.MapCameraDistance;
    m.ZoomTarget = pipe.MapCameraDistance - step;
    m.ZoomStartTime = now;
    m.ZoomEndTime = now + kZoomStepMs;
  }
  if (m.ZoomTarget != m.ZoomStart) BetaLog_Record(17, m.ZoomTarget, pipe.MapCameraYaw, pipe.MapCameraPitch);
}

void Map_CameraStep() {
  TMapCameraMotion& m = MapCameraMotion;
  TMapPipe& pipe = GameMapPipe();
  const int32_t now = Clock_GetTime(true);
  m.LastStepTime = now;
  if (!m.Zooming) return;
  if (now >= m.ZoomEndTime) {
    pipe.MapCameraDistance = m.ZoomTarget;
    m.Zooming = false;
  } else {
    // Linear between start and target: 50 ms into a 100 ms zoom from 100 to 94 gives 97. The lower
    // bound of 1 keeps the divisor from being zero.
    const float t = float(now - m.ZoomStartTime) / float(std::max(1, m.ZoomEndTime - m.ZoomStartTime));
    pipe.MapCameraDistance = m.ZoomStart + (m.ZoomTarget - m.ZoomStart) * t;
  }
  // Map_PickAndClick works only in state 0, so a moving camera holds picking back and no click is
  // matched with the old view.
  MapPickState = 2;
  const float wanted = pipe.MapCameraDistance;
  Map_ClampCamera();
  // A zoom that runs into a limit ends there.
  if (pipe.MapCameraDistance != wanted) m.Zooming = false;
  MapPipe_UpdateCamera(pipe);
}

void Map_CameraTurn(int32_t x, int32_t y) {
  TMapCameraMotion& m = MapCameraMotion;
  if (!m.Turning) return;
  TMapPipe& pipe = GameMapPipe();
  const float width = float(std::max(1, ViewWidth()));
  // The angles come from the press point and the angles held there, not from the last step, so
  // rounding does not add up over a long drag. In a view 1000 wide, 100 pixels to the right change
  // the yaw by -0.4, and 100 down change the pitch by about 0.314. Both use the width, so the
  // pitch per pixel does not depend on the view's height.
  const float yaw = m.TurnStartYaw - 4.0f * float(x - m.TurnStartX) / width;
  const float pitch = m.TurnStartPitch + float(y - m.TurnStartY) * std::numbers::pi_v<float> / width;
  const bool changed = yaw != pipe.MapCameraYaw || pitch != pipe.MapCameraPitch;
  pipe.MapCameraYaw = yaw;
  pipe.MapCameraPitch = pitch;
  if (changed) BetaLog_Record(17, pipe.MapCameraDistance, pipe.MapCameraYaw, pipe.MapCameraPitch);
  Map_ClampCamera();
  MapPipe_UpdateCamera(pipe);
}

void Map_RightRelease() { MapCameraMotion.Turning = false; }

void Map_RightPress(int32_t x, int32_t y) {
  bool opened = false;
  // An info window opens only while the hero stands still; during a march each right press turns
  // the camera. The same happens over a nameless or undiscovered building, or when the hook is
  // empty.
  if (MapPickedIndex != 0 && !Army_HasPath(State(), HeroArmy)) {
    const TPickItem item = Pick_Decode(uint16_t(MapPickedIndex));
    if (item.Class == TPickClass::Army && ValidArmy(item.Number) && MapInputHooks.ShowArmyInfo) {
      MapInputHooks.ShowArmyInfo(item.Number, x, y);
      opened = true;
    } else if (item.Class == TPickClass::Building && BuildingNamed(item.Number) &&
               MapInputHooks.ShowBuildingInfo) {
      MapInputHooks.ShowBuildingInfo(item.Number, x, y);
      opened = true;
    }
  }
  if (opened) return;
  const TMapPipe& pipe = GameMapPipe();
  MapCameraMotion.Turning = true;
  MapPickState = 2;
  // Map_CameraTurn measures the whole drag from these four values, so all of them must be taken at
  // the press.
  MapCameraMotion.TurnStartX = x;
  MapCameraMotion.TurnStartY = y;
  MapCameraMotion.TurnStartYaw = pipe.MapCameraYaw;
  MapCameraMotion.TurnStartPitch = pipe.MapCameraPitch;
}

// ---- Picking ----

bool Map_PointInside(std::array<float, 3>& point) {
  // The height is set to 0 in the caller's point, even when the result is false; a caller that
  // still needs the height passes a copy. With a side of 1024, x and z must lie strictly between
  // 128 and 896.
  point[1] = 0;
  const float limit = float(Map().MapSide() - kPlayBorder);
  return point[0] > kPlayBorder && point[0] < limit && point[2] > kPlayBorder && point[2] < limit;
}

bool Pick_Position(const std::array<uint16_t, 4>& texel, std::array<float, 3>& point) {
  point = {0, 0, 0};
  // A zero in the fourth channel means that no ground was drawn at this texel.
  if (texel[3] == 0) return false;
  // Scales 16 bits to 0..1024: 65535 gives 1024 and 32768 gives about 512.
  for (size_t i = 0; i < 3; ++i) point[i] = float((int64_t(texel[i]) << 10) / 65535.0);
  return true;
}

// Looks first for an object in the index texture, then for a building whose ground area covers the
// point. The point is filled only when the first look finds no object; for an army or a building
// model it stays zero, and Map_MarchOrder takes the target's own position instead.
int32_t Pick_Object(int32_t screenX, int32_t screenY, std::array<float, 3>& point, bool& impassable) {
  point = {0, 0, 0};
  impassable = false;
  const TMapPipe& pipe = GameMapPipe();
  T3D_Render* render = SupportRender().Render.get();
  const int32_t size = pipe.PickTargetSize;
  // Scales the view to the square pick target: x 960 in a view 1920 wide with a target of 256
  // reads column 128.
  const int32_t tx = int32_t(int64_t(screenX) * size / std::max(1, ViewWidth()));
  const int32_t ty = int32_t(int64_t(screenY) * size / std::max(1, ViewHeight()));
  const bool valid =
      tx >= 0 && ty >= 0 && tx < size && ty < size && render != nullptr && pipe.PickIndexCopy >= 0;
  int32_t code = 0;
  if (valid) {
    uint16_t raw = 0;
    render->Texture_GetPixel(pipe.PickIndexCopy, tx, ty, &raw);
    const TPickItem item = Pick_Decode(raw);
    // A bridge counts as ground, so that a click on it gives a point to march to or across and not
    // a building to enter.
    code = item.Class == TPickClass::None || (item.Class == TPickClass::Building && IsBridge(item.Number))
               ? 0
               : raw;
  }
  if (code == 0 && valid && pipe.PickXYZCopy >= 0) {
    std::array<uint16_t, 4> texel{};
    render->Texture_GetPixel(pipe.PickXYZCopy, tx, ty, texel.data());
    if (Pick_Position(texel, point)) {
      // Map_PointInside sets the height to 0, and Land_VertexAt below still needs it, so the test
      // gets a copy.
      std::array<float, 3> inside = point;
      if (Map_PointInside(inside)) {
        const int32_t building = Land_VertexAt(Map(), point[0], point[1], point[2]).CoveringBuilding;
        // A click beside the model but on the building's own ground still means the building.
        if (building > 0 && !IsBridge(building)) code = Pick_Code(TPickClass::Building, building);
      }
    }
  }
  if (code == 0) impassable = MoveCostAt(point[0], point[2]) == 0;
  return code;
}

void Map_PickAndClick() {
  if (MapPickState != 0) return;
  std::array<float, 3> point{};
  bool impassable = false;
  const int32_t code = Pick_Object(GUI_MouseX, GUI_MouseY, point, impassable);
  if (impassable) CursorKind = kCursorImpassable;
  MapPickedIndex = code;
  if ((MapInputEnabled || MapClicksEnabled) && code > 0) {
    const TPickItem item = Pick_Decode(uint16_t(code));
    if (item.Class == TPickClass::Army && ValidArmy(item.Number))
      CursorKind = Relation_Get(State(), HeroArmy, item.Number, 0) < 0 ? kCursorHostile : kCursorFriendArmy;
    else if (item.Class == TPickClass::Building && BuildingNamed(item.Number))
      CursorKind =
          Relation_Get(State(), HeroArmy, -item.Number, 0) < 0 ? kCursorHostile : kCursorFriendBuilding;
  }
  // The press was only noted in Map_LeftPress, because the pick textures are read here. The target
  // is what lies under the pointer now, not at the place of the press.
  if (MapClickPending) Map_MarchOrder(code, point);
}

// ---- Orders ----

void Map_StartHeroLeg() {
  TGameSession& session = Map_Session();
  TCampaignState& state = session.State;
  if (state.ArmyTable.empty()) return;
  Army_StartLeg(session.Strategic, HeroArmy, false);
  // No turn is left over from the former leg: the angle is cleared and the shown heading is set to
  // the real one after the leg has started.
  if (size_t(HeroArmy) < state.ArmyMoveStates.size()) state.ArmyMoveStates[size_t(HeroArmy)].TurnAngle = 0;
  state.ArmyTable[size_t(HeroArmy)].HeadingShown = state.ArmyTable[size_t(HeroArmy)].Heading;
}

void Map_LeftPress(int32_t x, int32_t y) {
  if (!MapClicksEnabled) return;
  TCampaignState& state = State();
  // While the hero marches, a click stops him and gives no new order; the next click sets the new
  // target. If the building he is in has a closed entrance, the click does nothing at all.
  if (Army_HasPath(state, HeroArmy)) {
    if (!BuildingClosed(state.ArmyTable[size_t(HeroArmy)].Building)) ArmyPath_StopArmy(false);
    return;
  }
  MapClickPending = true;
  MapPressTime = Clock_GetTime(true);
  MapPressX = x;
  MapPressY = y;
}

bool Map_StartMarch(const std::array<float, 3>& target, int32_t targetArmy, int32_t targetBuilding) {
  TGameSession& session = Map_Session();
  TCampaignState& state = session.State;
  GameSession_LogMilliseconds(session);
  DecisionLog_Line("march", state.GameClock, DecisionLog_Real(target[0]), DecisionLog_Real(target[1]), DecisionLog_Real(target[2]), targetArmy,
                   targetBuilding, session.Context.PlayerTargetArmy);
  std::array<float, 3> point = target;
  // Refused before anything is stored: a closed building, or a point in the border of the map. The
  // test also sets the height of the local point to 0.
  if (BuildingClosed(targetBuilding) || !Map_PointInside(point)) return false;
  MapTargetPosition = point;
  session.Context.PlayerDestination =
      MapPoint_Pack(int32_t(std::lrint(point[0])), int32_t(std::lrint(point[2])));
  // From here on a refusal returns false with the target position and the destination already
  // changed. This one covers the building where the hero already is.
  if (targetBuilding > 0 && targetBuilding == state.ArmyTable[size_t(HeroArmy)].Building) return false;
  // Impassable ground refuses only a march to bare ground; an army or a building may have its
  // position on such a vertex and is left to the path planner.
  if (MoveCostAt(point[0], point[2]) == 0 && targetArmy <= 0 && targetBuilding <= 0) return false;
  if (AI_Army_PlanPath(session.Strategic, HeroArmy)) {
    Map_StartHeroLeg();
    ArmyPath_Build(ArmyPath, HeroArmy, WayArrowMesh);
    return true;
  }
  // Without a path, the arrows of an earlier march must not stay on the map.
  ArmyPath_Clear(ArmyPath);
  return false;
}

void Map_MarchOrder(int32_t code, const std::array<float, 3>& groundPoint) {
  MapCameraMotion.Zooming = false;
  MapPickedIndex = 0;
  // Comes before the new target is stored, since it clears PlayerTargetArmy and MapTargetBuilding.
  Map_ForgetMarchTarget();
  TCampaignState& state = State();
  const TPickItem item = Pick_Decode(uint16_t(code));
  std::array<float, 3> point = groundPoint;
  int32_t army = 0, building = 0;
  if (item.Class == TPickClass::Army && ValidArmy(item.Number)) {
    army = item.Number;
    Map_Session().Context.PlayerTargetArmy = army;
    const TGameArmy& a = state.ArmyTable[size_t(army)];
    // The march goes to the army's own position, not to the spot clicked on its model, for which
    // Pick_Object gives no ground point.
    point = {a.Position[0], a.Position[1], a.Position[2]};
  } else if (item.Class == TPickClass::Building && ValidBuilding(item.Number) && !IsBridge(item.Number)) {
    building = item.Number;
    MapTargetBuilding = building;
    const TMapBuilding& b = Map().MapBuildings[size_t(building)];
    point = {b.X, b.Y, b.Z};
  }
  Map_StartMarch(point, army, building);
  // Cleared whether the march was accepted or not; otherwise a refused order would be tried again
  // at each pick.
  MapClickPending = false;
}

// ---- Keys ----

void Map_HandleKeys() {
  // With the console open, typed letters must not press the map's buttons. The function keys below
  // still work.
  if (!Console_IsOpen()) {
    const TShortcut keys[] = {{'M', Widgets.Journal, nullptr},       {'J', Widgets.Journal, nullptr},
                              {'Q', Widgets.Journal, nullptr},       {'T', Widgets.Army, nullptr},
                              {'I', Widgets.Army, nullptr},          {'G', Widgets.Army, nullptr},
                              {VK_SUBTRACT, Widgets.Minus, nullptr}, {VK_ADD, Widgets.Plus, nullptr},
                              {VK_SPACE, nullptr, Widgets.Pause},    {VK_ESCAPE, Widgets.Menu, nullptr}};
    Shortcuts_Process(keys, MapKeyHeld);
  }
  const bool writing = SaveGame_State.load() != 0;
  const TMapInputHooks& hooks = MapInputHooks;
  const std::u16string base = hooks.SaveBaseName ? hooks.SaveBaseName() : Widen(PlayerName);
  if (GUI_Keys[kKeyF5].Released != 0 && !writing) {
    int32_t& counter = hooks.QuickSaveCounter != nullptr ? *hooks.QuickSaveCounter : OwnQuickSaveCounter;
    ++counter;
    const std::u16string title = base + u" " + Widen(Int64ToStrZero(3, counter)) + u" (quicksave)";
    if (hooks.CreateSave) hooks.CreateSave(title);
  }
  const int64_t clock = State().GameClock;
  // The interval is scaled by 10000 to game clock units, so 30 means 300000. The save state is
  // read again because a quicksave just above may have started writing. While scripted commands
  // wait in the queue, the autosave is put off and comes once the queue is empty.
  if (clock - LastAutosaveTime > int64_t(AutosaveInterval) * 10000 && SaveGame_State.load() == 0 &&
      MapCommandQueue.empty()) {
    LastAutosaveTime = clock;
    if (hooks.AutoSave) hooks.AutoSave();
  }
  const bool starting = hooks.ScenarioStarting ? hooks.ScenarioStarting() : false;
  if (GUI_Keys[kKeyF8].Released != 0 && SaveGame_State.load() == 0 && !starting && hooks.ManualSaveTitles) {
    const std::vector<std::u16string> titles = hooks.ManualSaveTitles();
    // Searched from the end, so the last matching title in the list wins. The position in this
    // list is what StartLoad receives, so both hooks must number the saves alike.
    for (size_t i = titles.size(); i-- > 0;) {
      if (titles[i].find(base) == std::u16string::npos ||
          titles[i].find(u"(quicksave)") == std::u16string::npos)
        continue;
      BetaLog_SaveGame(titles[i], 1);
      if (hooks.StartLoad) hooks.StartLoad(int32_t(i));
      break;
    }
  }
  if (GUI_Keys[VK_F1].Released != 0) Tutorials_Open();
}

// ---- The drawn army path ----

void TVisualArmyPath::Init() {
  T3D_Render* render = SupportRender().Render.get();
  // Without a renderer the mesh is -1, and ArmyPath_Build then does nothing. The scene entry is
  // made there, since the mesh must be added again if the scene no longer holds it.
  Mesh = render != nullptr ? render->Mesh_Create(MESH_NORMALMAPPED, "ArmyPath", 1) : -1;
  SceneMesh = -1;
  IndicesPerMarker = 0;
  Progress = 0;
  Markers.clear();
}

std::vector<TVisualArmyPathMarker> ArmyPath_Markers(const std::vector<std::array<float, 2>>& wayPoints) {
  std::vector<TVisualArmyPathMarker> markers;
  if (wayPoints.size() < 2) return markers;
  std::vector<double> along(wayPoints.size(), 0.0);
  for (size_t i = 1; i < wayPoints.size(); ++i)
    along[i] = along[i - 1] + std::hypot(double(wayPoints[i][0] - wayPoints[i - 1][0]),
                                         double(wayPoints[i][1] - wayPoints[i - 1][1]));
  const double total = along.back();
  // The count is rounded and the spacing then stretched to fit. A path of length 10 gets 4 markers
  // at 1.25, 3.75, 6.25 and 8.75; one of length 12 gets 5 markers, 2.4 apart. A path of length 1
  // rounds to none.
  const long count = std::lrint(total / kMarkerSpacing);
  if (count <= 0) return markers;
  const double spacing = total / double(count);
  size_t segment = 1;
  for (long k = 0; k < count; ++k) {
    const double at = spacing / 2 + spacing * double(k);
    while (segment + 1 < wayPoints.size() && along[segment] < at) ++segment;
    const double length = along[segment] - along[segment - 1];
    // Two equal way points make a segment of length 0; its start is used and nothing is divided.
    const double t = length > 0 ? (at - along[segment - 1]) / length : 0.0;
    const auto& a = wayPoints[segment - 1];
    const auto& b = wayPoints[segment];
    markers.push_back({float(a[0] + (b[0] - a[0]) * t), float(a[1] + (b[1] - a[1]) * t), 0, 1});
  }
  for (size_t i = 0; i < markers.size(); ++i) {
    // Each marker points to the next one and the last to the path's end. If both places coincide,
    // the direction given above, along +Z, stays.
    const float tx = i + 1 < markers.size() ? markers[i + 1].X : wayPoints.back()[0];
    const float tz = i + 1 < markers.size() ? markers[i + 1].Z : wayPoints.back()[1];
    const float dx = tx - markers[i].X, dz = tz - markers[i].Z;
    const float length = std::hypot(dx, dz);
    if (length > 0) markers[i].DX = dx / length, markers[i].DZ = dz / length;
  }
  return markers;
}

namespace {

constexpr uint32_t kPathColor = 0x50FF7800u;

T3D_Scene* MapSceneOf(T3D_Render* render) {
  return render != nullptr ? render->Scene_Find(MapSceneName) : nullptr;
}

void RebuildPipe(T3D_Render* render) {
  // Called after the arrows change or are shown or hidden, so that both the pipe and its pass in
  // the scene are made anew.
  MapPipe_Invalidate(MapSceneContext().Host);
  if (T3D_Scene* scene = MapSceneOf(render))
    if (T3D_RenderPass* pass = scene->RenderPass_Find("PIPE")) pass->Invalidate();
  (void)render;
}

// The marker model's corner points and triangles; a plain arrow head when its data is not kept.
void MarkerGeometry(T3D_Render* render, int32_t markerMesh, std::vector<TVec3>& points,
                    std::vector<int32_t>& indices) {
  points.clear();
  indices.clear();
  // Each vertex must begin with three floats for its position, hence at least 12 bytes. They are
  // copied because the block is raw bytes.
  if (T3D_Mesh* mesh = render->Mesh_Get(markerMesh);
      mesh != nullptr && mesh->VertexSize >= 12 && !mesh->VertexBlock.empty() && !mesh->Indices.empty()) {
    const size_t stride = size_t(mesh->VertexSize);
    for (size_t at = 0; at + stride <= mesh->VertexBlock.size(); at += stride) {
      TVec3 p{};
      std::memcpy(&p, &mesh->VertexBlock[at], sizeof(float) * 3);
      points.push_back(p);
    }
    for (uint16_t i : mesh->Indices)
      if (i < points.size()) indices.push_back(i);
    // Indices beyond the read points were dropped above; if that leaves broken triangles, the
    // plain arrow head is used instead.
    if (indices.size() % 3 == 0 && !indices.empty()) return;
    points.clear();
    indices.clear();
  }
  points = {{-0.4f, 0, -0.3f}, {0.4f, 0, -0.3f}, {0, 0, 0.5f}};
  indices = {0, 1, 2};
}

}  // namespace

void ArmyPath_Build(TVisualArmyPath& path, int32_t army, int32_t markerMesh) {
  T3D_Render* render = SupportRender().Render.get();
  T3D_Scene* scene = MapSceneOf(render);
  if (render == nullptr || scene == nullptr || path.Mesh < 0 || !ValidArmy(army)) return;
  const TCampaignState& state = State();
  if (size_t(army) >= state.Paths.ArmyTrackerTable.size()) return;
  // The scene may have been built anew since the last march, or the slot may hold another mesh;
  // then the arrows are added to it again with their shaders.
  if (scene->MeshAt(path.SceneMesh) == nullptr || scene->MeshAt(path.SceneMesh)->Mesh != path.Mesh) {
    path.SceneMesh = scene->Mesh_Add(path.Mesh, "ArmyPath");
    MapScene_SetShaders(MapSceneContext(), MapSceneName, path.SceneMesh, MK_PATH_ARROW, "MAIN", 0);
    scene->Mesh_Sort("MAIN");
  }
  path.Progress = 0;
  std::vector<std::array<float, 2>> way;
  for (uint32_t point : state.Paths.ArmyTrackerTable[size_t(army)].WayPoints)
    way.push_back({float(MapPoint_X(point)), float(MapPoint_Y(point))});
  path.Markers = ArmyPath_Markers(way);
  std::vector<TVec3> points;
  std::vector<int32_t> indices;
  MarkerGeometry(render, markerMesh, points, indices);
  T3D_VertexArray vertices;
  TIntArray allIndices;
  for (const TVisualArmyPathMarker& m : path.Markers) {
    const TVec3 ground = Map_PointOnSurface(Map(), Vec3_Make(m.X, 0, m.Z));
    const int32_t base = int32_t(vertices.size());
    for (const TVec3& p : points) {
      T3D_Vertex v;
      // Turns the model's +Z to the marker's direction, doubles its size and lifts it 0.3 above
      // the ground. With direction (1, 0), a tip at z 0.5 lands 1 unit along +X from the marker.
      v.Position = {(p.x * m.DZ + p.z * m.DX) * 2 + m.X, p.y * 2 + ground.y + 0.3f,
                    (p.z * m.DZ - p.x * m.DX) * 2 + m.Z};
      v.Normal = {0, 1, 0};
      v.Color = kPathColor;
      vertices.push_back(v);
    }
    for (int32_t i : indices) allIndices.push_back(base + i);
  }
  path.IndicesPerMarker = int32_t(indices.size());
  T3D_Mesh* mesh = render->Mesh_Get(path.Mesh);
  if (mesh == nullptr) return;
  mesh->SubMeshes.clear();
  // A path too short for a marker gives no vertices, and then the arrows are hidden rather than
  // left as they were.
  if (vertices.empty() || !mesh->ImportGeometry(vertices, allIndices)) {
    ArmyPath_Clear(path);
    return;
  }
  mesh->SubMeshes.clear();
  // One range covers all markers in path order; ArmyPath_Trim moves its start, so it relies on
  // this being SubMeshes[0].
  mesh->AddSubMesh(0, int32_t(allIndices.size()));
  mesh->Update(true);
  if (T3D_SceneMesh* item = scene->MeshAt(path.SceneMesh)) item->Visible = 1;
  RebuildPipe(render);
}

void ArmyPath_Trim(TVisualArmyPath& path, int32_t army) {
  if (!ValidArmy(army) || path.Markers.empty()) return;
  const TGameArmy& a = State().ArmyTable[size_t(army)];
  const int32_t from = std::max(path.Progress, 0);
  // Only the current marker and the next four are compared, and none before it. So the trail does
  // not jump ahead where the path comes close to itself, nor grow back.
  const int32_t last = std::min<int32_t>(from + 4, int32_t(path.Markers.size()) - 1);
  int32_t nearest = -1;
  float best = 0;
  for (int32_t i = from; i <= last; ++i) {
    const float d =
        std::hypot(path.Markers[size_t(i)].X - a.Position[0], path.Markers[size_t(i)].Z - a.Position[2]);
    if (nearest < 0 || d < best) nearest = i, best = d;
  }
  path.Progress = nearest;
  T3D_Render* render = SupportRender().Render.get();
  T3D_Mesh* mesh = render != nullptr ? render->Mesh_Get(path.Mesh) : nullptr;
  if (mesh == nullptr || mesh->SubMeshes.empty()) return;
  // The nearest marker and those before it are left out. With 10 markers of 3 indices and the
  // nearest at 2, drawing starts at index 9 and covers 21. The geometry stays as it is; just the
  // drawn range shrinks.
  const int32_t first = (nearest + 1) * path.IndicesPerMarker;
  const int32_t total = int32_t(path.Markers.size()) * path.IndicesPerMarker;
  if (nearest < 0 || nearest + 1 >= int32_t(path.Markers.size())) {
    mesh->SubMeshes[0].Count = 0;
    ArmyPath_Clear(path);
    return;
  }
  mesh->SubMeshes[0].First = first;
  mesh->SubMeshes[0].Count = total - first;
}

void ArmyPath_Clear(TVisualArmyPath& path) {
  T3D_Render* render = SupportRender().Render.get();
  T3D_Scene* scene = MapSceneOf(render);
  T3D_SceneMesh* item = scene != nullptr ? scene->MeshAt(path.SceneMesh) : nullptr;
  // Already hidden arrows return here, which spares the pipe a needless rebuild. The markers and
  // the mesh are kept; just the visibility changes.
  if (item == nullptr || item->Visible == 0) return;
  item->Visible = 0;
  RebuildPipe(render);
}

void ArmyPath_StopArmy(bool open) {
  MapClickPending = false;
  TGameSession& session = Map_Session();
  TCampaignState& state = session.State;
  DecisionLog_Line("stop", state.GameClock, int32_t(open));
  if (ValidArmy(HeroArmy)) {
    if (Army_HasPath(state, HeroArmy)) Army_ResetPath(state, HeroArmy);
    const TGameArmy& hero = state.ArmyTable[size_t(HeroArmy)];
    // The destination becomes the hero's own cell, so no goal of the broken-off march remains.
    session.Context.PlayerDestination = MapPoint_Pack(hero.CellX, hero.CellY);
  }
  ArmyPath_Clear(ArmyPath);
  // A free-flow scripted march holds the queue for up to 1000000000 ms, so it is told here that
  // the hero has stopped and the script can go on.
  if (MapCommand_HeadIsMarch()) MapCommand_EndMarch();
  // With open set, the map is suspended and its clock start cleared; otherwise the map goes on,
  // with picking held back until MapPickState is 0 again.
  if (open) {
    MapPickState = 3;
    MapClockStart = 0;
    MapSuspended = true;
  } else {
    MapPickState = 2;
  }
}

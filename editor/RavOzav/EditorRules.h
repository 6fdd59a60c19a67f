#pragma once
// The main window's rules without a window: the command-line modes, the text language, the work
// area, the edit-error and autosave rules over clock values, and the map view's keys, zoom,
// group filters, palette snapping, minimap and status texts. The form calls these and draws.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- Start-up --------------------------------------------------------------------------------

enum class TEditorMode : uint8_t { Normal, Battle, Events, Spell, Units, Items, Bonus, Show };
// The first argument compared exactly; anything else is the normal editor.
TEditorMode EditorMode_FromArgument(std::string_view argument);
// The modes that run one other editor only and end with it (not Show, not Normal).
bool EditorMode_StandAlone(TEditorMode mode);
const char* EditorMode_Name(TEditorMode mode);
// An argument names a scenario when its upper-case form contains ".ZVL".
bool Argument_NamesScenario(std::string_view argument);

// [Main] "Global_Language" to the editor's text language (0 Rus .. 8 Ukr); empty: the system's.
int32_t Editor_TextLanguage(std::string_view globalLanguage, int32_t systemLanguage);
// Russian, Belarusian and Ukrainian fall back to Russian, every other language to English.
int32_t Editor_FallbackLanguage(int32_t textLanguage);

struct TWorkRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TWorkRect&) const = default;
};
// Cuts the rectangle by a taskbar lying along one of its edges; any other taskbar leaves it.
void WorkArea_CutTaskbar(TWorkRect& r, const TWorkRect& taskbar);

// ---- Edit errors and autosave ----------------------------------------------------------------

struct TEditErrorState {
  int32_t ErrorCount = 0;      // since start-up, never reset
  uint32_t LastErrorTime = 0;  // millisecond clock at the previous error, 0 before the first
  uint32_t LastSaveTime = 0;   // end of start-up and every save
};
enum class TEditSave : uint8_t { None, ClickSave, WriteAutoSave };
struct TEditErrorAction {
  TEditSave AutoSave = TEditSave::None;  // before anything else
  bool Close = false;                    // repeated errors: message, save, close
  TEditSave SaveBeforeClose = TEditSave::None;
  bool ViewReady = false;  // the view draws again
};
// One edit error at the clock value; editable: the scenario header allows changes; isNew: its
// base name is "New".
TEditErrorAction HandleEditError_Rule(TEditErrorState& state, uint32_t clock, bool editable, bool isNew);
inline constexpr char EditErrorCloseText[] = "Повторяющиеся ошибки при редактировании. Редактор закрывается.";

struct TAutoSaveInputs {
  bool Enabled = false;  // "NstAutoSave"
  bool Editable = false;
  bool Modified = false;
  bool ViewReady = false;
  bool IsNew = false;
};
inline constexpr int64_t AutoSaveDelay = 900000;
// One idle turn of the timed autosave; nextAutoSaveTime 0 means none is scheduled.
TEditSave AutoSave_Check(int64_t& nextAutoSaveTime, int64_t timeSource, const TAutoSaveInputs& in);

// ---- Map view ----------------------------------------------------------------------------------

// The camera as the view keys see it: the map lies at negative x and z (cell (i, j) at -i, -j).
struct TEditorCamera {
  float TargetX = 0, TargetY = 0, TargetZ = 0;
  float Distance = 200;
  float Yaw = 0, Pitch = 0;
  float ViewAngle = 0.001f, InvViewAngle = 1000;
  int32_t ViewportWidth = 1, ViewportHeight = 1;
};
struct TViewOptions {
  bool MapMoveInvertKey = false;
  bool BlockCamera = false;
  int32_t CameraDeclination = 0;  // degrees
};
// Shift state bits, as the form passes them: exactly one of these means "exactly that key".
enum : uint32_t { ShiftKey = 1, AltKey = 2, CtrlKey = 4 };
// Key codes of the view.
enum : int32_t {
  KeyEscape = 27,
  KeySpace = 32,
  KeyEnd = 35,
  KeyHome = 36,
  KeyLeft = 37,
  KeyUp = 38,
  KeyRight = 39,
  KeyDown = 40,
  KeyNumpad0 = 96,
  KeyMultiply = 106,
  KeyAdd = 107,
  KeySubtract = 109,
  KeyF5 = 116,
  KeyF9 = 120,
  KeyBracketLeft = 219,
  KeyBracketRight = 221
};
inline constexpr float PitchMax = 1.5690509975f;
// The camera keys (arrows, Home, End, Ctrl + keypad 1..9, keypad + and -); true when the camera
// moved (the view must be refreshed).
bool Camera_KeyDown(TEditorCamera& camera, int32_t key, uint32_t shift, const TViewOptions& options,
                    int32_t mapSize);
// A new field of view keeps the map's size on the screen: distance and inverse angle scale.
void Camera_SetViewAngle(TEditorCamera& camera, float viewAngle);
// Zoom buttons with Tags 1, 3 and 5.
void Camera_Zoom(TEditorCamera& camera, int32_t tag, int32_t cameraDeclination);
// A map of side n just opened or cropped: the view on its middle at the first zoom's distance.
void Camera_CentreOnMap(TEditorCamera& camera, int32_t n);
// The world size of one pixel at the camera target.
double PixelSize(const TEditorCamera& camera);
// "FieldView" degrees as the start-up sets it: 0 gives 0.001 radians.
float ViewAngle_FromDegrees(int32_t degrees);

// The "(X:x Y:y)" position of a check report; false without one, or when x or y is below 1.
bool CheckReport_Position(std::string_view report, int32_t& x, int32_t& y);

struct TViewSwitches {
  bool ShowGrid = false, ShowPassability = false, HideTrees = false, HideBuildings = false,
       HideObjects = false;
};
struct TViewFilters {
  int32_t Main = 0, Depth = 0, EarlyZ = 0;
};
TViewFilters ViewSwitches_Filters(const TViewSwitches& s);

inline constexpr int32_t PaletteRowHeight = 93;
// The animated scroll positions from v to the palette row it snaps to (empty when v is on a row).
std::vector<int32_t> PaletteScroll_Steps(int32_t v, int32_t lastSnapped);

// Minimap: the camera target of a point of the image, and the image point of a ground corner.
void Minimap_TargetAt(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mapSize, float& targetX,
                      float& targetZ);
void Minimap_PointOf(float cornerX, float cornerZ, int32_t width, int32_t height, int32_t mapSize, int32_t& x,
                     int32_t& y);

// "FPS:" for 20 frames in the elapsed milliseconds; a clock that did not move counts as 1 ms.
std::string Fps_Caption(int64_t elapsedMs);

struct TStatusTexts {
  std::string Position, Distance, Declination, Rotate, FieldView;
};
// The five panels of the status bar.
std::array<std::string, 5> StatusBar_Panels(const TStatusTexts& texts, int32_t cursorX, int32_t cursorZ,
                                            const TEditorCamera& camera);

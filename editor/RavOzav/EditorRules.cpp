/*
 * Holds the main window's decisions as plain functions over values, so that the caller does the
 * saving, closing and drawing. State that lasts between calls, such as the error record, the next
 * autosave time and the camera, belongs to the caller and is changed through references. The
 * camera functions share one rule: the view angle is never to be zero, because changing it divides
 * by the new angle, and distances scale with the inverse angle. The remaining functions turn their
 * arguments directly into a mode, position, filter or text.
 */
#include "editor/RavOzav/EditorRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr float Degree = float(Pi / 180);

// toupper is undefined for negative values other than EOF, hence the cast for bytes above 127.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = char(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundToInt(double value) { return int32_t(std::lrint(value)); }

// A leading run of decimal digits with an optional sign; false when there is no digit.
bool ParseLeadingInt(std::string_view text, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  size_t digits = 0;
  // Stopping after nine digits keeps the value within int32_t; further digits are ignored, so
  // "1234567890" reads as 123456789.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 9; ++i, ++digits)
    v = v * 10 + (text[i] - '0');
  if (digits == 0) return false;
  value = int32_t(negative ? -v : v);
  return true;
}

}  // namespace

TEditorMode EditorMode_FromArgument(std::string_view argument) {
  static constexpr std::pair<const char*, TEditorMode> modes[] = {
      {"Battle", TEditorMode::Battle}, {"Events", TEditorMode::Events}, {"Spell", TEditorMode::Spell},
      {"Items", TEditorMode::Items},   {"Bonus", TEditorMode::Bonus},   {"Units", TEditorMode::Units},
      {"Show", TEditorMode::Show}};
  for (const auto& [name, mode] : modes)
    if (argument == name) return mode;
  return TEditorMode::Normal;
}

bool EditorMode_StandAlone(TEditorMode mode) {
  return mode != TEditorMode::Normal && mode != TEditorMode::Show;
}

const char* EditorMode_Name(TEditorMode mode) {
  switch (mode) {
    case TEditorMode::Battle:
      return "Battle";
    case TEditorMode::Events:
      return "Events";
    case TEditorMode::Spell:
      return "Spell";
    case TEditorMode::Units:
      return "Units";
    case TEditorMode::Items:
      return "Items";
    case TEditorMode::Bonus:
      return "Bonus";
    case TEditorMode::Show:
      return "Show";
    case TEditorMode::Normal:
      break;
  }
  return "";
}

// The match may be anywhere in the text, not only at its end.
bool Argument_NamesScenario(std::string_view argument) {
  return !argument.empty() && Upper(argument).find(".ZVL") != std::string::npos;
}

// A code missing from the table gives 1, the same as "eng"; only an empty setting uses the system
// language.
int32_t Editor_TextLanguage(std::string_view globalLanguage, int32_t systemLanguage) {
  if (globalLanguage.empty()) return systemLanguage;
  static constexpr std::pair<const char*, int32_t> codes[] = {{"rus", 0}, {"eng", 1}, {"deu", 2}, {"fra", 3},
                                                              {"bel", 4}, {"spa", 5}, {"pol", 7}, {"ukr", 8}};
  for (const auto& [code, index] : codes)
    if (globalLanguage == code) return index;
  return 1;
}

int32_t Editor_FallbackLanguage(int32_t textLanguage) {
  return textLanguage == 0 || textLanguage == 4 || textLanguage == 8 ? 0 : 1;
}

// The taskbar must span the whole edge it lies on. With a work area of 0,0,1920,1080 and a taskbar
// of 0,1040,1920,1080, the first three tests fail on Top and the last sets Bottom to 1040.
void WorkArea_CutTaskbar(TWorkRect& r, const TWorkRect& t) {
  if (t.Left <= r.Left && t.Top <= r.Top && t.Bottom >= r.Bottom)
    r.Left = t.Right;
  else if (t.Right >= r.Right && t.Top <= r.Top && t.Bottom >= r.Bottom)
    r.Right = t.Left;
  else if (t.Top <= r.Top && t.Left <= r.Left && t.Right >= r.Right)
    r.Top = t.Bottom;
  else if (t.Bottom >= r.Bottom && t.Left <= r.Left && t.Right >= r.Right)
    r.Bottom = t.Top;
}

// Decides what to do after an edit error. Closing needs more than five errors since start-up and
// less than 60000 ms since the previous one, so five widely spaced errors followed by two close
// together also close the editor. LastSaveTime is only read here; the caller has to update it
// after saving.
TEditErrorAction HandleEditError_Rule(TEditErrorState& state, uint32_t clock, bool editable, bool isNew) {
  TEditErrorAction action;
  ++state.ErrorCount;
  // Unsigned differences: a clock that wrapped still gives the time since.
  const uint32_t sinceError = clock - state.LastErrorTime;
  const uint32_t sinceSave = clock - state.LastSaveTime;
  state.LastErrorTime = clock;
  // This autosave is independent of the close below, so one action can ask for both.
  if ((sinceError > 60000 || sinceSave > 180000) && editable && !isNew)
    action.AutoSave = TEditSave::WriteAutoSave;
  if (state.ErrorCount > 5 && sinceError < 60000) {
    action.Close = true;
    if (editable) action.SaveBeforeClose = isNew ? TEditSave::ClickSave : TEditSave::WriteAutoSave;
    return action;
  }
  action.ViewReady = true;
  return action;
}

TEditSave AutoSave_Check(int64_t& nextAutoSaveTime, int64_t timeSource, const TAutoSaveInputs& in) {
  if (!in.Enabled || !in.Editable) return TEditSave::None;
  // The first modified turn fixes the time and later changes do not postpone it. Scheduled at
  // 1000, it becomes due after 901000; if the view is not ready then, it stays due for a later
  // turn.
  if (nextAutoSaveTime == 0 && in.Modified) nextAutoSaveTime = timeSource + AutoSaveDelay;
  if (nextAutoSaveTime > 0 && timeSource > nextAutoSaveTime && in.ViewReady) {
    nextAutoSaveTime = 0;
    return in.IsNew ? TEditSave::ClickSave : TEditSave::WriteAutoSave;
  }
  return TEditSave::None;
}

// Distance times view angle stays constant: going from 0.2 to 0.1 radians gives a ratio of 2, so
// distance 200 becomes 400. The old angle must be read before it is overwritten.
void Camera_SetViewAngle(TEditorCamera& camera, float viewAngle) {
  const float ratio = camera.ViewAngle / viewAngle;
  camera.InvViewAngle *= ratio;
  camera.Distance *= ratio;
  camera.ViewAngle = viewAngle;
}

bool Camera_KeyDown(TEditorCamera& c, int32_t key, uint32_t shift, const TViewOptions& options,
                    int32_t mapSize) {
  // Shift states are compared for equality, so Ctrl and Shift together count as neither and move
  // the target by the plain 8 units.
  float d = shift == AltKey ? 1.0f : 8.0f;
  if (options.MapMoveInvertKey) d = -d;
  const bool ctrl = shift == CtrlKey, shiftOnly = shift == ShiftKey;
  const float cosYaw = std::cos(c.Yaw), sinYaw = std::sin(c.Yaw);
  switch (key) {
    case KeyLeft:
      if (ctrl)
        c.Yaw += Degree;
      else
        c.TargetX -= d * cosYaw, c.TargetZ -= d * sinYaw;
      return true;
    case KeyRight:
      if (ctrl)
        c.Yaw -= Degree;
      else
        c.TargetX += d * cosYaw, c.TargetZ += d * sinYaw;
      return true;
    case KeyUp:
      if (ctrl)
        c.Pitch = std::min(c.Pitch + Degree, PitchMax);
      else if (shiftOnly)
        Camera_SetViewAngle(c, std::min(c.ViewAngle + Degree, float(Pi / 4)));
      else
        c.TargetX -= d * sinYaw, c.TargetZ += d * cosYaw;
      return true;
    case KeyDown:
      if (ctrl)
        c.Pitch = std::max(c.Pitch - Degree, Degree);
      else if (shiftOnly)
        Camera_SetViewAngle(c, std::max(c.ViewAngle - Degree, 0.1f * Degree));
      else
        c.TargetX += d * sinYaw, c.TargetZ -= d * cosYaw;
      return true;
    case KeyHome:
      // The map extends towards negative x and z, so a side of 256 puts its middle at -128, -128.
      c.TargetX = -float(mapSize) / 2, c.TargetY = 0, c.TargetZ = -float(mapSize) / 2;
      return true;
    case KeyEnd:
      c.TargetX = c.TargetY = c.TargetZ = 0;
      return true;
    case KeyAdd:
    case KeySubtract: {
      // The step grows as the view narrows: an inverse angle of 10 gives 100, or 500 with Shift.
      // BlockCamera limits only the end being approached.
      const float step = c.InvViewAngle * (shiftOnly ? 50.0f : 10.0f);
      if (key == KeyAdd) {
        c.Distance -= step;
        if (options.BlockCamera) c.Distance = std::max(c.Distance, 100.0f);
      } else {
        c.Distance += step;
        if (options.BlockCamera) c.Distance = std::min(c.Distance, 2048.0f);
      }
      return true;
    }
    default:
      break;
  }
  if (key >= KeyNumpad0 + 1 && key <= KeyNumpad0 + 9 && ctrl) {
    const int32_t n = key - KeyNumpad0;
    if (n == 5) {
      c.Pitch = 1.569051f;
      return true;
    }
    // Indexed by keypad digit: 4 gives -90 degrees, 8 gives 180 and 2 gives 0. Entries 0 and 5 are
    // fillers, as 0 is outside the key range and 5 has returned above with the yaw unchanged.
    static constexpr float yaws[10] = {
        0,         float(-Pi / 4),   0, float(Pi / 4), float(-Pi / 2), 0, float(Pi / 2), float(-3 * Pi / 4),
        float(Pi), float(3 * Pi / 4)};
    c.Pitch = float(options.CameraDeclination) * Degree;
    c.Yaw = yaws[n];
    return true;
  }
  return false;
}

void Camera_Zoom(TEditorCamera& camera, int32_t tag, int32_t cameraDeclination) {
  camera.Distance = float(tag) * 70.0f * camera.InvViewAngle;
  camera.Pitch = float(cameraDeclination) * Degree;
}

void Camera_CentreOnMap(TEditorCamera& camera, int32_t n) {
  camera.TargetX = -float(n) * 0.5f, camera.TargetY = 0, camera.TargetZ = -float(n) * 0.5f;
  camera.Distance = 70.0f * camera.InvViewAngle;
}

double PixelSize(const TEditorCamera& c) {
  return std::sin(double(c.ViewAngle)) * double(c.Distance) / double(std::max(c.ViewportHeight, 1));
}

float ViewAngle_FromDegrees(int32_t degrees) { return degrees == 0 ? 0.001f : float(degrees) * Degree; }

// For "(X:12 Y:7)" the part before the bracket closes is "(X:12 Y:7", giving 12 and 7. Y is read
// from at most three characters. Both outputs stay untouched unless the whole position is valid.
bool CheckReport_Position(std::string_view report, int32_t& x, int32_t& y) {
  const size_t open = report.find("(X:");
  if (open == std::string_view::npos) return false;
  std::string_view part = report.substr(open);
  part = part.substr(0, part.find(')'));
  std::string_view xText = part.substr(3);
  xText = xText.substr(0, xText.find(' '));
  const size_t yAt = part.find("Y:");
  if (yAt == std::string_view::npos) return false;
  int32_t px = 0, py = 0;
  if (!ParseLeadingInt(xText, px) || !ParseLeadingInt(part.substr(yAt + 2, 3), py)) return false;
  if (px < 1 || py < 1) return false;
  x = px, y = py;
  return true;
}

// A set bit hides its group. Depth starts from 12519, which is 0x3000 with all the bits used here,
// and clears those of visible buildings, objects and trees; the grid and passability bits stay
// set. EarlyZ keeps bit 4 set even when trees are shown.
TViewFilters ViewSwitches_Filters(const TViewSwitches& s) {
  int32_t e = 0x3000;
  if (!s.ShowGrid) e += 64;
  if (!s.ShowPassability) e += 128;
  if (s.HideBuildings) e += 1;
  if (s.HideObjects) e += 32;
  TViewFilters f;
  f.Main = e + (s.HideTrees ? 6 : 0);
  f.Depth = 12519 - (s.HideBuildings ? 0 : 1) - (s.HideObjects ? 0 : 32) - (s.HideTrees ? 0 : 6);
  f.EarlyZ = e + (s.HideTrees ? 6 : 4);
  return f;
}

std::vector<int32_t> PaletteScroll_Steps(int32_t v, int32_t lastSnapped) {
  std::vector<int32_t> steps;
  if (v % PaletteRowHeight == 0) return steps;
  const bool down = v > lastSnapped;
  const int32_t target =
      down ? (v / PaletteRowHeight + 1) * PaletteRowHeight : (v / PaletteRowHeight) * PaletteRowHeight;
  for (int32_t p = v; p != target;) {
    // Each step is a tenth of the remaining way plus one, which never overshoots, so the loop ends
    // exactly on the target. From 100 with 93 snapped last, the target is 186 and the first step
    // goes to 109.
    const int32_t remaining = std::abs(target - p);
    p += down ? remaining / 10 + 1 : -(remaining / 10 + 1);
    steps.push_back(p);
  }
  return steps;
}

// The image's top row is the far z edge. On a 200 by 200 image of a 256 map, point 50, 50 gives
// target -64, -192.
void Minimap_TargetAt(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mapSize, float& targetX,
                      float& targetZ) {
  const double w = std::max(width, 1), h = std::max(height, 1);
  targetX = float(-double(mapSize) * x / w);
  targetZ = float(-(1.0 - y / h) * mapSize);
}

// Takes corners as positive map coordinates, unlike the negative target above: 64, 192 gives point
// 50, 50 for the same sizes.
void Minimap_PointOf(float cornerX, float cornerZ, int32_t width, int32_t height, int32_t mapSize, int32_t& x,
                     int32_t& y) {
  const double n = std::max(mapSize, 1);
  x = RoundToInt(width * cornerX / n);
  y = RoundToInt((1.0 - cornerZ / n) * height);
}

std::string Fps_Caption(int64_t elapsedMs) {
  // Whole-number division: 400 ms gives 50, and more than 20000 ms gives 0.
  return "FPS:" + std::to_string(20000 / std::max<int64_t>(elapsedMs, 1));
}

std::array<std::string, 5> StatusBar_Panels(const TStatusTexts& t, int32_t cursorX, int32_t cursorZ,
                                            const TEditorCamera& c) {
  const auto degrees = [](float radians) { return RoundToInt(double(radians) * 180.0 / Pi); };
  const int32_t yaw = degrees(c.Yaw);
  // The plus sign depends on the rounded yaw, so a yaw of 0.3 degrees shows as 0 without a sign.
  return {t.Position + " X:" + std::to_string(cursorX) + "  Y:" + std::to_string(cursorZ),
          t.Distance + " " + std::to_string(RoundToInt(c.Distance)),
          t.Declination + " " + std::to_string(degrees(c.Pitch)) + "°",
          t.Rotate + " " + (yaw > 0 ? "+" : "") + std::to_string(yaw) + "°",
          t.FieldView + " " + std::to_string(degrees(c.ViewAngle)) + "°"};
}

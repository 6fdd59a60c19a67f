/*
 * Reads the editor's switches and numbers from one ini section into a plain struct. Numbers with a
 * limited range go through one checked reader, which collects complaints in the caller's list
 * instead of stopping.
 */
#include "editor/RavOzav/EditorSettings.h"

#include <cstdlib>

#include "engine/Tv6_System/IniFile.h"

namespace {

// A missing or empty key gives the fallback without an error. The fallback itself is not checked
// against the range.
int32_t ReadRanged(TIniFile& ini, const char* key, int32_t fallback, int32_t low, int32_t high,
                   std::vector<std::string>& errors) {
  const std::string text = ini.ReadString(key);
  if (text.empty()) return fallback;
  char* end = nullptr;
  // "FieldView" is written back as a real: its whole part counts.
  const double v = std::strtod(text.c_str(), &end);
  // Written as a negated test so that "nan" fails too. The real value is compared before it is
  // cut: with a limit of 70, "70.5" is refused, while "45.9" gives 45.
  if (end == text.c_str() || !(v >= low && v <= high)) {
    // At most 40 characters of the value are quoted, which keeps the error line short.
    errors.push_back("[Option] " + std::string(key) + "=" + text.substr(0, 40));
    return fallback;
  }
  return int32_t(v);
}

}  // namespace

TEditorSettings EditorSettings_Read(TIniFile& ini, std::vector<std::string>& errors) {
  TEditorSettings s;
  ini.SelectSection("Option");
  const auto flag = [&](const char* key) { return ini.ReadBool(key, -1, false); };
  s.RotateMapFree = flag("RotateMapFree"), s.MapMoveAlt = flag("MapMoveAlt");
  s.MapInverseMouse = flag("MapInverseMouse"), s.MapMoveInvertKey = flag("MapMoveInvertKey");
  s.BlockCamera = flag("BlockCamera"), s.AutoTreeTexture = flag("AutoTreeTexture");
  s.AutoInitBuilding = flag("AutoInitBuilding"), s.NstAutoSave = flag("NstAutoSave");
  s.NstUnitSort = flag("NstUnitSort"), s.MapAnimation = flag("MapAnimation");
  s.TreeAlphaATOC = flag("MapGraphTreeAlphaATOC"), s.AntiAliasing = flag("MapGraphAntiAliasing");
  s.GoodShadow = flag("MapGraphGoodShadow");
  s.CameraDeclination = ReadRanged(ini, "CameraDeclination", 0, 15, 75, errors);
  s.FieldView = ReadRanged(ini, "FieldView", 0, 0, 70, errors);
  s.MaxProgress = ReadRanged(ini, "MaxProgress", 58, 1, 100000, errors);
  s.EventWindowWidth = ini.ReadInteger("EventWindowsSize", 1, 0);
  s.EventWindowHeight = ini.ReadInteger("EventWindowsSize", 2, 0);
  return s;
}

/*
 * Moves one light set between the ini, an array of 42 integers and the map's live light. Loading
 * fills the array with the defaults and then replaces what the set supplies, storing joins the
 * array into one line, and both find their key through LightSet_KeyOf. ApplyLight converts the
 * integers into the units of the live light: degrees to a vector, percentages to fractions, packed
 * colours to colour values. Items are numbered from 1, so array accesses subtract 1.
 */
#include "editor/RavOzav/LightPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/Colors.h"
#include "landscape/Light.h"

// Colours as integers with red in the low byte.
const TLightValues LightValueDefaults = {
    0xCAFFFF, 100, 30,  45,  100, 0xFFD0B7, 0xFFFFFF, 0,   2,   50,  50,  50,  0xFFFFB7, 0xFFFFB7,
    0,        40,  200, 100, 100, 100,      100,      100, 100, 100, 100, 100, 100,      100,
    100,      100, 100, 100, 100, 100,      100,      100, 100, 100, 100, 100, 100,      100};

bool LightValue_IsColour(int32_t item) {
  return std::find(LightColourItems.begin(), LightColourItems.end(), item) != LightColourItems.end();
}

// Leaves [MapLight] selected, which the reads and writes by key in LoadLightSet and StoreLightSet
// rely on. Entry 0 reads item 1 of "Mode".
std::string LightSet_KeyOf(TIniFile& ini, int32_t entry) {
  if (entry < 0 || !ini.SelectSection("MapLight")) return {};
  return ini.ReadString("Mode", entry + 1);
}

std::string LoadLightSet(TIniFile& ini, int32_t entry, TLightValues& values,
                         std::vector<std::string>& errors) {
  values = LightValueDefaults;
  const std::string key = LightSet_KeyOf(ini, entry);
  if (key.empty()) return key;
  for (int32_t item = 1; item <= LightValueCount; ++item) {
    const int32_t fallback = LightValueDefaults[size_t(item - 1)];
    // Colours skip the 16-bit range check below: 0xFFFFB7 is 16777143, far beyond 32767.
    if (LightValue_IsColour(item)) {
      values[size_t(item - 1)] = ini.ReadInteger(key, item, fallback);
      continue;
    }
    // Read wide so that a value beyond 32 bits is seen as out of range, not wrapped into it.
    const std::string text = ini.ReadString(key, item);
    if (text.empty()) continue;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Text without leading digits leaves end at the start and counts as an error. For 40000 the
    // error line is added and the default set at the top stays.
    if (end == text.c_str() || v < -32768 || v > 32767) {
      errors.push_back("[MapLight] " + key + " item " + std::to_string(item) + "=" + text.substr(0, 40));
      continue;
    }
    values[size_t(item - 1)] = int32_t(v);
  }
  return key;
}

bool StoreLightSet(TIniFile& ini, int32_t entry, const TLightValues& values) {
  const std::string key = LightSet_KeyOf(ini, entry);
  if (key.empty()) return false;
  std::string line;
  for (int32_t v : values) line += (line.empty() ? "" : ",") + std::to_string(v);
  ini.WriteString(key, line);
  return true;
}

TVec3 LightPanel_SunVector(int32_t heightDegrees, int32_t directionDegrees) {
  // Height 30 puts y at half the distance. At height 0, direction 90 points along +x and direction
  // 0 along -z, because of the quarter turn subtracted below.
  const double h = heightDegrees * std::numbers::pi / 180, a = directionDegrees * std::numbers::pi / 180;
  const double r = double(LIGHT_SUN_DISTANCE);
  return {float(std::cos(h) * r * std::cos(a - std::numbers::pi / 2)), float(std::sin(h) * r),
          float(std::cos(h) * r * std::sin(a - std::numbers::pi / 2))};
}

// The sun, colours and scene values are written whatever the group. The group only selects which
// factor arrays are copied and which refresh flag is raised.
bool ApplyLight(const TLightValues& values, int32_t group, TLightState& light) {
  const auto item = [&](int32_t n) { return values[size_t(n - 1)]; };
  const auto percent = [&](int32_t n) { return float(item(n)) / 100.0f; };
  TCurrentLight& cur = light.CurrentLight;
  TLightSet& s = cur.Set;
  cur.LightPos = LightPanel_SunVector(item(3), item(4));
  s.SunPosition = cur.LightPos;

  // The panel shows the strength the map gets from the file: tenths, as the sets are read.
  s.SunPower = float(item(2)) / 10.0f;
  s.ShadingFactors[0] = percent(5);
  s.ShadingFactors[1] = percent(10), s.ShadingFactors[2] = percent(11), s.ShadingFactors[3] = percent(12);
  cur.LightColor = uint32_t(item(1)), cur.ShadowColor = uint32_t(item(6)),
  cur.AllTintColor = uint32_t(item(7));
  cur.FogColor = uint32_t(item(13)), cur.FogTintColor = uint32_t(item(14));
  s.LightColor = Light_ColorFromItem(cur.LightColor);
  s.ShadowColor = Light_ColorFromItem(cur.ShadowColor);
  s.AllTintColor = Light_ColorFromItem(cur.AllTintColor);
  s.FogColor = Light_ColorFromItem(cur.FogColor);
  s.FogTintColor = Light_ColorFromItem(cur.FogTintColor);
  s.AllTintStrength = percent(8);
  s.ShadowFilter = percent(9);
  s.FogTintStrength = percent(15);
  s.FogDensity = percent(16);
  s.FogEnd = float(item(17));
  s.FogStart = float(item(36));
  // Derived from the fog colour, so it has to follow the FogColor assignment.
  cur.SkyColor = Color_ToRGB(s.FogColor);

  // Copies six consecutive items. The blocks start at 18, 24, 30 and 37; item 36 is skipped
  // because it holds FogStart.
  const auto factors = [&](std::array<float, 6>& out, int32_t first) {
    for (int32_t i = 0; i < 6; ++i) out[size_t(i)] = percent(first + i);
  };
  if (group == LightAll || group == LightRelief) factors(s.LandFactors, 18);
  if (group == LightAll || group == LightTrees) factors(s.ForestFactors, 24);
  if (group == LightAll || group == LightObjects) factors(s.ItemFactors, 30);
  if (group == LightAll || group == LightArmies) factors(s.ArmyFactors, 37);

  switch (group) {
    case LightAll:
      light.LightChanged = true;
      return true;
    case LightSun:
      return true;
    case LightRelief:
      light.LandMeshDirty = true;
      break;
    case LightObjects:
      light.ItemMeshDirty = true;
      break;
    case LightTrees:
      light.ForestMeshDirty = true;
      break;
    // The scene and army groups raise no mesh flag.
    default:
      break;
  }
  return false;
}

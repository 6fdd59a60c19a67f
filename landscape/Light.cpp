/*
 * Turns the options file into light sets and day periods, then turns a time into one blended light
 * and into the values the shaders get. Load_RavOzavOptionsFrom fills both tables in TLightState
 * and must run before Light_SetTimeOfDay, which otherwise returns without effect.
 * Light_SetTimeOfDay finds the period of the minute and passes two sets and a weight to
 * Light_Blend, which writes CurrentLight and raises LightChanged. Light_SceneConstants reads
 * CurrentLight, so its result reflects the last blend.
 */
#include "landscape/Light.h"

#include <cmath>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/Colors.h"

// The order carries meaning: the day periods name sets 0 to 5 by position, and the last entry must
// stay at LIGHT_SET_MINIMAP.
const std::array<const char*, LIGHT_SET_COUNT> LightSetKeys = {
    "SunMD", "SunDD", "SunED", "SunEN", "SunNN", "SunMN", "SkyMD", "SkyDD", "SkyED",  "SkyEN",
    "SkyNN", "SkyMN", "FogMD", "FogDD", "FogED", "FogEN", "FogNN", "FogMN", "MiniMap"};

namespace {

constexpr double kPi = 3.14159265358979323846;

// The light's colour items keep red in the low byte, while the shared colour helpers read an
// integer as $RRGGBB: swapping the outer bytes on the way in and out keeps x = red.
uint32_t SwapRedBlue(uint32_t value) {
  // The swap is its own inverse and drops bits 24 to 31. The default light item 13303807 is
  // 0xCAFFFF, that is red 255, green 255, blue 202, and becomes 0xFFFFCA.
  return ((value & 0xFFu) << 16) | (value & 0xFF00u) | ((value >> 16) & 0xFFu);
}

float Percent(TIniFile& ini, std::string_view key, int32_t item, int32_t defaultValue) {
  return static_cast<float>(ini.ReadInteger(key, item, defaultValue)) / 100.0f;
}

float Mix(float a, float b, float t) { return (1.0f - t) * a + t * b; }

template <size_t n>
std::array<float, n> Mix(const std::array<float, n>& a, const std::array<float, n>& b, float t) {
  std::array<float, n> out{};
  for (size_t i = 0; i < n; ++i) out[i] = Mix(a[i], b[i], t);
  return out;
}

// Negating x and z but not y turns the sun half a circle around the vertical, so its elevation
// stays the same.
TVec3 Mirrored(TVec3 sun, bool mirror) {
  if (mirror) {
    sun.x = -sun.x;
    sun.z = -sun.z;
  }
  return sun;
}

uint32_t BlendColor(const TVec4& a, const TVec4& b, float t) {
  TVec4 mixed{};
  Color_Lerp(a, b, mixed, t);
  return Light_ColorToItem(mixed);
}

}  // namespace

TVec4 Light_ColorFromItem(uint32_t item) { return Color_FromRGB(SwapRedBlue(item & 0xFFFFFFu)); }

uint32_t Light_ColorToItem(const TVec4& color) { return SwapRedBlue(Color_ToRGB(color)); }

TVec4 Light_NormalizeColor(const TVec4& color) {
  if (std::fmax(std::fmax(color.x, color.y), color.z) <= 0) return {1, 1, 1, color.w};
  TVec4 out = color;
  Color_Normalize(color, out);
  return out;
}

// The azimuth is turned back by 90 degrees, so 0 points along -z and 90 along +x, with y up.
// Elevation 30 and azimuth 45 give about (1224745, 1000000, -1224745). Normalizing after the
// conversion to float corrects the length for rounding.
TVec3 Light_SunPosition(int32_t elevationDegrees, int32_t azimuthDegrees) {
  const double e = elevationDegrees * kPi / 180.0;
  const double g = azimuthDegrees * kPi / 180.0 - kPi / 2.0;
  const TVec3 raw = Vec3_Make(static_cast<float>(LIGHT_SUN_DISTANCE * std::cos(e) * std::cos(g)),
                              static_cast<float>(LIGHT_SUN_DISTANCE * std::sin(e)),
                              static_cast<float>(LIGHT_SUN_DISTANCE * std::cos(e) * std::sin(g)));
  return Vec3_Scale(Vec3_Normalize(raw), LIGHT_SUN_DISTANCE);
}

// Item 2 is in tenths (100 gives a power of 10), items 17 and 36 are taken as they are, and those
// read through Percent are divided by 100. An index outside LightSets is ignored, so the table
// must be sized first.
void LightSet_Read(TLightState& light, TIniFile& ini, std::string_view key, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(light.LightSets.size())) return;
  TLightSet& set = light.LightSets[index];
  auto item = [&](int32_t n, int32_t defaultValue) { return ini.ReadInteger(key, n, defaultValue); };
  auto color = [&](int32_t n, int32_t defaultValue) {
    return Light_ColorFromItem(static_cast<uint32_t>(item(n, defaultValue)));
  };

  set.LightColor = color(1, 13303807);
  set.SunPower = static_cast<float>(item(2, 100)) / 10.0f;
  set.SunPosition = Light_SunPosition(item(3, 30), item(4, 45));
  set.ShadingFactors[0] = Percent(ini, key, 5, 100);
  set.ShadowColor = color(6, 16765111);
  set.AllTintColor = color(7, 16777215);
  set.AllTintStrength = Percent(ini, key, 8, 0);
  set.ShadowFilter = Percent(ini, key, 9, 2);
  set.ShadingFactors[1] = Percent(ini, key, 10, 50);
  set.ShadingFactors[2] = Percent(ini, key, 11, 50);
  set.ShadingFactors[3] = Percent(ini, key, 12, 50);
  set.FogColor = color(13, 16777143);
  set.FogTintColor = color(14, 16777143);
  set.FogTintStrength = Percent(ini, key, 15, 0);
  set.FogDensity = Percent(ini, key, 16, 40);
  set.FogEnd = static_cast<float>(item(17, 200));
  // Item 36 is the fog start and sits between the groups: land 18 to 23, forest 24 to 29, items 30
  // to 35, army 37 to 42.
  for (int32_t i = 0; i < 6; ++i) {
    set.LandFactors[i] = Percent(ini, key, 18 + i, 100);
    set.ForestFactors[i] = Percent(ini, key, 24 + i, 100);
    set.ItemFactors[i] = Percent(ini, key, 30 + i, 100);
    set.ArmyFactors[i] = Percent(ini, key, 37 + i, 100);
  }
  set.FogStart = static_cast<float>(item(36, 100));
}

// EndMinute is inclusive: hours 7 to 13 give minutes 420 to 779, and a period starting at hour 13
// begins at 780, so the two neither overlap nor leave a gap.
void DayPeriod_Set(TLightState& light, int32_t index, int32_t startHour, int32_t endHour, bool mirrorA,
                   bool mirrorB, int32_t condition, int32_t setA, int32_t setB) {
  if (index < 0 || index >= static_cast<int32_t>(light.DayPeriods.size())) return;
  TDayPeriod& period = light.DayPeriods[index];
  period.StartMinute = startHour * 60;
  period.EndMinute = endHour * 60 - 1;
  period.MirrorA = mirrorA;
  period.MirrorB = mirrorB;
  period.Condition = condition;
  period.LightSetA = setA;
  period.LightSetB = setB;
}

void Load_RavOzavOptionsFrom(TLightState& light, TIniFile& ini) {
  ini.SelectSection("Option");
  light.DefBuildingScale = ini.ReadFloat("DefBuildingScale", -1, 0);
  light.DefObjectScale = ini.ReadFloat("DefObjectScale", -1, 0);
  light.DefTreeScale = ini.ReadFloat("DefTreeScale", -1, 0);
  light.DefArmyScale = ini.ReadFloat("DefArmyScale", -1, 0);

  ini.SelectSection("MapLight");
  light.LightSets.assign(LIGHT_SET_COUNT, TLightSet{});
  for (int32_t i = 0; i < LIGHT_SET_COUNT; ++i) LightSet_Read(light, ini, LightSetKeys[i], i);

  // Together the periods cover minutes 0 to 1439 once, so a lookup by minute succeeds after
  // loading. Each period's second set is the first set of the period that follows in time, which
  // keeps colours and strengths continuous. Mirroring shows set 3 from 21:00 and set 5 before 6:00
  // from the opposite side.
  light.DayPeriods.assign(DAY_PERIOD_COUNT, TDayPeriod{});
  DayPeriod_Set(light, 0, 7, 13, false, false, 0, 0, 1);
  DayPeriod_Set(light, 1, 13, 20, false, false, 0, 1, 2);
  DayPeriod_Set(light, 2, 20, 21, false, false, 0, 2, 3);
  DayPeriod_Set(light, 3, 21, 24, true, false, 0, 3, 4);
  DayPeriod_Set(light, 4, 0, 6, false, true, 0, 4, 5);
  DayPeriod_Set(light, 5, 6, 7, false, false, 0, 5, 0);

  // Forgets the earlier choice, so the next Light_SetTimeOfDay picks its sets afresh from the new
  // tables.
  light.LightSetA = light.LightSetB = -1;
  light.DayPeriodCondition = 0;
  light.CurrentDayPeriod = -1;
}

void Load_RavOzavOptions(TLightState& light, std::string_view folder) {
  std::string path(folder.empty() ? std::string_view(Engine_ProgramFolder) : folder);
  // An empty path gets no separator, which leaves the file name relative to the working directory.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += "Options_RavOzav.ini";
  TIniFile ini;
  ini.Load(path);  // a missing file reads as empty: every default applies
  Load_RavOzavOptionsFrom(light, ini);
}

// Time -1 divides to minute 0 with a negative remainder, so it drops to minute -1 and wraps to
// 1439.
int32_t Light_MinuteOfDay(int64_t time) {
  int64_t minutes = time / 10000;
  if (time % 10000 < 0) --minutes;  // before 0: the minute it falls in, not toward zero
  int64_t m = minutes % 1440;
  if (m < 0) m += 1440;
  return static_cast<int32_t>(m);
}

// The chosen sets and period stay in light between calls and are replaced once the minute leaves
// the current period, so sets assigned from outside last until then.
void Light_SetTimeOfDay(TLightState& light, int64_t time) {
  const int32_t m = Light_MinuteOfDay(time);
  const int32_t count = static_cast<int32_t>(light.DayPeriods.size());
  int32_t i = 0;
  while (i < count && !(light.DayPeriods[i].StartMinute <= m && m <= light.DayPeriods[i].EndMinute)) ++i;
  if (i >= count) return;  // no periods loaded yet
  const TDayPeriod& period = light.DayPeriods[i];
  // Reaches 1 in the period's last minute: 10:00 in period 0 gives (600 - 420) / (779 - 420),
  // about 0.5.
  const float t =
      static_cast<float>(m - period.StartMinute) / static_cast<float>(period.EndMinute - period.StartMinute);

  if (light.LightSetA != -1 && light.LightSetB != -1 && light.CurrentDayPeriod >= 0 &&
      light.CurrentDayPeriod < count) {
    const TDayPeriod& current = light.DayPeriods[light.CurrentDayPeriod];
    if (m < current.StartMinute || m > current.EndMinute) {
      light.LightSetA = period.LightSetA;
      light.LightSetB = period.LightSetB;
      light.CurrentDayPeriod = i;
    }
  }
  // A value of -1 means not chosen yet; after loading, all three are filled from the period found
  // above.
  if (light.LightSetA == -1) light.LightSetA = period.LightSetA;
  if (light.LightSetB == -1) light.LightSetB = period.LightSetB;
  if (light.CurrentDayPeriod < 0 || light.CurrentDayPeriod >= count) light.CurrentDayPeriod = i;

  const TDayPeriod& chosen = light.DayPeriods[light.CurrentDayPeriod];
  Light_Blend(light, light.LightSetA, light.LightSetB, chosen.MirrorA, chosen.MirrorB, t);
}

// Fills both forms of the current light, the packed integers and the vectors in Set. t is not
// clamped; 0 gives set A and 1 gives set B. When a set number is rejected, LightChanged stays as
// it was too.
void Light_Blend(TLightState& light, int32_t setA, int32_t setB, bool mirrorA, bool mirrorB, float t) {
  const int32_t count = static_cast<int32_t>(light.LightSets.size());
  if (setA < 0 || setA >= count || setB < 0 || setB >= count) return;
  const TLightSet& a = light.LightSets[setA];
  const TLightSet& b = light.LightSets[setB];
  const float u = 1.0f - t;
  TCurrentLight& cur = light.CurrentLight;
  TLightSet& s = cur.Set;

  const TVec3 sunA = Mirrored(a.SunPosition, mirrorA);
  const TVec3 sunB = Mirrored(b.SunPosition, mirrorB);
  // A weighted sum of two different directions comes out shorter than either, so it is scaled back
  // to full distance: 90 degrees apart at t = 0.5, the sum is only about 1414214 long.
  cur.LightPos =
      Vec3_Scale(Vec3_Normalize(Vec3_Add(Vec3_Scale(sunA, u), Vec3_Scale(sunB, t))), LIGHT_SUN_DISTANCE);
  s.SunPosition = cur.LightPos;

  cur.LightColor = BlendColor(a.LightColor, b.LightColor, t);
  cur.ShadowColor = BlendColor(a.ShadowColor, b.ShadowColor, t);
  cur.FogColor = BlendColor(a.FogColor, b.FogColor, t);
  cur.AllTintColor = BlendColor(a.AllTintColor, b.AllTintColor, t);
  cur.FogTintColor = BlendColor(a.FogTintColor, b.FogTintColor, t);
  // The vectors are read back from the packed integers, so they carry the same 8-bit rounding and
  // the two forms agree.
  s.LightColor = Light_ColorFromItem(cur.LightColor);
  s.ShadowColor = Light_ColorFromItem(cur.ShadowColor);
  s.FogColor = Light_ColorFromItem(cur.FogColor);
  s.AllTintColor = Light_ColorFromItem(cur.AllTintColor);
  s.FogTintColor = Light_ColorFromItem(cur.FogTintColor);

  s.SunPower = Mix(a.SunPower, b.SunPower, t);
  s.ShadingFactors = Mix(a.ShadingFactors, b.ShadingFactors, t);
  s.ShadowFilter = Mix(a.ShadowFilter, b.ShadowFilter, t);
  s.AllTintStrength = Mix(a.AllTintStrength, b.AllTintStrength, t);
  s.LandFactors = Mix(a.LandFactors, b.LandFactors, t);
  s.ItemFactors = Mix(a.ItemFactors, b.ItemFactors, t);
  s.ForestFactors = Mix(a.ForestFactors, b.ForestFactors, t);
  s.ArmyFactors = Mix(a.ArmyFactors, b.ArmyFactors, t);
  s.FogStart = Mix(a.FogStart, b.FogStart, t);
  s.FogEnd = Mix(a.FogEnd, b.FogEnd, t);
  s.FogDensity = Mix(a.FogDensity, b.FogDensity, t);
  s.FogTintStrength = Mix(a.FogTintStrength, b.FogTintStrength, t);

  // Sky: the fog colour tinted by the all-tint, pulled back towards the fog by the density, then
  // tinted by the fog tint. With x = red, packing puts red in bits 16..23, as the pass takes it.
  TVec4 c1{}, c2{}, c3{};
  Color_Colorize(s.FogColor, Light_NormalizeColor(s.AllTintColor), c1, s.AllTintStrength);
  Color_Lerp(c1, s.FogColor, c2, s.FogDensity);
  Color_Colorize(c2, Light_NormalizeColor(s.FogTintColor), c3, s.FogTintStrength);
  cur.SkyColor = Color_ToRGB(c3);

  light.LightChanged = true;
}

std::array<TSceneConstant, LIGHT_SCENE_CONSTANT_COUNT> Light_SceneConstants(const TLightState& light,
                                                                            const TLightPipeInputs& pipe) {
  const TCurrentLight& cur = light.CurrentLight;
  const TLightSet& s = cur.Set;
  auto vec3 = [](const TVec3& v) { return TVec4{v.x, v.y, v.z, 0}; };
  auto tint = [](const TVec4& color, float strength) {
    const TVec4 n = Light_NormalizeColor(color);
    return TVec4{n.x, n.y, n.z, strength};
  };
  // Chosen so that the falloff raised to the power FogEnd is 0.01: FogEnd 200 gives about 0.977.
  const float fogFalloff = static_cast<float>(Math_Power(0.01, 1.0 / static_cast<double>(s.FogEnd)));
  // The number of entries must match LIGHT_SCENE_CONSTANT_COUNT. Light and shadow colours go out
  // normalized, the fog colour as blended, and ks_AGSO takes the first two shading factors in
  // swapped order.
  return {{
      {"_vView", TShaderKind::Vertex, 8, {0, pipe.MapCameraDistance, 0, pipe.MapTimeValue}},
      {"LightL", TShaderKind::Vertex, 9, vec3(cur.LightPos)},
      {"LightO", TShaderKind::Vertex, 10, vec3(pipe.LightPosView)},
      {"v_Sky", TShaderKind::Vertex, 15, vec3(pipe.SkyPoint)},
      {"k_SunPower", TShaderKind::Pixel, 3, {s.SunPower, 0, 0, 0}},
      {"color_Light", TShaderKind::Pixel, 6, Light_NormalizeColor(s.LightColor)},
      {"color_Shadow", TShaderKind::Pixel, 7, Light_NormalizeColor(s.ShadowColor)},
      {"k_FogInfo", TShaderKind::Pixel, 4, {fogFalloff, s.FogStart, s.FogEnd, s.FogDensity}},
      {"color_Fog", TShaderKind::Pixel, 5, s.FogColor},
      {"clr_Fog_str", TShaderKind::Pixel, 19, tint(s.FogTintColor, s.FogTintStrength)},
      {"clr_All_str", TShaderKind::Pixel, 20, tint(s.AllTintColor, s.AllTintStrength)},
      {"ks_AGSO",
       TShaderKind::Pixel,
       9,
       {s.ShadingFactors[1], s.ShadingFactors[0], s.ShadingFactors[2], s.ShadingFactors[3]}},
  }};
}

// Factors 4 and 5 open the second vector, whose z and w stay 0.
TMaterialConstants Light_MaterialConstants(const std::array<float, 6>& factors) {
  return {{factors[0], factors[1], factors[2], factors[3]}, {factors[4], factors[5], 0, 0}};
}

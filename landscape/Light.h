#pragma once
// The map's light: nineteen light sets read from "Options_RavOzav.ini", six day periods that say
// which two sets are blended at each minute of the day, and the current light that the MAP pipe
// sends to the shaders. Headless: the pipe binds the values computed here.
//
// Colour items are integers with red in the low byte, green next and blue in bits 16..23; colour
// vectors hold (red, green, blue, alpha) in (x, y, z, w).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"

constexpr int32_t LIGHT_SET_COUNT = 19;
constexpr int32_t LIGHT_SET_MINIMAP = 18;
constexpr int32_t DAY_PERIOD_COUNT = 6;
// Distance of the sun from the map, in world units.
constexpr float LIGHT_SUN_DISTANCE = 2000000.0f;

// The keys of section "MapLight", index = light set number.
extern const std::array<const char*, LIGHT_SET_COUNT> LightSetKeys;

struct TLightSet {
  TVec3 SunPosition{};  // direction to the sun x 2,000,000
  float SunPower = 0;
  std::array<float, 4> ShadingFactors{};
  float ShadowFilter = 0;
  float AllTintStrength = 0;
  std::array<float, 6> LandFactors{};
  std::array<float, 6> ItemFactors{};
  std::array<float, 6> ForestFactors{};
  std::array<float, 6> ArmyFactors{};
  TVec4 LightColor{};
  TVec4 ShadowColor{};
  TVec4 FogColor{};
  TVec4 AllTintColor{};
  TVec4 FogTintColor{};
  float FogStart = 0;
  float FogEnd = 0;
  float FogDensity = 0;
  float FogTintStrength = 0;
};

struct TDayPeriod {
  int32_t StartMinute = 0;
  int32_t EndMinute = 0;
  bool MirrorA = false;
  bool MirrorB = false;
  int32_t LightSetA = 0;
  int32_t LightSetB = 0;
  int32_t Condition = 0;
};

// The light of the moment. Set holds every blended single (its SunPosition is LightPos and its
// colour vectors are those of the integers below).
struct TCurrentLight {
  TVec3 LightPos{};
  TLightSet Set;
  uint32_t LightColor = 0;
  uint32_t ShadowColor = 0;
  uint32_t FogColor = 0;
  uint32_t AllTintColor = 0;
  uint32_t FogTintColor = 0;
  // Clear colour of the "MAIN" pass, red in bits 16..23 as the pass takes it.
  uint32_t SkyColor = 0;
};

struct TLightState {
  // Global model scales; these hold until the options file is read.
  float DefBuildingScale = 0.5f;
  float DefObjectScale = 0.65f;
  float DefTreeScale = 0.6f;
  float DefArmyScale = 3.0f;

  std::vector<TLightSet> LightSets;
  std::vector<TDayPeriod> DayPeriods;

  TCurrentLight CurrentLight;
  int32_t LightSetA = -1;
  int32_t LightSetB = -1;
  int32_t CurrentDayPeriod = -1;
  int32_t DayPeriodCondition = 0;
  bool LightChanged = false;
  bool LandMeshDirty = false;
  bool ItemMeshDirty = false;
  bool ForestMeshDirty = false;
};

class TIniFile;

// Reads folder + "Options_RavOzav.ini" (the program folder when folder is empty). A missing file
// gives every default; nothing is written.
void Load_RavOzavOptions(TLightState& light, std::string_view folder = {});
// The same over an already loaded file.
void Load_RavOzavOptionsFrom(TLightState& light, TIniFile& ini);
// One key of the selected "MapLight" section into light.LightSets[index].
void LightSet_Read(TLightState& light, TIniFile& ini, std::string_view key, int32_t index);
void DayPeriod_Set(TLightState& light, int32_t index, int32_t startHour, int32_t endHour, bool mirrorA,
                   bool mirrorB, int32_t condition, int32_t setA, int32_t setB);

// Direction to the sun x 2,000,000 for an elevation and azimuth in degrees.
TVec3 Light_SunPosition(int32_t elevationDegrees, int32_t azimuthDegrees);
// The minute of the day of a campaign time (1/10000 minute); times before 0 wrap into the day.
int32_t Light_MinuteOfDay(int64_t time);
// Picks the day period of the time and blends its two sets.
void Light_SetTimeOfDay(TLightState& light, int64_t time);
// The current light as u x set A + t x set B (u = 1 - t); sets LightChanged. Set numbers outside
// the loaded sets leave the light as it was.
void Light_Blend(TLightState& light, int32_t setA, int32_t setB, bool mirrorA, bool mirrorB, float t);

// Colour item (red in the low byte) to a colour vector and back.
TVec4 Light_ColorFromItem(uint32_t item);
uint32_t Light_ColorToItem(const TVec4& color);
// Color_Normalize, except that black (no hue to keep) gives white.
TVec4 Light_NormalizeColor(const TVec4& color);

enum class TShaderKind : uint8_t { Vertex, Pixel };

struct TSceneConstant {
  const char* Name;
  TShaderKind Shader;
  int32_t Register;
  TVec4 Value;
};

// What the MAP pipe contributes to the scene constants.
struct TLightPipeInputs {
  float MapCameraDistance = 0;
  float MapTimeValue = 0;
  TVec3 LightPosView{};
  TVec3 SkyPoint{};
};

constexpr int32_t LIGHT_SCENE_CONSTANT_COUNT = 12;
// The MAP scene's per-frame constants, in the order the pipe sets them.
std::array<TSceneConstant, LIGHT_SCENE_CONSTANT_COUNT> Light_SceneConstants(const TLightState& light,
                                                                            const TLightPipeInputs& pipe);

// "k_AGSO" (register 0) and "k_NormalGloss" (register 8) of one mesh group from its six factors.
struct TMaterialConstants {
  TVec4 AGSO;
  TVec4 NormalGloss;
};
TMaterialConstants Light_MaterialConstants(const std::array<float, 6>& factors);

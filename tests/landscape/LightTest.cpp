/*
 * Checks how light sets are read from options, blended over the day and turned into shader
 * constants. The options have to be loaded first, because they create the sets and day periods.
 * Setting the time then picks a period, and with it two sets and a blend factor, while some tests
 * call the blend directly. Both routes fill the current light, from which the scene constants are
 * made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/Tv6_System/IniFile.h"
#include "landscape/Light.h"
#include "tests/support/TestSupport.h"

namespace {

// Goes through the same reader as a file would, but from memory, so a test names only the items it
// needs and the rest take their defaults.
TLightState LoadFromText(const std::string& text) {
  TIniFile ini;
  ini.LoadFromBuffer(text.data(), text.size());
  TLightState light;
  Load_RavOzavOptionsFrom(light, ini);
  return light;
}

// Game time counts 10000 units to a minute, so 10:00 is 6000000. Negative hours are allowed and
// mean the day before.
int64_t Clock(int32_t hour, int32_t minute) { return (int64_t(hour) * 60 + minute) * 10000; }

// Two sets told apart by their sun power (10 x set number), the rest at defaults.
TLightState NumberedSets() {
  std::string text = "[MapLight]\r\n";
  // The first item is left empty to keep its default. The second is divided by ten, so 300 gives
  // set 3 a power of 30, and set 0 gets no power at all.
  for (int32_t i = 0; i < LIGHT_SET_COUNT; ++i)
    text += std::string(LightSetKeys[i]) + "=," + std::to_string(100 * i) + "\r\n";
  return LoadFromText(text);
}

}  // namespace

TEST(LightOptions, EmptyFileGivesTheDefaultSets) {
  TLightState light = LoadFromText("");
  EXPECT_EQ(light.DefBuildingScale, 0.0f);
  EXPECT_EQ(light.DefArmyScale, 0.0f);
  ASSERT_EQ(light.LightSets.size(), 19u);
  const TVec3 sun = Light_SunPosition(30, 45);
  for (const TLightSet& set : light.LightSets) {
    EXPECT_EQ(set.SunPower, 10.0f);
    EXPECT_EQ(set.SunPosition.x, sun.x);
    EXPECT_EQ(set.SunPosition.y, sun.y);
    EXPECT_EQ(set.FogStart, 100.0f);
    EXPECT_EQ(set.FogEnd, 200.0f);
    EXPECT_FLOAT_EQ(set.FogDensity, 0.4f);
    EXPECT_FLOAT_EQ(set.ShadowFilter, 0.02f);
    EXPECT_FLOAT_EQ(set.ShadingFactors[0], 1.0f);
    EXPECT_FLOAT_EQ(set.ShadingFactors[3], 0.5f);
    EXPECT_FLOAT_EQ(set.ArmyFactors[5], 1.0f);
  }
  // Elevation 30 degrees above the horizon, azimuth 45: between +x and -z.
  EXPECT_NEAR(sun.y / LIGHT_SUN_DISTANCE, 0.5, 1e-6);
  EXPECT_NEAR(sun.x, -sun.z, 1.0);
  EXPECT_GT(sun.x, 0.0f);
  EXPECT_NEAR(Vec3_Length(sun), LIGHT_SUN_DISTANCE, 1.0);

  // The constants are made from the current light, so a time has to be set first. All sets are
  // equal here, so any blend gives back the defaults.
  Light_SetTimeOfDay(light, Clock(10, 0));
  const auto constants = Light_SceneConstants(light, {});
  const TSceneConstant& fog = constants[7];
  EXPECT_STREQ(fog.Name, "k_FogInfo");
  EXPECT_EQ(fog.Register, 4);
  // The factor per unit of distance is chosen so that 1 percent is left at the fog end: multiplied
  // by itself 200 times it gives 0.01.
  EXPECT_FLOAT_EQ(fog.Value.x, static_cast<float>(std::pow(0.01, 1.0 / 200.0)));
  EXPECT_EQ(fog.Value.y, 100.0f);
  EXPECT_EQ(fog.Value.z, 200.0f);
  EXPECT_FLOAT_EQ(fog.Value.w, 0.4f);
  EXPECT_EQ(constants[4].Value.x, 10.0f);  // k_SunPower
}

TEST(LightOptions, MissingFileAppliesDefaultsAndCreatesNothing) {
  TTestFolder folder("LightOptions");
  TLightState light;
  Load_RavOzavOptions(light, folder.Path().string());
  EXPECT_EQ(light.LightSets.size(), 19u);
  EXPECT_EQ(light.DayPeriods.size(), 6u);
  EXPECT_EQ(light.DefTreeScale, 0.0f);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Options_RavOzav.ini"));
}

TEST(LightOptions, ReadsScalesAndItems) {
  TTestFolder folder("LightOptions");
  // Items count by position, so the empty ones must keep their commas. Power is given in tenths,
  // so 150 reads as 15, and strengths in percent, so 25 reads as 0.25.
  std::ofstream(folder.File("Options_RavOzav.ini"))
      << "[Option]\r\nDefBuildingScale=0.5\r\nDefArmyScale=3\r\n"
         "[MapLight]\r\nSunDD=255,150,90,90,,,,25,,,,,,,,,300\r\nMiniMap=,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"
         "7\r\n";
  TLightState light;
  Load_RavOzavOptions(light, folder.Path().string());
  EXPECT_EQ(light.DefBuildingScale, 0.5f);
  EXPECT_EQ(light.DefArmyScale, 3.0f);
  const TLightSet& day = light.LightSets[1];
  EXPECT_EQ(day.LightColor.x, 1.0f);  // low byte is red
  EXPECT_EQ(day.LightColor.z, 0.0f);
  EXPECT_EQ(day.SunPower, 15.0f);
  EXPECT_NEAR(day.SunPosition.y, LIGHT_SUN_DISTANCE, 1.0);  // straight up
  EXPECT_FLOAT_EQ(day.AllTintStrength, 0.25f);
  EXPECT_EQ(day.FogEnd, 300.0f);
  EXPECT_EQ(light.LightSets[18].FogStart, 7.0f);
  // A set the file doesn't name keeps its defaults.
  EXPECT_EQ(light.LightSets[0].SunPower, 10.0f);
}

TEST(LightTime, PeriodsBlendAndSwitchWithoutJumps) {
  struct Case {
    int64_t time;
    int32_t period, setA, setB;
    float t;
  };
  // The blend divides by the period's length less one minute. The first period runs from 7:00 to
  // 12:59, so 10:00 is 180 / 359 and the last minute is exactly 1. There the light is wholly the
  // second set, which is also where the next period starts at 0. The last period wraps round to
  // set 0.
  const Case cases[] = {
      {Clock(10, 0), 0, 0, 1, 180.0f / 359.0f},
      {Clock(12, 59), 0, 0, 1, 1.0f},
      {Clock(13, 0), 1, 1, 2, 0.0f},
      {Clock(21, 30), 3, 3, 4, 30.0f / 179.0f},
      {Clock(6, 0), 5, 5, 0, 0.0f},
      {Clock(23, 59) + 1440LL * 10000 * 3, 3, 3, 4, 1.0f},  // later days
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    // A new state for each case, so LightChanged can't be left over from the one before.
    TLightState light = NumberedSets();
    Light_SetTimeOfDay(light, c.time);
    EXPECT_EQ(light.CurrentDayPeriod, c.period);
    EXPECT_EQ(light.LightSetA, c.setA);
    EXPECT_EQ(light.LightSetB, c.setB);
    EXPECT_TRUE(light.LightChanged);
    const float expected = (1 - c.t) * 10.0f * c.setA + c.t * 10.0f * c.setB;
    EXPECT_FLOAT_EQ(light.CurrentLight.Set.SunPower, expected);
  }
}

// One state goes through all three calls: 8:00 and 11:00 share a period and keep their sets, while
// 14:00 moves both sets on at once.
TEST(LightTime, SetsStayWithinAPeriodAndSwitchTogether) {
  TLightState light = NumberedSets();
  Light_SetTimeOfDay(light, Clock(8, 0));
  Light_SetTimeOfDay(light, Clock(11, 0));
  EXPECT_EQ(light.CurrentDayPeriod, 0);
  EXPECT_EQ(light.LightSetA, 0);
  Light_SetTimeOfDay(light, Clock(14, 0));
  EXPECT_EQ(light.CurrentDayPeriod, 1);
  EXPECT_EQ(light.LightSetA, 1);
  EXPECT_EQ(light.LightSetB, 2);
}

// Time is rounded down, not towards zero. One unit before midnight is already minute 1439, and so
// is a full minute before, but 10001 units fall into minute 1438. Plain division would turn -1
// into minute 0.
TEST(LightTime, NegativeTimeWrapsIntoTheDay) {
  EXPECT_EQ(Light_MinuteOfDay(-1), 1439);
  EXPECT_EQ(Light_MinuteOfDay(-10000), 1439);
  EXPECT_EQ(Light_MinuteOfDay(-10001), 1438);
  EXPECT_EQ(Light_MinuteOfDay(Clock(-1, 0)), 23 * 60);
  TLightState light = NumberedSets();
  Light_SetTimeOfDay(light, -Clock(1, 0));  // 23:00 of the day before
  EXPECT_EQ(light.CurrentDayPeriod, 3);
}

TEST(LightTime, NothingHappensBeforeTheOptionsAreRead) {
  // A state that was never loaded has no sets to blend, so both calls must return without touching
  // it. Period -1 means none chosen yet.
  TLightState light;
  Light_SetTimeOfDay(light, Clock(10, 0));
  Light_Blend(light, 0, 1, false, false, 0.5f);
  EXPECT_FALSE(light.LightChanged);
  EXPECT_EQ(light.CurrentDayPeriod, -1);
}

TEST(LightBlend, MirroredSunsAndColours) {
  TLightState light = LoadFromText("[MapLight]\r\nSunEN=255,,10,270\r\nSunNN=16711680,,10,270\r\n");
  const TVec3 evening = light.LightSets[3].SunPosition;
  ASSERT_LT(evening.x, 0.0f);  // azimuth 270: towards -x
  // The two flags mirror the first and the second sun: x and z change sign, the height stays. At
  // factor 0 only the mirrored first sun counts.
  Light_Blend(light, 3, 4, true, false, 0.0f);
  EXPECT_NEAR(light.CurrentLight.LightPos.x, -evening.x, 1.0);
  EXPECT_NEAR(light.CurrentLight.LightPos.z, -evening.z, 1.0);
  EXPECT_EQ(light.CurrentLight.LightColor, 0x0000FFu);
  // At factor 1 only the second sun is left. It has the same angles but isn't mirrored, so it
  // stands where the evening sun was read.
  Light_Blend(light, 3, 4, true, false, 1.0f);
  EXPECT_NEAR(light.CurrentLight.LightPos.x, evening.x, 1.0);
  EXPECT_EQ(light.CurrentLight.LightColor, 0xFF0000u);
  Light_Blend(light, 3, 4, false, false, 0.5f);
  EXPECT_EQ(light.CurrentLight.LightColor, 0x800080u);  // 127.5 rounds to even
}

TEST(LightBlend, SkyColourPutsRedInTheHighByte) {
  // No tints, density 0: the sky is the fog colour, red moved to bits 16..23.
  TLightState light = LoadFromText("[MapLight]\r\nSunMD=,,,,,,,0,,,,,255,,0,0\r\n");
  // Blending a set with itself at factor 0 gives back that set, so just the sky calculation is
  // tested.
  Light_Blend(light, 0, 0, false, false, 0.0f);
  EXPECT_EQ(light.CurrentLight.SkyColor, 0xFF0000u);
  // Defaults: pale cyan fog (red B7), density 0.4 back towards the fog colour.
  TLightState defaults = LoadFromText("");
  Light_Blend(defaults, 0, 0, false, false, 0.0f);
  EXPECT_EQ(defaults.CurrentLight.SkyColor, 0xB7FFFFu);
}

TEST(LightBlend, BlackTintsNormaliseToWhite) {
  // Both tint colours are black at full strength. Dividing them by their largest part would be 0 /
  // 0, so white is used instead and the strength stays 1.
  TLightState light = LoadFromText("[MapLight]\r\nSunMD=,,,,,,0,100,,,,,,0,100\r\n");
  Light_Blend(light, 0, 0, false, false, 0.0f);
  const auto constants = Light_SceneConstants(light, {});
  const TVec4 all = constants[10].Value;
  EXPECT_STREQ(constants[10].Name, "clr_All_str");
  EXPECT_EQ(all.x, 1.0f);
  EXPECT_EQ(all.w, 1.0f);
  EXPECT_FALSE(std::isnan(constants[9].Value.x));
  // The sky colour must stay within its 24 bits.
  EXPECT_LT(light.CurrentLight.SkyColor, 0x1000000u);
}

TEST(LightConstants, TableOrderAndShadingSwap) {
  TLightState light = LoadFromText("[MapLight]\r\nSunMD=,,,,80,,,,,20,30,40\r\n");
  Light_Blend(light, 0, 0, false, false, 0.0f);
  TLightPipeInputs pipe;
  pipe.MapCameraDistance = 42;
  pipe.MapTimeValue = 3;
  const auto constants = Light_SceneConstants(light, pipe);
  EXPECT_STREQ(constants[0].Name, "_vView");
  EXPECT_EQ(constants[0].Value.y, 42.0f);
  EXPECT_EQ(constants[0].Value.w, 3.0f);
  EXPECT_STREQ(constants[11].Name, "ks_AGSO");
  EXPECT_EQ(constants[11].Shader, TShaderKind::Pixel);
  // The first two values come out swapped against the file: item 4 (80) goes to y and the later
  // item 9 (20) to x. Percents become fractions.
  EXPECT_FLOAT_EQ(constants[11].Value.x, 0.2f);
  EXPECT_FLOAT_EQ(constants[11].Value.y, 0.8f);
  EXPECT_FLOAT_EQ(constants[11].Value.z, 0.3f);
  EXPECT_FLOAT_EQ(constants[11].Value.w, 0.4f);
  // Six factors are spread over two vectors: the first four fill AGSO, the fifth and sixth start
  // NormalGloss, and its z is 0.
  const TMaterialConstants land = Light_MaterialConstants({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(land.AGSO.w, 4.0f);
  EXPECT_EQ(land.NormalGloss.y, 6.0f);
  EXPECT_EQ(land.NormalGloss.z, 0.0f);
}

// Reads the options file kept with the sources, so changing the scales or the noon power there
// means changing this test. The other light values are checked only against each other or a limit.
TEST(LightOptions, ProjectDataFile) {
  TLightState light;
  Load_RavOzavOptions(light, std::string(TV_SOURCE_DIR) + "/data");
  EXPECT_EQ(light.DefBuildingScale, 0.5f);
  EXPECT_EQ(light.DefObjectScale, 0.65f);
  EXPECT_EQ(light.DefTreeScale, 0.6f);
  EXPECT_EQ(light.DefArmyScale, 3.0f);
  // Noon is the brightest and highest sun, night the dimmest; the map image has no fog.
  EXPECT_EQ(light.LightSets[1].SunPower, 10.0f);
  EXPECT_LT(light.LightSets[4].SunPower, light.LightSets[0].SunPower);
  EXPECT_GT(light.LightSets[1].SunPosition.y, light.LightSets[2].SunPosition.y);
  EXPECT_GE(light.LightSets[LIGHT_SET_MINIMAP].FogStart, 5000.0f);
  EXPECT_EQ(light.LightSets[LIGHT_SET_MINIMAP].FogDensity, 0.0f);
  // Steps through each full hour on one state, so all six periods are passed.
  for (int64_t hour = 0; hour < 24; ++hour) {
    Light_SetTimeOfDay(light, hour * 600000);
    EXPECT_FALSE(std::isnan(light.CurrentLight.LightPos.x)) << hour;
    EXPECT_GT(light.CurrentLight.LightPos.y, 0.0f) << hour;  // never lit from below the ground
  }
}

// At night the light comes from the side opposite the sun that was set. At 20:59 it is the evening
// sun, and at 21:00 its mirror image: x and z change sign at once while the height stays. The
// reverse happens between 5:59 and 6:00 with the morning sun.
TEST(LightTime, NightBlendsFromAndToMirroredSuns) {
  TLightState light = LoadFromText("[MapLight]\r\nSunEN=,,10,270\r\nSunNN=,,80,0\r\nSunMN=,,10,90\r\n");
  const TVec3 evening = light.LightSets[3].SunPosition, morning = light.LightSets[5].SunPosition;
  struct Case {
    int64_t time;
    TVec3 sun;
  };
  // These are the last and first minutes of neighbouring periods, where the blend factor is
  // exactly 1 or 0, so one sun alone gives the expected position.
  const Case cases[] = {
      {Clock(20, 59), evening},
      {Clock(21, 0), {-evening.x, evening.y, -evening.z}},
      {Clock(5, 59), {-morning.x, morning.y, -morning.z}},
      {Clock(6, 0), morning},
  };
  for (const Case& c : cases) {
    Light_SetTimeOfDay(light, c.time);
    EXPECT_NEAR(light.CurrentLight.LightPos.x, c.sun.x, 2.0) << c.time;
    EXPECT_NEAR(light.CurrentLight.LightPos.y, c.sun.y, 2.0) << c.time;
    EXPECT_NEAR(light.CurrentLight.LightPos.z, c.sun.z, 2.0) << c.time;
  }
}

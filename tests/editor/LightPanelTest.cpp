// The light panel's values: a set read from and written to [MapLight], refused items, and what
// applying the panel does to the map's live light.
#include <gtest/gtest.h>

#include "editor/RavOzav/LightPanel.h"
#include "engine/Tv6_System/IniFile.h"
#include "landscape/Light.h"

namespace {

void Load(TIniFile& ini, const std::string& text) {
  ASSERT_TRUE(ini.LoadFromBuffer(text.data(), text.size()));
}

std::string SetLine(const TLightValues& v) {
  std::string line;
  for (int32_t x : v) line += (line.empty() ? "" : ",") + std::to_string(x);
  return line;
}

TEST(LightPanel, TheChosenEntryReadsItsKeyAndStoresBackOnlyThatKey) {
  TLightValues noon = LightValueDefaults;
  noon[2] = 60, noon[35] = 250;  // height, fog start (item 36)
  TIniFile ini;
  Load(ini, "[MapLight]\r\nMode=SunMD,SunDD\r\nSunMD=" + SetLine(LightValueDefaults) +
                "\r\nSunDD=" + SetLine(noon) + "\r\n");
  TLightValues v{};
  std::vector<std::string> errors;
  EXPECT_EQ(LoadLightSet(ini, 1, v, errors), "SunDD");
  EXPECT_EQ(v, noon);
  EXPECT_TRUE(errors.empty());

  v[0] = 0x102030, v[41] = -5;
  ASSERT_TRUE(StoreLightSet(ini, 1, v));
  EXPECT_EQ(ini.ReadString("SunDD"), SetLine(v));
  EXPECT_EQ(ini.ReadString("SunMD"), SetLine(LightValueDefaults));
  EXPECT_FALSE(StoreLightSet(ini, 5, v));  // no such entry in "Mode"

  TLightValues none{};
  EXPECT_EQ(LoadLightSet(ini, 7, none, errors), "");
  EXPECT_EQ(none, LightValueDefaults);
}

TEST(LightPanel, ItemsTheControlsCannotHoldAreNamedAndTakeTheirDefaults) {
  TIniFile ini;
  Load(ini,
       "[MapLight]\r\nMode=Odd\r\nOdd=16777215,40000,x,12,100,99999999,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,"
       "16,17,18,19,"
       "20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,-32769\r\n");
  TLightValues v{};
  std::vector<std::string> errors;
  LoadLightSet(ini, 0, v, errors);
  EXPECT_EQ(v[0], 16777215);  // colours are not position controls
  EXPECT_EQ(v[5], 99999999);
  EXPECT_EQ(v[1], LightValueDefaults[1]);
  EXPECT_EQ(v[2], LightValueDefaults[2]);
  EXPECT_EQ(v[3], 12);
  EXPECT_EQ(v[41], LightValueDefaults[41]);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "[MapLight] Odd item 2=40000");
  EXPECT_EQ(errors[2], "[MapLight] Odd item 42=-32769");
}

TEST(LightPanel, ApplySendsSunSceneAndTheGroupsFactors) {
  const TVec3 up = LightPanel_SunVector(90, 0);
  EXPECT_NEAR(up.y, LIGHT_SUN_DISTANCE, 1);
  const TVec3 east = LightPanel_SunVector(0, 90);
  EXPECT_NEAR(east.x, LIGHT_SUN_DISTANCE, 1);
  EXPECT_NEAR(LightPanel_SunVector(0, 0).z, -LIGHT_SUN_DISTANCE, 1);

  TLightValues v = LightValueDefaults;
  v[12] = 0x0000FF;  // fog colour: red
  v[17] = 150;       // relief ambient
  v[23] = 70;        // trees ambient
  TLightState light;
  EXPECT_FALSE(ApplyLight(v, LightRelief, light));
  EXPECT_TRUE(light.LandMeshDirty);
  EXPECT_FALSE(light.ForestMeshDirty);
  EXPECT_FLOAT_EQ(light.CurrentLight.Set.LandFactors[0], 1.5f);
  EXPECT_FLOAT_EQ(light.CurrentLight.Set.ForestFactors[0], 0.0f);  // another group: left alone
  // The fog colour clears "MAIN": red in bits 16..23 as the pass takes it.
  EXPECT_EQ(light.CurrentLight.SkyColor & 0xFFFFFF, 0xFF0000u);
  EXPECT_FLOAT_EQ(light.CurrentLight.Set.SunPower, 10.0f);
  EXPECT_FLOAT_EQ(light.CurrentLight.Set.FogStart, 100.0f);

  EXPECT_TRUE(ApplyLight(v, LightAll, light));
  EXPECT_TRUE(light.LightChanged);
  EXPECT_FLOAT_EQ(light.CurrentLight.Set.ForestFactors[0], 0.7f);
  EXPECT_NEAR(light.CurrentLight.LightPos.y, LightPanel_SunVector(30, 45).y, 1);
}

}  // namespace

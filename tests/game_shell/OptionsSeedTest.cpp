// The program folder's "Options_Game.ini", the seed of every new player's options: it holds every
// key the game, the options screen and the launcher read, each within the range its reader keeps.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/Tv6_System/IniFile.h"

namespace {

const char kSeedFile[] = TV_SOURCE_DIR "/data/Options_Game.ini";

enum class TKind { Switch, Integer, Text };

struct TSeedKey {
  const char* Key;
  TKind Kind;
  int32_t Min = 0, Max = 0;  // integers
};

// Section "Main": the options screen's keys in its order, then the start-up's, the launcher's and
// the loading screen's own.
const TSeedKey kMainKeys[] = {
    {"Game_HeroPath", TKind::Switch},
    {"Game_SecondClickToPath", TKind::Switch},
    {"Game_DifficultyLevel", TKind::Integer, 1, 4},
    {"Music_MusicVolume", TKind::Integer, 1, 1000},
    {"Music_VolumeEffects", TKind::Integer, 1, 1000},
    {"Music_MusicCache", TKind::Switch},
    {"Music_InterfaceSound", TKind::Switch},
    {"Music_EventsSound", TKind::Switch},
    {"Render_InterfaceAnimation", TKind::Switch},
    {"Render_VolumetricFog", TKind::Switch},
    {"Render_ReflectionsInWater", TKind::Switch},
    {"Render_MSAA", TKind::Switch},
    {"Render_ATOC", TKind::Switch},
    {"Render_AO", TKind::Switch},
    {"Render_ArmorReflections", TKind::Switch},
    {"Render_RSM", TKind::Switch},
    {"Render_HDRRendering", TKind::Switch},
    {"Render_ShadowsResolution", TKind::Integer, 1024, 4096},
    {"Render_TextureQuality", TKind::Integer, 1024, 4096},
    {"AutoSave", TKind::Switch},
    {"CascadeBattle", TKind::Switch},
    {"UseTutorial", TKind::Switch},
    {"IndividualSort", TKind::Switch},
    {"TimeLiturgia", TKind::Switch},
    {"BattleGrid", TKind::Switch},
    {"ActionNum", TKind::Switch},
    {"Global_Language", TKind::Text},
    {"Render_AntiAliasing", TKind::Switch},
    {"Render_SystemCursor", TKind::Switch},
    {"Render_Adapter", TKind::Integer, 0, 15},
    {"UsedVideo", TKind::Integer, 0, 15},
    {"ScreenResolution", TKind::Text},
    {"Windowed_Mode", TKind::Switch},
    {"Music_Enable", TKind::Switch},
    {"No3Dsound", TKind::Switch},
    {"AutoLoad", TKind::Switch},
    {"ModName", TKind::Text},
    {"GameStartDelay", TKind::Integer, 2000, 60000},
    {"Loading_ProgressBarSize", TKind::Integer, 1, 2000000000},
    {"TutorialCompleted", TKind::Switch},
};

// Section "Arenas": the arena scenes the battle loading screen names, each with the bytes its
// scene loads, the estimate its progress bar runs against.
const char* const kArenaKeys[] = {"Castle",    "Forest", "Lake",  "PineForest", "PlainTown", "PlainVillage",
                                  "PlainWild", "Plain",  "Ruins", "Swamp",      "Tower"};

bool IsWholeNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(uint8_t(c))) return false;
  return true;
}

class OptionsSeed : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ini_.Load(kSeedFile)); }
  TIniFile ini_;
};

TEST_F(OptionsSeed, MainHoldsEveryKeyWithinItsReadersRange) {
  ASSERT_TRUE(ini_.SelectSection("Main"));
  for (const TSeedKey& k : kMainKeys) {
    ASSERT_TRUE(ini_.KeyExists(k.Key)) << k.Key;
    const std::string value = ini_.ReadString(k.Key);
    switch (k.Kind) {
      case TKind::Switch:
        // Written as the game and the launcher write them; read by the first letter.
        EXPECT_TRUE(value == "Yes" || value == "No") << k.Key << "=" << value;
        break;
      case TKind::Integer:
        ASSERT_TRUE(IsWholeNumber(value)) << k.Key << "=" << value;
        EXPECT_GE(ini_.ReadInteger(k.Key, -1, -1), k.Min) << k.Key;
        EXPECT_LE(ini_.ReadInteger(k.Key, -1, -1), k.Max) << k.Key;
        break;
      case TKind::Text:
        break;
    }
  }
  // The options screen offers three sizes of each; anything else it would quietly replace.
  for (const char* key : {"Render_ShadowsResolution", "Render_TextureQuality"}) {
    const int32_t size = ini_.ReadInteger(key, -1, 0);
    EXPECT_TRUE(size == 1024 || size == 2048 || size == 4096) << key << "=" << size;
  }
  EXPECT_EQ(ini_.ReadString("Global_Language"), "eng");
  // Width and height; 0, 0 opens the game at the desktop's size.
  EXPECT_GE(ini_.ReadInteger("ScreenResolution", 1, -1), 0);
  EXPECT_GE(ini_.ReadInteger("ScreenResolution", 2, -1), 0);
}

TEST_F(OptionsSeed, ArenasHoldALoadEstimateForEverySceneTheBattleNames) {
  ASSERT_TRUE(ini_.SelectSection("Arenas"));
  EXPECT_EQ(ini_.KeyCount(), int32_t(std::size(kArenaKeys)));
  for (const char* key : kArenaKeys) {
    const std::string value = ini_.ReadString(key);
    ASSERT_TRUE(IsWholeNumber(value)) << key << "=" << value;
    EXPECT_GT(ini_.ReadInteger(key, -1, 0), 0) << key;
  }
}

}  // namespace

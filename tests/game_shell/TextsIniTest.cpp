// The interface texts of the shell's screens in "Texts.Ini": every key they look up is there in
// English and Russian, no text is in one language only, and the file reads as UTF-8.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/Tv6_System/IniFile.h"

namespace {

const char kTextsFile[] = TV_SOURCE_DIR "/data/Config/Texts.Ini";
const char* const kLanguages[] = {"_Eng", "_Rus"};

struct TSectionKeys {
  const char* Section;
  std::vector<std::string> Keys;
};

// The keys the start-up, loading, main menu, new-game, save/load, options, transfer, tutorials
// and notice screens read, by section.
const std::vector<TSectionKeys>& ShellKeys() {
  static const std::vector<TSectionKeys> keys = {
      {"Texts",
       {// loading, the saving sign, dates and times
        "Loading_Label", "Saving", "Months", "DayChar",
        // main menu and tutorial reminder
        "ButtonContinue", "ButtonNew", "ButtonLoad", "ButtonOptions", "ButtonCredits", "ButtonTutorials",
        "ButtonQuit", "TutorReminder_Title", "TutorReminder_Text", "EventYes", "EventNo",
        // scenario choice
        "TitleSelectScenario", "ScenarioMain", "ScenarioUsers", "shYes", "ScenarioCompanyFirst",
        "ScenarioOne", "UserScenarioCompanyFirst", "UserScenarioOne", "ScenarioNotReady",
        // hero and difficulty choice
        "TitleSelectHero", "HeroKnight", "HeroBaroness", "HeroMystic", "HeroName", "CoatName", "shNo",
        "HeroNameKnight", "HeroNameBaroness", "HeroNameMystic", "Hero1", "Hero6", "Hero2", "DifficultyLevel",
        "Level1s", "Level2s", "Level3s", "Level4s", "Level1", "Level2", "Level3", "Level4",
        "SelectPersonalization",
        // save and load
        "TitleLoad", "TitleSave", "ButtonSave", "FileCorrupt",
        // options: pages, headings, one label per option, the level and size buttons
        "OptionsPage1", "OptionsPage2", "OptionsPage3", "GameControl", "MusicControl", "GraphicsControl",
        "HeroPath", "SecondClickToPath", "MusicVolume", "VolumeEffects", "MusicCache", "InterfaceSound",
        "EventsSound", "InterfaceAnimation", "VolumetricFog", "ReflectionsInWater", "MSAA", "ATOC", "AO",
        "ArmorReflections", "RSM", "HDRRendering", "ShadowsResolution", "TextureQuality", "InterfaceSize",
        "AutoSave", "CascadeBattle", "UseTutorial", "IndividualSort", "TimeLiturgia", "BattleGrid",
        "ActionNum", "ShadowsResolution1", "ShadowsResolution2", "ShadowsResolution3", "InterfaceSize1",
        "InterfaceSize2", "InterfaceSize3", "shApply", "NeedRestart",
        // campaign transfer, tutorials window, building notices
        "Transfer", "ButtonClose", "Tutorial_Section", "BuildingCaptured", "BuildingDefended"}},
      {"Hints", {"NotActiveGame", "Personalization", "SaveLoad_Delete_CurrentSave"}},
  };
  return keys;
}

class TextsIni : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ini_.Load(kTextsFile)); }

  // Key names of a section, in file order, read from a fresh copy so no line is parsed yet.
  static std::vector<std::string> KeyNames(const char* section) {
    TIniFile ini;
    EXPECT_TRUE(ini.Load(kTextsFile));
    std::vector<std::string> names;
    if (!ini.SelectSection(section)) return names;
    for (int32_t i = ini.KeyCount(); i > 0; --i) {
      const std::string line = ini.NextLine();
      const size_t separator = line.find('=');
      if (separator != std::string::npos) names.push_back(line.substr(0, separator));
    }
    return names;
  }

  TIniFile ini_;
};

TEST_F(TextsIni, EveryKeyOfTheShellScreensHasATextInBothLanguages) {
  for (const TSectionKeys& s : ShellKeys()) {
    ASSERT_TRUE(ini_.SelectSection(s.Section)) << s.Section;
    for (const std::string& key : s.Keys)
      for (const char* language : kLanguages)
        EXPECT_FALSE(ini_.ReadWideString(key + language).empty()) << s.Section << ": " << key << language;
  }
}

TEST_F(TextsIni, NoTextIsInOneLanguageOnlyAndNoneCarriesMarkup) {
  for (const char* section : {"Texts", "Hints", "Tips"}) {
    const std::vector<std::string> names = KeyNames(section);
    ASSERT_FALSE(names.empty()) << section;
    const std::set<std::string> present(names.begin(), names.end());
    EXPECT_EQ(present.size(), names.size()) << section << " holds a key twice";
    ASSERT_TRUE(ini_.SelectSection(section));
    for (const std::string& name : names) {
      if (name == "TipsCount") continue;
      const size_t suffix = name.size() >= 4 ? name.size() - 4 : 0;
      const std::string base = name.substr(0, suffix), language = name.substr(suffix);
      ASSERT_TRUE(language == "_Eng" || language == "_Rus") << section << ": " << name;
      EXPECT_TRUE(present.count(base + (language == "_Eng" ? "_Rus" : "_Eng"))) << section << ": " << name;
      // "#" cuts names and breaks hint paragraphs: only the notices' "##" placeholder may hold one.
      std::string text = ini_.ReadString(name);
      for (size_t at; (at = text.find("##")) != std::string::npos;) text.erase(at, 2);
      EXPECT_EQ(text.find('#'), std::string::npos) << section << ": " << name;
    }
  }
}

TEST_F(TextsIni, MonthsAreTwelveNamesInEachLanguage) {
  ASSERT_TRUE(ini_.SelectSection("Texts"));
  for (const char* language : kLanguages) {
    const std::string key = std::string("Months") + language;
    ASSERT_EQ(ini_.ValueCount(key), 12) << key;
    for (int32_t month = 1; month <= 12; ++month)
      EXPECT_FALSE(ini_.ReadWideString(key, month).empty()) << key << " item " << month;
  }
}

TEST_F(TextsIni, TipsCountNamesEveryTipAndNoMore) {
  ASSERT_TRUE(ini_.SelectSection("Tips"));
  const int32_t count = ini_.ReadInteger("TipsCount", -1, 0);
  EXPECT_GE(count, 20);
  EXPECT_LE(count, 30);
  // The loading screen reads "Tips" + number + suffix exactly, with no fallback.
  for (const char* language : kLanguages) {
    for (int32_t n = 1; n <= count; ++n) {
      const std::string key = "Tips" + std::to_string(n) + language;
      EXPECT_FALSE(ini_.ReadWideString(key).empty()) << key;
    }
    EXPECT_FALSE(ini_.KeyExists("Tips" + std::to_string(count + 1) + language));
  }
}

TEST_F(TextsIni, BuildingNoticesNameTheBuildingAndTheOtherSide) {
  ASSERT_TRUE(ini_.SelectSection("Texts"));
  for (const char* key : {"BuildingCaptured", "BuildingDefended"})
    for (const char* language : kLanguages) {
      const std::string text = ini_.ReadString(std::string(key) + language);
      EXPECT_NE(text.find("%%"), std::string::npos) << key << language;
      EXPECT_NE(text.find("##"), std::string::npos) << key << language;
    }
}

TEST(TextsIniFile, IsWholeUtf8AndKeepsTheLauncherSection) {
  std::ifstream in(kTextsFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  for (size_t i = 0; i < bytes.size();) {
    const auto c = uint8_t(bytes[i]);
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    ASSERT_NE(length, 0u) << "bad lead byte at " << i;
    ASSERT_LE(i + length, bytes.size()) << "cut sequence at " << i;
    for (size_t k = 1; k < length; ++k) ASSERT_EQ(uint8_t(bytes[i + k]) >> 6, 2) << "bad sequence at " << i;
    i += length;
  }
  TIniFile ini;
  ASSERT_TRUE(ini.Load(kTextsFile));
  ASSERT_TRUE(ini.SelectSection("Launcher"));
  EXPECT_EQ(ini.ReadString("bbRun_Eng"), "Game start");
}

}  // namespace

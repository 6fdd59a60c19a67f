#pragma once
// The editor's dialogs on Qt's offscreen platform: the application, the sample read as the editor
// reads it, the English texts and the dialog's picture for the frames folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Language.h"
#include "gamedata/Global/Units.h"
#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/ScenarioReader.h"
#include "platform/System/CodePage.h"

namespace form_test {

inline void StartOffscreenApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "editor_form_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

// The sample's narrow names are in its Russian code page.
inline void EnsureApplication() {
  Platform_SetCodePage(CODEPAGE_CYRILLIC);
  StartOffscreenApplication();
}

// Rules as wide as the scenario reader checks against: every unit type and item exists.
inline TRulesTables& Rules() {
  static TRulesTables* rules = [] {
    auto* tables = new TRulesTables();
    tables->ItemCount = MaxItems;
    tables->UnitCount = MaxUnitTypes;
    return tables;
  }();
  return *rules;
}

// The project's own rules, read from data/Config in English as the editor reads them, for the
// forms that show unit and item names. Scenarios are still read against Rules(), which accepts
// every number.
inline const TRulesTables& ProjectRules() {
  static const TRulesTables* rules = [] {
    auto* tables = new TRulesTables();
    auto data = std::make_unique<TGameData>();
    GameData_Init(*data, NativeToEnginePath(TV_SOURCE_DIR "/data") + "\\");
    // The language switch sets the narrow code page; the sample's names need the one in use.
    const int codePage = Platform_CodePage();
    EXPECT_TRUE(Language_Switch(*data, langEng));
    Load_Bonuses(*tables, *data, false);
    Load_Spells(*tables, *data, false);
    Load_Items(*tables, *data, false);
    Load_Units(*tables, *data, false, false);
    Load_Units(*tables, *data, false, true);
    Platform_SetCodePage(codePage);
    EXPECT_GT(tables->UnitCount, 0);
    EXPECT_GT(tables->ItemCount, 0);
    return tables;
  }();
  return *rules;
}

inline std::unique_ptr<TMapState> Read(const std::string& path) {
  auto map = std::make_unique<TMapState>();
  TScenarioReadContext context;
  context.Rules = &Rules();
  context.Editor = true;
  EXPECT_TRUE(Map_ReadScenario(*map, path, context)) << Engine_ErrorText();
  return map;
}

#ifdef TV_PROGRAM_DIR
inline std::unique_ptr<TMapState> ReadSample() { return Read(TV_PROGRAM_DIR "/Scenarios/Sample.Zvl"); }
#endif

inline TIniFile& Texts() {
  static TIniFile texts;
  static const bool loaded = texts.Load(TV_SOURCE_DIR "/data/Config/Eng/RavOzavText.Eng");
  EXPECT_TRUE(loaded);
  return texts;
}

// The dialog as it draws now, written to the frames folder as name.
inline void SaveFrame(QWidget& form, const char* name) {
  std::filesystem::create_directories(TV_FRAMES_DIR);
  ASSERT_TRUE(form.grab().save(QString::fromStdString(std::string(TV_FRAMES_DIR) + "/" + name)));
}

}  // namespace form_test

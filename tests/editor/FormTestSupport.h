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

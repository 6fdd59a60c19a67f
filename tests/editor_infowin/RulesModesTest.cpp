// The main window opens the item window from its "Items" start mode and from the scenario menu,
// the spell and bonus windows from their start modes, the battle test from the "Battle" mode,
// on the build's program folder, on Qt's offscreen platform (no view is drawn).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>

#include "editor/AIBattle_Test/BattleTestWindow.h"
#include "editor/Info_Bonus/InfoBonusWindow.h"
#include "editor/Info_Items/InfoItemsWindow.h"
#include "editor/Info_Spell/InfoSpellWindow.h"
#include "editor/Info_Unit/InfoUnitWindow.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_System/Engine.h"
#include "tests/editor/EditorWindowHelpers.h"
#include "tests/editor/FormTestSupport.h"

namespace fs = std::filesystem;

namespace {

void EnsureApplication() {
  form_test::StartOffscreenApplication();
  static const bool started = (Engine_Startup(), true);
  (void)started;
}

TEditorEnvironment Environment(const fs::path& folder, const std::string& argument) {
  window_test::ScratchProgramFolder(folder);
  TEditorEnvironment e;
  e.ProgramFolder = folder.string() + "/";
  e.UserFolder = e.ProgramFolder + "user/";
  e.Arguments.push_back(argument);
  e.UserName = "tester";
  return e;
}

// What the rules window of type T showed when it opened; closes it.
struct TSeen {
  bool Opened = false;
  int32_t Lines = 0;
  bool CanSave = true;
  bool Pictured = false;  // the shown entry's portrait or icon came from the program's pictures
};
template <class T>
void CloseWindowWhenOpen(TSeen& seen) {
  QTimer::singleShot(50, [&seen] {
    auto* form = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (!form) return CloseWindowWhenOpen<T>(seen);
    if constexpr (requires { form->ListBoxItems; })
      seen.Lines = form->ListBoxItems->count();
    else if constexpr (requires { form->ListBoxUnit; })
      seen.Lines = form->ListBoxUnit->count();
    else if constexpr (requires { form->ListBoxSpell; })
      seen.Lines = form->ListBoxSpell->count();
    else
      seen.Lines = form->ListBoxBonus->count();
    if constexpr (requires { form->ImageSpell; })
      seen.Pictured = !form->ImageSpell->pixmap().isNull();
    else if constexpr (requires { form->ImageBonus; })
      seen.Pictured = !form->ImageBonus->pixmap().isNull();
    else
      seen.Pictured = !form->ImageUnit->icon().isNull();
    seen.Opened = true;
    seen.CanSave = form->bbSave->isEnabled();
    form_test::SaveFrame(*form, ("editor_mode_" + form->objectName().toStdString() + ".png").c_str());
    form->reject();
  });
}

TEST(EditorRulesModes, TheItemsModeOpensTheItemWindowAndEnds) {
  EnsureApplication();
  TGameEdit form(Environment(fs::current_path() / "items_mode", "Items"));
  TSeen seen;
  CloseWindowWhenOpen<TInfoItems>(seen);
  EXPECT_FALSE(form.FormCreate());
  EXPECT_EQ(form.ExitCode, 0);
  EXPECT_TRUE(seen.Opened);
  EXPECT_GT(seen.Lines, 0);    // the program's swords
  EXPECT_FALSE(seen.CanSave);  // no mod is current
  EXPECT_TRUE(seen.Pictured);  // a cell of the program's icon sheet
  EXPECT_GT(GameRules().ItemCount, 0);
}

TEST(EditorRulesModes, TheScenarioMenuOpensTheItemWindow) {
  EnsureApplication();
  TGameEdit form(Environment(fs::current_path() / "items_menu", "Items"));
  ASSERT_TRUE(form.MiItems->isEnabled());
  TSeen seen;
  CloseWindowWhenOpen<TInfoItems>(seen);
  form.MiItems->trigger();
  EXPECT_TRUE(seen.Opened);
}

template <class T>
void ExpectModeOpens(const char* mode, bool pictured) {
  EnsureApplication();
  TGameEdit form(Environment(fs::current_path() / (std::string(mode) + "_mode"), mode));
  TSeen seen;
  CloseWindowWhenOpen<T>(seen);
  EXPECT_FALSE(form.FormCreate());
  EXPECT_EQ(form.ExitCode, 0);
  EXPECT_TRUE(seen.Opened);
  EXPECT_GT(seen.Lines, 0);  // the program's first school or group
  EXPECT_FALSE(seen.CanSave);
  EXPECT_EQ(seen.Pictured, pictured) << mode;
}

TEST(EditorRulesModes, TheSpellBonusAndUnitsModesOpenTheirWindowsAndEnd) {
  // The program's spell icons and portraits are DDS pictures, its bonus icons the game's TGA ones.
  ExpectModeOpens<TInfoSpell>("Spell", true);
  ExpectModeOpens<TInfoBonus>("Bonus", true);
  ExpectModeOpens<TInfoUnit>("Units", true);
}

// The battle test's own texts (title, results, action list) and its captions from the texts file
// speak one language, also where the editor's language has no texts file of its own.
TEST(EditorRulesModes, TheBattleModeOpensTheBattleTestInTheLanguageOfItsTexts) {
  EnsureApplication();
  const struct {
    int32_t SystemLanguage;  // 0 Russian, 1 English, 2 German, 4 Belarusian
    const char *Title, *NewCaption;
  } cases[] = {{0, "Торнвейл: Тест битв - Режим расставновки", "Новое"},
               {1, "Thornvale: battle test - Placement mode", "New"},
               {2, "Thornvale: battle test - Placement mode", "New"},
               {4, "Торнвейл: Тест битв - Режим расставновки", "Новое"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.SystemLanguage);
    TEditorEnvironment e = Environment(fs::current_path() / "battle_mode", "Battle");
    e.SystemLanguage = c.SystemLanguage;
    TGameEdit form(e);
    std::string title, caption;
    QTimer::singleShot(50, [&] {
      auto* battle = dynamic_cast<battle_test::TBattle*>(QApplication::activeModalWidget());
      ASSERT_NE(battle, nullptr);
      title = battle->windowTitle().toStdString();
      caption = battle->sbNew->text().toStdString();
      battle->reject();
    });
    EXPECT_FALSE(form.FormCreate());
    EXPECT_EQ(title, c.Title);
    EXPECT_EQ(caption, c.NewCaption);
  }
}

}  // namespace

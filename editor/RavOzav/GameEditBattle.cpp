// The battle test from the main window: the scenario menu's entry, its tool button and the
// "Battle" start mode. The battle test reads the editor's rules tables with the strategic rules
// file and the battle rule constants of the current mod.
#include <memory>

#include "battle/BattleRules.h"
#include "campaign/MainAIOptions.h"
#include "campaign/Prices.h"
#include "editor/AIBattle_Test/BattleTestWindow.h"
#include "editor/About/KeyedPictures.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_System/DebugLog.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Language.h"

// The strategic rules file, read once next to the rules tables (the units' recomputation needs it).
const TUnitRules& Editor_UnitRules() {
  static std::unique_ptr<TMainAIOptions> options;
  static std::unique_ptr<TUnitRules> rules;
  if (!rules) {
    TRulesTables& tables = Editor_LoadedRules();
    options = std::make_unique<TMainAIOptions>();
    Load_MainAIOptions(*options, GameData(), tables, {});
    rules = std::make_unique<TUnitRules>(TUnitRules{tables, *options});
  }
  return *rules;
}

int32_t Editor_PocketMoney(int32_t unitType) {
  const TUnitRules& rules = Editor_UnitRules();
  return rules.Rules.UnitTypeTable.InRange(unitType)
             ? Unit_CalkPocketMoney(rules.AI, rules.Rules.UnitTypeTable[unitType])
             : 0;
}

void TGameEdit::CreateBattleTestMenus() {
  MiBattle->setEnabled(true);
  connect(MiBattle, &QAction::triggered, this, [this] { MiBattleClick(); });
  connect(sbBattleAItest, &QToolButton::clicked, this, [this] { MiBattleClick(); });
}

void TGameEdit::MiBattleClick() { ShowBattleTestWindow(false); }

void TGameEdit::ShowBattleTestWindow(bool fromArmies) {
  static TParallelizer workers;
  battle_test::TBattleWindowContext context;
  context.Test.UnitRules = &Editor_UnitRules();
  context.Test.LoadRules = [](TBattleRules& rules) { Load_BattleAIOptions(rules, GameData()); };
  context.ProgramFolder = Environment.ProgramFolder;
  context.ShowUnits = [this] { MiPeopleClick(); };
  context.ShowItems = [this] { MiItemsClick(); };
  context.ShowSpells = [this] { MiSpellClick(); };
  context.ShowBonuses = [this] { MiBonusClick(); };
  // The editor's own cursor pictures (the shapes of Qt where one is missing).
  context.Cursor = [folder = Environment.ProgramFolder + "Editor/"](int32_t number) {
    return Editor_Cursor(folder, number);
  };
  context.Log = [](const std::string& line, int32_t kind) { Log_App(line, uint8_t(kind)); };
  if (workers.WorkerCount() == 0) workers.Init(-1);
  context.Workers = &workers;
  context.MainWindowVisible = isVisible();
  // The window's own texts in the language of the editor's texts file: Russian where that file is
  // the Russian one (Russian, and Belarusian and Ukrainian, which fall back to it), else English.
  context.English = Language_TextFallback(GameData().TextLanguage) != langRus;
  battle_test::Show_BattleTest(this, fromArmies, TextsIni, std::move(context));
}

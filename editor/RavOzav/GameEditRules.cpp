// The rules-data windows from the main window: the scenario menu's item entry and the "Items",
// "Spell", "Bonus" and "Units" start modes, and the people entry. The rules tables and their texts in every
// editor language are loaded when the first of them opens and stay until the program ends.
#include <QToolButton>
#include <memory>

#include "editor/Info_Bonus/InfoBonusWindow.h"
#include "editor/Info_Items/InfoItemsWindow.h"
#include "editor/Info_Spell/InfoSpellWindow.h"
#include "editor/Info_Unit/InfoUnitWindow.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/SelectList/SelectList.h"
#include "editor/RavOzav/GameEdit.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"

namespace {

struct TEditorRulesTexts {
  std::unique_ptr<TItemNamesByLanguage> Items;
  std::unique_ptr<TSpellNamesByLanguage> Spells;
  std::unique_ptr<TBonusNamesByLanguage> Bonuses;
  std::unique_ptr<TUnitNamesByLanguage> Units;
  int32_t NamedCount = 0;
};

TEditorRulesTexts& LoadedRules(TGameData& data) {
  static TEditorRulesTexts texts;
  if (!texts.Items) {
    TRulesTables& rules = GameRules();
    Load_Bonuses(rules, data, false);
    Load_Spells(rules, data, false);
    Load_Items(rules, data, false);
    // The cards' icon sheets are cut by the game's icon numbers, which need the icon list only.
    Items_ListIcons(rules, data);
    Items_MatchIcons(rules);
    Load_Units(rules, data, false, false);
    Load_Units(rules, data, false, true);
    texts.Items = std::make_unique<TItemNamesByLanguage>();
    ItemNamesByLanguage_Load(*texts.Items, data);
    texts.Spells = std::make_unique<TSpellNamesByLanguage>();
    SpellNamesByLanguage_Load(*texts.Spells, data);
    texts.Bonuses = std::make_unique<TBonusNamesByLanguage>();
    BonusNamesByLanguage_Load(*texts.Bonuses, data);
    texts.Units = std::make_unique<TUnitNamesByLanguage>();
    UnitNamesByLanguage_Load(*texts.Units, data, false);
    UnitNamesByLanguage_Load(*texts.Units, data, true);
    TIniFile npc;
    texts.NamedCount = Config_LoadIni(data, npc, "NPC_Units.Ini") ? npc.SectionCount() : 0;
    Config_FreeIni(data, npc);
  }
  return texts;
}

// The editor language of the game's text language (English when it has none).
int32_t EditorLanguageOf(int32_t gameLanguage) {
  for (int32_t k = 0; k < EditorLanguageCount; ++k)
    if (EditorLanguage_GameIndex(k) == gameLanguage) return k;
  return 1;
}

// A rules window's context: the editor's folders, its names of every language, its text language
// and its message box.
template <class TContext, class TNames>
TContext RulesContext(TGameData& data, std::unique_ptr<TNames> TEditorRulesTexts::*names,
                      const std::function<void(const QString&)>& showError) {
  TContext context;
  context.Data = &data;
  context.Names = (LoadedRules(data).*names).get();
  context.TextLanguage = EditorLanguageOf(data.TextLanguage);
  context.ShowError = showError;
  return context;
}

}  // namespace

TRulesTables& Editor_LoadedRules() {
  LoadedRules(GameData());
  return GameRules();
}

void TGameEdit::CreateRulesMenus() {
  connect(MiItems, &QAction::triggered, this, [this] { MiItemsClick(); });
  connect(sbItems, &QToolButton::clicked, this, [this] { MiItemsClick(); });
  connect(MiPeople, &QAction::triggered, this, [this] { MiPeopleClick(); });
  connect(sbPeople, &QToolButton::clicked, this, [this] { MiPeopleClick(); });
  connect(MiArtefact, &QAction::triggered, this, [this] { MiArtefactClick(); });
  connect(MiUnit, &QAction::triggered, this, [this] { MiUnitClick(); });
  connect(MiBonus, &QAction::triggered, this, [this] { MiBonusClick(); });
  connect(MiSpells, &QAction::triggered, this, [this] { MiSpellsClick(); });
  connect(MiAImap, &QAction::triggered, this, [this] { MiAImapClick(); });
  connect(sbMainAItest, &QToolButton::clicked, this, [this] { MiAImapClick(); });
}

void TGameEdit::MiItemsClick() {
  TInfoItemsContext context = RulesContext<TInfoItemsContext>(GameData(), &TEditorRulesTexts::Items, ShowError);
  context.IconSheet = QImage(QString::fromStdString(Environment.ProgramFolder + "Editor/IconItemsLarge.Png"));
  Show_InfoItems(this, GameRules(), TextsIni, context);
  Editor_RulesChanged();
}

void TGameEdit::MiSpellClick() {
  Show_InfoSpell(this, GameRules(), TextsIni,
                 RulesContext<TInfoSpellContext>(GameData(), &TEditorRulesTexts::Spells, ShowError));
  Editor_RulesChanged();
}

void TGameEdit::MiBonusClick() {
  Show_InfoBonus(this, GameRules(), TextsIni,
                 RulesContext<TInfoBonusContext>(GameData(), &TEditorRulesTexts::Bonuses, ShowError));
  Editor_RulesChanged();
}

void TGameEdit::MiPeopleClick() {
  TInfoUnitContext context = RulesContext<TInfoUnitContext>(GameData(), &TEditorRulesTexts::Units, ShowError);
  int32_t& named = LoadedRules(GameData()).NamedCount;
  const int32_t before = named;
  context.NamedCount = &named;
  context.Map = Scene && Scene->HasMap() ? &Scene->Map() : nullptr;
  context.PickValue = [this, map = context.Map](int32_t kind, int32_t current, QWidget* under) {
    TSelectValContext select;
    select.Source = {map, &GameRules(), Settings.NstUnitSort};
    select.Texts = &TextsIni;
    return Show_SelectValUnder(this, under, kind, current, select);
  };
  Show_InfoUnit(this, GameRules(), TextsIni, context);
  Editor_RulesChanged();
  if (named != before && context.Map) SetModified();
}

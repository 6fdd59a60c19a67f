// The item, spell, bonus and unit windows on the project's rules as a scratch mod, on Qt's offscreen
// platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <filesystem>

#include "editor/Info_Bonus/InfoBonusWindow.h"
#include "editor/Info_Items/InfoItemsWindow.h"
#include "editor/Info_Spell/InfoSpellWindow.h"
#include "editor/Info_Unit/InfoUnitWindow.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/Units.h"
#include "tests/editor/FormTestSupport.h"
#include "tests/editor_rules/EditorRulesTestSupport.h"

using namespace form_test;

namespace {

// Each save test edits records through the real widgets, presses the save button, then loads the
// scratch mod into fresh tables and compares them with a copy made before the edit that got the
// same change by hand. The forms work directly on the fixture's rules tables, so that copy has to
// be taken before the first edit. Further tests read those live tables to see when a screen edit
// is stored, what a refused choice leaves behind and which pictures, texts and estimates appear.
// Handlers are often called right after a control is set from code, because Qt does not report
// such a change as a user's action.
constexpr int32_t kEng = 1;

// Owns everything the forms point into: the mod folder, the loaded rules with their name lists,
// and the collected messages. Contexts hold raw pointers and a lambda on this object, so it is
// declared first in each test, outlives the form and must not be copied or moved while a context
// is in use.
struct TRulesWindowFixture {
  TModFolder Mod{"rules_window"};
  TEditorRulesSet Set;
  std::vector<QString> Errors;

  TRulesWindowFixture() {
    // Qt needs an application object before any widget is built, so this comes ahead of everything
    // a form depends on.
    form_test::StartOffscreenApplication();
    // Saving rewrites configuration files, so the tests work on a copy and the source tree keeps
    // its own. With overwrite_existing the copy also succeeds when files of the same names are
    // already there.
    std::filesystem::copy(
        std::string(TV_SOURCE_DIR) + "/data/Config", Mod.Native("Mods\\T\\Config"),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Has to follow the copy, since it reads from the mod's data. EXPECT is used because gtest's
    // ASSERT macros return from the function, which a constructor does not allow.
    EXPECT_TRUE(Set.Load(Mod.Data, kEng));
  }
  // The window's context on the scratch mod; its errors are kept in Errors.
  template <class TContext, class TNames>
  TContext ContextFor(TNames* names) {
    // The context type must be named at the call, while the names type is deduced from the
    // pointer. Any context with these four fields fits; the unit tests add NamedCount, and one of
    // them PickValue, on top.
    TContext context;
    context.Data = &Mod.Data;
    context.Names = names;
    context.TextLanguage = kEng;
    // Collecting the text replaces a message box, which would wait for a user, and lets a test
    // check both the number of messages and their wording.
    context.ShowError = [this](const QString& text) { Errors.push_back(text); };
    return context;
  }
  // Passing false clears the current mod path in the shared Mod.Data, not in a copy, so it stays
  // cleared for the rest of the test and for every context that points to the same data.
  TInfoItemsContext Context(bool mod = true) {
    if (!mod) Mod.Data.CurrentModPath.clear();
    return ContextFor<TInfoItemsContext>(Set.Items.get());
  }
  TInfoBonusContext BonusContext() { return ContextFor<TInfoBonusContext>(Set.Bonuses.get()); }
  TInfoSpellContext SpellContext() { return ContextFor<TInfoSpellContext>(Set.Spells.get()); }
};

TEST(InfoItemsWindow, EditsOnePriceSavesAndTheGameReadsOnlyThatBack) {
  TRulesWindowFixture f;
  // A deep copy taken before the form exists. Comparing with the live tables instead would prove
  // nothing, as the form edits those.
  std::unique_ptr<TRulesTables> expected = std::make_unique<TRulesTables>(*f.Set.Rules);
  TInfoItems form(nullptr, *f.Set.Rules, Texts(), f.Context());
  EXPECT_EQ(form.windowTitle(), "Items");
  EXPECT_EQ(form.ComboBoxItemsType->itemText(0), "Sword");
  ASSERT_GT(form.ListBoxItems->count(), 1);
  EXPECT_TRUE(form.bbSave->isEnabled());
  EXPECT_TRUE(form.sbAdd->isEnabled());
  EXPECT_FALSE(form.sbDel->isEnabled());  // a loaded item

  // The second sword's price.
  QTest::mouseClick(form.ListBoxItems->viewport(), Qt::LeftButton, {},
                    form.ListBoxItems->visualItemRect(form.ListBoxItems->item(1)).center());
  const int32_t item = form.Editor.CurrentItem;
  // ListItems maps a 0-based list line to an item number, so the second line has to give entry 1.
  // This proves that the mouse click really changed the selection before the price is edited.
  ASSERT_EQ(item, form.Editor.ListItems[1]);
  form.RxSpinEditCostGold->setValue(1234);
  SaveFrame(form, "editor_items.png");
  QTest::mouseClick(form.bbSave, Qt::LeftButton);
  EXPECT_TRUE(f.Errors.empty());

  expected->ItemTable[item].Cost = 1234;
  std::unique_ptr<TRulesTables> back = std::make_unique<TRulesTables>();
  // Loading into newly made tables means the values can only come from the files, not from what
  // the form left in memory.
  ASSERT_TRUE(LoadGameRules(*back, f.Mod.Data, kEng));
  // Whole tables are compared, so a save that disturbs any other item, name or icon file fails
  // here as well.
  EXPECT_TRUE(back->ItemTable == expected->ItemTable);
  EXPECT_TRUE(back->ItemNames == expected->ItemNames);
  EXPECT_TRUE(back->ItemFiles == expected->ItemFiles);
  EXPECT_EQ(back->ItemCount, expected->ItemCount);
}

TEST(InfoItemsWindow, AFileThatCannotBeWrittenIsNamedInAMessage) {
  TRulesWindowFixture f;
  // A folder where the names file of English goes.
  std::filesystem::remove(f.Mod.Native("Mods\\T\\Config\\Eng\\Items.Eng"));
  // A folder of the same name makes opening the file for writing fail without relying on access
  // rights, which a privileged user could bypass.
  std::filesystem::create_directories(f.Mod.Native("Mods\\T\\Config\\Eng\\Items.Eng"));
  TInfoItems form(nullptr, *f.Set.Rules, Texts(), f.Context());
  form.RxSpinEditCostGold->setValue(form.RxSpinEditCostGold->value() + 1);
  QTest::mouseClick(form.bbSave, Qt::LeftButton);
  // ASSERT, because the next line indexes the list. Exactly one message is expected, so a failed
  // save must neither stay silent nor repeat itself.
  ASSERT_EQ(f.Errors.size(), 1u);
  EXPECT_TRUE(f.Errors[0].contains("Items.Eng")) << f.Errors[0].toStdString();
  // The obstacle is still a folder, so the failed save did not remove it to make room for the
  // file.
  EXPECT_TRUE(std::filesystem::is_directory(f.Mod.Native("Mods\\T\\Config\\Eng\\Items.Eng")));
}

TEST(InfoItemsWindow, RefusedFiltersRarityAndWithoutAMod) {
  TRulesWindowFixture f;
  TInfoItems form(nullptr, *f.Set.Rules, Texts(), f.Context(false));
  EXPECT_FALSE(form.bbSave->isEnabled());
  EXPECT_FALSE(form.sbAdd->isEnabled());
  EXPECT_FALSE(form.sbDel->isEnabled());
  const int32_t lines = form.ListBoxItems->count();
  const int32_t count = f.Set.Rules->ItemCount;

  form.ComboBoxItemsType->setCurrentIndex(17);  // Gun
  // setCurrentIndex does not emit activated, the signal Qt keeps for a user's choice, so the
  // handler is called by hand. On a refusal it has to put the old index back and leave the list
  // and the item count alone.
  form.ComboBoxItemsTypeChange();
  EXPECT_EQ(form.ComboBoxItemsType->currentIndex(), 0);
  EXPECT_EQ(form.ListBoxItems->count(), lines);
  EXPECT_EQ(f.Set.Rules->ItemCount, count);

  // Rarity 2 or more: the equipment type is 4 and cannot be chosen.
  const int32_t item = form.Editor.CurrentItem;
  // Item numbers start at 1, so 0 would mean that no item is shown and the checks below would look
  // at an unused slot.
  ASSERT_GT(item, 0);
  form.ComboBoxUnique->setCurrentIndex(2);
  // Sent by hand for the same reason: without it the window would not learn of the chosen rarity,
  // and the table would not get Unique 2 and EquipmentType 4.
  emit form.ComboBoxUnique->activated(2);
  EXPECT_FALSE(form.ComboBoxEquipmentType->isEnabled());
  EXPECT_EQ(f.Set.Rules->ItemTable[item].Unique, 2);
  EXPECT_EQ(f.Set.Rules->ItemTable[item].EquipmentType, 4);
}

TEST(InfoSpellWindow, EditsOneSpellsManaSavesAndTheGameReadsOnlyThatBack) {
  TRulesWindowFixture f;
  std::unique_ptr<TRulesTables> expected = std::make_unique<TRulesTables>(*f.Set.Rules);
  TInfoSpell form(nullptr, *f.Set.Rules, Texts(), f.SpellContext());
  EXPECT_EQ(form.windowTitle(), "Spells");
  EXPECT_EQ(form.ComboBoxSpellTypeList->itemText(0), "Alchemy");
  EXPECT_TRUE(form.bbSave->isEnabled());
  EXPECT_FALSE(form.sbDel->isEnabled());
  // Every school, every spell shown and left: viewing changes nothing.
  for (int32_t school = 0; school < 8; ++school) {
    // Goes through all eight schools and leaves each spell by selecting the next, so any field
    // that a control rounds, clamps or drops on the way would show up as a difference in the
    // tables read back.
    form.ComboBoxSpellTypeList->setCurrentIndex(school);
    form.ComboBoxSpellTypeListChange();
    for (int32_t line = 0; line < form.ListBoxSpell->count(); ++line) {
      form.ListBoxSpell->setCurrentRow(line);
      form.ListBoxSpellClick();
    }
  }
  ASSERT_EQ(f.Set.Rules->SpellCount, expected->SpellCount);  // no school was empty
  // The loop ended on school index 7, so the edited spell is the first one of the last school, not
  // of the first.
  form.ListBoxSpell->setCurrentRow(0);
  form.ListBoxSpellClick();
  const int32_t spell = form.Editor.CurrentSpell;
  ASSERT_GT(spell, 0);
  form.SpinEditCostMana->setValue(form.SpinEditCostMana->value() + 7);
  // The same step of 7 is applied to the copy, so the test needs no fixed mana value: a spell
  // costing 20 has to come back as 27.
  expected->SpellTable[spell].CostMana += 7;
  SaveFrame(form, "editor_spells.png");
  QTest::mouseClick(form.bbSave, Qt::LeftButton);
  EXPECT_TRUE(f.Errors.empty());

  std::unique_ptr<TRulesTables> back = std::make_unique<TRulesTables>();
  ASSERT_TRUE(LoadGameRules(*back, f.Mod.Data, kEng));
  EXPECT_EQ(back->SpellCount, expected->SpellCount);
  // Records are numbered from 1, and the loop runs to the table's end rather than to SpellCount,
  // so unused slots must survive unchanged too. The number is printed to name the record that
  // differs.
  for (int32_t n = 1; n <= MaxSpells; ++n) EXPECT_TRUE(back->SpellTable[n] == expected->SpellTable[n]) << n;
  EXPECT_TRUE(back->SpellPresetValues == expected->SpellPresetValues);
  EXPECT_TRUE(back->SpellPresetNames == expected->SpellPresetNames);
}

TEST(InfoSpellWindow, PresetsListTheSchoolsSpellsAndTheGameReadsTheirEditsBack) {
  TRulesWindowFixture f;
  TRulesTables& rules = *f.Set.Rules;
  std::unique_ptr<TRulesTables> expected = std::make_unique<TRulesTables>(rules);
  TInfoSpell form(nullptr, rules, Texts(), f.SpellContext());
  // Indexed by school, then preset, then place, each counted from 1. This is a reference to the
  // live table, so it is read only before the edits below.
  const auto& first = rules.SpellPresetValues[1][1];
  ASSERT_GT(first[1], 0);
  EXPECT_EQ(form.EditPresetName->text().toStdU16String(), rules.SpellPresetNames[1][1]);
  EXPECT_EQ(form.ListBoxPreset->item(0)->text().toStdU16String(), rules.SpellTable[first[1]].Name);

  // The second preset: renamed, the shown spell put first.
  form.rbPreset[1]->click();
  const int32_t listed = form.ListBoxPreset->count();
  // Typed key by key, so the mark is added to the name already in the field; the check after
  // saving expects the old name plus "!".
  QTest::keyClicks(form.EditPresetName, "!");
  form.ListBoxPreset->setCurrentRow(0);
  form.sbSpellAdd->click();
  // The list grows by one until it is full; at SpellPresetValueCount entries the insertion leaves
  // the count as it was.
  EXPECT_EQ(form.ListBoxPreset->count(), std::min(listed + 1, SpellPresetValueCount));
  EXPECT_EQ(form.ListBoxPreset->item(0)->text(), form.EditNameSpell->text());
  SaveFrame(form, "editor_spells_presets.png");
  QTest::mouseClick(form.bbSave, Qt::LeftButton);
  EXPECT_TRUE(f.Errors.empty());

  std::unique_ptr<TRulesTables> back = std::make_unique<TRulesTables>();
  ASSERT_TRUE(LoadGameRules(*back, f.Mod.Data, kEng));
  EXPECT_EQ(back->SpellPresetNames[1][2], expected->SpellPresetNames[1][2] + u"!");
  // The added spell took place 1 and pushed the former first one to place 2, so this is an
  // insertion and not a replacement.
  EXPECT_EQ(back->SpellPresetValues[1][2][1], form.Editor.CurrentSpell);
  EXPECT_EQ(back->SpellPresetValues[1][2][2], expected->SpellPresetValues[1][2][1]);
  // The first preset was on screen before the switch, so this shows that changing presets did not
  // carry the new name or order over to it.
  EXPECT_TRUE(back->SpellPresetValues[1][1] == expected->SpellPresetValues[1][1]);
  for (int32_t n = 1; n <= MaxSpells; ++n) EXPECT_TRUE(back->SpellTable[n] == expected->SpellTable[n]) << n;
}

TEST(InfoBonusWindow, EditsOneValueSavesAndTheGameReadsOnlyThatBack) {
  TRulesWindowFixture f;
  std::unique_ptr<TRulesTables> expected = std::make_unique<TRulesTables>(*f.Set.Rules);
  TInfoBonus form(nullptr, *f.Set.Rules, Texts(), f.BonusContext());
  EXPECT_EQ(form.windowTitle(), "Bonuses");
  EXPECT_TRUE(form.bbSave->isEnabled());
  // Every group, every bonus shown and left: viewing changes nothing.
  for (int32_t group = 0; group < BonusGroups; ++group) {
    form.ComboBoxBonusType->setCurrentIndex(group);
    form.BonusTypeChange();
    for (int32_t line = 0; line < form.ListBoxBonus->count(); ++line) {
      form.ListBoxBonus->setCurrentRow(line);
      form.ListBoxUnitClick();
    }
  }
  // A closed group is refused.
  form.ComboBoxBonusType->setCurrentIndex(16);
  form.BonusTypeChange();
  EXPECT_EQ(form.ComboBoxBonusType->currentIndex(), BonusGroups - 1);
  ASSERT_TRUE(f.Set.Rules->BonusGroupCounts == expected->BonusGroupCounts);  // no group was empty
  // The box counts from 0 and the table from 1: index 8 is group 9, hence BonusTTXTable[9][1] for
  // the first bonus of the list.
  form.ComboBoxBonusType->setCurrentIndex(8);
  form.BonusTypeChange();
  ASSERT_EQ(form.Editor.CurrentPlace, 1);
  form.SpinEditValue->setValue(form.SpinEditValue->value() + 10);
  expected->BonusTTXTable[9][1].Value += 10;
  SaveFrame(form, "editor_bonuses.png");
  QTest::mouseClick(form.bbSave, Qt::LeftButton);
  // gtest evaluates the streamed part only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(f.Errors.empty()) << f.Errors.front().toStdString();

  std::unique_ptr<TRulesTables> back = std::make_unique<TRulesTables>();
  ASSERT_TRUE(LoadGameRules(*back, f.Mod.Data, kEng));
  EXPECT_TRUE(back->BonusGroupCounts == expected->BonusGroupCounts);
  for (int32_t g = 1; g <= BonusGroups; ++g)
    for (int32_t p = 1; p <= BonusPlaces; ++p) {
      // A bonus of a group without a Previous list is stored with -1 there, whatever the file held.
      TBonusTTX want = expected->BonusTTXTable[g][p];
      // Only the copy in want is adjusted, and only where -1 was read back. Any other Previous
      // value still has to match the original.
      if (back->BonusTTXTable[g][p].Previous == -1) want.Previous = -1;
      EXPECT_TRUE(back->BonusTTXTable[g][p] == want) << g << " " << p;
    }
}

// Clicks the list line of the unit of that name.
void ClickUnit(TInfoUnit& form, const QString& name) {
  // Matches whole names in the list as now filtered, so the right filter must be set first. If
  // several lines carry the name, the first is taken.
  const QList<QListWidgetItem*> found = form.ListBoxUnit->findItems(name, Qt::MatchExactly);
  // An ASSERT returns only from this helper, which is why it is void. The calling test goes on
  // with the unit shown before.
  ASSERT_FALSE(found.isEmpty()) << name.toStdString();
  // Selecting from code is not a click, so the handler is called next. It stores the unit being
  // left and shows the new one, and several tests use this helper just to get an edit stored.
  form.ListBoxUnit->setCurrentItem(found.front());
  form.ListBoxUnitClick();
}

// Acts like a user's choice: setCurrentIndex alone moves the box, and the activated signal that Qt
// sends only for user actions is emitted by hand.
void Choose(QComboBox* combo, int32_t line) {
  combo->setCurrentIndex(line);
  emit combo->activated(line);
}

TEST(InfoUnitWindow, EditsOneUnitsHitsAndCostSavesAndTheGameReadsOnlyThatBack) {
  TRulesWindowFixture f;
  std::unique_ptr<TRulesTables> expected = std::make_unique<TRulesTables>(*f.Set.Rules);
  // A local count, because the window works on it through a pointer and may change it. It is
  // declared before the form so that it outlives it, and f.Set.NamedCount stays as the loaded
  // number.
  int32_t named = f.Set.NamedCount;
  TInfoUnitContext context = f.ContextFor<TInfoUnitContext>(f.Set.Units.get());
  context.NamedCount = &named;
  TInfoUnit form(nullptr, *f.Set.Rules, Texts(), context);
  EXPECT_EQ(form.windowTitle(), "Units");
  // Every unit and named character shown and left: viewing changes nothing.
  for (const int32_t filter : {0, UnitFilterNamed}) {
    form.ComboBoxType->setCurrentIndex(filter);
    form.ComboBoxTypeChange();
    for (int32_t line = 0; line < form.ListBoxUnit->count(); ++line) {
      form.ListBoxUnit->setCurrentRow(line);
      form.ListBoxUnitClick();
    }
  }
  form.ComboBoxType->setCurrentIndex(11);  // refused
  form.ComboBoxTypeChange();
  EXPECT_EQ(form.ComboBoxType->currentIndex(), UnitFilterNamed);
  // Swordsman is a unit type, so the list has to leave the named characters before it is searched
  // by name.
  form.ComboBoxType->setCurrentIndex(0);
  form.ComboBoxTypeChange();
  ClickUnit(form, "Swordsman");
  const int32_t unit = form.Editor.CurrentUnit;
  ASSERT_GT(unit, 0);
  form.BaseStats[0]->setValue(form.BaseStats[0]->value() + 5);
  form.SpinEditCostGold->setValue(form.SpinEditCostGold->value() + 11);
  expected->UnitTypeTable[unit].BaseStats.Hits += 5;
  expected->UnitTypeTable[unit].Cost += 11;
  SaveFrame(form, "editor_units.png");
  QTest::mouseClick(form.bbSave, Qt::LeftButton);
  EXPECT_TRUE(f.Errors.empty()) << f.Errors.front().toStdString();

  std::unique_ptr<TRulesTables> back = std::make_unique<TRulesTables>();
  ASSERT_TRUE(LoadGameRules(*back, f.Mod.Data, kEng));
  EXPECT_EQ(back->UnitCount, expected->UnitCount);
  // Named characters sit at negative indexes and unit types at positive ones, so one loop over
  // both sides checks that editing a type leaves the characters alone as well.
  for (int32_t n = -MaxUnitTypes; n <= MaxUnitTypes; ++n) {
    EXPECT_TRUE(back->UnitTypeTable[n] == expected->UnitTypeTable[n]) << n;
    EXPECT_TRUE(back->UnitTypeNames[n] == expected->UnitTypeNames[n]) << n;
  }
}

TEST(InfoUnitWindow, EquipmentListsAndTheEstimateFollowEachEdit) {
  TRulesWindowFixture f;
  int32_t named = f.Set.NamedCount;
  TInfoUnitContext context = f.ContextFor<TInfoUnitContext>(f.Set.Units.get());
  context.NamedCount = &named;
  TInfoUnit form(nullptr, *f.Set.Rules, Texts(), context);
  TRulesTables& rules = *f.Set.Rules;
  // The first used melee unit whose four items its lists offer.
  int32_t unit = 0;
  // The search ends as soon as unit is set, which leaves the found unit on screen for the checks
  // that follow.
  for (int32_t line = 0; line < form.ListBoxUnit->count() && unit == 0; ++line) {
    form.ListBoxUnit->setCurrentRow(line);
    form.ListBoxUnitClick();
    const TUnit& u = rules.UnitTypeTable[form.Editor.CurrentUnit];
    // Stored items are compared with what the equipment lists selected, because the estimate
    // checked below is computed from the stored ones and would differ from the labels if a list
    // could not offer an item.
    if (u.Used && u.LevelUp == 0 && u.DefaultEquipment[0] > 0 && u.DefaultEquipment[2] > 0 &&
        form.Equipment.Right.Item() == u.DefaultEquipment[0] &&
        form.Equipment.Helmet.Item() == u.DefaultEquipment[2])
      unit = form.Editor.CurrentUnit;
  }
  ASSERT_GT(unit, 0);
  // A copy and not a reference: the record is rewritten when the unit is left, and the later
  // checks need its old values.
  const TUnit stored = rules.UnitTypeTable[unit];
  EXPECT_EQ(form.ComboBoxEHandR->currentIndex(), form.Equipment.Right.Selected);
  // Unary plus turns the small field into a plain int, so gtest compares and prints a number and
  // does not bind a reference to the field itself.
  EXPECT_EQ(UnitKind_Code(form.ComboBoxUnitType->currentIndex(), form.ComboBoxUnitKind->currentIndex()),
            +stored.Kind);
  // Nature counts from 1 and the array from 0, hence the minus 1.
  EXPECT_EQ(form.ComboBoxUnitKind->count(), KindCountByNature[size_t(stored.Nature - 1)]);
  EXPECT_EQ(form.Weapons[0]->currentIndex(), +stored.Weapon[0]);
  const QString name = form.ListBoxUnit->currentItem()->text();

  // The labels show the statistics with the worn items; the strength is the recalculated one.
  const auto expected = [&](int16_t hits) {
    TUnitStats base = stored.BaseStats, growth{};
    base.Hits = hits;
    // Growth is passed in tenths: a whole part of 2 with 5 tenths becomes 2 * 10 + 5 = 25.
    for (int32_t s = 0; s < 8; ++s) growth[s] = int16_t(stored.GrowthWhole[s] * 10 + stored.GrowthTenths[s]);
    return Unit_EstimateStats(rules, base, growth, stored.DefaultEquipment[0], stored.DefaultEquipment[1],
                              stored.DefaultEquipment[2], stored.DefaultEquipment[3]);
  };
  EXPECT_EQ(form.findChild<QLabel*>("sLabelHits")->text().toInt(),
            expected(stored.BaseStats.Hits).Value.Hits);
  // The labels count from 1 and LevelUps from 0, so the label ending in 3 shows entry 2.
  EXPECT_EQ(form.findChild<QLabel*>("sLabelHits3")->text().toInt(),
            expected(stored.BaseStats.Hits).LevelUps[2].Hits);
  const int32_t strength = form.sbTacticCost->text().toInt();
  EXPECT_GT(strength, 0);
  form.BaseStats[0]->setValue(stored.BaseStats.Hits + 40);
  EXPECT_EQ(form.findChild<QLabel*>("sLabelHits")->text().toInt(),
            expected(int16_t(stored.BaseStats.Hits + 40)).Value.Hits);
  EXPECT_GT(form.sbTacticCost->text().toInt(), strength);
  EXPECT_EQ(+rules.UnitTypeTable[unit].BaseStats.Hits, +stored.BaseStats.Hits);  // not stored yet

  // An empty right hand empties and locks the left; leaving the unit stores both.
  Choose(form.ComboBoxEHandR, 0);
  // One line is left, the empty choice, so no left-hand item can be picked while the right hand is
  // empty.
  EXPECT_EQ(form.ComboBoxEHandL->count(), 1);
  EXPECT_FALSE(form.ComboBoxEHandL->isEnabled());
  form.BaseStats[4]->setValue(12);
  // The edits are stored by moving to another unit. If the found unit were itself the Archer, the
  // next click would not leave it.
  ASSERT_NE(name, "Archer");
  ClickUnit(form, "Archer");
  // A reference this time, since the point is to read what leaving the unit wrote into the live
  // table.
  const TUnit& edited = rules.UnitTypeTable[unit];
  EXPECT_EQ(+edited.DefaultEquipment[0], 0);
  EXPECT_EQ(+edited.DefaultEquipment[1], 0);
  EXPECT_EQ(+edited.BaseStats.Hits, +stored.BaseStats.Hits + 40);
  EXPECT_EQ(+edited.BaseStats.MagicPower, 12);
  EXPECT_EQ(+edited.DefaultEquipment[2], +stored.DefaultEquipment[2]);
  EXPECT_EQ(+edited.Surrender, +stored.Surrender);
  EXPECT_EQ(+edited.Strength, +stored.Strength);  // the table's strength changes only by the batch tools

  // A filter change loses the edits on screen unless the list had the focus in between.
  const int32_t archer = form.Editor.CurrentUnit;
  const int32_t cost = rules.UnitTypeTable[archer].Cost;
  form.SpinEditCostGold->setValue(cost + 3);
  form.ComboBoxType->setCurrentIndex(0);
  form.ComboBoxTypeChange();
  // Changing the filter refills the list without storing the fields, so the 3 added to the cost is
  // gone from the table's point of view.
  EXPECT_EQ(+rules.UnitTypeTable[archer].Cost, cost);
  ClickUnit(form, "Archer");
  form.SpinEditCostGold->setValue(cost + 3);
  QFocusEvent focus(QEvent::FocusIn);
  // sendEvent delivers at once, so the event may live on the stack, and the list gets its focus
  // handling without a visible window. That handling stores the fields, so the filter change after
  // it finds the new cost already in the table.
  QApplication::sendEvent(form.ListBoxUnit, &focus);
  form.ComboBoxTypeChange();
  EXPECT_EQ(+rules.UnitTypeTable[archer].Cost, cost + 3);

  // A unit that is not used: its line red, its editing controls off.
  form.ComboBoxType->setCurrentIndex(0);
  form.ComboBoxTypeChange();
  for (int32_t line = 0; line < form.ListBoxUnit->count(); ++line)
    if (!rules.UnitTypeTable[form.Editor.ListUnits[size_t(line)]].Used) {
      form.ListBoxUnit->setCurrentRow(line);
      form.ListBoxUnitClick();
      break;
    }
  // Also guards the search above: if no unused unit were listed, a used one would still be shown
  // and the test stops here.
  ASSERT_EQ(+rules.UnitTypeTable[form.Editor.CurrentUnit].Used, 0);
  EXPECT_EQ(form.ListBoxUnit->currentItem()->foreground().color(), QColor(Qt::red));
  EXPECT_FALSE(form.EditNameUnit->isEnabled());
  EXPECT_FALSE(form.BaseStats[0]->isEnabled());
  // Saving concerns the whole rules set, so it stays available even when the shown unit cannot be
  // edited.
  EXPECT_TRUE(form.bbSave->isEnabled());
}

TEST(InfoUnitWindow, NamedCharactersTakeABaseUnitAndTheBatchToolsRateEveryType) {
  TRulesWindowFixture f;
  int32_t named = f.Set.NamedCount;
  TInfoUnitContext context = f.ContextFor<TInfoUnitContext>(f.Set.Units.get());
  context.NamedCount = &named;
  // Captured by reference, so each later assignment decides the next pick; 0 hands back the
  // current value, as a cancelled choice would.
  int32_t picked = 0;
  context.PickValue = [&picked](int32_t kind, int32_t current, QWidget*) {
    EXPECT_EQ(kind, 4);
    return picked != 0 ? picked : current;
  };
  TInfoUnit form(nullptr, *f.Set.Rules, Texts(), context);
  TRulesTables& rules = *f.Set.Rules;

  // The next units of a type are picked into their cards and stored with the unit.
  ClickUnit(form, "Swordsman");
  const int32_t swordsman = form.Editor.CurrentUnit;
  picked = 3;
  form.NextUnits[2]->click();
  // The pick waits in the button's Tag property. The table receives it only when the unit is left,
  // which the click on Archer brings about.
  EXPECT_EQ(form.NextUnits[2]->property("Tag").toInt(), 3);
  ClickUnit(form, "Archer");
  EXPECT_EQ(+rules.UnitTypeTable[swordsman].NextUnit[2], 3);

  form.ComboBoxType->setCurrentIndex(UnitFilterNamed);
  form.ComboBoxTypeChange();
  ASSERT_EQ(form.Editor.CurrentUnit, -1);
  // isVisibleTo answers as if the form were shown, so the check works without opening the window.
  EXPECT_TRUE(form.sGroupBoxNPC->isVisibleTo(&form));
  EXPECT_FALSE(form.sGroupBoxMedia->isVisibleTo(&form));
  // Kept by value, because taking over a base unit rewrites the record while the character's own
  // name has to survive.
  const std::u16string name = form.Editor.Fields(-1).Name;
  picked = swordsman;
  form.sbSelectUnitClick(form.sbSelectBaseUnit);  // the sample's characters are not used: the picker is off
  const TUnit& npc = rules.UnitTypeTable[-1];
  EXPECT_EQ(+npc.BaseType, swordsman);
  EXPECT_EQ(+npc.TypeIndex, swordsman);
  EXPECT_EQ(form.Editor.Fields(-1).Name, name);
  EXPECT_EQ(+npc.BaseStats.AttackBlow, +rules.UnitTypeTable[swordsman].BaseStats.AttackBlow);
  EXPECT_EQ(form.EditNameUnit->text().toStdU16String(), name);

  // Generation: every type's statistics from level and class, its cost its strength.
  form.ComboBoxType->setCurrentIndex(0);
  form.ComboBoxTypeChange();
  ClickUnit(form, "Swordsman");
  // Run with Swordsman on screen, so that the last checks can show that the fields are refreshed
  // along with the table.
  form.sbGenerateAllClick();
  for (int32_t n = 1; n <= rules.UnitCount; ++n) {
    const TUnit& u = rules.UnitTypeTable[n];
    EXPECT_EQ(+u.Cost, int32_t(u.Strength)) << n;
    EXPECT_EQ(+u.BaseStats.Hits > 0, true) << n;
  }
  const TUnit& s = rules.UnitTypeTable[swordsman];
  EXPECT_EQ(form.BaseStats[2]->value(), +s.BaseStats.AttackBlow);
  // A worked case of the rule: level 1 gives 10 * 1 + 5 = 15, level 3 gives 35.
  EXPECT_EQ(+s.BaseStats.AttackBlow, 10 * s.Level + 5);
  EXPECT_EQ(form.SpinEditCostGold->value(), +s.Cost);
}

// A DXT1 picture of one 5-6-5 colour.
std::string SolidDds(int32_t w, int32_t h, uint16_t colour) {
  // A DDS file starts with the 4-byte magic and a 124-byte header, 128 bytes in all. Fields not
  // set below stay zero.
  std::string f(128, '\0');
  const auto put = [&f](size_t at, int32_t v) { std::memcpy(&f[at], &v, 4); };
  std::memcpy(&f[0], "DDS ", 4);
  // Byte offsets from the start of the file: header size at 4, height at 12 before width at 16,
  // and the mipmap count at 28.
  put(4, 124), put(12, h), put(16, w), put(28, 1);
  std::memcpy(&f[84], "DXT1", 4);
  // A DXT1 block holds two end colours, low byte first, then 2-bit indexes for its 16 pixels. Both
  // colours are equal and the indexes zero, so the whole block has one colour; 0xF800 gives the
  // bytes 00 F8 00 F8.
  const char block[8] = {
      char(colour & 255), char(colour >> 8), char(colour & 255), char(colour >> 8), 0, 0, 0, 0};
  // Partial blocks count as whole ones: 230 by 190 needs 58 * 48 = 2784 blocks, or 22272 bytes
  // after the header.
  for (int32_t b = 0; b < ((w + 3) / 4) * ((h + 3) / 4); ++b) f.append(block, 8);
  return f;
}

QColor Centre(const QPixmap& picture) {
  // The middle pixel stays clear of any border around a scaled picture. A null picture has no such
  // pixel and gives an invalid colour, which equals none of the expected ones.
  return picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2);
}

TEST(InfoRulesWindows, PreviewsShowTheGamesPicturesAndIconPickersTakeDds) {
  TRulesWindowFixture f;
  TRulesTables& rules = *f.Set.Rules;
  int32_t named = f.Set.NamedCount;
  // The swordsman's portrait in the program's pictures, the first spell's icon beside it, a bonus
  // icon in the mod (lower-case extension).
  int32_t swordsman = 0;
  for (int32_t n = 1; n <= rules.UnitCount; ++n)
    if (rules.UnitTypeTable[n].Name.Get() == "Swordsman") swordsman = n;
  ASSERT_GT(swordsman, 0);
  // Each picture gets its own pure 5-6-5 colour (0xF800 red, 0x07E0 green, 0x001F blue), so a
  // preview that took the wrong file would show the wrong colour.
  f.Mod.Write("Interface\\Common\\Icons\\Personages\\" +
                  ExtractBaseName(Unit_PortraitName(rules.UnitTypeTable[swordsman])) + ".DDS",
              SolidDds(230, 190, 0xF800));
  f.Mod.Write("Interface\\Common\\Icons\\Spells\\" + rules.SpellTable[1].File + ".DDS",
              SolidDds(64, 64, 0x07E0));
  const std::string bonusIcon = ExtractBaseName(rules.BonusTTXTable[9][1].FileName);
  ASSERT_FALSE(bonusIcon.empty());
  f.Mod.Write("Mods\\T\\Interface\\Big\\Common\\Icons\\" + bonusIcon + ".dds", SolidDds(32, 32, 0x001F));

  TInfoUnitContext unitContext = f.ContextFor<TInfoUnitContext>(f.Set.Units.get());
  unitContext.NamedCount = &named;
  TInfoUnit units(nullptr, rules, Texts(), unitContext);
  ClickUnit(units, "Swordsman");
  EXPECT_EQ(Centre(units.ImageUnit->icon().pixmap(units.ImageUnit->iconSize())), QColor(255, 0, 0));
  EXPECT_TRUE(units.ImageUnit->text().isEmpty());
  SaveFrame(units, "editor_units_portrait.png");
  ClickUnit(units, "Archer");  // no picture of its own: the program's stand-in, here missing too
  EXPECT_EQ(units.ImageUnit->text(),
            QString::number(rules.UnitTypeTable[units.Editor.CurrentUnit].TypeIndex));

  TInfoSpell spells(nullptr, rules, Texts(), f.SpellContext());
  // LineOf turns a spell number into its list line; the assertion after the click confirms that
  // spell 1 is the one shown.
  spells.ListBoxSpell->setCurrentRow(spells.Editor.LineOf(1));
  spells.ListBoxSpellClick();
  ASSERT_EQ(spells.Editor.CurrentSpell, 1);
  EXPECT_EQ(Centre(spells.ImageSpell->pixmap()), QColor(0, 255, 0));
  SaveFrame(spells, "editor_spells_icon.png");
  // A pick keeps the file's name when the game finds its picture, and is refused otherwise.
  spells.FilenameEditAfterDialog("C:\\Pictures\\Elsewhere.tga");
  // A refused pick clears both the name and the picture instead of keeping the previous ones, so
  // the accepted pick below starts from an empty field.
  EXPECT_TRUE(spells.FilenameEdit->text().isEmpty());
  EXPECT_TRUE(spells.ImageSpell->pixmap().isNull());
  spells.FilenameEditAfterDialog(QString::fromStdString("/home/me/" + rules.SpellTable[1].File + ".DDS"));
  // The folder part is dropped and only the file name is kept, since the picture is looked up in
  // the game's own folders.
  EXPECT_EQ(spells.FilenameEdit->text().toStdString(), rules.SpellTable[1].File + ".DDS");
  EXPECT_EQ(Centre(spells.ImageSpell->pixmap()), QColor(0, 255, 0));

  TInfoBonus bonuses(nullptr, rules, Texts(), f.BonusContext());
  bonuses.ComboBoxBonusType->setCurrentIndex(8);
  bonuses.BonusTypeChange();
  ASSERT_EQ(bonuses.Editor.CurrentPlace, 1);
  EXPECT_EQ(Centre(bonuses.ImageBonus->pixmap()), QColor(0, 0, 255));
  SaveFrame(bonuses, "editor_bonuses_icon.png");
  bonuses.FilenameEditAfterDialog("Nothing.DDS");
  EXPECT_TRUE(bonuses.FilenameEdit->text().isEmpty());
  EXPECT_TRUE(bonuses.ImageBonus->pixmap().isNull());

  // Without the editor's icon sheet an item shows its icon's own picture.
  f.Mod.Write("Interface\\Common\\Icons\\Items\\Probe.dds", SolidDds(64, 64, 0xFFE0));
  rules.ItemIconFiles = {"", "Probe.dds"};
  TInfoItems items(nullptr, rules, Texts(), f.Context());
  ASSERT_GT(items.Editor.CurrentItem, 0);
  // Image is an index into ItemIconFiles, so 1 selects Probe.dds. It is set behind the form's back
  // after the form was built, hence the ShowItem call that follows.
  rules.ItemTable[items.Editor.CurrentItem].Image = 1;
  items.ShowItem();
  EXPECT_EQ(Centre(items.ImageUnit->icon().pixmap(items.ImageUnit->iconSize())), QColor(255, 255, 0));
  EXPECT_EQ(items.ImageUnit->toolTip(), "Probe.dds");
}

TEST(InfoBonusWindow, TheLanguageButtonStepsTheTextsAndClosingReturnsThem) {
  TRulesWindowFixture f;
  TRulesTables& rules = *f.Set.Rules;
  const std::u16string russian = f.Set.Bonuses->Lang[0][9][1].Name;
  // An empty Russian name would make the later checks on the language switch meaningless.
  ASSERT_FALSE(russian.empty());
  TInfoBonus form(nullptr, rules, Texts(), f.BonusContext());
  form.ComboBoxBonusType->setCurrentIndex(8);
  form.BonusTypeChange();
  ASSERT_EQ(form.Editor.CurrentPlace, 1);
  EXPECT_EQ(form.bbLang->property("Tag").toInt(), kEng);
  EXPECT_EQ(form.bbLang->text(), "Eng");
  form.EditNameUnit->setText("Typed");

  // German has no texts: the typed English name stays on screen and in the table.
  form.bbLang->click();
  EXPECT_EQ(form.bbLang->text(), "Deu");
  EXPECT_EQ(rules.BonusTTXTable[9][1].Name, u"Typed");
  // Stepping away first stores the typed text under the language being left, which is what allows
  // it to return on closing.
  EXPECT_EQ(f.Set.Bonuses->Lang[kEng][9][1].Name, u"Typed");
  // With steps of one, the button stands at 2 and seven more clicks lead through 8 back to 0, a
  // ring of nine languages.
  for (int32_t k = 0; k < 7; ++k) form.bbLang->click();
  EXPECT_EQ(form.bbLang->property("Tag").toInt(), 0);
  EXPECT_EQ(rules.BonusTTXTable[9][1].Name, russian);
  EXPECT_EQ(form.EditNameUnit->text().toStdU16String(), russian);
  EXPECT_EQ(form.ListBoxBonus->item(0)->text().toStdU16String(), russian);
  EXPECT_EQ(form.Editor.CurrentPlace, 1);

  // Closed in Russian: the editor reads the records in English again, the typed name kept.
  form.reject();
  EXPECT_EQ(rules.BonusTTXTable[9][1].Name, u"Typed");
  EXPECT_EQ(f.Set.Bonuses->Lang[0][9][1].Name, russian);
}

TEST(InfoUnitWindow, TheNamedCharactersOwnFileIsSavedAndReadAgainAlone) {
  TRulesWindowFixture f;
  TRulesTables& rules = *f.Set.Rules;
  int32_t named = f.Set.NamedCount;
  ASSERT_GT(named, 1);
  TInfoUnitContext context = f.ContextFor<TInfoUnitContext>(f.Set.Units.get());
  context.NamedCount = &named;
  TInfoUnit form(nullptr, rules, Texts(), context);
  form.ComboBoxType->setCurrentIndex(UnitFilterNamed);
  form.ComboBoxTypeChange();
  ASSERT_EQ(form.Editor.CurrentUnit, -1);
  form.EditNameUnit->setText("Saved Name");
  // Taken before the save, to show afterwards that saving the characters leaves the file of the
  // unit types byte for byte as it was.
  const std::string units = f.Mod.Config("Units.Ini");
  form.sbNPC_save->click();
  EXPECT_TRUE(f.Errors.empty()) << f.Errors.front().toStdString();
  EXPECT_EQ(f.Mod.Config("Units.Ini"), units);
  EXPECT_NE(f.Mod.Config("NPC_Units.Ini").find("Saved Name"), std::string::npos);

  // Unsaved changes and an added character, then the file read again: what was saved returns.
  rules.UnitTypeTable[-1].Name.Set("Lost");
  // Both the record and the separate name entry are changed, so the reload has to restore the two
  // of them.
  rules.UnitTypeNames[-1].Name = u"Lost";
  form.sbAddClick();
  // The window raised the count through its pointer; the fixture's own number still holds the
  // loaded value.
  ASSERT_EQ(named, f.Set.NamedCount + 1);
  form.sbNPC_load->click();
  EXPECT_EQ(named, f.Set.NamedCount);
  EXPECT_EQ(form.ListBoxUnit->count(), named);
  EXPECT_EQ(form.Editor.Fields(-1).Name, u"Saved Name");
  EXPECT_EQ(form.EditNameUnit->text(), "Saved Name");
  // The count is back at the loaded number, so this is the slot the added character had: with 5
  // loaded characters it was -6. It has to be emptied and not merely left out of the count.
  EXPECT_EQ(rules.UnitTypeTable[-(named + 1)].Name.Length, 0);

  // Without the file nothing changes and the message names it.
  std::filesystem::remove(f.Mod.Native("Mods\\T\\Config\\NPC_Units.Ini"));
  form.sbNPC_load->click();
  EXPECT_EQ(named, f.Set.NamedCount);
  // No message had come up before, so the one found here belongs to the failed read.
  ASSERT_EQ(f.Errors.size(), 1u);
  EXPECT_TRUE(f.Errors[0].contains("NPC_Units.Ini"));
}

}  // namespace

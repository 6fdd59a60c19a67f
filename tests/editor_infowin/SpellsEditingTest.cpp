/*
 * Exercises the spell editor and the preset editor on small rule tables built in memory.
 * TSpellsFixture fills the tables and the editors work directly on them, so a test can change the
 * tables between calls and read back what was written. The usual path is SelectSchool to build the
 * list, Show to turn a list line into TSpellFields, a change to those fields, and Store to write
 * them back. The preset editor must likewise be given a preset by Show before it accepts edits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/Info_Spell/SpellsEditing.h"

namespace {

constexpr int32_t kHealing = 3, kWitchcraft = 4;

// Healing: a battle spell of level 3, a ritual of level 1, a battle spell of level 2; one
// witchcraft spell. Effect bonuses: group 13 lists codes 30 and 31.
struct TSpellsFixture {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TSpellNamesByLanguage> Names = std::make_unique<TSpellNamesByLanguage>();

  TSpellsFixture() {
    Rules->BonusGroupCounts[SpellEffectGroup] = 2;
    Rules->BonusTTXTable[SpellEffectGroup][1].Type = 30;
    Rules->BonusTTXTable[SpellEffectGroup][2].Type = 31;
    Rules->EffectFiles = {"glow", "smoke"};
    // The order fixes the spell numbers that the tests write as literals: Mend 1, Vigil 2, Salve
    // 3, Hex 4.
    Add(kHealing, SpellKindBattle, 3, u"Mend");
    Add(kHealing, SpellKindRitual, 1, u"Vigil");
    Add(kHealing, SpellKindBattle, 2, u"Salve");
    Add(kWitchcraft, SpellKindBattle, 1, u"Hex");
    // Spells up to this number count as loaded and can't be deleted. A later Add leaves the limit
    // alone, so spells added by a test stay deletable.
    Rules->SpellCountLoaded = Rules->SpellCount;
  }
  int32_t Add(int32_t school, int32_t kind, int32_t level, const std::u16string& name) {
    const int32_t n = ++Rules->SpellCount;
    TSpell& s = Rules->SpellTable[n];
    s.School = uint8_t(school), s.Kind = uint8_t(kind), s.Level = level, s.Name = name;
    s.Condition[0] = 3;
    // The "@" tells a language text from the rules name, so a test can see that both moved
    // together.
    for (auto& language : Names->Lang) language[n].Name = name + u"@";
    return n;
  }
  TSpell& Spell(int32_t n) { return Rules->SpellTable[n]; }
};

// Kind outranks level: the battle spells of levels 2 and 3 (numbers 3 and 1) precede the ritual,
// although its level is 1.
TEST(SpellsEditor, BattleSpellsComeFirstByLevelThenRituals) {
  TSpellsFixture f;
  TSpellsEditor editor(*f.Rules, f.Names.get(), true);
  editor.SelectSchool(kHealing);
  EXPECT_EQ(editor.ListSpells, (std::vector<int32_t>{3, 1, 2}));
  EXPECT_EQ(editor.BattleSpells, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(editor.CurrentSpell, 3);
  EXPECT_EQ(editor.LineText(2), u"1 Vigil");
  EXPECT_FALSE(editor.CanDelete());
}

TEST(SpellsEditor, ViewingKeepsWhatTheListsCannotShow) {
  TSpellsFixture f;
  TSpell& s = f.Spell(1);
  s.Condition[0] = 0;                      // no line of the first condition list
  s.Condition[1] = 12;                     // cLive: line 1
  s.Condition[2] = 11;                     // cEmpty: no line of the later lists
  s.VideoEffect = "sparks";                // not among the effects found
  s.Previous = 4;                          // a spell of another school
  s.Effect[0] = 2, s.EffectBonus[0] = 77;  // a bonus the list does not offer
  const TSpell before = s;
  TSpellsEditor editor(*f.Rules, f.Names.get(), true);
  editor.SelectSchool(kHealing);
  // Show takes a list line, not a spell number, hence the LineOf call.
  TSpellFields fields = editor.Show(editor.LineOf(1));
  // A line of -1 means that the list has no entry for the stored value. Store must then leave the
  // value as it is, which the comparison of the whole record checks.
  EXPECT_EQ(fields.ConditionLine, (std::array<int32_t, 3>{-1, 1, -1}));
  EXPECT_EQ(fields.VideoEffectLine, -1);
  EXPECT_EQ(fields.PreviousLine, -1);
  EXPECT_EQ(fields.BonusLine[0], -1);
  EXPECT_FALSE(editor.Store(fields));
  EXPECT_EQ(s, before);

  // Chosen lines are stored.
  fields.ConditionLine = {2, 0, 3};
  fields.VideoEffectLine = 2;
  fields.PreviousLine = 2;  // the first battle spell of the list
  fields.BonusLine[0] = 2;
  editor.Store(fields);
  EXPECT_EQ((std::array<int, 3>{s.Condition[0], s.Condition[1], s.Condition[2]}),
            (std::array<int, 3>{3, 0, 14}));
  EXPECT_EQ(s.VideoEffect, "smoke");
  EXPECT_EQ(s.Previous, 3);
  EXPECT_EQ(s.EffectBonus[0], 31);
  fields.VideoEffectLine = 0, fields.PreviousLine = 1;
  editor.Store(fields);
  EXPECT_EQ(s.VideoEffect, "");
  EXPECT_EQ(s.Previous, -1);
}

TEST(SpellsEditor, EffectRowsAndTheSchool) {
  TSpellsFixture f;
  TSpellsEditor editor(*f.Rules, f.Names.get(), true);
  editor.SelectSchool(kHealing);
  TSpellFields fields = editor.Show(editor.LineOf(3));
  fields.Effect[0] = 3, fields.Value[0] = 10, fields.Add[0] = 2, fields.Percent[0] = 5,
  fields.BonusLine[0] = 1;
  fields.Effect[1] = 18, fields.Value[1] = 7;  // eRemoveCurse: no values
  // This changes only the fields; the zeroed value reaches the table with the next Store.
  SpellFields_EffectChanged(fields, 1);
  EXPECT_EQ(fields.Value[1], 0);
  EXPECT_FALSE(editor.Store(fields));
  EXPECT_EQ(f.Spell(3).EffectBonus[0], 30);
  EXPECT_EQ(f.Spell(3).EffectValue[0], 10);
  EXPECT_EQ(f.Spell(3).EffectValue[1], 0);
  // SpellFields_EffectChanged isn't called here, so Store itself has to drop the bonus.
  fields.Effect[0] = 0;  // no effect: no bonus either
  editor.Store(fields);
  EXPECT_EQ(f.Spell(3).EffectBonus[0], 0);

  fields.SchoolLine = kWitchcraft - 1;
  // Store returns true when the spell changes school. The list still shows Healing, now without
  // spell 3, so there is no current line.
  EXPECT_TRUE(editor.Store(fields));
  EXPECT_EQ(editor.ListSpells, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(editor.CurrentSpellLine, -1);
}

TEST(SpellsEditor, AddingCopiesIntoTheSchoolUpToAHundred) {
  TSpellsFixture f;
  TSpellsEditor editor(*f.Rules, f.Names.get(), true);
  // Makes "Hex" the current spell, which the next selection copies.
  editor.SelectSchool(kWitchcraft);
  editor.SelectSchool(6);  // Necromancy has none: a copy of "Hex" joins it
  ASSERT_EQ(f.Rules->SpellCount, 5);
  EXPECT_EQ(editor.CurrentSpell, 5);
  EXPECT_EQ(f.Spell(5).Name, u"+ Hex");
  EXPECT_EQ(f.Spell(5).School, 6);
  EXPECT_EQ(f.Names->Lang[1][5].Name, u"");
  EXPECT_TRUE(editor.CanDelete());
  // Raising the count alone is enough to reach the limit; the entries stay empty.
  f.Rules->SpellCount = MaxSpells;
  std::string error;
  EXPECT_FALSE(editor.Add(error));
  EXPECT_EQ(f.Rules->SpellCount, MaxSpells);
  EXPECT_NE(error.find("100"), std::string::npos) << error;
}

TEST(SpellsEditor, DeletingRenumbersLinksPresetsAndTexts) {
  TSpellsFixture f;
  const int32_t extra = f.Add(kHealing, SpellKindBattle, 5, u"Purge");  // 5
  const int32_t last = f.Add(kHealing, SpellKindBattle, 6, u"Renew");   // 6, added too
  f.Rules->SpellCountLoaded = 4;
  // One link leads to the spell about to be deleted, the other to one that will get a new number.
  f.Spell(last).Previous = extra;
  f.Spell(1).Previous = last;
  // Slots 1 to 9 are used and entry 0 is not. Deleting spell 5 takes out its slot and closes up:
  // 1, 5, 6, 0, 3 becomes 1, 5, 0, 3, where the 5 is the former 6 and the old gap stays.
  f.Rules->SpellPresetValues[kHealing][1] = {0, 1, extra, last, 0, 3, 0, 0, 0, 0};
  TSpellsEditor editor(*f.Rules, f.Names.get(), true);
  editor.SelectSchool(kHealing);
  // Delete acts on the spell last shown.
  editor.Show(editor.LineOf(1));
  EXPECT_FALSE(editor.Delete());  // loaded
  editor.Show(editor.LineOf(extra));
  ASSERT_TRUE(editor.Delete());
  EXPECT_EQ(f.Rules->SpellCount, 5);
  EXPECT_EQ(f.Spell(5).Name, u"Renew");
  EXPECT_EQ(f.Names->Lang[1][5].Name, u"Renew@");
  EXPECT_EQ(f.Names->Lang[1][6].Name, u"");
  EXPECT_EQ(f.Spell(5).Previous, 0);  // its link was the deleted spell
  EXPECT_EQ(f.Spell(1).Previous, 5);
  EXPECT_EQ(f.Rules->SpellPresetValues[kHealing][1], (std::array<int32_t, 10>{0, 1, 5, 0, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.Spell(6), TSpell{});
  EXPECT_EQ(editor.ListSpells, (std::vector<int32_t>{3, 1, 5, 2}));
}

TEST(SpellPresetEditor, ViewingKeepsGapsAndEachEditWritesTheWholePreset) {
  TSpellsFixture f;
  auto& values = f.Rules->SpellPresetValues[kHealing][2];
  values[1] = 3, values[3] = 1;  // a gap at 2
  f.Rules->SpellPresetNames[kHealing][2] = u"Field kit";
  TSpellPresetEditor presets(*f.Rules);
  EXPECT_FALSE(presets.Add(1, -1));  // nothing shown yet
  presets.Show(kHealing, 2);
  EXPECT_EQ(presets.Name, u"Field kit");
  EXPECT_EQ(presets.Spells, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(values[2], 0);  // viewing wrote nothing

  using TValues = std::vector<int32_t>;
  // Copies slots 1 to 9 and leaves out the unused entry 0.
  const auto stored = [&values] { return TValues(values.begin() + 1, values.end()); };
  // The list shown has no gap, so writing it back also closes the one at slot 2.
  EXPECT_TRUE(presets.Add(2, -1));  // no line: appended
  EXPECT_EQ(stored(), (TValues{3, 1, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(presets.Add(4, 0));  // before the first line
  EXPECT_EQ(stored(), (TValues{4, 3, 1, 2, 0, 0, 0, 0, 0}));
  for (int32_t spell = 5; spell <= 9; ++spell) EXPECT_TRUE(presets.Add(spell, -1));
  EXPECT_FALSE(presets.Add(10, -1));  // nine listed: no room at the end
  EXPECT_TRUE(presets.Add(10, 1));    // an insertion pushes the ninth out
  EXPECT_EQ(stored(), (TValues{4, 10, 3, 1, 2, 5, 6, 7, 8}));
  EXPECT_TRUE(presets.Delete(0));
  EXPECT_FALSE(presets.Delete(8));
  EXPECT_EQ(stored(), (TValues{10, 3, 1, 2, 5, 6, 7, 8, 0}));
  presets.SetName(u"Ward");
  EXPECT_EQ(f.Rules->SpellPresetNames[kHealing][2], u"Ward");
  EXPECT_FALSE(presets.Add(0, -1));
  // Another preset of the school shows its own.
  presets.Show(kHealing, 3);
  EXPECT_TRUE(presets.Spells.empty());
  EXPECT_EQ(f.Rules->SpellPresetNames[kHealing][2], u"Ward");
}

}  // namespace

/*
 * Writes the spells and school presets as "Spells.Ini" texts and keeps the names of the several
 * languages in step with the table. A spell record holds its texts in one language, while
 * TSpellNamesByLanguage holds them for each language; saving and switching copy between the two.
 * InfoSpell_SaveSpells first builds the texts in memory through AddSpell and AddSchool, and saves
 * them only if the keyword lookups reported no error. The order of the sections carries the spell
 * numbers, so nothing may be skipped or moved.
 */
#include "editor/Info_Spell/SpellsFile.h"

#include <algorithm>

#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/CodePage.h"

namespace {

// The three tests together mark a record that stands for a school section. A spell made by
// TSpellsEditor::Add has a kind and a school and so does not match.
bool HoldsSchoolPlace(const TSpell& spell) {
  return spell.School == 0 && spell.Kind == 0 && spell.Name.empty();
}

void AddFlag(TWideStringList& list, std::string_view key, bool value) {
  if (value) RulesList_Add(list, key, "Y");
}

// Zero and negative values write no key. ResultMultiply goes straight to RulesList_Add instead,
// whatever its value.
void AddPositive(TWideStringList& list, std::string_view key, int32_t value) {
  if (value > 0) RulesList_Add(list, key, value);
}

// Opens the spell's section, so AddSpell must call it on a list before adding the spell's other
// keys there. The name is written even when empty, the description only when something is left
// after trimming.
void AddTexts(TWideStringList& list, int32_t n, const TNamesLang& texts) {
  RulesList_Section(list, n);
  RulesList_AddWide(list, "Name", texts.Name);
  const std::u16string descript = TrimWideStr(texts.Descript);
  if (!descript.empty()) RulesList_AddWide(list, "Descript", descript);
}

// The values 1, 2, 3, 4 give "1,2,3,4"; a count of 0 gives an empty text.
std::string Joined(const int32_t* values, int32_t count) {
  std::string text;
  for (int32_t v = 0; v < count; ++v) text += (v > 0 ? "," : "") + std::to_string(values[v]);
  return text;
}

void AddSpell(TRulesFileSet& files, const TRulesTables& rules, TSpellNamesByLanguage& names, int32_t n,
              int32_t textLanguage, TRulesSave& check) {
  const TSpell& spell = rules.SpellTable[n];
  const std::string where = "Spells.Ini [" + std::to_string(n) + "]";
  TNamesLang& own = names.Lang[static_cast<size_t>(textLanguage)][n];
  // This has to come before the language loop, which would otherwise write the text language's old
  // texts.
  own = {spell.Name, spell.Descript};
  TWideStringList& base = files.Base;
  AddTexts(base, n, own);
  for (int32_t k = 0; k < EditorLanguageCount; ++k) {
    TWideStringList* list = files.Language(k);
    const TNamesLang& texts = names.Lang[static_cast<size_t>(k)][n];
    if (list != nullptr && !texts.Name.empty()) AddTexts(*list, n, texts);
  }
  RulesList_Add(base, "Image", spell.Image);
  AddFlag(base, "Tested", spell.Tested);
  AddFlag(base, "BonusOk", spell.BonusOk);
  const std::string file = TrimStr(spell.File);
  if (!file.empty()) RulesList_Add(base, "File", file);
  if (!spell.VideoEffect.empty()) RulesList_Add(base, "VideoEffect", spell.VideoEffect);
  RulesList_Add(base, "Mode", RulesList_Word(SpellSchoolNames, spell.School, check, where, "Mode"));
  // Kinds 9 and 10 are looked up in the same word list as schools 1 to 8.
  RulesList_Add(base, "Global", RulesList_Word(SpellSchoolNames, spell.Kind, check, where, "Global"));
  // 0 for none and -1 for base are written as bare numbers too.
  const int32_t previous = spell.Previous;
  // A number past the table names no spell: it is written alone.
  RulesList_Add(base, "Previous",
                previous > 0 && previous <= MaxSpells
                    ? RulesText_NumberAndName(previous, Wide_ToUtf8(rules.SpellTable[previous].Name))
                    : std::to_string(previous));
  AddPositive(base, "CostGold", spell.CostGold);
  AddPositive(base, "Level", spell.Level);
  AddPositive(base, "CostMana", spell.CostMana);
  AddPositive(base, "Time", spell.Time);
  AddFlag(base, "MassEffect", spell.MassEffect);
  AddFlag(base, "CurseSpell", spell.CurseSpell);
  AddFlag(base, "BlessSpell", spell.BlessSpell);
  static constexpr std::string_view kEffectKeys[3] = {"Effect1", "Effect2", "Effect3"};
  for (int32_t j = 0; j < 3; ++j) {
    // A skipped row leaves its key out, and the others keep their own numbers: with only the
    // second effect set, Effect2 is written alone.
    if (spell.Effect[j] == 0) continue;
    std::string value(RulesList_Word(SpellEffectNames, spell.Effect[j], check, where, kEffectKeys[j]));
    // After the effect's word come value, add and percent, for example 5,2,10. The bonus is a
    // fifth part, present only when it is not 0.
    value += "," + std::to_string(spell.EffectValue[j]) + "," + std::to_string(spell.EffectAdd[j]) + "," +
             std::to_string(spell.EffectPercent[j]);
    if (spell.EffectBonus[j] != 0)
      value += "," + std::string(
                         RulesList_Word(BonusTypeNames, spell.EffectBonus[j], check, where, kEffectKeys[j]));
    RulesList_Add(base, kEffectKeys[j], value);
  }
  RulesList_Add(base, "ResultMultiply", spell.ResultMultiply);
  // The loader reads it and the project's spells use it.
  if (spell.CostManaDecrease != 0) RulesList_Add(base, "CostManaDecrease", spell.CostManaDecrease);
  // An empty second condition before a third is written as cNone, so the third keeps its place.
  const int32_t conditions = spell.Condition[2] != 0 ? 3 : spell.Condition[1] != 0 ? 2 : 1;
  // Codes 4, 0, 15 give three words, while 4, 0, 0 gives one.
  std::string condition;
  for (int32_t j = 0; j < conditions; ++j)
    condition += (j > 0 ? "," : "") + std::string(RulesList_Word(SpellConditionNames, spell.Condition[j],
                                                                 check, where, "Condition"));
  RulesList_Add(base, "Condition", condition);
  RulesList_Add(base, "SpellPower", Joined(spell.SpellPower, 4));
  RulesList_Add(base, "SpellStrength", Joined(spell.SpellStrength, 4));
  base.Add(u"");
}

void AddSchool(TWideStringList& base, const TRulesTables& rules, int32_t school) {
  base.AddUtf8("[" + std::string(SpellSchoolNames[static_cast<size_t>(school)]) + "]");
  for (int32_t p = 1; p <= SpellPresetsPerSchool; ++p) {
    // The name goes from its wide text: no letter is lost to a code page.
    std::u16string line = u"Preset" + Utf8_ToWide(std::to_string(p)) + u"=" +
                          rules.SpellPresetNames[static_cast<size_t>(school)][static_cast<size_t>(p)];
    // Empty places are left out, so the numbers 3, 0, 7 are written as ",3,7". The spells go out
    // as plain numbers, which therefore have to match the order of the sections.
    for (int32_t v = 1; v <= SpellPresetValueCount; ++v) {
      const int32_t spell =
          rules
              .SpellPresetValues[static_cast<size_t>(school)][static_cast<size_t>(p)][static_cast<size_t>(v)];
      if (spell > 0) line += u"," + Utf8_ToWide(std::to_string(spell));
    }
    base.Add(line);
  }
}

}  // namespace

// The table is cleared first, so no texts of an earlier load remain. Section index 0 belongs to
// spell 1; from index MaxSpells on the number is -1, as the table has no row for it.
void SpellNamesByLanguage_Load(TSpellNamesByLanguage& names, TGameData& data) {
  for (auto& language : names.Lang) language.Clear();
  RulesNames_Read(
      data, "Spells.Ini", [](TIniFile&, int32_t section) { return section < MaxSpells ? section + 1 : -1; },
      [&names](int32_t n, int32_t k, TNamesLang&& texts) {
        names.Lang[static_cast<size_t>(k)][n] = std::move(texts);
      });
}

TRulesSave InfoSpell_SaveSpells(const TRulesTables& rules, TSpellNamesByLanguage& names,
                                const TGameData& data, int32_t textLanguage) {
  TRulesSave result;
  if (rules.SpellCount <= 0) return result;
  if (rules.SpellCount > MaxSpells || textLanguage < 0 || textLanguage >= EditorLanguageCount) {
    result.Errors.push_back("Spells.Ini -> " + std::to_string(rules.SpellCount) + " SPELLS OR LANGUAGE " +
                            std::to_string(textLanguage) + " OUT OF RANGE, NOTHING WRITTEN");
    return result;
  }
  // Keyword errors are gathered apart from result, which the file set reports into. If there are
  // any, check is returned and the built texts are dropped without a save.
  TRulesSave check;
  TRulesFileSet files(data, textLanguage, result);
  int32_t school = 1;
  for (int32_t n = 1; n <= rules.SpellCount; ++n) {
    // With blank records at 5 and 9, the first school goes to place 5, the second to place 9, and
    // the other six follow the last spell in the loop below. Once the schools are used up, a blank
    // record is written as a spell.
    if (school < SpellPresetSchools && HoldsSchoolPlace(rules.SpellTable[n]))
      AddSchool(files.Base, rules, school++);
    else
      AddSpell(files, rules, names, n, textLanguage, check);
  }
  for (; school < SpellPresetSchools; ++school) AddSchool(files.Base, rules, school);
  if (!check.Ok()) return check;
  files.Save("Spells.Ini");
  return result;
}

void SpellNamesByLanguage_Switch(TRulesTables& rules, TSpellNamesByLanguage& names, int32_t from,
                                 int32_t to) {
  if (!RulesTexts_Languages(from, to)) return;
  for (int32_t n = 1; n <= std::min(rules.SpellCount, MaxSpells); ++n) {
    TSpell& spell = rules.SpellTable[n];
    // A spell keeps name and description as separate members, so they travel through a temporary
    // pair and are copied back after the switch.
    TNamesLang shown{spell.Name, spell.Descript};
    RulesTexts_Switch(shown, names.Lang[size_t(from)][n], names.Lang[size_t(to)][n]);
    spell.Name = shown.Name, spell.Descript = shown.Descript;
  }
}

/*
 * Edits the spells and their presets directly in the rules tables, with no window attached.
 * FillList turns the chosen school into ListSpells and BattleSpells, Show picks a line and gives
 * its spell as control lines, and Store turns such lines back into the spell's codes. Those lines
 * have a meaning only against the lists they were made from, so the lists must be current when
 * Fields or Store runs and must be refilled when a spell changes school or number. The preset
 * editor holds one preset as a compact list and writes it back whole after an edit.
 */
#include "editor/Info_Spell/SpellsEditing.h"

#include <algorithm>

#include "engine/Tv6_System/Files.h"

// Builds both directions of the lookup in one pass. With the codes 5, 7, 5 in the group,
// CodeAtPosition becomes 0, 5, 7, 5, while PositionOfCode[5] is 3 because the later line
// overwrites the earlier one. A code of BonusTypeCount or more still takes its line, so that the
// lines stay in step with the table, but it gets no reverse entry.
TSpellBonusList SpellBonusList_Make(const TRulesTables& rules) {
  TSpellBonusList list;
  list.CodeAtPosition.assign(1, 0);
  // The clamp keeps the loop inside the group's places when the stored count is negative or too
  // large.
  const int32_t count = std::clamp(rules.BonusGroupCounts[SpellEffectGroup], 0, BonusPlaces);
  for (int32_t i = 1; i <= count; ++i) {
    const uint8_t code = rules.BonusTTXTable[SpellEffectGroup][i].Type;
    list.CodeAtPosition.push_back(code);
    if (code < BonusTypeCount) list.PositionOfCode[code] = i;
  }
  return list;
}

bool SpellEffect_HasValues(int32_t effect) { return effect >= 1 && effect <= 17; }

void SpellFields_EffectChanged(TSpellFields& f, int32_t row) {
  const size_t r = size_t(row);
  if (!SpellEffect_HasValues(f.Effect[r])) f.Value[r] = f.Add[r] = f.Percent[r] = 0;
  f.BonusLine[r] = 0;
}

// Bonus is declared first and so is built from the parameter, before rules_ is bound. It is a
// snapshot: later changes to the bonus table do not reach it. The spell lists stay empty until
// SelectSchool or FillList runs.
TSpellsEditor::TSpellsEditor(TRulesTables& rules, TSpellNamesByLanguage* names, bool modCurrent)
    : Bonus(SpellBonusList_Make(rules)), rules_(rules), names_(names), mod_(modCurrent) {}

// Rebuilds both lists from the table but leaves CurrentSpell and CurrentSpellLine alone. The
// caller must set them anew, since a spell may now stand on another line or on none.
void TSpellsEditor::FillList() {
  std::vector<std::pair<int32_t, int32_t>> keyed;  // key, spell
  for (int32_t n = 1; n <= std::min(rules_.SpellCount, MaxSpells); ++n) {
    const TSpell& s = rules_.SpellTable[n];
    if (s.School != School) continue;
    // Adding 100 puts the rituals behind the battle spells: a battle spell of level 3 has key 3, a
    // ritual of level 1 has key 101.
    keyed.emplace_back(s.Level + (s.Kind == SpellKindRitual ? 100 : 0), n);
  }
  // Selection sort, smallest first: each place takes the first smallest key of the rest by a swap.
  for (size_t p = 0; p + 1 < keyed.size(); ++p) {
    // The swap does not keep equal keys in table order. Keys 2a, 2b, 1 become 1, 2b, 2a, because
    // 2a is swapped to the far end. A stable sort would give a different list.
    size_t best = p;
    for (size_t q = p + 1; q < keyed.size(); ++q)
      if (keyed[q].first < keyed[best].first) best = q;
    std::swap(keyed[p], keyed[best]);
  }
  ListSpells.clear();
  BattleSpells.clear();
  for (const auto& [key, spell] : keyed) {
    ListSpells.push_back(spell);
    if (rules_.SpellTable[spell].Kind == SpellKindBattle) BattleSpells.push_back(spell);
  }
}

// An empty school gets its first spell from Add, which copies the spell still current from the
// school shown before. Add fills the list and shows the new spell itself, so no Show follows in
// that case.
void TSpellsEditor::SelectSchool(int32_t school) {
  School = std::clamp(school, 1, 8);
  FillList();
  std::string error;
  if (ListSpells.empty())
    Add(error);
  else
    Show(0);
}

// A number outside 1..SpellCount gives default fields. The result depends on the shown school,
// because a Previous spell is looked up in BattleSpells.
TSpellFields TSpellsEditor::Fields(int32_t n) const {
  TSpellFields f;
  if (n < 1 || n > rules_.SpellCount) return f;
  const TSpell& s = rules_.SpellTable[n];
  f.Name = s.Name;
  f.Descript = s.Descript;
  f.SchoolLine = s.School - 1;
  f.KindLine = s.Kind - SpellKindBattle;
  f.Level = s.Level, f.Time = s.Time, f.CostGold = s.CostGold, f.CostMana = s.CostMana;
  f.CostManaDecrease = s.CostManaDecrease, f.ResultMultiply = s.ResultMultiply;
  f.MassEffect = s.MassEffect, f.CurseSpell = s.CurseSpell, f.BlessSpell = s.BlessSpell;
  f.Tested = s.Tested, f.BonusOk = s.BonusOk;
  for (size_t r = 0; r < 3; ++r) {
    f.Effect[r] = s.Effect[r];
    f.Value[r] = s.EffectValue[r], f.Add[r] = s.EffectAdd[r], f.Percent[r] = s.EffectPercent[r];
    // A row without an effect shows "no bonus", whatever code is stored.
    f.BonusLine[r] =
        f.Effect[r] > 0 && s.EffectBonus[r] < BonusTypeCount ? Bonus.PositionOfCode[s.EffectBonus[r]] : 0;
    // A bonus the list does not show is kept.
    if (f.Effect[r] > 0 && s.EffectBonus[r] != 0 && f.BonusLine[r] == 0) f.BonusLine[r] = -1;
  }
  // A code the lists do not show (a first condition 0, a later cEmpty) has no line: it is kept.
  f.ConditionLine[0] = s.Condition[0] >= 1 && s.Condition[0] <= 10 ? s.Condition[0] - 1 : -1;
  for (size_t c = 1; c < 3; ++c) {
    const int32_t code = s.Condition[c];
    f.ConditionLine[c] = code == 0 ? 0 : code >= 12 && code <= 22 ? code - 11 : -1;
  }
  // This sets the answer for a file that is not listed; a match in the loop replaces it, and with
  // two equal names the later line wins.
  f.VideoEffectLine = s.VideoEffect.empty() ? 0 : -1;
  for (size_t i = 0; i < rules_.EffectFiles.size(); ++i)
    if (rules_.EffectFiles[i] == s.VideoEffect) f.VideoEffectLine = int32_t(i) + 1;
  if (s.Previous == 0) {
    f.PreviousLine = 0;
  } else if (s.Previous < 0) {
    f.PreviousLine = 1;
  } else {
    const auto at = std::find(BattleSpells.begin(), BattleSpells.end(), s.Previous);
    f.PreviousLine = at == BattleSpells.end() ? -1 : int32_t(at - BattleSpells.begin()) + 2;
  }
  f.File = s.File;
  return f;
}

// A line outside the list clears the selection, after which Store changes nothing.
TSpellFields TSpellsEditor::Show(int32_t line) {
  if (line < 0 || line >= int32_t(ListSpells.size())) {
    CurrentSpell = 0, CurrentSpellLine = -1;
    return {};
  }
  CurrentSpellLine = line;
  CurrentSpell = ListSpells[size_t(line)];
  return Fields(CurrentSpell);
}

// The inverse of Fields. False does not mean failure: it is also the answer when the spell was
// stored and kept its school. After a change of school the spell leaves the filtered list, so
// CurrentSpellLine becomes -1 while CurrentSpell still names it.
bool TSpellsEditor::Store(const TSpellFields& f) {
  if (CurrentSpell < 1 || CurrentSpell > rules_.SpellCount) return false;
  TSpell& s = rules_.SpellTable[CurrentSpell];
  const uint8_t school = s.School;
  s.Name = f.Name;
  s.Descript = f.Descript;
  s.Tested = f.Tested, s.BonusOk = f.BonusOk;
  s.School = uint8_t(std::clamp(f.SchoolLine + 1, 1, 8));
  s.Kind = uint8_t(std::clamp(f.KindLine, 0, 1) + SpellKindBattle);
  s.Time = f.Time, s.MassEffect = f.MassEffect, s.CurseSpell = f.CurseSpell, s.BlessSpell = f.BlessSpell;
  // An effect of 0 drops the row's bonus. Otherwise line -1 leaves the stored code as it is, and a
  // line past the list gives 0.
  for (size_t r = 0; r < 3; ++r) {
    s.Effect[r] = uint8_t(std::clamp(f.Effect[r], 0, int32_t(SpellEffectNames.size()) - 1));
    s.EffectValue[r] = int16_t(f.Value[r]), s.EffectAdd[r] = int16_t(f.Add[r]);
    s.EffectPercent[r] = int16_t(f.Percent[r]);
    if (s.Effect[r] < 1)
      s.EffectBonus[r] = 0;
    else if (f.BonusLine[r] >= 0)
      s.EffectBonus[r] = f.BonusLine[r] < int32_t(Bonus.CodeAtPosition.size())
                             ? Bonus.CodeAtPosition[size_t(f.BonusLine[r])]
                             : 0;
  }
  if (f.ConditionLine[0] >= 0) s.Condition[0] = uint8_t(f.ConditionLine[0] + 1);
  for (size_t c = 1; c < 3; ++c)
    if (f.ConditionLine[c] >= 0)
      s.Condition[c] = f.ConditionLine[c] == 0 ? 0 : uint8_t(f.ConditionLine[c] + 11);
  s.Level = f.Level, s.CostGold = f.CostGold, s.CostMana = f.CostMana;
  s.CostManaDecrease = f.CostManaDecrease, s.ResultMultiply = f.ResultMultiply;
  s.File = f.File;
  if (f.VideoEffectLine == 0)
    s.VideoEffect.clear();
  else if (f.VideoEffectLine > 0 && f.VideoEffectLine <= int32_t(rules_.EffectFiles.size()))
    s.VideoEffect = rules_.EffectFiles[size_t(f.VideoEffectLine - 1)];
  // The line refers to BattleSpells as it was when the controls were filled, so this must be done
  // before FillList rebuilds that list.
  if (f.PreviousLine == 0)
    s.Previous = 0;
  else if (f.PreviousLine == 1)
    s.Previous = -1;
  else if (f.PreviousLine >= 2 && f.PreviousLine - 2 < int32_t(BattleSpells.size()))
    s.Previous = BattleSpells[size_t(f.PreviousLine - 2)];
  if (s.School == school) return false;
  FillList();
  CurrentSpellLine = LineOf(CurrentSpell);
  return true;
}

int32_t TSpellsEditor::LineOf(int32_t spell) const {
  const auto at = std::find(ListSpells.begin(), ListSpells.end(), spell);
  return at == ListSpells.end() ? -1 : int32_t(at - ListSpells.begin());
}

std::u16string TSpellsEditor::LineText(int32_t spell) const {
  if (spell < 1 || spell > rules_.SpellCount) return {};
  const TSpell& s = rules_.SpellTable[spell];
  const std::string level = std::to_string(s.Level) + " ";
  return std::u16string(level.begin(), level.end()) + s.Name;
}

// Fails only when the table is full. The new spell takes the number after the last one, so the
// existing numbers and the links to them stay valid.
bool TSpellsEditor::Add(std::string& error) {
  if (rules_.SpellCount >= MaxSpells) {
    error = "Spells: the table holds " + std::to_string(MaxSpells) + " spells, no more can be added";
    return false;
  }
  const int32_t source = CurrentSpell >= 1 && CurrentSpell <= rules_.SpellCount ? CurrentSpell : 0;
  const int32_t n = ++rules_.SpellCount;
  TSpell& s = rules_.SpellTable[n];
  s = source ? rules_.SpellTable[source] : TSpell{};
  s.Name = u"+ " + s.Name;
  // The copy joins the shown school, so a school never stays empty.
  s.School = uint8_t(School);
  // A blank spell has kind 0, which becomes battle here; a copied ritual stays a ritual.
  if (s.Kind != SpellKindRitual) s.Kind = SpellKindBattle;
  // The copied name and description stay in the table's record only. The other languages start
  // without texts, and AddSpell writes no section for a language whose name is empty.
  if (names_)
    for (auto& language : names_->Lang) language[n] = {};
  FillList();
  Show(LineOf(n));
  return true;
}

// Closes the gap by moving the later spells down one place, then repairs what refers to spells by
// number. With 12 spells and 11 deleted, spell 12 becomes 11, place 12 is blanked and the count is
// 11.
bool TSpellsEditor::Delete() {
  if (!CanDelete() || CurrentSpell > rules_.SpellCount) return false;
  const int32_t gone = CurrentSpell, last = rules_.SpellCount;
  for (int32_t i = gone; i < last; ++i) {
    rules_.SpellTable[i] = rules_.SpellTable[i + 1];
    if (names_)
      for (auto& language : names_->Lang) language[i] = language[i + 1];
  }
  rules_.SpellTable[last] = TSpell{};
  if (names_)
    for (auto& language : names_->Lang) language[last] = {};
  rules_.SpellCount = last - 1;
  // Links by number follow the move.
  const auto renumbered = [gone](int32_t spell) {
    // With 11 deleted, 11 becomes 0, 12 becomes 11, and 5 stays. The base link -1 and the empty
    // link 0 lie below the deleted number and pass unchanged.
    return spell == gone ? 0 : spell > gone ? spell - 1 : spell;
  };
  for (int32_t i = 1; i <= rules_.SpellCount; ++i)
    rules_.SpellTable[i].Previous = renumbered(rules_.SpellTable[i].Previous);
  for (auto& school : rules_.SpellPresetValues)
    for (auto& preset : school) {
      // The deleted number must be taken out before the higher ones are lowered, or its successor
      // would be lowered to the same number and removed too. With 11 deleted, 5, 12, 11, 13 first
      // becomes 5, 12, 13, 0 and then 5, 11, 12, 0.
      for (int32_t k = 1; k <= SpellPresetValueCount; ++k) {
        if (preset[size_t(k)] != gone) continue;
        // The entries behind the deleted spell move up.
        std::copy(preset.begin() + k + 1, preset.end(), preset.begin() + k);
        preset.back() = 0;
        // The same place is looked at again, because the entry that moved up may also be the
        // deleted spell.
        --k;
      }
      for (int32_t k = 1; k <= SpellPresetValueCount; ++k)
        if (preset[size_t(k)] > gone) --preset[size_t(k)];
    }
  // Cleared before the school is chosen again, so that a school left empty gets a blank spell and
  // not a copy of the one that took over the number.
  CurrentSpell = 0, CurrentSpellLine = -1;
  SelectSchool(School);
  return true;
}

// The bounds check in front of the table accesses. SpellPresetSchools counts the unused index 0,
// while SpellPresetsPerSchool is itself a valid preset, hence < for one and <= for the other.
bool TSpellPresetEditor::Shown() const {
  return School >= 1 && School < SpellPresetSchools && Preset >= 1 && Preset <= SpellPresetsPerSchool;
}

// Gaps are closed in the Spells copy only. Stored values 3, 0, 7 are listed as 3, 7, and the table
// gets 3, 7, 0 with the next edit.
void TSpellPresetEditor::Show(int32_t school, int32_t preset) {
  School = school, Preset = preset;
  Name.clear(), Spells.clear();
  if (!Shown()) return;
  Name = rules_.SpellPresetNames[size_t(School)][size_t(Preset)];
  const auto& values = rules_.SpellPresetValues[size_t(School)][size_t(Preset)];
  for (int32_t k = 1; k <= SpellPresetValueCount; ++k)
    if (values[size_t(k)] > 0) Spells.push_back(values[size_t(k)]);
}

void TSpellPresetEditor::Store() {
  if (!Shown()) return;
  rules_.SpellPresetNames[size_t(School)][size_t(Preset)] = Name;
  auto& values = rules_.SpellPresetValues[size_t(School)][size_t(Preset)];
  for (int32_t k = 1; k <= SpellPresetValueCount; ++k)
    values[size_t(k)] = size_t(k) <= Spells.size() ? Spells[size_t(k - 1)] : 0;
}

void TSpellPresetEditor::SetName(const std::u16string& name) {
  Name = name;
  Store();
}

bool TSpellPresetEditor::Add(int32_t spell, int32_t line) {
  if (!Shown() || spell < 1) return false;
  const bool insert = line >= 0 && size_t(line) < Spells.size();
  if (!insert && Spells.size() >= size_t(SpellPresetValueCount)) return false;
  Spells.insert(Spells.begin() + (insert ? line : std::ptrdiff_t(Spells.size())), spell);
  if (Spells.size() > size_t(SpellPresetValueCount)) Spells.pop_back();  // an insertion pushes the ninth out
  Store();
  return true;
}

bool TSpellPresetEditor::Delete(int32_t line) {
  if (!Shown() || line < 0 || size_t(line) >= Spells.size()) return false;
  Spells.erase(Spells.begin() + line);
  Store();
  return true;
}

std::string InfoSpell_IconFile(const TGameData& data, std::string_view file) {
  const std::string base = ExtractBaseName(file);
  // Without a base name there is nothing to look for but the bare folder path.
  if (base.empty()) return {};
  const std::string folder = "Common\\Icons\\Spells\\" + base;
  return RulesFiles_FindPicture(data, {folder + ".DDS", folder + ".TGA"});
}

#pragma once
// The spell database window's work without a window: the spells of one school, the shown spell's
// values as the controls hold them, adding and deleting spells, and what the buttons allow.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/Info_Spell/SpellsFile.h"
#include "gamedata/Global/RulesTables.h"

inline constexpr int32_t SpellEffectGroup = 13;  // the bonuses a spell effect may impose
inline constexpr int32_t SpellKindBattle = 9, SpellKindRitual = 10;

// The imposed-bonus lists: the code on each line (line 0 "no bonus") and the line of each code
// (0 for a code not listed; a code listed twice shows on its later line).
struct TSpellBonusList {
  std::vector<uint8_t> CodeAtPosition;
  std::array<int32_t, BonusTypeCount> PositionOfCode{};
};
TSpellBonusList SpellBonusList_Make(const TRulesTables& rules);

// The picture of a spell's icon file for the window's preview: "Common\Icons\Spells\" + the base
// name + ".DDS" as the game shows it, else + ".TGA"; empty when neither is found.
std::string InfoSpell_IconFile(const TGameData& data, std::string_view file);

// A row's three values are edited for the effects eHit .. eTotal; its bonus for any effect.
bool SpellEffect_HasValues(int32_t effect);

// The shown spell as its controls hold them. A line of -1 selects nothing and keeps the stored
// value: a first condition 0, a visual effect or a Previous spell the lists do not show.
struct TSpellFields {
  std::u16string Name, Descript;
  int32_t SchoolLine = 0, KindLine = 0;  // school - 1, kind - 9
  int32_t Level = 0, Time = 0, CostGold = 0, CostMana = 0, CostManaDecrease = 0, ResultMultiply = 0;
  bool MassEffect = false, CurseSpell = false, BlessSpell = false, Tested = false, BonusOk = false;
  std::array<int32_t, 3> Effect{}, Value{}, Add{}, Percent{}, BonusLine{};
  std::array<int32_t, 3> ConditionLine{};  // 1: code - 1; 2, 3: code - 11, 0 for none
  int32_t VideoEffectLine = 0;             // 0 none, i + 1 for EffectFiles[i]
  int32_t PreviousLine = 0;                // 0 none, 1 base, j + 2 for the list's j-th battle spell
  std::string File;
};
// An effect chosen in row r (0..2): its values zeroed when it has none, its bonus "no bonus".
void SpellFields_EffectChanged(TSpellFields& fields, int32_t row);

// The preset editor: preset 1..5 of a school 1..8 as a list of its spells. Each edit goes into the
// tables at once and writes the whole preset (its spells in list order, zeros behind); a preset only
// viewed keeps its gaps.
class TSpellPresetEditor {
 public:
  explicit TSpellPresetEditor(TRulesTables& rules) : rules_(rules) {}

  int32_t School = 0, Preset = 1;  // school 0: none shown yet
  std::u16string Name;
  std::vector<int32_t> Spells;

  void Show(int32_t school, int32_t preset);
  void SetName(const std::u16string& name);
  // The spell inserted at the line (a ninth spell is pushed out), or appended when the line is
  // outside the list. False for no spell, or when appending to nine.
  bool Add(int32_t spell, int32_t line);
  bool Delete(int32_t line);

 private:
  bool Shown() const;
  void Store();
  TRulesTables& rules_;
};

class TSpellsEditor {
 public:
  TSpellsEditor(TRulesTables& rules, TSpellNamesByLanguage* names, bool modCurrent);

  const TSpellBonusList Bonus;
  int32_t School = 1;                 // the filter, 1..8
  std::vector<int32_t> ListSpells;    // the spell of each list line
  std::vector<int32_t> BattleSpells;  // the Previous list's spells after its two fixed lines
  int32_t CurrentSpell = 0, CurrentSpellLine = -1;

  // The school's spells, battle spells by level, then ritual spells by level; a school without
  // spells gets a new one (Add), else its first line is shown. The shown spell is not stored.
  void SelectSchool(int32_t school);
  void FillList();
  TSpellFields Show(int32_t line);
  TSpellFields Fields(int32_t spell) const;
  // Into the current spell; true when its school changed and the list was refilled.
  bool Store(const TSpellFields& fields);
  int32_t LineOf(int32_t spell) const;
  // The list line of a spell: its level, a blank and its name.
  std::u16string LineText(int32_t spell) const;

  bool CanAdd() const { return mod_; }
  bool CanDelete() const { return mod_ && CurrentSpell > rules_.SpellCountLoaded; }
  bool CanSave() const { return mod_; }
  // A copy of the current spell (an empty one without) named "+ " and its name, in the filter's
  // school, appended and shown. False, with the reason, when the table is full.
  bool Add(std::string& error);
  // Deletes the current spell when it was added since the load. The spells behind it move down,
  // and so do the Previous links, the presets and the texts of every language that name them; a
  // link to the deleted spell becomes none. The filter is chosen again.
  bool Delete();

 private:
  TRulesTables& rules_;
  TSpellNamesByLanguage* names_;
  bool mod_;
};

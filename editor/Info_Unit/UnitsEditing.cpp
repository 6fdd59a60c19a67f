/*
 * Carries edits from a copy of a unit record back into the rules tables and keeps a filtered list
 * and its selection in step with them. Storing compares what the controls showed with what they
 * hold now, field by field as raw bytes, and writes the differences to the table. Adding, deleting
 * and changing the filter keep one order: change the tables or the filter, rebuild the list of
 * unit numbers, then select a line. The strength estimate borrows the selected unit's table entry
 * for the time of one recalculation.
 */
#include "editor/Info_Unit/UnitsEditing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/System/CodePage.h"

namespace {

using TUnitTable = TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>;

// Compares raw bytes, so one helper serves fields of any type and alignment; in a text field the
// bytes behind its end count too.
bool Differs(const TUnit& now, const TUnit& shown, size_t offset, size_t size) {
  return std::memcmp(reinterpret_cast<const unsigned char*>(&now) + offset,
                     reinterpret_cast<const unsigned char*>(&shown) + offset, size) != 0;
}

void Take(TUnit& stored, const TUnit& now, size_t offset, size_t size) {
  std::memcpy(reinterpret_cast<unsigned char*>(&stored) + offset,
              reinterpret_cast<const unsigned char*>(&now) + offset, size);
}

// Takes the bytes of one field from now where now differs from shown.
void TakeEdited(TUnit& stored, const TUnit& now, const TUnit& shown, size_t offset, size_t size) {
  if (Differs(now, shown, offset, size)) Take(stored, now, offset, size);
}

// The first count elements of an array field, each an edit of its own.
void TakeEachEdited(TUnit& stored, const TUnit& now, const TUnit& shown, size_t offset, size_t count,
                    size_t size) {
  // Element k lies k * size bytes into the field: the third default item, of 4 bytes, starts at 8.
  for (size_t k = 0; k < count; ++k) TakeEdited(stored, now, shown, offset + k * size, size);
}

}  // namespace

// Offset and size come from one field name, so they cannot disagree. The macro needs stored, now
// and shown in scope under these names.
#define TV_UNIT_EDITED(field) TakeEdited(stored, now, shown, offsetof(TUnit, field), sizeof(TUnit::field))

// Stored 4, shown 0, now 0 keeps the 4; now 2 stores 2. Fields not named here, such as Strength,
// Surrender and Equipment, are left alone, so a field made editable needs a line of its own.
void Unit_MergeEdits(TUnit& stored, const TUnit& now, const TUnit& shown) {
  TV_UNIT_EDITED(BaseType);
  TV_UNIT_EDITED(TypeIndex);
  TV_UNIT_EDITED(Reserved8);  // a named character's own-parameters flag
  TV_UNIT_EDITED(Used);
  TV_UNIT_EDITED(Level);
  TV_UNIT_EDITED(Name);
  TV_UNIT_EDITED(VoiceTag);
  TV_UNIT_EDITED(FileName);
  TV_UNIT_EDITED(Nature);
  TV_UNIT_EDITED(Kind);
  TV_UNIT_EDITED(LevelUp);
  TV_UNIT_EDITED(UseAllWeapon);
  TV_UNIT_EDITED(UseAllDefence);
  TV_UNIT_EDITED(MagicSchool);
  TV_UNIT_EDITED(EquipmentType);
  TV_UNIT_EDITED(Weapon);
  TV_UNIT_EDITED(Dagger);
  TV_UNIT_EDITED(Armor);
  TV_UNIT_EDITED(Sex);
  TV_UNIT_EDITED(Shield);
  TV_UNIT_EDITED(Alignment);
  TV_UNIT_EDITED(Horse);
  TV_UNIT_EDITED(Cost);
  TV_UNIT_EDITED(StrengthMultipler);
  TV_UNIT_EDITED(StartExpirience);
  TV_UNIT_EDITED(LevelMultipler);
  // The base statistics count as one edit: changing one copies the whole array, unlike the bonuses
  // below, which go byte by byte.
  TV_UNIT_EDITED(BaseStats);
  TakeEachEdited(stored, now, shown, offsetof(TUnit, Bonus), UnitBonusBytes, 1);
  TakeEachEdited(stored, now, shown, offsetof(TUnit, BonusAdd), UnitBonusBytes, 1);
  for (size_t s = 0; s < size_t(UnitStatCount); ++s) {
    // Whole and tenths together: one edit of the growth.
    const size_t whole = offsetof(TUnit, GrowthWhole) + s * sizeof(int16_t);
    const size_t tenths = offsetof(TUnit, GrowthTenths) + s * sizeof(int16_t);
    // From 2.5 to 3.5 only the whole part differs, yet the tenths are copied too, so the stored
    // pair never mixes halves of two numbers.
    if (Differs(now, shown, whole, sizeof(int16_t)) || Differs(now, shown, tenths, sizeof(int16_t))) {
      Take(stored, now, whole, sizeof(int16_t));
      Take(stored, now, tenths, sizeof(int16_t));
    }
  }
  TakeEachEdited(stored, now, shown, offsetof(TUnit, DefaultEquipment), 4, sizeof(int32_t));
  TV_UNIT_EDITED(LevelUpName);
  TV_UNIT_EDITED(UseQuiver);
  TakeEachEdited(stored, now, shown, offsetof(TUnit, NextUnit), 3, sizeof(int32_t));
  TV_UNIT_EDITED(ImportantNPC);
  TV_UNIT_EDITED(ReplaceHead);
  TV_UNIT_EDITED(UniqueId);
  TV_UNIT_EDITED(SortGroup);
  TV_UNIT_EDITED(TagName);
  TV_UNIT_EDITED(GarrisonUnit);
}

#undef TV_UNIT_EDITED

int32_t UnitKind_Line(int32_t typeLine, uint8_t kind) {
  if (typeLine < 0 || typeLine > 3) return 0;
  for (int32_t line = 0; line < KindCountByNature[size_t(typeLine)]; ++line)
    if (KindsByNature[size_t(typeLine)][size_t(line)] == kind) return line;
  return 0;
}

uint8_t UnitKind_Code(int32_t typeLine, int32_t line) {
  if (typeLine < 0 || typeLine > 3 || line < 0 || line >= KindCountByNature[size_t(typeLine)]) return 0;
  return KindsByNature[size_t(typeLine)][size_t(line)];
}

TUnitBonusLists UnitBonusLists_Make(const TRulesTables& rules) {
  TUnitBonusLists lists;
  for (int32_t g = 1; g <= UnitBonusGroups; ++g) {
    // The count comes from the loaded rules, so it is held to the places the table has before it
    // bounds the loop.
    const int32_t count = std::clamp(rules.BonusGroupCounts[g], 0, BonusPlaces);
    std::vector<uint8_t>& codes = lists.CodeAtPosition[size_t(g - 1)];
    codes.assign(1, 0);
    for (int32_t m = 1; m <= count; ++m) {
      const uint8_t code = rules.BonusTTXTable[g][m].Type;
      codes.push_back(code);
      // A code outside the known types still gets its list line, which keeps the later lines in
      // place, but no way back from code to line.
      if (code < BonusTypeCount) lists.PositionOfCode[size_t(g - 1)][code] = m;  // a later place wins
    }
  }
  return lists;
}

// The rules and the named count are held by reference and must outlive the editor. Bonus is
// declared before rules_ and so initialised first, which is why it reads the parameter; it is
// built once and does not follow later changes of the bonus groups.
TUnitsEditor::TUnitsEditor(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t& namedCount,
                           TMapScenario* map, bool modCurrent)
    : Bonus(UnitBonusLists_Make(rules)),
      rules_(rules),
      names_(names),
      namedCount_(namedCount),
      map_(map),
      mod_(modCurrent) {}

// ListUnits holds unit numbers, which go stale once a unit is added or deleted. The selection is
// not touched here, so callers set it afterwards.
void TUnitsEditor::Refill() {
  PreviousFilter = Filter;
  ListUnits = Units_List(rules_, Filter, NamedMode, namedCount_);
}

bool TUnitsEditor::SelectFilter(int32_t line, const std::string& newName) {
  if (UnitFilter_Refused(line) || line < 0 || line > UnitFilterNamed) return false;
  Filter = line;
  NamedMode = line == UnitFilterNamed;
  Refill();
  std::string error;
  if (ListUnits.empty() && NamedMode)
    Add(newName, error);
  else
    Show(ListUnits.empty() ? -1 : 0);
  return true;
}

// A line outside the list clears the selection: line -1, unit 0. Callers rely on this for an empty
// list.
void TUnitsEditor::Show(int32_t line) {
  const bool valid = line >= 0 && line < int32_t(ListUnits.size());
  CurrentLine = valid ? line : -1;
  CurrentUnit = valid ? ListUnits[size_t(line)] : 0;
}

TUnitFields TUnitsEditor::Fields(int32_t unit) const {
  TUnitFields f;
  if (unit == 0 || !TUnitTable::InRange(unit)) return f;
  const TUnit& u = rules_.UnitTypeTable[unit];
  f.Name = RulesText_Wide(rules_.UnitTypeNames[unit].Name, u.Name.Get(), sizeof(u.Name.Chars));
  f.Record = u;
  f.Fall = rules_.UnitFallSounds[unit];
  return f;
}

void TUnitsEditor::Store(const TUnitFields& now, const TUnitFields* shown) {
  if (CurrentUnit == 0 || !TUnitTable::InRange(CurrentUnit)) return;
  // A copy taken before the merge: without shown it is the base of comparison, and the name and
  // sound checks below still need the old values after the record has changed.
  const TUnitFields stored = Fields(CurrentUnit);
  const TUnitFields& before = shown ? *shown : stored;
  TUnit& u = rules_.UnitTypeTable[CurrentUnit];
  Unit_MergeEdits(u, now.Record, before.Record);
  // The record's name and its wide form together, so characters outside the code page survive.
  if (now.Name != before.Name) {
    // Runs after the merge, so this name replaces any the merge took from the record. A name of 45
    // characters keeps its first 40 in both forms.
    const std::u16string name = now.Name.substr(0, 40);
    u.Name.Set(Wide_ToNarrow(name));
    rules_.UnitTypeNames[CurrentUnit].Name = name;
  }
  TUnitFallSound& fall = rules_.UnitFallSounds[CurrentUnit];
  if (!(now.Fall.FallSound == before.Fall.FallSound)) fall.FallSound = now.Fall.FallSound;
  if (now.Fall.FallSoundDelay != before.Fall.FallSoundDelay) fall.FallSoundDelay = now.Fall.FallSoundDelay;
}

bool TUnitsEditor::Add(const std::string& newName, std::string& error) {
  const int32_t n = NamedMode ? Units_AddNamed(rules_, namedCount_, newName, error)
                              : Units_AddType(rules_, CurrentUnit, error);
  if (n == 0) return false;
  // The new number may have belonged to a deleted unit, so its texts are emptied in every
  // language.
  if (names_)
    for (auto& language : names_->Lang) language[n] = {};
  Refill();
  const auto at = std::find(ListUnits.begin(), ListUnits.end(), n);
  Show(at == ListUnits.end() ? -1 : int32_t(at - ListUnits.begin()));
  if (CurrentUnit == 0) CurrentUnit = n;  // the filter does not show it
  return true;
}

bool TUnitsEditor::Delete(const std::string& newName) {
  if (!CanDelete()) return false;
  const int32_t line = CurrentLine;
  const bool done = CurrentUnit < 0 ? Units_DeleteNamed(rules_, names_, namedCount_, CurrentUnit, map_)
                                    : Units_DeleteType(rules_, names_, CurrentUnit);
  if (!done) return false;
  Refill();
  std::string error;
  // Deleting the last named character starts a new one at once; the deletion counts as done
  // whatever Add returns.
  if (NamedMode && namedCount_ == 0) return Add(newName, error), true;
  Show(std::min(line, int32_t(ListUnits.size()) - 1));
  return true;
}

uint16_t TUnitsEditor::EstimateStrength(const TUnitRules& unitRules, const TUnit& work) {
  if (CurrentUnit == 0 || !TUnitTable::InRange(CurrentUnit)) return 0;
  // The recalculation reads the type from the table unless it works on the table's entry itself.
  TUnit& slot = rules_.UnitTypeTable[CurrentUnit];
  const TUnit stored = slot;
  slot = work;
  slot.TypeIndex = CurrentUnit;
  // The worn items are emptied first, so that nothing but the four default items in the first four
  // places counts.
  std::memset(slot.Equipment, 0, sizeof slot.Equipment);
  std::memcpy(slot.Equipment, slot.DefaultEquipment, 4 * sizeof(int32_t));
  std::memcpy(slot.CurrentBonus, slot.Bonus, sizeof slot.Bonus);
  std::memcpy(slot.CurrentBonusAdd, slot.BonusAdd, sizeof slot.BonusAdd);
  slot.ExperienceLevel = 0;
  std::vector<int32_t> removed;
  Unit_Recalc(unitRules, slot, RecalcRefresh, -1, removed);
  const uint16_t strength = slot.Strength;
  // Puts the whole entry back, the recalculation's changes included; a return added before this
  // line would leave the trial record in the table.
  slot = stored;
  return strength;
}

void TUnitsEditor::GenerateAll(const TUnitRules& unitRules) {
  for (int32_t n = 1; n <= std::min(rules_.UnitCount, MaxUnitTypes); ++n)
    Unit_GenerateBase(unitRules, rules_.UnitTypeTable[n]);
}

// Rates the base values as they stand, so after GenerateAll it works from the generated ones.
void TUnitsEditor::CalkStrengthAll(const TUnitRules& unitRules) {
  for (int32_t n = 1; n <= std::min(rules_.UnitCount, MaxUnitTypes); ++n)
    rules_.UnitTypeTable[n].Strength = Unit_RateFresh(unitRules, rules_.UnitTypeTable[n]);
}

void TUnitsEditor::TakeBaseUnit(int32_t base, const std::u16string& name, bool ownParameters) {
  // Accepts only a named character (a negative number) as the target and an existing unit type as
  // the base; otherwise nothing changes.
  if (CurrentUnit >= 0 || !TUnitTable::InRange(CurrentUnit) || base < 1 || base > rules_.UnitCount) return;
  TUnit& u = rules_.UnitTypeTable[CurrentUnit];
  // Copies the whole record, name and base index included, so those are set after it. The fall
  // sound lives in a table of its own and stays the character's.
  u = rules_.UnitTypeTable[base];
  const std::u16string kept = name.substr(0, 40);
  u.Name.Set(Wide_ToNarrow(kept));
  rules_.UnitTypeNames[CurrentUnit].Name = kept;
  u.BaseType = base;
  u.TypeIndex = base;
  u.Reserved8 = ownParameters ? 1 : 0;
}

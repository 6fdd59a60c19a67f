#pragma once
// The unit database window's work without a window: the filtered list, the shown unit as the
// controls hold it, storing only what was edited, adding and deleting through the list tools, and
// the batch tools over every unit type.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/UnitRecalc.h"
#include "editor/Info_Unit/UnitListTools.h"

inline constexpr int32_t UnitFilterNamed = 13;  // the filter's last line: the named characters
inline constexpr int32_t UnitBonusGroups = 8;   // Live .. Spirit, then PLive .. PSpirit

// For each nature 1..4 (the type list's lines 0..3), the Kind codes of the kind list's lines.
inline constexpr std::array<std::array<uint8_t, 12>, 4> KindsByNature = {{
    {1, 5, 6, 7, 8, 20, 9, 10, 11, 12, 13, 14},
    {1, 6, 21},
    {3, 15, 16, 17},
    {4, 18, 19},
}};
inline constexpr std::array<int32_t, 4> KindCountByNature = {12, 3, 4, 3};
// The kind list's line of a code under a type line; 0 when the nature does not offer it.
int32_t UnitKind_Line(int32_t typeLine, uint8_t kind);
// The code of a kind line under a type line; 0 outside the table.
uint8_t UnitKind_Code(int32_t typeLine, int32_t line);

// Per bonus group 1..8: the code on each list line (line 0 "no bonus", code 0) and the line of
// each code (0 for a code the group does not offer).
struct TUnitBonusLists {
  std::array<std::vector<uint8_t>, UnitBonusGroups> CodeAtPosition;
  std::array<std::array<int32_t, BonusTypeCount>, UnitBonusGroups> PositionOfCode{};
};
TUnitBonusLists UnitBonusLists_Make(const TRulesTables& rules);

// The shown unit: its wide name, its record and its fall sound.
struct TUnitFields {
  std::u16string Name;
  TUnit Record{};
  TUnitFallSound Fall{};
};

// The window's edits into the stored record: each field the window edits takes the controls'
// value only where it differs from what the controls showed, so a value the lists cannot show
// (an equipment type 4, an item no list offers, bonuses unlike the rule) survives viewing.
void Unit_MergeEdits(TUnit& stored, const TUnit& now, const TUnit& shown);

class TUnitsEditor {
 public:
  TUnitsEditor(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t& namedCount, TMapScenario* map,
               bool modCurrent);

  int32_t Filter = 0, PreviousFilter = 0;
  bool NamedMode = false;
  std::vector<int32_t> ListUnits;
  int32_t CurrentUnit = 0, CurrentLine = -1;
  const TUnitBonusLists Bonus;

  // False for a refused line (the filter stays). An empty named list gets a new character.
  bool SelectFilter(int32_t line, const std::string& newName);
  void Show(int32_t line);
  TUnitFields Fields(int32_t unit) const;
  // Stores the controls' values; with shown, only those that differ from what was shown.
  void Store(const TUnitFields& now, const TUnitFields* shown = nullptr);

  bool CanAdd() const { return mod_ || NamedMode; }
  bool CanDelete() const {
    return NamedMode || (mod_ && (CurrentUnit > rules_.UnitCountLoaded || CurrentUnit < 0));
  }
  bool CanSave() const { return mod_; }
  bool Add(const std::string& newName, std::string& error);
  bool Delete(const std::string& newName);

  // The strength of the shown unit as the record `work` would make it: its four default items worn,
  // recalculated from its own fields (the table's entry is put back afterwards).
  uint16_t EstimateStrength(const TUnitRules& unitRules, const TUnit& work);
  // Base statistics, bonuses and cost of every unit type from its level, class and kind.
  void GenerateAll(const TUnitRules& unitRules);
  // The strength of every unit type (named characters are left).
  void CalkStrengthAll(const TUnitRules& unitRules);
  // A named character becomes a copy of unit type `base`, keeping its name; its base and image
  // index become the base, its own-parameters flag the given one.
  void TakeBaseUnit(int32_t base, const std::u16string& name, bool ownParameters);

 private:
  void Refill();
  TRulesTables& rules_;
  TUnitNamesByLanguage* names_;
  int32_t& namedCount_;
  TMapScenario* map_;
  bool mod_;
};

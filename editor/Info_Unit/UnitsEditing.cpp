#include "editor/Info_Unit/UnitsEditing.h"

#include <algorithm>

#include "platform/System/CodePage.h"

TUnitsEditor::TUnitsEditor(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t& namedCount,
                           TMapScenario* map, bool modCurrent)
    : rules_(rules), names_(names), namedCount_(namedCount), map_(map), mod_(modCurrent) {}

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

void TUnitsEditor::Show(int32_t line) {
  const bool valid = line >= 0 && line < int32_t(ListUnits.size());
  CurrentLine = valid ? line : -1;
  CurrentUnit = valid ? ListUnits[size_t(line)] : 0;
}

TUnitFields TUnitsEditor::Fields(int32_t unit) const {
  TUnitFields f;
  if (unit == 0 || !TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(unit)) return f;
  const TUnit& u = rules_.UnitTypeTable[unit];
  f.Name = RulesText_Wide(rules_.UnitTypeNames[unit].Name, u.Name.Get(), sizeof(u.Name.Chars));
  f.Level = u.Level, f.Cost = u.Cost;
  f.Base = u.BaseStats, f.GrowthWhole = u.GrowthWhole, f.GrowthTenths = u.GrowthTenths;
  return f;
}

void TUnitsEditor::Store(const TUnitFields& f) {
  if (CurrentUnit == 0 || !TRangeArray<TUnit, -MaxUnitTypes, MaxUnitTypes>::InRange(CurrentUnit)) return;
  TUnit& u = rules_.UnitTypeTable[CurrentUnit];
  // The record's name and its wide form together, so characters outside the code page survive.
  const std::u16string name = f.Name.substr(0, 40);
  u.Name.Set(Wide_ToNarrow(name));
  rules_.UnitTypeNames[CurrentUnit].Name = name;
  u.Level = f.Level, u.Cost = f.Cost;
  u.BaseStats = f.Base, u.GrowthWhole = f.GrowthWhole, u.GrowthTenths = f.GrowthTenths;
}

bool TUnitsEditor::Add(const std::string& newName, std::string& error) {
  const int32_t n = NamedMode ? Units_AddNamed(rules_, namedCount_, newName, error)
                              : Units_AddType(rules_, CurrentUnit, error);
  if (n == 0) return false;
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
  if (NamedMode && namedCount_ == 0) return Add(newName, error), true;
  Show(std::min(line, int32_t(ListUnits.size()) - 1));
  return true;
}

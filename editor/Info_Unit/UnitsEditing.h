#pragma once
// The unit database window's work without a window: the filtered list, the shown unit's base
// values as the controls hold them, and adding and deleting through the list tools.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/Info_Unit/UnitListTools.h"

inline constexpr int32_t UnitFilterNamed = 13;  // the filter's last line: the named characters

// The shown unit's values the window edits. Storing writes them into the stored record, so every
// field the window does not show keeps its value.
struct TUnitFields {
  std::u16string Name;
  int32_t Level = 1, Cost = 0;
  TUnitStats Base{}, GrowthWhole{}, GrowthTenths{};
};

class TUnitsEditor {
 public:
  TUnitsEditor(TRulesTables& rules, TUnitNamesByLanguage* names, int32_t& namedCount, TMapScenario* map,
               bool modCurrent);

  int32_t Filter = 0, PreviousFilter = 0;
  bool NamedMode = false;
  std::vector<int32_t> ListUnits;
  int32_t CurrentUnit = 0, CurrentLine = -1;

  // False for a refused line (the filter stays). An empty named list gets a new character.
  bool SelectFilter(int32_t line, const std::string& newName);
  void Show(int32_t line);
  TUnitFields Fields(int32_t unit) const;
  void Store(const TUnitFields& fields);

  bool CanAdd() const { return mod_ || NamedMode; }
  bool CanDelete() const {
    return NamedMode || (mod_ && (CurrentUnit > rules_.UnitCountLoaded || CurrentUnit < 0));
  }
  bool CanSave() const { return mod_; }
  bool Add(const std::string& newName, std::string& error);
  bool Delete(const std::string& newName);

 private:
  void Refill();
  TRulesTables& rules_;
  TUnitNamesByLanguage* names_;
  int32_t& namedCount_;
  TMapScenario* map_;
  bool mod_;
};

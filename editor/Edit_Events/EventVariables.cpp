/*
 * Keeps the variable list, the scenario's count and the references in event rows in step.
 * Vars_Load copies the names without entry 0; adding and deleting change the count at once, and
 * deleting also renumbers references at once, while the names go back only through Vars_Store.
 */
#include "editor/Edit_Events/EventVariables.h"

#include <algorithm>
#include <cstring>

#include "editor/RavOzav/StoryRowRefs.h"

TVarList Vars_Load(const TMapScenario& map) {
  TVarList list;
  if (map.EventVariableNames.size() > 1)
    list.Names.assign(map.EventVariableNames.begin() + 1, map.EventVariableNames.end());
  return list;
}

void Vars_Add(TVarList& list, TMapScenario& map, std::u16string_view newName) {
  ++map.EventVariableCount;
  list.Names.emplace_back(newName);
  list.Selected = int32_t(list.Names.size()) - 1;
}

void Vars_Rename(TVarList& list, std::u16string_view text) {
  if (list.Selected < 0 || size_t(list.Selected) >= list.Names.size()) return;
  list.Names[size_t(list.Selected)] = text;
}

// With k = 2, value 2 becomes -1, 5 becomes 4 and 1 stays.
int32_t ShiftVarRef(int32_t value, int32_t k) {
  if (value == k) return -1;
  return value > k ? value - 1 : value;
}

void Vars_ShiftRows(TStoryEventRows& rows, int32_t k) {
  VisitEventRows(rows, [k](TStoryRefKind kind, int32_t& v) {
    if (kind == TStoryRefKind::Variable) v = ShiftVarRef(v, k);
  });
}

// The selection is cleared, so a repeated call does nothing until another entry is selected.
bool Vars_Delete(TVarList& list, TMapScenario& map) {
  const int32_t k = list.Selected;
  if (k < 0 || size_t(k) >= list.Names.size()) return false;
  list.Names.erase(list.Names.begin() + k);
  list.Selected = -1;
  --map.EventVariableCount;
  const size_t n = std::min(
      {size_t(std::max(map.StoryEventCount, 0)) + 1, map.StoryEvents.size(), map.StoryEventRows.size()});
  for (size_t e = 1; e < n; ++e) {
    Vars_ShiftRows(map.StoryEventRows[e], k);
    // An event that picks its choice by a variable names it in the record.
    TStoryEventStart& event = map.StoryEvents[e];
    if (event.ChoiceMode != 4) continue;
    int32_t variable;
    // Carried40 holds the index as raw bytes; copying through a local variable avoids an aliased
    // or misaligned access.
    std::memcpy(&variable, event.Carried40, sizeof variable);
    variable = ShiftVarRef(variable, k);
    std::memcpy(event.Carried40, &variable, sizeof variable);
  }
  return true;
}

bool Vars_Store(const TVarList& list, TMapScenario& map) {
  std::vector<std::u16string>& names = map.EventVariableNames;
  const size_t c = list.Names.size();
  bool changed = false;
  if (c == 0) {
    changed = names.size() > 1;  // entry 0 alone holds no name
    names.clear();
  } else {
    // Entry 0 is reserved, so c names need c + 1 entries, name i going to entry i + 1.
    if (names.size() != c + 1) changed = true;
    names.resize(c + 1);
    for (size_t i = 0; i < c; ++i) {
      changed |= names[i + 1] != list.Names[i];
      names[i + 1] = list.Names[i];
    }
  }
  // Vars_Add and Vars_Delete already adjust the count, so this catches only a count that disagreed
  // with the list.
  changed |= map.EventVariableCount != int32_t(c);
  map.EventVariableCount = int32_t(c);
  return changed;
}

int32_t Vars_ComboWidth(const std::vector<std::u16string>& names,
                        const std::function<int32_t(const std::u16string&)>& textWidth, int32_t editHeight) {
  if (names.empty()) return 0;
  int32_t widest = 0;
  for (const std::u16string& name : names) widest = std::max(widest, textWidth(name));
  return widest + editHeight + 7;
}

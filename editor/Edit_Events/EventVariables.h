#pragma once
// The scenario's event variables as the editor's list holds them, without a window. Rows name a
// variable by its position in the list, from 0; the names reach the scenario when the window closes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/Global/MapTables.h"

struct TVarList {
  std::vector<std::u16string> Names;  // variables 1..m - 1 of the scenario, in order
  int32_t Selected = -1;
};

// The list as the window opens: names 1..m - 1.
TVarList Vars_Load(const TMapScenario& map);
// Appends newName, selects it and counts it at once.
void Vars_Add(TVarList& list, TMapScenario& map, std::u16string_view newName);
// The selected entry takes the text; nothing without a selection.
void Vars_Rename(TVarList& list, std::u16string_view text);

// A variable reference after variable k is deleted: later ones move down, k itself names none (-1).
int32_t ShiftVarRef(int32_t value, int32_t k);
// Every variable reference of one event's rows, after variable k is deleted.
void Vars_ShiftRows(TStoryEventRows& rows, int32_t k);
// Deletes the selected variable: the stored rows and the variables that pick choices follow at
// once. False without a selection.
bool Vars_Delete(TVarList& list, TMapScenario& map);

// Stores the names on closing: true when a stored name or the count changed.
bool Vars_Store(const TVarList& list, TMapScenario& map);

// The width of the variable picker: the widest name + the edit height + 7, or 0 without names.
int32_t Vars_ComboWidth(const std::vector<std::u16string>& names,
                        const std::function<int32_t(const std::u16string&)>& textWidth, int32_t editHeight);

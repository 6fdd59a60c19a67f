#pragma once
// The point dialog's work without a window: which settings a marked point shows by its kind, the
// values its controls load, and the store back into the point's record and name.
#include <cstdint>
#include <string>

#include "gamedata/Global/MapTables.h"

enum class TPointPanel { StartHero, Impassable, Light, All };

// The controls' values. Those a kind does not load keep the form's design values.
struct TPointForm {
  int32_t Kind = 0;
  TPointPanel Panel = TPointPanel::All;
  std::string Name;  // narrow, as stored
  bool NameEnabled = true;
  int32_t Uid = 0;
  int32_t Radius = 11;
  bool StartBlocked = false, StartHidden = false;
  int32_t LightColor = 0xFFFFFF;
  int32_t LightRadius = 11;
  bool Shadows = false, Manual = false, LightOn = false;
  int32_t StartHero = 1;
};

constexpr int32_t Point_MaxIndex = 250;

// "<caption> № <index>".
std::string Point_Caption(const std::string& caption, int32_t index);
bool Point_Valid(const TMapScenario& map, int32_t index);
// The point's values; a start point shows startCaption in a disabled name box. A kind the dialog
// has no panel for shows every value it holds, so that a save keeps them.
TPointForm Point_Load(const TMapScenario& map, int32_t index, const std::string& startCaption);
// Writes the controls back (every field, whatever the kind); the name unless it is a start point.
// False, naming the field, for a value its field cannot hold; nothing is written then.
bool Point_Store(const TPointForm& form, TMapScenario& map, int32_t index, std::string& error);

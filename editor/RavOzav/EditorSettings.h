#pragma once
// The [Option] switches and numbers the main window reads at start-up from Options_RavOzav.ini.
#include <cstdint>
#include <string>
#include <vector>

class TIniFile;

struct TEditorSettings {
  bool RotateMapFree = false, MapMoveAlt = false, MapInverseMouse = false, MapMoveInvertKey = false,
       BlockCamera = false, AutoTreeTexture = false, AutoInitBuilding = false, NstAutoSave = false,
       NstUnitSort = false, MapAnimation = false, TreeAlphaATOC = false, AntiAliasing = false,
       GoodShadow = false;
  int32_t CameraDeclination = 0;  // degrees
  int32_t FieldView = 0;          // degrees
  int32_t MaxProgress = 58;       // splash steps
  int32_t EventWindowWidth = 0, EventWindowHeight = 0;
};

// A number outside the range its control can hold (or not a number) takes the default and adds
// one error line naming the key and the value.
TEditorSettings EditorSettings_Read(TIniFile& ini, std::vector<std::string>& errors);

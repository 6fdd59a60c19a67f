#pragma once
// What the options dialog shows and what its OK does, without the window: the dialog's state is
// filled from the settings file and the running editor, and on OK written back to both.
#include <cstdint>
#include <functional>

#include "editor/Option/EditorSettings.h"

// The running editor's values the dialog shows and changes.
struct TEditorRunState {
  float FieldView = 0.7853982f;  // radians
  float CameraInverseFov = 1;    // the camera's inverse field of view
  float CameraDistance = 500;
  bool RotateMapFree = false;
  bool MapMoveAlt = false;
  bool MapInverseMouse = false;
  bool MapMoveInvertKey = false;
  int32_t CameraDeclination = 45;
  bool MapAnimation = false;
  bool AutoTreeTexture = false;
  bool NstAutoSave = false;
  bool NstUnitSort = false;
  bool EarlyZ = false;
  bool TreeAlphaATOC = false;
  bool AntiAliasing = false;
  int32_t ShadowMapSize = 1024;
  // Switches the map pipe's early depth pass; empty while no view exists.
  std::function<void(bool)> SetEarlyZ;
};

// The dialog's controls.
struct TOptionsDialogState {
  bool SaveNumber = false, SaveLandscape = false;
  bool RotateMapFree = false, MapMoveAlt = false, BlockCamera = false, MapMoveInvertKey = false;
  bool MapInverseMouse = false;
  int32_t CameraDeclination = CameraDeclinationMin;
  int32_t ViewAngle = 0;  // degrees
  bool EarlyZ = false, TreeAlphaATOC = false, AntiAliasing = false, GoodShadow = false, MapAnimation = false;
  bool AutoTreeTextures = false, AutoInitBuilding = false, AutoSave = false, UnitSort = false;
};

// The controls as the dialog opens: the check boxes from [Option] (selected by this call), the view
// angle and graphics from the running editor. The spin edits are held to their ranges.
TOptionsDialogState Options_DialogState(TIniFile& settings, const TEditorRunState& run);
// OK: writes the keys into [Option], changes the field of view keeping the map's size on the
// screen (a view angle below 1 degree gives 0.001 radians), copies the controls into the running
// editor, saves the file and switches the early depth pass. False when the file could not be saved
// (the running editor is changed all the same).
bool Options_Store(const TOptionsDialogState& dialog, TEditorSettings& settings, TEditorRunState& run);

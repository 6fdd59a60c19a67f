/*
 * Carries the options between the settings file, the running editor and the dialog's state struct,
 * without touching a widget. Going in, most values come from [Option], while the view angle, the
 * graphics switches and the inverted keys come from the running editor. Going out, the settings
 * are written, the camera is rescaled to the new view angle, the running values are replaced and
 * the file is saved.
 */
#include "editor/Option/OptionsDialog.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double Pi = 3.14159265358979323846;
}  // namespace

TOptionsDialogState Options_DialogState(TIniFile& ini, const TEditorRunState& run) {
  TOptionsDialogState d;
  ini.AddSection("Option");
  d.SaveNumber = d.SaveLandscape = ini.ReadBool("LastMapNumberAutoSave", -1, false);
  d.RotateMapFree = ini.ReadBool("RotateMapFree", -1, false);
  d.MapAnimation = ini.ReadBool("MapAnimation", -1, false);
  d.MapMoveAlt = ini.ReadBool("MapMoveAlt", -1, false);
  d.MapInverseMouse = ini.ReadBool("MapInverseMouse", -1, false);
  d.BlockCamera = ini.ReadBool("BlockCamera", -1, false);
  // Clamped to what the spin edit can show: a stored 0 becomes 15 and a stored 90 becomes 75.
  d.CameraDeclination =
      std::clamp(ini.ReadInteger("CameraDeclination", -1, 0), CameraDeclinationMin, CameraDeclinationMax);
  d.AutoTreeTextures = ini.ReadBool("AutoTreeTexture", -1, false);
  d.AutoInitBuilding = ini.ReadBool("AutoInitBuilding", -1, false);
  d.AutoSave = ini.ReadBool("NstAutoSave", -1, false);
  d.UnitSort = ini.ReadBool("NstUnitSort", -1, false);
  // Radians to whole degrees: 0.7854 gives 45. The 0.001 radians that stand for angle 0 come to
  // about 0.06 degrees and round back to 0.
  d.ViewAngle = std::clamp(static_cast<int32_t>(std::nearbyint(run.FieldView * 180.0 / Pi)), FieldViewMin,
                           FieldViewMax);
  d.EarlyZ = run.EarlyZ;
  d.TreeAlphaATOC = run.TreeAlphaATOC;
  d.AntiAliasing = run.AntiAliasing;
  // Exactly 2048 counts as good shadows; storing writes 2048 or 1024 back.
  d.GoodShadow = run.ShadowMapSize == 2048;
  // The running value, so that OK without a change keeps the inverted keys.
  d.MapMoveInvertKey = run.MapMoveInvertKey;
  return d;
}

bool Options_Store(const TOptionsDialogState& d, TEditorSettings& settings, TEditorRunState& run) {
  TIniFile& ini = settings.Ini();
  ini.AddSection("Option");
  ini.WriteBool("LastMapNumberAutoSave", d.SaveNumber, -1);
  ini.WriteBool("LastMapNumberAutoSave", d.SaveLandscape, -1);
  ini.WriteBool("RotateMapFree", d.RotateMapFree, -1);
  ini.WriteBool("MapAnimation", d.MapAnimation, -1);
  ini.WriteBool("MapMoveAlt", d.MapMoveAlt, -1);
  ini.WriteBool("MapInverseMouse", d.MapInverseMouse, -1);
  ini.WriteBool("BlockCamera", d.BlockCamera, -1);
  ini.WriteInteger("CameraDeclination", d.CameraDeclination, -1);
  ini.WriteBool("MapGraphEarlyZ", d.EarlyZ, -1);
  ini.WriteBool("MapGraphTreeAlphaATOC", d.TreeAlphaATOC, -1);
  ini.WriteBool("MapGraphAntiAliasing", d.AntiAliasing, -1);
  ini.WriteBool("MapGraphGoodShadow", d.GoodShadow, -1);
  ini.WriteBool("AutoTreeTexture", d.AutoTreeTextures, -1);
  ini.WriteBool("AutoInitBuilding", d.AutoInitBuilding, -1);
  ini.WriteBool("NstAutoSave", d.AutoSave, -1);
  ini.WriteBool("NstUnitSort", d.UnitSort, -1);

  // Angle 0 becomes 0.001 radians, which keeps the division below away from zero.
  const float newFov = d.ViewAngle < 1 ? 0.001f : static_cast<float>(d.ViewAngle * Pi / 180.0);
  // Must be taken before FieldView is overwritten. Going from 45 to 30 degrees gives 0.7854 /
  // 0.5236 = 1.5, so a camera distance of 100 becomes 150: a narrower view puts the camera further
  // away.
  const float ratio = run.FieldView / newFov;
  run.CameraInverseFov *= ratio;
  run.CameraDistance *= ratio;
  run.FieldView = newFov;

  run.RotateMapFree = d.RotateMapFree;
  run.MapMoveAlt = d.MapMoveAlt;
  run.MapInverseMouse = d.MapInverseMouse;
  run.MapMoveInvertKey = d.MapMoveInvertKey;
  run.CameraDeclination = d.CameraDeclination;
  run.MapAnimation = d.MapAnimation;
  run.AutoTreeTexture = d.AutoTreeTextures;
  run.NstAutoSave = d.AutoSave;
  run.NstUnitSort = d.UnitSort;
  run.EarlyZ = d.EarlyZ;
  run.TreeAlphaATOC = d.TreeAlphaATOC;
  run.AntiAliasing = d.AntiAliasing;
  run.ShadowMapSize = d.GoodShadow ? 2048 : 1024;

  // The result is kept while the callback runs, so a failed save still lets the running editor
  // switch over. The caller finds the reason in settings.Message().
  const bool saved = settings.Save();
  // The callback is optional and is called even when the value has not changed.
  if (run.SetEarlyZ) run.SetEarlyZ(run.EarlyZ);
  return saved;
}

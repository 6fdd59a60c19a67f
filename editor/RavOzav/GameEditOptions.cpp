// The options dialog from the main window: the running editor's values go in, and on OK the
// changed ones come back to the camera, the switches and the map pipe.
#include "editor/Option/Options.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/DebugLog.h"
#include "landscape/Render/MapPipe.h"

void TGameEdit::MiRavOzavOptionClick() {
  TEditorRunState run;
  run.FieldView = Camera.ViewAngle;
  run.CameraInverseFov = Camera.InvViewAngle;
  run.CameraDistance = Camera.Distance;
  run.RotateMapFree = Settings.RotateMapFree;
  run.MapMoveAlt = Settings.MapMoveAlt;
  run.MapInverseMouse = Settings.MapInverseMouse;
  run.MapMoveInvertKey = Settings.MapMoveInvertKey;
  run.CameraDeclination = Settings.CameraDeclination;
  run.MapAnimation = Settings.MapAnimation;
  run.AutoTreeTexture = Settings.AutoTreeTexture;
  run.NstAutoSave = Settings.NstAutoSave;
  run.NstUnitSort = Settings.NstUnitSort;
  run.EarlyZ = Scene && Scene->Pipe.EarlyZ;
  run.TreeAlphaATOC = Settings.MapGraphTreeAlphaATOC;
  run.AntiAliasing = Settings.MapGraphAntiAliasing;
  run.ShadowMapSize = ViewShadowMapSize();
  run.SetEarlyZ = [this](bool on) {
    if (!Scene || Scene->Pipe.EarlyZ == on) return;
    Panel3D->makeCurrent();
    MapPipe_SetEarlyZ(Scene->Pipe, Scene->Host, on);
    Panel3D->doneCurrent();
  };
  if (!Show_Options(this, SettingsFile, TextsIni, run)) return;

  // "BlockCamera" and "AutoInitBuilding" wait for the next start.
  Camera.ViewAngle = run.FieldView;
  Camera.InvViewAngle = run.CameraInverseFov;
  Camera.Distance = run.CameraDistance;
  Settings.RotateMapFree = run.RotateMapFree;
  Settings.MapMoveAlt = run.MapMoveAlt;
  Settings.MapInverseMouse = run.MapInverseMouse;
  Settings.MapMoveInvertKey = run.MapMoveInvertKey;
  Settings.CameraDeclination = run.CameraDeclination;
  Settings.MapAnimation = run.MapAnimation;
  Settings.AutoTreeTexture = run.AutoTreeTexture;
  Settings.NstAutoSave = run.NstAutoSave;
  Settings.NstUnitSort = run.NstUnitSort;
  Settings.MapGraphTreeAlphaATOC = run.TreeAlphaATOC;
  Settings.MapGraphAntiAliasing = run.AntiAliasing;
  Settings.MapGraphGoodShadow = run.ShadowMapSize == 2048;
  ApplyCamera();
  ApplyViewOptions();
  Redraw(3);
}

int32_t TGameEdit::ViewMultiSample() const {
  // Before the renderer is made the caller asks again with it.
  return Settings.MapGraphAntiAliasing && Render ? Render->Caps.MultiSampleType : 0;
}

void TGameEdit::ApplyViewOptions() {
  if (!Render || !Scene) return;
  Panel3D->makeCurrent();
  if (!Render->SetMultiSample(ViewMultiSample()))
    Log_App("Render.SetMultiSample(" + std::to_string(ViewMultiSample()) + ") refused", 6);
  Scene->SetViewOptions(ViewShadowMapSize(), Settings.MapGraphTreeAlphaATOC);
  // Foliage changed its states: "MAIN"'s draw order groups by them.
  if (T3D_Scene* scene = MapPipe_Scene(Scene->Host)) scene->Mesh_Sort("MAIN");
  Panel3D->doneCurrent();
}

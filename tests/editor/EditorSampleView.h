#pragma once
// The editor's map view of the sample scenario without a window, on the offscreen device.
#include <string>

#include "editor/RavOzav/EditorScene.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Files.h"

struct TSampleView {
  T3D_Render Render;
  TEditorScene Scene;
  std::string Error;
  bool Ready = false;
  TSampleView() {
    Engine_Startup();
    if (!Render.Init(nullptr, 320, 240, false, 0, 0, D3DFMT_D24S8)) {
      Error = "no offscreen device";
      return;
    }
    const std::string folder = NativeToEnginePath(TV_PROGRAM_DIR);
    Ready = Scene.Create(Render, folder, 320, 240, {}, Error) &&
            Scene.OpenScenario(folder + "Scenarios\\Sample.Zvl", Error);
  }
};

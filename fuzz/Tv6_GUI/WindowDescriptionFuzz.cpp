// Window description files from mods: any bytes must load, lay out, draw and reorder without harm.
// No file is ever found, so the reader runs on the text alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/ErrorText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static T3D_Render* render = [] {
    GUI_FileExists = [](std::string_view) { return false; };
    auto* r = new T3D_Render();
    r->ScreenWidth = 1024, r->ScreenHeight = 768;
    r->Scene_Create("2D");
    return r;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TGUI_GraphicWindow window(render, "Fuzz_Window");
  window.Layer = 0;
  window.AddAlias("%%", "Data\\");
  window.LoadFromBuffer(text, "Interface", "GUI", "Unknown.tga");
  // A variable named by the last line of the input, fixed and not, also naming itself.
  const size_t lastLine = text.find_last_of('\n');
  const std::string tail(lastLine == std::string_view::npos ? text.substr(0, 64)
                                                            : text.substr(lastLine + 1, 64));
  window.SetVariable(tail, tail + " + 1", (size & 1) != 0);
  TGUI_Object code(render);
  window.AddObject(&code, tail, static_cast<uint8_t>(size % 4));
  window.Layout();
  window.Draw();
  window.MoveTo(7, -3);
  window.GetVariable(tail);
  if (!window.Objects.empty()) {
    window.State = 0x10000001;
    window.Pressed = 0, window.Hover = static_cast<int32_t>(window.Objects.size()) - 1;
    window.BringToFront(window.Objects.front());
    window.SendToBack(window.Objects.back());
    window.RemoveObject(window.Objects.front());
  }
  window.RemoveObject(&code);
  window.Layout();
  window.Draw();
  render->Scene_Get(0)->Overlay.Items.clear();
  Engine_ClearErrorText();
  return 0;
}

/*
 * Gives front windows a common life cycle: find or load the layout, bind its close button, then
 * run show, active, covered and hide messages through one procedure. Closing by button hides the
 * window and then calls Front_ResumeMap if it is set, while the hide message itself puts the map
 * window back on its scene.
 */
#include "game/Front/FrontWindows.h"

#include <array>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"

std::function<void()> Front_ResumeMap;

namespace {
constexpr int32_t kKeySpace = 0x20, kKeyEscape = 0x1B;
}

TGUI_GraphicWindow* Front_LayoutWindow(std::string_view name) {
  // A window already loaded is reused, so asking twice for a name does not load its layout again.
  if (TGUI_GraphicWindow* window = Screen_FindWindow(name)) return window;
  return Screen_LoadWindow(name);
}

TGUI_Button* Front_BindCloseButton(TGUI_GraphicWindow& window) {
  auto* button = dynamic_cast<TGUI_Button*>(window.FindObject("b_Yes"));
  if (button == nullptr) return nullptr;
  // The handler keeps a reference to the window, so the window must outlive the button's use.
  button->OnLeftUp = [&window](TGUI_Object*) {
    window.SetState(GUI_WND_HIDE);
    if (Front_ResumeMap) Front_ResumeMap();
  };
  return button;
}

void Front_RestoreMapLayer(T3D_Render* render) {
  T3D_Scene* scene = render != nullptr ? render->Scene_Find("MAP") : nullptr;
  if (scene == nullptr) return;
  // Only a map window that is still covered gets the "MAP" scene's index as its layer; in other
  // states its layer is left alone.
  for (TGUI_Window* window : GUI_Windows)
    if (window->Name == "Map_Window" && window->State == GUI_WND_COVERED) window->Layer = scene->Index;
}

void Front_ActiveFrame(TGUI_GraphicWindow& window, TGUI_Button* close, bool& keyHeld,
                       const std::function<void()>& drawOver) {
  // Order matters: the window, the extra drawing, the hints and the console are all drawn before
  // the scene is rendered.
  window.Draw();
  if (drawOver) drawOver();
  Hints_DrawAll();
  Console_Draw();
  if (window.Render != nullptr)
    if (T3D_Scene* scene = window.Render->Scene_Get(window.Layer)) scene->Render(true);
  // Keys typed into the open console are not the window's shortcuts.
  if (Console_IsOpen()) return;
  // Space and Escape both stand for the close button; keyHeld belongs to the caller, so it lasts
  // from frame to frame.
  const std::array<TShortcut, 2> keys = {TShortcut{kKeySpace, close}, TShortcut{kKeyEscape, close}};
  Shortcuts_Process(keys, keyHeld);
}

void Front_WindowProc(int32_t code, TGUI_GraphicWindow& window, TGUI_Button* close, bool& keyHeld,
                      const std::function<void()>& onShow, const std::function<void()>& drawOver) {
  switch (code) {
    case GUI_WND_SHOW:
      if (onShow) onShow();
      break;
    case GUI_WND_ACTIVE:
      Front_ActiveFrame(window, close, keyHeld, drawOver);
      break;
    case GUI_WND_COVERED:
      // A covered window draws itself and its extra layer but neither renders the scene nor reads
      // keys.
      window.Draw();
      if (drawOver) drawOver();
      break;
    case GUI_WND_HIDE:
      Front_RestoreMapLayer(window.Render);
      break;
    default:
      break;
  }
}

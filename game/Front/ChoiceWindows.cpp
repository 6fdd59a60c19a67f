/*
 * Small helpers for screens that supply their own handlers: one attaches the message procedure to
 * a loaded window, one sends each message to at most one handler, and two render the scene and
 * play a sound.
 */
#include "game/Front/ChoiceWindows.h"

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Sound/Sound.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"

TGUI_GraphicWindow* Choice_LoadWindow(std::string_view name,
                                      void (*proc)(int32_t code, TGUI_Window* window)) {
  TGUI_GraphicWindow* window = Screen_LoadWindow(name);
  if (window != nullptr) window->WindowProc = proc;
  return window;
}

void Choice_WindowProc(int32_t code, TGUI_Window* window,
                       const std::function<void(TGUI_GraphicWindow&)>& show,
                       const std::function<void(TGUI_GraphicWindow&)>& active,
                       const std::function<void(TGUI_GraphicWindow&)>& hide) {
  auto& graphic = *static_cast<TGUI_GraphicWindow*>(window);
  // Stays null for codes without a handler, and an empty function is skipped too, since calling
  // one would throw.
  const std::function<void(TGUI_GraphicWindow&)>* handler = nullptr;
  if (code == GUI_WND_SHOW) handler = &show;
  if (code == GUI_WND_ACTIVE) handler = &active;
  if (code == GUI_WND_HIDE) handler = &hide;
  if (code == GUI_WND_COVERED) graphic.Draw();
  if (handler != nullptr && *handler) (*handler)(graphic);
}

void Choice_RenderScene(TGUI_GraphicWindow& window) {
  if (window.Render == nullptr) return;
  // The scene is looked up by the window's Layer on each call, and nothing is rendered if there is
  // none.
  if (T3D_Scene* scene = window.Render->Scene_Get(window.Layer)) scene->Render(true);
}

void Choice_PlaySound(int32_t sound) {
  // The number indexes the table unchecked, so callers must pass a valid entry; a negative one
  // would turn into a huge index.
  if (MusicEnabled) Sound_Play(InterfaceSounds[static_cast<size_t>(sound)], true, false);
}

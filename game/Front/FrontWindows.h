#pragma once
// What the top-scores and achievements windows share: the window the loader made from its layout
// (else one loaded now), the OK button that closes it and lets the map run on, the frame with its
// hints and the Space and Escape shortcuts on that button.
#include <cstdint>
#include <functional>
#include <string_view>

class TGUI_GraphicWindow;
class TGUI_Button;
class T3D_Render;

// Called when a window shown over the map closes (the map screen clears its suspended flag).
extern std::function<void()> Front_ResumeMap;

// The loader's window "<name>_Window", or one loaded now when the loader made none.
TGUI_GraphicWindow* Front_LayoutWindow(std::string_view name);
// "b_Yes" of the window hides it and resumes the map; nil when the layout lacks it.
TGUI_Button* Front_BindCloseButton(TGUI_GraphicWindow& window);
// On hiding: a covered map window draws into the "MAP" scene's layer again (a window over it may
// have taken it into the "2D" scene).
void Front_RestoreMapLayer(T3D_Render* render);
// One active frame: the window, what the screen draws over it, the "2D" scene shown, then Space and Escape
// working the close button while held and let go.
void Front_ActiveFrame(TGUI_GraphicWindow& window, TGUI_Button* close, bool& keyHeld,
                       const std::function<void()>& drawOver = {});
// The message procedure both windows share: onShow when shown, the active frame while on top,
// the window and drawOver alone while covered, the map's layer back when hidden.
void Front_WindowProc(int32_t code, TGUI_GraphicWindow& window, TGUI_Button* close, bool& keyHeld,
                      const std::function<void()>& onShow, const std::function<void()>& drawOver = {});

#pragma once
// What the new-game screens share: their window from its layout (kept by the loader), their
// message procedure's frame of codes, the "2D" scene shown, and their interface sounds.
#include <cstdint>
#include <functional>
#include <string_view>

class TGUI_Window;
class TGUI_GraphicWindow;

// The window "<name>_Window" from "<name>.ini" with the message procedure; the loader frees it.
TGUI_GraphicWindow* Choice_LoadWindow(std::string_view name, void (*proc)(int32_t code, TGUI_Window* window));
// Shown, active and hidden run their handlers; a covered window only draws.
void Choice_WindowProc(int32_t code, TGUI_Window* window,
                       const std::function<void(TGUI_GraphicWindow&)>& show,
                       const std::function<void(TGUI_GraphicWindow&)>& active,
                       const std::function<void(TGUI_GraphicWindow&)>& hide);
// The window's scene rendered.
void Choice_RenderScene(TGUI_GraphicWindow& window);
// An interface sound while sound is on.
void Choice_PlaySound(int32_t sound);

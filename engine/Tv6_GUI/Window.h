#pragma once
// One screen or pop-up of the game: its widgets, an optional background sprite, a position and
// size, the scene layer it draws into, its state code and the message procedure the frame step
// calls once per frame. Open windows form the window stack GUI_Windows, bottom first; the
// processor's TopWindow receives the mouse.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_GUI/Processor.h"

class T3D_Render;
class TGUI_Object;

class TGUI_Window {
 public:
  T3D_Render* Render = nullptr;
  std::vector<TGUI_Object*> Objects;  // an entry may be nil
  std::string Name;
  int32_t State = 0;
  uint8_t IsOpen = 0;  // in GUI_Windows
  int32_t Pressed = 0, RightPressed = 0, PrevHover = 0, Hover = 0;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  uint8_t Visible = 1;
  int32_t Background = -1;
  int32_t Layer = -1;
  TGUI_Window* PrevWindow = nullptr;
  TGUI_WindowProc WindowProc;

  TGUI_Window(T3D_Render* render, std::string_view name);
  virtual ~TGUI_Window();
  TGUI_Window(const TGUI_Window&) = delete;
  TGUI_Window& operator=(const TGUI_Window&) = delete;

  // Queues a state request for the next state pass; returns its index in the queue.
  int32_t SetState(int32_t code);
  void Open();
  void Close();
  // Closes the window, ends the program when it has no previous window, and destroys it.
  void Free();
  TGUI_Object* GetObject(int32_t index) const;

  virtual void Draw();
  virtual void BringToFront(TGUI_Object* object);
  virtual void SendToBack(TGUI_Object* object);

 protected:
  // Adjusts the four object indexes of an active window for an object moved from one index to
  // another, the entries in between shifting by one.
  void ShiftIndexes(int32_t from, int32_t to);
};

extern std::vector<TGUI_Window*> GUI_Windows;

/*
 * Keeps the open windows stacked and linked, and passes the mouse between them. Open puts a window
 * on the stack and makes it the processor's TopWindow, remembering the former one in PrevWindow;
 * Close reverses this and wakes the covered window. SetState only queues a request that points at
 * the window, so the destructor has to clear such requests as well as the stack entry and the
 * links. Pressed, RightPressed, PrevHover and Hover are indexes into Objects, which is why
 * reordering the objects must adjust them.
 */
#include "engine/Tv6_GUI/Window.h"

#include <algorithm>

#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

std::vector<TGUI_Window*> GUI_Windows;

namespace {
// Every live window, open or not, so that a destroyed one can be unlinked from the others.
std::vector<TGUI_Window*> Live;
// Set when the two lists above are destroyed at the program's end (this guard is defined after
// them, so it goes first): a window whose static owner frees it later has nothing to unlink from.
bool ListsGone = false;
struct TListsGuard {
  ~TListsGuard() { ListsGone = true; }
} ListsGuard;
}  // namespace

TGUI_Window::TGUI_Window(T3D_Render* render, std::string_view name)
    : Render(render), Name(name), WindowProc(GUI_DefaultWindowProc) {
  Live.push_back(this);
}

// The widgets in Objects are not deleted here; a derived class that owns some has to do it.
TGUI_Window::~TGUI_Window() {
  // Nothing may keep pointing at a destroyed window: the chain of previous windows closes over it.
  if (!ListsGone) {
    GUI_Windows.erase(std::remove(GUI_Windows.begin(), GUI_Windows.end(), this), GUI_Windows.end());
    Live.erase(std::remove(Live.begin(), Live.end(), this), Live.end());
    for (TGUI_Window* w : Live)
      if (w->PrevWindow == this) w->PrevWindow = PrevWindow;
  }
  if (GUI_Processor != nullptr) {
    if (GUI_Processor->TopWindow == this) GUI_Processor->TopWindow = nullptr;
    // Requests stay in the queue with a null window, so the indexes SetState has returned still
    // match.
    for (TGUI_StateRequest& request : GUI_Processor->Queue)
      if (request.Window == this) request.Window = nullptr;
  }
}

int32_t TGUI_Window::SetState(int32_t code) {
  if (GUI_Processor == nullptr) return -1;
  GUI_Processor->Queue.push_back(TGUI_StateRequest{this, code});
  return static_cast<int32_t>(GUI_Processor->Queue.size()) - 1;
}

void TGUI_Window::Open() {
  GUI_ResetTextHooks();
  if (GUI_Processor != nullptr) GUI_Processor->LeftObject = GUI_Processor->HoveredObject = nullptr;
  for (TGUI_KeyState& key : GUI_Keys)
    if (key.Held) key.Held = 0, key.Released = 0, key.Guard = 1;
  GUI_TypedText.clear();
  IsOpen = 1;
  if (Background >= 0 && Render != nullptr) {
    const T3D_Sprite* sprite = Render->Sprite_Get(Background);
    if (sprite != nullptr && sprite->ImageSlot >= 0) {
      // Only a size left at 0 is taken from the background; one set beforehand wins.
      if (Width == 0) Width = GUI_Round(sprite->Width);
      if (Height == 0) Height = GUI_Round(sprite->Height);
    }
  }
  GUI_PrevMouseX = GUI_MouseWinX;
  GUI_PrevMouseY = GUI_MouseWinY;
  // Skipped for a window already on top, which would otherwise become its own PrevWindow.
  if (GUI_Processor != nullptr && GUI_Processor->TopWindow != this) {
    Pressed = RightPressed = PrevHover = Hover = -1;
    PrevWindow = GUI_Processor->TopWindow;
    GUI_Processor->TopWindow = this;
    if (PrevWindow != nullptr && PrevWindow->State == GUI_WND_ACTIVE) PrevWindow->State = GUI_WND_COVERED;
  }
  GUI_Windows.push_back(this);
  for (TGUI_Window* w : GUI_Windows) {
    w->PrevHover = w->Hover = -1;
    for (TGUI_Object* o : w->Objects)
      if (o != nullptr) o->EnterTime = o->LeaveTime = -1;
  }
}

void TGUI_Window::Close() {
  if (!IsOpen) return;
  IsOpen = 0;
  // Runs before this window leaves the stack, so its own indexes and times are reset too.
  for (TGUI_Window* w : GUI_Windows) {
    w->PrevHover = w->Hover = w->Pressed = w->RightPressed = -1;
    for (TGUI_Object* o : w->Objects)
      if (o != nullptr) o->EnterTime = o->LeaveTime = -1;
  }
  auto found = std::find(GUI_Windows.begin(), GUI_Windows.end(), this);
  if (found != GUI_Windows.end()) GUI_Windows.erase(found);
  if (GUI_Processor == nullptr || GUI_Processor->TopWindow != this) return;
  GUI_Processor->LeftObject = GUI_Processor->HoveredObject = nullptr;
  if (PrevWindow == nullptr) {
    GUI_Processor->TopWindow = nullptr;
  } else if (PrevWindow->State == GUI_WND_CLOSED) {
    // No window takes the mouse until another one opens.
    PrevWindow = nullptr;
  } else {
    GUI_Processor->TopWindow = PrevWindow;
  }
  TGUI_Window* top = GUI_Processor->TopWindow;
  // Only a covered window becomes active again; one in another state keeps it.
  if (top != nullptr && top->State == GUI_WND_COVERED) top->State = GUI_WND_ACTIVE;
  GUI_ResetTextHooks();
}

// The window must have been made with new, and nothing may use it after this call.
void TGUI_Window::Free() {
  if (IsOpen) Close();
  // Tested after Close, which can itself set PrevWindow to null when the window below is already
  // closed.
  if (PrevWindow == nullptr) {
    TWindowHandle handle = Window_Handle();
    if (handle != nullptr) Window_PostMessage(handle, WM_CLOSE, 0, 0);
  }
  delete this;
}

TGUI_Object* TGUI_Window::GetObject(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= Objects.size()) return nullptr;
  return Objects[static_cast<size_t>(index)];
}

void TGUI_Window::Draw() {
  if (!Visible || Layer == -1 || Render == nullptr) return;
  if (Background != -1) Render->Scene_DrawSprite(Layer, Background, X, Y, -1);
  for (TGUI_Object* o : Objects)
    if (o != nullptr && o->Shown) o->Draw(Layer);
}

// Moving 1 to 3 turns index 1 into 3, 2 into 1 and 3 into 2, while 0 and 4 stay. Moving 3 to 0
// turns 3 into 0 and raises 0, 1 and 2 by one. An index of -1 means none and is kept.
void TGUI_Window::ShiftIndexes(int32_t from, int32_t to) {
  if (State != GUI_WND_ACTIVE) return;
  for (int32_t* index : {&Pressed, &RightPressed, &PrevHover, &Hover}) {
    if (*index == -1) continue;
    if (*index == from) {
      *index = to;
    } else if (to > from && *index > from && *index <= to) {
      --*index;
    } else if (to < from && *index >= to && *index < from) {
      ++*index;
    }
  }
}

// The front is the end of Objects, because Draw goes through them from the beginning and later
// ones cover earlier ones.
void TGUI_Window::BringToFront(TGUI_Object* object) {
  auto found = std::find(Objects.begin(), Objects.end(), object);
  if (object == nullptr || found == Objects.end()) return;
  const int32_t from = static_cast<int32_t>(found - Objects.begin());
  const int32_t to = static_cast<int32_t>(Objects.size()) - 1;
  std::rotate(found, found + 1, Objects.end());
  ShiftIndexes(from, to);
}

void TGUI_Window::SendToBack(TGUI_Object* object) {
  auto found = std::find(Objects.begin(), Objects.end(), object);
  if (object == nullptr || found == Objects.end()) return;
  const int32_t from = static_cast<int32_t>(found - Objects.begin());
  std::rotate(Objects.begin(), found, found + 1);
  ShiftIndexes(from, 0);
}

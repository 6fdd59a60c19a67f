// The string list as a widget: the wheel, the keyboard and the highlight that follows the pointer.
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/StringList.h"
#include "platform/Video/VirtualKeys.h"

TGUI_StringList* GUI_FocusedList = nullptr;

// The hooks capture the list as a raw pointer, so both globals must let go of it before the list
// goes away.
void GUI_ForgetList(TGUI_StringList* list) {
  if (GUI_FocusedList == list) GUI_FocusedList = nullptr;
  if (GUI_HookOwner == list) GUI_ResetTextHooks();
}

void TGUI_StringList::MouseMove() {
  if (GUI_MouseWheel != 0) Wheel(GUI_MouseWheel);
  if (!GUI_Keys[GUI_KEY_LEFT].Held && !GUI_Keys[GUI_KEY_RIGHT].Held) {
    Fire(OnMove);
    return;
  }
  if (GUI_FocusedList != this) {
    // The former owner's release hook runs before the new hooks go in, since a hook like
    // ListRelease resets them all. It runs from a copy because that reset overwrites GUI_OnPress
    // itself.
    TGUI_Proc previous = GUI_OnPress;
    if (previous) previous();
    GUI_FocusedList = this;
    GUI_OnTextTyped = [this] { ListKeys(); };
    GUI_OnNoText = [this] { ListKeys(); };
    GUI_OnPress = [this] { ListRelease(); };
    GUI_HookOwner = this;
  }
  HighlightAt(GUI_MouseY);
  Fire(OnDrag);
}

void TGUI_StringList::ListKeys() {
  KeyStep(GUI_Keys[VK_UP].Held != 0, GUI_Keys[VK_DOWN].Held != 0, GUI_Clock(true));
}

void TGUI_StringList::ListRelease() {
  GUI_ResetTextHooks();
  GUI_FocusedList = nullptr;
}

/*
 * Plays a text script of test actions against the running game and reports on stdout what
 * happened. Script_Start parses the file into a list; then Script_BeforeGui must run before and
 * Script_AfterGui after the GUI step of a frame, the first injecting input for the current action,
 * the second taking pictures, printing watched reports and stepping the clock. Both work on the
 * one global Run, whose fixed seed and frame-driven clock make runs repeatable. A failure prints
 * to stderr, sets exit code 1 and stops the actions. Script_Finish adds the closing checks and
 * must come before Script_Stop, which wipes the exit code.
 */
#include "game/Shell/ScriptDriver.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/Tv6_GUI/CheckBox.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Random.h"
#include "game/Shell/FrameHooks.h"
#include "game/Shell/LayoutCheck.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/GameWindow.h"
#include "platform/Video/VirtualKeys.h"

// Asked after GUI_Windows has been searched without a match; may stay unset.
std::function<TGUI_Window*(std::string_view)> Script_FindWindow;
// Gives a point in virtual-screen units, or false while the item is not in view; the click is then
// tried again on the next frame.
std::function<bool(std::string_view item, int32_t& x, int32_t& y)> Script_MapPoint;
// Negative means there is nothing to click and the action ends quietly, 0 means not ready yet, and
// a positive result means x and y are set. Left unset it counts as negative.
std::function<int32_t(std::string_view item, int32_t& x, int32_t& y)> Script_FieldPoint;
// Printed beside window and shot lines so that two runs can be compared; 0 stands in when it is
// unset.
std::function<uint64_t()> Script_StateHash;
std::map<std::string, std::function<std::string()>, std::less<>> Script_Reporters;

namespace {

constexpr uint32_t ScriptSeed = 12345;
constexpr int32_t ScriptStartClock = 1000;

struct TScriptRun {
  bool Started = false;  // the seed and the clock are the run's
  bool Running = false;
  int32_t ExitCode = 0;
  std::vector<TScriptAction> Actions;
  // Index of the current action. It moves on when Act returns true, so an unfinished action is
  // called again.
  size_t Next = 0;
  // Counts the calls of the current action and goes back to 0 when it finishes. The drags use it
  // as their step number.
  int32_t WaitedFrames = 0;
  uint32_t Clock = ScriptStartClock;
  std::string FramesDir, TestName;
  // Compared by address and not dereferenced, so it may outlive the window it points to.
  TGUI_Window* LastTop = nullptr;
  TGUI_Window* ShotWindow = nullptr;  // new top window whose first drawn frame is still due
  int32_t ShotTries = 0;              // frames its picture could not be read back
  std::chrono::steady_clock::time_point ShotFirstMiss{};  // when the read-back first failed
  int32_t ShotCount = 0;
  std::string ShotLabel;     // the name a "shot" gives the picture; empty: the window's
  bool CloseDue = false;     // failed before the game window existed
  int32_t SettleFrames = 0;  // frames left before the next action
  int32_t KeyUpDue = -1;     // the key of a press whose release goes out with the next frame
  std::vector<std::string> Watched;       // reports printed after every frame
  std::vector<TScriptAction> ShotsArmed;  // shotwhen lines still waiting for their word
  std::vector<std::string> ShotsTaken;    // the labels shotwhen has taken
  bool LayoutDue = false;                 // the top window's layout is checked after this frame's drawing
  std::vector<TScriptAction> LayoutsArmed;  // "layout <window>" lines whose window has not come on top
};
TScriptRun Run;

// Kept outside Run, so starting or stopping a script does not switch the logging off.
bool LogFrames = false;
std::chrono::steady_clock::time_point LastFrameStart{};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can be.
  for (char& c : out) c = char(std::tolower(uint8_t(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(uint8_t(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(uint8_t(s.back()))) s.remove_suffix(1);
  return s;
}

bool ParseInt(std::string_view s, int32_t& value) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, value);
  // The whole text has to be a number: "-3" passes, while "12a", "+5" and an empty text fail.
  // "12a" still leaves 12 in value, so the result must be tested before value is used.
  return ec == std::errc() && p == end;
}

// Splits off the first word.
std::string_view TakeWord(std::string_view& s) {
  s = Trim(s);
  size_t n = 0;
  while (n < s.size() && !std::isspace(uint8_t(s[n]))) ++n;
  std::string_view word = s.substr(0, n);
  // The caller's view is left holding the trimmed rest, so the parser can use line.empty() to see
  // whether anything follows the word.
  s = Trim(s.substr(n));
  return word;
}

// Reports the failure; a run still going closes the game.
void Fail(const std::string& reason, bool close = true) {
  std::fprintf(stderr, "script: %s\n", reason.c_str());
  std::fflush(stderr);
  Run.ExitCode = 1;
  // Cleared before the close request, so no further action runs while the game shuts down.
  Run.Running = false;
  if (!close) return;
  // Without a window there is nothing to close yet; CloseDue hands the request to the first
  // Script_BeforeGui.
  if (Window_Handle() != nullptr)
    Window_InjectClose();
  else
    Run.CloseDue = true;
}

TGUI_Window* Top() { return GUI_Processor != nullptr ? GUI_Processor->TopWindow : nullptr; }

bool SameName(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

// The object by its layout name, else the last label or check box showing exactly that text.
TGUI_Object* FindTarget(TGUI_Window& window, std::string_view what) {
  if (auto* graphic = dynamic_cast<TGUI_GraphicWindow*>(&window)) {
    // The stored names are compared as they are, so lowering the script's spelling works for names
    // kept in lower case.
    const std::string name = Lower(what);
    // ObjectNames and Objects are matched by index. Counting down lets the later of two objects
    // with the same name win.
    for (size_t i = graphic->ObjectNames.size(); i-- > 0;)
      if (graphic->ObjectNames[i].Name == name && i < window.Objects.size() && window.Objects[i] != nullptr)
        return window.Objects[i];
  }
  // Unlike the name, a shown text has to match exactly, upper and lower case included.
  const std::u16string text = Utf8_ToWide(what);
  for (size_t i = window.Objects.size(); i-- > 0;) {
    TGUI_Object* o = window.Objects[i];
    if (auto* label = dynamic_cast<TGUI_Label*>(o); label != nullptr && label->GetText() == text) return o;
    if (auto* box = dynamic_cast<TGUI_CheckBox*>(o); box != nullptr && box->Caption == text) return o;
  }
  return nullptr;
}

TGUI_Window* FindWindow(std::string_view name) {
  for (TGUI_Window* w : GUI_Windows)
    if (SameName(w->Name, name)) return w;
  return Script_FindWindow ? Script_FindWindow(name) : nullptr;
}

void TypeText(std::string_view utf8) {
  // One text event holds at most 31 bytes: cut between characters.
  while (!utf8.empty()) {
    // The byte after the cut must not be a continuation byte. With a two-byte character at bytes
    // 30 and 31, n starts at 31, steps back to 30, and the character goes whole into the next
    // event.
    size_t n = std::min<size_t>(utf8.size(), 31);
    while (n < utf8.size() && n > 0 && (uint8_t(utf8[n]) & 0xC0) == 0x80) --n;
    Window_InjectText(utf8.substr(0, n));
    utf8.remove_prefix(n);
  }
}

// Opens the window as the state pass opens a shown one; requests queued from a hook would be
// dropped when the frame step rebuilds its queue.
void ShowWindow(TGUI_Window& window) {
  if (!window.IsOpen) window.Open();
  if (window.WindowProc) window.WindowProc(GUI_WND_SHOW, &window);
  // Set after the window's own procedure has run. Script_AfterGui photographs active windows and
  // passes over others.
  window.State = GUI_WND_ACTIVE;
}

// The client-pixel centre of an object of the top window; false when there is none.
bool TargetCentre(std::string_view name, int32_t& x, int32_t& y) {
  TGUI_Object* target = Top() != nullptr ? FindTarget(*Top(), name) : nullptr;
  if (target == nullptr) return false;
  // Objects are placed in virtual-screen units; the window takes client pixels.
  x = int32_t((target->X + target->Width / 2.0) / GUI_ZoomX);
  // The zoom is virtual units per client pixel: Y 100, height 50 and zoom 2 give 125 / 2, cut to
  // 62.
  y = int32_t((target->Y + target->Height / 2.0) / GUI_ZoomY);
  return true;
}

std::string Reported(const std::string& name) {
  const auto reporter = Script_Reporters.find(name);
  // An unknown name gives "-" and no error, so waiting on a misspelt report ends in the timeout.
  return reporter != Script_Reporters.end() && reporter->second ? reporter->second() : "-";
}

// The report holds the word, as a whole word.
bool ReportHolds(const std::string& name, const std::string& word) {
  // The added spaces let the first and last word match too and keep parts of words out: "day 12"
  // holds "12" but not "1".
  return (" " + Reported(name) + " ").find(" " + word + " ") != std::string::npos;
}

void CheckLayout(const TGUI_Window& window) {
  // Windows may register the parts they draw themselves under their name; without an entry the
  // check gets an empty list.
  const auto parts = Layout_DrawnParts.find(window.Name);
  const std::vector<std::string> faults =
      Layout_Check(window, GuiWidth, GuiHeight,
                   parts != Layout_DrawnParts.end() && parts->second ? parts->second() : std::vector<TLayoutDrawn>{});
  // Faults are printed and nothing more: the exit code stays and the script goes on.
  for (const std::string& fault : faults) std::printf("layout %s fault: %s\n", window.Name.c_str(), fault.c_str());
  if (faults.empty()) std::printf("layout %s ok\n", window.Name.c_str());
  std::fflush(stdout);
}

// An armed check of the window, once it is on top: as laid out before its first frame, so that a
// window handing over at once (a quick transfer, a battle's loading) is still checked.
void CheckArmedLayout(const TGUI_Window& window) {
  for (auto armed = Run.LayoutsArmed.begin(); armed != Run.LayoutsArmed.end(); ++armed)
    if (SameName(armed->Text, window.Name)) {
      // Erasing ends the armed line's life and invalidates the iterator, hence the return right
      // after. Two armed lines for one window need it to come on top twice.
      Run.LayoutsArmed.erase(armed);
      CheckLayout(window);
      return;
    }
}

// Runs the current action; true when it is finished.
bool Act(const TScriptAction& a) {
  const std::string where = "line " + std::to_string(a.Line) + ": ";
  // Returning false means "call me again next frame". After Fail it is harmless, because Running
  // is then off and Script_BeforeGui stops before reaching Act.
  switch (a.Kind) {
    case TScriptAction::Wait:
      // The call itself counts: "wait 5" returns false four times and true on the fifth frame.
      if (a.Text.empty()) return ++Run.WaitedFrames >= a.Number;
      // Tested before counting, so a window already on top passes at once, even with a limit of 1.
      if (Top() != nullptr && SameName(Top()->Name, a.Text)) return true;
      if (++Run.WaitedFrames >= a.Number) {
        Fail(where + "wait " + a.Text + " timed out after " + std::to_string(a.Number) +
             " frames (top window: " + (Top() != nullptr ? Top()->Name : std::string("none")) + ")");
      }
      return false;
    case TScriptAction::Click: {
      int32_t x = 0, y = 0;
      if (!TargetCentre(a.Text, x, y)) {
        Fail(where + "no object \"" + a.Text + "\" in the top window");
        return false;
      }
      Window_InjectMouseMove(x, y);
      Window_InjectMouseButton(0, true, x, y);
      Window_InjectMouseButton(0, false, x, y);
      // The press is seen one frame later and the release the frame after: the click lands on
      // this window before the next action.
      Run.SettleFrames = 2;
      return true;
    }
    case TScriptAction::MapClick:
    case TScriptAction::FieldClick: {
      int32_t px = 0, py = 0;
      if (a.Kind == TScriptAction::FieldClick) {
        const int32_t found = Script_FieldPoint ? Script_FieldPoint(a.Text, px, py) : -1;
        // Ends without a click, so a script can list field clicks for a situation that may not
        // arise.
        if (found < 0) return true;
        if (found == 0) {
          if (++Run.WaitedFrames >= a.Number) Fail(where + "the field awaited no choice");
          return false;
        }
      } else if (!Script_MapPoint || !Script_MapPoint(a.Text, px, py)) {
        // The camera follows a marching hero: a place beyond the view may come into it.
        if (++Run.WaitedFrames >= a.Number) Fail(where + "no map item \"" + a.Text + "\" on the screen");
        return false;
      }
      // The hooks answer in virtual-screen units, the injected mouse works in client pixels.
      const int32_t x = int32_t(px / GUI_ZoomX), y = int32_t(py / GUI_ZoomY);
      Window_InjectMouseMove(x, y);
      Window_InjectMouseButton(0, true, x, y);
      Window_InjectMouseButton(0, false, x, y);
      Run.SettleFrames = 2;
      return true;
    }
    case TScriptAction::Key:
      // KeyMode 0 is a full press, 1 only pushes the key down and 2 only lets it go, so a key can
      // be held across other actions.
      if (a.KeyMode == 2) {
        Window_InjectKey(a.Number, false);
        return true;
      }
      Window_InjectKey(a.Number, true);
      // The screens' shortcuts act on a key held in one frame and let go in a later one: a press
      // and release pumped together would reach them already let go.
      if (a.KeyMode == 0) Run.KeyUpDue = a.Number, Run.SettleFrames = 2;
      return true;
    case TScriptAction::KeyUntil:
      // Presses the key again and again (pages, answers, a chain of windows) until the window is on top.
      if (Top() != nullptr && SameName(Top()->Name, a.Text)) return true;
      // Counts tries, not frames, because the settle frames below lie between two calls.
      if (++Run.WaitedFrames >= Script_KeyUntilPresses) {
        Fail(where + "keyuntil " + a.Text + " gave up after " + std::to_string(Script_KeyUntilPresses) +
             " presses (top window: " + (Top() != nullptr ? Top()->Name : std::string("none")) + ")");
        return false;
      }
      Window_InjectKey(a.Number, true);
      // Pressed in frame 1, the key is released in frame 2, frames 2 to 4 use up the settle count,
      // and frame 5 looks at the top window again.
      Run.KeyUpDue = a.Number, Run.SettleFrames = 3;
      return false;
    case TScriptAction::Wheel:
      Window_InjectWheel(a.Number);
      return true;
    case TScriptAction::Type:
      TypeText(a.Text);
      return true;
    case TScriptAction::Show: {
      TGUI_Window* w = FindWindow(a.Text);
      if (w == nullptr) {
        Fail(where + "no window " + a.Text);
        return false;
      }
      ShowWindow(*w);
      // The window may hand over before Script_BeforeGui sees it on top. The armed line is used up
      // here, so it is not checked a second time there.
      CheckArmedLayout(*w);
      return true;
    }
    case TScriptAction::Close:
      Window_InjectClose();
      return true;
    case TScriptAction::Drag: {
      // One step a frame, each seen by the window before the next: the press, a move past the
      // drag threshold, the move onto the target (it sees the pointer come in) and the release.
      const int32_t step = Run.WaitedFrames++;
      int32_t x = 0, y = 0;
      // The object is looked up afresh at each step, the source for steps 0 and 1 and the target
      // for 2 and 3, so both must be in the window on top at that time.
      if (!TargetCentre(step < 2 ? a.Text : a.To, x, y)) {
        Fail(where + "no object \"" + (step < 2 ? a.Text : a.To) + "\" in the top window");
        return false;
      }
      // Two settle frames follow each step: a drag begun in frame 1 goes on in frames 4, 7 and 10.
      Run.SettleFrames = 2;
      if (step == 0) {
        Window_InjectMouseMove(x, y);
        Window_InjectMouseButton(0, true, x, y);
      } else if (step == 1) {
        Window_InjectMouseMove(x + 4, y + 4);
      } else if (step == 2) {
        Window_InjectMouseMove(x, y);
      } else {
        Window_InjectMouseButton(0, false, x, y);
        return true;
      }
      return false;
    }
    case TScriptAction::RightDrag: {
      const int32_t step = Run.WaitedFrames++;
      const int32_t cx = int32_t(GuiWidth / 2 / GUI_ZoomX), cy = int32_t(GuiHeight / 2 / GUI_ZoomY);
      // DX and DY are virtual units counted from the screen's centre: width 1000, DX 100 and zoom
      // 2 start at pixel 250 and end at 300, with 275 as the step between.
      const int32_t tx = int32_t((GuiWidth / 2 + a.DX) / GUI_ZoomX),
                    ty = int32_t((GuiHeight / 2 + a.DY) / GUI_ZoomY);
      Run.SettleFrames = 2;
      if (step == 0) {
        Window_InjectMouseMove(cx, cy);
        Window_InjectMouseButton(1, true, cx, cy);
      } else if (step == 1) {
        Window_InjectMouseMove((cx + tx) / 2, (cy + ty) / 2);
      } else if (step == 2) {
        Window_InjectMouseMove(tx, ty);
      } else {
        Window_InjectMouseButton(1, false, tx, ty);
        return true;
      }
      return false;
    }
    case TScriptAction::Report: {
      std::printf("report %s %s\n", a.Text.c_str(), Reported(a.Text).c_str());
      std::fflush(stdout);
      return true;
    }
    case TScriptAction::Watch:
      // A name already watched is not added again, which keeps it to one line a frame and lets one
      // unwatch remove it.
      if (std::find(Run.Watched.begin(), Run.Watched.end(), a.Text) == Run.Watched.end())
        Run.Watched.push_back(a.Text);
      return true;
    case TScriptAction::Unwatch:
      std::erase(Run.Watched, a.Text);
      return true;
    case TScriptAction::ShotWhen:
      // Finishes at once: the line waits in Run and Script_AfterGui tests it while later actions
      // go on.
      Run.ShotsArmed.push_back(a);
      return true;
    case TScriptAction::WaitUntil: {
      if (ReportHolds(a.Text, a.To)) return true;
      if (++Run.WaitedFrames >= a.Number)
        Fail(where + "waituntil " + a.Text + " " + a.To + " timed out after " + std::to_string(a.Number) +
             " frames (last report: " + Reported(a.Text) + ")");
      return false;
    }
    case TScriptAction::Layout:
      // Without a name the check comes after this frame's drawing; a named window is checked now
      // if it is on top, else armed for the moment it gets there.
      if (a.Text.empty())
        Run.LayoutDue = true;
      else if (Top() != nullptr && SameName(Top()->Name, a.Text))
        CheckLayout(*Top());
      else
        Run.LayoutsArmed.push_back(a);
      return true;
    case TScriptAction::Shot: {
      // Waits while another picture is due.
      if (Run.ShotWindow != nullptr) return false;
      const uint64_t hash = Script_StateHash ? Script_StateHash() : 0;
      std::printf("shot %s %llu\n", a.Text.c_str(), static_cast<unsigned long long>(hash));
      std::fflush(stdout);
      // The picture itself is taken by Script_AfterGui, once this window is drawn on top and
      // active. The hash above belongs to the moment of the request.
      Run.ShotWindow = Top();
      Run.ShotLabel = a.Text;
      Run.ShotTries = 0;
      return true;
    }
  }
  return true;
}

void StartRun(const std::string& framesDir, const std::string& testName) {
  // Drops whatever an earlier run left, armed lines and exit code included.
  Run = TScriptRun{};
  Run.Started = true;
  Run.Running = true;
  Run.FramesDir = framesDir.empty() ? Script_DefaultFramesDir() : framesDir;
  Run.TestName = testName.empty() ? "game" : testName;
  Randomize_TSC_SetFixed(true, ScriptSeed);
  // The refresh flag is ignored: time stands still within a frame and moves at the end of
  // Script_AfterGui.
  TimeSource = [](bool) { return Run.Clock; };
}

// False while the frame cannot be read back yet (the loader thread's queued creation takes the
// read-back copy too): the shot is tried again on the next frame, up to a limit of both frames and
// seconds. A loading screen on a slow machine stays up for many quick frames while its loader works.
bool WriteShot(TGUI_Window& window) {
  T3D_Render* render = GUI_Processor != nullptr ? GUI_Processor->Render : nullptr;
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (render == nullptr || !Frame_ReadBackRgb(*render, w, h, rgb)) {
    const auto now = std::chrono::steady_clock::now();
    if (Run.ShotTries++ == 0) Run.ShotFirstMiss = now;
    // Both limits have to be passed: 200 misses within ten seconds keep trying, and so do 50
    // misses after three minutes.
    if (Run.ShotTries < 200 || now - Run.ShotFirstMiss < std::chrono::seconds(120)) return false;
    std::fprintf(stderr, "script: no picture of %s (no device)\n", window.Name.c_str());
    // True means the shot is dealt with, not that a file exists. Giving up leaves the exit code as
    // it is, as does a failed write below.
    return true;
  }
  char number[16];
  // The count rises after a successful read-back, so retries leave no gaps in the numbering.
  std::snprintf(number, sizeof(number), "%02d", ++Run.ShotCount);
  // The third picture of an unnamed test on a window called Tent_Window becomes
  // "game-03-Tent_Window.png"; a shot's label takes the place of the window's name.
  const std::string file =
      (std::filesystem::path(Run.FramesDir) /
       (Run.TestName + "-" + number + "-" + (Run.ShotLabel.empty() ? window.Name : Run.ShotLabel) + ".png"))
          .string();
  Platform_CreateDirs(Run.FramesDir);
  if (!Png_Write(file, w, h, rgb)) std::fprintf(stderr, "script: %s not written\n", file.c_str());
  return true;
}

}  // namespace

int32_t Script_VirtualKey(std::string_view name) {
  const std::string n = Lower(Trim(name));
  int32_t number = 0;
  if (!n.empty() && std::isdigit(uint8_t(n[0]))) {
    // One digit means the digit key, more digits mean the key code itself: "7" is the key 7, "07"
    // is code 7, and "300" is refused.
    if (n.size() == 1) return VK_0 + (n[0] - '0');
    return ParseInt(n, number) && number >= 0 && number <= 255 ? number : -1;
  }
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return VK_A + (n[0] - 'a');
  // A lone "f" was taken as a letter above. "f12" gives VK_F1 + 11, while "f25" drops to the name
  // table and ends as -1.
  if (n.size() >= 2 && n[0] == 'f' && ParseInt(std::string_view(n).substr(1), number) && number >= 1 &&
      number <= 24)
    return VK_F1 + number - 1;
  struct TName {
    const char* name;
    int32_t key;
  };
  static constexpr TName names[] = {{"backspace", VK_BACK}, {"tab", VK_TAB},          {"enter", VK_RETURN},
                                    {"return", VK_RETURN},  {"shift", VK_SHIFT},      {"control", VK_CONTROL},
                                    {"ctrl", VK_CONTROL},   {"alt", VK_MENU},         {"pause", VK_PAUSE},
                                    {"escape", VK_ESCAPE},  {"esc", VK_ESCAPE},       {"space", VK_SPACE},
                                    {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT},    {"end", VK_END},
                                    {"home", VK_HOME},      {"left", VK_LEFT},        {"up", VK_UP},
                                    {"right", VK_RIGHT},    {"down", VK_DOWN},        {"insert", VK_INSERT},
                                    {"delete", VK_DELETE},  {"plus", VK_OEM_PLUS},    {"minus", VK_OEM_MINUS},
                                    {"add", VK_ADD},        {"subtract", VK_SUBTRACT}};
  for (const TName& t : names)
    if (n == t.name) return t.key;
  return -1;
}

bool Script_Parse(std::string_view text, std::vector<TScriptAction>& out, std::string& error) {
  // On an error out keeps the lines read before the bad one, so callers should use it only after a
  // true result.
  out.clear();
  int32_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // Trimming also removes the carriage return of Windows line ends.
    line = Trim(line);
    // A # counts at the start of a line only; later in a line it belongs to the argument.
    if (line.empty() || line[0] == '#') continue;
    auto bad = [&](const std::string& reason) {
      error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    };
    TScriptAction a;
    a.Line = lineNumber;
    const std::string verb = Lower(TakeWord(line));
    if (verb == "wait") {
      a.Kind = TScriptAction::Wait;
      a.Text = std::string(TakeWord(line));
      a.Number = Script_DefaultWaitFrames;
      if (a.Text.empty()) return bad("wait needs a window name");
      // "wait <frames>": that many frames, whatever is on top.
      if (int32_t frames = 0; line.empty() && ParseInt(a.Text, frames)) {
        if (frames < 1) return bad("bad frame limit");
        a.Text.clear(), a.Number = frames;
      }
      if (!line.empty() && (!ParseInt(line, a.Number) || a.Number < 1)) return bad("bad frame limit");
    } else if (verb == "mapclick" || verb == "fieldclick") {
      a.Kind = verb == "mapclick" ? TScriptAction::MapClick : TScriptAction::FieldClick;
      // Takes the whole rest of the line, so item names may contain spaces.
      a.Text = std::string(line);
      a.Number = Script_DefaultWaitFrames;
      if (a.Text.empty())
        return bad(verb + (a.Kind == TScriptAction::MapClick ? " needs a map item" : " needs a field item"));
    } else if (verb == "click" || verb == "type" || verb == "show" || verb == "shot") {
      a.Kind = verb == "click"  ? TScriptAction::Click
               : verb == "type" ? TScriptAction::Type
               : verb == "shot" ? TScriptAction::Shot
                                : TScriptAction::Show;
      a.Text = std::string(line);
      if (a.Text.empty()) return bad(verb + " needs an argument");
    } else if (verb == "key") {
      a.Kind = TScriptAction::Key;
      a.Number = Script_VirtualKey(TakeWord(line));
      if (a.Number < 0) return bad("unknown key");
      const std::string mode = Lower(line);
      if (mode == "down")
        a.KeyMode = 1;
      else if (mode == "up")
        a.KeyMode = 2;
      else if (!mode.empty())
        return bad("key takes down or up");
    } else if (verb == "keyuntil") {
      // "keyuntil <key> <window>"
      a.Kind = TScriptAction::KeyUntil;
      a.Number = Script_VirtualKey(TakeWord(line));
      a.Text = std::string(line);
      if (a.Number < 0) return bad("unknown key");
      if (a.Text.empty()) return bad("keyuntil needs a window name");
    } else if (verb == "wheel") {
      a.Kind = TScriptAction::Wheel;
      if (!ParseInt(line, a.Number)) return bad("wheel needs a whole number");
    } else if (verb == "close") {
      a.Kind = TScriptAction::Close;
    } else if (verb == "rightdrag") {
      a.Kind = TScriptAction::RightDrag;
      if (!ParseInt(TakeWord(line), a.DX) || !ParseInt(line, a.DY))
        return bad("rightdrag needs two whole numbers");
    } else if (verb == "waituntil") {
      a.Kind = TScriptAction::WaitUntil;
      a.Text = std::string(TakeWord(line));
      a.To = std::string(TakeWord(line));
      a.Number = Script_DefaultWaitFrames;
      if (a.Text.empty() || a.To.empty()) return bad("waituntil needs a report and a word");
      if (!line.empty() && (!ParseInt(line, a.Number) || a.Number < 1)) return bad("bad frame limit");
    } else if (verb == "watch" || verb == "unwatch") {
      a.Kind = verb == "watch" ? TScriptAction::Watch : TScriptAction::Unwatch;
      a.Text = std::string(line);
      if (a.Text.empty()) return bad(verb + " needs a name");
    } else if (verb == "shotwhen") {
      a.Kind = TScriptAction::ShotWhen;
      a.Text = std::string(TakeWord(line));
      a.To = std::string(TakeWord(line));
      a.Label = std::string(TakeWord(line));
      if (!line.empty()) {
        // In "shotwhen battle won end after start" the report is battle, the word won and the
        // label end, and the shot is held back until the one labelled start has been taken.
        if (Lower(TakeWord(line)) != "after" || line.empty()) return bad("shotwhen takes \"after <label>\"");
        a.After = std::string(line);
      }
      if (a.Text.empty() || a.To.empty() || a.Label.empty())
        return bad("shotwhen needs a report, a word and a label");
    } else if (verb == "report") {
      a.Kind = TScriptAction::Report;
      a.Text = std::string(line);
      if (a.Text.empty()) return bad("report needs a name");
    } else if (verb == "layout") {
      a.Kind = TScriptAction::Layout;
      // An empty name is allowed here and means the window on top.
      a.Text = std::string(line);
    } else if (verb == "drag") {
      a.Kind = TScriptAction::Drag;
      // The source is a single word and the target the rest of the line, so a source with spaces
      // in its name can't be written.
      a.Text = std::string(TakeWord(line));
      a.To = std::string(line);
      if (a.Text.empty() || a.To.empty()) return bad("drag needs two objects");
    } else {
      return bad("unknown action \"" + verb + "\"");
    }
    out.push_back(std::move(a));
  }
  return true;
}

std::string Script_DefaultFramesDir() {
  std::filesystem::path program = Platform_NativePath(Engine_ProgramFolder);
  // A path ending in a separator has no file name, and its parent is the same folder without the
  // separator. "Game/bin/" thus becomes "Game/bin", and the result is "Game/test-frames".
  if (!program.has_filename()) program = program.parent_path();  // the trailing separator
  return (program.parent_path() / "test-frames").string();
}

bool Script_Start(const std::string& scriptPath, const std::string& framesDir, const std::string& testName) {
  std::string text, error;
  std::vector<TScriptAction> actions;
  // Comes before the file is read: it resets Run, which would otherwise wipe the exit code a
  // failed read or parse sets.
  StartRun(framesDir, testName);
  if (!Platform_ReadFile(scriptPath, text)) {
    Fail(scriptPath + ": cannot read the script");
    return false;
  }
  if (!Script_Parse(text, actions, error)) {
    Fail(scriptPath + ": " + error);
    return false;
  }
  Run.Actions = std::move(actions);
  return true;
}

void Script_Stop() {
  // The generator and the clock are given back only if a run took them over.
  if (Run.Started) {
    Randomize_TSC_SetFixed(false);
    TimeSource_Reset();
  }
  Run = TScriptRun{};
}

bool Script_Running() { return Run.Running; }
int32_t Script_ExitCode() { return Run.ExitCode; }

int32_t Script_Finish() {
  // An earlier failure stands, so its message is not followed by a second one about the early end
  // it caused.
  if (Run.Started && Run.ExitCode == 0) {
    // Checked first, since a game that ended too soon explains the rest. The game is over by now,
    // so these calls pass false and ask for no close.
    if (Run.Running && Run.Next < Run.Actions.size())
      Fail("the game ended before line " + std::to_string(Run.Actions[Run.Next].Line), false);
    else if (Engine_HasErrors())
      Fail("engine errors:" + Engine_ErrorText(), false);
    else if (!Run.LayoutsArmed.empty())
      Fail("line " + std::to_string(Run.LayoutsArmed.front().Line) + ": layout " + Run.LayoutsArmed.front().Text +
               ": the window never came on top",
           false);
  }
  return Run.ExitCode;
}

void Script_LogFrameTimes(bool on) {
  LogFrames = on;
  // Forgets the last frame's time, so the pause since earlier logging is not printed as one long
  // frame.
  LastFrameStart = {};
}

void Script_BeforeGui() {
  // Has to stand before the Running test, because the Fail that set CloseDue also turned Running
  // off.
  if (Run.CloseDue) {
    Run.CloseDue = false;
    Window_InjectClose();
  }
  if (!Run.Running) return;
  if (LogFrames) {
    const auto now = std::chrono::steady_clock::now();
    if (LastFrameStart != std::chrono::steady_clock::time_point{})
      std::printf("frame %.3f\n", std::chrono::duration<double, std::milli>(now - LastFrameStart).count());
    LastFrameStart = now;
  }
  TGUI_Window* top = Top();
  // A change of the top window, back to an earlier one included, prints a line and makes a picture
  // due without any script action.
  if (top != nullptr && top != Run.LastTop) {
    const uint64_t hash = Script_StateHash ? Script_StateHash() : 0;
    std::printf("window %s %llu\n", top->Name.c_str(), static_cast<unsigned long long>(hash));
    std::fflush(stdout);
    Run.ShotWindow = top;
    Run.ShotTries = 0;
    CheckArmedLayout(*top);
  }
  Run.LastTop = top;
  // Tested after the window line is printed, so the output shows which window was on top when the
  // errors turned up.
  if (Engine_HasErrors()) {
    Fail("engine errors:" + Engine_ErrorText());
    return;
  }
  // Before the settle countdown and its return, or the release would be held back until the
  // countdown had ended.
  if (Run.KeyUpDue >= 0) {
    Window_InjectKey(Run.KeyUpDue, false);
    Run.KeyUpDue = -1;
  }
  if (Run.SettleFrames > 0) {
    --Run.SettleFrames;
    return;
  }
  if (Run.Next >= Run.Actions.size()) {
    // The script is done: the game ends as after a "close".
    Run.Running = false;
    Window_InjectClose();
    return;
  }
  if (Act(Run.Actions[Run.Next])) {
    ++Run.Next;
    // The next action starts counting from zero; limits and drag steps depend on it.
    Run.WaitedFrames = 0;
  }
}

void Script_AfterGui() {
  // The frame just drawn shows what the reports say now: an armed shot takes this very frame.
  if (Run.ShotWindow == nullptr)
    for (auto armed = Run.ShotsArmed.begin(); armed != Run.ShotsArmed.end(); ++armed)
      if ((armed->After.empty() ||
           std::find(Run.ShotsTaken.begin(), Run.ShotsTaken.end(), armed->After) != Run.ShotsTaken.end()) &&
          ReportHolds(armed->Text, armed->To) && Top() != nullptr) {
        // Recorded when the shot is claimed, not when the file is written. A line waiting for this
        // label still comes later, since no armed line is tested while a picture is due.
        Run.ShotsTaken.push_back(armed->Label);
        const uint64_t hash = Script_StateHash ? Script_StateHash() : 0;
        std::printf("shot %s %llu\n", armed->Label.c_str(), static_cast<unsigned long long>(hash));
        Run.ShotWindow = Top();
        Run.ShotLabel = armed->Label;
        Run.ShotTries = 0;
        // The label was copied above, since erasing destroys the armed line, and the break avoids
        // the dead iterator. One shot is claimed per frame.
        Run.ShotsArmed.erase(armed);
        break;
      }
  for (const std::string& name : Run.Watched)
    std::printf("report %s %s\n", name.c_str(), Reported(name).c_str());
  if (!Run.Watched.empty()) std::fflush(stdout);
  if (Run.LayoutDue) {
    Run.LayoutDue = false;
    if (TGUI_Window* top = Top()) CheckLayout(*top);
  }
  // A window that is still opening or is covered by another keeps its picture due for a later
  // frame.
  if (Run.ShotWindow != nullptr && Run.ShotWindow == Top() && Run.ShotWindow->State == GUI_WND_ACTIVE) {
    if (WriteShot(*Run.ShotWindow)) {
      Run.ShotWindow = nullptr;
      Run.ShotTries = 0;
      Run.ShotLabel.clear();
    }
  }
  // The last step, so that input, drawing and reports of one frame share the same time.
  if (Run.Running) Run.Clock += Script_FrameMs;
}

#pragma once
// The scripted input driver: "--script FILE" plays a test script through the same injection point
// the recording's playback uses, one action a frame, from the before-frame hook. While it runs the
// random seed is fixed and the screens' clock moves 25 ms a frame. Each new top window is printed
// on standard output as "window <name> <state hash>" and its first drawn frame is written as a PNG
// to <frames dir>/<test>-<nn>-<window>.png. After its last line the run closes the game. A
// timed-out wait or any engine error text ends the run with a non-zero exit code (the reason on
// standard error); the program returns Script_Finish().
//
// Script lines ("#" starts a comment):
//   wait <WindowName> [frames]   until that window is on top (at most frames, default 2000)
//   wait <frames>                that many frames
//   click <name or text>         the top window's object of that name, else a label or check box
//                                showing that text: pointer move, press and release at its centre
//                                (the next action waits until the window has seen the release)
//   mapclick <army N | building N | ground X Z>   the same at the screen point of a map item
//                                (Script_MapPoint), once it is in view (at most 2000 frames: the
//                                camera follows a marching hero)
//   fieldclick <what>            waits until the battle field awaits the player's choice, then
//                                clicks the screen point Script_FieldPoint gives for it; passed
//                                over once no battle is on the screen, so a script may hold more
//                                of these lines than the battle has turns
//   key <name or VK number> [down|up]   press and release unless down or up is given
//   wheel <notches>
//   type <text>
//   show <WindowName>            opens a window that no screen opens
//   shot <label>                 the top window's next drawn frame as <test>-<nn>-<label>.png, and
//                                "shot <label> <state hash>" on standard output
//   close                        closes the game window
//   layout                       checks the top window as this frame drew it (Layout_Check):
//                                "layout <window> ok", or "layout <window> fault: <what>" a fault
//   layout <WindowName>          the same check of that window as soon as it is on top, before its
//                                first frame (at once when it is on top now, or shown by "show");
//                                the script goes on meanwhile, and a run whose window never came on
//                                top fails
//   drag <from> <to>             the top window's objects by name (as "click" finds them): press at
//                                the centre of the first, move a few pixels, move to the centre of
//                                the second and let go there, each step in a frame of its own
//   rightdrag <dx> <dy>          the right button pressed at the screen's centre, the pointer moved
//                                by (dx, dy) virtual-screen pixels and let go there, a frame a step
//   report <what>                "report <what> <text>" on standard output, the text from the
//                                reporter a screen registered under that name (Script_Reporters);
//                                "-" while none is registered
//   waituntil <what> <word> [frames]   until the reporter's text holds the word (at most frames,
//                                default 2000)
//   watch <what> / unwatch <what>   the report after every frame from now on / no longer
//   shotwhen <what> <word> <label> [after <label>]   the first frame after which the reporter's
//                                text holds the word (and, with "after", once that shot is taken)
//                                is written as a shot of that label; the script goes on meanwhile
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TGUI_Window;

struct TScriptAction {
  enum TKind : uint8_t {
    Wait,
    Click,
    Key,
    Wheel,
    Type,
    Show,
    Close,
    MapClick,
    Shot,
    KeyUntil,
    FieldClick,
    Drag,
    RightDrag,
    Report,
    WaitUntil,
    Watch,
    Unwatch,
    ShotWhen,
    Layout
  };
  TKind Kind = Close;
  int32_t Line = 0;
  std::string Text;     // window name, object name or text, typed text
  int32_t Number = 0;   // wait: frame limit; key, keyuntil: virtual key; wheel: notches
  uint8_t KeyMode = 0;  // 0 press and release, 1 down, 2 up
  std::string To;       // drag: the object let go over; waituntil, shotwhen: the word
  std::string Label;    // shotwhen: the picture's name
  std::string After;    // shotwhen: the shot taken before it, empty none
  int32_t DX = 0, DY = 0;  // rightdrag: the move
};

constexpr int32_t Script_DefaultWaitFrames = 2000;
constexpr int32_t Script_KeyUntilPresses = 200;
constexpr int32_t Script_FrameMs = 25;

// Parses a script; false with "line N: reason" in error at the first bad line.
bool Script_Parse(std::string_view text, std::vector<TScriptAction>& out, std::string& error);
// The virtual key of a key name ("space", "f11", "a", "escape", ...) or of a decimal number
// 0..255; -1 when unknown.
int32_t Script_VirtualKey(std::string_view name);

// Loads the script and starts the run (fixed seed, 25 ms frames). False with the reason on
// standard error when the script cannot be read; the run then fails at its first frame.
bool Script_Start(const std::string& scriptPath, const std::string& framesDir, const std::string& testName);
// Ends the run and gives the random seed and the clock back.
void Script_Stop();
// "--frame-times": while the script runs, each frame's real length (from its start to the next
// frame's) on standard output as "frame <ms>", in order with the window and shot lines; the
// benchmarks take the frames between two shots.
void Script_LogFrameTimes(bool on);
bool Script_Running();
// 0 while nothing failed; 1 after a timed-out wait, an unreadable script or engine errors.
int32_t Script_ExitCode();
// After the message loop: the program's exit code, once more checking the engine's error text and
// that the game did not end with script lines left.
int32_t Script_Finish();
// The frames folder when none is given: build/test-frames beside the program's folder.
std::string Script_DefaultFramesDir();

// Frame hooks: actions before the GUI; the new top window's picture and the clock after it.
void Script_BeforeGui();
void Script_AfterGui();

// Where "show" finds a window that is not open; the open windows are searched first.
extern std::function<TGUI_Window*(std::string_view name)> Script_FindWindow;
// The virtual-screen point of a map item ("army 3", "building 2", "ground 250 260"); false when
// it is unknown or not on the screen. Set by the map screen.
extern std::function<bool(std::string_view item, int32_t& x, int32_t& y)> Script_MapPoint;
// The virtual-screen point of a battle field item ("target": what the awaited turn's click would
// act on): 1 with the point, 0 while the field awaits no choice yet, -1 when no battle is shown.
// Set by the battle screen.
extern std::function<int32_t(std::string_view item, int32_t& x, int32_t& y)> Script_FieldPoint;
// What "report <name>" prints of the running program: a screen registers a line of its state.
extern std::map<std::string, std::function<std::string()>, std::less<>> Script_Reporters;
// The campaign state hash printed with each window; unset or 0: no campaign loaded.
extern std::function<uint64_t()> Script_StateHash;

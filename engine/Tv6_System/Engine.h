#pragma once
// Start-up and shut-down of the engine's process-wide state. Engine_Startup runs first of the
// engine; Engine_Shutdown runs last, also when a loader halts the program, and shows every
// collected error line in one "ERRORS:" box.
#include <cstdint>
#include <functional>
#include <string>

// Set by Engine_Startup, read-only afterwards. Paths are in the engine's backslash form.
extern std::string Engine_ProgramFolder;  // folder of the running program, trailing backslash
extern std::string Engine_ExeFileName;    // file name of the running program
extern std::string Engine_ProgramName;    // file name without extension; the error box's caption
extern std::string Engine_UserName;       // GetLoginName at start-up

// Number of processors the system reports (at least 1).
int32_t Engine_ProcessorCount();

// Floating point to nearest rounding, extended x87 precision and every exception masked; game clock
// reset; user name, processor count and the program's own path.
void Engine_Startup();
// Runs the registered shut-down steps (latest first), then shows the error box when the error text
// is not empty, then clears the error text. Runs once; later calls do nothing until the
// next Engine_Startup.
void Engine_Shutdown();
// Adds a step for Engine_Shutdown, e.g. releasing the single-instance lock or the window class.
void Engine_AddShutdownStep(std::function<void()> step);
// Ends the program after a fatal loader failure: Engine_Shutdown, then exit with the code.
[[noreturn]] void Engine_Halt(int exitCode = 1);

#pragma once
// TExecFile: a small non-visual component that starts one program, optionally waiting for it.
// The program gets its arguments as an array (never a command line for a shell to split).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Tv6_System/Types.h"

enum TPriorityClass { pcNormal, pcIdle, pcHigh, pcRealTime };
enum TWaitStyle { wRegular, wSuspend };
enum TWindowStyle { wsNorm, wsMinimize, wsMaximize, wsHide, wsMinNoActivate, wsShowNoActivate };

class TExecFile {
 public:
  // The program to start: a path.
  std::string CommandLine;
  // Its arguments, one item each.
  TStringArray Parameters;
  // Kept for the callers that set them; programs on this platform choose their own window state and
  // run at the normal priority.
  TPriorityClass Priority = pcNormal;
  TWindowStyle WindowStyle = wsNorm;
  bool Wait = false;
  TWaitStyle WaitStyle = wRegular;
  // Called when the start failed (sender = this component).
  std::function<void(TExecFile&)> OnFail;
  // Called between polls while waiting with wRegular, so the caller's window keeps working.
  std::function<void()> OnIdle;

  // Starts the program; true when it started (and, with Wait, has ended).
  bool Execute();

  void SetPriority(TPriorityClass value) { Priority = value; }
  void SetWaitStyle(TWaitStyle value) { WaitStyle = value; }
  void SetWindowStyle(TWindowStyle value) { WindowStyle = value; }

  // errno of the last failure, 0 after a success.
  int32_t ErrorCode() const { return errorCode_; }
  // Set while Execute waits for the program.
  bool Running() const { return running_; }
  // Exit code of the program when Execute waited for it.
  int ExitCode() const { return exitCode_; }
  int ProcessId() const { return pid_; }

 private:
  int32_t errorCode_ = 0;
  bool running_ = false;
  int exitCode_ = 0;
  int pid_ = 0;
};

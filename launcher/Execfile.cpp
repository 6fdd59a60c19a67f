/*
 * Starts one program and, when asked, blocks until it ends, either in one wait call or by polling
 * so that the idle callback keeps running.
 */
#include "launcher/Execfile.h"

#include <sys/wait.h>

#include <cerrno>

#include "platform/System/Clock.h"
#include "platform/System/Process.h"

bool TExecFile::Execute() {
  errorCode_ = 0;
  exitCode_ = 0;
  pid_ = 0;
  errno = 0;
  if (CommandLine.empty() || !Platform_StartProcess(CommandLine, Parameters, std::string(), &pid_)) {
    errorCode_ = errno != 0 ? errno : ENOENT;
    pid_ = 0;
    if (OnFail) OnFail(*this);
    return false;
  }
  if (!Wait) return true;

  running_ = true;
  if (WaitStyle == wSuspend || !OnIdle) {
    exitCode_ = Platform_WaitProcess(pid_);
  } else {
    for (;;) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        // A program ended by a signal gives 128 plus the signal number, as shells report it, so
        // signal 9 reads as 137.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (done < 0 && errno != EINTR) {
        exitCode_ = -1;
        break;
      }
      OnIdle();
      Platform_SleepMs(10);
    }
    OnIdle();
  }
  running_ = false;
  return true;
}

#include "launcher/StartGame.h"

#include <cstring>

#include "launcher/Execfile.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/Clock.h"
#include "platform/System/NamedLock.h"

namespace {

constexpr uint32_t LockPollMs = 20;

// Takes the lock, waiting while another holder keeps it, at most waitMs.
bool TakeHandshake(TNamedLock& handshake, uint32_t waitMs, std::string& error) {
  const uint32_t start = Platform_Milliseconds();
  int unheldFailures = 0;
  while (!handshake.TryAcquire(StartHandshakeName)) {
    if (!NamedLock_IsHeldElsewhere(StartHandshakeName)) {
      // Free yet not ours: its holder may have just let go, so once more; twice, the lock file
      // itself is the trouble.
      if (++unheldFailures >= 2) {
        error = "cannot take the start lock " + NamedLock_FilePath(StartHandshakeName);
        return false;
      }
      continue;
    }
    if (Platform_Milliseconds() - start >= waitMs) {
      error = "another launcher is starting the game (start lock " + NamedLock_FilePath(StartHandshakeName) +
              " held); try again";
      return false;
    }
    Platform_SleepMs(LockPollMs);
  }
  return true;
}

}  // namespace

bool Launcher_StartGame(const std::string& gamePath, uint32_t startDelayMs, uint32_t lockWaitMs,
                        const std::function<void()>& onStarted, std::string& error, int* pidOut) {
  error.clear();
  if (pidOut) *pidOut = 0;
  TNamedLock handshake;
  if (!TakeHandshake(handshake, lockWaitMs, error)) return false;
  TExecFile exec;
  exec.CommandLine = gamePath;
  if (!exec.Execute()) {
    handshake.Release();
    error = "cannot start " + gamePath + ": " + std::strerror(exec.ErrorCode());
    return false;
  }
  if (pidOut) *pidOut = exec.ProcessId();
  if (onStarted) onStarted();
  Platform_SleepMs(startDelayMs);
  handshake.Release();
  return true;
}

#include "launcher/StartGame.h"

#include <cstring>

#include "launcher/Execfile.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/Clock.h"
#include "platform/System/NamedLock.h"

bool Launcher_StartGame(const std::string& gamePath, uint32_t startDelayMs,
                        const std::function<void()>& onStarted, std::string& error) {
  error.clear();
  TNamedLock handshake;
  // Another launcher inside its own start delay holds the lock already; the game sees it either way.
  if (!handshake.TryAcquire(StartHandshakeName) && !NamedLock_IsHeldElsewhere(StartHandshakeName)) {
    error = "cannot take the start lock " + NamedLock_FilePath(StartHandshakeName);
    return false;
  }
  TExecFile exec;
  exec.CommandLine = gamePath;
  if (!exec.Execute()) {
    handshake.Release();
    error = "cannot start " + gamePath + ": " + std::strerror(exec.ErrorCode());
    return false;
  }
  if (onStarted) onStarted();
  Platform_SleepMs(startDelayMs);
  handshake.Release();
  return true;
}

#include "engine/Tv6_System/Engine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/GameClock.h"
#include "platform/System/Folders.h"
#include "platform/System/MessageBox.h"

std::string Engine_ProgramFolder;
std::string Engine_ExeFileName;
std::string Engine_ProgramName;
std::string Engine_UserName;

namespace {

int32_t g_processorCount = 1;
bool g_shutDown = false;

std::recursive_mutex& StateLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::vector<std::function<void()>>& ShutdownSteps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

int32_t CountProcessors() {
  long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int32_t>(count) : 1;
}

}  // namespace

int32_t Engine_ProcessorCount() { return g_processorCount; }

void Engine_Startup() {
  std::lock_guard<std::recursive_mutex> guard(StateLock());
  SetRoundMode(0);
  SetPrecisionMode(3);
  SetExceptionMask(0x3F);
  // The monotonic clock already counts whole milliseconds: no timer period to ask for.
  GameClock_Reset();
  Engine_UserName = GetLoginName();
  g_processorCount = CountProcessors();
  std::string exe = NativeToEnginePath(Platform_ExecutablePath());
  Engine_ProgramFolder = ExtractDir(exe);
  Engine_ExeFileName = ExtractName(exe);
  Engine_ProgramName = ExtractBaseName(exe);
  g_shutDown = false;
}

void Engine_AddShutdownStep(std::function<void()> step) {
  std::lock_guard<std::recursive_mutex> guard(StateLock());
  if (step) ShutdownSteps().push_back(std::move(step));
}

void Engine_Shutdown() {
  std::vector<std::function<void()>> steps;
  {
    std::lock_guard<std::recursive_mutex> guard(StateLock());
    if (g_shutDown) return;
    g_shutDown = true;
    steps.swap(ShutdownSteps());
  }
  // A step that halts comes back here and finds the shut-down already under way.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
  if (Engine_HasErrors()) Platform_MessageBox(Engine_ProgramName, "ERRORS:" + Engine_ErrorText(), true);
  // The path texts stay: a thread that halts may run while others still build paths from them.
  Engine_ClearErrorText();
}

void Engine_Halt(int exitCode) {
  Engine_Shutdown();
  // Other threads may still run: leave without destroying static objects under them.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

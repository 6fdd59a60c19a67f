// Stands in for the game in the handshake tests: reports whether the start handshake was held when
// it started and when it was let go, into "handshake_report.txt" beside itself.
#include <cstdio>
#include <fstream>

#include "platform/Handshake/StartHandshake.h"
#include "platform/System/Clock.h"
#include "platform/System/Folders.h"
#include "platform/System/NamedLock.h"

int main() {
  const uint64_t started = Platform_Nanoseconds();
  const bool held = NamedLock_IsHeldElsewhere(StartHandshakeName);
  uint64_t released = started;
  if (held) {
    // Ten seconds at most: a launcher that never lets go fails the test, it does not hang it.
    while (NamedLock_IsHeldElsewhere(StartHandshakeName) &&
           Platform_Nanoseconds() - started < 10'000'000'000ull)
      Platform_SleepMs(2);
    released = Platform_Nanoseconds();
  }
  const std::string path = Platform_ProgramFolder() + "handshake_report.txt";
  std::ofstream(path + ".part") << (held ? 1 : 0) << " " << started << " " << released << "\n";
  std::rename((path + ".part").c_str(), path.c_str());
  return 0;
}

/*
 * Writes the text log from one shared state, g_log, guarded by the recursive clock lock. Log_Start
 * resets the state, creates the file and turns logging on; each Log_Write then reads the clock,
 * formats its entry by kind, appends it and remembers the kind, which decides whether the next
 * entry gets a blank line before it. Log_End writes the closing lines and turns logging off.
 * Check_PersonagePos reports its repairs through the same path.
 */
#include "engine/Tv6_System/DebugLog.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/Clock.h"
#include "platform/System/FileSystem.h"
#include "platform/System/Folders.h"

namespace {

struct TLogState {
  bool Enabled = false;
  std::string FileName;
  uint32_t Start = 0;
  // Elapsed milliseconds at the last call that saw the clock advance, even if that call printed no
  // stamp.
  int64_t PreviousStamp = 0;
  uint32_t TimerA = 0, TimerB = 0;
  // Kind of the last entry written to the file; only the blank-line choice reads it.
  uint8_t PreviousKind = 0;
};

TLogState g_log;
std::atomic<TSystemTimeSource> g_source{nullptr};

uint32_t Now() {
  const TSystemTimeSource source = g_source.load();
  return source ? source() : Platform_Milliseconds();
}

// The result has at least longerThan + 1 characters: "1.234" with 7 gets three spaces in front,
// and longer text passes unchanged.
std::string PadLeft(std::string text, size_t longerThan) {
  if (text.size() <= longerThan) text.insert(0, longerThan + 1 - text.size(), ' ');
  return text;
}

// Seconds "." milliseconds in three digits.
std::string Seconds(int64_t ms) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld.%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return buffer;
}

bool AppendToFile(const std::string& text) {
  std::FILE* file = std::fopen(g_log.FileName.c_str(), "ab");
  if (!file) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed write.
  return std::fclose(file) == 0 && ok;
}

bool InRange(uint8_t kind, uint8_t lo, uint8_t hi) { return kind >= lo && kind <= hi; }

}  // namespace

void Log_SetTimeSource(TSystemTimeSource source) { g_source.store(source); }

bool Log_Enabled() {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  return g_log.Enabled;
}

std::string Log_FileName() {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  return g_log.Enabled ? g_log.FileName : std::string();
}

void Log_Start(std::string_view programBaseName) {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  // Resetting first means that every early return below leaves logging off.
  g_log = TLogState{};
  const std::string userFolder = Platform_UserDataFolder();
  if (userFolder.empty() || programBaseName.empty()) return;
  const std::string folder = userFolder + std::string(programBaseName) + "/";
  if (!Platform_CreateDirs(folder)) return;
  g_log.FileName = folder + std::string(programBaseName) + ".log";
  std::FILE* file = std::fopen(g_log.FileName.c_str(), "wb");
  if (!file) return;
  const bool ok = std::fputs(
                      "Debug Information Engine (v. 0.9 MT)\n"
                      "Thornvale engine, editor build\n"
                      "\n"
                      "Hr:Mn: MSec: Differ:\n",
                      file) >= 0;
  if (std::fclose(file) != 0 || !ok) return;
  // The clock origin must be set before Enabled, because the first entries are stamped relative to
  // it. Log_Write takes the lock again, which works only because it is recursive.
  g_log.Start = g_log.TimerA = Now();
  g_log.Enabled = true;
  Log_Write("APPLIC", "Start logging", 0);
  Log_Write("APPLIC", "Tv6_System.Initialization", 0);
}

void Log_End() {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  if (!g_log.Enabled) return;
  Log_Write("APPLIC", "Tv6_System.Finalization", 0);
  // The error text has to go out while Enabled is still true, or Log_Write would drop it.
  if (Engine_HasErrors()) Log_Write("APPLIC", "ERRORS:" + Engine_ErrorText(), 0);
  Log_Write("APPLIC", "End logging", 0);
  g_log.Enabled = false;
}

void Log_Write(std::string_view tag, std::string_view message, uint8_t kind) {
  std::lock_guard<TRecursiveLock> guard(GameClock_Lock());
  if (!g_log.Enabled || kind == 3) return;
  const uint32_t now = Now();
  // Unsigned 32-bit subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x00000010
  // gives 32 ms.
  const int64_t elapsed = static_cast<uint32_t>(now - g_log.Start);
  const int64_t hours = elapsed / 3600000;
  const int64_t minutes = elapsed % 3600000 / 60000;
  // The last field holds the seconds too: 3723004 ms is 1 hour, 2 minutes and 3004 ms.
  const int64_t msec = elapsed % 3600000 % 60000;
  const int64_t step = elapsed - g_log.PreviousStamp;
  std::string delta;
  if (step <= 0) {
    delta = "\t   ";
  } else {
    g_log.PreviousStamp = elapsed;
    delta = PadLeft(Seconds(step), 7);
  }
  const bool hasMessage = !message.empty();
  const uint8_t previous = g_log.PreviousKind;
  bool emptyLine;
  // Blank lines set timed blocks apart: after a kind 7 entry, before a kind 5 message, and where
  // plain entries (0 to 2) follow timed ones. A kind 6 entry straight after kind 4 gets none, so a
  // start and its measurement stay together.
  if (previous == 7 && hasMessage)
    emptyLine = true;
  else if (kind == 5 && hasMessage)
    emptyLine = true;
  else if (kind == 4 && hasMessage)
    emptyLine = !InRange(previous, 5, 7);
  else
    emptyLine = (kind == 6 && !InRange(previous, 4, 7)) || (kind <= 2 && InRange(previous, 4, 7));

  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%2lld:%2lld:%5lld", static_cast<long long>(hours),
                static_cast<long long>(minutes), static_cast<long long>(msec));
  const std::string stamped =
      std::string(stamp) + delta + "  " + std::string(tag) + " " + std::string(message);
  std::string entry = emptyLine ? "\n" : "";
  switch (kind) {
    case 0:
      entry += stamped;
      break;
    case 1:
      entry += "\t\t     " + std::string(message);
      break;
    case 2:
      entry += std::string(message);
      break;
    case 4:
    case 5:
      g_log.TimerA = now;
      if (kind == 5) g_log.TimerB = now;
      if (hasMessage) entry += stamped;
      break;
    case 6:
    case 7: {
      // Bound by reference, so the restart below changes the very timer that was just measured.
      uint32_t& timer = kind == 6 ? g_log.TimerA : g_log.TimerB;
      entry +=
          "\t    " + PadLeft(Seconds(static_cast<uint32_t>(now - timer)), 6) + "  " + std::string(message);
      timer = now;
      break;
    }
    default:
      return;
  }
  // Kinds 4 and 5 without a message write nothing but their timers.
  const bool silent = (kind == 4 || kind == 5) && !hasMessage;
  // If the append fails, PreviousKind keeps describing the last entry that did reach the file.
  if (!silent && !AppendToFile(entry + "\n")) return;
  if ((kind != 4 && kind != 5) || hasMessage) g_log.PreviousKind = kind;
}

void Log_App(std::string_view message, uint8_t kind) { Log_Write("APPLIC", message, kind); }

void Log_AppKind(uint8_t kind) { Log_Write("APPLIC", {}, kind); }

void Check_PersonagePos(const TPersonagePos& source, std::string_view name, TPersonagePos& target) {
  target = source;
  const auto repair = [&](float& value, float to, const char* suffix) {
    value = to;
    Log_Write("ERROR ", std::string(name) + suffix, 0);
  };
  // NaN has to be handled before the limits: every comparison with NaN is false, so it would pass
  // all the range tests below. After that at most one limit per axis can apply; an X of 1400
  // becomes 1300 with one line.
  if (std::isnan(target.X)) repair(target.X, 0, ": xk=NAN");
  if (std::isnan(target.Y)) repair(target.Y, 0, ": yk=NAN");
  if (std::isnan(target.Z)) repair(target.Z, 0, ": zk=NAN");
  if (target.X < 0) repair(target.X, 0, ": xk<0");
  if (target.X > 1300) repair(target.X, 1300, ": xk>1300");
  if (target.Y < 0) repair(target.Y, 0, ": yk<0");
  if (target.Y > 1300) repair(target.Y, 1300, ": yk>1300");
  if (target.Z < -50) repair(target.Z, -50, ": zk<-50");
  if (target.Z > 100) repair(target.Z, 100, ": zk>100");
}

#pragma once
// The debug log of the editor's build of the engine: one file, created anew at every start in the
// user data folder ("<program>/<program>.log"), opened and closed for every entry so a crash
// loses nothing. Entries are stamped with the time since the start and since the previous stamped
// line; kinds 4..7 run two stop-watches. Thread-safe (under the clock lock).
//
// Kinds: 0 stamped line; 1 indented line; 2 the message alone; 3 nothing; 4 start timer A (with a
// message also a stamped line); 5 start timers A and B (likewise); 6 / 7 the time since timer A /
// B, then that timer restarts.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Tv6_System/GameClock.h"

// Creates the folder and the file (anew) and writes the banner and the first lines. Without a
// user data folder or when the file cannot be created, logging stays off.
void Log_Start(std::string_view programBaseName);
// The closing lines (with the engine's error text when there is one); logging is off afterwards.
void Log_End();
bool Log_Enabled();
// Native path of the log file; empty while logging is off.
std::string Log_FileName();

void Log_Write(std::string_view tag, std::string_view message, uint8_t kind);
void Log_App(std::string_view message, uint8_t kind);
void Log_AppKind(uint8_t kind);

// The millisecond clock of the log; nullptr restores the system clock. For tests.
void Log_SetTimeSource(TSystemTimeSource source);

// Copies source (x, z, y) into target and repairs what lies outside the map: NaN to 0, x and y to
// 0..1300, z to -50..100, writing one "ERROR " line (name + what was wrong) for each repair.
struct TPersonagePos {
  float X = 0, Z = 0, Y = 0;
};
void Check_PersonagePos(const TPersonagePos& source, std::string_view name, TPersonagePos& target);

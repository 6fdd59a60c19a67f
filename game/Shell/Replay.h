#pragma once
// The input recorder ("gamerecord [FILE]") and its playback ("gamereplay [FILE]").
#include <cstdint>
#include <string>
#include <vector>

extern uint8_t ReplayMode;  // 0 off, 1 recording, 2 replay
extern std::string ReplayFileName;
extern int32_t ReplayWidth, ReplayHeight;

// Reads the command line (arguments after the program name) and opens the recording.
void Replay_Init(const std::vector<std::string>& args);
// Replay mode: the recorded screen size when it fits the configured one, else replay is off.
void Replay_FitScreen();
// Writes the header on the first call, later the buffered records as one block (at most once a
// second unless forced).
void Replay_WriteBlock(bool force);
void Replay_Capture();

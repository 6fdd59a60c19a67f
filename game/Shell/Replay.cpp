#include "game/Shell/Replay.h"

uint8_t ReplayMode = 0;
std::string ReplayFileName;
int32_t ReplayWidth = 0, ReplayHeight = 0;

void Replay_Init(const std::vector<std::string>&) {}
void Replay_FitScreen() {}
void Replay_WriteBlock(bool) {}
void Replay_Capture() {}

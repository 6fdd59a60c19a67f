#include "game/Saves/SaveGame.h"

std::atomic<int32_t> SaveGame_State{0};
std::thread SaveGame_Thread;
std::string GameSaveKey;
int32_t SavesSinceStart = 0;

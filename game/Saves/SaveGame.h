#pragma once
// The saved-game writer's hand-over to the frame hooks: the writer thread sets SaveGame_State to 3
// as its last action, and the after-frame hook joins it and sets 0.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// 0 idle, 1 writing, 3 written.
extern std::atomic<int32_t> SaveGame_State;
extern std::thread SaveGame_Thread;

// The running scenario's save key (names its restart copy "<key>.startscenario" in the user
// folder) and the saves made since it started.
extern std::string GameSaveKey;
extern int32_t SavesSinceStart;

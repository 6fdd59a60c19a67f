#pragma once
// Starting the game behind the start handshake: the lock is held while the game starts and for the
// start delay after, so the game's first look finds it.
#include <cstdint>
#include <functional>
#include <string>

// Takes the handshake lock, starts gamePath without waiting, calls onStarted (the launcher hides
// its window there), sleeps startDelayMs and releases the lock. Another launcher inside its own
// start delay holds the lock: this one waits up to lockWaitMs for it and never starts the game
// without holding it. When the lock cannot be had or the game cannot be started, nothing is held
// afterwards, error says why and the result is false. The started game's process id goes to
// pidOut when given.
bool Launcher_StartGame(const std::string& gamePath, uint32_t startDelayMs, uint32_t lockWaitMs,
                        const std::function<void()>& onStarted, std::string& error, int* pidOut = nullptr);

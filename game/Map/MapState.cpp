/*
 * Gives the map frame's shared state its starting values: clock stopped, no step allowed, speed 1.
 */
#include "game/Map/MapState.h"

bool MapStepAllowed = false;
int32_t MapClockStart = 0;
int32_t MapLastClock = 0;
int32_t MapFrameTime = 0;
float MapSpeed = 1.0f;
// 80 / 1.0 x 10000, so it has to agree with MapSpeed's starting value.
int64_t MapClockDivisor = 800000;
int64_t MapStep = 0;
int32_t MapPathAction = 0;
std::atomic<bool> MapRenderBusy{false};
TAutoEvent MapFrameEvent;
TAutoEvent MapDoneEvent;
std::atomic<uint8_t> MapPickState{0};
bool MapCameraMoved = false;
bool MapSceneRefresh = false;
bool MapKeyHeld = false;
bool MapNormalStep = true;
TSiegeInfo PendingSiegeInfo{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
bool PendingAssault = false;

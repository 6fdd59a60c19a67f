#pragma once
// The map screen's frame state: what the frame step, the render worker and the campaign step
// share. The flags other screens set (MapSuspended, MapPauseMode, MapClickPending) are the
// shell's; the input's and the command queue's state are in their own headers.
#include <atomic>
#include <cstdint>

#include "campaign/CampaignRecords.h"
#include "game/Shell/Console.h"  // Event_CheckDue: the story-event check runs at the next frame
#include "platform/System/Sync.h"

extern bool MapStepAllowed;              // the campaign step, picking and clicks run in this frame
extern int32_t MapClockStart;            // screens' clock from which game time runs; 0 stopped
extern int32_t MapLastClock;             // screens' clock at the previous frame
extern int32_t MapFrameTime;             // length of the last frame, ms
extern float MapSpeed;                   // 0.5 .. 4 in steps of 0.5
extern int64_t MapClockDivisor;          // rint(80 / MapSpeed x 10000)
extern int64_t MapStep;                  // game-time step of this frame (0: none)
extern int32_t MapPathAction;            // after the step: 0 nothing, 1 rebuild the path, 2 clear it
extern std::atomic<bool> MapRenderBusy;  // from the frame signal until the done event came back
extern TAutoEvent MapFrameEvent;
extern TAutoEvent MapDoneEvent;
// Picking buffers: 0 fresh, 1 camera moving, 2 camera stopped, 3 passes requested, 4 rendered.
extern std::atomic<uint8_t> MapPickState;
extern bool MapCameraMoved;
extern bool MapSceneRefresh;
extern bool MapKeyHeld;
extern bool MapNormalStep;  // false for a step timed by a game-time wait
// The pending battle's own copy of the siege record and whether its contact was an assault.
extern TSiegeInfo PendingSiegeInfo;
extern bool PendingAssault;

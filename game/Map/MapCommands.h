#pragma once
// The scripted map command queue that story events fill: input locks, free time flow, scripted
// marches, game-time waits, fades, black bars and pictures. The map frame runs its head once per
// frame; the overlay and the event window draw its effects.
#include <cstdint>
#include <functional>
#include <vector>

struct TMapCommand {
  uint8_t Type = 0;      // 5, 7..23
  int32_t Extra = 0;     // kind of a march target: 1 building, 2 map point, 3 army
  int32_t Start = 0;     // screens' clock when started; 0 not yet
  int32_t Duration = 0;  // ms at the head after the start; 0 leaves in the frame it starts
  int64_t Argument = 0;  // type 12: game minutes x 10000
};

extern std::vector<TMapCommand> MapCommandQueue;
extern bool MapClicksEnabled;
extern bool MapInputEnabled;
extern bool MapNoticesOff;
extern bool MapFreeFlow;
extern bool MapWaitActive;
extern int64_t MapWaitLength, MapWaitEnd;
extern int32_t MapWaitStart, MapWaitDuration;
extern bool MapFadeOn;
extern int32_t MapFadeStart, MapFadeDuration;
extern bool MapBarsOn;
extern int32_t MapBarsStart, MapBarsDuration;
extern bool MapPictureOn;
extern int32_t MapPictureSprite, MapPictureStart, MapPictureDuration;
// The black sheet the size of the screen and the band 150 pixels high (Map_CreateWindow).
extern int32_t MapBlackSheet, MapBlackBand;

// What the queue calls in the map and the model; empty: nothing.
struct TMapCommandLinks {
  std::function<void(bool on)> SetPause;
  std::function<void(bool take)> SetButtonsTakeMouse;  // cb_Go .. b_Menu
  std::function<void(bool alive)> SetHeroAlive;        // and refresh the hero's model when set
  // Type 11: plans the hero's march to the target; true when the hero got a path.
  std::function<bool(int32_t kind, int32_t index)> StartMarch;
  std::function<bool()> HeroHasPath;  // the hero's path tracker holds a path
};
extern TMapCommandLinks MapCommandLinks;
// The running game's clock (the wait's end is taken from it); empty: 0.
extern std::function<int64_t()> MapCommand_GameClock;

void MapCommand_Add(uint8_t type, int32_t argument, int32_t duration, int32_t extra);
void MapCommand_Run();
void MapCommand_DrawEffects();
void MapCommand_Reset();
int32_t MapCommand_Ramp(int32_t elapsed, int32_t duration);
// Whether the queue lets game time run: empty, free flow, or a running wait at the head; never
// under a fade (15, 16).
bool MapCommand_TimeRuns();
// The head is a scripted march (type 11).
bool MapCommand_HeadIsMarch();
// The hero's march ended (arrival, building, battle, story event): the head march leaves.
void MapCommand_EndMarch();

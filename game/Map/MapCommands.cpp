/*
 * Runs scripted map commands one after another: MapCommand_Add appends to the queue, and
 * MapCommand_Run starts the head, holds it for its duration and then removes it. Starting a
 * command sets shared flags, start times and durations or calls a function of MapCommandLinks.
 * MapCommand_DrawEffects compares those stored values with the screens' clock, so a fade, the bars
 * or a picture can stay on screen after their command has left the queue. MapCommand_TimeRuns
 * looks at the head to tell whether game time may pass meanwhile.
 */
#include "game/Map/MapCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/Map/MapState.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"

std::vector<TMapCommand> MapCommandQueue;
bool MapClicksEnabled = true;
bool MapInputEnabled = true;
bool MapNoticesOff = false;
bool MapFreeFlow = false;
bool MapWaitActive = false;
int64_t MapWaitLength = 0, MapWaitEnd = 0;
int32_t MapWaitStart = 0, MapWaitDuration = 0;
bool MapFadeOn = false;
int32_t MapFadeStart = 0, MapFadeDuration = 0;
bool MapBarsOn = false;
int32_t MapBarsStart = 0, MapBarsDuration = 0;
bool MapPictureOn = false;
int32_t MapPictureSprite = -1, MapPictureStart = 0, MapPictureDuration = 0;
int32_t MapBlackSheet = -1, MapBlackBand = -1;
TMapCommandLinks MapCommandLinks;
std::function<int64_t()> MapCommand_GameClock;

namespace {

constexpr int32_t BandHeight = 150;

void SetButtons(bool take) {
  if (MapCommandLinks.SetButtonsTakeMouse) MapCommandLinks.SetButtonsTakeMouse(take);
  MapInputEnabled = take;
}

void SetPause(bool on) {
  if (MapCommandLinks.SetPause) MapCommandLinks.SetPause(on);
}

int64_t GameClockNow() { return MapCommand_GameClock ? MapCommand_GameClock() : 0; }

// The link functions run while head refers into MapCommandQueue, so they must not add to or clear
// the queue. A command of zero duration still has Start 0 here.
void StartCommand(TMapCommand& head, int32_t now) {
  switch (head.Type) {
    case 7:
      MapClicksEnabled = false;
      break;
    case 8:
      MapClicksEnabled = true;
      break;
    case 9:
      SetButtons(false);
      break;
    case 10:
      SetButtons(true);
      break;
    case 11: {
      const bool path = MapCommandLinks.StartMarch &&
                        MapCommandLinks.StartMarch(head.Extra, static_cast<int32_t>(head.Argument));
      // The march stays at the head until the hero stops; without a path it leaves after its 1 ms.
      // No game time runs under a march outside a free-flow scene, so there the hero could never
      // arrive and the map's keys would stay locked: the march leaves at once and the hero walks
      // his new path as after a march order.
      if (path) head.Duration = MapFreeFlow ? 1000000000 : 0;
      break;
    }
    case 12:
      // Argument is in game clock units: a wait of 90 minutes was stored as 900000, so MapWaitEnd
      // lies that far past the current clock. MapCommand_Run does not compare MapWaitEnd; the head
      // leaves by its Duration in ms.
      MapWaitActive = true;
      MapWaitStart = head.Start;
      MapWaitLength = head.Argument;
      MapWaitEnd = GameClockNow() + head.Argument;
      MapWaitDuration = head.Duration;
      break;
    case 13:
      SetPause(false);
      MapFreeFlow = true;
      break;
    case 14:
      SetPause(true);
      MapFreeFlow = false;
      break;
    case 15:
    case 16:
      // With a zero duration Start is 0 and the ramp gives 255 at once, so the black comes or goes
      // without a transition.
      MapFadeOn = head.Type == 15;
      MapFadeStart = head.Start;
      MapFadeDuration = head.Duration;
      if (MapCommandLinks.SetHeroAlive) MapCommandLinks.SetHeroAlive(head.Type == 16);
      break;
    case 17:
    case 18:
      MapBarsOn = head.Type == 17;
      MapBarsStart = head.Start;
      MapBarsDuration = head.Duration;
      break;
    case 19:
    case 20:
      MapPictureOn = head.Type == 19;
      if (head.Type == 19) MapPictureSprite = static_cast<int32_t>(head.Argument);
      MapPictureStart = head.Start;
      MapPictureDuration = head.Duration;
      break;
    case 21:
      MapNoticesOff = true;
      break;
    case 22:
      MapNoticesOff = false;
      break;
    case 23:
      // All effects go out together over this command's duration. The starts take now because
      // head.Start stays 0 when the duration is 0.
      MapWaitActive = MapFadeOn = MapBarsOn = MapPictureOn = false;
      MapWaitStart = MapFadeStart = MapBarsStart = MapPictureStart = now;
      MapWaitDuration = MapFadeDuration = MapBarsDuration = MapPictureDuration = head.Duration;
      break;
    default:
      break;  // 5: holds the head for its duration
  }
}

}  // namespace

void MapCommand_Add(uint8_t type, int32_t argument, int32_t duration, int32_t extra) {
  if (type != 5 && (type < 7 || type > 23)) {
    std::fprintf(stderr, "MapCommand_Add: unknown command type %d skipped\n", type);
    return;
  }
  TMapCommand command;
  command.Type = type;
  command.Extra = extra;
  command.Duration = duration;
  // The product is taken in double because it can pass 32 bits: 300000 minutes give 3000000000.
  command.Argument = type == 12 ? std::llrint(static_cast<double>(argument) * 10000.0) : argument;
  MapCommandQueue.push_back(command);
}

// At most one command leaves per call, so three commands of zero duration take three calls.
void MapCommand_Run() {
  if (MapCommandQueue.empty()) return;
  {
    TMapCommand& head = MapCommandQueue.front();
    if (head.Start == 0) {
      const int32_t now = Clock_GetTime(true);
      if (head.Duration > 0) head.Start = now;
      StartCommand(head, now);
    } else if (head.Type == 11 && head.Duration > 1 && MapCommandLinks.HeroHasPath &&
               !MapCommandLinks.HeroHasPath()) {
      // A march to a map point has nothing that stops the hero there: it ends with his path.
      head.Duration = 0;
    }
    // The sum is taken in 64 bits because a free-flow march adds 1000000000 ms to Start. Duration
    // is read after StartCommand, which may have changed it.
    if (head.Duration != 0 && int64_t(Clock_GetTime(true)) < int64_t(head.Start) + head.Duration) return;
  }
  MapCommandQueue.erase(MapCommandQueue.begin());
  if (MapCommandQueue.empty()) Event_CheckDue = true;
}

// For example 250 ms of 1000 give 250 * 255 / 1000 = 63. A time before the start gives 0, and a
// zero duration returns 255 before the division.
int32_t MapCommand_Ramp(int32_t elapsed, int32_t duration) {
  if (duration <= 0 || elapsed > 499999) return 255;
  const int64_t value = int64_t(elapsed) * 255 / duration;
  return static_cast<int32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

namespace {

// A full-screen sprite fading in while on, out after it went off; true when it was drawn.
bool DrawRamped(int32_t sprite, bool on, int32_t start, int32_t duration, int32_t t) {
  if (on && t > start) {
    Screen_DrawSprite(sprite, 0, 0, MapCommand_Ramp(t - start, duration));
    return true;
  }
  if (!on && int64_t(t) < int64_t(start) + duration) {
    Screen_DrawSprite(sprite, 0, 0, 255 - MapCommand_Ramp(t - start, duration));
    return true;
  }
  return false;
}

}  // namespace

void MapCommand_DrawEffects() {
  const int32_t t = Clock_GetTime(false);
  // The order matters: the picture is drawn last, over the black sheet and the bands, and so its
  // cursor choice also overrides theirs.
  CursorKind = 1;
  if (DrawRamped(MapBlackSheet, MapFadeOn, MapFadeStart, MapFadeDuration, t)) CursorKind = 0;
  const int32_t h = BandHeight;
  if (MapBarsOn && t > MapBarsStart) {
    const int64_t elapsed = int64_t(t) - MapBarsStart;
    // Halfway through a 1000 ms move f is 75: the upper band lies at -75 and the lower at
    // ScreenHeight - 75, so 75 pixels of each show.
    const int32_t f = elapsed >= 500000 || MapBarsDuration <= 0
                          ? h
                          : static_cast<int32_t>(std::min<int64_t>(elapsed * h / MapBarsDuration, h));
    Screen_DrawSprite(MapBlackBand, 0, f - h, -1);
    Screen_DrawSprite(MapBlackBand, 0, ScreenHeight - f, -1);
    CursorKind = 0;
  } else if (!MapBarsOn && int64_t(t) < int64_t(MapBarsStart) + MapBarsDuration) {
    const int32_t f = static_cast<int32_t>((int64_t(t) - MapBarsStart) * h / MapBarsDuration);
    Screen_DrawSprite(MapBlackBand, 0, -f, -1);
    Screen_DrawSprite(MapBlackBand, 0, ScreenHeight - h + f, -1);
    CursorKind = 0;
  }
  if (DrawRamped(MapPictureSprite, MapPictureOn, MapPictureStart, MapPictureDuration, t)) CursorKind = 1;
}

void MapCommand_Reset() {
  MapCommandQueue.clear();
  MapClicksEnabled = true;
  SetButtons(true);
  MapNoticesOff = MapFreeFlow = MapWaitActive = MapFadeOn = MapBarsOn = MapPictureOn = false;
  MapWaitLength = MapWaitEnd = 0;
  MapWaitStart = MapWaitDuration = MapFadeStart = MapFadeDuration = 0;
  MapBarsStart = MapBarsDuration = MapPictureStart = MapPictureDuration = 0;
}

bool MapCommand_TimeRuns() {
  if (MapCommandQueue.empty()) return true;
  const uint8_t type = MapCommandQueue.front().Type;
  if (type == 15 || type == 16) return false;
  return MapFreeFlow || (type == 12 && MapWaitActive);
}

bool MapCommand_HeadIsMarch() { return !MapCommandQueue.empty() && MapCommandQueue.front().Type == 11; }

void MapCommand_EndMarch() {
  // The march is not removed here; the zero duration lets MapCommand_Run take it out when it next
  // looks at the started head.
  if (MapCommand_HeadIsMarch()) MapCommandQueue.front().Duration = 0;
}

/*
 * Keeps one piece of music playing and moves between pieces with fades. A caller names a table
 * entry or asks for a random one by kind and time of day; both paths set the clock time of the
 * next change, crossfade to the entry's sound slot and record the entry. Ambience lies over the
 * current piece, whose volume drops until the ambience stops. The globals carry this state from
 * call to call.
 */
#include "game/Shell/Music.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/System/FileSystem.h"

int32_t CurrentMusicEntry = 0;
int32_t CurrentMusicSlot = 0;
int32_t NextMusicChange = 0;
int32_t AmbientEntry = -1;
int32_t AmbientSlot = -1;
std::function<int64_t()> MusicGameClock;
uint32_t MusicRandSeed = 0;

namespace {

constexpr int32_t kFadeMs = 2000;
constexpr int32_t kFullVolume = 1000;
constexpr int32_t kUnderAmbience = 333;
constexpr int32_t kRefusedDraws = 500;

int32_t Now() { return static_cast<int32_t>(TimeSource(true)); }

// The screens' clock time after a span; a file that claims an absurd length must not overflow it.
int32_t After(int64_t span) {
  // The sum is made in 64 bits and then clamped: at clock 2147483000 a span of 5000 gives
  // 2147483647 instead of wrapping to a negative time.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t(Now()) + span, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t Music_Random(int32_t n) {
  MusicRandSeed = MusicRandSeed * 134775813u + 1u;
  // The high half of the 64-bit product scales the seed to 0 .. n-1 without a division: seed
  // 2147483648 with n = 100 gives 50.
  return static_cast<int32_t>((static_cast<uint64_t>(MusicRandSeed) * static_cast<uint32_t>(n)) >> 32);
}

uint8_t Music_TimeOfDay(int64_t gameClock) {
  // The remainder keeps the clock's sign, so a negative clock needs a day added: -10000 is minute
  // -1, which becomes 1439 and counts as night. A clock of 4060000 is minute 406, the first that
  // counts as day.
  int64_t minute = (gameClock / 10000) % 1440;
  if (minute < 0) minute += 1440;
  return minute > 405 && minute < 1210 ? mtDay : mtNight;
}

std::string Music_Folder() { return Engine_ProgramFolder + "Music\\"; }

void Music_Load(std::string_view fileName, int32_t& slot, bool streamed, int32_t group, bool use3D) {
  // Cleared before any test, so each early return leaves the slot at 0, which Music_Crossfade
  // takes as no sound.
  slot = 0;
  if (!MusicEnabled) return;
  const std::string path = Music_Folder() + std::string(fileName);
  const std::string ext = ExtractExt(fileName);
  if (streamed) {
    if (ext != "OGG") return;
    // A stream decodes only when played, so a file that is not Ogg Vorbis is refused here.
    std::vector<uint8_t> image;
    if (!Platform_ReadFile(path, image)) return;
    if (!OGG_GetInfoFromMemory(image.data(), image.size(), nullptr, nullptr, nullptr, nullptr, nullptr)) {
      Engine_AppendError("Music_Load", path, "NOT AN OGG VORBIS FILE");
      return;
    }
    Sound_OpenStreamFromMemory(path, std::move(image), slot, group);
  } else if (ext == "OGG") {
    OGG_LoadSound(path, slot, group, use3D);
  } else if (ext == "WAV") {
    Sound_LoadWAV(path, slot, group, use3D);
  }
}

void Sound_SetVolumes(int32_t musicVolume, int32_t effectsVolume) {
  if (!MusicEnabled) return;
  struct TGroupVolume {
    bool music;
    int32_t tenths;
  };
  static constexpr TGroupVolume kGroups[10] = {{true, 10}, {true, 8},  {false, 10}, {false, 10}, {false, 10},
                                               {false, 8}, {false, 9}, {false, 7},  {false, 10}, {false, 9}};
  for (int32_t g = 0; g < 10; ++g) {
    const int64_t base = kGroups[g].music ? musicVolume : effectsVolume;
    // Whole tenths divided once: a half is exact, so the tie goes to the even neighbour.
    const double master = std::nearbyint(static_cast<double>(base * kGroups[g].tenths) / 10.0);
    Sound_SetGroupMaster(g + 1, static_cast<int32_t>(master));
    Sound_SetGroupVolume(g + 1, kFullVolume);
  }
}

void Music_Crossfade(int32_t slot) {
  if (!MusicEnabled) return;
  const int32_t now = Now();
  if (CurrentMusicSlot != 0) Sound_Fade(now, kFadeMs, kFullVolume, 0, CurrentMusicSlot);
  if (slot != 0) Sound_Fade(now, kFadeMs, 0, kFullVolume, slot);
  CurrentMusicSlot = slot;
}

void Music_PlayTrack(int32_t index, int32_t delayMs) {
  if (!MusicEnabled) return;
  // Scenario texts name the piece, so the number is checked here.
  if (index < 0 || index >= MusicTableSize) {
    Engine_AppendError("Music_PlayTrack", std::to_string(index), "NO SUCH MUSIC ENTRY");
    return;
  }
  const TMusicEntry& entry = MusicTable[index];
  NextMusicChange = After(delayMs != 0 ? delayMs : entry.Duration);
  Music_Crossfade(entry.Sound);
  CurrentMusicEntry = index;
}

int32_t Music_PlayRandom(int32_t kind, int32_t delayMs) {
  if (!MusicEnabled) return 0;
  const uint8_t time = Music_TimeOfDay(MusicGameClock ? MusicGameClock() : 0);
  // The seed is taken afresh from the clock, so calls at the same clock time start from the same
  // draw.
  MusicRandSeed = static_cast<uint32_t>(Now());
  int32_t index = Music_Random(MusicTableSize);
  // Bounded so that a table with no fitting entry cannot hang the loop; the last draw is then
  // taken unchecked and may be of another kind.
  for (int32_t refused = 0; refused < kRefusedDraws; ++refused) {
    const TMusicEntry& e = MusicTable[index];
    if (index != CurrentMusicEntry && e.Kind == kind && (e.TimeOfDay == time || e.TimeOfDay == mtAny)) break;
    index = Music_Random(MusicTableSize);
  }
  const TMusicEntry& entry = MusicTable[index];
  // Takes 0 to 9999 off the entry's Duration: 180000 with a draw of 4000 leaves 176000. A delay
  // other than 0 replaces this.
  NextMusicChange = After(delayMs != 0 ? delayMs : int64_t(entry.Duration) - Music_Random(10000));
  Music_Crossfade(entry.Sound);
  CurrentMusicEntry = index;
  return index;
}

void Music_PlayAmbient(int32_t kind, int32_t buildingType, int32_t timeOfDay) {
  if (!MusicEnabled) return;
  for (int32_t i = 0; i < MusicTableSize; ++i) {
    const TMusicEntry& e = MusicTable[i];
    // The time of day must match exactly here; mtAny is no wildcard as it is in Music_PlayRandom.
    if (e.Kind != kind || e.BuildingType != buildingType || e.TimeOfDay != timeOfDay) continue;
    AmbientEntry = i;
    AmbientSlot = e.Sound;
    const int32_t now = Now();
    Sound_Fade(now, kFadeMs, 0, kFullVolume, AmbientSlot);
    Sound_Fade(now, kFadeMs, kFullVolume, kUnderAmbience, CurrentMusicSlot);
    return;
  }
}

void Music_StopAmbient() {
  if (!MusicEnabled || AmbientSlot < 0) return;
  const int32_t now = Now();
  Sound_Fade(now, kFadeMs, kFullVolume, 0, AmbientSlot);
  Sound_Fade(now, kFadeMs, kUnderAmbience, kFullVolume, CurrentMusicSlot);
  // Back to -1, so a second stop returns at once and does not fade the music again.
  AmbientEntry = -1;
  AmbientSlot = -1;
}

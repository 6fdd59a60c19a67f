// The game loads its sounds on the loader thread while the loading screen's frames play and fade
// the start-up music on the main thread: both sides must go through the slot table safely.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/GameClock.h"
#include "platform/Audio/Audio.h"
#include "tests/Tv6_Sound/SoundFixtures.h"

using namespace sound_fixtures;

namespace {

std::atomic<uint32_t> gNow{100000};
uint32_t TestClock() { return gNow.load(); }

TEST(SoundThreads, LoadingBesideTheFramesSoundWorkGivesEverySoundItsOwnSlot) {
  Audio_SetLoopback(true);
  ASSERT_TRUE(Sound_Init(2, 44100, 16, true));
  GameClock_SetTimeSource(TestClock);
  GameClock_Reset();
  Engine_ClearErrorText();
  const std::vector<uint8_t> wav = MakeWav(Tone(1, 22050, 0.2, 440, [](double) { return 0.5; }), 1, 22050);
  const std::vector<uint8_t> ogg = MakeOgg(Tone(1, 22050, 0.3, 330, [](double) { return 0.5; }), 1, 22050);

  // The start-up music is streamed, as the music table's pieces the loader opens are.
  int32_t music = 0;
  Sound_OpenStreamFromMemory("Music\\01.ogg", ogg, music, 1);
  ASSERT_GT(music, 0);
  Sound_Play(music, true, true);

  std::vector<int32_t> loaded;
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int32_t i = 0; i < 40; ++i) {
      int32_t slot = 0;
      if (i % 4 == 0)
        OGG_LoadSoundFromMemory("loop.ogg", ogg.data(), ogg.size(), slot, 4, true);
      else if (i % 4 == 1)
        Sound_OpenStreamFromMemory("Music\\piece" + std::to_string(i) + ".ogg", ogg, slot, 1);
      else
        Sound_LoadWAVFromMemory("click.wav", wav.data(), wav.size(), slot, 10, false);
      loaded.push_back(slot);
      if (slot && i % 4 != 1) loaded.push_back(Sound_Duplicate(slot));
    }
    done = true;
  });
  // The loading screen's frames: fades of the music, plays and the per-frame sound work.
  int16_t mixed[441 * 2];
  for (int32_t frame = 0; !done || frame < 20; ++frame) {
    if (frame % 10 == 0) Sound_Fade(int32_t(gNow.load()), 200, 0, 1000, music);
    Sound_SetListener({float(frame), 0, 0}, {0, 0, 1}, {0, 1, 0});
    Sound_Update();
    Audio_RenderLoopback(mixed, 441);
    gNow += 10;
  }
  loader.join();

  std::set<int32_t> distinct(loaded.begin(), loaded.end());
  EXPECT_EQ(distinct.count(0), 0u);
  EXPECT_EQ(distinct.size(), loaded.size());
  EXPECT_EQ(distinct.count(music), 0u);
  Sound_Done();
  Audio_SetLoopback(false);
  GameClock_SetTimeSource(nullptr);
}

}  // namespace

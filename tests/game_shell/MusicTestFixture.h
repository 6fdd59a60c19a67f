#pragma once
// The fixture of the music and sound table tests: a loopback sound output, a clock the test drives,
// music on and the director's state cleared.
#include <gtest/gtest.h>

#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/GameClock.h"
#include "game/Shell/Music.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/Audio/Audio.h"
#include "tests/Tv6_Sound/SoundFixtures.h"

namespace music_test {

inline uint32_t gNow = 0;
inline uint32_t TestClock() { return gNow; }

class MusicFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio_SetLoopback(true);
    ASSERT_TRUE(Sound_Init(2, 44100, 16, true));
    gNow = 100000;
    GameClock_SetTimeSource(TestClock);
    GameClock_Reset();
    TimeSource_Reset();
    Engine_ClearErrorText();
    MusicEnabled = true;
    MusicTable.fill(TMusicEntry{});
    MusicGameClock = nullptr;
    CurrentMusicEntry = 0;
    CurrentMusicSlot = 0;
    NextMusicChange = 0;
    AmbientEntry = AmbientSlot = -1;
  }
  void TearDown() override {
    MusicEnabled = false;
    MusicGameClock = nullptr;
    Sound_Done();
    Audio_SetLoopback(false);
    GameClock_SetTimeSource(nullptr);
  }

  static int32_t Tone(int32_t group = 1) {
    auto wav = sound_fixtures::MakeWav(sound_fixtures::Tone(1, 22050, 0.2, 440, [](double) { return 0.3; }),
                                       1, 22050);
    int32_t slot = 0;
    Sound_LoadWAVFromMemory("tone.wav", wav.data(), wav.size(), slot, group, false);
    EXPECT_NE(slot, 0);
    return slot;
  }
  // A piece already heard at full volume, as the director's playing music.
  static int32_t PlayingMusic() {
    int32_t slot = Tone();
    Sound_SetVolume(slot, 1000);
    Sound_Play(slot, false, true);
    CurrentMusicSlot = slot;
    return slot;
  }
  // Frames of 10 ms, each running the engine's sound work.
  static void Run(int32_t ms) {
    for (int32_t t = 0; t < ms; t += 10) {
      gNow += 10;
      Sound_Update();
    }
  }
  static int32_t Volume(int32_t slot) { return Sound_GetSlot(slot)->volume; }
};

}  // namespace music_test

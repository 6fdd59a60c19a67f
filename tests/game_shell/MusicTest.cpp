// The music director over a loopback sound output and a clock driven by the test: the music table
// is filled in code, and fades are followed frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "tests/game_shell/MusicTestFixture.h"

using namespace music_test;

namespace {

using MusicDirector = MusicFixture;

// The cases sit on the edges of the day: minutes 406 to 1209 count as day, and 405 and 1210 as
// night. Later days must wrap at 1440 minutes, so 1440 + 700 is read as minute 700 and 3 * 1440 +
// 1300 as minute 1300.
TEST_F(MusicDirector, DayAndNightFollowTheMinuteOfTheGameClock) {
  // Half the map pieces by day, half by night, so a refused draw is followed by an accepted one.
  for (int32_t i = 0; i < MusicTableSize; ++i) MusicTable[i].TimeOfDay = i < 50 ? mtDay : mtNight;
  struct Case {
    int64_t minute;
    uint8_t time;
  };
  const Case cases[] = {{405, mtNight},
                        {406, mtDay},
                        {1209, mtDay},
                        {1210, mtNight},
                        {0, mtNight},
                        {1440 + 700, mtDay},
                        {3 * 1440 + 1300, mtNight}};
  for (const Case& c : cases) {
    for (int32_t draw = 0; draw < 20; ++draw) {
      // A minute is 10000 units of the game clock. Adding 9999 puts the time at the last unit of
      // the minute, so 405 gives 4059999 and must still be night; rounding up instead of down
      // would fail here.
      MusicGameClock = [&] { return c.minute * 10000 + 9999; };
      gNow += 37;
      int32_t index = Music_PlayRandom(mkMap, 0);
      ASSERT_GE(index, 0);
      ASSERT_LT(index, MusicTableSize);
      EXPECT_EQ(MusicTable[index].TimeOfDay, c.time) << "minute " << c.minute;
    }
  }
}

TEST_F(MusicDirector, ALonePieceThatPlaysGivesTheFiveHundredAndFirstDraw) {
  MusicTable[7].Kind = mkBattle;
  MusicTable[7].Duration = 30000;
  CurrentMusicEntry = 7;
  // The loop below uses up the random sequence that starts at gNow. The director can only reach
  // the same result by starting again from the clock, so gNow must not move before
  // Music_PlayRandom.
  MusicRandSeed = gNow;
  int32_t expected = -1;
  // The only battle piece is already playing, so 500 draws are refused and the next one is taken
  // whatever its kind.
  for (int32_t draw = 0; draw < 501; ++draw) expected = Music_Random(MusicTableSize);
  ASSERT_NE(expected, 7);  // the kind is battle only at 7, so the 501st draw is some map entry
  EXPECT_EQ(Music_PlayRandom(mkBattle, 0), expected);
  EXPECT_EQ(CurrentMusicEntry, expected);

  // Not playing, the lone piece is found.
  CurrentMusicEntry = 0;
  // The clock has not moved, so the draws repeat. The 501st is known not to be 7, so getting 7
  // means it was accepted among the first 500.
  EXPECT_EQ(Music_PlayRandom(mkBattle, 0), 7);
  EXPECT_EQ(CurrentMusicEntry, 7);
  // Its length less up to ten seconds, or the delay asked for.
  EXPECT_LE(NextMusicChange, int32_t(gNow) + 30000);
  EXPECT_GT(NextMusicChange, int32_t(gNow) + 20000);
  CurrentMusicEntry = 0;
  Music_PlayRandom(mkBattle, 4000);
  EXPECT_EQ(NextMusicChange, int32_t(gNow) + 4000);
}

TEST_F(MusicDirector, PlayTrackCrossfadesOverTwoSeconds) {
  const int32_t old = PlayingMusic();
  const int32_t piece = Tone();
  MusicTable[3] = TMusicEntry{mkEvent, 0, mtAny, piece, 7000};
  Music_PlayTrack(3, 0);
  EXPECT_EQ(NextMusicChange, int32_t(gNow) + 7000);
  EXPECT_EQ(CurrentMusicEntry, 3);
  EXPECT_EQ(CurrentMusicSlot, piece);
  Run(1000);
  // Halfway through the two seconds both volumes are near 500. A frame of 10 ms moves them by
  // about 5, so the tolerance of 10 allows two frames.
  EXPECT_NEAR(Volume(old), 500, 10);
  EXPECT_NEAR(Volume(piece), 500, 10);
  EXPECT_TRUE(Sound_IsPlaying(piece));
  Run(1100);
  EXPECT_EQ(Volume(old), 0);
  EXPECT_FALSE(Sound_IsPlaying(old));
  EXPECT_EQ(Volume(piece), 1000);

  Music_PlayTrack(3, 500);
  EXPECT_EQ(NextMusicChange, int32_t(gNow) + 500);
  // A file that claims an absurd length puts the change off as far as the clock goes.
  MusicTable[4] = TMusicEntry{mkMap, 0, mtAny, piece, INT32_MAX};
  // Adding this length to the current clock would overflow int32_t, so the sum has to stop at
  // INT32_MAX.
  Music_PlayTrack(4, 0);
  EXPECT_EQ(NextMusicChange, INT32_MAX);
}

TEST_F(MusicDirector, PlayTrackOutsideTheTableWritesOneErrorLine) {
  const int32_t music = PlayingMusic();
  CurrentMusicEntry = 4;
  NextMusicChange = 1234;
  for (int32_t index : {100, -1}) {
    Engine_ClearErrorText();
    Music_PlayTrack(index, 0);
    const std::string text = Engine_ErrorText();
    EXPECT_NE(text.find("Music_PlayTrack(" + std::to_string(index) + ")"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(CurrentMusicEntry, 4);
    EXPECT_EQ(CurrentMusicSlot, music);
    EXPECT_EQ(NextMusicChange, 1234);
  }
  // Longer than a whole crossfade, so a fade wrongly started by a refused index would show in the
  // volume.
  Run(2100);
  EXPECT_EQ(Volume(music), 1000);
}

TEST_F(MusicDirector, AmbienceLowersTheMusicAndGivesItBack) {
  const int32_t music = PlayingMusic();
  const int32_t tavernByDay = Tone(3), tavernAtNight = Tone(3);
  MusicTable[11] = TMusicEntry{mkBuilding, 5, mtDay, tavernByDay, 0};
  MusicTable[12] = TMusicEntry{mkBuilding, 5, mtNight, tavernAtNight, 0};

  Music_PlayAmbient(mkBuilding, 4, mtNight);  // no ruin ambience: nothing happens
  EXPECT_EQ(AmbientEntry, -1);
  Music_StopAmbient();
  Run(2100);
  EXPECT_EQ(Volume(music), 1000);

  Music_PlayAmbient(mkBuilding, 5, mtNight);
  EXPECT_EQ(AmbientEntry, 12);
  EXPECT_EQ(AmbientSlot, tavernAtNight);
  Run(2100);
  // A third of full volume in whole numbers: 1000 / 3 = 333.
  EXPECT_EQ(Volume(music), 333);
  EXPECT_EQ(Volume(tavernAtNight), 1000);
  EXPECT_TRUE(Sound_IsPlaying(tavernAtNight));
  EXPECT_FALSE(Sound_IsPlaying(tavernByDay));

  Music_StopAmbient();
  // The entry and slot are cleared at once, while the volumes still need the following frames to
  // fade.
  EXPECT_EQ(AmbientEntry, -1);
  EXPECT_EQ(AmbientSlot, -1);
  Run(2100);
  EXPECT_EQ(Volume(music), 1000);
  EXPECT_FALSE(Sound_IsPlaying(tavernAtNight));
}

TEST_F(MusicDirector, GroupVolumesRoundHalvesToEven) {
  int32_t slots[11] = {};
  for (int32_t group = 1; group <= 10; ++group) slots[group] = Tone(group);
  struct Case {
    int32_t music, effects;
    int32_t masters[10];
  };
  // Groups 1 and 2 follow the music volume at 100 and 80 percent. Groups 3 to 10 follow the
  // effects volume at 100, 100, 100, 80, 90, 70, 100 and 90 percent.
  const Case cases[] = {
      {1000, 1000, {1000, 800, 1000, 1000, 1000, 800, 900, 700, 1000, 900}},
      {5, 15, {5, 4, 15, 15, 15, 12, 14, 10, 15, 14}},  // 13.5 -> 14, 10.5 -> 10
      {15, 5, {15, 12, 5, 5, 5, 4, 4, 4, 5, 4}},        // 4.5 -> 4, 3.5 -> 4
      {0, 333, {0, 0, 333, 333, 333, 266, 300, 233, 333, 300}},
  };
  for (const Case& c : cases) {
    Sound_SetVolumes(c.music, c.effects);
    for (int32_t group = 1; group <= 10; ++group) {
      EXPECT_EQ(Sound_GetSlot(slots[group])->groupMaster, c.masters[group - 1])
          << "group " << group << " music " << c.music << " effects " << c.effects;
      // The master is kept apart from the slot's own volume, which must stay untouched.
      EXPECT_EQ(Volume(slots[group]), 1000);
    }
  }
}

TEST_F(MusicDirector, NothingHappensWithMusicOff) {
  const int32_t music = PlayingMusic();
  const int32_t piece = Tone();
  MusicTable[2] = TMusicEntry{mkMap, 0, mtAny, piece, 5000};
  MusicTable[9] = TMusicEntry{mkBuilding, 1, mtAny, piece, 0};
  // Set while music is still on, so the masters hold 1000 and the later call with zeros can be
  // seen to change nothing.
  Sound_SetVolumes(1000, 1000);
  MusicEnabled = false;
  Music_PlayTrack(2, 0);
  EXPECT_EQ(Music_PlayRandom(mkMap, 0), 0);
  Music_Crossfade(piece);
  Music_PlayAmbient(mkBuilding, 1, mtAny);
  Sound_SetVolumes(0, 0);
  // Starts at -1 so that the 0 expected below must have been written by Music_Load.
  int32_t slot = -1;
  Music_Load("tone.wav", slot, false, 1, false);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(CurrentMusicSlot, music);
  EXPECT_EQ(AmbientEntry, -1);
  EXPECT_EQ(NextMusicChange, 0);
  Run(2100);
  EXPECT_EQ(Volume(music), 1000);
  EXPECT_EQ(Sound_GetSlot(music)->groupMaster, 1000);
  EXPECT_FALSE(Sound_IsPlaying(piece));
}

}  // namespace

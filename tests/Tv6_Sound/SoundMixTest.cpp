// The sound unit mixed through a loopback output: no card, no real time. Every ten milliseconds of
// mixed sound the test clock moves on ten milliseconds and the frame's Sound_Update runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/GameClock.h"
#include "engine/Tv6_System/Random.h"
#include "platform/Audio/Audio.h"
#include "tests/Tv6_Sound/SoundFixtures.h"

using namespace sound_fixtures;

namespace {

uint32_t gNow = 0;
uint32_t TestClock() { return gNow; }

constexpr int kRate = 44100;
constexpr int kStep = kRate / 100;  // frames per 10 ms

struct Mix {
  std::vector<int16_t> samples;  // interleaved stereo

  // RMS of one channel (0 left, 1 right) between two times in seconds, as a fraction of full scale.
  double Rms(int channel, double from, double to) const {
    size_t a = size_t(from * kRate), b = std::min(samples.size() / 2, size_t(to * kRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
      double v = samples[i * 2 + channel] / 32768.0;
      sum += v * v;
    }
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
  }
  double Level(double from, double to) const {
    return std::sqrt((Rms(0, from, to) * Rms(0, from, to) + Rms(1, from, to) * Rms(1, from, to)) / 2);
  }
};

class SoundMix : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio_SetLoopback(true);
    ASSERT_TRUE(Sound_Init(2, kRate, 16, true));
    gNow = 100000;
    GameClock_SetTimeSource(TestClock);
    GameClock_Reset();
    Engine_ClearErrorText();
  }
  void TearDown() override {
    Sound_Done();
    Audio_SetLoopback(false);
    GameClock_SetTimeSource(nullptr);
  }

  // Runs the frame loop for the given time and returns what was mixed.
  Mix Run(double seconds) {
    Mix mix;
    int steps = int(std::lrint(seconds * 100));
    std::vector<int16_t> block(kStep * 2);
    for (int i = 0; i < steps; ++i) {
      Sound_Update();
      Audio_RenderLoopback(block.data(), kStep);
      mix.samples.insert(mix.samples.end(), block.begin(), block.end());
      gNow += 10;
    }
    return mix;
  }

  int32_t LoadTone(int channels, double amplitude, bool positional = false, int32_t group = 1) {
    auto wav = MakeWav(Tone(channels, kRate, 1.0, 1000, [=](double) { return amplitude; }), channels, kRate);
    int32_t slot = 0;
    EXPECT_EQ(Sound_LoadWAVFromMemory("tone.wav", wav.data(), wav.size(), slot, group, positional),
              int32_t(wav.size() - 44));
    EXPECT_NE(slot, 0);
    return slot;
  }
};

double Gain(int32_t volume, int32_t master = 1000) {
  return std::pow(10.0, -Sound_Attenuation(volume, master) / 2000.0);
}

}  // namespace

TEST(SoundVolume, AttenuationTable) {
  const std::pair<int32_t, int32_t> table[] = {{1000, 35},  {750, 390}, {500, 932}, {250, 1955},
                                               {100, 3428}, {10, 6835}, {1, 8801},  {0, 10000}};
  for (auto [volume, attenuation] : table) EXPECT_EQ(Sound_Attenuation(volume, 1000), attenuation) << volume;
  EXPECT_EQ(Sound_Attenuation(1000, 500), Sound_Attenuation(500, 1000));
  EXPECT_EQ(Sound_Attenuation(1000, 0), 10000);
}

TEST_F(SoundMix, ToneMixesAtTheGainOfItsVolume) {
  const double amplitude = 0.5, rms = amplitude / std::sqrt(2.0);
  struct Case {
    int channels;
    int32_t volume;  // -1: never set, the sound plays at full level
    double gain;
  };
  const Case cases[] = {{2, -1, 1.0},        {2, 1000, Gain(1000)}, {2, 500, Gain(500)},
                        {2, 100, Gain(100)}, {1, 500, Gain(500)},   {2, 0, 0.0}};
  for (const Case& c : cases) {
    int32_t slot = LoadTone(c.channels, amplitude);
    if (c.volume >= 0) Sound_SetVolume(slot, c.volume);
    Sound_Play(slot, false, true);
    Mix mix = Run(0.3);
    Sound_Stop(slot);
    Sound_Free(slot);
    Run(0.05);
    EXPECT_NEAR(mix.Rms(0, 0.1, 0.3), rms * c.gain, 0.01 * rms + 1e-4) << c.channels << " " << c.volume;
    EXPECT_NEAR(mix.Rms(1, 0.1, 0.3), rms * c.gain, 0.01 * rms + 1e-4) << c.channels << " " << c.volume;
  }
}

TEST_F(SoundMix, VolumesClampAndFollowTheGroupMaster) {
  const double rms = 0.5 / std::sqrt(2.0);
  int32_t a = LoadTone(2, 0.5, false, 7);
  int32_t b = LoadTone(2, 0.5, false, 7);
  Sound_SetVolume(a, 1500);
  EXPECT_EQ(Sound_GetSlot(a)->volume, 1000);
  Sound_SetVolume(a, -5);
  EXPECT_EQ(Sound_GetSlot(a)->volume, 0);
  Sound_Play(a, false, true);
  EXPECT_LT(Run(0.2).Level(0.1, 0.2), 1e-3);  // -10000 is silence

  Sound_SetGroupVolume(7, 1000);
  Sound_SetGroupMaster(7, 500);
  EXPECT_EQ(Sound_GetSlot(a)->groupMaster, 500);
  EXPECT_NEAR(Run(0.2).Rms(0, 0.1, 0.2), rms * Gain(500), 0.01 * rms);
  Sound_Stop(a);

  // b got its volume from the group call too; a group that never had a volume goes silent.
  int32_t c = LoadTone(2, 0.5, false, 8);
  Sound_Play(c, false, true);
  EXPECT_NEAR(Run(0.2).Rms(0, 0.1, 0.2), rms, 0.01 * rms);
  Sound_SetGroupMaster(8, 1000);
  EXPECT_LT(Run(0.2).Level(0.1, 0.2), 1e-3);
  EXPECT_EQ(Sound_GetSlot(b)->volume, 1000);
}

TEST_F(SoundMix, PositionalSoundFollowsTheListener) {
  Sound_SetListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  int32_t slot = LoadTone(1, 0.5, true);
  Sound_SetVolume(slot, 1000);
  Sound_Play(slot, false, true);
  auto at = [&](float x, float z) {
    Sound_SetPosition3D(slot, x, 0, z);
    return Run(0.25);
  };
  Mix left = at(-30, 0), right = at(30, 0), near = at(0, 30), far = at(0, 60), beyond = at(0, 200);
  EXPECT_GT(left.Rms(0, 0.1, 0.25), 2 * left.Rms(1, 0.1, 0.25));
  EXPECT_GT(right.Rms(1, 0.1, 0.25), 2 * right.Rms(0, 0.1, 0.25));
  // Inverse distance from 30 with roll-off 4: twice as far is 30 / (30 + 4 x 30) as loud.
  EXPECT_NEAR(far.Level(0.1, 0.25) / near.Level(0.1, 0.25), 0.2, 0.01);
  EXPECT_LT(beyond.Level(0.1, 0.25), 1e-4);

  // The listener turning round puts the same sound on the other side.
  Sound_SetPosition3D(slot, -30, 0, 0);
  Sound_SetListener({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  Mix turned = Run(0.25);
  EXPECT_GT(turned.Rms(1, 0.1, 0.25), 2 * turned.Rms(0, 0.1, 0.25));
  // Duplicates of a positional sound are positional too.
  int32_t copy = Sound_Duplicate(slot);
  ASSERT_NE(copy, 0);
  EXPECT_TRUE(Sound_GetSlot(copy)->has3D);
}

// Looped positional sounds start at a random point 0.2 to 1.2 seconds in, so copies do not beat.
TEST_F(SoundMix, LoopedPositionalSoundsStartAtARandomPoint) {
  auto wav = MakeWav(Tone(1, 22050, 2.0, 300, [](double) { return 0.5; }), 1, 22050);
  std::set<size_t> starts;
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    RandSeed = seed;
    int32_t slot = 0;
    Sound_LoadWAVFromMemory("loop.wav", wav.data(), wav.size(), slot, 4, true);
    ASSERT_NE(slot, 0);
    Sound_Play(slot, false, true);
    size_t at = Sound_GetSlot(slot)->buffer->PlayPosition();
    EXPECT_GE(at, size_t(0.2 * 22050) * 2);
    EXPECT_LT(at, size_t(1.2 * 22050) * 2 + 2);
    EXPECT_EQ(at % 2, 0u);
    starts.insert(at);
    Sound_Free(slot);
  }
  EXPECT_EQ(starts.size(), 4u);
  int32_t once = 0;
  Sound_LoadWAVFromMemory("loop.wav", wav.data(), wav.size(), once, 4, true);
  Sound_Play(once, false, false);
  EXPECT_EQ(Sound_GetSlot(once)->buffer->PlayPosition(), 0u);
}

TEST_F(SoundMix, FadeInStartsTheSoundAndReachesHalfWay) {
  const double rms = 0.5 / std::sqrt(2.0);
  int32_t slot = LoadTone(2, 0.5);
  const uint32_t start = GetGameTime();
  Sound_Fade(int32_t(start), 2000, 0, 1000, slot);
  Mix first = Run(0.02);
  EXPECT_TRUE(Sound_IsPlaying(slot));
  EXPECT_GT(first.Level(0.01, 0.02), 0.0);
  Run(0.99);
  gNow = start + 1000;
  Sound_Update();
  EXPECT_EQ(Sound_GetSlot(slot)->volume, 500);
  gNow += 10;
  EXPECT_NEAR(Run(0.01).Rms(0, 0, 0.01), rms * Gain(500), 0.03 * rms);
  Run(1.1);
  EXPECT_EQ(Sound_GetSlot(slot)->volume, 1000);
  EXPECT_EQ(Sound_GetSlot(slot)->currentFade, nullptr);

  // A fade to 0 stops the sound; a later fade on the slot takes over from the running one.
  Sound_Fade(int32_t(GetGameTime()), 500, 1000, 0, slot);
  Run(0.2);
  int32_t reached = Sound_GetSlot(slot)->volume;
  Sound_Fade(int32_t(GetGameTime()), 400, 400, 800, slot);
  Run(0.1);
  EXPECT_GT(Sound_GetSlot(slot)->volume, reached);  // the new fade started from where the old one was
  Run(0.5);
  EXPECT_EQ(Sound_GetSlot(slot)->volume, 800);
  EXPECT_TRUE(Sound_IsPlaying(slot));
  Sound_Fade(int32_t(GetGameTime()), 100, 800, 0, slot);
  Run(0.2);
  EXPECT_FALSE(Sound_IsPlaying(slot));
}

// Fades starting at the same moment run in the order they were scheduled: the later one wins.
TEST_F(SoundMix, FadesOfTheSameStartKeepTheirOrder) {
  int32_t slot = LoadTone(2, 0.5);
  const int32_t start = int32_t(GetGameTime());
  Sound_Fade(start + 20, 100, 0, 1000, slot);
  Sound_Fade(start + 20, 100, 1000, 200, slot);
  Sound_Fade(start + 10, 50, 0, 600, slot);  // scheduled last, runs first
  Run(0.05);
  EXPECT_TRUE(Sound_IsPlaying(slot));
  Run(0.2);
  EXPECT_EQ(Sound_GetSlot(slot)->volume, 200);
}

TEST_F(SoundMix, OggSoundDecodesWholeIntoAStaticBuffer) {
  auto ogg = MakeOgg(Tone(1, 22050, 0.5, 1000, [](double) { return 0.5; }), 1, 22050);
  int32_t slot = 0;
  EXPECT_EQ(OGG_LoadSoundFromMemory("Sfx\\bell.ogg", ogg.data(), ogg.size(), slot, 5, false), 22050);
  ASSERT_NE(slot, 0);
  const TGlobalSound* s = Sound_GetSlot(slot);
  EXPECT_EQ(s->channels, 1);
  EXPECT_EQ(s->rate, 22050);
  EXPECT_EQ(s->bits, 16);
  EXPECT_FALSE(s->streamed);
  Sound_Play(slot, false, false);
  Mix mix = Run(0.8);
  EXPECT_NEAR(mix.Rms(0, 0.1, 0.4), 0.5 / std::sqrt(2.0), 0.03);
  EXPECT_LT(mix.Level(0.55, 0.8), 1e-3);
  EXPECT_FALSE(Sound_IsPlaying(slot));
}

// The millisecond clock counts from boot: it passes 2^31 after 25 days and wraps after 49. Fades
// scheduled just before, on and after those points run their whole course.
TEST_F(SoundMix, FadesRunAcrossTheClocksSignBitAndWrap) {
  int32_t slot = LoadTone(2, 0.5);
  for (uint32_t clock : {0x7FFFFF00u, 0x80000100u, 0xFFFFFF00u}) {
    gNow = clock;
    GameClock_Reset();
    Sound_Fade(int32_t(GetGameTime()), 1000, 0, 1000, slot);
    Run(0.6);
    EXPECT_NEAR(Sound_GetSlot(slot)->volume, 590, 10) << clock;
    Run(0.5);
    EXPECT_EQ(Sound_GetSlot(slot)->volume, 1000) << clock;
    Sound_Stop(slot);
  }
}

TEST_F(SoundMix, DuplicatesShareTheSoundAndOutliveTheOriginal) {
  int32_t slot = LoadTone(2, 0.5, false, 3);
  Sound_SetVolume(slot, 500);
  int32_t copy = Sound_Duplicate(slot);
  ASSERT_NE(copy, 0);
  EXPECT_NE(copy, slot);
  EXPECT_EQ(Sound_GetSlot(copy)->groupKey, 3);
  EXPECT_EQ(Sound_GetSlot(copy)->size, Sound_GetSlot(slot)->size);
  Sound_Free(slot);
  EXPECT_EQ(Sound_GetSlot(slot)->groupKey, 0);
  Sound_Play(copy, false, true);
  EXPECT_NEAR(Run(0.2).Rms(0, 0.1, 0.2), 0.5 / std::sqrt(2.0) * Gain(500), 0.01);
  EXPECT_EQ(Sound_Duplicate(0), 0);
}

TEST_F(SoundMix, BadFilesAreRefusedWithOneLine) {
  auto wav = MakeWav(Tone(2, kRate, 0.1, 1000, [](double) { return 0.5; }), 2, kRate, 1 << 20);
  int32_t slot = 77;
  EXPECT_EQ(Sound_LoadWAVFromMemory("Sfx\\lying.wav", wav.data(), wav.size(), slot, 1, false), 0);
  EXPECT_EQ(slot, 0);
  std::vector<uint8_t> junk(500, 0x4F);
  slot = 77;
  EXPECT_EQ(OGG_LoadSoundFromMemory("Sfx\\junk.ogg", junk.data(), junk.size(), slot, 1, false), 0);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(Engine_ErrorText(),
            "\n\rSound_LoadWAV(Sfx\\lying.wav) -> WAVE DATA BEYOND THE END OF THE FILE!"
            "\n\rov_open_callbacks() -> OGG DECODING ERROR!");

  // Missing files: a WAV or a stream quietly gives slot 0, an Ogg sound says so.
  Engine_ClearErrorText();
  EXPECT_EQ(Sound_LoadWAV("no/such/file.wav", slot, 1, false), 0);
  Sound_OpenStream("no/such/file.ogg", slot, 1);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(OGG_LoadSound("no/such/file.ogg", slot, 1, false), 0);
  EXPECT_EQ(Engine_ErrorText(), "\n\rOGG_LoadSound(no/such/file.ogg) -> FILE NOT FOUND!");

  // A stream of junk opens (it is only decoded when played) and plays nothing, with one line.
  Engine_ClearErrorText();
  Sound_OpenStreamFromMemory("junk.ogg", junk, slot, 2);
  ASSERT_NE(slot, 0);
  Sound_Play(slot, true, true);
  Sound_Play(slot, true, true);
  EXPECT_FALSE(Sound_IsPlaying(slot));
  EXPECT_EQ(Engine_ErrorText(), "\n\rov_open_callbacks() -> OGG DECODING ERROR!");
}

// A header the canonical reader does not know is refused without a line; a format or a data size
// the output could not take (which would have stopped the program) is refused with one.
TEST_F(SoundMix, RefusedWaveHeadersSpeakOnlyWhenTheyWouldHaveHalted) {
  auto set16 = [](std::vector<uint8_t>& f, size_t at, uint16_t v) {
    f[at] = uint8_t(v);
    f[at + 1] = uint8_t(v >> 8);
  };
  auto set32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* line;  // empty: no line
  };
  const Case cases[] = {
      {"not RIFF", [](auto& f) { f[0] = 'X'; }, ""},
      {"no fmt first", [](auto& f) { f[12] = 'X'; }, ""},
      {"cut inside the header", [](auto& f) { f.resize(30); }, ""},
      {"format chunk too small", [&](auto& f) { set32(f, 16, 8); }, ""},
      {"no data chunk", [](auto& f) { f[36] = 'j'; }, ""},
      {"empty data", [&](auto& f) { set32(f, 40, 0); }, ""},
      {"three channels", [&](auto& f) { set16(f, 22, 3); }, "UNSUPPORTED WAVE FORMAT"},
      {"24 bits", [&](auto& f) { set16(f, 34, 24); }, "UNSUPPORTED WAVE FORMAT"},
      {"data larger than the file", [&](auto& f) { set32(f, 40, 0xFFFFFFF0u); },
       "WAVE DATA BEYOND THE END OF THE FILE"},
  };
  for (const Case& c : cases) {
    auto wav = MakeWav(Tone(2, kRate, 0.01, 1000, [](double) { return 0.5; }), 2, kRate);
    c.spoil(wav);
    Engine_ClearErrorText();
    int32_t slot = 77;
    EXPECT_EQ(Sound_LoadWAVFromMemory("x.wav", wav.data(), wav.size(), slot, 1, false), 0) << c.name;
    EXPECT_EQ(slot, 0) << c.name;
    const std::string expected = *c.line ? std::string("\n\rSound_LoadWAV(x.wav) -> ") + c.line + "!" : "";
    EXPECT_EQ(Engine_ErrorText(), expected) << c.name;
  }
}

// Streams: a file whose loudness rises over its length shows where in the file the mix is.
class SoundStream : public SoundMix {
 protected:
  static constexpr double kLength = 1.5;
  static double Envelope(double t) { return 0.1 + 0.3 * t / kLength; }
  static double ExpectedRms(double t) { return Envelope(t) / std::sqrt(2.0); }

  int32_t Open(const char* name = "Music\\piece.ogg", int32_t group = 1) {
    static const std::vector<uint8_t> ogg = MakeOgg(Tone(2, kRate, kLength, 500, Envelope), 2, kRate);
    int32_t slot = 0;
    Sound_OpenStreamFromMemory(name, ogg, slot, group);
    EXPECT_NE(slot, 0);
    return slot;
  }
};

TEST_F(SoundStream, PlaysWholeAndStopsByItself) {
  int32_t slot = Open();
  Sound_Play(slot, true, false);
  EXPECT_EQ(Sound_GetSlot(slot)->size, int64_t(kLength * kRate) * 4);
  Mix mix = Run(3.0);
  for (double t : {0.1, 0.5, 1.0, 1.4})
    EXPECT_NEAR(mix.Rms(0, t, t + 0.05), ExpectedRms(t + 0.025), 0.02) << t;
  EXPECT_LT(mix.Level(kLength + 0.05, 3.0), 1e-3);  // the ring after the end holds zeros
  EXPECT_FALSE(Sound_IsPlaying(slot));
}

TEST_F(SoundStream, StopAndPlayResumesWhereItWasHeard) {
  int32_t slot = Open();
  Sound_Play(slot, true, false);
  Run(0.6);
  Sound_Stop(slot);
  EXPECT_LT(Run(0.3).Level(0.05, 0.3), 1e-3);
  Sound_Play(slot, false, false);
  Mix mix = Run(1.5);
  EXPECT_NEAR(mix.Rms(0, 0.0, 0.05), ExpectedRms(0.625), 0.03);
  EXPECT_NEAR(mix.Rms(0, 0.5, 0.55), ExpectedRms(1.125), 0.03);
  EXPECT_LT(mix.Level(0.95, 1.5), 1e-3);  // 0.6 + 0.9 s heard in all

  // Restart goes back to the beginning.
  Sound_Play(slot, true, false);
  EXPECT_NEAR(Run(0.1).Rms(0, 0.0, 0.05), ExpectedRms(0.025), 0.03);
}

TEST_F(SoundStream, LoopsWithoutAGap) {
  int32_t slot = Open();
  Sound_Play(slot, true, true);
  Mix mix = Run(3.6);
  for (double t = 0.0; t < 3.5; t += 0.1) EXPECT_GT(mix.Rms(0, t, t + 0.1), 0.05) << t;
  EXPECT_NEAR(mix.Rms(0, kLength + 0.2, kLength + 0.25), ExpectedRms(0.225), 0.03);
  EXPECT_NEAR(mix.Rms(0, 2 * kLength + 0.2, 2 * kLength + 0.25), ExpectedRms(0.225), 0.03);
  EXPECT_TRUE(Sound_IsPlaying(slot));
  // Taking the loop flag away while it plays lets it run out at the next end.
  Sound_Play(slot, false, false);
  Run(kLength + 0.5);
  EXPECT_FALSE(Sound_IsPlaying(slot));
}

TEST_F(SoundStream, VolumeAndRingSharing) {
  int32_t a = Open("a.ogg");
  int32_t b = Open("b.ogg");
  Sound_SetVolume(a, 500);
  Sound_Play(a, true, true);
  EXPECT_NEAR(Run(0.2).Rms(0, 0.1, 0.15), ExpectedRms(0.125) * Gain(500), 0.02);
  Sound_Stop(a);
  // b takes a's idle ring and must not inherit a's level.
  Sound_Play(b, true, true);
  EXPECT_EQ(Sound_GetSlot(b)->ring, Sound_GetSlot(a)->ring);
  EXPECT_NEAR(Run(0.2).Rms(0, 0.1, 0.15), ExpectedRms(0.125), 0.02);
  // a playing again while b holds the ring gets a ring of its own; both are heard.
  Sound_Play(a, true, true);
  EXPECT_NE(Sound_GetSlot(a)->ring, Sound_GetSlot(b)->ring);
  Run(0.1);
  EXPECT_TRUE(Sound_IsPlaying(a));
  EXPECT_TRUE(Sound_IsPlaying(b));
}

TEST_F(SoundStream, ReopenedMusicReplacesItsIdleSlot) {
  int32_t first = Open("Music\\01.ogg", 1);
  int32_t again = Open("Music\\01.ogg", 1);
  EXPECT_EQ(again, first);  // the idle one was freed and its slot reused
  int32_t other = Open("Music\\01.ogg", 2);
  EXPECT_NE(other, first);
  Sound_Play(first, true, true);
  Run(0.1);
  int32_t whilePlaying = Open("Music\\01.ogg", 1);
  EXPECT_NE(whilePlaying, first);  // the one being heard stays
  EXPECT_TRUE(Sound_IsPlaying(first));

  // Freeing a stream gives its slot back and silences it.
  Sound_Free(first);
  EXPECT_FALSE(Sound_GetSlot(first)->streamed);
  EXPECT_LT(Run(0.3).Level(0.2, 0.3), 1e-3);
}

// Without a device (no card) the game runs silent: one line on the log, every call harmless.
TEST(SoundSilent, NoDeviceMeansSilence) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "nosuchdriver", 1);
        bool opened = Sound_Init(2, 44100, 16, true);
        auto wav = MakeWav(Tone(2, 44100, 0.1, 440, [](double) { return 0.5; }), 2, 44100);
        int32_t slot = 5;
        int32_t size = Sound_LoadWAVFromMemory("a.wav", wav.data(), wav.size(), slot, 1, false);
        Sound_Play(slot, true, true);
        Sound_SetVolume(slot, 500);
        Sound_Fade(0, 100, 0, 1000, 1);
        Sound_Update();
        Sound_Done();
        std::exit(!opened && size == 0 && slot == 0 ? 3 : 1);
      },
      testing::ExitedWithCode(3), "runs silent");
}

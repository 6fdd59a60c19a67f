// Costs of the sound unit: decoding a whole Ogg file, one frame with streamed music, a group call.
#include <benchmark/benchmark.h>

#include "engine/Tv6_Sound/OggDecoder.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/GameClock.h"
#include "platform/Audio/Audio.h"
#include "tests/Tv6_Sound/SoundFixtures.h"

using namespace sound_fixtures;

namespace {

// Feeds generated tones to the sound unit and times decoding, per-frame work and group volume
// calls, with no sound files needed. The playing benchmarks switch the audio to loopback before
// Sound_Init and back after Sound_Done, and pull the mixed samples themselves. Game time comes
// from gNow, which moves only when a frame is run.
const std::vector<uint8_t>& Music() {
  static const std::vector<uint8_t> ogg =
      MakeOgg(Tone(2, 44100, 5.0, 440, [](double t) { return 0.2 + 0.05 * t; }), 2, 44100);
  return ogg;
}

uint32_t gNow = 0;
// Stands in for the real clock, so refills fall due by simulated time however fast the loop runs:
// at 16 ms a frame, 250 ms pass in about 16 frames.
uint32_t BenchClock() { return gNow; }

void BM_OggDecodeWhole(benchmark::State& state) {
  const auto& ogg = Music();
  TOggInfo info;
  std::vector<uint8_t> pcm;
  std::string reason;
  for (auto _ : state) {
    OGG_DecodeWhole(ogg.data(), ogg.size(), size_t(64) << 20, info, pcm, reason);
    benchmark::DoNotOptimize(pcm.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pcm.size()));
  // The tone lasts 5 seconds, so this rate tells how many times faster than playback the decoder
  // runs.
  state.counters["seconds_of_sound_per_s"] =
      benchmark::Counter(5.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodeWhole)->Unit(benchmark::kMillisecond);

// One 16 ms frame: Sound_Update (refills every 250 ms) and the mixing of that frame, with n streams.
void BM_FrameWithStreams(benchmark::State& state) {
  Audio_SetLoopback(true);
  Sound_Init(2, 44100, 16, true);
  GameClock_SetTimeSource(BenchClock);
  GameClock_Reset();
  // With argument 0 nothing is opened, which gives the cost of an idle frame to subtract from the
  // others.
  for (int i = 0; i < state.range(0); ++i) {
    int32_t slot = 0;
    Sound_OpenStreamFromMemory("piece" + std::to_string(i), Music(), slot, 1);
    Sound_SetVolume(slot, 300);
    Sound_Play(slot, true, true);
  }
  // 16 ms at 44100 Hz is 705.6 sample frames, rounded up to 706, with two channels each.
  std::vector<int16_t> block(706 * 2);
  for (auto _ : state) {
    Sound_Update();
    Audio_RenderLoopback(block.data(), 706);
    gNow += 16;
  }
  Sound_Done();
  Audio_SetLoopback(false);
  GameClock_SetTimeSource(nullptr);
}
BENCHMARK(BM_FrameWithStreams)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_GroupVolume(benchmark::State& state) {
  Audio_SetLoopback(true);
  Sound_Init(2, 44100, 16, false);
  auto wav = MakeWav(Tone(1, 22050, 0.1, 440, [](double) { return 0.5; }), 1, 22050);
  for (int i = 0; i < 200; ++i) {
    int32_t slot = 0;
    Sound_LoadWAVFromMemory("s.wav", wav.data(), wav.size(), slot, i % 4, false);
  }
  int32_t volume = 0;
  // The volume moves with every call, running from 0 to 999 and round again, so no call repeats
  // the last value.
  for (auto _ : state) Sound_SetGroupVolume(2, volume++ % 1000);
  Sound_Done();
  Audio_SetLoopback(false);
}
BENCHMARK(BM_GroupVolume)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

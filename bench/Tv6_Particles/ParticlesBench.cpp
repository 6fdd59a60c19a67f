// Particle frames: a busy but normal effect of five hundred particles, and a hostile file at every
// limit (as many systems and slots as an effect may have, millions of particles a second), reported
// as a ratio to the normal frame. Also the sprite that loading builds, one quad per slot.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/Script.h"

namespace {

constexpr int32_t kFrameMs = 16;

const char* kNormalEffect =
    "[Main]\nSystemsCount=1\n[System1]\nMinTime=1500\nMaxTime=2000\nTimeSys=1000\nTimeInfinity=Yes\n"
    "TimeSpeed=500\nStartSizeX=40\nStartSizeY=10\nSpeedMin=20\nSpeedMax=60\nSpeedAngle=30\n"
    "WaveAmplitude=4\nWaveLength=30\nWaveTransverse=Yes\nSizeStart=50\nSizeEnd=10\nRotateStart=90\n"
    "ColorStart=255,200,100,255\nColorEnd=100,20,0,0\n";

// Every system asking for more slots than it may have and emitting far more particles a frame than
// it has slots, each particle living long and taking every costly path (waves along its path,
// turning about the emitter, spin with a middle time).
std::string HostileEffect() {
  std::string text = "[Main]\nSystemsCount=" + std::to_string(kParticlesMaxSystems) + "\n";
  for (int n = 1; n <= kParticlesMaxSystems; ++n)
    text += "[System" + std::to_string(n) +
            "]\nMinTime=1000\nMaxTime=60000\nTimeSys=60000\nTimeInfinity=Yes\nTimeSpeed=5000000\n"
            "StartSizeX=40\nStartSizeY=30\nStartBorder=Yes\nStartScatter=20\nSpeedMin=20\nSpeedMax=90\n"
            "SpeedAngle=180\nAccelerationMin=-5\nAccelerationMax=5\nGravitationMin=1\nGravitationMax=9\n"
            "WindDirection=30\nWindSpeed=4\nAngleSpeed=40\nAngleScatter=20\nAngleCenter=Yes\n"
            "WaveAmplitude=6\nWaveLength=25\nWaveScatter=3\nWaveRandomPhase=Yes\nWaveTransverse=Yes\n"
            "WaveLongitudinal=Yes\nSizeStart=50\nSizeMiddle=90\nSizeEnd=10\nSizeScatter=10\nUseSizeMid=Yes\n"
            "SizeMiddleTime=30\nRotateStart=90\nRotateMiddle=10\nRotateEnd=-40\nUseRotateMid=Yes\n"
            "RotateMiddleTime=60\nSpriteOrientation=2\nColorStart=255,200,100,255\nColorMiddle=200,90,9,180\n"
            "ColorEnd=100,20,0,0\nUseColorMid=Yes\nColorMiddleTime=40\nColorScatter=10\n";
  return text;
}

// An effect with its sprites, started three seconds ago as the windows start theirs.
struct TEffect {
  TParticles particles;
  std::vector<T3D_Sprite> sprites;
  int32_t time = -3000;

  explicit TEffect(const std::string& text) {
    TScript script = TScript::FromBuffer(text, true);
    Particles_ReadScript(script, "Bench.psi", particles);
    for (TParticleSystem& system : particles.Systems) {
      system.TextureWidth = system.TextureHeight = 16;
      sprites.emplace_back(0, 0);
      for (int32_t k = 1; k < system.SlotCount; ++k) sprites.back().AddQuad(255, 0, 0, 0, 0, 0, 0, 1, 1);
    }
    Particles_Start(particles, time, 200, 200);
  }
  bool Frame() {
    time += kFrameMs;
    bool active = false;
    for (size_t n = 0; n < sprites.size(); ++n)
      active |= Particles_ProcessSystem(particles.Systems[n], sprites[n], time, 200, 200, 200, 200, 1);
    return active;
  }
  int32_t Slots() const {
    int32_t slots = 0;
    for (const TParticleSystem& system : particles.Systems) slots += system.SlotCount;
    return slots;
  }
};

double SecondsPerFrame(TEffect& effect, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) benchmark::DoNotOptimize(effect.Frame());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

}  // namespace

static void BM_ParticleFrame(benchmark::State& state) {
  TEffect effect(kNormalEffect);
  while (effect.time < 0) effect.Frame();
  for (auto _ : state) benchmark::DoNotOptimize(effect.Frame());
  state.counters["slots"] = effect.Slots();
}
BENCHMARK(BM_ParticleFrame);

// A frame of the worst file there can be, and how many normal frames it costs (at most 100).
static void BM_HostileParticleFrame(benchmark::State& state) {
  TEffect normal(kNormalEffect);
  while (normal.time < 0) normal.Frame();
  const double normalFrame = SecondsPerFrame(normal, 2000);
  TEffect hostile(HostileEffect());
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(hostile.Frame());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double hostileFrame = total / static_cast<double>(state.iterations());
  state.counters["slots"] = hostile.Slots();
  state.counters["normal_frame_us"] = normalFrame * 1e6;
  state.counters["worst_case_frame_us"] = hostileFrame * 1e6;
  state.counters["worst_case_to_normal"] = hostileFrame / normalFrame;
}
BENCHMARK(BM_HostileParticleFrame)->Unit(benchmark::kMillisecond);

// The sprite of a system at the slot limit, built quad by quad as loading does.
static void BM_SpriteOfMaxSlots(benchmark::State& state) {
  for (auto _ : state) {
    T3D_Sprite sprite(0, 0);
    for (int32_t k = 1; k < kParticlesMaxSlots; ++k) sprite.AddQuad(255, 0, 0, 0, 0, 0, 0, 1, 1);
    benchmark::DoNotOptimize(sprite.Width);
  }
}
BENCHMARK(BM_SpriteOfMaxSlots)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

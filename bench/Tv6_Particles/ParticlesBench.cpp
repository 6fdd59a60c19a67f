// One frame of a busy particle system: retiring, emitting and building five hundred quads.
#include <benchmark/benchmark.h>

#include "engine/Tv6_Particles/Particles.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/Script.h"

static void BM_ParticleFrame(benchmark::State& state) {
  TScript script = TScript::FromBuffer(
      "[Main]\nSystemsCount=1\n[System1]\nMinTime=1500\nMaxTime=2000\nTimeSys=1000\nTimeInfinity=Yes\n"
      "TimeSpeed=500\nStartSizeX=40\nStartSizeY=10\nSpeedMin=20\nSpeedMax=60\nSpeedAngle=30\n"
      "WaveAmplitude=4\nWaveLength=30\nWaveTransverse=Yes\nSizeStart=50\nSizeEnd=10\nRotateStart=90\n"
      "ColorStart=255,200,100,255\nColorEnd=100,20,0,0\n",
      true);
  TParticles particles;
  Particles_ReadScript(script, "Bench.psi", particles);
  TParticleSystem& system = particles.Systems[0];
  system.TextureWidth = system.TextureHeight = 16;
  T3D_Sprite sprite(0, 0);
  for (int32_t k = 1; k < system.SlotCount; ++k) sprite.AddQuad(255, 0, 0, 0, 0, 0, 0, 1, 1);
  int32_t time = -3000;
  Particles_Start(particles, time, 200, 200);
  for (; time < 0; time += 16) Particles_ProcessSystem(system, sprite, time, 200, 200, 200, 200, 1);
  for (auto _ : state) {
    time += 16;
    benchmark::DoNotOptimize(Particles_ProcessSystem(system, sprite, time, 200, 200, 200, 200, 1));
  }
  state.counters["slots"] = system.SlotCount;
}
BENCHMARK(BM_ParticleFrame);

BENCHMARK_MAIN();

// Whole generations of relief type 3 by map side, with and without workers, and the levels and
// cliffs pass alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ForestGeneration.h"
#include "editor/LandscapeEdit/MapBakes.h"
#include "editor/LandscapeEdit/MapGenerator.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "landscape/Terrain.h"

namespace {
// Makes an ungenerated map with its settings stored in the init record. The size code is derived
// from the side, and any side not listed, such as 512, gets code 0.
std::unique_ptr<TMapState> NewMap(int32_t side) {
  auto map = std::make_unique<TMapState>();
  map->MapInitRecord.MapSide = side;
  map->MapInitRecord.MapNumber = 774691862;
  GenInit_SetInt(map->MapInitRecord, GenInit_SizeCode,
                 side == 1024  ? 3
                 : side == 768 ? 2
                 : side == 640 ? 1
                               : 0);
  Gen_StoreSettings(map->MapInitRecord, TGenSettings{}, true, false, false);
  return map;
}

// Times whole generations on one map, so a later iteration generates over the result of the one
// before. With one worker the pool is never started and the context gets a null pointer instead;
// Done is called in both cases.
void Generate(benchmark::State& state, int32_t side, int32_t workerCount) {
  auto map = NewMap(side);
  TTerrainState terrain;
  TParallelizer workers;
  if (workerCount > 1) workers.InitExact(workerCount);
  TGenContext context(*map);
  context.Workers = workerCount > 1 ? &workers : nullptr;
  TGenRun run;
  run.Terrain = &terrain;
  for (auto _ : state) Gen_RunStages(context, run, 3, 0, "");
  workers.Done();
}

void BM_GenerateMap(benchmark::State& state) { Generate(state, int32_t(state.range(0)), 1); }
BENCHMARK(BM_GenerateMap)
    ->Arg(512)
    ->Arg(640)
    ->Arg(768)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_GenerateMapWorkers(benchmark::State& state) { Generate(state, 1024, int32_t(state.range(0))); }
// Measured in wall time, since the main thread's processor time would leave out the work done on
// the pool's threads.
BENCHMARK(BM_GenerateMapWorkers)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_LevelsAndCliffs(benchmark::State& state) {
  auto map = NewMap(1024);
  TGenContext context(*map);
  TGenRun run;
  // The pass needs generated ground to work on. This untimed run comes before the workers are
  // attached, so both worker counts start from a map made the same way.
  Gen_RunStages(context, run, 3, 0, "");
  TParallelizer workers;
  if (state.range(0) > 1) {
    workers.InitExact(int32_t(state.range(0)));
    context.Workers = &workers;
  }
  for (auto _ : state) Gen_LevelsAndCliffs(context, 0);
  workers.Done();
}
BENCHMARK(BM_LevelsAndCliffs)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole generation of side 1024 with its normals, for the stages and bakes that follow it.
std::unique_ptr<TMapState> GeneratedMap(bool forest) {
  // Only the map outlives this function. The terrain, context and run end with it, so a caller
  // that runs further stages builds a new context over the returned map.
  auto map = NewMap(1024);
  TTerrainState terrain;
  TGenContext context(*map);
  TGenRun run;
  run.Terrain = &terrain;
  run.Forest = forest;
  Gen_RunStages(context, run, 3, 0, "");
  return map;
}

// The forest stage alone on a generated map of side 1024.
void BM_Forest(benchmark::State& state) {
  // Generated without its forest, which leaves that stage to the timed loop.
  auto map = GeneratedMap(false);
  TGenContext context(*map);
  for (auto _ : state) {
    // Seeding inside the loop starts every iteration at the same point of the random sequence,
    // whatever the generation or the previous iteration drew.
    EdRandom_SetSeed(774691862);
    Gen_Forest(context, TTreeModelCounts{});
  }
  state.counters["trees"] = map->MapTreeCount;
}
BENCHMARK(BM_Forest)->Unit(benchmark::kMillisecond)->Iterations(2);

// The sky and wetness pass over a generated map of side 1024, by worker count.
void BM_SkyBake(benchmark::State& state) {
  auto map = GeneratedMap(true);
  TParallelizer workers;
  if (state.range(0) > 1) workers.InitExact(int32_t(state.range(0)));
  // One worker means no pool at all, so that case gives the serial time to compare with.
  for (auto _ : state) Bake_Sky(*map, state.range(0) > 1 ? &workers : nullptr);
  workers.Done();
}
BENCHMARK(BM_SkyBake)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SoundMap(benchmark::State& state) {
  auto map = GeneratedMap(true);
  // The map comes with its forest and is made once, untimed; each iteration bakes the same map
  // again.
  for (auto _ : state) Bake_SoundMap(*map, {});
}
BENCHMARK(BM_SoundMap)->Unit(benchmark::kMillisecond);
}  // namespace
BENCHMARK_MAIN();

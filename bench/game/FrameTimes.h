#pragma once
// The frame times of the game's screen benchmarks: each frame timed in milliseconds, and the
// slowest frames (p99) set against the median frame on the run's counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

namespace game_bench {

// Runs one frame and adds how long it took.
template <class TFrame>
void TimeFrame(std::vector<double>& frames, TFrame frame) {
  const auto start = std::chrono::steady_clock::now();
  frame();
  frames.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

// The count, median, p99 and their ratio; nothing when no frame ran.
inline void ReportFrameTimes(benchmark::State& state, std::vector<double>& frames) {
  if (frames.empty()) return;
  std::sort(frames.begin(), frames.end());
  const double median = frames[frames.size() / 2], p99 = frames[frames.size() * 99 / 100];
  state.counters["frames"] = double(frames.size());
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = p99;
  state.counters["p99_over_median"] = median > 0 ? p99 / median : 0;
}

// The benchmarks' main after the engine's start: runs them, then removes the scratch folder.
inline int RunBenchmarks(int argc, char** argv, const std::filesystem::path& scratch) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code error;
  std::filesystem::remove_all(scratch, error);
  return 0;
}

}  // namespace game_bench

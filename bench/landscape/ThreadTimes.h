#pragma once
// Processor time of each thread of the process, from /proc/self/task/*/schedstat: on a shared
// machine the wall time of a parallel step mostly tells how long its workers waited for a
// processor, while the busiest thread's processor time is what the step would take alone.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

struct TThreadTime {
  uint64_t RunNs = 0;   // on a processor
  uint64_t WaitNs = 0;  // ready to run, waiting for a processor
};

inline std::map<int, TThreadTime> ThreadTimes_Now() {
  std::map<int, TThreadTime> times;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return times;
  while (const dirent* entry = readdir(dir)) {
    const int tid = std::atoi(entry->d_name);
    if (tid <= 0) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", tid);
    if (FILE* f = std::fopen(path, "r")) {
      unsigned long long run = 0, wait = 0;
      if (std::fscanf(f, "%llu %llu", &run, &wait) == 2) times[tid] = {run, wait};
      std::fclose(f);
    }
  }
  closedir(dir);
  return times;
}

// Counters per iteration since start: calling_thread_ms (the serial part), busiest_worker_ms,
// critical_ms (their sum: the time on an idle machine, less the hand-overs), all_threads_ms and
// waited_ms (every thread's wait for a processor).
inline void ThreadTimes_Report(benchmark::State& state, const std::map<int, TThreadTime>& start) {
  const std::map<int, TThreadTime> end = ThreadTimes_Now();
  const int self = static_cast<int>(gettid());
  double calling = 0, busiest = 0, all = 0, waited = 0;
  for (const auto& [tid, t] : end) {
    const auto before = start.find(tid);
    const TThreadTime s = before == start.end() ? TThreadTime{} : before->second;
    const double run = double(t.RunNs - s.RunNs) / 1e6, wait = double(t.WaitNs - s.WaitNs) / 1e6;
    all += run, waited += wait;
    if (tid == self)
      calling = run;
    else
      busiest = std::max(busiest, run);
  }
  const double n = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["calling_thread_ms"] = calling / n;
  state.counters["busiest_worker_ms"] = busiest / n;
  state.counters["critical_ms"] = (calling + busiest) / n;
  state.counters["all_threads_ms"] = all / n;
  state.counters["waited_ms"] = waited / n;
}

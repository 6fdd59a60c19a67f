/*
 * Hands a range of indices to worker threads in fixed contiguous blocks and holds the caller until
 * every block is done. Run writes the jobs first, starts whatever threads are missing, signals the
 * start events and then waits on the done events; WorkerLoop is the other side of that exchange.
 * Threads begin only in Run and end in StopThreads, which Run also calls when they are not to be
 * kept.
 */
#include "engine/Tv6_System/Parallelizer.h"

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

void TParallelEvent::Set() {
  {
    // The flag changes under the mutex, so a waiter cannot test it, miss the notify and then sleep
    // for good.
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  changed_.notify_one();
}

void TParallelEvent::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

int32_t Parallel_ProcessorCount() {
  unsigned count = std::thread::hardware_concurrency();
#if defined(__linux__)
  // A process held to some processors (taskset, a container's share) counts only those: more
  // workers than it may run would wait on each other.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    count = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
  return count == 0 ? 1 : static_cast<int32_t>(std::min<unsigned>(count, 1024));
}

void TParallelizer::Init(int32_t requestedCount) {
  int32_t processors = Parallel_ProcessorCount();
  InitExact(requestedCount < 0 ? processors : std::max(requestedCount, processors));
}

void TParallelizer::InitExact(int32_t count) {
  Done();
  count = std::max(count, 1);
  workers_.reserve(count);
  for (int32_t i = 0; i < count; ++i) workers_.push_back(std::make_unique<TWorker>());
}

int32_t TParallelizer::RunningThreads() const {
  int32_t running = 0;
  for (const auto& worker : workers_) running += worker->Thread.joinable() ? 1 : 0;
  return running;
}

void TParallelizer::WorkerLoop(TWorker* worker) {
  for (;;) {
    worker->StartEvent.Wait();
    if (worker->Stop) return;
    const TParallelJob& job = worker->Job;
    for (int32_t i = job.FirstIndex; i <= job.LastIndex; ++i) job.Callback(i, job.Data);
    worker->DoneEvent.Set();
  }
}

void TParallelizer::Run(TParallelCallback callback, int32_t first, int32_t last, void* data,
                        bool keepThreads) {
  if (last < first) return;
  if (first == last || workers_.empty()) {
    for (int32_t i = first; i <= last; ++i) callback(i, data);
    return;
  }
  // Step from the difference, not the index count: the last worker takes the remainder, and
  // all of it when the range is shorter than the pool.
  const int64_t n = static_cast<int64_t>(workers_.size());
  // For 0..9 on 4 workers the step is 9 / 4 = 2, giving 0-1, 2-3, 4-5 and 6-9.
  const int64_t step = (static_cast<int64_t>(last) - first) / n;
  for (int64_t i = 0; i < n; ++i) {
    TParallelJob& job = workers_[i]->Job;
    job.FirstIndex = static_cast<int32_t>(first + step * i);
    job.LastIndex = i == n - 1 ? last : static_cast<int32_t>(first + step * (i + 1) - 1);
    job.Data = data;
    job.Callback = callback;
  }
  for (auto& worker : workers_) {
    if (!worker->Thread.joinable()) {
      // StopThreads leaves this true; a restarted worker would return at its first signal and Run
      // would wait forever for its done event.
      worker->Stop = false;
      worker->Thread = std::thread(WorkerLoop, worker.get());
    }
  }
  for (auto& worker : workers_) worker->StartEvent.Set();
  for (auto& worker : workers_) worker->DoneEvent.Wait();
  if (!keepThreads) StopThreads();
}

void TParallelizer::StopThreads() {
  for (auto& worker : workers_) {
    // Signalling a worker without a thread would leave its event set, and its next thread could
    // then run a job twice.
    if (!worker->Thread.joinable()) continue;
    worker->Stop = true;
    worker->StartEvent.Set();
  }
  for (auto& worker : workers_) {
    if (worker->Thread.joinable()) worker->Thread.join();
  }
}

void TParallelizer::Done() {
  StopThreads();
  workers_.clear();
}

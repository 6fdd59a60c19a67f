#pragma once
// The engine's worker pool: runs a callback for every index of a range on a fixed set of worker
// threads, each with its own start and done event, and returns when all are done. The range is
// split statically (no queue, no stealing); the calling thread waits and takes no part itself.
// One caller per pool: Run must not be entered again while it runs.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using TParallelCallback = void (*)(int32_t index, void* data);

// One worker's assignment, written by the caller before the start event is signalled.
struct TParallelJob {
  int32_t FirstIndex = 0;
  int32_t LastIndex = -1;  // below FirstIndex: nothing to do
  void* Data = nullptr;
  TParallelCallback Callback = nullptr;
};

// An auto-reset event: a successful wait takes the signal.
class TParallelEvent {
 public:
  void Set();
  void Wait();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

struct TParallelizer {
  TParallelizer() = default;
  TParallelizer(const TParallelizer&) = delete;
  TParallelizer& operator=(const TParallelizer&) = delete;
  ~TParallelizer() { Done(); }  // a pool dropped without Done still ends its workers

  // Worker count = the larger of the request and the processor count; a negative request gives
  // the processor count. No thread starts yet.
  void Init(int32_t requestedCount);
  // Exactly count workers (at least 1), for work whose width the caller decides.
  void InitExact(int32_t count);
  // Calls callback(i, data) for every i in [first, last]; returns when all calls are done.
  // Without keepThreads the workers end after the run and the next run starts them again.
  void Run(TParallelCallback callback, int32_t first, int32_t last, void* data, bool keepThreads);
  // Ends every worker (cooperatively) and returns only when none runs.
  void Done();

  int32_t WorkerCount() const { return static_cast<int32_t>(workers_.size()); }
  int32_t RunningThreads() const;
  // The job the last Run gave worker i.
  const TParallelJob& Job(int32_t i) const { return workers_[i]->Job; }

 private:
  struct TWorker {
    TParallelJob Job;
    TParallelEvent StartEvent;
    TParallelEvent DoneEvent;
    std::thread Thread;
    bool Stop = false;  // read by the worker after its start event
  };
  static void WorkerLoop(TWorker* worker);
  void StopThreads();

  std::vector<std::unique_ptr<TWorker>> workers_;
};

// The number of processors the pool sizes itself by: those the process may run on (at least 1).
int32_t Parallel_ProcessorCount();

#pragma once
// Row chunks of the terrain passes on the engine's worker pool.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/Tv6_System/Parallelizer.h"

// Runs work(first, last) over [0, count - 1] in chunks that the workers claim in order.
template <class Work>
inline void Terrain_ForChunks(TParallelizer* workers, int32_t count, int32_t chunk, Work& work) {
  if (count <= 0) return;
  if (!workers || workers->WorkerCount() <= 1) {
    work(0, count - 1);
    return;
  }
  struct TContext {
    std::atomic<int32_t> next{0};
    int32_t count;
    int32_t chunk;
    Work* work;
  } context;
  context.count = count;
  context.chunk = chunk;
  context.work = &work;
  auto run = [](int32_t, void* data) {
    auto* c = static_cast<TContext*>(data);
    for (;;) {
      const int32_t first = c->next.fetch_add(c->chunk);
      if (first >= c->count) break;
      (*c->work)(first, std::min(first + c->chunk, c->count) - 1);
    }
  };
  // 0..WorkerCount gives every worker at least one call of the static split.
  workers->Run(run, 0, workers->WorkerCount(), &context, true);
}

/*
 * Routes the replaced global operators new and delete through Take and Give, which share one
 * atomic count of held bytes that the peak and the limit are measured against.
 */
#include "tests/support/AllocationMeter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> g_current{0};
std::atomic<size_t> g_peak{0};
std::atomic<size_t> g_limit{0};

void* Take(size_t size) {
  // malloc(0) may return null, which the callers would take for a failed allocation.
  if (size == 0) size = 1;
  const size_t limit = g_limit.load(std::memory_order_relaxed);
  if (limit && g_current.load(std::memory_order_relaxed) + size > limit) return nullptr;
  void* memory = std::malloc(size);
  if (!memory) return nullptr;
  // Counts the usable size, which can exceed the request, because Give can ask for the same figure
  // again and subtract exactly what was added.
  const size_t now =
      g_current.fetch_add(malloc_usable_size(memory), std::memory_order_relaxed) + malloc_usable_size(memory);
  size_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once now is stored or another thread has
  // stored at least as much.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return memory;
}

void Give(void* memory) {
  if (!memory) return;
  g_current.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
  std::free(memory);
}

}  // namespace

size_t Meter_CurrentBytes() { return g_current.load(); }
size_t Meter_PeakBytes() { return g_peak.load(); }
void Meter_ResetPeak() { g_peak.store(g_current.load()); }
void Meter_SetLimit(size_t limit) { g_limit.store(limit); }

void* operator new(size_t size) {
  if (void* memory = Take(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* memory = Take(size)) return memory;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void operator delete(void* memory) noexcept { Give(memory); }
void operator delete[](void* memory) noexcept { Give(memory); }
// The size passed in is ignored, as Give gets it from the block.
void operator delete(void* memory, size_t) noexcept { Give(memory); }
void operator delete[](void* memory, size_t) noexcept { Give(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Give(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Give(memory); }

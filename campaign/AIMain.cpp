/*
 * Counts starts and ends under one mutex, so that the first start builds the single unit and the
 * end that brings the count back to zero frees it.
 */
#include "campaign/AIMain.h"

#include <mutex>

namespace {

std::mutex g_unitLock;
int g_unitStarts = 0;
std::unique_ptr<TAIMainUnit> g_unit;

}  // namespace

void AIMain_Initialization() {
  std::lock_guard<std::mutex> guard(g_unitLock);
  if (g_unitStarts++ == 0) g_unit = std::make_unique<TAIMainUnit>();
}

void AIMain_Finalization() {
  std::lock_guard<std::mutex> guard(g_unitLock);
  if (g_unitStarts == 0) return;
  if (--g_unitStarts == 0) g_unit.reset();
}

// The lock covers only reading the pointer; a caller must not use it past the last end.
TAIMainUnit* AIMain() {
  std::lock_guard<std::mutex> guard(g_unitLock);
  return g_unit.get();
}

/*
 * Error lines go out at most once for each pair of routine and reason, tracked in one
 * mutex-guarded set until it is cleared.
 */
#include "campaign/EconomySupport.h"

#include <mutex>
#include <set>
#include <string>

#include "engine/Tv6_System/ErrorText.h"

namespace {

std::mutex g_reportLock;
std::set<std::string> g_reported;

}  // namespace

void Economy_ForgetReports() {
  std::lock_guard<std::mutex> guard(g_reportLock);
  g_reported.clear();
}

void Economy_ReportOnce(std::string_view routine, std::string_view argument, std::string_view reason) {
  // The argument stays out of the key, so another argument does not report again.
  std::string key = std::string(routine) + "|" + std::string(reason);
  {
    std::lock_guard<std::mutex> guard(g_reportLock);
    if (!g_reported.insert(std::move(key)).second) return;
  }
  Engine_AppendError(routine, argument, reason);
}

#include "campaign/EconomySupport.h"

#include <mutex>
#include <set>
#include <string>

#include "engine/Tv6_System/ErrorText.h"

void Economy_ReportOnce(std::string_view routine, std::string_view argument, std::string_view reason) {
  static std::mutex lock;
  static std::set<std::string> reported;
  std::string key = std::string(routine) + "|" + std::string(reason);
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!reported.insert(std::move(key)).second) return;
  }
  Engine_AppendError(routine, argument, reason);
}

/*
 * Fills the members of a TSteamWrapper with functions that turn their arguments into one line of
 * text in a shared log, so a test can check order and arguments together. The log and the chosen
 * failure are shared by the whole program, so a test clears both before a new run.
 */
#pragma once
// A stand-in for the Steam wrapper: every call is recorded, and the call named by FailAt answers
// false.
#include <string>
#include <vector>

#include "platform/Steam/SteamWrapper.h"

namespace workshop_standin {
inline std::vector<std::string> Calls;
inline std::string FailAt;
// The call is logged before it is compared, so a refused call is still the last one in the log.
// The whole text must match, arguments included.
inline bool Answer(const std::string& call) {
  Calls.push_back(call);
  return call != FailAt;
}
}  // namespace workshop_standin

inline void StandIn(TSteamWrapper& w) {
  using namespace workshop_standin;
  w.SetCallbackWaitTimeLimit = [](int32_t limit) { Calls.push_back("limit " + std::to_string(limit)); };
  w.WriteToCloud = [](const char* name, const void*, int32_t size) {
    return Answer("write " + std::string(name) + " " + std::to_string(size));
  };
  w.FileShare = [](const char* const* name) { return Answer("share " + std::string(*name)); };
  w.FilePublish = [](const char* file, const char* preview, const char* title, const char*,
                     int32_t visibility) {
    return Answer("publish " + std::string(file) + " " + preview + " " + title + " " +
                  std::to_string(visibility));
  };
  w.FileUpdate = [](int32_t item, const char* file, const char* preview, const char*, const char*, int32_t) {
    return Answer("update " + std::to_string(item) + " " + file + (preview ? " preview" : ""));
  };
  w.Shutdown = [] { Calls.push_back("shutdown"); };
  w.Bound = true;
}

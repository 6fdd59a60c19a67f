/*
 * Wraps one dlopen handle: opening replaces the library held before, and closing, which the
 * destructor also does, ends the use of addresses taken from it.
 */
#include "platform/System/SharedLibrary.h"

#include <dlfcn.h>

TSharedLibrary::~TSharedLibrary() { Close(); }

bool TSharedLibrary::Open(const std::string& path) {
  Close();
  lastError_.clear();
  if (path.empty()) {
    lastError_ = "empty path";
    return false;
  }
  std::string target = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
  handle_ = ::dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* message = ::dlerror();
    lastError_ = message ? message : "cannot load";
    return false;
  }
  return true;
}

void* TSharedLibrary::Symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return ::dlsym(handle_, name);
}

void TSharedLibrary::Close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

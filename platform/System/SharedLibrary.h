#pragma once
// A shared library loaded by its path, with symbols looked up by name.
#include <string>

class TSharedLibrary {
 public:
  TSharedLibrary() = default;
  ~TSharedLibrary();
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // Loads the library at path. A path without "/" is taken in the current folder, never looked up
  // in the system's library folders. An open library is closed first. False when it cannot load.
  bool Open(const std::string& path);
  // The address of the named symbol, nullptr when the library is not open or lacks it.
  void* Symbol(const char* name) const;
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  // The loader's message for the last failed Open, empty after a success.
  const std::string& LastError() const { return lastError_; }

 private:
  void* handle_ = nullptr;
  std::string lastError_;
};

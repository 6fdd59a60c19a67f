#pragma once
// A fuzz process's own scratch folder under the temporary folder ($TMPDIR, else /dev/shm when
// writable, else /tmp), named after the process and removed with everything in it when the
// process ends normally, as the fuzzer does after its runs or its time.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TFuzzScratch {
 public:
  explicit TFuzzScratch(const std::string& prefix) : path_(Base() / (prefix + std::to_string(::getpid()))) {
    std::error_code error;
    std::filesystem::create_directories(path_, error);
  }
  ~TFuzzScratch() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TFuzzScratch(const TFuzzScratch&) = delete;
  TFuzzScratch& operator=(const TFuzzScratch&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  static std::filesystem::path Base() {
    const char* tmp = std::getenv("TMPDIR");
    if ((tmp == nullptr || *tmp == 0) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : base;
  }

  std::filesystem::path path_;
};

#pragma once
// Small helpers that many test programs share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Sets or clears an environment variable for one test and puts the old value back.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~TScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An empty folder of the running test's own, removed at the end. It is named after prefix, the
// test and the process, so two runs of one test program at once never meet in it.
class TTestFolder {
 public:
  explicit TTestFolder(const std::string& prefix)
      : path_(std::filesystem::path(::testing::TempDir()) /
              (prefix + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TTestFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Whether a test that needs the sample world (built by the tools beside the programs) fails
// without it instead of skipping: the test scripts and CI build it, so there its absence is a
// fault (TV_REQUIRE_SAMPLE_WORLD=1, or CI=true as CI services set it). A developer who builds
// only some targets gets a skip.
inline bool SampleWorldRequired() {
  const auto set = [](const char* name, const char* value) {
    const char* got = std::getenv(name);
    return got != nullptr && std::string(got) == value;
  };
  return set("TV_REQUIRE_SAMPLE_WORLD", "1") || set("CI", "true");
}

// Skips the running test for a missing sample world, or fails it where the world is required.
// Returns from the calling function (a test body or SetUp) either way.
#define TV_SKIP_WITHOUT_SAMPLE_WORLD(what)                                        \
  do {                                                                            \
    if (SampleWorldRequired()) {                                                  \
      FAIL() << what << " (the sample world must be built where it is required)"; \
    } else {                                                                      \
      GTEST_SKIP() << what;                                                       \
    }                                                                             \
  } while (false)

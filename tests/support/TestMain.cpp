// The main of every test program: sets the headless test environment (unless the caller set
// it already), so a test binary run by hand behaves as it does under CTest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
void SetDefault(const char* name, const char* value) { ::setenv(name, value, 0); }
}  // namespace

int main(int argc, char** argv) {
  SetDefault("SDL_VIDEODRIVER", "offscreen");
  SetDefault("ALSOFT_DRIVERS", "null");
  SetDefault("QT_QPA_PLATFORM", "offscreen");
  SetDefault("XDG_DATA_HOME", TV_TEST_USERDATA_DIR);
  // Named locks live in the runtime folder; CTest runs tests in parallel processes, so each
  // process gets its own folder and tests of one global lock name cannot meet.
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path runtime =
      std::filesystem::path(base && *base ? base : TV_TEST_RUNTIME_DIR) / ("test-" + std::to_string(::getpid()));
  std::error_code error;
  std::filesystem::create_directories(runtime, error);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(runtime, error);
  return result;
}

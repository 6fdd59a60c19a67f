// The main of every test program: sets the headless test environment (unless the caller set
// it already), so a test binary run by hand behaves as it does under CTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
void SetDefault(const char* name, const char* value) { ::setenv(name, value, 0); }
}  // namespace

int main(int argc, char** argv) {
  SetDefault("SDL_VIDEODRIVER", "offscreen");
  SetDefault("ALSOFT_DRIVERS", "null");
  SetDefault("QT_QPA_PLATFORM", "offscreen");
  SetDefault("XDG_RUNTIME_DIR", TV_TEST_RUNTIME_DIR);
  SetDefault("XDG_DATA_HOME", TV_TEST_USERDATA_DIR);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

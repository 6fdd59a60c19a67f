// A window whose owner is a static object goes in the program's static destruction, possibly after
// the window lists it unlinks itself from: the program still ends cleanly. (Under the address
// sanitizer a use of the destroyed lists fails the run.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/Tv6_GUI/Window.h"

namespace {

// Defined in this file, linked before the library: made before the window lists, so they go after.
std::unique_ptr<TGUI_Window> LateOwner, OtherOwner;

TEST(WindowLifetimeDeathTest, AWindowFreedAfterTheWindowListsEndsTheProgramCleanly) {
  EXPECT_EXIT(
      {
        // Two, so that the first to go finds the other in the list of live windows.
        OtherOwner = std::make_unique<TGUI_Window>(nullptr, "Other");
        LateOwner = std::make_unique<TGUI_Window>(nullptr, "Late");
        LateOwner->PrevWindow = OtherOwner.get();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

/*
 * Runs the engine through start-up, shut-down and halt and checks what the user would be shown.
 * The fixture replaces the platform's message box with a recorder that appends to a global list,
 * and clears that list and the collected error text so that tests do not see each other's errors.
 * The halt test needs no fixture, because it ends its process and is judged by exit code and
 * stderr.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/GameClock.h"
#include "platform/System/Folders.h"
#include "platform/System/MessageBox.h"

namespace {

// An entry joins caption, text and kind with bars, for example
// "tv6_system_tests|ERRORS:...|error".
std::vector<std::string> g_boxes;
void RecordBox(std::string_view caption, std::string_view text, bool error) {
  g_boxes.push_back(std::string(caption) + "|" + std::string(text) + (error ? "|error" : "|info"));
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    Engine_ClearErrorText();
    // The previous hook is kept so that TearDown can put it back for tests outside this fixture.
    old_ = Platform_SetMessageBoxHook(RecordBox);
  }
  void TearDown() override {
    Platform_SetMessageBoxHook(old_);
    Engine_ClearErrorText();
  }
  TMessageBoxHook old_ = nullptr;
};

}  // namespace

TEST_F(EngineTest, StartupKnowsTheProgramAndTheMachine) {
  Engine_Startup();
  EXPECT_EQ(Engine_ProgramFolder, NativeToEnginePath(Platform_ProgramFolder()));
  ASSERT_FALSE(Engine_ProgramFolder.empty());
  EXPECT_EQ(Engine_ProgramFolder.back(), '\\');
  EXPECT_EQ(Engine_ExeFileName, "tv6_system_tests");
  EXPECT_EQ(Engine_ProgramName, "tv6_system_tests");
  EXPECT_EQ(Engine_UserName, GetLoginName());
  EXPECT_GE(Engine_ProcessorCount(), 1);
  EXPECT_EQ(GetGameTime(false), GetGameTime(false));
  EXPECT_FALSE(GameTimePaused());
  // Floating point: exceptions masked, halves to even.
  volatile double zero = 0.0, half = 2.5;
  // The volatile operands keep the compiler from folding these results, so they come from the
  // floating-point state that start-up left behind.
  EXPECT_TRUE(std::isinf(1.0 / zero));
  EXPECT_EQ(std::nearbyint(half), 2.0);
  Engine_Shutdown();
}

TEST_F(EngineTest, ShutdownShowsOneErrorBoxOnlyWhenSomethingFailed) {
  Engine_Startup();
  Engine_Shutdown();
  EXPECT_TRUE(g_boxes.empty());

  Engine_Startup();
  Engine_AppendError("TIniFile.Load", "a.ini", "FILE NOT FOUND");
  Engine_AppendError("Load_TGA", "b.tga", "EMPTY FILE");
  Engine_Shutdown();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0],
            "tv6_system_tests|ERRORS:\n\rTIniFile.Load(a.ini) -> FILE NOT FOUND!\n\rLoad_TGA(b.tga) -> EMPTY "
            "FILE!|error");
  // Showing the box also empties the error text, which is why the second shut-down below has
  // nothing to report.
  EXPECT_FALSE(Engine_HasErrors());
  Engine_Shutdown();  // a second shut-down shows nothing again
  EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(EngineTest, ShutdownStepsRunLatestFirstBeforeTheBox) {
  Engine_Startup();
  std::vector<std::string> order;
  Engine_AddShutdownStep([&] { order.push_back("window class"); });
  // Added last, so it runs first. The line it appends must still reach the box, which proves the
  // box is built after the steps have run.
  Engine_AddShutdownStep([&] {
    order.push_back("instance lock");
    Engine_AppendErrorLine("late line");
  });
  Engine_Shutdown();
  EXPECT_EQ(order, (std::vector<std::string>{"instance lock", "window class"}));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("late line"), std::string::npos);
  Engine_Startup();
  Engine_Shutdown();
  EXPECT_EQ(order.size(), 2u);  // steps run once
}

TEST(EngineHaltTest, HaltShowsTheCollectedLinesAndExits) {
  // The threadsafe style starts the test binary afresh for the child instead of only forking it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is matched against the child's stderr, so with no hook set the error text has to
  // arrive there, here with a plain line feed between the lines.
  EXPECT_EXIT(
      {
        Platform_SetMessageBoxHook(nullptr);
        Engine_Startup();
        Engine_AppendError("TXML.Create", "x.xml", "FILE NOT FOUND");
        Engine_Halt(3);
      },
      ::testing::ExitedWithCode(3), "ERRORS:\nTXML.Create\\(x.xml\\) -> FILE NOT FOUND!");
}

/*
 * Checks that a message box goes to an installed hook and not to standard error, and that it is
 * printed there once the earlier hook is back. The recording hook joins its arguments into one
 * global string for comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/System/MessageBox.h"

namespace {
std::string g_seen;
void RecordingHook(std::string_view caption, std::string_view text, bool error) {
  g_seen = std::string(caption) + "|" + std::string(text) + "|" + (error ? "error" : "info");
}
}  // namespace

TEST(MessageBoxTest, HookTakesTheBoxElseStandardErrorDoes) {
  TMessageBoxHook old = Platform_SetMessageBoxHook(RecordingHook);
  testing::internal::CaptureStderr();
  Platform_MessageBox("Game", "text", true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_seen, "Game|text|error");
  // Setting a hook returns the one before it, so this call restores the old hook and confirms
  // which one was installed.
  EXPECT_EQ(Platform_SetMessageBoxHook(old), RecordingHook);

  testing::internal::CaptureStderr();
  Platform_MessageBox("Game", "ERRORS:\n\rLoad(a) -> FILE NOT FOUND!", true);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Game"), std::string::npos);
  EXPECT_NE(out.find("ERRORS:\nLoad(a) -> FILE NOT FOUND!\n"), std::string::npos);
  EXPECT_EQ(out.find('\r'), std::string::npos);
}

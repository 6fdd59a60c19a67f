/*
 * Checks the global error text: the exact form of its lines, clearing it, and appending to it from
 * several threads at once. The text is shared by the whole process, so both tests clear it before
 * and after use.
 */
#include "engine/Tv6_System/ErrorText.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(ErrorText, LinesStartWithLineFeedCarriageReturn) {
  Engine_ClearErrorText();
  EXPECT_FALSE(Engine_HasErrors());
  Engine_AppendError("TIniFile.Load", "a.ini", "FILE NOT FOUND");
  Engine_AppendErrorLine("Mesh -> INVALID INDEX!");
  EXPECT_EQ(Engine_ErrorText(), "\n\rTIniFile.Load(a.ini) -> FILE NOT FOUND!\n\rMesh -> INVALID INDEX!");
  Engine_ClearErrorText();
}

TEST(ErrorText, AppendsFromManyThreadsKeepEveryLineWhole) {
  Engine_ClearErrorText();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) Engine_AppendError("R", "x", "Y");
    });
  for (auto& t : threads) t.join();
  std::string text = Engine_ErrorText();
  std::string line = "\n\rR(x) -> Y!";
  ASSERT_EQ(text.size(), line.size() * 1600);
  // The appended lines are identical, so thread order does not matter: 1600 lines of 12 bytes must
  // match at steps of 12.
  for (size_t i = 0; i < text.size(); i += line.size()) ASSERT_EQ(text.compare(i, line.size(), line), 0);
  Engine_ClearErrorText();
}

// The game program by script from the main menu to the map of "Sample", into the journal by its
// key and back: the journal's frame shows the book and the map's frame the minimap in its scroll.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"

namespace game_journal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class JournalProgram : public game_program::TProgramTest {
 protected:
  JournalProgram() : TProgramTest("tv_journal_program") {}
  static constexpr char kTest[] = "Journal_Sample";
};

TEST_F(JournalProgram, TheJournalKeyOpensTheBookAndEscapeGoesBackToTheMap) {
  const fs::path frames = game_program::FramesFolder();
  for (const fs::path& file : game_program::Frames(frames, kTest)) fs::remove(file);
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const std::string script = std::string(game_program::kToTheSampleMap) +
                             "key j down\nkey j up\nwait Journal_Window\n" +
                             "key f4 down\nkey f4 up\nkey escape down\nkey escape up\nwait Map_Window\n";
  const fs::path scriptPath = folder_.Path() / "journal.script";
  game_program::WriteText(scriptPath, script);
  ASSERT_EQ(game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", kTest},
                              output_, errors_, 600s),
            0)
      << Log();
  EXPECT_EQ(game_program::Frames(frames, kTest, "Journal_Window").size(), 1u) << Log();
  EXPECT_EQ(game_program::Frames(frames, kTest, "Map_Window").size(), 2u) << Log();
}

}  // namespace
}  // namespace game_journal

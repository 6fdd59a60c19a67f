// The input recorder's bytes and the recording reader: header, 778-byte key snapshots and 16-byte
// pointer records taken only on change, one block a second (empty ones too), the forced last
// block, a new recording replacing an older and longer file, and hostile recordings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Shell/Replay.h"
#include "game/Shell/ShellGlobals.h"
#include "platform/Video/VirtualKeys.h"

namespace {

// Binary mode keeps every byte as it lies on disk, which the size and byte comparisons below
// depend on. A file that can't be opened gives an empty string, not a failure.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Appends the four bytes as they lie in memory, so a hand-built recording has the byte order of
// the machine running the test.
void PutInt(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// The result says whether the whole input was sound. On false, out still holds the records read
// before the fault, and the tests check those too.
bool Parse(const std::string& bytes, TReplayRecording& out, std::string& error) {
  return ReplayFile_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error);
}

// Gives each test its own folder and resets the global input state, because the recorder reads the
// keys and the pointer from globals that outlive a test.
class ReplayRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes running side by side out of
    // each other's folders.
    Folder = std::filesystem::temp_directory_path() /
             ("tv_replay_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    for (TGUI_KeyState& k : GUI_Keys) k = TGUI_KeyState{};
    // Position 5, 6 with a still wheel is the first pointer record that the byte test expects.
    GUI_MouseWinX = 5, GUI_MouseWinY = 6, GUI_MouseWheel = 0;
    Engine_ClearErrorText();
  }
  void TearDown() override {
    // Runs even when an ASSERT has left the test early, so an open recording or a replay mode does
    // not reach the next test, and the file is closed before its folder goes.
    Replay_Close();
    ScreenWidth = ScreenHeight = 0;
    std::filesystem::remove_all(Folder);
  }
  std::string Path(const std::string& name) const { return (Folder / name).string(); }

  std::filesystem::path Folder;
};

}  // namespace

TEST_F(ReplayRecorderTest, WritesHeaderChangesOnlyAndOneBlockASecond) {
  const std::string file = Path("rec.replay");
  std::ofstream(file, std::ios::binary) << std::string(20000, 'x');  // an older, longer recording
  TReplayRecorder recorder;
  ASSERT_TRUE(recorder.Open(file));
  std::string table2;  // the key table after A went down
  // Simulated time in 25 ms steps. A block is due only once more than 1000 ms have passed: at 2000
  // exactly 1000 have, so the first comes at 2025 and the next at 3050.
  for (int32_t now = 1000; now <= 3400; now += 25) {
    // The comma puts both actions under the condition. The table is copied after the key goes
    // down, since the snapshot taken in this same step must already show it.
    if (now == 3100) GUI_Keys[VK_A].Held = 1, table2.assign(reinterpret_cast<const char*>(GUI_Keys), 774);
    if (now == 3200) GUI_MouseWinX = 50;
    if (now == 3300) GUI_MouseWheel = 120;
    // The wheel going back to zero is a change too, so this step adds a third pointer record after
    // those at 3200 and 3300.
    if (now == 3325) GUI_MouseWheel = 0;
    recorder.Capture(now);
    recorder.WriteBlock(now == 3400, now, 800, 600);
    // Eight bytes on disk also prove that the 20000 old ones were cut off on opening, not merely
    // overwritten from the start.
    if (now == 1000) {
      EXPECT_EQ(ReadBytes(file).size(), 8u) << "the first call writes the header only";
    }
  }
  recorder.Close();
  const std::string bytes = ReadBytes(file);
  // Header; the block at 2025 with the first snapshot and pointer; the quiet block at 3050; the
  // forced block at 3400 with A's snapshot and three pointer records.
  ASSERT_EQ(bytes.size(), 8u + (4 + 778 + 4 + 16) + 8 + (4 + 778 + 4 + 3 * 16));
  std::string expected;
  PutInt(expected, 800), PutInt(expected, 600);
  PutInt(expected, 1), PutInt(expected, 1000), expected += std::string(774, '\0');
  PutInt(expected, 1), PutInt(expected, 1000), PutInt(expected, 5), PutInt(expected, 6), PutInt(expected, 0);
  // A quiet second is still written, as two zero counts.
  PutInt(expected, 0), PutInt(expected, 0);
  PutInt(expected, 1), PutInt(expected, 3100), expected += table2;
  PutInt(expected, 3);
  for (const auto& r : {std::array<int32_t, 4>{3200, 50, 6, 0}, {3300, 50, 6, 120}, {3325, 50, 6, 0}})
    for (int32_t v : r) PutInt(expected, v);
  EXPECT_EQ(bytes, expected);
}

TEST_F(ReplayRecorderTest, GameRecordSwitchRecordsIntoTheNamedFile) {
  const std::string file = Path("game.replay");
  std::ofstream(file, std::ios::binary) << std::string(5000, 'x');
  ScreenWidth = 1024, ScreenHeight = 768;
  // The capitals matter: the switch must be recognised whatever its case.
  Replay_Init({"GameRecord", file});
  EXPECT_EQ(ReplayMode, 1);
  Replay_Capture();
  // The first call writes only the header, and the forced one then writes the captured input,
  // hence exactly one block below.
  Replay_WriteBlock(false);
  Replay_WriteBlock(true);
  Replay_Close();
  TReplayRecording recording;
  std::string error;
  ASSERT_TRUE(Parse(ReadBytes(file), recording, error)) << error;
  EXPECT_EQ(recording.Width, 1024);
  EXPECT_EQ(recording.Height, 768);
  ASSERT_EQ(recording.Blocks.size(), 1u);
  EXPECT_EQ(recording.Blocks[0].Keys.size(), 1u);
  EXPECT_EQ(recording.Blocks[0].Pointer.size(), 1u);
}

// Each faulty case adds a broken tail to one sound block. That block ends at 8 + 4 + 778 + 4 + 16
// = 810, the offset in the messages; a fault in the pointer count lies four bytes later, at 814.
TEST(ReplayFileTest, HostileRecordingsKeepTheirWholeRecords) {
  std::string good;
  PutInt(good, 640), PutInt(good, 480);
  const TReplayKeySnapshot snapshot{};
  const TReplayPointerRecord pointer{1000, 1, 2, 0};
  const std::string block = ReplayFile_EncodeBlock(&snapshot, 1, &pointer, 1);
  good += block;
  auto with = [&](std::initializer_list<int32_t> ints, size_t extra = 0) {
    std::string s = good;
    for (int32_t v : ints) PutInt(s, v);
    return s + std::string(extra, '\0');
  };
  const struct {
    const char* name;
    std::string bytes;
    // A faulty tail still adds a block of its own, though an empty one, so these cases expect two
    // blocks.
    size_t blocks, keysInLast, pointerInLast;
    const char* error;
  } cases[] = {
      {"whole", good, 1, 1, 1, ""},
      {"no header", "\x01\x02\x03", 0, 0, 0, "no header (3 bytes)"},
      {"count cut short", good + std::string(2, '\0'), 2, 0, 0, "block count cut short at offset 810"},
      {"snapshot cut short", with({1}, 700), 2, 0, 0, "count 1 at offset 810 runs past the end"},
      {"huge key count", with({0x7FFFFFFF}), 2, 0, 0, "count 2147483647 at offset 810 runs past the end"},
      {"negative key count", with({-5}), 2, 0, 0, "negative count -5 at offset 810"},
      {"huge pointer count", with({0, 0x10000000}, 16), 2, 0, 0,
       "count 268435456 at offset 814 runs past the end"},
      {"pointer count missing", with({0}), 2, 0, 0, "block count cut short at offset 814"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TReplayRecording recording;
    std::string error;
    // Parsing succeeds exactly when no error text is expected.
    EXPECT_EQ(Parse(c.bytes, recording, error), std::string(c.error).empty());
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(recording.Blocks.size(), c.blocks);
    if (c.blocks > 1) {
      EXPECT_EQ(recording.Blocks[0].Keys.size(), 1u);
      EXPECT_EQ(recording.Blocks[0].Pointer[0], pointer);
    }
    if (c.blocks > 0) {
      EXPECT_EQ(recording.Blocks.back().Keys.size(), c.keysInLast);
      EXPECT_EQ(recording.Blocks.back().Pointer.size(), c.pointerInLast);
    }
  }
}

TEST_F(ReplayRecorderTest, AFaultyRecordingGivesOneErrorLineNamingTheFile) {
  std::string bytes;
  // A sound header followed by a key count that no data backs, so the fault lies at offset 8.
  PutInt(bytes, 640), PutInt(bytes, 480), PutInt(bytes, 1000000);
  const struct {
    const char* name;
    std::string bytes;
    uint8_t mode;
    const char* reason;
  } cases[] = {
      {"lying.replay", bytes, 2, "RECORDING count 1000000 at offset 8 runs past the end!"},
      {"short.replay", "\x10\x20", 0, "RECORDING no header (2 bytes)!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine_ClearErrorText();
    std::ofstream(Path(c.name), std::ios::binary) << c.bytes;
    Replay_Init({"gamereplay", Path(c.name)});
    // A readable header is enough to start playback, even with no whole record behind it; without
    // one the mode stays 0.
    EXPECT_EQ(ReplayMode, c.mode);
    EXPECT_EQ(Engine_ErrorText(), "\n\rReplay_Init(" + Path(c.name) + ") -> " + c.reason);
    Replay_Close();
  }
  // A missing recording is no recording: no replay, no error.
  Engine_ClearErrorText();
  Replay_Init({"gamereplay", Path("missing.replay")});
  EXPECT_EQ(ReplayMode, 0);
  EXPECT_FALSE(Engine_HasErrors());
}

// A recorded size is taken over only if it fits the present screen both ways. One pixel too wide,
// 1025 against 1024, drops the replay quietly, while a zero or negative size drops it with an
// error. The screen then keeps its size.
TEST_F(ReplayRecorderTest, FitScreenNeverMakesAScreenBelowOnePixel) {
  const struct {
    int32_t recordedW, recordedH;
    uint8_t mode;
    int32_t screenW, screenH;
    bool error;
  } cases[] = {
      {800, 600, 2, 800, 600, false},  {1024, 768, 2, 1024, 768, false}, {1025, 600, 0, 1024, 768, false},
      {800, 769, 0, 1024, 768, false}, {0, 0, 0, 1024, 768, true},       {-5, 600, 0, 1024, 768, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.recordedW) + " x " + std::to_string(c.recordedH));
    Engine_ClearErrorText();
    // A header without blocks is a valid recording, so playback starts and only the size decides
    // the outcome.
    std::ofstream(Path("fit.replay"), std::ios::binary) << ReplayFile_EncodeHeader(c.recordedW, c.recordedH);
    Replay_Init({"gamereplay", Path("fit.replay")});
    ASSERT_EQ(ReplayMode, 2);
    // Set again for each case, because a fitting recording has changed the screen size in the one
    // before.
    ScreenWidth = 1024, ScreenHeight = 768;
    Replay_FitScreen();
    EXPECT_EQ(ReplayMode, c.mode);
    EXPECT_EQ(ScreenWidth, c.screenW);
    EXPECT_EQ(ScreenHeight, c.screenH);
    EXPECT_EQ(Engine_HasErrors(), c.error);
    Replay_Close();
  }
}

// In the first case 1085 + 25 would pass the stamp 1100, so the clock stops at 1100. In the
// second, -50 and -70 both become 1, then 26 follows, and 26 + 25 = 51 is cut to 40.
TEST(ReplayPlayerTest, TheClockFollowsTheStampsAndStaysPositive) {
  for (TGUI_KeyState& k : GUI_Keys) k = TGUI_KeyState{};
  GUI_MouseWinX = GUI_MouseWinY = 0;
  const struct {
    const char* name;
    std::vector<int32_t> stamps;
    std::vector<int32_t> frames;
  } cases[] = {
      // 25 ms a frame between records, a record's own stamp when it falls within the next frame.
      {"stamps", {1000, 1010, 1100}, {1000, 1010, 1035, 1060, 1085, 1100}},
      {"backwards and below zero", {-50, -70, 40}, {1, 1, 26, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TReplayRecording recording;
    // Each stamp gets a block of its own, so the clock must also carry on across block borders.
    for (int32_t t : c.stamps) recording.Blocks.emplace_back().Pointer.push_back({t, 0, 0, 0});
    TReplayPlayer player;
    player.Load(recording);
    std::vector<int32_t> frames;
    // The limit of 20 frames ends the loop if the player never finishes.
    while (!player.Done() && frames.size() < 20) {
      player.BeginFrame();
      frames.push_back(player.Now);
      player.Feed();
    }
    // Feed hands over a record one frame ahead, so Done is already true after the frame at 1085.
    // One more BeginFrame is needed to see the clock reach the last stamp, 1100.
    player.BeginFrame();
    frames.push_back(player.Now);
    EXPECT_EQ(frames, c.frames);
  }
}

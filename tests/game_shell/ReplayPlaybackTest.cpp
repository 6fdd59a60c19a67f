// Playback: a scripted run is recorded, played back through the window's injection point while a
// second recorder runs, and the second recording holds the same blocks, so the played game saw the
// same input on the same clock; the screens react to it as they did.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/Tv6_GUI/Button.h"
#include "game/Shell/ShellGlobals.h"
#include "tests/game_shell/ReplayTestHarness.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TReplayRecording Parsed(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  TReplayRecording recording;
  std::string error;
  EXPECT_TRUE(
      ReplayFile_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), recording, error))
      << error;
  // The played run stops with the recording: the blocks that only say "nothing more" may differ.
  while (!recording.Blocks.empty() && recording.Blocks.back().Keys.empty() &&
         recording.Blocks.back().Pointer.empty())
    recording.Blocks.pop_back();
  return recording;
}

}  // namespace

class ReplayPlaybackTest : public ShellFrameTest {
 protected:
  // Alpha's button opens Beta; Beta counts the clicks on its label and the space presses.
  void BuildWindows() {
    Clicks = Spaces = 0;
    Alpha = MakeWindow("Alpha_Window", 0x804000);
    Beta = MakeWindow("Beta_Window", 0x004080);
    AddWidget<TGUI_Button>(*Alpha, "b_Next", 100, 100, 80, 40)->OnLeftUp = [this](TGUI_Object*) {
      Alpha->SetState(GUI_WND_HIDE);
      Beta->SetState(GUI_WND_SHOW);
    };
    auto* label = AddWidget<TGUI_Label>(*Beta, "", 200, 150, 60, 30);
    label->SetText(u"Again");
    label->OnLeftUp = [this](TGUI_Object*) { ++Clicks; };
  }
  void CountSpaces(int32_t) {
    if (GUI_Keys[0x20].Released) ++Spaces;
  }

  // A scripted run recorded into the file, with enough input to span a few one-second blocks.
  void RecordScriptedRun(const std::string& file) {
    ScreenWidth = kWidth, ScreenHeight = kHeight;
    std::string script = "wait Alpha_Window\nclick b_Next\nwait Beta_Window 10\nclick Again\n";
    for (int32_t i = 0; i < 50; ++i) script += "key space\nwheel " + std::to_string(i % 3 - 1) + "\n";
    script += "key shift down\nclick Again\nkey shift up\nkey f\n";
    std::ofstream(Path("play.script")) << script;
    BuildWindows();
    testing::internal::CaptureStdout();
    Replay_Init({"gamerecord", file, "--script", Path("play.script"), "--frames", Path("frames")});
    RunFrames(Alpha, 1000, [this](int32_t frame) { CountSpaces(frame); });
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(Script_ExitCode(), 0);
    Replay_WriteBlock(true);
    Replay_Close();
    Script_Stop();
  }

  // Starts again on a fresh game window, keeping the file.
  void FreshWindow(const std::string& keep) {
    const std::string bytes = ReadBytes(keep);
    TearDown();
    SetUp();
    std::ofstream(keep, std::ios::binary) << bytes;
    BuildWindows();
  }

  TGUI_GraphicWindow *Alpha = nullptr, *Beta = nullptr;
  int32_t Clicks = 0, Spaces = 0;
};

TEST_F(ReplayPlaybackTest, RecordPlayBackAndRecordAgainGiveTheSameBlocks) {
  const std::string first = Path("first.replay"), second = Path("second.replay");
  RecordScriptedRun(first);
  const int32_t recordedClicks = Clicks, recordedSpaces = Spaces;
  EXPECT_EQ(recordedClicks, 2);
  EXPECT_EQ(recordedSpaces, 50);

  // Play it back in a fresh game window while a second recorder runs.
  // The first run ended with its last record; the second records as long.
  int32_t lastStamp = 0;
  for (const TReplayBlock& block : Parsed(first).Blocks) {
    if (!block.Keys.empty()) lastStamp = std::max(lastStamp, block.Keys.back().Time);
    if (!block.Pointer.empty()) lastStamp = std::max(lastStamp, block.Pointer.back().Time);
  }
  FreshWindow(first);
  Replay_Init({"gamereplay", first});
  ASSERT_EQ(ReplayMode, 2);
  TReplayRecorder again;
  ASSERT_TRUE(again.Open(second));
  int32_t doneAt = 0;
  RunFrames(
      Alpha, 1000,
      [&](int32_t frame) {
        CountSpaces(frame);
        if (GUI_Clock(false) > lastStamp) return;
        again.Capture(GUI_Clock(false));
        again.WriteBlock(false, GUI_Clock(false), kWidth, kHeight);
      },
      [&](int32_t frame) {
        if (doneAt == 0 && Replay_PlaybackDone()) doneAt = frame;
        if (doneAt != 0 && frame == doneAt + 2) Window_InjectClose();
      });
  again.WriteBlock(true, GUI_Clock(false), kWidth, kHeight);
  again.Close();
  EXPECT_EQ(Clicks, recordedClicks);
  EXPECT_EQ(Spaces, recordedSpaces);

  const TReplayRecording a = Parsed(first), b = Parsed(second);
  EXPECT_EQ(b.Width, a.Width);
  EXPECT_EQ(b.Height, a.Height);
  ASSERT_GE(a.Blocks.size(), 3u);
  ASSERT_EQ(b.Blocks.size(), a.Blocks.size());
  for (size_t i = 0; i < a.Blocks.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(i));
    ASSERT_EQ(b.Blocks[i].Keys.size(), a.Blocks[i].Keys.size());
    for (size_t k = 0; k < a.Blocks[i].Keys.size(); ++k) {
      EXPECT_EQ(b.Blocks[i].Keys[k].Time, a.Blocks[i].Keys[k].Time) << k;
      EXPECT_EQ(std::memcmp(b.Blocks[i].Keys[k].Keys, a.Blocks[i].Keys[k].Keys, ReplayKeyTableBytes), 0) << k;
    }
    EXPECT_EQ(b.Blocks[i].Pointer, a.Blocks[i].Pointer);
  }
}

TEST_F(ReplayPlaybackTest, ACutRecordingPlaysItsWholeRecordsWithOneErrorLine) {
  const std::string file = Path("cut.replay");
  RecordScriptedRun(file);
  const int32_t recordedSpaces = Spaces;
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  FreshWindow(file);
  Replay_Init({"gamereplay", file});
  ASSERT_EQ(ReplayMode, 2);
  const std::string errors = Engine_ErrorText();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("cut.replay) -> RECORDING count"), std::string::npos) << errors;
  int32_t doneAt = 0;
  RunFrames(
      Alpha, 1000, [this](int32_t frame) { CountSpaces(frame); },
      [&](int32_t frame) {
        if (doneAt == 0 && Replay_PlaybackDone()) doneAt = frame;
        if (doneAt != 0 && frame == doneAt + 2) Window_InjectClose();
      });
  EXPECT_NE(doneAt, 0);
  EXPECT_EQ(Clicks, 1) << "the second click lay in the lost tail";
  EXPECT_GT(Spaces, 10);
  EXPECT_LT(Spaces, recordedSpaces);
}

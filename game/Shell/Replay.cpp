/*
 * Records key, pointer and wheel state to a file and later plays it back as window input.
 * Replay_Init chooses the mode from the command line; while recording, Replay_Capture buffers
 * changes and Replay_WriteBlock sends them to the file. In playback the loaded blocks become one
 * list of key snapshots and one of pointer records, and each Replay_PlayFrame sets the clock and
 * injects the records due next. TimeSource reads that clock during playback, so leaving it has to
 * put the normal source back. Replay_FitScreen relies on the recorded size that Replay_Init
 * supplies.
 */
#include "game/Shell/Replay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Shell/ScriptDriver.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/GameWindow.h"

static_assert(sizeof(GUI_Keys) == ReplayKeyTableBytes, "the recording holds the whole key table");

uint8_t ReplayMode = 0;
std::string ReplayFileName;
int32_t ReplayWidth = 0, ReplayHeight = 0;

namespace {

TReplayRecorder Recorder;
TReplayPlayer Player;

// The recording's path: relative names lie in the program folder.
std::string RecordingPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return Platform_NativePath(Engine_ProgramFolder + name);
}

int32_t Now() { return GUI_Clock(false); }

void PutBytes(std::FILE* file, const std::string& bytes) {
  // A file that could not be opened fails every write silently; the game goes on.
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);  // whole blocks survive a crash
}

}  // namespace

// ---- Recorder --------------------------------------------------------------------------------

bool TReplayRecorder::Open(const std::string& nativePath) {
  // Closing first also resets the flags and buffers, so a reused recorder starts with a new header
  // and a full first snapshot.
  Close();
  File = std::fopen(nativePath.c_str(), "wb");
  return File != nullptr;
}

void TReplayRecorder::Close() {
  if (File != nullptr) std::fclose(File);
  File = nullptr;
  HeaderWritten = false;
  HaveLast = false;
  LastWrite = 0;
  Keys.clear();
  Pointer.clear();
}

void TReplayRecorder::Capture(int32_t now) {
  // The last snapshot taken, not the last one still buffered: a quiet second writes empty blocks.
  if (!HaveLast || std::memcmp(LastKeys.Keys, GUI_Keys, ReplayKeyTableBytes) != 0) {
    LastKeys.Time = now;
    std::memcpy(LastKeys.Keys, GUI_Keys, ReplayKeyTableBytes);
    Keys.push_back(LastKeys);
  }
  const TReplayPointerRecord pointer{now, GUI_MouseWinX, GUI_MouseWinY, GUI_MouseWheel};
  // Time stays out of the comparison: it moves on by itself and would turn a resting pointer into
  // a stream of records.
  if (!HaveLast || pointer.X != LastPointer.X || pointer.Y != LastPointer.Y ||
      pointer.Wheel != LastPointer.Wheel) {
    LastPointer = pointer;
    Pointer.push_back(pointer);
  }
  // Set after both tests, because the pointer test needs it too: set earlier, a first pointer at
  // 0, 0 with no wheel would equal the default LastPointer and be dropped.
  HaveLast = true;
}

void TReplayRecorder::WriteBlock(bool force, int32_t now, int32_t width, int32_t height) {
  // The first call writes the header alone, even when forced; records captured by then stay
  // buffered for a later call.
  if (!HeaderWritten) {
    HeaderWritten = true;
    LastWrite = now;
    PutBytes(File, ReplayFile_EncodeHeader(width, height));
    return;
  }
  // The 64-bit sum cannot overflow near the end of the clock. With LastWrite 5000 and Interval
  // 1000, a call at 6000 still waits and one at 6001 writes.
  if (!force && static_cast<int64_t>(LastWrite) + Interval >= now) return;
  LastWrite = now;
  PutBytes(File, ReplayFile_EncodeBlock(Keys.data(), Keys.size(), Pointer.data(), Pointer.size()));
  Keys.clear();
  Pointer.clear();
}

// ---- Player ----------------------------------------------------------------------------------

bool TReplayPlayer::Load(const std::string& nativePath, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(nativePath, bytes)) {
    error = "cannot be read";
    // Empties the player, so nothing of an earlier recording is left to play.
    Load(TReplayRecording{});
    return false;
  }
  TReplayRecording recording;
  const bool whole = ReplayFile_Parse(bytes.data(), bytes.size(), recording, error);
  Load(recording);
  // Depends on the wording in ReplayFile_Parse: its header error must keep starting with "no
  // header", or a file without one would count as playable.
  return whole || !error.starts_with("no header");
}

void TReplayPlayer::Load(const TReplayRecording& recording) {
  Width = recording.Width, Height = recording.Height;
  Keys.clear(), Pointer.clear();
  for (const TReplayBlock& block : recording.Blocks) {
    Keys.insert(Keys.end(), block.Keys.begin(), block.Keys.end());
    Pointer.insert(Pointer.end(), block.Pointer.begin(), block.Pointer.end());
  }
  // Stamps never go back and the clock stays positive: a recording that says otherwise is played
  // in file order.
  for (size_t i = 0; i < Keys.size(); ++i)
    Keys[i].Time = std::max(Keys[i].Time, i > 0 ? Keys[i - 1].Time : 1);
  // Each list is raised against its own earlier stamps: 500, 400, 700 plays as 500, 500, 700, and
  // a first stamp below 1 becomes 1.
  for (size_t i = 0; i < Pointer.size(); ++i)
    Pointer[i].Time = std::max(Pointer[i].Time, i > 0 ? Pointer[i - 1].Time : 1);
  NextKey = NextPointer = 0;
  Started = false;
  Played = TReplayKeySnapshot{};
  // The clock starts at the earlier of the two first stamps: keys from 1200 and a pointer from
  // 1150 start it at 1150. The 1000 stands when both lists are empty.
  int32_t start = 1000;
  if (!Keys.empty()) start = Keys[0].Time;
  if (!Pointer.empty()) start = Keys.empty() ? Pointer[0].Time : std::min(start, Pointer[0].Time);
  Now = Pending = start;
}

// Takes over the time the previous Feed chose, so input injected in one frame meets its own stamp
// on the clock of the next.
void TReplayPlayer::BeginFrame() { Now = Pending; }

void TReplayPlayer::PlayPointer(const TReplayPointerRecord& record) {
  if (record.X != PointerX || record.Y != PointerY) {
    PointerX = record.X, PointerY = record.Y;
    Window_InjectMouseMove(PointerX, PointerY);
  }
  // Rounds to whole notches: a Wheel of twice WHEEL_DELTA injects two, and less than half of it
  // injects none.
  const long notches = std::lrint(record.Wheel / double(WHEEL_DELTA));
  if (notches != 0) Window_InjectWheel(static_cast<int32_t>(notches));
}

void TReplayPlayer::PlayKeys(const TReplayKeySnapshot& snapshot) {
  // A key is physically down while it is held or guarded (held when a window opened).
  auto down = [](const uint8_t* keys, int32_t vk) { return keys[vk * 3] != 0 || keys[vk * 3 + 2] != 0; };
  auto inject = [this](int32_t vk, bool isDown) {
    // Codes from GUI_KEY_LEFT up are mouse buttons, numbered from 0 for the window and placed at
    // the last played pointer position.
    if (vk >= GUI_KEY_LEFT)
      Window_InjectMouseButton(vk - GUI_KEY_LEFT, isDown, PointerX, PointerY);
    else
      Window_InjectKey(vk, isDown);
  };
  for (int32_t vk = 0; vk < GUI_KEY_COUNT; ++vk) {
    const bool was = down(Played.Keys, vk), is = down(snapshot.Keys, vk);
    // The release mark counts only when the key is in the same state at both ends. A key that was
    // up and is up again but marked gets a press and then a release; one that was down gets a
    // release and then a press.
    const bool released = snapshot.Keys[vk * 3 + 1] != 0;
    if (was != is) {
      inject(vk, is);
    } else if (released) {
      // Released and pressed again (or pressed and released) between two frames.
      inject(vk, !was);
      inject(vk, was);
    }
  }
  Played = snapshot;
}

void TReplayPlayer::Feed() {
  if (!Started) {
    // The first stamp is the state the recording began in: only what differs is injected.
    Started = true;
    // Starts from the window's real pointer, so the first record injects a move only if it lies
    // elsewhere.
    PointerX = GUI_MouseWinX, PointerY = GUI_MouseWinY;
    if (NextPointer < Pointer.size() && Pointer[NextPointer].Time == Now) PlayPointer(Pointer[NextPointer++]);
    if (NextKey < Keys.size() && Keys[NextKey].Time == Now) PlayKeys(Keys[NextKey++]);
  }
  // Example: at Now 1000 with the next stamp 1040 the limit is 1025, so nothing is injected and
  // the clock goes to 1025. The next frame's limit is 1050, so the record is injected and the
  // clock goes to 1040.
  const int64_t limit = static_cast<int64_t>(Now) + FrameMs;
  // Stays at the maximum once both lists are used up, so the clock runs on by FrameMs a frame.
  int64_t next = INT64_MAX;
  if (NextPointer < Pointer.size()) next = Pointer[NextPointer].Time;
  if (NextKey < Keys.size()) next = std::min<int64_t>(next, Keys[NextKey].Time);
  if (next > limit) {
    Pending = static_cast<int32_t>(std::min<int64_t>(limit, INT32_MAX));
    return;
  }
  // One frame's records: at most one of each kind, since a frame captures at most one.
  if (NextPointer < Pointer.size() && Pointer[NextPointer].Time == next) PlayPointer(Pointer[NextPointer++]);
  // Keys follow the pointer because PlayKeys places mouse buttons at PointerX, PointerY.
  if (NextKey < Keys.size() && Keys[NextKey].Time == next) PlayKeys(Keys[NextKey++]);
  // Equal stamps within one list take a frame each, with the clock standing still meanwhile.
  Pending = static_cast<int32_t>(std::max<int64_t>(next, Now));
}

// ---- The game's recorder and player ------------------------------------------------------------

void Replay_Init(const std::vector<std::string>& args) {
  Replay_Close();
  ReplayMode = 0;
  ReplayFileName.clear();
  ReplayWidth = ReplayHeight = 0;
  std::vector<std::string> positional;
  std::string script, frames, test;
  bool frameTimes = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option that lacks its value falls through to the positional words. Options may stand
    // between those: "gamerecord --frames out a.replay" leaves "gamerecord" and "a.replay".
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--script" && hasValue)
      script = args[++i];
    else if (args[i] == "--frames" && hasValue)
      frames = args[++i];
    else if (args[i] == "--test" && hasValue)
      test = args[++i];
    else if (args[i] == "--frame-times")
      frameTimes = true;
    else
      positional.push_back(args[i]);
  }
  // The frames folder and test name take effect only together with a script.
  if (!script.empty()) Script_Start(script, frames, test);
  Script_LogFrameTimes(frameTimes);
  if (positional.empty()) return;
  std::string mode = positional[0];
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is
  // undefined.
  for (char& c : mode) c = char(std::tolower(uint8_t(c)));
  const std::string name = positional.size() > 1 ? positional[1] : "Thornvale.replay";
  if (mode == "gamerecord") {
    ReplayFileName = name;
    Recorder.Open(RecordingPath(name));
    ReplayMode = 1;
  } else if (mode == "gamereplay") {
    const std::string path = RecordingPath(name);
    if (!Platform_FileExists(path)) return;
    ReplayFileName = name;
    std::string error;
    const bool playable = Player.Load(path, error);
    // A damaged recording is reported here even when its whole records can still be played.
    if (!error.empty()) Engine_AppendError("Replay_Init", path, "RECORDING " + error);
    if (!playable) return;
    ReplayWidth = Player.Width, ReplayHeight = Player.Height;
    ReplayMode = 2;
    TimeSource = [](bool) { return static_cast<uint32_t>(Player.Now); };
  }
}

void Replay_FitScreen() {
  if (ReplayMode != 2) return;
  // A recorded size below one pixel cannot make a screen; one above the configured size does not fit.
  if (ReplayWidth < 1 || ReplayHeight < 1 || ReplayWidth > ScreenWidth || ReplayHeight > ScreenHeight) {
    // Only an impossible size is reported; a recording too large for the configured screen turns
    // replay off without an error line.
    if (ReplayWidth < 1 || ReplayHeight < 1)
      Engine_AppendError(
          "Replay_FitScreen", ReplayFileName,
          "RECORDED SCREEN " + std::to_string(ReplayWidth) + " X " + std::to_string(ReplayHeight));
    ReplayMode = 0;
    // Needed along with the mode: Replay_PlayFrame no longer advances the player, so a clock still
    // read from it would stand still.
    TimeSource_Reset();
    return;
  }
  ScreenWidth = ReplayWidth;
  ScreenHeight = ReplayHeight;
}

void Replay_WriteBlock(bool force) {
  // The first call puts the current screen size into the header, so the size must be settled by
  // then.
  if (ReplayMode == 1) Recorder.WriteBlock(force, Now(), ScreenWidth, ScreenHeight);
}

void Replay_Capture() {
  if (ReplayMode == 1) Recorder.Capture(Now());
}

void Replay_PlayFrame() {
  if (ReplayMode != 2) return;
  Player.BeginFrame();
  Player.Feed();
}

bool Replay_PlaybackDone() { return ReplayMode != 2 || Player.Done(); }

void Replay_Close() {
  Recorder.Close();
  // Tested before the mode is cleared below, otherwise the playback clock would stay in place.
  if (ReplayMode == 2) TimeSource_Reset();
  Player.Load(TReplayRecording{});
  ReplayMode = 0;
}

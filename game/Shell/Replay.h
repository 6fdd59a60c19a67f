#pragma once
// The input recorder ("gamerecord [FILE]") and its playback ("gamereplay [FILE]"). The recorder
// keeps the key table and the pointer when they change, stamped with the screens' clock, and
// writes them once a second as one block; playback feeds them back through the game window's
// injection point by their time stamps, on a clock the recording drives.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/Shell/ReplayFile.h"

extern uint8_t ReplayMode;  // 0 off, 1 recording, 2 replay
extern std::string ReplayFileName;
extern int32_t ReplayWidth, ReplayHeight;

// Reads the command line (arguments after the program name) and opens the recording. Argument 1
// may be "gamerecord" or "gamereplay" with the file name (relative to the program folder) after
// it; "--script FILE", "--frames DIR" and "--test NAME" anywhere start the scripted input driver.
void Replay_Init(const std::vector<std::string>& args);
// Replay mode: the recorded screen size when it fits the configured one, else replay is off.
void Replay_FitScreen();
// Writes the header on the first call, later the buffered records as one block (at most once a
// second unless forced).
void Replay_WriteBlock(bool force);
void Replay_Capture();
// Playback's share of a frame: the frame's clock, then the input of the next time stamp.
void Replay_PlayFrame();
bool Replay_PlaybackDone();
// Closes the recording (after the last forced block) and ends playback.
void Replay_Close();

// Records the key table and pointer into a file.
class TReplayRecorder {
 public:
  TReplayRecorder() = default;
  ~TReplayRecorder() { Close(); }
  TReplayRecorder(const TReplayRecorder&) = delete;
  TReplayRecorder& operator=(const TReplayRecorder&) = delete;

  // Creates or empties the file (an older, longer recording leaves no tail).
  bool Open(const std::string& nativePath);
  void Close();
  // Appends a key snapshot when the key table changed, a pointer record when the pointer or the
  // wheel did (the first call appends both).
  void Capture(int32_t now);
  void WriteBlock(bool force, int32_t now, int32_t width, int32_t height);
  size_t KeyCount() const { return Keys.size(); }
  size_t PointerCount() const { return Pointer.size(); }

  int32_t LastWrite = 0;
  int32_t Interval = 1000;

 private:
  std::FILE* File = nullptr;
  bool HeaderWritten = false;
  std::vector<TReplayKeySnapshot> Keys;
  std::vector<TReplayPointerRecord> Pointer;
  TReplayKeySnapshot LastKeys;
  TReplayPointerRecord LastPointer;
  bool HaveLast = false;
};

// Plays a recording back: each frame's clock follows the recorded stamps (25 ms a frame between
// them), and the input of a stamp is injected the frame before the one that shows it.
class TReplayPlayer {
 public:
  static constexpr int32_t FrameMs = 25;

  // Reads the file. A recording cut short or lying about its counts keeps its whole records and
  // reports the fault in error (still true); false only when no header can be read.
  bool Load(const std::string& nativePath, std::string& error);
  void Load(const TReplayRecording& recording);
  // Start of a frame: the frame's clock.
  void BeginFrame();
  // Injects the input of the next stamp when it falls within the next frame.
  void Feed();
  bool Done() const { return NextKey >= Keys.size() && NextPointer >= Pointer.size(); }
  int32_t Now = 0;
  int32_t Width = 0, Height = 0;

 private:
  void PlayKeys(const TReplayKeySnapshot& snapshot);
  void PlayPointer(const TReplayPointerRecord& record);

  std::vector<TReplayKeySnapshot> Keys;
  std::vector<TReplayPointerRecord> Pointer;
  size_t NextKey = 0, NextPointer = 0;
  int32_t Pending = 0;
  bool Started = false;
  TReplayKeySnapshot Played;  // the key table as the injected input left it
  int32_t PointerX = 0, PointerY = 0;
};

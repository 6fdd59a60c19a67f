#pragma once
// The input recording's bytes, without a window: a header of the screen size, then blocks of key
// snapshots and pointer records until the end of the file (little-endian, no magic).
//   header: width (4), height (4)
//   block:  K (4), K key snapshots of 778 bytes, M (4), M pointer records of 16 bytes
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t ReplayKeyTableBytes = 774;  // 258 keys of three bytes: held, released, guard
constexpr size_t ReplayKeySnapshotBytes = 4 + ReplayKeyTableBytes;
constexpr size_t ReplayPointerRecordBytes = 16;
constexpr size_t ReplayHeaderBytes = 8;

struct TReplayKeySnapshot {
  int32_t Time = 0;
  uint8_t Keys[ReplayKeyTableBytes] = {};
};

struct TReplayPointerRecord {
  int32_t Time = 0;
  int32_t X = 0, Y = 0;  // client pixels
  int32_t Wheel = 0;     // wheel movement summed over the frame
  bool operator==(const TReplayPointerRecord&) const = default;
};

struct TReplayBlock {
  std::vector<TReplayKeySnapshot> Keys;
  std::vector<TReplayPointerRecord> Pointer;
};

struct TReplayRecording {
  int32_t Width = 0, Height = 0;
  std::vector<TReplayBlock> Blocks;
};

std::string ReplayFile_EncodeHeader(int32_t width, int32_t height);
std::string ReplayFile_EncodeBlock(const TReplayKeySnapshot* keys, size_t keyCount,
                                   const TReplayPointerRecord* pointer, size_t pointerCount);

// Reads a whole recording. Every count is checked against the bytes left before anything is
// taken, so a recording cut short or lying about its counts keeps every whole block before the
// fault (and the whole key snapshots of the faulty block) and fails with one reason in error.
bool ReplayFile_Parse(const uint8_t* data, size_t size, TReplayRecording& out, std::string& error);

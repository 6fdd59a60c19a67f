/*
 * Turns recordings into bytes and back. The encoders return strings for the caller to write,
 * header first and then any number of blocks; the parser walks the same layout with one offset,
 * which moves past a count or record only after the remaining length has been checked.
 */
#include "game/Shell/ReplayFile.h"

#include <cstring>

namespace {

void PutInt(std::string& out, int32_t value) {
  // Shifting the unsigned value gives the same bytes for negative numbers on any machine; 778
  // becomes 0A 03 00 00.
  const uint32_t v = static_cast<uint32_t>(value);
  const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  out.append(bytes, 4);
}

int32_t GetInt(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

// Reads a count and checks that its records fit in what is left of the file.
bool TakeCount(const uint8_t* data, size_t size, size_t& at, size_t recordBytes, int32_t& count,
               std::string& error) {
  // Expects at to be no greater than size, or the unsigned difference would wrap to a huge
  // remainder.
  if (size - at < 4) {
    error = "block count cut short at offset " + std::to_string(at);
    return false;
  }
  count = GetInt(data + at);
  if (count < 0) {
    error = "negative count " + std::to_string(count) + " at offset " + std::to_string(at);
    return false;
  }
  at += 4;
  // Multiplied in 64 bits, so a large count cannot wrap and pass. Three key snapshots need 2334
  // bytes and are refused when 2000 are left; this also bounds the resize that follows in the
  // caller.
  if (static_cast<uint64_t>(count) * recordBytes > size - at) {
    error = "count " + std::to_string(count) + " at offset " + std::to_string(at - 4) + " runs past the end";
    return false;
  }
  return true;
}

}  // namespace

std::string ReplayFile_EncodeHeader(int32_t width, int32_t height) {
  std::string out;
  PutInt(out, width);
  PutInt(out, height);
  return out;
}

std::string ReplayFile_EncodeBlock(const TReplayKeySnapshot* keys, size_t keyCount,
                                   const TReplayPointerRecord* pointer, size_t pointerCount) {
  std::string out;
  out.reserve(8 + keyCount * ReplayKeySnapshotBytes + pointerCount * ReplayPointerRecordBytes);
  // Both counts are written even when 0, so a block without records is 8 bytes long.
  PutInt(out, static_cast<int32_t>(keyCount));
  for (size_t i = 0; i < keyCount; ++i) {
    PutInt(out, keys[i].Time);
    out.append(reinterpret_cast<const char*>(keys[i].Keys), ReplayKeyTableBytes);
  }
  PutInt(out, static_cast<int32_t>(pointerCount));
  for (size_t i = 0; i < pointerCount; ++i) {
    PutInt(out, pointer[i].Time);
    PutInt(out, pointer[i].X);
    PutInt(out, pointer[i].Y);
    PutInt(out, pointer[i].Wheel);
  }
  return out;
}

bool ReplayFile_Parse(const uint8_t* data, size_t size, TReplayRecording& out, std::string& error) {
  out = TReplayRecording{};
  error.clear();
  if (size < ReplayHeaderBytes) {
    error = "no header (" + std::to_string(size) + " bytes)";
    return false;
  }
  out.Width = GetInt(data);
  out.Height = GetInt(data + 4);
  size_t at = ReplayHeaderBytes;
  // A file of just the header is valid and gives no blocks.
  while (at < size) {
    // Added before its counts are checked, so key snapshots already read survive a bad pointer
    // count; a bad key count leaves an empty block at the end.
    TReplayBlock& block = out.Blocks.emplace_back();
    int32_t count = 0;
    if (!TakeCount(data, size, at, ReplayKeySnapshotBytes, count, error)) return false;
    block.Keys.resize(static_cast<size_t>(count));
    for (TReplayKeySnapshot& k : block.Keys) {
      k.Time = GetInt(data + at);
      std::memcpy(k.Keys, data + at + 4, ReplayKeyTableBytes);
      at += ReplayKeySnapshotBytes;
    }
    if (!TakeCount(data, size, at, ReplayPointerRecordBytes, count, error)) return false;
    block.Pointer.resize(static_cast<size_t>(count));
    for (TReplayPointerRecord& p : block.Pointer) {
      p = {GetInt(data + at), GetInt(data + at + 4), GetInt(data + at + 8), GetInt(data + at + 12)};
      at += ReplayPointerRecordBytes;
    }
  }
  return true;
}

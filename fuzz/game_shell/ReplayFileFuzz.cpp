// Reads arbitrary bytes as an input recording; what it keeps must write back to bytes that read
// the same again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/Shell/ReplayFile.h"

// Runs parse, encode and parse again, then compares the two recordings block by block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TReplayRecording recording;
  std::string error;
  const bool whole = ReplayFile_Parse(data, size, recording, error);
  // The error text must be empty exactly when the parse succeeds.
  if (whole != error.empty()) __builtin_trap();
  // The test is on the blocks, not on whole, so blocks kept from a refused recording go through
  // the round trip too.
  if (recording.Blocks.empty()) return 0;
  std::string bytes = ReplayFile_EncodeHeader(recording.Width, recording.Height);
  for (const TReplayBlock& b : recording.Blocks)
    bytes += ReplayFile_EncodeBlock(b.Keys.data(), b.Keys.size(), b.Pointer.data(), b.Pointer.size());
  TReplayRecording again;
  // The block counts are compared here, before the loop indexes both lists with one counter.
  if (!ReplayFile_Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), again, error) ||
      again.Blocks.size() != recording.Blocks.size())
    __builtin_trap();
  for (size_t i = 0; i < again.Blocks.size(); ++i) {
    const TReplayBlock &a = again.Blocks[i], &b = recording.Blocks[i];
    // Equal key counts are likewise needed before the inner loop.
    if (a.Pointer != b.Pointer || a.Keys.size() != b.Keys.size()) __builtin_trap();
    for (size_t k = 0; k < a.Keys.size(); ++k)
      if (a.Keys[k].Time != b.Keys[k].Time ||
          std::memcmp(a.Keys[k].Keys, b.Keys[k].Keys, ReplayKeyTableBytes) != 0)
        __builtin_trap();
  }
  return 0;
}

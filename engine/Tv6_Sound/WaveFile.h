#pragma once
// The RIFF/WAVE header reader for sound files that may come from mods. It only looks at the bytes it
// is given and never touches the sound output, so it can be fuzzed on its own.
#include <cstddef>
#include <cstdint>
#include <string>

struct TWaveInfo {
  int32_t channels = 0;
  int32_t rate = 0;
  int32_t bytesPerSecond = 0;
  int32_t blockAlign = 0;
  int32_t bits = 0;
  size_t dataOffset = 0;  // where the sound data starts in the file
  size_t dataSize = 0;    // whole sample frames only
};

// Accepts 8- or 16-bit PCM, one or two channels, with "fmt " right after the RIFF header and the
// "data" chunk somewhere after it (the canonical 44-byte header being the usual case). Any other
// layout, or a header that claims more data than the file holds, is refused with reason set.
bool Sound_ReadWAVHeader(const uint8_t* data, size_t size, TWaveInfo& info, std::string& reason);

// Whether a refusal is one the canonical reader makes without a message: a header whose layout it
// does not know (no RIFF/WAVE/"fmt ", a broken format chunk, no sound data). The other refusals
// stand for a format or a data size that the sound output could not take, and are worth a line.
bool Sound_WAVRefusalIsQuiet(const std::string& reason);

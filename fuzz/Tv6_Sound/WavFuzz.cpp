#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Tv6_Sound/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWaveInfo info;
  std::string reason;
  if (Sound_ReadWAVHeader(data, size, info, reason)) {
    // The accepted data must lie inside the input: touch its first and last byte.
    if (info.dataOffset + info.dataSize > size || info.dataSize == 0) __builtin_trap();
    volatile uint8_t sink = data[info.dataOffset] ^ data[info.dataOffset + info.dataSize - 1];
    (void)sink;
    if (info.dataSize % info.blockAlign != 0) __builtin_trap();
  }
  return 0;
}

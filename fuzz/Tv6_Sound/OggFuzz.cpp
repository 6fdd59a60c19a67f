#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Sound/OggDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the image is caught.
  std::vector<uint8_t> image(data, data + size);
  TOggInfo info;
  std::vector<uint8_t> pcm;
  std::string reason;
  if (OGG_DecodeWhole(image.data(), image.size(), size_t(4) << 20, info, pcm, reason)) {
    if (pcm.size() > uint64_t(info.samples) * info.channels * 2) __builtin_trap();
  }
  // Streams seek and read in pieces: seek to a point taken from the input, then read a little.
  TOggDecoder decoder;
  if (decoder.Open(image.data(), image.size())) {
    int64_t samples = decoder.Samples();
    int64_t target = samples > 0 ? int64_t(size * 7919) % samples : 0;
    decoder.SeekSample(target);
    std::vector<uint8_t> chunk(4096);
    for (int i = 0; i < 8; ++i)
      if (decoder.Read(chunk.data(), chunk.size()) == 0) decoder.SeekSample(0);
  }
  return 0;
}

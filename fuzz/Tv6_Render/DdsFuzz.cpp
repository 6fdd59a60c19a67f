// The DDS reader on arbitrary bytes: no crash, no read outside the input, levels that halve.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/Tv6_Render/ImageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Image_MaxDimension = 4096;
  int32_t format = 0, width = 0, height = 0;
  std::vector<TPixelBuffer*> levels;
  std::string reason;
  if (DDS_Parse(data, size, format, levels, width, height, reason)) {
    if (levels.empty() || levels.size() > 13) abort();
    for (size_t i = 1; i < levels.size(); ++i)
      if (levels[i]->height > levels[i - 1]->height || levels[i]->width > levels[i - 1]->width) abort();
  } else if (!levels.empty()) {
    abort();
  }
  Image_FreeLevels(levels);
  return 0;
}

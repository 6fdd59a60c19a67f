// The TGA reader on arbitrary bytes: no crash, no read outside the input, and a picture that is
// accepted has exactly the pixels its header promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/Tv6_Render/ImageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Image_MaxDimension = 4096;
  int32_t format = 0;
  TPixelBuffer* level = nullptr;
  std::string reason;
  if (TGA_Parse(data, size, format, level, reason)) {
    if (!level || level->width <= 0 || level->height <= 0 || level->width > 4096 || level->height > 4096)
      abort();
    volatile uint8_t last = level->data[size_t(level->width) * level->height * (level->bitsPerPixel / 8) - 1];
    (void)last;
  } else if (level) {
    abort();
  }
  Buffer_Free(level);
  return 0;
}

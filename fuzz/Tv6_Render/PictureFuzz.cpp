// The editor's picture decoder (DDS blocks decoded, TGA widened) on arbitrary bytes: no crash, no
// read outside the input, a decoded picture of four bytes a texel inside the side limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/Tv6_Render/ImageReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Image_MaxDimension = 4096;
  constexpr int32_t MaxSide = 1024;
  TPixelBuffer* picture = nullptr;
  std::string reason;
  if (Image_DecodePicture(data, size, MaxSide, picture, reason)) {
    if (!picture || picture->bitsPerPixel != 32 || picture->width < 1 || picture->height < 1 ||
        picture->width > MaxSide || picture->height > MaxSide || !reason.empty())
      abort();
    // Every texel was written: touching the last one reads inside the buffer.
    volatile uint8_t last = picture->data[size_t(picture->width) * size_t(picture->height) * 4 - 1];
    (void)last;
  } else if (picture || reason.empty()) {
    abort();
  }
  Buffer_Free(picture);
  return 0;
}

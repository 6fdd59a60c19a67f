#pragma once
// A plain block of pixels: rows one after another without padding.
#include <cstdint>

struct TPixelBuffer {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;  // a multiple of 8
  uint8_t* data = nullptr;   // width * height * (bitsPerPixel / 8) bytes
};

// A zero-filled buffer; nullptr when a size is negative or the memory cannot be had.
TPixelBuffer* Buffer_Create(int32_t width, int32_t height, int32_t bitsPerPixel);
// Frees the buffer and its data and empties the reference; nothing for an empty reference.
void Buffer_Free(TPixelBuffer*& buffer);
// Address of pixel (x, y). No bounds check: callers stay inside.
inline uint8_t* Buffer_PixelPtr(const TPixelBuffer* buffer, int32_t x, int32_t y) {
  return buffer->data + (static_cast<int64_t>(y) * buffer->width + x) * (buffer->bitsPerPixel / 8);
}

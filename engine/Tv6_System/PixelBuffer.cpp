#include "engine/Tv6_System/PixelBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <new>

TPixelBuffer* Buffer_Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (width < 0 || height < 0 || bitsPerPixel < 0) return nullptr;
  // 64-bit size: sizes read from files must not wrap into a small allocation. Buffers are
  // addressed with 32-bit offsets, so anything larger is refused before asking for memory.
  uint64_t bytes =
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(bitsPerPixel / 8);
  if (bytes > static_cast<uint64_t>(INT32_MAX)) return nullptr;
  TPixelBuffer* buffer = new (std::nothrow) TPixelBuffer;
  if (!buffer) return nullptr;
  buffer->width = width;
  buffer->height = height;
  buffer->bitsPerPixel = bitsPerPixel;
  if (bytes > 0) {
    buffer->data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!buffer->data) {
      delete buffer;
      return nullptr;
    }
  }
  return buffer;
}

void Buffer_Free(TPixelBuffer*& buffer) {
  if (!buffer) return;
  std::free(buffer->data);
  delete buffer;
  buffer = nullptr;
}

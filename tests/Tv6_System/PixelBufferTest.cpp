#include <gtest/gtest.h>

#include "engine/Tv6_System/PixelBuffer.h"

TEST(PixelBufferTest, CreatesZeroFilledRowsWithoutPadding) {
  TPixelBuffer* buffer = Buffer_Create(3, 2, 24);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->width, 3);
  EXPECT_EQ(buffer->height, 2);
  EXPECT_EQ(buffer->bitsPerPixel, 24);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(buffer->data[i], 0) << i;
  EXPECT_EQ(Buffer_PixelPtr(buffer, 1, 1), buffer->data + 12);
  EXPECT_EQ(Buffer_PixelPtr(buffer, 2, 1), buffer->data + 15);  // last pixel ends at byte 18
  Buffer_Free(buffer);
  EXPECT_EQ(buffer, nullptr);
  Buffer_Free(buffer);  // an empty reference is fine
}

TEST(PixelBufferTest, RefusesSizesThatCannotBeHad) {
  EXPECT_EQ(Buffer_Create(-1, 4, 32), nullptr);
  EXPECT_EQ(Buffer_Create(4, -1, 32), nullptr);
  // Counted in 32 bits this size wraps to 4 bytes; it must be refused, not under-allocated.
  EXPECT_EQ(Buffer_Create(0x7FFFFFFF, 0x7FFFFFFF, 32), nullptr);
  TPixelBuffer* empty = Buffer_Create(0, 10, 32);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->data, nullptr);
  Buffer_Free(empty);
}

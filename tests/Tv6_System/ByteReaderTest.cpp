#include "engine/Tv6_System/ByteReader.h"

#include <gtest/gtest.h>

TEST(ByteReader, ReadsLittleEndianAndFailsStickyWhenShort) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF};
  TByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.U32(), 0x04030201u);
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(r.U32(), 0u);  // only one byte left: zero, and the fail flag stays
  EXPECT_TRUE(r.Failed());
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.U8(), 0u);
}

TEST(ByteReader, CountChecksDoNotOverflow) {
  const uint8_t bytes[16] = {};
  TByteReader r(bytes, sizeof bytes);
  EXPECT_TRUE(r.CanRead(4, 4));
  EXPECT_FALSE(r.CanRead(5, 4));
  EXPECT_FALSE(r.CanRead(0x4000000000000001ull, 4));  // the product would wrap
  EXPECT_FALSE(r.Seek(17));
  EXPECT_EQ(r.Take(17), nullptr);
}

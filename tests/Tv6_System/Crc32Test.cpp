/*
 * Runs Calc_CRC32 byte by byte from an all-ones start and compares with known CRC-32 values.
 * Checksum leaves out the final inversion, so the test applies it with ~; empty text returns the
 * start value.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "engine/Tv6_System/Crc32.h"

namespace {
uint32_t Checksum(std::string_view text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : text) crc = Calc_CRC32(static_cast<uint8_t>(c), crc);
  return crc;
}
}  // namespace

TEST(Crc32Test, MatchesTheStandardChecksumAfterInversion) {
  EXPECT_EQ(~Checksum("123456789"), 0xCBF43926u);
  EXPECT_EQ(~Checksum("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  EXPECT_EQ(Checksum(""), 0xFFFFFFFFu);
  EXPECT_EQ(Calc_CRC32(0x00, 0x00000000u), 0u);
  EXPECT_EQ(Calc_CRC32(0x80, 0x00000000u), 0xEDB88320u);  // table entry 128 is the polynomial
}

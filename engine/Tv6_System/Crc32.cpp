/*
 * Advances a CRC by one byte through a 256-entry table built at compile time, so calls share only
 * constant data and need no set-up.
 */
#include "engine/Tv6_System/Crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Calc_CRC32(uint8_t byte, uint32_t crc) { return kTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8); }

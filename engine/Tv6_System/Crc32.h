#pragma once
// The standard reflected CRC-32 (polynomial 0xEDB88320, as in zlib and PNG), one byte per step.
// A checksum starts at 0xFFFFFFFF; the usual final inversion is left to the caller.
#include <cstdint>

uint32_t Calc_CRC32(uint8_t byte, uint32_t crc);

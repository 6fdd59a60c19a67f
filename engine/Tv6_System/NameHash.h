#pragma once
// Equality and hashing of short names (INI keys and sections, rules keys) without a loop over the
// bytes: a few overlapping loads and one wide multiply.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Two overlapping loads cover up to 16 bytes.
inline bool Name_SameBytes(const char* a, const char* b, size_t n) {
  auto load8 = [](const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  auto load4 = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n >= 8) {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    return load8(a) == load8(b) && load8(a + n - 8) == load8(b + n - 8);
  }
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Names longer than 24 bytes that differ only in the middle collide, which costs a probe.
inline uint64_t Name_Hash(std::string_view name) {
  const size_t n = name.size();
  const char* p = name.data();
  auto load8 = [p](size_t at) {
    uint64_t v;
    std::memcpy(&v, p + at, 8);
    return v;
  };
  auto load4 = [p](size_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return uint64_t{v};
  };
  uint64_t a = 0, b = 0;
  if (n >= 8) {
    a = load8(0);
    b = load8(n - 8);
    if (n > 16) a ^= load8(n / 2 - 4) << 1;
  } else if (n >= 4) {
    a = load4(0);
    b = load4(n - 4);
  } else if (n > 0) {
    a = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
        static_cast<unsigned char>(p[n - 1]) << 16;
  }
  const unsigned __int128 m =
      static_cast<unsigned __int128>(a ^ 0x9E3779B97F4A7C15ull) * (b ^ n ^ 0xC2B2AE3D27D4EB4Full);
  return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
}

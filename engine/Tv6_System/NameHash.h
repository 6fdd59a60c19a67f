#pragma once
// Equality and hashing of names (INI keys and sections, rules keys): short names in a few
// overlapping loads and one wide multiply, without a loop over the bytes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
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

// A random key of the process, so names cannot be chosen in advance to collide in a table and
// turn its probes quadratic. The tables keep the first entry of a name whatever the key, so
// lookups find the same entries in every run; only the probe walks differ.
inline uint64_t Name_HashSeed() {
  static const uint64_t seed = [] {
    uint64_t value = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
      std::random_device device;
      value ^= uint64_t{device()} << 32 ^ device();
    } catch (...) {
      // No entropy source: the clock still differs between runs.
    }
    return value;
  }();
  return seed;
}

// The high and low halves of the full product, folded.
inline uint64_t Name_Fold(uint64_t a, uint64_t b) {
  const unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
}

// Every byte counts: up to 16 bytes in a few overlapping loads, longer names 16 bytes a round.
inline uint64_t Name_Hash(std::string_view name) {
  constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
  const uint64_t seed = Name_HashSeed();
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
  uint64_t a = 0, b = 0, h = seed;
  if (n > 16) {
    size_t at = 0;
    for (; at + 16 < n; at += 16) h = Name_Fold(load8(at) ^ seed ^ k1, load8(at + 8) ^ h ^ k2);
    a = load8(n - 16);
    b = load8(n - 8);
  } else if (n >= 8) {
    a = load8(0);
    b = load8(n - 8);
  } else if (n >= 4) {
    a = load4(0);
    b = load4(n - 4);
  } else if (n > 0) {
    a = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
        static_cast<unsigned char>(p[n - 1]) << 16;
  }
  return Name_Fold(a ^ h ^ k1, b ^ n ^ seed ^ k2);
}

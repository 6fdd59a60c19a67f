#pragma once
// A frame the game's scripted runs wrote (build/test-frames): 8-bit RGB rows without filters, as
// its writer makes them, read back for checks on what a player sees.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/GameProgramRun.h"

namespace game_program {

struct TFrame {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rows;
  bool Read(const std::filesystem::path& path) {
    const std::string file = ReadText(path);
    std::string packed;
    for (size_t at = 8; at + 12 <= file.size();) {
      const auto byte = [&](size_t i) { return uint32_t(uint8_t(file[at + i])); };
      const uint32_t size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
      const std::string kind = file.substr(at + 4, 4);
      if (at + 12 + size > file.size()) return false;
      if (kind == "IHDR" && size >= 8) {
        Width = int32_t(byte(8) << 24 | byte(9) << 16 | byte(10) << 8 | byte(11));
        Height = int32_t(byte(12) << 24 | byte(13) << 16 | byte(14) << 8 | byte(15));
      }
      if (kind == "IDAT") packed += file.substr(at + 8, size);
      at += 12 + size;
    }
    Rows.resize(size_t(Width) * 3 * size_t(Height) + size_t(Height));
    uLongf size = uLongf(Rows.size());
    return Width > 0 && Height > 0 &&
           uncompress(Rows.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                      uLong(packed.size())) == Z_OK &&
           size == Rows.size();
  }
  const uint8_t* At(int32_t x, int32_t y) const {
    return &Rows[size_t(y) * (size_t(Width) * 3 + 1) + 1 + size_t(x) * 3];
  }
  // The share of the pixels of a box (given in fractions of the frame) for which the test holds.
  template <typename TTest>
  double Share(double left, double top, double right, double bottom, TTest test) const {
    int64_t all = 0, hits = 0;
    for (int32_t y = int32_t(top * Height); y < int32_t(bottom * Height); ++y)
      for (int32_t x = int32_t(left * Width); x < int32_t(right * Width); ++x, ++all)
        if (test(At(x, y))) ++hits;
    return all > 0 ? double(hits) / double(all) : 0;
  }
  // Whether every pixel has the colour of the first (a window that drew nothing of its own).
  bool Flat() const {
    const uint8_t* first = At(0, 0);
    return Share(0, 0, 1, 1, [first](const uint8_t* p) {
             return p[0] == first[0] && p[1] == first[1] && p[2] == first[2];
           }) == 1.0;
  }
};

}  // namespace game_program

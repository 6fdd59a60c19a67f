#pragma once
// One bzip2 stream made by libbz2 directly, so the tests' expected bytes never come from the
// code under test.
#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> Bzip(const std::vector<uint8_t>& data, int level) {
  std::vector<uint8_t> out(data.size() + data.size() / 100 + 600);
  unsigned int length = static_cast<unsigned int>(out.size());
  char none = 0;
  EXPECT_EQ(BZ_OK, BZ2_bzBuffToBuffCompress(
                       reinterpret_cast<char*>(out.data()), &length,
                       data.empty() ? &none : reinterpret_cast<char*>(const_cast<uint8_t*>(data.data())),
                       static_cast<unsigned int>(data.size()), level, 0, 0));
  out.resize(length);
  return out;
}

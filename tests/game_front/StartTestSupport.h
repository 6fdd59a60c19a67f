#pragma once
// A scenario file whose header reads but whose body the reader refuses: a copy of a written one
// with its terrain cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"

inline void WriteRefusedBody(const std::string& from, const std::string& to) {
  TDatFile in, out;
  in.Init(), out.Init();
  ASSERT_TRUE(in.Open(from));
  for (int32_t i = 0; i < in.EntryCount(); ++i) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(in.ReadEntry(i, bytes));
    const TDatFileEntry& entry = in.Entry(i);
    const int32_t size = std::max(entry.ElementSize, 1);
    const int32_t count = entry.NameText() == "MapLandscape" ? 10 : int32_t(bytes.size()) / size;
    out.WriteBlock(entry.NameText(), bytes.data(), size, count);
  }
  in.Done();
  ASSERT_TRUE(out.Save(0x10, to));
  out.Done();
}

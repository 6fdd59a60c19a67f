#pragma once
// The testers' records that a game program run wrote into its one save (the table "StatData"), for
// the program tests to check what was recorded.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Files.h"

namespace game_program {

struct TStatRecord {
  uint8_t Kind = 0;
  std::vector<uint8_t> Bytes;  // the whole record, its length and kind included
  // The 32-bit value at a byte offset of the record (0 past its end).
  int32_t Int(size_t offset) const {
    int32_t v = 0;
    if (offset + 4 <= Bytes.size()) std::memcpy(&v, Bytes.data() + offset, 4);
    return v;
  }
};

// The records of the newest ".sav" under the folder, oldest first; empty when there is none.
inline std::vector<TStatRecord> SavedStatRecords(const std::filesystem::path& folder) {
  std::filesystem::path newest;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".sav" &&
        (newest.empty() || entry.last_write_time() > std::filesystem::last_write_time(newest)))
      newest = entry.path();
  std::vector<TStatRecord> out;
  if (newest.empty()) return out;
  TDatFile file;
  file.Init();
  std::vector<uint8_t> stream;
  if (file.Open(NativeToEnginePath(newest.string())))
    for (int32_t i = 0; i < file.EntryCount(); ++i)
      if (file.Entry(i).NameText() == "StatData") file.ReadEntry(i, stream);
  file.Done();
  for (size_t at = 0; at + 3 <= stream.size();) {
    uint16_t length = 0;
    std::memcpy(&length, stream.data() + at, 2);
    if (length < 3 || at + length > stream.size()) break;
    TStatRecord record;
    record.Kind = stream[at + 2];
    record.Bytes.assign(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + length));
    out.push_back(std::move(record));
    at += length;
  }
  return out;
}

}  // namespace game_program

#pragma once
// A scenario container laid out byte by byte without the writer, for the reader's tests and the
// fuzz seeds: hostile files that the writer would refuse to make.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// A container laid out by hand: one chunk per entry, chunk size 0; an entry of no bytes has none.
class TRawContainer {
 public:
  using TPack = std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)>;

  void Add(const std::string& name, int32_t elementSize, int32_t elementCount, std::vector<uint8_t> data) {
    entries_.push_back({name, elementSize, elementCount, std::move(data)});
  }
  template <class T>
  void AddRecords(const std::string& name, const std::vector<T>& records) {
    std::vector<uint8_t> data(records.size() * sizeof(T));
    if (!data.empty()) std::memcpy(data.data(), records.data(), data.size());
    Add(name, sizeof(T), static_cast<int32_t>(records.size()), std::move(data));
  }
  // Zero-terminated narrow texts as one element.
  void AddTexts(const std::string& name, const std::vector<std::string>& texts) {
    std::vector<uint8_t> data;
    for (const std::string& text : texts) {
      data.insert(data.end(), text.begin(), text.end());
      data.push_back(0);
    }
    Add(name, static_cast<int32_t>(data.size()), 1, data);
  }
  void Remove(const std::string& name) {
    std::erase_if(entries_, [&](const TEntry& entry) { return entry.Name == name; });
  }

  // Raw chunks; or, with a level of 1..9, each chunk is pack(the entry's bytes), so an entry may
  // declare more than its bytes.
  std::vector<uint8_t> Bytes(uint8_t level = 0, const TPack& pack = {}) const {
    std::vector<std::vector<uint8_t>> chunks;
    for (const TEntry& entry : entries_)
      chunks.push_back(entry.Data.empty() || level == 0 ? entry.Data : pack(entry.Data));
    std::vector<uint8_t> file;
    auto put32 = [&](int32_t value) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
      file.insert(file.end(), bytes, bytes + 4);
    };
    file.insert(file.end(), {'G', 'B', 'D', 'F', 0, 0, level});
    put32(15);
    put32(static_cast<int32_t>(entries_.size()));
    int32_t offset = 15 + 85 * static_cast<int32_t>(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
      const TEntry& entry = entries_[i];
      const int32_t stored = chunks[i].empty() ? 0 : 4 + static_cast<int32_t>(chunks[i].size());
      file.push_back(static_cast<uint8_t>(entry.Name.size()));
      std::vector<uint8_t> name(64, 0);
      std::memcpy(name.data(), entry.Name.data(), entry.Name.size());
      file.insert(file.end(), name.begin(), name.end());
      put32(offset);
      put32(stored);
      put32(entry.ElementSize);
      put32(entry.ElementCount);
      put32(static_cast<int32_t>(entry.Data.size()));
      offset += stored;
    }
    for (const std::vector<uint8_t>& chunk : chunks) {
      if (chunk.empty()) continue;
      put32(static_cast<int32_t>(chunk.size()));
      file.insert(file.end(), chunk.begin(), chunk.end());
    }
    while (file.size() < 101) file.push_back(0);  // a container is never shorter
    return file;
  }

 private:
  struct TEntry {
    std::string Name;
    int32_t ElementSize;
    int32_t ElementCount;
    std::vector<uint8_t> Data;
  };
  std::vector<TEntry> entries_;
};

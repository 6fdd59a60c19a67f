// Writes the hostile scenarios of the scenario fuzz target's seed corpus into the folder given on
// the command line, laid out byte by byte (the writer would refuse to make them): blocks of
// records of 0 bytes that claim billions of records, an event of 20,000 calculation rows, and
// pictures that declare far more than their few packed bytes hold. The build runs it, so the
// repository holds no binary seeds of these.
#include <bzlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gamedata/Global/MapRecords.h"

namespace {

using TBytes = std::vector<uint8_t>;
constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();

struct TEntry {
  std::string Name;
  int32_t ElementSize;
  int32_t ElementCount;
  TBytes Data;  // the entry's bytes (empty for records of 0 bytes)
};

template <class T>
TEntry Records(const std::string& name, const std::vector<T>& records) {
  TBytes data(records.size() * sizeof(T));
  if (!data.empty()) std::memcpy(data.data(), records.data(), data.size());
  return {name, static_cast<int32_t>(sizeof(T)), static_cast<int32_t>(records.size()), data};
}

TEntry Texts(const std::string& name, const std::vector<std::string>& texts) {
  TBytes data;
  for (const std::string& text : texts) {
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0);
  }
  return {name, static_cast<int32_t>(data.size()), 1, data};
}

TBytes Bzip(const TBytes& data) {
  TBytes out(data.size() + data.size() / 100 + 600);
  unsigned int length = static_cast<unsigned int>(out.size());
  char none = 0;
  char* source = data.empty() ? &none : reinterpret_cast<char*>(const_cast<uint8_t*>(data.data()));
  if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &length, source,
                               static_cast<unsigned int>(data.size()), 9, 0, 0) != BZ_OK)
    return {};
  out.resize(length);
  return out;
}

// A container of one chunk per entry, raw or packed at level 9; an entry that declares 0 bytes
// has none. A packed entry may declare more than its bytes (the stream is of its bytes).
TBytes Container(const std::vector<TEntry>& entries, bool packed) {
  std::vector<TBytes> chunks;
  for (const TEntry& entry : entries) {
    const int64_t declared = int64_t{entry.ElementSize} * entry.ElementCount;
    chunks.push_back(declared == 0 ? TBytes() : packed ? Bzip(entry.Data) : entry.Data);
  }
  TBytes file;
  auto put32 = [&file](int32_t value) {
    uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    file.insert(file.end(), bytes, bytes + 4);
  };
  file.insert(file.end(), {'G', 'B', 'D', 'F', 0, 0, static_cast<uint8_t>(packed ? 9 : 0)});
  put32(15);
  put32(static_cast<int32_t>(entries.size()));
  int32_t offset = 15 + 85 * static_cast<int32_t>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const TEntry& entry = entries[i];
    const int32_t stored = chunks[i].empty() ? 0 : 4 + static_cast<int32_t>(chunks[i].size());
    file.push_back(static_cast<uint8_t>(entry.Name.size()));
    TBytes name(64, 0);
    std::memcpy(name.data(), entry.Name.data(), entry.Name.size());
    file.insert(file.end(), name.begin(), name.end());
    put32(offset);
    put32(stored);
    put32(entry.ElementSize);
    put32(entry.ElementCount);
    put32(static_cast<int32_t>(entry.Data.size()));
    offset += stored;
  }
  for (const TBytes& chunk : chunks) {
    if (chunk.empty()) continue;
    put32(static_cast<int32_t>(chunk.size()));
    file.insert(file.end(), chunk.begin(), chunk.end());
  }
  while (file.size() < 101) file.push_back(0);
  return file;
}

// Map settings and the 3 x 3 grid of a side-2 map.
std::vector<TEntry> Minimal() {
  TMapInit init{};
  init.MapSide = 2;
  return {Records("MapInit", std::vector<TMapInit>{init}), {"MapLandscape", 35, 9, TBytes(35 * 9, 0)}};
}

// One event with one choice of one result under the counts given; emptyBlock, when named, is
// replaced by records of 0 bytes claiming 2^31 - 1 of them.
std::vector<TEntry> OneEvent(int32_t requireCount, int32_t choiceCount, int32_t resultCount,
                             const std::string& emptyBlock) {
  std::vector<TEntry> entries = Minimal();
  TStoryEventStart event{};
  event.ChoiceMode = 1;
  event.RequireCount = requireCount;
  event.ChoiceCount = choiceCount;
  TSelect select{};
  select.ResultCount = resultCount;
  TStoryRow require{};
  require.Kind = 3;
  TStoryRow result{};
  result.Kind = 11;
  entries.push_back(Records("MapStoryEvent", std::vector<TStoryEventStart>{event}));
  entries.push_back(Records("MapStoryRequire", std::vector<TStoryRow>{require}));
  entries.push_back(Records("MapStorySelect", std::vector<TSelect>{select}));
  entries.push_back(Records("MapStoryResult", std::vector<TStoryRow>{result}));
  entries.push_back(Texts("MapStoryEventText", {"T", "X", "C"}));
  for (TEntry& entry : entries)
    if (entry.Name == emptyBlock) entry = {emptyBlock, 0, kHuge, {}};
  return entries;
}

// An event whose 20,000 calculation rows name distinct values (grouped by scanning the earlier
// rows, they cost 200 million compares).
std::vector<TEntry> CalculationRows() {
  constexpr int32_t kRows = 20000;
  std::vector<TEntry> entries = OneEvent(kRows, 1, 1, "");
  std::vector<TStoryRow> rows(kRows, TStoryRow{});
  for (int32_t r = 0; r < kRows; ++r) {
    rows[r].Kind = 8;
    rows[r].Values[0] = r;
  }
  for (TEntry& entry : entries)
    if (entry.Name == "MapStoryRequire") entry = Records("MapStoryRequire", rows);
  return entries;
}

// A picture that declares size bytes over a stream of three.
std::vector<TEntry> Picture(int32_t size) { return {{"MapStoryImage", size, 1, {1, 2, 3}}}; }

bool WriteSeed(const std::string& folder, const std::string& name, const TBytes& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<TEntry> sounds = Minimal();
  sounds.push_back({"MapSounds", 0, 300'000'000, {}});
  const struct {
    const char* Name;
    TBytes Bytes;
  } seeds[] = {
      {"hostile_empty_sounds.Zvl", Container(sounds, false)},
      {"hostile_empty_requirements.Zvl", Container(OneEvent(kHuge, 1, 1, "MapStoryRequire"), false)},
      {"hostile_empty_choices.Zvl", Container(OneEvent(1, kHuge, 1, "MapStorySelect"), false)},
      {"hostile_empty_results.Zvl", Container(OneEvent(1, 1, kHuge, "MapStoryResult"), false)},
      {"hostile_calculation_rows.Zvl", Container(CalculationRows(), true)},
      {"hostile_picture_250mb.Zvl", Container(Picture(250'000'000), true)},
      {"hostile_picture_16mb.Zvl", Container(Picture(16'000'000), true)},
  };
  for (const auto& seed : seeds) {
    if (seed.Bytes.empty() || !WriteSeed(folder, seed.Name, seed.Bytes)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], seed.Name);
      return 1;
    }
  }
  return 0;
}

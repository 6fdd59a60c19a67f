// Writes the hostile scenarios of the scenario fuzz target's seed corpus into the folder given on
// the command line, laid out byte by byte as the reader's tests lay them out (the writer would
// refuse to make them): blocks of
// records of 0 bytes that claim billions of records, an event of 20,000 calculation rows, and
// pictures that declare far more than their few packed bytes hold. The build runs it, so the
// repository holds no binary seeds of these.
#include <bzlib.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "gamedata/Global/MapRecords.h"
#include "tests/landscape/RawContainer.h"

namespace {

using TBytes = std::vector<uint8_t>;
constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();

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

TBytes Packed(const TRawContainer& file) { return file.Bytes(9, Bzip); }

// Map settings and the 3 x 3 grid of a side-2 map.
TRawContainer Minimal() {
  TRawContainer file;
  TMapInit init{};
  init.MapSide = 2;
  file.AddRecords("MapInit", std::vector<TMapInit>{init});
  file.Add("MapLandscape", 35, 9, TBytes(35 * 9, 0));
  return file;
}

// One event with one choice of one result under the counts given; emptyBlock, when named, is
// replaced by records of 0 bytes claiming 2^31 - 1 of them.
TRawContainer OneEvent(int32_t requireCount, int32_t choiceCount, int32_t resultCount,
                       const std::string& emptyBlock) {
  TRawContainer file = Minimal();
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
  file.AddRecords("MapStoryEvent", std::vector<TStoryEventStart>{event});
  file.AddRecords("MapStoryRequire", std::vector<TStoryRow>{require});
  file.AddRecords("MapStorySelect", std::vector<TSelect>{select});
  file.AddRecords("MapStoryResult", std::vector<TStoryRow>{result});
  file.AddTexts("MapStoryEventText", {"T", "X", "C"});
  if (!emptyBlock.empty()) {
    file.Remove(emptyBlock);
    file.Add(emptyBlock, 0, kHuge, {});
  }
  return file;
}

// An event whose 20,000 calculation rows name distinct values (grouped by scanning the earlier
// rows, they cost 200 million compares).
TRawContainer CalculationRows() {
  constexpr int32_t kRows = 20000;
  TRawContainer file = OneEvent(kRows, 1, 1, "");
  std::vector<TStoryRow> rows(kRows, TStoryRow{});
  for (int32_t r = 0; r < kRows; ++r) {
    rows[r].Kind = 8;
    rows[r].Values[0] = r;
  }
  file.Remove("MapStoryRequire");
  file.AddRecords("MapStoryRequire", rows);
  return file;
}

// A picture that declares size bytes over a stream of three.
TRawContainer Picture(int32_t size) {
  TRawContainer file;
  file.Add("MapStoryImage", size, 1, {1, 2, 3});
  return file;
}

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
  TRawContainer sounds = Minimal();
  sounds.Add("MapSounds", 0, 300'000'000, {});
  const struct {
    const char* Name;
    TBytes Bytes;
  } seeds[] = {
      {"hostile_empty_sounds.Zvl", sounds.Bytes()},
      {"hostile_empty_requirements.Zvl", OneEvent(kHuge, 1, 1, "MapStoryRequire").Bytes()},
      {"hostile_empty_choices.Zvl", OneEvent(1, kHuge, 1, "MapStorySelect").Bytes()},
      {"hostile_empty_results.Zvl", OneEvent(1, 1, kHuge, "MapStoryResult").Bytes()},
      {"hostile_calculation_rows.Zvl", Packed(CalculationRows())},
      {"hostile_picture_250mb.Zvl", Packed(Picture(250'000'000))},
      {"hostile_picture_16mb.Zvl", Packed(Picture(16'000'000))},
  };
  for (const auto& seed : seeds) {
    if (seed.Bytes.empty() || !WriteSeed(folder, seed.Name, seed.Bytes)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], seed.Name);
      return 1;
    }
  }
  return 0;
}

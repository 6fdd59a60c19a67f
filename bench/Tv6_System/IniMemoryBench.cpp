// INI memory on hostile shapes of file: bytes of memory the reader holds per byte of input
// (counter "bytes_per_input_byte") after loading a 4 MB file and touching all of it as readers
// do, and the most it held on the way ("peak_per_input_byte"). The operator new of this program
// counts (tests/support/AllocationMeter.cpp).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/Tv6_System/IniFile.h"
#include "tests/support/AllocationMeter.h"

namespace {

constexpr size_t kFileBytes = size_t{4} << 20;

std::string Repeat(const std::string& unit, size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  return text;
}

std::string DistinctSections(size_t size) {
  std::string text;
  for (uint32_t i = 0; text.size() < size; ++i) {
    text += '[';
    for (uint32_t n = i; n; n /= 90) text += static_cast<char>(33 + n % 90 + (n % 90 >= 60 ? 1 : 0));
    text += "]\n";
  }
  return text;
}

void TouchEveryLine(TIniFile& ini) {
  for (int32_t s = 0; s < ini.SectionCount(); ++s) {
    ini.SelectSectionIndex(s);
    ini.SelectSection(ini.SectionName(s));
    for (int32_t k = 0; k < ini.KeyCount(); ++k) ini.ParseLine(k, k % 2 == 0);
    ini.ReadString("a", 1);
  }
}

void ReadEveryItem(TIniFile& ini) {
  ini.SelectSection("S");
  const int32_t count = ini.ValueCount("K");
  for (int32_t i = 1; i <= count; ++i) benchmark::DoNotOptimize(ini.ReadString("K", i));
}

struct TShape {
  const char* Name;
  std::string Text;
  void (*Touch)(TIniFile&);
};

const TShape& Shape(int64_t index) {
  static const TShape shapes[] = {
      {"blank lines", Repeat("\n", kFileBytes), TouchEveryLine},
      {"empty sections []", Repeat("[]\n", kFileBytes), TouchEveryLine},
      {"distinct short sections", DistinctSections(kFileBytes), TouchEveryLine},
      {"plain a=b lines", "[S]\n" + Repeat("a=b\n", kFileBytes), TouchEveryLine},
      {"K=,,,, list", "[S]\nK=" + Repeat(",", kFileBytes), ReadEveryItem},
  };
  return shapes[index];
}

void BM_IniMemoryPerInputByte(benchmark::State& state) {
  const TShape& shape = Shape(state.range(0));
  state.SetLabel(shape.Name);
  double held = 0, peak = 0;
  for (auto _ : state) {
    TMeterScope meter;
    {
      TIniFile ini;
      ini.LoadFromBuffer(shape.Text.data(), shape.Text.size());
      shape.Touch(ini);
      held = static_cast<double>(meter.NowAbove());
    }
    peak = static_cast<double>(meter.PeakAbove());
  }
  const double size = static_cast<double>(shape.Text.size());
  state.counters["bytes_per_input_byte"] = held / size;
  state.counters["peak_per_input_byte"] = peak / size;
}
BENCHMARK(BM_IniMemoryPerInputByte)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

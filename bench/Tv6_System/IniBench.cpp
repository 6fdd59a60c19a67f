// INI speed on a rules-sized file (10,000 sections of 20 keys, about 5 MB): loading it,
// selecting every section by name once and reading every key once, against the time it takes
// just to read the file and split it into lines. The ratio is reported as the counter
// "ratio_to_read_and_split" of BM_IniAgainstLineSplit. BM_IniCollidingNames does the same over
// files whose names are alike but in their middle bytes (2,000 sections, and a section of
// 12,000 keys): a hostile file must keep about the same ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Tv6_System/IniFile.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr int kSections = 10000;
constexpr int kKeys = 20;

std::string SectionNameOf(int i) { return "Unit_" + std::to_string(100000 + i); }
std::string KeyNameOf(int k) { return "Key_" + std::to_string(k); }

std::string MakeRules(int sections) {
  std::string text;
  text.reserve(static_cast<size_t>(sections) * 520);
  for (int s = 0; s < sections; ++s) {
    text += "[" + SectionNameOf(s) + "]\r\n";
    for (int k = 0; k < kKeys; ++k) {
      text += KeyNameOf(k) + " = " + std::to_string((s * 31 + k * 7) % 100000);
      text += k % 3 == 0 ? ", 12, \"a, b\"\r\n" : ", rules\r\n";
    }
  }
  return text;
}

// The rules file, written once per run into a temporary folder and removed at exit.
std::string* g_rulesFolder = nullptr;

void RemoveRules() {
  if (!g_rulesFolder) return;
  std::remove((*g_rulesFolder + "/Rules.Ini").c_str());
  ::rmdir(g_rulesFolder->c_str());
}

const std::string& RulesPath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/ini_bench_XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    g_rulesFolder = new std::string(pattern);
    std::atexit(RemoveRules);
    std::string file = *g_rulesFolder + "/Rules.Ini";
    std::string text = MakeRules(kSections);
    if (!Platform_WriteFileAtomic(file, text.data(), text.size())) std::abort();
    std::printf("rules file: %zu bytes, %d sections of %d keys\n", text.size(), kSections, kKeys);
    return file;
  }();
  return path;
}

size_t ReadAndSplit(const std::string& path) {
  std::vector<uint8_t> bytes;
  Platform_ReadFile(path, bytes);
  std::vector<std::string> lines;
  const char* text = reinterpret_cast<const char*>(bytes.data());
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      lines.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  if (start < bytes.size()) lines.emplace_back(text + start, bytes.size() - start);
  return lines.size();
}

size_t LoadSelectRead(const std::string& path, const std::vector<std::string>& sections,
                      const std::vector<std::string>& keys) {
  TIniFile ini;
  ini.Load(path);
  size_t total = 0;
  for (const std::string& section : sections) {
    if (!ini.SelectSection(section)) std::abort();
    for (const std::string& key : keys) total += ini.ReadString(key).size();
  }
  return total;
}

std::vector<std::string> AllSectionNames(int count) {
  std::vector<std::string> names;
  for (int s = 0; s < count; ++s) names.push_back(SectionNameOf(s));
  return names;
}

std::vector<std::string> AllKeyNames() {
  std::vector<std::string> names;
  for (int k = 0; k < kKeys; ++k) names.push_back(KeyNameOf(k));
  return names;
}

// Both jobs in every iteration, so the ratio compares runs under the same conditions (timed
// alone, whichever runs first pays for a cold heap).
void TimeAgainstLineSplit(benchmark::State& state, const std::string& path,
                          const std::vector<std::string>& sections, const std::vector<std::string>& keys) {
  using Clock = std::chrono::steady_clock;
  double split = 0, ini = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(ReadAndSplit(path));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(LoadSelectRead(path, sections, keys));
    auto t2 = Clock::now();
    split += std::chrono::duration<double>(t1 - t0).count();
    ini += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio_to_read_and_split"] = ini / split;
  state.counters["read_and_split_ms"] = 1000 * split / static_cast<double>(state.iterations());
  state.counters["ini_ms"] = 1000 * ini / static_cast<double>(state.iterations());
}

void BM_IniAgainstLineSplit(benchmark::State& state) {
  TimeAgainstLineSplit(state, RulesPath(), AllSectionNames(kSections), AllKeyNames());
}
BENCHMARK(BM_IniAgainstLineSplit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Names of 40 bytes that differ only in bytes 8..15 and 24..31 (alike), or in their first
// bytes as well (the control: the same lengths without the likeness).
std::string MiddleName(const char* prefix, int i, bool alike) {
  char name[41];
  std::snprintf(name, sizeof name, "%.8s%08d_middle_%08d_the_end", prefix, i, i * 7);
  if (!alike) std::snprintf(name, 9, "%08d", i * 13);
  name[8] = prefix[7];
  return name;
}

// First arg 0: 2,000 sections of alike names with 20 keys each; 1: 10 sections of 12,000
// alike keys. Second arg 1: the names are alike, 0: the control. Each iteration loads the file,
// selects every section and reads every key.
void BM_IniCollidingNames(benchmark::State& state) {
  const bool keys = state.range(0) == 1;
  const bool alike = state.range(1) == 1;
  const int sectionCount = keys ? 10 : 2000;
  const int keyCount = keys ? 12000 : kKeys;
  std::vector<std::string> sections, keyNames;
  for (int s = 0; s < sectionCount; ++s) sections.push_back(MiddleName("Section_", s, alike || keys));
  for (int k = 0; k < keyCount; ++k)
    keyNames.push_back(keys ? MiddleName("KeyName_", k, alike) : KeyNameOf(k));
  std::string text;
  for (const std::string& section : sections) {
    text += "[" + section + "]\r\n";
    for (size_t k = 0; k < keyNames.size(); ++k)
      text += keyNames[k] + " = " + std::to_string(k) + ", rules\r\n";
  }
  char pattern[] = "/tmp/ini_bench_XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  const std::string path = std::string(pattern) + "/Alike.Ini";
  if (!Platform_WriteFileAtomic(path, text.data(), text.size())) std::abort();
  TimeAgainstLineSplit(state, path, sections, keyNames);
  std::remove(path.c_str());
  ::rmdir(pattern);
  state.counters["file_mb"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_IniCollidingNames)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Selecting by name must cost the same per section whatever the section count.
void BM_SelectEverySectionByName(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string text;
  for (int s = 0; s < count; ++s) text += "[" + SectionNameOf(s) + "]\r\nKey_0=1\r\n";
  TIniFile ini;
  ini.LoadFromBuffer(text.data(), text.size());
  const auto sections = AllSectionNames(count);
  for (auto _ : state)
    for (const std::string& name : sections) benchmark::DoNotOptimize(ini.SelectSection(name));
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SelectEverySectionByName)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();

// The project's rules as mod "T": a full save through the four writers against writing the same
// bytes with Platform_WriteFileAtomic alone, rating every item against the time that rating spends
// in the unit rules it calls, and a statistic edit against one recomputation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/Equipment.h"
#include "campaign/MainAIOptions.h"
#include "campaign/UnitStrength.h"
#include "editor/Info_Items/ItemEstimates.h"
#include "editor/Info_Unit/UnitEstimate.h"
#include "editor/Info_Unit/UnitsEditing.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Random.h"
#include "platform/System/FileSystem.h"
#include "tests/editor_rules/EditorRulesSet.h"

// The time spent in the unit rules while On: only the outermost of nested calls is timed.
namespace RuleTimer {
bool On = false;
int32_t Depth = 0;
int64_t Nanoseconds = 0, Calls = 0;

struct TScope {
  std::chrono::steady_clock::time_point Start;
  TScope() {
    if (On && Depth++ == 0) Start = std::chrono::steady_clock::now();
  }
  ~TScope() {
    if (!On || --Depth != 0) return;
    Nanoseconds +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - Start)
            .count();
    ++Calls;
  }
};
}  // namespace RuleTimer

// The link's wrappers of the unit rules the rating calls: each times its call and makes the real one.
#define TV_RULE_WRAP(ret, mangled, params, args) \
  extern "C" ret __real_##mangled params;        \
  extern "C" ret __wrap_##mangled params {       \
    RuleTimer::TScope scope;                     \
    return __real_##mangled args;                \
  }
TV_RULE_WRAP(void, _Z17Unit_CalkStrengthRK10TUnitRulesR5TUnit, (const TUnitRules& r, TUnit& u), (r, u))
TV_RULE_WRAP(void, _Z11Unit_RecalcRK10TUnitRulesR5TUnithiRSt6vectorIiSaIiEE,
             (const TUnitRules& r, TUnit& u, uint8_t mode, int32_t weapon, std::vector<int32_t>& back),
             (r, u, mode, weapon, back))
TV_RULE_WRAP(int32_t, _Z19Unit_FindUsableItemRK12TRulesTablesRK5TUnith,
             (const TRulesTables& r, const TUnit& u, uint8_t kind), (r, u, kind))
TV_RULE_WRAP(uint8_t, _Z13Unit_CanEquipRK12TRulesTablesRK5TUnitii,
             (const TRulesTables& r, const TUnit& u, int32_t item, int32_t slot), (r, u, item, slot))
TV_RULE_WRAP(void, _Z20Unit_ApplicableItemsRK10TUnitRulesR5TUnitiiRSt6vectorIiSaIiEEf,
             (const TUnitRules& r, TUnit& u, int32_t item, int32_t slot, std::vector<int32_t>& back, float k),
             (r, u, item, slot, back, k))
TV_RULE_WRAP(TItemKindSet, _Z16Unit_WeaponKindsRK5TUnit, (const TUnit& u), (u))
#undef TV_RULE_WRAP

namespace {

constexpr int32_t kEng = 1;

struct TModRules : TEditorRulesSet {
  std::filesystem::path Folder;
  TGameData Data;
  TMainAIOptions AI;

  TModRules() {
    Folder = std::filesystem::temp_directory_path() / ("tv_bench_editor_rules_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "Mods" / "T");
    std::filesystem::copy(std::string(TV_SOURCE_DIR) + "/data/Config", Folder / "Mods" / "T" / "Config",
                          std::filesystem::copy_options::recursive);
    GameData_Init(Data, NativeToEnginePath(Folder.string()) + "\\");
    Data.CurrentModPath = "Mods\\T\\";
    Data.ModList = {"T"};
    Load(Data, kEng);
  }
  ~TModRules() {
    std::error_code error;
    std::filesystem::remove_all(Folder, error);
  }
  bool SaveAll() { return TEditorRulesSet::SaveAll(Data, kEng).empty(); }
};

TModRules& Mod() {
  static TModRules mod;
  return mod;
}

void BM_FullSave(benchmark::State& state) {
  TModRules& mod = Mod();
  for (auto _ : state)
    if (!mod.SaveAll()) state.SkipWithError("a file was not written");
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond);

// The same files with the same bytes, written by the atomic writer alone.
void BM_FullSaveBytesOnly(benchmark::State& state) {
  TModRules& mod = Mod();
  mod.SaveAll();
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(mod.Folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    if (name.find("Units.") == std::string::npos && name.find("Items.") == std::string::npos &&
        name.find("Spells.") == std::string::npos && name.find("Bonuses.") == std::string::npos)
      continue;
    std::string bytes;
    Platform_ReadFile(entry.path().string(), bytes);
    files.emplace_back(entry.path().string(), std::move(bytes));
  }
  for (auto _ : state)
    for (const auto& [path, bytes] : files)
      if (!Platform_WriteFileAtomic(path, bytes.data(), bytes.size())) state.SkipWithError("not written");
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_FullSaveBytesOnly)->Unit(benchmark::kMillisecond);

void BM_RateEveryItem(benchmark::State& state) {
  TModRules& mod = Mod();
  const TUnitRules rules{*mod.Rules, mod.AI};
  for (auto _ : state) {
    RandSeed = 1;
    int64_t sum = 0;
    for (int32_t item = 1; item <= mod.Rules->ItemCount; ++item) sum += Calc_ItemRating(rules, item);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RateEveryItem)->Unit(benchmark::kMillisecond);

// The unit rules' share of the rating: the real rating of every item, timed only inside the unit-rule
// calls it makes (the strength, the recalculation, the equipment answers and the weapon kinds). The
// link wraps those functions (see CMakeLists.txt): a wrapper times its call when the rating makes it,
// and the calls the rules make among themselves count inside their caller's time.
void BM_RateEveryItemUnitRulesOnly(benchmark::State& state) {
  TModRules& mod = Mod();
  const TUnitRules rules{*mod.Rules, mod.AI};
  int64_t ruleNs = 0, wholeNs = 0;
  for (auto _ : state) {
    RandSeed = 1;
    int64_t sum = 0;
    RuleTimer::Nanoseconds = RuleTimer::Calls = 0;
    RuleTimer::On = true;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t item = 1; item <= mod.Rules->ItemCount; ++item) sum += Calc_ItemRating(rules, item);
    wholeNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                   .count();
    RuleTimer::On = false;
    ruleNs += RuleTimer::Nanoseconds;
    state.SetIterationTime(double(RuleTimer::Nanoseconds) * 1e-9);
    benchmark::DoNotOptimize(sum);
  }
  // Each call also carries one read of the clock. The share is of the same ratings' wall time.
  state.counters["rule_calls"] = double(RuleTimer::Calls);
  state.counters["rule_share"] = wholeNs > 0 ? double(ruleNs) / double(wholeNs) : 0;
}
BENCHMARK(BM_RateEveryItemUnitRulesOnly)->Unit(benchmark::kMillisecond)->UseManualTime();

// A statistic edit in the unit window: the estimate with the unit's default equipment, its base
// bonuses and the recomputation of the work unit that follows, against that recomputation alone.
const TUnit& EditedType(const TModRules& mod) {
  return mod.Rules->UnitTypeTable[std::min(10, mod.Rules->UnitCount)];
}

void BM_StatisticEdit(benchmark::State& state) {
  TModRules& mod = Mod();
  const TUnitRules rules{*mod.Rules, mod.AI};
  const TUnit& type = EditedType(mod);
  const int32_t* items = type.DefaultEquipment;
  TUnitStats growth{};
  for (int32_t s = 0; s < UnitStatCount; ++s)
    growth[s] = int16_t(type.GrowthWhole[s] * 10 + type.GrowthTenths[s]);
  // The window's editor on the edited type, whose strength estimate recalculates the edited record.
  int32_t named = mod.NamedCount;
  TUnitsEditor editor(*mod.Rules, mod.Units.get(), named, nullptr, true);
  editor.CurrentUnit = std::min(10, mod.Rules->UnitCount);
  const TUnit work = type;
  for (auto _ : state) {
    const TStatEstimate estimate =
        Unit_EstimateStats(*mod.Rules, type.BaseStats, growth, items[0], items[1], items[2], items[3]);
    const auto bonuses = Unit_BaseBonuses(*mod.Rules, type.Nature, type.Kind, type.LevelUp, items[0],
                                          items[1], estimate.Value.MagicPower);
    const uint16_t strength = editor.EstimateStrength(rules, work);
    benchmark::DoNotOptimize(bonuses);
    benchmark::DoNotOptimize(strength);
  }
}
BENCHMARK(BM_StatisticEdit);

void BM_StatisticEditRecalcOnly(benchmark::State& state) {
  TModRules& mod = Mod();
  const TUnitRules rules{*mod.Rules, mod.AI};
  const TUnit& type = EditedType(mod);
  std::vector<int32_t> removed;
  for (auto _ : state) {
    TUnit work = type;
    Unit_Recalc(rules, work, RecalcRefresh, -1, removed);
    benchmark::DoNotOptimize(work);
  }
}
BENCHMARK(BM_StatisticEditRecalcOnly);

}  // namespace

BENCHMARK_MAIN();

// The project's rules as mod "T": a full save through the four writers against writing the same
// bytes with Platform_WriteFileAtomic alone, rating every item against the unit-rule calls the
// rating makes without its own work around them, and a statistic edit against one recomputation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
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

// The calls the rating makes for every item, unit type and weapon kind, and nothing around them.
void BM_RateEveryItemUnitRulesOnly(benchmark::State& state) {
  TModRules& mod = Mod();
  const TRulesTables& table = *mod.Rules;
  const TUnitRules rules{table, mod.AI};
  std::vector<int32_t> returned;
  for (auto _ : state) {
    RandSeed = 1;
    int64_t sum = 0;
    for (int32_t item = 1; item <= table.ItemCount; ++item) {
      const uint8_t kind = table.ItemTable[item].MainType;
      if (kind >= 34) continue;
      for (int32_t w = 1; w <= table.UnitCount; ++w) {
        const TUnit& type = table.UnitTypeTable[w];
        if (!type.Used) continue;
        TUnit bare = type;
        bare.CurrentStats = bare.BaseStats;  // the strength of the type's own statistics, as rated
        Unit_CalkStrength(rules, bare);
        const TItemKindSet kinds = Unit_WeaponKinds(type);
        for (int32_t k = 0; k <= 22; ++k) {
          if (!ItemKindSet_Has(kinds, k)) continue;
          int32_t weapon = 0;
          if (type.AttackClass == AttackMelee) weapon = k + 1 + (type.Dagger ? 14 : 0);
          if (type.AttackClass == AttackRanged) weapon = k + 7;
          if (type.AttackClass == AttackMagic) weapon = 6 * (k - 19) + 33 + Random(5);
          if (weapon == 0) continue;
          TUnit unit = type;
          Unit_Recalc(rules, unit, RecalcNewChosen, weapon, returned);
          if (unit.Equipment[0] == 0) continue;
          if (kind == 12 || kind == 32) {
            unit.Equipment[kind == 12 ? 12 : 0] = Unit_FindUsableItem(table, unit, kind == 12 ? 32 : 12);
            Unit_Recalc(rules, unit, RecalcRefresh, -1, returned);
          }
          const uint8_t answer = Unit_CanEquip(table, unit, item, 0);
          if (answer != EquipAllowed && answer != EquipAlreadyUsed) continue;
          Unit_ApplicableItems(rules, unit, item, -1, returned, 1.0f);
          Unit_CalkStrength(rules, unit);
          sum += unit.Strength - bare.Strength;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RateEveryItemUnitRulesOnly)->Unit(benchmark::kMillisecond);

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

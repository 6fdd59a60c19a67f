// Unit recomputation (mode 0) of a full roster: 15 units, each with a weapon, shield, helmet,
// armour, four rings and amulets, two potions, a horse and its gear, type bonuses, talents and a
// personal seed. The hourly pass of a 60-army game spends most of its time here.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "campaign/MainAIOptions.h"
#include "campaign/UnitRecalc.h"
#include "campaign/UnitStrength.h"

namespace {

using B = TBonusType;

// Builds a full roster with its own rule tables, where the values follow from the place number so
// that every run works on the same data. Each place gets its own unit type, a first recompute with
// default equipment, and then extra items, talents and wounds. Both benchmarks make a fresh roster
// before their loop and work on its units in place, so an iteration starts from what the previous
// one left.
struct TBenchRoster {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  TMainAIOptions AI;
  TArmyUnits Roster{};

  // Adds an item whose numbers are spread by the seed and returns its index. The count is raised
  // first, so indices start at 1 and 0 can stand for an empty slot. Seed 8 gives Abs[0] = 3,
  // Prc[3] = 13, Bonus[0] = 9 and Strength 10; as a multiple of 4 it also sets Max[1] = 11.
  int32_t AddItem(TItemType kind, int32_t subType, int32_t seed) {
    const int32_t index = ++Rules->ItemCount;
    TItems& item = Rules->ItemTable[index];
    item.MainType = uint8_t(kind);
    item.SubType = subType;
    item.Unique = 1;
    item.Cost = 50 + seed;
    item.Abs[seed % 8] = int16_t(1 + seed % 3);
    item.Prc[(seed + 3) % 8] = int16_t(5 + seed % 10);
    if (seed % 4 == 0) item.Max[(seed + 1) % 8] = int16_t(8 + seed % 5);
    item.Bonus[seed % 8] = uint8_t(1 + seed % 30);
    item.Strength = 10 * (seed % 7);
    return index;
  }

  TBenchRoster() {
    for (int32_t b = 0; b < BonusTypeCount; ++b) Rules->BonusValueByType[size_t(b)] = 5 + b % 20;
    AI.PersonalizationRules.UseUnitPersonalization = true;
    AI.PersonalizationRules.FeaturesPercent = 50;
    AI.PersonalizationRules.SmallRandomCount = 3;
    AI.PersonalizationRules.SmallRandomMaxDelta.fill(3);
    for (auto& list : AI.PersonalNames.Lists) list = {"Aldric", "Berend", "Cwen", "Dunn"};
    TPersonalFeature feature;
    feature.EpithetCount = 1;
    feature.MaleEpithets[0] = feature.FemaleEpithets[0] = "the Bold";
    AI.PersonalFeatures.push_back(feature);
    // The lists hold index 0, the place of the single feature pushed above.
    for (auto& list : AI.FeatureLists) list = {0};

    const TItemType weapons[3] = {TItemType::Sword, TItemType::Bow, TItemType::Staff};
    const uint8_t weaponKinds[3] = {uint8_t(TWeaponKind::AllOneHand), uint8_t(TWeaponKind::Bow),
                                    uint8_t(TWeaponKind::Staff)};
    for (int32_t t = 1; t <= RosterPlaces; ++t) {
      // Splits the roster into three kinds that must agree across the tables: 0 sword, 1 bow, 2
      // staff. Type 4 has path 1, so it gets a bow, the bow weapon kind and 8 in the fourth base
      // stat. Only path 0 carries a shield.
      const int32_t path = t % 3;
      TUnit& type = Rules->UnitTypeTable[t];
      type.BaseType = type.TypeIndex = t;
      type.Level = 1 + t % 5;
      type.Name.Set("Soldier");
      type.TypeName.Set("Soldier");
      type.Kind = uint8_t(TUnitKind::Military);
      type.Nature = uint8_t(TUnitKind::People);
      type.StrengthMultipler = 100;
      type.StartExpirience = 100;
      type.LevelMultipler = 150;
      type.WoundCapacity = 4;
      type.BaseStats = {int16_t(20 + t),
                        10,
                        int16_t(path == 0 ? 8 : 2),
                        int16_t(path == 1 ? 8 : 0),
                        int16_t(path == 2 ? 8 : 0),
                        4,
                        3,
                        5};
      type.GrowthWhole = {1, 0, 1, 1, 1, 0, 0, 0};
      type.GrowthTenths = {5, 2, 0, 0, 0, 5, 5, 3};
      type.Weapon[0] = weaponKinds[path];
      type.Armor = 5;
      type.Shield = 4;
      type.Horse = 1;
      // Bonus numbers run from 1 to 60 and the added ones from 60 to 99: type 3 with k = 1 gets 33
      // and 88.
      for (int k = 0; k < 4; ++k) type.Bonus[k] = uint8_t(1 + (t * 7 + k * 11) % 60);
      for (int k = 0; k < 4; ++k) type.BonusAdd[k] = uint8_t(60 + (t * 5 + k * 13) % 40);
      type.DefaultEquipment[0] = AddItem(weapons[path], 0, t);
      type.DefaultEquipment[1] = path == 0 ? AddItem(TItemType::Shield, 1, t + 1) : 0;
      type.DefaultEquipment[2] = AddItem(TItemType::Helm, 1, t + 2);
      type.DefaultEquipment[3] = AddItem(TItemType::Armor, 1, t + 3);

      TUnit& unit = Roster.Place(t);
      std::memset(&unit, 0, sizeof unit);
      unit.TypeIndex = t;
      unit.PersonalSeed = 1000 + t;
      unit.ExperienceLevel = t % 8;
      std::vector<int32_t> removed;
      const TUnitRules rules{*Rules, AI, true, 3};
      // Runs while the unit has only its type, seed and level. The items, talents and wounds below
      // come later and are not recomputed here; the first refresh in the benchmark takes them in.
      Unit_Recalc(rules, unit, RecalcNewDefault, -1, removed);
      // Slots are counted from 1 here, so 5 to 8 fill indices 4 to 7, rings at 4 and 6, amulets at
      // 5 and 7.
      for (int32_t s = 5; s <= 8; ++s)
        unit.Equipment[s - 1] = AddItem(s % 2 ? TItemType::Ring : TItemType::Amulet, 0, t + s);
      unit.Equipment[8] = AddItem(TItemType::Potion, 0, t + 9);
      unit.Equipment[9] = AddItem(TItemType::Potion, 0, t + 10);
      // AddItem leaves dHit and dMana alone, so the potions get theirs here.
      Rules->ItemTable[unit.Equipment[8]].dHit = 10;
      Rules->ItemTable[unit.Equipment[9]].dMana = 8;
      unit.Equipment[11] = AddItem(TItemType::HorseItem, 0, t + 12);
      unit.Equipment[12] = AddItem(TItemType::Horse, 0, t + 13);
      // Three consecutive values within 171 to 195, so a unit never has the same talent twice.
      for (int k = 0; k < 3; ++k) unit.Talents[k] = uint8_t(171 + (t + k) % 25);
      unit.HeavyWounds = t % 3;
    }
  }
};

void BM_UnitRecalc_RosterMode0(benchmark::State& state) {
  TBenchRoster bench;
  const TUnitRules rules{*bench.Rules, bench.AI, true, 3};
  std::vector<int32_t> removed;
  // Room for 16 entries is taken before the loop, so that small lists cause no allocation in the
  // timed part.
  removed.reserve(16);
  for (auto _ : state) {
    for (TUnit& unit : bench.Roster.Places) Unit_Recalc(rules, unit, RecalcRefresh, -1, removed);
    benchmark::DoNotOptimize(bench.Roster.Places[0].Strength);
  }
  state.SetItemsProcessed(state.iterations() * RosterPlaces);
  // The two flags turn the unit count into time per unit, in seconds: a pass of 3 microseconds
  // over 15 units gives 2e-7, printed as 200n.
  state.counters["ns_per_unit"] = benchmark::Counter(
      double(RosterPlaces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnitRecalc_RosterMode0);

// Times the strength step alone, on units as the constructor leaves them, with no refresh after
// the extra items were put on.
void BM_UnitCalkStrength_Roster(benchmark::State& state) {
  TBenchRoster bench;
  const TUnitRules rules{*bench.Rules, bench.AI, true, 3};
  for (auto _ : state) {
    for (TUnit& unit : bench.Roster.Places) Unit_CalkStrength(rules, unit);
    benchmark::DoNotOptimize(bench.Roster.Places[0].Strength);
  }
  state.SetItemsProcessed(state.iterations() * RosterPlaces);
}
BENCHMARK(BM_UnitCalkStrength_Roster);

}  // namespace

BENCHMARK_MAIN();

// Loading a full-size rules set (255 unit types, 600 items, 100 spells, all 203 bonuses; graphics
// off) through the loaders, against parsing the same files with the engine's line-script reader
// alone. The ratio is reported as the counter "ratio_to_script_parse" of BM_LoadAgainstScript;
// BM_ReadAgainstScript gives the same ratio without the configuration and language lookups.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Script.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"

namespace {

// Every unit section gets one line for each of these keys, so a name added here lengthens all 255
// sections of Units.Ini.
const char* const kStats[] = {"Hits",       "Initiative", "AttackBlow", "AttackShot",
                              "MagicPower", "Defense",    "Protect",    "Will"};

// Builds Units.Ini as one string, one section per unit. The section tag is also written as TagName
// and is the name other units use in NextUnit1, so all three must keep the same "Unit" + number
// form.
std::string MakeUnits() {
  std::string text;
  for (int u = 1; u <= 255; ++u) {
    const std::string tag = "Unit" + std::to_string(u);
    // Two values vary with u. Level runs through 1 to 6: u = 5 gives 6, u = 6 gives 1. NextUnit1
    // makes a closed ring: u = 1 names Unit2, u = 254 names Unit255 and u = 255 wraps to Unit1, so
    // no unit names a section that does not exist.
    text += "[" + tag + "]\r\nName=Soldier number " + std::to_string(u) + "\r\nTagName=" + tag +
            "\r\nVoiceTag=Male\r\nFallSound=body_fall\r\nFallSoundDelay=400\r\nLevel=" +
            std::to_string(1 + u % 6) +
            "\r\nUsed=Yes\r\nFileName=Soldier01\r\nUseQuiver=No\r\nNature=People\r\nKind=Military\r\n"
            "Sex=Male\r\nImportantNPC=No\r\nSortGroup=Warriors\r\nLevelUp=Fight\r\nLevelUpName=Military\r\n"
            "GarrisonUnit=guNone\r\nEquipmentType=2\r\nArmor=MediumArmor\r\nWeapon=Sword,Mace,AllOneHand\r\n"
            "Dagger=No\r\nShield=BigShield\r\nHorse=No\r\nAlignment=Neutral\r\nCost=220\r\nStrength=90\r\n"
            "StrengthMultipler=100\r\nStartExpirience=180\r\nLevelMultipler=140\r\nSurrender=30\r\n"
            "ReplaceHead=0\r\nUseAllWeapon=No\r\nEquipRightHand=3\r\nEquipLeftHand=82\r\nUseAllDefence=No\r\n"
            "EquipHelmet=90\r\nEquipArmor=100\r\nNextUnit1=Unit" +
            std::to_string(u % 255 + 1) + "\r\n";
    // Each stat carries a pair, a whole number and a fraction, so both number forms get parsed
    // eight times per unit.
    for (const char* stat : kStats) text += std::string(stat) + "=30,2.5\r\n";
    text +=
        "Bonus=bHealthy,No,bSword,CounterBlow,bMediumArmor,BigShield,No,No\r\n"
        "BonusAdd=tLeader,No,No,No,No,No,No,No\r\n";
  }
  return text;
}

// Item sections are tagged by bare number, 1 to 600, and differ only in tag and name, so the cost
// per item stays even across the file.
std::string MakeItems() {
  std::string text;
  for (int i = 1; i <= 600; ++i) {
    text += "[" + std::to_string(i) + "]\r\nName=Item number " + std::to_string(i) +
            "\r\nDescript=A plain item of the rules set.\r\nMainType=Sword\r\nAlignment=Neutral\r\n"
            "SubType=0\r\nFileName=Sword01\r\nIconFileName=Sword01.dds\r\nImage=1\r\nCost=120\r\n"
            "Strength=12\r\nUnique=1\r\nEquipmentType=2\r\nAbsAttackBlow=6\r\nMaxHits=3\r\n"
            "PrcDefense=5\r\nBnsAttack=StunBlow,No\r\n";
  }
  return text;
}

// Like the items, spells are tagged by number from 1. Previous=0 is the same in all of them, so no
// spell names another one.
std::string MakeSpells() {
  std::string text;
  for (int s = 1; s <= 100; ++s) {
    text += "[" + std::to_string(s) + "]\r\nName=Spell " + std::to_string(s) +
            "\r\nDescript=Hurts an enemy.\r\nImage=1\r\nTested=Yes\r\nBonusOk=Yes\r\nFile=Spell01\r\n"
            "VideoEffect=fire\r\nMode=Alchemy\r\nGlobal=RitualSpell\r\nPrevious=0\r\nCostGold=100\r\n"
            "Level=2\r\nCostMana=4\r\nTime=0\r\nMassEffect=No\r\nCurseSpell=No\r\nBlessSpell=No\r\n"
            "Effect1=eHit,8,2,0\r\nResultMultiply=120\r\nCostManaDecrease=0\r\nCondition=cEnemy\r\n"
            "SpellPower=1,2,3,4\r\nSpellStrength=2,4,6,8\r\n";
  }
  return text;
}

// The section number is also the index into BonusTypeNames, so that table must reach index 203;
// entry 0 is not used here.
std::string MakeBonuses() {
  std::string text;
  for (int b = 1; b <= 203; ++b) {
    // Group stays within 1 to 21: b = 20 gives 21 and b = 21 starts again at 1. Mode is taken from
    // the table and not typed out, so the text follows any change of the names.
    text += "[" + std::to_string(b) + "]\r\nName=Bonus " + std::to_string(b) +
            "\r\nDescript=Does something useful.\r\nGroup=" + std::to_string(1 + b % 21) +
            "\r\nMode=" + std::string(BonusTypeNames[static_cast<size_t>(b)]) +
            "\r\nFileName=\r\nImage=1\r\nValue=10\r\nPrevious=0\r\nActive=No\r\n";
  }
  return text;
}

// A program folder with the four rules files, made once per run and removed at exit.
struct TBenchFolder {
  std::filesystem::path path;
  TGameData data;
  TBenchFolder() {
    // mkdtemp writes the unique name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal. Without a folder nothing can be measured, hence the abort.
    char pattern[] = "/tmp/rules_bench_XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    path = pattern;
    std::filesystem::create_directories(path / "Config");
    // These names must match the lists in ParseAllWithScript and ReadAll, which build their paths
    // from them.
    const std::pair<const char*, std::string> files[] = {{"Units.Ini", MakeUnits()},
                                                         {"Items.Ini", MakeItems()},
                                                         {"Spells.Ini", MakeSpells()},
                                                         {"Bonuses.Ini", MakeBonuses()}};
    // Binary mode keeps the \r\n written in the texts as it is. The stream is a temporary, so each
    // file is flushed and closed at the end of its statement, before a loader opens it.
    for (const auto& [name, text] : files) std::ofstream(path / "Config" / name, std::ios::binary) << text;
    // The closing backslash matters: the readers below append "Config\\" straight to
    // ProgramFolder.
    GameData_Init(data, NativeToEnginePath(path.string()) + "\\");
  }
  ~TBenchFolder() { std::filesystem::remove_all(path); }
};

// The folder is made on the first call. The benchmarks call this ahead of their timing loops, so
// generating and writing the texts is not measured.
TBenchFolder& Folder() {
  static TBenchFolder folder;
  return folder;
}

// Loads in the same order as ReadAll and ParseAllWithScript, so the measures go through the files
// alike.
void LoadAll(TRulesTables& rules, TGameData& data) {
  Load_Bonuses(rules, data, false);
  Load_Spells(rules, data, false);
  Load_Items(rules, data, false);
  Load_Units(rules, data, false, false);
}

// What the line-script reader alone spends on the same files: open each, walk every section and
// read every line.
void ParseAllWithScript(TGameData& data) {
  for (const char* name : {"Bonuses.Ini", "Spells.Ini", "Items.Ini", "Units.Ini"}) {
    TScript script(data.ProgramFolder + "Config\\" + name, false);
    // LastSectionIndex is an index, so the loop includes it; LineCount is a count, so the inner
    // loop stops before it.
    for (int32_t s = 0; s <= script.LastSectionIndex(); ++s) {
      script.SelectIndex(s);
      // The lines are otherwise unused; DoNotOptimize keeps the compiler from dropping the reads.
      for (int32_t n = 0; n < script.LineCount(); ++n) benchmark::DoNotOptimize(script.Line(n));
    }
  }
}

void BM_LoadRulesSet(benchmark::State& state) {
  TBenchFolder& folder = Folder();
  // One set of tables serves all iterations, so what is timed is refilling them, not allocating
  // them.
  auto rules = std::make_unique<TRulesTables>();
  for (auto _ : state) {
    LoadAll(*rules, folder.data);
    benchmark::DoNotOptimize(rules->UnitCount);
  }
  // Checked after the loop to stay out of the timing. Error lines would mean the time includes
  // error reporting, so the result is marked as failed.
  if (Engine_HasErrors()) state.SkipWithError("the rules set gave error lines");
}
BENCHMARK(BM_LoadRulesSet)->Unit(benchmark::kMillisecond);

void BM_ParseWithScript(benchmark::State& state) {
  TBenchFolder& folder = Folder();
  for (auto _ : state) ParseAllWithScript(folder.data);
}
BENCHMARK(BM_ParseWithScript)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so the ratio compares like with like.
void BM_LoadAgainstScript(benchmark::State& state) {
  TBenchFolder& folder = Folder();
  auto rules = std::make_unique<TRulesTables>();
  // Seconds summed over all iterations. The benchmark's own time covers both halves, so only the
  // counter separates them.
  double load = 0, parse = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    LoadAll(*rules, folder.data);
    auto t1 = std::chrono::steady_clock::now();
    ParseAllWithScript(folder.data);
    auto t2 = std::chrono::steady_clock::now();
    load += std::chrono::duration<double>(t1 - t0).count();
    parse += std::chrono::duration<double>(t2 - t1).count();
  }
  // A ratio of sums, not a mean of ratios: loads of 6 and 10 ms against parses of 2 and 2 ms give
  // 16 / 4 = 4. A parse sum of zero reports 0 and avoids the division.
  state.counters["ratio_to_script_parse"] = parse > 0 ? load / parse : 0;
}
BENCHMARK(BM_LoadAgainstScript)->Unit(benchmark::kMillisecond);

// The loaders' own share: the four files read into INI objects and through the readers, without
// the configuration folder and language-variant lookups that Load_* make first.
void ReadAll(TRulesTables& rules, TGameData& data) {
  // The position in this list is the index used below: 0 bonuses, 1 spells, 2 items, 3 units.
  // Reordering it means changing the calls too.
  const char* const names[] = {"Bonuses.Ini", "Spells.Ini", "Items.Ini", "Units.Ini"};
  TIniFile files[4];
  // Each TRulesFile points into files, so both arrays must live until the last reader call.
  TRulesFile rulesFiles[4];
  for (int f = 0; f < 4; ++f) {
    files[f].Load(data.ProgramFolder + "Config\\" + names[f]);
    rulesFiles[f].FileName = names[f];
    rulesFiles[f].Base = &files[f];
  }
  // The tables still hold the previous iteration's data, so counts and groups are reset just
  // before the reader that fills them.
  rules.BonusGroupCounts.Clear();
  Bonuses_ReadFile(rules, rulesFiles[0], data, nullptr);
  rules.SpellCount = 0;
  rules.SchoolBattleSpells = {};
  Spells_ReadFile(rules, rulesFiles[1], data, nullptr);
  Spells_ReadPresets(rules, rulesFiles[1]);
  rules.ItemCount = 0;
  Items_ReadFile(rules, rulesFiles[2], nullptr);
  // Works on the items in the tables, so it follows Items_ReadFile.
  Items_MatchIcons(rules);
  rules.UnitCount = 0;
  Units_ReadFile(rules, rulesFiles[3], nullptr, false);
  // A second step after all units are read: Unit1 names Unit2, which stands further down the file.
  Units_ResolveUpgrades(rules, rulesFiles[3]);
}

void BM_ReadAgainstScript(benchmark::State& state) {
  TBenchFolder& folder = Folder();
  auto rules = std::make_unique<TRulesTables>();
  double read = 0, parse = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    ReadAll(*rules, folder.data);
    auto t1 = std::chrono::steady_clock::now();
    ParseAllWithScript(folder.data);
    auto t2 = std::chrono::steady_clock::now();
    read += std::chrono::duration<double>(t1 - t0).count();
    parse += std::chrono::duration<double>(t2 - t1).count();
  }
  // Same calculation as in BM_LoadAgainstScript, with ReadAll's time on top, so the difference
  // between the two counters is the share of the lookups.
  state.counters["ratio_to_script_parse"] = parse > 0 ? read / parse : 0;
}
BENCHMARK(BM_ReadAgainstScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

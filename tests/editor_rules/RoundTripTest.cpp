/*
 * Loads rules through the game's loaders, saves them through the editor's writers and loads them
 * again to see what changed. The first test does this with the project's own rules in both editor
 * languages and compares tables, then file bytes. The second starts from broken and oversized
 * files and checks that the tables stay within their limits and that a refused save keeps its
 * file. Both work in a temporary mod folder, and the files written by one save are the input of
 * the next load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/System/CodePage.h"
#include "tests/editor_rules/EditorRulesTestSupport.h"
#include "tests/gamedata/RulesTestSupport.h"

namespace {

// These are the editor's language numbers. They also index the array of originals below, so they
// must stay 0 and 1.
constexpr int32_t kRus = 0;
constexpr int32_t kEng = 1;

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes;
    Platform_ReadFile(entry.path().string(), bytes);
    // The path relative to the folder is the key, so two snapshots can be matched file by file.
    // Folders are skipped, and an empty one leaves no trace.
    files[std::filesystem::relative(entry.path(), folder).string()] = bytes;
  }
  return files;
}

// Both bounds are included. Equal arrays give First - 1, an index the array does not have: 0 for
// an array starting at 1.
template <typename T, int32_t First, int32_t Last>
int32_t FirstDifference(const TRangeArray<T, First, Last>& a, const TRangeArray<T, First, Last>& b) {
  for (int32_t i = First; i <= Last; ++i)
    if (!(a[i] == b[i])) return i;
  return First - 1;
}

// The tables equal, or the first part that is not.
::testing::AssertionResult SameRules(const TRulesTables& a, const TRulesTables& b) {
  // This comparison alone decides the result; what follows just describes the difference.
  if (a == b) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << "counts " << a.UnitCount << "/" << b.UnitCount << " " << a.ItemCount << "/" << b.ItemCount << " "
          << a.SpellCount << "/" << b.SpellCount;
  // Each number is the first index that differs, or one below the array's lower bound when that
  // part is equal. The presets entry instead tells whether names and values both match.
  failure << "; unit " << FirstDifference(a.UnitTypeTable, b.UnitTypeTable) << ", unit name "
          << FirstDifference(a.UnitTypeNames, b.UnitTypeNames) << ", fall "
          << FirstDifference(a.UnitFallSounds, b.UnitFallSounds) << ", item "
          << FirstDifference(a.ItemTable, b.ItemTable) << ", item files "
          << FirstDifference(a.ItemFiles, b.ItemFiles) << ", item name "
          << FirstDifference(a.ItemNames, b.ItemNames) << ", spell "
          << FirstDifference(a.SpellTable, b.SpellTable) << ", bonus group "
          << FirstDifference(a.BonusTTXTable, b.BonusTTXTable) << ", presets "
          << (a.SpellPresetNames == b.SpellPresetNames && a.SpellPresetValues == b.SpellPresetValues);
  return failure;
}

// The project's rules as mod "T" (English, Russian and an Italian folder the editor has no
// language for), saved unedited in one editor language, then in the other.
TEST(RulesRoundTrip, TheProjectsRulesReadBackEqualAndSaveAgainByteForByte) {
  TModFolder mod("rules_round_trip");
  std::filesystem::copy(
      std::string(TV_SOURCE_DIR) + "/data/Config", mod.Native("Mods\\T\\Config"),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  mod.Write("Mods\\T\\Config\\Ita\\Units.Ita", "[HeroKnight]\r\nName=Cavaliere\r\n");
  const std::string italian = mod.Config("Ita\\Units.Ita");
  TErrorLines errors;
  std::unique_ptr<TRulesTables> original[2] = {std::make_unique<TRulesTables>(),
                                               std::make_unique<TRulesTables>()};
  // Both originals are read before any save, since the saves below overwrite the files they come
  // from.
  ASSERT_TRUE(LoadGameRules(*original[kRus], mod.Data, kRus));
  ASSERT_TRUE(LoadGameRules(*original[kEng], mod.Data, kEng));
  ASSERT_EQ(errors.Count(), 0u) << errors.Text();

  std::unique_ptr<TRulesTables> back = std::make_unique<TRulesTables>();
  // The second pass starts from the files the first one wrote, yet is still compared with the
  // originals, so a loss in either save shows up.
  for (const int32_t language : {kEng, kRus}) {
    SCOPED_TRACE(language == kEng ? "saved in English" : "saved in Russian");
    TEditorRulesSet set;
    ASSERT_TRUE(set.Load(mod.Data, language));
    // The section count of NPC_Units.Ini, which SaveAll hands on to the writer of the named
    // characters.
    ASSERT_EQ(set.NamedCount, 5);
    const std::vector<std::string> saveErrors = set.SaveAll(mod.Data, language);
    ASSERT_TRUE(saveErrors.empty()) << saveErrors.front();
    // In the writers' own form now: numbered sections, "Y", zeros dropped.
    for (const char* name :
         {"Units.Ini", "Items.Ini", "Spells.Ini", "Bonuses.Ini", "Eng\\Units.Eng", "Rus\\Items.Rus"})
      EXPECT_EQ(mod.Config(name).rfind("[1]\r\nName=", 0), 0u) << name;
    EXPECT_EQ(mod.Config("NPC_Units.Ini").rfind("[-1]\r\nName=", 0), 0u);
    EXPECT_EQ(mod.Config("Rus\\NPC_Units.Rus").rfind("[-1]\r\nName=", 0), 0u);
    // Reads in both languages after each save, because saving in one language must also keep the
    // names of the other.
    for (const int32_t read : {kRus, kEng}) {
      ASSERT_TRUE(LoadGameRules(*back, mod.Data, read));
      EXPECT_TRUE(SameRules(*back, *original[read])) << "read in " << read;
    }
    EXPECT_EQ(errors.Count(), 0u) << errors.Text();
    // From here the input is already in the writers' form, so loading and saving once more must
    // reproduce every byte.
    const auto first = Snapshot(mod.Native("Mods\\T\\Config"));
    TEditorRulesSet again;
    ASSERT_TRUE(again.Load(mod.Data, language));
    ASSERT_TRUE(again.SaveAll(mod.Data, language).empty());
    const auto second = Snapshot(mod.Native("Mods\\T\\Config"));
    // Equal sizes come first: with them, finding each file of the first snapshot in the second
    // also rules out additional files.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) EXPECT_TRUE(second.at(name) == bytes) << name << " changed";
  }
  EXPECT_EQ(mod.Config("Ita\\Units.Ita"), italian);
  Platform_SetCodePage(CODEPAGE_WESTERN);
}

// Sections of the form "[prefix n]" with the given keys, count of them.
std::string Sections(const std::string& prefix, int32_t count, const std::string& keys) {
  // The keys text must bring its own line end, because the next header follows directly. A count
  // of 2 with prefix "U" gives [U1] with Name=U1 and [U2] with Name=U2, each followed by the keys.
  std::string text;
  for (int32_t n = 1; n <= count; ++n)
    text += "[" + prefix + std::to_string(n) + "]\r\nName=" + prefix + std::to_string(n) + "\r\n" + keys;
  return text;
}

// Hostile rules: more sections than the tables hold, a binary file, a 10 MB line, a group past
// the last. The loaders report them; the editor saves what the tables hold and nothing past them.
TEST(RulesRoundTrip, HostileRulesSaveNothingPastATable) {
  TModFolder mod("rules_hostile");
  std::string binary(4096, '\0');
  // The multiplier is odd, so each run of 256 bytes holds every byte value once, zero and line
  // ends included, and the content is the same on each run.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 131 + 7);
  mod.Write("Mods\\T\\Config\\Units.Ini",
            Sections("U", 300, "Level=1\r\nHits=10,0.5\r\nKind=Lord\r\n") + binary);
  // One section with a name of 10,485,760 letters plus 699 short ones make the 700 items reported
  // below.
  mod.Write("Mods\\T\\Config\\Items.Ini", "[0]\r\nName=" + std::string(10 << 20, 'x') +
                                              "\r\nMainType=Sword\r\n" +
                                              Sections("I", 699, "MainType=Gun\r\nCost=5\r\n"));
  mod.Write("Mods\\T\\Config\\Spells.Ini", binary);
  mod.Write("Mods\\T\\Config\\Bonuses.Ini",
            "[1]\r\nName=Far\r\nGroup=40\r\nMode=Regeneration\r\n[2]\r\nName=Near\r\nGroup=2\r\nMode="
            "Regeneration\r\n");
  mod.Write("Mods\\T\\Config\\NPC_Units.Ini", Sections("N", 260, "Index=1\r\n"));
  TErrorLines errors;
  TEditorRulesSet set;
  ASSERT_TRUE(set.Load(mod.Data, kEng));
  const std::string report = errors.Text();
  for (const char* reason : {"TOO MANY UNIT SECTIONS, 300 FOR 255", "TOO MANY ITEMS, 700 FOR 600",
                             "UNKNOWN NAME Lord OF KEY Kind", "GROUP 40 OUTSIDE 1..21"})
    EXPECT_NE(report.find(reason), std::string::npos) << reason << " in " << report.substr(0, 2000);
  // The tables stop at their limits of 255 units and 600 items, but NamedCount is the plain
  // section count of the file and may exceed what the table holds.
  ASSERT_EQ(set.Rules->UnitCount, MaxUnitTypes);
  ASSERT_EQ(set.Rules->ItemCount, MaxItems);
  ASSERT_EQ(set.NamedCount, 260);

  // More named characters than the table holds: refused, the file left as it was.
  const std::string npc = mod.Config("NPC_Units.Ini");
  const std::vector<std::string> refused = set.SaveAll(mod.Data, kEng);
  // One error from five writers: the refusal of the named characters does not stop the others.
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("NPC_Units.Ini -> 260 UNITS"), std::string::npos) << refused[0];
  EXPECT_EQ(mod.Config("NPC_Units.Ini"), npc);

  set.NamedCount = 3;
  ASSERT_TRUE(set.SaveAll(mod.Data, kEng).empty());
  // Drops the reports of the first load, so the count of 0 below speaks for the reload alone.
  Engine_ClearErrorText();
  TEditorRulesSet back;
  ASSERT_TRUE(back.Load(mod.Data, kEng));
  EXPECT_EQ(errors.Count(), 0u) << errors.Text().substr(0, 2000);
  EXPECT_EQ(back.Rules->UnitCount, MaxUnitTypes);
  EXPECT_EQ(back.Rules->ItemCount, MaxItems);
  EXPECT_EQ(back.NamedCount, 3);
  // The bonus of group 2 survived; the one that asked for group 40 was not taken in.
  EXPECT_EQ(back.Rules->BonusGroupCounts[2], 1);
  EXPECT_EQ(back.Rules->ItemNames[1].Name.size(), size_t{10 << 20});
  Platform_SetCodePage(CODEPAGE_WESTERN);
}

}  // namespace

/*
 * Checks how battle rules are read from Config/Options_AI.ini: which values apply when the file,
 * its section or single keys are missing, how numbers are scaled, and when an already parsed file
 * is reused. The fixture tests mostly write ini text into a temporary folder, call
 * Load_BattleAIOptions and compare the fields of the rules object. Parsed values outlive a call,
 * so the cache is cleared before each of these tests. The last two tests read the project's own
 * data folder and check the battle action table.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "battle/BattleRules.h"
#include "battle/BattleState.h"
#include "gamedata/Global/GameData.h"

namespace {

class BattleRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so two tests of this fixture do not share a folder;
    // remove_all then clears what an aborted run with the same seed left.
    folder_ = std::filesystem::temp_directory_path() /
              ("tv_battle_rules_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "Config");
    GameData_Init(data_, NativeFolder());
    BattleAIOptions_ClearCache();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string NativeFolder() const { return folder_.string() + "/"; }
  void WriteRules(const std::string& text) {
    // Binary mode keeps newlines as written, so equal texts lengths give equal file sizes. The
    // temporary stream closes at the end of the statement, so the text is on disk before the
    // loader runs.
    std::ofstream(folder_ / "Config" / "Options_AI.ini", std::ios::binary) << text;
  }

  std::filesystem::path folder_;
  TGameData data_;
};

TEST_F(BattleRulesTest, MissingFileKeepsTheConstants) {
  TBattleRules rules;
  // 9 differs from the missing-key default of 25, so finding it afterwards shows that the object
  // was left alone.
  rules.BattleEndTurn = 9;
  Load_BattleAIOptions(rules, data_);
  EXPECT_EQ(rules.BattleEndTurn, 9);
  EXPECT_TRUE(TBattleRules().UseRetreat);
  EXPECT_EQ(TBattleRules().ExpCorrection[3], 10000);
}

TEST_F(BattleRulesTest, MissingKeysTakeTheirOwnDefaults) {
  WriteRules("[DefaultRules]\nMinDamage = 7\n");
  TBattleRules rules;
  Load_BattleAIOptions(rules, data_);
  EXPECT_FALSE(rules.UseRetreat);  // true without the file, false without the key
  EXPECT_FALSE(rules.FriendlyFear);
  EXPECT_EQ(rules.BattleEndTurn, 25);
  EXPECT_EQ(rules.MinDamage, 7);
  EXPECT_EQ(rules.MinManaCost, 5);
  const std::array<int64_t, 6> expCorrection{10000, 40000, 10000, 30000, 10000, 30000};
  EXPECT_EQ(rules.ExpCorrection, expCorrection);
  EXPECT_EQ(rules.BadWound, -2500);
}

TEST_F(BattleRulesTest, WithoutTheSectionEveryKeyIsMissing) {
  WriteRules("[MainAI]\nUseRetreat = Y\nBattleEndTurn = 3\n");
  TBattleRules rules;
  Load_BattleAIOptions(rules, data_);
  EXPECT_FALSE(rules.UseRetreat);
  EXPECT_EQ(rules.BattleEndTurn, 25);
  EXPECT_EQ(rules.ExpCorrection[3], 30000);
}

TEST_F(BattleRulesTest, ReadsEveryKeyAndRereadsOnlyAChangedFile) {
  WriteRules(
      "[DefaultRules]\nUseRetreat = y\nFriendlyFear = 1\nBattleEndTurn = 30\nMinDamage = 2\n"
      "MinManaCost = 3\nExpCorrection = 1.5, 2, 0.25\nBadWound = 0.5\n");
  TBattleRules rules;
  Load_BattleAIOptions(rules, data_);
  EXPECT_TRUE(rules.UseRetreat);
  EXPECT_TRUE(rules.FriendlyFear);
  EXPECT_EQ(rules.BattleEndTurn, 30);
  EXPECT_EQ(rules.MinDamage, 2);
  EXPECT_EQ(rules.MinManaCost, 3);
  // Fractions are stored times 10,000: 1.5 becomes 15000. The ini line names three values, so the
  // last three places take the key's defaults.
  const std::array<int64_t, 6> expCorrection{15000, 20000, 2500, 30000, 10000, 30000};
  EXPECT_EQ(rules.ExpCorrection, expCorrection);
  // Scaled in the same way, but with the sign turned: 0.5 becomes -5000.
  EXPECT_EQ(rules.BadWound, -5000);
  // The cached values are what a fresh read gives.
  TBattleRules again;
  again.BattleEndTurn = 1;
  Load_BattleAIOptions(again, data_);
  EXPECT_EQ(again, rules);
  // A rewritten file (other size) is read anew.
  WriteRules("[DefaultRules]\nBattleEndTurn = 12\n");
  Load_BattleAIOptions(rules, data_);
  EXPECT_EQ(rules.BattleEndTurn, 12);
  EXPECT_FALSE(rules.UseRetreat);
  // A rewrite of the same size just after a read is seen too.
  WriteRules("[DefaultRules]\nBattleEndTurn = 13\n");
  // Only one digit differs, so the size cannot tell the texts apart, and two quick writes may
  // share a time stamp.
  Load_BattleAIOptions(rules, data_);
  EXPECT_EQ(rules.BattleEndTurn, 13);
  // Removed: the last values stay.
  std::filesystem::remove(folder_ / "Config" / "Options_AI.ini");
  rules.MinDamage = 77;
  Load_BattleAIOptions(rules, data_);
  EXPECT_EQ(rules.MinDamage, 77);
}

TEST_F(BattleRulesTest, ASettledFileIsReadOnceUntilItsStampChanges) {
  WriteRules("[DefaultRules]\nMinDamage = 3\n");
  const auto file = folder_ / "Config" / "Options_AI.ini";
  // An hour-old stamp makes the file count as settled, unlike the freshly written file in the test
  // above.
  const auto old = std::filesystem::last_write_time(file) - std::chrono::hours(1);
  std::filesystem::last_write_time(file, old);
  TBattleRules rules;
  Load_BattleAIOptions(rules, data_);
  EXPECT_EQ(rules.MinDamage, 3);
  // Same size, same stamp: the parsed values are reused, although the bytes differ.
  WriteRules("[DefaultRules]\nMinDamage = 4\n");
  std::filesystem::last_write_time(file, old);
  Load_BattleAIOptions(rules, data_);
  EXPECT_EQ(rules.MinDamage, 3);
  // A new write time is a changed file.
  std::filesystem::last_write_time(file, old + std::chrono::minutes(1));
  Load_BattleAIOptions(rules, data_);
  EXPECT_EQ(rules.MinDamage, 4);
}

TEST_F(BattleRulesTest, TheProjectsRulesFileReadsItsDefaults) {
  TGameData project;
  GameData_Init(project, std::string(TV_SOURCE_DIR) + "/data/");
  TBattleRules rules;
  rules.BattleEndTurn = 0;
  Load_BattleAIOptions(rules, project);
  EXPECT_EQ(rules.BattleEndTurn, 25);
  // With the file present, a missing key would give false, so true must come from the file.
  EXPECT_TRUE(rules.UseRetreat);
  EXPECT_EQ(rules.ExpCorrection[1], 40000);
}

TEST(BattleActionTest, NamesAndActionUse) {
  EXPECT_EQ(BattleActionNames.size(), 51u);
  EXPECT_EQ(BattleActionNames[mStandUp], "mStand Up");
  EXPECT_EQ(BattleActionNames[mEndTurn], "mEndTurn");
  EXPECT_EQ(BattleActionNames[mDieGhostHorse], "mDieGhostHorse");
  int32_t using_ = 0;
  // Each yes adds 1, so the sum counts the codes; it cannot tell which ones, hence the single
  // checks below.
  for (int32_t code = 0; code < BattleActionCount; ++code) using_ += BattleAction_UsesAction(uint8_t(code));
  EXPECT_EQ(using_, 16);
  EXPECT_TRUE(BattleAction_UsesAction(mPotion));
  EXPECT_FALSE(BattleAction_UsesAction(mWait));
  EXPECT_FALSE(BattleAction_UsesAction(mMove));
}

}  // namespace

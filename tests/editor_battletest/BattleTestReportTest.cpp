// The batch unit test: its pairings and tallies on the project's own rules data, the report's
// text against a stored file, and the same report whatever the number of workers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "editor/AIBattle_Test/BattleTestReport.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "tests/battle/AIBattleWorld.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// Binary mode keeps the \r\n line ends. A file that cannot be opened reads as an empty string, so
// callers must check for that themselves.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Ends every line with \r\n, the last one too, which is the layout BattleTest_WriteReport gives
// its file.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class BattleTestReportTest : public ::testing::Test, protected TUnitRulesFixture {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern must be a writable array and not
    // a literal.
    char pattern[] = "/tmp/battletestreport_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    Dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }
  // A type that takes part in the batch (or not).
  int32_t AddTestType(const char* name, bool used = true, uint8_t nature = 1,
                      uint8_t attackClass = AttackMelee) {
    // Types are numbered from 1 in the order they are added; the tallies in the tests rely on
    // that.
    const int32_t t = AddType();
    Type(t).Name.Set(name);
    // Use, nature and attack class are the three conditions varied below; the defaults meet all of
    // them.
    Type(t).Used = used ? 1 : 0;
    Type(t).Nature = nature;
    Type(t).AttackClass = attackClass;
    return t;
  }
  std::string Dir;
};

TEST_F(BattleTestReportTest, TakingPartAndWeaponChoices) {
  const int32_t a = AddTestType("A");
  // Two slots give three choices, 1, 4 and 9, so one weapon kind can stand for several weapons.
  Type(a).Weapon[0] = uint8_t(TWeaponKind::AllSword);
  Type(a).Weapon[1] = uint8_t(TWeaponKind::Mace);
  const int32_t b = AddTestType("B");
  Type(b).Weapon[0] = uint8_t(TWeaponKind::Axe);
  // With a dagger the axe gives only the combined choice 16, not the axe alone as well.
  Type(b).Dagger = 1;
  const int32_t none = AddTestType("C");
  Type(none).Weapon[0] = 0;
  const int32_t all = AddTestType("D");
  EXPECT_TRUE(BattleTest_IsTestUnitType(*Rules, a));
  // E, F, G and H each break one condition only, so each refusal has a single cause.
  EXPECT_FALSE(BattleTest_IsTestUnitType(*Rules, AddTestType("E", false)));
  EXPECT_FALSE(BattleTest_IsTestUnitType(*Rules, AddTestType("F", true, 3)));
  EXPECT_FALSE(BattleTest_IsTestUnitType(*Rules, AddTestType("G", true, 1, AttackRanged)));
  EXPECT_FALSE(BattleTest_IsTestUnitType(*Rules, AddTestType("H", true, 1, AttackMagic)));
  // Number 0 and a number past the loaded types are refused too.
  EXPECT_FALSE(BattleTest_IsTestUnitType(*Rules, 0));
  EXPECT_FALSE(BattleTest_IsTestUnitType(*Rules, 999));
  EXPECT_EQ(BattleTest_BatchWeapons(*Rules, a), (std::vector<int32_t>{1, 4, 9}));
  EXPECT_EQ(BattleTest_BatchWeapons(*Rules, b), (std::vector<int32_t>{16}));
  EXPECT_TRUE(BattleTest_BatchWeapons(*Rules, none).empty());
  EXPECT_EQ(BattleTest_BatchWeapons(*Rules, all), (std::vector<int32_t>{1, 2, 3, 4, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(PadLeft("ab", 4), "  ab");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  // Padding never cuts: a text of five characters at width 4 comes back whole.
  EXPECT_EQ(PadLeft("abcde", 4), "abcde");
}

// Tallies set by hand: the stored report was worked out from them on paper.
TEST_F(BattleTestReportTest, AFixturesReportEqualsItsStoredText) {
  const int32_t a = AddTestType("Alpha"), b = AddTestType("Bravo");
  AddTestType("Charlie");  // takes part, fought nothing: name and dashes only
  AddTestType("Delta", false);
  TBatchTallies t;
  // Rows are indexed by type number, so four types need five rows and row 0 stays unused.
  t.Surv.assign(5, {});
  // Health amounts are held in ten-thousandths, hence the factor 10000 throughout.
  t.Battles[1] = 4, t.Damage[1] = 200 * 10000, t.Remaining[1] = 400 * 10000;
  t.Battles[16] = 4, t.Damage[16] = 100 * 10000, t.Remaining[16] = 200 * 10000;
  t.Battles[2] = 2;                            // no damage dealt: no line
  t.Battles[5] = 2, t.Damage[5] = 30 * 10000;  // nothing left: "0" per cent
  // Survival is kept by type and then by weapon, so Alpha has entries under two weapons and Bravo
  // under one.
  t.Surv[size_t(a)][1] = 600 * 10000, t.Surv[size_t(a)][5] = 150 * 10000;
  t.Surv[size_t(b)][16] = 300 * 10000;
  t.Surv[4][1] = 900 * 10000;  // Delta takes no part: neither its line nor the best
  const std::string stored = ReadFile(std::string(TV_SOURCE_DIR) + "/tests/editor_battletest/UnitTest.Txt");
  // A missing file would read as empty; stopping here tells that apart from a wrong report.
  ASSERT_FALSE(stored.empty());
  // The comparison covers line ends as well, so the stored file must keep its \r\n.
  EXPECT_EQ(Joined(BattleTest_BatchReport(*Rules, t)), stored);
}

TEST_F(BattleTestReportTest, NothingFoughtReadsZeroPerCent) {
  const int32_t a = AddTestType("Alpha");
  TBatchTallies t;
  t.Surv.assign(2, {});
  t.Battles[1] = 3;  // fought, every side lost all its health
  // 30 over 3 battles is 10 a battle, and the line shows a fifth of that, 2.00. Nothing remained
  // anywhere, so the percentage has no total to be taken of and must read 0.
  t.Damage[1] = 30 * 10000;
  t.Surv[size_t(a)][1] = 0;
  const std::vector<std::string> lines = BattleTest_BatchReport(*Rules, t);
  // Checked with ASSERT because the lines below are read by index.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], "Sword                0%   2.00");
  EXPECT_EQ(lines[6], "Alpha");
  EXPECT_EQ(lines[7], "--------------------------");
}

TEST_F(BattleTestReportTest, TheReportReplacesAnOldFileWhole) {
  const std::string path = Dir + "/UnitTest.Txt";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the report is written. It is longer than the new text, so any tail left over would show.
  std::ofstream(path) << std::string(5000, 'x');
  std::string message;
  ASSERT_TRUE(BattleTest_WriteReport({"a", "bc"}, path, message)) << message;
  EXPECT_EQ(ReadFile(path), "a\r\nbc\r\n");
  // The writer does not create a missing directory: it returns false and names the path in the
  // message.
  EXPECT_FALSE(BattleTest_WriteReport({"a"}, Dir + "/missing/UnitTest.Txt", message));
  EXPECT_NE(message.find("missing"), std::string::npos);
}

// A batch type: a copy of the first melee type of the project's data under its own name and weapons.
struct TBatchType {
  const char* Name;
  // At most three weapons are used, one for each slot of the type.
  std::vector<TWeaponKind> Weapons;
  bool Dagger = false;
};
// Returns a copy of the project's tables whose first types are the given ones, or null if the
// project has no type fit for the batch.
std::unique_ptr<TRulesTables> BatchRules(const TAIBattleWorld& world, const std::vector<TBatchType>& types) {
  auto rules = std::make_unique<TRulesTables>(*world.Tables);
  int32_t source = 0;
  for (int32_t t : world.FightingTypes())
    if (BattleTest_IsTestUnitType(*rules, t)) {
      source = t;
      break;
    }
  if (source == 0) return nullptr;
  for (int32_t t = 1; t <= int32_t(types.size()); ++t) {
    const TBatchType& made = types[size_t(t - 1)];
    TUnit& type = rules->UnitTypeTable[t];
    // Copied from the world's table, not from the new one, where an earlier pass may already have
    // overwritten the source's entry.
    type = world.Tables->UnitTypeTable[source];
    // The copy still carries the source's number and must be given its own.
    type.BaseType = type.TypeIndex = t;
    type.Name.Set(made.Name);
    // Slots past the given list are set to 0, or the source's own weapons would add pairings.
    for (size_t k = 0; k < 3; ++k) type.Weapon[k] = k < made.Weapons.size() ? uint8_t(made.Weapons[k]) : 0;
    type.Horse = 0;
    type.Dagger = made.Dagger ? 1 : 0;
  }
  // Shortening the table keeps the project's other types out of the batch.
  rules->UnitCount = int32_t(types.size());
  return rules;
}

// Two melee types of the project's data: A with a sword only, B with an axe and a dagger.
TEST(BattleTestBatch, TwoTypesFightFourBattlesTheSameOnOneOrFourWorkers) {
  TAIBattleWorld world;
  const auto rules = BatchRules(world, {{"A", {TWeaponKind::Sword}}, {"B", {TWeaponKind::Axe}, true}});
  ASSERT_TRUE(rules);
  const TUnitRules unitRules{*rules, *world.AI};
  auto setup = std::make_unique<TBattleTestSetup>();
  BattleTest_Clear(*setup);
  TBattleTestContext context;
  context.UnitRules = &unitRules;
  TBattleTest test(*setup, context);

  std::vector<std::string> reports;
  for (int32_t workers : {1, 4}) {
    TParallelizer pool;
    pool.InitExact(workers);
    TBattleTestBatch batch(test, pool);
    // Each type has one weapon choice, and each choice meets every choice including itself: 2 x 2
    // = 4.
    ASSERT_EQ(batch.Pairings().size(), 4u);
    EXPECT_EQ(batch.Caption(), "A Sword -> A");
    int32_t rows = 0;
    while (batch.Step()) ++rows;
    // A step fights a whole row, one attacking choice against all opponents, so four pairings take
    // two steps.
    EXPECT_EQ(rows, 2);
    const TBatchTallies tallies = batch.Tallies();
    // A battle counts once for each side's weapon. Sword against sword gives 2 and the two mixed
    // battles 1 each, so 4; the same holds for weapon 16, and the sum is twice the four battles.
    EXPECT_EQ(tallies.Battles[1], 4);
    EXPECT_EQ(tallies.Battles[16], 4);
    int32_t battles = 0;
    for (int32_t n : tallies.Battles) battles += n;
    EXPECT_EQ(battles, 8);
    for (const TBatchResult& r : batch.Results()) EXPECT_GT(r.Total1, 0);
    reports.push_back(Joined(batch.ReportLines()));
    pool.Done();
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_NE(reports[0].find("Axe+Dagger"), std::string::npos);
  // The whole handler: the file holds the same report; the set-up is not touched.
  char pattern[] = "/tmp/battletestbatch_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/UnitTest.Txt";
  TParallelizer pool;
  // A third worker count, so comparing the file with reports[0] tests that as well.
  pool.InitExact(2);
  std::vector<std::string> captions;
  std::string message;
  ASSERT_TRUE(BattleTest_RunBatch(test, pool, path, message,
                                  [&](const std::string& caption) { captions.push_back(caption); }));
  pool.Done();
  EXPECT_EQ(ReadFile(path), reports[0]);
  // The caption callback is called once for each row, not for each pairing.
  EXPECT_EQ(captions, (std::vector<std::string>{"A Sword -> A", "B Axe+Dagger -> A"}));
  EXPECT_EQ(+setup->Side1.LiveCount, 0);
  std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

// Units differ by their personal draws, so a battle that drew from another's stream would change
// the report. Every worker of the pool fights: a battle's first decision waits (a while at most)
// until each worker has started one.
TEST(BattleTestBatch, EveryWorkerFightsAndTheReportIsTheSameForOneTwoOrFour) {
  TAIBattleWorld world;
  const auto rules = BatchRules(world, {{"A", {TWeaponKind::Sword, TWeaponKind::Mace}},
                                        {"B", {TWeaponKind::Axe}, true},
                                        {"C", {TWeaponKind::Spear, TWeaponKind::Hammer}}});
  ASSERT_TRUE(rules);
  ASSERT_TRUE(world.AI->PersonalizationRules.UseUnitPersonalization);
  // Without personal draws the units would be alike, and a draw taken from the wrong stream would
  // not show in the report.
  ASSERT_GT(world.AI->PersonalizationRules.SmallRandomCount, 0);
  TUnitRules unitRules{*rules, *world.AI};
  unitRules.PlayerPersonalization = true;
  unitRules.PersonalizationLevel = 2;
  auto setup = std::make_unique<TBattleTestSetup>();
  BattleTest_Clear(*setup);
  // Guards fighters, which the workers fill at the same time.
  std::mutex lock;
  std::condition_variable started;
  std::set<std::thread::id> fighters;
  size_t workers = 0;
  TBattleTestContext context;
  context.UnitRules = &unitRules;
  context.Decide = [&](TBattle& battle, TBattleTurn& turn) {
    std::unique_lock<std::mutex> hold(lock);
    // insert reports true only for a thread's first decision, so each worker waits at most once.
    if (fighters.insert(std::this_thread::get_id()).second) {
      started.notify_all();
      // Waiting releases the lock so that the other workers can enter. After 20 seconds the battle
      // goes on anyway, and a worker that never fought shows up as a failed count instead of a
      // hang.
      started.wait_for(hold, std::chrono::seconds(20), [&] { return fighters.size() >= workers; });
    }
    // The decision is made without the lock; holding it would let only one battle decide at a
    // time.
    hold.unlock();
    return AI_ChooseAction(battle, turn);
  };
  const TBattleTest test(*setup, context);

  std::vector<std::string> reports;
  for (size_t count : {1, 2, 4}) {
    SCOPED_TRACE(count);
    // Cleared while no pool is running, so that only this round's threads are counted.
    fighters.clear();
    workers = count;
    TParallelizer pool;
    pool.InitExact(int32_t(count));
    TBattleTestBatch batch(test, pool);
    // A and C have two weapons each and B has one, five choices in all, so 5 x 5 pairings.
    ASSERT_EQ(batch.Pairings().size(), 25u);
    batch.RunAll();
    pool.Done();
    EXPECT_EQ(fighters.size(), count);
    // The calling thread only waits: all battles are fought on the pool's own threads.
    EXPECT_EQ(fighters.count(std::this_thread::get_id()), 0u);
    reports.push_back(Joined(batch.ReportLines()));
  }
  EXPECT_EQ(reports[1], reports[0]);
  EXPECT_EQ(reports[2], reports[0]);
  EXPECT_NE(reports[0].find("Spear"), std::string::npos);
}

}  // namespace

// The battle log's pages: who did what to whom, and the effects.
#include <gtest/gtest.h>

#include "game/Battle/BattleLog.h"
#include "game/Battle/BattleState.h"

namespace {

// Queues battle steps with a due time, moves the clock on by hand and reads back the pages the log
// writes. Fixed stubs fill the log's text callbacks, so the expected lines depend only on each
// step's contents. The log is one shared object, so it is emptied before each test and its
// callbacks are dropped afterwards.
struct LogFixture : ::testing::Test {
  void SetUp() override {
    BattleLog_Clear();
    BattleSideA = 1;
    BattleSideB = 2;
    BattleLog.UnitName = [](int32_t side, int32_t unit) {
      return std::u16string(side == 1 ? u"Knight" : u"Bandit") + char16_t(u'0' + unit);
    };
    BattleLog.WhatText = [](const TBattleStep& s) {
      return s.Kind == mFight     ? std::u16string(u"Sword")
             : s.Kind == mBlessed ? std::u16string(u"Bless")
                                  : u"";
    };
    BattleLog.HintText = [](std::string_view k) { return std::u16string(k.begin(), k.end()); };
    // An empty name stands for a bonus without an icon, which the log leaves out of the effects
    // line.
    BattleLog.IconBonusName = [](int32_t b) { return b == 9 ? std::u16string(u"Poison") : u""; };
  }
  void TearDown() override { BattleLog = TBattleLog{}; }
  static TBattleStep Step(uint8_t kind, int32_t side, int32_t unit, int32_t targetSide, int32_t targetUnit) {
    TBattleStep s;
    s.Kind = kind;
    s.Side = side;
    s.Unit = unit;
    s.TargetSide = targetSide;
    s.TargetUnit = targetUnit;
    return s;
  }
  static std::vector<std::u16string> Texts(const TBattleLogPage& page) {
    std::vector<std::u16string> out;
    for (const TBattleLogLine& l : page) out.push_back(l.Text);
    return out;
  }
};

TEST_F(LogFixture, WhoDidWhatToWhomInOrderAndColour) {
  BattleLog_AddStep(Step(mFight, 1, 2, 2, 1), 900);
  BattleLog_AddStep(Step(mBlessed, 1, 3, 1, 4), 900);
  BattleLog_AddStep(Step(mFight, 2, 1, 1, 2), 2000);
  // A step is due once the clock reaches its time: 899 writes nothing, 900 writes both steps
  // stamped 900, and the one at 2000 stays queued.
  BattleLog_Update(899);
  EXPECT_TRUE(BattleLog.Pages.empty());
  BattleLog_Update(900);
  ASSERT_EQ(BattleLog.Pages.size(), 2u);
  EXPECT_EQ(Texts(BattleLog.Pages[0]),
            (std::vector<std::u16string>{u"Knight2 ", u"-> Sword -> ", u"Bandit1"}));
  EXPECT_EQ(BattleLog.Pages[0][0].Colour, 0x008000u);
  EXPECT_EQ(BattleLog.Pages[0][1].Colour, 0u);
  EXPECT_EQ(BattleLog.Pages[0][2].Colour, 0x800000u);
  // A blessing names its target first and its own unit last.
  EXPECT_EQ(Texts(BattleLog.Pages[1]),
            (std::vector<std::u16string>{u"Knight4", u"-> Bless -> ", u"Knight3 "}));
  // Written entries are free for the next step.
  BattleLog_AddStep(Step(mFight, 1, 1, 2, 2), 3000);
  // Three entries held the first three steps; the fourth takes one already written, so the size
  // stays 3 instead of 4.
  EXPECT_EQ(BattleLog.Queue.size(), 3u);
}

TEST_F(LogFixture, MovesAreNeverLoggedAndAWaitOnlyWithEffects) {
  TBattleStep wait = Step(mWait, 1, 1, 2, 1);
  BattleLog_AddStep(Step(mMove, 1, 1, 0, 0), 10);
  BattleLog_AddStep(Step(mRetreat, 1, 1, 0, 0), 10);
  BattleLog_AddStep(wait, 10);
  EXPECT_EQ(BattleLog.Queue.size(), 1u);
  // The wait was passed with target side 2; queuing clears it, so its page names no target.
  EXPECT_EQ(BattleLog.Queue[0].Step.TargetSide, 0);
  BattleLog_Update(10);
  EXPECT_TRUE(BattleLog.Pages.empty());
  wait.Change.StatDelta[4] = 3;  // spell power alone
  BattleLog_AddStep(wait, 20);
  BattleLog_Update(20);
  EXPECT_TRUE(BattleLog.Pages.empty());
  wait.Change.HealthDelta = -5;
  wait.Change.StatDelta[1] = 2;
  // Marks hold eight bonuses per element: element 1, bit 1 is 8 + 1 = 9.
  wait.Change.Marks[1] = 1 << 1;  // bonus 9, which has an icon
  wait.Change.Marks[0] = 1 << 3;  // bonus 3 has none
  BattleLog_AddStep(wait, 30);
  BattleLog_Update(30);
  ASSERT_EQ(BattleLog.Pages.size(), 1u);
  // Icon names come first, then health, then signed stats; HintText echoes its key, so the keys
  // show as text.
  EXPECT_EQ(
      Texts(BattleLog.Pages[0]),
      (std::vector<std::u16string>{u"Knight1 ", u"-> Poison / Health_Dec -5 / Initiative_Title +2 / "}));
}

}  // namespace

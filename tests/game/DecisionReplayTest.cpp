// The decision log's replayer over small hand-written logs of the sample world: a start, steps and
// a hire. A dropped or reordered action gives another state, an unknown one stops the replay.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/DecisionReplay.h"

namespace {

// A start of "Sample" with the knight at difficulty 2 from a fixed generator state.
constexpr char kStart[] = "start 0 20261214 0 50000 1 2 0 0 sample\n";

std::string Steps(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "step 0 100000 0\n";
  return lines;
}

struct TOutcome {
  std::string Hash;
  int64_t Gold = 0;
  int32_t Units = 0;
};

TOutcome Replay(const std::string& log) {
  decision_replay::TReplay replay;
  const bool ran = replay.Run(log);
  EXPECT_TRUE(ran) << replay.Error;
  if (!ran || !replay.Session) return {};
  const TGameArmy& hero = replay.Session->State.ArmyTable[0];
  return {replay.Hash(), hero.Gold, hero.UnitCount};
}

// The clocks of the steps follow one another: each line names the clock before its step.
std::string Clocked(const std::string& log) {
  decision_replay::TReplay probe;
  std::vector<TDecisionLine> lines;
  std::string error, out;
  EXPECT_TRUE(DecisionLog_Parse(log, lines, error)) << error;
  for (const TDecisionLine& line : lines) {
    const int64_t clock = probe.Session ? probe.Session->State.GameClock : 0;
    out += line.Verb + " " + std::to_string(clock) + (line.Words.empty() ? "" : " " + line.Rest(0)) + "\n";
    EXPECT_TRUE(probe.Run(std::vector<TDecisionLine>{line})) << probe.Error;
  }
  return out;
}

TEST(DecisionReplay, AHireChangesTheStateOnlyWhereItStandsInTheLog) {
  const std::string hired = Clocked(std::string(kStart) + Steps(3) + "hire 0 1 1\n" + Steps(3));
  const TOutcome played = Replay(hired);
  const TOutcome again = Replay(hired);
  // The same log twice: the same state.
  EXPECT_EQ(played.Hash, again.Hash);
  const TOutcome none = Replay(Clocked(std::string(kStart) + Steps(6)));
  const TOutcome late = Replay(Clocked(std::string(kStart) + Steps(6) + "hire 0 1 1\n"));
  // The hire took a unit for its gold.
  EXPECT_EQ(played.Units, none.Units + 1);
  EXPECT_LT(played.Gold, none.Gold);
  // Dropped, or run after the steps instead of between them: another state.
  EXPECT_NE(played.Hash, none.Hash);
  EXPECT_NE(played.Hash, late.Hash);
}

TEST(DecisionReplay, MarkersKeepTheGamesHashBesideTheReplays) {
  decision_replay::TReplay replay;
  ASSERT_TRUE(replay.Run(Clocked(std::string(kStart) + Steps(2) + "save 0 12345 somewhere.sav\n"))) << replay.Error;
  ASSERT_EQ(replay.Marks.size(), 1u);
  EXPECT_EQ(replay.Marks[0].Verb, "save");
  EXPECT_EQ(replay.Marks[0].Logged, "12345");
  EXPECT_EQ(replay.Marks[0].Replayed, replay.Hash());
}

TEST(DecisionReplay, RefusesWhatItCannotRepeat) {
  for (const std::string& log : {std::string("hire 0 1 1\n"),                  // no game started
                                 std::string(kStart) + "teleport 0 1 2\n",      // unknown action
                                 std::string(kStart) + "step 999 100000 0\n",  // another clock
                                 std::string("start x\n")}) {                  // no clock
    decision_replay::TReplay replay;
    EXPECT_FALSE(replay.Run(log)) << log;
    EXPECT_FALSE(replay.Error.empty()) << log;
  }
}

}  // namespace

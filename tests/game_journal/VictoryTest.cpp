#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/Events/Victory.h"
#include "game/Widgets/ArmyPanel.h"

namespace game_journal {
namespace {

constexpr int32_t kListX = 400, kListY = 600, kListHeight = 109;

TVictoryScreen Shown(const TVictoryResult& result, int32_t firstTrophy = 0) {
  TVictoryScreen screen;
  screen.Victory_FirstTrophy = firstTrophy;
  screen.Result = result;
  Victory_Prepare(screen, 1500);
  Victory_LayTrophies(screen, kListX, kListY, kListHeight);
  return screen;
}

std::vector<int32_t> VisibleSlots(const TVictoryScreen& screen) {
  std::vector<int32_t> visible;
  for (int32_t i = 0; i < Victory_SlotCount; ++i)
    if (screen.Slots[size_t(i)].Visible) visible.push_back(i);
  return visible;
}

TEST(Victory, TheFormsShowTheRewardAndTheListByWhatWasTaken) {
  struct TCase {
    const char* Name;
    TVictoryResult Result;
    int32_t DefeatMode, RewardVis, ItemsVis, LoadGameVis, ListWidth;
    const char* Title;
  };
  const TCase cases[] = {
      {"nothing", {0, 0, {}, {}, false, false}, 0, 0, 0, 0, 0, "TitleVictory"},
      {"gold only", {0, 250, {}, {}, false, false}, 0, 1, 0, 0, 0, "TitleVictory"},
      {"two trophies", {0, 0, {5, 6}, {}, false, false}, 0, 1, 1, 0, 208, "TitleVictory"},
      {"five trophies", {0, 0, {5, 6, 7, 8, 9}, {}, false, false}, 0, 1, 1, 0, 5 * 99 + 20, "TitleVictory"},
      {"defeat with a save", {3, 100, {5}, {}, true, true}, 1, 0, 0, 1, 0, "TitleDefeat"},
      {"defeat without a save", {3, 100, {5}, {}, true, false}, 1, 0, 0, 0, 0, "TitleDefeat"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TVictoryScreen screen = Shown(c.Result);
    EXPECT_EQ(screen.DefeatMode, c.DefeatMode);
    EXPECT_EQ(screen.RewardVis, c.RewardVis);
    EXPECT_EQ(screen.ItemsVis, c.ItemsVis);
    EXPECT_EQ(screen.LoadGameVis, c.LoadGameVis);
    if (c.ListWidth > 0) {
      EXPECT_EQ(screen.ListWidth, c.ListWidth);
    }
    EXPECT_EQ(screen.TitleKey, c.Title);
    if (c.Result.Defeated || c.Result.Trophies.empty()) {
      EXPECT_TRUE(VisibleSlots(screen).empty());
    }
  }
  // A long list stays inside the screen.
  TVictoryScreen wide;
  wide.Result.Trophies.assign(40, 5);
  Victory_Prepare(wide, 1500);
  EXPECT_EQ(wide.ListWidth, 1490);
}

TEST(Victory, SixTrophiesShowFourAndTheArrowsStepToTheEnds) {
  TVictoryResult result;
  result.Trophies = {11, 12, Victory_GoldTrophy, 14, 15, 16};
  result.RewardGold = 75;
  TVictoryScreen screen = Shown(result);
  EXPECT_EQ(VisibleSlots(screen), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(screen.Slots[1].X, kListX + 10 + Victory_SlotWidth);
  EXPECT_EQ(screen.Slots[1].Y, kListY + 10);
  EXPECT_TRUE(screen.Slots[2].LabelShown);
  EXPECT_EQ(screen.Slots[2].LabelX, screen.Slots[2].X + 48);
  EXPECT_EQ(screen.Slots[2].LabelY, kListY + kListHeight - 30);

  EXPECT_FALSE(Victory_StepLeft(screen));
  EXPECT_TRUE(Victory_StepRight(screen));
  EXPECT_TRUE(Victory_StepRight(screen));
  EXPECT_FALSE(Victory_StepRight(screen));
  EXPECT_EQ(screen.Victory_FirstTrophy, 2);
  Victory_LayTrophies(screen, kListX, kListY, kListHeight);
  EXPECT_EQ(VisibleSlots(screen), (std::vector<int32_t>{2, 3, 4, 5}));
  EXPECT_EQ(screen.Slots[2].X, kListX + 10);
  EXPECT_TRUE(Victory_StepLeft(screen));
  EXPECT_TRUE(Victory_StepLeft(screen));
  EXPECT_EQ(screen.Victory_FirstTrophy, 0);
}

TEST(Victory, EveryShowStartsAtTheFirstTrophy) {
  TVictoryResult result;
  result.Trophies = {11, 12, 13};
  // A later battle's list after scrolling the last one far on.
  const TVictoryScreen screen = Shown(result, 5);
  EXPECT_EQ(screen.Victory_FirstTrophy, 0);
  EXPECT_EQ(VisibleSlots(screen), (std::vector<int32_t>{0, 1, 2}));
}

// The rules' outcome bytes of the player's side and the enemy's, as the screen tells them.
TEST(Victory, TheBattlesOutcomeBytesGiveTheScreensOutcome) {
  struct TCase {
    uint8_t own, other, shown;
  };
  const TCase cases[] = {
      {0, 3, 0},  // the enemy fell: a plain victory
      {0, 2, 2},  // the enemy fled
      {0, 4, 4},  // the enemy surrendered
      {1, 1, 1},  // nobody won
      {3, 0, 3},  // the field is lost
      {2, 0, 3},  // the player's army fled
      {4, 0, 3},  // the player's army surrendered
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Victory_OutcomeOf(c.own, c.other), c.shown) << int(c.own) << " " << int(c.other);
}

TEST(Victory, TheOutcomeLineNamesAllButAVictory) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0, ""}, {1, "VictoryDraw"}, {2, "VictoryRetreat"}, {3, "VictoryLose"}, {4, "VictorySurrender"},
      {9, ""}};
  for (const auto& [outcome, key] : cases) {
    TVictoryResult result;
    result.Outcome = outcome;
    const TVictoryScreen screen = Shown(result);
    EXPECT_EQ(screen.OutcomeKey, key) << int(outcome);
    // The form depends on the defeated mark alone.
    EXPECT_EQ(screen.DefeatMode, 0) << int(outcome);
  }
}

// The army's twelve cards with their experience plates stand side by side in the layout's army
// area, none over another, none outside it, at both screen sizes' areas.
TEST(Victory, TheArmyCardsAndTheirGainsLieInTheAreaWithoutOverlapping) {
  // A card: the portrait, the health bar on its foot and the plate with the gain below the bar.
  constexpr int32_t kCardWidth = 78, kCardHeight = 88 + PersIcon_VictoryPlateTop + Victory_ExpPlateHeight;
  for (const auto& area : {std::array<int32_t, 4>{290, 146, 700, 256}, std::array<int32_t, 4>{0, 0, 700, 256}}) {
    const auto rows = Victory_ArmyRows(area[0], area[1], area[2], area[3]);
    std::vector<std::array<int32_t, 2>> cards;
    const int32_t counts[3] = {5, 4, 3};
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < counts[r]; ++c) cards.push_back({rows[size_t(r)][0] + c * kCardWidth, rows[size_t(r)][1]});
    for (size_t i = 0; i < cards.size(); ++i) {
      EXPECT_GE(cards[i][0], area[0]) << i;
      EXPECT_GE(cards[i][1], area[1]) << i;
      EXPECT_LE(cards[i][0] + kCardWidth, area[0] + area[2]) << i;
      EXPECT_LE(cards[i][1] + kCardHeight, area[1] + area[3]) << i;
      for (size_t j = i + 1; j < cards.size(); ++j) {
        const bool apart = cards[i][0] + kCardWidth <= cards[j][0] || cards[j][0] + kCardWidth <= cards[i][0] ||
                           cards[i][1] + kCardHeight <= cards[j][1] || cards[j][1] + kCardHeight <= cards[i][1];
        EXPECT_TRUE(apart) << i << " and " << j;
      }
    }
  }
}

}  // namespace
}  // namespace game_journal

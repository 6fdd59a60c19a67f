// The achievements board over its layout: fifty places ten to a row, the earned icons when the
// user's "topscore.dat" exists (an empty one made when it does not), earning once, the OK button
// and its keys, and a frame to look at.
#include <gtest/gtest.h>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_System/Files.h"
#include "game/Front/Achievements.h"
#include "game/Front/TopScores.h"
#include "tests/game_front/FrontTestSupport.h"

namespace {

class AchievementsWindow : public FrontWindowFixture {
 protected:
  void TearDown() override {
    Achievements_Free();
    FrontWindowFixture::TearDown();
  }
  TGUI_GraphicWindow& Build() {
    TGUI_GraphicWindow& window = LoadLayout("Achievements");
    Achievements_BuildWindow(window);
    return window;
  }
};

TEST_F(AchievementsWindow, PlacesStandTenToARowAndShowTheirState) {
  TGUI_GraphicWindow& window = Build();
  ASSERT_FALSE(FileFound(TopScores_Path()));
  window.WindowProc(GUI_WND_SHOW, &window);
  // No file yet: an empty container is made and nothing is earned.
  EXPECT_TRUE(FileFound(TopScores_Path()));
  EXPECT_TRUE(Achievements.Earned.empty());
  const TGUI_Object& first = *Achievements.Widgets[0];
  EXPECT_EQ(first.X, window.GetVariable("w_.x") + 40);
  EXPECT_EQ(first.Y, window.GetVariable("w_.y") + 40);
  EXPECT_EQ(Achievements.Widgets[9]->X, first.X + 900);
  EXPECT_EQ(Achievements.Widgets[10]->X, first.X);
  EXPECT_EQ(Achievements.Widgets[10]->Y, first.Y + 100);
  EXPECT_EQ(Achievements.Widgets[49]->Y, first.Y + 400);
  for (int32_t c = 1; c <= Achievements_PlaceCount; ++c) {
    EXPECT_EQ(Achievements.Widgets[size_t(c - 1)]->Tag, c);
    EXPECT_EQ(Achievements.Widgets[size_t(c - 1)]->Sprite, Achievements.Places[size_t(c)].Icon);
  }

  // With the file there the board shows its five earned places.
  window.WindowProc(GUI_WND_SHOW, &window);
  for (int32_t c = 1; c <= Achievements_PlaceCount; ++c) {
    const bool earned = c == 1 || c == 2 || c == 5 || c == 14 || c == 23;
    EXPECT_EQ(Achievements_IsEarned(c), earned) << c;
    const TAchievementPlace& place = Achievements.Places[size_t(c)];
    EXPECT_EQ(Achievements.Widgets[size_t(c - 1)]->Sprite, earned ? place.EarnedIcon : place.Icon) << c;
  }
  // Opening again or earning an earned place adds no record.
  window.WindowProc(GUI_WND_SHOW, &window);
  Achievements_Earn(14);
  EXPECT_EQ(Achievements.Earned.size(), 5u);
  Achievements_Earn(50);
  EXPECT_EQ(Achievements.Earned.size(), 6u);
  EXPECT_GT(Achievements.Earned.back().Time, 40000.0);  // days since 1899

  window.WindowProc(GUI_WND_ACTIVE, &window);
  WriteFrame("front-achievements");
}

TEST_F(AchievementsWindow, SpaceAndEscapeCloseThroughTheOkButton) {
  TGUI_GraphicWindow& window = Build();
  window.WindowProc(GUI_WND_SHOW, &window);
  ExpectKeysClose(window);
  ExpectMapLayerRestored(window);
}

TEST_F(AchievementsWindow, APlaceWithAHintShowsItWhenEntered) {
  Achievements.Hints[6] = u"Won a duel of honour";
  TGUI_GraphicWindow& window = Build();
  window.WindowProc(GUI_WND_SHOW, &window);
  TGUI_Object& place = *Achievements.Widgets[6];
  place.OnEnter(&place);
  EXPECT_EQ(HintTable[0].Owner, &place);
  EXPECT_EQ(ListText(HintTable[0]), u"Won a duel of honour");
  // A place without a hint leaves the pop-up alone.
  TGUI_Object& other = *Achievements.Widgets[7];
  other.OnEnter(&other);
  EXPECT_EQ(HintTable[0].Owner, &place);
  Achievements.Hints[6].clear();
}

}  // namespace

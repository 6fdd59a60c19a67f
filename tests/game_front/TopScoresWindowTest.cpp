// The top-scores window over its layout: the file read (or made) on opening, ten rows of labels
// on their columns with the feats' icons, the OK button and its keys, and a frame to look at.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "game/Front/TopScores.h"
#include "game/Shell/ScreenText.h"
#include "tests/game_front/FrontTestSupport.h"

namespace {

class TopScoresWindow : public FrontWindowFixture {
 protected:
  // TopScores is a global that outlives the test, so what Build put in it is freed first, before
  // the base fixture's own teardown.
  void TearDown() override {
    TopScores_Free();
    FrontWindowFixture::TearDown();
  }
  // The layout supplies the objects and TopScores_BuildWindow then works on them, so the loading
  // comes first. The file isn't read until the window gets GUI_WND_SHOW, which lets a test write
  // it before or after this call.
  TGUI_GraphicWindow& Build() {
    TGUI_GraphicWindow& window = LoadLayout("TopScores");
    TopScores_BuildWindow(window);
    return window;
  }
  std::u16string Cell(int32_t row, int32_t column) {
    return TopScores.Rows[size_t(row)][size_t(column)]->GetText();
  }
  std::vector<uint8_t> FileBytes() {
    std::ifstream in(user_.File("topscore.dat"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(TopScoresWindow, OpeningReadsTheFileAndFillsTheFirstTenRows) {
  auto table = std::make_unique<TTopScoresTable>();
  TopScores_Clear(*table);
  // Twelve rows, two more than the window shows, so row 10 has a name in the table that must not
  // reach a label.
  for (int32_t i = 0; i < 12; ++i) {
    TTopScoreRow& row = (*table)[size_t(i)];
    row.UserName = "Knight " + std::to_string(i);
    row.Scenario = "The Border March";
    row.Time = "2d 4:1" + std::to_string(i % 10);
    row.Scores = 9000 - i * 500;
    row.Experience = 4000 - i * 100;
    row.WoundsTaken = int16_t(i), row.WoundsTotal = 20, row.Battles = int16_t(30 - i);
    row.QuestsDone = 3, row.QuestsTotal = 4;
    row.Difficulty = uint8_t(1 + i % 3);
  }
  (*table)[0].Feats = {1, 0, 4, 16, 15};  // 0 and 16 show nothing
  (*table)[1].Feats = {9, 13, 14};
  (*table)[2].Feats = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // more than the column holds
  // Written to the path the window itself uses, and before the show message that reads it.
  ASSERT_TRUE(TopScores_Write(TopScores_Path(), *table));

  TGUI_GraphicWindow& window = Build();
  window.WindowProc(GUI_WND_SHOW, &window);
  EXPECT_EQ(TopScores.Table, *table);
  EXPECT_EQ(Cell(0, TopScores_ColNum), u"0");
  EXPECT_EQ(Cell(3, TopScores_ColNum), u"3");
  EXPECT_EQ(Cell(0, TopScores_ColUserName), u"Knight 0");
  EXPECT_EQ(Cell(0, TopScores_ColQuests), u"75%");
  EXPECT_EQ(Cell(2, TopScores_ColWounds), u"2 / 20");
  // Row 9 holds 9000 - 9 * 500 = 4500.
  EXPECT_EQ(Cell(9, TopScores_ColScores), u"4500");
  // The difficulty is 1 + i % 3, so row 0 holds 1, shown as Easy, and row 2 holds 3, shown as
  // Hard.
  EXPECT_EQ(Cell(0, TopScores_ColDifficulty), u"Easy");
  EXPECT_EQ(Cell(2, TopScores_ColDifficulty), u"Hard");
  EXPECT_EQ(Cell(10, TopScores_ColUserName), u"");  // only ten rows show
  // Rows 50 apart from 80 below the board; the second line 20 lower; columns on their captions.
  const int32_t top = window.GetVariable("s_inner_border.y");
  EXPECT_EQ(TopScores.Rows[0][TopScores_ColUserName]->Y, top + 80);
  // Row 2 starts at 80 + 2 * 50 = 180, and its second line lies at 200.
  EXPECT_EQ(TopScores.Rows[2][TopScores_ColUserName]->Y, top + 180);
  EXPECT_EQ(TopScores.Rows[2][TopScores_ColTime]->Y, top + 200);
  EXPECT_EQ(TopScores.Rows[5][TopScores_ColExperience]->X, window.FindObject("c_Experience")->X);

  // The feats' column holds five icons inside the board; the rest of a long list is not drawn.
  EXPECT_GE(TopScores.FeatRight - TopScores.FeatX, 5 * 40);
  EXPECT_EQ(TopScores.FeatRight, window.GetVariable("w_.x") + window.GetVariable("w_.width"));

  window.WindowProc(GUI_WND_ACTIVE, &window);
  WriteFrame("front-topscores");
  // Looks for the window's name alone, so errors on other subjects don't fail this test.
  EXPECT_EQ(Engine_ErrorText().find("TopScores"), std::string::npos) << Engine_ErrorText();
}

TEST_F(TopScoresWindow, AMissingFileIsMadeAndADamagedOneKept) {
  TGUI_GraphicWindow& window = Build();
  window.WindowProc(GUI_WND_SHOW, &window);
  auto read = std::make_unique<TTopScoresTable>();
  // The first show found no file, so one that reads back here was written by the opening itself.
  ASSERT_TRUE(TopScores_Read(TopScores_Path(), *read));
  EXPECT_EQ(*read, TopScores.Table);
  EXPECT_EQ(Cell(0, TopScores_ColTime), u"0:00");

  const std::vector<uint8_t> damaged(400, 0x5A);
  Platform_WriteFileAtomic(user_.File("topscore.dat"), damaged.data(), damaged.size());
  Engine_ClearErrorText();
  // Showing the same window again makes it read the file again, now the damaged one.
  window.WindowProc(GUI_WND_SHOW, &window);
  // Equal bytes prove that the damaged file was not replaced by a new empty table, as a missing
  // one is.
  EXPECT_EQ(FileBytes(), damaged);
  EXPECT_NE(Engine_ErrorText().find("topscore.dat"), std::string::npos);
  EXPECT_EQ(Cell(0, TopScores_ColUserName), u"");
}

TEST_F(TopScoresWindow, SpaceAndEscapeCloseThroughTheOkButtonAndTheWheelMovesTheBar) {
  TGUI_GraphicWindow& window = Build();
  window.WindowProc(GUI_WND_SHOW, &window);
  ExpectKeysClose(window);
  ExpectMapLayerRestored(window);
  auto* bar = dynamic_cast<TGUI_ScrollBar*>(window.FindObject("sb_Bar"));
  ASSERT_NE(bar, nullptr);
  TGUI_Object* area = window.FindObject("w_area");
  ASSERT_NE(area, nullptr);
  bar->SetPosition(0);
  GUI_MouseWheel = 120 * 3;
  // The wheel reaches the bar through the area's OnMove, which takes the turn from the global
  // GUI_MouseWheel.
  area->OnMove(area);
  // One notch is 120, so three notches move the bar by 3 / 200, or 1 / 200 each.
  EXPECT_FLOAT_EQ(bar->Position, 3.0f / 200);
  GUI_MouseWheel = -120 * 10;
  area->OnMove(area);
  // Ten notches back from 3 / 200 would end at -7 / 200; the bar stops at 0.
  EXPECT_FLOAT_EQ(bar->Position, 0);
  // The wheel is global and would otherwise carry its turn into the next test.
  GUI_MouseWheel = 0;
}

}  // namespace

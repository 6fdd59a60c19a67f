// The string list: wrapping, groups, alignment, spacing, highlight, scrolling, overflow, drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/CodePage.h"
#include "tests/Tv6_GUI/GuiTestFonts.h"

namespace {

TIntArray Widths(int32_t each) { return TIntArray(128, each); }

class StringListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 'a' 5 wide, 'm' 9, 'x' 10, '.' 2; 20 high. Average 6 is the space.
    font_ = AddTestFont(render_, u"amx.", {5, 9, 10, 2}, 20);
    // The same letters wider, for the highlight.
    bold_ = AddTestFont(render_, u"amx.", {7, 11, 12, 4}, 20);
    scene_ = render_.Scene_Create("2D");
  }
  void TearDown() override {
    Render_FreeFonts(render_);
  }
  float SpriteWidth(const TGUI_StringList& list, int32_t line) {
    return render_.Sprite_Get(list.Lines[line].TextSprite)->Width;
  }

  T3D_Render render_;
  int32_t font_ = -1, bold_ = -1, scene_ = -1;
};

}  // namespace

TEST(WrapText, BreaksAtSpacesAndCutsWordsThatNeverFit) {
  struct TCase {
    const char* name;
    std::u16string text;
    int32_t avail;
    TWideStringArray lines;
  };
  // Every character 5 wide plus spacing 1; a space 5 without spacing.
  const TCase cases[] = {
      {"words", u"aaa bbb ccc", 30, {u"aaa", u"bbb", u"ccc"}},
      {"fits exactly", u"aaaaa", 30, {u"aaaaa"}},
      {"word wider than a line", u"aaaaaaaaaaa", 30, {u"aaaaa", u"aaaaa", u"a"}},
      {"trailing spaces go", u"aa   ", 30, {u"aa"}},
      {"code 0 ends the text", std::u16string(u"ab\0cd", 5), 30, {u"ab"}},
      {"no room at all", u"ab", 0, {u"a", u"b"}},
      {"double space at the break", u"aaa  bbbbb", 30, {u"aaa", u"bbbbb"}},
      {"characters beyond the table add nothing", u"aaaa\u4E00\u4E00a", 30, {u"aaaa\u4E00\u4E00a"}},
      {"empty", u"", 30, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(GUI_WrapText(c.text, Widths(5), 1, c.avail), c.lines) << c.name;
}

TEST_F(StringListTest, ParagraphsWrapIntoGroupsWithAlignment) {
  TGUI_StringList list(&render_, 20);
  list.Width = 100;
  list.MarginX = 10;  // 80 pixels for text
  list.SetHeight(50);
  // "aaaa" = 4 * 5 + 3 = 23; "aaaa aaaa aaaa" = 23 + 6 + 23 + 6 + 23 = 81 > 80: two lines.
  EXPECT_EQ(list.Add_Item(u"aaaa aaaa aaaa", font_, -1, 3, true, 0, -1000), 0);
  EXPECT_EQ(list.Add_Item(u"mmmmmmx", font_, -1, 2, true, 0, -1000), 1);
  EXPECT_EQ(list.Add_Item(u"aaaa aaaa aaaa", font_, -1, 4, false, 0, -1000), 1);
  ASSERT_EQ(list.Count, 5);
  EXPECT_EQ(list.Texts[0], u"aaaa aaaa");
  EXPECT_EQ(list.Texts[1], u"aaaa");
  EXPECT_EQ(list.Lines[0].Key, 0);
  EXPECT_EQ(list.Lines[1].Key, 0);
  // Right: the rest of the 80 pixels.
  EXPECT_EQ(list.Lines[0].XOffset, 80 - 53);
  EXPECT_EQ(list.Lines[1].XOffset, 80 - 23);
  // Centre: a 70-pixel line (6 * 10 + 10) sits 5 pixels in; 4 turns into 1 on its last line.
  EXPECT_FLOAT_EQ(SpriteWidth(list, 2), 70);
  EXPECT_EQ(list.Lines[2].XOffset, 5);
  EXPECT_EQ(list.Lines[3].Align, 4);
  EXPECT_EQ(list.Lines[4].Align, 1);
  EXPECT_EQ(list.Lines[3].XOffset, 0);
  // Lines stack by their sprite heights.
  EXPECT_FLOAT_EQ(list.Lines[4].Top, 80);
  EXPECT_EQ(list.TextHeight(), 100);
  EXPECT_EQ(list.MaxScroll, 50);
  EXPECT_EQ(list.MaxLineWidth, 70);
  EXPECT_EQ(list.ListWidth(), 90);
  EXPECT_EQ(list.LastKey, 1);

  // An empty text is one empty line of the font's height.
  list.Add_Item(u"", font_, -1, 1, true, 0, -1000);
  EXPECT_EQ(list.Lines[5].Height, 20);
  EXPECT_EQ(list.Lines[5].Key, 2);
  EXPECT_EQ(list.TextHeight(), 120);
}

TEST_F(StringListTest, CentredLineOfAHundredPixels) {
  TGUI_StringList list(&render_, 4);
  list.Width = 300;
  list.MarginX = 10;
  // 9 * 9 + 10 + 9 spacing = 100 pixels.
  list.Add_Item(u"mmmmmmmmmx", font_, -1, 2, true, 0, -1000);
  EXPECT_FLOAT_EQ(SpriteWidth(list, 0), 100);
  EXPECT_EQ(list.Lines[0].XOffset, 90);
}

TEST_F(StringListTest, TextSplitsIntoParagraphsAtTheThreeSeparators) {
  TGUI_StringList list(&render_, 20);
  list.Width = 1000;
  list.AddText(u"  aa \r\nmm#\\xx<Br>a.<br>", font_, -1, 1, 0, -1000);
  ASSERT_EQ(list.Count, 5);
  EXPECT_EQ(list.Texts[0], u"aa");
  EXPECT_EQ(list.Texts[1], u"mm");
  EXPECT_EQ(list.Texts[2], u"xx");
  EXPECT_EQ(list.Texts[3], u"a.");
  EXPECT_EQ(list.Texts[4], u"");  // the separator at the end
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(list.Lines[i].Key, i);
}

TEST_F(StringListTest, FittedTextLosesItsEndButKeepsTheLastLetterCut) {
  TGUI_StringList list(&render_, 4);
  list.Width = 30;
  // "aaaa aaaa" measures 53: cut back to "aaaa " (29); the last letter cut goes back on, and the
  // line wraps as any other.
  list.AddFitted(u"aaaa aaaa", font_, -1, 1, true, 0, -1000);
  ASSERT_EQ(list.Count, 2);
  EXPECT_EQ(list.Texts[0], u"aaaa");
  EXPECT_EQ(list.Texts[1], u"a");
  EXPECT_EQ(list.Lines[1].Key, 0);
  // A text that fits is added whole.
  list.AddFitted(u"mm", font_, -1, 1, true, 0, -1000);
  EXPECT_EQ(list.Texts[2], u"mm");
}

TEST_F(StringListTest, LineSpacingFactorsSpreadAndCapTheLines) {
  TGUI_StringList list(&render_, 8);
  list.Width = 1000;
  for (int i = 0; i < 3; ++i) list.Add_Item(u"aa", font_, -1, 1, true, 0, -1000);
  list.SetLineSpacing(font_, 2);
  EXPECT_FLOAT_EQ(list.Lines[1].Top, 40);
  EXPECT_FLOAT_EQ(list.Lines[1].DrawY, 50);
  EXPECT_EQ(list.TextHeight(), 120);
  list.SetLineSpacing(-1, 10);
  EXPECT_FLOAT_EQ(list.Lines[2].Top, 256);
  // Other fonts keep their factor.
  list.SetLineSpacing(bold_, 1);
  EXPECT_FLOAT_EQ(list.Lines[0].SpacingFactor, 10);
}

TEST_F(StringListTest, FullListKeepsWhatFitsAndReportsWithoutStopping) {
  Engine_ClearErrorText();
  TGUI_StringList list(&render_, 3);
  list.Width = 30;
  list.Add_Item(u"a", font_, -1, 1, true, 0, -1000);
  // Three lines wanted, two fit.
  list.Add_Item(u"aaa aaa aaa", font_, -1, 1, true, 0, -1000);
  EXPECT_EQ(list.Count, 3);
  EXPECT_EQ(list.Texts[2], u"aaa");
  const std::string expected =
      "\n\rTGUI_StringList.Add_Item(aaa aaa aaa) -> STRINGLIST "
      "OVERFLOW!\n\r\tTGUI_StringList.CurrentListSize=3";
  EXPECT_EQ(Engine_ErrorText(), expected);
  // A further line is refused the same way; nothing is overwritten.
  list.Add_Item(u"m", font_, -1, 1, true, 0, -1000);
  EXPECT_EQ(list.Count, 3);
  EXPECT_NE(Engine_ErrorText().find("Add_Item(m) -> STRINGLIST OVERFLOW!"), std::string::npos);
  EXPECT_EQ(list.Texts[0], u"a");
  // After Clear the list takes lines again.
  list.Clear();
  list.Add_Item(u"m", font_, -1, 1, true, 0, -1000);
  EXPECT_EQ(list.Count, 1);
  Engine_ClearErrorText();
}

TEST_F(StringListTest, HighlightFollowsKeysAndRebuildsOnlyTheGroupsInvolved) {
  TGUI_StringList list(&render_, 8);
  list.Width = 1000;
  list.HighlightOn = 1;
  int highlights = 0, scrolls = 0;
  list.OnHighlight = [&](TGUI_StringList*) { ++highlights; };
  list.OnScroll = [&](TGUI_StringList*) { ++scrolls; };
  for (int i = 0; i < 6; ++i) list.Add_Item(u"aa", font_, bold_, 1, true, 0, -1000);
  list.SetHeight(60);  // three of six 20-pixel lines
  EXPECT_FLOAT_EQ(SpriteWidth(list, 0), 11);
  list.SetHighlight(0);
  EXPECT_FLOAT_EQ(SpriteWidth(list, 0), 15);
  EXPECT_FLOAT_EQ(SpriteWidth(list, 1), 11);
  list.SetHighlight(0);
  EXPECT_EQ(highlights, 1);

  // Arrow keys: a step every KeyRepeat ms, scrolling the group fully into view.
  GUI_ListStepTime = 0;
  list.KeyStep(false, true, 30);  // too soon
  EXPECT_EQ(list.HighlightKey, 0);
  for (int32_t t = 100; t <= 400; t += 100) list.KeyStep(false, true, t);
  EXPECT_EQ(list.HighlightKey, 4);
  EXPECT_FLOAT_EQ(SpriteWidth(list, 0), 11);
  EXPECT_FLOAT_EQ(SpriteWidth(list, 4), 15);
  EXPECT_EQ(list.Scroll, 40);  // line 4 ends at 100, the list shows 60
  list.KeyStep(true, false, 500);
  list.KeyStep(true, false, 600);
  list.KeyStep(true, false, 700);
  EXPECT_EQ(list.HighlightKey, 1);
  EXPECT_EQ(list.Scroll, 20);
  EXPECT_EQ(scrolls, 7);

  // The wheel scrolls 4 pixels a frame whatever the amount; the pointer picks a group.
  list.Wheel(-120);
  EXPECT_EQ(list.Scroll, 24);
  list.Wheel(3);
  list.Wheel(3);
  EXPECT_EQ(list.Scroll, 16);
  list.SetScroll(-5);
  EXPECT_EQ(list.Scroll, 0);
  list.SetScroll(1000);
  EXPECT_EQ(list.Scroll, list.MaxScroll);
  list.SetScroll(0);
  list.HighlightAt(list.Y + 45);
  EXPECT_EQ(list.HighlightKey, 2);
}

TEST_F(StringListTest, DrawQueuesVisibleLinesInsideTheMarginsClip) {
  TGUI_StringList list(&render_, 8);
  list.X = 100;
  list.Y = 200;
  list.Width = 300;
  list.MarginX = 5;
  list.MarginY = 4;
  list.SetHeight(50);
  for (int i = 0; i < 5; ++i) list.Add_Item(u"a.a", font_, -1, 1, true, 0, -1000);
  list.SetScroll(30);
  list.Draw(scene_);
  const auto& items = render_.Scene_Get(scene_)->Overlay.Items;
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items.front().Kind, 0);
  EXPECT_EQ(items.front().A, 105);
  EXPECT_EQ(items.front().B, 204);
  EXPECT_EQ(items.front().C, 395);
  EXPECT_EQ(items.front().D, 246);
  // Line 1 (top 20) is the first whose bottom is below the scroll; lines stop at the bottom margin.
  std::vector<int32_t> ys;
  for (const auto& item : items)
    if (item.Kind == 1) {
      EXPECT_EQ(item.B, 105);
      ys.push_back(item.C);
    }
  EXPECT_EQ(ys, (std::vector<int32_t>{200 + 20 - 30 + 4, 200 + 40 - 30 + 4, 200 + 60 - 30 + 4}));
  EXPECT_EQ(items.back().Kind, 0);
  EXPECT_EQ(items.back().A, -1);

  // Hidden lists and layer -1 draw nothing.
  const size_t before = items.size();
  list.Draw(-1);
  list.Visible = false;
  list.Draw(scene_);
  EXPECT_EQ(render_.Scene_Get(scene_)->Overlay.Items.size(), before);
}

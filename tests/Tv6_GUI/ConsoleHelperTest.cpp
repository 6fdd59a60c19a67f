// The console's lines and segments: writing, reuse, cursor, clearing and bottom-aligned drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Tv6_GUI/ConsoleHelper.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "tests/Tv6_GUI/GuiTestFonts.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = AddTestFont(render_, u"abc>", {5, 6, 7, 3}, 18);  // lines of 20 pixels
    bold_ = AddTestFont(render_, u"abc>", {8, 8, 8, 8}, 18);
    scene_ = render_.Scene_Create("2D");
  }
  void TearDown() override {
    Render_FreeFonts(render_);
  }
  T3D_Render render_;
  int32_t font_ = -1, bold_ = -1, scene_ = -1;
};

}  // namespace

TEST_F(ConsoleTest, NewestLinesSitAtTheBottomOfTheClip) {
  TGUI_ConsoleHelper console(&render_, font_, bold_);
  EXPECT_EQ(console.LineHeight, 20);
  console.X = 10, console.Y = 50, console.Width = 200, console.Height = 100;
  for (int i = 0; i < 8; ++i) {
    if (i > 0) console.NewLine();
    console.Write("ab", 0x00FF00);
    console.WriteSegment("c", true, -1);
  }
  console.Draw(scene_);
  const auto& items = render_.Scene_Get(scene_)->Overlay.Items;
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().Kind, 0);
  EXPECT_EQ(items.front().D, 150);
  // Six rows (2..7): the oldest 20 pixels above the top, cut by the clip.
  std::vector<int32_t> ys;
  for (const auto& item : items)
    if (item.Kind == 1 && item.B == 10) ys.push_back(item.C);
  EXPECT_EQ(ys, (std::vector<int32_t>{30, 50, 70, 90, 110, 130}));
  // Segments run left to right by their sprite widths; the highlight font builds the second.
  std::vector<int32_t> xs;
  for (const auto& item : items)
    if (item.Kind == 1 && item.C == 130) xs.push_back(item.B);
  EXPECT_EQ(xs, (std::vector<int32_t>{10, 22}));
  const T3D_Sprite* first = render_.Sprite_Get(console.Rows[7].Segments[0].Sprite);
  EXPECT_EQ(first->Vertices[0].Color & 0xFFFFFF, 0x00FF00u);
  EXPECT_FLOAT_EQ(render_.Sprite_Get(console.Rows[7].Segments[1].Sprite)->Width, 8);
  EXPECT_EQ(items.back().A, -1);
}

TEST_F(ConsoleTest, SegmentsRebuildOnlyWhenTextOrFontChange) {
  TGUI_ConsoleHelper console(&render_, font_, bold_);
  console.Width = console.Height = 100;
  console.Write("abc", 0x112233);
  console.Draw(scene_);
  ASSERT_EQ(console.Rows[0].Segments[0].Built, 1);
  EXPECT_EQ(console.Rows[0].Unchanged, 0);

  // Same text and font from the start of the line: nothing to rebuild, a new colour is ignored.
  console.SetCursor(0, -1);
  console.Write("abc", 0x445566);
  EXPECT_EQ(console.Rows[0].Segments[0].Built, 1);
  EXPECT_EQ(console.Rows[0].Segments[0].Color, 0x112233);
  // The highlight font makes it a new segment.
  console.SetCursor(0, -1);
  console.WriteSegment("abc", true, 0x445566);
  EXPECT_EQ(console.Rows[0].Segments[0].Built, 0);
  EXPECT_EQ(console.Rows[0].Segments[0].Font, bold_);
}

TEST_F(ConsoleTest, CursorOverwritesRowsAndNewLineCutsWhatWasNotRewritten) {
  TGUI_ConsoleHelper console(&render_, font_, bold_);
  console.Width = console.Height = 100;
  console.Write("a", 0);
  console.Write("b", 0);
  console.Write("c", 0);
  console.NewLine();
  console.Write("bb", 0);
  console.Draw(scene_);
  const int32_t sprites = render_.LiveSprites;

  console.SetCursor(0, -1);
  console.Write("cc", 0);
  EXPECT_EQ(console.Rows[0].Segments[0].Text, "cc");
  console.NewLine();
  // Row 0 is cut after the segment written; row 1 is now current and reused.
  ASSERT_EQ(console.Rows[0].Segments.size(), 1u);
  EXPECT_EQ(console.Row, 1);
  EXPECT_EQ(console.Rows.size(), 2u);
  EXPECT_EQ(render_.LiveSprites, sprites - 2);

  // Out-of-range cursors are cut to the last row and its last segment.
  console.SetCursor(9, 9);
  EXPECT_EQ(console.Row, 1);
  EXPECT_EQ(console.Segment, 0);
  console.SetCursor(-3, 4);
  EXPECT_EQ(console.Row, 0);
  EXPECT_EQ(console.Segment, 4);
}

TEST_F(ConsoleTest, ClearLeavesOneEmptyLineAndFreesEverySprite) {
  const int32_t before = render_.LiveSprites;
  {
    TGUI_ConsoleHelper console(&render_, font_, bold_);
    console.Width = console.Height = 100;
    for (int i = 0; i < 5; ++i) {
      console.NewLine();
      console.Write("abc", 0);
    }
    console.Draw(scene_);
    EXPECT_GT(render_.LiveSprites, before + 2);
    console.Clear();
    ASSERT_EQ(console.Rows.size(), 1u);
    EXPECT_TRUE(console.Rows[0].Segments.empty());
    EXPECT_EQ(console.Row, 0);
    EXPECT_EQ(console.Segment, -1);
    EXPECT_EQ(render_.LiveSprites, before + 2);  // the new row's two spare sprites
  }
  EXPECT_EQ(render_.LiveSprites, before);
}

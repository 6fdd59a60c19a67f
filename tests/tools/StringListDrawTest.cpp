// A string list filled with a font made by FontMaker, wrapped and drawn on the offscreen context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_Render/Font.h"
#include "engine/Tv6_Render/Sprite.h"
#include "tests/tools/OffscreenSprites.h"
#include "tools/FontMaker/FontStrip.h"

TEST(StringListDraw, WrappedLinesFillTheirRowsInsideTheList) {
  TOffscreenSprites draw;
  ASSERT_TRUE(draw.Init("list_draw", 160, 120));
  const char* dir = std::getenv("TV_DEJAVU_DIR");
  const std::string ttf =
      std::string(dir != nullptr && *dir ? dir : "/usr/share/fonts/truetype/dejavu") + "/DejaVuSans.ttf";
  TFontStrip strip;
  std::string error;
  ASSERT_TRUE(FontMaker_Render(ttf, 14, FontMaker_DefaultCharset(), strip, error)) << error;
  ASSERT_TRUE(FontMaker_Write(draw.Folder, "List", strip, error)) << error;
  const int32_t font = draw.Render.Font_Load(draw.Folder + "/List.ini");
  const int32_t h = draw.Render.Font_Get(font)->GlyphHeight;

  TGUI_StringList list(&draw.Render, 10);
  list.X = 10, list.Y = 5, list.Width = 120, list.MarginX = 6;
  list.SetHeight(2 * h);  // room for two lines
  const std::u16string text = u"The road to the old castle is long and cold";
  list.Add_Item(text, font, -1, 1, true, 0, -1000);
  ASSERT_GE(list.Count, 3);
  // Each line fits the inner width, and the lines give back the text.
  std::u16string joined;
  for (int32_t i = 0; i < list.Count; ++i) {
    EXPECT_LE(draw.Render.Sprite_Get(list.Lines[i].TextSprite)->Width, 120 - 12) << i;
    EXPECT_EQ(list.Lines[i].Key, 0);
    joined += (i > 0 ? u" " : u"") + list.Texts[i];
  }
  EXPECT_EQ(joined, text);
  for (int32_t i = 0; i + 1 < list.Count; ++i) {
    // A line ends where the next word would not fit.
    const std::u16string longer =
        list.Texts[i] + u" " + list.Texts[i + 1].substr(0, list.Texts[i + 1].find(u' '));
    int32_t width = 0, height = 0;
    draw.Render.Font_Get(font)->TextWidth(longer, width, true, 1, height);
    EXPECT_GT(width, 120 - 12) << i;
  }

  list.Draw(draw.Scene);
  draw.Draw();
  auto rowLit = [&](int32_t y) {
    for (int32_t x = 0; x < draw.Width; ++x)
      if (draw.Red(x, y) > 0) return true;
    return false;
  };
  bool first = false, second = false, below = false;
  for (int32_t y = 5; y < 5 + h; ++y) first = first || rowLit(y);
  for (int32_t y = 5 + h; y < 5 + 2 * h; ++y) second = second || rowLit(y);
  for (int32_t y = 5 + 2 * h; y < draw.Height; ++y) below = below || rowLit(y);
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(below);  // the third line lies below the list and is clipped
  const std::vector<int32_t> columns = draw.LitColumns(0, draw.Height);
  ASSERT_FALSE(columns.empty());
  EXPECT_GE(columns.front(), 16);
  EXPECT_LT(columns.back(), 124);
}

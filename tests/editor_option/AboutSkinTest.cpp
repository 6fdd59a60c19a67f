/*
 * Checks the colour arithmetic behind editor skins and the rules for dragging the borders between
 * zones. A skin source holds three colours, and most derived shades are compared with direct
 * brightness calls, so the first test fixes the arithmetic on which the second rests. The source
 * must also survive a trip through style sheet text. The splitter cases first cut a wanted size to
 * the room available, then move the border with the size that came back.
 */
#include <gtest/gtest.h>

#include "editor/About/SkinColours.h"
#include "editor/About/ZoneSplitters.h"

namespace {

TEST(SkinColours, BrightnessScalesEachChannel) {
  struct TCase {
    int32_t Colour, Percent, Result;
  };
  // Up to 100 percent a channel is multiplied; above that it moves towards 255 by the excess, and
  // fractions are dropped. At 150, 0x40 becomes 64 + 191 * 0.5 = 159.5, so 0x9F. That is why black
  // at 200 gives white.
  const TCase cases[] = {
      {0x804020, 100, 0x804020}, {0x804020, 50, 0x402010},  {0x804020, 0, 0},
      {0x000000, 200, 0xFFFFFF}, {0x804020, 150, 0xBF9F8F}, {0xFFFFFF, 175, 0xFFFFFF},
      {0x0A0A0A, 130, 0x535353}, {0x804020, -50, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Color_Brightness(c.Colour, c.Percent), c.Result)
        << std::hex << c.Colour << " " << std::dec << c.Percent;
}

TEST(SkinColours, DarkAndLightSkinsGetTheirShades) {
  TSkinSource dark{"Heroes Dark", 0x202020, 0x303030, 0x101010};
  const TSkinColours d = SkinColours_Derive(dark);
  EXPECT_EQ(d.Saturation, -70);
  EXPECT_EQ(d.EditContrast1, Color_Brightness(0x101010, 130));
  EXPECT_EQ(d.EditContrast2, Color_Brightness(0x101010, 160));
  EXPECT_EQ(d.Second1, Color_Brightness(0x303030, 105));
  EXPECT_EQ(d.Global1, Color_Brightness(0x202020, 115));
  EXPECT_EQ(d.Global2, Color_Brightness(0x202020, 130));
  EXPECT_EQ(d.PanelBrush, (std::array<int32_t, 4>{0x202020, 0x202020, d.Global1, d.Global2}));
  EXPECT_EQ(d.ProgressBar, (std::array<int32_t, 4>{0x202020, d.Global1, d.Global1, d.Global2}));

  // One channel at 128 or above makes the colour light.
  TSkinSource light{"Elegant", 0xF0C8F0, 0x10C010, 0x8000FF};
  const TSkinColours l = SkinColours_Derive(light);
  EXPECT_EQ(l.Saturation, 0);
  EXPECT_EQ(l.EditContrast1, Color_Brightness(0x8000FF, 70));
  EXPECT_EQ(l.EditContrast2, Color_Brightness(0x8000FF, 40));
  EXPECT_EQ(l.Second2, Color_Brightness(0x10C010, 90));
  EXPECT_EQ(l.Global1, Color_Brightness(0xF0C8F0, 85));
  EXPECT_EQ(l.PanelBrush[0], 0xAAAAAA);
  EXPECT_EQ(l.PanelBrush[1], 0xC0C0C0);
  EXPECT_EQ(l.PanelRotate[0], 0xB2B2B2);
  EXPECT_EQ(l.PanelRotate[1], 0xB2B2B2);
}

TEST(SkinColours, TheStyleSheetCarriesTheSkin) {
  // The nine channel values all differ, so swapped channels or mixed-up rules would show.
  const TSkinSource skin{"Forest", 0x204060, 0x80A0C0, 0xFFEEDD};
  const TSkinSource back = Skin_FromStyleSheet(Skin_StyleSheet(skin));
  EXPECT_EQ(back.Name, "Forest");
  EXPECT_EQ(back.GlobalColor, 0x204060);
  EXPECT_EQ(back.SecondColor, 0x80A0C0);
  EXPECT_EQ(back.EditColor, 0xFFEEDD);
  // #rrggbb has red first; the colour value red in the low byte.
  EXPECT_EQ(Skin_FromStyleSheet("QWidget { background-color: #102030; }").GlobalColor, 0x302010);
  // A selector that only starts the same, a broken rule and no sheet keep the defaults.
  const TSkinSource defaults;
  for (const char* sheet :
       {"QWidgetX { background-color: #102030; }", "QLineEdit { background-color: #12zz45 }",
        "QPushButton { background-color: #12", ""}) {
    const TSkinSource s = Skin_FromStyleSheet(sheet);
    EXPECT_EQ(s.GlobalColor, defaults.GlobalColor) << sheet;
    EXPECT_EQ(s.SecondColor, defaults.SecondColor) << sheet;
    EXPECT_EQ(s.EditColor, defaults.EditColor) << sheet;
  }
}

TEST(ZoneSplitters, ASplitterMovesOnlyItsBorderWithinTheRoomOfItsZones) {
  struct TCase {
    int Tag;
    int32_t Size;
    bool Accepted;
    int32_t CutSize;
    TZoneWidths After;
  };
  // Tag n moves the border between widths n-1 and n, whose sum stays the same: tag 1 shares 50 +
  // 20 = 70, so a wish for 80 is cut to 70 and reported as not accepted. Tags 0 and 6 leave size
  // and widths as they were.
  const TZoneWidths start = {50, 20, 60, 40, 30, 10};
  const TCase cases[] = {
      {1, 60, true, 60, {60, 10, 60, 40, 30, 10}},
      {1, 80, false, 70, {70, 0, 60, 40, 30, 10}},
      {3, 0, true, 0, {50, 20, 0, 100, 30, 10}},
      {5, 45, false, 40, {50, 20, 60, 40, 40, 0}},
      {5, -5, false, 0, {50, 20, 60, 40, 0, 40}},
      {0, 10, false, 10, start},
      {6, 10, false, 10, start},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag);
    int32_t size = c.Size;
    EXPECT_EQ(ZoneSplitter_CanResize(start, c.Tag, size), c.Accepted);
    EXPECT_EQ(size, c.CutSize);
    TZoneWidths widths = start;
    ZoneSplitter_Move(widths, c.Tag, size);
    EXPECT_EQ(widths, c.After);
  }
}

}  // namespace

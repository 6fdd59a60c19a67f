// The pictures and marker models every screen shares, loaded once at start: army and item slots
// and selection frames, locks, status and characteristic icons, talent arrows, trade and save
// buttons, and the battle field's hex markers and the map's path arrow.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Tv6_System/Files.h"
#include "tools/WorldMaker/IconDrawing.h"
#include "tools/WorldMaker/InterfaceKit.h"
#include "tools/WorldMaker/ModelBuilder.h"
#include "tools/WorldMaker/Symbols.h"
#include "tools/WorldMaker/WorldMaker.h"

namespace {

// Both folders are relative to the output folder and end in a slash, so file names are appended
// directly.
const std::string kCommon = "Interface/Common/";
const std::string kWindows = "Interface/Windows/";
const TRgba kGold = Rgba(0xD8B040), kSteel = Rgba(0xC8CDD4), kDark = Rgba(0x1E140A), kRed = Rgba(0xC03020),
            kGreen = Rgba(0x50A040), kBlue = Rgba(0x4070C0), kParchment = Rgba(0xEADCB4);

// The DDS pictures go through here to get DXT5, which stores graded alpha; the glows and faint
// marks depend on it. The .tga files call World_WritePicture directly without naming a format.
bool Write(const std::string& out, const std::string& relative, const TPicture& picture) {
  return World_WritePicture(out, relative, picture, TDxt::Dxt5);
}

// A soft glowing rim: the selection frames are tinted by the screens, so they are drawn white.
TPicture Glow(int32_t width, int32_t height, float thickness) {
  TPicture p(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Distances are taken from the pixel's centre to the nearer side, so the outermost pixels
      // have 0.5 and the rim is the same on all four sides.
      const float dx = std::min(float(x) + 0.5f, float(width) - float(x) - 0.5f);
      const float dy = std::min(float(y) + 0.5f, float(height) - float(y) - 0.5f);
      const float d = std::min(dx, dy);
      // With t = d / thickness the curve is 0 at the border, rises quickly, and falls back to 0 at
      // t = 1. Its peak is at t = 0.7 / 1.7, about 0.41, where it reaches about 0.82. For a
      // thickness of 9 the brightest line therefore lies about 3.7 pixels in. The d < thickness
      // test keeps the factor 1 - t from going negative.
      const float a = d < thickness ? std::pow(d / thickness, 0.7f) * (1.0f - d / thickness) * 2.6f : 0.0f;
      p.At(x, y) = {1, 1, 1, std::clamp(a, 0.0f, 1.0f)};
    }
  return p;
}

// All parts scale with s, half the shorter side, so the lock keeps its shape in pictures of any
// proportion. For 86 by 71, s is 35.5 and cy is 41.5: the shackle's top is at about y = 14 and the
// body's bottom at about y = 61.
TPicture Padlock(int32_t width, int32_t height) {
  TPicture p(width, height);
  const float cx = float(width) / 2, cy = float(height) / 2 + 6, s = float(std::min(width, height)) * 0.5f;
  Draw_Ellipse(p, cx, cy - s * 0.35f, s * 0.36f, s * 0.42f, kSteel);
  Draw_Ellipse(p, cx, cy - s * 0.35f, s * 0.22f, s * 0.28f, {0, 0, 0, 0});
  for (int32_t y = 0; y < height; ++y)  // cut the shackle's inside back to clear
    for (int32_t x = 0; x < width; ++x) {
      const float dx = (float(x) + 0.5f - cx) / (s * 0.22f),
                  dy = (float(y) + 0.5f - (cy - s * 0.35f)) / (s * 0.28f);
      // Assigning through At replaces the pixel, alpha included, so the steel drawn before is
      // really removed and the panel shows through the shackle.
      if (dx * dx + dy * dy < 1) p.At(x, y) = {0, 0, 0, 0};
    }
  // The body must come after the cut. The hole reaches down to cy - 0.07 s, just below the body's
  // top edge at cy - 0.1 s, so cutting later would bite a sliver out of the gold.
  Draw_Rect(p, cx - s * 0.5f, cy - s * 0.1f, cx + s * 0.5f, cy + s * 0.55f, kGold);
  Draw_Disc(p, cx, cy + s * 0.18f, s * 0.09f, kDark);
  Draw_Rect(p, cx - s * 0.04f, cy + s * 0.18f, cx + s * 0.04f, cy + s * 0.4f, kDark);
  Picture_Outline(p, kDark);
  Picture_Shade(p, 0.5f);
  return p;
}

// An icon on a clear ground: a symbol, outlined so it reads on any panel.
TPicture Icon(TSymbol symbol, const TRgba& colour, int32_t size = 32) {
  TPicture p(size, size);
  // The symbol takes 80 percent of the picture, which leaves room around it for the outline. At
  // size 32 it is 25.6 across, with 3.2 pixels free on each side.
  Symbol_Draw(p, symbol, float(size) / 2, float(size) / 2, float(size) * 0.8f, colour);
  Picture_Outline(p, kDark);
  Picture_Shade(p, 0.4f);
  return p;
}

TPicture Coins(int32_t size) {
  TPicture p(size, size);
  const float s = float(size);
  // The stack is drawn from the bottom coin up, with y going from 0.78 s to 0.42 s, so each coin
  // covers the back of the one below. The gold face sits 0.03 s above its dark copy, which leaves
  // a dark crescent showing as the coin's edge.
  for (int32_t i = 0; i < 4; ++i) {
    const float y = s * (0.78f - 0.12f * float(i));
    Draw_Ellipse(p, s * 0.5f, y, s * 0.34f, s * 0.12f, Rgba(0x8A6A20));
    Draw_Ellipse(p, s * 0.5f, y - s * 0.03f, s * 0.34f, s * 0.12f, kGold);
  }
  // A loose coin lies in front of the stack. The smaller, darker disc inside it leaves the lighter
  // one visible as a rim.
  Draw_Disc(p, s * 0.7f, s * 0.35f, s * 0.2f, Rgba(0xF0C850));
  Draw_Disc(p, s * 0.7f, s * 0.35f, s * 0.13f, Rgba(0xD8A830));
  Picture_Outline(p, kDark);
  return p;
}

TPicture Hourglass(const TRgba& sand) {
  TPicture p(64, 64);
  Draw_Rect(p, 14, 6, 50, 11, Rgba(0x7A5430));
  Draw_Rect(p, 14, 53, 50, 58, Rgba(0x7A5430));
  // The glass narrows to a waist four pixels wide at y = 32, between x = 30 and x = 34. It is
  // translucent and goes down before the sand, so the sand keeps its full colour.
  Draw_Polygon(p, {{18, 11}, {46, 11}, {34, 32}, {46, 53}, {18, 53}, {30, 32}}, Rgba(0xC8E0F0, 0.55f));
  Draw_Polygon(p, {{22, 14}, {42, 14}, {33, 28}, {31, 28}}, sand);
  Draw_Polygon(p, {{32, 40}, {44, 53}, {20, 53}}, sand);
  Picture_Outline(p, kDark);
  return p;
}

TPicture RetreatFlag() {
  TPicture p(64, 64);
  Draw_Line(p, 18, 6, 18, 58, 3, Rgba(0x7A5430));
  // The point at (46, 22) lies further in than the corners above and below it, which gives the
  // flag its notched end. The gold shape under it is an arrow pointing left, with its tip at (14,
  // 50).
  Draw_Polygon(p, {{19, 8}, {52, 12}, {46, 22}, {52, 32}, {19, 30}}, Rgba(0xF4F0E4));
  Draw_Polygon(p, {{40, 46}, {26, 46}, {26, 40}, {14, 50}, {26, 60}, {26, 54}, {40, 54}}, kGold);
  Picture_Outline(p, kDark);
  return p;
}

// A unit-line arrow pointing up from a node to its follow-up: the narrow one straight up, the wider
// ones from the parent at the bottom right up to a follow-up on the left (mirrored for the right).
TPicture TalentArrow(int32_t length, bool active) {
  TPicture p(length, 30);
  const TRgba colour = active ? Rgba(0xF0C850) : Rgba(0x6A6258);
  const float w = float(length);
  // Of the lengths used by the talents job, 26 takes the upright form, while 96 and 144 take the
  // slanted one.
  if (length < 40) {
    Draw_Rect(p, w / 2 - 3, 12, w / 2 + 3, 30, colour);
    Draw_Polygon(p, {{w / 2, 1}, {w / 2 + 10, 13}, {w / 2 - 10, 13}}, colour);
  } else {
    // The head has fixed coordinates at the top left and the shaft starts 4 pixels from the right
    // side. A longer picture therefore only stretches and flattens the shaft, and the head stays
    // the same.
    Draw_Line(p, w - 4, 28, 14, 9, 6, colour);
    Draw_Polygon(p, {{2, 3}, {20, 2}, {13, 17}}, colour);
  }
  Picture_Outline(p, kDark);
  return p;
}

// Paste keeps the picture's pixels; this lays the overlay over them.
void Over(TPicture& base, const TPicture& overlay) {
  // Both pictures are aligned at their top left corner and only the area they share is touched, so
  // a larger overlay is cropped and a larger base keeps its remaining pixels.
  for (int32_t y = 0; y < std::min(base.Height(), overlay.Height()); ++y)
    for (int32_t x = 0; x < std::min(base.Width(), overlay.Width()); ++x)
      base.Blend(x, y, overlay.At(x, y), 1);
}

// The mark is a faint watermark: no outline, and an alpha of 0.35 so that the slot's own ground
// stays visible through it.
TPicture MarkedSlot(int32_t size, const TRgba& tint, TSymbol symbol) {
  TPicture p = Ui_Slot(size, size, tint);
  TPicture mark(size, size);
  Symbol_Draw(mark, symbol, float(size) / 2, float(size) / 2, float(size) * 0.45f, Rgba(0x8A8070, 0.35f));
  Over(p, mark);
  return p;
}

// The sign is drawn and outlined on its own clear picture first. Outlining after it was laid on
// the slot would work on the slot's shape instead of the symbol's.
TPicture SignOverSlot(int32_t size, const TRgba& tint, TSymbol symbol, const TRgba& colour) {
  TPicture p = Ui_Slot(size, size, tint);
  TPicture mark(size, size);
  Symbol_Draw(mark, symbol, float(size) / 2, float(size) / 2, float(size) * 0.6f, colour);
  Picture_Outline(mark, kDark);
  Over(p, mark);
  return p;
}

TPicture HexGrid() {
  TPicture p(256, 256);
  // r is the distance from centre to corner. Columns then lie r times the root of 3 apart, about
  // 55.4 pixels, and rows 1.5 r apart, which is 48.
  const float r = 32;
  const float w = r * std::sqrt(3.0f);
  // Starting at -1 covers the cells cut by the top and left sides. The last row and column, 5,
  // have centres at y = 240 and x = 277 or more, so their hexes reach past the far sides of the
  // 256 pixel picture.
  for (int32_t row = -1; row < 6; ++row)
    for (int32_t col = -1; col < 6; ++col) {
      // Every second row is shifted by half a column. The test is != 0 because -1 % 2 is -1 in
      // C++; comparing with 1 would leave row -1 unshifted and break the pattern at the top.
      const float cx = float(col) * w + (row % 2 != 0 ? w / 2 : 0), cy = float(row) * r * 1.5f;
      for (int32_t k = 0; k < 6; ++k) {
        // Corners start at 30 degrees and follow every 60, so the hexes stand on a point. Each
        // cell draws all six of its sides, so a side between two cells is drawn twice.
        const float a0 = float(M_PI) / 6 + float(k) * float(M_PI) / 3, a1 = a0 + float(M_PI) / 3;
        Draw_Line(p, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
                  cy + r * std::sin(a1), 2, Rgba(0xFFFFFF, 0.45f));
      }
    }
  return p;
}

// Nothing is drawn here; each job does its work when it is called with the output folder. The
// lambdas capture nothing and use only the file's constants and helpers. Writes are chained so
// that the first failure ends the job with false, while files already written stay on disk.
void AddPictures(std::vector<TWorldJob>& jobs) {
  jobs.push_back({"army slots", [](const std::string& out) {
                    return Write(out, kCommon + "Army_Locked.DDS", Padlock(86, 71)) &&
                           Write(out, kCommon + "Army_Selection.DDS", Glow(96, 76, 9)) &&
                           Write(out, kWindows + "Common/slot_army.DDS", Ui_Slot(96, 76, Rgba(0x9C7A3C))) &&
                           Write(out, kWindows + "Common/slot_army_active.DDS",
                                 Ui_Slot(96, 76, Rgba(0xF0C850))) &&
                           Write(out, kWindows + "Common/slot_melee.DDS",
                                 MarkedSlot(76, Rgba(0x9C7A3C), TSymbol::Sword)) &&
                           Write(out, kWindows + "Common/slot_range.DDS",
                                 MarkedSlot(76, Rgba(0x9C7A3C), TSymbol::Arrow)) &&
                           Write(out, kWindows + "Common/slot_support.DDS",
                                 MarkedSlot(76, Rgba(0x9C7A3C), TSymbol::Heart));
                  }});
  jobs.push_back(
      {"shared icons", [](const std::string& out) {
         const std::string icons = kWindows + "Common/Icons/";
         struct TNamedIcon {
           const char* Name;
           TSymbol Symbol;
           uint32_t Colour;
         };
         const TNamedIcon named[] = {
             {"Weapon_Sword", TSymbol::Sword, 0xC8CDD4},      {"Weapon_Bow", TSymbol::Arrow, 0xB08850},
             {"Charact_SpellPower", TSymbol::Star, 0x9070F0}, {"Charact_WoundHeal", TSymbol::Cross, 0x50C050},
             {"Status_Wounded", TSymbol::Drop, 0xC02020},     {"HorseShoe", TSymbol::Crescent, 0xB0B4B8},
             {"Unit_Companion", TSymbol::Crown, 0xF0C850},    {"Unit_Harrison", TSymbol::Tower, 0x7090C0},
             {"Unit_Mercenary", TSymbol::Disc, 0xD8B040},     {"NoIcon", TSymbol::Disc, 0x707070}};
         // The names in the table carry neither folder nor extension; both are added here. The
         // colours are plain 0xRRGGBB numbers that Rgba turns into opaque colours.
         for (const TNamedIcon& icon : named)
           if (!World_WritePicture(out, icons + icon.Name + ".tga", Icon(icon.Symbol, Rgba(icon.Colour))))
             return false;
         // The up, down and both-ways arrows of changed statistics.
         TPicture up(32, 32), down(32, 32), both(32, 32);
         Draw_Polygon(up, {{16, 3}, {28, 17}, {21, 17}, {21, 29}, {11, 29}, {11, 17}, {4, 17}}, kGreen);
         // This is the up arrow mirrored about y = 16: each y becomes 32 - y, so the tip moves
         // from 3 to 29. A change to one shape needs the same change in the other.
         Draw_Polygon(down, {{16, 29}, {28, 15}, {21, 15}, {21, 3}, {11, 3}, {11, 15}, {4, 15}}, kRed);
         Draw_Polygon(both, {{10, 2}, {18, 12}, {2, 12}}, kGreen);
         // The red arrow is the green one turned half a turn about the centre (16, 16): the tip
         // (10, 2) becomes (22, 30). The shafts drawn below follow the same rule.
         Draw_Polygon(both, {{22, 30}, {30, 20}, {14, 20}}, kRed);
         Draw_Rect(both, 7, 12, 13, 22, kGreen);
         Draw_Rect(both, 19, 10, 25, 20, kRed);
         // The loop goes over pointers so that the outline lands on the pictures themselves; a
         // list of the pictures by value would outline copies.
         for (TPicture* p : {&up, &down, &both}) Picture_Outline(*p, kDark);
         return World_WritePicture(out, icons + "Icon_Arrow_Up.tga", up) &&
                World_WritePicture(out, icons + "Icon_Arrow_Down.tga", down) &&
                World_WritePicture(out, icons + "Icon_Arrows_Both.tga", both);
       }});
  jobs.push_back({"saving and gold", [](const std::string& out) {
                    // A scroll with a quill: the game is writing its book.
                    TPicture saving(64, 64);
                    Draw_Rect(saving, 12, 14, 48, 54, kParchment);
                    // The rolled edges are ellipses centred on the sheet's two sides. Their half
                    // height of 20 around y = 34 spans 14 to 54, exactly the sheet's height.
                    Draw_Ellipse(saving, 12, 34, 5, 20, Rgba(0xC9B58A));
                    Draw_Ellipse(saving, 48, 34, 5, 20, Rgba(0xC9B58A));
                    for (int32_t line = 0; line < 4; ++line)
                      Draw_Line(saving, 18, 22 + 8 * float(line), 40, 22 + 8 * float(line), 1.5f,
                                Rgba(0x6A5A40));
                    // The quill comes after the written lines so that it lies over them, and its
                    // darker shaft goes on top of the feather.
                    Draw_Polygon(saving, {{58, 4}, {62, 8}, {34, 46}, {30, 48}, {32, 42}}, Rgba(0xF4F4F0));
                    Draw_Line(saving, 46, 22, 31, 47, 1.5f, Rgba(0x404040));
                    Picture_Outline(saving, kDark);
                    Picture_Shade(saving, 0.3f);
                    TPicture sign(96, 96);
                    Draw_Star(sign, 48, 48, 44, 20, 8, Rgba(0xFFE070));
                    Symbol_Draw(sign, TSymbol::Arrow, 48, 48, 40, Rgba(0x50A030));
                    Picture_Outline(sign, kDark);
                    return Write(out, kCommon + "Saving_Icon.DDS", saving) &&
                           Write(out, kWindows + "_OldGraphics/Gold.DDS", Coins(32)) &&
                           Write(out, kWindows + "_OldGraphics/NewLevelSign.DDS", sign) &&
                           Write(out, kCommon + "HEX_grid.DDS", HexGrid());
                  }});
  // The hint pop-ups' frame: a gold band tiled along each side and a studded top-right corner
  // the hints turn for the other three.
  jobs.push_back({"hint frame", [](const std::string& out) {
                    // The band's five shades run from the outer edge inwards. The corner picture
                    // uses the same list, so the sides and corners keep matching when a shade
                    // changes.
                    const uint32_t band[5] = {0x2A1A0A, 0xF4D890, 0xD0A848, 0x8C6820, 0x2A1A0A};
                    TPicture line(16, 12), corner(27, 15);
                    for (int32_t x = 0; x < 16; ++x) {
                      // The band fills rows 3 to 7 and a translucent shadow follows in row 8.
                      // Every column is the same, so the picture can repeat along x without a
                      // seam.
                      for (int32_t r = 0; r < 5; ++r) line.At(x, 3 + r) = Rgba(band[r]);
                      line.At(x, 8) = Rgba(0x000000, 0.35f);
                    }
                    for (int32_t r = 0; r < 5; ++r) {
                      // Each shade forms an L, one pixel further in than the last: shade 0 runs
                      // along row 4 and down column 22, shade 4 along row 8 and down column 18.
                      // Shortening the row by r makes the shades meet on a diagonal.
                      for (int32_t x = 0; x <= 22 - r; ++x) corner.At(x, 4 + r) = Rgba(band[r]);
                      for (int32_t y = 4 + r; y < 15; ++y) corner.At(22 - r, y) = Rgba(band[r]);
                    }
                    // The stud is a diamond around the pixel (20, 6), where the middle shades of
                    // both arms cross. Measured between pixel centres d is a whole number: 0 to 2
                    // is the highlight, 3 and 4 gold, 5 and 6 the dark rim. It reaches x = 26, the
                    // last column, and is drawn last to cover the crossing.
                    for (int32_t y = 0; y < 15; ++y)
                      for (int32_t x = 0; x < 27; ++x) {
                        const float d =
                            std::fabs(float(x) + 0.5f - 20.5f) + std::fabs(float(y) + 0.5f - 6.5f);
                        if (d <= 6.0f)
                          corner.At(x, y) = Rgba(d >= 5.0f ? 0x2A1A0A : d < 2.5f ? 0xFFF0C0 : 0xD8B048);
                      }
                    return Write(out, kCommon + "LittleFrame_line.DDS", line) &&
                           Write(out, kCommon + "LittleFrame_corner.DDS", corner);
                  }});
  // The top-scores board's feat icons, the tutorials book's close and exit buttons and its list's
  // marker.
  jobs.push_back({"front extras", [](const std::string& out) {
                    struct TFeat {
                      const char* Name;
                      TSymbol Symbol;
                      uint32_t Colour;
                    };
                    const TFeat feats[] = {{"Bonus_DuelOfHonor", TSymbol::Sword, 0xE8E0C8},
                                           {"Bonus_BlessedWeapon", TSymbol::Sun, 0xF8E070},
                                           {"Bonus_FlameOfFaith", TSymbol::Flame, 0xF09040},
                                           {"Bonus_Poisoned", TSymbol::Drop, 0x70C040},
                                           {"Charact_DistantArmor", TSymbol::Lozenge, 0x8090A0},
                                           {"Bonus_HolySoul", TSymbol::Cross, 0xF0F0FF},
                                           {"Bonus_TournamentWinner", TSymbol::Crown, 0xF0C850},
                                           {"Bonus_TerribleCurse", TSymbol::Skull, 0xB080E0},
                                           {"Skill_Book", TSymbol::Star, 0x9070F0},
                                           {"Bonus_Undead", TSymbol::Skull, 0xC8C0B0},
                                           {"Charact_MeleeArmor", TSymbol::Tower, 0xA0A8B0},
                                           {"Bonus_Counterblow", TSymbol::Bolt, 0xF0D040},
                                           {"Charact_Health", TSymbol::Heart, 0xD03030},
                                           {"Unit_Companion", TSymbol::Crown, 0xF0C850},
                                           {"Unit_Mercenary", TSymbol::Disc, 0xD8B040}};
                    // These icons are 40 pixels and .dds files in another folder, so names that
                    // also occur among the shared icons do not overwrite those.
                    for (const TFeat& feat : feats)
                      if (!Write(out, std::string("Interface/Big/Common/Icons/") + feat.Name + ".dds",
                                 Icon(feat.Symbol, Rgba(feat.Colour), 40)))
                        return false;
                    // The file names use their own words for the states: "inactive" is the button
                    // at rest, "active" the one under the pointer, "click" the one held down.
                    const std::pair<const char*, TUiButtonState> states[] = {
                        {"inactive", TUiButtonState::Normal},
                        {"active", TUiButtonState::Hover},
                        {"click", TUiButtonState::Pressed}};
                    for (const auto& [name, state] : states) {
                      TPicture exit = Ui_Button(48, 48, state);
                      // The cross is drawn on a clear picture and laid over the button. Both
                      // strokes run between 15 and 33, so they meet at 24, the middle of the 48
                      // pixel button.
                      TPicture cross(48, 48);
                      Draw_Line(cross, 15, 15, 33, 33, 4, Rgba(0xF4E6B0));
                      Draw_Line(cross, 33, 15, 15, 33, 4, Rgba(0xF4E6B0));
                      Over(exit, cross);
                      if (!Write(out, kWindows + "Common/button_main_menu_01_" + name + ".DDS",
                                 Ui_Button(220, 44, state)) ||
                          !Write(out, kWindows + "Common/exit_button_" + name + ".DDS", exit))
                        return false;
                    }
                    return Write(out, kCommon + "marker.DDS", Ui_Bar(256, 28, Rgba(0xE2B050, 0.45f)));
                  }});
  jobs.push_back({"battle action icons", [](const std::string& out) {
                    const std::string folder = kCommon + "Icons/Abilities/";
                    // Each picture is drawn once and its three files are derived from it: as drawn
                    // for Simple, lightened for Lighten, greyed for Putted. The shapes therefore
                    // match exactly when one file replaces another.
                    const TPicture sand = Hourglass(Rgba(0xE0C070)), flag = RetreatFlag();
                    TPicture trophy(89, 89);
                    Draw_Polygon(trophy, {{24, 14}, {65, 14}, {60, 44}, {44, 54}, {29, 44}}, kGold);
                    Draw_Rect(trophy, 40, 52, 49, 66, kGold);
                    Draw_Rect(trophy, 28, 66, 61, 74, Rgba(0x8A6A20));
                    Draw_Ellipse(trophy, 20, 26, 8, 11, {0, 0, 0, 0});
                    Draw_Line(trophy, 24, 18, 14, 26, 3, kGold);
                    Draw_Line(trophy, 65, 18, 75, 26, 3, kGold);
                    Picture_Outline(trophy, kDark);
                    Picture_Shade(trophy, 0.5f);
                    return World_WritePicture(out, folder + "Sandglass_Simple.tga", sand) &&
                           World_WritePicture(out, folder + "Sandglass_Lighten.tga",
                                              Picture_Lightened(sand)) &&
                           World_WritePicture(out, folder + "Sandglass_Putted.tga", Picture_Greyed(sand)) &&
                           World_WritePicture(out, folder + "Retreat_Simple.tga", flag) &&
                           World_WritePicture(out, folder + "Retreat_Lighten.tga", Picture_Lightened(flag)) &&
                           World_WritePicture(out, folder + "Retreat_Putted.tga", Picture_Greyed(flag)) &&
                           Write(out, kCommon + "Icons/Items/" + TrophyItemIcon + ".DDS", trophy);
                  }});
  jobs.push_back(
      {"talents", [](const std::string& out) {
         const std::string tent = kWindows + "Tent/";
         const char* suffix[] = {"", "_02", "_03"};
         // This list runs in step with suffix: the plain name gets the 26 pixel arrow, "_02" the
         // 96 and "_03" the 144. Both lists and the loop's bound must change together.
         const int32_t length[] = {26, 96, 144};
         for (int32_t i = 0; i < 3; ++i)
           if (!Write(out, tent + "talent_arrow_inactive" + suffix[i] + ".DDS",
                      TalentArrow(length[i], false)) ||
               !Write(out, tent + "talent_arrow_active" + suffix[i] + ".DDS", TalentArrow(length[i], true)))
             return false;
         return Write(out, kWindows + "Common/slot_talent_inactive.DDS", Ui_Slot(70, 83, Rgba(0x6A6258))) &&
                Write(out, kWindows + "Common/slot_talent_active.DDS", Ui_Slot(70, 83, Rgba(0xF0C850)));
       }});
  jobs.push_back({"inventory", [](const std::string& out) {
                    const std::string inv = kWindows + "Inventory/", shop = kWindows + "Building/";
                    const TRgba rim = Rgba(0x9C7A3C), green = Rgba(0x60C050), red = Rgba(0xD04030);
                    TPicture dead(48, 48), wounded(48, 48), noMoney(48, 48);
                    Symbol_Draw(dead, TSymbol::Skull, 24, 24, 40, Rgba(0xE8E4D8));
                    Symbol_Draw(wounded, TSymbol::Drop, 24, 24, 40, Rgba(0xC02020));
                    // The coins arrive already outlined, so noMoney is left out of the outline
                    // loop below and its red stroke stays without a dark edge.
                    noMoney.Paste(Coins(48), 0, 0);
                    Draw_Line(noMoney, 6, 42, 42, 6, 5, kRed);
                    for (TPicture* p : {&dead, &wounded}) Picture_Outline(*p, kDark);
                    return World_WritePicture(out, inv + "Dead.tga", dead) &&
                           World_WritePicture(out, inv + "Wounded.tga", wounded) &&
                           World_WritePicture(out, inv + "NoMoney.tga", noMoney) &&
                           Write(out, inv + "slot_character.DDS",
                                 SignOverSlot(96, rim, TSymbol::Crown, Rgba(0x8A8070, 0.4f))) &&
                           Write(out, inv + "slot_amulets.DDS",
                                 SignOverSlot(70, rim, TSymbol::Lozenge, Rgba(0x8A8070, 0.4f))) &&
                           Write(out, inv + "slot_default.DDS", Ui_Slot(98, 98, rim)) &&
                           Write(out, inv + "slot_inventory.DDS", Ui_Slot(96, 96, rim)) &&
                           Write(out, inv + "slot_inventory_green.DDS", Ui_Slot(96, 96, green)) &&
                           Write(out, inv + "slot_inventory_red.DDS", Ui_Slot(96, 96, red)) &&
                           Write(out, shop + "slot_shop_inactive.DDS", Ui_Slot(96, 96, Rgba(0x6A5A40))) &&
                           Write(out, shop + "slot_shop_inactive_green.DDS",
                                 Ui_Slot(96, 96, Rgba(0x407A38))) &&
                           Write(out, shop + "slot_shop_inactive_red.DDS", Ui_Slot(96, 96, Rgba(0x8A3028))) &&
                           Write(out, shop + "slot_shop_active.DDS", Ui_Slot(96, 96, Rgba(0xF0C850))) &&
                           Write(out, shop + "slot_shop_active_green.DDS", Ui_Slot(96, 96, green)) &&
                           Write(out, shop + "slot_shop_active_red.DDS", Ui_Slot(96, 96, red)) &&
                           Write(out, kCommon + "Item_Locked.DDS", Padlock(91, 91)) &&
                           Write(out, kCommon + "Invent_Selection.DDS", Glow(96, 96, 10)) &&
                           Write(out, kCommon + "Invent_Selection_Long.DDS", Glow(96, 376, 10)) &&
                           Write(out, kCommon + "Invent_Selection_List.DDS", Glow(400, 48, 8));
                  }});
  jobs.push_back({"trade buttons", [](const std::string& out) {
                    const std::string common = kWindows + "Common/";
                    const std::pair<const char*, TUiButtonState> states[] = {
                        {"inactive", TUiButtonState::Normal},
                        {"click", TUiButtonState::Pressed},
                        {"active", TUiButtonState::Hover},
                        {"disabled", TUiButtonState::Disabled}};
                    // Unlike the menu buttons, the trade button also has a disabled picture. The
                    // coin is the same in all four; only the button under it follows the state.
                    for (const auto& [name, state] : states) {
                      TPicture button = Ui_Button(128, 40, state);
                      TPicture coin = Coins(28);
                      // Over always starts at the top left corner, so the coin is blended by hand
                      // with an offset. At y + 6 the 28 pixel coin has 6 pixels free above and
                      // below in the 40 pixel button.
                      for (int32_t y = 0; y < 28; ++y)
                        for (int32_t x = 0; x < 28; ++x) button.Blend(x + 10, y + 6, coin.At(x, y), 1);
                      if (!Write(out, common + "button_trade_" + name + ".DDS", button)) return false;
                    }
                    return true;
                  }});
}

// ---- Models ----

TModelPart FlatPart(const std::string& name, const std::string& texture) {
  // The part is returned with its name, format and single texture set but an empty mesh; the
  // caller has to add the geometry.
  TModelPart part;
  part.Name = name;
  part.Format = 3;
  part.Textures = {{0, texture}};
  return part;
}

// A flat quad on the ground (y = 0), both sides, from the corner points in x, z.
void GroundQuad(TMeshBuilder& mesh, TPoint2 a, TPoint2 b, TPoint2 c, TPoint2 d) {
  // The second coordinate of each point becomes z. The corners must be given in order around the
  // quad, or it would cross itself.
  mesh.Quad({a.x, 0, a.y}, {b.x, 0, b.y}, {c.x, 0, c.y}, {d.x, 0, d.y}, {0, 0, 1, 1}, true);
}

// The angle is measured from the z axis towards x: 0 gives (0, radius) and a quarter turn gives
// (radius, 0). The result's y stands for z, as GroundQuad expects.
TPoint2 Polar(float radius, float angle) { return {radius * std::sin(angle), radius * std::cos(angle)}; }

// The hex marker's ring: corner radii of its inner and outer edges, and half the span of the
// picture laid flat over it.
constexpr float kHexInner = 1.05f, kHexOuter = 1.25f, kHexSpan = 1.3f;

// The corner radius of the hex (edges facing the six neighbours) through the point (x, z).
float HexRadius(float x, float z) {
  const float pi = float(M_PI);
  // The apothem is the point's greatest reach along the six neighbour directions, 60 degrees
  // apart. Starting from 0 is enough, because of two opposite directions one is never negative.
  // Dividing by cos 30 degrees turns it into a corner radius: (0, 1), the middle of an edge, gives
  // 1 / 0.866 = 1.155, while the corner (0.5, 0.866) gives 1.
  float apothem = 0;
  for (int32_t n = 0; n < 6; ++n)
    apothem = std::max(apothem, x * std::sin(float(n) * pi / 3) + z * std::cos(float(n) * pi / 3));
  return apothem / std::cos(pi / 6);
}

// The ring's picture, laid over the parts from above: every part shows its own stretch of it.
TPicture HexRingPicture(int32_t size) {
  TPicture ring(size, size);
  // The width of one pixel in model units: 2.6 / 256, about 0.0102, for the picture the marker job
  // asks for.
  const float pixel = 2 * kHexSpan / float(size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const float r = HexRadius((float(x) + 0.5f) * pixel - kHexSpan, (float(y) + 0.5f) * pixel - kHexSpan);
      // Soft by a pixel at both edges, brightest along the middle.
      const float edge = std::min(r - kHexInner, kHexOuter - r) / pixel;
      // edge counts pixels inwards from the nearer rim and is negative outside the ring. Alpha is
      // thus 0 outside, climbs over one pixel, and stays at 0.85 across the rest. At 256 pixels
      // the radius range of 0.2 is about 20 pixels, so nearly all of it has the full value.
      const float alpha = std::clamp(edge, 0.0f, 1.0f) * 0.85f;
      ring.At(x, y) = Rgba(0xF4ECD0, alpha);
    }
  return ring;
}

// The 18 parts of the hex marker's ring: each edge in three, its ends (R, L) pointing to the
// cells between two neighbours and its middle (C) to the neighbour across it. The game turns the
// model a quarter turn about the vertical when it loads it. The texture lies flat over the whole
// ring, so that the parts together show the picture once.
std::vector<TModelPart> HexParts(const std::string& texture) {
  std::vector<TModelPart> parts;
  const float pi = float(M_PI);
  for (int32_t n = 1; n <= 6; ++n) {
    // For n = 1 this is -240 degrees, the same direction as 120, and each further n adds 60. The
    // centres are thus whole multiples of 60 degrees, the directions HexRadius tests, so the mesh
    // edges lie on the ring in the picture.
    const float centre = -5 * pi / 6 + float(n - 1) * pi / 3 - pi / 2;
    const float a0 = centre - pi / 6, a1 = centre + pi / 6;  // the edge's corners
    const TPoint2 o0 = Polar(kHexOuter, a0), o1 = Polar(kHexOuter, a1), i0 = Polar(kHexInner, a0),
                  i1 = Polar(kHexInner, a1);
    // Points along an edge are mixed on the straight line between its corners, not on an arc, so
    // the three parts together form a straight side.
    auto lerp = [](TPoint2 p, TPoint2 q, float t) {
      return TPoint2{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
    };
    const char* names[] = {"HexPart_R", "HexPart_C", "HexPart_L"};
    for (int32_t k = 0; k < 3; ++k) {
      // Neighbouring parts share the same fraction as end and start, so they meet without
      // overlapping. R covers 0 to 1/3 of the edge starting at a0, C the middle third, and L the
      // rest up to a1.
      const float t0 = float(k) / 3, t1 = float(k + 1) / 3;
      char number[8];
      // The number always has two digits, as in HexPart_R01 and HexPart_L06. These names are how
      // the parts can be told apart in the finished model.
      std::snprintf(number, sizeof number, "%02d", n);
      TModelPart part = FlatPart(std::string(names[k]) + number, texture);
      GroundQuad(part.Mesh, lerp(i0, i1, t0), lerp(o0, o1, t0), lerp(o0, o1, t1), lerp(i0, i1, t1));
      // GroundQuad gives every quad the whole picture, so the coordinates are replaced by the
      // vertex's place in the square the picture covers: x = -1.3 becomes 0, 0 becomes 0.5 and 1.3
      // becomes 1. This is the inverse of the mapping in HexRingPicture, so both must use
      // kHexSpan. The outer corners at 1.25 stay inside the picture.
      for (T3D_Vertex& v : part.Mesh.Vertices) {
        v.UV[0] = (v.Position.x + kHexSpan) / (2 * kHexSpan);
        v.UV[1] = (v.Position.z + kHexSpan) / (2 * kHexSpan);
      }
      parts.push_back(std::move(part));
    }
  }
  return parts;
}

// The two jobs are tied together by file names: the models refer to the DDS files the picture job
// writes, so renaming one means changing both.
void AddModels(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& models) {
  pictures.push_back(
      {"marker pictures", [](const std::string& out) {
         TPicture ring(128, 128), arrow(128, 128), path(64, 64);
         Draw_Disc(ring, 64, 64, 62, {1, 1, 1, 0.9f});
         Draw_Disc(ring, 64, 64, 52, {0, 0, 0, 0});
         for (int32_t y = 0; y < 128; ++y)
           for (int32_t x = 0; x < 128; ++x) {
             // Subtracting 63.5 from the index measures from the pixel's centre to the picture's
             // centre at 64. The pixels within 52 are then overwritten as fully clear.
             const float dx = float(x) - 63.5f, dy = float(y) - 63.5f;
             if (dx * dx + dy * dy < 52 * 52) ring.At(x, y) = {0, 0, 0, 0};
           }
         Draw_Polygon(arrow, {{64, 8}, {112, 64}, {84, 64}, {84, 120}, {44, 120}, {44, 64}, {16, 64}},
                      Rgba(0xF0D060));
         Draw_Polygon(path, {{32, 4}, {58, 34}, {42, 34}, {42, 60}, {22, 60}, {22, 34}, {6, 34}},
                      Rgba(0xF4E6B0));
         Picture_Outline(arrow, kDark);
         Picture_Outline(path, kDark);
         return Write(out, kCommon + "Hex_Marker.DDS", ring) &&
                Write(out, kCommon + "Hex_Parts.DDS", HexRingPicture(256)) &&
                Write(out, kCommon + "Hex_FlatArrow.DDS", arrow) &&
                Write(out, kCommon + "Selections/Arrow.DDS", arrow) &&
                Write(out, kCommon + "Way_Arrow.DDS", path);
       }});
  models.push_back({"marker models", [](const std::string& out) {
                      T3D_Render& render = World_Renderer();
                      // Builds the engine's path inside the output folder, for the textures named
                      // in the models as well as for the model files.
                      auto file = [&out](const std::string& name) {
                        return NativeToEnginePath(out + "/" + kCommon + name);
                      };
                      std::vector<TModelPart> circle{FlatPart("Hex_Circle", file("Hex_Marker.DDS"))};
                      // With a half width of 1.3, the ring between 52 and 62 of 64 pixels lies at
                      // radii of about 1.06 to 1.26, close to kHexInner and kHexOuter. The circle
                      // and the hex ring thus come out about equally large.
                      GroundQuad(circle[0].Mesh, {-1.3f, -1.3f}, {-1.3f, 1.3f}, {1.3f, 1.3f}, {1.3f, -1.3f});
                      std::vector<TModelPart> parts = HexParts(file("Hex_Parts.DDS"));
                      std::vector<TModelPart> flatArrow{FlatPart("Hex_FlatArrow", file("Hex_FlatArrow.DDS"))};
                      GroundQuad(flatArrow[0].Mesh, {-1, -1}, {-1, 1}, {1, 1}, {1, -1});
                      std::vector<TModelPart> way{FlatPart("Pass_arrow", file("Way_Arrow.DDS"))};
                      // The path arrow is 1.2 units across, against 2 for the flat arrow above.
                      // The size comes from the quad alone, whatever the picture's resolution.
                      GroundQuad(way[0].Mesh, {-0.6f, -0.6f}, {-0.6f, 0.6f}, {0.6f, 0.6f}, {0.6f, -0.6f});
                      return Model_Write(render, file("Hex_Circle.D3D"), circle) &&
                             Model_Write(render, file("Hex_Parts.D3D"), parts) &&
                             Model_Write(render, file("Hex_FlatArrow.D3D"), flatArrow) &&
                             Model_Write(render, file("Way_Arrow.D3D"), way);
                    }});
}

}  // namespace

// Only queues the work, after any jobs already in the lists. The marker models also need pictures,
// so AddModels adds to both lists.
void SharedSprites_AddJobs(std::vector<TWorldJob>& pictures, std::vector<TWorldJob>& models) {
  AddPictures(pictures);
  AddModels(pictures, models);
}

#pragma once
// The interface fonts: ten Candara sizes and the Arial numbers, and the two groups of role fonts
// the screens pick from, three of them grey copies.
#include <array>
#include <cstdint>
#include <string>

class T3D_Render;

// The Candara font files in load order; index into TGameFonts::Candara.
enum TCandaraFont : uint8_t {
  font11 = 0,
  font13,
  font15,
  font17,
  font19,
  font21,
  font23,
  font23Stroke,
  font25,
  font30,
};
inline constexpr int32_t CandaraFontCount = 10;
inline constexpr std::array<const char*, CandaraFontCount> CandaraFontFiles = {
    "Candara_11px_white.ini", "Candara_13px_white.ini", "Candara_15px_white.ini", "Candara_17px_white.ini",
    "Candara_19px_white.ini", "Candara_21px_white.ini", "Candara_23px_white.ini", "Candara_23px_stroke.ini",
    "Candara_25px_white.ini", "Candara_30px_white.ini"};
inline constexpr char NumbersFontFile[] = "Arial_9px_numbers.ini";

// Font slots (-1 before Load_Fonts).
struct TGameFonts {
  std::array<int32_t, CandaraFontCount> Candara;
  int32_t Numbers = -1;
  // 13, 15, numbers, 11, 13, 15, 17, 19, 21, 23, 25.
  std::array<int32_t, 11> TextRoles;
  // 13, 15, 19, 19, 21, grey 21, grey 23, 25, 25, 25, grey 25, 19.
  std::array<int32_t, 12> ScreenRoles;
  TGameFonts() {
    Candara.fill(-1);
    TextRoles.fill(-1);
    ScreenRoles.fill(-1);
  }
};

// Loads the fonts of the folder (engine form, trailing backslash) in their order, then sets the
// role groups. Grey 21 and grey 23 are copies coloured (140, 140, 140) with alpha 130; grey 25 is
// a copy coloured (140, 140, 140) with its alpha kept.
void Load_Fonts(T3D_Render& render, const std::string& folder, TGameFonts& fonts);

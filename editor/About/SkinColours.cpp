/*
 * Reads three base colours and a name from a style sheet and derives the editor's shades from
 * them. Skin_FromStyleSheet yields the source that SkinColours_Derive takes, and Skin_StyleSheet
 * writes such a source back as text. Dark base colours get brightness factors above 100 and light
 * ones factors below 100. The result in effect lives in one shared object.
 */
#include "editor/About/SkinColours.h"

#include <cstdio>

namespace {

// One bright channel is enough to fail: pure red, 0x0000FF, is not below 128.
bool EachChannelBelow(int32_t colour, int32_t limit) {
  return (colour & 0xFF) < limit && ((colour >> 8) & 0xFF) < limit && ((colour >> 16) & 0xFF) < limit;
}

// Expects hex digits only; RuleColour checks them before calling. "3a6ea5" is read as 0x3A6EA5 and
// returned as 0xA56E3A.
int32_t Hex(std::string_view text) {
  int32_t rgb = 0;
  for (char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
    rgb = rgb * 16 + digit;
  }
  // #rrggbb to red in the low byte.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// The background colour of the first rule of the selector; false when there is none.
bool RuleColour(std::string_view sheet, std::string_view selector, int32_t& colour) {
  for (size_t pos = sheet.find(selector); pos != std::string_view::npos;
       pos = sheet.find(selector, pos + 1)) {
    const size_t after = pos + selector.size();
    const bool wordStart =
        pos == 0 || sheet[pos - 1] == '}' || sheet[pos - 1] == '\n' || sheet[pos - 1] == ' ';
    // Skips longer names that merely contain the selector, such as "QWidgetItem" for "QWidget",
    // and goes on to the next match.
    if (!wordStart || after >= sheet.size() || (sheet[after] != ' ' && sheet[after] != '{')) continue;
    const size_t open = sheet.find('{', after), close = sheet.find('}', after);
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    const std::string_view body = sheet.substr(open, close - open);
    const size_t key = body.find("background-color:");
    // The first matching rule decides: if it has no usable colour the search ends, and the
    // caller's value stays as it was.
    if (key == std::string_view::npos) return false;
    const size_t hash = body.find('#', key);
    // The '#' and its six digits must fit before the closing brace.
    if (hash == std::string_view::npos || hash + 7 > body.size()) return false;
    const std::string_view digits = body.substr(hash + 1, 6);
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) return false;
    colour = Hex(digits);
    return true;
  }
  return false;
}

std::string HexText(int32_t colour) {
  // Room for '#', six digits and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

}  // namespace

TSkinColours SkinColours_Derive(const TSkinSource& skin) {
  TSkinColours c;
  c.Saturation = skin.Name.find("Heroes") != std::string::npos ? -70 : 0;
  c.EditColor = skin.EditColor;
  const bool darkEdit = EachChannelBelow(skin.EditColor, 128);
  // White is not dark, so its contrasts use 70 and 40; 0x202020 uses 130 and 160.
  c.EditContrast1 = Color_Brightness(skin.EditColor, darkEdit ? 130 : 70);
  c.EditContrast2 = Color_Brightness(skin.EditColor, darkEdit ? 160 : 40);
  c.SecondColor = skin.SecondColor;
  const bool darkSecond = EachChannelBelow(skin.SecondColor, 128);
  c.Second1 = Color_Brightness(skin.SecondColor, darkSecond ? 105 : 95);
  c.Second2 = Color_Brightness(skin.SecondColor, darkSecond ? 110 : 90);
  c.GlobalColor = skin.GlobalColor;
  // The limit here is 200, so a light grey like 0xC0C0C0, with channels of 192, still counts as
  // dark and uses 115 and 130.
  const bool darkGlobal = EachChannelBelow(skin.GlobalColor, 200);
  c.Global1 = Color_Brightness(skin.GlobalColor, darkGlobal ? 115 : 85);
  c.Global2 = Color_Brightness(skin.GlobalColor, darkGlobal ? 130 : 70);
  if (skin.Name.find("Elegant") == std::string::npos) {
    // Both ends of the gradient are the same colour, which gives a flat face. An empty name takes
    // this branch too.
    c.PanelBrush = c.PanelRotate = {c.GlobalColor, c.GlobalColor, c.Global1, c.Global2};
  } else {
    c.PanelBrush = {0xAAAAAA, 0xC0C0C0, c.Global1, c.Global2};
    c.PanelRotate = {0xB2B2B2, 0xB2B2B2, c.Global1, c.Global2};
  }
  c.ProgressBar = {c.GlobalColor, c.Global1, c.Global1, c.Global2};
  return c;
}

TSkinSource Skin_FromStyleSheet(std::string_view sheet) {
  TSkinSource skin;
  const std::string_view marker = "/* skin: ";
  const size_t at = sheet.find(marker);
  if (at != std::string_view::npos) {
    const size_t end = sheet.find(" */", at + marker.size());
    // The name stays empty unless both ends of the comment are found; the colours are read either
    // way.
    if (end != std::string_view::npos)
      skin.Name = std::string(sheet.substr(at + marker.size(), end - at - marker.size()));
  }
  RuleColour(sheet, "QWidget", skin.GlobalColor);
  RuleColour(sheet, "QPushButton", skin.SecondColor);
  RuleColour(sheet, "QLineEdit", skin.EditColor);
  return skin;
}

std::string Skin_StyleSheet(const TSkinSource& skin) {
  return "/* skin: " + skin.Name + " */\nQWidget { background-color: " + HexText(skin.GlobalColor) +
         "; }\nQPushButton { background-color: " + HexText(skin.SecondColor) +
         "; }\nQLineEdit { background-color: " + HexText(skin.EditColor) + "; }\n";
}

TSkinColours& SkinColours() {
  // Created on the first call and shared by all callers; its colours are zero until a derived set
  // is assigned.
  static TSkinColours colours;
  return colours;
}

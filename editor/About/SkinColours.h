#pragma once
// The editor's own colours derived from the skin: the colour of edit boxes with two contrast
// colours, the second colour and the global colour with two shades, the gradient colours of the
// brush and rotate panels and of the map progress bar. Colours are RGB integers with red in the
// low byte.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/Colors/Colors.h"

// The three colours a skin reports.
struct TSkinSource {
  std::string Name;
  int32_t GlobalColor = 0xF0F0F0;
  int32_t SecondColor = 0xE0E0E0;
  int32_t EditColor = 0xFFFFFF;
};

struct TSkinColours {
  int32_t Saturation = 0;
  int32_t EditColor = 0, EditContrast1 = 0, EditContrast2 = 0;
  int32_t SecondColor = 0, Second1 = 0, Second2 = 0;
  int32_t GlobalColor = 0, Global1 = 0, Global2 = 0;
  std::array<int32_t, 4> PanelBrush{}, PanelRotate{};
  // ProgressBarMap: face back, gradient back, face fore, gradient fore.
  std::array<int32_t, 4> ProgressBar{};
};

TSkinColours SkinColours_Derive(const TSkinSource& skin);

// The skin's colours from a style sheet: QWidget's background the global colour, QPushButton's the
// second, QLineEdit's the edit colour ("background-color: #rrggbb"); what the sheet lacks keeps the
// default. The name is the sheet's leading comment "/* skin: Name */" when there is one.
TSkinSource Skin_FromStyleSheet(std::string_view sheet);
// A style sheet made of the three colours, readable by Skin_FromStyleSheet.
std::string Skin_StyleSheet(const TSkinSource& skin);

// The colours in effect (set by ApplySkinColours) for the cards and dialogs.
TSkinColours& SkinColours();

#pragma once
// The interface texts "RavOzavText.Ini": a section per form, a key per component, the value laid
// out by the component's kind (and, for check boxes, by the form).
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_System/IniFile.h"

enum class TFormKind { Main, Options, About, Workshop };
enum class TComponentKind {
  MenuItem,
  Label,
  CheckBox,
  GroupBox,
  SpeedButton,
  BitButton,
  RadioButton,
  MaskEdit,
  TrackBar,
  ComboBox,
  Other
};
enum class TTextLayout {
  None,
  Caption,        // the whole value
  HintCaption,    // item 1 the hint, item 2 the caption
  CaptionHint,    // item 1 the caption, item 2 the hint
  Hint,           // the whole value
  BoundLabel,     // the whole value, for the component's label
  ItemsAndLabel,  // items up to the first empty one; key + "_Label" for the label
};

TTextLayout EditorTexts_Layout(TComponentKind component, TFormKind form);

// What a key gives a component; a missing key leaves everything as built.
struct TComponentTexts {
  bool Found = false;
  std::u16string Caption, Hint;  // Hint empty: none shown
  bool Disabled = false;         // a menu value starting with "/" is a disabled heading
  std::vector<std::u16string> Items;
  bool HasLabel = false;
  std::u16string Label;
};
// Loads the interface texts of path into texts. A missing or hostile file or one without the
// section [MainWindow] gives false and a message naming the file; texts then stay as they were.
bool EditorTexts_Load(TIniFile& texts, std::string_view path, std::string& message);

// Reads the key of the component from the section selected in texts.
TComponentTexts EditorTexts_Read(TIniFile& texts, std::string_view key, TTextLayout layout);

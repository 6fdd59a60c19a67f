/*
 * Turns a component's class and form into a layout, then uses that layout to pick the caption,
 * hint, items or label out of one key's value. Loading comes first: the bytes are checked and
 * parsed on the side before the caller's texts are replaced. The reader works on whatever section
 * the caller has selected.
 */
#include "editor/Option/EditorTexts.h"

#include "editor/Option/EditorSettings.h"
#include "platform/System/FileSystem.h"

TTextLayout EditorTexts_Layout(TComponentKind component, TFormKind form) {
  switch (component) {
    case TComponentKind::MenuItem:
    case TComponentKind::Label:
    case TComponentKind::GroupBox:
      return TTextLayout::Caption;
    case TComponentKind::CheckBox:
      // The main form's check boxes take the whole value as caption; on other forms item 1 is the
      // caption and item 2 the hint.
      return form == TFormKind::Main ? TTextLayout::Caption : TTextLayout::CaptionHint;
    case TComponentKind::SpeedButton:
      return TTextLayout::HintCaption;
    case TComponentKind::BitButton:
    case TComponentKind::RadioButton:
      return TTextLayout::CaptionHint;
    case TComponentKind::MaskEdit:
      return TTextLayout::BoundLabel;
    case TComponentKind::TrackBar:
      return TTextLayout::Hint;
    case TComponentKind::ComboBox:
      return form == TFormKind::Main ? TTextLayout::ItemsAndLabel : TTextLayout::None;
    case TComponentKind::Other:
      break;
  }
  return TTextLayout::None;
}

TComponentTexts EditorTexts_Read(TIniFile& texts, std::string_view key, TTextLayout layout) {
  TComponentTexts t;
  // Found stays false here, which tells the caller to leave the component alone.
  if (layout == TTextLayout::None || !texts.KeyExists(key)) return t;
  t.Found = true;
  switch (layout) {
    case TTextLayout::Caption:
      t.Caption = texts.ReadWideString(key, -1);
      // One leading slash is cut off: "/Tools" gives the caption "Tools" and Disabled set. The
      // empty test guards the look at the first character.
      if (!t.Caption.empty() && t.Caption[0] == u'/') {
        t.Disabled = true;
        t.Caption.erase(0, 1);
      }
      break;
    case TTextLayout::HintCaption:
      t.Hint = texts.ReadWideString(key, 1);
      t.Caption = texts.ReadWideString(key, 2);
      break;
    case TTextLayout::CaptionHint:
      t.Caption = texts.ReadWideString(key, 1);
      t.Hint = texts.ReadWideString(key, 2);
      break;
    case TTextLayout::Hint:
      t.Hint = texts.ReadWideString(key, -1);
      break;
    case TTextLayout::BoundLabel:
      t.HasLabel = true;
      t.Label = texts.ReadWideString(key, -1);
      break;
    case TTextLayout::ItemsAndLabel: {
      // Items count from 1 and the first empty one ends the list, so "A", "", "C" gives just "A".
      for (int32_t i = 1;; ++i) {
        std::u16string item = texts.ReadWideString(key, i);
        if (item.empty()) break;
        t.Items.push_back(std::move(item));
      }
      const std::string labelKey = std::string(key) + "_Label";
      t.HasLabel = texts.KeyExists(labelKey);
      if (t.HasLabel) t.Label = texts.ReadWideString(labelKey, -1);
      break;
    }
    case TTextLayout::None:
      break;
  }
  return t;
}

bool EditorTexts_Load(TIniFile& texts, std::string_view path, std::string& message) {
  std::string bytes;
  if (path.empty() || !Platform_ReadFile(path, bytes)) {
    message = "No configuration files " + std::string(path);
    return false;
  }
  if (!EditorIni_Acceptable(bytes, path, message)) return false;
  // The trial parse goes into a separate object, so a file without the section is turned down
  // before texts is touched.
  TIniFile probe;
  if (!probe.LoadFromBuffer(bytes.data(), bytes.size(), path) || !probe.SelectSection("MainWindow")) {
    message = "Broken section [MainWindows] in file " + std::string(path);
    return false;
  }
  return texts.LoadFromBuffer(bytes.data(), bytes.size(), path);
}

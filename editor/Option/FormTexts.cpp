/*
 * Walks the objects below a form and gives those whose object name is a key their texts. The class
 * of an object picks the layout, EditorTexts_Read fetches the value, and the matching Qt setter
 * puts it in place. Number fields take a shorter way, with the text going into their prefix. The
 * form's section must be selected in texts beforehand.
 */
#include "editor/Option/FormTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

namespace {

// A class that matches no test becomes Other, which has no layout and so gets no texts. Number
// fields without a label key end up there.
TComponentKind KindOf(QObject* object) {
  if (qobject_cast<QAction*>(object) || qobject_cast<QMenu*>(object)) return TComponentKind::MenuItem;
  if (qobject_cast<QToolButton*>(object)) return TComponentKind::SpeedButton;
  if (qobject_cast<QCheckBox*>(object)) return TComponentKind::CheckBox;
  if (qobject_cast<QRadioButton*>(object)) return TComponentKind::RadioButton;
  if (qobject_cast<QPushButton*>(object)) return TComponentKind::BitButton;
  if (qobject_cast<QGroupBox*>(object)) return TComponentKind::GroupBox;
  if (qobject_cast<QLabel*>(object)) return TComponentKind::Label;
  if (qobject_cast<QLineEdit*>(object)) return TComponentKind::MaskEdit;
  if (qobject_cast<QSlider*>(object)) return TComponentKind::TrackBar;
  if (qobject_cast<QComboBox*>(object)) return TComponentKind::ComboBox;
  return TComponentKind::Other;
}

// The link is the buddy set when the form was built; without one the result is null and the
// callers skip the label.
QLabel* BoundLabel(QWidget& form, QWidget* widget) {
  for (QLabel* label : form.findChildren<QLabel*>())
    if (label->buddy() == widget) return label;
  return nullptr;
}

// The exact name wins over the row name. For "Edit12" the keys tried are "Edit12_Label" and then
// "Edit_Label". A name of digits alone, or one without digits at its end, has no row key and gives
// an empty string.
std::string LabelKey(TIniFile& texts, const std::string& name) {
  if (texts.KeyExists(name + "_Label")) return name + "_Label";
  const size_t digits = name.find_last_not_of("0123456789") + 1;
  if (digits == 0 || digits == name.size()) return {};
  const std::string row = name.substr(0, digits) + "_Label";
  return texts.KeyExists(row) ? row : std::string();
}

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// An empty hint keeps the tool tip the widget already has.
void SetHint(QWidget* widget, const std::u16string& hint) {
  if (!hint.empty()) widget->setToolTip(Q(hint));
}

}  // namespace

void ApplyFormTexts(QWidget& form, TIniFile& texts, TFormKind kind) {
  for (QObject* object : form.findChildren<QObject*>()) {
    const std::string key = object->objectName().toStdString();
    if (key.empty()) continue;
    // A number field says what it holds before its number: the key of its name and "_Label", or for
    // a field of a numbered row the key of the name without the row's number.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(object); spin && !LabelKey(texts, key).empty()) {
      const QString prefix = Q(texts.ReadWideString(LabelKey(texts, key), -1)) + " ";
      if (auto* whole = qobject_cast<QSpinBox*>(spin)) whole->setPrefix(prefix);
      if (auto* real = qobject_cast<QDoubleSpinBox*>(spin)) real->setPrefix(prefix);
      continue;
    }
    const TComponentTexts t = EditorTexts_Read(texts, key, EditorTexts_Layout(KindOf(object), kind));
    if (!t.Found) continue;
    // A QAction is no widget, while menus and combo boxes are, so these must be tested before the
    // general QWidget branch would take them.
    if (auto* action = qobject_cast<QAction*>(object)) {
      action->setText(Q(t.Caption));
      if (t.Disabled) action->setEnabled(false);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
      menu->setTitle(Q(t.Caption));
      if (t.Disabled) menu->setEnabled(false);
    } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
      // Items set while building the form are dropped, even if the key yields none. Combo boxes
      // outside the main form have no layout and never get here.
      combo->clear();
      int width = combo->minimumWidth();
      for (const std::u16string& item : t.Items) {
        combo->addItem(Q(item));
        // The width can grow but not shrink: with a minimum of 60, a text 80 wide and a box 24
        // high it becomes 80 + 24 + 4 = 108.
        width = std::max(width, combo->fontMetrics().horizontalAdvance(Q(item)) + combo->height() + 4);
      }
      combo->setMinimumWidth(width);
      if (!t.Items.empty()) combo->setCurrentIndex(0);
      if (QLabel* label = t.HasLabel ? BoundLabel(form, combo) : nullptr) label->setText(Q(t.Label));
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
      // A text meant for the label must not reach the field itself, hence the continue even when
      // no label is bound.
      if (t.HasLabel) {
        if (QLabel* label = BoundLabel(form, widget)) label->setText(Q(t.Label));
        continue;
      }
      SetHint(widget, t.Hint);
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A speed button's face is its glyph: an empty caption leaves the glyph.
        const bool glyph = qobject_cast<QToolButton*>(button) && t.Caption.empty();
        if (!glyph) button->setText(Q(t.Caption));
      } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(Q(t.Caption));
      } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(Q(t.Caption));
      }
    }
  }
}

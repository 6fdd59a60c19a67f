#pragma once
// What the event editor window's source files share: text conversions, the row geometry and the
// combo box that shows an event reference.
#include <QComboBox>
#include <QString>
#include <functional>
#include <string>

namespace edit_events {

constexpr int LineHeight = 21;
constexpr int FirstLineTop = 25;

inline QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }
inline std::u16string U(const QString& text) { return text.toStdU16String(); }

// An event reference: one entry showing the event, the picker instead of a drop-down list; other
// lists drop down as usual.
class TEventRefCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<bool()> Pick;  // true when it picked: the list is not dropped down
  void showPopup() override {
    if (!Pick || !Pick()) QComboBox::showPopup();
  }
};

}  // namespace edit_events

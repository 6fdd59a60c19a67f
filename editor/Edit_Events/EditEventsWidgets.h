#pragma once
// What the event editor window's source files share: text conversions, the row geometry and the
// combo box that shows an event reference.
#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QString>
#include <functional>
#include <string>

#include "editor/Edit_Events/RequirementRows.h"

namespace edit_events {

constexpr int LineHeight = 21;
constexpr int FirstLineTop = 25;
constexpr int32_t EventSheetColumns = 12;  // the event icons: one column per colour, one row per shape

inline QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }
inline std::u16string U(const QString& text) { return text.toStdU16String(); }

// An event reference: one entry showing the event, the picker instead of a drop-down list; other
// lists drop down as usual.
class TEventRefCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<bool()> Pick;  // true when it picked: the list is not dropped down
  // While the combo shows a reference (Ref), its owner draws it into the edit field.
  bool Ref = false;
  std::function<void(QPainter& painter, const QRect& field)> PaintRef;
  void showPopup() override {
    if (!Pick || !Pick()) QComboBox::showPopup();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!Ref || !PaintRef) return QComboBox::paintEvent(event);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    PaintRef(painter, style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
  }
};

// A row's unit or item box, hidden at line top: the picker behind its "..." chooses, typed text is
// never read.
inline QAction* NewPickEdit(QLineEdit*& edit, QWidget* parent, int top) {
  edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  edit->hide();
  edit->move(0, top);
  QAction* pick = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
  pick->setText("...");
  pick->setObjectName("Pick");
  return pick;
}

// A row combo's choice back into its view. An event reference keeps its Tag (the picker sets it)
// and a list of none its index.
inline void ReadCombo(TRowCombo& view, const QComboBox& combo) {
  if (view.Visible && view.List != TRowList::Event && view.List != TRowList::FollowEvent &&
      view.List != TRowList::None)
    view.ItemIndex = combo.currentIndex();
}

}  // namespace edit_events

#pragma once
// What the event editor window's source files share: text conversions, the row geometry and the
// combo box that shows an event reference.
#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <string>

#include "editor/Edit_Events/RequirementRows.h"
#include "editor/Edit_Story/EventRefCombo.h"

namespace edit_events {

constexpr int LineHeight = 21;
constexpr int FirstLineTop = 25;
constexpr int32_t EventSheetColumns = 12;  // the event icons: one column per colour, one row per shape

inline QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }
inline std::u16string U(const QString& text) { return text.toStdU16String(); }

// An event reference: one entry showing the event, the picker instead of a drop-down list; other
// lists drop down as usual.
using ::TEventRefCombo;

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

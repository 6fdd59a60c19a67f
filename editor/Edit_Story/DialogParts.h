#pragma once
// What the scenario dialogs (settings, point, army, building) share in building their forms: named
// controls, the narrow texts of the records and the menus that pop up under a button.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QString>
#include <QWidget>
#include <string>

#include "platform/System/CodePage.h"

namespace dialog_parts {

inline QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }
inline QString Narrow(const std::string& text) { return Q(Narrow_ToWide(text)); }
inline std::string ToNarrow(const QString& text) { return Wide_ToNarrow(text.toStdU16String()); }

template <class T>
T* Make(QWidget* parent, const std::string& name, const QString& text = {}) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromStdString(name));
  if constexpr (requires { w->setText(text); })
    if (!text.isEmpty()) w->setText(text);
  return w;
}

// arrowsOnly: the value changes by the arrows, never by typing.
inline QSpinBox* Spin(QWidget* parent, const std::string& name, int min, int max, int step = 1,
                      bool arrowsOnly = false) {
  auto* s = Make<QSpinBox>(parent, name);
  s->setRange(min, max);
  s->setSingleStep(step);
  if (arrowsOnly) s->findChild<QLineEdit*>()->setReadOnly(true);
  return s;
}

inline void PopupBelow(QMenu& menu, QWidget* control) {
  // The tests answer menus by triggering their actions; a real click pops them up.
  if (QGuiApplication::platformName() == "offscreen") return;
  menu.popup(control->mapToGlobal(QPoint(0, control->height())));
}

// Page Up steps to the next record and Page Down to the previous one, as the buttons do; false for
// any other key.
inline bool StepKey(const QKeyEvent* event, QAbstractButton* prev, QAbstractButton* next) {
  if (event->key() == Qt::Key_PageUp)
    next->click();
  else if (event->key() == Qt::Key_PageDown)
    prev->click();
  else
    return false;
  return true;
}

}  // namespace dialog_parts

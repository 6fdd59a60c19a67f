#pragma once
// What the rules-data windows share in building their forms: named controls and the fixed lists
// read from the interface texts.
#include <QComboBox>
#include <QStringList>
#include <QWidget>

#include "engine/Tv6_System/IniFile.h"

namespace info_form {

template <class T>
T* Make(QWidget* parent, const char* name, const QString& text = {}) {
  auto* w = new T(parent);
  w->setObjectName(name);
  if constexpr (requires { w->setText(text); })
    if (!text.isEmpty()) w->setText(text);
  return w;
}

// Values 1, 2, ... of the key in the selected section up to the first empty one.
inline QStringList ReadLines(TIniFile& texts, const char* key) {
  QStringList lines;
  if (!texts.KeyExists(key)) return lines;
  for (int32_t i = 1;; ++i) {
    const std::u16string value = texts.ReadWideString(key, i);
    if (value.empty()) break;
    lines << QString::fromStdU16String(value);
  }
  return lines;
}

// Exactly count lines: the key's (named after the list), numbered ones for those it lacks.
inline void FillCombo(QComboBox* combo, TIniFile& texts, int32_t count, int32_t firstNumber = 0) {
  QStringList lines = ReadLines(texts, combo->objectName().toUtf8().constData());
  for (int32_t i = int32_t(lines.size()); i < count; ++i) lines << QString::number(firstNumber + i);
  while (lines.size() > count) lines.removeLast();
  combo->addItems(lines);
  combo->setMaxVisibleItems(count);
}

// The whole value of a key, or the fallback.
inline QString Whole(TIniFile& texts, const char* key, const QString& fallback) {
  return texts.KeyExists(key) ? QString::fromStdU16String(texts.ReadWideString(key, -1)) : fallback;
}

}  // namespace info_form

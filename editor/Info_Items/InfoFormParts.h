#pragma once
// What the rules-data windows share in building their forms: named controls and the fixed lists
// read from the interface texts.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "editor/WideStringList/RulesFiles.h"
#include "engine/Tv6_System/IniFile.h"

// What a rules-data window needs besides the tables: the folders its save writes into, the names
// of every editor language, the language of the records' texts, and where messages go.
template <class TNames>
struct TInfoRulesContext {
  TGameData* Data = nullptr;
  TNames* Names = nullptr;
  int32_t TextLanguage = 1;
  std::function<void(const QString&)> ShowError;  // a box unless a test listens
  // Told the text language the language button left the records in; without it, closing the
  // window returns them to the language it opened with (the editor's other windows read them so).
  std::function<void(int32_t)> LanguageChanged;
};

namespace info_form {

template <class T>
T* Make(QWidget* parent, const char* name, const QString& text = {}) {
  auto* w = new T(parent);
  w->setObjectName(name);
  if constexpr (requires { w->setText(text); })
    if (!text.isEmpty()) w->setText(text);
  return w;
}

// The window's left column: the type list, the add and delete buttons and the records' list.
inline QVBoxLayout* RecordColumn(QWidget* form, const char* typeName, QComboBox*& type, QPushButton*& add,
                                 QPushButton*& del, const char* listName, QListWidget*& list,
                                 int listWidth = 200) {
  auto* left = new QVBoxLayout;
  type = Make<QComboBox>(form, typeName);
  left->addWidget(type);
  auto* addDel = new QHBoxLayout;
  add = Make<QPushButton>(form, "sbAdd", "+");
  del = Make<QPushButton>(form, "sbDel", "-");
  addDel->addWidget(add), addDel->addWidget(del);
  left->addLayout(addDel);
  list = Make<QListWidget>(form, listName);
  list->setMinimumWidth(listWidth);
  left->addWidget(list, 1);
  return left;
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

// A message box on the window unless the context already has a listener.
inline void DefaultShowError(std::function<void(const QString&)>& showError, QWidget* window) {
  if (!showError)
    showError = [window](const QString& text) { QMessageBox::critical(window, window->windowTitle(), text); };
}

// A path's file name: everything after its last backslash or slash.
inline QString FileNameOf(const QString& path) {
  return path.mid(std::max(path.lastIndexOf('\\'), path.lastIndexOf('/')) + 1);
}

// A chosen path keeps only its file name.
inline void KeepFileNameOnly(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
    const QString text = FileNameOf(edit->text());
    if (text != edit->text()) edit->setText(text);
  });
}

// The files a save left unwritten, named in one message; their old files stay.
inline void ReportSave(const TRulesSave& save, const std::function<void(const QString&)>& showError) {
  if (save.Ok()) return;
  QStringList lines;
  for (const std::string& line : save.Errors) lines << QString::fromStdString(line);
  showError(lines.join('\n'));
}

// The hidden language button: its Tag and caption are the records' text language, and each click
// moves the records' texts to the next editor language through switchTexts (from, to).
class TLanguageButton {
 public:
  TLanguageButton(QWidget* form, int32_t& language, std::function<void(int32_t from, int32_t to)> switchTexts)
      : Button(Make<QPushButton>(form, "bbLang")),
        language_(language),
        opened_(language),
        switchTexts_(std::move(switchTexts)) {
    Button->hide();
    Show();
  }
  void Next() { SwitchTo((language_ + 1) % EditorLanguageCount); }
  // At closing: the editor hears of a new language, or the records go back to the opening one.
  void Close(const std::function<void(int32_t)>& changed) {
    if (language_ == opened_) return;
    if (changed)
      changed(language_);
    else
      SwitchTo(opened_);
  }
  QPushButton* Button;

 private:
  void SwitchTo(int32_t to) {
    switchTexts_(language_, to);
    language_ = to;
    Show();
  }
  void Show() {
    Button->setProperty("Tag", language_);
    const std::string_view code = EditorLanguage_Code(language_);
    Button->setText(QString::fromUtf8(code.data(), qsizetype(code.size())));
  }
  int32_t& language_;
  const int32_t opened_;
  std::function<void(int32_t, int32_t)> switchTexts_;
};

// Makes the window (hourglass meanwhile), places it centred across and at top x (free height)
// down, and shows it modally.
template <class TForm, class... TArgs>
void ExecPlaced(double top, TArgs&&... args) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TForm form(std::forward<TArgs>(args)...);
  QApplication::restoreOverrideCursor();
  form.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->availableGeometry();
    form.move(s.left() + (s.width() - form.width()) / 2, s.top() + int((s.height() - form.height()) * top));
  }
  form.exec();
}

}  // namespace info_form

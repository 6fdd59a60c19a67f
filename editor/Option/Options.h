#pragma once
// The options dialog TOptions: camera, graphics, editing and generator check boxes and the two
// spin edits; its texts come from section [Options] of the interface texts.
#include <QDialog>

#include "editor/Option/FormTexts.h"
#include "editor/Option/OptionsDialog.h"

class QCheckBox;
class QSpinBox;

class TOptions : public QDialog {
 public:
  explicit TOptions(TIniFile& texts, QWidget* parent = nullptr);

  void SetState(const TOptionsDialogState& state);
  TOptionsDialogState State() const;

 private:
  void FormCreate(TIniFile& texts);
  QCheckBox* Box(const char* name) const;
  QSpinBox* Spin(const char* name) const;
};

// Opens the dialog modally over parent; on OK stores the settings and changes the running editor.
// True when OK was pressed.
bool Show_Options(QWidget* parent, TEditorSettings& settings, TIniFile& texts, TEditorRunState& run);

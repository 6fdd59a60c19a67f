#pragma once
// The bonus database window: a thin form over TBonusesEditor. The controls carry their component
// names; edits change the rules tables at once, only the save button writes files.
#include <QDialog>
#include <functional>
#include <optional>

#include "editor/Info_Bonus/BonusesEditing.h"
#include "editor/Info_Items/InfoFormParts.h"
#include "editor/Info_Items/InfoPreview.h"
#include "engine/Tv6_System/IniFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

using TInfoBonusContext = TInfoRulesContext<TBonusNamesByLanguage>;

class TInfoBonus : public QDialog {
 public:
  TInfoBonus(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoBonusContext context);

  void BonusTypeChange();
  void ListBoxUnitClick();
  void ShowBonus();
  void StoreBonus();
  void sbAddClick();
  void sbDelClick();
  void bbSaveClick();
  void bbLangClick();
  void done(int result) override;
  void FilenameEditAfterDialog(const QString& chosen);
  void ShowIcon();

  TBonusesEditor Editor;
  QComboBox *ComboBoxBonusType, *ComboBoxRunBonus, *ComboBoxPrevious;
  QListWidget* ListBoxBonus;
  QPushButton *sbAdd, *sbDel, *bbSave, *bbCancel, *bbLang;
  std::optional<info_form::TLanguageButton> Lang;
  std::optional<info_form::TIconPreview> Icon;
  QLabel *LabelN, *LabelPrevious, *ImageBonus;
  QLineEdit *EditNameUnit, *FilenameEdit;
  QSpinBox* SpinEditValue;
  QPlainTextEdit* MemoInfo;
  QCheckBox* CheckBoxActive;

 private:
  void FillLists();
  TRulesTables& rules_;
  TInfoBonusContext context_;
  QString notSelect_;
};

// Opens the window modally over the rules tables.
void Show_InfoBonus(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoBonusContext& context);

#pragma once
// The unit database window: a thin form over TUnitsEditor with the list, the name, level, cost,
// base statistics and growth. The controls carry their component names; edits change the rules
// tables at once, only the save button writes files.
#include <QDialog>
#include <array>

#include "editor/Info_Items/InfoFormParts.h"
#include "editor/Info_Unit/UnitsEditing.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

struct TInfoUnitContext : TInfoRulesContext<TUnitNamesByLanguage> {
  int32_t* NamedCount = nullptr;  // the named characters of the rules; required
  TMapScenario* Map = nullptr;    // the opened scenario, whose references follow deletions
};

class TInfoUnit : public QDialog {
 public:
  TInfoUnit(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoUnitContext context);

  void ComboBoxTypeChange();
  void ListBoxUnitClick();
  void ShowUnit();
  void StoreUnit();
  void sbAddClick();
  void sbDelClick();
  void bbSaveClick();

  TUnitsEditor Editor;
  QComboBox* ComboBoxType;
  QListWidget* ListBoxUnit;
  QPushButton *sbAdd, *sbDel, *bbSave, *bbClose;
  QLabel* LabelN;
  QLineEdit* EditNameUnit;
  QSpinBox *SpinEditLevel, *SpinEditCostGold;
  std::array<QSpinBox*, 8> BaseStats{};
  std::array<QDoubleSpinBox*, 8> Growth{};

 private:
  void FillListBox();
  TRulesTables& rules_;
  TInfoUnitContext context_;
  std::string newName_;
};

// Opens the window modally over the rules tables.
void Show_InfoUnit(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoUnitContext& context);

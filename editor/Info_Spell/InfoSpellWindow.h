/*
 * Declares a modal dialog that joins two window-free editors, one for the spells and one for the
 * presets, to the Qt controls that show their values. Both editors work straight on the rules
 * tables passed to the constructor, which the dialog holds by reference, so the tables must
 * outlive it. TSpellFields is the form in which a spell's values pass between the editor and the
 * controls.
 */
#pragma once
// The spell database window: a thin form over TSpellsEditor. The controls carry their component
// names; edits change the rules tables at once, only the save button writes files.
#include <QDialog>
#include <array>
#include <functional>
#include <optional>

#include "editor/Info_Items/InfoFormParts.h"
#include "editor/Info_Items/InfoPreview.h"
#include "editor/Info_Spell/SpellsEditing.h"
#include "engine/Tv6_System/IniFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

using TInfoSpellContext = TInfoRulesContext<TSpellNamesByLanguage>;

class TInfoSpell : public QDialog {
 public:
  TInfoSpell(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoSpellContext context);

  void ComboBoxSpellTypeListChange();
  void ListBoxSpellClick();
  void ShowSpell();
  void StoreSpell();
  void UpdateButtons();
  void sbAddClick();
  void sbDelClick();
  void bbSaveClick();
  void ComboBoxEffectChange(int32_t row);
  void bbLangClick();
  void ShowPreset();
  void sbSpellAddClick();
  void sbSpellDelClick();
  void done(int result) override;
  void FilenameEditAfterDialog(const QString& chosen);
  void ShowIcon();

  // Members are built in declaration order, so both editors exist before rules_ and context_ do.
  // Their initialisers must use the constructor's parameters, not those members.
  TSpellsEditor Editor;
  TSpellPresetEditor Presets;
  QLabel* LabelPreset;
  std::array<QRadioButton*, 5> rbPreset{};
  QLineEdit* EditPresetName;
  QListWidget* ListBoxPreset;
  QPushButton *sbSpellAdd, *sbSpellDel;
  QComboBox *ComboBoxSpellTypeList, *ComboBoxSpellType, *ComboBoxSpellGlobal, *ComboBoxPrevious,
      *ComboBoxVisualEffect;
  // Three of each, because a spell has three conditions and three effect rows, each row with one
  // bonus and three numbers.
  std::array<QComboBox*, 3> ComboBoxCondition{}, ComboBoxEffect{}, ComboBoxBonus{};
  std::array<QSpinBox*, 3> RxSpinEditMax{}, RxSpinEditAbs{}, RxSpinEditPrc{};
  QListWidget* ListBoxSpell;
  QPushButton *sbAdd, *sbDel, *bbSave, *bbClose, *bbLang;
  // Lang and Icon start empty and must be filled before anything dereferences them.
  std::optional<info_form::TLanguageButton> Lang;
  std::optional<info_form::TIconPreview> Icon;
  QLabel *LabelN, *ImageSpell;
  QLineEdit *EditNameSpell, *FilenameEdit;
  QPlainTextEdit* MemoInfo;
  QSpinBox *SpinEditLevel, *SpinEditTime, *SpinEditCostMana, *SpinEditGoldCost, *SpinEditLevelMult,
      *SpinEditCostManaDecrease;
  QCheckBox *CheckBoxMassEfect, *CheckBoxCurseSpell, *CheckBoxBlessSpell, *CheckBoxTested, *CheckBoxBonusOk;

 private:
  TSpellFields ReadControls() const;
  void FillListBox();
  TRulesTables& rules_;
  TInfoSpellContext context_;
  QString unique_, base_;
};

// Opens the window modally over the rules tables.
void Show_InfoSpell(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoSpellContext& context);

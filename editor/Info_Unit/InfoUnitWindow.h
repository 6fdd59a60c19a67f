#pragma once
// The unit database window: a form over TUnitsEditor. The controls carry their component names;
// ShowUnit fills them from the shown unit, StoreUnit stores what was edited back, and every edit of
// equipment or statistics is followed at once by the estimate. Edits change the rules tables at
// once, only the save button writes files.
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "campaign/MainAIOptions.h"
#include "editor/Info_Items/InfoFormParts.h"
#include "editor/Info_Unit/UnitEstimate.h"
#include "editor/Info_Unit/UnitsEditing.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

struct TInfoUnitContext : TInfoRulesContext<TUnitNamesByLanguage> {
  int32_t* NamedCount = nullptr;       // the named characters of the rules; required
  TMapScenario* Map = nullptr;         // the opened scenario, whose references follow deletions
  const TMainAIOptions* AI = nullptr;  // for the strength estimate; defaults without
  // The tree picker of the kind under the control; none: the pickers do nothing.
  std::function<int32_t(int32_t kind, int32_t current, QWidget* under)> PickValue;
};

class TInfoUnit : public QDialog {
 public:
  TInfoUnit(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoUnitContext context);

  void ComboBoxTypeChange();
  void ListBoxUnitClick();
  void ListBoxUnitEnter();
  void ShowUnit();
  void StoreUnit(bool commit = true);
  void UpdateButtons();
  void CheckBoxUsedClick();
  void ComboBoxUnitTypeChange();
  void CheckBoxReplaceHeadClick();
  void FillEquipmentLists(int32_t right, int32_t left, bool useAllDefence, int32_t armor, int32_t helmet,
                          bool useAllWeapon);
  void ComboBoxEquipmentChange();
  void SpinEditTTXChange();
  void UpdateStatEstimate();
  void sbTacticCostClick();
  void sbSelectUnitClick(QToolButton* button);
  void sbAddClick();
  void sbDelClick();
  void sbGenerateAllClick();
  void bbCalkStrengthClick();
  void bbLangClick();
  void sbNPC_saveClick();
  void sbNPC_loadClick();
  void done(int result) override;
  void bbSaveClick();

  TUnitsEditor Editor;
  bool Loading = false;
  TUnit WorkUnit{};  // the controls as a record, recalculated for the estimate

  QComboBox* ComboBoxType;
  QListWidget* ListBoxUnit;
  QPushButton *sbAdd, *sbDel, *bbSave, *bbCalkStrength, *bbClose, *sbGenerateAll, *sbTacticCost, *bbLang,
      *sbNPC_load, *sbNPC_save;
  std::optional<info_form::TLanguageButton> Lang;
  QLabel *LabelN, *LabelUnitName, *LabelUID;
  QToolButton* ImageUnit;
  QLineEdit *EditNameUnit, *EditTagName, *EditVoiceTag, *FilenameEdit, *FilenameEditFallSound,
      *EditFallSoundDelay;
  QSpinBox *SpinEditLevel, *SpinEditCostGold, *SpinEditStrengthMultipler, *SpinEditStartExpirience,
      *SpinEditLevelMultipler;
  QComboBox *ComboBoxUnitType, *ComboBoxUnitKind, *ComboBoxUnitSex, *ComboBoxSortGroup, *ComboBoxLevelUp,
      *ComboBoxAlignment, *ComboBoxArmor, *ComboBoxShield, *ComboBoxInGarrison, *ComboBoxLineName,
      *ComboBoxReplaceHead;
  std::array<QComboBox*, 3> Weapons{};  // ComboBoxPrimaryWeapon, ComboBoxSecondaryWeapon1, 2
  QCheckBox *CheckBoxPlusDagger, *CheckBoxHorse, *CheckBoxAllWeapon, *CheckBoxAllDefence,
      *CheckBoxReplaceHead, *CheckBoxUsed, *CheckBoxUseQuiver, *CheckBoxSpecTTX, *CheckBoxImportantNPC;
  QRadioButton *RadioButtonNoble, *RadioButtonArmy, *RadioButtonPeasant, *RadioButtonTrash;
  QComboBox *ComboBoxEHandR, *ComboBoxEHandL, *ComboBoxEHelm, *ComboBoxEArmor;
  std::array<QSpinBox*, 8> BaseStats{};              // SpinEditHits .. SpinEditWill
  std::array<QDoubleSpinBox*, 8> Growth{};           // SpinEdit_dHits .. SpinEdit_dWill
  std::array<QLabel*, 8> StatCaptions{};             // LabelHits .. LabelWill
  std::array<std::array<QLabel*, 4>, 8> Estimate{};  // sLabelHits, sLabelHits1 .. 3, ...
  std::array<QComboBox*, 16> BonusLists{};           // ComboBoxLive1 .. ComboBoxSpirit2, ComboBoxPLive1 ..
  std::array<QToolButton*, 3> NextUnits{};           // sbSelectUnit1 .. 3
  QToolButton* sbSelectBaseUnit;
  QGroupBox *sGroupBoxMedia, *sGroupBoxNPC;
  std::vector<int32_t> HeadItems;
  TEquipmentLists Equipment;  // the items on the four equipment lists' lines

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TUnitFields ReadControls() const;
  TUnitRules UnitRules() const;
  void FillListBox();
  void ShowPicture(int32_t index);
  void DrawUnitCard(QToolButton* button);
  void SetEquipmentList(QComboBox* combo, const TEquipmentList& list);
  // The equipment type's buttons by type 0..3, and the type of the one checked (0 with none).
  std::array<QRadioButton*, 4> EquipmentButtons() const;
  uint8_t CheckedEquipmentType() const;
  TRulesTables& rules_;
  TInfoUnitContext context_;
  TMainAIOptions defaultAI_;
  std::string newName_;
  QString noHand_, noHelm_, noArmor_, usedHand_, notSelected_;
  std::array<QStringList, 4> kindLines_;  // the kind list's lines of each nature
  TUnitFields shown_;                     // the controls as ShowUnit left them
};

// Opens the window modally over the rules tables.
void Show_InfoUnit(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoUnitContext& context);

#pragma once
// The item database window: a thin form over TItemsEditor. The controls carry their component
// names; edits change the rules tables at once, only the save button writes files.
#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <optional>

#include "campaign/MainAIOptions.h"
#include "editor/Info_Items/InfoFormParts.h"
#include "editor/Info_Items/ItemsEditing.h"
#include "engine/Tv6_System/IniFile.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

struct TInfoItemsContext : TInfoRulesContext<TItemNamesByLanguage> {
  const TMainAIOptions* AI = nullptr;                // for the ratings; defaults without
  QImage IconSheet;                                  // the large item icons, 64 x 64 cells; none: numbers
  std::function<int32_t(int32_t current)> PickIcon;  // the icon sheet picker; none: no picking
};

class TInfoItems : public QDialog {
 public:
  TInfoItems(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoItemsContext context);

  void ComboBoxItemsTypeChange();
  void ListBoxItemsClick();
  void ShowItem();
  void StoreItem();
  void ItemChange();
  void UpdateButtons();
  void sbAddClick();
  void sbDelClick();
  void bbSaveClick();
  void bbCalkStrengthClick();
  void bbLangClick();
  void done(int result) override;

  TItemsEditor Editor;
  bool Loading = false;
  QComboBox *ComboBoxItemsType, *ComboBoxItemType, *ComboBoxSubType, *ComboBoxUnique, *ComboBoxEquipmentType,
      *ComboBoxAlignment;
  std::array<QComboBox*, 8> BonusLists{};  // ComboBoxLive1 .. ComboBoxSpirit2
  QPushButton *sbAdd, *sbDel, *sbCalkStrength, *sbCalkCost, *bbSave, *bbCalkStrength, *bbClose, *bbLang;
  QListWidget* ListBoxItems;
  QRadioButton *rbSortStrength, *rbSortCost;
  QLabel* LabelN;
  QToolButton* ImageUnit;
  QLineEdit *EditNameItem, *FilenameEdit;
  std::array<QSpinBox*, 24> Modifiers{};  // Max, Abs, Prc of the eight statistics
  QSpinBox *RxSpinEditHitCur, *RxSpinEditWoundCur, *RxSpinEditMagCur, *RxSpinEditCostGold;
  std::array<QStringList, 4> SubTypes;  // shield, helm, armour, clothes
  std::optional<info_form::TLanguageButton> Lang;

 private:
  TItemFields ReadControls() const;
  void ShowIcon(int32_t icon);
  void SetListLine(int32_t line);
  void FillListBox();
  TRulesTables& rules_;
  TInfoItemsContext context_;
  TMainAIOptions defaultAI_;
};

// Opens the window modally over the rules tables.
void Show_InfoItems(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoItemsContext& context);

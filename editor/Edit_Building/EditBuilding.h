#pragma once
// The building dialog: one building placed on the map, its model, kind, owner, services, castle
// defence, garrison, inventory, recruits, trade settings and the market test. A thin form over
// BuildingRules; the controls carry their component names as object names.
#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor/Edit_Building/BuildingRules.h"
#include "editor/Edit_Story/SlotRows.h"
#include "engine/Tv6_System/IniFile.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
struct TRulesTables;

// What the dialog needs of the main window; the tests answer the pickers.
struct TEditBuildingContext {
  const TRulesTables* Rules = nullptr;  // unit and item names, the market test's items
  std::function<void()> SetModified;
  std::function<void()> BuildBuildingMenu;
  std::function<void(const QString&)> ShowError;
  // The preset fill: full takes the kind from the model first.
  std::function<void(int32_t index, bool full)> AutoFillBuilding;
  // The building's scene instances: rebuilt after a new model, refreshed after a new placement.
  std::function<void(int32_t index)> RebuildBuilding, UpdateBuilding;
  // The tree picker: kind 4 units, 5 units and recruit groups, 7 items; the current value when
  // cancelled.
  std::function<int32_t(int32_t kind, int32_t current)> PickValue;
  QImage CoatSheet;
  std::function<int32_t(int32_t current)> PickCoat;
  std::function<int32_t(int32_t unitType)> DefaultWeapon;
  std::function<void(int32_t t, bool garrison, THireEntry& slot)> InitRecruitSlot;
  std::vector<int32_t> CategoryModels;  // by category 1..32; missing: one model
  // The building icon sheet (92-pixel cells on a 93-pixel grid, three to a row) and the 1-based
  // cell of each category's first model; none: the picture shows the numbers.
  QImage BuildingSheet;
  std::vector<int32_t> CategoryFirstCell;
  TSlotPictures Pictures;  // the garrison's and recruits' cards, weapons and medals
};

struct TGarrisonControls {
  QLabel* Unit = nullptr;
  QToolButton *Select = nullptr, *Weapon = nullptr;
  QSpinBox* Count = nullptr;
  std::array<QToolButton*, 4> Medals{};
};

struct TRecruitControls {
  QLabel* Unit = nullptr;
  QToolButton* Select = nullptr;
  QSpinBox *Max = nullptr, *Cur = nullptr, *Add = nullptr;
  std::array<QToolButton*, 4> Modes{};  // class, hero, armies, garrison
};

class TEditBuilding : public QDialog {
 public:
  TEditBuilding(QWidget* parent, TMapScenario& map, TIniFile& texts, TEditBuildingContext context);
  // False with the refusal in error when the record cannot be shown.
  bool LoadBuilding(int32_t index, std::string* error = nullptr);
  // False (the message shown) when a value does not fit its field: nothing is stored then.
  bool StoreBuilding();
  bool bbSaveClick();
  void sbPrevNextClick(int32_t dir);
  void sbMarketTestClick();
  void MenuSubArmyClick(int32_t tag);

  TBuildingForm Form;
  TOwnerLists Owners;
  int32_t Index = 0;
  bool Saved = false;
  std::array<int32_t, MarketPlaces> MarketList{};

  QLineEdit* EditBuildingName;
  QPlainTextEdit* MemoBuildingDescription;
  QLabel *LabelN, *LabelOwner, *ImageBuilding, *LabelControlDist, *LabelControlBuilding, *MarketImage;
  QSpinBox *sIType, *sIOnType, *sSpinEditScale, *sSpinEditRotate;
  QComboBox *ComboBoxBuildingType, *cbOwner, *cbGroup;
  QToolButton *ImageCoat, *sbArmySelect, *SpeedButtonSetDefault, *SpeedButtonSetSelect, *sbMarketTest;
  QCheckBox *CheckBoxKnight, *CheckBoxMistic, *CheckBoxBaroness, *CheckBoxHideGarrison,
      *CheckBoxEntranceDeactive, *CheckBoxUnknown, *CheckBoxHorse, *CheckBoxHorseItem, *CheckBoxBlackMarket;
  std::array<QCheckBox*, 10> CheckBoxMode{};   // by TBuildingMode
  std::array<QCheckBox*, 18> CheckBoxTrade{};  // good, neutral, evil, then the type switches
  std::array<QSpinBox*, 5> SpinEditCount{}, SpinEditMin{}, SpinEditMax{};  // weapon .. potion, horse
  std::array<QDoubleSpinBox*, 5> SpinEditMargin{};
  QSpinBox *SpinEditDefenderAttack, *SpinEditGateDurability, *SpinEditBattleDefense, *SpinEditGarrisonGold,
      *SpinEditUnitSupport, *SpinEditGarrisonSupport, *SpinEditGoldIncome, *SpinEditControlDist;
  QListWidget* ListBoxVillage;
  QTabWidget* PageControl;
  QGroupBox *GroupBoxFixItems, *GroupBoxTrade, *GroupBoxIncome;
  QWidget* PanelItemTest;
  std::array<TGarrisonControls, 7> Garrison{};  // rows 1..6
  std::array<QPushButton*, 8> ImageItem{}, ImageTrade{};
  std::array<QToolButton*, 8> sbSelectItem{}, sbTrade{};
  std::array<TRecruitControls, 10> Recruit{};  // rows 1..9
  QMenu *PopupMenuSubArmy, *PopupMenuMercenary, *PopupMenuMedals, *PopupMenuWeapon;
  QPushButton *bbSave, *bbExit, *bbPrev, *bbNext;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* CreateMainPart();
  QWidget* CreateCastlePage();
  QWidget* CreateArmyPage();
  QWidget* CreateTradePage();
  void CreateMenus(TIniFile& texts);
  void ReadTexts(TIniFile& texts);
  void ShowOwner();
  void cbGroupChange();
  void ShowModes();
  void ShowControlList(bool loading);
  void DrawModel();
  void DrawCoat();
  void DrawGarrisonSlot(int32_t s);
  void DrawItem(int32_t k);
  void DrawTrade(int32_t k);
  void ShowUnitCard(QLabel* label, int32_t type);
  void ShowItemCard(QAbstractButton* button, int32_t reference);
  void DrawRecruitSlot(int32_t r);
  void PullControls();
  void PopupAt(QMenu& menu, QWidget* control);
  QString UnitText(int32_t type) const;
  QString ItemText(int32_t reference) const;
  int32_t Models(int32_t category) const;

  TMapScenario& map_;
  TEditBuildingContext context_;
  bool loading_ = false, modelChanged_ = false, placementChanged_ = false;
  int32_t menuSlot_ = 0, menuPlace_ = 0;
  QString noOwner_, noGroup_, armyHero_, notSelect_;
  std::vector<QString> ownerGroupNames_, recruitGroups_;
  std::array<std::vector<QString>, 4> modeHints_;  // class, hero, armies, garrison
};

// Opens the dialog modally on building index (1..the count); true when it was saved.
bool Show_EditBuilding(QWidget* parent, TMapScenario& map, int32_t index, TIniFile& texts,
                       const TEditBuildingContext& context);

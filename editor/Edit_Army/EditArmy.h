#pragma once
// The army dialog: one army placed on the map, its names, type, coat, leader and unit slots,
// inventory, group and hierarchy, movement and targets, patrol points, respawn and income. A thin
// form over ArmyRules; the controls carry their component names as object names.
#include <QDialog>
#include <QImage>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor/Edit_Army/ArmyRules.h"
#include "editor/Edit_Story/SlotRows.h"
#include "engine/Tv6_System/IniFile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
struct TRulesTables;

// What the dialog needs of the main window; the tests answer the pickers.
struct TEditArmyContext {
  const TRulesTables* Rules = nullptr;  // unit and item names, kinds and levels; none: numbers only
  std::function<void()> SetModified, BuildArmyMenu;
  std::function<void(const QString&)> ShowError;
  // The pickers: kind 4 units, 7 items; the current value in, the chosen one out (the current
  // one when cancelled).
  std::function<int32_t(int32_t kind, int32_t current)> PickValue;
  QImage CoatSheet;  // 66-pixel cells; none: the coat shows its number
  std::function<int32_t(int32_t current)> PickCoat;
  std::function<int32_t(int32_t unitType)> DefaultWeapon;  // none: 0
  std::function<int32_t(int32_t unitType)> PocketMoney;    // none: 0
  // The army's type changed on store: its map model is new, the scene must show it.
  std::function<void(int32_t army)> ModelChanged;
  TSlotPictures Pictures;  // the slots' cards, classes, weapons and medals, the items' cards
  // The unit portraits, ten cells to a row, a cell by a unit type's type index; none: no portrait.
  QImage PortraitSheet;
};

struct TPatrolControls {
  QToolButton* Button = nullptr;
  QSpinBox *X = nullptr, *Y = nullptr, *R = nullptr;
};

class TEditArmy : public QDialog {
 public:
  TEditArmy(QWidget* parent, TMapScenario& map, TIniFile& texts, TEditArmyContext context);

  void LoadArmy(int32_t index);
  // Stores the controls into the army; false (the message shown) when a value was refused.
  bool StoreArmy();
  void bbPrevNextClick(int32_t step);
  void DrawSlot(int32_t s);
  void DrawLeaderPortrait();
  void DrawItem(int32_t k);
  void DrawCoat(int32_t coat);
  void FillServantList();
  void SubArmyMenuClick(int32_t m);
  void PatrolMenuClick(int32_t p, int32_t tag);
  void rbHierarhyClick(int32_t tag);
  void UpdateIncomeTotals();
  void UpdateBooty();
  int32_t Index() const { return Form.Index; }
  bool Stored = false;  // an army was stored (Save, Prev or Next)

  TArmyForm Form;
  TArmyOwnerLists Owners;
  std::string BaseCaption;
  QStringList OwnerGroupCaptions;  // the hero, then the kind groups
  QString HeroCaption, NotSelectCaption;

  QLineEdit* EditArmyName;
  QComboBox *ComboBoxName, *ComboBoxType, *ComboBoxGroup, *ComboBoxNativeBuilding, *ComboBoxBehavior,
      *cbOwner;
  QCheckBox *CheckBoxLeaderPerson, *CheckBoxIndependent, *CheckBoxAvangard, *CheckBoxReserve,
      *CheckBoxStartArmy, *CheckBoxInHomeBuilding, *CheckBoxInGroupBuilding, *CheckBoxInNeutralBuilding;
  QPlainTextEdit* MemoArmyDescription;
  QToolButton *ImageCoat, *sbArmySelect, *sbArmyActive, *sbUseRandomTarget, *sbUseManyRandomTarget,
      *sbAllyTarget, *sbEnemyTarget, *sbCastleTarget, *sbDefenseTarget, *sbBypassTarget, *sbGuardTarget,
      *sbWaitingTarget, *sbTimeLive, *sbAgression;
  QRadioButton *rbOverlord, *rbVassal, *rbServant;
  QListWidget* ListBoxServant;
  QLabel *ImageArmyHero, *LabelArmyActive, *LabelMany, *LabelTotalGoldIncome, *LabelTotalUnitSupport, *LabelBootyValue;
  QSpinBox *SpinEditGold, *SpinEditSupport, *SpinEditGoldIncome, *SpinEditExperienceModifier,
      *SpinEditAgression, *SpinEditSpeed, *SpinEditRespawnCount, *SpinEditRespawnTime;
  std::array<THeroSlotControls, 7> Slots{};
  std::array<QPushButton*, 8> ImageItem{};
  std::array<QToolButton*, 8> sbSelectItem{};
  std::array<TPatrolControls, 4> Patrol{};
  QMenu *PopupMenuSubArmy, *PopupMenuPatrul, *PopupMenuMercenary, *PopupMenuMedals, *PopupMenuWeapon;
  QPushButton *bbPrev, *bbNext, *bbSave, *bbExit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateComponents();
  QWidget* CreateSlots();
  QWidget* CreateHierarchy();
  QWidget* CreateTargets();
  QWidget* CreateIncome();
  void CreateMenus(TIniFile& texts);
  void FormCreate(TIniFile& texts);
  void ShowActive();
  void ShowRandom();
  void ShowAgressionHint();
  void ShowOwner();
  void ShowPatrolButton(int32_t p);
  void PlaceServantList();
  void PopupAt(QMenu& menu, QWidget* control);
  QString UnitText(int32_t type) const;
  QString ItemText(int32_t reference) const;
  void ReadControls();

  TMapScenario& map_;
  TEditArmyContext context_;
  bool loading_ = false;
  int32_t menuSlot_ = 0, menuPlace_ = 0, menuPatrol_ = 1;
  QStringList activeCaptions_, agressionHints_, patrolCaptions_, classNames_;
};

// Opens the dialog on army index (1..the army count); true when it was saved.
bool Show_EditArmy(QWidget* parent, TMapScenario& map, int32_t index, TIniFile& texts,
                   const TEditArmyContext& context);

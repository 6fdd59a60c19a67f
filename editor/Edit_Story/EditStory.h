#pragma once
// The scenario settings dialog: the scenario's name and description, start date, events, coat and
// story picture, the hero types and their start armies, progression, personalization, groups and
// the campaign settings. A thin form over StoryRules: it edits a working copy and Save writes it
// back in one pass. The controls carry their component names as object names.
#include <QDialog>
#include <QPixmap>
#include <QImage>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor/Edit_Story/EventRefCombo.h"
#include "editor/Edit_Story/SlotRows.h"
#include "editor/SelectList/SelectRules.h"
#include "editor/Edit_Story/StoryRules.h"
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
class QTabWidget;
class QToolButton;
struct TRulesTables;

// What the dialog needs of the main window; the tests answer the pickers and dialogs.
struct TEditStoryContext {
  const TRulesTables* Rules = nullptr;  // unit and item names; none: numbers only
  std::string EditorFolder;             // holds "GlobalMap.Bmp"; native, trailing "/"
  std::function<void()> SetModified;
  std::function<void(const QString&)> ShowError;
  // A file for the story picture or a next scenario; empty when cancelled.
  std::function<std::string(const QString& filter)> OpenFile;
  // The pickers: kind 4 units, 7 items, 2 events, 100 coats; the current value in, the chosen
  // one out (the current one when cancelled).
  std::function<int32_t(int32_t kind, int32_t current)> PickValue;
  // The coats of arms, 66-pixel cells; none: the coat shows its number.
  QImage CoatSheet;
  // The coat sheet's picker; none: PickValue kind 100.
  std::function<int32_t(int32_t current)> PickCoat;
  // The weapon choice a newly chosen unit type starts with; none: 0.
  std::function<int32_t(int32_t unitType)> DefaultWeapon;
  TSlotPictures Pictures;  // the start army rows' cards, classes, weapons and medals
  // The event sheet's images, by event image number: the event drop-downs show them.
  std::vector<QPixmap> EventIcons;
};

class TEditStory : public QDialog {
 public:
  TEditStory(QWidget* parent, TMapScenario& map, TIniFile& texts, TEditStoryContext context);
  ~TEditStory() override;

  void LoadStory();
  // Stores the controls and writes the scenario; false (with the message shown) when refused.
  bool bbSaveClick();
  void DrawStoryPicture();
  void DrawCoatPlace(int32_t x, int32_t y);
  void sbLoadImageClick();
  void sbClearImageClick();
  void CheckBoxCompanyClick();
  void CheckBoxSelectPersonalizationClick();
  void RadioButtonHeroClick(int32_t type);
  void ShowHero();
  void DrawSlot(int32_t s);
  void DrawItem(int32_t k);
  void DrawCoat(int32_t coat);
  void DefaultGroups();
  void FillGroupLists();
  void ListBoxGroupClick(int32_t tag);
  void RedrawGroups();
  void sbIncDecClick(int32_t tag);
  void sbAddClick();
  void sbDelClick();
  void EditGroupChange();
  void sbMapCoatSetClick();
  void sbMapCoatDelClick();
  void ImageMapMouseDown(int32_t x, int32_t y);

  TStoryWork Work;
  TStoryMessages Messages;
  std::string NewGroupName;
  std::vector<std::string> DefaultGroupNames;
  QImage CampaignMap;

  QLineEdit *EditName, *MaskEditDate, *EditCompanyName, *EditGroup;
  std::array<QLineEdit*, 3> FilenameEditNextMap{};
  QLabel *LabelSize, *LabelBuildIndexValue, *LabelModificationDateValue, *ImageMap;
  QPlainTextEdit* MemoDescription;
  QTabWidget* PageControl;
  TEventRefCombo *ComboBoxEventVictory, *ComboBoxEventDefeat;
  std::array<TEventRefCombo*, 3> ComboBoxEventToNextMap{};
  QCheckBox *CheckBoxTutorial, *CheckBoxEditable, *CheckBoxCompany, *CheckBoxFirstScenario,
      *CheckBoxManualCollect, *CheckBoxSelectPersonalization, *CheckBoxUseWitch, *CheckBoxUseHeretic,
      *CheckBoxUseNecromant;
  std::array<QCheckBox*, 6> CheckBoxHero{};
  std::array<QCheckBox*, 8> CheckBoxCarry{};
  std::array<QRadioButton*, 6> RadioButtonHero{};
  QRadioButton *RadioButtonUnitVariation, *RadioButtonSpecialProperties;
  QToolButton *ImageCoat, *sbMapCoatSet, *sbMapCoatDel, *sbLoadImage, *sbClearImage, *sbAdd, *sbDel,
      *sbDefault, *sbDec, *sbInc;
  QSpinBox *SpinEditGold, *SpinEditUpKeep, *SpinEditArmyHeroExperience, *SpinEditAutoExperienceArmy,
      *SpinEditAutoExperienceGarrison, *SpinEditAutoExperienceGarrisonHero, *SpinEditHeroEndLevel,
      *SpinEditUnitEndLevel, *SpinEditMaxUnitSupport, *SpinEditHeroGoldCount, *SpinEditDayDelay;
  std::array<THeroSlotControls, 7> Slots{};
  std::array<QPushButton*, 8> ImageItem{};
  std::array<QToolButton*, 8> sbSelectItem{};
  QListWidget *ListBoxMainGroup, *ListBoxGroupInfo;
  QPushButton *bbSave, *bbExit;
  std::vector<QWidget*> CompanyControls, CarryControls;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateComponents();
  QWidget* CreateScenarioPage();
  QWidget* CreateHeroPage();
  void CreateSlotMenus(TIniFile& texts);
  QWidget* CreateOptionPage();
  QWidget* CreateCompanyPage();
  void FormCreate(TIniFile& texts);
  void StoreControls();
  void PopupAt(QMenu& menu, QWidget* control);
  QString UnitText(int32_t type) const;
  QString ItemText(int32_t reference) const;
  // An event drop-down: it shows its reference and picks another (none, or any event).
  TEventRefCombo* EventCombo(QWidget* parent, const std::string& name);
  void FillEventCombo(QComboBox* combo, int32_t reference);
  int32_t EventOf(const QComboBox* combo) const;
  TSelectTexts refTexts_;

  TMapScenario& map_;
  TEditStoryContext context_;
  bool loading_ = false;
  bool choosingCoat_ = false;
  int32_t menuSlot_ = 0, menuPlace_ = 0;
  QMenu *classMenu_, *medalMenu_, *weaponMenu_;
};

// Opens the dialog modally on the scenario; true when it was saved.
bool Show_EditStory(QWidget* parent, TMapScenario& map, TIniFile& texts, const TEditStoryContext& context);

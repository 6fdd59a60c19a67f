#pragma once
// The event editor window: the event tree on the left, the current event on the right with its
// requirement rows. A thin form over EventTree, CurrentEvent and RequirementRows.
#include <QAbstractSpinBox>
#include <QDialog>
#include <QIcon>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/Edit_Events/CurrentEvent.h"
#include "editor/Edit_Events/EventLists.h"
#include "editor/Edit_Events/EventMarks.h"
#include "editor/Edit_Events/EventTree.h"
#include "editor/Edit_Events/EventVariables.h"
#include "editor/Edit_Events/RequirementRows.h"
#include "editor/Edit_Events/ResultRows.h"
#include "editor/SelectList/SelectRules.h"
#include "engine/Tv6_System/IniFile.h"

class QCheckBox;
class QPainter;
class QRect;
class QComboBox;
class QGroupBox;
class QListWidget;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QHBoxLayout;
class QVBoxLayout;

struct TEditEventsContext {
  std::function<void()> SetModified;
  // The tree picker (kinds 0, 1 events, 4 unit types, 7 items) under the control that asks.
  std::function<int32_t(int32_t kind, int32_t current, QWidget* under)> PickValue;
  std::function<std::u16string(int32_t item)> ItemName;
  std::function<std::u16string(int32_t unit)> UnitCaption;
  int32_t ItemCount = 0;
  int32_t UnitCount = 0;
  TResultCaptions AnswerTexts{};  // the single result and the two fixed answers, when known
  // The main window's event icons (colour x 12 + mode rows, then the menu sheets' rows), when
  // loaded, and where each menu sheet's rows begin among them.
  std::vector<QIcon> EventIcons;
  TEventImageBases ImageBases;
  int32_t AchievementCount = 0;
  std::vector<std::u16string> AchievementNames;
};

// A number box that steps plain numbers or day-and-hour spans.
class TDataSpin : public QAbstractSpinBox {
 public:
  TDataSpin(QWidget* parent, const TSpanTexts* texts);
  void SetState(const TSpinEditState& state);
  TSpinEditState State();
  // A row's number: shown from its view, and read back into it while it shows.
  void Show(const TRowSpin& view);
  void Read(TRowSpin& view);
  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  TSpinEditState state_;
  const TSpanTexts* texts_;
};

class TEditEvents : public QDialog {
 public:
  TEditEvents(QWidget* parent, TMapScenario& map, TIniFile& texts, TEditEventsContext context);

  void FillTree();
  void LoadEvent(int32_t e);
  void ArrangeWorkPanel();
  void ShowChoiceTab();
  void ReadForm();
  void CommitEvent();
  void ShowRequireRow(int32_t row, int32_t kind, bool loading);
  void DeleteRequireRow(int32_t row);
  void RunTreeButton(TTreeOp op);
  void ShowResultRow(int32_t row, int32_t kind, bool stored);
  void DeleteResultRow(int32_t row);
  // The current choice's rows and the result count's line of controls.
  std::vector<TStoryResult>* CurrentResults();
  void ArrangeListPanel();
  static constexpr int NodeImageRole = Qt::UserRole + 1;  // a tree node's image number
  // Node e - 1 of the tree: the title and the image (colour + 12 x mode) stored for event e.
  void RefreshNode(int32_t e);
  // The colour of the current event, given at once to its children that have none of their own.
  void ColourItemClick(int32_t c);
  // The icon shape of the current event.
  void ModeItemClick(int32_t m);
  // The colour and shape menus, opened just below their buttons; the entry chosen is given.
  void sbColorClick();
  void sbEventModeClick();
  // An image of the event sheet; none for one outside it.
  QIcon EventSheetIcon(int32_t image) const;
  void MeasureEventRefs();
  void FillVarCombo();
  // The kind button of a requirement row or a kind entry of its menu in state 0..2.
  void SetRequireKindImage(QObject* component, int32_t kind, int32_t state);
  // Event icon image (none for -1 or one outside the icons) on a kind button or menu entry.
  void SetKindImage(QObject* component, int32_t image);
  // The image of a target or operand Tag: building group g as g + 1, the event points as 0, army
  // group g as -(g + 1).
  int32_t TargetImage(int32_t tag) const;
  std::u16string UnitCaption(int32_t code) const;
  // Bold blue for the search's events, bold red for events whose rows name what is missing.
  void PaintMarks();
  void EditFindChange();
  int32_t CurrentEvent() const { return Work.Number; }

  bool EventsChanged = false;
  TWorkingEvent Work;
  TEventForm Form;
  TEventLists Lists;
  TVarList Vars;
  TSpanTexts SpanTexts;

  QTreeWidget* TreeView;
  QLineEdit* EditFind;
  std::array<QToolButton*, 6> TreeButtons{};  // by button Tag 1..6
  QLabel* LabelNomer;
  QLineEdit *EditTitle, *EditResultCount;
  QCheckBox *CheckBoxUserSelect, *CheckBoxOnceDay, *CheckBoxRepetitionCount, *CheckBoxOneText, *CheckBoxQuest,
      *CheckBoxLog;
  QSpinBox* SpinEditRepetition;
  QComboBox *ComboBoxSelect, *ComboBoxVar;
  QPlainTextEdit *MemoQuestion, *MemoResult, *MemoQuestLog;
  QTabBar* TabControlResult;
  QWidget* PanelRequire;
  QToolButton* sbAddRequire;
  QPushButton* bbClose;
  QWidget* PanelResult;
  QToolButton *sbAddResult, *sbChangeResultMode, *sbVar, *sbAddVar, *sbDelVar;
  QToolButton *sbColor, *sbEventMode;
  QGroupBox* GroupBoxVar;
  QLineEdit* EditVar;
  QListWidget* ListBoxVar;
  QWidget* PanelList;
  // One colour entry per column of the event sheet, one shape entry per row.
  QMenu *PopupMenuColor, *PopupMenuMode;
  // Menus kept for the window's life: which entries show is left as the last opening set it.
  QMenu *PopupMenuMath, *PopupMenuSubArmy, *PopupMenuSubBuilding, *PopupMenuSubPoint, *PopupMenuResult,
      *PopupMenuArmyResult, *PopupMenuBuildingResult, *PopupMenuLogResult, *PopupMenuHeroResult;
  int32_t EventRefWidth = 0, VariableWidth = 0;
  int32_t PopupX = 0, PopupY = 0;  // where the colour or shape menu opened last, on the screen
  // Chooses from a menu instead of showing it (tests drive the menus through it).
  std::function<QAction*(QMenu*)> MenuChooser;

  struct TRequireLine {
    QToolButton* Kind;
    std::array<QToolButton*, 4> SB;
    std::array<QComboBox*, 3> CB;
    QComboBox* Option;
    TDataSpin* Number;
    QLineEdit* Pick;
    void HideValues() const;
  };
  std::vector<TRequireLine> RequireLines;
  std::vector<TRequireRowView> RequireViews;

  struct TResultLine {
    QToolButton* Kind;
    std::array<QToolButton*, 3> SB;
    std::array<QComboBox*, 4> CB;
    TDataSpin* Number;
    QLineEdit* Pick;
    void HideValues() const;
  };
  std::vector<TResultLine> ResultLines;
  std::vector<TResultRowView> ResultViews;
  // Opens the menu of a result row's button 0..3 and carries out the entry chosen.
  void ResultButtonClick(int32_t row, int32_t sb);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateRequireRow(int32_t n);
  void CreateResultRow(int32_t n);
  void ApplyResultRow(int32_t row);
  void ReadResultRow(int32_t row);
  void ReadResultRows();
  void FollowResultRow(int32_t row, const TResultFollowUp& next);
  QAction* ExecMenu(QMenu* menu, QWidget* under);
  void SetNodeImage(int32_t e, int32_t image);
  void ShowWorkingImage();
  // The colour and shape buttons and the shape menu's images for the working colour and shape.
  void ShowEventButtons();
  // An image of the event sheet, or -1 for one outside it.
  int32_t SheetImage(int64_t image) const;
  void CreateEventMenus();
  // Opens menu just below button and gives the Tag of the entry chosen, -1 for none.
  int32_t PopupBelow(QMenu* menu, QToolButton* button);
  // A speed button with its caption and hint from the texts.
  QToolButton* SpeedButton(const char* name, QWidget* parent);
  // The choice tabs' images; a tab of an unknown mode keeps the one it had.
  void ShowTabImages(const std::vector<QIcon>& before);
  // The value menu's entries within ranges show, the others not.
  void ShowValueEntries(const std::vector<std::pair<int32_t, int32_t>>& ranges);
  QMenu* MakeMenu(const char* name, const char* key, bool headings);
  // Each entry shows image base + its Tag.
  void SetMenuImages(QMenu* menu, int32_t base);
  int32_t ButtonImage(int32_t row, int32_t sb) const;  // of a requirement row's button 1..4
  void CreateResultPanel(QVBoxLayout* work);
  void CreateVariableBox(QVBoxLayout* left, QHBoxLayout* buttons);
  void ComboBoxSelectChange();
  void EditResultCountChange();
  void ShowVarBox(bool visible);
  QString EventRefText(int32_t tag) const;
  void PaintEventRef(QPainter& painter, const QRect& field, int32_t tag) const;
  void ApplyRow(int32_t row);
  void ReadRow(int32_t row);
  void FillCombo(QComboBox* combo, const TRowCombo& view);
  // A row's unit or item, shown by name.
  void ShowPick(QLineEdit* edit, const TRowPick& pick);
  // A row panel at height, as wide as its scroll area or its widest line.
  void FitPanel(QWidget* panel, int height);
  QString ButtonText(int32_t row, int32_t sb) const;
  void OpenRowMenu(int32_t row, int32_t sb);
  std::vector<std::u16string> List(const char* key) const;
  // The texts break lines with CR LF, the memos with LF: an untouched memo gives its text back.
  void SetMemo(QPlainTextEdit* memo, const std::u16string& text);
  std::u16string MemoText(QPlainTextEdit* memo) const;

  TMapScenario& map_;
  TIniFile& texts_;
  TEditEventsContext context_;
  TResultCaptions captions_;
  TSelectTexts refTexts_;  // "None" and the answer captions of the references
  bool loading_ = false;
  bool busy_ = false;
  std::map<QPlainTextEdit*, std::pair<std::u16string, QString>> memoTexts_;
  std::vector<QTreeWidgetItem*> treeItems_;  // by event
  QIcon blankNode_;                          // a node's image place when it has no image
  std::vector<int8_t> marks_;                // by event: the marks painted last, -1 none yet
  std::vector<std::u16string> requireKinds_, mathItems_, armyMenu_, buildingMenu_, subUnits_;
  std::vector<std::u16string> pointHints_;
  int32_t resultTab_ = -1;  // the choice whose rows the result lines show
  bool showingResultRow_ = false;
  bool varBoxShown_ = false;
};

// Opens the window on the map; true when the events or the variables changed.
bool Show_EditEvents(QWidget* parent, TMapScenario& map, TIniFile& texts, const TEditEventsContext& context);

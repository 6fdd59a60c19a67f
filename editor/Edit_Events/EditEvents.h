#pragma once
// The event editor window: the event tree on the left, the current event on the right with its
// requirement rows. A thin form over EventTree, CurrentEvent and RequirementRows.
#include <QAbstractSpinBox>
#include <QDialog>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/Edit_Events/CurrentEvent.h"
#include "editor/Edit_Events/EventMarks.h"
#include "editor/Edit_Events/EventTree.h"
#include "editor/Edit_Events/EventVariables.h"
#include "editor/Edit_Events/RequirementRows.h"
#include "engine/Tv6_System/IniFile.h"

class QCheckBox;
class QComboBox;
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

struct TEditEventsContext {
  std::function<void()> SetModified;
  // The tree picker (kinds 0, 1 events, 4 unit types, 7 items) under the control that asks.
  std::function<int32_t(int32_t kind, int32_t current, QWidget* under)> PickValue;
  std::function<std::u16string(int32_t item)> ItemName;
  std::function<std::u16string(int32_t unit)> UnitCaption;
  int32_t ItemCount = 0;
  int32_t UnitCount = 0;
  TResultCaptions AnswerTexts{};  // the single result and the two fixed answers, when known
};

// A number box that steps plain numbers or day-and-hour spans.
class TDataSpin : public QAbstractSpinBox {
 public:
  TDataSpin(QWidget* parent, const TSpanTexts* texts);
  void SetState(const TSpinEditState& state);
  TSpinEditState State();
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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateRequireRow(int32_t n);
  void ApplyRow(int32_t row);
  void ReadRow(int32_t row);
  void FillCombo(QComboBox* combo, const TRowCombo& view);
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
  bool loading_ = false;
  bool busy_ = false;
  std::map<QPlainTextEdit*, std::pair<std::u16string, QString>> memoTexts_;
  std::vector<QTreeWidgetItem*> treeItems_;  // by event
  std::vector<int8_t> marks_;                // by event: the marks painted last, -1 none yet
  std::vector<std::u16string> requireKinds_, mathItems_, armyMenu_, buildingMenu_, subUnits_;
};

// Opens the window on the map; true when the events or the variables changed.
bool Show_EditEvents(QWidget* parent, TMapScenario& map, TIniFile& texts, const TEditEventsContext& context);

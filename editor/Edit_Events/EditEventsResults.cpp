// The event editor window's result rows, their menus, the choice controls and the variable box.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/Edit_Events/EditEvents.h"
#include "editor/Edit_Events/EditEventsWidgets.h"

using namespace edit_events;

namespace {

// Both ends of a range count: with {2, 4} the values 2, 3 and 4 pass and 5 does not. With no
// ranges at all nothing passes.
bool InRanges(const std::vector<std::pair<int32_t, int32_t>>& ranges, int32_t i) {
  for (auto [a, b] : ranges)
    if (i >= a && i <= b) return true;
  return false;
}

// The menu entry whose Tag is tag.
QAction* EntryOf(QMenu* menu, int32_t tag) {
  // Separators carry no data and would read as 0, so without this test a search for Tag 0 could
  // stop at one.
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->data().toInt() == tag) return a;
  // Callers that look for an optional entry test for this null before they touch the entry.
  return nullptr;
}

}  // namespace

// Builds a menu from the list stored under key. Each entry's Tag is its index in that list, so the
// Tag serves to look up texts and images, and the click handlers switch on it.
QMenu* TEditEvents::MakeMenu(const char* name, const char* key, bool headings) {
  auto* menu = new QMenu(this);
  menu->setObjectName(name);
  const std::vector<std::u16string> values = List(key);
  for (size_t i = 0; i < values.size(); ++i) {
    const std::u16string& value = values[i];
    // A separator still uses up its index: the list A, "-", B gives the Tags 0 and 2, which keeps
    // Tags equal to positions in the text list.
    if (value == u"-") {
      menu->addSeparator();
      continue;
    }
    // With headings on, a leading slash marks a caption that cannot be chosen. The slash is cut
    // off and the entry disabled; a menu made without headings keeps the slash as text.
    const bool heading = headings && !value.empty() && value[0] == u'/';
    QAction* a = menu->addAction(Q(heading ? value.substr(1) : value));
    a->setData(int(i));
    a->setEnabled(!heading);
  }
  return menu;
}

void TEditEvents::SetMenuImages(QMenu* menu, int32_t base) {
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) SetKindImage(a, EventImage_At(base, a->data().toInt()));
}

// The sign of the Tag picks the group of images: 3 gives building image 2, -1 gives army image 0.
// The event points use the place just after the last building group, so with 6 groups that is
// place 6. NoTarget is an ordinary number to the tests below and must be sorted out before them.
int32_t TEditEvents::TargetImage(int32_t tag) const {
  const TEventImageBases& bases = context_.ImageBases;
  if (tag == NoTarget) return -1;
  if (tag > 0) return EventImage_At(bases.SubBuilding, tag - 1);
  if (tag == 0) return EventImage_At(bases.SubBuilding, int32_t(Lists.BuildingListIndex.size()));
  return EventImage_At(bases.SubArmy, -tag - 1);
}

void TEditEvents::ShowValueEntries(const std::vector<std::pair<int32_t, int32_t>>& ranges) {
  // This sets the visibility of every entry afresh, so nothing remains from an earlier call. A
  // separator reads as Tag 0 and shows when a range covers 0.
  for (QAction* a : PopupMenuMath->actions()) a->setVisible(InRanges(ranges, a->data().toInt()));
}

// Gives null when the menu is closed without a choice, so callers test the result before reading
// its Tag. MenuChooser, when set, replaces the blocking call and no menu appears.
QAction* TEditEvents::ExecMenu(QMenu* menu, QWidget* under) {
  if (MenuChooser) return MenuChooser(menu);
  return menu->exec(under->mapToGlobal(QPoint(0, under->height())));
}

void TEditEvents::SetRequireKindImage(QObject* component, int32_t kind, int32_t state) {
  SetKindImage(component, RequireKindImage(kind, state));
}

// Works for tool buttons and menu entries alike. An image outside the loaded icons clears the old
// icon, yet its number is still kept in the KindImage property, so the number can be read back
// even when no icons are loaded.
void TEditEvents::SetKindImage(QObject* component, int32_t image) {
  const QIcon icon =
      image >= 0 && size_t(image) < context_.EventIcons.size() ? context_.EventIcons[size_t(image)] : QIcon();
  component->setProperty("KindImage", image);
  if (auto* button = qobject_cast<QToolButton*>(component)) button->setIcon(icon);
  if (auto* item = qobject_cast<QAction*>(component)) item->setIcon(icon);
}

// Code 0 and the codes 250 to 253 are not looked up as units but have texts of their own; 252, for
// example, reads value 4 of UnitAny. Other codes go to the context's callback, or show as plain
// numbers when there is none. Selecting a section here changes the shared texts_, so a caller that
// reads on must select its own section again.
std::u16string TEditEvents::UnitCaption(int32_t code) const {
  if (code == 0) {
    texts_.SelectSection("EditEvents");
    return texts_.ReadWideString("NotSelect");
  }
  if (code >= 250 && code <= 253) {
    texts_.SelectSection("Select");
    return texts_.ReadWideString("UnitAny", code - 248);  // values 2..5
  }
  return context_.UnitCaption ? context_.UnitCaption(code) : QString::number(code).toStdU16String();
}

QString TEditEvents::EventRefText(int32_t tag) const { return EventRef_Text(map_, tag, refTexts_); }

void TEditEvents::PaintEventRef(QPainter& painter, const QRect& field, int32_t tag) const {
  EventRef_Paint(painter, field, map_, tag, refTexts_, [this](int32_t image) { return EventSheetIcon(image); });
}

// The width is that of the widest label plus four title edit heights: a label of 150 pixels and an
// edit 24 high give 246. EditTitle must exist before this is called.
void TEditEvents::MeasureEventRefs() {
  const QFontMetrics metrics(font());
  int32_t widest = 0;
  for (const std::u16string& label : Event_RefLabels(map_, captions_))
    widest = std::max<int32_t>(widest, metrics.horizontalAdvance(Q(label)));
  EventRefWidth = widest + 4 * EditTitle->sizeHint().height();
}

// Rebuilds the variable list after a name was added, renamed or deleted. The width is recomputed
// from the names and is 0 when there are none.
void TEditEvents::FillVarCombo() {
  const QFontMetrics metrics(font());
  int32_t widest = 0;
  for (const std::u16string& name : Vars.Names)
    widest = std::max<int32_t>(widest, metrics.horizontalAdvance(Q(name)));
  VariableWidth = Vars.Names.empty() ? 0 : widest + EditTitle->sizeHint().height() + 7;
  const bool wasLoading = loading_;
  // Clearing and refilling moves the combo's index, and handlers that test loading_ must not take
  // that for a user's choice. The former value is put back at the end, so a call made during a
  // load does not end that load's guard.
  loading_ = true;
  const int index = ComboBoxVar->currentIndex();
  ComboBoxVar->clear();
  for (const std::u16string& name : Vars.Names) ComboBoxVar->addItem(Q(name));
  // The choice is kept by position, not by name. If the index was 2 and two names remain, 1 is
  // chosen; with an empty list the result is -1, no choice.
  ComboBoxVar->setCurrentIndex(std::min(index, ComboBoxVar->count() - 1));
  ComboBoxVar->setMinimumWidth(VariableWidth);
  loading_ = wasLoading;
}

void TEditEvents::ArrangeListPanel() {
  // The tree takes the height the variable box leaves; the layouts place the rest.
  GroupBoxVar->setVisible(varBoxShown_);
  sbVar->setChecked(varBoxShown_);
  // Number is 0 while no event is loaded, and then there is no work panel to arrange.
  if (Work.Number) ArrangeWorkPanel();
}

void TEditEvents::ShowVarBox(bool visible) {
  varBoxShown_ = visible;
  // Choosing a row here runs the list's handler, which sets Vars.Selected and fills the name edit,
  // so the box opens ready for renaming. An existing choice is left alone.
  if (visible && !Vars.Names.empty() && ListBoxVar->currentRow() < 0) ListBoxVar->setCurrentRow(0);
  ArrangeListPanel();
}

// The object name is also the key of the texts: value 1 is the caption and value 2 the hint.
// Renaming a button therefore means renaming its key as well.
QToolButton* TEditEvents::SpeedButton(const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  texts_.SelectSection("EditEvents");
  b->setText(Q(texts_.ReadWideString(name, 1)));
  b->setToolTip(Q(texts_.ReadWideString(name, 2)));
  return b;
}

void TEditEvents::CreateVariableBox(QVBoxLayout* left, QHBoxLayout* buttons) {
  sbVar = SpeedButton("sbVar", this);
  sbVar->setCheckable(true);
  buttons->addWidget(sbVar);
  texts_.SelectSection("EditEvents");
  GroupBoxVar = new QGroupBox(Q(texts_.ReadWideString("GroupBoxVar")), this);
  GroupBoxVar->setObjectName("GroupBoxVar");
  auto* box = new QVBoxLayout(GroupBoxVar);
  auto* line = new QHBoxLayout;
  EditVar = new QLineEdit(GroupBoxVar);
  EditVar->setObjectName("EditVar");
  sbAddVar = SpeedButton("sbAddVar", GroupBoxVar);
  sbDelVar = SpeedButton("sbDelVar", GroupBoxVar);
  line->addWidget(EditVar, 1);
  line->addWidget(sbAddVar);
  line->addWidget(sbDelVar);
  box->addLayout(line);
  ListBoxVar = new QListWidget(GroupBoxVar);
  ListBoxVar->setObjectName("ListBoxVar");
  ListBoxVar->setMaximumHeight(120);
  for (const std::u16string& name : Vars.Names) ListBoxVar->addItem(Q(name));
  box->addWidget(ListBoxVar);
  left->addWidget(GroupBoxVar);
  GroupBoxVar->hide();
  EditVar->setEnabled(!Vars.Names.empty());
  sbDelVar->setEnabled(!Vars.Names.empty());

  connect(sbVar, &QToolButton::clicked, this, [this] { ShowVarBox(!varBoxShown_); });
  // The one place in this box that carries the list's choice into Vars.Selected; the rename and
  // delete handlers below work from that. Row -1 means no choice and leaves the edit's text as it
  // is.
  connect(ListBoxVar, &QListWidget::currentRowChanged, this, [this](int row) {
    Vars.Selected = row;
    if (row >= 0 && size_t(row) < Vars.Names.size()) EditVar->setText(Q(Vars.Names[size_t(row)]));
  });
  // The textEdited signal comes from typing and not from setText, so filling the edit from the
  // list does not rename anything. The list item and the variable combo are updated at each
  // keystroke.
  connect(EditVar, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (Vars.Selected < 0) return;
    Vars_Rename(Vars, U(text));
    if (QListWidgetItem* item = ListBoxVar->item(Vars.Selected)) item->setText(text);
    FillVarCombo();
  });
  connect(sbAddVar, &QToolButton::clicked, this, [this] {
    texts_.SelectSection("EditEvents");
    Vars_Add(Vars, map_, texts_.ReadWideString("NewEventVar"));
    // The count in Lists has to follow the names here and after a delete, as the row functions are
    // given Lists and not Vars.
    Lists.Variables = int32_t(Vars.Names.size());
    ListBoxVar->addItem(Q(Vars.Names.back()));
    // Making the new row current sets Vars.Selected through the handler above, so what is typed
    // next renames the new variable and not the one chosen before.
    ListBoxVar->setCurrentRow(int(Vars.Names.size()) - 1);
    EditVar->setEnabled(true);
    sbDelVar->setEnabled(true);
    EditVar->setText(Q(Vars.Names.back()));
    EditVar->setFocus();
    FillVarCombo();
    PaintMarks();
  });
  connect(sbDelVar, &QToolButton::clicked, this, [this] {
    if (Vars.Selected < 0) return;
    // The current event's rows follow too: it is stored, renumbered with the others and loaded again.
    const int32_t e = Work.Number;
    // Held in a local so the list item removed below is the one chosen at the click, whatever the
    // calls in between do to Vars.Selected.
    const int row = Vars.Selected;
    CommitEvent();
    Vars_Delete(Vars, map_);
    Lists.Variables = int32_t(Vars.Names.size());
    // The list gives up ownership of an item it hands out, hence the delete. Taking it can make a
    // neighbour current and put that name in the edit, so the choice and then the edit are cleared
    // afterwards.
    delete ListBoxVar->takeItem(row);
    ListBoxVar->setCurrentRow(-1);
    EditVar->clear();
    EditVar->setEnabled(!Vars.Names.empty());
    sbDelVar->setEnabled(!Vars.Names.empty());
    FillVarCombo();
    if (e) LoadEvent(e);
    PaintMarks();
  });
}

// Builds the result menus first and then the controls that open them. The menus are filled from
// Lists and from the army and building captions, so those must be loaded before this runs. Rows
// are not made here; CreateResultRow adds them on demand.
void TEditEvents::CreateResultPanel(QVBoxLayout* work) {
  PopupMenuMath = MakeMenu("PopupMenuMath", "MenuMathItem", false);
  PopupMenuResult = MakeMenu("PopupMenuResult", "MenuResultItem", true);
  PopupMenuArmyResult = MakeMenu("PopupMenuArmyResult", "MenuArmyResultItem", true);
  PopupMenuBuildingResult = MakeMenu("PopupMenuBuildingResult", "MenuBuildingResultItem", true);
  PopupMenuLogResult = MakeMenu("PopupMenuLogResult", "MenuLogResultItem", true);
  PopupMenuHeroResult = MakeMenu("PopupMenuHeroResult", "MenuHeroResultItem", true);
  if (QAction* achievement = EntryOf(PopupMenuHeroResult, 5)) achievement->setEnabled(false);
  // Kinds run from 0 to 13 and have images of their own. ResultButtonClick takes a higher Tag in
  // this menu as the order to delete the row, so a new kind has to change both places.
  for (int32_t k = 0; k <= 13; ++k)
    if (QAction* a = EntryOf(PopupMenuResult, k)) SetKindImage(a, ResultKindImage(k, false));
  const TEventImageBases& bases = context_.ImageBases;
  SetMenuImages(PopupMenuMath, bases.Math);
  SetMenuImages(PopupMenuArmyResult, bases.ArmyResult);
  SetMenuImages(PopupMenuBuildingResult, bases.BuildingResult);
  SetMenuImages(PopupMenuLogResult, bases.LogResult);
  SetMenuImages(PopupMenuHeroResult, bases.HeroResult);
  pointHints_ = List("PointHint");

  // The army groups: the hero's, the kind groups, the current army.
  texts_.SelectSection("EditEvents");
  const QString hero = Q(texts_.ReadWideString("ArmyHero"));
  PopupMenuSubArmy = new QMenu(this);
  PopupMenuSubArmy->setObjectName("PopupMenuSubArmy");
  const int32_t armyLists = int32_t(Lists.ArmyListIndex.size());
  // A group can be chosen when its list holds more than one entry; a list of one entry counts as
  // having nothing to offer. The hero group, 0, skips this test and stays enabled.
  auto listed = [](const std::vector<std::vector<int32_t>>& lists, int32_t i) {
    return i >= 0 && size_t(i) < lists.size() && lists[size_t(i)].size() > 1;
  };
  for (int32_t g = 0; g < armyLists; ++g) {
    const QString caption = g == 0                         ? hero
                            : size_t(g) < armyMenu_.size() ? Q(armyMenu_[size_t(g)])
                                                           : QString::number(g);
    QAction* a = PopupMenuSubArmy->addAction(caption);
    a->setData(g);
    a->setEnabled(g == 0 || listed(Lists.ArmyListIndex, g));
  }
  SetMenuImages(PopupMenuSubArmy, bases.SubArmy);
  PopupMenuSubBuilding = new QMenu(this);
  PopupMenuSubBuilding->setObjectName("PopupMenuSubBuilding");
  PopupMenuSubPoint = new QMenu(this);
  PopupMenuSubPoint->setObjectName("PopupMenuSubPoint");
  for (int32_t b = 0; b < int32_t(Lists.BuildingListIndex.size()); ++b) {
    const QString caption =
        size_t(b) < buildingMenu_.size() ? Q(buildingMenu_[size_t(b)]) : QString::number(b);
    QAction* a = PopupMenuSubBuilding->addAction(caption);
    a->setData(b);
    a->setEnabled(listed(Lists.BuildingListIndex, b));
    QAction* t = PopupMenuSubPoint->addAction(caption);
    // One menu holds three sorts of targets, told apart by sign: buildings from 1 up, the event
    // points as 0, army groups from -1 down. Building group 0 becomes 1 to keep it clear of the
    // points.
    t->setData(b + 1);
    t->setEnabled(a->isEnabled());
  }
  PopupMenuSubPoint->addSeparator();
  QAction* points = PopupMenuSubPoint->addAction(Q(texts_.ReadWideString("MenuSubPointItem")));
  points->setData(0);
  PopupMenuSubPoint->addSeparator();
  // The loop stops one short of the last army list: five lists give groups 0 to 3 and so the Tags
  // -1 to -4.
  for (int32_t k = 0; k + 1 < armyLists; ++k) {  // not the current army
    const QString caption = k == 0                         ? hero
                            : size_t(k) < armyMenu_.size() ? Q(armyMenu_[size_t(k)])
                                                           : QString::number(k);
    QAction* a = PopupMenuSubPoint->addAction(caption);
    a->setData(-(k + 1));
    a->setEnabled(k == 0 || listed(Lists.ArmyListIndex, k));
  }
  SetMenuImages(PopupMenuSubBuilding, bases.SubBuilding);
  // SetMenuImages adds the Tag to a single base, which does not fit signed Tags spread over two
  // groups of images, so TargetImage works out each one.
  for (QAction* a : PopupMenuSubPoint->actions())
    if (!a->isSeparator()) SetKindImage(a, TargetImage(a->data().toInt()));

  auto* choiceRow = new QHBoxLayout;
  sbChangeResultMode = SpeedButton("sbChangeResultMode", this);
  sbAddResult = SpeedButton("sbAddResult", this);
  choiceRow->addWidget(sbChangeResultMode);
  choiceRow->addWidget(sbAddResult);
  choiceRow->addStretch(1);
  work->addLayout(choiceRow);
  PanelResult = new QWidget(this);
  PanelResult->setObjectName("PanelResult");
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(PanelResult);
  scroll->setWidgetResizable(false);
  scroll->setMinimumHeight(110);
  work->addWidget(scroll, 1);

  connect(sbAddResult, &QToolButton::clicked, this, [this] {
    if (!Work.Number) return;
    // The edits on screen go into the working event first, and the result list is fetched after
    // that, so the new row is added to the up-to-date list.
    ReadForm();
    std::vector<TStoryResult>* results = CurrentResults();
    if (!results) return;
    results->push_back(TStoryResult{});
    const int32_t row = int32_t(results->size()) - 1;
    CreateResultRow(row);
    ShowResultRow(row, 0, false);
    ArrangeWorkPanel();
    // The kind menu opens at once for the new row. Closing it without a choice keeps the row,
    // shown as kind 0.
    ResultButtonClick(row, 0);
  });
  connect(sbChangeResultMode, &QToolButton::clicked, this, [this] {
    MemoQuestion->setPlainText(MemoResult->toPlainText());
    MemoResult->clear();
    ComboBoxSelect->setCurrentIndex(1);  // its change runs the select-mode change
  });
}

// Null means no event is loaded or no valid choice tab is chosen. The pointer leads into
// Work.Choices, so fetch it again after anything that may rebuild the choices, as the callers do
// after ReadForm.
std::vector<TStoryResult>* TEditEvents::CurrentResults() {
  if (!Work.Number || resultTab_ < 0 || size_t(resultTab_) >= Work.Choices.size()) return nullptr;
  return &Work.Choices[size_t(resultTab_)].Results;
}

// Texts and count are adjusted before ReadForm so that the working event receives the adjusted
// values; the panel and the tab are then laid out from that event. Changes made while loading_ is
// set are not the user's and are ignored.
void TEditEvents::ComboBoxSelectChange() {
  if (loading_ || !Work.Number) return;
  const int mode = ComboBoxSelect->currentIndex();
  if (mode == 0) MemoResult->setPlainText(MemoQuestion->toPlainText());
  if (mode >= 2 && mode <= 6) EditResultCount->clear();
  ReadForm();
  ArrangeWorkPanel();
  ShowChoiceTab();
  if (mode == 4 && ComboBoxVar->count() > 0) ComboBoxVar->setCurrentIndex(0);
}

void TEditEvents::EditResultCountChange() {
  if (loading_ || !Work.Number) return;
  const QString text = EditResultCount->text();
  int32_t caret = EditResultCount->cursorPosition();
  // The filter also moves the caret it is given. Since setText puts the caret at the end, it is
  // set again below; text that passes unchanged is not touched, so typing goes on undisturbed.
  const QString filtered = Q(Event_FilterChoicesText(ComboBoxSelect->currentIndex(), U(text), &caret));
  if (filtered != text) {
    EditResultCount->setText(filtered);
    EditResultCount->setCursorPosition(caret);
  }
  ReadForm();
  ArrangeWorkPanel();
  ShowChoiceTab();
}

// The kind button is left out, because a row in use keeps it while its other controls change with
// the kind. DeleteResultRow hides it separately.
void TEditEvents::TResultLine::HideValues() const {
  for (QWidget* w :
       std::initializer_list<QWidget*>{SB[0], SB[1], SB[2], CB[0], CB[1], CB[2], CB[3], Number, Pick})
    w->hide();
}

void TEditEvents::CreateResultRow(int32_t n) {
  while (int32_t(ResultLines.size()) < n + 1) {
    const int32_t row = int32_t(ResultLines.size());
    const int top = row * LineHeight;
    const QString index = QString::number(row);
    TResultLine line{};
    line.Kind = new QToolButton(PanelResult);
    line.Kind->setObjectName("Result_SB0_" + index);
    line.Kind->setGeometry(0, top, LineHeight + 20, LineHeight);
    connect(line.Kind, &QToolButton::clicked, this, [this, row] { ResultButtonClick(row, 0); });
    for (int i = 0; i < 3; ++i) {
      QToolButton* b = line.SB[size_t(i)] = new QToolButton(PanelResult);
      b->setObjectName(QString("Result_SB%1_").arg(i + 1) + index);
      b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      b->setGeometry(0, top, 60, LineHeight);
      b->hide();
      connect(b, &QToolButton::clicked, this, [this, row, i] { ResultButtonClick(row, i + 1); });
    }
    for (int i = 0; i < 4; ++i) {
      auto* c = new TEventRefCombo(PanelResult);
      line.CB[size_t(i)] = c;
      c->setObjectName(QString("Result_CB%1_").arg(i + 1) + index);
      c->hide();
      c->move(0, top);
      c->PaintRef = [this, row, i](QPainter& painter, const QRect& field) {
        PaintEventRef(painter, field, ResultViews[size_t(row)].CB[size_t(i)].Tag);
      };
      c->Pick = [this, row, i, c] {
        TRowCombo& combo = ResultViews[size_t(row)].CB[size_t(i)];
        // False says that this combo holds no event reference and no picker was used. For event
        // references the answer is true even without a picker callback.
        if (combo.List != TRowList::Event && combo.List != TRowList::FollowEvent) return false;
        if (context_.PickValue) {
          const bool choices = combo.List == TRowList::Event;
          const int32_t picked = context_.PickValue(combo.QuestEvents ? 3 : choices ? 0 : 1, combo.Tag, c);
          // A follow event keeps the event but not the choice within it, so the last decimal digit
          // is dropped: 127 becomes 120.
          combo.Tag = choices ? picked : picked / 10 * 10;
          ReadResultRow(row);
          ApplyResultRow(row);
        }
        return true;
      };
      connect(c, &QComboBox::activated, this, [this, row, i] {
        if (loading_) return;
        // The order matters: the row's controls are read into the view, the view is adapted to the
        // new choice, and then the controls are redrawn from it. Without the read, values typed
        // elsewhere in the row would be overwritten by older ones.
        ReadResultRow(row);
        Result_ComboChange(ResultViews[size_t(row)], i + 1, Lists);
        ApplyResultRow(row);
      });
    }
    line.Number = new TDataSpin(PanelResult, &SpanTexts);
    line.Number->hide();
    line.Number->move(0, top);
    QAction* pick = NewPickEdit(line.Pick, PanelResult, top);
    connect(pick, &QAction::triggered, this, [this, row] {
      TResultRowView& view = ResultViews[size_t(row)];
      if (!context_.PickValue || !view.Pick.Visible) return;
      // Typed values are saved first, because applying the row after the pick rewrites its
      // controls from the view.
      ReadResultRow(row);
      view.Pick.Tag =
          context_.PickValue(view.Pick.Units ? 4 : 7, view.Pick.Tag, ResultLines[size_t(row)].Pick);
      ApplyResultRow(row);
    });
    ResultLines.push_back(line);
    ResultViews.emplace_back();
  }
}

// Fills the view from the stored result when stored is set and the row exists; otherwise the null
// source leaves just the kind to build it from. The line itself must have been made by
// CreateResultRow.
void TEditEvents::ShowResultRow(int32_t row, int32_t kind, bool stored) {
  showingResultRow_ = true;
  std::vector<TStoryResult>* results = CurrentResults();
  const TStoryResult* source =
      stored && results && size_t(row) < results->size() ? &(*results)[size_t(row)] : nullptr;
  ResultViews[size_t(row)] = Result_Show(source, kind, Lists);
  ApplyResultRow(row);
  showingResultRow_ = false;
}

void TEditEvents::DeleteResultRow(int32_t row) {
  // Edits still on screen must reach the list before the erase, since the rows that move up are
  // shown again from what is stored.
  ReadForm();
  std::vector<TStoryResult>* results = CurrentResults();
  if (!results) return;
  if (row >= 0 && size_t(row) < results->size()) results->erase(results->begin() + row);
  const int32_t count = int32_t(results->size());
  for (int32_t i = row; i < count; ++i) ShowResultRow(i, (*results)[size_t(i)].Kind, true);
  if (size_t(count) < ResultLines.size()) {
    ResultLines[size_t(count)].Kind->hide();
    ResultLines[size_t(count)].HideValues();
  }
  ArrangeWorkPanel();
}

// Draws a row from its view alone: the hidden controls named in Order are filled and placed from
// left to right, each starting where the last one ended. Handlers that test loading_ stay quiet
// meanwhile. Anything typed and not yet read is lost, so call ReadResultRow first when it matters.
void TEditEvents::ApplyResultRow(int32_t row) {
  const bool wasLoading = loading_;
  loading_ = true;
  const TResultRowView& view = ResultViews[size_t(row)];
  TResultLine& line = ResultLines[size_t(row)];
  const std::vector<std::u16string> kinds = List("MenuResultItem");
  line.Kind->show();
  line.Kind->setText(QString::number(view.Kind));
  line.Kind->setToolTip(size_t(view.Kind) < kinds.size() ? Q(kinds[size_t(view.Kind)]) : QString());
  SetKindImage(line.Kind, ResultKindImage(view.Kind, view.State != RowComplete));
  // Red for a failed row wins over yellow for an incomplete one; a complete row gets an empty
  // style, which removes an earlier colour.
  line.Kind->setStyleSheet(view.Failed                 ? "background: #ff7070;"
                           : view.State != RowComplete ? "background: #ffe070;"
                                                       : "");
  line.HideValues();
  int x = line.Kind->x() + line.Kind->width();
  // An index outside the list shows as its number, so an odd stored value stays visible instead of
  // leaving a blank button.
  auto at = [](const std::vector<std::u16string>& list, int32_t i) {
    return i >= 0 && size_t(i) < list.size() ? Q(list[size_t(i)]) : QString::number(i);
  };
  for (TResultControl c : view.Order) {
    QWidget* w = nullptr;
    switch (c) {
      case TResultControl::SB1:
      case TResultControl::SB2:
      case TResultControl::SB3: {
        const int sb = int(c) - int(TResultControl::SB1) + 1;
        const TRowButton& button = view.SB[size_t(sb) - 1];
        // Inside the switch, continue goes on to the next control in Order, so a hidden one takes
        // no space and the code after the switch is not reached without a widget.
        if (!button.Visible) continue;
        QString text;
        int32_t image = -1;
        const TEventImageBases& bases = context_.ImageBases;
        // The same Tag means different things from button to button, so the menu that the button
        // would open decides how caption and image are found.
        switch (Result_ButtonMenu(view, sb).Menu) {
          case TResultMenu::Value:
            text = at(mathItems_, button.Tag);
            image = EventImage_At(bases.Math, button.Tag);
            break;
          case TResultMenu::Army:
          case TResultMenu::ArmyAsLeft:
            text = button.Tag == 0 ? EntryOf(PopupMenuSubArmy, 0)->text() : at(armyMenu_, button.Tag);
            image = EventImage_At(bases.SubArmy, button.Tag);
            break;
          case TResultMenu::Building:
            text = at(buildingMenu_, button.Tag);
            image = EventImage_At(bases.SubBuilding, button.Tag);
            break;
          case TResultMenu::Target:
            // Tag 3 reads building caption 2, as building Tags are one higher than their group.
            // Zero and negative Tags take their caption from the menu entry itself.
            text = button.Tag == NoTarget ? "?"
                   : button.Tag > 0       ? at(buildingMenu_, button.Tag - 1)
                   : button.Tag == 0      ? EntryOf(PopupMenuSubPoint, 0)->text()
                                          : EntryOf(PopupMenuSubPoint, button.Tag)->text();
            image = TargetImage(button.Tag);
            break;
          case TResultMenu::ArmyAction:
            text = at(List("MenuArmyResultItem"), button.Tag);
            image = EventImage_At(bases.ArmyResult, button.Tag);
            break;
          case TResultMenu::BuildingAction:
            text = at(List("MenuBuildingResultItem"), button.Tag);
            image = EventImage_At(bases.BuildingResult, button.Tag);
            break;
          case TResultMenu::HeroAction:
            text = at(List("MenuHeroResultItem"), button.Tag);
            image = EventImage_At(bases.HeroResult, button.Tag);
            break;
          case TResultMenu::Toggle:
            text = view.Kind == 11 ? at(pointHints_, button.Tag) : QString::number(button.Tag);
            break;
          case TResultMenu::LogAction:
          case TResultMenu::None:
            text = at(List("MenuLogResultItem"), button.Tag);
            image = EventImage_At(bases.LogResult, button.Tag);
            break;
        }
        // Some captions come straight from the text lists, where the slash marking a heading is
        // still in place.
        if (text.startsWith('/')) text.remove(0, 1);
        QToolButton* b = line.SB[size_t(sb) - 1];
        b->setText(text);
        b->setToolTip(text);
        SetKindImage(b, image);
        b->adjustSize();
        // The button is as wide as its caption needs but at least square, and its height is fixed
        // to the line.
        b->resize(std::max(b->width(), LineHeight), LineHeight);
        w = b;
        break;
      }
      case TResultControl::CB1:
      case TResultControl::CB2:
      case TResultControl::CB3:
      case TResultControl::CB4: {
        const int cb = int(c) - int(TResultControl::CB1);
        if (!view.CB[size_t(cb)].Visible) continue;
        FillCombo(line.CB[size_t(cb)], view.CB[size_t(cb)]);
        w = line.CB[size_t(cb)];
        break;
      }
      case TResultControl::Number:
        if (!view.Number.Visible) continue;
        line.Number->Show(view.Number);
        w = line.Number;
        break;
      case TResultControl::Pick:
        ShowPick(line.Pick, view.Pick);
        w = line.Pick;
        break;
    }
    w->move(x, line.Kind->y());
    w->show();
    x += w->width();
  }
  // The scroll area does not size its widget, so a row longer than the panel would be cut off. The
  // panel is just widened here, not narrowed.
  if (x > PanelResult->width()) PanelResult->resize(x, PanelResult->height());
  loading_ = wasLoading;
}

// Reads the combos and the number back. The Tags of buttons and of the unit or item are already in
// the view, because their handlers change it directly.
void TEditEvents::ReadResultRow(int32_t row) {
  TResultRowView& view = ResultViews[size_t(row)];
  const TResultLine& line = ResultLines[size_t(row)];
  for (size_t i = 0; i < 4; ++i) ReadCombo(view.CB[i], *line.CB[i]);
  line.Number->Read(view.Number);
}

void TEditEvents::ReadResultRows() {
  std::vector<TStoryResult>* results = CurrentResults();
  if (!results) return;
  // Spare lines stay after a delete, so there can be more views than results: with 4 views and 3
  // results the last view is not stored.
  for (size_t i = 0; i < results->size() && i < ResultViews.size(); ++i) {
    ReadResultRow(int32_t(i));
    Result_Store(ResultViews[i], Lists, (*results)[i]);
  }
}

// Leads the user on to the next control a choice calls for. Button and combo numbers count from 1,
// with 0 for none. The drop-down is skipped under MenuChooser, which has no way to answer it.
// Opening a button's menu can bring a further follow-up of its own.
void TEditEvents::FollowResultRow(int32_t row, const TResultFollowUp& next) {
  TResultLine& line = ResultLines[size_t(row)];
  if (next.OpenButton > 0) ResultButtonClick(row, next.OpenButton);
  if (next.DropCombo > 0 && !MenuChooser) line.CB[size_t(next.DropCombo) - 1]->showPopup();
  if (next.PickEvent) static_cast<TEventRefCombo*>(line.CB[1])->Pick();
}

void TEditEvents::ResultButtonClick(int32_t row, int32_t sb) {
  TResultLine& line = ResultLines[size_t(row)];
  if (sb == 0) {
    QAction* chosen = ExecMenu(PopupMenuResult, line.Kind);
    if (!chosen) return;
    const int32_t kind = chosen->data().toInt();
    if (kind > 13) {
      DeleteResultRow(row);
      return;
    }
    // A new kind replaces the whole view, so the values of the old kind are gone. Kinds 0 and 1
    // then wait for a number, 2 and 3 open the picker, and 4 and 5 open the first button's menu.
    ResultViews[size_t(row)] = Result_New(kind, Work.Number, Lists);
    ApplyResultRow(row);
    if (kind == 0 || kind == 1) line.Number->setFocus();
    if (kind == 2 || kind == 3) line.Pick->findChild<QAction*>("Pick")->trigger();
    if (kind == 4 || kind == 5) ResultButtonClick(row, 1);
    return;
  }
  // The menu's outcome is worked into the view and the row redrawn from it, so what is typed must
  // be in the view before that.
  ReadResultRow(row);
  TResultRowView& view = ResultViews[size_t(row)];
  const TResultMenuUse use = Result_ButtonMenu(view, sb);
  QToolButton* button = line.SB[size_t(sb) - 1];
  TResultFollowUp next;
  auto tagOf = [](QAction* a) { return a->data().toInt(); };
  switch (use.Menu) {
    case TResultMenu::None:
      return;
    case TResultMenu::Toggle:
      Result_Toggle(view, sb);
      break;
    case TResultMenu::Value: {
      if (!use.Ranges.empty()) ShowValueEntries(use.Ranges);
      if (QAction* a = ExecMenu(PopupMenuMath, button)) Result_ValueMenuClick(view, sb, tagOf(a));
      break;
    }
    case TResultMenu::Army:
    case TResultMenu::ArmyAsLeft:
    case TResultMenu::Building: {
      QMenu* menu = use.Menu == TResultMenu::Building ? PopupMenuSubBuilding : PopupMenuSubArmy;
      if (use.Menu == TResultMenu::Army) {
        const int32_t current = Lists.CurrentArmyList();
        for (QAction* a : PopupMenuSubArmy->actions()) {
          const int32_t g = tagOf(a);
          // The hero and the current army exclude each other: with CurrentArmy set the hero entry
          // is hidden and the current one shown, without it the reverse. Other groups show either
          // way.
          a->setVisible(g == 0 ? !use.CurrentArmy : g == current ? use.CurrentArmy : true);
        }
      }
      if (QAction* a = ExecMenu(menu, button))
        next = Result_GroupMenuClick(
            view, sb, use.Menu == TResultMenu::Building ? TGroupMenu::Building : TGroupMenu::Army, tagOf(a),
            Lists);
      break;
    }
    case TResultMenu::Target: {
      for (QAction* a : PopupMenuSubPoint->actions())
        if (!a->isSeparator())
          a->setVisible(!(use.NoPoint && tagOf(a) == 0) && !(use.OnlyPlaces && tagOf(a) < 0));
      QAction* a = ExecMenu(PopupMenuSubPoint, button);
      for (QAction* entry : PopupMenuSubPoint->actions()) entry->setVisible(true);
      if (a) next = Result_GroupMenuClick(view, sb, TGroupMenu::Target, tagOf(a), Lists);
      break;
    }
    case TResultMenu::ArmyAction:
    case TResultMenu::BuildingAction:
    case TResultMenu::LogAction:
    case TResultMenu::HeroAction: {
      QMenu* menu = use.Menu == TResultMenu::ArmyAction       ? PopupMenuArmyResult
                    : use.Menu == TResultMenu::BuildingAction ? PopupMenuBuildingResult
                    : use.Menu == TResultMenu::LogAction      ? PopupMenuLogResult
                                                              : PopupMenuHeroResult;
      if (QAction* a = ExecMenu(menu, button)) next = Result_ActionClick(view, tagOf(a), Lists);
      break;
    }
  }
  // The row is redrawn before the follow-up, which opens menus and lists below controls that must
  // already be visible and in place for the new view. A menu closed without a choice also comes
  // through here, with next as it was created.
  ApplyResultRow(row);
  FollowResultRow(row, next);
}

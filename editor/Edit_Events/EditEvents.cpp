/*
 * Runs the event editor's dialog, with the scenario's events in a tree and the controls of one
 * event beside it. Picking a node commits the event being edited, then LoadEvent copies the new
 * one into Work and Form, ArrangeWorkPanel and ShowChoiceTab display them, and ReadForm gathers
 * the widgets back for CommitEvent. Condition rows pass through RequireViews: ApplyRow draws a
 * view, ReadRow takes typed values back, and the row menus change it. Two flags hold back Qt
 * signals: loading_ while widgets are being filled, busy_ while the tree is rebuilt.
 */
#include "editor/Edit_Events/EditEvents.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/Edit_Events/EditEventsWidgets.h"
#include "editor/SelectList/SelectRules.h"
#include "platform/System/CodePage.h"

using namespace edit_events;

namespace {

// What a row button chooses.
enum class TButtonKind { None, Math, Army, Building, Operand, SubUnit };

// Entries is filled for the Math kind alone; each pair is handed to ShowValueEntries when the menu
// opens. The other kinds leave it empty.
struct TButtonUse {
  TButtonKind Kind = TButtonKind::None;
  std::vector<std::pair<int, int>> Entries;  // value-menu ranges
};

// The one place that ties a row kind and a button number (sb, 1 to 4) to a menu. ButtonText,
// ButtonImage and OpenRowMenu all ask it, so a button's caption, icon and menu cannot disagree. A
// pair without a case gives None: the caption is then the bare tag, there is no icon and no menu
// opens.
TButtonUse ButtonUse(const TRequireRowView& view, int sb) {
  using K = TButtonKind;
  auto math = [](std::vector<std::pair<int, int>> r) { return TButtonUse{K::Math, std::move(r)}; };
  switch (view.Kind) {
    case 0:
      if (sb == 1) return math({{2, 3}});
      if (sb == 2) return math({{6, 8}});
      break;
    case 1:
    case 9:
      if (sb == 1) return math({{2, 5}});
      if (sb == 2) return math({{6, 8}});
      if (sb == 3 && view.Kind == 1) return math({{9, 18}});
      // The list of a property row's third button depends on its first combo: item 11 gives the
      // building lists, another item the army lists. The view's ItemIndex counts, so the combo
      // must have been read into the view first.
      if (sb == 3) return {view.CB[0].ItemIndex == 11 ? K::Building : K::Army, {}};
      break;
    case 3:
    case 4:
      if (sb == 1) return {K::Army, {}};
      break;
    case 5:
      if (sb == 1) return {K::Building, {}};
      break;
    case 6:
    case 7:
      if (sb == 1) return math({{10, 18}});
      if (sb == 2) return math({{2, 3}});
      if (sb == 3 && view.Kind == 7) return {K::SubUnit, {}};
      break;
    case 8:
      if (sb == 1 || sb == 4) return {K::Army, {}};
      if (sb == 2) return {K::Operand, {}};
      // The second button's operand decides which comparisons fit. Tag 0 or below (the point entry
      // or an army list) offers 4..5 and 23..24; a positive tag (a building list) offers 2..5 and
      // 23..25.
      if (sb == 3) return view.SB[1].Tag < 1 ? math({{4, 5}, {23, 24}}) : math({{2, 5}, {23, 25}});
      break;
    case 10:
      if (sb == 1 || sb == 2) return {K::Army, {}};
      if (sb == 3) return math({{4, 5}});
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

// Keeps the pointer, not a copy, so the span texts must live as long as the spin box. The dialog
// passes the address of its own SpanTexts member.
TDataSpin::TDataSpin(QWidget* parent, const TSpanTexts* texts) : QAbstractSpinBox(parent), texts_(texts) {}

// A number that may be negative is shown as plain digits. Otherwise StepSpinData works out the
// text from the value and tag, since Show hands over a state without text.
void TDataSpin::SetState(const TSpinEditState& state) {
  state_ = state;
  if (state_.AllowNegative)
    state_.Text = QString::number(state_.Value).toStdU16String();
  else
    StepSpinData(state_, 99, *texts_);
  lineEdit()->setText(Q(state_.Text));
}

// Brings the stored state up to date with what was typed. In a signed field, text that is no
// number counts as 0 and is then held within Min..Max: with a range of 5..20, "abc" gives 5. The
// line edit itself is not rewritten here.
TSpinEditState TDataSpin::State() {
  state_.Text = U(lineEdit()->text());
  state_.Caret = lineEdit()->cursorPosition();
  if (state_.AllowNegative) {
    state_.Value = std::clamp(lineEdit()->text().toInt(), state_.Min, state_.Max);
  } else if (state_.Tag != 99) {
    StepSpinData(state_, 0, *texts_);  // a retyped span
  }
  return state_;
}

// Starts from a fresh state, so text and caret left by the row this spin box showed before do not
// leak into the new one.
void TDataSpin::Show(const TRowSpin& view) {
  TSpinEditState spin;
  spin.Value = view.Value;
  spin.Min = view.Min;
  spin.Max = view.Max;
  spin.Increment = view.Increment;
  spin.Tag = view.Tag;
  spin.AllowNegative = view.AllowNegative;
  SetState(spin);
  setEnabled(view.Enabled);
  resize(view.Width, LineHeight);
}

// A spin box the row does not use still holds the values of an earlier row kind, so a view with an
// invisible number is left as it is.
void TDataSpin::Read(TRowSpin& view) {
  if (!view.Visible) return;
  const TSpinEditState spin = State();
  view.Value = spin.Value;
  view.Tag = spin.Tag;
}

// Reads the field first, so that a step starts from what was just typed. Only the sign of steps
// counts: a page step of 10 moves as far as an arrow step of 1. The caret goes in and comes back
// through the state because the text may change length around it.
void TDataSpin::stepBy(int steps) {
  State();
  state_.Caret = lineEdit()->cursorPosition();
  StepSpinData(state_, steps > 0 ? 1 : -1, *texts_);
  lineEdit()->setText(Q(state_.Text));
  lineEdit()->setCursorPosition(state_.Caret);
}

// Reads the values of a key from 1 to its count; a count of zero gives an empty list. It leaves
// the "EditEvents" section selected, which counts for a caller that reads another section
// afterwards.
std::vector<std::u16string> TEditEvents::List(const char* key) const {
  texts_.SelectSection("EditEvents");
  std::vector<std::u16string> values;
  const int32_t n = texts_.ValueCount(key);
  for (int32_t i = 1; i <= n; ++i) values.push_back(texts_.ReadWideString(key, i));
  return values;
}

// The order of the steps matters: the texts come first, then the variables and lists that use
// their counts, then the widgets, and last the tree, whose first selection loads an event into
// those widgets.
TEditEvents::TEditEvents(QWidget* parent, TMapScenario& map, TIniFile& texts, TEditEventsContext context)
    : QDialog(parent), map_(map), texts_(texts), context_(std::move(context)) {
  setObjectName("EditEvents");
  refTexts_ = SelectVal_ReadTexts(texts_);
  texts_.SelectSection("EditEvents");
  setWindowTitle(Q(texts_.ReadWideString("Caption")));
  const std::vector<std::u16string> result = List("Result");
  // A text file with fewer than three results is filled up by position from the context's answer
  // texts. captions_ must be complete before the span texts below, which take captions_[2] as
  // their text for no date.
  for (size_t i = 0; i < 3; ++i) captions_[i] = i < result.size() ? result[i] : context_.AnswerTexts[i];
  const std::vector<std::u16string> dateTime = List("DateTime");
  if (dateTime.size() >= 2) SpanTexts = {u" " + dateTime[0] + u",", u" " + dateTime[1], captions_[2]};
  SpanTexts.NoDate = captions_[2];
  requireKinds_ = List("MenuRequireItem");
  mathItems_ = List("MenuMathItem");
  armyMenu_ = List("MenuSubArmyItem");
  buildingMenu_ = List("MenuSubBuildingItem");
  subUnits_ = List("MenuSubUnitItem");

  Vars = Vars_Load(map_);
  // These counts have to match the lists FillCombo shows later, because a combo's item index is
  // turned into a stored value through Lists. With no army or building menu texts, the structure's
  // default counts stay.
  TEventListSizes sizes;
  if (!armyMenu_.empty()) sizes.ArmyLists = int32_t(armyMenu_.size());
  if (!buildingMenu_.empty()) sizes.BuildingLists = int32_t(buildingMenu_.size());
  sizes.Time = int32_t(List("TimeStrings").size());
  sizes.Repeat = int32_t(List("RepeatStrings").size());
  sizes.Period = int32_t(List("PeriodStrings").size());
  sizes.Victory = int32_t(List("VictoryStrings").size());
  sizes.Master = int32_t(List("MasterStrings").size());
  sizes.Mercenary = int32_t(List("ComboBoxMercenary").size());
  sizes.SubUnit = int32_t(subUnits_.size());
  sizes.Properties = int32_t(List("ListProperties").size());
  sizes.Diplomacy = int32_t(List("DiplomacyStrings").size());
  sizes.DiplomacyTo = int32_t(List("DiplomacyStringsTo").size());
  Lists = EventLists_Build(map_, sizes, int32_t(Vars.Names.size()));
  // Set after EventLists_Build, whose returned object replaces the whole of Lists and would
  // overwrite an earlier value.
  Lists.Items = context_.ItemCount;

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  // Above the tree: the search, the six tree buttons, the colour and the variables buttons.
  auto* treeButtons = new QHBoxLayout;
  treeButtons->setSpacing(3);
  EditFind = new QLineEdit(this);
  EditFind->setObjectName("EditFind");
  treeButtons->addWidget(EditFind, 1);
  // The layout adds its own spacing of 3, so the 7 given here makes a gap of 10.
  treeButtons->addSpacing(10 - 3);
  connect(EditFind, &QLineEdit::textChanged, this, [this] { EditFindChange(); });
  const char* treeNames[] = {"sbAddNew", "sbLevelDown", "sbUp", "sbDown", "sbLevelUp", "sbDelete"};
  const char* treeMarks[] = {"+", "<", "^", "v", ">", "x"};
  for (int i = 0; i < 6; ++i) {
    QToolButton* b = TreeButtons[size_t(i)] = SpeedButton(treeNames[i], this);
    // A text file without the button's caption leaves its mark.
    if (b->text().isEmpty()) b->setText(treeMarks[i]);
    treeButtons->addWidget(b);
    // The button's position plus one is the operation, so treeNames must keep the order of
    // TTreeOp: button 0, sbAddNew, runs operation 1.
    connect(b, &QToolButton::clicked, this, [this, i] { RunTreeButton(TTreeOp(i + 1)); });
  }
  sbColor = SpeedButton("sbColor", this);
  treeButtons->addWidget(sbColor);
  treeButtons->addSpacing(6 - 3);
  connect(sbColor, &QToolButton::clicked, this, [this] { sbColorClick(); });
  left->addLayout(treeButtons);
  TreeView = new QTreeWidget(this);
  TreeView->setObjectName("TreeView");
  TreeView->setHeaderHidden(true);
  TreeView->setMinimumWidth(330);
  TreeView->setIndentation(19);
  TreeView->setIconSize(QSize(16, 16));
  left->addWidget(TreeView, 1);  // the tree takes the height the variable box leaves
  CreateVariableBox(left, treeButtons);
  layout->addLayout(left);

  auto* work = new QVBoxLayout;
  LabelNomer = new QLabel(this);
  LabelNomer->setObjectName("LabelNomer");
  EditTitle = new QLineEdit(this);
  EditTitle->setObjectName("EditTitle");
  sbEventMode = SpeedButton("sbEventMode", this);
  connect(sbEventMode, &QToolButton::clicked, this, [this] { sbEventModeClick(); });
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(sbEventMode);
  titleRow->addWidget(LabelNomer);
  titleRow->addWidget(EditTitle, 1);
  work->addLayout(titleRow);
  auto* flags = new QHBoxLayout;
  auto check = [this, flags](QCheckBox*& box, const char* name) {
    box = new QCheckBox(this);
    box->setObjectName(name);
    box->setText(Q(texts_.ReadWideString(name, 1)));
    flags->addWidget(box);
  };
  // The check helper reads its caption from whichever section is selected, so the section is
  // chosen again here and before the later check boxes.
  texts_.SelectSection("EditEvents");
  check(CheckBoxUserSelect, "CheckBoxUserSelect");
  check(CheckBoxOnceDay, "CheckBoxOnceDay");
  check(CheckBoxRepetitionCount, "CheckBoxRepetitionCount");
  SpinEditRepetition = new QSpinBox(this);
  SpinEditRepetition->setObjectName("SpinEditRepetition");
  SpinEditRepetition->setRange(0, EventRepetitionMax);
  flags->addWidget(SpinEditRepetition);
  flags->addStretch(1);
  work->addLayout(flags);
  connect(CheckBoxRepetitionCount, &QCheckBox::toggled, SpinEditRepetition, &QSpinBox::setEnabled);

  PanelRequire = new QWidget(this);
  PanelRequire->setObjectName("PanelRequire");
  sbAddRequire = SpeedButton("sbAddRequire", PanelRequire);
  if (sbAddRequire->text().isEmpty()) sbAddRequire->setText("+");
  sbAddRequire->setGeometry(0, 0, LineHeight, LineHeight);
  // ReadForm runs before the new entry is added; otherwise it would fill that entry from a line
  // that is not yet shown. A line left over from an earlier event or a deletion starts with the
  // kind it last had, a new line with its view's default. The kind menu opens at once, and closing
  // it without a choice keeps the row.
  connect(sbAddRequire, &QToolButton::clicked, this, [this] {
    ReadForm();
    const int32_t row = int32_t(Work.Requires.size());
    Work.Requires.push_back(TStoryRequire{});
    CreateRequireRow(row);
    ShowRequireRow(row, row < int32_t(RequireViews.size()) ? RequireViews[size_t(row)].Kind : 0, false);
    ArrangeWorkPanel();
    OpenRowMenu(row, 0);
  });
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(PanelRequire);
  // The panel is sized by FitPanel and ApplyRow, so the scroll area must not stretch it.
  scroll->setWidgetResizable(false);
  scroll->setMinimumHeight(160);
  work->addWidget(scroll, 1);

  auto* choices = new QHBoxLayout;
  ComboBoxSelect = new QComboBox(this);
  ComboBoxSelect->setObjectName("ComboBoxSelect");
  std::vector<std::u16string> modes = List("ComboBoxSelect");
  // The combo index is used directly as the select mode, so there must be an entry for each of
  // 0..6. With five texts in the file, the last two entries read "5" and "6".
  for (size_t i = modes.size(); i < 7; ++i) modes.push_back(std::u16string(1, char16_t(u'0' + i)));
  for (const std::u16string& m : modes) ComboBoxSelect->addItem(Q(m));
  ComboBoxVar = new QComboBox(this);
  ComboBoxVar->setObjectName("ComboBoxVar");
  for (const std::u16string& name : Vars.Names) ComboBoxVar->addItem(Q(name));
  EditResultCount = new QLineEdit(this);
  EditResultCount->setObjectName("EditResultCount");
  texts_.SelectSection("EditEvents");
  check(CheckBoxOneText, "CheckBoxOneText");
  choices->addWidget(ComboBoxSelect);
  choices->addWidget(ComboBoxVar);
  choices->addWidget(EditResultCount, 1);
  choices->addWidget(CheckBoxOneText);
  work->addLayout(choices);
  MemoQuestion = new QPlainTextEdit(this);
  MemoQuestion->setObjectName("MemoQuestion");
  MemoQuestion->setMaximumHeight(70);
  work->addWidget(MemoQuestion);
  TabControlResult = new QTabBar(this);
  TabControlResult->setObjectName("TabControlResult");
  work->addWidget(TabControlResult);
  MemoResult = new QPlainTextEdit(this);
  MemoResult->setObjectName("MemoResult");
  work->addWidget(MemoResult);
  auto* logFlags = new QHBoxLayout;
  flags = logFlags;
  texts_.SelectSection("EditEvents");
  check(CheckBoxQuest, "CheckBoxQuest");
  check(CheckBoxLog, "CheckBoxLog");
  logFlags->addStretch(1);
  work->addLayout(logFlags);
  MemoQuestLog = new QPlainTextEdit(this);
  MemoQuestLog->setObjectName("MemoQuestLog");
  MemoQuestLog->setMaximumHeight(60);
  work->addWidget(MemoQuestLog);
  CreateResultPanel(work);
  CreateEventMenus();
  bbClose = new QPushButton(this);
  bbClose->setObjectName("bbClose");
  texts_.SelectSection("EditEvents");
  bbClose->setText(Q(texts_.ReadWideString("bbClose")));
  work->addWidget(bbClose, 0, Qt::AlignRight);
  connect(bbClose, &QPushButton::clicked, this, [this] { close(); });
  layout->addLayout(work, 1);

  // Used when the shared text box is toggled: what is on screen is stored first, then tabs and
  // texts are shown again under the new setting. The guards skip it while an event is being loaded
  // or none is current.
  auto rearrange = [this] {
    if (!loading_ && Work.Number) {
      ReadForm();
      ArrangeWorkPanel();
      ShowChoiceTab();
    }
  };
  connect(ComboBoxSelect, &QComboBox::currentIndexChanged, this, [this] { ComboBoxSelectChange(); });
  // textEdited reports typing only, so the setText in LoadEvent does not start a rebuild of the
  // choices.
  connect(EditResultCount, &QLineEdit::textEdited, this, [this] { EditResultCountChange(); });
  connect(CheckBoxOneText, &QCheckBox::toggled, this, rearrange);
  connect(CheckBoxQuest, &QCheckBox::toggled, this, [this] {
    if (!loading_) MemoQuestLog->setVisible(CheckBoxQuest->isChecked() || CheckBoxLog->isChecked());
  });
  connect(CheckBoxLog, &QCheckBox::toggled, this, [this] {
    if (!loading_) MemoQuestLog->setVisible(CheckBoxQuest->isChecked() || CheckBoxLog->isChecked());
  });
  // When this signal arrives the bar already stands on the new tab, but Form.Tab still names the
  // old one. ReadForm therefore files the memos under the tab being left, and only then does
  // Form.Tab move. Changing it earlier would write the old tab's texts into the new choice.
  connect(TabControlResult, &QTabBar::currentChanged, this, [this](int tab) {
    if (loading_ || !Work.Number) return;
    ReadForm();  // the texts of the tab left
    Form.Tab = std::max(tab, 0);
    loading_ = true;
    ShowChoiceTab();
    loading_ = false;
  });
  // The commit comes before the load because both use Work. A signal for the event already current
  // is ignored, so its unsaved edits are not replaced by the stored data.
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (busy_ || !item) return;
    const int32_t e = item->data(0, Qt::UserRole).toInt();
    if (e == Work.Number) return;
    CommitEvent();
    LoadEvent(e);
  });
  resize(1199, 800);
  FillVarCombo();
  FillTree();
  // Selecting the first node fires currentItemChanged, and that handler loads event 1; nothing
  // else loads it here.
  if (map_.StoryEventCount > 0)
    TreeView->setCurrentItem(TreeView->topLevelItem(0));
  else
    RunTreeButton(TTreeOp::Add);  // a scenario without events starts with event 1
}

// Events are stored in tree order with a level each, and parents holds the chain of open
// ancestors. Levels 0, 1, 1, 0 give event 1 at the top, 2 and 3 below it, and 4 at the top again.
// A level that jumps by more than one, such as 0 then 3, becomes a plain child, since the chain is
// never lengthened by resize.
void TEditEvents::FillTree() {
  busy_ = true;
  TreeView->clear();
  const std::vector<int32_t> levels = EventTree_Levels(map_);
  // Indexed by event number: slot 0 stays null, and the vector has that slot even when there are
  // no events.
  treeItems_.assign(std::max<size_t>(levels.size(), 1), nullptr);
  // An empty cache makes PaintMarks start over with -1 for each node, so the newly made items get
  // their font and colour.
  marks_.clear();
  std::vector<QTreeWidgetItem*> parents;
  for (size_t e = 1; e < levels.size(); ++e) {
    const size_t level = size_t(std::max(levels[e], 0));
    parents.resize(std::min(parents.size(), level));
    auto* item = parents.empty() ? new QTreeWidgetItem(TreeView) : new QTreeWidgetItem(parents.back());
    item->setData(0, Qt::UserRole, int(e));
    treeItems_[e] = item;
    RefreshNode(int32_t(e));
    parents.push_back(item);
  }
  TreeView->expandAll();
  busy_ = false;
  MeasureEventRefs();
  PaintMarks();
}

// Shows what the map holds, not the working copy. A number outside the tree or the event table is
// ignored, and an event without a text entry gets an empty title.
void TEditEvents::RefreshNode(int32_t e) {
  if (e < 1 || size_t(e) >= treeItems_.size() || size_t(e) >= map_.StoryEvents.size()) return;
  const std::u16string title =
      size_t(e) < map_.StoryEventTexts.size() ? map_.StoryEventTexts[size_t(e)].Title : u"";
  treeItems_[size_t(e)]->setText(0, Q(title));
  SetNodeImage(e, SelectVal_EventImage(map_.StoryEvents[size_t(e)]));
}

// Does not check e; callers make sure it lies within treeItems_. The blank icon is built once, on
// first need, and the image number is stored in the item even when no icon exists for it.
void TEditEvents::SetNodeImage(int32_t e, int32_t image) {
  QTreeWidgetItem* item = treeItems_[size_t(e)];
  const QIcon icon = EventSheetIcon(image);
  if (icon.isNull() && blankNode_.isNull()) {
    QPixmap blank(TreeView->iconSize());
    blank.fill(Qt::transparent);
    blankNode_ = QIcon(blank);
  }
  // A node without an image keeps the place of one, so that its title lines up with its siblings'.
  item->setIcon(0, icon.isNull() ? blankNode_ : icon);
  item->setData(0, NodeImageRole, image);
}

QIcon TEditEvents::EventSheetIcon(int32_t image) const {
  const int32_t cell = SheetImage(image);
  return cell >= 0 ? context_.EventIcons[size_t(cell)] : QIcon();
}

// Unlike the shape, a colour goes into the map at once, and Event_Recolour may touch several
// events. ShowWorkingImage has to come last: RefreshNode draws the current node with its stored
// shape, and this puts back a shape that is chosen but not yet committed.
void TEditEvents::ColourItemClick(int32_t c) {
  const int32_t e = Work.Number;
  if (!e) return;
  Work.Colour = c;
  for (int32_t recoloured : Event_Recolour(map_, e, c, EventsChanged)) RefreshNode(recoloured);
  ShowWorkingImage();
}

// The shape is one byte, so the menu number is held within 0..255. It stays in Work until the
// event is committed.
void TEditEvents::ModeItemClick(int32_t m) {
  if (!Work.Number) return;
  Work.Mode = uint8_t(std::clamp(m, 0, 255));
  ShowWorkingImage();
}

void TEditEvents::ShowWorkingImage() {
  ShowEventButtons();
  // The table has the shape only when the event is committed; the node shows it at once.
  if (Work.Number < 1 || size_t(Work.Number) >= treeItems_.size()) return;
  // A temporary event with just colour and shape goes through the same image function as stored
  // events, so the node looks now as it will after the commit.
  TStoryEventStart shown{};
  shown.PictureBase = Work.Colour;
  shown.Mode = Work.Mode;
  SetNodeImage(Work.Number, SelectVal_EventImage(shown));
}

// Turns an image number into a cell that exists, or -1. The smaller of the declared cell count and
// the icons at hand is the limit: with 60 cells declared and 45 icons, image 50 gives -1. The
// 64-bit argument leaves room for products of row and column.
int32_t TEditEvents::SheetImage(int64_t image) const {
  const int64_t cells =
      std::min<int64_t>(context_.ImageBases.EventCells, int64_t(context_.EventIcons.size()));
  return image >= 0 && image < cells ? int32_t(image) : -1;
}

// The sheet has a colour per column and a shape per row, so the image is colour + shape *
// EventSheetColumns. Without a current event both buttons are disabled and show cell 0. It walks
// PopupMenuMode, so CreateEventMenus must have made that menu before.
void TEditEvents::ShowEventButtons() {
  const bool event = Work.Number > 0;
  sbColor->setEnabled(event);
  sbEventMode->setEnabled(event);
  const int64_t colour = event ? Work.Colour : 0, mode = event ? Work.Mode : 0;
  SetKindImage(sbColor, SheetImage(colour));
  SetKindImage(sbEventMode, SheetImage(colour + mode * EventSheetColumns));
  // Each shape in the event's colour.
  for (QAction* a : PopupMenuMode->actions())
    SetKindImage(a, SheetImage(int64_t(a->data().toInt()) * EventSheetColumns + colour));
}

void TEditEvents::CreateEventMenus() {
  texts_.SelectSection("EditEvents");
  // Without the event sheet the menus keep an entry for each name.
  const int32_t cells = SheetImage(0) < 0 ? 0 : context_.ImageBases.EventCells;
  const int32_t columns = cells > 0 ? EventSheetColumns : texts_.ValueCount("MenuColorItem");
  // Whole rows only: cells beyond the last full row get no shape entry.
  const int32_t rows = cells > 0 ? cells / EventSheetColumns : texts_.ValueCount("MenuModeItem");
  auto make = [this](const char* name, const char* key, int32_t count) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    texts_.SelectSection("EditEvents");
    for (int32_t i = 0; i < count; ++i) {
      const std::u16string caption = texts_.ReadWideString(key, i + 1);
      // The entry carries its number from 0, though the texts count from 1. That number is the
      // colour or shape the click handlers receive; a missing caption shows it instead.
      menu->addAction(caption.empty() ? QString::number(i) : Q(caption))->setData(i);
    }
    return menu;
  };
  PopupMenuColor = make("PopupMenuColor", "MenuColorItem", columns);
  PopupMenuMode = make("PopupMenuMode", "MenuModeItem", rows);
  for (QAction* a : PopupMenuColor->actions()) SetKindImage(a, SheetImage(a->data().toInt()));
  ShowEventButtons();
}

// Notes the screen point under the button's lower left corner, then runs the menu. Returns -1 when
// it closes without a choice, because 0 is a valid colour and shape.
int32_t TEditEvents::PopupBelow(QMenu* menu, QToolButton* button) {
  const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
  PopupX = below.x();
  PopupY = below.y();
  QAction* chosen = ExecMenu(menu, button);
  return chosen ? chosen->data().toInt() : -1;
}

void TEditEvents::sbColorClick() {
  const int32_t c = PopupBelow(PopupMenuColor, sbColor);
  if (c >= 0) ColourItemClick(c);
}

void TEditEvents::sbEventModeClick() {
  const int32_t m = PopupBelow(PopupMenuMode, sbEventMode);
  if (m >= 0) ModeItemClick(m);
}

// Each node's look is packed into one mark: 4 for faulty, 2 for a match, 1 for blue. An event that
// is faulty and matches gets 7 and is drawn bold and red, since red goes before blue. One that
// merely gives the sought building gets 1: blue, not bold. The reference counts are taken once for
// the whole pass.
void TEditEvents::PaintMarks() {
  const TRefCounts counts =
      RefCounts(map_, int32_t(Vars.Names.size()), context_.ItemCount, context_.UnitCount);
  const TEventSearch search = Event_ParseSearch(U(EditFind->text()));
  if (marks_.size() != treeItems_.size()) marks_.assign(treeItems_.size(), -1);
  for (size_t e = 1; e < treeItems_.size(); ++e) {
    const bool faulty = Event_Faulty(map_, int32_t(e), counts),
               found = Event_Matches(map_, int32_t(e), search);
    const bool blue = found || Event_GivesBuilding(map_, int32_t(e), search);
    const int8_t mark = int8_t((faulty ? 4 : 0) | (found ? 2 : 0) | (blue ? 1 : 0));
    if (marks_[e] == mark) continue;  // each change repaints the item
    marks_[e] = mark;
    QTreeWidgetItem* item = treeItems_[e];
    QFont font = item->font(0);
    font.setBold(faulty || found);
    item->setFont(0, font);
    item->setForeground(0, faulty ? QColor(Qt::red)
                           : blue ? QColor(Qt::blue)
                                  : palette().color(QPalette::Text));
  }
}

// Setting the current item fires the tree's handler, so a search that moves the selection also
// commits the event being edited. The marks are repainted even when nothing is selected, because
// the matches changed with the text.
void TEditEvents::EditFindChange() {
  const int32_t e = Event_FindSelect(map_, Event_ParseSearch(U(EditFind->text())));
  if (e > 0)
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toInt() == e) TreeView->setCurrentItem(*it);
  PaintMarks();
}

// The number is taken before CommitEvent, which leaves no event current. The commit must precede
// ChangeTree, so that the operation works on the edited data and Work cannot later be stored under
// a number that now means another event.
void TEditEvents::RunTreeButton(TTreeOp op) {
  const int32_t selected = Work.Number;
  CommitEvent();
  busy_ = true;
  texts_.SelectSection("EditEvents");
  const TTreeChange change =
      ChangeTree(map_, op, selected, texts_.ReadWideString("NewEventTitle"), EventsChanged);
  FillTree();
  // FillTree has cleared the flag on its way out. It is set again so that selecting the node below
  // does not load the event; LoadEvent is called once afterwards.
  busy_ = true;
  if (change.Selected > 0) {
    QTreeWidgetItemIterator it(TreeView);
    for (; *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toInt() == change.Selected) TreeView->setCurrentItem(*it);
  }
  busy_ = false;
  if (change.Selected > 0) {
    LoadEvent(change.Selected);
  } else if (map_.StoryEventCount == 0) {
    Work = TWorkingEvent{};  // the last events deleted: none is current
    ShowEventButtons();
  }
}

// loading_ stays set while the widgets are filled, so their signals do not read back a half-filled
// form. If the event cannot be loaded, Work is reset and number 0 blocks later reads and commits.
void TEditEvents::LoadEvent(int32_t e) {
  if (busy_) return;
  loading_ = true;
  if (!Event_Load(map_, e, captions_, Work, Form)) {
    Work = TWorkingEvent{};
    ShowEventButtons();
    loading_ = false;
    return;
  }
  ShowEventButtons();
  const int32_t uid = map_.StoryEvents[size_t(e)].UID;
  LabelNomer->setText(QString("№ %1   UID %2").arg(e).arg(uid));
  EditTitle->setText(Q(Form.Title));
  CheckBoxRepetitionCount->setChecked(Form.RepetitionLimited);
  // Set directly as well, because toggled fires only on a change and two limited events in a row
  // would give no signal.
  SpinEditRepetition->setEnabled(Form.RepetitionLimited);
  SpinEditRepetition->setValue(Form.RepetitionValue);
  CheckBoxUserSelect->setChecked(Form.UserSelect);
  CheckBoxOnceDay->setChecked(Form.OnceDay);
  const int32_t rows = int32_t(Work.Requires.size());
  for (int32_t i = 0; i < rows; ++i) {
    CreateRequireRow(i);
    ShowRequireRow(i, Work.Requires[size_t(i)].Kind, true);
  }
  // Lines are reused between events and never deleted here: those beyond the event's rows are
  // merely hidden.
  for (size_t i = size_t(rows); i < RequireLines.size(); ++i) {
    RequireLines[i].Kind->hide();
    RequireLines[i].HideValues();
  }
  // An unknown select mode above 6 shows an empty combo. ReadForm skips an index of -1, so the
  // loaded mode is kept instead of turning into 0. The variable combo below works the same way.
  ComboBoxSelect->setCurrentIndex(Form.SelectMode <= 6 ? Form.SelectMode : -1);
  CheckBoxOneText->setChecked(Form.SharedText);
  SetMemo(MemoQuestion, Form.Question);
  ComboBoxVar->setCurrentIndex(Form.Variable < ComboBoxVar->count() ? Form.Variable : -1);
  // The field must be filled before ArrangeWorkPanel, which reads the choices from it rather than
  // from Form.
  EditResultCount->setText(Q(Form.ChoicesText));
  ArrangeWorkPanel();
  ShowChoiceTab();
  loading_ = false;
}

// Takes the select mode, choices field, shared text flag and tab from the widgets, rebuilds the
// tabs and fits the panels. It can run inside LoadEvent, so the former loading_ value is restored
// rather than cleared.
void TEditEvents::ArrangeWorkPanel() {
  const bool wasLoading = loading_;
  loading_ = true;
  if (ComboBoxSelect->currentIndex() >= 0) Form.SelectMode = ComboBoxSelect->currentIndex();
  Form.ChoicesText = U(EditResultCount->text());
  Form.SharedText = CheckBoxOneText->isChecked();
  Form.Tab = std::max(TabControlResult->currentIndex(), 0);
  Event_ArrangeChoices(Work, Form, captions_);
  // The icons are saved before the tabs go, since a mode of unknown kind keeps its tabs' images.
  // Removing and adding tabs moves the bar's current index; loading_ keeps that from being taken
  // for a click.
  std::vector<QIcon> tabImages;
  while (TabControlResult->count() > 0) {
    tabImages.push_back(TabControlResult->tabIcon(0));
    TabControlResult->removeTab(0);
  }
  for (const std::u16string& tab : Form.Tabs) TabControlResult->addTab(Q(tab));
  ShowTabImages(tabImages);
  TabControlResult->setCurrentIndex(Form.Tab);
  const int32_t mode = Form.SelectMode;
  EditResultCount->setVisible(mode >= 2 && mode <= 6);
  ComboBoxVar->setVisible(mode == 4);
  MemoQuestion->setVisible(mode != 0 && mode != 3);
  MemoQuestLog->setVisible(CheckBoxQuest->isChecked() || CheckBoxLog->isChecked());
  sbChangeResultMode->setVisible(mode == 0);
  const int32_t rows = int32_t(Work.Requires.size());
  // The add button goes below the last row, and the panel's height is then measured from it, so
  // this move must come before the FitPanel call for PanelRequire.
  sbAddRequire->move(0, rows * LineHeight + FirstLineTop);
  const std::vector<TStoryResult>* results = CurrentResults();
  FitPanel(PanelResult, LineHeight * int(results ? results->size() : 0) + 3);
  FitPanel(PanelRequire, sbAddRequire->y() + LineHeight + 4);
  loading_ = wasLoading;
}

void TEditEvents::FitPanel(QWidget* panel, int height) {
  // As wide as the scroll area shows, wider only for a line that needs it: no scroll bar for nothing.
  const QWidget* viewport = panel->parentWidget();
  // childrenRect leaves out hidden widgets, so spare lines do not widen the panel. QRect's right
  // edge is the last pixel inside, hence the + 1.
  panel->resize(std::max(panel->childrenRect().right() + 1, viewport ? viewport->width() : 0), height);
}

// A kept image is found by tab position, and a tab with no predecessor there gets an empty icon.
// The image number is stored as tab data except for kept tabs.
void TEditEvents::ShowTabImages(const std::vector<QIcon>& before) {
  for (int t = 0; t < TabControlResult->count(); ++t) {
    const int32_t image = Event_TabImage(Form.SelectMode, t);
    if (image == Event_TabImageKept) {
      TabControlResult->setTabIcon(t, size_t(t) < before.size() ? before[size_t(t)] : QIcon());
      continue;
    }
    TabControlResult->setTabIcon(t, EventSheetIcon(image));
    TabControlResult->setTabData(t, image);
  }
}

// Expects tabs and choices in step, as ArrangeWorkPanel leaves them. When the tab has no choice
// behind it resultTab_ becomes -1, and without a result list the row count is 0, so the existing
// lines are hidden.
void TEditEvents::ShowChoiceTab() {
  Event_ShowChoiceTab(Work, Form);
  SetMemo(MemoResult, Form.ResultMemo);
  SetMemo(MemoQuestLog, Form.LogMemo);
  CheckBoxQuest->setChecked(Form.Quest);
  CheckBoxLog->setChecked(Form.Log);
  MemoQuestLog->setVisible(Form.Quest || Form.Log);
  // The rows of the tab shown.
  resultTab_ = Form.Tab >= 0 && size_t(Form.Tab) < Work.Choices.size() ? Form.Tab : -1;
  const std::vector<TStoryResult>* results = CurrentResults();
  const int32_t count = results ? int32_t(results->size()) : 0;
  for (int32_t i = 0; i < count; ++i) {
    CreateResultRow(i);
    ShowResultRow(i, (*results)[size_t(i)].Kind, true);
  }
  for (size_t i = size_t(count); i < ResultLines.size(); ++i) {
    ResultLines[i].Kind->hide();
    ResultLines[i].HideValues();
  }
  FitPanel(PanelResult, LineHeight * count + 3);
}

// Leaves the Kind button alone, because ApplyRow hides the values of a row that stays; callers
// that drop a row hide Kind themselves.
void TEditEvents::TRequireLine::HideValues() const {
  for (QWidget* w :
       std::initializer_list<QWidget*>{SB[0], SB[1], SB[2], SB[3], CB[0], CB[1], CB[2], Option, Number, Pick})
    w->hide();
}

// The text edit changes line breaks, so the original is remembered beside the text the widget
// gives back. The second half must be read after setPlainText, as it is what MemoText compares
// with.
void TEditEvents::SetMemo(QPlainTextEdit* memo, const std::u16string& text) {
  memo->setPlainText(Q(text));
  memoTexts_[memo] = {text, memo->toPlainText()};
}

// An unedited memo returns its original text exactly; otherwise merely opening an event could mark
// the scenario as changed. Edited text gets "\r\n" at each break: a stored "a\nb" comes back
// unchanged, but with a "c" typed at its end it becomes "a\r\nbc".
std::u16string TEditEvents::MemoText(QPlainTextEdit* memo) const {
  const QString text = memo->toPlainText();
  const auto shown = memoTexts_.find(memo);
  if (shown != memoTexts_.end() && shown->second.second == text) return shown->second.first;
  return U(QString(text).replace('\n', "\r\n"));
}

// Form.Tab is deliberately not read here: it names the tab whose texts are in the memos. The
// choices field is left to ArrangeWorkPanel. It does nothing while the tree is rebuilt or no event
// is current.
void TEditEvents::ReadForm() {
  if (busy_ || !Work.Number) return;
  Form.RepetitionLimited = CheckBoxRepetitionCount->isChecked();
  Form.RepetitionValue = SpinEditRepetition->value();
  Form.UserSelect = CheckBoxUserSelect->isChecked();
  Form.OnceDay = CheckBoxOnceDay->isChecked();
  if (ComboBoxSelect->currentIndex() >= 0) Form.SelectMode = ComboBoxSelect->currentIndex();
  Form.Title = U(EditTitle->text());
  Form.Quest = CheckBoxQuest->isChecked();
  Form.Log = CheckBoxLog->isChecked();
  Form.Question = MemoText(MemoQuestion);
  Form.SharedText = CheckBoxOneText->isChecked();
  Form.ResultMemo = MemoText(MemoResult);
  Form.LogMemo = MemoText(MemoQuestLog);
  if (ComboBoxVar->currentIndex() >= 0) Form.Variable = ComboBoxVar->currentIndex();
  // Each row goes from widgets to view and from view to the stored requirement, so Work.Requires
  // is current once this loop ends.
  for (size_t i = 0; i < Work.Requires.size() && i < RequireViews.size(); ++i) {
    ReadRow(int32_t(i));
    Require_Store(RequireViews[i], Lists, Work.Requires[i]);
  }
  Event_ReadForm(Form, Work);
  ReadResultRows();
}

// The number is saved because Event_Commit clears it, and the node is redrawn from the map
// afterwards. The marks of the whole tree are checked again, since the reference counts behind
// them cover the entire map.
void TEditEvents::CommitEvent() {
  if (busy_ || !Work.Number) return;
  ReadForm();
  const int32_t e = Work.Number;
  if (!Event_Commit(map_, Work, EventsChanged)) return;
  RefreshNode(e);
  PaintMarks();
}

void TEditEvents::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ArrangeListPanel();
}

// The close button ends here as well, through close(). The variables are written back after the
// event, and a difference in them counts as a change of the events.
void TEditEvents::closeEvent(QCloseEvent* event) {
  CommitEvent();  // the close box keeps the edits too
  if (Vars_Store(Vars, map_)) EventsChanged = true;
  event->accept();
}

// Makes lines until line n exists; existing ones are left alone. Lines and views grow together, so
// one index serves both. The handlers capture the row number and look the view up when called,
// because a reference would dangle once the vector grows.
void TEditEvents::CreateRequireRow(int32_t n) {
  while (int32_t(RequireLines.size()) < n + 1) {
    const int32_t row = int32_t(RequireLines.size());
    const int top = row * LineHeight + FirstLineTop;
    const QString index = QString::number(row);
    TRequireLine line{};
    line.Kind = new QToolButton(PanelRequire);
    line.Kind->setGeometry(0, top, LineHeight + 20, LineHeight);
    connect(line.Kind, &QToolButton::clicked, this, [this, row] { OpenRowMenu(row, 0); });
    for (int i = 0; i < 4; ++i) {
      QToolButton* b = line.SB[size_t(i)] = new QToolButton(PanelRequire);
      b->setObjectName(QString("Require_SB%1_").arg(i + 1) + index);
      b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      b->setGeometry(0, top, 60, LineHeight);
      b->hide();
      // Value buttons pass 1 to 4; 0 stands for the kind button.
      connect(b, &QToolButton::clicked, this, [this, row, i] { OpenRowMenu(row, i + 1); });
    }
    for (int i = 0; i < 3; ++i) {
      auto* c = new TEventRefCombo(PanelRequire);
      line.CB[size_t(i)] = c;
      c->setObjectName(QString("Require_CB%1_").arg(i + 1) + index);
      c->hide();
      c->move(0, top);
      c->PaintRef = [this, row, i](QPainter& painter, const QRect& field) {
        PaintEventRef(painter, field, RequireViews[size_t(row)].CB[size_t(i)].Tag);
      };
      // Returns false when the combo holds an ordinary list, and true when the request has been
      // dealt with, which includes the case of no PickValue callback.
      c->Pick = [this, row, i, c] {
        TRequireRowView& view = RequireViews[size_t(row)];
        TRowCombo& combo = view.CB[size_t(i)];
        if (combo.List != TRowList::Event && combo.List != TRowList::FollowEvent) return false;
        if (!context_.PickValue) return true;
        const bool choices = combo.List == TRowList::Event;
        const int32_t picked = context_.PickValue(choices ? 0 : 1, combo.Tag, c);
        // A follow event loses the last decimal digit of the picked reference: 123 is stored as
        // 120.
        combo.Tag = choices ? picked : picked / 10 * 10;
        view.State = RowComplete;
        ApplyRow(row);
        return true;
      };
      // The other controls of the row are read first, because ApplyRow redraws the whole row from
      // its view and would discard a number just typed. The combo is passed on counted from 1.
      connect(c, &QComboBox::activated, this, [this, row, i] {
        if (loading_) return;
        ReadRow(row);
        Require_ComboChange(RequireViews[size_t(row)], i + 1, Lists);
        ApplyRow(row);
      });
    }
    line.Option = new QComboBox(PanelRequire);
    line.Option->hide();
    line.Option->move(0, top);
    connect(line.Option, &QComboBox::activated, this, [this, row](int index) {
      if (loading_) return;
      ReadRow(row);
      Require_OptionChange(RequireViews[size_t(row)], index, Lists);
      ApplyRow(row);
    });
    line.Number = new TDataSpin(PanelRequire, &SpanTexts);
    line.Number->hide();
    line.Number->move(0, top);
    QAction* pick = NewPickEdit(line.Pick, PanelRequire, top);
    connect(pick, &QAction::triggered, this, [this, row] {
      TRequireRowView& view = RequireViews[size_t(row)];
      if (!context_.PickValue) return;
      // Pick.Units decides what is picked here, just as it decides the caption in ShowPick.
      view.Pick.Tag =
          context_.PickValue(view.Pick.Units ? 4 : 7, view.Pick.Tag, RequireLines[size_t(row)].Pick);
      ApplyRow(row);
    });
    RequireLines.push_back(line);
    RequireViews.emplace_back();
  }
}

// With loading the row is shown from Work.Requires; without it, or with no such entry, it starts
// afresh as the given kind. The old view is replaced, so edits that should survive must be read
// before, and the line must already exist.
void TEditEvents::ShowRequireRow(int32_t row, int32_t kind, bool loading) {
  const TStoryRequire* source =
      loading && size_t(row) < Work.Requires.size() ? &Work.Requires[size_t(row)] : nullptr;
  RequireViews[size_t(row)] = Require_Show(source, kind, Lists, map_);
  ApplyRow(row);
}

void TEditEvents::DeleteRequireRow(int32_t row) {
  ReadForm();
  if (row >= 0 && size_t(row) < Work.Requires.size()) Work.Requires.erase(Work.Requires.begin() + row);
  const int32_t count = int32_t(Work.Requires.size());
  for (int32_t i = row; i < count; ++i) ShowRequireRow(i, Work.Requires[size_t(i)].Kind, true);
  if (size_t(count) < RequireLines.size()) {
    RequireLines[size_t(count)].Kind->hide();
    RequireLines[size_t(count)].HideValues();
  }
  ArrangeWorkPanel();
}

QString TEditEvents::ButtonText(int32_t row, int32_t sb) const {
  const TRequireRowView& view = RequireViews[size_t(row)];
  const int32_t tag = view.SB[size_t(sb) - 1].Tag;
  // A tag without a text shows as its number, so a short text file never causes a read past the
  // list.
  auto at = [](const std::vector<std::u16string>& list, int32_t i) {
    return i >= 0 && size_t(i) < list.size() ? Q(list[size_t(i)]) : QString::number(i);
  };
  switch (ButtonUse(view, sb).Kind) {
    case TButtonKind::Math:
      return at(mathItems_, tag);
    case TButtonKind::Army:
      return at(armyMenu_, tag);
    case TButtonKind::Building:
      return at(buildingMenu_, tag);
    case TButtonKind::Operand:
      if (tag == 0) return Q(texts_.ReadWideString("MenuSubPointItem"));
      // An operand's sign picks the menu and its size the entry, shifted by one because 0 is the
      // point entry: -3 is armyMenu_[2] and 3 is buildingMenu_[2].
      return tag < 0 ? at(armyMenu_, -tag - 1) : at(buildingMenu_, tag - 1);
    case TButtonKind::SubUnit:
      return at(subUnits_, tag);
    default:
      return QString::number(tag);
  }
}

// Follows the same cases as ButtonText; -1 means that the button has no picture.
int32_t TEditEvents::ButtonImage(int32_t row, int32_t sb) const {
  const TRequireRowView& view = RequireViews[size_t(row)];
  const int32_t tag = view.SB[size_t(sb) - 1].Tag;
  const TEventImageBases& bases = context_.ImageBases;
  switch (ButtonUse(view, sb).Kind) {
    case TButtonKind::Math:
      return EventImage_At(bases.Math, tag);
    case TButtonKind::Army:
      return EventImage_At(bases.SubArmy, tag);
    case TButtonKind::Building:
      return EventImage_At(bases.SubBuilding, tag);
    case TButtonKind::Operand:
      return TargetImage(tag);
    case TButtonKind::SubUnit:
      return EventImage_At(bases.SubUnit, tag);
    default:
      return -1;
  }
}

// Item positions must follow Lists, since the view stores an item index. A missing name is
// therefore replaced by a placeholder, not skipped. ApplyRow calls this with loading_ set, so that
// refilling is not taken for a user's choice.
void TEditEvents::FillCombo(QComboBox* combo, const TRowCombo& view) {
  combo->clear();
  if (auto* ref = dynamic_cast<TEventRefCombo*>(combo))
    ref->Ref = view.List == TRowList::Event || view.List == TRowList::FollowEvent;
  texts_.SelectSection("EditEvents");
  const std::u16string notSelect = texts_.ReadWideString("NotSelect");
  std::vector<std::u16string> items;
  auto groupNames = [this](const std::u16string& prefix) {
    std::vector<std::u16string> names;
    for (int32_t g = 0; g < Lists.Groups; ++g) {
      const std::string name =
          size_t(g) < map_.ScenarioTexts.GroupNames.size() ? map_.ScenarioTexts.GroupNames[size_t(g)] : "?";
      names.push_back(prefix + Narrow_ToWide(name));
    }
    return names;
  };
  auto append = [&items](const std::vector<std::u16string>& more) {
    items.insert(items.end(), more.begin(), more.end());
  };
  switch (view.List) {
    case TRowList::Event:
    case TRowList::FollowEvent:
      // An event reference is picked through the combo's Pick handler, so the combo holds just the
      // one label it shows.
      items = {U(EventRefText(view.Tag))};
      break;
    case TRowList::Variables:
      items = Vars.Names;
      break;
    case TRowList::Time:
      items = List("TimeStrings");
      break;
    case TRowList::Repeat:
      items = List("RepeatStrings");
      break;
    case TRowList::Period:
      items = List("PeriodStrings");
      break;
    case TRowList::Victory:
      items = List("VictoryStrings");
      // The groups follow the fixed texts, so group g stands at the number of fixed texts plus g.
      // Master below is built alike, while Owner has exactly one entry before its groups.
      append(groupNames(List("VictoryGrupp").empty() ? u"" : List("VictoryGrupp")[0] + u" "));
      break;
    case TRowList::Master:
      items = List("MasterStrings");
      append(groupNames(List("MasterGrupp").empty() ? u"" : List("MasterGrupp")[0] + u" "));
      break;
    case TRowList::Owner: {
      const std::vector<std::u16string> owner = List("OwnerStrings");
      items = {owner.empty() ? u"" : owner[0]};
      append(groupNames(owner.size() > 1 ? owner[1] + u" " : u""));
      break;
    }
    case TRowList::Mercenary:
      // Entry 0 means any unit here, which moves each mercenary down by one; the Mercenaries list
      // further on has no such entry.
      items = {texts_.ReadWideString("AnyUnit")};
      append(List("ComboBoxMercenary"));
      break;
    case TRowList::Diplomacy:
      items = List("DiplomacyStrings");
      break;
    case TRowList::DiplomacyTo:
      items = List("DiplomacyStringsTo");
      break;
    case TRowList::Groups:
      items = groupNames(u"");
      break;
    case TRowList::Properties:
      items = List("ListProperties");
      break;
    case TRowList::Army:
    case TRowList::ArmyHeroFirst: {
      const std::vector<std::u16string> currentArmy = List("MenuCurrentArmy");
      if (view.Group >= 0 && size_t(view.Group) < Lists.ArmyListIndex.size())
        for (int32_t army : Lists.ArmyListIndex[size_t(view.Group)]) {
          // The list holds army numbers: 0 is "not selected", a positive number is an army in the
          // map, and a negative one points into the current army texts, with -1 as the first of
          // them. An army without a name shows its number.
          std::string name =
              army > 0 && size_t(army) < map_.ArmyTexts.size() ? map_.ArmyTexts[size_t(army)].Name : "";
          if (name.empty()) name = std::to_string(army);
          std::u16string caption = army == 0 ? notSelect : Narrow_ToWide(name);
          // The last list's entries are the armies the event meets or attacks.
          if (army < 0 && size_t(-army) <= currentArmy.size()) caption = currentArmy[size_t(-army) - 1];
          items.push_back(caption);
        }
      // The hero's list begins with the hero's army.
      if ((view.List == TRowList::ArmyHeroFirst || view.Group == 0) && !items.empty())
        items[0] = texts_.ReadWideString("ArmyHero");
      break;
    }
    case TRowList::Mercenaries:
      items = List("ComboBoxMercenary");
      break;
    case TRowList::Activate:
      items = List("MenuActivate");
      break;
    case TRowList::TargetPriority:
      items = List("ComboBoxTargetPriority");
      break;
    case TRowList::Patrol:
      items = List("MenuPatrul");
      break;
    case TRowList::Hits:
      items = List("MenuHits");
      break;
    case TRowList::MapVisibility:
      items = List("MapVisibility");
      break;
    case TRowList::Achievements:
      items = context_.AchievementNames;
      break;
    case TRowList::Building:
      if (view.Group >= 0 && size_t(view.Group) < Lists.BuildingListIndex.size())
        for (int32_t b : Lists.BuildingListIndex[size_t(view.Group)])
          items.push_back(b == 0 ? notSelect : Narrow_ToWide(map_.BuildingTexts[size_t(b)].Name));
      break;
    case TRowList::Points:
      for (int32_t p : Lists.PointListIndex)
        items.push_back(p == 0 ? notSelect : Narrow_ToWide(map_.PointTexts[size_t(p)]));
      break;
    case TRowList::None:
      break;
  }
  while (int32_t(items.size()) <= view.ItemIndex) items.push_back(u"?");  // short text lists
  for (const std::u16string& item : items) combo->addItem(Q(item));
  // The "?" entries above guarantee that the index exists; -1 leaves the combo blank.
  combo->setCurrentIndex(view.ItemIndex);
  combo->setEnabled(view.Enabled);
  // ApplyRow places the next control by this one's width, so the size has to be settled here.
  combo->adjustSize();
  if (view.List == TRowList::Event || view.List == TRowList::FollowEvent)
    combo->resize(std::max(combo->width(), EventRefWidth), combo->height());
}

// For an item, a tag of 0 or below means none is chosen; the same text appears when the context
// gives no item names. The fixed width keeps the row from shifting with the length of a name.
void TEditEvents::ShowPick(QLineEdit* edit, const TRowPick& pick) {
  std::u16string text;
  if (pick.Units) {
    text = UnitCaption(pick.Tag);
  } else {
    texts_.SelectSection("EditEvents");
    text = pick.Tag > 0 && context_.ItemName ? context_.ItemName(pick.Tag) : texts_.ReadWideString("NotSelect");
  }
  edit->setText(Q(text));
  edit->resize(160, LineHeight);
}

// Redraws a row wholly from its view, so anything typed since the last ReadRow is lost. loading_
// is restored rather than cleared, because the call may come from within LoadEvent.
void TEditEvents::ApplyRow(int32_t row) {
  const bool wasLoading = loading_;
  loading_ = true;
  const TRequireRowView& view = RequireViews[size_t(row)];
  TRequireLine& line = RequireLines[size_t(row)];
  line.Kind->show();
  const QString kindText = view.Kind >= 0 && size_t(view.Kind) < requireKinds_.size()
                               ? Q(requireKinds_[size_t(view.Kind)])
                               : QString::number(view.Kind);
  line.Kind->setText(QString::number(view.Kind));
  line.Kind->setToolTip(kindText);
  SetRequireKindImage(line.Kind, view.Kind, view.State);
  static const char* stateColours[] = {"", "background: #ffe070;", "background: #ff7070;"};
  // State 0 has no colour, 1 is yellow and 2 red; values outside are held to the nearest.
  line.Kind->setStyleSheet(stateColours[std::clamp(view.State, 0, 2)]);
  line.HideValues();
  int x = line.Kind->x() + line.Kind->width();
  // The view's Order decides both which controls appear and their sequence from left to right; x
  // moves on by each width.
  for (TRowControl c : view.Order) {
    QWidget* w = nullptr;
    switch (c) {
      case TRowControl::SB1:
      case TRowControl::SB2:
      case TRowControl::SB3:
      case TRowControl::SB4: {
        // Relies on SB1 to SB4 being consecutive in the enum, giving 1 to 4.
        const int sb = int(c) - int(TRowControl::SB1) + 1;
        // The continue belongs to the loop, not the switch: the button stays hidden and takes no
        // room.
        if (!view.SB[size_t(sb) - 1].Visible) continue;
        QToolButton* b = line.SB[size_t(sb) - 1];
        b->setText(ButtonText(row, sb));
        SetKindImage(b, ButtonImage(row, sb));
        b->adjustSize();
        b->resize(std::max(b->width(), LineHeight), LineHeight);
        w = b;
        break;
      }
      case TRowControl::CB1:
      case TRowControl::CB2:
      case TRowControl::CB3: {
        const int cb = int(c) - int(TRowControl::CB1);
        FillCombo(line.CB[size_t(cb)], view.CB[size_t(cb)]);
        w = line.CB[size_t(cb)];
        break;
      }
      case TRowControl::Option:
        FillCombo(line.Option, view.Option);
        w = line.Option;
        break;
      case TRowControl::Number:
        line.Number->Show(view.Number);
        w = line.Number;
        break;
      case TRowControl::Pick:
        ShowPick(line.Pick, view.Pick);
        w = line.Pick;
        break;
    }
    w->move(x, line.Kind->y());
    w->show();
    x += w->width();
  }
  // The panel only grows here; ArrangeWorkPanel fits it again and can make it narrower.
  if (x > PanelRequire->width()) PanelRequire->resize(x, PanelRequire->height());
  loading_ = wasLoading;
}

// Button tags and the pick's tag are not read back: menus and pickers write them straight into the
// view. The combos and the number hold values changed in the widgets themselves.
void TEditEvents::ReadRow(int32_t row) {
  TRequireRowView& view = RequireViews[size_t(row)];
  const TRequireLine& line = RequireLines[size_t(row)];
  for (size_t i = 0; i < 3; ++i) ReadCombo(view.CB[i], *line.CB[i]);
  ReadCombo(view.Option, *line.Option);
  line.Number->Read(view.Number);
}

// Opens the menu of the kind button (sb 0) or of a value button (1 to 4) and applies the choice to
// the view. Some menus belong to the window and some are built in the local one; shown points to
// whichever is run.
void TEditEvents::OpenRowMenu(int32_t row, int32_t sb) {
  QMenu menu(this);
  TRequireRowView& view = RequireViews[size_t(row)];
  auto add = [&menu, this](const QString& caption, int tag, int32_t image) {
    QAction* a = menu.addAction(caption);
    a->setData(tag);
    SetKindImage(a, image);
  };
  QWidget* button = sb == 0 ? static_cast<QWidget*>(RequireLines[size_t(row)].Kind)
                            : RequireLines[size_t(row)].SB[size_t(sb) - 1];
  const TButtonUse use = sb == 0 ? TButtonUse{} : ButtonUse(view, sb);
  QMenu* shown = &menu;
  if (sb == 0) {
    // A "-" entry makes a separator but still uses up its index, so the entries after it keep
    // their own position as data. Positions above 11 delete the row.
    for (size_t k = 0; k < requireKinds_.size(); ++k)
      if (requireKinds_[k] == u"-")
        menu.addSeparator();
      else  // the kinds 0..11 show their icons, the delete entry none
        add(Q(requireKinds_[k]), int(k), k <= 11 ? RequireKindImage(int32_t(k), 0) : -1);
    // Without texts the menu offers plain numbers, and 12, the last, is the one that deletes.
    if (requireKinds_.empty())
      for (int k = 0; k <= 12; ++k) add(QString::number(k), k, -1);
  } else if (use.Kind == TButtonKind::Math) {
    // The window's menus keep which entries show from one opening to the next.
    ShowValueEntries(use.Entries);
    shown = PopupMenuMath;
  } else if (use.Kind == TButtonKind::Operand) {
    shown = PopupMenuSubPoint;
  } else if (use.Kind == TButtonKind::Army) {
    // A property row's army list shows the groups as the last army button left them.
    if (view.Kind != 9) {
      const bool hero = view.Kind == 10 && sb == 2;
      // Entry 0, the hero, shows only for the second button of a kind 10 row. The current army
      // list is hidden for these rows, the other groups are shown.
      for (QAction* a : PopupMenuSubArmy->actions()) {
        const int g = a->data().toInt();
        a->setVisible(g == 0 ? hero : g != Lists.CurrentArmyList());
      }
    }
    shown = PopupMenuSubArmy;
  } else if (use.Kind == TButtonKind::Building) {
    shown = PopupMenuSubBuilding;
  } else if (use.Kind == TButtonKind::SubUnit) {
    menu.setObjectName("PopupMenuSubUnit");
    for (size_t i = 0; i < subUnits_.size(); ++i)
      add(Q(subUnits_[i]), int(i), EventImage_At(context_.ImageBases.SubUnit, int32_t(i)));
  } else {
    return;
  }
  QAction* chosen = ExecMenu(shown, button);
  if (!chosen) return;
  const int tag = chosen->data().toInt();
  if (sb == 0) {
    if (tag > 11) {
      DeleteRequireRow(row);
      return;
    }
    // Picking a kind, even the present one, starts the row anew and drops its former values.
    ShowRequireRow(row, tag, false);
    // These kinds go straight on to their first button: armies for 3, 4 and 8, buildings for 5.
    // The nested call has sb 1, so it cannot nest again.
    if (tag == 3 || tag == 4 || tag == 5 || tag == 8) OpenRowMenu(row, 1);
    return;
  }
  // Typed values are read into the view before the choice changes it, since ApplyRow then
  // overwrites the widgets.
  ReadRow(row);
  if (use.Kind == TButtonKind::Math)
    Require_ValueMenuClick(view, sb, tag);
  else if (use.Kind == TButtonKind::SubUnit)
    view.SB[size_t(sb) - 1].Tag = tag;
  else
    Require_GroupMenuClick(view, sb, tag, Lists);
  ApplyRow(row);
}

// Runs the dialog until it is closed. EventsChanged is read afterwards because the last commit
// happens in closeEvent, so SetModified is called at most once per session, and only for a real
// difference.
bool Show_EditEvents(QWidget* parent, TMapScenario& map, TIniFile& texts, const TEditEventsContext& context) {
  TEditEvents window(parent, map, texts, context);
  window.exec();
  if (window.EventsChanged && context.SetModified) context.SetModified();
  return window.EventsChanged;
}

/*
 * Builds and serves the dialog in which a campaign run by the AI is watched: a square map on the
 * left, and on the right the step buttons, the set-up, the event list and two columns that each
 * follow an army or building. The dialog keeps little campaign state itself; clicks go to Test,
 * whose loop calls back through the hooks bound in the constructor to redraw the clock, map and
 * panels. Widgets are made first, then filled, and the panels stay untouched until the start has
 * finished. A column's side is 1 or 2 in tags and calls but 0 or 1 as an array index. The map is
 * drawn from one of four base pictures, chosen by MapMode, with the army paths laid over it.
 */
#include "editor/AIMain_Test/TestAImap.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <cmath>

#include "campaign/CampaignState.h"
#include "campaign/StrategicPlan.h"
#include "editor/AIBattle_Test/BattleTestSetup.h"
#include "editor/AIMain_Test/MapAIPanels.h"
#include "editor/Edit_Story/DialogParts.h"
#include "editor/Option/FormTexts.h"

using namespace dialog_parts;

namespace {

constexpr int32_t PanelWorkWidth = 540;
// Both columns fit the work panel: they start at 4 and 4 + 262 + 6 = 272, and the second ends at
// 534 of 540.
constexpr int32_t ColumnWidth = 262;
// A cell's frame is 31 wide, which leaves 29 inside a border of one pixel.
constexpr int32_t CellSide = 29;
// The small sheets' cells; the rest of a grid cell holds the health and experience bars.
constexpr int32_t SheetCell = 25;

// The slot strip's places in cells (u, v) for k = 0..14.
constexpr std::array<std::array<double, 2>, 15> SlotPlaces = {{{0, 0.45},
                                                               {0, 1.5},
                                                               {2, 1.5},
                                                               {1, 1},
                                                               {1, 2},
                                                               {0, 3.05},
                                                               {1, 3.05},
                                                               {2, 3.05},
                                                               {3, 3.05},
                                                               {3.03, 1},
                                                               {3.03, 2},
                                                               {9, 9},
                                                               {4.06, 1},
                                                               {4.06, 2},
                                                               {4.06, 3}}};

// The formation cells of an army's half: rows 1..3 of the battlefield, columns 1..6.
bool GridCellValid(int32_t x, int32_t y) {
  // Gives rows of 5, 4 and 3 cells. No label is made for the other places, so code that walks the
  // whole 3 by 6 table must test for null.
  return (x == 1 && y >= 1 && y <= 5) || (x == 2 && y >= 2 && y <= 5) || (x == 3 && y >= 2 && y <= 4);
}

// The picture's pixels as an image that reads them in place (valid while the picture is).
QImage ImageOver(const TMapAIPicture& picture) {
  if (picture.Side <= 0) return {};
  return QImage(reinterpret_cast<const uchar*>(picture.Pixels.data()), picture.Side, picture.Side,
                picture.Side * 4, QImage::Format_RGB32);
}

// The tag is what the click handlers get: minutes for the step buttons, a mode or side for others.
QToolButton* Button(QWidget* parent, const std::string& name, const QString& text, int32_t tag) {
  auto* b = Make<QToolButton>(parent, name, text);
  b->setProperty("tag", tag);
  return b;
}

// The rows of both lists: the state picture of the row's army or building, then its text.
class TArmyRowDelegate : public QStyledItemDelegate {
 public:
  TArmyRowDelegate(TTestAImap* form, int32_t side) : QStyledItemDelegate(form), form_(form), side_(side) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    // The text starts 19 pixels in, past the 16 pixel icon; sizeHint adds the same 19 to the
    // width.
    painter->drawText(option.rect.adjusted(19, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
    // The icon also depends on the other list's row: 2 - side gives index 1 for side 1 and index 0
    // for side 2. Both boxes must therefore exist before a row is painted.
    const int32_t other = form_->ComboBoxArmy[size_t(2 - side_)]->currentIndex();
    const TMapAIRowIcon icon = MapAIPanel_RowIcon(*form_->Test, index.row(), other);
    const QImage& sheet = icon.Sheet == 1 ? form_->Context.ArmyIconSheet : form_->Context.BuildingIconSheet;
    if (icon.Sheet == 0 || sheet.isNull()) return;
    const int32_t cell = 16;
    painter->drawImage(option.rect.topLeft(), sheet, QRect(icon.Column * cell, icon.Row * cell, cell, cell));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width() + 19, 17};
  }

 private:
  TTestAImap* form_;
  int32_t side_;
};

}  // namespace

TTestAImap::TTestAImap(TMapAITestContext context) : QDialog(nullptr), Context(std::move(context)) {
  setObjectName("TestAImap");
  // Comes before the widgets, since the hooks and the start work through Test. The session is
  // dereferenced here, so the caller must have ruled out null.
  Test = std::make_unique<TMapAITest>(*Context.Session);
  // The box is modal and is opened from within a model step, so the campaign waits until it is
  // closed.
  Test->ShowNotice = [this](const std::u16string& text) { QMessageBox::information(this, windowTitle(), Q(text)); };
  TMapAILoopHooks& loop = Test->Loop;
  loop.AfterStep = [this] {
    setWindowTitle(Q(Test->Caption));
    sLabelTime->setText(Q(Test->ClockText));
    // The event log only grows, so the lines already in the box are kept and just the new ones are
    // added.
    for (size_t i = size_t(ListBoxEvents->count()); i < Test->EventLog.size(); ++i)
      ListBoxEvents->addItem(Q(Test->EventLog[i]));
    DrawMap(MapMode);
  };
  loop.RefreshPanels = [this] { ShowArmyPanels(); };
  loop.RefreshAll = [this] { ComboBoxArmyChange(); };
  loop.ProcessMessages = [] { QCoreApplication::processEvents(); };
  loop.SetRunPosition = [this](int32_t position) { SetRunPosition(position); };
  CreateComponents();
  FormCreate();
}

TTestAImap::~TTestAImap() = default;

QWidget* TTestAImap::CreateArmyPanel(QWidget* parent, int32_t side) {
  const size_t s = size_t(side - 1);
  const std::string n = std::to_string(side);
  auto* panel = Make<QFrame>(parent, "PanelArmy" + n);
  panel->setFrameShape(QFrame::StyledPanel);
  ComboBoxArmy[s] = Make<QComboBox>(panel, "ComboBoxArmy" + n);
  ComboBoxArmy[s]->setGeometry(4, 4, ColumnWidth - 8, 22);
  ComboBoxArmy[s]->setItemDelegate(new TArmyRowDelegate(this, side));
  LabelNinfo[s] = Make<QLabel>(panel, "LabelN" + n + "info", "Отряд №");
  LabelNinfo[s]->setGeometry(4, 30, ColumnWidth - 8, 16);
  // A label sends no click signal, so presses reach the form through eventFilter, which reads the
  // side from the tag.
  LabelNinfo[s]->installEventFilter(this);
  LabelNinfo[s]->setProperty("tag", side);
  auto* support = Make<QLabel>(panel, "LabelSupprot" + n, "Поддержка");
  support->setGeometry(4, 48, 84, 16);
  LabelSupprotValue[s] = Make<QLabel>(panel, "LabelSupprot" + n + "Value");
  LabelSupprotValue[s]->setGeometry(90, 48, ColumnWidth - 94, 16);
  auto* groupFrame = Make<QFrame>(panel, "ShapeGroup" + n);
  groupFrame->setFrameShape(QFrame::Box);
  groupFrame->setGeometry(4, 66, ColumnWidth - 8, 18);
  LabelGroup[s] = Make<QLabel>(groupFrame, "LabelGroup" + n);
  LabelGroup[s]->setGeometry(3, 1, ColumnWidth - 14, 16);
  LabelInfoMode[s] = Make<QLabel>(panel, "LabelInfoMode" + n, "Цель");
  LabelInfoMode[s]->setGeometry(4, 86, 70, 16);
  LabelInfoText[s] = Make<QLabel>(panel, "LabelInfoText" + n);
  LabelInfoText[s]->setGeometry(80, 86, ColumnWidth - 84, 16);
  LabelInfoText[s]->installEventFilter(this);
  LabelInfoText[s]->setProperty("tag", side);
  // The formation grid of the army's half, odd rows shifted by half a cell.
  auto* grid = Make<QWidget>(panel, "PanelUnits" + n);
  grid->setGeometry(20, 106, 200, 100);
  for (int32_t x = 1; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      if (!GridCellValid(x, y)) continue;
      auto* cell = Make<QFrame>(grid, "UnitCell" + n + std::to_string(x) + std::to_string(y));
      cell->setFrameShape(QFrame::Panel);
      cell->setStyleSheet("background: silver");
      // Row 1 starts at 15 and row 2, whose first cell is y = 2, at 31; the 15 pixels added to
      // rows 1 and 3 make the staggered pattern.
      cell->setGeometry((y - 1) * 31 - 11 + (x % 2 ? 15 : 0) + 11, (x - 1) * 31 + 4, 31, 31);
      auto* image = Make<QLabel>(cell, "UnitImage" + n + std::to_string(x) + std::to_string(y));
      image->setGeometry(1, 1, CellSide, CellSide);
      // Side 2, y 4, x 1 gives 241. The smallest tag is 111, so eventFilter can tell unit cells
      // from the labels tagged 1 and 2.
      image->setProperty("tag", side * 100 + y * 10 + x);
      image->installEventFilter(this);
      UnitImages[s][size_t(x - 1)][size_t(y - 1)] = image;
    }
  auto* slotPanel = Make<QWidget>(panel, "PanelSlots" + n);
  slotPanel->setGeometry(4, 206, ColumnWidth - 8, 200);
  for (int32_t k = 0; k <= 14; ++k) {
    auto* cell = Make<QFrame>(slotPanel, "SlotCell" + n + "_" + std::to_string(k));
    cell->setFrameShape(QFrame::Panel);
    // Slot 1 at v = 1.5 gives 4.2 * 31 = 130 and so top 50. Slot 11 at (9, 9) lands at left 281,
    // top 283, outside the 254 by 200 panel, and is not seen.
    const int32_t top = int32_t(std::lrint((SlotPlaces[size_t(k)][1] + 2.7) * 31)) - 80;
    const int32_t left = int32_t(std::lrint(SlotPlaces[size_t(k)][0] * 31)) + 2;
    cell->setGeometry(left, top, k == 0 ? 155 : 31, k == 0 ? 15 : 31);
    auto* image = Make<QLabel>(cell, "SlotImage" + n + "_" + std::to_string(k));
    image->setGeometry(1, k == 0 ? 0 : 1, k == 0 ? 153 : CellSide, k == 0 ? 15 : CellSide);
    SlotImages[s][size_t(k)] = image;
  }
  sListBoxTarget[s] = Make<QListWidget>(panel, "sListBoxTarget" + n);
  // Lines arrive in the order of weighing, but the box orders them by their text.
  sListBoxTarget[s]->setSortingEnabled(true);
  sListBoxTarget[s]->setGeometry(4, 410, ColumnWidth - 8, 150);
  BattleButton[s] = Make<QPushButton>(panel, "BattleButton" + n, "0");
  BattleButton[s]->setProperty("tag", side);
  BattleButton[s]->setGeometry(4, 564, ColumnWidth - 8, 24);
  connect(BattleButton[s], &QPushButton::clicked, this, [this, side] { BattleClick(side); });
  // This signal comes only from a choice by the user. Code that calls setCurrentIndex must refresh
  // the panels itself.
  connect(ComboBoxArmy[s], &QComboBox::activated, this, [this] { ComboBoxArmyChange(); });
  return panel;
}

void TTestAImap::CreateComponents() {
  // The picture side by the screen's height; other heights keep the designed side.
  const int32_t screen = Context.ScreenHeight > 0 ? Context.ScreenHeight
                         : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().height()
                                                            : 0;
  // S fixes the side of all the map pictures as well as the place of the work panel, so it must be
  // settled before anything is laid out.
  if (screen == 1024) S = 850;
  if (screen == 1080) S = 950;
  if (screen == 1200) S = 1024;
  auto* panelMap = Make<QWidget>(this, "PanelMap");
  panelMap->setGeometry(0, 0, S, S);
  ImageMap = Make<QLabel>(panelMap, "ImageMap");
  ImageMap->setGeometry(0, 0, S, S);
  // Brings move events without a pressed button, which the hints over the map need.
  ImageMap->setMouseTracking(true);
  ImageMap->installEventFilter(this);

  auto* work = Make<QWidget>(this, "PanelWork");
  work->setGeometry(S, 0, PanelWorkWidth, S);
  sLabelTime = Make<QLabel>(work, "sLabelTime", "000 00:00");
  QFont bold = sLabelTime->font();
  bold.setBold(true);
  bold.setPixelSize(19);
  sLabelTime->setFont(bold);
  sLabelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sLabelTime->setGeometry(4, 4, 110, 26);
  int32_t x = 120;
  // Lays widgets from left to right: each call moves x on by the width and a gap of 3, so the
  // order of the calls is the order on screen.
  auto place = [&x](QWidget* w, int32_t width) {
    w->setGeometry(x, 6, width, 24);
    x += width + 3;
  };
  sb1 = Button(work, "sb1", "1 м", 1);
  sb5 = Button(work, "sb5", "5 м", 5);
  sb60 = Button(work, "sb60", "1 ч", 60);
  sb360 = Button(work, "sb360", "6 ч", 360);
  for (QToolButton* b : {sb1, sb5, sb60, sb360}) {
    place(b, 40);
    const int32_t tag = b->property("tag").toInt();
    connect(b, &QToolButton::clicked, this, [this, tag] { sbTurnClick(tag); });
  }
  sbRun = Button(work, "sbRun", "Пуск", 0);
  // Qt flips a checkable button on each click by itself; SetRunPosition then sets it to the real
  // state of the loop.
  sbRun->setCheckable(true);
  place(sbRun, 50);
  connect(sbRun, &QToolButton::clicked, this, [this] { sbRunClick(); });
  sbPause = Button(work, "sbPause", "Пауза", 1);
  sbStop = Button(work, "sbStop", "Стоп", 2);
  for (QToolButton* b : {sbPause, sbStop}) {
    place(b, 50);
    const int32_t tag = b->property("tag").toInt();
    connect(b, &QToolButton::clicked, this, [this, tag] { sbStopClick(tag); });
  }

  SpinEditRND = Spin(work, "SpinEditRND", 0, 99);
  SpinEditRND->setGeometry(4, 36, 50, 22);
  const std::array<const char16_t*, 7> heroes = {u"Без героя", u"Рыцарь",      u"Мистик",     u"Стрелок",
                                                 u"Воительница", u"Колдунья", u"Арбалетчица"};
  const std::array<const char*, 7> heroNames = {"RadioButtonNoHero",  "RadioButtonKnight",  "RadioButtonMistic",
                                                "RadioButtonRanger",  "RadioButtonHeroine", "RadioButtonWitch",
                                                "RadioButtonScout"};
  for (int32_t t = 0; t < 7; ++t) {
    auto* r = Make<QRadioButton>(work, heroNames[size_t(t)], Q(heroes[size_t(t)]));
    r->setProperty("tag", t);
    // The last of a row reaches the panel's edge: a longer caption of another language shows whole.
    const int32_t left = 60 + (t % 4) * 118;
    // Button 3 starts at 60 + 3 * 118 = 414 and gets 540 - 4 - 414 = 122 instead of 116; button 6,
    // the last of all, gets 240.
    const bool lastOfRow = t % 4 == 3 || t == int32_t(heroes.size()) - 1;
    r->setGeometry(left, 36 + (t / 4) * 20, lastOfRow ? PanelWorkWidth - 4 - left : 116, 20);
    HeroButtons[size_t(t)] = r;
  }
  HeroButtons[0]->setChecked(true);
  // These three classes start disabled, which leaves no hero and classes 1, 2 and 6 to choose
  // from.
  for (int32_t t : {3, 4, 5}) HeroButtons[size_t(t)]->setEnabled(false);

  x = 4;
  auto row = [&x](QWidget* w, int32_t width, int32_t top) {
    w->setGeometry(x, top, width, 24);
    x += width + 3;
  };
  sbMap = Button(work, "sbMap", "Карта", 0);
  sbMap->setCheckable(true);
  sbShowPath1 = Button(work, "sbShowPath1", "Путь 1", 1);
  sbShowPath2 = Button(work, "sbShowPath2", "Путь 2", 2);
  // Tags 0 to 3 pack two choices: tag / 2 is the column, and an odd tag asks for the distance
  // picture instead of the cost.
  sbDensityMap1 = Button(work, "sbDensityMap1", "Цена 1", 0);
  sbPath1 = Button(work, "sbPath1", "Волна 1", 1);
  sbDensityMap2 = Button(work, "sbDensityMap2", "Цена 2", 2);
  sbPath2 = Button(work, "sbPath2", "Волна 2", 3);
  sbGrid = Button(work, "sbGrid", "Сетка", 0);
  sbExit = Button(work, "sbExit", "Выход", 0);
  for (QToolButton* b : {sbShowPath1, sbShowPath2}) b->setCheckable(true);
  for (QToolButton* b : {sbMap, sbShowPath1, sbShowPath2, sbDensityMap1, sbPath1, sbDensityMap2, sbPath2, sbGrid})
    row(b, 55, 80);
  sbExit->setGeometry(PanelWorkWidth - 60, 6, 56, 24);
  connect(sbMap, &QToolButton::clicked, this, [this] { sbMapClick(); });
  for (QToolButton* b : {sbShowPath1, sbShowPath2})
    connect(b, &QToolButton::clicked, this, [this] { DrawMap(MapMode); });
  for (QToolButton* b : {sbDensityMap1, sbPath1, sbDensityMap2, sbPath2}) {
    const int32_t tag = b->property("tag").toInt();
    connect(b, &QToolButton::clicked, this, [this, tag] { sbDensityMapClick(tag); });
  }
  connect(sbExit, &QToolButton::clicked, this, [this] { sbExitClick(); });

  CheckBoxShowLive = Make<QCheckBox>(work, "CheckBoxShowLive", "показывать происходящие события в окне");
  CheckBoxShowLive->setGeometry(4, 108, 400, 20);
  connect(CheckBoxShowLive, &QCheckBox::clicked, this, [this] { CheckBoxShowLiveClick(); });
  ListBoxEvents = Make<QListWidget>(work, "ListBoxEvents");
  ListBoxEvents->setGeometry(4, 130, PanelWorkWidth - 8, 90);
  const std::array<const char*, 8> phases = {"Events",     "MoveArmy", "CalkTarget", "BattleTest",
                                             "SetTarget",  "CalkPath", "GetPath",    "Total"};
  for (size_t i = 0; i < phases.size(); ++i) {
    PhaseLabels[i] = Make<QLabel>(work, std::string("Label") + phases[i], "00.000");
    PhaseLabels[i]->setToolTip(QString("Time ") + phases[i]);
    PhaseLabels[i]->setGeometry(4 + int32_t(i) * 66, 222, 62, 14);
  }
  for (int32_t side = 1; side <= 2; ++side)
    CreateArmyPanel(work, side)->setGeometry(4 + (side - 1) * (ColumnWidth + 6), 240, ColumnWidth, 592);

  // Done once the widgets exist, as the texts are applied to the built form; without a text source
  // the captions given above stay.
  if (Context.Texts) {
    Context.Texts->SelectSection("MapAITest");
    ApplyFormTexts(*this, *Context.Texts, TFormKind::Options);
  }
  // The columns end at 240 + 592 = 832, so the height does not go below 836 even with a smaller
  // map.
  setFixedSize(S + PanelWorkWidth, std::max(S, 836));
}

void TTestAImap::FormCreate() {
  TMapAISession& session = *Context.Session;
  MinimapPicture = Context.Minimap ? Context.Minimap(S) : TMapAIPicture{};
  // DrawMap refuses a base whose side is not S, so an absent or differently sized minimap is
  // replaced by one made at S.
  if (MinimapPicture.Side != S) MinimapPicture.Make(S);
  Test->FillParties();
  // Both boxes get the parties in list order, so a box index is also a row of ArmyIndexList.
  for (QComboBox* combo : ComboBoxArmy)
    for (const TMapAIParty& party : Test->Parties) combo->addItem(Q(party.Name));
  // When no restart is pending, the campaign of the last opening is kept and shown as it stands.
  if (Test->Unit.RestartPending) {
    Test->HeroChoice = 0;
    Test->Seed = SpinEditRND->value();
    Test->Rebuild();
  }
  setWindowTitle(Q(Test->Caption));
  // Sampled after the rebuild, because the start is what builds the path grid.
  TerrainPicture = MapAIPicture_Sample(session.State.Paths.PathGrid.get(), session.Map.MapSide(), S,
                                       TMapAIGrid::Terrain);
  // The saved rows are taken before the columns are bound: the panels keep their designed texts.
  for (int32_t side = 1; side <= 2; ++side) {
    const int32_t row = Test->Unit.SavedArmyIndex[size_t(side - 1)];
    // A saved row that no longer fits the list becomes -1, no selection. Both boxes hold the same
    // rows, so one count serves for both.
    ComboBoxArmy[size_t(side - 1)]->setCurrentIndex(row >= 0 && row < ComboBoxArmy[0]->count() ? row : -1);
    ComboBoxArmyChange();
  }
  // Until now ShowArmyPanels returned at once, even though the loop above went through
  // ComboBoxArmyChange.
  panelsReady_ = true;
  DrawMap(MapMode);
}

void TTestAImap::ComboBoxArmyChange() {
  for (int32_t side = 1; side <= 2; ++side) {
    Test->SelectedRow[size_t(side - 1)] = ComboBoxArmy[size_t(side - 1)]->currentIndex();
    // Also runs on each full refresh of the loop, so a column with a valid row falls back to unit
    // 1 then.
    Test->TakeSelection(side);
  }
  ShowArmyPanels();
  // The cost and distance pictures belong to the army picked when they were made, so a list change
  // returns to the terrain or the minimap.
  if (MapMode == 2 || MapMode == 3) MapMode = sbMap->isChecked() ? 1 : 0;
  DrawMap(MapMode);
}

void TTestAImap::SetRunPosition(int32_t position) {
  sbRun->setProperty("position", position);
  // Setting the check from code sends no click, so this cannot start another run.
  sbRun->setChecked(position != 0);
  sbRun->setText(position == 2 ? "Пуск >" : position == 1 ? "Шаги" : "Пуск");
}

void TTestAImap::sbTurnClick(int32_t tag) {
  QToolButton* button = tag == 1 ? sb1 : tag == 5 ? sb5 : tag == 60 ? sb60 : sb360;
  QFont font = button->font();
  font.setBold(true);
  button->setFont(font);
  QPalette palette = button->palette();
  palette.setColor(QPalette::ButtonText, QColor(0, 128, 0));
  button->setPalette(palette);
  // Taken on each click, but the model sees the seed and hero only when a rebuild happens; during
  // a running campaign they just wait.
  TakeSetUp();
  // Returns only when the loop has ended, which keeps the button bold and green meanwhile. If a
  // loop is already running, it returns at once and the mark goes straight away.
  Test->TurnClick(tag);
  font.setBold(false);
  button->setFont(font);
  button->setPalette(QPalette());
}

void TTestAImap::TakeSetUp() {
  Test->Seed = SpinEditRND->value();
  for (QRadioButton* r : HeroButtons)
    if (r->isChecked()) Test->HeroChoice = r->property("tag").toInt();
}

void TTestAImap::sbRunClick() {
  TakeSetUp();
  Test->RunClick();
}

void TTestAImap::sbStopClick(int32_t tag) {
  Test->StopClick(tag);
  // Within a loop Test resets the position only at its end; the button is put back here without
  // that delay.
  SetRunPosition(0);
}

void TTestAImap::sbExitClick() {
  // The click may have come from inside the loop. Clearing Running lets the loop unwind, and exec
  // returns only after that, so the form is not destroyed under it.
  Test->Running = false;
  for (int32_t side = 0; side < 2; ++side) Test->Unit.SavedArmyIndex[size_t(side)] = ComboBoxArmy[size_t(side)]->currentIndex();
  accept();
}

void TTestAImap::closeEvent(QCloseEvent* event) {
  // Closing by the frame ends a loop as well, but keeps the rows of the last leaving.
  Test->Running = false;
  QDialog::closeEvent(event);
}

void TTestAImap::CheckBoxShowLiveClick() { Test->Unit.ShowLiveNotices = CheckBoxShowLive->isChecked(); }

void TTestAImap::BattleClick(int32_t tag) {
  // Nothing opens unless there is a setup to fill and the column could fill it.
  if (!Context.Setup || !MapAIPanel_FillBattleSetup(*Test, tag, *Context.Setup)) return;
  if (Context.ShowBattleTest) Context.ShowBattleTest();
}

void TTestAImap::sbMapClick() {
  MapMode = sbMap->isChecked() ? 1 : 0;
  DrawMap(MapMode);
}

void TTestAImap::sbDensityMapClick(int32_t tag) {
  // Tag 3 gives 3 / 2 = 1, so column 2, and being odd selects mode 3, the distance picture.
  const int32_t side = tag / 2 == 0 ? 1 : 2;
  int32_t a = 0;
  // Building rows have negative values and no picture of this kind; value 0, the hero's army, is
  // let through.
  if (!Test->RowValue(ComboBoxArmy[size_t(side - 1)]->currentIndex(), a) || a < 0) return;
  TMapAISession& session = *Context.Session;
  MapMode = tag % 2 ? 3 : 2;
  // The planner is run for this army first, so the tracker read below holds its path data and not
  // an older state.
  AI_Army_PlanPath(session.Strategic, a);
  if (size_t(a) >= session.State.Paths.ArmyTrackerTable.size()) return;
  const TPF_Tracker& tracker = session.State.Paths.ArmyTrackerTable[size_t(a)];
  const int32_t n = session.Map.MapSide();
  // The sampled picture is a snapshot: later steps redraw it with new overlays but do not sample
  // it again.
  if (MapMode == 2)
    DensityPicture = MapAIPicture_Sample(tracker.EffectiveCost, n, S, TMapAIGrid::Density);
  else
    DistancePicture = MapAIPicture_Sample(tracker.Distance, n, S, TMapAIGrid::Distance);
  DrawMap(MapMode);
}

void TTestAImap::DrawMap(int32_t mode) {
  const TMapAIPicture* base = mode == 0   ? &MinimapPicture
                              : mode == 1 ? &TerrainPicture
                              : mode == 2 ? &DensityPicture
                              : mode == 3 ? &DistancePicture
                                          : nullptr;
  // A mode whose picture has not been made yet has another side, and the map then keeps what it
  // shows.
  if (!base || base->Side != S) return;
  // The result goes into Image while the base stays as it was, so the next step can draw over it
  // without sampling anew.
  MapAIPicture_Draw(*Test, *base, {sbShowPath1->isChecked(), sbShowPath2->isChecked()}, Image);
  ShowPicture();
}

void TTestAImap::ShowPicture() { ImageMap->setPixmap(QPixmap::fromImage(ImageOver(Image))); }

void TTestAImap::ImageMapMouseMove(int32_t x, int32_t y) {
  const uint32_t cell = MapAIPicture_PictureToMap(Context.Session->Map.MapSide(), S, x, y);
  MapHint = Q(MapAIPanel_HintAt(*Test, cell));
  ImageMap->setToolTip(MapHint);
  // Takes down the last cell's tip as soon as the mouse reaches a cell without a hint.
  if (MapHint.isEmpty()) QToolTip::hideText();
}

void TTestAImap::ImageMapMouseDown(int32_t button, int32_t x, int32_t y) {
  // The left button, 1, picks for the first column and the right button, 2, for the second; the
  // number doubles as the side.
  if (button != 1 && button != 2) return;
  const uint32_t cell = MapAIPicture_PictureToMap(Context.Session->Map.MapSide(), S, x, y);
  if (!MapAIPanel_SelectAt(*Test, button, cell)) return;
  // Setting the index from code does not call ComboBoxArmyChange, so the panels and the map are
  // refreshed by the two calls below.
  ComboBoxArmy[size_t(button - 1)]->setCurrentIndex(Test->SelectedRow[size_t(button - 1)]);
  ShowArmyPanels();
  DrawMap(MapMode);
}

QPixmap TTestAImap::CellPicture(const QImage& sheet, int32_t cell) const {
  QPixmap pixmap(CellSide, CellSide);
  pixmap.fill(QColor(192, 192, 192));
  QPainter painter(&pixmap);
  const int32_t columns = sheet.isNull() ? 0 : sheet.width() / SheetCell;
  // A sheet 250 wide has 10 columns, so cell 23 is taken from column 3, row 2, at pixel 75, 50. A
  // cell past the last row falls through to the number.
  if (columns > 0 && cell >= 0 && cell / columns < sheet.height() / SheetCell) {
    painter.drawImage(0, 0, sheet, (cell % columns) * SheetCell, (cell / columns) * SheetCell, SheetCell, SheetCell);
  } else {
    // No sheet: the cell's number stands for its picture.
    QFont font("Arial");
    font.setPixelSize(9);
    painter.setFont(font);
    painter.drawText(QRect(0, 8, CellSide, 12), Qt::AlignCenter, QString::number(cell));
  }
  return pixmap;
}

void TTestAImap::DrawUnitImage(QLabel* image, const TMapAICell& cell) {
  if (cell.Empty) {
    image->clear();
    image->setToolTip({});
    return;
  }
  QPixmap pixmap = CellPicture(Context.UnitSheet, cell.Picture);
  QPainter painter(&pixmap);
  const int32_t w = cell.HealthBar;
  painter.fillRect(QRect(QPoint(0, 25), QPoint(w, 29)), QColor(0, 128, 0));
  // Health runs along the bottom: with w = 20, green covers x 0 to 20 and red goes from 20 to the
  // edge. Below 1 the whole bar is black.
  painter.fillRect(QRect(QPoint(w, 25), QPoint(29, 29)), w < 1 ? QColor(0, 0, 0) : QColor(255, 0, 0));
  // The experience bar fills upwards, so a smaller ExpBar means more blue: 10 gives light blue
  // above row 10 and blue from there to 25, and 0 gives blue all the way.
  painter.fillRect(QRect(QPoint(25, cell.ExpBar), QPoint(29, 25)), QColor(0, 0, 255));
  if (cell.ExpBar > 0) painter.fillRect(QRect(QPoint(25, 0), QPoint(29, cell.ExpBar)), QColor(166, 202, 240));
  if (cell.Level >= 1) {
    QFont font("Arial");
    font.setPixelSize(9);
    painter.setFont(font);
    painter.drawText(QPoint(1, 9), QString::number(cell.Level));
  }
  // The painter has to let go of the pixmap before the label takes it.
  painter.end();
  image->setPixmap(pixmap);
  image->setToolTip(Q(cell.Hint));
}

void TTestAImap::ShowArmyPanels() {
  if (!panelsReady_) return;
  for (int32_t side = 1; side <= 2; ++side) {
    const size_t s = size_t(side - 1);
    const TMapAIColumn column = MapAIPanel_Column(*Test, side);
    // A column without valid data keeps its last contents; the other one is still filled.
    if (!column.Valid) continue;
    LabelNinfo[s]->setText(Q(column.Number));
    LabelSupprotValue[s]->setText(Q(column.Support));
    if (!column.KeepInfo) {
      LabelGroup[s]->setText(Q(column.Group));
      LabelInfoMode[s]->setText(Q(column.Mode));
      LabelInfoText[s]->setText(Q(column.Goal));
      LabelInfoMode[s]->adjustSize();
      // The goal text follows the mode caption, whose width varies, hence adjustSize first. In Qt
      // right() is the last pixel inside, so 1 is added to reach the edge and 5 as a gap.
      LabelInfoText[s]->move(LabelInfoMode[s]->geometry().right() + 1 + 5, LabelInfoText[s]->y());
    }
    for (int32_t x = 1; x <= 3; ++x)
      for (int32_t y = 1; y <= 6; ++y)
        if (QLabel* image = UnitImages[s][size_t(x - 1)][size_t(y - 1)])
          DrawUnitImage(image, MapAIPanel_UnitCell(*Test, column.Army, x, y));
    // Slot 0 is the wide strip and shows text, not a picture, so it is filled apart after the
    // loop.
    for (int32_t k = 1; k <= 14; ++k) {
      const TMapAICell slot = MapAIPanel_Slot(*Test, side, k);
      QLabel* image = SlotImages[s][size_t(k)];
      if (slot.Empty) {
        image->clear();
        image->setToolTip({});
      } else {
        image->setPixmap(CellPicture(Context.ItemSheet, slot.Picture));
        image->setToolTip(Q(slot.Hint));
      }
    }
    SlotImages[s][0]->setText(Q(MapAIPanel_Slot(*Test, side, 0).Hint));
  }
  const TMapAIBattleButtons buttons = MapAIPanel_BattleButtons(*Test);
  for (size_t s = 0; s < 2; ++s) {
    BattleButton[s]->setText(Q(buttons.Caption[s]));
    BattleButton[s]->setEnabled(buttons.Enabled[s]);
    // Emptied and filled again in full, since a new plan replaces the whole target list.
    sListBoxTarget[s]->clear();
    for (const std::u16string& line : Test->TargetList[s]) sListBoxTarget[s]->addItem(Q(line));
  }
}

void TTestAImap::UnitImageClick(int32_t tag) {
  // Undoes the tag made in CreateArmyPanel: 241 gives side 2, y 4, x 1.
  const int32_t side = tag / 100, y = (tag % 100) / 10, x = tag % 10;
  if (side < 1 || side > 2 || x < 1 || x > 3 || y < 1 || y > 6) return;
  // A followed building stands for its garrison's army, so the value is turned into an army number
  // before the table is read.
  const int32_t army = Test->PartyArmy(Test->TestedArmy[size_t(side - 1)]);
  const TCampaignState& state = Test->State();
  if (army < 0 || size_t(army) >= state.ArmyTable.size()) return;
  const int32_t n = state.ArmyTable[size_t(army)].Formation[x - 1][y - 1];
  // An empty place leaves the selected unit as it was.
  if (n <= 0) return;
  Test->SelectedUnit[size_t(side - 1)] = n;
  ShowArmyPanels();
}

void TTestAImap::LabelNinfoClick(int32_t tag) {
  int32_t score = 0;
  // The score stays on the battle button until the next ShowArmyPanels writes the usual caption
  // over it.
  if (MapAIPanel_ScoreClick(*Test, tag, score)) BattleButton[size_t(tag - 1)]->setText(QString::number(score));
}

void TTestAImap::LabelInfoTextClick(int32_t tag) {
  const int32_t row = MapAIPanel_GoalRow(*Test, tag);
  // A goal that is not among the listed parties has no row, and the click then does nothing.
  if (row < 0) return;
  // The other list shows the goal's army; its followed party changes with the next list change.
  const size_t other = size_t(2 - tag);
  ComboBoxArmy[other]->setCurrentIndex(row);
  Test->SelectedRow[other] = row;
  ShowArmyPanels();
  DrawMap(MapMode);
}

bool TTestAImap::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ImageMap && event->type() == QEvent::MouseMove) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    ImageMapMouseMove(int32_t(mouse->position().x()), int32_t(mouse->position().y()));
  } else if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int32_t tag = watched->property("tag").toInt();
    // The map is tested first because it has no tag; unit cells come next by their tags from 100
    // up, and the two kinds of label share tags 1 and 2, so they are told apart by address.
    if (watched == ImageMap) {
      const int32_t button = mouse->button() == Qt::LeftButton ? 1 : mouse->button() == Qt::RightButton ? 2 : 0;
      ImageMapMouseDown(button, int32_t(mouse->position().x()), int32_t(mouse->position().y()));
    } else if (tag >= 100) {
      UnitImageClick(tag);
    } else if (watched == LabelNinfo[0] || watched == LabelNinfo[1]) {
      LabelNinfoClick(tag);
    } else if (watched == LabelInfoText[0] || watched == LabelInfoText[1]) {
      LabelInfoTextClick(tag);
    }
  }
  // The press is handed on to the base class, so the watched widget still gets its own handling.
  return QDialog::eventFilter(watched, event);
}

void Show_MapAITest(const TMapAITestContext& context) {
  if (!context.Session) return;
  TTestAImap form(context);
  // Set after the constructor, whose own rebuild clears the flag. The campaign shown on opening is
  // thus built anew at the first step, with the seed and hero chosen in the window by then.
  form.Test->Unit.RestartPending = true;
  form.exec();
}

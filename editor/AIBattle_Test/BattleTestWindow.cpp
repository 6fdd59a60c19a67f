// The battle test window: its controls, texts and layout, the switch between placement and battle
// mode, the placement clicks, the files and the unit list.
#include "editor/AIBattle_Test/BattleTestWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "campaign/Equipment.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "editor/AIBattle_Test/BattleTestReport.h"
#include "editor/Option/EditorTexts.h"
#include "editor/RavOzav/WeaponMenu.h"
#include "gamedata/Global/RulesNames.h"
#include "platform/System/CodePage.h"

namespace battle_test {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
QString FromWide(const std::u16string& text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

}  // namespace

// A button that steps through its positions on each click. A count below 1 is raised to 1, which
// makes a plain push button that only reports the click.
TSwitchButton::TSwitchButton(QWidget* parent, const char* name, const QString& caption, int32_t positions)
    : QToolButton(parent), caption_(caption), positions_(std::max(positions, 1)) {
  setObjectName(name);
  setAutoRaise(false);
  Redraw();
  // The position moves first, so OnClick already sees the new one. With three positions the clicks
  // give 1, 2, 0. Redraw then sets the checked state from the position, which keeps it in step
  // with the toggle Qt makes on a checkable button.
  connect(this, &QToolButton::clicked, this, [this] {
    if (positions_ > 1) SetPosition((position_ + 1) % positions_);
    if (OnClick) OnClick();
  });
}

// Does not call OnClick, so code can move a switch without starting its handler; the test learns
// the new position at the next SwitchesToTest.
void TSwitchButton::SetPosition(int32_t position) {
  position_ = std::clamp(position, 0, positions_ - 1);
  Redraw();
}

void TSwitchButton::SetCaption(const QString& caption) {
  // The caption is kept apart from the shown text because Redraw builds the text anew, with the
  // number appended, whenever the position changes.
  caption_ = caption;
  Redraw();
}

void TSwitchButton::Redraw() {
  // Two positions read as off/on; more show the position's number.
  if (positions_ == 2) {
    setCheckable(true);
    setChecked(position_ == 1);
    setText(caption_);
  } else if (positions_ > 2) {
    setText(caption_ + " " + QString::number(position_));
  } else {
    setText(caption_);
  }
}

QString TBattle::Tr(const char* russian, const char* english) const {
  return QString::fromUtf8(Context.English ? english : russian);
}

// Test is built from the member Context, since the parameter has been moved from by then. Context
// therefore has to be declared before Test in the class, as members are initialised in order of
// declaration.
TBattle::TBattle(QWidget* parent, TIniFile& texts, TBattleWindowContext context)
    : QDialog(parent), Context(std::move(context)), Test(BattleTestSetup(), Context.Test) {
  setObjectName("Battle");
  Icons = Context.IconSheet.isNull() ? StatusSheet_Load(Context.ProgramFolder + "Editor/IconBattleStatus.Png")
                                     : Context.IconSheet;
  // The title and result texts follow the window's language; the loop builds the turn's title.
  Test.Context.English = Context.English;
  const TBattleTestTexts& titles = BattleTest_Texts(Context.English);
  TitleText = FromUtf8(std::string(titles.Title));
  BattleText = FromUtf8(std::string(titles.Battle));
  PlacementText = FromUtf8(std::string(titles.Placement));
  setWindowTitle(TitleText + PlacementText);
  // The controls come first: LayOut places the widgets created here, and FillUnitList reads the
  // filter box and fills the list box.
  CreateControls(texts);
  CreateCards();
  LayOut();
  ConnectView();
  FillUnitList();
  // Until a battle runs the field shows experience and strength.
  Test.TestBattle->Ended = 1;
  ComboBoxArenaRelief->setCurrentIndex(0);
  ComboBoxTime->setCurrentIndex(0);
  DrawField(0, 0, 0, 0, 0, 0);
  ShowStrengthTotals();
  // Nothing can be fought yet. sbBattle is enabled once BattleTest_CanStart accepts the set-up,
  // the other switches when a battle begins.
  for (TSwitchButton* b : {sbBattle, sbEditor, sbRun, sbRepeat, sbBegin, sbEnd, sbSpeed, sbAILevel1,
                           sbAILevel2, sbAIMode1, sbAIMode2, sbBattleField1, sbBattleField2})
    b->setEnabled(false);
  RunTimer = new QTimer(this);
  // Single shot, because StepLoop decides after every step whether another one is due and after
  // what delay.
  RunTimer->setSingleShot(true);
  connect(RunTimer, &QTimer::timeout, this, [this] { StepLoop(); });
}

TBattle::~TBattle() {
  Test.StopRequest = true;
  if (RunTimer) RunTimer->stop();
}

// Creates the controls with built-in captions, lets the text file replace them, fills boxes left
// empty and connects the handlers last. The object names matter: ApplyTexts uses them as keys into
// the text file.
void TBattle::CreateControls(TIniFile& texts) {
  PanelUnit = new QWidget(this);
  PanelUnit->setObjectName("PanelUnit");
  PanelField = new QWidget(this);
  PanelField->setObjectName("PanelField");
  const auto button = [&](const char* name, const char* caption, int32_t positions = 1) {
    return new TSwitchButton(this, name, QString::fromUtf8(caption), positions);
  };
  sbNew = button("sbNew", "Новое");
  sbOpen = button("sbOpen", "Открыть");
  sbSave = button("sbSave", "Сохранить");
  sbSetArmy = button("sbSetArmy", "Армия", 3);
  sbTestDisposition = button("sbTestDisposition", "Строй", 2);
  sbArmy = button("sbArmy", "Юниты");
  sbItem = button("sbItem", "Предметы");
  sbSpell = button("sbSpell", "Заклинания");
  sbBonus = button("sbBonus", "Бонусы");
  sbBattle = button("sbBattle", "Битва!");
  sbEditor = button("sbEditor", "Состав");
  sbBegin = button("sbBegin", "Заново");
  sbRun = button("sbRun", "Пуск", 2);
  sbSpeed = button("sbSpeed", "Скорость", 3);
  // The loop starts in step mode: at speed 2 StartTurn shows each decision and waits for a click
  // before carrying it out.
  sbSpeed->SetPosition(2);
  sbEnd = button("sbEnd", "Конец");
  sbRepeat = button("sbRepeat", "Повтор");
  sbAILevel1 = button("sbAILevel1", "ИИ", 5);
  sbAILevel2 = button("sbAILevel2", "ИИ", 5);
  sbAIMode1 = button("sbAIMode1", "Атака", 2);
  sbAIMode2 = button("sbAIMode2", "Атака", 2);
  sbBattleField1 = button("sbBattleField1", "Крепость", 5);
  sbBattleField2 = button("sbBattleField2", "Крепость", 5);
  sbSetArmyUp = button("sbSetArmyUp", "Тест верх");
  sbSetArmyDown = button("sbSetArmyDown", "Тест низ");
  sbButtonRunTest = button("sbButtonRunTest", "Тест юнитов");

  ComboBoxType = new QComboBox(PanelUnit);
  ComboBoxType->setObjectName("ComboBoxType");
  ListBoxUnit = new QListWidget(PanelUnit);
  ListBoxUnit->setObjectName("ListBoxUnit");
  ComboBoxArenaRelief = new QComboBox(this);
  ComboBoxArenaRelief->setObjectName("ComboBoxArenaRelief");
  ComboBoxTime = new QComboBox(this);
  ComboBoxTime->setObjectName("ComboBoxTime");
  sListBoxAction = new QListWidget(this);
  sListBoxAction->setObjectName("sListBoxAction");

  // Indexed together with InfoPanels, so the order here is the order LayOut relies on when it
  // moves the panels by number. Only the first six get a hint.
  static const char* const infoNames[13] = {
      "PanelInfo_Win",       "PanelInfo_Def",    "PanelInfo_Atk",    "PanelInfo_Dam",    "PanelInfo_ToTarget",
      "PanelInfo_MoveField", "PanelInfo_Spell1", "PanelInfo_Spell2", "PanelInfo_Spell3", "PanelInfo_Spell4",
      "PanelInfo_Spell5",    "PanelInfo_Spell6", "PanelInfo_Spell7"};
  static const char* const infoHints[2][6] = {
      {"Итоговое значение для выбора", "Перемещение", "Уровень атаки", "Уровень опастности",
       "Ценность убиения врага", "Ценность защиты своих"},
      {"Total value of the choice", "Movement", "Attack level", "Danger level", "Value of killing an enemy",
       "Value of guarding allies"}};
  for (size_t i = 0; i < InfoPanels.size(); ++i) {
    InfoPanels[i] = new QFrame(this);
    InfoPanels[i]->setObjectName(infoNames[i]);
    InfoPanels[i]->setFrameShape(QFrame::StyledPanel);
    InfoPanels[i]->resize(149, 113);
    if (i < 6) InfoPanels[i]->setToolTip(Tr(infoHints[0][i], infoHints[1][i]));
  }
  const auto label = [&](QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    return l;
  };
  PanelRes1 = new QWidget(this);
  PanelRes1->setObjectName("PanelRes1");
  PanelRes2 = new QWidget(this);
  PanelRes2->setObjectName("PanelRes2");
  // Side 2's totals above, side 1's below: "Сила", "Потери", "ЖОпыт" with their numbers.
  for (QWidget* panel : {PanelRes1, PanelRes2}) {
    // The numbers cross over: PanelRes1 is the upper panel and holds side 2, PanelRes2 the lower
    // one with side 1.
    const bool upper = panel == PanelRes1;
    label(panel, upper ? "LabelStrengthCaption2" : "LabelStrengthCaption1", "Сила")->move(2, 2);
    label(panel, upper ? "LabelLostCaption2" : "LabelLostCaption1", "Потери")->move(2, 20);
    label(panel, upper ? "LabelExpCaption2" : "LabelExpCaption1", "ЖОпыт")->move(2, 38);
    panel->resize(149, 94);
  }
  LabelStrength2 = label(PanelRes1, "LabelStrength2", "0");
  LabelLostHit2 = label(PanelRes1, "LabelLostHit2", "0");
  LabelExpirience2 = label(PanelRes1, "LabelExpirience2", "0");
  LabelExpirience2k = label(PanelRes1, "LabelExpirience2k", "");
  LabelExpirience2base = label(PanelRes1, "LabelExpirience2base", "");
  LabelStrength1 = label(PanelRes2, "LabelStrength1", "0");
  LabelLostHit1 = label(PanelRes2, "LabelLostHit1", "0");
  LabelExpirience1 = label(PanelRes2, "LabelExpirience1", "0");
  LabelExpirience1k = label(PanelRes2, "LabelExpirience1k", "");
  LabelExpirience1base = label(PanelRes2, "LabelExpirience1base", "");
  // Here s is 0 for side 1 and 1 for side 2. The rows are 18 pixels apart, so the first three line
  // up with the captions at 2, 20 and 38.
  for (int32_t s = 0; s < 2; ++s) {
    QLabel* const row[5] = {s ? LabelStrength2 : LabelStrength1, s ? LabelLostHit2 : LabelLostHit1,
                            s ? LabelExpirience2 : LabelExpirience1,
                            s ? LabelExpirience2k : LabelExpirience1k,
                            s ? LabelExpirience2base : LabelExpirience1base};
    row[0]->setGeometry(70, 2, 75, 16);
    row[1]->setGeometry(70, 20, 75, 16);
    row[2]->setGeometry(70, 38, 75, 16);
    row[3]->setGeometry(70, 56, 75, 16);
    row[4]->setGeometry(70, 74, 75, 16);
  }
  // Has to run after the controls exist, as it looks them up by name, and before the connections
  // below, so that refilling the boxes starts no handler.
  ApplyTexts(texts);
  // The numbered entries are a fallback for texts that supplied no items. For the type box a
  // single "*" at row 0 is enough, since filter 0 lets every used type through.
  if (ComboBoxArenaRelief->count() == 0)
    for (int k = 1; k <= 6; ++k) ComboBoxArenaRelief->addItem(QString::number(k));
  if (ComboBoxTime->count() == 0)
    for (int k = 1; k <= 4; ++k) ComboBoxTime->addItem(QString::number(k));
  if (ComboBoxType->count() == 0) ComboBoxType->addItem("*");
  ComboBoxType->setCurrentIndex(0);

  PopupMenuWeapon = new QMenu(this);
  PopupMenuWeapon->setObjectName("PopupMenuWeapon");

  connect(sbNew, &QToolButton::clicked, this, [this] { sbNewClick(); });
  connect(sbOpen, &QToolButton::clicked, this, [this] { sbOpenClick(); });
  connect(sbSave, &QToolButton::clicked, this, [this] { sbSaveClick(); });
  sbSetArmy->OnClick = [this] {
    Test.Switches.SetArmy = sbSetArmy->Position();
    if (Test.Switches.SetArmy == 0) Test.MarkDisposition();
    DrawField(0, 0, 0, 0, 0, 0);
  };
  sbTestDisposition->OnClick = [this] {
    Test.Switches.TestDisposition = sbTestDisposition->Position() == 1;
    // Switching the test off empties the map before the marking is redone, so no marks of the
    // earlier state stay behind.
    if (!Test.Switches.TestDisposition) Test.DispositionMap = {};
    Test.MarkDisposition();
    DrawField(0, 0, 0, 0, 0, 0);
  };
  // Takes the address of the callback, not a copy, so the callback is looked up at the click. The
  // address points into this window's Context and stays valid as long as the buttons do.
  const auto open = [this](TSwitchButton* b, const std::function<void()>* show) {
    connect(b, &QToolButton::clicked, this, [this, show] {
      if (*show) (*show)();
      // The list is read again from the rules after the editor call, so changed unit types show
      // up; this also moves the selection back to the first row.
      FillUnitList();
      DrawField(0, 0, 0, 0, 0, 0);
    });
  };
  open(sbArmy, &Context.ShowUnits);
  open(sbItem, &Context.ShowItems);
  open(sbSpell, &Context.ShowSpells);
  open(sbBonus, &Context.ShowBonuses);
  connect(sbBattle, &QToolButton::clicked, this, [this] { sbBattleClick(); });
  connect(sbEditor, &QToolButton::clicked, this, [this] { sbEditorClick(); });
  connect(sbBegin, &QToolButton::clicked, this, [this] { sbBeginClick(); });
  sbRun->OnClick = [this] { sbRunClick(); };
  sbSpeed->OnClick = [this] { SwitchesToTest(); };
  // While the loop waits for a click no timer runs, so the request would go unnoticed without
  // stepping the loop here. The repeat button does the same.
  connect(sbEnd, &QToolButton::clicked, this, [this] {
    Test.sbEndClick();
    StepLoop();
  });
  connect(sbRepeat, &QToolButton::clicked, this, [this] {
    Test.sbRepeatClick();
    StepLoop();
  });
  for (TSwitchButton* b : {sbAILevel1, sbAILevel2})
    b->OnClick = [this] {
      // Must come first: sbAILevelClick reads the positions from Test.Switches, not from the
      // buttons. The mode switches below need the same order.
      SwitchesToTest();
      Test.sbAILevelClick();
    };
  sbAIMode1->OnClick = [this] {
    SwitchesToTest();
    Test.sbAIModeClick(1);
  };
  sbAIMode2->OnClick = [this] {
    SwitchesToTest();
    Test.sbAIModeClick(2);
  };
  // A side defending a fortification leaves the other side's switch at 0.
  sbBattleField1->OnClick = [this] {
    // The other button itself has to be reset, not just the value in Test, or the next
    // SwitchesToTest would copy its old position back.
    if (sbBattleField1->Position() >= 2) sbBattleField2->SetPosition(0);
    SwitchesToTest();
    Test.sbButtonDefModeClick(1, sbBattleField1->Position());
  };
  sbBattleField2->OnClick = [this] {
    if (sbBattleField2->Position() >= 2) sbBattleField1->SetPosition(0);
    SwitchesToTest();
    Test.sbButtonDefModeClick(2, sbBattleField2->Position());
  };
  connect(sbSetArmyUp, &QToolButton::clicked, this, [this] { sbSetArmyClick(2); });
  connect(sbSetArmyDown, &QToolButton::clicked, this, [this] { sbSetArmyClick(1); });
  connect(sbButtonRunTest, &QToolButton::clicked, this, [this] { sbButtonRunTestClick(); });
  connect(ComboBoxType, &QComboBox::currentIndexChanged, this, [this] { FillUnitList(); });
  connect(ComboBoxArenaRelief, &QComboBox::currentIndexChanged, this, [this] { SwitchesToTest(); });
  connect(ComboBoxTime, &QComboBox::currentIndexChanged, this, [this] { SwitchesToTest(); });
  // The clicked item is handed on as its row number, so the rows must stay in the order in which
  // the action list was built.
  connect(sListBoxAction, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { sListBoxActionClick(sListBoxAction->row(item)); });
}

// Replaces built-in captions with those of the text file. A missing section, key or hint leaves
// what the control already has, so an incomplete file still gives a usable window.
void TBattle::ApplyTexts(TIniFile& texts) {
  // The weapon menu's entries are named as the main window names them.
  const bool named = texts.SelectSection("MainWindow");
  for (size_t i = 0; i < WeaponMenuEntries; ++i) {
    const char* name = WeaponMenu_Entries[i].Name;
    weaponCaptions_[i] = named && texts.KeyExists(name) ? texts.ReadWideString(name, -1)
                                                        : Utf8_ToWide(WeaponMenu_Entries[i].Caption);
  }
  if (!texts.SelectSection("BattleTest")) return;
  // The search goes through all levels, so labels and boxes inside the panels are found as well as
  // the window's own children.
  for (QObject* object : findChildren<QObject*>()) {
    const std::string key = object->objectName().toStdString();
    if (key.empty() || !texts.KeyExists(key)) continue;
    if (auto* b = dynamic_cast<TSwitchButton*>(object)) {
      const TComponentTexts t = EditorTexts_Read(texts, key, TTextLayout::CaptionHint);
      // Goes through SetCaption because a text set directly on the button would be lost at the
      // next Redraw.
      b->SetCaption(FromWide(t.Caption));
      if (!t.Hint.empty()) b->setToolTip(FromWide(t.Hint));
      b->setStyleSheet("color: navy");
    } else if (auto* l = qobject_cast<QLabel*>(object)) {
      l->setText(FromWide(EditorTexts_Read(texts, key, TTextLayout::Caption).Caption));
      l->setStyleSheet("color: navy");
    } else if (auto* c = qobject_cast<QComboBox*>(object)) {
      c->clear();
      int width = c->width();
      for (const std::u16string& item : EditorTexts_Read(texts, key, TTextLayout::ItemsAndLabel).Items) {
        c->addItem(FromWide(item));
        // The box grows to its widest item plus its own height and 7 pixels, and never becomes
        // narrower than it was.
        width = std::max(width, c->fontMetrics().horizontalAdvance(FromWide(item)) + c->height() + 7);
      }
      c->resize(width, c->height());
    }
  }
}

void TBattle::LayOut() {
  // The field of 6 cards (plus half a card for odd rows) by 7 rows; the unit panel at its right.
  const int32_t fieldWidth = 6 * BattleCardWidth + 75 + 10, fieldHeight = 7 * BattleCardHeight + 10;
  PanelField->setGeometry(0, 0, fieldWidth, fieldHeight);
  const int32_t panelWidth = 220;
  // The AI panels' column, then the spell panels' column, then the unit panel.
  const int32_t left = fieldWidth + 2 * 149 + 16;
  PanelUnit->setGeometry(left, 0, panelWidth, 822);
  ComboBoxType->setGeometry(4, 4, panelWidth - 8, 24);
  ListBoxUnit->setGeometry(4, 32, panelWidth - 8, 822 - 36);
  // Fixed before the panels are placed, because height() is used below to measure some of them
  // from the lower edge.
  setFixedSize(left + panelWidth, std::max(822, fieldHeight));

  // The buttons stand in the field's empty corners, two columns each, 3-pixel gaps: the file and
  // placement buttons top left, the editors and mode buttons bottom left, the AI switches of side
  // 2 over those of side 1 and the run controls bottom right, relief and time top right.
  const auto column = [](std::initializer_list<QWidget*> controls, int32_t x, int32_t y, int32_t width) {
    for (QWidget* c : controls) {
      c->setGeometry(x, y, width, 23);
      y += 26;
    }
  };
  // 100 pixels hold the longest Russian caption ("Тест юнитов", "Крепость 4").
  constexpr int32_t width = 100, second = 5 + width + 3;
  column({sbNew, sbOpen, sbSave}, 5, 5, width);
  column({sbSetArmy, sbTestDisposition, sbSetArmyUp}, second, 5, width);
  // Four buttons of 26 pixels end just above the field's lower edge. A column that gains a button
  // needs its factor raised too, as the 6 and 5 below show.
  const int32_t bottom = fieldHeight - 4 * 26 - 3;
  column({sbArmy, sbItem, sbSpell, sbBonus}, 5, bottom, width);
  column({sbButtonRunTest, sbSetArmyDown, sbBattle, sbEditor}, second, bottom, width);
  const int32_t right = 5 * BattleCardWidth + 8;
  column({sbAILevel2, sbAIMode2, sbBattleField2, sbAILevel1, sbAIMode1, sbBattleField1}, right,
         fieldHeight - 6 * 26 - 3, width);
  column({sbBegin, sbRun, sbSpeed, sbEnd, sbRepeat}, right + width + 3, fieldHeight - 5 * 26 - 3, width);
  column({ComboBoxArenaRelief, ComboBoxTime}, right, 5, 147);

  // The AI panels and spell panels left of the unit panel; the results at the heights of (1, 3)
  // and (-1, 3); the action list over the lower left.
  const int32_t infoLeft = fieldWidth + 5;
  InfoPanels[0]->move(infoLeft, 6);
  InfoPanels[1]->move(infoLeft, 6 + 113 + 3);
  InfoPanels[2]->move(infoLeft, height() - 2 * 113 - 9);
  InfoPanels[3]->move(infoLeft, height() - 113 - 6);
  InfoPanels[4]->move(5, height() - 2 * 113 - 9);
  InfoPanels[5]->move(5, height() - 113 - 6);
  // The remaining panels go down a second column, 113 pixels of height plus a gap of 3 each: panel
  // 8 lands at 6 + 2 * 116 = 238.
  for (size_t i = 6; i < InfoPanels.size(); ++i)
    InfoPanels[i]->move(infoLeft + 149 + 3, 6 + int(i - 6) * 116);
  // The two lower-left panels would lie under the editors' buttons in that corner: left out.
  InfoPanels[4]->hide(), InfoPanels[5]->hide();
  PanelRes1->move(infoLeft, BattleField_CardPos(1, 3).Top);
  PanelRes2->move(infoLeft, BattleField_CardPos(-1, 3).Top + 3);
  sListBoxAction->setGeometry(infoLeft, BattleField_CardPos(-1, 3).Top + 100, 149, 113);
  sListBoxAction->raise();
}

// Copies one way, from the controls to the test. When the loop itself changes Switches.Run it also
// calls View.SetRunSwitch; without that the next call here would bring the old value back.
void TBattle::SwitchesToTest() {
  TBattleTestSwitches& s = Test.Switches;
  s.SetArmy = sbSetArmy->Position();
  s.TestDisposition = sbTestDisposition->Position() == 1;
  s.Run = sbRun->Position();
  s.Speed = sbSpeed->Position();
  s.AILevel = {sbAILevel1->Position(), sbAILevel2->Position()};
  s.AIMode = {sbAIMode1->Position(), sbAIMode2->Position()};
  s.BattleField = {sbBattleField1->Position(), sbBattleField2->Position()};
  // currentIndex is -1 for an empty box, which becomes 0; SwitchMode later adds 1 to both values.
  s.ArenaRelief = std::max(ComboBoxArenaRelief->currentIndex(), 0);
  s.Time = std::max(ComboBoxTime->currentIndex(), 0);
}

// The two groups exclude each other: file, placement and editor buttons belong to placement mode,
// the run and AI controls to battle mode.
void TBattle::SetBattleButtons(bool battle) {
  for (TSwitchButton* b :
       {sbNew, sbOpen, sbSave, sbSetArmy, sbTestDisposition, sbArmy, sbSpell, sbBonus, sbItem, sbBattle})
    b->setEnabled(!battle);
  for (TSwitchButton* b : {sbEditor, sbRun, sbRepeat, sbBegin, sbEnd, sbSpeed, sbAILevel1, sbAILevel2,
                           sbAIMode1, sbAIMode2, sbBattleField1, sbBattleField2})
    b->setEnabled(battle);
}

void TBattle::sbBattleClick() {
  SetBattleButtons(true);
  // Reset before the switches are read, so the battle opens paused and the loop waits for the run
  // button.
  sbRun->SetPosition(0);
  SwitchesToTest();
  Test.SwitchMode(true);
  sbBattle->setEnabled(false);
  sbEditor->setEnabled(true);
  DrawField(0, 0, 0, 0, 0, 0);
  setWindowTitle(TitleText + BattleText);
  // Only after SwitchMode, which raises StopRequest: RunBattle lowers it again and puts the loop
  // into its waiting phase.
  Test.RunBattle();
  StepLoop();
}

void TBattle::sbEditorClick() {
  // Done here because a stopped loop ends without computing results, so a battle broken off would
  // otherwise leave none.
  Test.CalkResults();
  SetBattleButtons(false);
  Test.SwitchMode(false);
  Test.StopRequest = true;
  RunTimer->stop();
  // One step is enough: with StopRequest set, each waiting phase goes to Idle without carrying out
  // the pending decision.
  Test.StepBattle();  // the loop ends without results
  setWindowTitle(TitleText + PlacementText);
  DrawField(0, 0, 0, 0, 0, 0);
  ShowStrengthTotals();
}

// Prepares the battle afresh from the set-up. Unlike sbBattleClick it leaves the run switch alone,
// so a battle that was running goes straight on from the first turn.
void TBattle::sbBeginClick() {
  SwitchesToTest();
  Test.SwitchMode(true);
  DrawField(0, 0, 0, 0, 0, 0);
  // The interrupted loop is replaced: it ends here without showing results.
  Test.RunBattle();
  StepLoop();
}

void TBattle::sbRunClick() {
  // The button has already moved to its new position, so the test is told the state after the
  // click.
  SwitchesToTest();
  Test.sbRunClick(sbRun->Position());
  StepLoop();
}

// Every step goes through here, whether from the timer or from a click. It takes over the
// switches, makes one step and starts the timer again only if the loop can go on without the user.
void TBattle::StepLoop() {
  // A click can arrive while the timer is pending; without the stop the loop would be stepped once
  // more when it fires.
  RunTimer->stop();
  SwitchesToTest();
  const TBattleRunStatus status = Test.StepBattle();
  // Idle, stopped and ended loops get no timer, which is how the stepping comes to rest.
  if (status != TBattleRunStatus::Waiting) return;
  // Waiting for a click needs no timer: the click steps the loop. Running goes on at once.
  const bool waitsForClick =
      (Test.Phase() == TBattleRunPhase::WaitRun && Test.Switches.Run != 1 && Test.NextStepDelay() == 0) ||
      Test.Phase() == TBattleRunPhase::WaitManual ||
      (Test.Phase() == TBattleRunPhase::WaitStep && Test.Switches.Run != 1);
  // After 300 ms of the one-second pause this waits the other 700. A delay of 0 still returns to
  // the event loop first, so the window stays responsive while turns follow one another.
  if (!waitsForClick) RunTimer->start(int(Test.NextStepDelay()));
}

void TBattle::keyPressEvent(QKeyEvent* event) {
  // Caught before QDialog sees it, whose own handling of Escape rejects the dialog; close() goes
  // through closeEvent instead.
  if (event->key() == Qt::Key_Escape) {
    Test.StopRequest = true;
    close();
    return;
  }
  if (event->key() == Qt::Key_Space) {
    // Uses the button's click so that position, caption and handler stay in step. The key is
    // consumed even when the button is disabled.
    if (sbRun->isEnabled()) sbRun->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TBattle::closeEvent(QCloseEvent* event) {
  Test.StopRequest = true;
  // Stopping the timer keeps a pending step from running in a window that has been closed.
  RunTimer->stop();
  QDialog::closeEvent(event);
}

void TBattle::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  DrawField(0, 0, 0, 0, 0, 0);
}

void TBattle::ShowMessage(const QString& text, bool error) {
  // A callback replaces the message box altogether, so with one set no modal dialog interrupts the
  // caller.
  if (Context.ShowMessage) return Context.ShowMessage(text, error);
  if (error)
    QMessageBox::critical(this, windowTitle(), text);
  else
    QMessageBox::information(this, windowTitle(), text);
}

void TBattle::Beep() {
  if (Context.Beep) return Context.Beep();
  QApplication::beep();
}

// Gives the type number behind the selected row, or 0 when nothing is selected. It relies on
// FillUnitList keeping rows and Test.UnitTypes in the same order.
int32_t TBattle::SelectedUnitType() const {
  const int row = ListBoxUnit->currentRow();
  return row >= 0 && size_t(row) < Test.UnitTypes.size() ? Test.UnitTypes[size_t(row)] : 0;
}

void TBattle::FillUnitList() {
  const TRulesTables& rules = Context.Test.UnitRules->Rules;
  ListBoxUnit->setUpdatesEnabled(false);
  ListBoxUnit->clear();
  // The box's row index is the filter number; an empty box gives -1, which is raised to 0 and so
  // shows every used type.
  Test.UnitTypes = BattleTest_UnitList(rules, std::max(ComboBoxType->currentIndex(), 0));
  for (int32_t type : Test.UnitTypes)
    ListBoxUnit->addItem(FromWide(Narrow_ToWide(rules.UnitTypeTable[type].Name.Get())));
  // The first row is selected so that a placement click has a type at hand; an empty list leaves
  // SelectedUnitType at 0.
  if (!Test.UnitTypes.empty()) ListBoxUnit->setCurrentRow(0);
  ListBoxUnit->setUpdatesEnabled(true);
}

// In battle mode a click gives the order of a manual turn, in placement mode it changes the
// set-up. X and Y are the position inside the card and matter in both.
void TBattle::PanelInfoMouseDown(TCellCard& card, Qt::MouseButton button, int32_t X, int32_t Y) {
  if (Test.BattleMode) {
    const int32_t x = card.CellX, y = card.CellY;
    const TBattleState& state = *Test.TestBattle;
    const TRulesTables& rules = Context.Test.UnitRules->Rules;
    if (BattleTestManual_Directional(state, rules, Test.Turn, x, y)) {
      // The place clicked within the card chooses the step from the target's cell, and the cell it
      // leads to becomes the goal that CompleteManualTurn later passes on with the order.
      const TCell goal = BattleTestManual_StepCell(
          x, y, BattleTestManual_ClickStep(X, Y, card.width(), card.height(), true));
      Test.Turn.GoalX = goal.X, Test.Turn.GoalY = goal.Y;
      // The goal is set first, so the preview is worked out for the same cell a left click would
      // use. On a target without direction the right button does nothing.
      if (button == Qt::RightButton) return ShowPreview(card, x, y);
    }
    if (button == Qt::RightButton) return;
    switch (BattleTestManual_TargetClick(state, Test.Turn, x, y, Test.Decided)) {
      case TBattleTargetClick::Refused:
      case TBattleTargetClick::Decided:
        Beep();
        break;
      default:
        break;
    }
    // The manual phase runs no timer, so a finished decision has to step the loop itself.
    if (Test.Decided) StepLoop();
    return;
  }
  SwitchesToTest();
  const TPlacementClick click = Test.PlacementClick(card.CellX, card.CellY, X, Y, SelectedUnitType());
  // The menu opens without blocking, so the lines below run before a weapon is picked;
  // ppWeaponClick refreshes the field and totals again afterwards.
  if (click == TPlacementClick::WeaponMenu) PopUpWeaponMenu(card);
  ShowStrengthTotals();
  sbBattle->setEnabled(BattleTest_CanStart(Test.Setup));
  DrawField(0, 0, 0, 0, 0, 0);
}

void TBattle::PopUpWeaponMenu(TCellCard& card) {
  // SelUnit counts from 1. The side is checked here because BattleTest_Side takes any number other
  // than 1 as side 2.
  const TUnit* unit = Test.SelSide >= 1 && Test.SelUnit >= 1 && Test.SelUnit <= BattleUnitsPerSide
                          ? &BattleTest_Side(Test.Setup, Test.SelSide).Units[Test.SelUnit - 1]
                          : nullptr;
  if (!unit) return;
  // The main window's entries that the unit can wield, each carrying its weapon choice.
  PopupMenuWeapon->clear();
  const TWeaponMenuState state = WeaponMenu_Prepare(*unit, Unit_WeaponKinds(*unit), false,
                                                    &Context.Test.UnitRules->Rules, weaponCaptions_);
  for (size_t i = 0; i < WeaponMenuEntries; ++i) {
    if (!state.Visible[i]) continue;
    const int32_t code = WeaponMenu_Choice(WeaponMenu_Entries[i]);
    QAction* a = PopupMenuWeapon->addAction(FromWide(state.Caption[i]));
    a->setObjectName(WeaponMenu_Entries[i].Name);
    a->setProperty("Tag", code);
    // The code is captured by value because the choice is made long after the loop has ended.
    connect(a, &QAction::triggered, this, [this, code] { ppWeaponClick(code); });
  }
  PopupMenuWeapon->popup(card.mapToGlobal(QPoint(20, 64)));
}

void TBattle::ppWeaponClick(int32_t weapon) {
  Test.ChooseWeapon(weapon);
  DrawField(0, 0, 0, 0, 0, 0);
  ShowStrengthTotals();
}

void TBattle::sbSetArmyClick(int32_t side) {
  const int32_t type = SelectedUnitType();
  if (type == 0) return;
  SwitchesToTest();
  const TRulesTables& rules = Context.Test.UnitRules->Rules;
  // Shows which type is being tested; the title stays until another handler sets it.
  setWindowTitle(QString::number(type) + " " + FromWide(Narrow_ToWide(rules.UnitTypeTable[type].Name.Get())));
  Test.TestPlacement(side, type);
  sbBattle->setEnabled(BattleTest_CanStart(Test.Setup));
  ShowStrengthTotals();
  DrawField(0, 0, 0, 0, 0, 0);
}

void TBattle::sbNewClick() {
  // An emptied set-up has nobody to fight, so the button goes off at once and comes back with the
  // next set-up that can start.
  sbBattle->setEnabled(false);
  Test.ClearSetup();
  DrawField(0, 0, 0, 0, 0, 0);
  ShowStrengthTotals();
}

void TBattle::sbOpenClick(const QString& chosen) {
  const QString filter = Tr("Расстановка для битвы (*.bsd);;Битва из сценария (*.bgd);;* (*)",
                            "Battle layout (*.bsd);;Battle of a scenario (*.bgd);;* (*)");
  // A given name skips the dialog, so files can also be opened from code. A cancelled dialog
  // returns an empty name and changes nothing.
  const QString name =
      !chosen.isEmpty()
          ? chosen
          : QFileDialog::getOpenFileName(this, {}, FromUtf8(Context.ProgramFolder + "Battles/"), filter);
  if (name.isEmpty()) return;
  const TBattleTestLoad load = Test.OpenFile(name.toStdString(), Context.English);
  // Message and Taken are independent: a file may be taken and still carry a message, so the
  // message is shown before deciding whether to go on.
  if (!load.Message.empty()) ShowMessage(FromUtf8(load.Message), true);
  if (!load.Taken) return;
  sbBattle->setEnabled(BattleTest_CanStart(Test.Setup));
  DrawField(0, 0, 0, 0, 0, 0);
  ShowStrengthTotals();
}

void TBattle::sbSaveClick(const QString& chosen) {
  const QString filter = Tr("Расстановка для битвы (*.bsd);;Битва из сценария (*.bgd)",
                            "Battle layout (*.bsd);;Battle of a scenario (*.bgd)");
  QString name = !chosen.isEmpty() ? chosen
                                   : QFileDialog::getSaveFileName(
                                         this, {}, FromUtf8(Context.ProgramFolder + "Battles/"), filter);
  if (name.isEmpty()) return;
  // A name without a suffix gets the layout's: "castle" is saved as "castle.bsd", while
  // "castle.bgd" stays as typed.
  if (QFileInfo(name).suffix().isEmpty()) name += ".bsd";
  std::string message;
  if (!BattleTest_SaveFile(Test.Setup, name.toStdString(), message, Context.English))
    ShowMessage(FromUtf8(message), true);
}

void TBattle::sbButtonRunTestClick() {
  if (!Context.Workers) return;
  SwitchesToTest();
  std::string message;
  // The progress rows overwrite the title, so it is remembered here and put back before an error
  // is shown, as the message box takes its caption from the title.
  const QString caption = windowTitle();
  const bool written = BattleTest_RunBatch(Test, *Context.Workers, Context.ProgramFolder + "UnitTest.Txt",
                                           message, [this](const std::string& row) {
                                             setWindowTitle(FromUtf8(row));
                                             // The batch runs inside this click, so events are
                                             // handled between rows to let the new title appear.
                                             QApplication::processEvents();
                                           });
  setWindowTitle(caption);
  if (!written) ShowMessage(FromUtf8(message), true);
}

void Show_BattleTest(QWidget* parent, bool fromArmies, TIniFile& texts, TBattleWindowContext context) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::restoreOverrideCursor();
  // Has to happen before the window is built, because its constructor takes the set-up from the
  // same BattleTestSetup().
  if (fromArmies) BattleTest_CellsFromArmies(BattleTestSetup());
  // Both values are copied out now, since the context is moved into the window below and must not
  // be read after that.
  const bool mainVisible = context.MainWindowVisible;
  const auto log = context.Log;
  TBattle form(parent, texts, std::move(context));
  form.Test.MarkDisposition();
  form.DrawField(0, 0, 0, 0, 0, 0);
  form.sbBattle->setEnabled(BattleTest_CanStart(form.Test.Setup));
  if (!mainVisible && log) log("Отображение окна теста битвы", 7);
  // Blocks until the window is closed; the form then goes out of scope and its destructor stops
  // the loop and the timer.
  form.exec();
}

}  // namespace battle_test

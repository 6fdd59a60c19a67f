/*
 * Runs a modal dialog that edits one army record of a scenario map at a time. LoadArmy turns the
 * record into Form and fills the controls from it. Edits to units, items, owner and hierarchy go
 * into Form at once, while plain fields stay in their controls until ReadControls collects them,
 * and StoreArmy then writes Form back to the map. The loading_ flag marks changes made by the code
 * itself, so that signal handlers do not take them for user edits. Widgets must exist before the
 * menus and captions are set up, and an army must be loaded before the dialog is run.
 */
#include "editor/Edit_Army/EditArmy.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "editor/Edit_Story/DialogParts.h"
#include "editor/Edit_Story/SlotRows.h"
#include "editor/Option/FormTexts.h"
#include "editor/RavOzav/ItemDefaults.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

using namespace dialog_parts;

namespace {

// The caption is the object name without its first two letters, so "sbTimeLive" starts out as
// "TimeLive". Names passed here must have at least two characters, because substr throws beyond
// the end.
QToolButton* Toggle(QWidget* parent, const std::string& name) {
  auto* b = Make<QToolButton>(parent, name, QString::fromStdString(name.substr(2)));
  b->setCheckable(true);
  return b;
}

// Values 1, 2, ... of the key up to the first empty one.
QStringList Values(TIniFile& texts, const char* key) {
  QStringList list;
  // Numbering starts at 1 and a gap ends the list: with keys 1, 2 and 4 filled, only the first two
  // values are returned. At most 64 are read.
  for (int i = 1; i <= 64; ++i) {
    const std::u16string v = texts.ReadWideString(key, i);
    if (v.empty()) break;
    list << Q(v);
  }
  return list;
}

// A combo box's index, or the kept record value when the combo cannot show it.
void SelectIndex(QComboBox* combo, int32_t value) {
  // Index -1 leaves the combo without a selection. With 5 entries and a record value of 9, the
  // combo shows nothing and IndexOr(combo, 9) gives back 9, so storing an untouched army keeps a
  // value the list does not know.
  combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}
int32_t IndexOr(const QComboBox* combo, int32_t kept) {
  return combo->currentIndex() >= 0 ? combo->currentIndex() : kept;
}

// The kind groups an owner may come from, when the text file names none.
constexpr int32_t KindGroups = 9;

}  // namespace

TEditArmy::TEditArmy(QWidget* parent, TMapScenario& map, TIniFile& texts, TEditArmyContext context)
    : QDialog(parent), map_(map), context_(std::move(context)) {
  setObjectName("EditArmy");
  // A message box stands in for a missing error callback, so ShowError can be called without a
  // check. The other callbacks get no default and are tested before each call.
  if (!context_.ShowError)
    context_.ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
  // The click handlers made in CreateComponents use menus that CreateMenus builds afterwards. That
  // works because the handlers look at the menu pointers only when clicked. FormCreate comes last
  // since it fills those menus and renames finished widgets.
  CreateComponents();
  CreateMenus(texts);
  FormCreate(texts);
}

void TEditArmy::CreateComponents() {
  auto* outer = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  EditArmyName = Make<QLineEdit>(this, "EditArmyName");
  ComboBoxName = Make<QComboBox>(this, "ComboBoxName");
  ComboBoxName->setEditable(true);
  CheckBoxLeaderPerson = Make<QCheckBox>(this, "CheckBoxLeaderPerson", "LeaderPerson");
  ComboBoxType = Make<QComboBox>(this, "ComboBoxType");
  for (std::string_view name : ArmyBehaviourNames) ComboBoxType->addItem(QString::fromLatin1(name));
  ImageArmyHero = Make<QLabel>(this, "ImageArmyHero");
  ImageArmyHero->setFixedSize(66, 66);
  ImageArmyHero->setAlignment(Qt::AlignCenter);
  ImageCoat = Make<QToolButton>(this, "ImageCoat");
  ImageCoat->setFixedSize(66, 66);
  MemoArmyDescription = Make<QPlainTextEdit>(this, "MemoArmyDescription");
  MemoArmyDescription->setFixedHeight(60);
  top->addWidget(EditArmyName, 0, 0);
  top->addWidget(ComboBoxType, 0, 1);
  top->addWidget(ImageArmyHero, 0, 2, 3, 1);
  top->addWidget(ImageCoat, 0, 3, 3, 1);
  top->addWidget(ComboBoxName, 1, 0);
  top->addWidget(CheckBoxLeaderPerson, 1, 1);
  top->addWidget(MemoArmyDescription, 2, 0, 1, 2);
  outer->addLayout(top);

  auto* middle = new QHBoxLayout;
  middle->addWidget(CreateSlots());
  auto* right = new QVBoxLayout;
  right->addWidget(CreateHierarchy());
  right->addWidget(CreateTargets());
  middle->addLayout(right);
  outer->addLayout(middle);
  outer->addWidget(CreateIncome());

  auto* buttons = new QHBoxLayout;
  bbPrev = Make<QPushButton>(this, "bbPrev", "<<");
  bbNext = Make<QPushButton>(this, "bbNext", ">>");
  bbSave = Make<QPushButton>(this, "bbSave", QString::fromUtf8("Сохранить"));
  bbExit = Make<QPushButton>(this, "bbExit", QString::fromUtf8("Выход"));
  // Push buttons in a Qt dialog react to Enter by default. Switching that off here keeps Enter in
  // an edit field from stepping to another army, which would also store the current one.
  for (QPushButton* b : {bbPrev, bbNext}) b->setAutoDefault(false);
  buttons->addWidget(bbPrev);
  buttons->addWidget(bbNext);
  buttons->addStretch();
  buttons->addWidget(bbSave);
  buttons->addWidget(bbExit);
  outer->addLayout(buttons);
  // The window is held at its layout's size hint, so it follows when the servant list is shown or
  // hidden, and the user cannot resize it.
  outer->setSizeConstraint(QLayout::SetFixedSize);

  connect(bbPrev, &QPushButton::clicked, this, [this] { bbPrevNextClick(-1); });
  connect(bbNext, &QPushButton::clicked, this, [this] { bbPrevNextClick(1); });
  // The dialog closes only after a successful store. If the army is refused, the window stays open
  // with the entries untouched.
  connect(bbSave, &QPushButton::clicked, this, [this] {
    if (StoreArmy()) accept();
  });
  connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
  // With the box on, the name must come from the list, so typing is disabled and the first entry
  // is selected. With it off, the name is free text again.
  connect(CheckBoxLeaderPerson, &QCheckBox::toggled, this, [this](bool on) {
    ComboBoxName->setEditable(!on);
    if (on && ComboBoxName->count() > 0) ComboBoxName->setCurrentIndex(0);
  });
  // The current coat number is taken from the button's Tag property, the same place ReadControls
  // reads it from. Form.Coat is therefore not updated by the pick itself.
  connect(ImageCoat, &QToolButton::clicked, this, [this] {
    const int32_t current = ImageCoat->property("Tag").toInt();
    if (context_.PickCoat) DrawCoat(context_.PickCoat(current));
  });
}

// Builds the seven unit rows and the eight item cells. Each handler captures its own slot or item
// number. The popup menus are shared by all rows, so a button first notes its slot in menuSlot_,
// and the menu action then applies its value there.
QWidget* TEditArmy::CreateSlots() {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* army = Make<QGroupBox>(column, "GroupBoxArmy");
  auto* armyLayout = new QVBoxLayout(army);
  for (int s = 0; s < 7; ++s) {
    THeroSlotControls& c = Slots[size_t(s)];
    c = Slot_CreateRow(army, armyLayout, s, s == 0 ? 1 : 0, s == 0 ? 9 : 11);
    // Slot 0 is the leader's, whose portrait is drawn beside the name. Its class button exists but
    // stays hidden, so a class can be chosen by mouse only for slots 1 to 6.
    c.Class->setVisible(s > 0);
    for (int m = 0; m < 4; ++m) {
      // QToolButton has no double-click signal, so the dialog watches the medal buttons itself;
      // eventFilter handles the double click.
      c.Medals[size_t(m)]->installEventFilter(this);
      connect(c.Medals[size_t(m)], &QToolButton::clicked, this, [this, s, m] {
        // A medal value above 1 opens no menu. It has to be cleared with a double click before
        // another one can be chosen in that place.
        if (Form.Troop.Slots[size_t(s)].Medals[size_t(m)] > 1) return;
        menuSlot_ = s;
        // Medal places count from 1 in Hero_SetMedal but from 0 in the arrays, hence the added 1.
        menuPlace_ = m + 1;
        PopupAt(*PopupMenuMedals, Slots[size_t(s)].Medals[size_t(m)]);
      });
    }
    connect(c.Class, &QToolButton::clicked, this, [this, s] {
      menuSlot_ = s;
      PopupAt(*PopupMenuMercenary, Slots[size_t(s)].Class);
    });
    connect(c.Weapon, &QToolButton::clicked, this, [this, s] {
      // An empty slot has no unit type to list weapons for.
      if (Form.Troop.Slots[size_t(s)].UnitType == 0) return;
      menuSlot_ = s;
      // One weapon menu serves all slots, so it is prepared again for this slot's unit type before
      // each popup.
      Slot_PrepareWeaponMenu(*PopupMenuWeapon, context_.Rules, Form.Troop.Slots[size_t(s)].UnitType,
                             &context_.Pictures);
      PopupAt(*PopupMenuWeapon, Slots[size_t(s)].Weapon);
    });
    connect(c.Count, &QSpinBox::valueChanged, this, [this, s](int value) {
      // DrawSlot sets loading_ while it writes to the row's controls. Without this test a redraw
      // could come back here as if the user had changed the count.
      if (loading_) return;
      Army_SetCount(Form, s, value);
      // The redraw runs from the changed slot to the last, so that anything Army_SetCount alters
      // further down is shown too. For s = 2 the slots 2 to 6 are redrawn, while 0 and 1 keep
      // their picture.
      for (int i = s; i < 7; ++i) DrawSlot(i);
      UpdateBooty();
    });
    connect(c.Select, &QToolButton::clicked, this, [this, s] {
      const int32_t current = Form.Troop.Slots[size_t(s)].UnitType;
      if (!context_.PickValue) return;
      const int32_t type = context_.PickValue(4, current);
      if (type == current) return;  // a cancelled pick changes nothing
      // Weapon, kind and level are looked up for the new type and handed over together with it, so
      // the slot does not keep the previous unit's values.
      const TPickedUnit unit = Slot_PickedUnit(context_.Rules, type, context_.DefaultWeapon);
      Army_ChooseUnit(Form, s, type, unit.Weapon, unit.Kind, unit.Level);
      for (int i = s; i < 7; ++i) DrawSlot(i);
      UpdateBooty();
    });
  }
  layout->addWidget(army);

  auto* items = Make<QGroupBox>(column, "GroupBoxItems");
  auto* itemLayout = new QGridLayout(items);
  // Items count from 1 and sit two to a row, each with its picker button on the right. Item 5
  // lands in row 2, columns 0 and 1, and item 6 in row 2, columns 2 and 3.
  for (int k = 1; k <= 8; ++k) {
    const std::string n = std::to_string(k);
    ImageItem[size_t(k - 1)] = Make<QPushButton>(items, "ImageItem" + n);
    ImageItem[size_t(k - 1)]->setFixedSize(175, 25);
    ImageItem[size_t(k - 1)]->setFlat(true);
    sbSelectItem[size_t(k - 1)] = Make<QToolButton>(items, "sbSelectItem" + n, "...");
    itemLayout->addWidget(ImageItem[size_t(k - 1)], (k - 1) / 2, (k - 1) % 2 * 2);
    itemLayout->addWidget(sbSelectItem[size_t(k - 1)], (k - 1) / 2, (k - 1) % 2 * 2 + 1);
    connect(ImageItem[size_t(k - 1)], &QPushButton::clicked, this, [this, k] {
      Hero_ToggleItemMark(Form.Troop, k);
      DrawItem(k);
    });
    connect(sbSelectItem[size_t(k - 1)], &QToolButton::clicked, this, [this, k] {
      // An item reference may be negative, while the picker works with the plain number: -12 is
      // offered as 12. Picking 12 again counts as no change, so the entry keeps its sign.
      const int32_t current = std::abs(Form.Troop.Items[size_t(k - 1)]);
      if (!context_.PickValue) return;
      const int32_t picked = context_.PickValue(7, current);
      if (picked == current) return;
      Hero_ChooseItem(Form.Troop, k, picked);
      DrawItem(k);
    });
  }
  layout->addWidget(items);
  return column;
}

QWidget* TEditArmy::CreateHierarchy() {
  auto* box = Make<QGroupBox>(this, "GroupBoxHierarchy");
  auto* grid = new QGridLayout(box);
  ComboBoxGroup = Make<QComboBox>(box, "ComboBoxGroup");
  CheckBoxIndependent = Make<QCheckBox>(box, "CheckBoxIndependent", "Independent");
  rbOverlord = Make<QRadioButton>(box, "rbOverlord", "Overlord");
  rbVassal = Make<QRadioButton>(box, "rbVassal", "Vassal");
  rbServant = Make<QRadioButton>(box, "rbServant", "Servant");
  sbArmySelect = Make<QToolButton>(box, "sbArmySelect", "...");
  cbOwner = Make<QComboBox>(box, "cbOwner");
  ListBoxServant = Make<QListWidget>(box, "ListBoxServant");
  ListBoxServant->setFixedHeight(70);
  auto* battle = Make<QLabel>(box, "LabelBattle", "Battle");
  CheckBoxAvangard = Make<QCheckBox>(box, "CheckBoxAvangard", "Vanguard");
  CheckBoxReserve = Make<QCheckBox>(box, "CheckBoxReserve", "Reserve");
  ComboBoxNativeBuilding = Make<QComboBox>(box, "ComboBoxNativeBuilding");
  grid->addWidget(ComboBoxGroup, 0, 0, 1, 2);
  grid->addWidget(CheckBoxIndependent, 0, 2, 1, 2);
  grid->addWidget(rbOverlord, 1, 0);
  grid->addWidget(rbVassal, 1, 1);
  grid->addWidget(rbServant, 1, 2);
  grid->addWidget(sbArmySelect, 2, 0);
  grid->addWidget(cbOwner, 2, 1, 1, 3);
  grid->addWidget(battle, 3, 0);
  grid->addWidget(CheckBoxAvangard, 3, 1);
  grid->addWidget(CheckBoxReserve, 3, 2);
  grid->addWidget(ListBoxServant, 4, 0, 1, 4);
  grid->addWidget(ComboBoxNativeBuilding, 5, 0, 1, 4);
  // The tags are the values of Form.Hierarchy. The buttons use clicked rather than toggled, so the
  // setChecked calls in LoadArmy do not run rbHierarhyClick.
  const std::pair<QRadioButton*, int> radios[] = {{rbOverlord, 0}, {rbVassal, 1}, {rbServant, 2}};
  for (const auto& [radio, tag] : radios)
    connect(radio, &QRadioButton::clicked, this, [this, tag = tag] { rbHierarhyClick(tag); });
  connect(sbArmySelect, &QToolButton::clicked, this, [this] { PopupAt(*PopupMenuSubArmy, sbArmySelect); });
  // Refilling the list in ShowOwner also changes the index. Without the test, the refill would
  // overwrite Form.OwnerPosition just before ShowOwner uses it to restore the selection. The index
  // is -1 while the list is empty.
  connect(cbOwner, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!loading_ && i >= 0) Form.OwnerPosition = i;
  });
  // Vanguard and reserve exclude each other: ticking one greys out the other, and clearing it
  // makes the other available again.
  for (QCheckBox* c : {CheckBoxAvangard, CheckBoxReserve})
    connect(c, &QCheckBox::toggled, this, [this] {
      CheckBoxReserve->setEnabled(!CheckBoxAvangard->isChecked());
      CheckBoxAvangard->setEnabled(!CheckBoxReserve->isChecked());
    });
  // What is kept is the row in Form.NativeCandidates, not the building's number. The combo must
  // therefore list the candidates in the same order, as LoadArmy does.
  connect(ComboBoxNativeBuilding, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!loading_ && i >= 0) Form.NativeChoice = i;
  });
  return box;
}

QWidget* TEditArmy::CreateTargets() {
  auto* box = Make<QGroupBox>(this, "GroupBoxBehavior");
  auto* grid = new QGridLayout(box);
  ComboBoxBehavior = Make<QComboBox>(box, "ComboBoxBehavior");
  sbArmyActive = Toggle(box, "sbArmyActive");
  LabelArmyActive = Make<QLabel>(box, "LabelArmyActive");
  sbUseRandomTarget = Toggle(box, "sbUseRandomTarget");
  sbUseManyRandomTarget = Toggle(box, "sbUseManyRandomTarget");
  LabelMany = Make<QLabel>(box, "LabelMany", "Many");
  sbEnemyTarget = Toggle(box, "sbEnemyTarget");
  sbAllyTarget = Toggle(box, "sbAllyTarget");
  sbCastleTarget = Toggle(box, "sbCastleTarget");
  sbDefenseTarget = Toggle(box, "sbDefenseTarget");
  sbBypassTarget = Toggle(box, "sbBypassTarget");
  sbGuardTarget = Toggle(box, "sbGuardTarget");
  sbWaitingTarget = Toggle(box, "sbWaitingTarget");
  sbTimeLive = Toggle(box, "sbTimeLive");
  sbAgression = Toggle(box, "sbAgression");
  SpinEditAgression = Spin(box, "SpinEditAgression", 0, 100, 5);
  SpinEditSpeed = Spin(box, "SpinEditSpeed", 50, 250, 5);
  auto* speed = Make<QLabel>(box, "LabelSpeed", "  Speed");
  auto* agression = Make<QLabel>(box, "LabelAgression", "  Agression");
  grid->addWidget(ComboBoxBehavior, 0, 0, 1, 3);
  grid->addWidget(sbArmyActive, 0, 3);
  grid->addWidget(LabelArmyActive, 0, 4);
  // Seven target toggles fill two rows of four columns, starting at row 1. Entry 5, sbGuardTarget,
  // lands in row 2, column 1. The order here decides only the layout.
  const QWidget* targets[] = {sbEnemyTarget,  sbAllyTarget,  sbCastleTarget, sbDefenseTarget,
                              sbBypassTarget, sbGuardTarget, sbWaitingTarget};
  for (int i = 0; i < 7; ++i) grid->addWidget(const_cast<QWidget*>(targets[i]), 1 + i / 4, i % 4);
  grid->addWidget(sbUseRandomTarget, 3, 0);
  grid->addWidget(sbUseManyRandomTarget, 3, 1);
  grid->addWidget(LabelMany, 3, 2);
  grid->addWidget(sbTimeLive, 3, 3);
  grid->addWidget(agression, 4, 0);
  grid->addWidget(SpinEditAgression, 4, 1);
  grid->addWidget(sbAgression, 4, 2);
  grid->addWidget(speed, 5, 0);
  grid->addWidget(SpinEditSpeed, 5, 1);

  auto* patrol = Make<QGroupBox>(box, "GroupBoxPatrul");
  auto* rows = new QGridLayout(patrol);
  // Patrol points count from 1 in object names, menuPatrol_ and the methods that take p, but from
  // 0 in the arrays. The coordinate boxes have no handlers of their own; ReadControls picks their
  // values up.
  for (int p = 1; p <= 4; ++p) {
    const std::string n = std::to_string(p);
    TPatrolControls& c = Patrol[size_t(p - 1)];
    c.Button = Make<QToolButton>(patrol, "sbPatrul" + n);
    c.Button->setMinimumWidth(90);
    c.X = Spin(patrol, "SpinEditPatrulX" + n, 0, Patrol_MaxCoordinate, 10);
    c.Y = Spin(patrol, "SpinEditPatrulY" + n, 0, Patrol_MaxCoordinate, 10);
    c.R = Spin(patrol, "SpinEditPatrulR" + n, 0, 255, 10);
    rows->addWidget(c.Button, p, 0);
    rows->addWidget(c.X, p, 1);
    rows->addWidget(c.Y, p, 2);
    rows->addWidget(c.R, p, 3);
    connect(c.Button, &QToolButton::clicked, this, [this, p] {
      menuPatrol_ = p;
      PopupAt(*PopupMenuPatrul, Patrol[size_t(p - 1)].Button);
    });
  }
  grid->addWidget(patrol, 6, 0, 1, 5);

  connect(sbArmyActive, &QToolButton::toggled, this, [this] { ShowActive(); });
  // Switching the random target off also clears the "many" toggle, because ShowRandom then
  // disables that button and the user could no longer clear it.
  connect(sbUseRandomTarget, &QToolButton::toggled, this, [this](bool on) {
    if (!on) sbUseManyRandomTarget->setChecked(false);
    ShowRandom();
  });
  connect(sbAgression, &QToolButton::toggled, this, [this] { ShowAgressionHint(); });
  return box;
}

QWidget* TEditArmy::CreateIncome() {
  auto* box = Make<QGroupBox>(this, "GroupBoxIncome");
  auto* grid = new QGridLayout(box);
  SpinEditGold = Spin(box, "SpinEditGold", 0, 10000, 25);
  SpinEditGoldIncome = Spin(box, "SpinEditGoldIncome", 0, 250, 5);
  SpinEditSupport = Spin(box, "SpinEditSupport", 1, 12);
  SpinEditExperienceModifier = Spin(box, "SpinEditExperienceModifier", 10, 250, 5);
  SpinEditRespawnCount = Spin(box, "SpinEditRespawnCount", 0, 99);
  SpinEditRespawnTime = Spin(box, "SpinEditRespawnTime", 1, 10);
  LabelTotalGoldIncome = Make<QLabel>(box, "LabelTotalGoldIncome");
  LabelTotalUnitSupport = Make<QLabel>(box, "LabelTotalUnitSupport");
  LabelBootyValue = Make<QLabel>(box, "LabelBootyValue");
  CheckBoxStartArmy = Make<QCheckBox>(box, "CheckBoxStartArmy", "StartArmy");
  CheckBoxInHomeBuilding = Make<QCheckBox>(box, "CheckBoxInHomeBuilding", "InHomeBuilding");
  CheckBoxInGroupBuilding = Make<QCheckBox>(box, "CheckBoxInGroupBuilding", "InGroupBuilding");
  CheckBoxInNeutralBuilding = Make<QCheckBox>(box, "CheckBoxInNeutralBuilding", "InNeutralBuilding");
  const std::pair<const char*, QWidget*> row1[] = {{"LabelGold", SpinEditGold},
                                                   {"LabelArmyGoldIncome", SpinEditGoldIncome},
                                                   {"LabelBuildingIncome", LabelTotalGoldIncome},
                                                   {"LabelStartBooty", LabelBootyValue}};
  const std::pair<const char*, QWidget*> row2[] = {{"LabelSupport", SpinEditSupport},
                                                   {"LabelTotalSupport", LabelTotalUnitSupport},
                                                   {"LabelExperienceModifier", SpinEditExperienceModifier}};
  const std::pair<const char*, QWidget*> row3[] = {{"LabelRespawnCount", SpinEditRespawnCount},
                                                   {"LabelRespawnTime", SpinEditRespawnTime}};
  // The add helper shares this counter and moves it by two cells per pair, one for the label and
  // one for the field. It has to be reset before each new row.
  int column = 0;
  const auto add = [&](int row, const char* label, QWidget* w) {
    // The caption skips the first five letters, so "LabelGold" reads "Gold" while the widget keeps
    // the full object name. Every name in these tables must start with "Label" for this to work.
    grid->addWidget(Make<QLabel>(box, label, QString(label + 5)), row, column++);
    grid->addWidget(w, row, column++);
  };
  for (const auto& [label, w] : row1) add(0, label, w);
  column = 0;
  for (const auto& [label, w] : row2) add(1, label, w);
  column = 0;
  for (const auto& [label, w] : row3) add(2, label, w);
  grid->addWidget(CheckBoxStartArmy, 3, 0, 1, 2);
  grid->addWidget(CheckBoxInHomeBuilding, 3, 2, 1, 2);
  grid->addWidget(CheckBoxInGroupBuilding, 3, 4, 1, 2);
  grid->addWidget(CheckBoxInNeutralBuilding, 3, 6, 1, 2);
  for (QSpinBox* s : {SpinEditGoldIncome, SpinEditSupport, SpinEditRespawnTime, SpinEditRespawnCount})
    connect(s, &QSpinBox::valueChanged, this, [this] { UpdateIncomeTotals(); });
  for (QSpinBox* s : {SpinEditGold, SpinEditExperienceModifier})
    connect(s, &QSpinBox::valueChanged, this, [this] { UpdateBooty(); });
  return box;
}

// Creates the menus shared by all unit slots. Their actions know only the chosen value and rely on
// menuSlot_ and menuPlace_, which the clicked button sets before the popup. A new way of opening
// these menus must set them too.
void TEditArmy::CreateMenus(TIniFile& texts) {
  // The follower and friend classes are offered here too.
  const TSlotMenus menus = Slot_CreateMenus(
      this, &texts, {0, 1, 2, 3, 4},
      [this](int32_t tag) {
        Form.Troop.Slots[size_t(menuSlot_)].Class = tag;
        DrawSlot(menuSlot_);
      },
      [this](int32_t value) {
        Hero_SetMedal(Form.Troop, menuSlot_, menuPlace_, value);
        DrawSlot(menuSlot_);
      },
      [this](int32_t w) {
        Form.Troop.Slots[size_t(menuSlot_)].Weapon = w;
        DrawSlot(menuSlot_);
      });
  PopupMenuMercenary = menus.Class;
  PopupMenuMedals = menus.Medal;
  PopupMenuWeapon = menus.Weapon;
  // These two menus stay empty here, because their entries depend on captions that FormCreate
  // reads later.
  PopupMenuSubArmy = Make<QMenu>(this, "PopupMenuSubArmy");
  PopupMenuPatrul = Make<QMenu>(this, "PopupMenuPatrul");
}

// Sets built-in captions first and then replaces those the text file supplies, so the dialog still
// works with sections or keys missing. Each read goes to the section selected last, which makes
// the order of the SelectSection calls matter.
void TEditArmy::FormCreate(TIniFile& texts) {
  BaseCaption = "Army";
  // The positions carry meaning. A patrol caption's index is the command number given to
  // Army_PatrolCommand. In activeCaptions_ entry 0 is the switched-on state, but in
  // agressionHints_ entry 1 is.
  patrolCaptions_ = {"Walk", "Stay", "Guard", "Wait", "At army", "Clear"};
  activeCaptions_ = {"Active", "Inactive"};
  agressionHints_ = {"Peaceful", "Hostile"};
  QStringList ownerGroups;
  HeroCaption = "Hero";
  if (texts.SelectSection("EditArmy")) {
    const std::u16string caption = texts.ReadWideString("Caption", -1);
    if (!caption.empty()) BaseCaption = Wide_ToUtf8(caption);
    ApplyFormTexts(*this, texts, TFormKind::Options);
    // The file trims values: the two labels get their indent back.
    for (const char* name : {"LabelSpeed", "LabelAgression"})
      if (auto* label = findChild<QLabel*>(name); label && !label->text().startsWith("  "))
        label->setText("  " + label->text());
    const std::pair<const char*, QComboBox*> combos[] = {{"ComboBoxType", ComboBoxType},
                                                         {"ComboBoxBehavior", ComboBoxBehavior},
                                                         {"ComboBoxName", ComboBoxName}};
    for (const auto& [key, combo] : combos) {
      const QStringList items = Values(texts, key);
      // A list missing from the file leaves the combo as it was, so ComboBoxType keeps the
      // built-in names added in CreateComponents.
      if (items.isEmpty()) continue;
      combo->clear();
      combo->addItems(items);
    }
    // Both states need a caption, so a list with fewer than two entries is ignored and the
    // built-in pair stays.
    if (const QStringList v = Values(texts, "LabelArmyActive_"); v.size() >= 2) activeCaptions_ = v;
    if (const QStringList v = Values(texts, "sbAgressionHint"); v.size() >= 2) agressionHints_ = v;
    // More than six patrol commands have no picture to show: the rest are left out.
    if (const QStringList v = Values(texts, "PopupMenuPatrul"); !v.isEmpty())
      patrolCaptions_ = v.mid(0, Patrol_MaxCommands);
    if (texts.KeyExists("ArmyHero")) HeroCaption = Q(texts.ReadWideString("ArmyHero", -1));
    ownerGroups = Values(texts, "MenuSubArmyItem");
  }
  // The event editor's texts name the owner groups where they exist.
  if (texts.SelectSection("EditEvents")) {
    if (texts.KeyExists("ArmyHero")) HeroCaption = Q(texts.ReadWideString("ArmyHero", -1));
    if (const QStringList v = Values(texts, "MenuSubArmyItem"); !v.isEmpty()) ownerGroups = v;
  }
  // Every kind group needs its list.
  for (int g = int(ownerGroups.size()) + 1; g <= KindGroups; ++g) ownerGroups << QString("%1").arg(g);
  NotSelectCaption = "-";
  if (texts.SelectSection("MainWindow") && texts.KeyExists("NotSelect"))
    NotSelectCaption = Q(texts.ReadWideString("NotSelect", -1));
  QStringList groups;
  if (map_.ScenarioHeader.GroupCount > 0) {
    // The upper bound is included, because group 0 is listed as well: a GroupCount of 5 gives six
    // entries. The combo index is the group number itself, so a group without a name still gets a
    // row, showing its number.
    for (int g = 0; g <= map_.ScenarioHeader.GroupCount; ++g)
      groups << (static_cast<size_t>(g) < map_.ScenarioTexts.GroupNames.size()
                     ? Narrow(map_.ScenarioTexts.GroupNames[size_t(g)])
                     : QString::number(g));
  } else if (texts.SelectSection("EditStory")) {
    groups = Values(texts, "GroupDef");
  }
  // Runs only for a map without groups of its own and fills the list up to twelve entries. If
  // eight names were read, "8" to "11" are added.
  for (int g = int(groups.size()); g < 12 && map_.ScenarioHeader.GroupCount == 0; ++g)
    groups << QString::number(g);
  ComboBoxGroup->addItems(groups);
  // The section is selected again because the branch above may not have run. DrawSlot uses these
  // names for the slot classes.
  if (texts.SelectSection("EditStory")) classNames_ = Values(texts, "ClassNames");

  for (int m = 0; m < int(patrolCaptions_.size()); ++m) {
    QAction* a = PopupMenuPatrul->addAction(patrolCaptions_[m]);
    connect(a, &QAction::triggered, this, [this, m] { PatrolMenuClick(menuPatrol_, m); });
  }
  // The hero comes first, so a caption's position equals its owner group number, with the hero as
  // group 0. Owners is sized from this list, so the list must be complete before the next step.
  OwnerGroupCaptions = QStringList{HeroCaption} + ownerGroups;
  Owners = Army_OwnerLists(map_, int32_t(OwnerGroupCaptions.size()), Army_KindGroup);
  for (int m = 0; m < int(OwnerGroupCaptions.size()); ++m) {
    QAction* a = PopupMenuSubArmy->addAction(OwnerGroupCaptions[m]);
    // ShowOwner shows a 0 entry as "not selected", so a list with a single entry gives nothing to
    // choose and its group is greyed out. Group 0 stays available whatever its length.
    a->setEnabled(m == 0 || Owners.Armies[size_t(m)].size() > 1);
    connect(a, &QAction::triggered, this, [this, m] { SubArmyMenuClick(m); });
  }
  PopupMenuSubArmy->addSeparator();
  connect(PopupMenuSubArmy->addAction(NotSelectCaption), &QAction::triggered, this,
          [this] { SubArmyMenuClick(-1); });
  setWindowTitle(QString::fromStdString(BaseCaption));
}

QString TEditArmy::UnitText(int32_t type) const {
  return Slot_UnitText(context_.Rules, type, NotSelectCaption);
}

QString TEditArmy::ItemText(int32_t reference) const {
  return Slot_ItemText(context_.Rules, reference, NotSelectCaption);
}

// Shows the army with this index, replacing whatever the dialog held. The index must be valid;
// Show_EditArmy checks the first one. While loading_ is set, handlers leave Form alone. Otherwise
// the first changed spin box would run ReadControls and overwrite the new Form with values of the
// army shown before.
void TEditArmy::LoadArmy(int32_t index) {
  loading_ = true;
  const int32_t items =
      context_.Rules && context_.Rules->ItemCount > 0 ? context_.Rules->ItemCount : MaxItems;
  std::vector<std::string> errors;
  Form = Army_Load(map_, index, Owners, items, MaxUnitTypes, errors);
  // Load errors are reported, but they do not stop the loading: the dialog goes on with what
  // Army_Load returned.
  for (const std::string& e : errors) context_.ShowError(QString::fromStdString(e));
  // The leader box is reset first because a name can be set as text only while the combo is
  // editable. The next call repeats this for the case where the box was already clear and sent no
  // signal.
  CheckBoxLeaderPerson->setChecked(false);
  ComboBoxName->setEditable(true);
  setWindowTitle(QString::fromStdString(Army_Caption(BaseCaption, index)));
  EditArmyName->setText(Narrow(Form.Name));
  ComboBoxName->setEditText(Narrow(Form.Leader));
  MemoArmyDescription->setPlainText(Narrow(Form.Description));
  SelectIndex(ComboBoxType, Form.Type);
  DrawCoat(Form.Coat);

  ComboBoxNativeBuilding->clear();
  // One row is added per candidate, in order, so the row index matches Form.NativeChoice.
  // Candidate 0 is the "not selected" row, and a building without a text entry appears by number,
  // such as "#17".
  for (int32_t b : Form.NativeCandidates) {
    const bool named = b > 0 && static_cast<size_t>(b) < map_.BuildingTexts.size();
    ComboBoxNativeBuilding->addItem(b == 0  ? NotSelectCaption
                                    : named ? Narrow(map_.BuildingTexts[size_t(b)].Name)
                                            : QString("#%1").arg(b));
  }
  ComboBoxNativeBuilding->setCurrentIndex(Form.NativeChoice);
  SetSpin(SpinEditGold, Form.Gold);
  SetSpin(SpinEditSupport, Form.Support);
  SetSpin(SpinEditGoldIncome, Form.GoldIncome);
  SetSpin(SpinEditExperienceModifier, Form.Experience);
  SelectIndex(ComboBoxGroup, Form.Group);
  CheckBoxIndependent->setChecked(Form.Independent);

  // Qt does not let the checked button of an exclusive group be unchecked directly. Exclusivity is
  // lifted for the moment, so a hierarchy value outside 0 to 2 can leave all three clear.
  for (QRadioButton* r : {rbOverlord, rbVassal, rbServant}) r->setAutoExclusive(false);
  rbOverlord->setChecked(Form.Hierarchy == 0);
  rbVassal->setChecked(Form.Hierarchy == 1);
  rbServant->setChecked(Form.Hierarchy == 2);
  for (QRadioButton* r : {rbOverlord, rbVassal, rbServant}) r->setAutoExclusive(true);
  ShowOwner();
  sbArmySelect->setEnabled(Form.Hierarchy != 0);
  CheckBoxAvangard->setChecked(Form.Vanguard);
  CheckBoxReserve->setChecked(Form.Reserve);
  // This comes after the two battle boxes are set, because it works out from them which one stays
  // enabled.
  PlaceServantList();

  for (int s = 0; s < 7; ++s) DrawSlot(s);
  for (int k = 1; k <= 8; ++k) DrawItem(k);
  SelectIndex(ComboBoxBehavior, Form.Behaviour);
  for (int p = 1; p <= 4; ++p) {
    const TPatrolRow& row = Form.Patrol[size_t(p - 1)];
    SetSpin(Patrol[size_t(p - 1)].X, row.X);
    SetSpin(Patrol[size_t(p - 1)].Y, row.Y);
    SetSpin(Patrol[size_t(p - 1)].R, row.R);
    ShowPatrolButton(p);
  }
  sbArmyActive->setChecked(Form.Active);
  // setChecked sends no signal when the state does not change, so the label is refreshed
  // explicitly. The calls to ShowRandom and ShowAgressionHint are there for the same reason.
  ShowActive();
  // The random toggle must be set before the "many" toggle. Switching random off clears "many", so
  // the reverse order could wipe the value just loaded.
  sbUseRandomTarget->setChecked(Form.RandomTarget);
  sbUseManyRandomTarget->setChecked(Form.ManyRandom);
  ShowRandom();
  const std::pair<QToolButton*, bool> targets[] = {
      {sbAllyTarget, Form.Ally},       {sbEnemyTarget, Form.Enemy},   {sbCastleTarget, Form.Castle},
      {sbDefenseTarget, Form.Defense}, {sbBypassTarget, Form.Bypass}, {sbGuardTarget, Form.Guard},
      {sbWaitingTarget, Form.Waiting}, {sbTimeLive, Form.TimeLive}};
  for (const auto& [button, on] : targets) button->setChecked(on);
  SetSpin(SpinEditAgression, Form.Aggression);
  sbAgression->setChecked(Form.Hostile);
  ShowAgressionHint();
  SetSpin(SpinEditSpeed, Form.Speed);
  SetSpin(SpinEditRespawnCount, Form.RespawnCount);
  SetSpin(SpinEditRespawnTime, Form.RespawnTime);
  CheckBoxStartArmy->setChecked(Form.StartArmy);
  CheckBoxInHomeBuilding->setChecked(Form.InHome);
  CheckBoxInGroupBuilding->setChecked(Form.InGroup);
  CheckBoxInNeutralBuilding->setChecked(Form.InNeutral);
  // The flag is cleared before the totals are worked out, since both update methods return at once
  // while it is set.
  loading_ = false;
  UpdateIncomeTotals();
  UpdateBooty();
}

void TEditArmy::DrawSlot(int32_t s) {
  if (s < 0 || s > 6) return;
  if (s == 0) DrawLeaderPortrait();
  // The earlier flag value is put back instead of false. LoadArmy calls this method while loading,
  // and a plain reset would end its protection halfway through.
  const bool was = loading_;
  loading_ = true;
  Slot_Draw(Slots[size_t(s)], Form.Troop.Slots[size_t(s)], UnitText(Form.Troop.Slots[size_t(s)].UnitType),
            classNames_, &context_.Pictures);
  loading_ = was;
}

void TEditArmy::DrawLeaderPortrait() {
  // The portrait sheet's cell of the leader's unit type; a type outside the rules shows none.
  const int32_t type = Form.Troop.Slots[0].UnitType;
  const QImage& sheet = context_.PortraitSheet;
  // The sheet has ten square cells per row, so the cell size follows from its width. With a width
  // of 640 a cell is 64 pixels, and cell 23 is cut out at x = 192, y = 128, which needs a sheet
  // height of at least 192.
  const int32_t side = sheet.width() / 10;
  QImage portrait;
  if (context_.Rules && type != 0 && context_.Rules->UnitTypeTable.InRange(type) && side > 0) {
    const int32_t cell = context_.Rules->UnitTypeTable[type].TypeIndex;
    if (cell >= 0 && (cell / 10 + 1) * side <= sheet.height())
      portrait = sheet.copy(cell % 10 * side, cell / 10 * side, side, side);
  }
  // An empty pixmap is set when there is no portrait, so that the previous leader's picture does
  // not stay on screen.
  ImageArmyHero->setPixmap(portrait.isNull() ? QPixmap() : QPixmap::fromImage(portrait));
}

void TEditArmy::DrawItem(int32_t k) {
  const int32_t reference = Form.Troop.Items[size_t(k - 1)];
  // Without a card source an empty image is passed, together with the item's text.
  Slot_ShowPicture(ImageItem[size_t(k - 1)],
                   context_.Pictures.ItemCard ? context_.Pictures.ItemCard(reference) : QImage(),
                   ItemText(reference));
}

void TEditArmy::DrawCoat(int32_t coat) { Coat_Draw(ImageCoat, context_.CoatSheet, coat); }

void TEditArmy::ShowActive() {
  const bool on = sbArmyActive->isChecked();
  LabelArmyActive->setText(activeCaptions_.value(on ? 0 : 1));
  LabelArmyActive->setStyleSheet(on ? "color: green" : "color: maroon");
}

void TEditArmy::ShowRandom() {
  const bool on = sbUseRandomTarget->isChecked();
  sbUseManyRandomTarget->setEnabled(on);
  LabelMany->setEnabled(on);
}

void TEditArmy::ShowAgressionHint() {
  const QString hint = agressionHints_.value(sbAgression->isChecked() ? 1 : 0);
  sbAgression->setToolTip(hint);
  SpinEditAgression->setToolTip(hint);
}

// Rebuilds the owner list from Form. It must be called after each change of the owner group, as it
// also sets the select button's text and whether the list can be used.
void TEditArmy::ShowOwner() {
  const bool was = loading_;
  loading_ = true;
  cbOwner->clear();
  // Without a known group the list has one disabled row: the owner's number if the record names
  // one that fits no group, such as "#57", or else "not selected".
  if (Form.OwnerGroup < 0 || Form.OwnerGroup >= Owners.Groups()) {
    cbOwner->addItem(Form.UnknownOwner >= 0 ? QString("#%1").arg(Form.UnknownOwner) : NotSelectCaption);
    cbOwner->setEnabled(false);
    sbArmySelect->setText("...");
  } else {
    // Rows follow the order of the group's list, so Form.OwnerPosition serves directly as the
    // combo index. Army 0 stands for the hero in group 0 and for "not selected" in the others, and
    // an army without a name is shown by its number.
    for (int32_t army : Owners.Armies[size_t(Form.OwnerGroup)]) {
      const bool named = army > 0 && static_cast<size_t>(army) < map_.ArmyTexts.size() &&
                         !map_.ArmyTexts[size_t(army)].Name.empty();
      cbOwner->addItem(army == 0 ? (Form.OwnerGroup == 0 ? HeroCaption : NotSelectCaption)
                       : named   ? Narrow(map_.ArmyTexts[size_t(army)].Name)
                                 : QString::fromUtf8("№ %1").arg(army));
    }
    cbOwner->setCurrentIndex(Form.OwnerPosition);
    // A single row leaves nothing to choose. SubArmyMenuClick relies on this state when it decides
    // whether to open the list.
    cbOwner->setEnabled(cbOwner->count() > 1);
    sbArmySelect->setText(OwnerGroupCaptions.value(Form.OwnerGroup));
  }
  loading_ = was;
}

void TEditArmy::ShowPatrolButton(int32_t p) {
  const TPatrolRow& row = Form.Patrol[size_t(p - 1)];
  // A row with both X and Kind at 0 counts as unset and shows the "clear" caption. With X = 120
  // and Kind = 0 it shows the caption of command 0 instead. A kind without a caption appears as
  // its number.
  const int32_t shown = row.X != 0 || row.Kind != 0 ? row.Kind : Patrol_Clear;
  Patrol[size_t(p - 1)].Button->setText(patrolCaptions_.value(shown, QString::number(shown)));
}

void TEditArmy::FillServantList() {
  ListBoxServant->clear();
  // Armies count from 1, so the highest usable index is the vector's size minus one. A declared
  // count of 40 with 31 elements gives 30, and an empty vector gives -1, so the loop does not run.
  const int32_t count = std::min<int32_t>(map_.MapArmyCount, int32_t(map_.MapArmies.size()) - 1);
  for (int32_t a = 1; a <= count; ++a)
    if (map_.MapArmies[size_t(a)].Owner == Form.Index)
      ListBoxServant->addItem(static_cast<size_t>(a) < map_.ArmyTexts.size() &&
                                      !map_.ArmyTexts[size_t(a)].Name.empty()
                                  ? Narrow(map_.ArmyTexts[size_t(a)].Name)
                                  : QString::fromUtf8("№ %1").arg(a));
}

void TEditArmy::PlaceServantList() {
  // The list of subordinate armies is shown for overlord and vassal, not for servant. It is read
  // from the map, so it reflects stored owners rather than pending edits.
  ListBoxServant->setVisible(Form.Hierarchy < 2);
  if (Form.Hierarchy < 2) FillServantList();
  CheckBoxReserve->setEnabled(!CheckBoxAvangard->isChecked());
  CheckBoxAvangard->setEnabled(!CheckBoxReserve->isChecked());
}

// Applies a hierarchy click to Form first, because the servant list, the select button and the
// owner list are then all redrawn from it.
void TEditArmy::rbHierarhyClick(int32_t tag) {
  if (loading_) return;
  Army_SetHierarchy(Form, tag);
  // Vanguard and reserve are dropped when the army becomes an overlord or a vassal. Clearing each
  // box also re-enables the other through its toggled handler.
  if (tag < 2) {
    CheckBoxAvangard->setChecked(false);
    CheckBoxReserve->setChecked(false);
  }
  PlaceServantList();
  sbArmySelect->setEnabled(tag != 0);
  ShowOwner();
  // An army below overlord needs an owner, so the group menu opens at once if none is set.
  if (tag != 0 && Form.OwnerGroup < 0) PopupAt(*PopupMenuSubArmy, sbArmySelect);
}

void TEditArmy::SubArmyMenuClick(int32_t m) {
  Army_ChooseOwnerGroup(Form, Owners, m);
  ShowOwner();
  // The owner list drops down straight after the group is chosen, but only if it offers a choice.
  // Qt's offscreen platform has no visible window, so it is left closed there.
  if (cbOwner->isEnabled() && QGuiApplication::platformName() != "offscreen") cbOwner->showPopup();
}

void TEditArmy::PatrolMenuClick(int32_t p, int32_t tag) {
  if (p < 1 || p > 4) return;
  // Coordinates typed by the user are still only in the spin boxes. They must reach Form before
  // the command works on the row, because the row is written back to the boxes afterwards and
  // would undo the typing.
  ReadControls();
  const TMapArmy& a = map_.MapArmies[size_t(Form.Index)];
  // The army's own map position is handed over as X and Z, where Z takes the place of the patrol
  // row's Y.
  Army_PatrolCommand(Form, p, tag, a.X, a.Z);
  const TPatrolRow& row = Form.Patrol[size_t(p - 1)];
  SetSpin(Patrol[size_t(p - 1)].X, row.X);
  SetSpin(Patrol[size_t(p - 1)].Y, row.Y);
  SetSpin(Patrol[size_t(p - 1)].R, row.R);
  ShowPatrolButton(p);
}

void TEditArmy::UpdateIncomeTotals() {
  if (loading_) return;
  // The calculation works on Form, so the controls are collected first. This replaces every plain
  // field in Form, which is why the method must not run during loading.
  ReadControls();
  const TArmyTotals totals = Army_IncomeTotals(map_, Form);
  LabelTotalGoldIncome->setText(QString::fromStdString(Army_SignedText(totals.GoldIncome)));
  LabelTotalUnitSupport->setText(QString::fromStdString(Army_SignedText(totals.Support)));
}

void TEditArmy::UpdateBooty() {
  if (loading_) return;
  // The gold box does not write to Form itself, so its value is fetched before the booty is
  // counted.
  Form.Gold = SpinEditGold->value();
  LabelBootyValue->setText(QString::number(Army_Booty(Form, context_.PocketMoney)));
}

// Copies the plain controls into Form. Hierarchy, owner, native building, troop and the patrol
// kinds are not read here, because their handlers have already put them there. A new plain control
// must be added both here and in LoadArmy, or its edits are lost.
void TEditArmy::ReadControls() {
  Form.Name = ToNarrow(EditArmyName->text());
  Form.Leader = ToNarrow(ComboBoxName->currentText());
  Form.Description = ToNarrow(MemoArmyDescription->toPlainText());
  Form.Type = IndexOr(ComboBoxType, Form.Type);
  Form.Coat = ImageCoat->property("Tag").toInt();
  Form.Gold = SpinEditGold->value();
  Form.Support = SpinEditSupport->value();
  Form.GoldIncome = SpinEditGoldIncome->value();
  Form.Experience = SpinEditExperienceModifier->value();
  Form.Group = IndexOr(ComboBoxGroup, Form.Group);
  Form.Independent = CheckBoxIndependent->isChecked();
  Form.Vanguard = CheckBoxAvangard->isChecked();
  Form.Reserve = CheckBoxReserve->isChecked();
  Form.Behaviour = IndexOr(ComboBoxBehavior, Form.Behaviour);
  for (int p = 0; p < 4; ++p) {
    Form.Patrol[size_t(p)].X = Patrol[size_t(p)].X->value();
    Form.Patrol[size_t(p)].Y = Patrol[size_t(p)].Y->value();
    Form.Patrol[size_t(p)].R = Patrol[size_t(p)].R->value();
  }
  Form.Active = sbArmyActive->isChecked();
  Form.RandomTarget = sbUseRandomTarget->isChecked();
  Form.ManyRandom = sbUseManyRandomTarget->isChecked();
  Form.Ally = sbAllyTarget->isChecked();
  Form.Enemy = sbEnemyTarget->isChecked();
  Form.Castle = sbCastleTarget->isChecked();
  Form.Defense = sbDefenseTarget->isChecked();
  Form.Bypass = sbBypassTarget->isChecked();
  Form.Guard = sbGuardTarget->isChecked();
  Form.Waiting = sbWaitingTarget->isChecked();
  Form.TimeLive = sbTimeLive->isChecked();
  Form.Aggression = SpinEditAgression->value();
  Form.Hostile = sbAgression->isChecked();
  Form.Speed = SpinEditSpeed->value();
  Form.RespawnCount = SpinEditRespawnCount->value();
  Form.RespawnTime = SpinEditRespawnTime->value();
  Form.StartArmy = CheckBoxStartArmy->isChecked();
  Form.InHome = CheckBoxInHomeBuilding->isChecked();
  Form.InGroup = CheckBoxInGroupBuilding->isChecked();
  Form.InNeutral = CheckBoxInNeutralBuilding->isChecked();
}

// Collects the controls and writes the army to the map. On failure it shows the error under the
// army's caption and returns false, which keeps Save from closing the dialog and Prev or Next from
// leaving the army.
bool TEditArmy::StoreArmy() {
  ReadControls();
  bool typeChanged = false;
  std::string error;
  if (!Army_Store(Form, Owners, map_, typeChanged, error)) {
    context_.ShowError(QString::fromStdString(Army_Caption(BaseCaption, Form.Index) + ": " + error));
    return false;
  }
  // This stays set for the life of the dialog, so Show_EditArmy can tell that the map was changed
  // even if the user later leaves by Exit.
  Stored = true;
  if (typeChanged) {
    // The remembered type is brought level with the stored one before the callback runs, so Form
    // again matches the record in the map.
    Form.LoadedType = Form.Type;
    if (context_.ModelChanged) context_.ModelChanged(Form.Index);
  }
  return true;
}

void TEditArmy::bbPrevNextClick(int32_t step) {
  // The current army is stored before moving on, and a refused store stops the step. The type
  // given to Army_Step is read from the map after the store, so it is the newly saved one.
  if (!StoreArmy()) return;
  LoadArmy(Army_Step(map_, Form.Index, step, map_.MapArmies[size_t(Form.Index)].ArmyType));
}

bool TEditArmy::eventFilter(QObject* watched, QEvent* event) {
  // A double click on one of the medal buttons sets that medal to 0. Returning true keeps the
  // event from the button itself, while other events go on to QDialog.
  if (event->type() == QEvent::MouseButtonDblClick)
    for (int s = 0; s < 7; ++s)
      for (int m = 0; m < 4; ++m)
        if (watched == Slots[size_t(s)].Medals[size_t(m)]) {
          Hero_SetMedal(Form.Troop, s, m + 1, 0);
          DrawSlot(s);
          return true;
        }
  return QDialog::eventFilter(watched, event);
}

void TEditArmy::keyPressEvent(QKeyEvent* event) {
  // StepKey gets each key first, along with the Prev and Next buttons; keys it does not take get
  // the usual dialog handling.
  if (!StepKey(event, bbPrev, bbNext)) QDialog::keyPressEvent(event);  // Esc rejects as Exit does
}

void TEditArmy::PopupAt(QMenu& menu, QWidget* control) { PopupBelow(menu, control); }

// Opens the editor for one army and returns true if at least one army was stored. An invalid index
// returns false before a window is made.
bool Show_EditArmy(QWidget* parent, TMapScenario& map, int32_t index, TIniFile& texts,
                   const TEditArmyContext& context) {
  if (!Army_Valid(map, index)) return false;
  TEditArmy form(parent, map, texts, context);
  form.LoadArmy(index);
  const bool saved = form.exec() == QDialog::Accepted;
  // Armies stored by Prev or Next are edits too, even when the dialog is left by Exit.
  if (!saved && !form.Stored) return false;
  // The callbacks run once after the dialog has closed, however many armies were stored, and
  // either may be left unset.
  if (context.SetModified) context.SetModified();
  if (context.BuildArmyMenu) context.BuildArmyMenu();
  return true;
}

/*
 * Runs a modal Qt dialog that edits one building of a scenario map, with pages for garrison,
 * recruits and trade. LoadBuilding copies the map record into Form and shows it in the controls.
 * Handlers write edits of slots, items, owner and modes into Form at once, PullControls collects
 * the plain fields, and StoreBuilding writes Form back and asks the host to refresh the building.
 * The flag loading_ separates values set by code from edits by the user, so code that fills a
 * control with a handler raises it first. Show_EditBuilding checks the record, loads it and runs
 * the dialog.
 */
#include "editor/Edit_Building/EditBuilding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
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
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "editor/Edit_Story/DialogParts.h"
#include "editor/Edit_Story/SlotRows.h"
#include "editor/Option/FormTexts.h"
#include "editor/RavOzav/ItemDefaults.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

using namespace dialog_parts;

namespace {

// Handles the margin boxes, the double spin boxes of this dialog. The decimals go first because Qt
// rounds limits and value to them: 1.25 gives 125, remainder 5, so two decimals; 1.5 gives 150,
// remainder 0, so one.
void SetSpin(QDoubleSpinBox* spin, double value) {
  // Hundredths between the tenths are shown to the hundredth, so that a store keeps them.
  spin->setDecimals(std::lrint(value * 100) % 10 != 0 ? 2 : 1);
  // Widen the limits to take the value in, since setValue would clamp it and the next store would
  // write the clamped number. The box keeps the wider limits for buildings loaded later.
  if (value < spin->minimum()) spin->setMinimum(value);
  if (value > spin->maximum()) spin->setMaximum(value);
  spin->setValue(value);
}

// The position is the kind number kept in BuildingType and Form.Kind, Town being 0 and None 20, so
// the order must not change.
const char* const KindNames[21] = {"Town",     "Castle", "Fort",  "Monastery", "Church", "Chapel", "Village",
                                   "Farm",     "Tavern", "House", "Market",    "Mine",   "Port",   "Ruin",
                                   "Cementry", "Altar",  "Camp",  "Cave",      "Bridge", "Object", "None"};
// In the order of Form.Modes. The part after the eight letters of "CheckBox" serves as the first
// caption.
const char* const ModeBoxes[10] = {"CheckBoxCastle",  "CheckBoxGarrison", "CheckBoxRecruit", "CheckBoxTrade",
                                   "CheckBoxVillage", "CheckBoxPort",     "CheckBoxAltar",   "CheckBoxRuin",
                                   "CheckBoxCure",    "CheckBoxDream"};
// In the order of Form.TradeFlags; captions are cut the same way as for the mode boxes.
const char* const TradeBoxes[18] = {"CheckBoxGood",       "CheckBoxNeutral",    "CheckBoxEvil",
                                    "CheckBoxBlowWeapon", "CheckBoxShotWeapon", "CheckBoxMagicWeapon",
                                    "CheckBoxFirearms",   "CheckBoxHeaviArmor", "CheckBoxMediumArmor",
                                    "CheckBoxLiteArmor",  "CheckBoxShield",     "CheckBoxClothing",
                                    "CheckBoxAmulet",     "CheckBoxRing",       "CheckBoxScroll",
                                    "CheckBoxBook",       "CheckBoxMixture",    "CheckBoxPotion"};
// In the order of Form.Trade. Object names are built from these words, such as SpinEditArmorMin
// for group 1.
const char* const TradeGroups[5] = {"Weapon", "Armor", "Amulet", "Potion", "Horse"};
// Text keys of the hints for a recruit row's four buttons; the position is the index into
// modeHints_ and into the row's Modes.
const char* const RecruitModes[4] = {"RecruitModeMercenary", "RecruitModeHero", "RecruitModeGroupp",
                                     "RecruitModeGarrison"};
// Object names of the same four buttons; the row number is appended, so the hero button of row 3
// is ImageHero3.
const char* const ModePictures[4] = {"ImageMercenary", "ImageHero", "ImageGroupp", "ImageGarrison"};

// Reads the values first to last, both included, and stores value i at index i - first: 2 to 10
// gives nine texts with value 2 at index 0. A last below first gives an empty list.
std::vector<QString> ListValues(TIniFile& texts, const char* key, int32_t first, int32_t last) {
  std::vector<QString> values;
  for (int32_t i = first; i <= last; ++i) values.push_back(Q(texts.ReadWideString(key, i)));
  return values;
}

}  // namespace

// The order of the steps matters. Owners must be filled before ReadTexts, which disables menu
// entries by its lists; the tabs must exist before ReadTexts names them; and CreateMenus must have
// made the owner menu that ReadTexts fills. The map is held by reference and must outlive the
// dialog.
TEditBuilding::TEditBuilding(QWidget* parent, TMapScenario& map, TIniFile& texts,
                             TEditBuildingContext context)
    : QDialog(parent), map_(map), context_(std::move(context)) {
  setObjectName("EditBuilding");
  // StoreBuilding and sbPrevNextClick call ShowError without testing it, so a context that lacks
  // one gets a message box here.
  if (!context_.ShowError)
    context_.ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
  Owners = Building_OwnerLists(map_);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(CreateMainPart());
  PageControl = Make<QTabWidget>(this, "PageControl");
  PageControl->addTab(CreateCastlePage(), "Castle");
  PageControl->addTab(CreateArmyPage(), "Recruits");
  PageControl->addTab(CreateTradePage(), "Trade");
  outer->addWidget(PageControl, 1);
  auto* panel = Make<QWidget>(this, "PanelButton");
  auto* buttons = new QHBoxLayout(panel);
  bbPrev = Make<QPushButton>(panel, "bbPrev", "<<");
  bbNext = Make<QPushButton>(panel, "bbNext", ">>");
  bbSave = Make<QPushButton>(panel, "bbSave", "Save");
  bbExit = Make<QPushButton>(panel, "bbExit", "Exit");
  // Push buttons in a dialog are auto-default, so Enter could press them. For these two that would
  // store the building and move to another one.
  for (QPushButton* b : {bbPrev, bbNext}) b->setAutoDefault(false);
  buttons->addWidget(bbPrev);
  buttons->addWidget(bbNext);
  buttons->addStretch();
  buttons->addWidget(bbSave);
  buttons->addWidget(bbExit);
  outer->addWidget(panel);
  connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
  connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(bbPrev, &QPushButton::clicked, this, [this] { sbPrevNextClick(-1); });
  connect(bbNext, &QPushButton::clicked, this, [this] { sbPrevNextClick(1); });
  CreateMenus(texts);
  ReadTexts(texts);
  resize(632, 611);
}

// ---- Creation ------------------------------------------------------------------------------------

QWidget* TEditBuilding::CreateMainPart() {
  auto* part = Make<QWidget>(this, "PanelMain");
  auto* grid = new QGridLayout(part);
  EditBuildingName = Make<QLineEdit>(part, "EditBuildingName");
  LabelN = Make<QLabel>(part, "LabelN");
  MemoBuildingDescription = Make<QPlainTextEdit>(part, "MemoBuildingDescription");
  MemoBuildingDescription->setFixedHeight(60);
  ImageBuilding = Make<QLabel>(part, "ImageBuilding");
  ImageBuilding->setFixedSize(92, 92);
  ImageBuilding->setFrameShape(QFrame::Panel);
  ImageBuilding->setAlignment(Qt::AlignCenter);
  // Categories count from 1, models from 0.
  sIType = Spin(part, "sIType", 1, BuildingCategories);
  // The number of models depends on the category, so the real range is set by LoadBuilding and by
  // the category handler below.
  sIOnType = Spin(part, "sIOnType", 0, 0);
  sSpinEditScale = Spin(part, "sSpinEditScale", 5, 200);
  sSpinEditRotate = Spin(part, "sSpinEditRotate", 0, 360);
  ComboBoxBuildingType = Make<QComboBox>(part, "ComboBoxBuildingType");
  // Rows are added in kind order, which lets the row index be used as the kind.
  for (const char* kind : KindNames) ComboBoxBuildingType->addItem(kind);
  ImageCoat = Make<QToolButton>(part, "ImageCoat");
  ImageCoat->setFixedSize(66, 66);
  SpeedButtonSetDefault = Make<QToolButton>(part, "SpeedButtonSetDefault", "D");
  SpeedButtonSetSelect = Make<QToolButton>(part, "SpeedButtonSetSelect", "S");
  CheckBoxEntranceDeactive = Make<QCheckBox>(part, "CheckBoxEntranceDeactive", "Entrance closed");
  CheckBoxUnknown = Make<QCheckBox>(part, "CheckBoxUnknown", "Unknown");

  grid->addWidget(EditBuildingName, 0, 0, 1, 4);
  grid->addWidget(LabelN, 0, 4);
  grid->addWidget(MemoBuildingDescription, 1, 0, 1, 5);
  grid->addWidget(ImageBuilding, 2, 0, 3, 1);
  grid->addWidget(sIType, 2, 1);
  grid->addWidget(sIOnType, 2, 2);
  grid->addWidget(ComboBoxBuildingType, 2, 3);
  grid->addWidget(ImageCoat, 2, 4, 3, 1);
  grid->addWidget(sSpinEditScale, 3, 1);
  grid->addWidget(sSpinEditRotate, 3, 2);
  auto* presets = new QHBoxLayout;
  presets->addWidget(SpeedButtonSetDefault);
  presets->addWidget(SpeedButtonSetSelect);
  grid->addLayout(presets, 3, 3);
  grid->addWidget(CheckBoxEntranceDeactive, 4, 1, 1, 2);
  grid->addWidget(CheckBoxUnknown, 4, 3);

  // The owner line: kind group button, army, group, hero boxes.
  auto* owner = new QHBoxLayout;
  LabelOwner = Make<QLabel>(part, "LabelOwner", "Owner");
  sbArmySelect = Make<QToolButton>(part, "sbArmySelect");
  cbOwner = Make<QComboBox>(part, "cbOwner");
  cbGroup = Make<QComboBox>(part, "cbGroup");
  CheckBoxKnight = Make<QCheckBox>(part, "CheckBoxKnight", "Knight");
  CheckBoxMistic = Make<QCheckBox>(part, "CheckBoxMistic", "Mystic");
  CheckBoxBaroness = Make<QCheckBox>(part, "CheckBoxBaroness", "Baroness");
  for (QWidget* w : std::initializer_list<QWidget*>{LabelOwner, sbArmySelect, cbOwner, cbGroup,
                                                    CheckBoxKnight, CheckBoxMistic, CheckBoxBaroness})
    owner->addWidget(w);
  owner->addStretch();
  grid->addLayout(owner, 5, 0, 1, 5);

  auto* modes = new QGridLayout;
  // Two rows of five: m = 7 is CheckBoxRuin, in row 1, column 2, with the caption "Ruin".
  for (int m = 0; m < 10; ++m) {
    CheckBoxMode[size_t(m)] = Make<QCheckBox>(part, ModeBoxes[m], QString(ModeBoxes[m] + 8));
    modes->addWidget(CheckBoxMode[size_t(m)], m / 5, m % 5);
  }
  grid->addLayout(modes, 6, 0, 1, 5);

  // A new category starts at model 0, because the old model number may not exist in it. Form.Model
  // and the picture are set here directly, since setValue(0) emits no signal when the box already
  // shows 0. If setRange clamps the old value, the model handler runs in between, and setValue(0)
  // then brings it back to 0.
  connect(sIType, &QSpinBox::valueChanged, this, [this](int category) {
    if (loading_) return;
    modelChanged_ = true;
    Form.Category = category;
    Form.Model = 0;
    // Models returns at least 1, so the upper end never falls below 0.
    sIOnType->setRange(0, Models(category) - 1);
    sIOnType->setValue(0);
    DrawModel();
  });
  connect(sIOnType, &QSpinBox::valueChanged, this, [this](int model) {
    if (loading_) return;
    modelChanged_ = true;
    Form.Model = model;
    DrawModel();
  });
  // The flag stays set once the user has moved either box; only a load or an accepted store clears
  // it. StoreBuilding then knows that the building's placement needs an update.
  for (QSpinBox* s : {sSpinEditScale, sSpinEditRotate})
    connect(s, &QSpinBox::valueChanged, this, [this] { placementChanged_ = placementChanged_ || !loading_; });
  // An empty selection arrives as -1, and the validity test protects the array access, because
  // this handler writes to the map itself and not just to Form.
  connect(ComboBoxBuildingType, &QComboBox::currentIndexChanged, this, [this](int kind) {
    // A new kind reaches the record at once: the preset button fills by it.
    if (loading_ || kind < 0 || !Building_Valid(map_, Index)) return;
    Form.Kind = kind;
    map_.MapBuildings[size_t(Index)].BuildingType = uint8_t(kind);
  });
  connect(ImageCoat, &QToolButton::clicked, this, [this] {
    if (!context_.PickCoat) return;
    Form.Coat = context_.PickCoat(Form.Coat);
    DrawCoat();
  });
  // AutoFillBuilding works on the map record by index, so the dialog has to load the record again
  // to show the result. Edits that are still only in Form or in the controls are replaced by that
  // load.
  const auto preset = [this](bool full) {
    if (!context_.AutoFillBuilding) return;
    context_.AutoFillBuilding(Index, full);
    LoadBuilding(Index);
  };
  connect(SpeedButtonSetDefault, &QToolButton::clicked, this, [preset] { preset(true); });
  connect(SpeedButtonSetSelect, &QToolButton::clicked, this, [preset] { preset(false); });
  connect(sbArmySelect, &QToolButton::clicked, this, [this] { PopupAt(*PopupMenuSubArmy, sbArmySelect); });
  // The activated signal comes from the user's choice and not from setCurrentIndex, so neither
  // this handler nor the next needs to test loading_, although ShowOwner refills the box.
  connect(cbOwner, &QComboBox::activated, this, [this](int entry) {
    Owner_ChooseEntry(Form, map_, Owners, entry);
    ShowOwner();
  });
  // Entry 0 is the "no group" row that ReadTexts adds first, so the group names start at entry 1.
  connect(cbGroup, &QComboBox::activated, this, [this](int entry) {
    Form.GroupEntry = entry;
    Owner_ApplyGroup(Form);
    ShowOwner();
  });
  // Each box is paired with the Form field it edits, so that one handler body serves all three.
  const std::pair<QCheckBox*, bool TBuildingForm::*> heroes[] = {
      {CheckBoxKnight, &TBuildingForm::ForKnight},
      {CheckBoxMistic, &TBuildingForm::ForMistic},
      {CheckBoxBaroness, &TBuildingForm::ForBaroness}};
  for (const auto& [box, field] : heroes)
    connect(box, &QCheckBox::toggled, this, [this, field = field](bool on) {
      // cbGroupChange sets these boxes from Form while loading_ is up; without the test that would
      // count as an edit.
      if (!loading_) Form.*field = on;
    });
  // Form has to change before ShowModes runs, because ShowModes works out from Form which boxes
  // stay enabled and sets all ten again. It raises loading_ meanwhile, so the toggles it causes
  // end at the test.
  for (int m = 0; m < 10; ++m)
    connect(CheckBoxMode[size_t(m)], &QCheckBox::toggled, this, [this, m](bool on) {
      if (loading_) return;
      Form.Modes[size_t(m)] = on;
      ShowModes();
    });
  return part;
}

// Builds six garrison rows, the defence values and eight item rows. Unit, weapon, medal, count and
// item edits go straight into Form and redraw their rows; the defence values, the hide box and the
// gold have no handler and wait for PullControls.
QWidget* TEditBuilding::CreateCastlePage() {
  auto* page = Make<QWidget>(this, "TabSheetCastle");
  auto* layout = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  auto* garrison = Make<QGroupBox>(page, "GroupBoxGarrison");
  auto* rows = new QVBoxLayout(garrison);
  // Slots count from 1 in both Garrison and Form.Garrison, so s is used as the index unchanged.
  // The medal places inside a slot count from 0.
  for (int s = 1; s <= 6; ++s) {
    const std::string n = std::to_string(s);
    auto* panel = Make<QWidget>(garrison, "PanelUnit" + n);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    TGarrisonControls& c = Garrison[size_t(s)];
    c.Unit = Slot_CardLabel(panel, "ImageUnit" + n);
    c.Select = Make<QToolButton>(panel, "sbSelectUnit" + n + "g", "...");
    c.Weapon = Make<QToolButton>(panel, "ImageWeapon" + n);
    c.Weapon->setFixedSize(25, 25);
    c.Count = Spin(panel, "UnitCount" + n, 0, 11, 1, true);
    row->addWidget(c.Unit);
    row->addWidget(c.Select);
    row->addWidget(c.Weapon);
    for (int m = 0; m < 4; ++m) {
      c.Medals[size_t(m)] = Make<QToolButton>(panel, "ImageMedal" + n + std::to_string(m + 1));
      c.Medals[size_t(m)]->setFixedSize(25, 25);
      // Tool buttons have no double-click signal, so eventFilter watches for the double click that
      // empties a medal place.
      c.Medals[size_t(m)]->installEventFilter(this);
      row->addWidget(c.Medals[size_t(m)]);
      connect(c.Medals[size_t(m)], &QToolButton::clicked, this, [this, s, m] {
        // A place with a value above 1 opens no menu; a double click empties it first.
        if (Form.Garrison[size_t(s)].Medals[size_t(m)] > 1) return;
        // One medal menu serves all 24 places. Slot and place are noted before it opens, and its
        // handler in CreateMenus reads them; the place is kept counting from 1.
        menuSlot_ = s;
        menuPlace_ = m + 1;
        PopupAt(*PopupMenuMedals, Garrison[size_t(s)].Medals[size_t(m)]);
      });
    }
    row->addWidget(c.Count);
    rows->addWidget(panel);
    connect(c.Select, &QToolButton::clicked, this, [this, s] {
      if (!context_.PickValue) return;
      const int32_t current = Form.Garrison[size_t(s)].UnitType;
      const int32_t type = context_.PickValue(4, current);
      if (type == current) return;  // a cancelled pick changes nothing
      // Both values empty the slot. Any other type is set with its default weapon, or with 0 when
      // the context offers no DefaultWeapon.
      if (type == 0 || type == 9999)
        Garrison_RemoveSlot(Form, s);
      else
        Garrison_SetUnit(Form, s, type, context_.DefaultWeapon ? context_.DefaultWeapon(type) : 0);
      // The change may reach the slots behind this one, so all from s to 6 are drawn again: for s
      // = 4 these are 4, 5 and 6.
      for (int i = s; i <= 6; ++i) DrawGarrisonSlot(i);
    });
    connect(c.Weapon, &QToolButton::clicked, this, [this, s] {
      // Empty slots and negative types have no weapon to choose.
      if (Form.Garrison[size_t(s)].UnitType <= 0) return;
      menuSlot_ = s;
      // The weapon menu is shared by all rows, so it is prepared for this slot's unit type each
      // time before it opens.
      Slot_PrepareWeaponMenu(*PopupMenuWeapon, context_.Rules, Form.Garrison[size_t(s)].UnitType,
                             &context_.Pictures);
      PopupAt(*PopupMenuWeapon, Garrison[size_t(s)].Weapon);
    });
    // DrawGarrisonSlot writes the count back into this same box. It raises loading_ while doing
    // so, and the test here keeps that from calling the handler again.
    connect(c.Count, &QSpinBox::valueChanged, this, [this, s](int value) {
      if (loading_) return;
      Garrison_SetCount(Form, s, value);
      for (int i = s; i <= 6; ++i) DrawGarrisonSlot(i);
    });
  }
  CheckBoxHideGarrison = Make<QCheckBox>(garrison, "CheckBoxHideGarrison", "Garrison inactive");
  rows->addWidget(CheckBoxHideGarrison);
  left->addWidget(garrison);

  auto* defence = Make<QGroupBox>(page, "GroupBoxDefence");
  auto* defenceLayout = new QHBoxLayout(defence);
  SpinEditDefenderAttack = Spin(defence, "SpinEditDefenderAttack", 0, 250, 10);
  SpinEditGateDurability = Spin(defence, "SpinEditGateDurability", 0, 250, 25);
  SpinEditBattleDefense = Spin(defence, "SpinEditBattleDefense", 0, 50, 5);
  for (QWidget* w :
       std::initializer_list<QWidget*>{SpinEditDefenderAttack, SpinEditGateDurability, SpinEditBattleDefense})
    defenceLayout->addWidget(w);
  left->addWidget(defence);
  left->addStretch();
  layout->addLayout(left);

  auto* items = Make<QGroupBox>(page, "GroupBoxItems");
  auto* itemLayout = new QVBoxLayout(items);
  // Here k counts from 1 for the object names and for DrawItem, while the arrays count from 0,
  // hence the k - 1.
  for (int k = 1; k <= 8; ++k) {
    const std::string n = std::to_string(k);
    auto* panel = Make<QWidget>(items, "PanelItem" + n);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    ImageItem[size_t(k) - 1] = Make<QPushButton>(panel, "ImageItem" + n);
    ImageItem[size_t(k) - 1]->setFixedSize(175, 25);
    ImageItem[size_t(k) - 1]->setFlat(true);
    sbSelectItem[size_t(k) - 1] = Make<QToolButton>(panel, "sbSelectItem" + n, "...");
    row->addWidget(ImageItem[size_t(k) - 1]);
    row->addWidget(sbSelectItem[size_t(k) - 1]);
    itemLayout->addWidget(panel);
    // The sign of an item reference is a flag of its own, and the item is the absolute value. A
    // click turns 12 into -12 and the next one back into 12; an empty place stays 0.
    connect(ImageItem[size_t(k) - 1], &QPushButton::clicked, this, [this, k] {
      Form.Items[size_t(k) - 1] = -Form.Items[size_t(k) - 1];
      DrawItem(k);
    });
    connect(sbSelectItem[size_t(k) - 1], &QToolButton::clicked, this, [this, k] {
      if (!context_.PickValue) return;
      int32_t& item = Form.Items[size_t(k) - 1];
      // The picker knows items without the sign, so the absolute value is passed and compared.
      // Item_Picked gets the old signed reference together with the new pick.
      const int32_t current = std::abs(item);
      const int32_t picked = context_.PickValue(7, current);
      if (picked == current) return;
      item = Item_Picked(item, picked);
      DrawItem(k);
    });
  }
  // The box starts at 0, so LoadBuilding raises a negative amount to 0 before showing it.
  SpinEditGarrisonGold = Spin(items, "SpinEditGarrisonGold", 0, INT32_MAX, 25);
  itemLayout->addWidget(SpinEditGarrisonGold);
  itemLayout->addStretch();
  layout->addWidget(items);
  return page;
}

// Builds nine recruit rows. The controls in Recruit count from 1, but Form.Recruits counts from 0,
// so row 9 edits Form.Recruits[8].
QWidget* TEditBuilding::CreateArmyPage() {
  auto* page = Make<QWidget>(this, "TabSheetArmy");
  auto* layout = new QVBoxLayout(page);
  for (int r = 1; r <= 9; ++r) {
    const std::string n = std::to_string(r);
    auto* panel = Make<QWidget>(page, "PanelRecruit" + n);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    TRecruitControls& c = Recruit[size_t(r)];
    c.Unit = Slot_CardLabel(panel, "ImageRecruit" + n);
    c.Select = Make<QToolButton>(panel, "sbSelectUnit" + n + "r", "...");
    c.Max = Spin(panel, "UnitMax" + n, 0, 9, 1, true);
    c.Cur = Spin(panel, "UnitCur" + n, 0, 20, 1, true);
    c.Add = Spin(panel, "UnitAdd" + n, 0, 9, 1, true);
    for (QWidget* w : std::initializer_list<QWidget*>{c.Unit, c.Select, c.Max, c.Cur, c.Add})
      row->addWidget(w);
    for (int mode = 0; mode < 4; ++mode) {
      c.Modes[size_t(mode)] = Make<QToolButton>(panel, ModePictures[mode] + n);
      c.Modes[size_t(mode)]->setFixedSize(25, 25);
      row->addWidget(c.Modes[size_t(mode)]);
      connect(c.Modes[size_t(mode)], &QToolButton::clicked, this, [this, r, mode] {
        // The first button picks one class out of several and needs a menu; the other three switch
        // a flag directly. The row number goes into menuSlot_, which the garrison menus also use,
        // so it must be set right before each menu opens.
        if (mode == 0) {
          menuSlot_ = r;
          PopupAt(*PopupMenuMercenary, Recruit[size_t(r)].Modes[0]);
          return;
        }
        Recruit_Toggle(Form.Recruits[size_t(r) - 1], mode);
        DrawRecruitSlot(r);
      });
    }
    row->addStretch();
    layout->addWidget(panel);
    connect(c.Select, &QToolButton::clicked, this, [this, r] {
      if (!context_.PickValue) return;
      THireEntry& slot = Form.Recruits[size_t(r) - 1];
      const int32_t current = slot.UnitType;
      const int32_t type = context_.PickValue(5, current);
      // Here 9999 leaves the row as it is, unlike in the garrison, where it empties the slot. A
      // pick of 0 passes this test and resets the row.
      if (type == current || type == 9999) return;  // a cancelled pick changes nothing
      // The whole entry is reset, so that counts and flags of the previous unit do not carry over
      // to the new one. Without InitRecruitSlot just the type is filled in.
      slot = THireEntry{};
      if (context_.InitRecruitSlot)
        context_.InitRecruitSlot(type, false, slot);
      else
        slot.UnitType = int16_t(type);
      DrawRecruitSlot(r);
    });
    // A new maximum can change what the rest of the row may show, so the row is drawn again from
    // the entry.
    connect(c.Max, &QSpinBox::valueChanged, this, [this, r](int value) {
      if (loading_) return;
      Recruit_SetMax(Form.Recruits[size_t(r) - 1], value);
      DrawRecruitSlot(r);
    });
    connect(c.Cur, &QSpinBox::valueChanged, this, [this, r](int value) {
      if (loading_) return;
      const int32_t shown = Recruit_SetStart(Form.Recruits[size_t(r) - 1], value);
      // Recruit_SetStart returns the number the box should show. If 7 comes back as 5, setting 5
      // runs this handler once more with 5, and it ends when the returned number equals the value.
      if (shown != value) Recruit[size_t(r)].Cur->setValue(shown);
    });
    connect(c.Add, &QSpinBox::valueChanged, this, [this, r](int value) {
      // The box goes up to 9, well within the byte that Days is stored in.
      if (!loading_) Form.Recruits[size_t(r) - 1].Days = uint8_t(value);
    });
  }
  layout->addStretch();
  return page;
}

// Builds the trade settings, the fixed goods, the income box and the panel of the market test. The
// trade check boxes and the price table have no handlers, so their values reach Form through
// PullControls alone. Fixed goods and the control distance are written to Form as they change.
QWidget* TEditBuilding::CreateTradePage() {
  auto* page = Make<QWidget>(this, "TabSheetTrade");
  auto* layout = new QGridLayout(page);
  GroupBoxFixItems = Make<QGroupBox>(page, "GroupBoxFixItems");
  auto* fixed = new QVBoxLayout(GroupBoxFixItems);
  for (int k = 1; k <= 8; ++k) {
    const std::string n = std::to_string(k);
    auto* panel = Make<QWidget>(GroupBoxFixItems, "PanelTrade" + n);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    ImageTrade[size_t(k) - 1] = Make<QPushButton>(panel, "ImageTrade" + n);
    ImageTrade[size_t(k) - 1]->setFixedSize(175, 25);
    ImageTrade[size_t(k) - 1]->setFlat(true);
    sbTrade[size_t(k) - 1] = Make<QToolButton>(panel, "sbTrade" + n, "...");
    row->addWidget(ImageTrade[size_t(k) - 1]);
    row->addWidget(sbTrade[size_t(k) - 1]);
    fixed->addWidget(panel);
    // Works like the item rows of the castle page: the picker sees the absolute value, and
    // Item_Picked combines the pick with the old signed reference.
    connect(sbTrade[size_t(k) - 1], &QToolButton::clicked, this, [this, k] {
      if (!context_.PickValue) return;
      int32_t& good = Form.FixedGoods[size_t(k) - 1];
      const int32_t current = std::abs(good);
      const int32_t picked = context_.PickValue(7, current);
      if (picked == current) return;
      good = Item_Picked(good, picked);
      DrawTrade(k);
    });
  }

  GroupBoxTrade = Make<QGroupBox>(page, "GroupBoxTrade");
  auto* trade = new QGridLayout(GroupBoxTrade);
  // Three rows of six: t = 13 is CheckBoxRing in row 2, column 1. Row 3 is then free for the three
  // boxes below, row 4 for the column heads and rows 5 to 9 for the price groups.
  for (int t = 0; t < 18; ++t) {
    CheckBoxTrade[size_t(t)] = Make<QCheckBox>(GroupBoxTrade, TradeBoxes[t], QString(TradeBoxes[t] + 8));
    trade->addWidget(CheckBoxTrade[size_t(t)], t / 6, t % 6);
  }
  CheckBoxHorse = Make<QCheckBox>(GroupBoxTrade, "CheckBoxHorse", "Horse");
  CheckBoxHorseItem = Make<QCheckBox>(GroupBoxTrade, "CheckBoxHorseItem", "HorseItem");
  CheckBoxBlackMarket = Make<QCheckBox>(GroupBoxTrade, "CheckBoxBlackMarket", "BlackMarket");
  trade->addWidget(CheckBoxHorse, 3, 0);
  trade->addWidget(CheckBoxHorseItem, 3, 1);
  trade->addWidget(CheckBoxBlackMarket, 3, 2);
  // The heads of the price table's columns.
  const char* heads[] = {"LabelTradeCount", "LabelTradeMin", "LabelTradeMax", "LabelTradeMargin"};
  // The text after the ten letters of "LabelTrade" is the caption, such as "Count". Column 0 is
  // left to the group names.
  for (int c = 0; c < 4; ++c)
    trade->addWidget(Make<QLabel>(GroupBoxTrade, heads[c], QString(heads[c] + 10)), 4, 1 + c);
  for (int g = 0; g < 5; ++g) {
    const std::string name = std::string("SpinEdit") + TradeGroups[g];
    auto* label = Make<QLabel>(GroupBoxTrade, std::string("Label") + TradeGroups[g], TradeGroups[g]);
    SpinEditCount[size_t(g)] = Spin(GroupBoxTrade, name, 0, 12);
    SpinEditMin[size_t(g)] = Spin(GroupBoxTrade, name + "Min", 0, 5000, 25);
    SpinEditMax[size_t(g)] = Spin(GroupBoxTrade, name + "Max", 0, 5000, 25);
    SpinEditMargin[size_t(g)] = Make<QDoubleSpinBox>(GroupBoxTrade, name + "Margin");
    // These are starting limits; SetSpin widens them and changes the decimals when a loaded margin
    // needs it.
    SpinEditMargin[size_t(g)]->setRange(0.5, 2.0);
    SpinEditMargin[size_t(g)]->setSingleStep(0.1);
    SpinEditMargin[size_t(g)]->setDecimals(1);
    trade->addWidget(label, 5 + g, 0);
    trade->addWidget(SpinEditCount[size_t(g)], 5 + g, 1);
    trade->addWidget(SpinEditMin[size_t(g)], 5 + g, 2);
    trade->addWidget(SpinEditMax[size_t(g)], 5 + g, 3);
    trade->addWidget(SpinEditMargin[size_t(g)], 5 + g, 4);
  }
  sbMarketTest = Make<QToolButton>(GroupBoxTrade, "sbMarketTest", "Test");
  trade->addWidget(sbMarketTest, 10, 0);
  connect(sbMarketTest, &QToolButton::clicked, this, [this] { sbMarketTestClick(); });

  GroupBoxIncome = Make<QGroupBox>(page, "GroupBoxIncome");
  auto* income = new QGridLayout(GroupBoxIncome);
  SpinEditUnitSupport = Spin(GroupBoxIncome, "SpinEditUnitSupport", 0, 9, 1, true);
  SpinEditGarrisonSupport = Spin(GroupBoxIncome, "SpinEditGarrisonSupport", 0, 9, 1, true);
  SpinEditGoldIncome = Spin(GroupBoxIncome, "SpinEditGoldIncome", 0, 250, 5, true);
  SpinEditControlDist = Spin(GroupBoxIncome, "SpinEditControlDist", 0, 250, 5, true);
  LabelControlDist = Make<QLabel>(GroupBoxIncome, "LabelControlDist", "Controls");
  LabelControlBuilding = Make<QLabel>(GroupBoxIncome, "LabelControlBuilding", "Controlled by");
  ListBoxVillage = Make<QListWidget>(GroupBoxIncome, "ListBoxVillage");
  income->addWidget(SpinEditUnitSupport, 0, 0);
  income->addWidget(SpinEditGarrisonSupport, 0, 1);
  income->addWidget(SpinEditGoldIncome, 0, 2);
  income->addWidget(LabelControlDist, 1, 0);
  // A controlling kind shows its distance beside its label, the others the building that controls
  // them.
  income->addWidget(SpinEditControlDist, 1, 1);
  // Lies in the same grid row as the distance label and its box; ShowControlList makes either
  // those two or this one visible.
  income->addWidget(LabelControlBuilding, 1, 0, 1, 3);
  income->addWidget(ListBoxVillage, 2, 0, 1, 3);
  // ShowControlList takes the distance from Form and not from the box, so Form must be set first.
  connect(SpinEditControlDist, &QSpinBox::valueChanged, this, [this](int value) {
    if (loading_) return;
    Form.ControlDistance = value;
    ShowControlList(false);
  });

  PanelItemTest = Make<QWidget>(page, "PanelItemTest");
  auto* test = new QVBoxLayout(PanelItemTest);
  test->setContentsMargins(0, 0, 0, 0);
  MarketImage = Make<QLabel>(PanelItemTest, "MarketImage");
  // Four columns of 150 by seven rows of 25, the same grid that sbMarketTestClick divides the
  // picture into.
  MarketImage->setMinimumSize(4 * 150, 7 * 25);
  test->addWidget(MarketImage);
  // Hidden until sbMarketTestClick shows it in place of the fixed goods and the income box.
  PanelItemTest->hide();

  layout->addWidget(GroupBoxTrade, 0, 0, 1, 2);
  layout->addWidget(GroupBoxFixItems, 1, 0);
  layout->addWidget(GroupBoxIncome, 1, 1);
  layout->addWidget(PanelItemTest, 2, 0, 1, 2);
  return page;
}

// Makes one menu of each kind for the whole dialog. The handlers act on menuSlot_ and menuPlace_,
// which the clicked button sets before its menu opens. The owner menu stays empty here because its
// entries need the names that ReadTexts finds.
void TEditBuilding::CreateMenus(TIniFile& texts) {
  PopupMenuSubArmy = Make<QMenu>(this, "PopupMenuSubArmy");
  const TSlotMenus menus = Slot_CreateMenus(
      this, &texts, {0, 1, 2},
      [this](int32_t tag) {
        // menuSlot_ counts from 1 and the recruit entries from 0. The garrison below is indexed by
        // menuSlot_ itself, and just the medal place is lowered: slot 2, place 3 is
        // Garrison[2].Medals[2].
        Form.Recruits[size_t(menuSlot_) - 1].RecruitMode = uint8_t(tag);
        DrawRecruitSlot(menuSlot_);
      },
      [this](int32_t value) {
        Form.Garrison[size_t(menuSlot_)].Medals[size_t(menuPlace_) - 1] = value;
        DrawGarrisonSlot(menuSlot_);
      },
      [this](int32_t w) {
        Form.Garrison[size_t(menuSlot_)].Weapon = w;
        DrawGarrisonSlot(menuSlot_);
      });
  PopupMenuMercenary = menus.Class;
  PopupMenuMedals = menus.Medal;
  PopupMenuWeapon = menus.Weapon;
}

// Sets built-in words first, so that a missing section still leaves usable captions, then replaces
// them with those of the text file. The owner menu and the group box are filled last, when all
// names are settled.
void TEditBuilding::ReadTexts(TIniFile& texts) {
  QString caption = "Building";
  noOwner_ = "No owner";
  noGroup_ = "No group";
  armyHero_ = "Hero";
  notSelect_ = "Not selected";
  std::vector<QString> groups;
  if (texts.SelectSection("EditBuilding")) {
    caption = Q(texts.ReadWideString("Caption", -1));
    noOwner_ = Q(texts.ReadWideString("NoOwner", -1));
    noGroup_ = Q(texts.ReadWideString("NoGroup", -1));
    // Values 1 to 3 land at indexes 0 to 2, which DrawRecruitSlot relies on when it picks a hint.
    for (int mode = 0; mode < 4; ++mode)
      modeHints_[size_t(mode)] = ListValues(texts, RecruitModes[mode], 1, 3);
    armyHero_ = Q(texts.ReadWideString("ArmyHero", -1));
    ownerGroupNames_ = ListValues(texts, "MenuSubArmyItem", 1, texts.ValueCount("MenuSubArmyItem"));
    PageControl->setTabText(0, Q(texts.ReadWideString("TabSheetCastle", -1)));
    PageControl->setTabText(1, Q(texts.ReadWideString("TabSheetArmy", -1)));
    PageControl->setTabText(2, Q(texts.ReadWideString("TabSheetTrade", -1)));
    ApplyFormTexts(*this, texts, TFormKind::Options);
  }
  // The owner menu's names are the event editor's when it has them.
  if (texts.SelectSection("EditEvents") && texts.ValueCount("MenuSubArmyItem") >= OwnerKindGroups) {
    armyHero_ = Q(texts.ReadWideString("ArmyHero", -1));
    ownerGroupNames_ = ListValues(texts, "MenuSubArmyItem", 1, texts.ValueCount("MenuSubArmyItem"));
  }
  // The menu loop below reads one name for each kind group without a bounds test, so missing names
  // are filled with their number: after three names the fourth becomes "4".
  while (ownerGroupNames_.size() < size_t(OwnerKindGroups))
    ownerGroupNames_.push_back(QString::number(ownerGroupNames_.size() + 1));
  // Value 2 is stored at index 0, which matches the nine group types that UnitText counts from
  // UnitGroupFirst.
  if (texts.SelectSection("Select")) recruitGroups_ = ListValues(texts, "UnitGroup", 2, 10);
  // An empty text does not replace the built-in words.
  if (texts.SelectSection("MainWindow") && !texts.ReadWideString("NotSelect", -1).empty())
    notSelect_ = Q(texts.ReadWideString("NotSelect", -1));
  // These default names are read just for a scenario without groups of its own; otherwise its
  // GroupNames fill the box below.
  if (map_.ScenarioHeader.GroupCount == 0 && texts.SelectSection("EditStory"))
    groups = ListValues(texts, "GroupDef", 1, 12);
  setWindowTitle(caption);

  // Entry 0 is the hero, 1 to OwnerKindGroups are the kind groups, the next number is spent on the
  // separator and the last is "not selected". The same number is the tag passed to
  // MenuSubArmyClick.
  for (int m = 0; m <= OwnerKindGroups + 2; ++m) {
    if (m == OwnerKindGroups + 1) {
      PopupMenuSubArmy->addSeparator();
      continue;
    }
    const QString text = m == 0                 ? armyHero_
                         : m <= OwnerKindGroups ? ownerGroupNames_[size_t(m) - 1]
                                                : notSelect_;
    QAction* a = PopupMenuSubArmy->addAction(text);
    a->setObjectName(QString("MenuSubArmy%1").arg(m));
    // A kind group with fewer than two owner entries offers no choice and is disabled; the hero
    // entry and "not selected" stay enabled.
    a->setEnabled(m == 0 || m > OwnerKindGroups || Owners.Armies[size_t(m)].size() > 1);
    connect(a, &QAction::triggered, this, [this, m] { MenuSubArmyClick(m); });
  }
  // "No group" must be the first row, because Form.GroupEntry is used directly as the row index.
  cbGroup->addItem(noGroup_);
  if (map_.ScenarioHeader.GroupCount > 0)
    for (const std::string& name : map_.ScenarioTexts.GroupNames) cbGroup->addItem(Narrow(name));
  else
    for (const QString& name : groups) cbGroup->addItem(name);
}

// ---- Loading and storing ---------------------------------------------------------------------------

int32_t TEditBuilding::Models(int32_t category) const {
  // A category outside the table, or a count below 1, gives 1. Callers subtract 1 for the top of
  // the model range, so the result must not be 0. A negative category turns into a huge size_t and
  // also ends up outside the table.
  return size_t(category) < context_.CategoryModels.size()
             ? std::max(context_.CategoryModels[size_t(category)], 1)
             : 1;
}

// Reads the record into a local form first, so a refused building leaves Index, Form and the
// controls as they were; just the two change flags are already cleared. On success every control
// is filled from Form while loading_ is up.
bool TEditBuilding::LoadBuilding(int32_t index, std::string* error) {
  modelChanged_ = placementChanged_ = false;
  std::string refused;
  TBuildingForm form;
  if (!Building_Load(map_, index, Owners, form, refused)) {
    if (error) *error = refused;
    return false;
  }
  Index = index;
  Form = std::move(form);
  // From here to the end of the method the handlers ignore the signals of the controls. The Draw
  // and Show helpers restore the value they found instead of lowering the flag, so it holds
  // through all these calls.
  loading_ = true;
  EditBuildingName->setText(Narrow(Form.Name));
  MemoBuildingDescription->setPlainText(Narrow(Form.Description));
  sIType->setValue(Form.Category);
  // A stored model above the table's count stays reachable: with 4 models and a stored 6 the range
  // is 0 to 6. Otherwise the box would clamp it, and the next store would change the building.
  sIOnType->setRange(0, std::max(Models(Form.Category) - 1, Form.Model));
  sIOnType->setValue(Form.Model);
  SetSpin(sSpinEditScale, Form.Scale);
  sSpinEditRotate->setValue(Form.Rotate);
  // DrawModel reads category and model from the two boxes, so both must be set before it.
  DrawModel();
  DrawCoat();
  ShowOwner();
  CheckBoxEntranceDeactive->setChecked(Form.EntranceClosed);
  CheckBoxUnknown->setChecked(Form.Unknown);
  // A kind without a row leaves the box without a selection, at index -1, and PullControls tests
  // for that.
  ComboBoxBuildingType->setCurrentIndex(Form.Kind);
  ShowModes();
  SetSpin(SpinEditDefenderAttack, Form.DefenderAttack);
  SetSpin(SpinEditGateDurability, Form.GateDurability);
  SetSpin(SpinEditBattleDefense, Form.BattleDefense);
  CheckBoxHideGarrison->setChecked(Form.HideGarrison);
  for (int s = 1; s <= 6; ++s) DrawGarrisonSlot(s);
  for (int k = 1; k <= 8; ++k) DrawItem(k);
  SpinEditGarrisonGold->setValue(std::max(Form.GarrisonGold, 0));  // no negative gold
  for (int r = 1; r <= 9; ++r) DrawRecruitSlot(r);
  for (int t = 0; t < 18; ++t) CheckBoxTrade[size_t(t)]->setChecked(Form.TradeFlags[size_t(t)]);
  CheckBoxHorse->setChecked(Form.TradeHorse);
  CheckBoxHorseItem->setChecked(Form.TradeHorseItem);
  CheckBoxBlackMarket->setChecked(Form.BlackMarket);
  for (size_t g = 0; g < 5; ++g) {
    SetSpin(SpinEditCount[g], Form.Trade[g].Count);
    SetSpin(SpinEditMin[g], Form.Trade[g].MinPrice);
    SetSpin(SpinEditMax[g], Form.Trade[g].MaxPrice);
    SetSpin(SpinEditMargin[g], Form.Trade[g].Margin);
  }
  for (int k = 1; k <= 8; ++k) DrawTrade(k);
  SetSpin(SpinEditUnitSupport, Form.UnitSupport);
  SetSpin(SpinEditGarrisonSupport, Form.GarrisonSupport);
  SetSpin(SpinEditGoldIncome, Form.GoldIncome);
  SetSpin(SpinEditControlDist, Form.ControlDistance);
  ShowControlList(true);
  loading_ = false;
  return true;
}

// Copies to Form what the controls hold, without touching the map, so the market test can use it
// too. Owner, coat, garrison, items, recruits and fixed goods are not read here because their
// handlers have already kept Form up to date.
void TEditBuilding::PullControls() {
  Form.Name = ToNarrow(EditBuildingName->text());
  Form.Description = ToNarrow(MemoBuildingDescription->toPlainText());
  Form.Category = sIType->value();
  Form.Model = sIOnType->value();
  Form.Scale = sSpinEditScale->value();
  Form.Rotate = sSpinEditRotate->value();
  Form.EntranceClosed = CheckBoxEntranceDeactive->isChecked();
  Form.Unknown = CheckBoxUnknown->isChecked();
  // A kind the text file names no line for stays as loaded.
  if (ComboBoxBuildingType->currentIndex() >= 0) Form.Kind = ComboBoxBuildingType->currentIndex();
  for (size_t m = 0; m < 10; ++m) Form.Modes[m] = CheckBoxMode[m]->isChecked();
  Form.DefenderAttack = SpinEditDefenderAttack->value();
  Form.GateDurability = SpinEditGateDurability->value();
  Form.BattleDefense = SpinEditBattleDefense->value();
  Form.HideGarrison = CheckBoxHideGarrison->isChecked();
  Form.GarrisonGold = SpinEditGarrisonGold->value();
  for (size_t t = 0; t < 18; ++t) Form.TradeFlags[t] = CheckBoxTrade[t]->isChecked();
  Form.TradeHorse = CheckBoxHorse->isChecked();
  Form.TradeHorseItem = CheckBoxHorseItem->isChecked();
  Form.BlackMarket = CheckBoxBlackMarket->isChecked();
  // The order in the braces is that of the group's fields: count, lowest price, highest price,
  // margin.
  for (size_t g = 0; g < 5; ++g)
    Form.Trade[g] = {SpinEditCount[g]->value(), SpinEditMin[g]->value(), SpinEditMax[g]->value(),
                     SpinEditMargin[g]->value()};
  Form.UnitSupport = SpinEditUnitSupport->value();
  Form.GarrisonSupport = SpinEditGarrisonSupport->value();
  Form.GoldIncome = SpinEditGoldIncome->value();
  Form.ControlDistance = SpinEditControlDist->value();
}

// Collects the controls and writes Form to the map. When Building_Store refuses, the error is
// shown and the change flags stay set, so a later successful store still refreshes the building.
bool TEditBuilding::StoreBuilding() {
  PullControls();
  std::string error;
  if (!Building_Store(Form, map_, Index, Owners, error)) {
    context_.ShowError(QString::fromStdString(error));
    return false;
  }
  // A change of model asks for a rebuild and skips the lighter update, even if scale or rotation
  // changed as well. The update is for a change of placement alone.
  if (modelChanged_ && context_.RebuildBuilding)
    context_.RebuildBuilding(Index);
  else if (placementChanged_ && !modelChanged_ && context_.UpdateBuilding)
    context_.UpdateBuilding(Index);
  modelChanged_ = placementChanged_ = false;
  return true;
}

// Saved is the result that Show_EditBuilding returns, so it is set only after the store was
// accepted, and the host is told after that too.
bool TEditBuilding::bbSaveClick() {
  if (!StoreBuilding()) return false;
  Saved = true;
  if (context_.SetModified) context_.SetModified();
  if (context_.BuildBuildingMenu) context_.BuildBuildingMenu();
  return true;
}

// The current building is stored before the step, and a refused store keeps the user on it with
// the edits intact. If the next one cannot be loaded, LoadBuilding leaves Index on the current
// building and the reason is shown.
void TEditBuilding::sbPrevNextClick(int32_t dir) {
  if (!StoreBuilding()) return;
  std::string error;
  const int32_t next = Building_Step(map_, Index, dir);
  if (!LoadBuilding(next, &error)) context_.ShowError(QString::fromStdString(error));
}

// Escape goes through the Exit button, so both leave the dialog by the same path. Keys that
// StepKey does not take go on to QDialog.
void TEditBuilding::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape)
    bbExit->click();
  else if (!StepKey(event, bbPrev, bbNext))
    QDialog::keyPressEvent(event);
}

// Empties a medal place on a double click. The event is swallowed, because Qt would otherwise
// treat it as a second press, and the resulting click would open the medal menu on the place that
// is now empty.
bool TEditBuilding::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick)
    for (int s = 1; s <= 6; ++s)
      for (int m = 0; m < 4; ++m)
        if (watched == Garrison[size_t(s)].Medals[size_t(m)]) {
          Form.Garrison[size_t(s)].Medals[size_t(m)] = 0;
          DrawGarrisonSlot(s);
          return true;
        }
  return QDialog::eventFilter(watched, event);
}

void TEditBuilding::PopupAt(QMenu& menu, QWidget* control) { PopupBelow(menu, control); }

// ---- Owner, modes and control list ------------------------------------------------------------------

void TEditBuilding::MenuSubArmyClick(int32_t tag) {
  Owner_ChooseGroup(Form, Owners, tag);
  ShowOwner();
  // Opens the army list at once so the choice can be completed. This must follow ShowOwner, which
  // enables the box just when there is more than one entry. Qt's offscreen platform shows no
  // windows, so the list is not opened there.
  if (cbOwner->isEnabled() && QGuiApplication::platformName() != "offscreen") cbOwner->showPopup();
}

// Rebuilds the owner box from Form each time, since its rows depend on the chosen kind group. A
// valid group lists its armies, -1 shows the single row "no owner", and other values leave the box
// empty.
void TEditBuilding::ShowOwner() {
  const bool was = loading_;
  loading_ = true;
  cbOwner->clear();
  const int32_t g = Form.OwnerGroup;
  if (g >= 0 && size_t(g) < Owners.Armies.size()) {
    // Each army adds exactly one row, the zero entry included, so the row number equals the
    // position in Owners.Armies[g], which is what Form.OwnerEntry holds.
    for (int32_t a : Owners.Armies[size_t(g)]) {
      if (a == 0) {
        cbOwner->addItem(g == 0 ? armyHero_ : noOwner_);
        continue;
      }
      const std::string& name =
          size_t(a) < map_.ArmyTexts.size() ? map_.ArmyTexts[size_t(a)].Name : std::string();
      cbOwner->addItem(QString::fromUtf8("№ %1 ").arg(a) + Narrow(name));
    }
    cbOwner->setCurrentIndex(Form.OwnerEntry);
    cbOwner->setEnabled(cbOwner->count() > 1);
    // The small button shows the first letter of the hero text for group 0 and the number for the
    // other groups.
    sbArmySelect->setText(g == 0 ? armyHero_.left(1) : QString::number(g));
  } else {
    if (g == -1) cbOwner->addItem(noOwner_);
    cbOwner->setCurrentIndex(g == -1 ? 0 : -1);
    cbOwner->setEnabled(false);
    sbArmySelect->setText("-");
  }
  // A group entry beyond the list shows no selection, and Form keeps its value.
  cbGroup->setCurrentIndex(Form.GroupEntry < cbGroup->count() ? Form.GroupEntry : -1);
  loading_ = was;
  cbGroupChange();
}

// Brings everything that depends on the group in line with Form: whether the group box can be
// used, the colour of the owner label and the three hero boxes. It reads Form, not the box, so
// Form must be up to date before the call.
void TEditBuilding::cbGroupChange() {
  cbGroup->setEnabled(Owner_GroupEnabled(Form));
  // Indexed by the number of the TOwnerColour value, so the order must follow that enum. Unchanged
  // has no entry here and is tested before the lookup; the label then keeps its last colour.
  static const QColor colours[] = {Qt::black, QColor(0, 128, 0), Qt::red, Qt::blue};
  const TOwnerColour colour = Owner_Colour(map_, Form.GroupEntry);
  if (colour != TOwnerColour::Unchanged) {
    QPalette palette = LabelOwner->palette();
    palette.setColor(QPalette::WindowText, colours[int(colour)]);
    LabelOwner->setPalette(palette);
  }
  const bool enabled = Owner_HeroBoxesEnabled(Form);
  const bool was = loading_;
  loading_ = true;
  CheckBoxKnight->setChecked(Form.ForKnight);
  CheckBoxMistic->setChecked(Form.ForMistic);
  CheckBoxBaroness->setChecked(Form.ForBaroness);
  loading_ = was;
  for (QCheckBox* box : {CheckBoxKnight, CheckBoxMistic, CheckBoxBaroness}) box->setEnabled(enabled);
}

// Shows the modes held in Form and enables the castle and village boxes as Building_CastleVillage
// decides from it. The other eight boxes are not touched in that respect. Garrison support can be
// edited only while the garrison mode is on.
void TEditBuilding::ShowModes() {
  const auto [castle, village] = Building_CastleVillage(Form);
  const bool was = loading_;
  loading_ = true;
  for (size_t m = 0; m < 10; ++m) CheckBoxMode[m]->setChecked(Form.Modes[m]);
  loading_ = was;
  CheckBoxMode[bmCastle]->setEnabled(castle);
  CheckBoxMode[bmVillage]->setEnabled(village);
  SpinEditGarrisonSupport->setEnabled(Form.Modes[bmGarrison]);
}

// Refills the list from Form.Kind and Form.ControlDistance and shows the heading that fits: label
// and distance box for a kind that controls others, one label for the rest.
void TEditBuilding::ShowControlList(bool loading) {
  ListBoxVillage->clear();
  const bool controlling = Building_Controlling(Form.Kind);
  SpinEditControlDist->setVisible(controlling);
  LabelControlDist->setVisible(controlling);
  LabelControlBuilding->setVisible(!controlling);
  for (int32_t j : Building_ControlList(map_, Index, Form.Kind, Form.ControlDistance, loading))
    ListBoxVillage->addItem(Narrow(map_.BuildingTexts[size_t(j)].Name));
}

// ---- Drawing -------------------------------------------------------------------------------------------

QString TEditBuilding::UnitText(int32_t type) const {
  // Zero is "not selected". The nine types from UnitGroupFirst on name a whole group:
  // UnitGroupFirst + 2 takes index 2, which is value 4 of the text key. Other types, and groups
  // without a text, go to Slot_UnitText.
  if (type == 0) return notSelect_;
  if (type >= UnitGroupFirst && type < UnitGroupFirst + 9 &&
      size_t(type - UnitGroupFirst) < recruitGroups_.size())
    return recruitGroups_[size_t(type - UnitGroupFirst)];
  return Slot_UnitText(context_.Rules, type, notSelect_);
}

QString TEditBuilding::ItemText(int32_t reference) const {
  return Slot_ItemText(context_.Rules, reference, notSelect_);
}

// Takes category and model from the boxes rather than from Form, so it shows what is on screen.
void TEditBuilding::DrawModel() {
  const int32_t category = sIType->value(), model = sIOnType->value();
  LabelN->setText(QString::fromStdString(Building_Label(Index, category, model)));
  const QImage& sheet = context_.BuildingSheet;
  // The table's first cells count from 1, hence the - 1. With a first cell of 5, model 2 gives
  // cell 6.
  const int32_t cell = size_t(category) < context_.CategoryFirstCell.size()
                           ? context_.CategoryFirstCell[size_t(category)] + model - 1
                           : -1;
  // The sheet has three cells in a row, each 92 pixels wide and high at a distance of 93. Cell 6
  // is column 0, row 2, so it starts at x 0, y 186.
  const QRect source(cell % 3 * 93, cell / 3 * 93, 92, 92);
  // A missing sheet, an unknown category or a cell outside the picture falls back to a text such
  // as "3.1" for category 3, model 1.
  if (cell >= 0 && !sheet.isNull() && sheet.rect().contains(source)) {
    ImageBuilding->setPixmap(QPixmap::fromImage(sheet.copy(source)));
  } else {
    ImageBuilding->setPixmap({});
    ImageBuilding->setText(QString("%1.%2").arg(category).arg(model));
  }
}

void TEditBuilding::DrawCoat() { Coat_Draw(ImageCoat, context_.CoatSheet, Form.Coat); }

// Redraws one row from Form. A type other than 0 enables count and weapon, but medals are shown
// just for positive types; for the others each place is drawn with 0.
void TEditBuilding::DrawGarrisonSlot(int32_t s) {
  TGarrisonRow& row = Form.Garrison[size_t(s)];
  TGarrisonControls& c = Garrison[size_t(s)];
  const bool unit = row.UnitType != 0;
  const TSlotPictures& pictures = context_.Pictures;
  ShowUnitCard(c.Unit, row.UnitType);
  const bool was = loading_;
  // Setting the count would otherwise run its handler, which calls this method again.
  loading_ = true;
  SetSpin(c.Count, row.Count);
  loading_ = was;
  Slot_ShowWeapon(c.Weapon, &pictures, unit, row.Weapon);
  // This works on the row in Form, not on a copy, and has to come before the medals are drawn so
  // that screen and data agree.
  Garrison_NormalizeMedals(row);
  for (size_t m = 0; m < 4; ++m) Slot_ShowMedal(c.Medals[m], &pictures, row.UnitType > 0 ? row.Medals[m] : 0);
  c.Count->setEnabled(unit);
  c.Weapon->setEnabled(unit);
}

void TEditBuilding::DrawItem(int32_t k) { ShowItemCard(ImageItem[size_t(k) - 1], Form.Items[size_t(k) - 1]); }
void TEditBuilding::DrawTrade(int32_t k) { ShowItemCard(ImageTrade[size_t(k) - 1], Form.FixedGoods[size_t(k) - 1]); }
// Without a UnitCard function an empty picture is passed along with the text, so the row still has
// a name to show. ShowItemCard does the same for items.
void TEditBuilding::ShowUnitCard(QLabel* label, int32_t type) {
  const QString text = UnitText(type);
  Slot_ShowCard(label, context_.Pictures.UnitCard ? context_.Pictures.UnitCard(type, text) : QImage(), text);
}
void TEditBuilding::ShowItemCard(QAbstractButton* button, int32_t reference) {
  const TSlotPictures& pictures = context_.Pictures;
  Slot_ShowPicture(button, pictures.ItemCard ? pictures.ItemCard(reference) : QImage(), ItemText(reference));
}

// Redraws one recruit row from its entry. Recruit_Apply works out the view first: which picture
// cell each button shows and which number boxes may be edited.
void TEditBuilding::DrawRecruitSlot(int32_t r) {
  THireEntry& slot = Form.Recruits[size_t(r) - 1];
  TRecruitControls& c = Recruit[size_t(r)];
  const TRecruitView view = Recruit_Apply(slot);
  ShowUnitCard(c.Unit, slot.UnitType);
  const bool was = loading_;
  loading_ = true;
  SetSpin(c.Max, slot.MaxCount);
  SetSpin(c.Cur, slot.StartCount);
  SetSpin(c.Add, slot.Days);
  loading_ = was;
  // Value 1 of a mode's texts names the set flag, value 2 the clear one; the class texts go by class.
  const int32_t hints[4] = {slot.RecruitMode, view.HeroCell == 4 ? 0 : 1, view.ArmiesCell == 6 ? 0 : 1,
                            view.GarrisonCell == 8 ? 0 : 1};
  const int32_t cells[4] = {view.ClassCell, view.HeroCell, view.ArmiesCell, view.GarrisonCell};
  for (size_t mode = 0; mode < 4; ++mode) {
    const std::vector<QString>& texts = modeHints_[mode];
    // The size test also covers texts that were not found: modeHints_ is then empty and the button
    // gets no hint.
    const QString hint =
        view.Filled && size_t(hints[mode]) < texts.size() ? texts[size_t(hints[mode])] : QString();
    c.Modes[mode]->setToolTip(hint);
    // Without the sheet the cell's number stands for its picture.
    Slot_ShowPicture(c.Modes[mode], view.Filled ? Slot_StripCell(context_.Pictures.Recruit, cells[mode]) : QImage(),
                     view.Filled ? QString::number(cells[mode]) : QString());
    c.Modes[mode]->setEnabled(view.Filled);
  }
  c.Max->setEnabled(view.MaxEnabled);
  c.Cur->setEnabled(view.CurEnabled);
  c.Add->setEnabled(view.Filled);
}

// ---- Market test ------------------------------------------------------------------------------------

void TEditBuilding::sbMarketTestClick() {
  // The button works as a switch: a second click hides the result and brings the two boxes back.
  if (PanelItemTest->isVisible()) {
    GroupBoxFixItems->show();
    GroupBoxIncome->show();
    PanelItemTest->hide();
    return;
  }
  // The test runs on what the controls show now, stored or not, and leaves the map alone.
  PullControls();
  // Starts from an empty list, because without rules only the fixed goods are copied to its front
  // and the remaining places must stay 0.
  MarketList = {};
  if (context_.Rules)
    MarketList = Building_MarketTest(Form, *context_.Rules);
  else
    std::copy(Form.FixedGoods.begin(), Form.FixedGoods.end(), MarketList.begin());
  // A label that has not been laid out yet can be smaller than its minimum, so the minimum of 600
  // by 175 is taken as the lower limit. Each cell is then at least 150 by 25.
  const QSize size = MarketImage->size().expandedTo(MarketImage->minimumSize());
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  const int w = size.width() / 4, h = size.height() / 7;
  for (int i = 0; i < MarketCards; ++i) {
    // Cards run left to right, four in a row, with a gap of two pixels: at 150 by 25, card 5
    // starts at x 150, y 25 and measures 148 by 23.
    const QRect card(w * (i % 4), h * (i / 4), w - 2, h - 2);
    // The item's list card, cut to its column; without cards, a framed name.
    const QImage picture = context_.Pictures.ItemCard ? context_.Pictures.ItemCard(MarketList[size_t(i)]) : QImage();
    if (!picture.isNull()) {
      painter.drawImage(card.topLeft(), picture, QRect(QPoint(0, 0), card.size()));
      continue;
    }
    painter.drawRect(card);
    painter.drawText(card.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     ItemText(MarketList[size_t(i)]));
  }
  // Painting has to be finished before the picture is turned into a pixmap.
  painter.end();
  MarketImage->setPixmap(QPixmap::fromImage(picture));
  GroupBoxFixItems->hide();
  GroupBoxIncome->hide();
  PanelItemTest->show();
}

bool Show_EditBuilding(QWidget* parent, TMapScenario& map, int32_t index, TIniFile& texts,
                       const TEditBuildingContext& context) {
  // Checked before the dialog is built, so a bad index shows nothing and returns false.
  if (!Building_Valid(map, index)) return false;
  // The dialog is created before the record is checked, because Building_Open needs the owner
  // lists that the constructor fills.
  TEditBuilding form(parent, map, texts, context);
  std::string error;
  TBuildingForm opened;
  std::function<void(int32_t)> fill;
  // The preset is used in its full form, as with the D button. The function holds a reference to
  // context and is used only within this call.
  if (context.AutoFillBuilding) fill = [&context](int32_t i) { context.AutoFillBuilding(i, true); };
  // The form filled here is not used further; LoadBuilding below reads the record again, after any
  // preset has been applied.
  const bool ok = Building_Open(map, index, form.Owners, fill, opened, error);
  // The refused field is named once; the preset took its place.
  if (!error.empty()) {
    // The message can appear although opening succeeded, and the dialog still follows then. It
    // belongs to the parent window because the dialog is not on screen yet.
    if (context.ShowError)
      context.ShowError(QString::fromStdString(error));
    else
      QMessageBox::critical(parent, form.windowTitle(), QString::fromStdString(error));
  }
  if (!ok || !form.LoadBuilding(index)) return false;
  form.exec();
  // True once a Save click was accepted, even if the dialog was later left with Exit.
  return form.Saved;
}

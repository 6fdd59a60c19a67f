/*
 * Builds the unit database dialog and moves one unit at a time between the rules tables and its
 * controls. Editor holds the filter, the list and the current unit: positive numbers are unit
 * types, negative ones named characters, 0 is none. ShowUnit fills the controls, ReadControls
 * turns them back into a record, and StoreUnit hands that to Editor. A change of equipment, kind
 * or statistics runs on through the equipment lists and the estimate to the strength, and the
 * Loading flag holds this back while ShowUnit is setting controls.
 */
#include "editor/Info_Unit/InfoUnitWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "editor/Info_Items/InfoPreview.h"
#include "editor/Option/FormTexts.h"
#include "gamedata/Global/Units.h"
#include "platform/System/CodePage.h"

using info_form::Make;

namespace {

// The index is the statistic's number in the stored arrays. The words also form component names
// such as SpinEditHits and sLabelHits1, so changing one changes the name under which its controls
// get their texts.
const char* const StatNames[8] = {"Hits",       "Initiative", "AttackBlow", "AttackShot",
                                  "MagicPower", "Defense",    "Protect",    "Will"};
const char* const BonusGroupNames[8] = {"Live",  "Attack",  "Defense",  "Spirit",
                                        "PLive", "PAttack", "PDefense", "PSpirit"};
// Lowest and highest entry for each statistic, in the order of StatNames. Qt's spin boxes cut a
// value to their range, so Hits of 5 would be shown as 10.
constexpr int32_t StatRanges[8][2] = {{10, 250}, {1, 250}, {0, 250}, {0, 250},
                                      {0, 250},  {0, 250}, {0, 250}, {0, 99}};
// Qt's index for "nothing selected". ReadControls takes it as an order to keep the stored value
// for the lists it reads through its line helper.
constexpr int32_t kNoLine = -1;
constexpr int32_t kBaseUnitPicker = 4;  // the picker kind of the unit trees

// The key's lines, or the keyword words from `first` on where the texts have none.
template <size_t N>
void FillLines(QComboBox* combo, TIniFile& texts, const char* key,
               const std::array<std::string_view, N>& words, size_t first = 0, size_t count = N) {
  combo->clear();
  QStringList lines = info_form::ReadLines(texts, key);
  // Line i must stand for code first + i, so the words fill in from where the texts stop: with 2
  // text lines and 4 words, words 2 and 3 are added. Surplus text lines are cut, since they would
  // stand for codes that do not exist.
  for (size_t i = size_t(lines.size()); i < count && first + i < N; ++i)
    lines << QString::fromUtf8(words[first + i].data(), int(words[first + i].size()));
  while (size_t(lines.size()) > count) lines.removeLast();
  combo->addItems(lines);
  combo->setMaxVisibleItems(std::max(10, int(lines.size())));
}

QString FromShort(const std::string& text) { return QString::fromStdU16String(Narrow_ToWide(text)); }

// Item i (1..MaxItems) as the lists show it.
QString ItemName(const TRulesTables& rules, int32_t i) {
  const TItems& item = rules.ItemTable[i];
  return QString::fromStdU16String(
      RulesText_Wide(rules.ItemNames[i].Name, item.Name.Get(), sizeof(item.Name.Chars)));
}

// The line for a value, none when the list has no such line.
void SetLine(QComboBox* combo, int32_t line) {
  // A code past the end of the list selects nothing instead of a wrong line, which lets
  // ReadControls leave that code alone.
  combo->setCurrentIndex(line < combo->count() ? line : kNoLine);
}

}  // namespace

// Editor reads the context before context_ moves it away. Members are built in declaration order,
// so Editor has to stay declared ahead of context_. NamedCount is dereferenced here and must not
// be null, while Data may be null and then counts as no current mod.
TInfoUnit::TInfoUnit(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoUnitContext context)
    : QDialog(parent),
      Editor(rules, context.Names, *context.NamedCount, context.Map,
             context.Data && !context.Data->CurrentModPath.empty()),
      rules_(rules),
      context_(std::move(context)) {
  setObjectName("InfoUnit");
  info_form::DefaultShowError(context_.ShowError, this);
  // Without the section the fallbacks given in the code are used and the component texts are not
  // applied.
  const bool section = texts.SelectSection("Units");
  const auto text = [&](const char* key, const char* fallback) {
    return section ? info_form::Whole(texts, key, fallback) : QString(fallback);
  };
  setWindowTitle(text("Caption", "Units"));
  newName_ = text("NewNPCname", "New character").toStdString();
  noHand_ = text("NoHand", "(empty hand)");
  noHelm_ = text("NoHelm", "(no helmet)");
  noArmor_ = text("NoArmor", "(no armour)");
  usedHand_ = text("UsedHand", "(hand in use)");
  notSelected_ = text("NotSelect", "-");
  const QString noProperty = text("NoProperti", "-");

  auto* outer = new QHBoxLayout(this);
  outer->addLayout(
      info_form::RecordColumn(this, "ComboBoxType", ComboBoxType, sbAdd, sbDel, "ListBoxUnit", ListBoxUnit));

  auto* main = new QGridLayout;
  int row = 0;
  ImageUnit = Make<QToolButton>(this, "ImageUnit");
  ImageUnit->setFixedSize(65, 75);
  ImageUnit->setIconSize(QSize(63, 73));
  main->addWidget(ImageUnit, row, 0, 3, 1);
  LabelN = Make<QLabel>(this, "LabelN");
  LabelUnitName = Make<QLabel>(this, "LabelUnitName", "Name");
  EditNameUnit = Make<QLineEdit>(this, "EditNameUnit");
  EditNameUnit->setMaxLength(40);
  SpinEditLevel = Make<QSpinBox>(this, "SpinEditLevel");
  SpinEditLevel->setRange(1, 9);
  EditTagName = Make<QLineEdit>(this, "EditTagName");
  EditTagName->setMaxLength(32);
  main->addWidget(LabelN, row, 1), main->addWidget(LabelUnitName, row, 2);
  main->addWidget(EditNameUnit, row, 3, 1, 3);
  main->addWidget(Make<QLabel>(this, "LabelLevel", "Level"), row, 6), main->addWidget(SpinEditLevel, row, 7);
  main->addWidget(Make<QLabel>(this, "LabelTagName", "Tag"), row, 8), main->addWidget(EditTagName, row, 9);
  ++row;
  ComboBoxUnitType = Make<QComboBox>(this, "ComboBoxUnitType");
  ComboBoxUnitKind = Make<QComboBox>(this, "ComboBoxUnitKind");
  ComboBoxUnitSex = Make<QComboBox>(this, "ComboBoxUnitSex");
  ComboBoxSortGroup = Make<QComboBox>(this, "ComboBoxSortGroup");
  main->addWidget(ComboBoxUnitType, row, 1, 1, 2);
  main->addWidget(Make<QLabel>(this, "LabelUnitKind", "Kind"), row, 3),
      main->addWidget(ComboBoxUnitKind, row, 4);
  main->addWidget(ComboBoxUnitSex, row, 5);
  main->addWidget(Make<QLabel>(this, "LabelSortGroup", "Group"), row, 6);
  main->addWidget(ComboBoxSortGroup, row, 7);
  ++row;
  ComboBoxLevelUp = Make<QComboBox>(this, "ComboBoxLevelUp");
  ComboBoxAlignment = Make<QComboBox>(this, "ComboBoxAlignment");
  ComboBoxArmor = Make<QComboBox>(this, "ComboBoxArmor");
  ComboBoxShield = Make<QComboBox>(this, "ComboBoxShield");
  ComboBoxInGarrison = Make<QComboBox>(this, "ComboBoxInGarrison");
  main->addWidget(Make<QLabel>(this, "LabelSpetialization", "Class"), row, 1);
  main->addWidget(ComboBoxLevelUp, row, 2), main->addWidget(ComboBoxAlignment, row, 3);
  main->addWidget(Make<QLabel>(this, "LabelDefenseType", "Defence"), row, 4);
  main->addWidget(ComboBoxArmor, row, 5), main->addWidget(ComboBoxShield, row, 6);
  main->addWidget(Make<QLabel>(this, "LabelInGarrison", "Garrison"), row, 7);
  main->addWidget(ComboBoxInGarrison, row, 8);
  ++row;
  const char* const weaponNames[3] = {"ComboBoxPrimaryWeapon", "ComboBoxSecondaryWeapon1",
                                      "ComboBoxSecondaryWeapon2"};
  main->addWidget(Make<QLabel>(this, "LabelWeapon", "Weapons"), row, 1);
  for (size_t w = 0; w < 3; ++w) {
    Weapons[w] = Make<QComboBox>(this, weaponNames[w]);
    main->addWidget(Weapons[w], row, 2 + int(w));
  }
  CheckBoxPlusDagger = Make<QCheckBox>(this, "CheckBoxPlusDagger", "Dagger");
  CheckBoxHorse = Make<QCheckBox>(this, "CheckBoxHorse", "Horse");
  main->addWidget(CheckBoxPlusDagger, row, 5), main->addWidget(CheckBoxHorse, row, 6);
  ++row;
  RadioButtonNoble = Make<QRadioButton>(this, "RadioButtonNoble", "Noble");
  RadioButtonArmy = Make<QRadioButton>(this, "RadioButtonArmy", "Army");
  RadioButtonPeasant = Make<QRadioButton>(this, "RadioButtonPeasant", "Peasant");
  RadioButtonTrash = Make<QRadioButton>(this, "RadioButtonTrash", "Trash");
  CheckBoxAllWeapon = Make<QCheckBox>(this, "CheckBoxAllWeapon", "Any weapon");
  CheckBoxAllDefence = Make<QCheckBox>(this, "CheckBoxAllDefence", "Any armour");
  {
    int column = 1;
    for (QWidget* w :
         std::initializer_list<QWidget*>{RadioButtonNoble, RadioButtonArmy, RadioButtonPeasant,
                                         RadioButtonTrash, CheckBoxAllWeapon, CheckBoxAllDefence})
      main->addWidget(w, row, column++);
  }
  ++row;
  ComboBoxEHandR = Make<QComboBox>(this, "ComboBoxEHandR");
  ComboBoxEHandL = Make<QComboBox>(this, "ComboBoxEHandL");
  ComboBoxEHelm = Make<QComboBox>(this, "ComboBoxEHelm");
  ComboBoxEArmor = Make<QComboBox>(this, "ComboBoxEArmor");
  main->addWidget(Make<QLabel>(this, "LabelEquipment", "Equipment"), row, 1);
  main->addWidget(ComboBoxEHandR, row, 2, 1, 2), main->addWidget(ComboBoxEHandL, row, 4, 1, 2);
  main->addWidget(ComboBoxEHelm, row, 6, 1, 2), main->addWidget(ComboBoxEArmor, row, 8, 1, 2);
  ++row;
  CheckBoxReplaceHead = Make<QCheckBox>(this, "CheckBoxReplaceHead", "Head");
  ComboBoxReplaceHead = Make<QComboBox>(this, "ComboBoxReplaceHead");
  ComboBoxLineName = Make<QComboBox>(this, "ComboBoxLineName");
  main->addWidget(CheckBoxReplaceHead, row, 1), main->addWidget(ComboBoxReplaceHead, row, 2, 1, 2);
  main->addWidget(Make<QLabel>(this, "LabelLineName", "Line"), row, 4);
  main->addWidget(ComboBoxLineName, row, 5, 1, 2);
  ++row;
  // The statistics' columns: base and growth, the estimate with the equipment and after one to
  // three level-ups, then the bonus lists.
  static constexpr const char* columns[8][2] = {
      {"LabelColumnBase", "Base"},         {"LabelColumnGrowth", "Growth"},     {"LabelColumnNow", "Equipped"},
      {"LabelColumnLevel1", "Level +1"},   {"LabelColumnLevel2", "Level +2"},   {"LabelColumnLevel3", "Level +3"},
      {"LabelColumnBonus", "Bonuses"},     {"LabelColumnBonusAdd", "Added bonuses"}};
  for (int32_t c = 0; c < 8; ++c) main->addWidget(Make<QLabel>(this, columns[c][0], columns[c][1]), row, 2 + c);
  ++row;
  for (int32_t s = 0; s < 8; ++s, ++row) {
    const std::string name = StatNames[s];
    StatCaptions[size_t(s)] = Make<QLabel>(this, ("Label" + name).c_str(), StatNames[s]);
    BaseStats[size_t(s)] = Make<QSpinBox>(this, ("SpinEdit" + name).c_str());
    BaseStats[size_t(s)]->setRange(StatRanges[s][0], StatRanges[s][1]);
    Growth[size_t(s)] = Make<QDoubleSpinBox>(this, ("SpinEdit_d" + name).c_str());
    // One decimal is all the record can hold, as growth is stored as a whole part and tenths.
    Growth[size_t(s)]->setDecimals(1);
    Growth[size_t(s)]->setSingleStep(1);
    Growth[size_t(s)]->setRange(0, s == 0 ? 9 : 99.9);
    main->addWidget(StatCaptions[size_t(s)], row, 1);
    main->addWidget(BaseStats[size_t(s)], row, 2), main->addWidget(Growth[size_t(s)], row, 3);
    for (size_t k = 0; k < 4; ++k) {
      // Column 0 is the estimate with the equipment and has no digit in its name; columns 1 to 3
      // are the level-ups, such as sLabelHits1.
      const std::string label = "sLabel" + name + (k == 0 ? std::string() : std::to_string(k));
      Estimate[size_t(s)][k] = Make<QLabel>(this, label.c_str(), "0");
      main->addWidget(Estimate[size_t(s)][k], row, 4 + int(k));
    }
    // The bonus lists beside the statistics: groups 1..4 then 5..8, two lists each.
    for (size_t pair = 0; pair < 2; ++pair) {
      // Row 5 with pair 1 gives list 11, which is group index 5, second list: ComboBoxPAttack2.
      // Lists 0 to 7 therefore hold the calculated bonuses and 8 to 15 the added ones, a split
      // that ShowUnit, ReadControls and UpdateStatEstimate rely on.
      const size_t list = size_t(s) * 2 + pair;
      const std::string bonus =
          std::string("ComboBox") + BonusGroupNames[list / 2] + std::to_string(list % 2 + 1);
      BonusLists[list] = Make<QComboBox>(this, bonus.c_str());
      main->addWidget(BonusLists[list], row, 8 + int(pair));
    }
  }
  SpinEditStrengthMultipler = Make<QSpinBox>(this, "SpinEditStrengthMultipler");
  SpinEditStrengthMultipler->setRange(0, 1000000);
  sbTacticCost = Make<QPushButton>(this, "sbTacticCost", "0");
  SpinEditCostGold = Make<QSpinBox>(this, "SpinEditCostGold");
  SpinEditCostGold->setRange(0, 100000000);
  SpinEditStartExpirience = Make<QSpinBox>(this, "SpinEditStartExpirience");
  SpinEditStartExpirience->setRange(0, 100000000);
  SpinEditLevelMultipler = Make<QSpinBox>(this, "SpinEditLevelMultipler");
  SpinEditLevelMultipler->setRange(0, 1000000);
  main->addWidget(Make<QLabel>(this, "LabelBattleValue", "Strength"), row, 1);
  main->addWidget(SpinEditStrengthMultipler, row, 2), main->addWidget(sbTacticCost, row, 3);
  main->addWidget(Make<QLabel>(this, "LabelCostGold", "Cost"), row, 4),
      main->addWidget(SpinEditCostGold, row, 5);
  main->addWidget(Make<QLabel>(this, "LabelExperience", "Experience"), row, 6);
  main->addWidget(SpinEditStartExpirience, row, 7);
  main->addWidget(Make<QLabel>(this, "LabelPercent", "Level %"), row, 8);
  main->addWidget(SpinEditLevelMultipler, row, 9);
  ++row;
  CheckBoxUsed = Make<QCheckBox>(this, "CheckBoxUsed", "Used");
  // The box only displays the state: ShowUnit sets it and then calls CheckBoxUsedClick itself.
  CheckBoxUsed->setEnabled(false);
  FilenameEdit = Make<QLineEdit>(this, "FilenameEdit");
  FilenameEdit->setMaxLength(50);
  CheckBoxUseQuiver = Make<QCheckBox>(this, "CheckBoxUseQuiver", "Quiver");
  EditVoiceTag = Make<QLineEdit>(this, "EditVoiceTag");
  EditVoiceTag->setMaxLength(32);
  main->addWidget(CheckBoxUsed, row, 1), main->addWidget(FilenameEdit, row, 2, 1, 3);
  main->addWidget(CheckBoxUseQuiver, row, 5);
  main->addWidget(Make<QLabel>(this, "LabelVoiceTag", "Voice"), row, 6),
      main->addWidget(EditVoiceTag, row, 7);
  ++row;
  // Unit types: the fall sound and the next units; named characters: the base unit.
  sGroupBoxMedia = Make<QGroupBox>(this, "sGroupBoxMedia");
  auto* media = new QGridLayout(sGroupBoxMedia);
  FilenameEditFallSound = Make<QLineEdit>(sGroupBoxMedia, "FilenameEditFallSound");
  FilenameEditFallSound->setMaxLength(50);
  EditFallSoundDelay = Make<QLineEdit>(sGroupBoxMedia, "EditFallSoundDelay");
  media->addWidget(Make<QLabel>(sGroupBoxMedia, "LabelFallSound", "Fall"), 0, 0);
  media->addWidget(FilenameEditFallSound, 0, 1), media->addWidget(EditFallSoundDelay, 0, 2);
  for (size_t k = 0; k < 3; ++k) {
    NextUnits[k] = Make<QToolButton>(sGroupBoxMedia, ("sbSelectUnit" + std::to_string(k + 1)).c_str());
    // The size of the card that DrawUnitCard paints.
    NextUnits[k]->setIconSize(QSize(175, 25));
    media->addWidget(NextUnits[k], 1, int(k));
  }
  sGroupBoxNPC = Make<QGroupBox>(this, "sGroupBoxNPC");
  auto* npc = new QGridLayout(sGroupBoxNPC);
  sbSelectBaseUnit = Make<QToolButton>(sGroupBoxNPC, "sbSelectBaseUnit");
  sbSelectBaseUnit->setIconSize(QSize(175, 25));
  CheckBoxSpecTTX = Make<QCheckBox>(sGroupBoxNPC, "CheckBoxSpecTTX", "Own statistics");
  CheckBoxImportantNPC = Make<QCheckBox>(sGroupBoxNPC, "CheckBoxImportantNPC", "Important");
  LabelUID = Make<QLabel>(sGroupBoxNPC, "LabelUID");
  npc->addWidget(sbSelectBaseUnit, 0, 0), npc->addWidget(CheckBoxSpecTTX, 0, 1);
  npc->addWidget(CheckBoxImportantNPC, 0, 2), npc->addWidget(LabelUID, 0, 3);
  // Both boxes share one grid cell. ShowUnit shows the first for a unit type, the second for a
  // named character and neither when there is no unit.
  main->addWidget(sGroupBoxMedia, row, 1, 1, 9), main->addWidget(sGroupBoxNPC, row, 1, 1, 9);
  ++row;
  auto* buttons = new QHBoxLayout;
  bbCalkStrength = Make<QPushButton>(this, "bbCalkStrength", "Rate all");
  bbSave = Make<QPushButton>(this, "bbSave", "Save");
  sbGenerateAll = Make<QPushButton>(this, "sbGenerateAll", "Generate");
  sbGenerateAll->hide();
  Lang.emplace(this, context_.TextLanguage, [this](int32_t from, int32_t to) {
    if (context_.Names) UnitNamesByLanguage_Switch(rules_, *context_.Names, from, to);
  });
  bbLang = Lang->Button;
  // Hidden as the language button is: the named characters' own file alone.
  sbNPC_load = Make<QPushButton>(this, "sbNPC_load", "Load characters");
  sbNPC_save = Make<QPushButton>(this, "sbNPC_save", "Save characters");
  sbNPC_load->hide(), sbNPC_save->hide();
  bbClose = Make<QPushButton>(this, "bbClose", "Close");
  buttons->addStretch();
  for (QPushButton* b : {bbCalkStrength, bbSave, bbLang, sbNPC_load, sbNPC_save, sbGenerateAll, bbClose})
    buttons->addWidget(b);
  main->addLayout(buttons, row, 0, 1, 10);
  outer->addLayout(main);

  // Texts by component, then every list's lines by its key (keywords where the texts have none).
  if (section) ApplyFormTexts(*this, texts, TFormKind::Options);
  info_form::FillCombo(ComboBoxType, texts, UnitFilterNamed + 1);
  for (int32_t line = 10; line <= 12; ++line)
    ComboBoxType->setItemData(line, QColor(Qt::gray), Qt::ForegroundRole);
  static constexpr std::array<std::string_view, 4> natures = {"People", "Other", "Undead", "Animal"};
  FillLines(ComboBoxUnitType, texts, "ComboBoxUnitType", natures);
  // Read once for each of the four natures, because ComboBoxUnitTypeChange refills the kind list
  // whenever the nature changes.
  for (size_t nature = 0; nature < 4; ++nature)
    kindLines_[nature] =
        info_form::ReadLines(texts, ("ComboBoxUnitKind" + std::to_string(nature + 1)).c_str());
  FillLines(ComboBoxUnitSex, texts, "ComboBoxUnitSex", SexNames);
  FillLines(ComboBoxSortGroup, texts, "ComboBoxSortGroup", SortGroupNames);
  FillLines(ComboBoxLevelUp, texts, "ComboBoxLevelUp", LevelUpNames);
  FillLines(ComboBoxAlignment, texts, "ComboBoxAlignment", AlignmentNames);
  FillLines(ComboBoxArmor, texts, "ComboBoxArmor", ArmorNames);
  FillLines(ComboBoxShield, texts, "ComboBoxShield", ShieldNames);
  FillLines(ComboBoxInGarrison, texts, "ComboBoxInGarrison", GarrisonRoleNames);
  FillLines(Weapons[0], texts, "ComboBoxPrimaryWeapon", WeaponKindNames);
  // The three weapon lists must have the same lines, since a line number is stored directly as the
  // weapon code.
  for (size_t w = 1; w < 3; ++w)
    for (int32_t i = 0; i < Weapons[0]->count(); ++i) Weapons[w]->addItem(Weapons[0]->itemText(i));
  // Line 0 none, line i the kind code i + 11.
  ComboBoxLineName->addItem(notSelected_);
  {
    QStringList names = info_form::ReadLines(texts, "ComboBoxLineName");
    for (size_t code = 12; code < UnitKindNames.size(); ++code)
      ComboBoxLineName->addItem(code - 12 < size_t(names.size())
                                    ? names[int(code - 12)]
                                    : QString::fromUtf8(UnitKindNames[code].data()));
  }
  for (int32_t i = 1; i <= std::min(rules_.ItemCount, MaxItems); ++i)
    if (rules_.ItemTable[i].MainType == 35) {
      // HeadItems and the combo box are filled together, so line k of the box always means item
      // HeadItems[k]. ShowUnit and ReadControls translate through it in both directions.
      HeadItems.push_back(i);
      ComboBoxReplaceHead->addItem(ItemName(rules_, i));
    }
  for (size_t list = 0; list < BonusLists.size(); ++list) {
    const int32_t group = int32_t(list / 2) + 1;
    BonusLists[list]->addItem(noProperty);
    // Position m in the codes is also the bonus's place in the group's table, so the names added
    // here line up with the codes that ReadControls fetches.
    const std::vector<uint8_t>& codes = Editor.Bonus.CodeAtPosition[size_t(group - 1)];
    for (size_t m = 1; m < codes.size(); ++m) {
      const TBonusTTX& bonus = rules_.BonusTTXTable[group][int32_t(m)];
      QString name = QString::fromStdU16String(bonus.Name);
      if (group >= 5 && bonus.Active) name += " <>";
      BonusLists[list]->addItem(name);
    }
    // Groups 1 to 4 stay locked, because UpdateStatEstimate works out their bonuses and would
    // overwrite a choice.
    BonusLists[list]->setEnabled(group >= 5);
  }

  // activated and clicked come from the user's own actions and not from setCurrentIndex or
  // setChecked, so filling these controls in code starts no handler. valueChanged of the spin
  // boxes does fire on setValue, which is why their handler tests Loading.
  connect(ComboBoxType, &QComboBox::activated, this, [this] { ComboBoxTypeChange(); });
  connect(ListBoxUnit, &QListWidget::itemClicked, this, [this] { ListBoxUnitClick(); });
  connect(sbAdd, &QPushButton::clicked, this, [this] { sbAddClick(); });
  connect(sbDel, &QPushButton::clicked, this, [this] { sbDelClick(); });
  connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
  connect(bbCalkStrength, &QPushButton::clicked, this, [this] { bbCalkStrengthClick(); });
  connect(sbGenerateAll, &QPushButton::clicked, this, [this] { sbGenerateAllClick(); });
  connect(bbLang, &QPushButton::clicked, this, [this] { bbLangClick(); });
  connect(sbNPC_load, &QPushButton::clicked, this, [this] { sbNPC_loadClick(); });
  connect(sbNPC_save, &QPushButton::clicked, this, [this] { sbNPC_saveClick(); });
  connect(sbTacticCost, &QPushButton::clicked, this, [this] { sbTacticCostClick(); });
  connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);
  // The kind list has to be refilled first, because the equipment lists are then worked out from
  // the new nature and kind.
  connect(ComboBoxUnitType, &QComboBox::activated, this, [this] {
    ComboBoxUnitTypeChange();
    ComboBoxEquipmentChange();
  });
  for (QComboBox* c : {ComboBoxUnitKind, ComboBoxLevelUp})
    connect(c, &QComboBox::activated, this, [this] {
      CheckBoxUseQuiver->setEnabled(ComboBoxLevelUp->currentIndex() == 1);
      ComboBoxEquipmentChange();
    });
  for (QComboBox* c : {ComboBoxEHandR, ComboBoxEHandL, ComboBoxEHelm, ComboBoxEArmor, ComboBoxReplaceHead,
                       ComboBoxArmor, ComboBoxShield, ComboBoxInGarrison, Weapons[0], Weapons[1], Weapons[2]})
    connect(c, &QComboBox::activated, this, [this] { ComboBoxEquipmentChange(); });
  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{CheckBoxAllWeapon, CheckBoxAllDefence, RadioButtonNoble,
                                               RadioButtonArmy, RadioButtonPeasant, RadioButtonTrash})
    connect(b, &QAbstractButton::clicked, this, [this] { ComboBoxEquipmentChange(); });
  for (QSpinBox* s : BaseStats) connect(s, &QSpinBox::valueChanged, this, [this] { SpinEditTTXChange(); });
  for (QDoubleSpinBox* s : Growth)
    connect(s, &QDoubleSpinBox::valueChanged, this, [this] { SpinEditTTXChange(); });
  connect(SpinEditStrengthMultipler, &QSpinBox::valueChanged, this, [this] { SpinEditTTXChange(); });
  connect(CheckBoxReplaceHead, &QCheckBox::clicked, this, [this] { CheckBoxReplaceHeadClick(); });
  for (QToolButton* b : NextUnits)
    connect(b, &QToolButton::clicked, this, [this, b] { sbSelectUnitClick(b); });
  connect(sbSelectBaseUnit, &QToolButton::clicked, this, [this] { sbSelectUnitClick(sbSelectBaseUnit); });
  info_form::KeepFileNameOnly(FilenameEdit);
  info_form::KeepFileNameOnly(FilenameEditFallSound);
  ListBoxUnit->installEventFilter(this);

  // Setting the index emits no activated signal, so the handler is called by hand. It has to come
  // after the controls and lists above are complete, since it goes on to ShowUnit, which fills
  // them.
  ComboBoxType->setCurrentIndex(0);
  ComboBoxTypeChange();
  bbSave->setEnabled(Editor.CanSave());
}

TUnitRules TInfoUnit::UnitRules() const { return {rules_, context_.AI ? *context_.AI : defaultAI_}; }

// The rows follow Editor.ListUnits, so a row number can be passed to Editor.Show as it is. Units
// not in use are drawn in red. Setting the current row does not emit itemClicked, so nothing is
// stored by it.
void TInfoUnit::FillListBox() {
  ListBoxUnit->clear();
  for (const int32_t unit : Editor.ListUnits) {
    auto* line = new QListWidgetItem(QString::fromStdU16String(Editor.Fields(unit).Name), ListBoxUnit);
    if (!rules_.UnitTypeTable[unit].Used) line->setForeground(QColor(Qt::red));
  }
  ListBoxUnit->setCurrentRow(Editor.CurrentLine);
}

void TInfoUnit::UpdateButtons() {
  sbAdd->setEnabled(Editor.CanAdd());
  sbDel->setEnabled(Editor.CanDelete());
}

void TInfoUnit::ComboBoxTypeChange() {
  // The unit on screen is not stored first.
  if (!Editor.SelectFilter(ComboBoxType->currentIndex(), newName_)) {
    // When the filter is refused, the list and the controls still belong to the old one, so only
    // the combo box goes back.
    ComboBoxType->setCurrentIndex(Editor.PreviousFilter);
    return;
  }
  CheckBoxImportantNPC->setVisible(Editor.NamedMode);
  FillListBox();
  ShowUnit();
  UpdateButtons();
}

// The store has to come first: it writes to Editor's current unit and line, which Show then
// replaces.
void TInfoUnit::ListBoxUnitClick() {
  StoreUnit();
  Editor.Show(ListBoxUnit->currentRow());
  ShowUnit();
  UpdateButtons();
}

void TInfoUnit::ListBoxUnitEnter() {
  if (Editor.CurrentUnit != 0) StoreUnit();
}

bool TInfoUnit::eventFilter(QObject* watched, QEvent* event) {
  // The edits survive a change of the filter when the list had the focus in between.
  if (watched == ListBoxUnit && event->type() == QEvent::FocusIn) ListBoxUnitEnter();
  return QDialog::eventFilter(watched, event);
}

// The button's Tag property is more than a display aid: ReadControls reads it back as the unit's
// TypeIndex.
void TInfoUnit::ShowPicture(int32_t index) {
  // The portrait the game shows for the unit type of that index; its number without one.
  ImageUnit->setProperty("Tag", index);
  QPixmap portrait;
  if (context_.Data && index >= 1 && index <= rules_.UnitCount)
    portrait = info_form::PicturePreview(Unit_PortraitFile(rules_.UnitTypeTable[index], *context_.Data),
                                         ImageUnit->iconSize(), palette().color(QPalette::Window));
  ImageUnit->setIcon(QIcon(portrait));
  ImageUnit->setText(portrait.isNull() ? QString::number(index) : QString());
}

// Paints the unit whose number is in the button's Tag, with its level at the right, or the "not
// selected" text for 0 or a number outside the table. Negative numbers down to -MaxUnitTypes are
// accepted too. The background depends on CheckBoxUsed, so a card has to be painted again when
// that changes.
void TInfoUnit::DrawUnitCard(QToolButton* button) {
  const int32_t unit = button->property("Tag").toInt();
  const bool known = unit != 0 && unit <= rules_.UnitCount && unit >= -MaxUnitTypes;
  QPixmap card(175, 25);
  card.fill(CheckBoxUsed->isChecked() ? QColor(0xF0, 0xE8, 0xD8) : QColor(0xC0, 0xC0, 0xC0));
  QPainter paint(&card);
  paint.setPen(QColor(0x60, 0x50, 0x40));
  // Qt draws a rectangle's outline one pixel wider and higher than the size given, so 174 by 24
  // reaches the edge of the 175 by 25 card.
  paint.drawRect(0, 0, 174, 24);
  paint.setPen(Qt::black);
  if (known) {
    const TUnit& u = rules_.UnitTypeTable[unit];
    paint.drawText(QRect(4, 0, 145, 25), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdU16String(Editor.Fields(unit).Name));
    paint.drawText(QRect(150, 0, 21, 25), Qt::AlignVCenter | Qt::AlignRight, QString::number(u.Level));
  } else {
    paint.drawText(QRect(4, 0, 167, 25), Qt::AlignVCenter | Qt::AlignLeft, notSelected_);
  }
  // The painter must be finished before the pixmap is handed to the icon.
  paint.end();
  button->setIcon(QIcon(card));
}

// The position in the array is the stored equipment type, 0 for trash up to 3 for noble. ShowUnit
// and CheckedEquipmentType both depend on this order.
std::array<QRadioButton*, 4> TInfoUnit::EquipmentButtons() const {
  return {RadioButtonTrash, RadioButtonPeasant, RadioButtonArmy, RadioButtonNoble};
}

// The loop looks at types 3, 2 and 1. Type 0 needs no test, because it is also the answer when no
// button is checked.
uint8_t TInfoUnit::CheckedEquipmentType() const {
  const std::array<QRadioButton*, 4> buttons = EquipmentButtons();
  for (size_t type = buttons.size(); type-- > 1;)
    if (buttons[type]->isChecked()) return uint8_t(type);
  return 0;
}

// Fills the controls in an order that matters. The used state comes first because it enables or
// disables nearly everything, and the finer rules for the quiver and the head list are applied on
// top. The equipment comes after the weapons, nature, kind, armour and shield, as its lists are
// worked out from those controls. Loading keeps the spin boxes from starting an estimate on
// half-filled controls.
void TInfoUnit::ShowUnit() {
  Loading = true;
  const int32_t n = Editor.CurrentUnit;
  sGroupBoxNPC->setVisible(n < 0);
  sGroupBoxMedia->setVisible(n > 0);
  TUnitFields f = Editor.Fields(n);
  TUnit& u = f.Record;
  // A next unit outside the table is cleared in the table.
  if (n != 0)
    for (int32_t k = 0; k < 3; ++k)
      if (u.NextUnit[k] < 0 || u.NextUnit[k] > rules_.UnitCount)
        rules_.UnitTypeTable[n].NextUnit[k] = 0, u.NextUnit[k] = 0;
  CheckBoxUsed->setChecked(u.Used != 0);
  CheckBoxUsedClick();
  LabelN->setText(n != 0 ? QString::number(n) : QString());
  // A named character without a TypeIndex shows the picture of its base unit. ShowPicture puts
  // that number into the Tag, so ReadControls returns it as the TypeIndex.
  int32_t picture = u.TypeIndex;
  if (n < 0) {
    sbSelectBaseUnit->setProperty("Tag", u.BaseType);
    DrawUnitCard(sbSelectBaseUnit);
    // Reserved8 carries the state of CheckBoxSpecTTX.
    CheckBoxSpecTTX->setChecked(u.Reserved8 != 0);
    CheckBoxImportantNPC->setChecked(u.ImportantNPC != 0);
    if (picture == 0) picture = u.BaseType;
    LabelUID->setText(QString::number(u.UniqueId));
  }
  ShowPicture(picture);
  EditNameUnit->setText(QString::fromStdU16String(f.Name));
  FilenameEdit->setText(FromShort(u.FileName.Get()));
  EditTagName->setText(FromShort(u.TagName.Get()));
  EditVoiceTag->setText(FromShort(u.VoiceTag.Get()));
  CheckBoxUseQuiver->setEnabled(u.LevelUp == 1);
  CheckBoxUseQuiver->setChecked(u.LevelUp == 1 && u.UseQuiver != 0);
  SetLine(ComboBoxInGarrison, u.GarrisonUnit);
  SpinEditLevel->setValue(u.Level);
  // The nature decides which kinds are listed, so the kind's line can be set only after the list
  // has been refilled. A nature outside 1 to 4 shows the first line.
  ComboBoxUnitType->setCurrentIndex(u.Nature >= 1 && u.Nature <= 4 ? u.Nature - 1 : 0);
  ComboBoxUnitTypeChange();
  ComboBoxUnitKind->setCurrentIndex(UnitKind_Line(ComboBoxUnitType->currentIndex(), u.Kind));
  SetLine(ComboBoxUnitSex, u.Sex);
  SetLine(ComboBoxLevelUp, u.LevelUp);
  SetLine(ComboBoxSortGroup, u.SortGroup);
  SetLine(ComboBoxAlignment, u.Alignment);
  // Another equipment type changes no radio button.
  if (const int32_t type = u.EquipmentType; type >= 0 && type <= 3)
    EquipmentButtons()[size_t(type)]->setChecked(true);
  SetLine(ComboBoxArmor, u.Armor);
  SetLine(ComboBoxShield, u.Shield);
  CheckBoxHorse->setChecked(u.Horse != 0);
  CheckBoxPlusDagger->setChecked(u.Dagger != 0);
  for (size_t w = 0; w < 3; ++w) SetLine(Weapons[w], u.Weapon[w]);
  const auto head = std::find(HeadItems.begin(), HeadItems.end(), int32_t(u.ReplaceHead));
  CheckBoxReplaceHead->setChecked(u.ReplaceHead != 0);
  ComboBoxReplaceHead->setCurrentIndex(head == HeadItems.end() ? kNoLine : int(head - HeadItems.begin()));
  // This has to follow CheckBoxUsedClick, which enables the list for a used unit whether or not
  // its check box is set.
  ComboBoxReplaceHead->setEnabled(CheckBoxReplaceHead->isChecked() && u.Used);
  SpinEditCostGold->setValue(u.Cost);
  SpinEditStrengthMultipler->setValue(u.StrengthMultipler);
  SpinEditStartExpirience->setValue(u.StartExpirience);
  SpinEditLevelMultipler->setValue(u.LevelMultipler);
  for (int32_t s = 0; s < 8; ++s) {
    BaseStats[size_t(s)]->setValue(u.BaseStats[s]);
    // A whole part of 2 with 5 tenths gives 2.5; dividing by 10.0 keeps the fraction.
    Growth[size_t(s)]->setValue(u.GrowthWhole[s] + u.GrowthTenths[s] / 10.0);
  }
  for (size_t list = 0; list < BonusLists.size(); ++list) {
    // Lists 0 to 7 show the unit's own bonuses and 8 to 15 the added ones. The first eight are set
    // again from the calculation when FillEquipmentLists runs below.
    const uint8_t code = list < 8 ? u.Bonus[list] : u.BonusAdd[list - 8];
    BonusLists[list]->setCurrentIndex(code < BonusTypeCount ? Editor.Bonus.PositionOfCode[list / 2][code]
                                                            : 0);
  }
  for (size_t k = 0; k < 3; ++k) {
    NextUnits[k]->setProperty("Tag", u.NextUnit[k]);
    DrawUnitCard(NextUnits[k]);
  }
  ComboBoxLineName->setCurrentIndex(u.LevelUpName == 0    ? 0
                                    : u.LevelUpName >= 12 ? u.LevelUpName - 11
                                                          : kNoLine);
  CheckBoxAllWeapon->setChecked(u.UseAllWeapon != 0);
  CheckBoxAllDefence->setChecked(u.UseAllDefence != 0);
  // Slots 0 to 3 of the record are right hand, left hand, helmet and armour. The method takes
  // armour before helmet, hence 3 before 2.
  FillEquipmentLists(u.DefaultEquipment[0], u.DefaultEquipment[1], u.UseAllDefence != 0,
                     u.DefaultEquipment[3], u.DefaultEquipment[2], u.UseAllWeapon != 0);
  Loading = false;
  FilenameEditFallSound->setText(FromShort(f.Fall.FallSound.Get()));
  EditFallSoundDelay->setText(QString::number(f.Fall.FallSoundDelay));
  // Read back from the controls instead of copied from f, so that it holds the values as the
  // controls keep them, for instance cut to a spin box's range. StoreUnit passes it to
  // Editor.Store as the state before the edits.
  shown_ = ReadControls();
}

// Starts from the stored unit and overwrites what the controls show, so members without a control
// keep their values. Nothing is written to the tables here.
TUnitFields TInfoUnit::ReadControls() const {
  TUnitFields f = Editor.Fields(Editor.CurrentUnit);
  TUnit& u = f.Record;
  const int32_t n = Editor.CurrentUnit;
  f.Name = EditNameUnit->text().left(40).toStdU16String();
  u.Name.Set(Wide_ToNarrow(f.Name));
  u.Used = CheckBoxUsed->isChecked() ? 1 : 0;
  u.TagName.Set(Wide_ToNarrow(EditTagName->text().left(32).toStdU16String()));
  u.VoiceTag.Set(Wide_ToNarrow(EditVoiceTag->text().left(32).toStdU16String()));
  if (n < 0) {
    // A named character takes base unit and flags from its own box. A unit type is its own base,
    // has no own-statistics flag, and counts as important when its number is 1 to 6.
    u.BaseType = sbSelectBaseUnit->property("Tag").toInt();
    u.Reserved8 = CheckBoxSpecTTX->isChecked() ? 1 : 0;
    u.ImportantNPC = CheckBoxImportantNPC->isChecked() ? 1 : 0;
  } else {
    u.BaseType = n;
    u.Reserved8 = 0;
    u.ImportantNPC = n >= 1 && n <= 6 ? 1 : 0;
  }
  u.TypeIndex = ImageUnit->property("Tag").toInt();
  u.FileName.Set(Wide_ToNarrow(FilenameEdit->text().left(50).toStdU16String()));
  u.Level = SpinEditLevel->value();
  const int32_t typeLine = ComboBoxUnitType->currentIndex();
  u.Nature = uint8_t(typeLine + 1);
  u.Kind = UnitKind_Code(typeLine, ComboBoxUnitKind->currentIndex());
  // A list without a line keeps the stored value.
  const auto line = [](const QComboBox* combo, uint8_t& field) {
    if (combo->currentIndex() >= 0) field = uint8_t(combo->currentIndex());
  };
  line(ComboBoxUnitSex, u.Sex);
  line(ComboBoxSortGroup, u.SortGroup);
  line(ComboBoxLevelUp, u.LevelUp);
  line(ComboBoxAlignment, u.Alignment);
  line(ComboBoxInGarrison, u.GarrisonUnit);
  line(ComboBoxArmor, u.Armor);
  line(ComboBoxShield, u.Shield);
  for (size_t w = 0; w < 3; ++w) line(Weapons[w], u.Weapon[w]);
  u.UseQuiver = u.LevelUp == 1 && CheckBoxUseQuiver->isChecked() ? 1 : 0;
  const uint8_t attack = u.LevelUp == 0 ? AttackMelee : u.LevelUp == 1 ? AttackRanged : AttackMagic;
  u.MagicSchool = attack == AttackMagic ? uint8_t(u.LevelUp - 1) : 0;
  u.EquipmentType = CheckedEquipmentType();
  u.Horse = CheckBoxHorse->isChecked() ? 1 : 0;
  u.Dagger = CheckBoxPlusDagger->isChecked() ? 1 : 0;
  u.Cost = SpinEditCostGold->value();
  u.StrengthMultipler = SpinEditStrengthMultipler->value();
  u.StartExpirience = SpinEditStartExpirience->value();
  u.LevelMultipler = SpinEditLevelMultipler->value();
  const int32_t headLine = ComboBoxReplaceHead->currentIndex();
  u.ReplaceHead =
      int16_t(CheckBoxReplaceHead->isChecked() && headLine >= 0 && size_t(headLine) < HeadItems.size()
                  ? HeadItems[size_t(headLine)]
                  : 0);
  // The items come from Equipment, not from the combo boxes, so it has to reflect the chosen lines
  // already; ComboBoxEquipmentChange sees to that. For the left hand a negative entry becomes 0
  // and is not stored as an item.
  u.DefaultEquipment[0] = Equipment.Right.Item();
  u.DefaultEquipment[1] = std::max(Equipment.Left.Item(), 0);
  u.DefaultEquipment[2] = Equipment.Helmet.Item();
  u.DefaultEquipment[3] = Equipment.Armor.Item();
  u.UseAllWeapon = CheckBoxAllWeapon->isChecked() ? 1 : 0;
  u.UseAllDefence = CheckBoxAllDefence->isChecked() ? 1 : 0;
  for (int32_t s = 0; s < 8; ++s) {
    u.BaseStats[s] = int16_t(BaseStats[size_t(s)]->value());
    // Rounding matters because a decimal such as 2.3 may be held slightly too low, and plain
    // truncation could lose a tenth. 23 tenths are stored as 2 and 3.
    const long tenths = std::lrint(Growth[size_t(s)]->value() * 10);
    u.GrowthWhole[s] = int16_t(tenths / 10), u.GrowthTenths[s] = int16_t(tenths % 10);
    // The label's text is the source of the current statistic, so the estimate must have been
    // written to the labels before this is read.
    u.CurrentStats[s] = int16_t(Estimate[size_t(s)][0]->text().toInt());
  }
  for (size_t list = 0; list < BonusLists.size(); ++list) {
    const std::vector<uint8_t>& codes = Editor.Bonus.CodeAtPosition[list / 2];
    const int32_t at = BonusLists[list]->currentIndex();
    const uint8_t code = at >= 0 && size_t(at) < codes.size() ? codes[size_t(at)] : 0;
    (list < 8 ? u.Bonus[list] : u.BonusAdd[list - 8]) = code;
  }
  for (size_t k = 0; k < 3; ++k) u.NextUnit[k] = NextUnits[k]->property("Tag").toInt();
  if (ComboBoxLineName->currentIndex() >= 0)
    u.LevelUpName =
        uint8_t(ComboBoxLineName->currentIndex() == 0 ? 0 : ComboBoxLineName->currentIndex() + 11);
  f.Fall.FallSound.Set(Wide_ToNarrow(FilenameEditFallSound->text().left(50).toStdU16String()));
  // Digits only, a leading "-" negates, empty gives 0.
  const QString delay = EditFallSoundDelay->text().trimmed();
  // "-40" gives -40 and "12a5" gives 12, as reading stops at the first character that is not a
  // digit. The limit is applied after each digit, so a long number ends at INT32_MAX and the
  // 64-bit value cannot overflow.
  int64_t value = 0;
  for (int i = delay.startsWith('-') ? 1 : 0; i < delay.size() && delay[i].isDigit(); ++i)
    value = std::min<int64_t>(value * 10 + delay[i].digitValue(), INT32_MAX);
  f.Fall.FallSoundDelay = int32_t(delay.startsWith('-') ? -value : value);
  return f;
}

// Puts the controls into WorkUnit and rates its strength. Without commit it ends there, which
// gives a preview that leaves the table alone. With commit, Editor also gets the state last shown,
// and the new state then takes its place so that the next store starts from it.
void TInfoUnit::StoreUnit(bool commit) {
  if (Editor.CurrentUnit == 0) return;
  const TUnitFields now = ReadControls();
  WorkUnit = now.Record;
  WorkUnit.Strength = Editor.EstimateStrength(UnitRules(), WorkUnit);
  if (!commit) return;
  Editor.Store(now, &shown_);
  shown_ = now;
  // The list line is renamed in place, without a refill. Qt returns null for a line that does not
  // exist, which covers the case of no current line.
  if (QListWidgetItem* item = ListBoxUnit->item(Editor.CurrentLine)) item->setText(EditNameUnit->text());
}

// Enables or disables the unit's controls as a whole, so rules for single controls must be applied
// after it. ShowUnit depends on that order.
void TInfoUnit::CheckBoxUsedClick() {
  const bool used = CheckBoxUsed->isChecked();
  const QColor colour = used ? QColor(Qt::black) : QColor(0x80, 0, 0);
  for (QLabel* label : {LabelN, LabelUnitName}) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
  }
  // Everything but the list column, the buttons that act on whole files and the box itself.
  const std::vector<QWidget*> kept = {ComboBoxType, ListBoxUnit, sbAdd,      sbDel,      bbSave,
                                      bbClose,      bbLang,      sbNPC_load, sbNPC_save, CheckBoxUsed};
  for (QWidget* w : findChildren<QWidget*>()) {
    // The search goes down the whole widget tree and also meets Qt's inner parts, such as a spin
    // box's edit field. Those are unnamed or begin with "qt_" and follow their parent by
    // themselves.
    if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") ||
        std::find(kept.begin(), kept.end(), w) != kept.end())
      continue;
    // Group boxes are passed over; the named controls inside them are reached by the same search.
    if (qobject_cast<QGroupBox*>(w)) continue;
    w->setEnabled(used);
  }
  // The loop above has just enabled the calculated lists for a used unit, so they are locked again
  // here.
  for (size_t list = 0; list < 8; ++list) BonusLists[list]->setEnabled(false);
  // The cards' background shows the used state and would otherwise stay as it was.
  for (QToolButton* b : NextUnits) DrawUnitCard(b);
}

// Rebuilds the kind list for the chosen nature. The number of lines comes from KindCountByNature
// and not from the texts; a missing text is replaced by the keyword. The first kind is selected,
// so a caller with a stored kind must set its line afterwards.
void TInfoUnit::ComboBoxUnitTypeChange() {
  const int32_t typeLine = std::clamp(ComboBoxUnitType->currentIndex(), 0, 3);
  ComboBoxUnitKind->clear();
  for (int32_t line = 0; line < KindCountByNature[size_t(typeLine)]; ++line) {
    const uint8_t code = UnitKind_Code(typeLine, line);
    const QStringList& lines = kindLines_[size_t(typeLine)];
    ComboBoxUnitKind->addItem(line < lines.size() ? lines[line]
                                                  : QString::fromUtf8(UnitKindNames[code].data()));
  }
  ComboBoxUnitKind->setMaxVisibleItems(ComboBoxUnitKind->count());
  ComboBoxUnitKind->setCurrentIndex(0);
}

// Ticking the box picks the first head at once; unticking leaves no line, and ReadControls then
// stores 0.
void TInfoUnit::CheckBoxReplaceHeadClick() {
  const bool on = CheckBoxReplaceHead->isChecked();
  ComboBoxReplaceHead->setCurrentIndex(on && ComboBoxReplaceHead->count() > 0 ? 0 : kNoLine);
  ComboBoxReplaceHead->setEnabled(on);
}

// Adds one line for each entry of list.Lines in the same order, so the combo's index and
// list.Selected mean the same line. ComboBoxEquipmentChange relies on this when it reads the index
// back.
void TInfoUnit::SetEquipmentList(QComboBox* combo, const TEquipmentList& list) {
  combo->clear();
  for (const int32_t item : list.Lines) {
    if (item == HandInUse)
      combo->addItem(usedHand_);
    else if (item == 0)
      combo->addItem(combo == ComboBoxEHelm ? noHelm_ : combo == ComboBoxEArmor ? noArmor_ : noHand_);
    else
      combo->addItem(ItemName(rules_, item));
  }
  combo->setCurrentIndex(list.Selected);
  combo->setEnabled(list.Enabled);
}

// Works out which items the unit may carry and keeps the result in Equipment, where ReadControls
// and UpdateStatEstimate find the items. The two "any" flags and the wanted items are passed in,
// while the other conditions are read from the controls. It does not test Loading, as ShowUnit
// calls it on purpose while that is set.
void TInfoUnit::FillEquipmentLists(int32_t right, int32_t left, bool useAllDefence, int32_t armor,
                                   int32_t helmet, bool useAllWeapon) {
  TEquipmentInputs in;
  for (size_t w = 0; w < 3; ++w) in.Weapon[w] = uint8_t(std::max(Weapons[w]->currentIndex(), 0));
  in.Horse = CheckBoxHorse->isChecked();
  in.PlusDagger = CheckBoxPlusDagger->isChecked();
  in.EquipmentType = CheckedEquipmentType();
  const int32_t typeLine = ComboBoxUnitType->currentIndex();
  in.Nature = uint8_t(typeLine + 1);
  in.Kind = UnitKind_Code(typeLine, ComboBoxUnitKind->currentIndex());
  in.ShieldLine = std::max(ComboBoxShield->currentIndex(), 0);
  in.ArmorLine = std::max(ComboBoxArmor->currentIndex(), 0);
  in.UseAllWeapon = useAllWeapon;
  in.UseAllDefence = useAllDefence;
  in.Used = CheckBoxUsed->isChecked();
  Equipment = Unit_EquipmentLists(rules_, in, right, left, helmet, armor);
  SetEquipmentList(ComboBoxEHandR, Equipment.Right);
  SetEquipmentList(ComboBoxEHandL, Equipment.Left);
  SetEquipmentList(ComboBoxEHelm, Equipment.Helmet);
  SetEquipmentList(ComboBoxEArmor, Equipment.Armor);
  UpdateStatEstimate();
}

// Rebuilds the four lists after a change that may allow other items. The choices are carried over
// as item numbers, because the same item can stand on another line of the new list.
void TInfoUnit::ComboBoxEquipmentChange() {
  if (Loading) return;
  // The chosen lines as the lists show them now.
  const auto chosen = [](const QComboBox* combo, TEquipmentList& list) {
    list.Selected = combo->currentIndex();
    return list.Selected > 0 && size_t(list.Selected) < list.Lines.size() ? list.Item() : 0;
  };
  const int32_t right = chosen(ComboBoxEHandR, Equipment.Right);
  const int32_t left = std::max(chosen(ComboBoxEHandL, Equipment.Left), 0);
  const int32_t helmet = chosen(ComboBoxEHelm, Equipment.Helmet);
  const int32_t armor = chosen(ComboBoxEArmor, Equipment.Armor);
  FillEquipmentLists(right, left, CheckBoxAllDefence->isChecked(), armor, helmet,
                     CheckBoxAllWeapon->isChecked());
}

// ShowUnit sets the spin boxes one after another and each change ends up here. Without the test,
// estimates would run while some controls still belong to the unit before.
void TInfoUnit::SpinEditTTXChange() {
  if (!Loading) UpdateStatEstimate();
}

// Recalculates what follows from the statistics and the equipment: the estimate columns, the
// calculated bonuses and finally the strength.
void TInfoUnit::UpdateStatEstimate() {
  const int32_t right = Equipment.Right.Item(), left = std::max(Equipment.Left.Item(), 0);
  TUnitStats base{}, growth{};
  for (int32_t s = 0; s < 8; ++s) {
    base[s] = int16_t(BaseStats[size_t(s)]->value());
    // Growth is passed in tenths, so 2.5 becomes 25.
    growth[s] = int16_t(std::lrint(Growth[size_t(s)]->value() * 10));
  }
  const TStatEstimate e =
      Unit_EstimateStats(rules_, base, growth, right, left, Equipment.Helmet.Item(), Equipment.Armor.Item());
  const bool used = CheckBoxUsed->isChecked();
  for (int32_t s = 0; s < 8; ++s) {
    Estimate[size_t(s)][0]->setText(QString::number(e.Value[s]));
    for (size_t k = 1; k < 4; ++k) Estimate[size_t(s)][k]->setText(QString::number(e.LevelUps[k - 1][s]));
    // Hits and Initiative are left as they are. For the others, an estimate below 1 greys the
    // caption, the figures and the growth, but not the base value, so it can still be raised.
    if (s < 2) continue;
    const bool on = e.Value[s] >= 1 && used;
    StatCaptions[size_t(s)]->setEnabled(on);
    for (QLabel* label : Estimate[size_t(s)]) label->setEnabled(on);
    Growth[size_t(s)]->setEnabled(on);
  }
  const int32_t typeLine = ComboBoxUnitType->currentIndex();
  // The first eight bonuses follow from nature, kind, class, the items in both hands and the
  // estimated magic power. They are shown in the lists, and from there ReadControls takes them
  // into the record.
  const std::array<uint8_t, 8> bonus = Unit_BaseBonuses(
      rules_, uint8_t(typeLine + 1), UnitKind_Code(typeLine, ComboBoxUnitKind->currentIndex()),
      uint8_t(std::max(ComboBoxLevelUp->currentIndex(), 0)), right, left, e.Value.MagicPower);
  for (size_t list = 0; list < 8; ++list) {
    BonusLists[list]->setCurrentIndex(Editor.Bonus.PositionOfCode[list / 2][bonus[list]]);
    BonusLists[list]->setEnabled(false);
  }
  // This has to come last, because the strength is rated from the labels and bonus lists set
  // above.
  sbTacticCostClick();
}

// Rates the unit as it stands on screen without storing it, so the figure follows the edits before
// they are kept. With no current unit StoreUnit returns early and WorkUnit may be an older one,
// hence the 0.
void TInfoUnit::sbTacticCostClick() {
  StoreUnit(false);
  sbTacticCost->setText(QString::number(Editor.CurrentUnit != 0 ? WorkUnit.Strength : 0));
}

// Serves the three next-unit buttons and the base unit button. A next unit is only noted in the
// button's Tag and reaches the table with the next store, while a new base unit is taken over by
// Editor at once and the controls are filled again. Without a picker the click does nothing.
void TInfoUnit::sbSelectUnitClick(QToolButton* button) {
  if (!context_.PickValue) return;
  const int32_t chosen = context_.PickValue(kBaseUnitPicker, button->property("Tag").toInt(), button);
  if (button != sbSelectBaseUnit) {
    button->setProperty("Tag", chosen);
    DrawUnitCard(button);
    return;
  }
  // A base unit must be an existing unit type; a next unit may be 0 for none.
  if (chosen < 1 || chosen > rules_.UnitCount) return;
  Editor.TakeBaseUnit(chosen, EditNameUnit->text().toStdU16String(), CheckBoxSpecTTX->isChecked());
  ShowUnit();
}

void TInfoUnit::sbAddClick() {
  std::string error;
  if (!Editor.Add(newName_, error)) {
    context_.ShowError(QString::fromStdString(error));
    return;
  }
  FillListBox();
  ShowUnit();
  UpdateButtons();
}

void TInfoUnit::sbDelClick() {
  if (!Editor.Delete(newName_)) return;
  FillListBox();
  ShowUnit();
  UpdateButtons();
}

void TInfoUnit::sbGenerateAllClick() {
  Editor.GenerateAll(UnitRules());
  ShowUnit();
}

// The unit on screen is stored first so that its edits count in the rating, and shown again
// afterwards to bring up the new figures. Qt stacks override cursors, so the set here needs its
// matching restore.
void TInfoUnit::bbCalkStrengthClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  StoreUnit();
  Editor.CalkStrengthAll(UnitRules());
  ShowUnit();
  QApplication::restoreOverrideCursor();
}

// Writes the unit types and then the named characters, the second even if the first reported
// errors. The errors of both go into one report.
void TInfoUnit::bbSaveClick() {
  StoreUnit();
  if (!Editor.CanSave() || !context_.Data || !context_.Names) return;
  TRulesSave save =
      InfoUnit_WriteUnitsFile(rules_, *context_.Names, *context_.Data, context_.TextLanguage, false);
  const TRulesSave named = InfoUnit_WriteUnitsFile(rules_, *context_.Names, *context_.Data,
                                                   context_.TextLanguage, true, *context_.NamedCount);
  save.Errors.insert(save.Errors.end(), named.Errors.begin(), named.Errors.end());
  info_form::ReportSave(save, context_.ShowError);
}

// The edits must be stored before the language changes, since the refill through
// ComboBoxTypeChange stores nothing. The refill also chooses the filter again, so the remembered
// line is selected and shown afterwards if the list still has it.
void TInfoUnit::bbLangClick() {
  if (Editor.CurrentUnit != 0) StoreUnit();
  const int32_t line = ListBoxUnit->currentRow();
  Lang->Next();
  ComboBoxTypeChange();
  if (line >= 0 && line < ListBoxUnit->count()) {
    ListBoxUnit->setCurrentRow(line);
    Editor.Show(line);
    ShowUnit();
  }
}

void TInfoUnit::sbNPC_saveClick() {
  // Only named characters are written here, so a unit type on screen is not stored for it.
  if (Editor.CurrentUnit < 0) StoreUnit();
  if (!Editor.CanSave() || !context_.Data || !context_.Names) return;
  info_form::ReportSave(InfoUnit_WriteUnitsFile(rules_, *context_.Names, *context_.Data,
                                                context_.TextLanguage, true, *context_.NamedCount),
                        context_.ShowError);
}

void TInfoUnit::sbNPC_loadClick() {
  if (!context_.Data) return;
  if (!Units_LoadNamed(rules_, context_.Names, *context_.NamedCount, *context_.Data)) {
    context_.ShowError("NPC_Units.Ini -> FILE NOT FOUND");
    return;
  }
  // The characters on screen are the file's now: nothing of the old ones is stored over them.
  if (Editor.NamedMode) ComboBoxTypeChange();
}

// Qt sends accept, reject and closing the window through done, so the language button is closed on
// each of these ways out.
void TInfoUnit::done(int result) {
  Lang->Close(context_.LanguageChanged);
  QDialog::done(result);
}

void Show_InfoUnit(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoUnitContext& context) {
  info_form::ExecPlaced<TInfoUnit>(0.5, parent, rules, texts, context);
}

#include "editor/Info_Unit/InfoUnitWindow.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "editor/Option/FormTexts.h"

using info_form::Make;

namespace {

const char* const StatNames[8] = {"Hits",       "Initiative", "AttackBlow", "AttackShot",
                                  "MagicPower", "Defense",    "Protect",    "Will"};

}  // namespace

TInfoUnit::TInfoUnit(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoUnitContext context)
    : QDialog(parent),
      Editor(rules, context.Names, *context.NamedCount, context.Map,
             context.Data && !context.Data->CurrentModPath.empty()),
      rules_(rules),
      context_(std::move(context)) {
  setObjectName("InfoUnit");
  info_form::DefaultShowError(context_.ShowError, this);
  const bool section = texts.SelectSection("Units");
  setWindowTitle(section ? info_form::Whole(texts, "Caption", "Units") : QString("Units"));
  newName_ = (section ? info_form::Whole(texts, "NewNPCname", "New character") : QString("New character"))
                 .toStdString();

  auto* outer = new QHBoxLayout(this);
  QVBoxLayout* left =
      info_form::RecordColumn(this, "ComboBoxType", ComboBoxType, sbAdd, sbDel, "ListBoxUnit", ListBoxUnit);
  outer->addLayout(left);

  auto* main = new QGridLayout;
  LabelN = Make<QLabel>(this, "LabelN");
  EditNameUnit = Make<QLineEdit>(this, "EditNameUnit");
  EditNameUnit->setMaxLength(40);
  main->addWidget(LabelN, 0, 0), main->addWidget(EditNameUnit, 0, 1, 1, 2);
  SpinEditLevel = Make<QSpinBox>(this, "SpinEditLevel");
  SpinEditLevel->setRange(0, 9);
  SpinEditCostGold = Make<QSpinBox>(this, "SpinEditCostGold");
  SpinEditCostGold->setRange(0, 100000000);
  main->addWidget(Make<QLabel>(this, "LabelLevel", "Level"), 1, 0), main->addWidget(SpinEditLevel, 1, 1);
  main->addWidget(Make<QLabel>(this, "LabelCostGold", "Cost"), 2, 0), main->addWidget(SpinEditCostGold, 2, 1);
  for (int32_t s = 0; s < 8; ++s) {
    main->addWidget(Make<QLabel>(this, (std::string("Label") + StatNames[s]).c_str(), StatNames[s]), 3 + s,
                    0);
    BaseStats[size_t(s)] = Make<QSpinBox>(this, (std::string("SpinEdit") + StatNames[s]).c_str());
    BaseStats[size_t(s)]->setRange(-32768, 32767);
    Growth[size_t(s)] = Make<QDoubleSpinBox>(this, (std::string("SpinEdit_d") + StatNames[s]).c_str());
    Growth[size_t(s)]->setDecimals(1);
    Growth[size_t(s)]->setRange(-3276.8, 3276.7);
    main->addWidget(BaseStats[size_t(s)], 3 + s, 1), main->addWidget(Growth[size_t(s)], 3 + s, 2);
  }
  auto* buttons = new QHBoxLayout;
  bbSave = Make<QPushButton>(this, "bbSave", "Save");
  bbClose = Make<QPushButton>(this, "bbClose", "Close");
  buttons->addStretch(), buttons->addWidget(bbSave), buttons->addWidget(bbClose);
  main->addLayout(buttons, 11, 0, 1, 3);
  outer->addLayout(main);

  if (section) ApplyFormTexts(*this, texts, TFormKind::Options);
  info_form::FillCombo(ComboBoxType, texts, UnitFilterNamed + 1);
  for (int32_t line = 10; line <= 12; ++line)
    ComboBoxType->setItemData(line, QColor(Qt::gray), Qt::ForegroundRole);

  connect(ComboBoxType, &QComboBox::activated, this, [this] { ComboBoxTypeChange(); });
  connect(ListBoxUnit, &QListWidget::itemClicked, this, [this] { ListBoxUnitClick(); });
  connect(sbAdd, &QPushButton::clicked, this, [this] { sbAddClick(); });
  connect(sbDel, &QPushButton::clicked, this, [this] { sbDelClick(); });
  connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
  connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);

  ComboBoxType->setCurrentIndex(0);
  ComboBoxTypeChange();
  bbSave->setEnabled(Editor.CanSave());
}

void TInfoUnit::FillListBox() {
  ListBoxUnit->clear();
  for (const int32_t unit : Editor.ListUnits) {
    auto* line = new QListWidgetItem(QString::fromStdU16String(Editor.Fields(unit).Name), ListBoxUnit);
    if (!rules_.UnitTypeTable[unit].Used) line->setForeground(QColor(0x80, 0, 0));
  }
  ListBoxUnit->setCurrentRow(Editor.CurrentLine);
  sbAdd->setEnabled(Editor.CanAdd());
  sbDel->setEnabled(Editor.CanDelete());
}

void TInfoUnit::ComboBoxTypeChange() {
  // The unit on screen is not stored first.
  if (!Editor.SelectFilter(ComboBoxType->currentIndex(), newName_)) {
    ComboBoxType->setCurrentIndex(Editor.PreviousFilter);
    return;
  }
  FillListBox();
  ShowUnit();
}

void TInfoUnit::ListBoxUnitClick() {
  StoreUnit();
  Editor.Show(ListBoxUnit->currentRow());
  ShowUnit();
  sbDel->setEnabled(Editor.CanDelete());
}

void TInfoUnit::ShowUnit() {
  const TUnitFields f = Editor.Fields(Editor.CurrentUnit);
  LabelN->setText(Editor.CurrentUnit != 0 ? QString::number(Editor.CurrentUnit) : QString());
  EditNameUnit->setText(QString::fromStdU16String(f.Name));
  SpinEditLevel->setValue(f.Level);
  SpinEditCostGold->setValue(f.Cost);
  for (int32_t s = 0; s < 8; ++s) {
    BaseStats[size_t(s)]->setValue(f.Base[s]);
    Growth[size_t(s)]->setValue(f.GrowthWhole[s] + f.GrowthTenths[s] / 10.0);
  }
}

void TInfoUnit::StoreUnit() {
  if (Editor.CurrentUnit == 0) return;
  TUnitFields f = Editor.Fields(Editor.CurrentUnit);
  f.Name = EditNameUnit->text().toStdU16String();
  f.Level = SpinEditLevel->value();
  f.Cost = SpinEditCostGold->value();
  for (int32_t s = 0; s < 8; ++s) {
    f.Base[s] = int16_t(BaseStats[size_t(s)]->value());
    // An unchanged growth keeps its stored whole and tenths as they are.
    const long tenths = std::lrint(Growth[size_t(s)]->value() * 10);
    if (tenths != long(f.GrowthWhole[s]) * 10 + f.GrowthTenths[s])
      f.GrowthWhole[s] = int16_t(tenths / 10), f.GrowthTenths[s] = int16_t(tenths % 10);
  }
  Editor.Store(f);
  if (QListWidgetItem* line = ListBoxUnit->item(Editor.CurrentLine)) line->setText(EditNameUnit->text());
}

void TInfoUnit::sbAddClick() {
  std::string error;
  if (!Editor.Add(newName_, error)) {
    context_.ShowError(QString::fromStdString(error));
    return;
  }
  FillListBox();
  ShowUnit();
}

void TInfoUnit::sbDelClick() {
  if (!Editor.Delete(newName_)) return;
  FillListBox();
  ShowUnit();
}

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

void Show_InfoUnit(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoUnitContext& context) {
  info_form::ExecPlaced<TInfoUnit>(0.5, parent, rules, texts, context);
}

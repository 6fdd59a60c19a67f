/*
 * Builds the bonus dialog and carries values between its controls and TBonusesEditor, which owns
 * the current group, place and line. A user action first runs StoreBonus, which writes the
 * controls into the current bonus, then changes the editor's state, and then FillLists and
 * ShowBonus rebuild the view from it; deleting skips the store. That order matters because
 * StoreBonus writes to whatever place is current at the time. Saving and language switching work
 * on the rules tables, so they too store first.
 */
#include "editor/Info_Bonus/InfoBonusWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/Info_Items/InfoFormParts.h"
#include "editor/Info_Items/InfoPreview.h"
#include "editor/Option/FormTexts.h"

using info_form::Make;

// Editor is declared before context_, so it reads the context's names and mod path before the move
// empties the parameter. Saving is allowed only when there is data with a current mod path.
TInfoBonus::TInfoBonus(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoBonusContext context)
    : QDialog(parent),
      Editor(rules, context.Names, context.Data && !context.Data->CurrentModPath.empty()),
      rules_(rules),
      context_(std::move(context)) {
  setObjectName("InfoBonus");
  info_form::DefaultShowError(context_.ShowError, this);
  const bool section = texts.SelectSection("Bonus");
  setWindowTitle(section ? info_form::Whole(texts, "Caption", "Bonuses") : QString("Bonuses"));

  auto* outer = new QHBoxLayout(this);
  QVBoxLayout* left = info_form::RecordColumn(this, "ComboBoxBonusType", ComboBoxBonusType, sbAdd, sbDel,
                                              "ListBoxBonus", ListBoxBonus);
  outer->addLayout(left);

  auto* main = new QGridLayout;
  LabelN = Make<QLabel>(this, "LabelN");
  EditNameUnit = Make<QLineEdit>(this, "EditNameUnit");
  main->addWidget(LabelN, 0, 0), main->addWidget(EditNameUnit, 0, 1, 1, 3);
  ComboBoxRunBonus = Make<QComboBox>(this, "ComboBoxRunBonus");
  SpinEditValue = Make<QSpinBox>(this, "SpinEditValue");
  // QSpinBox clamps what it is given, so a shown value is held within -100..200.
  SpinEditValue->setRange(-100, 200);
  SpinEditValue->setSingleStep(10);
  main->addWidget(Make<QLabel>(this, "LabelRunBonus", "Type"), 1, 0), main->addWidget(ComboBoxRunBonus, 1, 1);
  main->addWidget(Make<QLabel>(this, "LabelValue", "Value"), 1, 2), main->addWidget(SpinEditValue, 1, 3);
  LabelPrevious = Make<QLabel>(this, "LabelPrevious", "Previous");
  ComboBoxPrevious = Make<QComboBox>(this, "ComboBoxPrevious");
  main->addWidget(LabelPrevious, 2, 0), main->addWidget(ComboBoxPrevious, 2, 1, 1, 3);
  FilenameEdit = Make<QLineEdit>(this, "FilenameEdit");
  CheckBoxActive = Make<QCheckBox>(this, "CheckBoxActive", "Active");
  ImageBonus = Make<QLabel>(this, "ImageBonus");
  ImageBonus->setFixedSize(32, 32);
  auto* file = new QHBoxLayout;
  file->addWidget(ImageBonus), file->addWidget(FilenameEdit);
  if (context_.Data)
    file->addWidget(
        info_form::IconFileButton(this, context_.Data->Folders.InterfaceFolder + "Big\\Common\\Icons\\",
                                  [this](const QString& chosen) { FilenameEditAfterDialog(chosen); }));
  main->addWidget(Make<QLabel>(this, "LabelFileName", "Icon"), 3, 0), main->addLayout(file, 3, 1, 1, 2);
  main->addWidget(CheckBoxActive, 3, 3);
  MemoInfo = Make<QPlainTextEdit>(this, "MemoInfo");
  MemoInfo->setFixedHeight(80);
  main->addWidget(MemoInfo, 4, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  bbSave = Make<QPushButton>(this, "bbSave", "Save");
  bbCancel = Make<QPushButton>(this, "bbCancel", "Close");
  // The button keeps a reference to context_.TextLanguage and changes it on each switch, so a
  // later save uses the language then shown.
  Lang.emplace(this, context_.TextLanguage, [this](int32_t from, int32_t to) {
    if (context_.Names) BonusNamesByLanguage_Switch(rules_, *context_.Names, from, to);
  });
  bbLang = Lang->Button;
  buttons->addStretch(), buttons->addWidget(bbSave), buttons->addWidget(bbCancel);
  main->addLayout(buttons, 5, 0, 1, 4);
  main->setRowStretch(6, 1);
  outer->addLayout(main);

  // Runs once the controls exist, because the texts are applied to the form's named components.
  if (section) ApplyFormTexts(*this, texts, TFormKind::Options);
  // Exactly one line per group, numbered from 1 where the texts have none, so line g - 1 is group
  // g throughout this window.
  info_form::FillCombo(ComboBoxBonusType, texts, BonusGroups, 1);
  for (int32_t g = 1; g <= BonusGroups; ++g) {
    const TBonusGroupClass kind = BonusGroup_Class(g);
    if (kind == TBonusGroupClass::Closed)
      ComboBoxBonusType->setItemData(g - 1, QColor(Qt::lightGray), Qt::ForegroundRole);
    else if (kind == TBonusGroupClass::Talents)
      ComboBoxBonusType->setItemData(g - 1, QColor(Qt::darkBlue), Qt::ForegroundRole);
  }
  notSelect_ = section ? info_form::Whole(texts, "NotSelect", "-") : QString("-");

  // activated and itemClicked come from the user only; the index and row changes made by code
  // below do not call these handlers again.
  connect(ComboBoxBonusType, &QComboBox::activated, this, [this] { BonusTypeChange(); });
  connect(ListBoxBonus, &QListWidget::itemClicked, this, [this] { ListBoxUnitClick(); });
  connect(sbAdd, &QPushButton::clicked, this, [this] { sbAddClick(); });
  connect(sbDel, &QPushButton::clicked, this, [this] { sbDelClick(); });
  connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
  connect(bbLang, &QPushButton::clicked, this, [this] { bbLangClick(); });
  connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Connected before ShowIcon on the same signal: Qt calls slots in connection order, so a typed
  // path is cut to its file name before the preview is refreshed.
  info_form::KeepFileNameOnly(FilenameEdit);
  // The lookup reads the Active box at the time of the call, as the folder searched depends on it;
  // that is why toggling the box refreshes the picture.
  Icon.emplace(FilenameEdit, ImageBonus, [this](const std::string& name) {
    return context_.Data ? InfoBonus_IconFile(*context_.Data, name, CheckBoxActive->isChecked())
                         : std::string();
  });
  connect(FilenameEdit, &QLineEdit::editingFinished, this, [this] { ShowIcon(); });
  connect(CheckBoxActive, &QCheckBox::toggled, this, [this] { ShowIcon(); });

  ComboBoxBonusType->setCurrentIndex(0);
  // The first fill needs Icon to exist already, since ShowBonus ends in ShowIcon, which
  // dereferences it.
  BonusTypeChange();
  bbSave->setEnabled(Editor.CanSave());
}

// Rebuilds the three lists from the editor's state. The line order is what TypeLine, PreviousLine
// and CurrentLine index, so it must follow TypeCodes, the places and ListPlaces exactly.
void TInfoBonus::FillLists() {
  ComboBoxRunBonus->clear();
  for (const uint8_t code : Editor.TypeCodes)
    ComboBoxRunBonus->addItem(
        QString::fromUtf8(BonusTypeNames[code].data(), qsizetype(BonusTypeNames[code].size())));
  ComboBoxPrevious->clear();
  const bool talents = Editor.PreviousCount > 0;
  LabelPrevious->setEnabled(talents), ComboBoxPrevious->setEnabled(talents);
  if (talents) {
    ComboBoxPrevious->addItem(notSelect_);
    for (int32_t k = 1; k <= Editor.PreviousCount; ++k)
      ComboBoxPrevious->addItem(QString::fromStdU16String(rules_.BonusTTXTable[Editor.Group][k].Name));
  }
  ListBoxBonus->clear();
  for (const int32_t place : Editor.ListPlaces)
    ListBoxBonus->addItem(QString::fromStdU16String(rules_.BonusTTXTable[Editor.Group][place].Name));
  ListBoxBonus->setCurrentRow(Editor.CurrentLine);
}

void TInfoBonus::BonusTypeChange() {
  StoreBonus();
  std::string error;
  // A refused group leaves the editor as it was, so the box only has to return to the group still
  // shown.
  if (!Editor.SelectGroup(ComboBoxBonusType->currentIndex() + 1)) {
    ComboBoxBonusType->setCurrentIndex(Editor.Group - 1);
    return;
  }
  FillLists();
  ShowBonus();
}

// The list's row has already moved to the clicked line, but the editor still points at the old
// bonus, which is what StoreBonus needs.
void TInfoBonus::ListBoxUnitClick() {
  StoreBonus();
  Editor.Show(ListBoxBonus->currentRow());
  ShowBonus();
}

void TInfoBonus::ShowBonus() {
  const TBonusFields f = Editor.Fields(Editor.CurrentPlace);
  LabelN->setText(Editor.CurrentPlace > 0 ? QString::number(Editor.CurrentPlace) : QString());
  EditNameUnit->setText(QString::fromStdU16String(f.Name));
  SpinEditValue->setValue(f.Value);
  MemoInfo->setPlainText(QString::fromStdU16String(f.Descript));
  // A line of -1 clears the box; StoreBonus reads the same -1 back, and the stored type or link is
  // kept.
  ComboBoxRunBonus->setCurrentIndex(f.TypeLine);
  ComboBoxPrevious->setCurrentIndex(f.PreviousLine);
  FilenameEdit->setText(QString::fromStdString(f.FileName));
  CheckBoxActive->setChecked(f.Active);
  // No control shows the picture number, so it travels as a property of the name field and
  // StoreBonus reads it back from there.
  EditNameUnit->setProperty("Icon", f.Icon);
  // setChecked refreshes the icon only when the state changes; this call covers a new file name
  // with the same state.
  ShowIcon();
}

// Does nothing while no bonus is current. The list line is renamed through Editor.CurrentLine, not
// the list's current row, which may already be another bonus.
void TInfoBonus::StoreBonus() {
  if (Editor.CurrentPlace < 1) return;
  TBonusFields f;
  f.Name = EditNameUnit->text().toStdU16String();
  f.Descript = MemoInfo->toPlainText().toStdU16String();
  f.FileName = FilenameEdit->text().toStdString();
  f.TypeLine = ComboBoxRunBonus->currentIndex();
  f.Value = SpinEditValue->value();
  f.PreviousLine = ComboBoxPrevious->currentIndex();
  f.Active = CheckBoxActive->isChecked();
  f.Icon = EditNameUnit->property("Icon").toInt();
  Editor.Store(f);
  if (QListWidgetItem* line = ListBoxBonus->item(Editor.CurrentLine)) line->setText(EditNameUnit->text());
}

// Stores first, as adding makes the new bonus current; a full group only brings up the reason.
void TInfoBonus::sbAddClick() {
  StoreBonus();
  std::string error;
  if (!Editor.Add(error)) {
    context_.ShowError(QString::fromStdString(error));
    return;
  }
  FillLists();
  ShowBonus();
  EditNameUnit->setFocus();
}

// No store here: the controls belong to the bonus being deleted.
void TInfoBonus::sbDelClick() {
  if (!Editor.Delete()) return;
  FillLists();
  ShowBonus();
}

void TInfoBonus::bbSaveClick() {
  StoreBonus();
  if (!Editor.CanSave() || !context_.Data || !context_.Names) return;
  std::vector<std::u16string> titles;
  // Line g becomes titles[g], which the listing reads as the title of group g + 1.
  for (int32_t g = 0; g < ComboBoxBonusType->count(); ++g)
    titles.push_back(ComboBoxBonusType->itemText(g).toStdU16String());
  const TRulesSave save =
      InfoBonus_SaveBonuses(rules_, *context_.Names, *context_.Data, context_.TextLanguage, titles);
  info_form::ReportSave(save, context_.ShowError);
}

void TInfoBonus::ShowIcon() { Icon->Show(); }

void TInfoBonus::FilenameEditAfterDialog(const QString& chosen) { Icon->Chosen(chosen); }

// The texts are stored before Next so that they are filed under the old language. BonusTypeChange
// then shows the group's first bonus, so the remembered line is selected again afterwards.
void TInfoBonus::bbLangClick() {
  StoreBonus();
  const int32_t line = ListBoxBonus->currentRow();
  Editor.CurrentPlace = 0;  // the group's refill must not store the old language's texts
  Lang->Next();
  BonusTypeChange();
  if (line >= 0 && line < ListBoxBonus->count()) {
    ListBoxBonus->setCurrentRow(line);
    Editor.Show(line);
    ShowBonus();
  }
}

// Closing, Escape and the Close button all end here in QDialog, so the language is settled once,
// before the dialog finishes.
void TInfoBonus::done(int result) {
  Lang->Close(context_.LanguageChanged);
  QDialog::done(result);
}

// 0.5 centres the window vertically: with 300 pixels of free height it starts 150 down.
void Show_InfoBonus(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoBonusContext& context) {
  info_form::ExecPlaced<TInfoBonus>(0.5, parent, rules, texts, context);
}

/*
 * Runs the spell database dialog: it builds the controls, shows one spell of the chosen school,
 * and edits the five presets of that school. Editor holds the spell list and the current spell,
 * Presets the shown preset, and both work on the caller's rules tables. ShowSpell copies the
 * current spell into the controls; StoreSpell sends them back through ReadControls. Edits live
 * only in the controls until StoreSpell runs, so selecting another line, switching the language
 * and saving all begin with it. When the list changes, it is refilled first, then a row is
 * selected, and then ShowSpell reads that row.
 */
#include "editor/Info_Spell/InfoSpellWindow.h"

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
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/Info_Items/InfoFormParts.h"
#include "editor/Info_Items/InfoPreview.h"
#include "editor/Option/FormTexts.h"

namespace {

using info_form::FillCombo;
using info_form::Make;

// QSpinBox clamps what setValue gives it, and ReadControls takes the clamped number back. A range
// must therefore cover what the records may hold: with 0..9, a 12 would be shown as 9 and stored
// as 9.
QSpinBox* Spin(QWidget* parent, const std::string& name, int32_t low, int32_t high) {
  QSpinBox* spin = Make<QSpinBox>(parent, name.c_str());
  spin->setRange(low, high);
  return spin;
}

}  // namespace

// The order matters: first the controls, then their texts and list lines, then the connections,
// and last the first school. The first fill already sets list lines and uses Icon, so neither may
// come after it.
TInfoSpell::TInfoSpell(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoSpellContext context)
    : QDialog(parent),
      Editor(rules, context.Names, context.Data && !context.Data->CurrentModPath.empty()),
      Presets(rules),
      rules_(rules),
      context_(std::move(context)) {
  setObjectName("InfoSpell");
  // Done before the first fill at the end, since a school without spells leads to sbAddClick,
  // which may call ShowError.
  info_form::DefaultShowError(context_.ShowError, this);
  // Remembers whether the texts have this section; without it the built-in English words are used.
  // The later reads by key rely on the section staying selected.
  const bool section = texts.SelectSection("Spell");
  setWindowTitle(section ? info_form::Whole(texts, "Caption", "Spells") : QString("Spells"));

  auto* outer = new QHBoxLayout(this);
  QVBoxLayout* left = info_form::RecordColumn(this, "ComboBoxSpellTypeList", ComboBoxSpellTypeList, sbAdd,
                                              sbDel, "ListBoxSpell", ListBoxSpell);
  outer->addLayout(left);

  // Columns 0 to 5 hold the fields, and the picture takes column 6 beside the first three rows.
  // The row counter is moved on by hand after each line.
  auto* main = new QGridLayout;
  int row = 0;
  LabelN = Make<QLabel>(this, "LabelN");
  EditNameSpell = Make<QLineEdit>(this, "EditNameSpell");
  main->addWidget(LabelN, row, 0), main->addWidget(EditNameSpell, row, 1, 1, 5);
  ImageSpell = Make<QLabel>(this, "ImageSpell");
  ImageSpell->setFixedSize(70, 70);
  ImageSpell->setFrameShape(QFrame::Box);
  main->addWidget(ImageSpell, row, 6, 3, 1, Qt::AlignTop);
  ++row;
  MemoInfo = Make<QPlainTextEdit>(this, "MemoInfo");
  MemoInfo->setFixedHeight(60);
  main->addWidget(MemoInfo, row, 0, 1, 6);
  ++row;
  SpinEditLevel = Spin(this, "SpinEditLevel", 0, 9);
  ComboBoxSpellType = Make<QComboBox>(this, "ComboBoxSpellType");
  ComboBoxSpellGlobal = Make<QComboBox>(this, "ComboBoxSpellGlobal");
  SpinEditTime = Spin(this, "SpinEditTime", 0, 1000000);
  CheckBoxMassEfect = Make<QCheckBox>(this, "CheckBoxMassEfect", "Mass");
  main->addWidget(Make<QLabel>(this, "LabelLevel", "Level"), row, 0), main->addWidget(SpinEditLevel, row, 1);
  main->addWidget(ComboBoxSpellType, row, 2), main->addWidget(ComboBoxSpellGlobal, row, 3);
  auto* time = new QHBoxLayout;
  time->addWidget(Make<QLabel>(this, "LabelSpellTime", "Time")), time->addWidget(SpinEditTime, 1);
  main->addLayout(time, row, 4), main->addWidget(CheckBoxMassEfect, row, 5);
  ++row;
  SpinEditCostMana = Spin(this, "SpinEditCostMana", 0, 1000000);
  SpinEditGoldCost = Spin(this, "SpinEditGoldCost", 0, 100000000);
  // The price is shown but cannot be typed. ReadControls still takes it back, so the value
  // ShowSpell put here returns to the record.
  SpinEditGoldCost->setEnabled(false);
  ComboBoxPrevious = Make<QComboBox>(this, "ComboBoxPrevious");
  main->addWidget(Make<QLabel>(this, "LabelCostMana", "Mana"), row, 0),
      main->addWidget(SpinEditCostMana, row, 1);
  main->addWidget(Make<QLabel>(this, "LabelGoldCost", "Gold"), row, 2),
      main->addWidget(SpinEditGoldCost, row, 3);
  main->addWidget(ComboBoxPrevious, row, 4, 1, 2);
  ++row;
  CheckBoxCurseSpell = Make<QCheckBox>(this, "CheckBoxCurseSpell", "Curse");
  CheckBoxBlessSpell = Make<QCheckBox>(this, "CheckBoxBlessSpell", "Blessing");
  main->addWidget(Make<QLabel>(this, "LabelCondition", "Condition"), row, 0);
  // Object names count from 1 and the arrays from 0: ComboBoxCondition[0] is named
  // "ComboBoxCondition1".
  for (size_t c = 0; c < 3; ++c) {
    ComboBoxCondition[c] = Make<QComboBox>(this, ("ComboBoxCondition" + std::to_string(c + 1)).c_str());
    main->addWidget(ComboBoxCondition[c], row, 1 + int(c));
  }
  main->addWidget(CheckBoxCurseSpell, row, 4), main->addWidget(CheckBoxBlessSpell, row, 5);
  ++row;
  // The heads of the effect rows' three value columns.
  main->addWidget(Make<QLabel>(this, "LabelMax", "Maximum"), row, 2);
  main->addWidget(Make<QLabel>(this, "LabelAbs", "Change"), row, 3);
  main->addWidget(Make<QLabel>(this, "LabelPrc", "Percent"), row, 4);
  ++row;
  // One grid line for each of the three effects; the loop moves row along with r, so the icon line
  // below starts after the last of them. The limits are those of a signed 16-bit number.
  for (size_t r = 0; r < 3; ++r, ++row) {
    const std::string n = std::to_string(r + 1);
    ComboBoxEffect[r] = Make<QComboBox>(this, ("ComboBoxEffect" + n).c_str());
    RxSpinEditMax[r] = Spin(this, "RxSpinEditMax" + n, -32768, 32767);
    RxSpinEditAbs[r] = Spin(this, "RxSpinEditAbs" + n, -32768, 32767);
    RxSpinEditPrc[r] = Spin(this, "RxSpinEditPrc" + n, -32768, 32767);
    ComboBoxBonus[r] = Make<QComboBox>(this, ("ComboBoxBonus" + n).c_str());
    main->addWidget(ComboBoxEffect[r], row, 0, 1, 2);
    main->addWidget(RxSpinEditMax[r], row, 2), main->addWidget(RxSpinEditAbs[r], row, 3);
    main->addWidget(RxSpinEditPrc[r], row, 4), main->addWidget(ComboBoxBonus[r], row, 5);
  }
  FilenameEdit = Make<QLineEdit>(this, "FilenameEdit");
  ComboBoxVisualEffect = Make<QComboBox>(this, "ComboBoxVisualEffect");
  auto* file = new QHBoxLayout;
  file->addWidget(FilenameEdit);
  // The button needs the interface folder as its starting place, so it exists only when there is
  // game data.
  if (context_.Data)
    file->addWidget(
        info_form::IconFileButton(this, context_.Data->Folders.InterfaceFolder + "Common\\Icons\\Spells\\",
                                  [this](const QString& chosen) { FilenameEditAfterDialog(chosen); }));
  main->addWidget(Make<QLabel>(this, "LabelFile", "Icon"), row, 0), main->addLayout(file, row, 1, 1, 2);
  main->addWidget(Make<QLabel>(this, "LabelVisualEffect", "Effect"), row, 3);
  main->addWidget(ComboBoxVisualEffect, row, 4, 1, 2);
  ++row;
  // Kept hidden as the window has always had them; their values pass through.
  SpinEditLevelMult = Spin(this, "SpinEditLevelMult", 0, 1000000);
  SpinEditCostManaDecrease = Spin(this, "SpinEditCostManaDecrease", -1000000, 1000000);
  CheckBoxTested = Make<QCheckBox>(this, "CheckBoxTested", "Tested");
  CheckBoxBonusOk = Make<QCheckBox>(this, "CheckBoxBonusOk", "BonusOk");
  for (QWidget* w : std::initializer_list<QWidget*>{SpinEditLevelMult, SpinEditCostManaDecrease,
                                                    CheckBoxTested, CheckBoxBonusOk})
    w->hide();
  auto* buttons = new QHBoxLayout;
  bbSave = Make<QPushButton>(this, "bbSave", "Save");
  bbClose = Make<QPushButton>(this, "bbClose", "Close");
  // The callback runs when the language changes and exchanges the texts in the tables only.
  // Bringing the list and the controls up to date is left to bbLangClick.
  Lang.emplace(this, context_.TextLanguage, [this](int32_t from, int32_t to) {
    if (context_.Names) SpellNamesByLanguage_Switch(rules_, *context_.Names, from, to);
  });
  bbLang = Lang->Button;
  buttons->addStretch(), buttons->addWidget(bbSave), buttons->addWidget(bbClose);
  main->addLayout(buttons, row, 0, 1, 6);
  outer->addLayout(main);

  // The school's presets: five named lists of spells.
  auto* presets = new QVBoxLayout;
  LabelPreset = Make<QLabel>(this, "LabelPreset", "Presets");
  presets->addWidget(LabelPreset);
  auto* choice = new QHBoxLayout;
  for (size_t p = 0; p < rbPreset.size(); ++p) {
    rbPreset[p] =
        Make<QRadioButton>(this, ("rbPreset" + std::to_string(p + 1)).c_str(), QString::number(p + 1));
    choice->addWidget(rbPreset[p]);
  }
  rbPreset[0]->setChecked(true);
  presets->addLayout(choice);
  EditPresetName = Make<QLineEdit>(this, "EditPresetName");
  presets->addWidget(EditPresetName);
  ListBoxPreset = Make<QListWidget>(this, "ListBoxPreset");
  ListBoxPreset->setFixedWidth(170);
  presets->addWidget(ListBoxPreset, 1);
  auto* presetButtons = new QHBoxLayout;
  sbSpellAdd = Make<QPushButton>(this, "sbSpellAdd", "+");
  sbSpellDel = Make<QPushButton>(this, "sbSpellDel", "-");
  // Enabled by a click on a preset line, and disabled again by ShowPreset whenever the list is
  // rebuilt.
  sbSpellDel->setEnabled(false);
  presetButtons->addWidget(sbSpellAdd), presetButtons->addWidget(sbSpellDel);
  presets->addLayout(presetButtons);
  outer->addLayout(presets);

  if (section) ApplyFormTexts(*this, texts, TFormKind::Options);
  FillCombo(ComboBoxSpellTypeList, texts, 8, 1);
  FillCombo(ComboBoxSpellType, texts, 8, 1);
  FillCombo(ComboBoxSpellGlobal, texts, 2, SpellKindBattle);
  FillCombo(ComboBoxCondition[0], texts, 10, 1);
  FillCombo(ComboBoxCondition[1], texts, 12, 11);
  FillCombo(ComboBoxEffect[0], texts, int32_t(SpellEffectNames.size()));
  // Rows 2 and 3 copy the lines of row 1, so a line number means the same effect in each row.
  for (size_t r = 1; r < 3; ++r)
    for (int32_t i = 0; i < ComboBoxEffect[0]->count(); ++i)
      ComboBoxEffect[r]->addItem(ComboBoxEffect[0]->itemText(i));
  // The third condition shares the lines of the second; the first has a list of its own.
  for (int32_t i = 0; i < ComboBoxCondition[1]->count(); ++i)
    ComboBoxCondition[2]->addItem(ComboBoxCondition[1]->itemText(i));
  const QString none = section ? info_form::Whole(texts, "NoBonus", "-") : QString("-");
  for (QComboBox* list : ComboBoxBonus) {
    list->addItem(none);
    for (size_t i = 1; i < Editor.Bonus.CodeAtPosition.size(); ++i)
      list->addItem(QString::fromStdU16String(rules_.BonusTTXTable[SpellEffectGroup][int32_t(i)].Name));
  }
  // Kept as members because FillListBox rebuilds ComboBoxPrevious each time and needs both words
  // again.
  unique_ = section ? info_form::Whole(texts, "SpellUnique", "-") : QString("-");
  base_ = section ? info_form::Whole(texts, "SpellBase", "*") : QString("*");
  ComboBoxVisualEffect->addItem(section ? info_form::Whole(texts, "None", "-") : QString("-"));
  for (const std::string& effect : rules_.EffectFiles)
    ComboBoxVisualEffect->addItem(QString::fromStdString(effect));
  ComboBoxVisualEffect->setEnabled(!rules_.EffectFiles.empty());

  // The signals used for lists and radio buttons come from the user's action, not from
  // setCurrentIndex, setCurrentRow or setChecked. ShowSpell can therefore fill the controls
  // without starting these handlers.
  connect(ComboBoxSpellTypeList, &QComboBox::activated, this, [this] { ComboBoxSpellTypeListChange(); });
  connect(ListBoxSpell, &QListWidget::itemClicked, this, [this] { ListBoxSpellClick(); });
  connect(sbAdd, &QPushButton::clicked, this, [this] { sbAddClick(); });
  connect(sbDel, &QPushButton::clicked, this, [this] { sbDelClick(); });
  connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
  connect(bbLang, &QPushButton::clicked, this, [this] { bbLangClick(); });
  for (QRadioButton* rb : rbPreset) connect(rb, &QRadioButton::clicked, this, [this] { ShowPreset(); });
  // textEdited reports typing only; the setText in ShowPreset does not send the name back to
  // Presets.
  connect(EditPresetName, &QLineEdit::textEdited, this,
          [this](const QString& name) { Presets.SetName(name.toStdU16String()); });
  connect(ListBoxPreset, &QListWidget::itemClicked, this, [this] { sbSpellDel->setEnabled(true); });
  connect(sbSpellAdd, &QPushButton::clicked, this, [this] { sbSpellAddClick(); });
  connect(sbSpellDel, &QPushButton::clicked, this, [this] { sbSpellDelClick(); });
  connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);
  // The row number is captured by value, since r is gone when the signal arrives.
  for (int32_t r = 0; r < 3; ++r)
    connect(ComboBoxEffect[size_t(r)], &QComboBox::activated, this, [this, r] { ComboBoxEffectChange(r); });
  info_form::KeepFileNameOnly(FilenameEdit);
  // Has to exist before the first ShowSpell, because ShowIcon uses it without a test. Without game
  // data the callback gives an empty file name.
  Icon.emplace(FilenameEdit, ImageSpell, [this](const std::string& name) {
    return context_.Data ? InfoSpell_IconFile(*context_.Data, name) : std::string();
  });
  connect(FilenameEdit, &QLineEdit::editingFinished, this, [this] { ShowIcon(); });

  // Setting the index does not raise activated, so the handler is called by hand to fill the
  // window for school 1.
  ComboBoxSpellTypeList->setCurrentIndex(0);
  ComboBoxSpellTypeListChange();
  bbSave->setEnabled(Editor.CanSave());
}

// Row n of the list is Editor.ListSpells[n], which lets row numbers be passed to Editor.Show.
// Clearing the list also loses its current row, so callers select one afterwards.
void TInfoSpell::FillListBox() {
  ListBoxSpell->clear();
  for (const int32_t spell : Editor.ListSpells) {
    const TSpell& s = rules_.SpellTable[spell];
    auto* line = new QListWidgetItem(QString::fromStdU16String(Editor.LineText(spell)), ListBoxSpell);
    // Rituals are blue whether tested or not. Of the others, an untested spell is dark red when
    // its BonusOk is set and red when it is not; a tested one keeps the normal colour.
    if (s.Kind == SpellKindRitual)
      line->setForeground(Qt::blue);
    else if (!s.Tested)
      line->setForeground(s.BonusOk ? QColor(Qt::darkRed) : QColor(Qt::red));
  }
  ComboBoxPrevious->clear();
  ComboBoxPrevious->addItem(unique_);
  ComboBoxPrevious->addItem(base_);
  for (const int32_t spell : Editor.BattleSpells)
    ComboBoxPrevious->addItem(QString::fromStdU16String(rules_.SpellTable[spell].Name));
}

void TInfoSpell::ComboBoxSpellTypeListChange() {
  // The shown spell is not stored before the filter changes.
  Editor.School = ComboBoxSpellTypeList->currentIndex() + 1;
  Editor.FillList();
  if (Editor.ListSpells.empty()) {
    sbAddClick();
  } else {
    FillListBox();
    ListBoxSpell->setCurrentRow(0);
    ShowSpell();
  }
  ShowPreset();
  UpdateButtons();
}

// When the click arrives, the list already stands on the new row, but Editor.CurrentSpell is still
// the old spell. Storing first puts the edits into the old spell; showing first would overwrite
// them in the controls.
void TInfoSpell::ListBoxSpellClick() {
  StoreSpell();
  ShowSpell();
  UpdateButtons();
}

// Counterpart of ReadControls: a field added to one must be added to the other, or the next
// StoreSpell writes its default value into the record. Editor.Show makes the row's spell current,
// so the number label is set only after it.
void TInfoSpell::ShowSpell() {
  const TSpellFields f = Editor.Show(ListBoxSpell->currentRow());
  LabelN->setText(Editor.CurrentSpell > 0 ? QString::number(Editor.CurrentSpell) : QString());
  EditNameSpell->setText(QString::fromStdU16String(f.Name));
  MemoInfo->setPlainText(QString::fromStdU16String(f.Descript));
  CheckBoxTested->setChecked(f.Tested), CheckBoxBonusOk->setChecked(f.BonusOk);
  ComboBoxSpellType->setCurrentIndex(f.SchoolLine);
  ComboBoxSpellGlobal->setCurrentIndex(f.KindLine);
  SpinEditTime->setValue(f.Time);
  CheckBoxMassEfect->setChecked(f.MassEffect);
  CheckBoxCurseSpell->setChecked(f.CurseSpell), CheckBoxBlessSpell->setChecked(f.BlessSpell);
  SpinEditLevel->setValue(f.Level);
  SpinEditGoldCost->setValue(f.CostGold);
  SpinEditCostMana->setValue(f.CostMana);
  SpinEditCostManaDecrease->setValue(f.CostManaDecrease);
  SpinEditLevelMult->setValue(f.ResultMultiply);
  FilenameEdit->setText(QString::fromStdString(f.File));
  // Called directly because setText does not raise editingFinished.
  ShowIcon();
  for (size_t r = 0; r < 3; ++r) {
    RxSpinEditMax[r]->setValue(f.Value[r]), RxSpinEditAbs[r]->setValue(f.Add[r]);
    RxSpinEditPrc[r]->setValue(f.Percent[r]);
    // This does not start ComboBoxEffectChange, so the loaded values are not reset, and the
    // enabled states have to be set here as well.
    ComboBoxEffect[r]->setCurrentIndex(f.Effect[r]);
    const bool values = SpellEffect_HasValues(f.Effect[r]);
    for (QSpinBox* s : {RxSpinEditMax[r], RxSpinEditAbs[r], RxSpinEditPrc[r]}) s->setEnabled(values);
    ComboBoxBonus[r]->setEnabled(f.Effect[r] > 0);
    ComboBoxBonus[r]->setCurrentIndex(f.BonusLine[r]);
    ComboBoxCondition[r]->setCurrentIndex(f.ConditionLine[r]);
  }
  ComboBoxVisualEffect->setCurrentIndex(f.VideoEffectLine);
  ComboBoxPrevious->setCurrentIndex(f.PreviousLine);
}

TSpellFields TInfoSpell::ReadControls() const {
  TSpellFields f;
  f.Name = EditNameSpell->text().toStdU16String();
  f.Descript = MemoInfo->toPlainText().toStdU16String();
  f.Tested = CheckBoxTested->isChecked(), f.BonusOk = CheckBoxBonusOk->isChecked();
  f.SchoolLine = ComboBoxSpellType->currentIndex();
  f.KindLine = ComboBoxSpellGlobal->currentIndex();
  f.Time = SpinEditTime->value();
  f.MassEffect = CheckBoxMassEfect->isChecked();
  f.CurseSpell = CheckBoxCurseSpell->isChecked(), f.BlessSpell = CheckBoxBlessSpell->isChecked();
  f.Level = SpinEditLevel->value();
  f.CostGold = SpinEditGoldCost->value();
  f.CostMana = SpinEditCostMana->value();
  f.CostManaDecrease = SpinEditCostManaDecrease->value();
  f.ResultMultiply = SpinEditLevelMult->value();
  f.File = FilenameEdit->text().toStdString();
  // A list without a selected line gives -1. Since setCurrentIndex(-1) clears the selection, a -1
  // received from Editor.Show comes back unchanged.
  for (size_t r = 0; r < 3; ++r) {
    f.Effect[r] = ComboBoxEffect[r]->currentIndex();
    f.Value[r] = RxSpinEditMax[r]->value(), f.Add[r] = RxSpinEditAbs[r]->value();
    f.Percent[r] = RxSpinEditPrc[r]->value();
    f.BonusLine[r] = ComboBoxBonus[r]->currentIndex();
    f.ConditionLine[r] = ComboBoxCondition[r]->currentIndex();
  }
  f.VideoEffectLine = ComboBoxVisualEffect->currentIndex();
  f.PreviousLine = ComboBoxPrevious->currentIndex();
  return f;
}

// Does nothing while no spell is current. If Store reports a changed list, all lines are rebuilt;
// otherwise only the text of the spell's own line is renewed, which leaves the row the user has
// just clicked selected.
void TInfoSpell::StoreSpell() {
  const int32_t spell = Editor.CurrentSpell;
  if (spell < 1) return;
  if (Editor.Store(ReadControls())) {
    FillListBox();
    ListBoxSpell->setCurrentRow(Editor.CurrentSpellLine);
  } else if (QListWidgetItem* line = ListBoxSpell->item(Editor.CurrentSpellLine)) {
    line->setText(QString::fromStdU16String(Editor.LineText(spell)));
  }
}

void TInfoSpell::ComboBoxEffectChange(int32_t row) {
  const size_t r = size_t(row);
  const int32_t effect = ComboBoxEffect[r]->currentIndex();
  const bool values = SpellEffect_HasValues(effect);
  for (QSpinBox* s : {RxSpinEditMax[r], RxSpinEditAbs[r], RxSpinEditPrc[r]}) {
    s->setEnabled(values);
    if (!values) s->setValue(0);
  }
  ComboBoxBonus[r]->setEnabled(effect > 0);
  ComboBoxBonus[r]->setCurrentIndex(0);
}

// Called again after the current spell changes, because whether it may be deleted can differ from
// spell to spell.
void TInfoSpell::UpdateButtons() {
  sbAdd->setEnabled(Editor.CanAdd());
  sbDel->setEnabled(Editor.CanDelete());
}

// Runs for the button and also for a school that has no spells, even while the window is being
// built. When Add refuses, its text is reported and the controls stay as they are.
void TInfoSpell::sbAddClick() {
  std::string error;
  if (!Editor.Add(error)) {
    context_.ShowError(QString::fromStdString(error));
    return;
  }
  FillListBox();
  // The refill has dropped the row, so it is taken from Editor, and ShowSpell then reads it from
  // the list.
  ListBoxSpell->setCurrentRow(Editor.CurrentSpellLine);
  ShowSpell();
  UpdateButtons();
}

// A refused deletion changes nothing and gives no message. After a deletion the controls must be
// loaded again, or the next StoreSpell would write the deleted spell's values into the spell that
// is current then.
void TInfoSpell::sbDelClick() {
  if (!Editor.Delete()) return;
  FillListBox();
  ListBoxSpell->setCurrentRow(Editor.CurrentSpellLine);
  ShowSpell();
  UpdateButtons();
}

// The shown spell is stored first so that edits still in the controls reach the file. This happens
// even when saving is not possible, so the tables are up to date either way.
void TInfoSpell::bbSaveClick() {
  StoreSpell();
  if (!Editor.CanSave() || !context_.Data || !context_.Names) return;
  const TRulesSave save =
      InfoSpell_SaveSpells(rules_, *context_.Names, *context_.Data, context_.TextLanguage);
  info_form::ReportSave(save, context_.ShowError);
}

void TInfoSpell::bbLangClick() {
  // The typed texts belong to the old language and must be in the record before Lang->Next
  // exchanges the texts. The row is read after storing, because storing may rebuild the list and
  // move it.
  StoreSpell();
  const int32_t line = ListBoxSpell->currentRow();
  Lang->Next();
  Editor.FillList();
  FillListBox();
  // The row is restored by its number; if the list has become shorter than that, no row is
  // selected.
  ListBoxSpell->setCurrentRow(line < ListBoxSpell->count() ? line : -1);
  ShowSpell();
  UpdateButtons();
}

// QDialog leads accept, reject and the window's close button through done, so the language work is
// finished here however the window is closed. It comes before QDialog::done, which hides the
// dialog and ends its loop.
void TInfoSpell::done(int result) {
  Lang->Close(context_.LanguageChanged);
  QDialog::done(result);
}

// Presets count from 1, so the button at index 0 is preset 1, which is also the choice when no
// button is checked. Presets.Show loads the name and the spells that the lines below display.
void TInfoSpell::ShowPreset() {
  int32_t preset = 1;
  for (size_t p = 0; p < rbPreset.size(); ++p)
    if (rbPreset[p]->isChecked()) preset = int32_t(p) + 1;
  Presets.Show(ComboBoxSpellTypeList->currentIndex() + 1, preset);
  EditPresetName->setText(QString::fromStdU16String(Presets.Name));
  ListBoxPreset->clear();
  // A number above SpellCount has no record to take a name from: with 200 spells, entry 205 is
  // shown as "#205". It still gets a line, so that list rows and positions in Presets.Spells stay
  // the same for adding and deleting.
  for (const int32_t spell : Presets.Spells)
    ListBoxPreset->addItem(spell <= rules_.SpellCount
                               ? QString::fromStdU16String(rules_.SpellTable[spell].Name)
                               : "#" + QString::number(spell));
  sbSpellDel->setEnabled(false);
}

// Passes the selected line, or -1 when none is selected. ShowPreset rebuilds the list after a
// successful addition, so the selection is gone and the next addition starts from -1 unless a line
// is clicked again.
void TInfoSpell::sbSpellAddClick() {
  const QList<QListWidgetItem*> selected = ListBoxPreset->selectedItems();
  const int32_t line = selected.isEmpty() ? -1 : ListBoxPreset->row(selected.front());
  if (!Presets.Add(Editor.CurrentSpell, line)) return;
  ShowPreset();
}

// The row can be used as the position because ShowPreset adds one line for each entry. After a
// deletion the button is disabled until another line is clicked.
void TInfoSpell::sbSpellDelClick() {
  if (!Presets.Delete(ListBoxPreset->currentRow())) return;
  ShowPreset();
}

// The window takes its own copy of context but works on the caller's rules, so stored edits stay
// in the tables after it closes, whether or not they were saved to a file.
void Show_InfoSpell(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoSpellContext& context) {
  info_form::ExecPlaced<TInfoSpell>(0.5, parent, rules, texts, context);
}

void TInfoSpell::ShowIcon() { Icon->Show(); }

void TInfoSpell::FilenameEditAfterDialog(const QString& chosen) { Icon->Chosen(chosen); }

/*
 * Builds the item dialog and keeps its controls, the item list and the items editor in step.
 * ShowItem copies the item on the list's current row into the controls, ReadControls gathers them
 * again and StoreItem hands the result to the editor. Most controls run ItemChange, which stores
 * and rates the item again at once. The Loading flag stops ItemChange while ShowItem fills the
 * controls. The list is rebuilt by FillListBox, whose lines follow Editor.ListItems, so a row has
 * to be selected before ShowItem is called.
 */
#include "editor/Info_Items/InfoItemsWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/Colors/Colors.h"
#include "editor/Info_Items/InfoFormParts.h"
#include "editor/Info_Items/InfoPreview.h"
#include "editor/Option/FormTexts.h"

namespace {

using info_form::FillCombo;
using info_form::Make;
using info_form::ReadLines;

// The lowest byte is red and the third is blue: 0xF03F7F gives red 127, green 63, blue 240.
QColor ColourOf(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The position s is shared with RulesStatKeys, with the Max, Abs and Prc arrays and with the rows
// of the grid. The codes also form control names, under which the interface texts are applied.
const char* const StatCodes[8] = {"Hit", "Ini", "Atk", "Bow", "Mag", "Def", "Prt", "Wil"};
// The position k picks the block of eight in Modifiers: 0 for Max, 8 for Abs, 16 for Prc.
const char* const ModifierKinds[3] = {"Max", "Abs", "Prc"};
// Two lists in a row share one bonus group, so list b belongs to group ItemBonusFirstGroup + b /
// 2.
const char* const BonusNames[8] = {"ComboBoxLive1",   "ComboBoxLive2",    "ComboBoxAttack1",
                                   "ComboBoxAttack2", "ComboBoxDefense1", "ComboBoxDefense2",
                                   "ComboBoxSpirit1", "ComboBoxSpirit2"};
// In the order of the item types that have sub types, which start at 23: the lines for type 25
// come from entry 2.
const char* const SubTypeKeys[4] = {"ComboBoxShieldType", "ComboBoxHelmetType", "ComboBoxArmorType",
                                    "ComboBoxClothesType"};
// Red, green and blue for each Unique value 0..4; FillListBox brightens them for the list's text.
constexpr int32_t UniqueColours[5][3] = {
    {127, 127, 127}, {200, 200, 0}, {0, 192, 0}, {63, 95, 255}, {127, 63, 240}};

}  // namespace

// Editor takes the names and the mod path from the context before it is moved into context_, which
// relies on Editor being declared first. All controls are made before the texts are applied, and
// the handlers are connected after the fixed lists are filled.
TInfoItems::TInfoItems(QWidget* parent, TRulesTables& rules, TIniFile& texts, TInfoItemsContext context)
    : QDialog(parent),
      Editor(rules, context.Names, context.Data && !context.Data->CurrentModPath.empty()),
      rules_(rules),
      context_(std::move(context)) {
  setObjectName("InfoItems");
  info_form::DefaultShowError(context_.ShowError, this);
  const bool section = texts.SelectSection("Items");
  if (section) setWindowTitle(QString::fromStdU16String(texts.ReadWideString("Caption", -1)));
  // Covers a missing section and an empty caption alike.
  if (windowTitle().isEmpty()) setWindowTitle("Items");

  auto* outer = new QHBoxLayout(this);
  QVBoxLayout* left = info_form::RecordColumn(this, "ComboBoxItemsType", ComboBoxItemsType, sbAdd, sbDel,
                                              "ListBoxItems", ListBoxItems, 220);
  rbSortStrength = Make<QRadioButton>(this, "rbSortStrength", "Strength");
  rbSortCost = Make<QRadioButton>(this, "rbSortCost", "Cost");
  rbSortStrength->setChecked(true);
  left->addWidget(rbSortStrength), left->addWidget(rbSortCost);
  outer->addLayout(left);

  auto* main = new QGridLayout;
  int row = 0;
  LabelN = Make<QLabel>(this, "LabelN");
  ImageUnit = Make<QToolButton>(this, "ImageUnit");
  ImageUnit->setFixedSize(66, 66);
  ImageUnit->setIconSize(QSize(64, 64));
  EditNameItem = Make<QLineEdit>(this, "EditNameItem");
  EditNameItem->setMaxLength(ItemNameLength);
  main->addWidget(ImageUnit, row, 0, 2, 1);
  main->addWidget(LabelN, row, 1);
  main->addWidget(EditNameItem, row, 2, 1, 4);
  ++row;
  ComboBoxItemType = Make<QComboBox>(this, "ComboBoxItemType");
  ComboBoxSubType = Make<QComboBox>(this, "ComboBoxSubType");
  ComboBoxUnique = Make<QComboBox>(this, "ComboBoxUnique");
  main->addWidget(Make<QLabel>(this, "LabelItemType", "Type"), row, 1);
  main->addWidget(ComboBoxItemType, row, 2);
  main->addWidget(ComboBoxSubType, row, 3);
  main->addWidget(Make<QLabel>(this, "LabelUnique", "Unique"), row, 4);
  main->addWidget(ComboBoxUnique, row, 5);
  ++row;
  ComboBoxEquipmentType = Make<QComboBox>(this, "ComboBoxEquipmentType");
  ComboBoxAlignment = Make<QComboBox>(this, "ComboBoxAlignment");
  FilenameEdit = Make<QLineEdit>(this, "FilenameEdit");
  main->addWidget(Make<QLabel>(this, "LabelEquipmentType", "Equipment"), row, 1);
  main->addWidget(ComboBoxEquipmentType, row, 2);
  main->addWidget(ComboBoxAlignment, row, 3);
  main->addWidget(Make<QLabel>(this, "LabelFileName", "Model"), row, 4);
  main->addWidget(FilenameEdit, row, 5);
  ++row;
  for (int32_t k = 0; k < 3; ++k)
    main->addWidget(Make<QLabel>(this, (std::string("Label") + ModifierKinds[k]).c_str(), ModifierKinds[k]),
                    row, 2 + k);
  ++row;
  for (int32_t s = 0; s < 8; ++s, ++row) {
    main->addWidget(
        Make<QLabel>(this, (std::string("Label") + StatCodes[s]).c_str(), RulesStatKeys[s].data()), row, 1);
    for (int32_t k = 0; k < 3; ++k) {
      const std::string name = std::string("RxSpinEdit") + StatCodes[s] + ModifierKinds[k];
      QSpinBox* spin = Make<QSpinBox>(this, name.c_str());
      // The full int16 range, which lets ReadControls narrow these values without loss.
      spin->setRange(-32768, 32767);
      // Eight stats per kind: stat 5 of kind 2 is entry 21, and ShowItem and ReadControls use the
      // same layout.
      Modifiers[size_t(k * 8 + s)] = spin;
      main->addWidget(spin, row, 2 + k);
    }
  }
  RxSpinEditHitCur = Make<QSpinBox>(this, "RxSpinEditHitCur");
  RxSpinEditWoundCur = Make<QSpinBox>(this, "RxSpinEditWoundCur");
  RxSpinEditMagCur = Make<QSpinBox>(this, "RxSpinEditMagCur");
  RxSpinEditHitCur->setRange(-100000, 100000);
  RxSpinEditWoundCur->setRange(0, 5);
  RxSpinEditMagCur->setRange(-100000, 100000);
  main->addWidget(Make<QLabel>(this, "LabelPotion", "Potion"), row, 1);
  main->addWidget(RxSpinEditHitCur, row, 2), main->addWidget(RxSpinEditWoundCur, row, 3);
  main->addWidget(RxSpinEditMagCur, row, 4);
  ++row;
  for (size_t b = 0; b < BonusLists.size(); ++b) {
    BonusLists[b] = Make<QComboBox>(this, BonusNames[b]);
    // Pairs share a row: list 5 lands two rows down in column 4, spanning two columns. Eight lists
    // take four rows, hence the step after the loop.
    main->addWidget(BonusLists[b], row + int(b / 2), 2 + int(b % 2) * 2, 1, 2);
  }
  row += 4;
  sbCalkStrength = Make<QPushButton>(this, "sbCalkStrength", "0");
  RxSpinEditCostGold = Make<QSpinBox>(this, "RxSpinEditCostGold");
  RxSpinEditCostGold->setRange(0, 100000000);
  sbCalkCost = Make<QPushButton>(this, "sbCalkCost", "$");
  main->addWidget(sbCalkStrength, row, 1), main->addWidget(Make<QLabel>(this, "LabelCost", "Cost"), row, 2);
  main->addWidget(RxSpinEditCostGold, row, 3), main->addWidget(sbCalkCost, row, 4);
  ++row;
  auto* buttons = new QHBoxLayout;
  bbSave = Make<QPushButton>(this, "bbSave", "Save");
  bbCalkStrength = Make<QPushButton>(this, "bbCalkStrength", "Rate all");
  bbClose = Make<QPushButton>(this, "bbClose", "Close");
  // The button changes context_.TextLanguage through a reference, so the save handler passes on
  // the language the records are in.
  Lang.emplace(this, context_.TextLanguage, [this](int32_t from, int32_t to) {
    if (context_.Names) ItemNamesByLanguage_Switch(rules_, *context_.Names, from, to);
  });
  bbLang = Lang->Button;
  buttons->addStretch();
  for (QPushButton* b : {bbCalkStrength, bbSave, bbClose}) buttons->addWidget(b);
  main->addLayout(buttons, row, 0, 1, 6);
  outer->addLayout(main);

  // Texts: captions and hints by component, the fixed lists by key.
  if (section) {
    ApplyFormTexts(*this, texts, TFormKind::Options);
    // Without the section these lists stay empty, and so does the sub type box.
    for (int32_t t = 0; t < 4; ++t) SubTypes[size_t(t)] = ReadLines(texts, SubTypeKeys[t]);
  }
  FillCombo(ComboBoxItemType, texts, int32_t(ItemTypeNames.size()));
  // The filter box copies the type box's lines, so both number the types alike; it must come after
  // the type box is filled to the full count.
  for (int32_t i = 0; i < ComboBoxItemType->count(); ++i)
    ComboBoxItemsType->addItem(ComboBoxItemType->itemText(i));
  ComboBoxItemsType->setMaxVisibleItems(ComboBoxItemsType->count());
  for (int32_t i = 0; i < ComboBoxItemsType->count(); ++i)
    if (ItemFilter_Engraved(i)) ComboBoxItemsType->setItemData(i, QColor(Qt::gray), Qt::ForegroundRole);
  FillCombo(ComboBoxUnique, texts, 5);
  FillCombo(ComboBoxEquipmentType, texts, 5);
  FillCombo(ComboBoxAlignment, texts, 5);
  const QString none = section ? info_form::Whole(texts, "NoBonus", "-") : QString("-");
  for (size_t b = 0; b < BonusLists.size(); ++b) {
    const int32_t group = ItemBonusFirstGroup + int32_t(b / 2);
    BonusLists[b]->addItem(none);
    for (size_t m = 1; m < Editor.Bonus.CodeAtPosition[b / 2].size(); ++m)
      BonusLists[b]->addItem(QString::fromStdU16String(rules_.BonusTTXTable[group][int32_t(m)].Name));
  }

  connect(ComboBoxItemsType, &QComboBox::activated, this, [this] { ComboBoxItemsTypeChange(); });
  connect(ListBoxItems, &QListWidget::itemClicked, this, [this] { ListBoxItemsClick(); });
  // The order is chosen before the refill because Editor.FillList builds the list that FillListBox
  // then shows.
  connect(rbSortStrength, &QRadioButton::clicked, this, [this] {
    Editor.ByStrength = true;
    FillListBox();
  });
  connect(rbSortCost, &QRadioButton::clicked, this, [this] {
    Editor.ByStrength = false;
    FillListBox();
  });
  connect(sbAdd, &QPushButton::clicked, this, [this] { sbAddClick(); });
  connect(sbDel, &QPushButton::clicked, this, [this] { sbDelClick(); });
  // The sub types are replaced before ItemChange, so that the item is stored with a line from the
  // new type's list and not from the old one.
  connect(ComboBoxItemType, &QComboBox::activated, this, [this] {
    ComboBoxSubType->clear();
    const int32_t type = ComboBoxItemType->currentIndex();
    ComboBoxSubType->setEnabled(ItemType_HasSubTypes(type));
    if (ItemType_HasSubTypes(type)) {
      // Valid only for types with sub types, which the test above ensures; type 23 uses list 0.
      ComboBoxSubType->addItems(SubTypes[size_t(type - 23)]);
      ComboBoxSubType->setCurrentIndex(0);
    }
    ItemChange();
  });
  connect(ComboBoxUnique, &QComboBox::activated, this, [this] {
    const int32_t unique = ComboBoxUnique->currentIndex();
    ComboBoxEquipmentType->setEnabled(unique == 0 || unique == 1);
    if (!ComboBoxEquipmentType->isEnabled()) ComboBoxEquipmentType->setCurrentIndex(4);
    ItemChange();
  });
  for (QComboBox* c : {ComboBoxSubType, ComboBoxEquipmentType, ComboBoxAlignment})
    connect(c, &QComboBox::activated, this, [this] { ItemChange(); });
  for (QComboBox* c : BonusLists) connect(c, &QComboBox::activated, this, [this] { ItemChange(); });
  // Unlike a combo box's activated, valueChanged also fires when code sets the value, which is why
  // ItemChange needs the Loading flag. The cost box is not connected, so its value waits for the
  // next StoreItem.
  for (QSpinBox* s : Modifiers) connect(s, &QSpinBox::valueChanged, this, [this] { ItemChange(); });
  for (QSpinBox* s : {RxSpinEditHitCur, RxSpinEditWoundCur, RxSpinEditMagCur})
    connect(s, &QSpinBox::valueChanged, this, [this] { ItemChange(); });
  // Stores first, so the rating covers what the controls hold now. Without rating data in the
  // context, the window's own default is used.
  connect(sbCalkStrength, &QPushButton::clicked, this, [this] {
    StoreItem();
    sbCalkStrength->setText(
        QString::fromStdString(Editor.RatingCaption({rules_, context_.AI ? *context_.AI : defaultAI_})));
  });
  // The proposal is computed from the stored item and only put into the cost box; it reaches the
  // item with the next StoreItem.
  connect(sbCalkCost, &QPushButton::clicked, this, [this] {
    StoreItem();
    RxSpinEditCostGold->setValue(Editor.ProposedCost());
  });
  connect(bbCalkStrength, &QPushButton::clicked, this, [this] { bbCalkStrengthClick(); });
  connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
  connect(bbLang, &QPushButton::clicked, this, [this] { bbLangClick(); });
  connect(bbClose, &QPushButton::clicked, this, &QDialog::reject);
  info_form::KeepFileNameOnly(FilenameEdit);
  // Without a picker the button does nothing, and choosing the same icon again changes nothing.
  // The tool tip serves as the file name's source because ShowIcon has just put it there.
  connect(ImageUnit, &QToolButton::clicked, this, [this] {
    if (!context_.PickIcon) return;
    const int32_t icon = context_.PickIcon(ImageUnit->property("Tag").toInt());
    if (icon == ImageUnit->property("Tag").toInt()) return;
    ShowIcon(icon);
    // A new icon names its file; an unchanged one keeps the name it was read with.
    ImageUnit->setProperty("IconFile", ImageUnit->toolTip());
  });

  ComboBoxItemsType->setCurrentIndex(0);
  UpdateButtons();
  // Fills the list for the first type and shows its first item, or adds one if the list is empty.
  ComboBoxItemsTypeChange();
  bbSave->setEnabled(Editor.CanSave());
}

// Line i of the list is item Editor.ListItems[i]. The list is cleared here and no row is selected,
// so callers that go on to show an item set the line themselves.
void TInfoItems::FillListBox() {
  Editor.FillList();
  ListBoxItems->clear();
  for (const int32_t item : Editor.ListItems) {
    const TItems& it = rules_.ItemTable[item];
    auto* line = new QListWidgetItem(QString::fromStdU16String(Editor.Fields(item).Name), ListBoxItems);
    // The clamp keeps a Unique value outside 0..4 within the colour table: 7 is drawn like 4.
    const auto& c = UniqueColours[std::clamp(it.Unique, 0, 4)];
    line->setForeground(ColourOf(Color_Brightness(Color_Make(c[0], c[1], c[2]), 80)));
    // A separate background marks items whose type needs a model but which name no file.
    if (ItemType_NeedsModel(it.MainType) && rules_.ItemFiles[item].FileName.empty())
      line->setBackground(ColourOf(Color_AdjustChannels(Color_Make(255, 255, 255), 100, 80, 80)));
  }
}

// A line of -1 leaves no current row and clears the highlight too.
void TInfoItems::SetListLine(int32_t line) {
  ListBoxItems->setCurrentRow(line);
  if (line < 0) ListBoxItems->clearSelection();
}

// A refused filter puts the box back and leaves the list alone. Nothing on the refill path calls
// StoreItem, which lets bbLangClick use it after the texts have changed language.
void TInfoItems::ComboBoxItemsTypeChange() {
  const int32_t type = ComboBoxItemsType->currentIndex();
  if (ItemFilter_Refused(type)) {
    ComboBoxItemsType->setCurrentIndex(Editor.PreviousFilter);
    return;
  }
  Editor.Filter = type;
  FillListBox();
  if (Editor.ListItems.empty()) {
    sbAddClick();
  } else {
    SetListLine(0);
    ShowItem();
  }
  UpdateButtons();
}

// StoreItem comes first because the editor still holds the item shown before the click; ShowItem
// then makes the list's current row the current item.
void TInfoItems::ListBoxItemsClick() {
  StoreItem();
  ShowItem();
  UpdateButtons();
}

// The number goes into the Tag property and the file name into the tool tip; ReadControls and the
// icon button read them back. A number outside ItemIconFiles has no file name.
void TInfoItems::ShowIcon(int32_t icon) {
  ImageUnit->setProperty("Tag", icon);
  const std::string file = icon >= 0 && icon < int32_t(rules_.ItemIconFiles.size())
                               ? rules_.ItemIconFiles[size_t(icon)]
                               : std::string();
  ImageUnit->setToolTip(QString::fromStdString(file));
  // The sheet's cell; without the sheet, the icon's own picture; else its number.
  const int32_t columns = context_.IconSheet.width() / 64;
  QPixmap picture;
  if (columns > 0 && icon >= 0)
    picture =
        QPixmap::fromImage(context_.IconSheet.copy((icon % columns) * 64, (icon / columns) * 64, 64, 64));
  else if (context_.Data && icon > 0 && !file.empty())
    picture =
        info_form::PicturePreview(RulesFiles_FindPicture(*context_.Data, {"Common\\Icons\\Items\\" + file}),
                                  ImageUnit->iconSize(), palette().color(QPalette::Window));
  ImageUnit->setIcon(QIcon(picture));
  ImageUnit->setText(picture.isNull() ? QString::number(icon) : QString());
}

// Loading stays set for the whole fill: the first setValue would otherwise run ItemChange and
// store a mix of the new item's values and the previous one's. An early return added here would
// have to clear it.
void TInfoItems::ShowItem() {
  Loading = true;
  const TItemFields f = Editor.Show(ListBoxItems->currentRow());
  LabelN->setText(Editor.CurrentItem > 0 ? QString::number(Editor.CurrentItem) : QString());
  ShowIcon(f.Icon);
  ImageUnit->setProperty("IconFile", QString::fromStdString(f.IconFileName));
  EditNameItem->setText(QString::fromStdU16String(f.Name));
  FilenameEdit->setText(QString::fromStdString(f.FileName));
  ComboBoxItemType->setCurrentIndex(f.MainType);
  ComboBoxSubType->clear();
  ComboBoxSubType->setEnabled(ItemType_HasSubTypes(f.MainType));
  // The sub type list depends on the main type, so it is rebuilt before its line is selected.
  if (ItemType_HasSubTypes(f.MainType)) {
    ComboBoxSubType->addItems(SubTypes[size_t(f.MainType - 23)]);
    ComboBoxSubType->setCurrentIndex(f.SubTypeLine);
  }
  RxSpinEditCostGold->setValue(f.Cost);
  ComboBoxUnique->setCurrentIndex(f.Unique);
  ComboBoxEquipmentType->setCurrentIndex(f.EquipmentType);
  ComboBoxEquipmentType->setEnabled(ItemFields_EquipmentEnabled(f));
  ComboBoxAlignment->setCurrentIndex(f.Alignment);
  for (int32_t s = 0; s < 8; ++s) {
    Modifiers[size_t(s)]->setValue(f.Max[s]);
    Modifiers[size_t(8 + s)]->setValue(f.Abs[s]);
    Modifiers[size_t(16 + s)]->setValue(f.Prc[s]);
  }
  for (size_t b = 0; b < BonusLists.size(); ++b) BonusLists[b]->setCurrentIndex(f.BonusLine[b]);
  RxSpinEditHitCur->setValue(f.dHit);
  RxSpinEditWoundCur->setValue(f.dWound);
  RxSpinEditMagCur->setValue(f.dMana);
  for (QSpinBox* s : {RxSpinEditHitCur, RxSpinEditWoundCur, RxSpinEditMagCur})
    s->setEnabled(ItemFields_PotionEnabled(f));
  // Shows the stored rating without calculating it; ItemChange replaces it after an edit.
  sbCalkStrength->setText(QString::number(f.Strength));
  Loading = false;
}

// Starts from the stored fields, so those without a control here, such as Strength, pass through
// unchanged.
TItemFields TInfoItems::ReadControls() const {
  TItemFields f = Editor.Fields(Editor.CurrentItem);
  f.Name = EditNameItem->text().toStdU16String();
  f.FileName = FilenameEdit->text().toStdString();
  f.Icon = ImageUnit->property("Tag").toInt();
  // Taken from the property and not from the tool tip, so an item keeps the icon file name it was
  // read with until another icon is picked.
  f.IconFileName = ImageUnit->property("IconFile").toString().toStdString();
  f.MainType = ComboBoxItemType->currentIndex();
  // The box is disabled for types without sub types, and -1 says that no line applies.
  f.SubTypeLine = ComboBoxSubType->isEnabled() ? ComboBoxSubType->currentIndex() : -1;
  f.Cost = RxSpinEditCostGold->value();
  f.Unique = ComboBoxUnique->currentIndex();
  f.EquipmentType = ComboBoxEquipmentType->currentIndex();
  f.Alignment = ComboBoxAlignment->currentIndex();
  for (int32_t s = 0; s < 8; ++s) {
    f.Max[s] = int16_t(Modifiers[size_t(s)]->value());
    f.Abs[s] = int16_t(Modifiers[size_t(8 + s)]->value());
    f.Prc[s] = int16_t(Modifiers[size_t(16 + s)]->value());
  }
  for (size_t b = 0; b < BonusLists.size(); ++b) f.BonusLine[b] = BonusLists[b]->currentIndex();
  f.dHit = RxSpinEditHitCur->value();
  f.dWound = RxSpinEditWoundCur->value();
  f.dMana = RxSpinEditMagCur->value();
  return f;
}

// When Store returns true the whole list is filled again and the editor's line selected; otherwise
// only the text of the item's own line is refreshed. Nothing happens without a current item.
void TInfoItems::StoreItem() {
  if (Editor.CurrentItem < 1) return;
  const int32_t item = Editor.CurrentItem;
  if (Editor.Store(ReadControls())) {
    FillListBox();
    SetListLine(Editor.CurrentItemLine);
  } else if (QListWidgetItem* line = ListBoxItems->item(Editor.CurrentItemLine)) {
    line->setText(QString::fromStdU16String(Editor.Fields(item).Name));
  }
}

// Runs on edits by the user. The caption needs the item stored first, since the rating works on
// the tables.
void TInfoItems::ItemChange() {
  if (Loading || Editor.CurrentItem < 1) return;
  StoreItem();
  sbCalkStrength->setText(
      QString::fromStdString(Editor.RatingCaption({rules_, context_.AI ? *context_.AI : defaultAI_})));
}

void TInfoItems::UpdateButtons() {
  sbAdd->setEnabled(Editor.CanAdd());
  sbDel->setEnabled(Editor.CanDelete());
}

// The new item is the last one, number ItemCount, but its line depends on the sort order, so
// LineOf finds it. The filter box is set from the editor, and the row is selected before ShowItem
// reads it.
void TInfoItems::sbAddClick() {
  if (!Editor.Add()) return;
  ComboBoxItemsType->setCurrentIndex(Editor.Filter);
  FillListBox();
  SetListLine(Editor.LineOf(rules_.ItemCount));
  ShowItem();
  UpdateButtons();
}

void TInfoItems::sbDelClick() {
  // Read before Delete, so that the right line is still known once the editor has changed its
  // state.
  const int32_t line = Editor.CurrentItemLine;
  if (!Editor.Delete()) return;
  // takeItem gives up ownership, so the line has to be deleted here. No row is selected
  // afterwards.
  delete ListBoxItems->takeItem(line);
  SetListLine(-1);
  UpdateButtons();
}

// Stores first so that pending edits are rated with the rest, then shows the selected item again
// for its new strength.
void TInfoItems::bbCalkStrengthClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  StoreItem();
  Editor.RateAll({rules_, context_.AI ? *context_.AI : defaultAI_});
  if (ListBoxItems->currentRow() >= 0) ShowItem();
  QApplication::restoreOverrideCursor();
}

// Edits are stored in the tables even when there is no mod to save into; only the writing is
// skipped.
void TInfoItems::bbSaveClick() {
  StoreItem();
  if (!Editor.CanSave() || !context_.Data || !context_.Names) return;
  const TRulesSave save = InfoItems_SaveItems(rules_, *context_.Names, *context_.Data, context_.TextLanguage);
  info_form::ReportSave(save, context_.ShowError);
}

// The item is stored before Next, so its texts are filed under the language they were typed in.
// The refill selects the first line, so the earlier one is restored if the list still has it.
void TInfoItems::bbLangClick() {
  StoreItem();
  const int32_t line = ListBoxItems->currentRow();
  Lang->Next();
  ComboBoxItemsTypeChange();
  if (line >= 0 && line < ListBoxItems->count()) {
    SetListLine(line);
    ShowItem();
  }
  UpdateButtons();
}

// Every way of closing passes through here, so the records' language is handed over or put back
// before the dialog ends.
void TInfoItems::done(int result) {
  Lang->Close(context_.LanguageChanged);
  QDialog::done(result);
}

// A third of the free height lies above the window: with 300 pixels free it starts 100 down.
void Show_InfoItems(QWidget* parent, TRulesTables& rules, TIniFile& texts, const TInfoItemsContext& context) {
  info_form::ExecPlaced<TInfoItems>(2.0 / 6, parent, rules, texts, context);
}

/*
 * Runs a modal Qt dialog that edits a scenario's settings on a working copy and hands that copy to
 * Story_Save when the user saves. The constructor builds the controls, then the slot menus, then
 * puts in the texts; LoadStory must follow before the dialog is shown, as it fills Work from the
 * map and the controls from Work. Groups, army slots, items, the picture and the coat's place are
 * changed in Work as the user clicks, while plain fields are gathered by StoreControls just before
 * saving. The loading_ flag keeps handlers from treating the program's own changes to controls as
 * user input. Pickers, file dialogs and error display come from the context, with simple stand-bys
 * for some of them.
 */
#include "editor/Edit_Story/EditStory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "editor/Edit_Story/DialogParts.h"
#include "editor/Edit_Story/SlotRows.h"
#include "editor/Option/FormTexts.h"
#include "engine/Tv6_System/DateTime.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

using namespace dialog_parts;

namespace {

// Conversion goes through c_str(), so text after an embedded zero byte would be dropped.
QString Utf8(const std::string& text) { return QString::fromUtf8(text.c_str()); }
// Red sits in the low byte and blue in the third, the reverse of Qt's own QRgb order. For example
// 0x0080FF gives red 255, green 128, blue 0.
QColor ColourOf(int32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Each spin edit in a row of the grid behind its label "Label<name>"; the rows used.
int AddSpinRows(QWidget& box, QGridLayout& grid, std::initializer_list<QSpinBox*> spins) {
  // The counter ends as the first free row, which lets the caller continue the same grid below the
  // spins.
  int row = 0;
  for (QSpinBox* s : spins) {
    // The object name must start with that eight-letter prefix. "SpinEditHeroEndLevel" yields
    // "HeroEndLevel", shown as the caption of a label named "LabelHeroEndLevel".
    const QString name = s->objectName().mid(8);  // after "SpinEdit"
    auto* label = Make<QLabel>(&box, ("Label" + name).toStdString());
    label->setText(name);
    grid.addWidget(label, row, 0);
    grid.addWidget(s, row++, 1);
  }
  return row;
}

// A group box holding the widgets one under another.
QGroupBox* Group(QWidget* parent, const char* name, std::initializer_list<QWidget*> widgets) {
  // The title stays empty here; FormCreate later falls back to the object name without "GroupBox".
  // Adding the widgets to the layout also moves them from the page they were created on into this
  // box.
  auto* box = Make<QGroupBox>(parent, name);
  auto* layout = new QVBoxLayout(box);
  for (QWidget* w : widgets) layout->addWidget(w);
  return box;
}

// The name matters beyond debugging, since form texts and the fallbacks in FormCreate work from
// object names.
QToolButton* Tool(QWidget* parent, const std::string& name, const QString& text) {
  auto* b = Make<QToolButton>(parent, name);
  b->setText(text);
  return b;
}

// A group entry: the relation's colour behind the name and the value at the right.
class TGroupDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Draws the whole entry itself without calling the base class, so the usual selection highlight
  // is absent and bold type marks the selected row. The relation value comes from the item's
  // UserRole data, which RedrawGroups keeps up to date.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int32_t v = index.data(Qt::UserRole).toInt();
    // The view uses one painter for many entries, so the font and pen changed below must be undone
    // by restore().
    painter->save();
    painter->fillRect(option.rect, ColourOf(Group_Colour(v)));
    QFont font = option.font;
    font.setBold(option.state & QStyle::State_Selected);
    painter->setFont(font);
    painter->setPen(Qt::black);
    // Both texts share this rectangle, two pixels in from either side; a long name can run under
    // the value.
    const QRect r = option.rect.adjusted(2, 0, -2, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(Group_ValueText(v)));
    painter->restore();
  }
  // The fixed height of 15 pixels is what the lists' minimum height in CreateOptionPage counts on.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 15};
  }
};

// Index t stands for hero type t + 1. The names serve as captions and as parts of object names,
// except that the last radio button is named with "Baroness" while its check box keeps "Scout".
const char* const HeroNames[6] = {"Knight", "Mistic", "Ranger", "Heroine", "Witch", "Scout"};
// The order must match the carry arrays in LoadStory and StoreControls, because check box i is
// tied to entry i of all three.
const char* const CarryNames[8] = {"StartUnits", "StartHero", "StartEquipment", "StartInventory",
                                   "StartLevel", "StartGold", "StartFollower",  "StartQuestItems"};

}  // namespace

// Keeps a reference to the map, so the map must outlive the form; the context is taken by value
// and moved in, so missing callbacks can be replaced here without touching the caller's copy.
TEditStory::TEditStory(QWidget* parent, TMapScenario& map, TIniFile& texts, TEditStoryContext context)
    : QDialog(parent), map_(map), context_(std::move(context)) {
  setObjectName("EditStory");
  setWindowTitle(QString::fromUtf8("Настройки сценария"));
  // Without a handler from the caller, errors appear in a message box, and later code can call
  // ShowError without testing it.
  if (!context_.ShowError)
    context_.ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
  // The stand-by picker asks for a bare number and ignores the kind. On cancel it returns the
  // current value, which the callers take as "no change".
  if (!context_.PickValue)
    context_.PickValue = [this](int32_t, int32_t current) {
      bool ok = false;
      const int value = QInputDialog::getInt(this, windowTitle(), {}, current, -32768, 32767, 1, &ok);
      return ok ? value : current;
    };
  // The order counts: FormCreate searches the form's children for captions to fill, so the
  // controls have to exist by then. The menus may come after the controls since click handlers
  // look them up only when they run.
  CreateComponents();
  CreateSlotMenus(texts);
  FormCreate(texts);
}

TEditStory::~TEditStory() {
  // The lists report their cleared selection while the base class deletes them: by then this
  // form is gone, so its handlers must not hear of it.
  for (QObject* child : findChildren<QObject*>()) {
    // The lambdas are connected with this form as their context object, so disconnecting the child
    // from the form removes them too.
    child->disconnect(this);
    // Event filters are not connections and need their own removal; without it eventFilter could
    // be called on a half-destroyed form.
    child->removeEventFilter(this);
  }
}

// Builds the three bands of the form from top to bottom: name and figures, the tabbed pages, the
// buttons. The values are filled in later by LoadStory.
void TEditStory::CreateComponents() {
  auto* outer = new QVBoxLayout(this);
  auto* panelMain = Make<QWidget>(this, "PanelMain");
  auto* top = new QHBoxLayout(panelMain);
  top->setContentsMargins(0, 0, 0, 0);
  EditName = Make<QLineEdit>(panelMain, "EditName");
  LabelSize = Make<QLabel>(panelMain, "LabelSize");
  LabelBuildIndexValue = Make<QLabel>(panelMain, "LabelBuildIndexValue");
  LabelModificationDateValue = Make<QLabel>(panelMain, "LabelModificationDateValue");
  top->addWidget(EditName, 1);
  for (QLabel* l : {LabelSize, LabelBuildIndexValue, LabelModificationDateValue}) top->addWidget(l);
  outer->addWidget(panelMain);

  // Pages appear in the order they are added. FormCreate finds each tab's caption by the page's
  // object name, not by its position.
  PageControl = Make<QTabWidget>(this, "PageControl");
  PageControl->addTab(CreateScenarioPage(), QString::fromUtf8("Сценарий"));
  PageControl->addTab(CreateHeroPage(), QString::fromUtf8("Главный герой"));
  PageControl->addTab(CreateOptionPage(), QString::fromUtf8("Настройки"));
  PageControl->addTab(CreateCompanyPage(), QString::fromUtf8("Кампания"));
  outer->addWidget(PageControl);

  auto* panelButton = Make<QWidget>(this, "PanelButton");
  auto* buttons = new QHBoxLayout(panelButton);
  buttons->addStretch();
  bbSave = Make<QPushButton>(panelButton, "bbSave");
  bbSave->setText(QString::fromUtf8("Сохранить"));
  bbExit = Make<QPushButton>(panelButton, "bbExit");
  bbExit->setText(QString::fromUtf8("Выход"));
  buttons->addWidget(bbSave);
  buttons->addWidget(bbExit);
  outer->addWidget(panelButton);
  // Saving does not close the form by itself: bbSaveClick calls accept() only after a successful
  // save, so an error leaves the dialog open.
  connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
  // Leaving goes straight to reject(), without gathering the controls or calling Story_Save.
  connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TEditStory::CreateScenarioPage() {
  auto* page = Make<QWidget>(this, "TabSheetScenario");
  auto* layout = new QVBoxLayout(page);
  MemoDescription = Make<QPlainTextEdit>(page, "MemoDescription");
  layout->addWidget(MemoDescription);

  auto* options = Make<QGroupBox>(page, "GroupBoxOptions");
  options->setTitle(QString::fromUtf8("Параметры"));
  auto* grid = new QGridLayout(options);
  MaskEditDate = Make<QLineEdit>(options, "MaskEditDate");
  // Digits with fixed separators; an empty position shows as an underscore, and StoreControls
  // reads the text with those marks still in it.
  MaskEditDate->setInputMask("99.99.9999 99:99;_");
  ComboBoxEventVictory = EventCombo(options, "ComboBoxEventVictory");
  ComboBoxEventDefeat = EventCombo(options, "ComboBoxEventDefeat");
  const std::pair<const char*, QWidget*> rows[] = {{"LabelDate", MaskEditDate},
                                                   {"LabelEventVictory", ComboBoxEventVictory},
                                                   {"LabelEventDefeat", ComboBoxEventDefeat}};
  int row = 0;
  for (const auto& [label, control] : rows) {
    auto* l = Make<QLabel>(options, label);
    // Skips the five letters of "Label", so "LabelEventVictory" is captioned "EventVictory" until
    // the text file supplies something better.
    l->setText(label + 5);
    grid->addWidget(l, row, 0);
    grid->addWidget(control, row++, 1);
  }
  // These two boxes are put in no layout and FormCreate hides them. They still carry their
  // settings from LoadStory to StoreControls, so removing them would need another way to keep
  // those values.
  CheckBoxTutorial = Make<QCheckBox>(options, "CheckBoxTutorial");
  CheckBoxEditable = Make<QCheckBox>(options, "CheckBoxEditable");
  ImageCoat = Tool(options, "ImageCoat", "0");
  ImageCoat->setFixedSize(66, 66);
  sbMapCoatSet = Tool(options, "sbMapCoatSet", "+");
  sbMapCoatDel = Tool(options, "sbMapCoatDel", "x");
  auto* coat = new QHBoxLayout;
  coat->addWidget(ImageCoat);
  coat->addWidget(sbMapCoatSet);
  coat->addWidget(sbMapCoatDel);
  coat->addStretch();
  // After the loop row is 3, the first free row, and the coat strip spans both columns.
  grid->addLayout(coat, row, 0, 1, 2);
  layout->addWidget(options);

  auto* picture = Make<QGroupBox>(page, "GroupBoxImage");
  picture->setTitle(QString::fromUtf8("Картинка сценария"));
  auto* pictureLayout = new QHBoxLayout(picture);
  auto* pictureButtons = new QVBoxLayout;
  sbLoadImage = Tool(picture, "sbLoadImage", "...");
  sbClearImage = Tool(picture, "sbClearImage", "x");
  pictureButtons->addWidget(sbLoadImage);
  pictureButtons->addWidget(sbClearImage);
  pictureButtons->addStretch();
  pictureLayout->addLayout(pictureButtons);
  ImageMap = Make<QLabel>(picture, "ImageMap");
  // The label has the story picture's fixed size, and clicks on it are taken as map coordinates
  // without scaling.
  ImageMap->setFixedSize(Story_PictureWidth, Story_PictureHeight);
  ImageMap->setFrameShape(QFrame::Box);
  // A QLabel has no click signal, so presses reach ImageMapMouseDown through eventFilter.
  ImageMap->installEventFilter(this);
  pictureLayout->addWidget(ImageMap);
  layout->addWidget(picture);

  connect(sbLoadImage, &QToolButton::clicked, this, [this] { sbLoadImageClick(); });
  connect(sbClearImage, &QToolButton::clicked, this, [this] { sbClearImageClick(); });
  connect(sbMapCoatSet, &QToolButton::clicked, this, [this] { sbMapCoatSetClick(); });
  connect(sbMapCoatDel, &QToolButton::clicked, this, [this] { sbMapCoatDelClick(); });
  // The current coat is kept in the button's "Tag" property, where StoreControls reads it back.
  connect(ImageCoat, &QToolButton::clicked, this, [this] {
    const int32_t current = ImageCoat->property("Tag").toInt();
    const int32_t coat = context_.PickCoat ? context_.PickCoat(current) : context_.PickValue(100, current);
    // The header stores the coat in one byte, so a picked number is limited first: 300 becomes 255
    // and -1 becomes 0, instead of wrapping.
    DrawCoat(std::clamp(coat, 0, 255));
  });
  return page;
}

// Lays out hero choice, starting army and inventory side by side. The army and item handlers write
// to Work.Hero at once and redraw from it, so Work.Hero and not the widgets is the source of what
// is shown.
QWidget* TEditStory::CreateHeroPage() {
  auto* page = Make<QWidget>(this, "TabSheetHero");
  auto* layout = new QHBoxLayout(page);
  auto* heroes = new QGridLayout;
  for (int t = 0; t < 6; ++t) {
    RadioButtonHero[t] =
        Make<QRadioButton>(page, std::string("RadioButton") + (t == 5 ? "Baroness" : HeroNames[t]));
    RadioButtonHero[t]->setText(HeroNames[t]);
    // Only hero types 1, 2 and 6 can be opened for editing; the check boxes beside them stay
    // usable for all six classes.
    RadioButtonHero[t]->setEnabled(t < 2 || t == 5);
    CheckBoxHero[t] = Make<QCheckBox>(page, std::string("CheckBox") + HeroNames[t]);
    heroes->addWidget(RadioButtonHero[t], t, 0);
    heroes->addWidget(CheckBoxHero[t], t, 1);
    // Loop indices start at 0 but hero types at 1, so the last button passes 6. The clicked signal
    // comes from the user only, which lets LoadStory check a button without switching heroes.
    connect(RadioButtonHero[t], &QRadioButton::clicked, this, [this, t] { RadioButtonHeroClick(t + 1); });
  }
  // The gold and upkeep spins have no change handler. Their values reach Work.Hero when another
  // hero is chosen or when the controls are stored.
  SpinEditGold = Spin(page, "SpinEditGold", 0, Hero_MaxGold, 25);
  SpinEditUpKeep = Spin(page, "SpinEditUpKeep", 0, 12);
  auto* l1 = Make<QLabel>(page, "LabelGold");
  l1->setText("Gold");
  auto* l2 = Make<QLabel>(page, "LabelUpKeep");
  l2->setText("Upkeep");
  heroes->addWidget(l1, 6, 0);
  heroes->addWidget(SpinEditGold, 6, 1);
  heroes->addWidget(l2, 7, 0);
  heroes->addWidget(SpinEditUpKeep, 7, 1);
  // The empty row below takes the spare height and keeps the controls together at the top.
  heroes->setRowStretch(8, 1);
  layout->addLayout(heroes);

  auto* army = Make<QGroupBox>(page, "GroupBoxStartArmy");
  army->setTitle(QString::fromUtf8("Стартовая армия"));
  auto* armyLayout = new QVBoxLayout(army);
  for (int s = 0; s < 7; ++s) {
    THeroSlotControls& c = Slots[s];
    c = Slot_CreateRow(army, armyLayout, s, 0, 11);
    // The first slot's unit cannot be replaced here; its other controls are still wired like those
    // of the remaining slots.
    c.Select->setEnabled(s > 0);
    for (int m = 0; m < 4; ++m) {
      // The filter lets eventFilter see double clicks, which take a medal off.
      c.Medals[m]->installEventFilter(this);
      connect(c.Medals[m], &QToolButton::clicked, this, [this, s, m] {
        const int32_t v = Work.Hero.Slots[s].Medals[m];
        // A medal with a value above 1 opens no menu; a double click can still clear it.
        if (v > 1) return;
        // One medal menu serves all 28 buttons, so the slot and the place are noted before it
        // opens for its callback to use. Places count from 1: button m = 0 is place 1.
        menuSlot_ = s;
        menuPlace_ = m + 1;
        PopupAt(*medalMenu_, Slots[s].Medals[m]);
      });
    }
    connect(c.Class, &QToolButton::clicked, this, [this, s] {
      menuSlot_ = s;
      PopupAt(*classMenu_, Slots[s].Class);
    });
    connect(c.Weapon, &QToolButton::clicked, this, [this, s] {
      // An empty slot has no unit whose weapons could be listed.
      if (Work.Hero.Slots[s].UnitType == 0) return;
      menuSlot_ = s;
      // The shared weapon menu has to be prepared for this slot's unit type before each opening,
      // as the previous use may have been for another unit.
      Slot_PrepareWeaponMenu(*weaponMenu_, context_.Rules, Work.Hero.Slots[s].UnitType, &context_.Pictures);
      PopupAt(*weaponMenu_, Slots[s].Weapon);
    });
    connect(c.Count, &QSpinBox::valueChanged, this, [this, s](int value) {
      // DrawSlot changes this spin as well; without the guard, drawing a slot would write back
      // into Work.Hero and start another round of redraws.
      if (loading_) return;
      Hero_SetCount(Work.Hero, s, value);
      // The redraw runs from the changed slot to the last one. Earlier slots are left as they are,
      // so a rule that alters them would need a wider loop.
      for (int i = s; i < 7; ++i) DrawSlot(i);
    });
    connect(c.Select, &QToolButton::clicked, this, [this, s] {
      const int32_t current = Work.Hero.Slots[s].UnitType;
      const int32_t type = context_.PickValue(4, current);
      if (type == current) return;  // a cancelled pick changes nothing
      // The new unit's weapon, kind and level are looked up from the rules first, so that the slot
      // is given a matching set along with the type.
      const TPickedUnit unit = Slot_PickedUnit(context_.Rules, type, context_.DefaultWeapon);
      Hero_ChooseUnit(Work.Hero, s, type, unit.Weapon, unit.Kind, unit.Level);
      for (int i = s; i < 7; ++i) DrawSlot(i);
    });
  }
  layout->addWidget(army);

  auto* items = Make<QGroupBox>(page, "GroupBoxItems");
  items->setTitle(QString::fromUtf8("Предметы в инвентаре"));
  auto* itemLayout = new QVBoxLayout(items);
  // Items count from 1 in names and in the Hero_ calls, but from 0 in the arrays, hence k - 1
  // throughout.
  for (int k = 1; k <= 8; ++k) {
    const std::string n = std::to_string(k);
    auto* panel = Make<QWidget>(items, "PanelItem" + n);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    ImageItem[k - 1] = Make<QPushButton>(panel, "ImageItem" + n);
    ImageItem[k - 1]->setFixedSize(175, 25);
    ImageItem[k - 1]->setFlat(true);
    sbSelectItem[k - 1] = Tool(panel, "sbSelectItem" + n, "...");
    row->addWidget(ImageItem[k - 1]);
    row->addWidget(sbSelectItem[k - 1]);
    itemLayout->addWidget(panel);
    connect(ImageItem[k - 1], &QPushButton::clicked, this, [this, k] {
      // Clicking the item's name switches its mark; choosing another item is left to the button
      // beside it.
      Hero_ToggleItemMark(Work.Hero, k);
      DrawItem(k);
    });
    connect(sbSelectItem[k - 1], &QToolButton::clicked, this, [this, k] {
      // A stored item can be negative, so the picker gets the bare number. With -12 stored, a
      // cancelled pick returns 12, equals current, and the entry stays -12.
      const int32_t current = std::abs(Work.Hero.Items[k - 1]);
      const int32_t picked = context_.PickValue(7, current);
      if (picked == current) return;
      Hero_ChooseItem(Work.Hero, k, picked);
      DrawItem(k);
    });
  }
  itemLayout->addStretch();
  layout->addWidget(items);

  return page;
}

// The class, medal and weapon menus of the hero page's slots.
void TEditStory::CreateSlotMenus(TIniFile& texts) {
  // The callbacks read menuSlot_ and menuPlace_ when an entry is chosen, not when the menus are
  // built. Every opener must therefore set them first, or the choice lands in the slot used
  // before.
  const TSlotMenus menus = Slot_CreateMenus(
      this, &texts, {0, 1, 2, 4},
      [this](int32_t tag) {
        Work.Hero.Slots[menuSlot_].Class = tag;
        DrawSlot(menuSlot_);
      },
      [this](int32_t value) {
        Hero_SetMedal(Work.Hero, menuSlot_, menuPlace_, value);
        DrawSlot(menuSlot_);
      },
      [this](int32_t w) {
        Work.Hero.Slots[menuSlot_].Weapon = w;
        DrawSlot(menuSlot_);
      });
  classMenu_ = menus.Class;
  medalMenu_ = menus.Medal;
  weaponMenu_ = menus.Weapon;
}

// Builds the option groups in the left column and the group relations on the right. Captions not
// given here come from FormCreate, which derives them from object names or the text file.
QWidget* TEditStory::CreateOptionPage() {
  auto* page = Make<QWidget>(this, "TabSheetOption");
  auto* layout = new QGridLayout(page);

  auto* progress = Make<QGroupBox>(page, "GroupBoxHeroProgress");
  auto* p = new QGridLayout(progress);
  SpinEditArmyHeroExperience = Spin(progress, "SpinEditArmyHeroExperience", 10, 500, 5);
  SpinEditHeroEndLevel = Spin(progress, "SpinEditHeroEndLevel", 0, 24);
  SpinEditUnitEndLevel = Spin(progress, "SpinEditUnitEndLevel", 0, 24);
  SpinEditMaxUnitSupport = Spin(progress, "SpinEditMaxUnitSupport", 1, 12);
  // The field holds 16 bits: the spin stops there.
  SpinEditHeroGoldCount = Spin(progress, "SpinEditHeroGoldCount", 500, Hero_MaxGold, 500);
  CheckBoxManualCollect = Make<QCheckBox>(progress, "CheckBoxManualCollect");
  // Five spins fill rows 0 to 4, so row becomes 5 and the check box goes beneath them.
  int row = AddSpinRows(*progress, *p,
                        {SpinEditArmyHeroExperience, SpinEditHeroEndLevel, SpinEditUnitEndLevel,
                         SpinEditMaxUnitSupport, SpinEditHeroGoldCount});
  p->addWidget(CheckBoxManualCollect, row, 0, 1, 2);
  layout->addWidget(progress, 0, 0);

  auto* autoExperience = Make<QGroupBox>(page, "GroupBoxAutoExperience");
  auto* a = new QGridLayout(autoExperience);
  SpinEditAutoExperienceArmy = Spin(autoExperience, "SpinEditAutoExperienceArmy", 10, 500, 10);
  SpinEditAutoExperienceGarrison = Spin(autoExperience, "SpinEditAutoExperienceGarrison", 10, 500, 10);
  SpinEditAutoExperienceGarrisonHero =
      Spin(autoExperience, "SpinEditAutoExperienceGarrisonHero", 10, 500, 10);
  AddSpinRows(
      *autoExperience, *a,
      {SpinEditAutoExperienceArmy, SpinEditAutoExperienceGarrison, SpinEditAutoExperienceGarrisonHero});
  layout->addWidget(autoExperience, 1, 0);

  CheckBoxSelectPersonalization = Make<QCheckBox>(page, "CheckBoxSelectPersonalization");
  RadioButtonUnitVariation = Make<QRadioButton>(page, "RadioButtonUnitVariation");
  RadioButtonSpecialProperties = Make<QRadioButton>(page, "RadioButtonSpecialProperties");
  // Both may be unchecked: the pair is kept exclusive by hand.
  RadioButtonUnitVariation->setAutoExclusive(false);
  RadioButtonSpecialProperties->setAutoExclusive(false);
  // With automatic exclusion off, clicking a checked button would uncheck it. Setting it again
  // means a second click keeps the choice, and the other button is cleared by hand.
  connect(RadioButtonUnitVariation, &QRadioButton::clicked, this, [this] {
    RadioButtonUnitVariation->setChecked(true);
    RadioButtonSpecialProperties->setChecked(false);
  });
  connect(RadioButtonSpecialProperties, &QRadioButton::clicked, this, [this] {
    RadioButtonSpecialProperties->setChecked(true);
    RadioButtonUnitVariation->setChecked(false);
  });
  connect(CheckBoxSelectPersonalization, &QCheckBox::clicked, this,
          [this] { CheckBoxSelectPersonalizationClick(); });
  layout->addWidget(
      Group(page, "GroupBoxUnitPersonalization",
            {CheckBoxSelectPersonalization, RadioButtonUnitVariation, RadioButtonSpecialProperties}),
      2, 0);

  CheckBoxUseWitch = Make<QCheckBox>(page, "CheckBoxUseWitch");
  CheckBoxUseHeretic = Make<QCheckBox>(page, "CheckBoxUseHeretic");
  CheckBoxUseNecromant = Make<QCheckBox>(page, "CheckBoxUseNecromant");
  auto* features =
      Group(page, "GroupBoxFeatures", {CheckBoxUseWitch, CheckBoxUseHeretic, CheckBoxUseNecromant});
  // The box is hidden, but its three check boxes still take their values in LoadStory and give
  // them back in StoreControls.
  features->hide();
  layout->addWidget(features, 3, 0);

  auto* groups = Make<QGroupBox>(page, "GroupBoxGroup");
  groups->setTitle(QString::fromUtf8("Группировки"));
  auto* g = new QGridLayout(groups);
  EditGroup = Make<QLineEdit>(groups, "EditGroup");
  sbAdd = Tool(groups, "sbAdd", "+");
  sbDel = Tool(groups, "sbDel", "-");
  sbDefault = Tool(groups, "sbDefault", "D");
  auto* bar = new QHBoxLayout;
  bar->addWidget(EditGroup, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{sbAdd, sbDel, sbDefault}) bar->addWidget(w);
  g->addLayout(bar, 0, 0, 1, 3);
  ListBoxMainGroup = Make<QListWidget>(groups, "ListBoxMainGroup");
  ListBoxGroupInfo = Make<QListWidget>(groups, "ListBoxGroupInfo");
  auto* buttons = new QVBoxLayout;
  sbDec = Tool(groups, "sbDec", "-10");
  sbInc = Tool(groups, "sbInc", "+10");
  // Adds the increase button above the decrease button and lets both stretch to share the height
  // of the lists.
  for (QToolButton* b : {sbInc, sbDec}) {
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    buttons->addWidget(b);
  }
  g->addWidget(ListBoxMainGroup, 1, 0);
  g->addWidget(ListBoxGroupInfo, 1, 1);
  g->addLayout(buttons, 1, 2);
  for (QListWidget* list : {ListBoxMainGroup, ListBoxGroupInfo}) {
    // Each list owns its delegate as parent, since Qt views do not take ownership of the delegate
    // they are given.
    list->setItemDelegate(new TGroupDelegate(list));
    // Room for twelve entries of 15 pixels plus 4 for the frame, 184 in all.
    list->setMinimumHeight(12 * 15 + 4);
  }
  // The guard matters because clear(), insertItem() and setCurrentRow() also change the current
  // row while the lists and the table are briefly out of step.
  connect(ListBoxMainGroup, &QListWidget::currentRowChanged, this, [this] {
    if (!loading_) ListBoxGroupClick(1);
  });
  connect(ListBoxGroupInfo, &QListWidget::currentRowChanged, this, [this] {
    if (!loading_) ListBoxGroupClick(2);
  });
  // The argument is a direction, not an amount; the size of the step lies in Groups_Step.
  connect(sbInc, &QToolButton::clicked, this, [this] { sbIncDecClick(1); });
  connect(sbDec, &QToolButton::clicked, this, [this] { sbIncDecClick(-1); });
  connect(sbAdd, &QToolButton::clicked, this, [this] { sbAddClick(); });
  connect(sbDel, &QToolButton::clicked, this, [this] { sbDelClick(); });
  // Replaces the whole group table in Work, names and relations alike, then sets the delete button
  // by whether there is more than group 0.
  connect(sbDefault, &QToolButton::clicked, this, [this] {
    DefaultGroups();
    sbDel->setEnabled(Work.Groups.G > 0);
  });
  // textEdited reports typing only, so the setText calls made when a group is selected do not come
  // back as renames.
  connect(EditGroup, &QLineEdit::textEdited, this, [this] { EditGroupChange(); });
  // Spans the four rows of the left column, so the lists can use the full height of the page.
  layout->addWidget(groups, 0, 1, 4, 1);
  return page;
}

// Besides building the page, collects its controls into CompanyControls and CarryControls, the two
// sets that CheckBoxCompanyClick enables and disables. A control added here must join one of them
// to follow the campaign switch.
QWidget* TEditStory::CreateCompanyPage() {
  auto* page = Make<QWidget>(this, "TabSheetCompany");
  auto* layout = new QGridLayout(page);
  CheckBoxCompany = Make<QCheckBox>(page, "CheckBoxCompany");
  EditCompanyName = Make<QLineEdit>(page, "EditCompanyName");
  CheckBoxFirstScenario = Make<QCheckBox>(page, "CheckBoxFirstScenario");
  layout->addWidget(CheckBoxCompany, 0, 0);
  layout->addWidget(EditCompanyName, 0, 1, 1, 2);
  layout->addWidget(CheckBoxFirstScenario, 1, 0, 1, 3);
  auto* labelEvent = Make<QLabel>(page, "LabelEventActivate");
  auto* labelNext = Make<QLabel>(page, "LabelNextMap");
  layout->addWidget(labelEvent, 2, 0);
  layout->addWidget(labelNext, 2, 1);
  CompanyControls = {EditCompanyName, CheckBoxFirstScenario, labelEvent, labelNext};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    ComboBoxEventToNextMap[i] = EventCombo(page, "ComboBoxEventToNextMap" + n);
    FilenameEditNextMap[i] = Make<QLineEdit>(page, "FilenameEditNextMap" + n);
    auto* browse = Tool(page, "sbNextMap" + n, "...");
    layout->addWidget(ComboBoxEventToNextMap[i], 3 + i, 0);
    layout->addWidget(FilenameEditNextMap[i], 3 + i, 1);
    layout->addWidget(browse, 3 + i, 2);
    CompanyControls.insert(CompanyControls.end(),
                           {ComboBoxEventToNextMap[i], FilenameEditNextMap[i], browse});
    connect(browse, &QToolButton::clicked, this, [this, i] {
      if (!context_.OpenFile) return;
      // The filter property is read at click time because FormCreate sets it after this page has
      // been built.
      const std::string path = context_.OpenFile(property("MapFilter").toString());
      // Only the file name is kept, without its folder; an empty path, as after a cancelled
      // dialog, leaves the field alone.
      if (!path.empty()) FilenameEditNextMap[i]->setText(Narrow(Story_FileNameOnly(path)));
    });
  }
  auto* labelStart = Make<QLabel>(page, "LabelStartOption");
  layout->addWidget(labelStart, 6, 0, 1, 3);
  CarryControls = {labelStart};
  for (int i = 0; i < 8; ++i) {
    CheckBoxCarry[i] = Make<QCheckBox>(page, std::string("CheckBox") + CarryNames[i]);
    // Eight boxes in two columns from row 7: i = 5 goes to row 9, column 1. The last pair takes
    // row 10, so the delay can follow in row 11.
    layout->addWidget(CheckBoxCarry[i], 7 + i / 2, i % 2);
    CarryControls.push_back(CheckBoxCarry[i]);
  }
  auto* labelDelay = Make<QLabel>(page, "LabelDayDelay");
  SpinEditDayDelay = Spin(page, "SpinEditDayDelay", 1, 99);
  layout->addWidget(labelDelay, 11, 0);
  layout->addWidget(SpinEditDayDelay, 11, 1);
  CarryControls.insert(CarryControls.end(), {labelDelay, SpinEditDayDelay});
  layout->setRowStretch(12, 1);
  // Both boxes share one handler, since it works out the enabled state from the two together.
  connect(CheckBoxCompany, &QCheckBox::clicked, this, [this] { CheckBoxCompanyClick(); });
  connect(CheckBoxFirstScenario, &QCheckBox::clicked, this, [this] { CheckBoxCompanyClick(); });
  return page;
}

// Gives captions in two passes: object names fill whatever is empty, then the text file overrides
// what it has entries for. A missing entry thus still leaves a readable form.
void TEditStory::FormCreate(TIniFile& texts) {
  refTexts_ = SelectVal_ReadTexts(texts);
  // Looks at empty labels only, so captions set during building stay. "LabelNextMap" becomes
  // "NextMap".
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text().isEmpty() && l->objectName().startsWith("Label")) l->setText(l->objectName().mid(5));
  for (QAbstractButton* b : findChildren<QAbstractButton*>())
    if (b->text().isEmpty() && b->objectName().startsWith("CheckBox")) b->setText(b->objectName().mid(8));
  for (QGroupBox* g : findChildren<QGroupBox*>())
    if (g->title().isEmpty()) g->setTitle(g->objectName().mid(8));
  // Reads apply to the selected section, so everything needed from "EditStory" is fetched before
  // "MainWindow" is selected below.
  if (texts.SelectSection("EditStory")) {
    const std::u16string caption = texts.ReadWideString("Caption", -1);
    if (!caption.empty()) setWindowTitle(Q(caption));
    NewGroupName = Wide_ToNarrow(texts.ReadWideString("NewGroup", -1));
    // Keys run from 1 to 12 but the names are appended from index 0, so key 1 becomes the name of
    // group 0. If the section is missing, the list gets no names here.
    for (int i = 1; i <= 12; ++i)
      DefaultGroupNames.push_back(Wide_ToNarrow(texts.ReadWideString("GroupDef", i)));
    const std::pair<const char*, std::string*> messages[] = {
        {"ImageSize", &Messages.ImageSize},   {"ImageDepthSuffix", &Messages.ImageDepthSuffix},
        {"ImageDepth", &Messages.ImageDepth}, {"ImageBroken", &Messages.ImageBroken},
        {"DateRange", &Messages.DateRange},   {"GoldRange", &Messages.GoldRange}};
    // A key that is absent leaves the message's existing text in place.
    for (const auto& [key, text] : messages)
      if (texts.KeyExists(key)) *text = Wide_ToUtf8(texts.ReadWideString(key, -1));
    // The file trims values: the suffix gets its blank back.
    if (!Messages.ImageDepthSuffix.starts_with(" "))
      Messages.ImageDepthSuffix = " " + Messages.ImageDepthSuffix;
    QStringList classes;
    for (int i = 1; i <= 6; ++i) classes << Q(texts.ReadWideString("ClassNames", i));
    // Kept as a property of the form, where DrawSlot reads it for each slot it draws.
    setProperty("ClassNames", classes);
    for (int t = 0; t < 6; ++t) {
      // The key equals the radio button's object name, with the same "Baroness" exception as in
      // CreateHeroPage.
      const std::string key = std::string("RadioButton") + (t == 5 ? "Baroness" : HeroNames[t]);
      if (texts.KeyExists(key)) RadioButtonHero[t]->setText(Q(texts.ReadWideString(key, -1)));
    }
    ApplyFormTexts(*this, texts, TFormKind::Options);
    for (int i = 0; i < PageControl->count(); ++i) {
      const std::string key = PageControl->widget(i)->objectName().toStdString();
      if (texts.KeyExists(key)) PageControl->setTabText(i, Q(texts.ReadWideString(key, -1)));
    }
  }
  if (texts.SelectSection("MainWindow")) {
    // Stored in the caption-and-pattern form, separated by bars, that the browse buttons pass on
    // to OpenFile.
    setProperty("MapFilter", Q(texts.ReadWideString("MapFile", -1)) + "|*.Zvl|");
    setProperty("NotSelect", Q(texts.ReadWideString("NotSelect", -1)));
  }
  CheckBoxEditable->hide();
  CheckBoxTutorial->hide();

  // The file name is appended directly, so EditorFolder has to end with a separator.
  const std::string mapPath = context_.EditorFolder + "GlobalMap.Bmp";
  const bool mapExists = !context_.EditorFolder.empty() && QFileInfo::exists(QString::fromStdString(mapPath));
  // A missing map file is passed over silently; one that exists but cannot be loaded is reported
  // with its path.
  if (mapExists && !CampaignMap.load(QString::fromStdString(mapPath)))
    context_.ShowError(QString::fromStdString(mapPath));
  // Covers both cases, missing and unreadable: without a campaign map there is nothing to place a
  // coat on, so the buttons are switched off.
  if (CampaignMap.isNull()) {
    sbMapCoatSet->setEnabled(false);
    sbMapCoatDel->setEnabled(false);
  }
  DrawStoryPicture();
}

// The text for an empty choice is read from a property at each call; before FormCreate has set it,
// it is an empty string.
QString TEditStory::UnitText(int32_t type) const {
  return Slot_UnitText(context_.Rules, type, property("NotSelect").toString());
}

QString TEditStory::ItemText(int32_t reference) const {
  return Slot_ItemText(context_.Rules, reference, property("NotSelect").toString());
}

// Makes a combo that holds a single event reference in place of a list. Its drawing and picking
// are handed back to this form through two callbacks, and the reference itself lives in the "Tag"
// property.
TEventRefCombo* TEditStory::EventCombo(QWidget* parent, const std::string& name) {
  auto* combo = Make<TEventRefCombo>(parent, name);
  combo->Ref = true;
  combo->PaintRef = [this, combo](QPainter& painter, const QRect& field) {
    EventRef_Paint(painter, field, map_, EventOf(combo), refTexts_, [this](int32_t image) {
      // The cast to size_t turns a negative image number into a huge one, so a single comparison
      // rejects both -1 and numbers past the end, giving an empty icon.
      return size_t(image) < context_.EventIcons.size() ? QIcon(context_.EventIcons[size_t(image)]) : QIcon();
    });
  };
  // The choice is made through the context's picker, and the combo is then refilled with the
  // result.
  combo->Pick = [this, combo] {
    // Kind 2: a none entry, then every event; cancelled, the reference stays.
    if (context_.PickValue) FillEventCombo(combo, context_.PickValue(2, EventOf(combo)));
    return true;
  };
  return combo;
}

// Leaves exactly one entry, the text of the reference. The Tag is set as well because EventOf and
// the painting read it from there, and update() is called so the custom painting shows the new
// event.
void TEditStory::FillEventCombo(QComboBox* combo, int32_t reference) {
  combo->clear();
  combo->addItem(EventRef_Text(map_, reference, refTexts_), reference);
  combo->setProperty("Tag", reference);
  combo->update();
}

int32_t TEditStory::EventOf(const QComboBox* combo) const { return combo->property("Tag").toInt(); }

// Copies the map's settings into Work and then into the controls. StoreControls is its
// counterpart: a field added to one has to be added to the other.
void TEditStory::LoadStory() {
  loading_ = true;
  // Without rules, or with an item count of zero, the limit falls back to MaxItems.
  const int32_t itemCount =
      context_.Rules && context_.Rules->ItemCount > 0 ? context_.Rules->ItemCount : MaxItems;
  Work = Story_Load(map_, DefaultGroupNames, itemCount);
  const TMapStory& h = Work.Header;
  EditName->setText(Q(Work.Name));
  MemoDescription->setPlainText(Q(Work.Description));
  LabelBuildIndexValue->setText(QString::number(h.SaveCounter));
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  UnpackDateTime(h.SaveTime, year, month, day, hour, minute, second, ms);
  LabelModificationDateValue->setText(
      QString::asprintf("%02d.%02d.%d %02d:%02d", day, month, year, hour, minute));

  FillGroupLists();
  sbDel->setEnabled(Work.Groups.G > 0);

  CheckBoxTutorial->setChecked(h.Tutorial);
  // The box has the opposite sense of the field: checked means not editable. StoreControls inverts
  // it again, as it does for the first-scenario box below.
  CheckBoxEditable->setChecked(!h.Editable);
  for (int t = 0; t < 6; ++t) CheckBoxHero[t]->setChecked(h.HeroClassOffered[t]);
  MaskEditDate->setText(QString::fromStdString(Work.DateText));
  CheckBoxCompany->setChecked(h.Campaign);
  CheckBoxFirstScenario->setChecked(!h.NotFirstOfCampaign);
  EditCompanyName->setText(Q(Work.CompanyName));
  FillEventCombo(ComboBoxEventVictory, h.VictoryEvent);
  FillEventCombo(ComboBoxEventDefeat, h.DefeatEvent);
  for (int i = 0; i < 3; ++i) {
    FillEventCombo(ComboBoxEventToNextMap[i], h.NextMapEvents[i]);
    FilenameEditNextMap[i]->setText(Narrow(Work.NextMap[i]));
  }
  // Setting the button by code emits no click, so RadioButtonHeroClick is not run and the hero
  // that Story_Load left in Work is drawn directly.
  RadioButtonHero[0]->setChecked(true);
  ShowHero();
  // One arg() call fills both markers: a side of 96 shows as "96 • 96".
  LabelSize->setText(QString::fromUtf8("%1 \u2022 %1").arg(map_.MapInitRecord.MapSide));

  // Same order as CarryNames, with militia first and quest items last.
  const uint8_t carry[8] = {h.CarryMilitia,   h.CarryNamedCharacters, h.CarryEquipment,
                            h.CarryInventory, h.CarryHeroLevel,       h.CarryGold,
                            h.CarryFollowers, h.CarryQuestItems};
  for (int i = 0; i < 8; ++i) CheckBoxCarry[i]->setChecked(carry[i]);
  SetSpin(SpinEditDayDelay, h.DayDelay);
  CheckBoxUseWitch->setChecked(h.WitchLine);
  CheckBoxUseHeretic->setChecked(h.HereticLine);
  CheckBoxUseNecromant->setChecked(h.NecromancerLine);
  SetSpin(SpinEditArmyHeroExperience, h.HeroExperienceFactor);
  SetSpin(SpinEditHeroEndLevel, h.HeroEndLevel);
  SetSpin(SpinEditUnitEndLevel, h.UnitEndLevel);
  SetSpin(SpinEditMaxUnitSupport, h.MaxUnitSupport);
  SetSpin(SpinEditHeroGoldCount, Work.HeroGoldCount);
  CheckBoxManualCollect->setChecked(h.ManualIncome);
  SetSpin(SpinEditAutoExperienceArmy, h.ArmyAutoExperience);
  SetSpin(SpinEditAutoExperienceGarrison, h.GarrisonAutoExperience);
  SetSpin(SpinEditAutoExperienceGarrisonHero, h.GarrisonHeroAutoExperience);
  CheckBoxSelectPersonalization->setChecked(h.PersonalizationAllowed);

  RadioButtonUnitVariation->setChecked(Work.VariationChecked);
  RadioButtonSpecialProperties->setChecked(Work.SpecialChecked);
  // The enabled state is set directly rather than through CheckBoxSelectPersonalizationClick,
  // which would overwrite the loaded choice with its default.
  const bool personal = CheckBoxSelectPersonalization->isChecked();
  RadioButtonUnitVariation->setEnabled(personal);
  RadioButtonSpecialProperties->setEnabled(personal);
  // Called once by hand, since setChecked does not emit the clicked signal that normally updates
  // the dependent controls.
  CheckBoxCompanyClick();
  DrawCoat(h.Coat);
  DrawStoryPicture();
  loading_ = false;
}

// The campaign box governs the whole page. The carry-over settings also need the scenario not to
// be the first, so campaign on with first scenario checked leaves the next-map fields usable and
// the carry set disabled.
void TEditStory::CheckBoxCompanyClick() {
  const bool company = CheckBoxCompany->isChecked();
  for (QWidget* w : CompanyControls) w->setEnabled(company);
  for (QWidget* w : CarryControls) w->setEnabled(company && !CheckBoxFirstScenario->isChecked());
}

// Turning the option on preselects the variation button; turning it off clears both, so no choice
// remains behind the disabled buttons.
void TEditStory::CheckBoxSelectPersonalizationClick() {
  const bool on = CheckBoxSelectPersonalization->isChecked();
  RadioButtonUnitVariation->setEnabled(on);
  RadioButtonSpecialProperties->setEnabled(on);
  RadioButtonUnitVariation->setChecked(on);
  if (!on) RadioButtonSpecialProperties->setChecked(false);
}

void TEditStory::RadioButtonHeroClick(int32_t type) {
  // The spins still show the hero being left, so their values are stored before Story_ShowHero
  // changes Work.Hero; in the other order those edits would be lost.
  Work.Hero.Gold = SpinEditGold->value();
  Work.Hero.Upkeep = SpinEditUpKeep->value();
  std::string error;
  if (!Story_ShowHero(Work, type, error)) return;
  ShowHero();
}

// Redraws the hero page from Work.Hero, with loading_ raised so that the spins do not report the
// new values as edits.
void TEditStory::ShowHero() {
  loading_ = true;
  SetSpin(SpinEditGold, Work.Hero.Gold);
  SetSpin(SpinEditUpKeep, Work.Hero.Upkeep);
  for (int s = 0; s < 7; ++s) DrawSlot(s);
  for (int k = 1; k <= 8; ++k) DrawItem(k);
  loading_ = false;
}

void TEditStory::DrawSlot(int32_t s) {
  // The former value is restored rather than cleared, because ShowHero calls this in a loop and
  // still needs the flag set for the next slot.
  const bool was = loading_;
  loading_ = true;
  Slot_Draw(Slots[s], Work.Hero.Slots[s], UnitText(Work.Hero.Slots[s].UnitType),
            property("ClassNames").toStringList(), &context_.Pictures);
  loading_ = was;
}

void TEditStory::DrawCoat(int32_t coat) { Coat_Draw(ImageCoat, context_.CoatSheet, coat); }

// k counts from 1, as in the Hero_ calls.
void TEditStory::DrawItem(int32_t k) { ImageItem[k - 1]->setText(ItemText(Work.Hero.Items[k - 1])); }

void TEditStory::DefaultGroups() {
  Work.Groups = Groups_Default(DefaultGroupNames);
  FillGroupLists();
}

// Rebuilds both lists from the table and selects group 0 in each. The table must hold at least
// that group, as its name is read without a test.
void TEditStory::FillGroupLists() {
  const bool was = loading_;
  loading_ = true;
  for (QListWidget* list : {ListBoxMainGroup, ListBoxGroupInfo}) {
    list->clear();
    for (const std::string& name : Work.Groups.Names) list->addItem(Narrow(name));
    list->setCurrentRow(0);
  }
  // The selections above were made silently, so the name field and the relation values are set by
  // hand from here on.
  loading_ = was;
  EditGroup->setText(Narrow(Work.Groups.Names[0]));
  // Group 0 cannot be renamed; ListBoxGroupClick applies the same rule.
  EditGroup->setEnabled(false);
  RedrawGroups();
}

// Each list shows relations to the group selected in the other. With row 1 selected on the left
// and 3 on the right, left entry 2 shows At(3, 2) and right entry 2 shows At(1, 2).
void TEditStory::RedrawGroups() {
  const int32_t r = ListBoxMainGroup->currentRow(), c = ListBoxGroupInfo->currentRow();
  const TGroupTable& t = Work.Groups;
  // G is the highest group index, not the count, hence the inclusive bound.
  for (int32_t g = 0; g <= t.G; ++g) {
    if (QListWidgetItem* item = ListBoxMainGroup->item(g))
      item->setData(Qt::UserRole, t.Valid(c) ? t.At(c, g) : 0);
    if (QListWidgetItem* item = ListBoxGroupInfo->item(g))
      item->setData(Qt::UserRole, t.Valid(r) ? t.At(r, g) : 0);
  }
}

// Either list changes what the other displays, so both tags redraw. Only the main list, tag 1,
// decides which group is being renamed or deleted.
void TEditStory::ListBoxGroupClick(int32_t tag) {
  RedrawGroups();
  if (tag != 1) return;
  const int32_t r = ListBoxMainGroup->currentRow();
  if (!Work.Groups.Valid(r)) return;
  EditGroup->setText(Narrow(Work.Groups.Names[r]));
  EditGroup->setEnabled(r > 0);
  sbDel->setEnabled(r > 0);
}

void TEditStory::sbIncDecClick(int32_t tag) {
  // The redraw is skipped when Groups_Step reports no change.
  if (Groups_Step(Work.Groups, ListBoxMainGroup->currentRow(), ListBoxGroupInfo->currentRow(), tag))
    RedrawGroups();
}

// Writes the typed name to the table at once and to both lists, which show the same groups in the
// same order.
void TEditStory::EditGroupChange() {
  const int32_t r = ListBoxMainGroup->currentRow();
  if (!Work.Groups.Valid(r)) return;
  Work.Groups.Names[r] = ToNarrow(EditGroup->text());
  ListBoxMainGroup->item(r)->setText(EditGroup->text());
  ListBoxGroupInfo->item(r)->setText(EditGroup->text());
}

void TEditStory::sbAddClick() {
  const int32_t s = ListBoxMainGroup->currentRow(), c = ListBoxGroupInfo->currentRow();
  // When Groups_Add refuses, the lists are left alone, so they keep matching the table.
  if (!Groups_Add(Work.Groups, s, NewGroupName)) return;
  loading_ = true;
  for (QListWidget* list : {ListBoxMainGroup, ListBoxGroupInfo})
    list->insertItem(s + 1, Narrow(NewGroupName));
  ListBoxMainGroup->setCurrentRow(s);
  // The new group takes row s + 1, so a right-hand selection below s moves down to stay on its
  // group. With s = 2 and c = 5, the group at 5 is now at 6; c = 1 stays.
  ListBoxGroupInfo->setCurrentRow(c > s ? c + 1 : c);
  loading_ = false;
  sbDel->setEnabled(Work.Groups.G > 0);
  // The rows were changed with loading_ set, so no click handler has refreshed the values.
  RedrawGroups();
}

void TEditStory::sbDelClick() {
  const int32_t s = ListBoxMainGroup->currentRow();
  // The table decides whether the group may go; the lists follow only on success.
  if (!Groups_Delete(Work.Groups, s)) return;
  loading_ = true;
  for (QListWidget* list : {ListBoxMainGroup, ListBoxGroupInfo}) {
    // takeItem hands the entry over to the caller, who has to delete it.
    delete list->takeItem(s);
    list->setCurrentRow(0);
  }
  loading_ = false;
  sbDel->setEnabled(Work.Groups.G > 0);
  RedrawGroups();
}

// Reads and checks a picture file and keeps the result in Work. On a cancelled dialog, an
// unreadable file or a rejected picture, Work is left as it was.
void TEditStory::sbLoadImageClick() {
  if (!context_.OpenFile) return;
  const std::string path = context_.OpenFile(QString::fromUtf8("Картинки|*.bmp; *.tga"));
  if (path.empty()) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) return;  // a file that cannot be read is passed over
  // The picture is 387 KB; anything far larger is no story picture.
  TByteArray bytes;
  bytes.reserve(1 << 20);
  char buffer[65536];
  // The limit is tested before each block of 64 KB, so reading stops once 64 MB are gathered,
  // however long the file is.
  while (file && bytes.size() < (64u << 20)) {
    file.read(buffer, sizeof buffer);
    // The last block is usually short and gcount() tells how much of it is valid: 100000 bytes
    // arrive as 65536 and then 34464. That short read also ends the loop.
    bytes.insert(bytes.end(), buffer, buffer + file.gcount());
  }
  TPictureCheck check = Story_CheckPicture(bytes);
  const std::string message = Story_PictureMessage(check.Verdict, Messages);
  // An empty message stands for an accepted picture; otherwise the text is shown and the earlier
  // picture stays.
  if (!message.empty()) {
    context_.ShowError(Utf8(message));
    return;
  }
  Work.Picture = std::move(check.Picture);
  // Makes DrawStoryPicture show Work's picture instead of the map's.
  Work.PicturePending = true;
  DrawStoryPicture();
}

void TEditStory::sbClearImageClick() {
  // An empty picture together with the pending flag means "remove", which differs from the flag
  // being unset, where the map's picture still counts.
  Work.Picture.clear();
  Work.PicturePending = true;
  DrawStoryPicture();
}

// Shows the pending picture if there is one, even when it is empty, and otherwise the map's own.
void TEditStory::DrawStoryPicture() {
  const TByteArray& bytes = Work.PicturePending ? Work.Picture : map_.ScenarioImage;
  // The map records its image size apart from the array, so the smaller of the two is used and a
  // negative size counts as 0. This keeps the decoder within the bytes present.
  const size_t size = Work.PicturePending
                          ? bytes.size()
                          : std::min(bytes.size(), static_cast<size_t>(std::max(0, map_.ScenarioImageSize)));
  int32_t w = 0, h = 0;
  const std::vector<int32_t> pixels = Story_PicturePixels(bytes.data(), size, w, h);
  // No pixels, as for a cleared picture, empties the label.
  if (pixels.empty()) {
    ImageMap->clear();
    return;
  }
  QImage image(w, h, QImage::Format_RGB32);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Pixels are stored row by row and carry red in the low byte, as in ColourOf.
      const int32_t v = pixels[static_cast<size_t>(y) * w + x];
      image.setPixel(x, y, qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
    }
  ImageMap->setPixmap(QPixmap::fromImage(image));
}

// Replaces the story picture in the label with the campaign map and marks the coat's place on it.
// The mark goes on a local image, so CampaignMap stays unmarked for the next drawing.
void TEditStory::DrawCoatPlace(int32_t x, int32_t y) {
  QImage image = CampaignMap.isNull() ? QImage(Story_PictureWidth, Story_PictureHeight, QImage::Format_RGB32)
                                      : CampaignMap.convertToFormat(QImage::Format_RGB32);
  // A new QImage holds undefined pixels until it is filled.
  if (CampaignMap.isNull()) image.fill(Qt::white);
  // The mark is drawn for coordinates from 6 to 434. The place 0, 0, which stands for no coat,
  // falls outside and leaves the map bare.
  if (x > 5 && x < 435 && y > 5 && y < 435) {
    QPainter painter(&image);
    painter.setPen(Qt::red);
    // Eleven pixels wide and centred: x = 100 covers 95 to 105.
    painter.drawEllipse(QRect(x - 5, y - 5, 11, 11));
    painter.drawLine(x - 3, y, x + 4, y);
    painter.drawLine(x, y - 3, x, y + 4);
  }
  ImageMap->setPixmap(QPixmap::fromImage(image));
}

// Starts choosing a place: the label switches to the campaign map with the present mark, and the
// next press on it sets the new one.
void TEditStory::sbMapCoatSetClick() {
  DrawCoatPlace(Work.CoatX, Work.CoatY);
  choosingCoat_ = true;
  ImageMap->setCursor(Qt::CrossCursor);
}

void TEditStory::sbMapCoatDelClick() {
  // Zero in both coordinates is how "no place" is expressed.
  Work.CoatX = Work.CoatY = 0;
  DrawCoatPlace(0, 0);
}

void TEditStory::ImageMapMouseDown(int32_t x, int32_t y) {
  // Presses on the label count only after sbMapCoatSetClick has started a choice.
  if (!choosingCoat_) return;
  // Coordinates are held to the range of an unsigned 16-bit number, 0 to 65535.
  Work.CoatX = std::clamp(x, 0, 65535);
  Work.CoatY = std::clamp(y, 0, 65535);
  DrawCoatPlace(Work.CoatX, Work.CoatY);
  // One press ends the choice, so a further press does not move the mark until the button is used
  // again.
  choosingCoat_ = false;
  ImageMap->unsetCursor();
}

bool TEditStory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ImageMap && event->type() == QEvent::MouseButtonPress) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    ImageMapMouseDown(p.x(), p.y());
    // The press is consumed whether or not a place was being chosen.
    return true;
  }
  if (event->type() == QEvent::MouseButtonDblClick)
    for (int s = 0; s < 7; ++s)
      for (int m = 0; m < 4; ++m)
        if (watched == Slots[s].Medals[m]) {
          // Setting value 0 takes the medal off; the place counts from 1, so button m passes m +
          // 1.
          Hero_SetMedal(Work.Hero, s, m + 1, 0);
          DrawSlot(s);
          return true;
        }
  // Everything else, including single clicks on the medals, goes on to its usual handling.
  return QDialog::eventFilter(watched, event);
}

void TEditStory::PopupAt(QMenu& menu, QWidget* control) { PopupBelow(menu, control); }

// Gathers the fields that have no handler writing to Work. Groups, slots, items, the picture and
// the coat's place are already there and are not touched.
void TEditStory::StoreControls() {
  TMapStory& h = Work.Header;
  Work.Name = EditName->text().toStdU16String();
  Work.Description = MemoDescription->toPlainText().toStdU16String();
  h.Tutorial = CheckBoxTutorial->isChecked();
  h.Editable = !CheckBoxEditable->isChecked();
  for (int t = 0; t < 6; ++t) h.HeroClassOffered[t] = CheckBoxHero[t]->isChecked();
  // displayText keeps the separators and the underscores of unfilled positions, which text() would
  // strip of the blanks; an empty field gives "__.__.____ __:__".
  Work.DateText = MaskEditDate->displayText().toStdString();
  h.Campaign = CheckBoxCompany->isChecked();
  h.NotFirstOfCampaign = !CheckBoxFirstScenario->isChecked();
  Work.CompanyName = EditCompanyName->text().toStdU16String();
  h.VictoryEvent = EventOf(ComboBoxEventVictory);
  h.DefeatEvent = EventOf(ComboBoxEventDefeat);
  for (int i = 0; i < 3; ++i) {
    h.NextMapEvents[i] = EventOf(ComboBoxEventToNextMap[i]);
    Work.NextMap[i] = ToNarrow(FilenameEditNextMap[i]->text());
  }
  // Pointers in the order of CarryNames, so one loop stores all eight flags.
  uint8_t* carry[8] = {&h.CarryMilitia,   &h.CarryNamedCharacters, &h.CarryEquipment,
                       &h.CarryInventory, &h.CarryHeroLevel,       &h.CarryGold,
                       &h.CarryFollowers, &h.CarryQuestItems};
  for (int i = 0; i < 8; ++i) *carry[i] = CheckBoxCarry[i]->isChecked();
  // The casts lose nothing because the spins' ranges fit: the delay ends at 99, levels at 24, and
  // the experience factors at 500, which is why those take 16 bits.
  h.DayDelay = static_cast<uint8_t>(SpinEditDayDelay->value());
  h.WitchLine = CheckBoxUseWitch->isChecked();
  h.HereticLine = CheckBoxUseHeretic->isChecked();
  h.NecromancerLine = CheckBoxUseNecromant->isChecked();
  h.HeroExperienceFactor = static_cast<uint16_t>(SpinEditArmyHeroExperience->value());
  h.HeroEndLevel = static_cast<uint8_t>(SpinEditHeroEndLevel->value());
  h.UnitEndLevel = static_cast<uint8_t>(SpinEditUnitEndLevel->value());
  h.MaxUnitSupport = static_cast<uint8_t>(SpinEditMaxUnitSupport->value());
  Work.HeroGoldCount = SpinEditHeroGoldCount->value();
  h.ManualIncome = CheckBoxManualCollect->isChecked();
  h.ArmyAutoExperience = static_cast<uint16_t>(SpinEditAutoExperienceArmy->value());
  h.GarrisonAutoExperience = static_cast<uint16_t>(SpinEditAutoExperienceGarrison->value());
  h.GarrisonHeroAutoExperience = static_cast<uint16_t>(SpinEditAutoExperienceGarrisonHero->value());
  h.PersonalizationAllowed = CheckBoxSelectPersonalization->isChecked();
  Work.VariationChecked = RadioButtonUnitVariation->isChecked();
  Work.SpecialChecked = RadioButtonSpecialProperties->isChecked();
  h.Coat = static_cast<uint8_t>(ImageCoat->property("Tag").toInt());
  // Covers the hero on display, whose gold and upkeep have not been stored since it was shown.
  Work.Hero.Gold = SpinEditGold->value();
  Work.Hero.Upkeep = SpinEditUpKeep->value();
}

// Gathers the controls, then lets Story_Save check and write. On failure the message is shown and
// the form stays open with the user's input, so it can be corrected and saved again.
bool TEditStory::bbSaveClick() {
  StoreControls();
  std::string error;
  if (!Story_Save(Work, map_, Messages, error)) {
    context_.ShowError(Utf8(error));
    return false;
  }
  // The callback is optional, and it runs only after a successful save.
  if (context_.SetModified) context_.SetModified();
  accept();
  return true;
}

// Runs the form to its end and returns true only if it was saved. The map is held by reference
// during that time; the context is copied into the form.
bool Show_EditStory(QWidget* parent, TMapScenario& map, TIniFile& texts, const TEditStoryContext& context) {
  TEditStory form(parent, map, texts, context);
  form.LoadStory();
  // A pending picture that Save did not take goes with the form.
  return form.exec() == QDialog::Accepted;
}

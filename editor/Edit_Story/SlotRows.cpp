/*
 * Creates and draws the rows of a start army: class, unit card, picker button, count, weapon and
 * four medal places, with the popup menus for class, medal and weapon. Slot_CreateRow only builds
 * named widgets; Slot_Draw fills them from a THeroSlotForm and can be called again after each
 * change. Pictures are optional throughout, and a missing one is replaced by text. The menus
 * report a choice through callbacks and do not touch a form themselves. Slot_PrepareWeaponMenu
 * fits the shared weapon menu to one unit type, so it has to run before the menu opens for
 * another.
 */
#include "editor/Edit_Story/SlotRows.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <cstdlib>

#include "editor/RavOzav/WeaponMenu.h"
#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/RulesTables.h"

namespace {

QToolButton* Tool(QWidget* parent, const std::string& name, const QString& text = {}) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromStdString(name));
  b->setText(text);
  return b;
}

}  // namespace

// The widgets belong to the panel, and the returned struct only points at them, so it must not be
// used after the panel is gone. Object names carry the row number, and medals add their place from
// 1: the first medal of row 3 is "ImageMedal31".
THeroSlotControls Slot_CreateRow(QWidget* parent, QBoxLayout* layout, int32_t s, int32_t minCount,
                                 int32_t maxCount) {
  const std::string n = std::to_string(s);
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromStdString("PanelUnit" + n));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  THeroSlotControls c;
  c.Class = Tool(panel, "ImageMercenary" + n);
  c.Class->setFixedSize(25, 25);
  c.Unit = Slot_CardLabel(panel, "ImageUnit" + n);
  c.Select = Tool(panel, "sbSelectUnit" + n, "...");
  c.Count = new QSpinBox(panel);
  c.Count->setObjectName(QString::fromStdString("UnitCount" + n));
  c.Count->setRange(minCount, maxCount);
  c.Count->findChild<QLineEdit*>()->setReadOnly(true);  // counts change by the arrows only
  c.Weapon = Tool(panel, "ImageWeapon" + n);
  c.Weapon->setFixedSize(25, 25);
  for (QWidget* w : std::initializer_list<QWidget*>{c.Class, c.Unit, c.Select, c.Count, c.Weapon})
    row->addWidget(w);
  for (int m = 0; m < 4; ++m) {
    c.Medals[size_t(m)] = Tool(panel, "ImageMedal" + n + std::to_string(m + 1));
    c.Medals[size_t(m)]->setFixedSize(25, 25);
    row->addWidget(c.Medals[size_t(m)]);
  }
  layout->addWidget(panel);
  return c;
}

QLabel* Slot_CardLabel(QWidget* parent, const std::string& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromStdString(name));
  label->setFrameShape(QFrame::Panel);
  const int frame = label->frameWidth();
  // The frame takes space on both sides, so this leaves exactly 175 by 25 pixels for the card.
  label->setFixedSize(175 + 2 * frame, 25 + 2 * frame);
  return label;
}

// Cells are squares as high as the strip: a strip of 100 by 25 has cells 0 to 3. Any other cell
// gives a null image, which callers treat as no picture. The side is tested before it divides the
// width.
QImage Slot_StripCell(const QImage& strip, int32_t cell) {
  const int32_t side = strip.height();
  if (strip.isNull() || side < 1 || cell < 0 || cell >= strip.width() / side) return {};
  return strip.copy(cell * side, 0, side, side);
}

void Slot_ShowPicture(QAbstractButton* button, const QImage& picture, const QString& text) {
  if (picture.isNull()) {
    button->setIcon({});
    button->setText(text);
    return;
  }
  button->setIcon(QPixmap::fromImage(picture));
  // A picture larger than the button is scaled down to fit; a smaller one keeps its size.
  button->setIconSize(picture.size().boundedTo(button->size()));
  button->setText({});
}

void Slot_ShowCard(QLabel* label, const QImage& card, const QString& text) {
  if (card.isNull()) {
    label->setPixmap({});
    label->setText(text);
  } else {
    // A QLabel holds either text or a pixmap, so setting one drops the other.
    label->setPixmap(QPixmap::fromImage(card));
  }
}

// The value is the form's medal value and also the cell in the strip, so cell 1 is the add sign.
// Without a picture, 1 reads "+" and medal 5 reads "4". A place with 0 is blank and disabled,
// which leaves the first free place as the only one open for adding.
void Slot_ShowMedal(QToolButton* button, const TSlotPictures* pictures, int32_t value) {
  const QImage picture = pictures && value > 0 ? Slot_StripCell(pictures->Medals, value) : QImage();
  Slot_ShowPicture(button, picture, value == 0 ? QString() : value == 1 ? "+" : QString::number(value - 1));
  button->setEnabled(value > 0);
}

// An empty slot or weapon 0 shows nothing. A negative weapon is still offered to the picture
// source and reads "?" when no picture comes back.
void Slot_ShowWeapon(QToolButton* button, const TSlotPictures* pictures, bool unit, int32_t weapon) {
  const QImage picture = pictures && pictures->Weapon && unit && weapon != 0 ? pictures->Weapon(weapon) : QImage();
  Slot_ShowPicture(button, picture,
                   !unit || weapon == 0 ? QString()
                   : weapon < 0         ? "?"
                                        : QString::number(weapon));
}

void Slot_Draw(THeroSlotControls& c, THeroSlotForm& slot, const QString& unitText,
               const QStringList& classNames, const TSlotPictures* pictures) {
  const bool unit = slot.UnitType != 0;
  Slot_ShowCard(c.Unit, pictures && pictures->UnitCard ? pictures->UnitCard(slot.UnitType, unitText) : QImage(), unitText);
  // The spin box emits valueChanged when the number differs, so a handler connected to it runs in
  // the middle of this drawing.
  SetSpin(c.Count, slot.Count);
  Slot_ShowPicture(c.Class, unit && pictures ? Slot_StripCell(pictures->Classes, slot.Class) : QImage(),
                   !unit                                                    ? QString()
                   : slot.Class >= 0 && slot.Class < int(classNames.size()) ? classNames[slot.Class]
                                                                            : QString::number(slot.Class));
  Slot_ShowWeapon(c.Weapon, pictures, unit, slot.Weapon);
  // This writes to the caller's slot, so drawing can change the form. It comes before the medals
  // are drawn so that the add place is already set.
  Hero_NormalizeMedals(slot);
  for (int m = 0; m < 4; ++m) Slot_ShowMedal(c.Medals[size_t(m)], pictures, slot.Medals[size_t(m)]);
  // The unit picker button is left out so that an empty row can still be filled.
  for (QWidget* w : std::initializer_list<QWidget*>{c.Class, c.Count, c.Weapon}) w->setEnabled(unit);
}

// Creates the three menus as children of owner, which also ends the connections when it is
// destroyed. The callbacks are copied into the actions, so whatever they refer to must live as
// long as the menus. Class tags outside 0 to 4 are skipped.
TSlotMenus Slot_CreateMenus(QWidget* owner, TIniFile* texts, std::initializer_list<int32_t> classes,
                            const std::function<void(int32_t tag)>& onClass,
                            const std::function<void(int32_t value)>& onMedal,
                            const std::function<void(int32_t weapon)>& onWeapon) {
  static const char* const classNames[5] = {"ppmRecruit", "ppmMercenary", "ppmWarrior", "ppmFollower",
                                            "ppmFriend"};
  const auto menu = [owner](const char* name) {
    auto* m = new QMenu(owner);
    m->setObjectName(name);
    return m;
  };
  TSlotMenus menus{menu("PopupMenuMercenary"), menu("PopupMenuMedals"), menu("PopupMenuWeapon")};
  for (int32_t tag : classes) {
    if (tag < 0 || tag > 4) continue;
    // The first three characters, "ppm", are skipped: "ppmRecruit" is captioned "Recruit" but
    // keeps its full object name.
    QAction* a = menus.Class->addAction(classNames[tag] + 3);
    a->setObjectName(classNames[tag]);
    QObject::connect(a, &QAction::triggered, owner, [onClass, tag] { onClass(tag); });
  }
  // These are form values, one above the stored medals. "No medal" sends 1, which
  // Hero_NormalizeMedals treats as a free place.
  const std::pair<const char*, int> medals[] = {
      {"ppmMedalHit", 2}, {"ppmMedalIni", 3}, {"ppmMedalAtk", 4}, {"ppmMedalDef", 5}, {"ppmNoMedal", 1}};
  for (const auto& [name, value] : medals) {
    QAction* a = menus.Medal->addAction(name + 3);
    a->setObjectName(name);
    QObject::connect(a, &QAction::triggered, owner, [onMedal, value = value] { onMedal(value); });
  }
  // Captions come from the texts when the section and the entry's key exist, otherwise from the
  // built-in table.
  const bool named = texts && texts->SelectSection("MainWindow");
  for (const TWeaponMenuEntry& e : WeaponMenu_Entries) {
    const int32_t w = WeaponMenu_Choice(e);
    // A choice of 0 marks a separator in the table, not a weapon.
    if (w == 0) {
      menus.Weapon->addSeparator();
      continue;
    }
    QString caption = QString::fromUtf8(e.Caption);
    if (named && texts->KeyExists(e.Name)) caption = QString::fromStdU16String(texts->ReadWideString(e.Name, -1));
    QAction* a = menus.Weapon->addAction(caption);
    a->setObjectName(e.Name);
    a->setProperty("Tag", w);
    // Slot_PrepareWeaponMenu overwrites the action's text, so the original caption is kept here
    // and each preparation starts from it again.
    a->setProperty("BaseCaption", caption);
    QObject::connect(a, &QAction::triggered, owner, [onWeapon, w] { onWeapon(w); });
  }
  return menus;
}

void Slot_PrepareWeaponMenu(QMenu& menu, const TRulesTables* rules, int32_t unitType,
                            const TSlotPictures* pictures) {
  std::array<QAction*, WeaponMenuEntries> actions{};
  std::array<std::u16string, WeaponMenuEntries> captions;
  for (size_t i = 0; i < WeaponMenuEntries; ++i) {
    // Actions are found by the object names given in Slot_CreateMenus. An entry without a matching
    // action stays null and is skipped below.
    actions[i] = menu.findChild<QAction*>(WeaponMenu_Entries[i].Name, Qt::FindDirectChildrenOnly);
    if (actions[i]) captions[i] = actions[i]->property("BaseCaption").toString().toStdU16String();
  }
  TWeaponMenuState state;
  if (rules) {
    state = WeaponMenu_PrepareType(*rules, unitType, true, captions);
  } else {
    // Without rules the menu cannot be fitted to the type: the entries with no preset are shown
    // under their plain captions.
    state.Caption = captions;
    for (size_t i = 0; i < WeaponMenuEntries; ++i) state.Visible[i] = WeaponMenu_Entries[i].Preset == 0;
  }
  for (size_t i = 0; i < WeaponMenuEntries; ++i) {
    QAction* a = actions[i];
    if (!a) continue;
    a->setVisible(state.Visible[i]);
    a->setText(QString::fromStdU16String(state.Caption[i]));
    const QImage picture = pictures && pictures->Weapon ? pictures->Weapon(a->property("Tag").toInt()) : QImage();
    a->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
  }
}

// Collects the weapon, kind and level that Hero_ChooseUnit takes. Without rules, or for type 0 or
// one outside the table, kind and level keep their initial values. The default weapon is asked for
// in every case.
TPickedUnit Slot_PickedUnit(const TRulesTables* rules, int32_t type,
                            const std::function<int32_t(int32_t unitType)>& defaultWeapon) {
  TPickedUnit unit;
  if (rules && type != 0 && rules->UnitTypeTable.InRange(type)) {
    unit.Kind = rules->UnitTypeTable[type].Kind;
    unit.Level = rules->UnitTypeTable[type].Level;
  }
  unit.Weapon = defaultWeapon ? defaultWeapon(type) : 0;
  return unit;
}

// The coat number is kept in the button's "Tag" property, whether or not a picture is found. Cells
// run row by row: on a sheet 660 pixels wide, coat 23 is column 3 of row 2, cut out at (198, 132),
// and the sheet must be at least 198 high. A null sheet has no columns, which is tested before the
// division.
void Coat_Draw(QToolButton* button, const QImage& sheet, int32_t coat) {
  button->setProperty("Tag", coat);
  const int32_t cell = 66, columns = sheet.width() / cell;
  if (coat >= 0 && columns > 0 && (coat / columns + 1) * cell <= sheet.height()) {
    button->setIcon(QPixmap::fromImage(sheet.copy(coat % columns * cell, coat / columns * cell, cell, cell)));
    button->setIconSize(QSize(cell - 4, cell - 4));
    button->setText({});
  } else {
    button->setIcon({});
    button->setText(QString::number(coat));
  }
}

// setValue would clamp a number outside the range and so change the data just by showing it. The
// range is widened first and stays widened: with a maximum of 99, a value of 120 raises it to 120.
void SetSpin(QSpinBox* spin, int32_t value) {
  if (value < spin->minimum()) spin->setMinimum(value);
  if (value > spin->maximum()) spin->setMaximum(value);
  spin->setValue(value);
}

// Falls back to the number, such as "#57", when there are no rules, the type is outside the table
// or its name is empty.
QString Slot_UnitText(const TRulesTables* rules, int32_t type, const QString& notSelect) {
  if (type == 0) return notSelect;
  if (rules && rules->UnitTypeNames.InRange(type)) {
    const std::u16string& name = rules->UnitTypeNames[type].Name;
    if (!name.empty()) return QString::fromStdU16String(name);
  }
  return QString("#%1").arg(type);
}

// A negative reference is a marked item: the name is looked up by the absolute value and a flag
// sign is appended. Without a usable name, 12 reads "#12" and -12 the same with the flag.
QString Slot_ItemText(const TRulesTables* rules, int32_t reference, const QString& notSelect) {
  if (reference == 0) return notSelect;
  const int32_t item = std::abs(reference);
  QString text = QString("#%1").arg(item);
  if (rules && item <= rules->ItemCount && rules->ItemNames.InRange(item) &&
      !rules->ItemNames[item].Name.empty())
    text = QString::fromStdU16String(rules->ItemNames[item].Name);
  return reference < 0 ? text + QString::fromUtf8(" \u2691") : text;
}

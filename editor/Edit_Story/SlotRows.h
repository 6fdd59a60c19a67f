#pragma once
// The army rows that the scenario settings dialog (hero start armies) and the army dialog share:
// a leader and six unit slots with class, unit card, count, weapon and medals, the class, medal and
// weapon menus behind them, and the unit and item texts of the cards.
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <string>

#include "editor/Edit_Story/StoryRules.h"

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QMenu;
class QSpinBox;
class QToolButton;
class QWidget;
class TIniFile;
struct TRulesTables;

struct THeroSlotControls {
  QToolButton* Class = nullptr;
  QLabel* Unit = nullptr;
  QToolButton* Select = nullptr;
  QSpinBox* Count = nullptr;
  QToolButton* Weapon = nullptr;
  std::array<QToolButton*, 4> Medals{};
};

// The rows' pictures, from the main window's sheets; a control whose picture is missing shows its
// text instead.
struct TSlotPictures {
  QImage Classes;  // one row of square cells, cell = class mark
  QImage Medals;   // one row of square cells, cell = medal form value
  // One row of ten square cells: 0 empty, 1..3 the hire classes, then the hero, armies and garrison
  // offers, set and clear.
  QImage Recruit;
  std::function<QImage(int32_t weapon)> Weapon;      // the picture of a weapon choice
  // The 175 x 25 list card of a unit type or unit group (text: the group's caption).
  std::function<QImage(int32_t type, const QString& text)> UnitCard;
  std::function<QImage(int32_t reference)> ItemCard;  // the list card of an item reference
};
// Cell of a row of square cells; empty outside it or without the strip.
QImage Slot_StripCell(const QImage& strip, int32_t cell);
// The picture on the button (sized to it), or the text when there is none.
void Slot_ShowPicture(QAbstractButton* button, const QImage& picture, const QString& text);
// The framed label that shows a 175 x 25 list card whole inside its frame.
QLabel* Slot_CardLabel(QWidget* parent, const std::string& name);
// The card on the label, or the text when there is none.
void Slot_ShowCard(QLabel* label, const QImage& card, const QString& text);
// The medal and weapon controls of a row: pictures when there are, else "+", numbers and "?".
void Slot_ShowMedal(QToolButton* button, const TSlotPictures* pictures, int32_t value);
void Slot_ShowWeapon(QToolButton* button, const TSlotPictures* pictures, bool unit, int32_t weapon);

// Slot s's row in panel "PanelUnit<s>" of parent, added to layout; the count spans min..max.
THeroSlotControls Slot_CreateRow(QWidget* parent, QBoxLayout* layout, int32_t s, int32_t minCount,
                                 int32_t maxCount);
// The row shows the slot; its medals are normalised first. The count box takes the count as it is.
void Slot_Draw(THeroSlotControls& c, THeroSlotForm& slot, const QString& unitText,
               const QStringList& classNames, const TSlotPictures* pictures = nullptr);

// The pop-up menus of the rows, owned by owner. classes: the class entries' tags in menu order.
// The weapon menu has the main window's entries (captions from its section of texts), each
// carrying its weapon choice as "Tag".
struct TSlotMenus {
  QMenu *Class = nullptr, *Medal = nullptr, *Weapon = nullptr;
};
TSlotMenus Slot_CreateMenus(QWidget* owner, TIniFile* texts, std::initializer_list<int32_t> classes,
                            const std::function<void(int32_t tag)>& onClass,
                            const std::function<void(int32_t value)>& onMedal,
                            const std::function<void(int32_t weapon)>& onWeapon);

// Before the weapon menu pops up for a unit type: only the entries it can carry (a random one
// among two or more), the casters' presets named after its school, each with its picture. Without
// rules every plain entry is offered.
void Slot_PrepareWeaponMenu(QMenu& menu, const TRulesTables* rules, int32_t unitType,
                            const TSlotPictures* pictures);

// What a newly picked unit type brings: its kind and level from the rules (0 when unknown) and the
// weapon choice it starts with (defaultWeapon, none: 0).
struct TPickedUnit {
  int32_t Kind = 0, Level = 0, Weapon = 0;
};
TPickedUnit Slot_PickedUnit(const TRulesTables* rules, int32_t type,
                            const std::function<int32_t(int32_t unitType)>& defaultWeapon);

// The coat button shows cell coat of the 66-pixel coat sheet (its number when the sheet has no such
// cell) and keeps the coat in its "Tag" property.
void Coat_Draw(QToolButton* button, const QImage& sheet, int32_t coat);

// A stored value outside the designed range is shown as it is, so that Save keeps it.
void SetSpin(QSpinBox* spin, int32_t value);
// The card texts: the name from the rules, else "#n"; 0 is notSelect; a marked item gets a flag.
QString Slot_UnitText(const TRulesTables* rules, int32_t type, const QString& notSelect);
QString Slot_ItemText(const TRulesTables* rules, int32_t reference, const QString& notSelect);

// The shared pickers of the main window: the weapon choice menu and the weapon pictures, the list
// cards of items and units, the event pick edits, and the passability command.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QFontMetricsF>
#include <QPainter>
#include <QToolButton>

#include "editor/Colors/Colors.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/RavOzav/ListCards.h"
#include "editor/RavOzav/PickEdit.h"
#include "editor/SelectList/SelectList.h"
#include "engine/Tv6_System/Engine.h"
#include "gamedata/Global/RulesTables.h"

namespace {

// Columns are fixed, so a cell's side comes from the picture: an event sheet 192 pixels wide gives
// 192 / 12 = 16. EventIconSide takes over when there is no event sheet to measure, so the menu
// sheets can still be cut.
constexpr int32_t ItemSheetColumns = 20, UnitSheetColumns = 10, EventSheetColumns = 12, EventIconSide = 16;

// The event editor's menu sheets in the order of the event icon list, with the menu each serves
// (the building groups' sheet has the event points' row after the menu's).
struct TEventMenuSheet {
  // A pointer to member lets one constant table drive both the loading in LoadPickerPictures and
  // the cutting in FillEventIconList.
  QImage TGameEdit::*Clip;
  const char* File;
  // Key in the "EditEvents" section. Its value count decides how many list places are held for a
  // sheet that cannot be cut.
  const char* MenuKey;
  // Added to the value count only when the sheet is missing or miscut; a good sheet has these rows
  // in its own height.
  int32_t MoreRows;
};
// The order is a contract: FillEventIconList appends the sheets' icons in it and hands the row
// counts to EventImage_Bases in the same order. Moving an entry moves the icons of all entries
// between its old and new place.
const TEventMenuSheet EventMenuSheets[EventMenuSheetCount] = {
    {&TGameEdit::PicClipSubArmyIcon, "IconSubArmy.Png", "MenuSubArmyItem", 0},
    {&TGameEdit::PicClipSubBuildingIcon, "IconSubBuilding.Png", "MenuSubBuildingItem", 1},
    {&TGameEdit::PicClipMath, "IconMath.Png", "MenuMathItem", 0},
    {&TGameEdit::PicClipArmyResult, "IconArmyResult.Png", "MenuArmyResultItem", 0},
    {&TGameEdit::PicClipBuildingResult, "IconBuildingResult.Png", "MenuBuildingResultItem", 0},
    {&TGameEdit::PicClipLogResult, "IconLogResult.Png", "MenuLogResultItem", 0},
    {&TGameEdit::PicClipSubUnit, "IconSubUnit.Png", "MenuSubUnitItem", 0},
    {&TGameEdit::PicClipHeroResult, "IconHeroResult.Png", "MenuHeroResultItem", 0}};
// Cell 67 of the twelve-column event sheet is column 7 of row 5, counted from 0 (5 * 12 + 7).
constexpr int32_t CardMarkerIcon = 67;
constexpr int32_t CardFontHeight = 10;  // the figure line: height -10
const char* const CardFont = "DejaVu Sans";

// The low byte is red and the third byte blue, the reverse of Qt's own packing: 0x0000FF gives red
// here. Passing such a number straight to QColor would swap the two.
QColor Rgb(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Cell of a sheet cut into columns and rows; empty for a missing sheet or a cell outside it.
QImage Clip_Cell(const QImage& sheet, int32_t columns, int32_t rows, int32_t cell) {
  // The upper bound matters because QImage::copy does not fail outside the picture but fills the
  // area with blank pixels; an empty image lets callers tell that there is nothing to draw.
  if (sheet.isNull() || columns < 1 || rows < 1 || cell < 0 || cell >= columns * rows) return {};
  const int32_t w = sheet.width() / columns, h = sheet.height() / rows;
  if (w < 1 || h < 1) return {};
  // Cells count along the rows: with 10 columns, cell 23 is column 3 of row 2. Both % and / bind
  // before the multiplication by w and h, from left to right.
  return sheet.copy(cell % columns * w, cell / columns * h, w, h);
}
// Sheets of square cells in the given number of columns.
QImage Square_Cell(const QImage& sheet, int32_t columns, int32_t cell) {
  if (sheet.isNull() || columns < 1) return {};
  // The width alone sets the side, and the rows follow from the height; a cut-off last row is not
  // counted. A sheet narrower than its column count gives side 0, so zero rows are passed and
  // Clip_Cell returns an empty image.
  const int32_t side = sheet.width() / columns;
  return Clip_Cell(sheet, columns, side > 0 ? sheet.height() / side : 0, cell);
}
// One row of square cells.
QImage Strip_Cell(const QImage& strip, int32_t cell) {
  if (strip.isNull() || strip.height() < 1) return {};
  // The height is the cell side, so a strip of 96 by 16 has 6 cells. A strip narrower than it is
  // high gives 0 columns and comes back empty.
  return Clip_Cell(strip, strip.width() / strip.height(), 1, cell);
}

// The event sheets are keyed: the event sheet's pixel (0, 0) marks what is clear on all of them.
QImage Masked(const QImage& sheet, QRgb key) {
  if (sheet.isNull()) return sheet;
  // The conversion has to come first: the loop reads each scan line as QRgb values, and the format
  // needs an alpha channel to hold the cleared pixels.
  QImage masked = sheet.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < masked.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
    // The comparison takes in alpha as well as colour, so a pixel must match the key exactly; near
    // shades stay visible.
    for (int x = 0; x < masked.width(); ++x)
      if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
  }
  return masked;
}

// A new QImage holds undefined pixels, so the fill is required and not only decoration. The
// selected card differs by its brightened background; the callers pick the matching icon sheet
// themselves.
QImage NewCard(int32_t colour, uint16_t flags) {
  QImage card(CardWidth, CardHeight, QImage::Format_RGB32);
  card.fill(Rgb(flags & CardSelected ? Color_Brightness(colour, 90) : colour));
  return card;
}

// Missing sheets and cells out of range arrive here as null images and leave the card's background
// as it is.
void DrawIcon(QPainter& p, const QImage& icon) {
  if (!icon.isNull()) p.drawImage(0, 0, icon);
}

QFont Font(int32_t pointSize, bool bold) {
  QFont f(CardFont);
  f.setPointSize(pointSize);
  f.setBold(bold);
  return f;
}

// The two lines of a card: the name in bold, the figures under it.
// The bold name's font, smaller (and at last plain) until the whole name fits the card.
QFont NameFont(const QString& name, int32_t width) {
  // Shrinks in half points from 9 down to 6.5 at the lowest, then drops the bold. A name still too
  // wide after that is cut off by the rectangle DrawLines gives to drawText.
  QFont f = Font(9, true);
  while (QFontMetricsF(f).horizontalAdvance(name) > width && f.pointSizeF() > 6.5) f.setPointSizeF(f.pointSizeF() - 0.5);
  if (QFontMetricsF(f).horizontalAdvance(name) > width) f.setBold(false);
  return f;
}

void DrawLines(QPainter& p, const std::array<int32_t, 5>& colours, const QString& name, const QString& figures) {
  // The first 28 pixels belong to the icon. The width measured here must stay equal to the width
  // of the text rectangle below, or a name that was judged to fit would be clipped.
  p.setFont(NameFont(name, CardWidth - 28));
  p.setPen(Rgb(colours[2]));
  p.drawText(28, -1, CardWidth - 28, 14, Qt::AlignLeft | Qt::AlignTop, name);
  QFont small(CardFont);
  // Set in pixels, unlike the name's point size, so the figures keep to their 13 pixel high line
  // whatever the screen's resolution.
  small.setPixelSize(CardFontHeight);
  p.setFont(small);
  p.setPen(Rgb(colours[3]));
  p.drawText(28, 12, CardWidth - 28, 13, Qt::AlignLeft | Qt::AlignTop, figures);
}

// Index 0 (the "none" card) and the headings.
void DrawHeader(QPainter& p, const std::array<int32_t, 5>& colours, const QString& text, int32_t index) {
  if (index == 0) {
    // The shadow goes under the text: drawn over it, the two copies blur into each other.
    p.setFont(Font(10, true));
    p.setPen(Rgb(colours[4]));
    // One pixel right of and below the text proper; the rectangle is one pixel smaller each way,
    // so both copies end at the same card edge.
    p.drawText(29, 4, CardWidth - 29, 21, Qt::AlignLeft | Qt::AlignTop, text);
    p.setPen(Rgb(colours[3]));
    p.drawText(28, 3, CardWidth - 28, 22, Qt::AlignLeft | Qt::AlignTop, text);
    return;
  }
  // Headings have no icon, so their text begins at 0 and not at 28.
  p.setFont(Font(12, true));
  p.setPen(Rgb(colours[2]));
  p.drawText(0, 3, CardWidth, 22, Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace

// Builds the weapon menu, adds the passability command and sets the SelectValue hook that
// PickEventRef calls. It must run after MiSound is made, which it reads without a check, and
// before LoadPickerPictures, which puts icons on the actions made here.
void TGameEdit::CreatePickerComponents() {
  PopupMenuWeapon = new QMenu(this);
  PopupMenuWeapon->setObjectName("PopupMenuWeapon");
  for (size_t i = 0; i < WeaponMenu_Entries.size(); ++i) {
    const TWeaponMenuEntry& e = WeaponMenu_Entries[i];
    // The separator is stored in WeaponMenuActions like the others, so that action i and
    // WeaponMenu_Entries[i] stay the same entry; ApplyWeaponMenu depends on that.
    QAction* a = std::string_view(e.Name) == "N1" ? PopupMenuWeapon->addSeparator()
                                                  : PopupMenuWeapon->addAction(QString::fromUtf8(e.Caption));
    a->setObjectName(QString::fromLatin1(e.Name));
    // LoadPickerPictures reads this property back to find the picture of the entry's choice.
    a->setProperty("Tag", WeaponMenu_Choice(e));
    WeaponMenuActions[i] = a;
  }
  // The menu is reached through the parent of one of its actions. If that parent is no QMenu, the
  // command is left out and MiCalkMove is not set here.
  if (auto* quest = qobject_cast<QMenu*>(MiSound->parent())) {
    MiCalkMove = quest->addAction("Пересчитать проходимость");
    MiCalkMove->setObjectName("MiCalkMove");
    connect(MiCalkMove, &QAction::triggered, this, [this] { MiCalkMoveClick(); });
  }
  if (MiSaveImage) connect(MiSaveImage, &QAction::triggered, this, [this] { MiSaveImageClick(); });
  // Without a map the current value is handed back, so a pick then changes nothing. Show_SelectVal
  // takes the width before the current value, the other way round from this hook.
  SelectValue = [this](int32_t kind, int32_t x, int32_t y, int32_t current, int32_t width) {
    if (!Scene || !Scene->HasMap()) return current;
    return Show_SelectVal(this, kind, x, y, width, current, SelectContext(&Scene->Map()));
  };
}

// The order counts: the event sheet gives the key colour for the menu sheets, FillEventIconList
// needs all of them masked, and the menu icons need the weapon and medal strips. A missing picture
// is only noted in ToolErrors; the cutting helpers then yield empty cells.
void TGameEdit::LoadPickerPictures() {
  const std::string folder = Environment.ProgramFolder + "Editor/";
  auto load = [&](QImage& image, const char* name) {
    image = QImage(QString::fromStdString(folder + name));
    if (image.isNull()) ToolErrors.push_back(folder + name + ": missing or not a picture; its cells stay empty");
  };
  load(PicClipWeapon, "IconWeapons.Png");
  load(PicClipMedals, "IconMedals.Png");
  load(PicClipMercenary, "IconMercenary.Png");
  load(PicClipRecruit, "IconRecruit.Png");
  load(PicClipRoad, "IconRoad.Png");
  load(PicClipEventsIcon, "IconEvents.Png");
  // Read before the event sheet itself is masked, since masking turns this very corner pixel into
  // transparent black. With no event sheet, magenta serves as the key for the menu sheets.
  const QRgb key = PicClipEventsIcon.isNull() ? qRgb(255, 0, 255) : PicClipEventsIcon.pixel(0, 0);
  PicClipEventsIcon = Masked(PicClipEventsIcon, key);
  for (const TEventMenuSheet& sheet : EventMenuSheets) {
    load(this->*sheet.Clip, sheet.File);
    this->*sheet.Clip = Masked(this->*sheet.Clip, key);
  }
  load(PicClipMercenarySkil, "IconMercenarySkills.Png");
  load(ItemIconsSmallLight, "IconItemsSmallLight.Png");
  load(ItemIconsSmallDark, "IconItemsSmallDark.Png");
  load(UnitIconsSmallLight, "IconUnitsSmallLight.Png");
  load(UnitIconsSmallDark, "IconUnitsSmallDark.Png");
  FillEventIconList();
  // The weapon menu's entries show their choices' pictures.
  for (QAction* a : WeaponMenuActions)
    if (a && !a->isSeparator()) {
      // Needs PicClipWeapon, and PicClipMedals for choices without a weapon cell, so this loop
      // cannot move above their loads.
      const QImage picture = WeaponImage(true, a->property("Tag").toInt());
      a->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    }
  // FillEventIconList has left TextsIni on "EditEvents", so the section must be chosen anew before
  // the two texts are read.
  TextsIni.SelectSection("MainWindow");
  NoneText = Text("None");
  NotSelectText = Text("NotSelect");
  if (NoneText.isEmpty()) NoneText = "Нет";
  if (NotSelectText.isEmpty()) NotSelectText = "Не выбрано";
}

// Rebuilds one flat list: first the event sheet's cells, then one icon per row of each menu sheet.
// The list and EventImageBases are made together, because the bases only hold for exactly this
// layout.
void TGameEdit::FillEventIconList() {
  std::vector<QPixmap>& icons = ImageListEventsIcon;
  icons.clear();
  const int32_t side =
      PicClipEventsIcon.isNull() ? EventIconSide : PicClipEventsIcon.width() / EventSheetColumns;
  // Only full rows count: a sheet of 192 by 96 has side 16 and 12 * 6 = 72 cells, so the first
  // menu icon lands at index 72.
  const int32_t cells = side > 0 ? EventSheetColumns * (PicClipEventsIcon.height() / side) : 0;
  for (int32_t cell = 0; cell < cells; ++cell)
    icons.push_back(QPixmap::fromImage(Square_Cell(PicClipEventsIcon, EventSheetColumns, cell)));
  // A menu sheet that is missing or not cut in whole cells keeps its menu's places in the list,
  // empty, so that the sheets after it keep theirs.
  std::array<int32_t, EventMenuSheetCount> rows{};
  TextsIni.SelectSection("EditEvents");
  for (size_t s = 0; s < EventMenuSheetCount; ++s) {
    const TEventMenuSheet& sheet = EventMenuSheets[s];
    const QImage& clip = this->*sheet.Clip;
    // Menu sheets have one icon to a row, so the height must be a multiple of the side while extra
    // width is ignored. A missing sheet has width 0 and fails here too.
    const bool whole = side > 0 && clip.width() >= side && clip.height() >= side && clip.height() % side == 0;
    // Only a picture that was loaded is reported here; a missing one was already reported when
    // loading it failed.
    if (!clip.isNull() && !whole)
      ToolErrors.push_back(Environment.ProgramFolder + "Editor/" + sheet.File +
                           ": not cut in cells of the event icons; its cells stay empty");
    // Example: a sheet 64 pixels high with side 16 takes 4 places; were it missing, a key with 3
    // values and MoreRows 1 would hold the same 4 places with empty pixmaps.
    rows[s] = whole ? clip.height() / side : TextsIni.ValueCount(sheet.MenuKey) + sheet.MoreRows;
    for (int32_t r = 0; r < rows[s]; ++r)
      icons.push_back(whole ? QPixmap::fromImage(clip.copy(0, r * side, side, side)) : QPixmap());
  }
  EventImageBases = EventImage_Bases(cells, rows);
}

// Returns the event cells without the menu rows behind them. The smaller of the two counts keeps
// the end iterator inside the list even if list and bases disagree.
std::vector<QPixmap> TGameEdit::EventTreeIcons() const {
  const size_t cells = std::min(size_t(EventImageBases.EventCells), ImageListEventsIcon.size());
  return {ImageListEventsIcon.begin(), ImageListEventsIcon.begin() + std::ptrdiff_t(cells)};
}

// Gathers what the value picker needs for the given map. The context points at the map and at this
// form's TextsIni and captures the form, so it must not outlive any of them.
TSelectValContext TGameEdit::SelectContext(const TMapScenario* map) {
  TSelectValContext select;
  select.Source = {map, &Editor_LoadedRules(), Settings.NstUnitSort};
  select.Texts = &TextsIni;
  select.EventIcons = EventTreeIcons();
  // The picker asks for its cards through this callback, which tells items from units; the caption
  // it passes is drawn instead of a name looked up here.
  select.Card = [this](bool items, int32_t value, const QString& text, bool selected) {
    const uint16_t flags = selected ? CardSelected : 0;
    return items ? Card_DrawItem(text, value, flags) : Card_DrawUnit(text, value, flags);
  };
  return select;
}

// Gives the dialogs their slot pictures: the strips as images, the weapons and cards as callbacks
// drawn on request. The callbacks capture this form, so the result may only be used while the form
// exists.
TSlotPictures TGameEdit::SlotPictures() {
  TSlotPictures pictures;
  pictures.Classes = PicClipMercenary;
  pictures.Medals = PicClipMedals;
  pictures.Recruit = PicClipRecruit;
  pictures.Weapon = [this](int32_t weapon) { return WeaponImage(true, weapon); };
  pictures.UnitCard = [this](int32_t type, const QString& text) {
    // The unit groups have no rules entry: their card carries the caption the dialog gives.
    return type >= CardSpecialUnits && type != CardHeaderIndex ? Card_DrawUnit(text, type, 0) : Card_MakeUnit(type, 0);
  };
  pictures.ItemCard = [this](int32_t reference) { return Card_MakeItem(reference); };
  return pictures;
}

void TGameEdit::ShowRoadPictures(int32_t cell) {
  // Without the strip the button keeps its sign and the menu its captions alone.
  if (PopupMenuRoad)
    for (int32_t tag = 1; tag <= 4; ++tag)
      if (QAction* item = PopupMenuRoad->findChild<QAction*>(QString("RMiRoad%1").arg(tag)))
        item->setIcon(QPixmap::fromImage(Strip_Cell(PicClipRoad, tag)));
  // The cell given by the caller goes on the button, while the menu entries take cells 1 to 4 by
  // their own tags.
  const QImage glyph = Strip_Cell(PicClipRoad, cell);
  if (sbSetRoad && !glyph.isNull()) sbSetRoad->setIcon(QPixmap::fromImage(glyph));
}

// ---- the weapon menu

namespace {

// Carries a computed menu state over to the actions; position i means the same entry in the
// actions, the state and WeaponMenu_Entries.
void ApplyWeaponMenu(std::array<QAction*, WeaponMenuEntries>& actions, const TWeaponMenuState& state) {
  for (size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i] || actions[i]->isSeparator()) continue;
    actions[i]->setVisible(state.Visible[i]);
    // Only entries with a preset get a new text; the others keep the caption they were created
    // with.
    if (WeaponMenu_Entries[i].Preset > 0) actions[i]->setText(Q(state.Caption[i]));
  }
}

// Collects the texts the menu shows now, as input for the next state. A missing action leaves an
// empty string, so the positions stay aligned.
std::array<std::u16string, WeaponMenuEntries> Captions(const std::array<QAction*, WeaponMenuEntries>& actions) {
  std::array<std::u16string, WeaponMenuEntries> captions;
  for (size_t i = 0; i < actions.size(); ++i)
    if (actions[i]) captions[i] = actions[i]->text().toStdU16String();
  return captions;
}

}  // namespace

void TGameEdit::PrepareWeaponMenu(int32_t unitType, uint8_t allowRandom) {
  // The arguments are evaluated before ApplyWeaponMenu starts, so the captions are read before any
  // of them is replaced.
  ApplyWeaponMenu(WeaponMenuActions, WeaponMenu_PrepareType(Editor_LoadedRules(), unitType, allowRandom != 0,
                                                            Captions(WeaponMenuActions)));
}

void TGameEdit::PrepareWeaponMenuFor(TUnit unit, uint8_t allowRandom) {
  // Same path as PrepareWeaponMenu, but starting from an actual unit and its weapon kinds instead
  // of a unit type.
  ApplyWeaponMenu(WeaponMenuActions, WeaponMenu_Prepare(unit, Unit_WeaponKinds(unit), allowRandom != 0,
                                                        &Editor_LoadedRules(), Captions(WeaponMenuActions)));
}

QImage TGameEdit::WeaponImage(bool hasWeapon, int32_t choice) const {
  const int32_t cell = WeaponImage_Cell(hasWeapon, choice);
  // A negative cell means there is no weapon picture for this choice; the first cell of the medal
  // strip is shown in its place.
  return cell < 0 ? Strip_Cell(PicClipMedals, 0) : Strip_Cell(PicClipWeapon, cell);
}

int32_t TGameEdit::DefaultWeapon(int32_t unitType) const {
  return DefaultWeapon_OfType(Editor_LoadedRules(), unitType);
}

// ---- the list cards

QImage TGameEdit::Card_MakeItem(int32_t index) {
  const TRulesTables& rules = Editor_LoadedRules();
  // An index past the items on either side draws as the "none" card: checked before it is negated.
  const int32_t count = std::min(rules.ItemCount, MaxItems);
  // With 50 items, 51 and -51 both become the "none" card, and only -50 to 50 without 0 reach the
  // table lookups.
  if (index == 0 || index < -count || index > count) return Card_DrawItem(NotSelectText, 0, 0);
  // The sign is a mark, not another item: -7 draws item 7 with the CardMarked icon at the right, 7
  // draws it with CardItem.
  const int32_t item = index < 0 ? -index : index;
  return Card_DrawItem(Q(SelectVal_ItemName(rules, item)), item, index > 0 ? CardItem : CardMarked);
}

// Index 0 gives the "none" card with icon and shadowed text, a negative index or CardHeaderIndex a
// heading without an icon, and a valid item its picture with name and figures. An index above the
// items gets picture 0 and no text.
QImage TGameEdit::Card_DrawItem(const QString& text, int32_t index, uint16_t flags) {
  QImage card = NewCard(CardColours[0], flags);
  QPainter p(&card);
  const QString plain = Q(Card_Plain(text.toStdU16String()));
  const TRulesTables& rules = Editor_LoadedRules();
  // This test guards both reads of ItemTable below, so it must keep the tighter of the loaded
  // count and the table's limit.
  const bool item = index >= 1 && index != CardHeaderIndex && index <= std::min(rules.ItemCount, MaxItems);
  if (index >= 0 && index != CardHeaderIndex) {
    // Cell 0 is the "none" picture, hence the extra row: 40 items use cells 0 to 40 and need 40 /
    // 20 + 1 = 3 rows. The cell height is the sheet's height divided by this number, so a sheet
    // with another row count is cut at wrong places.
    const int32_t rows = std::clamp(rules.ItemCount, 0, MaxItems) / ItemSheetColumns + 1;
    const int32_t picture = item ? int32_t(rules.ItemTable[index].Image) : 0;
    DrawIcon(p, Clip_Cell(flags & CardSelected ? ItemIconsSmallDark : ItemIconsSmallLight, ItemSheetColumns, rows,
                          picture));
  }
  if (index < 1 || index == CardHeaderIndex) {
    DrawHeader(p, CardColours, plain, index);
  } else if (item) {
    DrawLines(p, CardColours, plain, QString::fromStdString(Card_ItemFigures(rules.ItemTable[index])));
  }
  // Drawn last, so that it lies over the end of a long name; centred in height and flush with the
  // right edge.
  if (flags & CardMarked) {
    const QImage marker = Square_Cell(PicClipEventsIcon, EventSheetColumns, CardMarkerIcon);
    if (!marker.isNull()) p.drawImage(CardWidth - marker.width(), (CardHeight - marker.height()) / 2, marker);
  }
  return card;
}

QImage TGameEdit::Card_MakeUnit(int32_t index, uint16_t flags) {
  const TRulesTables& rules = Editor_LoadedRules();
  // The limits differ by side: positive types end at the loaded count, negative ones at the
  // table's limit. Anything beyond turns into the "none" card but keeps its flags.
  if (index == 0 || index > rules.UnitCount || index < -MaxUnitTypes) return Card_DrawUnit(NotSelectText, 0, flags);
  return Card_DrawUnit(Q(SelectVal_UnitName(rules, index)), index, flags);
}

QImage TGameEdit::Card_DrawUnit(const QString& text, int32_t index, uint16_t flags) {
  // CardSecondBack swaps the background colour; CardSelected then brightens whichever colour was
  // taken.
  QImage card = NewCard(CardColours[flags & CardSecondBack ? 1 : 0], flags);
  QPainter p(&card);
  const QString plain = Q(Card_Plain(text.toStdU16String()));
  const TRulesTables& rules = Editor_LoadedRules();
  const bool header = index == 0 || index == CardHeaderIndex;
  // Negative types are valid units and index the table directly. An index above MaxUnitTypes but
  // below CardSpecialUnits, or one below -MaxUnitTypes, matches no branch and leaves a blank card.
  const bool unit = !header && index < CardSpecialUnits && index >= -MaxUnitTypes && index <= MaxUnitTypes;
  if (unit) {
    const int32_t rows = std::clamp(rules.UnitCount, 0, MaxUnitTypes) / UnitSheetColumns + 1;
    DrawIcon(p, Clip_Cell(flags & CardSelected ? UnitIconsSmallDark : UnitIconsSmallLight, UnitSheetColumns, rows,
                          rules.UnitTypeTable[index].TypeIndex));
    DrawLines(p, CardColours, plain, QString::fromStdString(Card_UnitFigures(rules.UnitTypeTable[index])));
  } else if (header) {
    // A heading's text starts at the left edge, as the item cards' do: it gets no icon to cover.
    const int32_t rows = std::clamp(rules.ItemCount, 0, MaxItems) / ItemSheetColumns + 1;
    // The "none" card takes its picture from the item sheets, so the rows are counted from the
    // items and not from the units.
    if (index == 0)
      DrawIcon(p, Clip_Cell(flags & (CardSelected | CardSecondBack) ? ItemIconsSmallDark : ItemIconsSmallLight,
                            ItemSheetColumns, rows, 0));
    DrawHeader(p, CardColours, plain, index);
  } else if (index >= CardSpecialUnits) {
    // The special units follow one another in the strip: CardSpecialUnits itself is cell 0,
    // CardSpecialUnits + 2 is cell 2.
    DrawIcon(p, Strip_Cell(PicClipMercenarySkil, index - CardSpecialUnits));
    // These units have no figures to compute; the caption itself is split into the name and the
    // line under it.
    const auto [name, second] = Card_SpecialLines(plain.toStdU16String());
    DrawLines(p, CardColours, Q(name), Q(second));
  }
  return card;
}

// ---- the event pick edits

void TGameEdit::DrawEventRef(TPickEdit* edit, QPainter& painter, int32_t x, int32_t y) {
  painter.setPen(edit->palette().color(QPalette::Text));
  const QFontMetrics metrics(painter.font());
  // drawText with a point takes the baseline, not the top, so the font's ascent is added to y.
  const int32_t base = y + 1 + metrics.ascent();
  // Also covers painting before a map is open, when an event number could not be looked up.
  if (edit->Tag == 0 || !Scene || !Scene->HasMap()) {
    painter.drawText(x, base, NoneText);
    return;
  }
  TextsIni.SelectSection("MainWindow");
  // Looked up at each paint and not stored in the edit, so a renamed event shows its new title at
  // the next repaint.
  const TEventRefView view = EventRef_View(Scene->Map(), edit->Tag, SelectVal_ReadTexts(TextsIni));
  const QImage icon = Square_Cell(PicClipEventsIcon, EventSheetColumns, view.Image);
  if (!icon.isNull()) painter.drawImage(x, y - 1, icon);
  const QString title = Q(view.Title);
  // 17 is the 16 pixel icon and one pixel of space. The title stays there even when the icon is
  // missing, so the edits line up.
  painter.drawText(x + 17, base, title);
  if (view.Choice == 0) return;
  painter.setPen(QColor(128, 128, 128));
  painter.drawText(x + 17 + metrics.horizontalAdvance(title), base, " -> " + Q(view.ChoiceLabel));
}

// Shared by the four methods below, which differ only in the kind they ask for. The edit's Tag is
// both the value shown as current and the place where the answer is stored; without a map
// SelectValue returns the same Tag.
void TGameEdit::PickEventRef(TPickEdit* edit, int32_t kind) {
  if (!edit || !SelectValue) return;
  // The lower left corner in screen coordinates: the list opens right under the edit, and it is
  // given the edit's width.
  const QPoint at = edit->mapToGlobal(QPoint(0, edit->height()));
  edit->Tag = SelectValue(kind, at.x(), at.y(), edit->Tag, edit->width());
  edit->update();
}

void TGameEdit::PickEventOrChoice(TPickEdit* edit) { PickEventRef(edit, PickKindEventOrChoice); }
void TGameEdit::PickEvent(TPickEdit* edit) { PickEventRef(edit, PickKindEvent); }
void TGameEdit::PickEventOrNone(TPickEdit* edit) { PickEventRef(edit, PickKindEventOrNone); }
void TGameEdit::PickEventSelect(TPickEdit* edit) { PickEventRef(edit, PickKindQuestEvent); }

// ---- passability

void TGameEdit::MiCalkMoveClick() {
  if (!Scene || !Scene->HasMap()) return;
  // Override cursors form a stack in Qt, so each set needs its restore; an early return added
  // between the two would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RunTerrainTools([this](TToolContext& tools) { Tool_CalkMoveAll(tools, GeneratorLevels); });
  QApplication::restoreOverrideCursor();
  Panel3D->setCursor(Editor_Cursor(100));
  Redraw(1);
}

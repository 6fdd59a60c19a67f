// The battle test's field: the 30 cell cards, what DrawField puts on them, the strength totals and
// the pointer moved onto a card.
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "battle/BattleField.h"
#include "editor/AIBattle_Test/BattleTestWindow.h"
#include "editor/Colors/Colors.h"

namespace battle_test {

namespace {

// The face and gradient colours of the schemes (red in bits 0-7).
struct TSchemeColours {
  int32_t Face, Gradient;
};
// Silver leaves the switch for the grey pair at the end, which also serves any value without a
// case.
TSchemeColours SchemeColours(TCardScheme scheme) {
  switch (scheme) {
    case TCardScheme::Sky:
      return {0xFFF0D8, 0xE0A060};
    case TCardScheme::Rose:
      return {0xE0D8FF, 0x8060D0};
    case TCardScheme::Grass:
      return {0xD8FFD8, 0x60C060};
    case TCardScheme::Sun:
      return {0xD0FFFF, 0x40C8F0};
    case TCardScheme::Silver:
      break;
  }
  return {0xF0F0F0, 0xB8B8B8};
}
// 0xFFF0D8 unpacks to red 216, green 240, blue 255; bits above the lowest 24 are ignored.
QColor Colour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Icons are numbered row by row from 0, so number BattleIconColumns is the first icon of the
// second row. A missing sheet or a number outside the sheet's grid draws nothing.
void DrawIcon(QPainter& p, const QImage& sheet, int32_t icon, int32_t x, int32_t y) {
  if (sheet.isNull() || icon < 0 || icon >= BattleIconColumns * BattleIconRows) return;
  p.drawImage(QPoint(x, y), sheet,
              QRect(icon % BattleIconColumns * BattleIconSize, icon / BattleIconColumns * BattleIconSize,
                    BattleIconSize, BattleIconSize));
}

}  // namespace

QImage StatusSheet_Load(const std::string& path) {
  QImage sheet(QString::fromStdString(path));
  if (sheet.isNull()) return sheet;
  // The loop below treats each pixel as one 32-bit QRgb, which holds only after this conversion.
  sheet = sheet.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < sheet.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(sheet.scanLine(y));
    // The mask drops alpha, so magenta matches whatever its opacity; 0 is fully transparent black.
    for (int x = 0; x < sheet.width(); ++x)
      if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;
  }
  return sheet;
}

TCellCard::TCellCard(TBattle& form, QWidget* parent, int32_t x, int32_t y)
    : QFrame(parent), CellX(x), CellY(y), form_(form) {
  // The name uses x shifted to 0..6 but y still counted from 1: cell (-3, 1) is CellPanel0_1,
  // while its place in the array is [0][0].
  setObjectName(QString("CellPanel%1_%2").arg(x + 3).arg(y));
  setProperty("Tag", BattleField_CardTag(x, y));
  resize(BattleCardWidth, BattleCardHeight);
  // Without tracking, move events would come only while a button is held, and the cursor would not
  // follow plain hovering.
  setMouseTracking(true);
  // The image is created before the text labels because Qt stacks later siblings on top, which
  // keeps the texts readable over the portrait.
  CellImage = new QLabel(this);
  CellImage->setGeometry(2, 16, 147, 98);
  CellMarker = new QFrame(this);
  CellMarker->setGeometry(132, 97, 16, 16);
  const int tops[6] = {2, 18, 34, 50, 66, 82};
  for (int i = 0; i < 6; ++i) {
    CellText[size_t(i)] = new QLabel(this);
    CellText[size_t(i)]->setGeometry(i == 0 ? 2 : 20, tops[i], i == 0 ? BattleCardWidth - 4 : 100, 16);
  }
  static const char* const valueColours[5] = {"red", "maroon", "green", "blue", "black"};
  for (int i = 0; i < 5; ++i) {
    CellValue[size_t(i)] = new QLabel(this);
    CellValue[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wider than the designed 22 pixels so "Exp: <...>" stays readable; right edge as designed.
    CellValue[size_t(i)]->setGeometry(BattleCardWidth - 3 - 90, tops[i + 1], 90, 16);
    CellValue[size_t(i)]->setStyleSheet(QString("color: %1").arg(valueColours[i]));
  }
  // The children pass the mouse to the card, which takes its own coordinates.
  for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TCellCard::Show(const TBattleCard& card, const QImage& icons, const QImage& portraits,
                     QSize portraitCell) {
  // Kept for paintEvent, which takes the scheme, flags and bevel from this copy on every repaint.
  Card = card;
  const bool shown = card.Occupied;
  for (QLabel* l : CellText) l->setVisible(shown);
  for (QLabel* l : CellValue) l->setVisible(shown);
  CellImage->setVisible(shown);
  CellMarker->setVisible(shown);
  if (shown) {
    // Text 3 is written only with AttackTextSet; otherwise the label keeps what it showed before.
    for (size_t i = 0; i < 6; ++i)
      if (i != 3 || card.AttackTextSet) CellText[i]->setText(QString::fromStdString(card.Texts[i]));
    // Values 0 and 1 are always refreshed; 2 to 4 keep their former text unless ValuesSet.
    for (size_t i = 0; i < 5; ++i)
      if (card.ValuesSet || i < 2) CellValue[i]->setText(QString::fromStdString(card.Values[i]));
    CellValue[0]->setToolTip(QString::fromStdString(card.ValueHint));
    CellMarker->setStyleSheet(QString("background: %1; border: 1px solid black; border-radius: 4px")
                                  .arg(Colour(card.Marker).name()));
    // The picture has the size of CellImage and is painted in layers: portrait, then icons, then
    // the facing dial, each over the one before.
    QImage image(147, 98, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    if (!portraits.isNull() && card.Portrait >= 0 && portraitCell.width() > 0 && portraitCell.height() > 0) {
      // With cells of 100 by 76 and a sheet 1000 wide there are 10 columns, so portrait 23 is
      // column 3, row 2, cut from (300, 152). A sheet narrower than one cell gives 0 columns, and
      // the check below avoids dividing by it.
      const int columns = portraits.width() / portraitCell.width();
      if (columns > 0)
        p.drawImage(QRect(45, 22, 100, 76), portraits,
                    QRect(card.Portrait % columns * portraitCell.width(),
                          card.Portrait / columns * portraitCell.height(), portraitCell.width(),
                          portraitCell.height()));
    }
    for (const TBattleCardIcon& icon : card.Icons) DrawIcon(p, icons, icon.Icon, icon.X, icon.Y);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(card.FacingFirstFlag ? QColor(192, 220, 192) : QColor(166, 202, 240));
    p.drawEllipse(QRect(1, 82, 15, 15));
    // The line starts at the dial's centre; a positive FacingDY points down, as screen coordinates
    // do.
    p.drawLine(8, 89, 8 + card.FacingDX, 89 + card.FacingDY);
    // Painting has to end before the image is turned into a pixmap.
    p.end();
    CellImage->setPixmap(QPixmap::fromImage(image));
  }
  // Empty cells need the repaint too, since their background also depends on the card.
  update();
}

void TCellCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TSchemeColours scheme = SchemeColours(Card.Scheme);
  int32_t face = scheme.Face, gradient = scheme.Gradient;
  // The acting unit's face takes the old gradient colour, so it must be copied before the gradient
  // is changed.
  if (Card.Acting) {
    face = gradient;
    gradient = Color_Gamma(gradient, 600);
  }
  // The target and action-cell adjustments add up: a card with both flags gets 70 first and then
  // 85.
  if (Card.Target) face = Color_Brightness(face, 70), gradient = Color_Brightness(gradient, 70);
  if (Card.ActionCell) face = Color_Brightness(face, 85), gradient = Color_Brightness(gradient, 85);
  QLinearGradient fill(0, 0, 0, height());
  // An empty cell is shaded symmetrically, with the face colour in the middle; an occupied one
  // runs from face at the top to gradient at the bottom, or the reverse with FillInverted.
  if (!Card.Occupied) {
    fill.setColorAt(0, Colour(gradient));
    fill.setColorAt(0.5, Colour(face));
    fill.setColorAt(1, Colour(gradient));
  } else {
    fill.setColorAt(Card.FillInverted ? 1 : 0, Colour(face));
    fill.setColorAt(Card.FillInverted ? 0 : 1, Colour(gradient));
  }
  p.fillRect(rect(), fill);
  p.setPen(QPen(QColor(64, 64, 64), Card.Bevel));
  // The pen is centred on the rectangle, so the inset keeps the whole stroke inside the panel:
  // Bevel 3 moves the left and top edges in by 1 and the right and bottom edges by 2.
  p.drawRect(rect().adjusted(Card.Bevel / 2, Card.Bevel / 2, -(Card.Bevel + 1) / 2, -(Card.Bevel + 1) / 2));
}

void TCellCard::mousePressEvent(QMouseEvent* event) {
  form_.PanelInfoMouseDown(*this, event->button(), int32_t(event->position().x()),
                           int32_t(event->position().y()));
}

void TCellCard::mouseMoveEvent(QMouseEvent* event) {
  form_.PanelInfoSetCursor(*this, int32_t(event->position().x()), int32_t(event->position().y()));
}

void TBattle::CreateCards() {
  for (int32_t x = -3; x <= 3; ++x)
    for (int32_t y = 1; y <= 6; ++y) {
      // Positions are stored for all 42 combinations, before the validity test; invalid cells just
      // keep a null card, which users of CellPanel must check.
      CellPos[size_t(x + 3)][size_t(y - 1)] = BattleField_CardPos(x, y);
      if (!Hex_CellValid(x, y, 0)) continue;
      auto* card = new TCellCard(*this, PanelField, x, y);
      card->move(BattleField_CardLeft(x, y), BattleField_CardPos(x, y).Top);
      CellPanel[size_t(x + 3)][size_t(y - 1)] = card;
    }
}

// Draws from the running battle or from the set-up, depending on the mode, and refreshes only the
// cells that BattleField_CellsToDraw picks for the given marks. The source merely points into Test
// and Context, so it must not be kept after the call.
void TBattle::DrawField(int32_t x, int32_t y, int32_t targetUnit, int32_t targetSide, int32_t unit,
                        int32_t side) {
  TBattleFieldSource source;
  const bool battle = Test.BattleMode;
  // Dereferenced in set-up mode as well, for the Ended flag, so TestBattle must point to a state
  // in both modes.
  const TBattleState& state = *Test.TestBattle;
  source.Side1 = battle ? &state.Sides[0] : &Test.Setup.Side1;
  source.Side2 = battle ? &state.Sides[1] : &Test.Setup.Side2;
  source.UnitMap = battle ? &state.Occupancy : &Test.Setup.CellUnit;
  source.Rules = &Context.Test.UnitRules->Rules;
  source.BattleMode = battle;
  source.Ended = state.Ended != 0;
  // Once the turn is decided the action map is withheld, so the cards are built without it.
  source.ActionMap = battle && !Test.Decided ? &state.ActionMap : nullptr;
  source.Disposition = &Test.DispositionMap;
  source.English = Context.English;
  const TBattleFieldMarks marks{x, y, targetUnit, targetSide, unit, side};
  for (const auto& [cx, cy] : BattleField_CellsToDraw(marks))
    if (TCellCard* card = CellPanel[size_t(cx + 3)][size_t(cy - 1)])
      card->Show(BattleField_Card(source, marks, cx, cy), Icons, Context.PortraitSheet, Context.PortraitCell);
}

// Sums the set-up armies, not the battle's sides; at the end of a battle ShowEnd writes the sides'
// own Strength into the same labels.
void TBattle::ShowStrengthTotals() {
  LabelStrength1->setText(QString::number(BattleField_StrengthTotal(Test.Setup.Side1)));
  LabelStrength2->setText(QString::number(BattleField_StrengthTotal(Test.Setup.Side2)));
}

void TBattle::PointAtCell(int32_t x, int32_t y) {
  // Cells off the grid are ignored, which also keeps the CellPos indexes below in range.
  if (x < -3 || x > 3 || y < 1 || y > 6) return;
  // Platforms without pointer warping (Wayland, the offscreen tests) leave the pointer where it is.
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith("wayland") || platform == "offscreen" || platform == "minimal") return;
  const TBattleCardPos& pos = CellPos[size_t(x + 3)][size_t(y - 1)];
  // setPos wants screen coordinates, so the point 75 right and 58 below the stored card position
  // is mapped from the field panel.
  QCursor::setPos(PanelField->mapToGlobal(QPoint(pos.Left + 75, pos.Top + 58)));
}

}  // namespace battle_test

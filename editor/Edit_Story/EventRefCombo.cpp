/*
 * Shows an event reference as an icon, a title and a grey choice label, either inside a combo box
 * or as one line of text. The combo knows nothing of events: it paints an empty frame with its
 * arrow and hands the edit field's rectangle to PaintRef. EventRef_Paint and EventRef_Text both
 * split the reference through EventRef_View, so they agree on when there is none and when a choice
 * follows.
 */
#include "editor/Edit_Story/EventRefCombo.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "editor/RavOzav/EventRefs.h"
#include "editor/SelectList/SelectRules.h"

void TEventRefCombo::showPopup() {
  // The ordinary list opens when no picker is set or the picker returns false.
  if (!Pick || !Pick()) QComboBox::showPopup();
}

void TEventRefCombo::paintEvent(QPaintEvent* event) {
  if (!Ref || !PaintRef) return QComboBox::paintEvent(event);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  QStylePainter painter(this);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  PaintRef(painter, style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this));
}

void EventRef_Paint(QPainter& painter, const QRect& field, const TMapScenario& map, int32_t reference,
                    const TSelectTexts& texts, const std::function<QIcon(int32_t image)>& icon) {
  const TEventRefView view = EventRef_View(map, reference, texts);
  const QFontMetrics metrics(painter.font());
  // drawText takes a baseline, not a top edge. With height 20, ascent 12 and descent 4 it lies 14
  // below the top, so the glyphs span 2 to 18, centred.
  const int x = field.left() + 1, base = field.top() + (field.height() + metrics.ascent() - metrics.descent()) / 2;
  if (view.None) {
    painter.drawText(x, base, QString::fromStdU16String(texts.None));
    return;
  }
  const QIcon picture = icon && view.Image >= 0 ? icon(view.Image) : QIcon();
  if (!picture.isNull()) picture.paint(&painter, x, field.top() + (field.height() - 16) / 2, 16, 16);
  const QString title = QString::fromStdU16String(view.Title);
  // The 17 pixels for the icon are kept even without a picture, so titles line up.
  painter.drawText(x + 17, base, title);
  if (view.Choice == 0) return;
  painter.setPen(QColor(128, 128, 128));
  painter.drawText(x + 17 + metrics.horizontalAdvance(title), base,
                   " -> " + QString::fromStdU16String(view.ChoiceLabel));
}

QString EventRef_Text(const TMapScenario& map, int32_t reference, const TSelectTexts& texts) {
  const TEventRefView view = EventRef_View(map, reference, texts);
  if (view.None) return QString::fromStdU16String(texts.None);
  QString text = QString::fromStdU16String(view.Title);
  if (view.Choice > 0) text += " -> " + QString::fromStdU16String(view.ChoiceLabel);
  return text;
}

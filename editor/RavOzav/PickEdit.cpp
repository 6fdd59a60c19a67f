/*
 * Paints the field through the owner's Paint callback and repaints after Pick has run, so a Tag
 * changed there shows. Both callbacks may be left empty. Each resize puts the button, a square of
 * the field's height, at the right edge.
 */
#include "editor/RavOzav/PickEdit.h"

#include <QPainter>
#include <QToolButton>

namespace {
constexpr int32_t TextX = 3, TextY = 2;
}

TPickEdit::TPickEdit(QWidget* parent) : QWidget(parent), Button(new QToolButton(this)) {
  Button->setText("...");
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  connect(Button, &QToolButton::clicked, this, [this] {
    if (Pick) Pick(this);
    update();
  });
  resize(200, 21);
}

void TPickEdit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Text));
  if (Paint) Paint(this, painter, TextX, TextY);
}

void TPickEdit::resizeEvent(QResizeEvent*) { Button->setGeometry(width() - height(), 0, height(), height()); }

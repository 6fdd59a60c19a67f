/*
 * Draws the panels and splitters side by side and turns mouse drags into new panel widths. The
 * widths live in the caller's storage, seen through a span, so that storage must outlive the
 * widget. A press picks the splitter, moves resize the two panels beside it and call Changed, and
 * a release ends the drag.
 */
#include "editor/RavOzav/ZoneBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "editor/RavOzav/ZoneSplitters.h"

TZoneBar::TZoneBar(QWidget* parent, std::span<int32_t> widths, std::vector<QColor> colours)
    : QWidget(parent), widths_(widths), colours_(std::move(colours)) {
  // Without tracking, moves arrive only while a button is held and the cursor could not change on
  // hover.
  setMouseTracking(true);
  setMinimumHeight(18);
}

QSize TZoneBar::sizeHint() const {
  return {ZoneSplitter_PanelLeft(widths_, int32_t(widths_.size()), SplitterWidth), 18};
}

int32_t TZoneBar::SplitterAt(int32_t x) const {
  for (int32_t s = 1; s < int32_t(widths_.size()); ++s) {
    const int32_t left = ZoneSplitter_PanelLeft(widths_, s, SplitterWidth) - SplitterWidth;
    // One extra pixel on each side counts as a hit: after a first panel of 100, x from 99 to 104
    // finds splitter 1.
    if (x >= left - 1 && x < left + SplitterWidth + 1) return s;
  }
  return 0;
}

void TZoneBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  for (size_t k = 0; k < widths_.size(); ++k) {
    const int32_t x = ZoneSplitter_PanelLeft(widths_, int32_t(k), SplitterWidth);
    p.fillRect(x, 0, std::max(widths_[k], 0), height(), k < colours_.size() ? colours_[k] : Qt::gray);
    if (k + 1 < widths_.size())
      p.fillRect(x + std::max(widths_[k], 0), 0, SplitterWidth, height(), palette().color(QPalette::Mid));
  }
}

void TZoneBar::mousePressEvent(QMouseEvent* event) {
  dragged_ = SplitterAt(int32_t(event->position().x()));
  // Remembers where in the splitter it was grabbed, so the border does not jump: pressed at 102
  // beside a panel of 100, grab_ is 2, and a move to 112 gives 110.
  if (dragged_ > 0)
    grab_ = int32_t(event->position().x()) - ZoneSplitter_PanelLeft(widths_, dragged_ - 1, SplitterWidth) -
            widths_[size_t(dragged_ - 1)];
}

void TZoneBar::mouseMoveEvent(QMouseEvent* event) {
  const int32_t x = int32_t(event->position().x());
  if (dragged_ == 0) {
    setCursor(SplitterAt(x) > 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    return;
  }
  const int32_t left = ZoneSplitter_PanelLeft(widths_, dragged_ - 1, SplitterWidth);
  ZoneSplitter_Drag(widths_, dragged_, x - grab_ - left);
  update();
  if (Changed) Changed();
}

void TZoneBar::mouseReleaseEvent(QMouseEvent*) { dragged_ = 0; }

/*
 * Lays coloured zones and splitters side by side in a bar and lets the mouse shift the borders. A
 * splitter passes its mouse events to the bar, which remembers where the drag began, has the
 * ZoneSplitter functions limit the new size, and then places everything again. The widths are the
 * only source for the layout.
 */
#include "editor/About/ZoneBar.h"

#include <QMouseEvent>

namespace {

constexpr const char* ZoneNames[ZoneCount] = {"sPanelW", "sPanelG", "sPanelL",
                                              "sPanelH", "sPanelM", "sPanelR"};
constexpr const char* ZoneColours[ZoneCount] = {"#3a6ea5", "#d8c690", "#6f9a48",
                                                "#93a457", "#8c7a62", "#b9b4ad"};

class TZoneSplitter : public QFrame {
 public:
  TZoneSplitter(TZoneBar* bar, int tag) : QFrame(bar), bar_(bar), tag_(tag) {
    setObjectName(QString("sSplitterL%1").arg(tag));
    setProperty("Tag", tag);
    setCursor(Qt::SplitHCursor);
    setStyleSheet("background: #303030;");
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { bar_->sSplitterMouseDown(tag_, ToBar(e)); }
  void mouseMoveEvent(QMouseEvent* e) override { bar_->sSplitterMouseMove(ToBar(e)); }
  void mouseReleaseEvent(QMouseEvent*) override { bar_->sSplitterMouseUp(); }

 private:
  // Bar coordinates are needed because the splitter itself moves during the drag, which would
  // shift its local positions.
  int ToBar(QMouseEvent* e) const { return mapToParent(e->position().toPoint()).x(); }
  TZoneBar* bar_;
  int tag_;
};

}  // namespace

TZoneBar::TZoneBar(QWidget* parent) : QFrame(parent) {
  setObjectName("sPanel1");
  setFrameShape(QFrame::Panel);
  for (int i = 0; i < ZoneCount; ++i) {
    auto* zone = new QFrame(this);
    zone->setObjectName(ZoneNames[i]);
    zone->setStyleSheet(QString("background: %1;").arg(ZoneColours[i]));
  }
  for (int tag = 1; tag < ZoneCount; ++tag) new TZoneSplitter(this, tag);
  widths_.fill(40);
  setMinimumHeight(16);
  // Place looks the children up by name, so all zones and splitters must exist by now.
  Place();
}

void TZoneBar::SetWidths(const TZoneWidths& widths) {
  widths_ = widths;
  for (int32_t& w : widths_) w = std::max(w, int32_t{0});
  Place();
}

void TZoneBar::Place() {
  const QRect inner = contentsRect();
  int x = inner.left();
  for (int i = 0; i < ZoneCount; ++i) {
    findChild<QFrame*>(ZoneNames[i])
        ->setGeometry(x, inner.top(), widths_[static_cast<size_t>(i)], inner.height());
    // With a first width of 40, the splitter starts 40 pixels from the inner left edge and the
    // second zone at 44.
    x += widths_[static_cast<size_t>(i)];
    if (i + 1 < ZoneCount) {
      findChild<QFrame*>(QString("sSplitterL%1").arg(i + 1))
          ->setGeometry(x, inner.top(), SplitterWidth, inner.height());
      x += SplitterWidth;
    }
  }
}

void TZoneBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Place();
}

void TZoneBar::sSplitterMouseDown(int tag, int x) {
  // Tags start at 1, which leaves 0 to mean that no drag is running.
  if (tag < 1 || tag >= ZoneCount) return;
  dragTag_ = tag;
  dragStartX_ = x;
  dragStartWidth_ = widths_[static_cast<size_t>(tag - 1)];
}

void TZoneBar::sSplitterMouseMove(int x) {
  if (dragTag_ == 0) return;
  // Measured from the start of the drag, so cut moves do not add up. From width 40 at x 100,
  // pointer 130 asks for 70; with a neighbour of 20 that is cut to 60, and going back to 115 gives
  // 55.
  int32_t size = dragStartWidth_ + (x - dragStartX_);
  ZoneSplitter_CanResize(widths_, dragTag_, size);  // a refused size comes back cut to the room
  ZoneSplitter_Move(widths_, dragTag_, size);
  Place();
  // Called on each move of a drag, even if the widths came out the same; SetWidths does not call
  // it.
  if (OnChanged) OnChanged(widths_);
}

void TZoneBar::sSplitterMouseUp() { dragTag_ = 0; }

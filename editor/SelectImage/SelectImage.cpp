/*
 * Shows an image sheet in a modal dialog and returns the number of the cell picked. The image
 * label's mouse events reach the dialog through eventFilter, which passes them on to the handlers;
 * these update Hovered and Chosen and redraw the frames over a copy of the sheet. Result reads the
 * dialog's outcome after exec, so a cancelled dialog gives back the starting cell.
 */
#include "editor/SelectImage/SelectImage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/SelectImage/SelectImageRules.h"

TSelectImg::TSelectImg(QWidget* parent, const QImage& sheet, int32_t mode, int32_t current, TIniFile* texts)
    : QDialog(parent), sheet_(sheet.convertToFormat(QImage::Format_RGB32)), mode_(mode) {
  setObjectName("SelectImg");
  cell_ = SelectImg_CellSize(mode);
  columns_ = SelectImg_Columns(sheet_.width(), mode);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  auto* panelDraw = new QWidget(this);
  panelDraw->setObjectName("PanelDraw");
  // The panel is one pixel larger than the image on every side, which leaves room for a border
  // around it.
  panelDraw->setFixedSize(sheet_.width() + 2, sheet_.height() + 2);
  panelDraw->installEventFilter(this);
  Image = new QLabel(panelDraw);
  Image->setObjectName("Image");
  Image->setGeometry(1, 1, sheet_.width(), sheet_.height());
  // Needed for the hover frame, as moves without a pressed button are otherwise not reported.
  Image->setMouseTracking(true);
  Image->installEventFilter(this);
  outer->addWidget(panelDraw);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  bbSelect = new QPushButton("OK", this);
  bbSelect->setObjectName("bbSelect");
  bbExit = new QPushButton("Cancel", this);
  bbExit->setObjectName("bbExit");
  buttons->addWidget(bbSelect);
  buttons->addWidget(bbExit);
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);
  connect(bbSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);
  if (texts && texts->SelectSection("SelectItem")) {
    const auto text = [&](const char* key) {
      return QString::fromStdU16String(texts->ReadWideString(key, -1));
    };
    // Each text is replaced only if its key exists, so a missing key leaves the built-in one.
    if (texts->KeyExists("Caption")) setWindowTitle(text("Caption"));
    for (QPushButton* b : {bbSelect, bbExit})
      if (texts->KeyExists(b->objectName().toStdString()))
        b->setText(text(b->objectName().toStdString().c_str()));
  }
  Start = Chosen = current;
  Redraw();
}

void TSelectImg::Redraw() {
  // The copy shares its pixels until the painter writes to it, so sheet_ keeps no old frames.
  QImage image = sheet_;
  QPainter painter(&image);
  const auto outline = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    painter.drawLine(x0, y0, x1, y0);
    painter.drawLine(x1, y0, x1, y1);
    painter.drawLine(x1, y1, x0, y1);
    painter.drawLine(x0, y1, x0, y0);
  };
  // Gives the cell's top left corner, or false when there is nothing to frame. With 4 columns of
  // 32-pixel cells, index 5 lies at (32, 32).
  const auto origin = [&](int32_t index, int32_t& x, int32_t& y) {
    if (columns_ <= 0 || index < 0) return false;
    x = index % columns_ * cell_;
    y = index / columns_ * cell_;
    return true;
  };
  int32_t x = 0, y = 0;
  if (origin(Hovered, x, y)) {
    painter.setPen(Qt::blue);
    // The two blue frames run one pixel outside and one pixel inside the cell's edge, leaving the
    // edge itself to the black frame, so a cell both hovered and chosen shows both.
    outline(x - 1, y - 1, x + cell_, y + cell_);
    outline(x + 1, y + 1, x + cell_ - 2, y + cell_ - 2);
  }
  if (origin(Chosen, x, y)) {
    painter.setPen(Qt::black);
    outline(x, y, x + cell_ - 1, y + cell_ - 1);
  }
  // Painting must be finished before the image is turned into a pixmap.
  painter.end();
  Image->setPixmap(QPixmap::fromImage(image));
}

void TSelectImg::ImageMouseMove(int32_t x, int32_t y) {
  Hovered = SelectImg_IndexAt(x, y, sheet_.width(), sheet_.height(), mode_);
  Redraw();
}

void TSelectImg::ImageMouseDown(int32_t x, int32_t y) {
  const int32_t index = SelectImg_IndexAt(x, y, sheet_.width(), sheet_.height(), mode_);
  // A press outside the whole cells keeps the earlier choice.
  if (index < 0) return;
  Hovered = Chosen = index;
  Redraw();
}

void TSelectImg::PanelDrawExit() {
  Hovered = -1;
  Redraw();
}

int32_t TSelectImg::Result() const { return result() == QDialog::Accepted ? Chosen : Start; }

bool TSelectImg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image) {
    const auto point = [event] { return static_cast<QMouseEvent*>(event)->position().toPoint(); };
    switch (event->type()) {
      case QEvent::MouseMove:
        ImageMouseMove(point().x(), point().y());
        return true;
      case QEvent::MouseButtonPress:
        ImageMouseDown(point().x(), point().y());
        return true;
      // Qt sends the second press of a double-click as this event, so the cell is chosen here
      // again before confirming.
      case QEvent::MouseButtonDblClick:
        ImageMouseDown(point().x(), point().y());
        bbSelect->click();
        return true;
      default:
        break;
    }
  } else if (event->type() == QEvent::Leave) {
    // Reached for the panel's own leave event, not the label's; it clears the hover frame.
    PanelDrawExit();
  }
  return QDialog::eventFilter(watched, event);
}

int32_t Show_SelectImg(QWidget* parent, int32_t current, int32_t mode, const QImage& sheet, TIniFile* texts) {
  TSelectImg form(parent, sheet, mode, current, texts);
  form.exec();
  return form.Result();
}

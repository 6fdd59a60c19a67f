/*
 * Takes the skin's colours from the application's style sheet, derives the editor's set and paints
 * it on the main window. The set is stored before any widget is looked up, so it takes effect even
 * where a panel or the bar does not exist.
 */
#include "editor/About/SkinApply.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPalette>
#include <QProgressBar>
#include <QWidget>

namespace {

// Red is the low byte, so 0x0000FF becomes pure red.
QColor ToQColor(int32_t colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

QString Css(int32_t colour) { return ToQColor(colour).name(); }

// A panel's four colours: a gradient from 0 to 1 across the face, 2 and 3 its light and dark edge.
void PaintPanel(QWidget* panel, const std::array<int32_t, 4>& colours) {
  if (!panel) return;
  QLinearGradient gradient(0, 0, 0, 1);
  // Coordinates now run from 0 to 1 over the painted object, top to bottom; otherwise the gradient
  // would span a single pixel.
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, ToQColor(colours[0]));
  gradient.setColorAt(1, ToQColor(colours[1]));
  QPalette palette = panel->palette();
  palette.setBrush(QPalette::Window, QBrush(gradient));
  palette.setColor(QPalette::Light, ToQColor(colours[2]));
  palette.setColor(QPalette::Dark, ToQColor(colours[3]));
  // Makes the panel fill itself with the Window brush set above.
  panel->setAutoFillBackground(true);
  panel->setPalette(palette);
}

}  // namespace

void ApplySkinColours(QWidget& gameEdit) {
  const TSkinColours colours = SkinColours_Derive(Skin_FromStyleSheet(qApp->styleSheet().toStdString()));
  SkinColours() = colours;
  PaintPanel(gameEdit.findChild<QWidget*>("PanelBrush"), colours.PanelBrush);
  PaintPanel(gameEdit.findChild<QWidget*>("PanelRotate"), colours.PanelRotate);
  if (auto* bar = gameEdit.findChild<QProgressBar*>("ProgressBarMap")) {
    const auto& p = colours.ProgressBar;
    bar->setStyleSheet(
        QString("QProgressBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                "stop:1 %2); } QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, "
                "x2:0, y2:1, stop:0 %3, stop:1 %4); }")
            .arg(Css(p[0]), Css(p[1]), Css(p[2]), Css(p[3])));
  }
}

// The map pictures made with the renderer: a square picture of the whole map for the map AI test
// window, and the map image saved beside the scenario.
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <functional>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr int32_t SavedImagePixels = 850;

QRgb Pixel(uint32_t p) { return qRgb(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)); }

// The middle size x size of the side x side target as a picture; afterRow runs once per row.
QImage TargetImage(const std::vector<uint32_t>& target, int32_t side, int32_t size,
                   const std::function<void()>& afterRow = {}) {
  QImage image(size, size, QImage::Format_RGB32);
  const int32_t margin = (side - size) / 2;
  for (int32_t r = 0; r < size; ++r) {
    for (int32_t c = 0; c < size; ++c)
      image.setPixel(c, r, Pixel(target[size_t(r + margin) * size_t(side) + size_t(c + margin)]));
    if (afterRow) afterRow();
  }
  return image;
}

}  // namespace

QImage TGameEdit::MinimapBitmapOf(bool /*flag*/, int32_t p) {
  if (!Scene || !Scene->HasMap() || p < 1) return {};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<uint32_t> target;
  int32_t side = 0;
  // On the view's context, as the tools draw.
  RunTerrainTools([&](TToolContext&) { Scene->RenderMapImage(p, target, side); });
  const QImage bitmap = side >= p ? TargetImage(target, side, p) : QImage();
  QApplication::restoreOverrideCursor();
  Panel3D->setCursor(Editor_Cursor(100));
  Redraw(1);
  return bitmap;
}

bool TGameEdit::MiSaveImageClick() {
  if (!Scene || !Scene->HasMap()) return false;
  Progress_Start(1, Text("CaptionSave"));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<uint32_t> target;
  int32_t side = 0;
  RunTerrainTools([&](TToolContext&) { Scene->RenderMapImage(SavedImagePixels, target, side); });
  bool saved = false;
  // Beside the scenario, named after it: never into whatever folder the program runs in.
  const std::string path = Document_ChangeExt(CurrentFile, "Bmp");
  if (side > 0) {
    Progress_Start(side + 1, QString());
    const QImage bitmap = TargetImage(target, side, side, [this] { Progress_Step(); });
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    saved = bitmap.save(&buffer, "BMP") && Platform_WriteFileAtomic(path, bytes.constData(), size_t(bytes.size()));
  }
  Progress_Step();
  Progress.Visible = false;
  PanelProgress->hide();
  QApplication::restoreOverrideCursor();
  Panel3D->setCursor(Editor_Cursor(100));
  Redraw(1);
  if (!saved) ShowError(TextOr("ErrorMapImage", "Изображение карты не записано:") + " " + QString::fromStdString(path));
  return saved;
}

/*
 * Loads pictures with their key colour masked out, and builds cursors from them with a plain arrow
 * as the fallback.
 */
#include "editor/About/KeyedPictures.h"

#include <QBitmap>

QPixmap KeyedPicture_Load(const std::string& path) {
  QPixmap pixmap(QString::fromStdString(path));
  if (!pixmap.isNull()) pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
  return pixmap;
}

QCursor Editor_Cursor(const std::string& pictureFolder, int id) {
  const QPixmap pixmap = KeyedPicture_Load(pictureFolder + "Cursor" + std::to_string(id) + ".png");
  return pixmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pixmap, 1, 1);
}

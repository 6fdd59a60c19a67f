#pragma once
// The rules windows' picture previews: a TGA or DDS file (the game's own pictures are DDS) scaled
// to fit, over the window's colour, as the icon previews are made.
#include <QColor>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSize>
#include <QToolButton>
#include <functional>
#include <string>

#include "editor/Colors/Colors.h"
#include "editor/Info_Items/InfoFormParts.h"
#include "engine/Tv6_Render/ImageReaders.h"
#include "platform/System/FileSystem.h"

namespace info_form {

// Larger pictures are refused rather than decoded for a preview.
inline constexpr int32_t PreviewLargestPicture = 2048;

// A null pixmap for a missing picture, or one that cannot be read (its error line is logged).
inline QPixmap PicturePreview(const std::string& path, QSize size, const QColor& background) {
  if (path.empty() || !Platform_FileExists(path)) return {};
  TPixelBuffer* picture = nullptr;
  if (!Image_LoadPicture(path, PreviewLargestPicture, picture)) return {};
  const TPreviewBitmap bitmap = Sprite_ToBitmap(
      {picture->data, picture->width, picture->height, 0}, size.width(), size.height(),
      Color_Make(uint16_t(background.red()), uint16_t(background.green()), uint16_t(background.blue())),
      true);
  Buffer_Free(picture);
  QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
  for (int32_t y = 0; y < bitmap.Height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      const int32_t c = bitmap.At(x, y);
      line[x] = qRgb(c & 255, (c >> 8) & 255, (c >> 16) & 255);
    }
  }
  return QPixmap::fromImage(image);
}

// An icon file edit and its preview: the picture that find answers for the edit's name (empty when
// the game would find none).
class TIconPreview {
 public:
  TIconPreview(QLineEdit* edit, QLabel* image, std::function<std::string(const std::string& name)> find)
      : edit_(edit), image_(image), find_(std::move(find)) {}
  std::string File() const { return find_(edit_->text().toStdString()); }
  void Show() const {
    image_->setPixmap(PicturePreview(File(), image_->size(), image_->palette().color(QPalette::Window)));
  }
  // A picked file keeps its name when its picture is where the game looks; else the name is cleared.
  void Chosen(const QString& path) const {
    edit_->setText(FileNameOf(path));
    if (File().empty()) edit_->clear();
    Show();
  }

 private:
  QLineEdit* edit_;
  QLabel* image_;
  std::function<std::string(const std::string&)> find_;
};

// The icon picker of a file name edit: a button that opens the file dialog in the folder (an engine
// path) on TGA and DDS pictures; a chosen file goes to chosen.
inline QToolButton* IconFileButton(QWidget* form, const std::string& folder,
                                   std::function<void(const QString&)> chosen) {
  auto* button = new QToolButton(form);
  button->setObjectName("FilenameEditButton");
  button->setText("...");
  QObject::connect(button, &QToolButton::clicked, form, [form, folder, chosen = std::move(chosen)] {
    const QString path = QFileDialog::getOpenFileName(
        form, {}, QString::fromStdString(Platform_NativePath(folder)), "Icons (*.tga *.TGA *.dds *.DDS)");
    if (!path.isEmpty()) chosen(path);
  });
  return button;
}

}  // namespace info_form

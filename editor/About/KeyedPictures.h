#pragma once
// The editor's pictures whose transparent parts are drawn in the key colour magenta (the view's
// cursors 100..125, the unit group marks): loaded with those parts masked out.
#include <QCursor>
#include <QPixmap>
#include <string>

// The picture with every magenta pixel transparent; a null pixmap when the file cannot be read.
QPixmap KeyedPicture_Load(const std::string& path);
// Cursor id (100..125) of the editor's picture folder, hot spot at the arrow's tip; the arrow
// cursor when the picture is missing.
QCursor Editor_Cursor(const std::string& pictureFolder, int id);

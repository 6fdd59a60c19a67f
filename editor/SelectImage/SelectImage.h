#pragma once
// The image sheet picker: the sheet shown whole, the cell under the pointer framed in blue, the
// chosen one in black; a click chooses, a double-click or the select button confirms.
#include <QDialog>
#include <QImage>

#include "engine/Tv6_System/IniFile.h"

class QLabel;
class QPushButton;

class TSelectImg : public QDialog {
 public:
  TSelectImg(QWidget* parent, const QImage& sheet, int32_t mode, int32_t current, TIniFile* texts);
  void Redraw();
  void ImageMouseMove(int32_t x, int32_t y);
  void ImageMouseDown(int32_t x, int32_t y);
  void PanelDrawExit();
  // The chosen cell when closed with OK, else the starting one.
  int32_t Result() const;

  int32_t Hovered = -1, Start = 0, Chosen = 0;
  // Null until made: the panel's filter sees events while the dialog is still being built.
  QLabel* Image = nullptr;
  QPushButton *bbSelect = nullptr, *bbExit = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QImage sheet_;
  int32_t mode_ = 0, cell_ = 32, columns_ = 0;
};

// Shows the picker on the sheet; returns the chosen cell, or current when cancelled.
int32_t Show_SelectImg(QWidget* parent, int32_t current, int32_t mode, const QImage& sheet, TIniFile* texts);

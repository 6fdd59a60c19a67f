#pragma once
// A pick edit: a field that its owner paints, with a button beside it that asks for a new value.
// The value is Tag; the owner's Paint draws it at the text origin, Pick runs on the button.
#include <QWidget>
#include <functional>

class QPainter;
class QToolButton;

class TPickEdit : public QWidget {
 public:
  explicit TPickEdit(QWidget* parent);
  int32_t Tag = 0;
  std::function<void(TPickEdit* edit, QPainter& painter, int32_t x, int32_t y)> Paint;
  std::function<void(TPickEdit* edit)> Pick;
  QToolButton* Button;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

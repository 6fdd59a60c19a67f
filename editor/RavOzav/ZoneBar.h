#pragma once
// The generator's zone bar (sPanel1 with sPanelW .. sPanelR and sSplitterL1 .. sSplitterL5) and
// mode bar (sPanelTex1 .. 3 with sSplitterG1, G2): coloured panels as wide as the shares they
// stand for, their splitters dragged with the mouse.
#include <QWidget>
#include <functional>
#include <span>
#include <vector>

class TZoneBar : public QWidget {
 public:
  static constexpr int32_t SplitterWidth = 4;
  // widths: the panels' widths, kept where the panel's owner has them; colours one per panel.
  TZoneBar(QWidget* parent, std::span<int32_t> widths, std::vector<QColor> colours);
  // After a drag moved a border.
  std::function<void()> Changed;
  // The splitter (1-based) under x, 0 none.
  int32_t SplitterAt(int32_t x) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::span<int32_t> widths_;
  std::vector<QColor> colours_;
  int32_t dragged_ = 0, grab_ = 0;
};

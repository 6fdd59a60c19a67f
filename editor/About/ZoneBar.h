#pragma once
// The generator's zone bar "sPanel1": the zone panels sPanelW, sPanelG, sPanelL, sPanelH, sPanelM,
// sPanelR left to right with the splitters sSplitterL1..5 between them (each splitter's tag is its
// place). Dragging a splitter moves only the border between its two zones.
#include <QFrame>
#include <functional>

#include "editor/About/ZoneSplitters.h"

class TZoneBar : public QFrame {
 public:
  static constexpr int SplitterWidth = 4;
  explicit TZoneBar(QWidget* parent = nullptr);

  const TZoneWidths& Widths() const { return widths_; }
  void SetWidths(const TZoneWidths& widths);
  // Called after a drag changed the widths.
  std::function<void(const TZoneWidths&)> OnChanged;

  // The splitter handlers; x is the pointer's position in the bar.
  void sSplitterMouseDown(int tag, int x);
  void sSplitterMouseMove(int x);
  void sSplitterMouseUp();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();

  TZoneWidths widths_{};
  int dragTag_ = 0;
  int dragStartX_ = 0;
  int32_t dragStartWidth_ = 0;
};

#pragma once
// A bar with two arrows and a slider whose position runs from 0 to 1. A press on the track puts
// the slider's centre under the pointer and dragging moves it; a held arrow moves it at Speed
// (Continuous) or one Step per press.
#include <cstdint>

#include "engine/Tv6_GUI/Object.h"

class TGUI_ScrollBar : public TGUI_Object {
 public:
  float HoldPosition = 0;
  int32_t HoldStart = 0;
  int32_t ArrowHeld = 0;  // 0 none, 1 first arrow, 2 second arrow
  int32_t FirstArrowLook = -1, SecondArrowLook = -1, SliderLook = -1;
  int32_t FirstArrow = -1, FirstArrowHover = -1, FirstArrowPressed = -1;
  int32_t SecondArrow = -1, SecondArrowHover = -1, SecondArrowPressed = -1;
  int32_t Slider = -1, SliderHover = -1;
  int32_t ArrowSize = 0;
  int32_t SliderWidth = 0, SliderHeight = 0;
  uint8_t Horizontal = 0;
  float Position = 0;
  uint8_t Continuous = 1;
  int32_t ChangeTime = 0;
  float Step = 0.1f;
  float Speed = 1.0f;  // position units per second

  explicit TGUI_ScrollBar(T3D_Render* render) : TGUI_Object(render) {}

  void SetPosition(float position);

  void MouseLeftDown() override;
  void MouseLeftUp() override;
  void MouseMove() override;
  void MouseLeave() override;
  void Draw(int32_t layer) override;

 private:
  // Pointer along the axis from the bar's start, bar length, slider length, track length.
  void Axis(int64_t& a, int64_t& l, int64_t& c, int64_t& t) const;
};

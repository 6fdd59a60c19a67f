#pragma once
// The window pieces every screen's pictures are made of: panels, buttons in their four states,
// frames, slots and bars, in the game's three materials. Pure functions of their arguments.
#include <cstdint>

#include "tools/WorldMaker/Picture.h"

enum class TUiMaterial { Parchment, DarkWood, Stone };
enum class TUiButtonState { Normal, Hover, Pressed, Disabled };

// A filled panel with a bevelled metal rim; corner is the rim's rounding in pixels.
TPicture Ui_Panel(int32_t width, int32_t height, TUiMaterial material, uint32_t seed, float corner = 10);
// A button: a rounded plate with a rim; hover glows, pressed sinks, disabled is greyed.
TPicture Ui_Button(int32_t width, int32_t height, TUiButtonState state,
                   TUiMaterial material = TUiMaterial::DarkWood);
// A transparent picture with only a rim of the given thickness.
TPicture Ui_Frame(int32_t width, int32_t height, float thickness, const TRgba& colour, float corner = 6);
// A sunken cell for an item, unit or talent; the tint colours its rim.
TPicture Ui_Slot(int32_t width, int32_t height, const TRgba& tint);
// A horizontal bar filled with the colour, lighter on top.
TPicture Ui_Bar(int32_t width, int32_t height, const TRgba& colour);
// The button set's file names: <base>_normal, _hover, _pressed, _disabled.
const char* Ui_ButtonStateName(TUiButtonState state);

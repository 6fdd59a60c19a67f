#pragma once
// The camp's tent: the "Tent" arena scene for the time of day behind the camp's window, with the
// selected unit standing in it as a personage with its items. A place's personage is built the
// first time it is shown and rebuilt when its unit's type or items change; only the selected one is
// drawn. The scene is loaded at the first opening (or when another screen's scene took the arena)
// and only re-lit later; the personages go when the camp closes. Without an arena the camp stays
// on the "2D" scene.
#include <cstdint>

#include "gamedata/Global/UnitRecord.h"

class TGUI_Window;
struct TArena;
struct TPersRenderAnimationData;

constexpr int32_t TentPlaces = 12;

// The screen rectangle the tent is seen in: the middle panel between the camp's equipment slots.
struct TTentView {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The camp opens: the tent scene ready, the window drawn into the arena. False without an arena.
bool TentScene_Open(TGUI_Window& window);
// Shows army place 0..11 with its unit (built or rebuilt as needed), every other place hidden, the
// camera set by whether it rides. Nothing for a place outside 0..11 or without a unit; a model that
// cannot be had leaves the view as it was.
void TentScene_Show(int32_t place, const TUnit* unit);
// One frame: the shown personage animated, the arena's passes brought up to date. The scene the
// window's frame renders.
int32_t TentScene_Frame(TGUI_Window& window);
// The camp closes: every personage released, the window back on the "2D" scene.
void TentScene_Close(TGUI_Window& window);
// The blurred map around the tent's view, drawn at (0, 0).
void TentScene_DrawBackdrop();
// The scene the camp's pop-ups open on: the arena's while the camp is drawn into it.
const char* TentScene_PopupScene(const TGUI_Window& window);

// The tent camera: the figure standing in the middle of the tent's view, filling most of its
// height; farther and higher for a rider.
void Tent_SetCamera(TArena& arena, bool horse);

// The parts the tests look at: a place's personage (nullptr when none is built), whether it is
// drawn, and how often the tent scene was loaded.
const TPersRenderAnimationData* TentScene_Model(int32_t place);
bool TentScene_Visible(int32_t place);
int32_t TentScene_Loads();
TTentView TentScene_View();

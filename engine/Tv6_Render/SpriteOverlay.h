#pragma once
// Drawing a scene's 2D overlay list: the clip rectangles and sprite draws that screens, the GUI and
// particle effects queue during a frame, drawn after a pass with the overlay on.
#include <cstdint>
#include <string>

#include "engine/Tv6_Render/RenderTypes.h"

class T3D_Render;

// Draws the items in order with the pass's name and constant template: each sprite with its own
// shaders for that pass (else the shaders bound before it), constants, textures and render
// states, its vertices shifted by the item's position (and the half pixel of pre-transformed
// vertices), its alpha replaced when the item gives one. An empty clip rectangle hides the sprites
// up to the next clip item. The cursor, when bound and shown, is drawn last.
void Sprite_DrawOverlay(T3D_Render& render, T3D_Overlay& overlay, const std::string& passName,
                        const T3D_ConstantTemplate& constantTemplate);

#pragma once
// Records shared by sprites, fonts and the 2D overlay.
#include <cstdint>
#include <string>
#include <vector>

// A pre-transformed vertex: position in pixels (origin top left, y down), z 0, rhw 1, texture
// coordinates and an ARGB colour. 28 bytes, the layout the overlay draws from.
struct T3D_VertexSprite {
  float X = 0, Y = 0, Z = 0, Rhw = 1;
  float U = 0, V = 0;
  uint32_t Color = 0xFFFFFFFF;
};
static_assert(sizeof(T3D_VertexSprite) == 28);
using T3D_VertexArray_Sprite = std::vector<T3D_VertexSprite>;

struct T3D_SpriteTexture {
  int32_t Slot = -1;
  uint8_t Clamp = 0;  // 1: clamped addressing
  int32_t Stage = 0;
};

// In a pass of this name the owner is drawn with this shader instead of the pass's own.
struct T3D_PassShader {
  std::string PassName;
  int32_t Shader = -1;
  uint8_t Kind = 0;  // 0 pixel shader, 1 vertex shader
};

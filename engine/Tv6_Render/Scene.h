#pragma once
// T3D_Scene: a named set of things drawn together. So far a scene holds its name, its slot and its
// 2D overlay list (the sprites and clip rectangles queued during a frame); meshes, passes,
// matrices and constants join it with the scene rendering.
#include <cstdint>
#include <string>

#include "engine/Tv6_Render/RenderTypes.h"

class T3D_Render;

class T3D_Scene {
 public:
  T3D_Render* Owner = nullptr;
  int32_t Index = -1;
  std::string Name;
  T3D_Overlay Overlay;

  explicit T3D_Scene(const std::string& name) : Name(name) {}
};

// Frees every scene of the renderer's table (at the renderer's end).
void Render_FreeScenes(T3D_Render& render);

#pragma once
// Sprites: the engine's 2D drawables. A sprite is a list of screen-space quads (two triangles each)
// of pre-transformed vertices, with textures per stage, optional shaders per render pass and a
// render-state pair. Sprites live in the renderer's sprite table and are addressed by slot.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Render/RenderTypes.h"
#include "engine/Tv6_Render/SpriteTypes.h"
#include "engine/Tv6_System/Types.h"

class T3D_Render;

class T3D_Sprite {
 public:
  T3D_Render* Render = nullptr;
  T3D_RenderStates States{};
  TWordArray Indices;                    // 6 per quad
  T3D_VertexArray_Sprite Vertices;       // 4 per quad: top left, top right, bottom right, bottom left
  T3D_VertexArray_Sprite DrawnVertices;  // working copy the overlay drawing fills
  float Width = 0;
  float Height = 0;
  std::vector<T3D_SpriteTexture> Textures;
  int32_t ImageSlot = -1;
  T3D_ShaderConstant Constants;  // owner kind 1
  std::vector<T3D_PassShader> Shaders;

  // One quad of width x height with the whole texture, white. The flag is not used.
  T3D_Sprite(float width, float height, uint8_t flag = 0);

  void Free();
  int32_t QuadCount() const { return static_cast<int32_t>(Vertices.size() / 4); }

  void AddQuad(uint8_t alpha, float w, float h, float x, float y, float u0, float v0, float u1, float v1);
  void Clear();
  void SetImage(int32_t slot, int32_t stage);
  void LoadImage(const std::string& path, int32_t stage);
  void SetQuad(uint8_t alpha, int32_t quad, float w, float h, float u0, float v0, float u1, float v1);
  void SetQuadUV(int32_t w, int32_t h, int32_t x, int32_t y, int32_t quad);
  void SetFrame(int32_t cellWidth, int32_t cellHeight, int32_t frame, int32_t quad);
  void SetQuadTexCoords(int32_t quad, float u0, float v0, float u1, float v1);
  void SetAlpha(uint8_t alpha, int32_t quad);
  void SetColor(uint32_t rgb, int32_t quad);
  void Mirror(bool horizontal, bool vertical, int32_t quad);
  void MirrorAll(bool horizontal, bool vertical);
  void Rotate(float cx, float cy, float angle);
  void Rotate90(int32_t direction);
  void Scale(int32_t quad, float sx, float sy);
  void MoveQuad(int32_t quad, float x, float y);
  void MoveTo(float x, float y);
  void SetSize(int32_t quad, float w, float h);
  void ResizeQuad(int32_t quad, float w, float h);
  void SetTexture(int32_t slot, int32_t stage, uint8_t clamp);
  int32_t LoadTexture(const std::string& path, int32_t stage, uint8_t clamp);
  void SetState(int32_t mask, int32_t value);
  void SetShader(const std::string& path, const std::string& passName, uint8_t kind);

  // Width and height from the extent of all vertices.
  void Resize();
  // Code that moves vertices by writing Vertices itself calls this, so that the next AddQuad
  // measures them again instead of extending the bounds it kept.
  void VerticesMoved() { boundsKnown_ = false; }

  // The image-size arithmetic of SetImage and SetQuadUV, with the texture's picture size (iw, ih)
  // and allocated size (tw, th) given, so it runs without a device.
  void FitImage(int32_t iw, int32_t ih, int32_t tw, int32_t th);
  void SetQuadUVSized(int32_t w, int32_t h, int32_t x, int32_t y, int32_t quad, int32_t tw, int32_t th);

 private:
  bool QuadInRange(int32_t quad) const {
    return quad >= 0 && static_cast<size_t>(quad) * 4 + 3 < Vertices.size();
  }
  void Measure(const T3D_VertexSprite& vertex);

  // The extent of the vertices as Resize measures it (from its start values), kept up to date by
  // AddQuad so that adding n quads costs n, not n squared.
  float minX_ = 1000000, minY_ = 1000000, maxX_ = -1000000, maxY_ = -1000000;
  bool boundsKnown_ = false;
};

// Frees every sprite of the renderer's table (at the renderer's end).
void Render_FreeSprites(T3D_Render& render);

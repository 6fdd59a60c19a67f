#pragma once
// What the rules loaders ask of the renderer when they load pictures and models. The renderer
// side installs an implementation at start; the rules library itself never links the renderer,
// so tests and the game model load the tables with graphics off, or with a recording stand-in.
#include <cstdint>
#include <string>

#include "engine/Tv6_System/Types.h"

class TRulesGraphics {
 public:
  virtual ~TRulesGraphics() = default;

  virtual void Texture_SetDefaults(int32_t mipLevels, int32_t filter) = 0;
  // A sprite showing the picture file; a missing file shows the missing-sprite picture.
  virtual int32_t Sprite_Load(const std::string& path) = 0;
  virtual int32_t Sprite_Clone(int32_t sprite) = 0;
  virtual void Sprite_SetSize(int32_t sprite, int32_t width, int32_t height) = 0;
  virtual void Sprite_SetState(int32_t sprite, uint32_t field, uint32_t value) = 0;
  virtual void Sprite_MoveTo(int32_t sprite, int32_t x, int32_t y) = 0;
  virtual int32_t Mesh_Create(const std::string& name, int32_t vertexFormat) = 0;
  // The mesh names a model file holds, in file order; empty when it holds none or is unreadable.
  virtual TStringArray Mesh_FindNames(const std::string& path) = 0;
  // The texture file names of one mesh of a model file, in the mesh's texture order.
  virtual TStringArray Mesh_FindTextures(const std::string& path, const std::string& mesh) = 0;
  virtual bool Mesh_Load(int32_t slot, const std::string& path, const std::string& mesh, int32_t mode) = 0;
  virtual void Mesh_SetTexture(int32_t slot, int32_t index, const std::string& path) = 0;
  virtual int32_t Texture_Load(const std::string& path) = 0;
};

// The implementation the loaders use when asked for graphics; none until the renderer side sets
// one, and then graphics requests load nothing.
void RulesGraphics_Set(TRulesGraphics* graphics);
TRulesGraphics* RulesGraphics_Get();

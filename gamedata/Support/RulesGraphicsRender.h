#pragma once
// The renderer side of the rules loaders' pictures and models: sprites, meshes and textures made
// in the shared renderer. The game installs it before the loading thread runs the rules loaders.
#include "gamedata/Global/RulesGraphics.h"
#include "gamedata/Support/SupportRender.h"

class TRulesGraphicsRender : public TRulesGraphics {
 public:
  explicit TRulesGraphicsRender(TSupportRender& support) : support_(support) {}

  void Texture_SetDefaults(int32_t mipLevels, int32_t filter) override;
  int32_t Sprite_Load(const std::string& path) override;
  int32_t Sprite_Clone(int32_t sprite) override;
  void Sprite_SetSize(int32_t sprite, int32_t width, int32_t height) override;
  void Sprite_SetState(int32_t sprite, uint32_t field, uint32_t value) override;
  void Sprite_MoveTo(int32_t sprite, int32_t x, int32_t y) override;
  int32_t Mesh_Create(const std::string& name, int32_t vertexFormat) override;
  TStringArray Mesh_FindNames(const std::string& path) override;
  TStringArray Mesh_FindTextures(const std::string& path, const std::string& mesh) override;
  bool Mesh_Load(int32_t slot, const std::string& path, const std::string& mesh, int32_t mode) override;
  void Mesh_SetTexture(int32_t slot, int32_t index, const std::string& path) override;
  int32_t Texture_Load(const std::string& path) override;

 private:
  T3D_Sprite* Sprite(int32_t slot);
  TSupportRender& support_;
};

/*
 * Passes the rules loaders' picture and model requests on to the renderer held by the support
 * context. The renderer is looked up afresh at each call, so this object may exist before the
 * renderer does. Without one, requests for a new sprite, mesh or texture answer -1, lists come
 * back empty and setters do nothing.
 */
#include "gamedata/Support/RulesGraphicsRender.h"

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Sprite.h"

void TRulesGraphicsRender::Texture_SetDefaults(int32_t mipLevels, int32_t filter) {
  if (support_.Render) support_.Render->Texture_SetDefaults(mipLevels, filter);
}

// The leading :: picks the free function that takes the context; a plain name would find this
// class's own method first.
int32_t TRulesGraphicsRender::Sprite_Load(const std::string& path) {
  return ::Sprite_Load(support_, path, false);
}

int32_t TRulesGraphicsRender::Sprite_Clone(int32_t sprite) { return ::Sprite_Clone(support_, sprite); }

// The sprite setters below go through this lookup, so a -1 from a failed load or clone can be
// handed to them and is ignored.
T3D_Sprite* TRulesGraphicsRender::Sprite(int32_t slot) {
  return support_.Render && slot >= 0 ? support_.Render->Sprite_Get(slot) : nullptr;
}

void TRulesGraphicsRender::Sprite_SetSize(int32_t sprite, int32_t width, int32_t height) {
  if (T3D_Sprite* s = Sprite(sprite)) s->SetSize(-1, static_cast<float>(width), static_cast<float>(height));
}

void TRulesGraphicsRender::Sprite_SetState(int32_t sprite, uint32_t field, uint32_t value) {
  if (T3D_Sprite* s = Sprite(sprite)) s->SetState(static_cast<int32_t>(field), static_cast<int32_t>(value));
}

void TRulesGraphicsRender::Sprite_MoveTo(int32_t sprite, int32_t x, int32_t y) {
  if (T3D_Sprite* s = Sprite(sprite)) s->MoveTo(static_cast<float>(x), static_cast<float>(y));
}

int32_t TRulesGraphicsRender::Mesh_Create(const std::string& name, int32_t vertexFormat) {
  return support_.Render ? support_.Render->Mesh_Create(vertexFormat, name, 0) : -1;
}

TStringArray TRulesGraphicsRender::Mesh_FindNames(const std::string& path) {
  TStringArray names;
  if (support_.Render) support_.Render->Mesh_FindNames(path, names);
  return names;
}

TStringArray TRulesGraphicsRender::Mesh_FindTextures(const std::string& path, const std::string& mesh) {
  TStringArray textures;
  if (support_.Render) support_.Render->Mesh_FindTexture(path, mesh, textures);
  return textures;
}

// True means that there was a renderer and a slot number of 0 or more; what came of the load
// itself is not reported.
bool TRulesGraphicsRender::Mesh_Load(int32_t slot, const std::string& path, const std::string& mesh,
                                     int32_t mode) {
  if (!support_.Render || slot < 0) return false;
  support_.Render->Mesh_Load(slot, path, mesh, static_cast<uint8_t>(mode));
  return true;
}

void TRulesGraphicsRender::Mesh_SetTexture(int32_t slot, int32_t index, const std::string& path) {
  if (!support_.Render || slot < 0) return;
  if (T3D_Mesh* mesh = support_.Render->Mesh_Get(slot)) mesh->SetTexture(path, index, 0);
}

int32_t TRulesGraphicsRender::Texture_Load(const std::string& path) {
  return support_.Render ? support_.Render->Texture_Load(path) : -1;
}

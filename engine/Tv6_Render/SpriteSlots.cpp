// The renderer's sprite table and the sprite operations that reach into other tables.
#include <mutex>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Render/Texture.h"

// The lock is held from choosing the slot until the pointer is stored, so two threads cannot be
// given the same one. Each creation raises LiveSprites once, matched by the decrement in
// Sprite_Free.
int32_t T3D_Render::Sprite_Create(int32_t Width, int32_t Height, uint8_t Flag) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  const int32_t slot = Slot_TakeLowest(Sprites);
  auto* sprite = new T3D_Sprite(static_cast<float>(Width), static_cast<float>(Height), Flag);
  sprite->Render = this;
  Sprites[static_cast<size_t>(slot)] = sprite;
  ++LiveSprites;
  return slot;
}

// Returns null for an index outside the table and for a freed slot inside it. The lock covers the
// lookup only, so the pointer is good just until the slot is freed.
T3D_Sprite* T3D_Render::Sprite_Get(int32_t Slot) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  if (Slot < 0 || static_cast<size_t>(Slot) >= Sprites.size()) return nullptr;
  return Sprites[static_cast<size_t>(Slot)];
}

// Freeing an empty or out-of-range slot does nothing, so a repeated call leaves LiveSprites
// correct. The entry is nulled before Slot_Shrink looks at the table.
void T3D_Render::Sprite_Free(int32_t Slot) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  if (Slot < 0 || static_cast<size_t>(Slot) >= Sprites.size() ||
      Sprites[static_cast<size_t>(Slot)] == nullptr)
    return;
  T3D_Sprite* sprite = Sprites[static_cast<size_t>(Slot)];
  sprite->Free();
  delete sprite;
  Sprites[static_cast<size_t>(Slot)] = nullptr;
  Slot_Shrink(Sprites);
  --LiveSprites;
}

void Render_FreeSprites(T3D_Render& render) {
  std::lock_guard<std::recursive_mutex> lock(render.SlotLock);
  // Counts down from the last slot because Sprite_Free can shrink the table on the way; an index
  // that has dropped off fails its range check. The nested locking works because SlotLock is
  // recursive.
  for (int32_t slot = static_cast<int32_t>(render.Sprites.size()) - 1; slot >= 0; --slot)
    render.Sprite_Free(slot);
}

namespace {

// On false the four outputs keep the caller's values, so callers return before using them.
bool TextureSizes(T3D_Render* render, int32_t slot, int32_t& iw, int32_t& ih, int32_t& tw, int32_t& th) {
  const T3D_Texture* texture = render != nullptr ? render->Texture_Get(slot) : nullptr;
  if (texture == nullptr) return false;
  iw = texture->ImageWidth;
  ih = texture->ImageHeight;
  tw = texture->AllocWidth;
  th = texture->AllocHeight;
  return true;
}

}  // namespace

// A negative slot leaves the texture list alone and fits the sprite again to the image it already
// has, if there is one.
void T3D_Sprite::SetImage(int32_t slot, int32_t stage) {
  if (slot >= 0) {
    SetTexture(slot, stage, 0);
  } else {
    slot = ImageSlot;
    if (slot < 0) return;
  }
  int32_t iw = 0, ih = 0, tw = 0, th = 0;
  if (!TextureSizes(Render, slot, iw, ih, tw, th)) return;
  FitImage(iw, ih, tw, th);
}

void T3D_Sprite::LoadImage(const std::string& path, int32_t stage) {
  SetImage(LoadTexture(path, stage, 0), stage);
}

void T3D_Sprite::SetQuadUV(int32_t w, int32_t h, int32_t x, int32_t y, int32_t quad) {
  int32_t iw = 0, ih = 0, tw = 0, th = 0;
  // Without an image there is nothing to measure texels against.
  if (!TextureSizes(Render, ImageSlot, iw, ih, tw, th)) return;
  SetQuadUVSized(w, h, x, y, quad, tw, th);
}

void T3D_Sprite::SetFrame(int32_t cellWidth, int32_t cellHeight, int32_t frame, int32_t quad) {
  int32_t iw = 0, ih = 0, tw = 0, th = 0;
  if (cellWidth <= 0 || !TextureSizes(Render, ImageSlot, iw, ih, tw, th)) return;
  // Columns are counted over the allocated width, not the picture's. With 256 allocated and cells
  // of 64 by 64 there are 4 columns, so frame 6 lies in column 2 of row 1, at x 128, y 64. A cell
  // wider than the texture gives 0 columns and returns before the division by it.
  const int32_t columns = tw / cellWidth;
  if (columns <= 0) return;
  SetQuadUVSized(cellWidth, cellHeight, (frame % columns) * cellWidth, (frame / columns) * cellHeight, quad,
                 tw, th);
}

int32_t T3D_Sprite::LoadTexture(const std::string& path, int32_t stage, uint8_t clamp) {
  if (Render == nullptr) return -1;
  const int32_t slot = Render->Texture_Load(path);
  SetTexture(slot, stage, clamp);
  return slot;
}

void T3D_Sprite::SetState(int32_t mask, int32_t value) { RenderState_SetField(mask, value, States); }

void T3D_Sprite::SetShader(const std::string& path, const std::string& passName, uint8_t kind) {
  if (Render == nullptr) return;
  const int32_t slot = Render->Shader_Load(path, kind);
  // Replacing the entry with the same pass and kind keeps one shader per pair, so setting a shader
  // again does not lengthen the list the overlay searches.
  for (auto& shader : Shaders)
    if (shader.PassName == passName && shader.Kind == kind) {
      shader.Shader = slot;
      return;
    }
  Shaders.push_back(T3D_PassShader{passName, slot, kind});
}

// The renderer's scene table and the overlay operations screens draw through.
#include "engine/Tv6_Render/Scene.h"

#include <mutex>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"

// The returned index is the scene's slot and stays good until Render_FreeScenes, because slots are
// handed out in order and no single scene is ever taken out of the table.
int32_t T3D_Render::Scene_Create(const std::string& Name) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  // All slots taken: the program never gets here; refuse rather than write past the table.
  if (SceneCount >= Render_SceneSlots) return -1;
  auto* scene = new T3D_Scene(Name);
  scene->Owner = this;
  scene->Index = SceneCount;
  Scenes[SceneCount] = scene;
  return SceneCount++;
}

T3D_Scene* T3D_Render::Scene_Find(const std::string& Name) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  for (int32_t i = 0; i < SceneCount; ++i)
    if (Scenes[i] != nullptr && Scenes[i]->Name == Name) return Scenes[i];
  return nullptr;
}

// An index of -1 stands for the scene rendered last. Before the first render LastScene is itself
// -1, so the range check then gives null.
T3D_Scene* T3D_Render::Scene_Get(int32_t Index) {
  if (Index == -1) Index = LastScene;
  if (Index < 0 || Index >= SceneCount) return nullptr;
  return Scenes[Index];
}

void T3D_Render::Scene_DrawSprite(int32_t Scene, int32_t Sprite, int32_t X, int32_t Y, int32_t Alpha) {
  T3D_Scene* scene = Scene_Get(Scene);
  const T3D_Sprite* sprite = Sprite_Get(Sprite);
  // A sprite with fewer than four vertices has no full quad to draw, so it is dropped before it
  // reaches the overlay list.
  if (scene == nullptr || sprite == nullptr || sprite->Vertices.size() < 4) return;
  scene->Overlay.DrawSprite(Sprite, X, Y, Alpha);
}

void T3D_Render::Scene_PushClip(int32_t Scene, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
                                bool Intersect) {
  if (T3D_Scene* scene = Scene_Get(Scene)) scene->Overlay.PushClip(Left, Top, Right, Bottom, Intersect);
}

void T3D_Render::Scene_PopClip(int32_t Scene) {
  if (T3D_Scene* scene = Scene_Get(Scene)) scene->Overlay.PopClip();
}

// Resetting LastScene matters as much as the deletes: a left-over index would make the next Render
// treat its scene as a change from one that is gone.
void Render_FreeScenes(T3D_Render& render) {
  std::lock_guard<std::recursive_mutex> lock(render.SlotLock);
  for (int32_t i = 0; i < Render_SceneSlots; ++i) {
    delete render.Scenes[i];
    render.Scenes[i] = nullptr;
  }
  render.SceneCount = 0;
  render.LastScene = -1;
}

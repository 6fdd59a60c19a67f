#pragma once
// The arena's render pipe: the scene "ARENA" with three shadow cascades, two picking passes, the
// interface pass, the lit main pass and a culling-only pass whose visibility the others share;
// the scene-wide constants taken from the scene record; the orbit camera and the sun with the
// split of the view into shadow cascades.
#include <cstdint>
#include <string>

#include "battle/ArenaScene.h"
#include "engine/Tv6_Math/Tv6_Math.h"
#include "gamedata/Global/Folders.h"

class T3D_Render;
class T3D_Scene;

constexpr char ArenaSceneName[] = "ARENA";
constexpr int32_t ARENA_JOINT_SLOTS = 70;
constexpr int32_t ARENA_SHADER_GROUPS = int32_t(0xEFFFFFFFu);
constexpr int32_t ArenaPickSize = 512;

// Group bits of arena scene meshes; a pass leaves out meshes sharing a bit with its filter.
enum : int32_t {
  agNoShadow = 1,
  agShadow = 2,
  agArena = 8,
  agBlended = 32,
  agHexField = 64,
  agFixedBillboard = 128,
};

struct TArena {
  T3D_Render* Render = nullptr;
  std::string ProgramFolder;  // with its trailing backslash
  TDataFolders Folders;
  TSceneInfo Info;
  int32_t ShadowSize = 1024;     // the player's shadow resolution
  bool AlphaToCoverage = false;  // the player's option "Render_ATOC"
  int32_t ScreenWidth = 0, ScreenHeight = 0;
  int32_t GuiWidth = 0, GuiHeight = 0;
  int32_t Scene = -1, MainPass = -1;
  int32_t PickIndexCopy = -1, PickDirectCopy = -1;
  TMatrix4 Identity = Matrix_Identity();
  // Read and cleared by the screen that draws the arena at its next frame.
  bool PassesDirty = false, PipeDirty = false, SortPending = false;
};

T3D_Scene* Arena_Scene(const TArena& arena);
// The scene record's defaults for this screen.
void Arena_SetDefaults(TArena& arena);
// Creates the scene "ARENA" and its passes, once at start-up after the defaults.
bool Arena_CreatePipe(TArena& arena);
void Arena_ApplySceneConstants(TArena& arena);
void Arena_SetSunLight(TArena& arena);
void Arena_SetExposure(TArena& arena, float value);
void Arena_SetViewport(TArena& arena, int32_t width, int32_t height);
void Arena_SetProjection(TArena& arena, int32_t shiftX, int32_t shiftY);
// The pass draws into a square target of the screen's width (-1: the screen again) with the screen's
// picture in its top part: its projection squeezed to the screen's height over its width and moved
// up; its overlay off while it draws elsewhere.
void Arena_SetPassTarget(TArena& arena, const std::string& passName, int32_t target);
// Recomputes the sun and/or the camera with its cascades, then the constants derived from both.
void Arena_UpdateView(TArena& arena, bool camera, bool sun);
// (0, 0, amount) turned by the inverse camera rotation.
TVec3 Arena_RotateByCamera(const TSceneInfo& info, float amount);
// The far end of the shadow cascades for the current camera (3 .. 130).
float Arena_ShadowRange(const TSceneInfo& info);

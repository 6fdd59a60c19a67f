/*
 * Loads a scene file into the shared arena between two screen quads, then shows, hides and checks
 * personages in it. The load returns the index of its upper quad and the arena's clear count, and
 * the later check compares both with the arena's current values, so a caller can tell whether it
 * must load again. The lower quad only displays a render target, which the separate blur call
 * fills. Loading and creating personages need arena.Render to be set, while the other arena
 * functions that use it test it first.
 */
#include "game/Battle/ArenaWindows.h"

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/Files.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleScene.h"
#include "game/Battle/BattleState.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/SupportRender.h"
#include "landscape/Render/Personage.h"

namespace {

// The screen quads' groups: drawn by the main pass, left out of the pick and shadow passes.
constexpr int32_t QuadGroups = 73;

// A target of -1, which the caller passes when a pass was not found, leaves the quad's textures
// and layer as they were made.
void TextureQuad(T3D_Scene& scene, int32_t index, int32_t target, uint8_t layer) {
  T3D_SceneMesh* sm = scene.MeshAt(index);
  if (sm == nullptr || target < 0) return;
  T3D_SceneMeshTexture texture;
  texture.Slot = target, texture.Stage = 0, texture.Clamp = 1;
  sm->Textures.assign(1, texture);
  sm->SortLayer = layer;
}

void SetBlur(T3D_Render& render, bool on) {
  if (T3D_Scene* gui2D = render.Scene_Get(GuiScene)) gui2D->RenderPass_Enable("BLUR", on);
}

}  // namespace

// The order matters: the arena is cleared before the file is loaded, and the quads are made after
// it, because they take their textures from the targets of passes looked up at that point.
TArenaWindowScene ArenaWindow_LoadScene(TArena& arena, T3D_Scene& scene, const std::string& file) {
  T3D_Render& render = *arena.Render;
  if (ArenaScene_Clear) ArenaScene_Clear();
  Arena_SetProjection(arena, 0, 0);
  // The group applies to textures made until the defaults go back to 0, so everything the scene
  // file brings in falls between the two calls.
  render.Texture_SetDefaults(1, ArenaWindowTextureGroup);
  Arena_LoadScene(arena, file);
  render.Texture_SetDefaults(0, 0);
  // The blurred map first, under everything; the windows' picture last, over everything.
  T3D_Scene* gui2D = render.Scene_Get(GuiScene);
  const T3D_RenderPass* blur = gui2D != nullptr ? gui2D->RenderPass_Find("BLUR") : nullptr;
  TextureQuad(scene, ArenaScene_CreateGuiQuad(QuadGroups), blur != nullptr ? blur->Target : -1, 0);
  const T3D_RenderPass* gui = scene.RenderPass_Find("GUI");
  const int32_t guiQuad = ArenaScene_CreateGuiQuad(QuadGroups);
  TextureQuad(scene, guiQuad, gui != nullptr ? gui->Target : -1, 15);
  Arena_LoadSceneSettings(arena, file);
  // The field's grid is the battle's; nobody fights here.
  const int32_t hex = arena.Info.HexObject;
  if (hex >= 0 && size_t(hex) < arena.Info.Objects.size()) {
    arena.Info.Objects[size_t(hex)].Visible = false;
    if (T3D_SceneMesh* sm = scene.MeshAt(arena.Info.Objects[size_t(hex)].SceneMesh)) sm->Drawable = 0;
  }
  for (const char* pass : {"CP_INDEX", "CP_DIRECT"}) scene.RenderPass_Enable(pass, false);
  // The next battle's loading clears the arena of it.
  ArenaInUse = true;
  arena.SortPending = true;
  // The clear count is read last, so the clear made at the start of this load does not count
  // against the scene.
  return {guiQuad, ArenaScene_Clears};
}

// A default TArenaWindowScene fails on its quad of -1 before the clear counts are compared.
bool ArenaWindow_SceneKept(const TArena& arena, const TArenaWindowScene& loaded) {
  const T3D_Scene* scene = arena.Render != nullptr ? Arena_Scene(arena) : nullptr;
  return scene != nullptr && loaded.GuiQuad >= 0 && loaded.Clears == ArenaScene_Clears &&
         SupportRender().ArenaGuiQuad == loaded.GuiQuad && scene->MeshAt(loaded.GuiQuad) != nullptr;
}

// The pass is on for this single render only, so later draws of the GUI scene do not repeat the
// blur.
void ArenaWindow_BlurMap(TArena& arena) {
  if (arena.Render == nullptr) return;
  if (T3D_Scene* gui2D = arena.Render->Scene_Get(GuiScene)) {
    SetBlur(*arena.Render, true);
    gui2D->Render(false);
    SetBlur(*arena.Render, false);
  }
}

void ArenaWindow_ShowPersonage(TArena& arena, const TPersRenderAnimationData& model, bool shown) {
  T3D_Scene* scene = arena.Render != nullptr ? Arena_Scene(arena) : nullptr;
  if (scene == nullptr) return;
  auto set = [&](int32_t index) {
    if (T3D_SceneMesh* sm = scene->MeshAt(index)) sm->Drawable = shown ? 1 : 0;
  };
  set(model.BodySceneMesh);
  for (const TWeaponData& point : model.HardPoints) set(point.SceneMesh);
  arena.PassesDirty = arena.PipeDirty = true;
}

// The table is indexed from -MaxUnitTypes to MaxUnitTypes, so negative types are valid here.
std::string ArenaWindow_FigureOf(const TRulesTables& rules, int32_t unitType) {
  if (unitType < -MaxUnitTypes || unitType > MaxUnitTypes) return {};
  return ExtractBaseName(rules.UnitTypeTable[unitType].FileName.Get());
}

// An empty figure is refused first, since the path would otherwise name a bare ".D3D".
bool ArenaWindow_FigureFound(const TArena& arena, const std::string& figure) {
  return !figure.empty() && FileFound(arena.Folders.PersonagesFolder + figure + ".D3D");
}

bool ArenaWindow_CreatePersonage(TArena& arena, const TRulesTables& rules, const std::string& name,
                                 const TUnit& unit, int32_t unitType, TPersRenderAnimationData& model) {
  T3D_Render& render = *arena.Render;
  render.Texture_SetDefaults(1, ArenaWindowTextureGroup);
  const bool made = Personage_Create(arena, rules, name, unit, unitType, model, 0);
  // Reset whether or not the personage was made, so textures loaded later do not land in this
  // group.
  render.Texture_SetDefaults(0, 0);
  return made;
}

bool ArenaWindow_PersonageDrawn(const TArena& arena, const TPersRenderAnimationData& model) {
  const T3D_Scene* scene = arena.Render != nullptr ? Arena_Scene(arena) : nullptr;
  const T3D_SceneMesh* sm = scene != nullptr ? scene->MeshAt(model.BodySceneMesh) : nullptr;
  return sm != nullptr && sm->Drawable != 0;
}

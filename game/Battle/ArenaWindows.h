#pragma once
// Screens that show personages in the arena over the blurred map (the event window's speakers, the
// camp's tent): the scene file loaded with the blurred map under it and the windows' picture over
// it, the check that the arena still holds it, and a personage shown or hidden with its items.
#include <cstdint>
#include <string>

struct TArena;
class T3D_Scene;
struct TPersRenderAnimationData;
struct TRulesTables;
struct TUnit;

// The texture group of the scene's and the personages' textures.
constexpr int32_t ArenaWindowTextureGroup = 64;

// What tells a screen's scene is still in the arena: the screen quad it made and the arena's clear
// count after the load.
struct TArenaWindowScene {
  int32_t GuiQuad = -1;
  int32_t Clears = -1;
};
// Clears the arena (ArenaScene_Clear), loads the scene file with the blurred map's quad under
// everything and a screen quad of the windows over everything, hides the battle field's grid and
// turns the pick passes off.
TArenaWindowScene ArenaWindow_LoadScene(TArena& arena, T3D_Scene& scene, const std::string& file);
// The arena still holds the scene: nobody cleared it or made a screen quad of their own since.
bool ArenaWindow_SceneKept(const TArena& arena, const TArenaWindowScene& loaded);
// The map blurred once into the target the backdrop quad shows.
void ArenaWindow_BlurMap(TArena& arena);
// A personage's body and attached meshes drawn or not; the passes are redone at the next frame.
void ArenaWindow_ShowPersonage(TArena& arena, const TPersRenderAnimationData& model, bool shown);
// The figure a unit type wears (its file's base name); "" for a type outside the table.
std::string ArenaWindow_FigureOf(const TRulesTables& rules, int32_t unitType);
// The figure's model is in the arena's personages folder.
bool ArenaWindow_FigureFound(const TArena& arena, const std::string& figure);
// The personage made in the arena with its textures in the screens' group; false when it cannot be.
bool ArenaWindow_CreatePersonage(TArena& arena, const TRulesTables& rules, const std::string& name,
                                 const TUnit& unit, int32_t unitType, TPersRenderAnimationData& model);
// The personage's body is in the arena's scene and drawn.
bool ArenaWindow_PersonageDrawn(const TArena& arena, const TPersRenderAnimationData& model);

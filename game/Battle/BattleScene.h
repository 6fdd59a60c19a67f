#pragma once
// The battle's scene in the arena: a personage per unit with its field marker and bars, the marker
// of every cell of the field and the direction arrow, each drawn into the pick pass with its code.
#include <cstdint>
#include <string>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "game/Battle/BattleField.h"
#include "game/Battle/BattleState.h"

struct TArena;

// A marker's scene mesh in the arena drawn with the selection shaders and the pick code; -1 when
// the mesh slot is not loaded.
int32_t MarkerMesh_Add(TArena& arena, int32_t meshSlot, const std::string& name, int32_t code);
// The 18 sub-hex meshes at position (each code + 2048 i unless shared), the hidden border and
// shadow.
void HexMarker_Create(TArena& arena, const std::string& name, const TVec3& position, int32_t code,
                      TUnitMarker& marker, bool shared);
// The body of a unit type in the arena: the type's arena mesh (loaded once for all personages of
// the type), its shaders and textures; false when the model cannot be had.
bool Personage_LoadModel(TArena& arena, const std::string& name, int32_t unitType,
                         TPersRenderAnimationData& model, int32_t code);
// A personage of the unit record in the arena with its body, animations and items, not placed, for
// screens that show personages outside a battle too; false when the model cannot be had.
bool Personage_Create(TArena& arena, const TRulesTables& rules, const std::string& name, const TUnit& u,
                      int32_t unitType, TPersRenderAnimationData& model, int32_t code);
// One unit's personage, placed on its cell, with its marker and bars.
void BattlePersonage_Create(TArena& arena, const std::string& name, int32_t unitType, TUnitMarker& marker,
                            TPersRenderAnimationData& model, int32_t unit, int32_t side);
// A unit the rules summoned onto the field mid-battle: its personage and marker, as the scene
// build makes them, idling out of step with the others; the scene is sorted again.
void BattlePersonage_Summoned(TArena& arena, int32_t side, int32_t unit);
// A dying unit's personage, its body and the items on its hard points, goes to the fallen layer:
// drawn before the standing figures, after the markers.
void BattlePersonage_Fallen(TArena& arena, int32_t side, int32_t unit);
// The look of a unit's steps from its record: a shot of a weapon that strikes twice (the bow) is
// the double shot; a unit standing in a defensive stance (parry, cover, defence) acts with '_'
// (it defends), any other with 0.
bool Unit_ShootsDouble(const TUnit& unit);
char Unit_SpecialAction(const TUnit& unit);
// An effect part's mesh slot made at start from the effects folder: its mesh file (".D3D", else
// ".DAE"), its animation as "anim", its textures and its place; a missing file leaves the slot -1
// with one error line.
struct TEffectPart;
void EffectPart_Load(TArena& arena, const std::string& effectsFolder, const std::string& effect,
                     int32_t index, TEffectPart& part);
// The part's scene mesh in the arena under the name, hidden, with its material, blending and
// shaders; -1 when its mesh was never made.
int32_t EffectMesh_Add(TArena& arena, const TEffectPart& part, const std::string& name);
// Takes a personage out of the arena; the type's mesh is freed when no other personage uses it.
void Personage_Remove(TArena& arena, TPersRenderAnimationData& model);
// Builds everything the battle draws over the arena for the battle model's record.
void BattleScene_BuildIn(TArena& arena);
// Sets the loading thread's scene build, the field markers' display and the field's pick read to
// these.
void BattleScene_Install();

// The scene's part of a battle frame at the screens' clock now, before it is drawn: the effects
// manager's tasks, the log's due lines, the figures' animations, the arena objects' timed looks,
// the refresh below, then the bars over the living figures.
void BattleScene_Pass(TArena& arena, int32_t now);
// The refresh every screen that draws the arena runs before it draws: attachments follow their
// bones, and the requests of the scene build, the step, the effects and the camera are carried out
// (the draw order sorted by "PIPE", the passes rebuilt, the "PIPE" pipeline recalculated) and
// cleared.
void ArenaScene_Refresh(TArena& arena);
// Every figure of both sides at now: a figure that stood long enough starts its idle, one whose
// animation ended (but its death) stands again, and each is posed (the fallen hold their last
// frame).
void Personages_AnimateAll(TArena& arena, int32_t now);

// A world point on the screen as shares of its width and height (0..1 on the screen), as the
// arena's passes draw it; false outside the view's depth.
bool Arena_ProjectPoint(const TArena& arena, const TVec3& point, float& sx, float& sy);
// Where the unit's bars go on the GUI's virtual screen (their left end, their top): the point
// above its head projected as the arena's passes draw it; false for a dead unit or a point
// outside the view's depth.
bool UnitOverlay_Place(const TArena& arena, int32_t side, int32_t unit, int32_t& x, int32_t& y);
// The coat of arms a battle side shows beside its units' bars: an army's own (26 x 26); a
// building's garrison (an army number past the armies, in the combined numbering) shows the
// building's (54 x 54). -1 for coat 0, an index outside the coat list (reported once) or an army
// number outside the tables.
struct TCampaignState;
int32_t BattleSide_CoatSprite(const TCampaignState& state, const TRulesTables& rules, int32_t army);
// The health bars (and a caster's mana) over every living personage of both sides, each with its
// side's coat of arms.
void UnitOverlay_DrawAll(const TArena& arena);

// The two pick passes: the bodies' pass (bodies and sub-hexes, nearest first) and the markers'
// pass (sub-hexes only). Drawn with the frames while enabled; a frame's targets are copied into
// the readable copies after it.
void BattleScene_EnablePick(TArena& arena, bool enabled);
void BattleScene_CopyPick(TArena& arena);
// The pick values at a pointer place (the GUI's virtual screen, as the widgets have it) from the
// copies; a cell in the
// bodies' pass is no body.
TFieldPick BattleScene_ReadPick(const TArena& arena, int32_t x, int32_t y);

/*
 * Turns the records in arena.Info.Objects into drawable scene meshes and keeps the two in step.
 * Loading a scene computes the view, gives the non-emitter objects their meshes, and then runs
 * setup over all of them phase by phase: material, animation, attachments and last the main pixel
 * shader. A record points at the renderer through two indices: MeshSlot, a mesh that several
 * objects may share, and SceneMesh, its own instance in the scene. Later calls push changes of
 * transform, tags or time into the same scene meshes and skip objects that have none.
 */
#include "battle/Render/ArenaObjects.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/TextConvert.h"
#include "gamedata/Support/TextureFiles.h"

namespace {

enum : uint8_t { PIXEL = 0, VERTEX = 1 };
constexpr float DegToRad = 0.017453292519943295f;
constexpr int32_t CULL_NONE = 0, CULL_CW = 4, CULL_CCW = 8;
constexpr int32_t ALPHA_OPAQUE = 0, ALPHA_BLEND = 0x2000000, ALPHA_TEST = 0x4000000,
                  ALPHA_COVERAGE = 0xA000000;
constexpr int32_t BLEND_SRCALPHA = 2, DEST_ONE = 0, DEST_INVSRCALPHA = 2;  // field values, shifted into place
// These names must match the shadow passes Arena_CreatePipe adds, since shaders are set per pass
// name.
constexpr const char* DepthPasses[] = {"1DEPTH", "2DEPTH", "3DEPTH"};

TObjectInfo* ObjectAt(TArena& arena, int32_t object) {
  auto& objects = arena.Info.Objects;
  return object >= 0 && size_t(object) < objects.size() ? &objects[size_t(object)] : nullptr;
}

// The result can be null, for example when no scene exists, so callers test it before use.
T3D_SceneMesh* SceneMeshOf(TArena& arena, const TObjectInfo& o) {
  T3D_Scene* scene = Arena_Scene(arena);
  return scene ? scene->MeshAt(o.SceneMesh) : nullptr;
}

// Covers the MAIN pass alone; skinned objects need further vertex shaders for the depth and
// picking passes, which Arena_LoadObjectMesh sets.
const char* VertexShaderOf(TArenaObjectKind kind) {
  switch (kind) {
    case akGrass:
      return "Grass_VS.bin";
    case akTreeComa:
      return "TreeComa_VS.bin";
    case akWater:
      return "Water_VS.bin";
    case akSkinned:
      return "Skinned_VS.bin";
    default:
      return "Normaled_VS.bin";
  }
}

bool HexField(const TArena& arena, int32_t object) { return object == arena.Info.HexObject; }

// Writes general settings first and lets special cases override them: the alpha mode, then the
// camera-fixed billboard, then the hex field, so the order of the blocks matters. The main pixel
// shader is set here for the hex field alone; other objects get theirs through
// ARENA_SETUP_PIXEL_SHADER. Percent settings are divided by 100, so a Gamma of 150 reaches the
// shader as 1.5.
void Material(TArena& arena, int32_t index, TObjectInfo& o, T3D_SceneMesh& sm) {
  const std::string& shaders = arena.Folders.ArenaShadersFolder;
  sm.Visible = o.Visible ? 1 : 0;
  sm.SetState(RS_CULL, o.Sides == sdTwoSided ? CULL_NONE : o.Sides == sdConcave ? CULL_CCW : CULL_CW);
  Arena_SetObjectTransform(arena, index);
  sm.Constants.SetVector4(PIXEL, 0, "k_AGSO", float(o.Ambient) / 100, float(o.Gamma) / 100, 1, 1,
                          ARENA_SHADER_GROUPS);
  sm.Constants.SetVector4(PIXEL, 8, "k_NormalGloss", float(o.Normal) / 100, float(o.Specular) / 100, 0, 0,
                          ARENA_SHADER_GROUPS);
  sm.Constants.SetFloat(PIXEL, 10, "k_SREnergy", float(o.Specular_SRE) / 100, ARENA_SHADER_GROUPS);
  const TVec4 tint = Arena_NormalizeColor(Arena_ColorVector(o.Colorization_Color));
  o.ColorizationNormalized = {tint.x, tint.y, tint.z};
  sm.Constants.SetVector4(PIXEL, 21, "clr_str", tint.x, tint.y, tint.z, float(o.Colorization_Strength) / 100,
                          ARENA_SHADER_GROUPS);
  sm.Constants.SetFloat(PIXEL, 22, "k_Alpha", 1, ARENA_SHADER_GROUPS);
  // Frame 0 of a 1 by 1 grid, and no texture effect on the next line; both stand until
  // Arena_AnimateObjects writes the same names.
  sm.Constants.SetVector4(PIXEL, 23, "k_TexAnimation", 0, 1, 1, 0, ARENA_SHADER_GROUPS);
  sm.Constants.SetVector4(PIXEL, 24, "k_TextureFX", 0, 0, 0, 0, ARENA_SHADER_GROUPS);

  const bool casts = o.Shadow && o.Kind != akBillBoard && o.Kind != akWater;
  sm.Groups = (casts ? agShadow : agNoShadow) | agArena;
  // The layers given out here are 0 for camera-fixed billboards, 1 alpha-tested, 2 opaque, 5 the
  // hex field, 12 blended and 13 additive. Blending needs the solid objects behind it in the
  // picture already.
  sm.SortLayer = 2;
  int32_t alpha = ALPHA_OPAQUE;
  bool depthWrite = true;
  switch (o.Alpha) {
    case amAlphaTest:
      sm.SortLayer = 1;
      alpha = arena.Info.UseAlfaTestATOC ? ALPHA_COVERAGE : ALPHA_TEST;
      break;
    case amAlphaBlend:
      sm.SortLayer = 12;
      sm.Groups |= agBlended;
      alpha = ALPHA_BLEND;
      sm.SetState(RS_SRCBLEND, BLEND_SRCALPHA), sm.SetState(RS_DESTBLEND, DEST_INVSRCALPHA);
      break;
    case amLinearAdd:
      sm.SortLayer = 13;
      sm.Groups |= agBlended;
      alpha = ALPHA_BLEND;
      // Added light does not cover what lies behind it, so it must not write depth and hide later
      // objects.
      depthWrite = false;
      sm.SetState(RS_SRCBLEND, BLEND_SRCALPHA), sm.SetState(RS_DESTBLEND, DEST_ONE);
      arena.PassesDirty = arena.PipeDirty = arena.SortPending = true;
      break;
    default:
      break;
  }
  sm.SetState(RS_ALPHAMODE, alpha);
  sm.SetState(RS_ZFUNC, 1), sm.SetState(RS_ZWRITE, depthWrite ? 1 : 0);
  // Alpha modes other than amNone take the alpha shaders in the shadow passes and in picking
  // alike, so a change of o.Alpha needs this whole step again.
  const bool opaque = o.Alpha == amNone;
  for (const char* pass : DepthPasses)
    sm.SetShader(shaders + (opaque ? "Depth_PS.bin" : "Depth_Alpha_PS.bin"), pass, PIXEL);
  sm.SetShader(shaders + (opaque ? "Picking_Index_PS.bin" : "Picking_Index_Alpha_PS.bin"), "CP_INDEX", PIXEL);

  // Overrides the layer and depth states set above, whatever the alpha mode; with depth writing
  // off, the billboard cannot hide anything drawn after it.
  if (o.Kind == akBillBoard && o.OffsetIgnoration) {
    sm.SortLayer = 0;
    sm.Groups |= agFixedBillboard;
    sm.SetState(RS_ZFUNC, 0), sm.SetState(RS_ZWRITE, 0);
  }
  if (HexField(arena, index)) {
    sm.SortLayer = 5;
    // Assigned, not or-ed: the shadow and blended groups chosen above are dropped for the hex
    // field.
    sm.Groups = agHexField | agArena | agNoShadow;
    sm.SetState(RS_CULL, CULL_CW);
    sm.SetState(RS_ALPHAMODE, ALPHA_BLEND);
    sm.SetState(RS_SRCBLEND, BLEND_SRCALPHA), sm.SetState(RS_DESTBLEND, DEST_ONE);
    sm.Constants.SetFloat(PIXEL, 10, "k_SREnergy", 0.1f, ARENA_SHADER_GROUPS);
    sm.SetShader(shaders + "Selection_PS.bin", "MAIN", PIXEL);
  }
  if (o.Kind == akSkinned) sm.AlwaysVisible = 1;
}

// Looks the wanted file up in the object's list, appends and loads it when it is new, and stores
// the short name in CurrentAnimation. An object of another kind, or one without an animation file,
// ends with an empty current name.
void Animation(TArena& arena, int32_t index, TObjectInfo& o, T3D_SceneMesh& sm) {
  if (o.Kind != akSkinned || o.Animation.empty()) {
    o.CurrentAnimation.clear();
    return;
  }
  size_t found = 0;
  while (found < o.Animations.size() && o.Animations[found].first != o.Animation) ++found;
  if (found == o.Animations.size()) {
    const std::pair<std::string, std::string> entry{o.Animation, ExtractBaseName(o.Animation)};
    o.Animations.push_back(entry);
    // The mesh knows its animations by base name, so base names must be unique within one mesh: a
    // file whose base name is already held is not loaded again.
    if (T3D_Mesh* mesh = sm.GetMesh()) {
      bool held = false;
      for (const T3D_SkinAnimation& a : mesh->Skin.Animations) held = held || a.Name == entry.second;
      if (!held) mesh->LoadAnimation(entry.first, entry.second);
    }
    // Objects sharing the mesh get the same entry at the same position, which keeps their lists in
    // step. With found = 2, a list of two entries gets it appended; a list of one is left alone.
    auto& objects = arena.Info.Objects;
    for (size_t i = 0; i < objects.size(); ++i)
      if (int32_t(i) != index && objects[i].MeshSlot == o.MeshSlot && o.MeshSlot >= 0) {
        auto& list = objects[i].Animations;
        if (list.size() >= found) list.insert(list.begin() + std::ptrdiff_t(found), entry);
      }
  }
  o.CurrentAnimation = o.Animations[found].second;
}

// Brings each hard point in line with its entry. AttachedName records what hangs there now,
// ObjectName and ObjectUID what is wanted; equal names mean there is nothing to do. The place in
// Attach picks the hard point of the same number in ArenaHardPoints.
void Attachments(TArena& arena, TObjectInfo& o, T3D_SceneMesh& sm) {
  auto& objects = arena.Info.Objects;
  for (int32_t n = 0; n < ArenaAttachCount; ++n) {
    TArenaAttachEntry& e = o.Attach[size_t(n)];
    if (e.ObjectName.empty() && !e.AttachedName.empty()) {
      sm.DetachByName(e.AttachedName);
      e.AttachedName.clear();
      e.ObjectUID = 0;
    }
    if (e.ObjectName.empty() && e.ObjectUID == 0) continue;
    if (!e.ObjectName.empty() && e.ObjectName == e.AttachedName) continue;
    if (!e.AttachedName.empty()) sm.DetachByName(e.AttachedName), e.AttachedName.clear();
    const TObjectInfo* child = nullptr;
    for (const TObjectInfo& other : objects) {
      if (&other == &o) continue;
      // A nonzero UID decides and the name is ignored; with UID 0 the first object of that
      // AttachName is taken. Whichever of the two was missing is filled in below.
      if (e.ObjectUID != 0 ? other.UID == e.ObjectUID : other.AttachName == e.ObjectName) {
        child = &other;
        break;
      }
    }
    // The old attachment is already gone here, and AttachedName stays empty, so the next
    // attachment setup searches again.
    if (!child || child->AttachName.empty()) continue;
    if (e.ObjectUID != 0)
      e.ObjectName = child->AttachName;
    else
      e.ObjectUID = child->UID;
    sm.AttachByName(child->AttachName, ArenaHardPoints[size_t(n)]);
    e.AttachedName = child->AttachName;
  }
}

}  // namespace

int32_t Arena_VertexFormat(TArenaObjectKind kind) {
  switch (kind) {
    case akGrass:
      return MESH_GRASS;
    case akTreeComa:
      return MESH_TREECOMA;
    case akWater:
      return MESH_WATER;
    case akSkinned:
      return MESH_SKINNED;
    case akBillBoard:
    case akTextured:
    case akNormalMapped:
      return MESH_NORMALMAPPED;
    default:
      return MESH_UNDEFINED;
  }
}

// Tree crowns are told apart by their lower-cased path, folder included: "Trees\Spruce1.D3D" gives
// 5, "Trees\Oak.D3D" gives 4.
int32_t Arena_LoadMode(TArenaObjectKind kind, const std::string& meshFile) {
  if (kind == akGrass) return 5;
  if (kind == akTreeComa) {
    const std::string lower = LowerStr(meshFile);
    return lower.find("elka") != std::string::npos || lower.find("spruce") != std::string::npos ? 5 : 4;
  }
  return 1;
}

// Gives the object a mesh, shared or newly loaded, and its own scene mesh with matrices, vertex
// shaders and textures. Both indices are simply overwritten, so an object that already has a mesh
// must go through Arena_FreeObjectMesh first. Material, animation and attachments are left to
// Arena_SetupObject.
void Arena_LoadObjectMesh(TArena& arena, int32_t index, const std::string& meshFile,
                          const std::string& meshName) {
  TObjectInfo* o = ObjectAt(arena, index);
  T3D_Scene* scene = Arena_Scene(arena);
  if (!o || !scene || !arena.Render) return;
  o->MeshName = meshName;
  // What attachment entries of other objects find this object by.
  if (o->AttachName.empty()) o->AttachName = meshName;
  // The new scene mesh has nothing attached yet; a leftover name would make Attachments take the
  // work as done.
  for (TArenaAttachEntry& e : o->Attach) e.AttachedName.clear();
  // An unknown kind has no vertex layout to load into: the object stays without a mesh.
  if (Arena_VertexFormat(o->Kind) == MESH_UNDEFINED) return;

  const std::string folder = ExtractDir(meshFile), base = ExtractBaseName(meshFile);
  int32_t slot = -1;
  // Searches earlier objects only, which suits loading in index order. Kind must match too,
  // because it decides the vertex format and load mode. The animation list is copied along, since
  // those animations live in the shared mesh.
  for (int32_t i = 0; i < index && slot < 0; ++i) {
    const TObjectInfo& other = arena.Info.Objects[size_t(i)];
    if (other.MeshSlot >= 0 && other.Kind == o->Kind && other.MeshName == meshName && other.Path == folder &&
        ExtractBaseName(other.Name) == base) {
      slot = other.MeshSlot;
      o->Animations = other.Animations;
    }
  }
  if (slot < 0) {
    o->Animations.clear();
    o->CurrentAnimation.clear();
    slot = arena.Render->Mesh_Create(Arena_VertexFormat(o->Kind), meshName, 0);
    arena.Render->Mesh_Load(slot, meshFile, meshName, uint8_t(Arena_LoadMode(o->Kind, meshFile)));
  }
  o->MeshSlot = slot;
  o->SceneMesh = scene->Mesh_Add(slot, meshName);
  T3D_SceneMesh* sm = scene->MeshAt(o->SceneMesh);
  if (!sm) return;
  // Registers 4, 0 and 15 are the ones Arena_CreatePipe reserves for these names in MAIN. Proj is
  // bound to world, camera and projection in that order, and Proj_pixel to Proj followed by the
  // screen bias.
  sm->Constants.SetMatrix(VERTEX, 4, "WORLD", ARENA_SHADER_GROUPS);
  sm->Constants.SetMatrix(VERTEX, 0, "Proj", ARENA_SHADER_GROUPS);
  sm->Constants.BindName("Proj", "WORLD");
  sm->Constants.BindMatrix("Proj", scene->Camera.m);
  sm->Constants.BindMatrix("Proj", scene->Projection.m);
  sm->Constants.SetMatrix(PIXEL, 15, "Proj_pixel", ARENA_SHADER_GROUPS);
  sm->Constants.BindName("Proj_pixel", "Proj");
  sm->Constants.BindMatrix("Proj_pixel", arena.Info.ScreenBiasMatrix.m);
  const std::string& shaders = arena.Folders.ArenaShadersFolder;
  sm->SetShader(shaders + VertexShaderOf(o->Kind), "MAIN", VERTEX);
  if (o->Kind == akSkinned) {
    // Each joint takes three registers from 32 on, so joint 5 starts at 47; Joints in
    // ArenaPipe.cpp lays out its slots the same way.
    for (size_t b = 0; b < sm->BoneMatrices.size(); ++b) {
      const std::string name = "Joint" + std::to_string(b);
      sm->Constants.Add(VERTEX, 32 + 3 * int32_t(b), name, sm->SkinningMatrices[b]->m, ARENA_SHADER_GROUPS);
    }
    for (const char* pass : DepthPasses) sm->SetShader(shaders + "Depth_Skinned_VS.bin", pass, VERTEX);
    for (const char* pass : {"CP_XYZ", "CP_NORMAL", "CP_INDEX"})
      sm->SetShader(shaders + "Picking_Skinned_VS.bin", pass, VERTEX);
    sm->PlayAnimation("", 0, 0);
  }
  // A range test: it relies on the order of TArenaObjectKind, so a kind inserted between these two
  // would get a normal map as well.
  const bool normalMap = o->Kind >= akNormalMapped && o->Kind <= akSkinned;
  const std::pair<const char*, int32_t> stages[] = {{"_d", 0}, {"_s", 1}, {"_n", 2}};
  for (const auto& [suffix, stage] : stages) {
    if (stage == 2 && !normalMap) continue;
    std::string file;
    if (Texture_FindVariant(o->Texture, suffix, ArenaTextureExtension, file)) sm->SetTexture(file, stage, 0);
  }
}

// The mode picks exactly one step. The pixel shader step leaves the hex field out, because
// Material gave it Selection_PS.bin and Arena_SetSSAO would otherwise replace that. An empty
// shader name keeps the current shader.
void Arena_SetupObject(TArena& arena, int32_t index, int32_t mode) {
  TObjectInfo* o = ObjectAt(arena, index);
  if (!o) return;
  if (mode == ARENA_SETUP_PIXEL_SHADER) {
    if (HexField(arena, index)) return;
    const std::string shader = Arena_MainPixelShader(*o, arena.Info.UseTestMode);
    T3D_SceneMesh* sm = SceneMeshOf(arena, *o);
    if (sm && !shader.empty()) sm->SetShader(arena.Folders.ArenaShadersFolder + shader, "MAIN", PIXEL);
    return;
  }
  T3D_SceneMesh* sm = SceneMeshOf(arena, *o);
  if (!sm) return;
  if (mode == ARENA_SETUP_MATERIAL) Material(arena, index, *o, *sm);
  if (mode == ARENA_SETUP_ANIMATION) Animation(arena, index, *o, *sm);
  if (mode == ARENA_SETUP_ATTACHMENTS) Attachments(arena, *o, *sm);
}

void Arena_SetSSAO(TArena& arena) {
  for (size_t i = 0; i < arena.Info.Objects.size(); ++i)
    Arena_SetupObject(arena, int32_t(i), ARENA_SETUP_PIXEL_SHADER);
}

// Rebuilds the world matrix from scratch, so repeated calls do not add up. Scale is in percent,
// and 0 or less means unscaled. The order is scale, own rotation, tilt to Orientation, then
// position; rotating after the move would swing the object around the origin.
void Arena_SetObjectTransform(TArena& arena, int32_t index) {
  TObjectInfo* o = ObjectAt(arena, index);
  T3D_SceneMesh* sm = o ? SceneMeshOf(arena, *o) : nullptr;
  if (!sm) return;
  sm->World_Reset();
  if (o->Scale > 0) sm->World_Scale(float(o->Scale) / 100);
  if (o->RotateG != 0) sm->World_Rotate(0, float(o->RotateG) * DegToRad);
  if (o->RotateV != 0) sm->World_Rotate(1, float(o->RotateV) * DegToRad);
  // For a nearly vertical direction x and z are close to 0 and give no usable heading, so no tilt
  // is applied. Orientation.y = 0 tilts by a quarter turn.
  if (std::fabs(o->Orientation.y) < 0.999f) {
    sm->World_Rotate(0, float(Math_ArcCos(o->Orientation.y)));
    sm->World_Rotate(1, float(Math_ArcTan2(o->Orientation.x, o->Orientation.z)));
  }
  sm->World_Translate(o->X, o->Y, o->Z);
  // This offset goes stale whenever the camera moves; Arena_UpdateView refreshes it through
  // Arena_PlaceCameraFixedObjects.
  if (o->OffsetIgnoration) sm->World_TranslateVec(Vec3_Scale(arena.Info.CameraPosition, -1));
}

void Arena_PlaceCameraFixedObjects(TArena& arena) {
  for (size_t i = 0; i < arena.Info.Objects.size(); ++i)
    if (arena.Info.Objects[i].OffsetIgnoration) Arena_SetObjectTransform(arena, int32_t(i));
}

// Removes the object's instance before the mesh it draws, and frees the mesh only when no other
// object holds the same slot.
void Arena_FreeObjectMesh(TArena& arena, int32_t index) {
  TObjectInfo* o = ObjectAt(arena, index);
  if (!o) return;
  if (T3D_Scene* scene = Arena_Scene(arena)) scene->Mesh_Remove(o->SceneMesh);
  o->SceneMesh = -1;
  if (o->MeshSlot >= 0 && arena.Render) {
    bool shared = false;
    for (const TObjectInfo& other : arena.Info.Objects)
      shared = shared || (&other != o && other.MeshSlot == o->MeshSlot);
    if (!shared) arena.Render->Mesh_Free(o->MeshSlot);
  }
  o->MeshSlot = -1;
}

// A failed read does not stop the setup; it shows only in the return value.
bool Arena_LoadScene(TArena& arena, const std::string& fileName) {
  TSceneInfo& info = arena.Info;
  const float w = float(std::max(arena.ScreenWidth, 1)), h = float(std::max(arena.ScreenHeight, 1));
  const TArenaFileFolders folders{arena.ProgramFolder, arena.Folders.InterfaceFolder};
  const bool read = Arena_ReadSceneFile(fileName, folders, true, info, h / w);
  // Must come before the material phase, which reads UseAlfaTestATOC to choose between coverage
  // and plain alpha test.
  if (arena.AlphaToCoverage) info.UseAlfaTestATOC = true;
  // Material places camera-fixed objects by CameraPosition, so the view has to be known before the
  // objects are set up.
  Arena_UpdateView(arena, true, true);
  for (size_t i = 0; i < info.Objects.size(); ++i) {
    TObjectInfo& o = info.Objects[i];
    if (o.Kind == akEmitter) continue;
    if (int32_t(i) == info.HexObject)
      Arena_LoadObjectMesh(arena, int32_t(i), folders.InterfaceFolder + "Common\\HexBattlefield6x7.d3d",
                           o.MeshName);
    else
      Arena_LoadObjectMesh(arena, int32_t(i), o.Path + ExtractBaseName(o.Name) + ".D3D", o.MeshName);
  }
  // Each phase finishes for all objects before the next begins: an attachment may name an object
  // later in the list, whose AttachName may be filled in only when its mesh loads.
  for (int32_t mode : {ARENA_SETUP_MATERIAL, ARENA_SETUP_ANIMATION, ARENA_SETUP_ATTACHMENTS})
    for (size_t i = 0; i < info.Objects.size(); ++i)
      if (info.Objects[i].Kind != akEmitter) Arena_SetupObject(arena, int32_t(i), mode);
  Arena_SetSSAO(arena);
  Arena_ApplySceneConstants(arena);
  Arena_SetSunLight(arena);
  Arena_UpdateView(arena, true, true);
  arena.SortPending = true;
  return read;
}

// Reloads no mesh and runs no material step, so existing objects keep the states they have.
bool Arena_LoadSceneSettings(TArena& arena, const std::string& fileName) {
  const float w = float(std::max(arena.ScreenWidth, 1)), h = float(std::max(arena.ScreenHeight, 1));
  const bool read = Arena_ReadSceneFile(fileName, {}, false, arena.Info, h / w);
  if (arena.AlphaToCoverage) arena.Info.UseAlfaTestATOC = true;
  Arena_UpdateView(arena, true, true);
  Arena_ApplySceneConstants(arena);
  Arena_SetSunLight(arena);
  return read;
}

// The overload on TSceneInfo updates the Visible flags; this one copies them to the scene meshes
// and requests a rebuild of passes and sorting.
void Arena_SetTags(TArena& arena, const std::string& tagList) {
  Arena_SetTags(arena.Info, tagList);
  for (TObjectInfo& o : arena.Info.Objects)
    if (T3D_SceneMesh* sm = SceneMeshOf(arena, o)) sm->Visible = o.Visible ? 1 : 0;
  arena.PassesDirty = arena.PipeDirty = arena.SortPending = true;
}

namespace {

// The share of the way from a to b that t has gone.
float Ramp(int32_t t, int32_t a, int32_t b) { return float(int64_t(t) - a) / float(int64_t(b) - a); }

}  // namespace

void Arena_AnimateObjects(TArena& arena, int32_t t) {
  T3D_Scene* scene = Arena_Scene(arena);
  if (scene == nullptr) return;
  for (TObjectInfo& o : arena.Info.Objects) {
    T3D_SceneMesh* sm = scene->MeshAt(o.SceneMesh);
    if (sm == nullptr) continue;
    if (o.TransparencyShowTo > 0 || o.TransparencyHideTo > 0 || o.TextureShowTo > 0 || o.TextureHideTo > 0) {
      // Between the spans the last value stands.
      float alpha = -1;
      // With show 1000 to 2000 and hide 5000 to 6000, t = 1500 gives 0.5, 3000 gives 1, 5500 gives
      // 0.5 and 7000 gives 0. Up to 1000, and exactly on the other limits, no branch matches and
      // nothing is written. The strict tests also keep Ramp from dividing by zero.
      if (o.TransparencyShowFrom < t && t < o.TransparencyShowTo)
        alpha = Ramp(t, o.TransparencyShowFrom, o.TransparencyShowTo);
      else if (o.TransparencyHideFrom < t && t < o.TransparencyHideTo)
        alpha = 1 - Ramp(t, o.TransparencyHideFrom, o.TransparencyHideTo);
      else if (o.TransparencyShowTo < t && t < o.TransparencyHideFrom)
        alpha = 1;
      else if (t > o.TransparencyHideTo)
        alpha = 0;
      if (alpha >= 0) sm->Constants.SetFloat(PIXEL, 22, "k_Alpha", alpha, ARENA_SHADER_GROUPS);
    }
    // Objects without a grid keep the still frame their material set.
    const int32_t f = o.TextureAnimationFrequency;
    if (f >= 1 && (o.TextureAnimationGridCol > 1 || o.TextureAnimationGridRow > 1)) {
      const int32_t cells = std::max(o.TextureAnimationGridCol, 1) * std::max(o.TextureAnimationGridRow, 1);
      // At 10 frames a second and t = 1234 the frame is 12.34; a grid of 8 cells wraps the whole
      // part 12 to 4, so 4.34 is sent. The fraction tells how far the frame has run.
      const double frame = double(t) / (1000.0 / double(f));
      const double whole = std::trunc(frame);
      const double shown = std::fmod(whole, double(cells)) + (frame - whole);
      sm->Constants.SetVector4(PIXEL, 23, "k_TexAnimation", float(shown), float(o.TextureAnimationGridRow),
                               float(o.TextureAnimationGridCol), 1, ARENA_SHADER_GROUPS);
    }
    // The end is inclusive so that the level can reach exactly 0 at TextureHideTo; afterwards
    // nothing more is written. With show 0 to 1000 and hide 3000 to 4000, t = 250 gives 0.25, 2000
    // gives 1 and 3600 gives 0.4.
    if (!o.TextureModification.empty() && o.TextureShowFrom < t && t <= o.TextureHideTo) {
      float level = 1;
      if (t < o.TextureShowTo)
        level = Ramp(t, o.TextureShowFrom, o.TextureShowTo);
      else if (o.TextureHideFrom < t)
        level = 1 - Ramp(t, o.TextureHideFrom, o.TextureHideTo);
      sm->Constants.SetVector4(PIXEL, 24, "k_TextureFX", 0, o.GlowBorder ? float(o.GlowBorderStrength) : 0,
                               float(o.BorderHardPercent) / 100, std::clamp(level, 0.0f, 1.0f),
                               ARENA_SHADER_GROUPS);
    }
  }
}

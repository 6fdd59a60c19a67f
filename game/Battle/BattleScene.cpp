#include "game/Battle/BattleScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "battle/BattleField3D.h"
#include "battle/HitsSupport.h"
#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "campaign/CampaignState.h"
#include "campaign/UnitRecalc.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Object.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/GameClock.h"
#include "game/Battle/BattleCards.h"
#include "game/Battle/BattleField.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleLog.h"
#include "game/Battle/BattleStep.h"
#include "game/Battle/BattleWindow.h"
#include "game/Battle/EffectPlay.h"
#include "game/Battle/EffectsManager.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ScriptDriver.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/ArmyPanel.h"
#include "game/Widgets/Coats.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/Colors.h"
#include "gamedata/Global/RulesTables.h"
#include "gamedata/Support/SupportRender.h"

namespace {

// Constant banks and the packed state fields' values of the arena's meshes.
enum : uint8_t { PIXEL = 0, VERTEX = 1 };
constexpr int32_t CULL_NONE = 0, CULL_CW = 4, CULL_CCW = 8;
constexpr int32_t ALPHA_BLEND = 0x2000000, ALPHA_TEST = 0x4000000, ALPHA_COVERAGE = 0xA000000;
constexpr int32_t BLEND_SRCALPHA = 2, DEST_ONE = 0, DEST_INVSRCALPHA = 2;
constexpr int32_t SubHexCount = 18;
constexpr int32_t MarkerLayer = 73;
// A figure's group bits are its own bit beside the shadow bit its material's flag chooses (513 or
// 514): the bit keeps a figure that casts no shadow out of the markers' pick pass, which takes only
// meshes of bits 1, 16 and 256. The draw order is a sort layer's low four bits: alpha-tested scenery
// 1, ground 2, hex field 5, markers 9, blended scenery 12 and 13, the windows' picture 15. Figures
// come after the markers (11) so that those stay under them; blended figures after everything
// opaque (14), so what they let through is already drawn. The fallen lie between (FallenLayer).
constexpr int32_t agFigure = 512;
constexpr int32_t BodyLayer = 11, BlendedBodyLayer = 14;
// The selection shader's brightness; without it a marker's picture is drawn black.
constexpr int32_t SREnergyRegister = 10;
// The main pass leaves out this group, the marker pick pass keeps it: a cell's ring is only picked.
constexpr int32_t agPickOnly = 16;
const char* const BarPictures[5] = {"Battle\\HealthBar2", "Battle\\HealthBar2_Red", "Battle\\HealthBar2_Gray",
                                    "Battle\\ManaBar_Blue", "Battle\\HealthBar2_Gray"};

// Mesh slots shared by the battle: the type's arena body, the marker parts, the frame and arrow.
std::map<int32_t, int32_t> ArenaBodySlots;
std::array<int32_t, SubHexCount> SubHexSlots{-1, -1, -1, -1, -1, -1, -1, -1, -1,
                                             -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t FrameSlot = -1, ArrowSlot = -1;

std::string Shader(const TArena& arena, const char* name) { return arena.Folders.ArenaShadersFolder + name; }

int32_t LoadMesh(TArena& arena, int32_t format, const std::string& file, const std::string& mesh) {
  if (!FileFound(file)) {
    Engine_AppendError("BattleScene_Build", file, "FILE NOT FOUND");
    return -1;
  }
  const int32_t slot = arena.Render->Mesh_Create(format, mesh, 0);
  arena.Render->Mesh_Load(slot, file, mesh, 1);
  return slot;
}

void LoadMarkerMeshes(TArena& arena) {
  const std::string common = arena.Folders.InterfaceFolder + "Common\\";
  const char* parts[] = {"HexPart_R", "HexPart_C", "HexPart_L"};
  for (int32_t i = 0; i < SubHexCount; ++i) {
    if (SubHexSlots[size_t(i)] >= 0 && arena.Render->Mesh_Get(SubHexSlots[size_t(i)])) continue;
    char name[24];
    std::snprintf(name, sizeof name, "%s%02d", parts[i % 3], i / 3 + 1);
    SubHexSlots[size_t(i)] = LoadMesh(arena, MESH_NORMALMAPPED, common + "Hex_Parts.D3D", name);
    // Sized to a cell and turned as the direction tables read the parts, as the start-up does.
    if (T3D_Mesh* mesh = arena.Render->Mesh_Get(SubHexSlots[size_t(i)]))
      mesh->World_Scale(0.8f), mesh->World_Rotate(1, 1.5707964f);
  }
  if (FrameSlot < 0 || !arena.Render->Mesh_Get(FrameSlot))
    FrameSlot = LoadMesh(arena, MESH_NORMALMAPPED, common + "Hex_Circle.D3D", "Hex_Circle");
  if (ArrowSlot < 0 || !arena.Render->Mesh_Get(ArrowSlot))
    ArrowSlot = LoadMesh(arena, MESH_NORMALMAPPED, common + "Hex_FlatArrow.D3D", "Hex_FlatArrow");
}

void ViewConstants(const TArena& arena, T3D_SceneMesh& sm, T3D_Scene& scene, int32_t code) {
  sm.Constants.SetMatrix(VERTEX, 4, "WORLD", ARENA_SHADER_GROUPS);
  sm.Constants.SetMatrix(VERTEX, 0, "Proj", ARENA_SHADER_GROUPS);
  sm.Constants.BindName("Proj", "WORLD");
  sm.Constants.BindMatrix("Proj", scene.Camera.m);
  sm.Constants.BindMatrix("Proj", scene.Projection.m);
  sm.Constants.SetMatrix(PIXEL, 15, "Proj_pixel", ARENA_SHADER_GROUPS);
  sm.Constants.BindName("Proj_pixel", "Proj");
  sm.Constants.BindMatrix("Proj_pixel", arena.Info.ScreenBiasMatrix.m);
  const TVec3 colour = Color_FromRGB565(uint16_t(code));
  sm.Constants.SetVector4(PIXEL, 1, "_CpIndex", colour.x, colour.y, colour.z, 0, ARENA_SHADER_GROUPS);
}

// A marker's frame or the arrow would cover the sub-hexes' codes: no pick pass draws it.
void OutOfPick(T3D_SceneMesh& sm) { sm.Groups = agNoShadow | agArena; }

void Blended(T3D_SceneMesh& sm) {
  sm.SetState(RS_ALPHAMODE, ALPHA_BLEND);
  sm.SetState(RS_SRCBLEND, BLEND_SRCALPHA), sm.SetState(RS_DESTBLEND, DEST_INVSRCALPHA);
  sm.SetState(RS_ZWRITE, 0);
}

const TRulesTables* Rules() {
  const TBattleScreenModel& model = BattleModel();
  return model.UnitRules ? &model.UnitRules->Rules : nullptr;
}

// The unit type's material: its share of the scene's sky and sun, bump and gloss, tint. The arena's
// objects take the same constants from their scene file, so figures and ground answer one light.
void MaterialConstants(T3D_SceneMesh& sm, const TMaterialSettings& m) {
  sm.Constants.SetVector4(PIXEL, 0, "k_AGSO", float(m.Ambient) / 100, float(m.Gamma) / 100, 1,
                          float(m.Occlusion) / 100, ARENA_SHADER_GROUPS);
  sm.Constants.SetVector4(PIXEL, 8, "k_NormalGloss", float(m.Normal) / 100, float(m.Specular) / 100, 0, 0,
                          ARENA_SHADER_GROUPS);
  sm.Constants.SetFloat(PIXEL, 10, "k_SREnergy", m.SpecularSRE > 0 ? float(m.SpecularSRE) / 100 : 1.0f,
                        ARENA_SHADER_GROUPS);
  sm.Constants.SetVector4(PIXEL, 21, "clr_str", m.ColorRed, m.ColorGreen, m.ColorBlue,
                          float(m.ColorizationStrength) / 100, ARENA_SHADER_GROUPS);
}

// The main pass's shader by the material's kind: Phong's or Cook-Torrance's highlight, or none.
const char* Body_PixelShader(const TMaterialSettings& m) {
  switch (m.SpecularType) {
    case 1:
      return "Normaled_Phong_PS.bin";
    case 2:
      return "Normaled_Cook_PS.bin";
    default:
      return "Normaled_PS.bin";
  }
}

// A body or an item of a figure; only a magic unit's body is blended, its items stay alpha-tested.
void SetupBody(TArena& arena, T3D_SceneMesh& sm, int32_t code, bool skinned,
               const TMaterialSettings& material, bool blended) {
  T3D_Scene& scene = *sm.Scene;
  ViewConstants(arena, sm, scene, code);
  MaterialConstants(sm, material);
  sm.Constants.SetFloat(PIXEL, 22, "k_Alpha", 1, ARENA_SHADER_GROUPS);
  if (skinned)
    for (size_t b = 0; b < sm.SkinningMatrices.size() && b < size_t(ARENA_JOINT_SLOTS); ++b)
      sm.Constants.Add(VERTEX, 32 + 3 * int32_t(b), "Joint" + std::to_string(b), sm.SkinningMatrices[b]->m,
                       ARENA_SHADER_GROUPS);
  // Not an arena object: the bodies' pick pass leaves those out.
  sm.Groups = agFigure | (material.Shadow ? agShadow : agNoShadow);
  sm.SortLayer = blended ? BlendedBodyLayer : BodyLayer;
  sm.AlwaysVisible = 1;
  sm.SetShader(Shader(arena, skinned ? "Skinned_VS.bin" : "Normaled_VS.bin"), "MAIN", 1);
  sm.SetShader(Shader(arena, Body_PixelShader(material)), "MAIN", 0);
  sm.SetShader(Shader(arena, skinned ? "Picking_Skinned_VS.bin" : "Picking_VS.bin"), "CP_INDEX", 1);
  for (const char* pass : {"1DEPTH", "2DEPTH", "3DEPTH"}) {
    sm.SetShader(Shader(arena, skinned ? "Depth_Skinned_VS.bin" : "Depth_VS.bin"), pass, 1);
    sm.SetShader(Shader(arena, "Depth_Alpha_PS.bin"), pass, 0);
  }
  sm.SetState(RS_CULL, CULL_NONE);
  if (blended)
    Blended(sm);
  else
    sm.SetState(RS_ALPHAMODE, ALPHA_TEST);
  // Drawn after the ground, the body hides behind the arena's objects and they behind it; the
  // markers (drawn before it, whatever the depth) stay under it. A blended body writes its depth
  // too: its far side stays hidden behind its near side whatever order its triangles come in.
  sm.SetState(RS_ZFUNC, 1), sm.SetState(RS_ZWRITE, 1);
}

void SetTextureIfFound(T3D_SceneMesh& sm, const std::string& file, int32_t stage) {
  if (FileFound(file)) sm.SetTexture(file, stage, 0);
}

// The body's textures: by the model's name, else by the texture its file records (several models
// share one atlas); in "Textures\" or the small set.
std::string TexturePrefix(TArena& arena, const std::string& base) {
  std::string recorded;
  arena.Render->Mesh_FindFirstTexture(arena.Folders.PersonagesFolder + base + ".D3D", base, recorded);
  std::string shared = ExtractBaseName(recorded);
  if (const size_t at = shared.find("_d"); at != std::string::npos) shared.erase(at, 2);
  for (const char* folder : {"Textures\\", "Textures_Small\\"})
    for (const std::string& name : {base, shared}) {
      const std::string prefix = arena.Folders.PersonagesFolder + folder + name;
      if (!name.empty() && FileFound(prefix + "_d.DDS")) return prefix;
    }
  return arena.Folders.PersonagesFolder + "Textures\\" + base;
}

}  // namespace

int32_t MarkerMesh_Add(TArena& arena, int32_t meshSlot, const std::string& name, int32_t code) {
  T3D_Scene* scene = Arena_Scene(arena);
  if (scene == nullptr || meshSlot < 0) return -1;
  const int32_t index = scene->Mesh_Add(meshSlot, name);
  T3D_SceneMesh& sm = *scene->MeshAt(index);
  ViewConstants(arena, sm, *scene, code);
  sm.Constants.SetVector4(PIXEL, 0, "k_AGSO", 1, 1, 1, 1, ARENA_SHADER_GROUPS);
  // Drawn into both pick passes; the frames and the arrow leave them (OutOfPick).
  sm.Groups = agNoShadow;
  sm.SetShader(Shader(arena, "Picking_VS.bin"), "CP_INDEX", 1);
  sm.SetShader(Shader(arena, "Normaled_VS.bin"), "MAIN", 1);
  sm.SetShader(Shader(arena, "Selection_PS.bin"), "MAIN", 0);
  sm.SetState(RS_CULL, CULL_NONE);
  return index;
}

void HexMarker_Create(TArena& arena, const std::string& name, const TVec3& position, int32_t code,
                      TUnitMarker& marker, bool shared) {
  T3D_Scene* scene = Arena_Scene(arena);
  if (scene == nullptr) return;
  auto place = [&](int32_t index) {
    if (T3D_SceneMesh* sm = scene->MeshAt(index)) sm->World_Reset(), sm->World_TranslateVec(position);
  };
  const std::string common = arena.Folders.InterfaceFolder + "Common\\";
  for (int32_t i = 0; i < SubHexCount; ++i) {
    const int32_t subCode = shared ? code : SubHex_PickCode(code, i);
    const int32_t index =
        MarkerMesh_Add(arena, SubHexSlots[size_t(i)], name + "-subhex[" + std::to_string(i) + "]", subCode);
    marker.Fill[size_t(i)] = {index, subCode};
    place(index);
    if (T3D_SceneMesh* sm = scene->MeshAt(index)) {
      sm->SortLayer = MarkerLayer;
      Blended(*sm);
      sm->SetTexture(common + "Hex_Parts.DDS", 0, 1);
      sm->Constants.SetFloat(PIXEL, SREnergyRegister, "k_SREnergy", 1.0f, ARENA_SHADER_GROUPS);
      // A unit's ring shows with its frame; a cell's is there for the pointer only.
      if (shared)
        sm->Groups |= agPickOnly;
      else
        sm->Drawable = 0;
    }
  }
  marker.Border = MarkerMesh_Add(arena, FrameSlot, name + "-border", code);
  marker.Shadow = MarkerMesh_Add(arena, FrameSlot, name + "-shadow", code);
  for (const int32_t index : {marker.Border, marker.Shadow})
    if (T3D_SceneMesh* sm = scene->MeshAt(index)) {
      place(index);
      // Hidden by leaving the pipe: a pass's culling sets Visible anew.
      sm->Drawable = 0;
      sm->SortLayer = MarkerLayer;
      Blended(*sm);
      OutOfPick(*sm);
    }
  if (T3D_SceneMesh* sm = scene->MeshAt(marker.Shadow))
    sm->Constants.SetFloat(PIXEL, SREnergyRegister, "k_SREnergy", 0.3f, ARENA_SHADER_GROUPS);
  marker.State = {};
}

namespace {

bool LoadModelWith(TArena& arena, const TRulesTables* rules, const std::string& name, int32_t unitType,
                   TPersRenderAnimationData& model, int32_t code) {
  Personage_Clear(model);
  model.UnitType = unitType;
  T3D_Scene* scene = Arena_Scene(arena);
  if (rules == nullptr || scene == nullptr || unitType < -MaxUnitTypes || unitType > MaxUnitTypes)
    return false;
  const TUnit& type = rules->UnitTypeTable[unitType];
  const std::string base = ExtractBaseName(type.FileName.Get());
  int32_t& arenaSlot = ArenaBodySlots.try_emplace(unitType, -1).first->second;
  int32_t slot = arenaSlot >= 0 ? arenaSlot : type.ModelSlot;
  if (slot < 0 || arena.Render->Mesh_Get(slot) == nullptr) {
    slot = arenaSlot = LoadMesh(arena, MESH_SKINNED, arena.Folders.PersonagesFolder + base + ".D3D", base);
    if (slot < 0) return false;
  }
  model.BodyMeshSlot = slot;
  model.BodySceneMesh = scene->Mesh_Add(slot, name);
  T3D_SceneMesh& sm = *scene->MeshAt(model.BodySceneMesh);
  SetupBody(arena, sm, code, true, type.Material, type.AttackClass == AttackMagic);
  const std::string textures = TexturePrefix(arena, base);
  SetTextureIfFound(sm, textures + "_d.DDS", 0);
  SetTextureIfFound(sm, textures + "_s.DDS", 1);
  SetTextureIfFound(sm, textures + "_n.DDS", 2);
  return true;
}

// The items of a figure: each a scene mesh that wears its unit type's material, as the body does.
TEquipmentCreate ItemMeshMaker(TArena& arena, const TRulesTables& rules, int32_t unitType, int32_t code) {
  const TMaterialSettings material = rules.UnitTypeTable[unitType].Material;
  return [&arena, material, code](int32_t, int32_t meshSlot, int32_t, const std::string& itemName) {
    T3D_Scene* scene = Arena_Scene(arena);
    if (scene == nullptr) return -1;
    const int32_t index = scene->Mesh_Add(meshSlot, itemName);
    // A piece with bones is posed from its hard point's bone in its own joints: drawn without them it
    // would stand at the body's origin, its feet.
    if (T3D_SceneMesh* sm = scene->MeshAt(index)) {
      const T3D_Mesh* mesh = sm->GetMesh();
      SetupBody(arena, *sm, code, mesh != nullptr && !mesh->Skin.Bones.empty(), material, false);
    }
    return index;
  };
}

}  // namespace

bool Personage_LoadModel(TArena& arena, const std::string& name, int32_t unitType,
                         TPersRenderAnimationData& model, int32_t code) {
  return LoadModelWith(arena, Rules(), name, unitType, model, code);
}

bool Personage_Create(TArena& arena, const TRulesTables& rules, const std::string& name, const TUnit& u,
                      int32_t unitType, TPersRenderAnimationData& model, int32_t code) {
  if (!LoadModelWith(arena, &rules, name, unitType, model, code)) return false;
  T3D_Render& render = *arena.Render;
  const TPersonageRules personage{&rules, {}};
  Personage_InitAnimations(render, ArenaSceneName, personage, u, model);
  Personage_Build(render, ArenaSceneName, personage, u, model, code,
                  ItemMeshMaker(arena, rules, unitType, code));
  return true;
}

void BattlePersonage_Create(TArena& arena, const std::string& name, int32_t unitType, TUnitMarker& marker,
                            TPersRenderAnimationData& model, int32_t unit, int32_t side) {
  const int32_t code = Personage_PickCode(side, unit);
  const TRulesTables* rules = Rules();
  const TUnit* u = Battle_Unit(BattleModel().Record, side, unit);
  if (rules == nullptr || u == nullptr || !Personage_Create(arena, *rules, name, *u, unitType, model, code))
    return;
  T3D_Render& render = *arena.Render;
  const TPersonageRules personage{rules, {}};
  const TVec3 at{u->Position[0] - 1, u->Position[1], u->Position[2]};
  Personage_Place(render, ArenaSceneName, personage, model, 1.0f, float(double(u->Facing) / 10000.0), at.x,
                  at.y, at.z);
  HexMarker_Create(arena, name, {at.x, 0.02f, at.z}, code, marker, false);
  for (size_t i = 0; i < marker.Bars.size(); ++i)
    marker.Bars[i] = Sprite_Load(arena.Folders.InterfaceFolder + "Windows\\" + BarPictures[i] + ".DDS", true);
}

namespace {

// The summoned personages' idle starts: the screens' own generator, never the rules'.
std::mt19937 SummonRandom(54321);

}  // namespace

void BattlePersonage_Summoned(TArena& arena, int32_t side, int32_t unit) {
  const bool hero = side == BattleSideA;
  if (!hero && side != BattleSideB) return;
  const TBattleState& record = BattleModel().Record;
  const TBattleArmy& army = record.Sides[size_t(side - 1)];
  const int32_t count = std::clamp(army.UnitCount, 0, BattleUnitsPerSide);
  const TUnit* u = Battle_Unit(record, side, unit);
  if (unit < 1 || unit > count || u == nullptr || u->TypeIndex == 0 || Arena_Scene(arena) == nullptr) return;
  std::vector<TPersRenderAnimationData>& models = hero ? HeroModels : EnemyModels;
  std::vector<TUnitMarker>& markers = hero ? HeroMarkers : EnemyMarkers;
  if (models.size() < size_t(count)) models.resize(size_t(count));
  if (markers.size() < size_t(count)) markers.resize(size_t(count));
  TPersRenderAnimationData& model = models[size_t(unit - 1)];
  // A place summoned into twice shows only its newest personage.
  if (model.BodySceneMesh >= 0) Personage_Remove(arena, model);
  BattlePersonage_Create(arena, std::string(hero ? "Hero" : "Enemy") + "[" + std::to_string(unit) + "]",
                         u->TypeIndex, markers[size_t(unit - 1)], model, unit, side);
  if (model.BodySceneMesh < 0) return;
  const int32_t now = Clock_GetTime(true);
  if (!model.IdleName.empty())
    Personage_SetAnimation(model, model.IdleName, now - int32_t(SummonRandom() % 2500), true);
  Personage_Animate(*arena.Render, ArenaSceneName, model, now, 0);
  arena.SortPending = true;
}

bool Unit_ShootsDouble(const TUnit& unit) { return Weapon_StrikesTwice(WeaponKind(unit)); }

char Unit_SpecialAction(const TUnit& unit) {
  switch (static_cast<TBonusType>(unit.Stance)) {
    case TBonusType::pParry:
    case TBonusType::pCover:
    case TBonusType::pDefense:
      return '_';
    default:
      return 0;
  }
}

void Personage_Remove(TArena& arena, TPersRenderAnimationData& model) {
  T3D_Scene* scene = Arena_Scene(arena);
  Personage_DetachAll(arena.Render, ArenaSceneName, model, true);
  if (scene && model.BodySceneMesh >= 0 && scene->MeshAt(model.BodySceneMesh))
    scene->Mesh_Remove(model.BodySceneMesh);
  const int32_t slot = model.BodyMeshSlot, type = model.UnitType;
  Personage_Clear(model);
  if (slot < 0) return;
  for (const auto* list : {&HeroModels, &EnemyModels})
    for (const TPersRenderAnimationData& other : *list)
      if (&other != &model && other.BodyMeshSlot == slot) return;
  auto found = ArenaBodySlots.find(type);
  if (found != ArenaBodySlots.end() && found->second == slot) {
    ArenaBodySlots.erase(found);
    arena.Render->Mesh_Free(slot);
  }
}

void EffectPart_Load(TArena& arena, const std::string& effectsFolder, const std::string& effect,
                     int32_t index, TEffectPart& part) {
  T3D_Render* render = arena.Render;
  if (render == nullptr) return;
  const bool animated = !part.Animation.empty();
  const std::string slotName = effect + ".MESH[" + std::to_string(index) + "]";
  std::string file = effectsFolder + part.MeshFile + ".D3D";
  if (!FileFound(file)) file = effectsFolder + part.MeshFile + ".DAE";
  // A missing file leaves the slot empty with the loader's own error line: the part is not shown.
  if (!FileFound(file)) {
    Engine_AppendError("Effects_LoadDefinitions", file, "FILE NOT FOUND");
    return;
  }
  part.MeshSlot = render->Mesh_Create(animated ? MESH_SKINNED : MESH_NORMALMAPPED, slotName, 0);
  render->Mesh_Load(part.MeshSlot, file, part.MeshName, 1);
  T3D_Mesh* mesh = render->Mesh_Get(part.MeshSlot);
  if (mesh == nullptr) return;
  if (animated) {
    if (mesh->Skin.Animations.empty())
      mesh->LoadAnimation(effectsFolder + part.Animation, "anim");
    else
      mesh->Skin.Animations[0].Name = "anim";
  }
  if (!part.Texture.empty() && FileFound(effectsFolder + part.Texture + ".TGA"))
    mesh->SetTexture(effectsFolder + part.Texture + ".TGA", 0, 0);
  if (!part.TextureModification.empty() && FileFound(effectsFolder + part.TextureModification + ".TGA"))
    mesh->SetTexture(effectsFolder + part.TextureModification + ".TGA", 7, 0);
  constexpr float DegToRad = 0.017453292519943295f;
  mesh->World_Reset();
  if (part.Scale > 0) mesh->World_Scale(float(part.Scale) / 100);
  if (part.RotateG != 0) mesh->World_Rotate(0, float(part.RotateG) * DegToRad);
  if (part.RotateV != 0) mesh->World_Rotate(1, float(part.RotateV) * DegToRad);
  mesh->World_Translate(part.X, part.Y + 0.1f, part.Z);
}

int32_t EffectMesh_Add(TArena& arena, const TEffectPart& part, const std::string& name) {
  T3D_Scene* scene = Arena_Scene(arena);
  if (scene == nullptr || part.MeshSlot < 0 || arena.Render->Mesh_Get(part.MeshSlot) == nullptr) return -1;
  const int32_t index = scene->Mesh_Add(part.MeshSlot, name);
  T3D_SceneMesh& sm = *scene->MeshAt(index);
  const T3D_Mesh* mesh = sm.GetMesh();
  const bool skinned = mesh != nullptr && !mesh->Skin.Bones.empty();
  // Pick code 0: an effect never stands for a unit under the pointer.
  ViewConstants(arena, sm, *scene, 0);
  if (skinned)
    for (size_t b = 0; b < sm.SkinningMatrices.size() && b < size_t(ARENA_JOINT_SLOTS); ++b)
      sm.Constants.Add(VERTEX, 32 + 3 * int32_t(b), "Joint" + std::to_string(b), sm.SkinningMatrices[b]->m,
                       ARENA_SHADER_GROUPS);
  sm.Constants.SetVector4(PIXEL, 0, "k_AGSO", float(part.Ambient) / 100, float(part.Gamma) / 100, 1,
                          float(part.Occlusion) / 100, ARENA_SHADER_GROUPS);
  sm.Constants.SetVector4(PIXEL, 8, "k_NormalGloss", float(part.Normal) / 100, float(part.Specular) / 100, 0,
                          0, ARENA_SHADER_GROUPS);
  sm.Constants.SetFloat(PIXEL, SREnergyRegister, "k_SREnergy", 1.0f, ARENA_SHADER_GROUPS);
  const TVec4 tint = Arena_NormalizeColor(Arena_ColorVector(int32_t(part.TintColor)));
  sm.Constants.SetVector4(PIXEL, 21, "clr_str", tint.x, tint.y, tint.z, float(part.TintStrength) / 100,
                          ARENA_SHADER_GROUPS);
  sm.Constants.SetFloat(PIXEL, 22, "k_Alpha", 1, ARENA_SHADER_GROUPS);
  sm.Constants.SetVector4(PIXEL, 23, "k_TexAnimation", 0, 1, 1, 0, ARENA_SHADER_GROUPS);
  sm.Constants.SetVector4(PIXEL, 24, "k_TextureFX", 0, 0, 0, 0, ARENA_SHADER_GROUPS);
  sm.SetState(RS_CULL, part.Sides == 1 ? CULL_NONE : part.Sides == 2 ? CULL_CCW : CULL_CW);
  sm.SetState(RS_ZFUNC, 1);
  const bool blended = part.Blending == ebAlphaBlend || part.Blending == ebLinearAdd;
  // Out of both pick passes; blended parts are drawn after the figures they glow over.
  sm.Groups = agNoShadow | agArena | (blended ? agBlended : 0);
  sm.SortLayer = blended ? BlendedBodyLayer : part.Shadow ? 10 : 9;
  sm.SetShader(Shader(arena, skinned ? "Skinned_VS.bin" : "Normaled_VS.bin"), "MAIN", 1);
  sm.SetShader(Shader(arena, part.Blending == ebLinearAdd ? "Over_PS.bin" : "Normaled_PS.bin"), "MAIN", 0);
  sm.SetShader(Shader(arena, skinned ? "Picking_Skinned_VS.bin" : "Picking_VS.bin"), "CP_INDEX", 1);
  sm.SetShader(Shader(arena, part.Blending == ebNone ? "Picking_Index_PS.bin" : "Picking_Index_Alpha_PS.bin"),
               "CP_INDEX", 0);
  for (const char* pass : {"1DEPTH", "2DEPTH", "3DEPTH"}) {
    sm.SetShader(Shader(arena, skinned ? "Depth_Skinned_VS.bin" : "Depth_VS.bin"), pass, 1);
    sm.SetShader(Shader(arena, part.Blending == ebNone ? "Depth_PS.bin" : "Depth_Alpha_PS.bin"), pass, 0);
  }
  switch (part.Blending) {
    case ebAlphaTest:
      sm.SetState(RS_ALPHAMODE, arena.Info.UseAlfaTestATOC ? ALPHA_COVERAGE : ALPHA_TEST);
      sm.SetState(RS_ZWRITE, 1);
      break;
    case ebAlphaBlend:
      Blended(sm);
      sm.SetState(RS_ZWRITE, 1);
      break;
    case ebLinearAdd:
      // Added to what lies behind, writing no depth: the figure inside the glow still shows.
      sm.SetState(RS_ALPHAMODE, ALPHA_BLEND);
      sm.SetState(RS_SRCBLEND, BLEND_SRCALPHA), sm.SetState(RS_DESTBLEND, DEST_ONE);
      sm.SetState(RS_ZWRITE, 0);
      break;
    default:
      sm.SetState(RS_ALPHAMODE, 0);
      sm.SetState(RS_ZWRITE, 1);
      break;
  }
  // Hidden until its show task.
  sm.Drawable = 0;
  return index;
}

void BattleScene_BuildIn(TArena& arena) {
  BattleLog_Clear();
  if (BattleCalls.InitiativeBar_Refresh) BattleCalls.InitiativeBar_Refresh();
  if (BattleWindow.Window && BattleWindow.Field) BattleWindow.Window->BringToFront(BattleWindow.Field.get());
  T3D_Scene* scene = Arena_Scene(arena);
  if (scene == nullptr || arena.Render == nullptr) return;
  LoadMarkerMeshes(arena);
  const TBattleState& record = BattleModel().Record;
  struct TSide {
    int32_t side;
    const char* name;
    std::vector<TPersRenderAnimationData>& models;
    std::vector<TUnitMarker>& markers;
  };
  for (TSide s : {TSide{BattleSideA, "Hero", HeroModels, HeroMarkers},
                  TSide{BattleSideB, "Enemy", EnemyModels, EnemyMarkers}}) {
    s.models.assign(BattleUnitsPerSide, {});
    s.markers.assign(BattleUnitsPerSide, {});
    for (int32_t i = 1; i <= BattleUnitsPerSide; ++i) {
      const TUnit* u = Battle_Unit(record, s.side, i);
      if (u == nullptr || u->TypeIndex == 0) continue;
      BattlePersonage_Create(arena, std::string(s.name) + "[" + std::to_string(i) + "]", u->TypeIndex,
                             s.markers[size_t(i - 1)], s.models[size_t(i - 1)], i, s.side);
    }
  }
  CellMarkers.assign(BattleField_Cells().size(), {});
  for (size_t k = 0; k < BattleField_Cells().size(); ++k) {
    const TFieldCell& cell = BattleField_Cells()[k];
    const TVec3 at = Cell_ToWorld(cell.X, cell.Y);
    HexMarker_Create(arena, CellMarker_Name(cell), {at.x - 1, 0, at.z}, Cell_PickCode(cell.X, cell.Y),
                     CellMarkers[k], true);
  }
  // The personages idle out of step with each other.
  const int32_t now = Clock_GetTime(true);
  std::mt19937 random(12345);
  for (auto* list : {&HeroModels, &EnemyModels})
    for (TPersRenderAnimationData& model : *list)
      if (model.BodySceneMesh >= 0) {
        const int32_t start = now - int32_t(random() % 2500);
        if (!model.IdleName.empty()) Personage_SetAnimation(model, model.IdleName, start, true);
        // Posed at once: an unposed skin has no bones to draw with.
        Personage_Animate(*arena.Render, ArenaSceneName, model, now, 0);
      }
  DirectionArrow = MarkerMesh_Add(arena, ArrowSlot, "Direction_Arrow", 0);
  if (T3D_SceneMesh* sm = scene->MeshAt(DirectionArrow)) {
    sm->Drawable = 0;
    sm->SortLayer = MarkerLayer;
    Blended(*sm);
    OutOfPick(*sm);
    sm->SetTexture(arena.Folders.InterfaceFolder + "Common\\Selections\\Arrow.DDS", 0, 1);
    sm->Constants.SetFloat(PIXEL, SREnergyRegister, "k_SREnergy", 1.0f, ARENA_SHADER_GROUPS);
  }
  // The windows' picture, drawn by the arena's own GUI pass, laid over the field.
  const int32_t quad = ArenaScene_CreateGuiQuad(SupportRender(), agNoShadow | agArena | agHexField);
  const T3D_RenderPass* gui = scene->RenderPass_Find("GUI");
  if (T3D_SceneMesh* sm = scene->MeshAt(quad); sm != nullptr && gui != nullptr && gui->Target >= 0) {
    T3D_SceneMeshTexture texture;
    texture.Slot = gui->Target, texture.Stage = 0, texture.Clamp = 1;
    sm->Textures.assign(1, texture);
  }
  // Sorted by the screen at its next frame, on the main thread.
  arena.SortPending = true;
  BattleLog.Queue.clear();
  BetaLog_GuiEvent("Battle_Window", GUI_WND_SHOW);
}

namespace {

TUnitMarker* MarkerOf(int32_t side, int32_t unit) {
  std::vector<TUnitMarker>& list = side == BattleSideA ? HeroMarkers : EnemyMarkers;
  return unit >= 1 && size_t(unit) <= list.size() ? &list[size_t(unit - 1)] : nullptr;
}

void ApplyMarker(int32_t side, int32_t unit, const TMarkerView& view, bool retexture) {
  TArena& arena = GameArena();
  T3D_Scene* scene = Arena_Scene(arena);
  TUnitMarker* marker = MarkerOf(side, unit);
  if (scene == nullptr || marker == nullptr) return;
  const std::string picture = Marker_PictureName(view.Kind, view.Aimed);
  const std::string common = arena.Folders.InterfaceFolder + "Common\\";
  const uint8_t shown = view.Shown && !picture.empty() ? 1 : 0;
  for (const int32_t index : {marker->Border, marker->Shadow}) {
    T3D_SceneMesh* sm = scene->MeshAt(index);
    if (sm == nullptr) continue;
    sm->Drawable = shown;
    sm->World_Reset();
    sm->World_Translate(view.X, view.Y, view.Z);
    if (retexture && !picture.empty())
      sm->SetTexture(common + picture + (index == marker->Shadow ? "-darken" : "") + ".DDS", 0, 1);
  }
  if (T3D_SceneMesh* sm = scene->MeshAt(marker->Border))
    sm->Constants.SetFloat(PIXEL, SREnergyRegister, "k_SREnergy", view.Kind == 1 ? 1.0f : 0.6f,
                           ARENA_SHADER_GROUPS);
  // The ring goes with its frame, under the unit wherever it now stands.
  for (const TMarkerFill& fill : marker->Fill)
    if (T3D_SceneMesh* sm = scene->MeshAt(fill.SceneMesh)) {
      sm->Drawable = shown;
      sm->World_Reset();
      sm->World_Translate(view.X, view.Y, view.Z);
    }
  arena.PassesDirty = true;
}

// Frames whose pick passes were drawn and read back since the player's choice began.
int32_t FreshPicks = 0;

// The script driver's field point: the awaited turn's target once the picks show this turn.
int32_t ScriptFieldPoint(std::string_view item, int32_t& x, int32_t& y) {
  TGUI_GraphicWindow* window = BattleWindow.Window.get();
  const TGUI_Window* top = GUI_Processor != nullptr ? GUI_Processor->TopWindow : nullptr;
  if (item != "target" || window == nullptr || top != window || Battle_IsOver()) return -1;
  // Not while figures still move: the picks would show them where they were.
  if (BattleStepState != 1 || FreshPicks < 2 || BattleModel().Record.TimelineCount != 0) return 0;
  const auto open = [window](int32_t px, int32_t py) {
    for (const TGUI_Object* o : window->Objects)
      if (o != nullptr && o != BattleWindow.Field.get() && o->Visible != 0 && o->Input != 0 && px >= o->X &&
          py >= o->Y && px < o->X + o->Width && py < o->Y + o->Height)
        return false;
    return true;
  };
  TBattle battle = Battle_Current();
  if (Field_FindClickPoint(battle, CurrentTurn, Field_ReadPick, open, GameArena().GuiWidth,
                           GameArena().GuiHeight, x, y))
    return 1;
  // Nothing on the field to act on (a fighter with no enemy in reach): the action bar's wait, as a
  // player would take it.
  for (int32_t i = 0; i < ActionSlotCount; ++i) {
    const TGUI_Button* button = BattleWindow.SlotButtons[size_t(i)].get();
    if (ActionSlots[size_t(i)].Kind != SlotWait || !ActionSlots[size_t(i)].ButtonInput || button == nullptr ||
        button->Visible == 0)
      continue;
    x = button->X + button->Width / 2, y = button->Y + button->Height / 2;
    return 1;
  }
  return 0;
}

}  // namespace

void BattlePersonage_Fallen(TArena& arena, int32_t side, int32_t unit) {
  T3D_Scene* scene = Arena_Scene(arena);
  const TPersRenderAnimationData* model = Battle_Model(side, unit);
  if (scene == nullptr || model == nullptr) return;
  auto lay = [scene](int32_t index) {
    if (T3D_SceneMesh* sm = scene->MeshAt(index)) sm->SortLayer = FallenLayer;
  };
  lay(model->BodySceneMesh);
  for (const TWeaponData& point : model->HardPoints) lay(point.SceneMesh);
  arena.SortPending = true;
}

namespace {

// The effects manager's arena with the battle's figures: a unit's personage is the entry of its
// side's model list, placed at the battle position the rules keep for it.
class TBattleEffectsWorld : public TArenaEffectsWorld {
 public:
  TBattleEffectsWorld(TArena& arena, const TPersonageRules& rules) : TArenaEffectsWorld(arena, rules) {}
  TPersRenderAnimationData* Personage(int32_t side, int32_t unit) override {
    TPersRenderAnimationData* model = Battle_Model(side, unit);
    return model != nullptr && model->BodySceneMesh >= 0 ? model : nullptr;
  }
  bool UnitPlace(int32_t side, int32_t unit, TVec3& position, int32_t& angle) override {
    const TUnit* u = Battle_Unit(BattleModel().Record, side, unit);
    if (u == nullptr) return false;
    position = {u->Position[0], u->Position[1], u->Position[2]};
    angle = int32_t(std::clamp<int64_t>(u->Facing, INT32_MIN, INT32_MAX));
    return true;
  }
  void RebuildPersonage(int32_t side, int32_t unit, int32_t pick, TPersRenderAnimationData& record) override {
    const TRulesTables* rules = Rules();
    const TUnit* u = Battle_Unit(BattleModel().Record, side, unit);
    if (rules == nullptr || u == nullptr || arena_.Render == nullptr || record.UnitType < -MaxUnitTypes ||
        record.UnitType > MaxUnitTypes)
      return;
    const TPersonageRules personage{rules, {}};
    Personage_Build(*arena_.Render, ArenaSceneName, personage, *u, record, pick,
                    ItemMeshMaker(arena_, *rules, record.UnitType, pick));
  }
};

// The rules the effects manager places the figures with: this battle's, taken anew each frame.
const TPersonageRules& BattlePersonageRules() {
  static TPersonageRules rules;
  rules.Rules = Rules();
  return rules;
}

// The idle starts of the standing figures: the screens' own generator, never the rules'.
std::mt19937 IdleRandom(24680);

}  // namespace

void Personages_AnimateAll(TArena& arena, int32_t now) {
  if (arena.Render == nullptr || Arena_Scene(arena) == nullptr) return;
  for (auto* list : {&HeroModels, &EnemyModels})
    for (TPersRenderAnimationData& model : *list) {
      if (model.BodySceneMesh < 0) continue;
      const TAllAnimData& body = model.Body;
      const TAnimData* current = body.Current >= 0 && size_t(body.Current) < body.List.size()
                                     ? &body.List[size_t(body.Current)]
                                     : nullptr;
      if (current != nullptr && body.Current == model.StandIndex) {
        // A figure that stood long enough fidgets; each waits its own while.
        if (now - current->StartTime > 2500 + int32_t(IdleRandom() % 1000) && !model.IdleName.empty())
          Personage_SetAnimation(model, model.IdleName, now, true);
      } else if (current != nullptr && body.Current != model.DeathIndex && current->EndTime < now &&
                 !model.StandName.empty()) {
        Personage_SetAnimation(model, model.StandName, now, true);
      }
      current = body.Current >= 0 && size_t(body.Current) < body.List.size()
                    ? &body.List[size_t(body.Current)]
                    : nullptr;
      // The fallen keep their last pose.
      const bool still = current == nullptr || (body.Current == model.DeathIndex && current->EndTime < now);
      Personage_Animate(*arena.Render, ArenaSceneName, model, now, still ? 2 : 0);
    }
}

namespace {

std::string Fixed(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(v));
  return text;
}

// The unit's figure on the screen: the box from its feet to above its head, as shares of the
// screen; empty when it is out of view.
std::string FigureBox(const TArena& arena, int32_t side, int32_t unit) {
  const TUnit* u = Battle_Unit(BattleModel().Record, side, unit);
  float fx = 0, fy = 0, hx = 0, hy = 0;
  if (u == nullptr ||
      !Arena_ProjectPoint(arena, {u->Position[0] - 1, u->Position[1], u->Position[2]}, fx, fy) ||
      !Arena_ProjectPoint(arena, {u->Position[0] - 1, u->Position[1] + 2.2f, u->Position[2]}, hx, hy))
    return {};
  const float half =
      std::fabs(fy - hy) * 0.45f * float(arena.ScreenHeight) / float(std::max(arena.ScreenWidth, 1));
  return Fixed(std::min(fx, hx) - half) + "," + Fixed(hy) + "," + Fixed(std::max(fx, hx) + half) + "," +
         Fixed(fy);
}

// "report battle": what the battle screen is doing, for the program tests.
std::string BattleReport() {
  TGUI_GraphicWindow* window = BattleWindow.Window.get();
  if (window == nullptr || (window->State != GUI_WND_ACTIVE && window->State != GUI_WND_COVERED))
    return "none settled";
  const TArena& arena = GameArena();
  const TBattleState& record = BattleModel().Record;
  std::string out = "state=" + std::to_string(BattleStepState) + " over=" + (Battle_IsOver() ? "1" : "0") +
                    " turns=" + std::to_string(BattleTurnsPlayed) +
                    " tasks=" + std::to_string(BattleEffects.Tasks.size()) +
                    " timeline=" + std::to_string(record.TimelineCount) +
                    " pages=" + std::to_string(BattleLog.Pages.size());
  int32_t pending = 0;
  for (const TBattleLog::TEntry& e : BattleLog.Queue) pending += e.Due > 0;
  out += " logpending=" + std::to_string(pending);
  // Settled: the field awaits the player with every step played out, or the battle is over.
  if (Battle_IsOver() || (BattleStepState == 1 && BattleEffects.Tasks.empty() && record.TimelineCount == 0))
    out += " settled";
  const TSceneInfo& info = arena.Info;
  uint64_t hash = 1469598103934665603ull;
  for (float v : info.CameraMatrix.m) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
  }
  out += " camera=" + std::to_string(hash);
  const int32_t side = BattleLastSide, unit = BattleLastUnit;
  const TPersRenderAnimationData* model = Battle_Model(side, unit);
  const T3D_SceneMesh* body = model != nullptr && Arena_Scene(arena) != nullptr
                                  ? Arena_Scene(arena)->MeshAt(model->BodySceneMesh)
                                  : nullptr;
  if (body != nullptr && Battle_Unit(record, side, unit) != nullptr) {
    const TCell cell = BattleUnit_Cell(record, side, unit);
    const TVec3 at = Cell_ToWorld(cell.X, cell.Y);
    const std::string& anim =
        model->Body.Current >= 0 && size_t(model->Body.Current) < model->Body.List.size()
            ? model->Body.List[size_t(model->Body.Current)].Name
            : std::string();
    out += " actor=" + std::to_string(side) + ":" + std::to_string(unit) +
           " body=" + Fixed(body->World(0, 3)) + "," + Fixed(body->World(2, 3)) + " cell=" + Fixed(at.x - 1) +
           "," + Fixed(at.z) + " walking=" + (anim.find("walk") != std::string::npos ? "1" : "0") +
           " blow=" + (anim.find("attack") != std::string::npos ? "1" : "0");
  }
  // A spell's effect part shown on a figure, and where that figure stands on the screen.
  for (const TEffectEntry& e : BattleEffects.Entries) {
    if (e.Kind != ekMesh || !e.InUse || !e.Visible || e.Target < 0 ||
        size_t(e.Target) >= BattleEffects.Entries.size())
      continue;
    const T3D_SceneMesh* part = Arena_Scene(arena) != nullptr ? Arena_Scene(arena)->MeshAt(e.Value) : nullptr;
    if (part == nullptr || part->Drawable == 0) continue;
    const TEffectEntry& target = BattleEffects.Entries[size_t(e.Target)];
    const std::string box = target.Kind == ekPersonage ? FigureBox(arena, target.Value, target.Unit) : "";
    if (box.empty()) continue;
    return out + " effect=on effectunit=" + std::to_string(target.Value) + ":" + std::to_string(target.Unit) +
           " effectbox=" + box;
  }
  return out + " effect=off";
}

// "report telemetry": the battle's records in the play record so far: battles, the hero's army
// after them, the battle window shown and hidden, the battle menu's, and the action bar's values.
std::string TelemetryReport() {
  const std::vector<uint8_t> data = BetaLog_StatData();
  int32_t battles = 0, after = 0, shown = 0, hidden = 0, menu = 0, actions = 0;
  const int32_t whole = BetaLog_WholeRecords(data.data(), int32_t(data.size()));
  for (int32_t at = 0; at + 3 <= whole;) {
    uint16_t length = 0;
    std::memcpy(&length, data.data() + at, 2);
    const uint8_t kind = data[size_t(at) + 2];
    // A window record names its window after length, kind, stamp, minutes and code, ended by a 0.
    std::string name = length > 15 ? std::string(data.begin() + at + 15, data.begin() + at + length) : "";
    name.resize(std::min(name.size(), name.find('\0')));
    battles += kind == BetaKind_BattleStart;
    after += kind == BetaKind_ArmyAfterBattle;
    shown += kind == BetaKind_WindowShow && name == "Battle_Window";
    hidden += kind == BetaKind_WindowHide && name == "Battle_Window";
    menu += (kind == BetaKind_WindowShow || kind == BetaKind_WindowHide) && name == "BattleMenu_Window";
    actions += kind == BetaKind_BattleWait || kind == BetaKind_BattleItem || kind == BetaKind_BattleSpell ||
               kind == BetaKind_BattleAbility;
    at += length;
  }
  return "battles=" + std::to_string(battles) + " armyafter=" + std::to_string(after) +
         " battleshown=" + std::to_string(shown) + " battlehidden=" + std::to_string(hidden) +
         " menu=" + std::to_string(menu) + " actions=" + std::to_string(actions);
}

}  // namespace

void BattleScene_Install() {
  Script_Reporters["battle"] = BattleReport;
  Script_Reporters["telemetry"] = TelemetryReport;
  static TBattleEffectsWorld world(GameArena(), BattlePersonageRules());
  BattleEffects.World = &world;
  EffectMeshMaker = [](const TEffectDef&, const TEffectPart& part, const std::string& name) {
    return EffectMesh_Add(GameArena(), part, name);
  };
  // The spells' effects are read with the rules at start, their sounds with the other sounds.
  LoadingHooks.LoadEffects = [] {
    TArena& arena = GameArena();
    Effects_LoadDefinitions(
        arena.ProgramFolder, GameRules(),
        [&arena](const std::string& folder, const std::string& effect, int32_t index, TEffectPart& part) {
          EffectPart_Load(arena, folder, effect, index, part);
        });
  };
  LoadingHooks.LoadEffectSounds = [] {
    std::vector<std::string> names;
    for (const TEffectDef& def : EffectDefs) names.push_back(def.Name);
    const std::vector<int32_t> sounds = Sound_LoadEffectSounds(names);
    for (size_t i = 0; i < EffectDefs.size() && i < sounds.size(); ++i) EffectDefs[i].Sound = sounds[i];
  };
  Script_FieldPoint = ScriptFieldPoint;
  BattleScene_Build = [](int32_t) { BattleScene_BuildIn(GameArena()); };
  Marker_Apply = ApplyMarker;
  Field_ReadPick = [](int32_t x, int32_t y) { return BattleScene_ReadPick(GameArena(), x, y); };
  BattleCalls.Scene_MarkChanged = [] {
    TArena& arena = GameArena();
    arena.PassesDirty = arena.PipeDirty = true;
  };
  BattleCalls.Personage_Summoned = [](int32_t side, int32_t unit) {
    BattlePersonage_Summoned(GameArena(), side, unit);
  };
  BattleCalls.Personage_Fallen = [](int32_t side, int32_t unit) {
    BattlePersonage_Fallen(GameArena(), side, unit);
  };
  BattleCalls.Unit_ShootsDouble = [](int32_t side, int32_t unit) {
    const TUnit* u = Battle_Unit(BattleModel().Record, side, unit);
    return u != nullptr && Unit_ShootsDouble(*u);
  };
  BattleCalls.Unit_SpecialAction = [](int32_t side, int32_t unit) {
    const TUnit* u = Battle_Unit(BattleModel().Record, side, unit);
    return u != nullptr ? Unit_SpecialAction(*u) : char(0);
  };
}

namespace {
const char* const PickPasses[2] = {"CP_INDEX", "CP_DIRECT"};
}  // namespace

void BattleScene_Pass(TArena& arena, int32_t now) {
  // The timeline's tasks first: they start the animations and move the figures this frame shows,
  // placed with this battle's rules (their items' scales).
  BattlePersonageRules();
  BattleEffects.Update(now);
  BattleLog_Update(now);
  Personages_AnimateAll(arena, now);
  Arena_AnimateObjects(arena, int32_t(GetGameTime(false)));
  ArenaScene_Refresh(arena);
  // The victory screen stands over the field once the battle is over.
  if (!Battle_IsOver()) UnitOverlay_DrawAll(arena);
}

void ArenaScene_Refresh(TArena& arena) {
  T3D_Scene* scene = Arena_Scene(arena);
  if (scene == nullptr) return;
  scene->UpdateAttachments();
  const bool sort = arena.SortPending;
  const bool passes = arena.PassesDirty || sort;
  if (sort) scene->Mesh_Sort("PIPE");
  if (passes)
    for (const char* name : {"CP_INDEX", "CP_DIRECT", "1DEPTH", "2DEPTH", "3DEPTH", "MAIN", "PIPE"})
      if (T3D_RenderPass* pass = scene->RenderPass_Find(name)) pass->Invalidate();
  // The other passes take their meshes' visibility from "PIPE", which is never drawn itself.
  if (passes || arena.PipeDirty)
    if (T3D_RenderPass* pipe = scene->RenderPass_Find("PIPE")) pipe->Pipeline_Calculate();
  arena.SortPending = arena.PassesDirty = arena.PipeDirty = false;
}

bool Arena_ProjectPoint(const TArena& arena, const TVec3& point, float& sx, float& sy) {
  // World to the camera's frame, the eye's look, then the projection: as the passes draw.
  const TSceneInfo& info = arena.Info;
  const TMatrix4 m = Matrix_Multiply(Matrix_Multiply(info.CameraMatrix, info.ViewMatrix), info.ProjMatrix);
  const TVec4 clip = Vec4_Transform({point.x, point.y, point.z, 1}, m);
  const float w = std::fabs(clip.w);
  if (w == 0) return false;
  sx = (clip.x / w + 1) / 2, sy = 1 - (clip.y / w + 1) / 2;
  const float sz = (clip.z / w + 1) / 2;
  return sz > 0 && sz < 1;
}

bool UnitOverlay_Place(const TArena& arena, int32_t side, int32_t unit, int32_t& x, int32_t& y) {
  const TUnit* u = Battle_Unit(BattleModel().Record, side, unit);
  if (u == nullptr || u->Health <= 0 || arena.GuiWidth <= 0 || arena.GuiHeight <= 0) return false;
  float head = u->Mounted != 0 ? 2.7f : 1.8f;
  if (const TRulesTables* rules = Rules();
      rules && u->TypeIndex >= -MaxUnitTypes && u->TypeIndex <= MaxUnitTypes)
    if (const int32_t scale = rules->UnitTypeTable[u->TypeIndex].Material.Scale; scale != 0 && scale != 100)
      head = head * float(scale) / 100;
  float sx = 0, sy = 0;
  if (!Arena_ProjectPoint(arena, {u->Position[0] - 1, u->Position[1] + head + 0.2f, u->Position[2]}, sx, sy))
    return false;
  x = int32_t(std::lrint(float(arena.GuiWidth) * sx)) - 32;
  y = int32_t(std::lrint(float(arena.GuiHeight) * sy - 4));
  return true;
}

int32_t BattleSide_CoatSprite(const TCampaignState& state, const TRulesTables& rules, int32_t army) {
  if (army < 0 || size_t(army) >= state.ArmyTable.size()) return -1;
  if (army <= state.ArmyCount) {
    const int32_t coat = state.ArmyTable[size_t(army)].CoatOfArms;
    return coat == 0 ? -1 : Coat_Sprite(rules.CoatSprites, coat, TCoatSize::Medium, "army", army);
  }
  const int32_t building = army - state.ArmyCount;
  if (size_t(building) >= state.BuildingStateTable.size()) return -1;
  const int32_t coat = state.BuildingStateTable[size_t(building)].CoatOfArms;
  return coat == 0 ? -1 : Coat_Sprite(rules.CoatSprites, coat, TCoatSize::Large, "building", building);
}

void UnitOverlay_DrawAll(const TArena& arena) {
  const TBattleScreenModel& model = BattleModel();
  for (const int32_t side : {BattleSideA, BattleSideB}) {
    const std::vector<TUnitMarker>& markers = side == BattleSideA ? HeroMarkers : EnemyMarkers;
    const int32_t coat = model.Session != nullptr && side >= 1 && side <= BattleSides
                             ? BattleSide_CoatSprite(model.Session->State, model.Session->Rules,
                                                     model.Record.Sides[size_t(side - 1)].ArmyId)
                             : -1;
    for (int32_t i = 1; i <= int32_t(markers.size()); ++i) {
      const TUnit* u = Battle_Unit(model.Record, side, i);
      const TUnitMarker& m = markers[size_t(i - 1)];
      int32_t x = 0, y = 0;
      if (u == nullptr || !UnitOverlay_Place(arena, side, i, x, y)) continue;
      TPersIcon::DrawBars(3, *u, m.Bars[0], m.Bars[1], m.Bars[2], x, y, 200, m.Bars[3], m.Bars[4]);
      if (coat >= 0) Screen_DrawSprite(coat, x - 22, y - 8, 200);
    }
  }
}

void BattleScene_EnablePick(TArena& arena, bool enabled) {
  if (T3D_Scene* scene = Arena_Scene(arena))
    for (const char* name : PickPasses) scene->RenderPass_Enable(name, enabled);
  if (!enabled) FreshPicks = 0;
}

void BattleScene_CopyPick(TArena& arena) {
  T3D_Scene* scene = Arena_Scene(arena);
  if (scene == nullptr || arena.Render == nullptr) return;
  const int32_t copies[2] = {arena.PickIndexCopy, arena.PickDirectCopy};
  for (size_t i = 0; i < 2; ++i) {
    const T3D_RenderPass* pass = scene->RenderPass_Find(PickPasses[i]);
    if (pass != nullptr && pass->Target >= 0 && copies[i] >= 0)
      arena.Render->Texture_GetRenderTargetData(pass->Target, copies[i]);
  }
  ++FreshPicks;
}

TFieldPick BattleScene_ReadPick(const TArena& arena, int32_t x, int32_t y) {
  TFieldPick pick;
  if (arena.Render == nullptr || arena.GuiWidth <= 0 || arena.GuiHeight <= 0) return pick;
  const int32_t px = int32_t(int64_t(x) * ArenaPickSize / arena.GuiWidth);
  const int32_t py = int32_t(int64_t(y) * ArenaPickSize / arena.GuiHeight);
  if (px < 0 || py < 0 || px >= ArenaPickSize || py >= ArenaPickSize) return pick;
  uint16_t body = 0, marker = 0;
  if (arena.PickIndexCopy >= 0) arena.Render->Texture_GetPixel(arena.PickIndexCopy, px, py, &body);
  if (arena.PickDirectCopy >= 0) arena.Render->Texture_GetPixel(arena.PickDirectCopy, px, py, &marker);
  // The sub-hexes lie in the bodies' pass too: there a cell's code is no body.
  constexpr int32_t CellSide = 3;
  pick.Body = ((body >> 5) & 63) == CellSide ? 0 : body;
  pick.Marker = marker;
  return pick;
}

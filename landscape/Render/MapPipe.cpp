/*
 * Builds the map scene's render passes, keeps their matrices, regions and constants up to date,
 * and sends light and material values to the shaders. MapPipe_Create adds the passes, hands them
 * addresses of matrices in TMapPipe, then calls MapPipe_Resize and last MapPipe_UpdateCamera,
 * which needs the view size. Because of those addresses a camera update reaches the passes without
 * binding again, and the TMapPipe must stay in place while the scene lives. The later calls find
 * the scene and its passes by name, so a pass name is a key shared across the functions.
 * MapPipe_SetLightConstants works from change flags and clears them once their meshes are written.
 */
#include "landscape/Render/MapPipe.h"

#include <cmath>

#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/Render/MapSceneArmies.h"
#include "platform/Video/VideoTypes.h"

namespace {

// These values pick the shader stage in the constant, slot and shader calls.
enum : uint8_t { PIXEL = 0, VERTEX = 1 };
// The clear modes are bits: CLEAR_BOTH (3) is CLEAR_TARGET (1) plus CLEAR_DEPTH (2).
enum : int32_t { CLEAR_NONE = 0, CLEAR_TARGET = 1, CLEAR_DEPTH = 2, CLEAR_BOTH = 3 };
constexpr double kHalfPi = 1.57079632679489661923;

// Each texture stage has two bits of filter state, so stage 3 sits six bits above RS_FILTER0.
int32_t Filter(int32_t stage) { return RS_FILTER0 << (2 * stage); }

// Folder and file name are joined as they are, so the folder string must already end with its
// separator.
void Shaders(T3D_RenderPass& pass, const TMapRenderHost& host, const std::string& vs, const std::string& ps) {
  pass.SetShader(host.Folders.LandscapeShadersFolder + vs, VERTEX, MAP_SHADER_GROUPS);
  pass.SetShader(host.Folders.LandscapeShadersFolder + ps, PIXEL, MAP_SHADER_GROUPS);
}

// Joint i takes three registers from 32 + 3 * i: Joint0 has 32 to 34, Joint69 has 239 to 241.
// Other vertex constants of a pass that calls this must therefore stay below register 32.
void Joints(T3D_RenderPass& pass) {
  for (int32_t i = 0; i < MAP_JOINT_SLOTS; ++i)
    pass.SetConstantSlot(VERTEX, 32 + 3 * i, "Joint" + std::to_string(i), 3);
}

// The names cross here: the pass's view matrix is MapCameraMatrix (world to the camera's frame)
// and its camera matrix is MapViewMatrix (the look-at from the camera distance). Addresses are
// passed, so MapPipe_UpdateCamera only has to rewrite the fields.
void CameraMatrices(T3D_RenderPass& pass, TMapPipe& pipe) {
  pass.SetViewMatrix(&pipe.MapCameraMatrix);
  pass.SetCameraMatrix(&pipe.MapViewMatrix);
  pass.SetProjMatrix(&pipe.MapProjMatrix);
}

// Passes holds pointers, so a returned reference stays good while further passes are added;
// MapPipe_Create relies on this when it reads the targets of earlier passes at its end.
T3D_RenderPass& AddPass(T3D_Scene& scene, const std::string& name, int32_t colour, int32_t depth, int32_t w,
                        int32_t h) {
  return *scene.Passes[scene.RenderPass_Add(name, colour, depth, w, h)];
}

// Each living army's figure: the body takes the material of the unit type it shows, every
// equipment part that of its item, both scaled by the light's army factors.
template <typename TWrite>
void ArmyMaterials(T3D_Scene& scene, const TMapArmies& armies, const std::array<float, 6>& a,
                   TWrite&& write) {
  const TRulesTables* rules = armies.Rules.Rules;
  // Without rule tables or a source of army data there is nothing to look up, and the figures keep
  // the constants they have.
  if (!rules || !armies.Source) return;
  // Writes one figure part. A negative index stands for a part without a scene mesh and is
  // skipped.
  auto part = [&](int32_t index, const TMaterialSettings& m) {
    T3D_SceneMesh* sm = index >= 0 ? scene.MeshAt(index) : nullptr;
    if (!sm) return;
    // Material values are percentages multiplied by the light's factor: an Ambient of 50 with a
    // factor of 1.2 gives 0.6. The third component is the exception, taking the light's factor
    // alone with no share from the material.
    write(*sm, TMaterialConstants{{float(m.Ambient) * a[0] / 100, float(m.Gamma) * a[1] / 100, a[2],
                                   float(m.Occlusion) * a[3] / 100},
                                  {float(m.Normal) * a[4] / 100, float(m.Specular) * a[5] / 100, 0, 0}});
    // This constant and the colour below come from the material alone, so they bypass the shared
    // write function, which knows just the two light-dependent vectors.
    sm->Constants.SetFloat(PIXEL, 10, "k_SREnergy", float(m.SpecularSRE) / 100, MAP_SHADER_GROUPS);
    sm->Constants.SetVector4(PIXEL, 21, "clr_str", m.ColorBlue, m.ColorGreen, m.ColorRed,
                             float(m.ColorizationStrength) / 100, MAP_SHADER_GROUPS);
  };
  // The position in ArmyRenderTable is also the number handed to Source, so both must count armies
  // the same way.
  for (size_t n = 0; n < armies.ArmyRenderTable.size(); ++n) {
    TArmyOnMap army;
    if (!armies.Source(int32_t(n), army) || !army.Alive) continue;
    const TPersRenderAnimationData& figure = armies.ArmyRenderTable[n].Figure;
    // Negative unit types are valid, so UnitTypeTable has to accept indices from -MaxUnitTypes to
    // MaxUnitTypes. A type outside that range skips the body, but the equipment is still handled.
    if (figure.UnitType >= -MaxUnitTypes && figure.UnitType <= MaxUnitTypes)
      part(figure.BodySceneMesh, rules->UnitTypeTable[figure.UnitType].Material);
    // Items count from 1; an item number of 0 gets no material.
    for (const TWeaponData& equipment : figure.HardPoints)
      if (equipment.Item >= 1 && equipment.Item <= MaxItems)
        part(equipment.SceneMesh, rules->ItemTable[equipment.Item].Material);
  }
}

}  // namespace

bool MapFigure_FitsJoints(const T3D_Mesh& mesh) {
  // Exactly MAP_JOINT_SLOTS bones still fit. The error text spells the limit out as 70, so it has
  // to change together with the constant.
  if (mesh.Skin.Bones.size() <= size_t(MAP_JOINT_SLOTS)) return true;
  Engine_AppendError("MapFigure_FitsJoints", mesh.MeshName, "MORE THAN 70 JOINTS");
  return false;
}

// Looks the scene up by name on each call instead of using the stored Scene index. The result is
// null without a renderer, and callers must test for that.
T3D_Scene* MapPipe_Scene(const TMapRenderHost& host) {
  return host.Render ? host.Render->Scene_Find(MapSceneName) : nullptr;
}

// Needs ViewWidth and ViewHeight, so after MapPipe_Resize it has to run again before the
// projection takes the new aspect ratio. Example for the tilt: a pitch of pi/2 gives a rotation of
// 0, so the camera looks straight down, and smaller pitches tilt it towards the horizon.
void MapPipe_UpdateCamera(TMapPipe& pipe) {
  // World to the camera's frame: the point it turns about to the origin, turned by the yaw about
  // the vertical, then tilted by pi/2 - pitch, so that the eye looks down from (0, distance, 0).
  pipe.MapCameraMatrix = Matrix_Multiply(
      Matrix_Multiply(Matrix_Translation(-pipe.MapCameraPos.x, -pipe.MapCameraPos.y, -pipe.MapCameraPos.z),
                      Matrix_RotationY(pipe.MapCameraYaw)),
      Matrix_RotationX(float(kHalfPi) - pipe.MapCameraPitch));
  Matrix_Inverse(pipe.MapCameraMatrix, pipe.MapInvCameraMatrix);
  Matrix_LookAt({0, pipe.MapCameraDistance, 0}, {0, 0, 0}, {0, 1, 0}, pipe.MapViewMatrix);
  // A view without a size counts as 1 x 1, which keeps h / w from dividing by zero.
  const float w = float(pipe.ViewWidth > 0 ? pipe.ViewWidth : 1),
              h = float(pipe.ViewHeight > 0 ? pipe.ViewHeight : 1);
  // The depth range grows with the distance. At distance 100 it runs from 1 to 2400; at distance 5
  // the near plane would be 0.05 and is held at 0.1, while the far plane is 2020.
  const float zFar = pipe.MapCameraDistance * 4 + 2000;
  Matrix_Perspective(pipe.MapCameraViewAngle, h / w, std::max(0.1f, pipe.MapCameraDistance * 0.01f), zFar,
                     pipe.MapProjMatrix);
  pipe.MapCameraChanged = 1;
}

// Returns false without a renderer or when the scene can't be fetched; the pipe's sizes and some
// fields may have been set by then.
bool MapPipe_Create(TMapPipe& pipe, const TMapRenderHost& host, int32_t viewWidth, int32_t viewHeight) {
  T3D_Render* render = host.Render;
  if (!render) return false;
  const bool editor = host.Editor();
  pipe.PipeWidth = render->ScreenWidth, pipe.PipeHeight = render->ScreenHeight;
  pipe.MapImageSize = editor ? 4096 : 2048;
  // The editor never gets the GUI pass, whatever the caller asked for. The pass order and the
  // overlay choice below both read this corrected value.
  pipe.GuiPass = !editor && pipe.GuiPass;
  // Scaling by (0.5, -0.5, 1), then the move to texel centres of the 1024 texel base.
  const float bias = 0.5f + 0.5f / float(pipe.ShadowTexelBase);
  // With the base of 1024 the bias is 0.5 + 0.5 / 1024 = 0.50048828. Projected x = -1 becomes
  // 0.00048828, half a texel, and x = 1 becomes 1.00048828. The negative y scale turns projection
  // space, where y points up, into texture space, where v points down.
  pipe.ProjPixelBias = Matrix_Multiply(Matrix_Scaling(0.5f, -0.5f, 1), Matrix_Translation(bias, bias, 0));
  pipe.Scene = render->Scene_Create(MapSceneName);
  T3D_Scene* scene = render->Scene_Get(pipe.Scene);
  if (!scene) return false;
  // The editor picks in a target as large as the pipe, the game in a fixed square one.
  // MapPipe_Resize makes the same distinction for the regions.
  const int32_t pickW = editor ? pipe.PipeWidth : pipe.PickTargetSize;
  const int32_t pickH = editor ? pipe.PipeHeight : pipe.PickTargetSize;

  T3D_RenderPass& depth =
      AddPass(*scene, "1DEPTH", D3DFMT_R32F, D3DFMT_D16, pipe.ShadowMapSize, pipe.ShadowMapSize);
  depth.SetClear(CLEAR_BOTH, 0, 1.0f);
  depth.View_Init();
  // This pass looks from the light, so it takes the light's matrices where the camera passes call
  // CameraMatrices.
  depth.SetCameraMatrix(&pipe.LightViewMatrix);
  depth.SetProjMatrix(&pipe.LightProjMatrix);
  Shaders(depth, host, "Shadow_VS.bin", "Shadow_PS.bin");
  depth.SetGroupFilter(0x7AC0);
  depth.SetState(RS_SHADE, 0), depth.SetState(RS_ZFUNC, 1), depth.SetState(RS_ZWRITE, 1);
  depth.SetState(RS_COLORWRITE, 1), depth.SetState(Filter(0), 2);
  depth.SetStages(true, false, false, false, false, false, false, false);
  // Each slot reserves a run of registers, here 0 to 3, 4 to 7, 8, 16 to 19 and 28. Runs within
  // one pass must not overlap each other or the joints from 32 on.
  depth.SetConstantSlot(VERTEX, 0, "Proj", 4), depth.SetConstantSlot(VERTEX, 4, "WORLD", 4);
  depth.SetConstantSlot(VERTEX, 8, "_vView", 1), depth.SetConstantSlot(VERTEX, 16, "Camera", 4);
  depth.SetConstantSlot(VERTEX, 28, "LightP", 1);
  Joints(depth);

  T3D_RenderPass& xyz = AddPass(*scene, "CP_XYZ", D3DFMT_A16B16G16R16, D3DFMT_D16, pickW, pickH);
  xyz.SetClear(CLEAR_BOTH, 0, 1.0f);
  CameraMatrices(xyz, pipe);
  Shaders(xyz, host, "Picking_VS.bin", "Picking_XYZ_PS.bin");
  xyz.SetGroupFilter(editor ? 0x3EF7 : 0x6EF7);
  xyz.SetState(RS_SHADE, 0), xyz.SetState(RS_ALPHAMODE, 0), xyz.SetState(RS_ZFUNC, 1);
  xyz.SetState(RS_ZWRITE, 1), xyz.SetState(RS_COLORWRITE, 1);
  xyz.SetStages(false, false, false, false, false, false, false, false);
  xyz.SetConstantSlot(VERTEX, 0, "Proj", 4), xyz.SetConstantSlot(VERTEX, 4, "WORLD", 4);
  xyz.SetConstantSlot(VERTEX, 11, "Inv_Camera", 4);
  Joints(xyz);

  // Uses the same vertex shader as "CP_XYZ" but writes an index, given per draw in the pixel
  // constant _CpIndex, instead of a position.
  T3D_RenderPass& index = AddPass(*scene, "CP_INDEX", D3DFMT_R5G6B5, D3DFMT_D16, pickW, pickH);
  index.SetClear(CLEAR_BOTH, 0, 1.0f);
  CameraMatrices(index, pipe);
  Shaders(index, host, "Picking_VS.bin", "Picking_Index_PS.bin");
  index.SetGroupFilter(editor ? 0x7CCE : 0x7CEE);
  index.SetState(RS_SHADE, 0), index.SetState(RS_ZFUNC, 1), index.SetState(RS_ZWRITE, 1);
  index.SetState(RS_COLORWRITE, 1), index.SetState(Filter(0), 0);
  index.SetStages(false, false, false, false, false, false, false, false);
  index.SetConstantSlot(VERTEX, 0, "Proj", 4), index.SetConstantSlot(PIXEL, 1, "_CpIndex", 1);
  Joints(index);

  T3D_RenderPass& indexMap =
      AddPass(*scene, "MAP_INDEX", D3DFMT_R5G6B5, D3DFMT_D16, pipe.IndexMapSize, pipe.IndexMapSize);
  indexMap.SetClear(CLEAR_BOTH, 0, 1.0f);
  // View and camera are identity, so IndexMapProjMatrix alone carries the whole transform from
  // world to map image. The height pass below works the same way.
  indexMap.SetViewMatrix(&pipe.IdentityMatrix), indexMap.SetCameraMatrix(&pipe.IdentityMatrix);
  indexMap.SetProjMatrix(&pipe.IndexMapProjMatrix);
  Shaders(indexMap, host, "Picking_VS.bin", "Picking_Index_PS.bin");
  indexMap.SetGroupFilter(0x4EDF);
  indexMap.SetState(RS_SHADE, 0), indexMap.SetState(RS_ZFUNC, 0), indexMap.SetState(RS_ZWRITE, 0);
  indexMap.SetState(RS_COLORWRITE, 1), indexMap.SetState(Filter(0), 0);
  indexMap.SetStages(false, false, false, false, false, false, false, false);
  indexMap.SetConstantSlot(VERTEX, 0, "Proj", 4), indexMap.SetConstantSlot(PIXEL, 1, "_CpIndex", 1);
  indexMap.Set_RenderRegion(0, 0, pipe.IndexMapSize, pipe.IndexMapSize, "");

  T3D_RenderPass& height =
      AddPass(*scene, "MAP_HEIGHT", D3DFMT_R32F, D3DFMT_D16, pipe.HeightMapSize, pipe.HeightMapSize);
  height.SetClear(CLEAR_BOTH, 0, 1.0f);
  height.SetViewMatrix(&pipe.IdentityMatrix), height.SetCameraMatrix(&pipe.IdentityMatrix);
  height.SetProjMatrix(&pipe.HeightMapProjMatrix);
  Shaders(height, host, "Height_VS.bin", "Height_PS.bin");
  height.SetGroupFilter(0x7ED0);
  height.SetState(RS_ALPHAMODE, 0), height.SetState(RS_CULL, 0), height.SetState(RS_SHADE, RS_SHADE);
  height.SetState(RS_ZFUNC, 1), height.SetState(RS_ZWRITE, 1), height.SetState(RS_COLORWRITE, 1);
  height.SetStages(false, false, false, false, false, false, false, false);
  height.SetConstantSlot(VERTEX, 0, "Proj", 4);
  height.Set_RenderRegion(0, 0, 1024, 1024, "");

  // Lays down depth ahead of "MAIN": it clears depth but not colour and writes no colour. "MAIN"
  // then relies on that depth, so this pass has to be added before it.
  T3D_RenderPass& early = AddPass(*scene, "EARLY_Z", 0, D3DFMT_D24S8, 0, 0);
  early.SetClear(CLEAR_DEPTH, 0, 1.0f);
  CameraMatrices(early, pipe);
  early.SetGroupFilter(0x70C4);
  early.SetState(RS_SHADE, RS_SHADE), early.SetState(RS_ZFUNC, 1), early.SetState(RS_ZWRITE, 1);
  early.SetState(RS_COLORWRITE, 0), early.SetState(Filter(0), 2);
  early.SetStages(true, false, false, false, false, false, false, false);
  early.SetConstantSlot(VERTEX, 0, "Proj", 4), early.SetConstantSlot(VERTEX, 8, "_vView", 1);
  Joints(early);

  if (pipe.GuiPass) {
    T3D_RenderPass& gui =
        AddPass(*scene, "GUI", D3DFMT_A8R8G8B8, D3DFMT_D24S8, pipe.GuiWidth, pipe.GuiHeight);
    gui.CreateQuad(true);
    Shaders(gui, host, "Screen_VS.bin", "Screen_PS.bin");
    gui.SetTexture(
        render->Texture_Load(host.Folders.InterfaceFolder + host.Folders.CommonFolder + "Empty.tga"), 0, true,
        MAP_SHADER_GROUPS);
    gui.SetState(Filter(0), 2);
    gui.SetOverlay(true);
  }

  T3D_RenderPass& main = AddPass(*scene, "MAIN", 0, D3DFMT_D24S8, 0, 0);
  // With early depth on, "MAIN" must leave the depth buffer alone, since clearing it would throw
  // away what "EARLY_Z" wrote. For the same reason its depth writes are off below.
  main.SetClear(pipe.EarlyZ ? CLEAR_TARGET : CLEAR_BOTH, 0, 1.0f);
  CameraMatrices(main, pipe);
  Shaders(main, host, "Object_VS.bin", "Object_PS.bin");
  // The shadow depth is read from texture stage 3, one of the four stages whose filters are set
  // below.
  main.SetInput("1DEPTH", 3, true, MAP_SHADER_GROUPS);
  main.SetGroupFilter(0x30C0);
  main.SetState(RS_SHADE, RS_SHADE), main.SetState(RS_ZFUNC, 1),
      main.SetState(RS_ZWRITE, pipe.EarlyZ ? 0 : 1);
  main.SetState(RS_COLORWRITE, 1);
  for (int32_t s = 0; s < 4; ++s) main.SetState(Filter(s), 2);
  // The overlay is drawn by one pass: "GUI" when it exists, otherwise "MAIN".
  main.SetOverlay(!pipe.GuiPass);
  // The vertex registers are packed without overlap: the matrices take four each, so Inv_Camera
  // fills 11 to 14 and v_Sky follows at 15. Shadow ends at 19, LightP has 28 and the joints begin
  // at 32.
  for (const auto& [reg, name, count] :
       std::initializer_list<std::tuple<int32_t, const char*, int32_t>>{{0, "Proj", 4},
                                                                        {4, "WORLD", 4},
                                                                        {8, "_vView", 1},
                                                                        {9, "LightL", 1},
                                                                        {10, "LightO", 1},
                                                                        {11, "Inv_Camera", 4},
                                                                        {15, "v_Sky", 1},
                                                                        {16, "Shadow", 4},
                                                                        {28, "LightP", 1}})
    main.SetConstantSlot(VERTEX, reg, name, count);
  for (const auto& [reg, name, count] :
       std::initializer_list<std::tuple<int32_t, const char*, int32_t>>{{0, "k_AGSO", 1},
                                                                        {2, "k_Time", 1},
                                                                        {3, "k_SunPower", 1},
                                                                        {4, "k_FogInfo", 1},
                                                                        {5, "color_Fog", 1},
                                                                        {6, "color_Light", 1},
                                                                        {7, "color_Shadow", 1},
                                                                        {8, "k_NormalGloss", 1},
                                                                        {9, "ks_AGSO", 1},
                                                                        {10, "k_SREnergy", 1},
                                                                        {11, "d_Cascades", 1},
                                                                        {12, "Cascad1_XY", 1},
                                                                        {15, "Proj_pixel", 4},
                                                                        {19, "clr_Fog_str", 1},
                                                                        {20, "clr_All_str", 1}})
    main.SetConstantSlot(PIXEL, reg, name, count);
  Joints(main);

  // Draws with no shaders of its own and clears nothing; it is there for the visibility that other
  // passes copy.
  T3D_RenderPass& pipePass = AddPass(*scene, "PIPE", 0, D3DFMT_D24S8, 0, 0);
  pipePass.SetClear(CLEAR_NONE, 0, 1.0f);
  CameraMatrices(pipePass, pipe);
  pipePass.SetConstantSlot(VERTEX, 0, "Proj", 4), pipePass.SetConstantSlot(VERTEX, 4, "WORLD", 4);

  // Frustum culling is done once, in "PIPE", and shared.
  for (const char* name : {"EARLY_Z", "CP_XYZ", "CP_INDEX", "MAIN"})
    scene->RenderPass_Find(name)->SetSource("PIPE", COPY_VISIBILITY);
  // These passes start switched off, in contrast to the shadow and main passes.
  for (const char* name : {"CP_XYZ", "CP_INDEX", "MAP_INDEX", "MAP_HEIGHT", "PIPE"})
    scene->RenderPass_Enable(name, false);
  scene->RenderPass_Enable("EARLY_Z", pipe.EarlyZ);

  // "Camera" and "Shadow" are both given register 16. That works because no pass declares both:
  // "1DEPTH" has a slot for "Camera" and "MAIN" one for "Shadow". The constants refer to the
  // pipe's fields by address, so they follow later changes.
  scene->Constants.Add(VERTEX, 16, "Camera", pipe.MapCameraMatrix.m, MAP_SHADER_GROUPS);
  scene->Constants.Add(VERTEX, 11, "Inv_Camera", pipe.MapInvCameraMatrix.m, MAP_SHADER_GROUPS);
  scene->Constants.Add(VERTEX, 16, "Shadow", pipe.ShadowMatrix.m, MAP_SHADER_GROUPS);
  scene->Constants.Add(PIXEL, 2, "k_Time", &pipe.MapTimeValue, MAP_SHADER_GROUPS);

  pipe.PickXYZTarget = xyz.Target, pipe.PickIndexTarget = index.Target;
  pipe.IndexMapTarget = indexMap.Target, pipe.HeightMapTarget = height.Target;
  // Has to come after the passes are added, because it finds them by name and sets their regions.
  MapPipe_Resize(pipe, host, viewWidth, viewHeight);

  // Takes the allocated size of a target, which can differ from the requested one. Direct3D 9
  // reads a render target back only into a surface of equal size and format, so the copies are
  // made from this size. If the texture is not found, the requested size is used.
  auto targetSize = [&](int32_t slot, int32_t& w, int32_t& h) {
    const T3D_Texture* t = render->Texture_Get(slot);
    w = t ? t->AllocWidth : pickW, h = t ? t->AllocHeight : pickH;
  };
  int32_t w = 0, h = 0;
  targetSize(xyz.Target, w, h);
  pipe.PickXYZCopy = render->Texture_Create(TEXTURE_OFFSCREEN, w, h, 1, D3DFMT_A16B16G16R16, 0);
  targetSize(index.Target, w, h);
  pipe.PickIndexCopy = render->Texture_Create(TEXTURE_OFFSCREEN, w, h, 1, D3DFMT_R5G6B5, 0);
  pipe.IndexMapCopy =
      render->Texture_Create(TEXTURE_OFFSCREEN, pipe.IndexMapSize, pipe.IndexMapSize, 1, D3DFMT_R5G6B5, 0);
  pipe.HeightMapCopy =
      render->Texture_Create(TEXTURE_OFFSCREEN, pipe.HeightMapSize, pipe.HeightMapSize, 1, D3DFMT_R32F, 0);
  pipe.MapImageTarget = render->Texture_Create(TEXTURE_RENDERTARGET, pipe.MapImageSize, pipe.MapImageSize, 1,
                                               D3DFMT_X8R8G8B8, D3DFMT_D24S8);
  if (editor) {
    pipe.MapImageCopy = render->Texture_Create(TEXTURE_OFFSCREEN, pipe.MapImageSize, pipe.MapImageSize, 1,
                                               D3DFMT_X8R8G8B8, 0);
    // The options form sets it back; until then the shadow texel bias works from 4096.
    pipe.ShadowMapSize = 4096;
  } else {
    pipe.BackdropTarget = render->Texture_Create(TEXTURE_RENDERTARGET, pipe.PipeWidth, pipe.PipeWidth, 1,
                                                 D3DFMT_X8R8G8B8, D3DFMT_D24S8);
  }
  // Comes after MapPipe_Resize, which stored the view size the projection needs.
  MapPipe_UpdateCamera(pipe);
  return true;
}

void MapPipe_Resize(TMapPipe& pipe, const TMapRenderHost& host, int32_t width, int32_t height) {
  T3D_Scene* scene = MapPipe_Scene(host);
  // The size is kept even when there is no scene yet, so the camera can still use it.
  pipe.ViewWidth = width, pipe.ViewHeight = height;
  if (!scene) return;
  // Integer division truncates toward zero, also for a view larger than the pipe.
  const int32_t x0 = (pipe.PipeWidth - width) / 2, y0 = (pipe.PipeHeight - height) / 2;
  // Example: a 1281 x 720 view in a 1920 x 1080 pipe gives x0 = 639 / 2 = 319 and y0 = 180, so the
  // region is (319, 180) to (1600, 900). A view wider than the pipe by 3 gives x0 = -1.
  const int32_t x1 = x0 + width, y1 = y0 + height;
  auto region = [&](const char* name, int32_t l, int32_t t, int32_t r, int32_t b) {
    if (T3D_RenderPass* pass = scene->RenderPass_Find(name)) pass->Set_RenderRegion(l, t, r, b, "Proj");
  };
  region("1DEPTH", 0, 0, pipe.ShadowMapSize, pipe.ShadowMapSize);
  region("MAIN", x0, y0, x1, y1);
  region("PIPE", x0, y0, x1, y1);
  // In the editor the picking targets match the pipe, so they use the view's region. The game's
  // square targets are filled completely whatever the view's shape, so a view position must be
  // scaled to the target size before it is looked up there.
  for (const char* name : {"CP_XYZ", "CP_INDEX"}) {
    if (host.Editor())
      region(name, x0, y0, x1, y1);
    else
      region(name, 0, 0, pipe.PickTargetSize, pipe.PickTargetSize);
  }
  // The first rectangle is the centred part of the pipe, the second the place in the window, which
  // starts at (0, 0) and has the same size, so nothing is stretched.
  scene->SetPresentRects({x0, y0, x1, y1}, {0, 0, width, height});
}

void MapPipe_SetEarlyZ(TMapPipe& pipe, const TMapRenderHost& host, bool on) {
  // Stored before the scene is looked up, so a choice made early is picked up by MapPipe_Create.
  pipe.EarlyZ = on;
  T3D_Scene* scene = MapPipe_Scene(host);
  if (!scene) return;
  scene->RenderPass_Enable("EARLY_Z", on);
  if (T3D_RenderPass* main = scene->RenderPass_Find("MAIN")) {
    // Red in bits 16..23: (153, 229, 255) with alpha 0.
    main->SetClear(on ? CLEAR_TARGET : CLEAR_BOTH, 0x0099E5FFu, 1.0f);
    // Clear mode and depth writes must change together with the pass's enabled state, as in
    // MapPipe_Create. The clear colour set here stays until the next light change puts the light's
    // SkyColor in its place.
    main->SetState(RS_ZWRITE, on ? 0 : 1);
    main->Invalidate();
  }
}

void MapPipe_SetShadowMapSize(TMapPipe& pipe, const TMapRenderHost& host, int32_t size) {
  pipe.ShadowMapSize = size;
  pipe.MapCameraChanged = 1;
  T3D_Scene* scene = MapPipe_Scene(host);
  T3D_RenderPass* depth = scene ? scene->RenderPass_Find("1DEPTH") : nullptr;
  T3D_Texture* target = depth ? host.Render->Texture_Get(depth->Target) : nullptr;
  // With no scene, pass or target yet, the new size is still remembered in the pipe.
  if (!target) return;
  // An unchanged size keeps the existing target, and just the region is set again.
  if (target->AllocWidth != size || target->AllocHeight != size) {
    // The same slot keeps "MAIN"'s shadow input; only the device objects are made anew.
    target->Release(false);
    // Name and formats are read from the texture after Release(false), so that call has to leave
    // these fields intact.
    target->Setup(target->Name, TEXTURE_RENDERTARGET, size, size, 1, target->Format, target->DepthFormat);
    target->Update(false);
    depth->Width = depth->Height = size;
    // The renderer remembers which slot is bound to each stage. The slot number is unchanged
    // although its device objects are new, so the entry is reset to -1; otherwise the next bind
    // could be taken for a repeat and skipped.
    for (T3D_StageState& stage : host.Render->Stages)
      if (stage.Texture == depth->Target) stage.Texture = -1;
  }
  depth->Set_RenderRegion(0, 0, size, size, "Proj");
}

// The two top-view passes are left out: they use identity camera matrices and projections of their
// own, so the map camera does not affect them.
void MapPipe_Invalidate(const TMapRenderHost& host) {
  T3D_Scene* scene = MapPipe_Scene(host);
  if (!scene) return;
  for (const char* name : {"1DEPTH", "PIPE", "MAIN", "EARLY_Z", "CP_XYZ", "CP_INDEX"})
    if (T3D_RenderPass* pass = scene->RenderPass_Find(name)) pass->Invalidate();
}

void MapPipe_SetPassTarget(const TMapRenderHost& host, const std::string& passName, int32_t textureSlot) {
  T3D_Scene* scene = MapPipe_Scene(host);
  T3D_RenderPass* pass = scene ? scene->RenderPass_Find(passName) : nullptr;
  if (!pass) return;
  pass->Target = textureSlot;
  // Going back to -1 does not switch the overlay on again; a caller that wants it has to do so
  // itself.
  if (textureSlot != -1) pass->SetOverlay(false);
  pass->Invalidate();
}

void MapPipe_SetLightConstants(TMapPipe& pipe, const TMapRenderHost& host, TLightState& light,
                               const TLightPipeInputs& inputs, const TMapMaterialLists& lists) {
  T3D_Scene* scene = MapPipe_Scene(host);
  if (!scene) return;
  // Works on a copy so that camera distance and time come from the pipe, replacing whatever the
  // caller put in those two fields.
  TLightPipeInputs in = inputs;
  in.MapCameraDistance = pipe.MapCameraDistance;
  in.MapTimeValue = pipe.MapTimeValue;
  // The scene constants are sent on each call, without looking at the change flags.
  for (const TSceneConstant& c : Light_SceneConstants(light, in))
    scene->Constants.SetVector4(c.Shader == TShaderKind::Vertex ? VERTEX : PIXEL, c.Register, c.Name,
                                c.Value.x, c.Value.y, c.Value.z, c.Value.w, MAP_SHADER_GROUPS);
  int32_t written = 0;
  // Shared by the mesh lists and the armies, so the count covers both.
  auto write = [&](T3D_SceneMesh& sm, const TMaterialConstants& m) {
    sm.Constants.SetVector4(PIXEL, 0, "k_AGSO", m.AGSO.x, m.AGSO.y, m.AGSO.z, m.AGSO.w, MAP_SHADER_GROUPS);
    sm.Constants.SetVector4(PIXEL, 8, "k_NormalGloss", m.NormalGloss.x, m.NormalGloss.y, m.NormalGloss.z,
                            m.NormalGloss.w, MAP_SHADER_GROUPS);
    ++written;
  };
  // Gives one set of constants to a whole group. firstEntry is 1 for lists whose entry 0 is unused
  // and 0 for the others. Null lists and entries without a scene mesh are skipped.
  auto materials = [&](const std::vector<const std::vector<int32_t>*>& group,
                       const std::array<float, 6>& factors, size_t firstEntry) {
    const TMaterialConstants m = Light_MaterialConstants(factors);
    for (const std::vector<int32_t>* list : group)
      for (size_t i = firstEntry; list && i < list->size(); ++i)
        if (T3D_SceneMesh* sm = scene->MeshAt((*list)[i])) write(*sm, m);
  };
  const TLightSet& set = light.CurrentLight.Set;
  // A group is written when the light changed or when its own meshes are new, since new meshes do
  // not have the constants yet. Each dirty flag is cleared right after its group, while
  // LightChanged must stay set until the last test below has read it.
  if (light.LightChanged || light.LandMeshDirty) materials(lists.Land, set.LandFactors, 1);
  light.LandMeshDirty = false;
  if (light.LightChanged || light.ItemMeshDirty) materials(lists.Items, set.ItemFactors, 0);
  light.ItemMeshDirty = false;
  if (light.LightChanged || light.ForestMeshDirty) materials(lists.Forest, set.ForestFactors, 1);
  light.ForestMeshDirty = false;

  if (light.LightChanged) {
    // Keeps the clear mode in step with EarlyZ while changing the colour; a plain CLEAR_BOTH would
    // erase the early depth.
    if (T3D_RenderPass* main = scene->RenderPass_Find("MAIN"))
      main->SetClear(pipe.EarlyZ ? CLEAR_TARGET : CLEAR_BOTH, light.CurrentLight.SkyColor, 1.0f);
    // Armies have no dirty flag here, so this function writes their materials on a light change
    // alone.
    if (lists.Armies) ArmyMaterials(*scene, *lists.Armies, set.ArmyFactors, write);
  }
  // The lists hold thousands of meshes: until the light changes again none is written.
  light.LightChanged = false;
  // Zero when neither the light nor a mesh group had changed.
  pipe.MaterialMeshesWritten = written;
}

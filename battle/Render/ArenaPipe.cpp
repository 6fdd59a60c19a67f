/*
 * Builds the render passes of the arena scene and feeds them the camera, sun, fog and shadow
 * values held in arena.Info. Arena_CreatePipe comes first: it adds the shadow, picking, interface
 * and main passes and hands them pointers into arena.Info, so later changes to those matrices need
 * no new wiring. Arena_UpdateView then recomputes camera, sun and shadow cascades, while
 * Arena_ApplySceneConstants sends colours, fog and light settings. Values meet shaders by constant
 * name and register, which must agree with the slot tables of the passes. Changes are announced
 * through the PassesDirty and PipeDirty flags.
 */
#include "battle/Render/ArenaPipe.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <tuple>

#include "battle/Render/ArenaObjects.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Texture.h"
#include "gamedata/Global/ShadowFit.h"
#include "platform/Video/VideoTypes.h"

namespace {

enum : uint8_t { PIXEL = 0, VERTEX = 1 };
enum : int32_t { CLEAR_NONE = 0, CLEAR_BOTH = 3 };
// A quarter of pi, or 45 degrees; the visible projection and the cascade frusta share it so that
// the shadows cover what is seen.
constexpr float FieldOfView = 0.7853982f;
constexpr float DegToRad = 0.017453292519943295f;
constexpr float SunDistance = 500000.0f;
// Arena_ShadowRange measures how far the view reaches until it meets this height.
constexpr float GroundPlaneY = -3.0f;
constexpr int32_t ShadowTexelBase = 1024;
constexpr int32_t ALPHA_TEST = 0x4000000;

// Neighbouring stages lie two bits apart, so stage 3 is RS_FILTER0 shifted by 6.
int32_t Filter(int32_t stage) { return RS_FILTER0 << (2 * stage); }

// Passes holds pointers, so the reference is to the pass itself and not to a place in the list.
T3D_RenderPass& AddPass(T3D_Scene& scene, const std::string& name, int32_t colour, int32_t depth, int32_t w,
                        int32_t h) {
  return *scene.Passes[scene.RenderPass_Add(name, colour, depth, w, h)];
}

// Three registers per joint from 32 on, the same layout in which Arena_LoadObjectMesh adds the
// skinning matrices; change both together.
void Joints(T3D_RenderPass& pass) {
  for (int32_t i = 0; i < ARENA_JOINT_SLOTS; ++i)
    pass.SetConstantSlot(VERTEX, 32 + 3 * i, "Joint" + std::to_string(i), 3);
}

// The passes keep addresses, so info must stay where it is while they live. The names cross over:
// CameraMatrix, which takes world to camera space, goes in as the view matrix, and ViewMatrix, the
// fixed look from z = -5, as the camera matrix.
void CameraMatrices(T3D_RenderPass& pass, TSceneInfo& info) {
  pass.SetViewMatrix(&info.CameraMatrix);
  pass.SetCameraMatrix(&info.ViewMatrix);
  pass.SetProjMatrix(&info.ProjMatrix);
}

void Shaders(T3D_RenderPass& pass, const std::string& folder, const char* vs, const char* ps) {
  pass.SetShader(folder + vs, VERTEX, ARENA_SHADER_GROUPS);
  pass.SetShader(folder + ps, PIXEL, ARENA_SHADER_GROUPS);
}

// Takes a point from clip space back to world space; the division by w undoes the perspective. A z
// of 0 is the near plane and 1 the far plane.
TVec3 Unproject(const TMatrix4& inverse, float x, float y, float z) {
  TVec4 p = Vec4_Transform({x, y, z, 1}, inverse);
  return {p.x / p.w, p.y / p.w, p.z / p.w};
}

// The setting holds red in the lowest byte, while Direct3D wants it above green and blue: 0x0000FF
// (red) becomes 0xFFFF0000, fully opaque.
uint32_t ClearColour(int32_t bkg) {
  const uint32_t r = uint32_t(bkg) & 255, g = (uint32_t(bkg) >> 8) & 255, b = (uint32_t(bkg) >> 16) & 255;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Sets a constant for the whole scene, and does nothing while there is no scene.
void SetAll(TArena& arena, uint8_t kind, int32_t reg, const char* name, const TVec4& v) {
  if (T3D_Scene* scene = Arena_Scene(arena))
    scene->Constants.SetVector4(kind, reg, name, v.x, v.y, v.z, v.w, ARENA_SHADER_GROUPS);
}

}  // namespace

T3D_Scene* Arena_Scene(const TArena& arena) {
  return arena.Render ? arena.Render->Scene_Get(arena.Scene) : nullptr;
}

void Arena_SetDefaults(TArena& arena) {
  const float w = float(std::max(arena.ScreenWidth, 1)), h = float(std::max(arena.ScreenHeight, 1));
  Arena_SetDefaults(arena.Info, h / w);
  // Clip coordinates from -1 to 1 become texture coordinates from 0 to 1 with y flipped, moved by
  // half a texel of a 1024-wide target: x = -1 gives 0.5 / 1024 rather than 0.
  const float bias = 0.5f + 0.5f / float(ShadowTexelBase);
  arena.Info.ScreenBiasMatrix =
      Matrix_Multiply(Matrix_Scaling(0.5f, -0.5f, 1), Matrix_Translation(bias, bias, 0));
}

// Fills in missing screen and interface sizes, creates the scene and adds its passes. A pass that
// reads another's picture comes after it: the three shadow maps are built before MAIN takes them
// as inputs. Without a renderer or a scene it returns false. The per-scene values follow later
// from Arena_UpdateView and Arena_ApplySceneConstants.
bool Arena_CreatePipe(TArena& arena) {
  T3D_Render* render = arena.Render;
  if (!render) return false;
  if (arena.ScreenWidth <= 0) arena.ScreenWidth = render->ScreenWidth;
  if (arena.ScreenHeight <= 0) arena.ScreenHeight = render->ScreenHeight;
  if (arena.GuiWidth <= 0) arena.GuiWidth = arena.ScreenWidth, arena.GuiHeight = arena.ScreenHeight;
  TSceneInfo& info = arena.Info;
  const std::string& shaders = arena.Folders.ArenaShadersFolder;
  arena.Scene = render->Scene_Create(ArenaSceneName);
  T3D_Scene* scene = render->Scene_Get(arena.Scene);
  if (!scene) return false;
  const int32_t s = arena.ShadowSize;

  for (int32_t c = 0; c < 3; ++c) {
    const std::string digit = std::to_string(c + 1);
    T3D_RenderPass& depth = AddPass(*scene, digit + "DEPTH", D3DFMT_R32F, D3DFMT_D16, s, s);
    depth.SetClear(CLEAR_BOTH, 0, 1.0f);
    depth.View_Init();
    // SunView is applied here as its own step, which is why LightViewProj holds only the sun's
    // projection and the cascade fit, despite its name.
    depth.SetCameraMatrix(&info.SunView);
    depth.SetProjMatrix(&info.Cascades[size_t(c)].LightViewProj);
    depth.SetConstantSlot(VERTEX, 0, "Proj", 4), depth.SetConstantSlot(VERTEX, 4, "WORLD", 4);
    depth.SetConstantSlot(VERTEX, 16, "Camera", 4), depth.SetConstantSlot(VERTEX, 28, "LightP", 1);
    Joints(depth);
    Shaders(depth, shaders, "Depth_VS.bin", "Depth_PS.bin");
    // A starting value; Arena_ApplySceneConstants replaces it with 81 or 83 depending on
    // UseShadow.
    depth.SetGroupFilter(17);
    depth.SetState(RS_COLORWRITE, 1), depth.SetState(RS_ALPHAMODE, ALPHA_TEST);
    depth.SetStages(true, false, false, false, false, false, false, false);
    depth.Set_RenderRegion(0, 0, s, s, "Proj");

    T3D_RenderPass& clear = AddPass(*scene, "DEPTHCLEAR" + digit, 0, D3DFMT_D16, s, s);
    // Draws a quad into the shadow map of the same number. CLEAR_NONE matters: clearing would wipe
    // what the depth pass has just drawn.
    clear.SetTarget(digit + "DEPTH");
    clear.SetClear(CLEAR_NONE, 0, 1.0f);
    clear.CreateQuad(false);
    Shaders(clear, shaders, "DepthClear_VS.bin", "DepthClear_PS.bin");
    clear.SetState(RS_ZWRITE, 0), clear.SetState(RS_CULL, 0);
  }

  for (const char* name : {"CP_INDEX", "CP_DIRECT"}) {
    const bool index = name[3] == 'I';
    T3D_RenderPass& pick = AddPass(*scene, name, D3DFMT_R5G6B5, D3DFMT_D16, ArenaPickSize, ArenaPickSize);
    pick.SetClear(CLEAR_BOTH, 0, 1.0f);
    CameraMatrices(pick, info);
    pick.SetConstantSlot(VERTEX, 0, "Proj", 4);
    pick.SetConstantSlot(PIXEL, 1, "_CpIndex", 1);
    Shaders(pick, shaders, "Picking_VS.bin", "Picking_Index_PS.bin");
    pick.SetState(RS_COLORWRITE, 1);
    if (index) {
      Joints(pick);
      pick.SetGroupFilter(88);
      pick.SetState(RS_ALPHAMODE, ALPHA_TEST);
      pick.SetStages(true, false, false, false, false, false, false, false);
    } else {
      pick.SetGroupFilter(~(1 | 16 | 256));
      pick.SetStages(false, false, false, false, false, false, false, false);
    }
  }

  T3D_RenderPass& gui =
      AddPass(*scene, "GUI", D3DFMT_A8R8G8B8, D3DFMT_D24S8, arena.GuiWidth, arena.GuiHeight);
  gui.SetClear(CLEAR_BOTH, 0, 1.0f);
  gui.CreateQuad(true);
  gui.SetShader(arena.Folders.LandscapeShadersFolder + "Screen_VS.bin", VERTEX, ARENA_SHADER_GROUPS);
  gui.SetShader(arena.Folders.LandscapeShadersFolder + "Screen_PS.bin", PIXEL, ARENA_SHADER_GROUPS);
  gui.SetTexture(
      render->Texture_Load(arena.Folders.InterfaceFolder + arena.Folders.CommonFolder + "Empty.tga"), 0, true,
      ARENA_SHADER_GROUPS);
  gui.SetState(Filter(0), 2);
  gui.SetOverlay(true);

  T3D_RenderPass& main = AddPass(*scene, "MAIN", 0, D3DFMT_D24S8, 0, 0);
  main.SetClear(CLEAR_BOTH, 0, 1.0f);
  CameraMatrices(main, info);
  // A pass picks constants by the names in these tables, so a constant missing here does not reach
  // the main shaders. The registers match those used by Material, SetAll and Arena_LoadObjectMesh.
  for (const auto& [reg, name, count] :
       std::initializer_list<std::tuple<int32_t, const char*, int32_t>>{{0, "Proj", 4},
                                                                        {4, "WORLD", 4},
                                                                        {8, "_vView", 1},
                                                                        {9, "_LightL", 1},
                                                                        {10, "LightO", 1},
                                                                        {11, "Inv_Camera", 4},
                                                                        {15, "v_Sky", 1},
                                                                        {16, "Shadow1", 4},
                                                                        {20, "Shadow2", 4},
                                                                        {24, "Shadow3", 4},
                                                                        {28, "LightP", 1}})
    main.SetConstantSlot(VERTEX, reg, name, count);
  for (const auto& [reg, name, count] : std::initializer_list<std::tuple<int32_t, const char*, int32_t>>{
           {0, "k_AGSO", 1},        {2, "k_Time", 1},          {3, "k_SunPower", 1},
           {4, "k_FogInfo", 1},     {5, "color_Fog", 1},       {6, "color_Light", 1},
           {7, "color_Shadow", 1},  {8, "k_NormalGloss", 1},   {9, "ks_AGSO", 1},
           {10, "k_SREnergy", 1},   {11, "d_Cascades", 1},     {12, "Cascad1_XYdZ", 1},
           {13, "Cascad2_XYdZ", 1}, {14, "Cascad3_XYdZ", 1},   {15, "Proj_pixel", 4},
           {19, "clr_Fog_str", 1},  {20, "clr_All_str", 1},    {21, "clr_str", 1},
           {22, "k_Alpha", 1},      {23, "k_TexAnimation", 1}, {24, "k_TextureFX", 1},
           {26, "Exposure", 1},     {29, "CameraPos", 1}})
    main.SetConstantSlot(PIXEL, reg, name, count);
  Joints(main);
  // The shadow maps take stages 3 to 5, behind the three object textures at 0 to 2; the filter
  // settings below follow this split.
  for (int32_t c = 0; c < 3; ++c)
    main.SetInput(std::to_string(c + 1) + "DEPTH", 3 + c, true, ARENA_SHADER_GROUPS);
  for (int32_t stage : {0, 1, 2, 7}) main.SetState(Filter(stage), 2);
  for (int32_t stage : {3, 4, 5, 6}) main.SetState(Filter(stage), 0);
  main.SetState(RS_COLORWRITE, 1);
  main.SetGroupFilter(16);
  main.SetOverlay(false);
  // Arena_SetExposure writes straight to this pass, so the index is kept.
  arena.MainPass = scene->RenderPass_IndexOf("MAIN");

  T3D_RenderPass& pipePass = AddPass(*scene, "PIPE", 0, D3DFMT_D24S8, 0, 0);
  pipePass.SetClear(CLEAR_NONE, 0, 1.0f);
  CameraMatrices(pipePass, info);
  pipePass.SetConstantSlot(VERTEX, 0, "Proj", 4), pipePass.SetConstantSlot(VERTEX, 4, "WORLD", 4);

  // The picking and main passes take their visibility from PIPE, which looks through the same
  // camera matrices. All four passes must exist by now, as the lookup result is used unchecked.
  for (const char* name : {"CP_INDEX", "CP_DIRECT", "MAIN"})
    scene->RenderPass_Find(name)->SetSource("PIPE", COPY_VISIBILITY);
  for (const char* name : {"CP_INDEX", "CP_DIRECT", "PIPE"}) scene->RenderPass_Enable(name, false);

  // Read from the record at every draw; a pass picks each by the name in its slot table.
  scene->Constants.Add(VERTEX, 10, "LightO", &info.SunPosView.x, ARENA_SHADER_GROUPS);
  scene->Constants.Add(VERTEX, 11, "Inv_Camera", info.InvCameraMatrix.m, ARENA_SHADER_GROUPS);
  scene->Constants.Add(VERTEX, 15, "v_Sky", &info.Sky.x, ARENA_SHADER_GROUPS);
  // Camera and Shadow1 both name vertex register 16. They do not clash, because the depth passes
  // list only Camera there and MAIN only Shadow1.
  scene->Constants.Add(VERTEX, 16, "Camera", info.CameraMatrix.m, ARENA_SHADER_GROUPS);
  for (int32_t c = 0; c < 3; ++c)
    scene->Constants.Add(VERTEX, 16 + 4 * c, "Shadow" + std::to_string(c + 1),
                         info.Cascades[size_t(c)].TextureMatrix.m, ARENA_SHADER_GROUPS);
  scene->Constants.Add(PIXEL, 29, "CameraPos", &info.CameraPosition.x, ARENA_SHADER_GROUPS);
  scene->Constants.Add(VERTEX, 8, "_vView", &info.CameraPosition.x, ARENA_SHADER_GROUPS);

  // Same size and format as the two picking targets, which Direct3D 9 demands when a render target
  // is copied to system memory; change them together.
  arena.PickIndexCopy =
      render->Texture_Create(TEXTURE_OFFSCREEN, ArenaPickSize, ArenaPickSize, 1, D3DFMT_R5G6B5, 0);
  arena.PickDirectCopy =
      render->Texture_Create(TEXTURE_OFFSCREEN, ArenaPickSize, ArenaPickSize, 1, D3DFMT_R5G6B5, 0);
  return true;
}

// Reads SunPos, so Arena_UpdateView must have run for the sun before. A SunPower of 20 gives a
// factor of 1.
void Arena_SetSunLight(TArena& arena) {
  const TSceneInfo& info = arena.Info;
  SetAll(arena, VERTEX, 9, "_LightL", {info.SunPos.x, info.SunPos.y, info.SunPos.z, 0});
  SetAll(arena, PIXEL, 3, "k_SunPower", {float(info.SunPower) / 20, 0, 0, 0});
}

// Set on the MAIN pass rather than the scene, so other passes do not see it. Before
// Arena_CreatePipe has stored MainPass it does nothing.
void Arena_SetExposure(TArena& arena, float value) {
  T3D_Scene* scene = Arena_Scene(arena);
  if (!scene || arena.MainPass < 0) return;
  scene->Passes[arena.MainPass]->Constants.SetVector4(PIXEL, 26, "Exposure", value, value, value, value,
                                                      ARENA_SHADER_GROUPS);
}

// Converts the scene's settings to shader units and sends them: percentages are divided by 100 and
// colours become vectors. It also sets the background colour and the shadow passes' group filter,
// so it has to run after each change of these settings.
void Arena_ApplySceneConstants(TArena& arena) {
  TSceneInfo& info = arena.Info;
  SetAll(arena, PIXEL, 3, "k_SunPower", {float(info.SunPower) / 20, 0, 0, 0});
  if (info.Fog) {
    // Chosen so that the factor raised to 4 * FogDistance is 0.01. For a distance of 100 it is
    // about 0.9886 per unit, which leaves 1 percent after 400 units.
    info.FogFactor = float(std::pow(0.01, 1.0 / (4.0 * double(info.FogDistance))));
    SetAll(arena, PIXEL, 4, "k_FogInfo", {info.FogFactor, 15, info.FogDistance, info.FogStrength});
    info.FogColorV = Arena_ColorVector(info.FogColor);
    SetAll(arena, PIXEL, 5, "color_Fog", info.FogColorV);
  } else {
    // A factor of 1 does not fade with distance and a strength of 0 adds no fog, so the shaders
    // need no separate switch.
    SetAll(arena, PIXEL, 4, "k_FogInfo", {1, 50, 100, 0});
    SetAll(arena, PIXEL, 5, "color_Fog", {1, 1, 1, 0});
  }
  info.LightColorV = Arena_NormalizeColor(Arena_ColorVector(info.LightColor));
  info.ShadowColorV = Arena_NormalizeColor(Arena_ColorVector(info.ShadowColor));
  SetAll(arena, PIXEL, 6, "color_Light", info.LightColorV);
  SetAll(arena, PIXEL, 7, "color_Shadow", info.ShadowColorV);
  info.ColorizeFogColorV = Arena_NormalizeColor(Arena_ColorVector(info.ColorizeFog_Color));
  // The strength travels in w and is written after the normalised colour is assigned; the other
  // way round the assignment would overwrite it.
  info.ColorizeFogColorV.w = float(info.ColorizeFog_Strength) / 100;
  info.ColorizeColorV = Arena_NormalizeColor(Arena_ColorVector(info.Colorize_Color));
  info.ColorizeColorV.w = float(info.Colorize_Strength) / 100;
  SetAll(arena, PIXEL, 19, "clr_Fog_str", info.ColorizeFogColorV);
  SetAll(arena, PIXEL, 20, "clr_All_str", info.ColorizeColorV);
  SetAll(arena, PIXEL, 9, "ks_AGSO",
         {float(info.Ambient) / 100, float(info.Gamma) / 100, float(info.SkyLight) / 100,
          float(info.Occlusion) / 100});
  if (T3D_Scene* scene = Arena_Scene(arena)) {
    if (T3D_RenderPass* main = scene->RenderPass_Find("MAIN"))
      main->SetClear(CLEAR_BOTH, ClearColour(info.BkgColor), 1.0f);
    for (const char* name : {"1DEPTH", "2DEPTH", "3DEPTH"})
      if (T3D_RenderPass* depth = scene->RenderPass_Find(name))
        depth->SetGroupFilter(info.UseShadow ? 81 : 83);
  }
  // A Gamma of 25 means an exposure of 1, and 50 means 2.
  Arena_SetExposure(arena, float(info.Gamma) / 25);
  arena.PassesDirty = true;
}

// Centres a width by height picture on the screen and limits drawing to it. On a 1920 by 1080
// screen, 1280 by 720 gives the rectangle 320, 180 to 1600, 900. Presenting then copies that
// rectangle to the window's top left corner.
void Arena_SetViewport(TArena& arena, int32_t width, int32_t height) {
  const int32_t W = arena.ScreenWidth, H = arena.ScreenHeight;
  const int32_t x0 = (W - width) / 2, y0 = (H - height) / 2;
  const int32_t x1 = x0 + width, y1 = y0 + height;
  T3D_Scene* scene = Arena_Scene(arena);
  if (!scene) return;
  for (const char* name : {"MAIN", "PIPE"})
    if (T3D_RenderPass* pass = scene->RenderPass_Find(name)) pass->Set_RenderRegion(x0, y0, x1, y1, "Proj");
  if (W > 0 && H > 0)
    for (const char* name : {"CP_INDEX", "CP_DIRECT"})
      if (T3D_RenderPass* pass = scene->RenderPass_Find(name))
        pass->Set_RenderRegion(x0 * ArenaPickSize / W, y0 * ArenaPickSize / H, x1 * ArenaPickSize / W,
                               y1 * ArenaPickSize / H, "Proj");
  scene->SetPresentRects({x0, y0, x1, y1}, {0, 0, width, height});
}

// The cascades depend on this matrix through Arena_ShadowRange, so a new projection reaches them
// at the next camera update.
void Arena_SetProjection(TArena& arena, int32_t shiftX, int32_t shiftY) {
  TSceneInfo& info = arena.Info;
  const float W = float(std::max(arena.ScreenWidth, 1)), H = float(std::max(arena.ScreenHeight, 1));
  Matrix_Perspective(FieldOfView, H / W, info.NearPlane, info.FarPlane, info.ProjMatrix);
  // The translation is multiplied in after the projection, where it grows with w and is divided
  // out again: the whole picture moves by the same amount at every depth.
  if (shiftX != 0 || shiftY != 0)
    info.ProjMatrix =
        Matrix_Multiply(info.ProjMatrix, Matrix_Translation(float(shiftX) / H, float(shiftY) / H, 0));
}

// Turns a distance along the view axis into a world-space step. The rotations are those of
// CameraMatrix negated and in reverse order, which makes them its inverse.
TVec3 Arena_RotateByCamera(const TSceneInfo& info, float amount) {
  const TMatrix4 turn = Matrix_Multiply(Matrix_RotationX(-info.Angle_X), Matrix_RotationY(-info.Angle_Y));
  return Vec3_Transform({0, 0, amount}, turn);
}

// Finds how far shadows must reach: the greatest distance from the near plane at which a corner
// ray of the view meets the ground, kept between 3 and 130.
float Arena_ShadowRange(const TSceneInfo& info) {
  const TMatrix4 vp = Matrix_Multiply(Matrix_Multiply(info.CameraMatrix, info.ViewMatrix), info.ProjMatrix);
  TMatrix4 inverse;
  Matrix_Inverse(vp, inverse);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  TVec3 nearPoints[4], farPoints[4];
  for (int i = 0; i < 4; ++i) {
    nearPoints[i] = Unproject(inverse, corners[i][0], corners[i][1], 0);
    farPoints[i] = Unproject(inverse, corners[i][0], corners[i][1], 1);
  }
  float range = 0;
  for (int i = 0; i < 4; ++i) {
    const float a = nearPoints[i].y - GroundPlaneY, b = farPoints[i].y - GroundPlaneY;
    // Both ends lie on the same side of the ground, so this corner looks past it, for example at
    // the sky. The full 130 is taken, and the max below cannot lower it again.
    if ((a > 0) == (b > 0) || a == b) {
      range = 130;
      continue;
    }
    // Heights of 5 at the near end and -15 at the far end give 5 / 20, so the hit lies a quarter
    // of the way along.
    const TVec3 hit = Vec3_Lerp(nearPoints[i], farPoints[i], a / (a - b));
    const float candidate =
        std::fabs(TrianglePlane_Distance(nearPoints[0], nearPoints[1], nearPoints[2], hit));
    range = std::max(range, candidate);
  }
  return std::clamp(range, 3.0f, 130.0f);
}

// Recomputes the parts asked for, then the values that depend on both. The camera part fixes the
// angles and target, builds CameraMatrix and its inverse, and splits the visible depth into
// cascades. The last part fits the sun's view to each cascade and runs if either flag is set; with
// neither, the function changes nothing.
void Arena_UpdateView(TArena& arena, bool camera, bool sun) {
  TSceneInfo& info = arena.Info;
  const float W = float(std::max(arena.ScreenWidth, 1)), H = float(std::max(arena.ScreenHeight, 1));
  if (sun) {
    // LightHeight is measured from straight up: 0 puts the sun overhead and 90 on the horizon.
    const float r = float(info.LightRotate) * DegToRad, e = float(info.LightHeight) * DegToRad;
    const TVec3 d{std::cos(r) * std::sin(e), std::cos(e), std::sin(r) * std::sin(e)};
    info.SunPos = Vec3_Scale(Vec3_Normalize(d), SunDistance);
    // The depth span reaches 130 units to either side of the origin, as far as the longest shadow
    // range.
    info.SunNear = Vec3_Length(info.SunPos) - 130;
    info.SunFar = info.SunNear + 260;
    // A sun straight overhead looks along the usual up direction; take z as up then.
    const TVec3 up = std::fabs(d.x) + std::fabs(d.z) < 1e-4f ? TVec3{0, 0, 1} : TVec3{0, 1, 0};
    Matrix_LookAt(info.SunPos, {0, 0, 0}, up, info.SunView);
    // An angle this narrow spans about 78.5 units at a distance of 500000, so the sun's rays are
    // as good as parallel.
    Matrix_Perspective(0.00015707963f, 1, info.SunNear, info.SunFar, info.SunProj);
  }
  if (camera) {
    // A fixed camera may tilt only within these limits and turns around one set point.
    if (info.FixCamera) {
      info.Angle_X = std::clamp(info.Angle_X, -1.0f, -0.26f);
      info.Target_pos = {0, -1, 0};
    }
    const TMatrix4 turn = Matrix_Multiply(Matrix_RotationY(info.Angle_Y), Matrix_RotationX(info.Angle_X));
    info.Sky = Vec3_Normalize(Vec3_Transform({0, 1, 0}, turn));
    if (!info.FixCamera) {
      // The wheel zooms towards the ground under the view's centre, at most 30 units at a time.
      const float a = -float(info.WheelAmount) / 600;
      const TVec3 p = Vec3_Add(info.Target_pos, Arena_RotateByCamera(info, a));
      const TMatrix4 t = Matrix_Multiply(Matrix_TranslationV(p), turn);
      const TVec3 p1 = Vec3_Transform({0, 1, 0}, t), p2 = Vec3_Transform({1, 1, 0}, t),
                  p3 = Vec3_Transform({0, 1, 1}, t);
      TVec3 hit;
      float d = 5;
      if (TrianglePlane_IntersectRay(p1, p2, p3, {0, 0, 1}, {0, 0, -5}, hit))
        d = Vec3_Length(Vec3_Sub(hit, {0, 0, -5}));
      // Subtracting 5 turns the distance from the eye at z = -5 into a z position. If the ray
      // misses, d started at 5, so the shift is 0.
      d = std::min(d, 30.0f) - 5;
      // The turning centre moves onto the plane while Distance takes up the same amount, so the
      // view itself moves only by a. With a = 0.2 and d = 10 the target steps by -9.8 and Distance
      // grows by 10, which leaves 0.2.
      info.Target_pos = Vec3_Add(info.Target_pos, Arena_RotateByCamera(info, a - d));
      info.Distance += d;
    } else {
      info.Distance = std::clamp(info.Distance - float(info.WheelAmount) / 600, 0.0f, 10.0f);
      info.Target_pos = {0, -1, 0};
    }
    info.CameraMatrix = Matrix_Multiply(
        Matrix_Multiply(Matrix_Multiply(Matrix_TranslationV(info.Target_pos), Matrix_RotationY(info.Angle_Y)),
                        Matrix_RotationX(info.Angle_X)),
        Matrix_Translation(0, 0, info.Distance));
    info.Eye = {0, 0, -5};
    Matrix_LookAt(info.Eye, {0, 0, 0}, {0, 1, 0}, info.ViewMatrix);
    const TMatrix4 back = Matrix_Multiply(Matrix_RotationX(-info.Angle_X), Matrix_RotationY(-info.Angle_Y));
    // The eye sits 5 units behind the origin, hence -Distance - 5, turned back into world space.
    // It must be set before the camera-fixed objects are placed below, since they read it.
    info.CameraPosition = Vec3_Sub(Vec3_Transform({0, 0, -info.Distance - 5}, back), info.Target_pos);
    // The wheel movement is used up here; otherwise the next update would zoom by it again.
    info.WheelAmount = 0;
    Matrix_Inverse(info.CameraMatrix, info.InvCameraMatrix);
    Arena_PlaceCameraFixedObjects(arena);

    const float range = Arena_ShadowRange(info);
    const float n = info.NearPlane;
    info.Cascades[0].Near = n;
    for (int i = 1; i <= 3; ++i) {
      const float f = float(i) / 3;
      // The mean of a logarithmic and an even split, which gives near shadows more detail. With n
      // = 1 and range = 64 the limits are 2 + 10.5 = 12.5, then 8 + 21 = 29, then 32 + 31.5 =
      // 63.5.
      const float split = 0.5f * n * float(std::pow(double(range / n), double(f))) + 0.5f * (range - n) * f;
      info.Cascades[size_t(i - 1)].Far = split;
      // At i = 3 this sets the near limit of a fourth cascade, so Cascades needs at least four
      // entries.
      info.Cascades[size_t(i)].Near = split;
    }
    const TMatrix4 eye = Matrix_Multiply(info.CameraMatrix, info.ViewMatrix);
    for (TShadowCascade& c : info.Cascades) {
      TMatrix4 p = Matrix_Identity();
      // Built without the shift of Arena_SetProjection, from each cascade's own near and far
      // limits.
      Matrix_Perspective(FieldOfView, H / W, c.Near, c.Far, p);
      c.Frustum = Matrix_Multiply(eye, p);
    }
    if (T3D_Scene* scene = Arena_Scene(arena))
      scene->Constants.SetVector4(PIXEL, 11, "d_Cascades", info.Cascades[0].Far, info.Cascades[1].Far,
                                  info.Cascades[2].Far, info.Cascades[3].Far, ARENA_SHADER_GROUPS);
  }
  if (!camera && !sun) return;
  info.SunPosView = Vec3_Transform(info.SunPos, info.CameraMatrix);
  const TMatrix4 light = Matrix_Multiply(info.SunView, info.SunProj);
  const float k = float(info.ShadowBlur) * 0.00015f;
  for (size_t c = 0; c < info.Cascades.size(); ++c) {
    TShadowCascade& cascade = info.Cascades[c];
    TMatrix4 fit = Matrix_Identity();
    float x = 1, y = 1;
    // Mind the argument order: y comes before the matrix and x after it.
    Shadow_CascadeMatrix(cascade.Frustum, light, y, fit, x, 1, 1);
    cascade.LightViewProj = Matrix_Multiply(info.SunProj, fit);
    // Starts from camera space: the inverse camera matrix leads back to the world before the sun's
    // matrices and the fit apply. TextureMatrix is what MAIN reads as Shadow1 to Shadow3.
    Shadow_TextureMatrix(Matrix_Multiply(Matrix_Multiply(info.InvCameraMatrix, light), fit),
                         cascade.TextureMatrix, arena.ShadowSize);
    if (c < 3) {
      // The blur is divided by the cascade's scale so that it looks equally wide in each. With
      // ShadowBlur = 20, x = 2 and y = 1, k is 0.003, the x radius 0.0015 and z 0.2; z does not
      // fall below 0.05.
      const float z = std::max(float(info.ShadowBlur) * std::max(x, y) / 200, 0.05f);
      SetAll(arena, PIXEL, 12 + int32_t(c), ("Cascad" + std::to_string(c + 1) + "_XYdZ").c_str(),
             {k / std::max(x, 1e-6f), k / std::max(y, 1e-6f), z, 0});
    }
  }
  const float length = Vec3_Length(info.SunPosView);
  const TVec3 away = length > 0 ? Vec3_Scale(info.SunPosView, -1 / length) : TVec3{0, -1, 0};
  // The direction away from the sun in camera space, with a scaled distance in w: at 500000 units
  // that is 130.
  SetAll(arena, VERTEX, 28, "LightP", {away.x, away.y, away.z, 0.00026f * length});
  arena.PassesDirty = true;
  arena.PipeDirty = true;
}

// Redirects a pass to another target. A target other than -1 also ends its overlay state, and
// going back to -1 does not restore it. The screen is fitted last, because it depends on the new
// target.
void Arena_SetPassTarget(TArena& arena, const std::string& passName, int32_t target) {
  T3D_Scene* scene = Arena_Scene(arena);
  T3D_RenderPass* pass = scene != nullptr ? scene->RenderPass_Find(passName) : nullptr;
  if (pass == nullptr) return;
  pass->Target = target;
  if (target != -1) pass->SetOverlay(false);
  pass->Invalidate();
  pass->FitScreenToTarget(arena.ScreenWidth, arena.ScreenHeight);
}

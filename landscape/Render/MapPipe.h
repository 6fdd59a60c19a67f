#pragma once
// The map's render pipe: the scene "MAP" with its fixed passes (a light-space depth pass, two
// picking passes, two top views other code reads back, an optional depth pre-pass, the optional
// GUI pass, the main colour pass and a culling-only pass whose visibility the others share), the
// map camera and its matrices, and the light constants sent to the map's shaders.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Light.h"
#include "landscape/Render/MapRender.h"

class T3D_Scene;

constexpr int32_t MAP_JOINT_SLOTS = 70;  // bone matrices the map shaders hold (three registers each)
constexpr int32_t MAP_SHADER_GROUPS = int32_t(0xEFFFFFFFu);
constexpr char MapSceneName[] = "MAP";

struct TMapPipe {
  // Camera (world units and radians; a view angle of 0.001 stands for a near-orthographic view).
  TVec3 MapCameraPos{0, 0, 0};
  float MapCameraDistance = 100;
  float MapCameraYaw = 0;
  float MapCameraPitch = 1.0f;
  float MapCameraViewAngle = 0.8f;
  // Matrices, bound to the passes and the scene constants by address.
  TMatrix4 MapCameraMatrix = Matrix_Identity();
  TMatrix4 MapViewMatrix = Matrix_Identity();
  TMatrix4 MapProjMatrix = Matrix_Identity();
  TMatrix4 MapInvCameraMatrix = Matrix_Identity();
  TMatrix4 LightViewMatrix = Matrix_Identity();
  TMatrix4 LightProjMatrix = Matrix_Identity();
  TMatrix4 ShadowMatrix = Matrix_Identity();
  TMatrix4 ProjPixelBias = Matrix_Identity();
  TMatrix4 IdentityMatrix = Matrix_Identity();
  TMatrix4 IndexMapProjMatrix = Matrix_Identity();   // set by the index-map render
  TMatrix4 HeightMapProjMatrix = Matrix_Identity();  // set by the height-map render
  float MapTimeValue = 0;

  uint8_t MapCameraChanged = 1, MapSceneChanged = 1, PickSceneChanged = 1, PickXYZStale = 1,
          PickIndexStale = 1;

  int32_t ShadowMapSize = 2048;
  int32_t ShadowTexelBase = 1024;
  int32_t PickTargetSize = 1024;
  int32_t IndexMapSize = 2560;
  int32_t HeightMapSize = 1280;
  int32_t MapImageSize = 2048;
  int32_t PipeWidth = 0, PipeHeight = 0;
  int32_t ViewWidth = 0, ViewHeight = 0;
  bool EarlyZ = false;   // the editor's early-depth option
  bool GuiPass = false;  // the game's GUI pass (GuiQuadEnabled)
  int32_t GuiWidth = 0, GuiHeight = 0;

  int32_t PickXYZCopy = -1, PickIndexCopy = -1, IndexMapCopy = -1, HeightMapCopy = -1;
  int32_t MapImageTarget = -1, MapImageCopy = -1, BackdropTarget = -1;
  int32_t PickXYZTarget = -1, PickIndexTarget = -1, IndexMapTarget = -1, HeightMapTarget = -1;
  int32_t Scene = -1;
  // Scene meshes whose material constants the last MapPipe_SetLightConstants wrote.
  int32_t MaterialMeshesWritten = 0;
};

// Builds the scene "MAP" with its passes, then MapPipe_Resize, then the readable copies. The
// editor sets ShadowMapSize and EarlyZ before, the game ShadowMapSize, GuiPass and the GUI size.
bool MapPipe_Create(TMapPipe& pipe, const TMapRenderHost& host, int32_t viewWidth, int32_t viewHeight);
// Centres a view of the given size in the pipe: regions of the passes and the present rectangles.
void MapPipe_Resize(TMapPipe& pipe, const TMapRenderHost& host, int32_t width, int32_t height);
// The editor's early-depth option: "EARLY_Z" on or off and "MAIN"'s clear and depth writes.
void MapPipe_SetEarlyZ(TMapPipe& pipe, const TMapRenderHost& host, bool on);
// The editor's shadow option: the "1DEPTH" target made again at size x size, its region and the
// shadow texel bias following; the shadows are fitted again at the next frame.
void MapPipe_SetShadowMapSize(TMapPipe& pipe, const TMapRenderHost& host, int32_t size);
// Marks the camera-dependent passes for rebuilding.
void MapPipe_Invalidate(const TMapRenderHost& host);
// Sends the pass's colour and depth into a texture slot (-1: back to the back buffer); a texture
// target turns the pass's overlay drawing off.
void MapPipe_SetPassTarget(const TMapRenderHost& host, const std::string& passName, int32_t textureSlot);
// The camera matrices from the camera fields; sets MapCameraChanged.
void MapPipe_UpdateCamera(TMapPipe& pipe);

struct TMapArmies;

// The scene-mesh lists whose material constants follow the light.
struct TMapMaterialLists {
  std::vector<const std::vector<int32_t>*> Land;    // water, plain and hill scene meshes (from entry 1)
  std::vector<const std::vector<int32_t>*> Forest;  // the three plant part lists (from entry 1)
  std::vector<const std::vector<int32_t>*> Items;   // building and object instances
  // The army figures: each living army's body and equipment take their own materials.
  const TMapArmies* Armies = nullptr;
};
// Sends the current light to the scene: the scene constants, then the material constants of the
// groups whose light or meshes changed (clearing those flags). A changed light also gives the
// "MAIN" pass its sky colour and the armies their materials; then LightChanged goes back to false.
void MapPipe_SetLightConstants(TMapPipe& pipe, const TMapRenderHost& host, TLightState& light,
                               const TLightPipeInputs& inputs, const TMapMaterialLists& lists);

T3D_Scene* MapPipe_Scene(const TMapRenderHost& host);

class T3D_Mesh;
// Whether a map figure's skin fits the 70 bone matrices of the map shaders; a larger skin gets
// one error line naming the mesh and must not be drawn with them.
bool MapFigure_FitsJoints(const T3D_Mesh& mesh);

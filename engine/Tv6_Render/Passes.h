#pragma once
// Render passes: one named step of drawing a scene. A pass says where it draws (the back buffer,
// its own render target named after the scene and the pass, or another pass's target), what it
// clears, which scene meshes take part (group filter), with which shaders and textures per group,
// which constants its shaders expect where, which matrices apply, whether it draws only its own
// full-screen quad, and whether the scene's 2D overlay follows it. Per scene mesh it caches a
// pipeline entry (ranges, shaders, stages, states) that is rebuilt only when something changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_Render/RenderTypes.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/SpriteTypes.h"
#include "platform/Video/VideoTypes.h"

class T3D_Render;
class T3D_Scene;
class TVideoBuffer;

struct T3D_PassTexture {
  int32_t Slot = -1;
  int32_t Stage = 0;
  uint8_t Clamp = 0;
  int32_t Priority = 2;
  int32_t GroupMask = 0;
};

struct T3D_GroupShader {
  int32_t Slot = -1;
  uint8_t Kind = 0;  // 0 pixel, 1 vertex
  int32_t GroupMask = 0;
};

struct T3D_RenderPass_PipelineEntry {
  int32_t Mesh = -1;
  uint8_t Visible = 0;
  T3D_BoundInfo Ranges;
  uint8_t VertexShader = 0;
  uint8_t PixelShader = 0;
  int16_t Stages[16] = {};  // 0 none, else texture slot + 1, negative when clamping
  T3D_RenderStates States{};
};

enum : int32_t { COPY_VISIBILITY = 1, COPY_SHADERS = 2, COPY_TEXTURES = 4, COPY_STATES = 8 };

class T3D_RenderPass {
 public:
  T3D_Render* Owner = nullptr;
  T3D_Scene* Scene = nullptr;
  std::string Name;
  uint8_t OwnQuad = 0;
  int32_t Width = 0, Height = 0;
  uint8_t NonSquare = 0;
  TMatrix4 UVScale = Matrix_Identity();
  const TMatrix4* ViewMatrix = nullptr;
  const TMatrix4* CameraMatrix = nullptr;
  const TMatrix4* ProjMatrix = nullptr;
  uint8_t StageEnables[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  uint8_t Overlay = 0;
  T3D_RenderStates States{};
  int32_t GroupFilter = 0;
  int32_t StatVertices = 0, StatPrimitives = 0, StatDrawCalls = 0;
  int32_t Target = -1;
  TVideoRect Region{0, 0, 0, 0};
  float RegionFractions[4] = {0, 0, 1, 1};
  std::string RegionMatrixName;
  uint16_t QuadIndices[6] = {};
  T3D_VertexSprite QuadVertices[4];
  TVideoBuffer* QuadVertexBuffer = nullptr;
  TVideoBuffer* QuadIndexBuffer = nullptr;
  std::vector<T3D_PassTexture> TextureSettings;
  std::vector<T3D_GroupShader> ShaderSettings;
  T3D_ConstantTemplate Template;
  T3D_ShaderConstant Constants{2, {}};
  int32_t ClearFlags = 3;
  uint32_t ClearColour = 0xFF000000u;
  float ClearDepth = 1.0f;
  int32_t SourcePass = -1;
  int32_t CopyMask = 0;
  uint8_t Rebuild = 1;
  int32_t EntryCount = 0;
  std::vector<T3D_RenderPass_PipelineEntry> Entries;

  T3D_RenderPass(T3D_Render* render, T3D_Scene* scene, const std::string& name, int32_t colourFormat,
                 int32_t depthFormat, int32_t width, int32_t height);
  ~T3D_RenderPass();
  T3D_RenderPass(const T3D_RenderPass&) = delete;
  T3D_RenderPass& operator=(const T3D_RenderPass&) = delete;

  void SetTarget(const std::string& passName);
  void SetInput(const std::string& name, int32_t stage, bool clamp, int32_t groupMask);
  void SetTexture(int32_t textureSlot, int32_t stage, bool clamp, int32_t groupMask);
  void SetShader(const std::string& fileName, uint8_t kind, int32_t groupMask);
  void SetConstantSlot(uint8_t kind, int32_t reg, const std::string& name, int32_t registerCount);
  void SetStages(bool s0, bool s1, bool s2, bool s3, bool s4, bool s5, bool s6, bool s7);
  void SetOverlay(bool on) { Overlay = on ? 1 : 0; }
  void CreateQuad(bool aspect);
  void SetGroupFilter(int32_t mask) { GroupFilter = mask; }
  void SetViewMatrix(const TMatrix4* m) { ViewMatrix = m; }
  void SetCameraMatrix(const TMatrix4* m) { CameraMatrix = m; }
  void SetProjMatrix(const TMatrix4* m) { ProjMatrix = m; }
  void View_Init();
  void View_Reset();
  void View_Translate(float x, float y, float z);
  void View_Rotate(int32_t axis, float angle);
  void SetPerspective(float fov, float aspect, float zNear, float zFar);
  void Set_RenderRegion(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const std::string& matrixName);
  void SetClear(int32_t flags, uint32_t colour, float depth);
  void SetSource(const std::string& passName, int32_t copyMask);
  void SetState(int32_t mask, int32_t value);
  void Invalidate() { Rebuild = 1; }
  // A pass that draws a width x height screen into a square target keeps the screen's shape: its
  // projection is squeezed to the target's top rows. On the screen itself (Target -1) or without a
  // size nothing is squeezed.
  void FitScreenToTarget(int32_t screenWidth, int32_t screenHeight);
  void Pipeline_Calculate();
  void Render();
  // The quad's device buffers, released before and made again after a device reset.
  void ReleaseQuad();
  void MakeQuadBuffers();
  // Copies the pass's matrices into the scene (the projection corrected for a non-square target).
  void CopyMatrices();
  void CalculateEntry(int32_t entry, bool computeAll);

 private:
  void BindDrawState(int32_t vertexFormat, int32_t vertexShader, int32_t pixelShader);
  // The size the pass draws at: the screen's for the back buffer, else its target's allocation.
  void TargetSize(int32_t& w, int32_t& h) const;
  std::unique_ptr<TMatrix4> ownView_;
  std::unique_ptr<TMatrix4> ownProjection_;
  bool computeAll_ = false;
};

#pragma once
// T3D_Scene: a named set of scene meshes drawn by an ordered list of render passes, with its own
// view, camera and projection matrices, scene-wide constants, a draw order sorted by shader,
// texture and state, the attachment graph of its scene meshes, and the 2D overlay list (the
// sprites and clip rectangles queued during a frame, drawn by a pass with the overlay on).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_Render/RenderTypes.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "platform/Video/VideoTypes.h"

class T3D_Render;
class T3D_RenderPass;

constexpr int32_t Scene_MaxPasses = 101;

// An element of the draw order: scene-mesh index (-1 none), render-state value word, sort key.
struct T3D_SortElement {
  int32_t Index = -1;
  int32_t Value = -1;
  int32_t Key = 0x7FFFFFFF;
};
using T3D_Sorting_Array = std::vector<T3D_SortElement>;

class T3D_Scene {
 public:
  T3D_Render* Owner = nullptr;
  int32_t Index = -1;
  std::string Name;
  T3D_Overlay Overlay;

  // ---- Passes, scene meshes, matrices and frame statistics ----
  TMatrix4 View{}, Camera{}, Projection{};  // zero until a pass copies its own in
  T3D_RenderPass* Passes[Scene_MaxPasses] = {};
  int32_t PassCount = 0;
  uint8_t PassEnabled[Scene_MaxPasses] = {};
  std::vector<T3D_SceneMesh*> Meshes;  // index = scene-mesh index; null = free
  T3D_Sorting_Array DrawOrder;
  T3D_ShaderConstant Constants{3, {}};
  TIntArray AttachRoots;
  std::vector<T3D_AttachNode> AttachNodes;
  uint8_t UsePresentRects = 0;
  TVideoRect PresentSource{}, PresentDest{};
  int32_t StatVertices = 0, StatPrimitives = 0, StatDrawCalls = 0, StatTextureChanges = 0,
          StatShaderChanges = 0, StatPasses = 0;
  uint32_t FpsWindowStart = 0;
  int32_t FpsElapsed = 0, Fps = 0, FpsFrames = 0;

  explicit T3D_Scene(const std::string& name) : Name(name) {}
  ~T3D_Scene();
  T3D_Scene(const T3D_Scene&) = delete;
  T3D_Scene& operator=(const T3D_Scene&) = delete;

  int32_t RenderPass_Add(const std::string& Name, int32_t ColourFormat, int32_t DepthFormat, int32_t Width,
                         int32_t Height);
  T3D_RenderPass* RenderPass_Find(const std::string& Name);
  int32_t RenderPass_IndexOf(const std::string& Name) const;
  void RenderPass_Enable(const std::string& Name, bool Enabled);
  void RenderPass_EnableIndex(int32_t Index, bool Enabled);
  int32_t Mesh_Add(int32_t MeshSlot, const std::string& Name);
  void Mesh_Remove(int32_t Index);
  void Mesh_Clear(int32_t GroupMask);
  T3D_SceneMesh* Mesh_Get(int32_t Index);
  // Mesh_Get without the editor's log line, for the renderer's own look-ups.
  T3D_SceneMesh* MeshAt(int32_t Index) const {
    return Index >= 0 && size_t(Index) < Meshes.size() ? Meshes[size_t(Index)] : nullptr;
  }
  void Mesh_Sort(const std::string& PassName);
  void Mesh_SortByPass(int32_t PassIndex);
  void SetPresentRects(const TVideoRect& Source, const TVideoRect& Dest);
  void UpdateAttachments();
  void Render(bool Present);
  // Marks every pass for rebuilding.
  void InvalidatePasses();

 private:
  void UpdateAttachmentNode(int32_t node, int32_t depth);
  void ResizeEntries();
};

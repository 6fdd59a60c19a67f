// Scenes: passes, scene meshes, the draw order, attachments and rendering a frame.
#include <algorithm>
#include <mutex>

#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/GameClock.h"

namespace {

// The operands reach Matrix_Multiply in reverse order, so exchanging the two functions in a call
// changes the result.
inline TMatrix4 Product(const TMatrix4& a, const TMatrix4& b) { return Matrix_Multiply(b, a); }

// Fields in o's mask replace those in s, and the rest of s is kept. With s.Value 5, o.Mask 3 and
// o.Value 2, the result is (5 & ~3) | 2 = 6.
void LayOver(T3D_RenderStates& s, const T3D_RenderStates& o) {
  s.Mask |= o.Mask;
  s.Value = (s.Value & ~o.Mask) | (o.Value & o.Mask);
}

}  // namespace

// The scene owns its meshes and passes. The attachment nodes refer to meshes by index and need no
// clean-up of their own.
T3D_Scene::~T3D_Scene() {
  for (T3D_SceneMesh*& m : Meshes) {
    delete m;
    m = nullptr;
  }
  for (int32_t p = 0; p < PassCount; ++p) {
    delete Passes[p];
    Passes[p] = nullptr;
  }
}

void T3D_Scene::InvalidatePasses() {
  for (int32_t p = 0; p < PassCount; ++p) Passes[p]->Rebuild = 1;
}

// Each pass keeps one entry per scene-mesh slot, so this must follow any change in the length of
// Meshes. The count is cut as well, so that it never runs past a shortened array.
void T3D_Scene::ResizeEntries() {
  for (int32_t p = 0; p < PassCount; ++p) {
    T3D_RenderPass* pass = Passes[p];
    pass->Entries.resize(Meshes.size());
    pass->EntryCount = std::min(pass->EntryCount, int32_t(Meshes.size()));
  }
}

// The index returned keeps its meaning for the life of the scene, as passes are only appended.
// Names are not checked for duplicates; look-ups by name find the first.
int32_t T3D_Scene::RenderPass_Add(const std::string& PassName, int32_t ColourFormat, int32_t DepthFormat,
                                  int32_t Width, int32_t Height) {
  if (PassCount >= Scene_MaxPasses) return -1;
  Render_Log("Scene(" + Name + ").RenderPass_Add(" + PassName + "," + std::to_string(Width) + "," +
             std::to_string(Height) + ")");
  auto* pass = new T3D_RenderPass(Owner, this, PassName, ColourFormat, DepthFormat, Width, Height);
  pass->Entries.resize(Meshes.size());
  Passes[PassCount] = pass;
  PassEnabled[PassCount] = 1;
  return PassCount++;
}

T3D_RenderPass* T3D_Scene::RenderPass_Find(const std::string& PassName) {
  const int32_t i = RenderPass_IndexOf(PassName);
  return i >= 0 ? Passes[i] : nullptr;
}

int32_t T3D_Scene::RenderPass_IndexOf(const std::string& PassName) const {
  for (int32_t p = 0; p < PassCount; ++p)
    if (Passes[p]->Name == PassName) return p;
  return -1;
}

void T3D_Scene::RenderPass_Enable(const std::string& PassName, bool Enabled) {
  const int32_t i = RenderPass_IndexOf(PassName);
  if (i >= 0) RenderPass_EnableIndex(i, Enabled);
}

void T3D_Scene::RenderPass_EnableIndex(int32_t PassIndex, bool Enabled) {
  if (PassIndex < 0 || PassIndex >= PassCount) return;
  PassEnabled[PassIndex] = Enabled ? 1 : 0;
  // The pass is marked for rebuilding even when its enabled state does not change.
  Passes[PassIndex]->Rebuild = 1;
}

// Puts a new instance into the first free slot, or a new one at the end. The slot number is the
// scene-mesh index that attachments, the draw order and callers use, so a live mesh is never
// moved.
int32_t T3D_Scene::Mesh_Add(int32_t MeshSlot, const std::string& MeshName) {
  Render_Log("Scene(" + Name + ").Mesh_Add(" + std::to_string(MeshSlot) + "," + MeshName + ")");
  int32_t index = -1;
  for (size_t i = 0; i < Meshes.size(); ++i)
    if (!Meshes[i]) {
      index = int32_t(i);
      break;
    }
  if (index < 0) {
    // The empty slot is added first because ResizeEntries takes its size from Meshes.
    Meshes.push_back(nullptr);
    DrawOrder.resize(Meshes.size());
    index = int32_t(Meshes.size() - 1);
    ResizeEntries();
    InvalidatePasses();
  }
  auto* sm = new T3D_SceneMesh(Owner, MeshName, this);
  sm->Index = index;
  Meshes[size_t(index)] = sm;
  T3D_Mesh* mesh = Owner ? Owner->Mesh_Get(MeshSlot) : nullptr;
  if (mesh) {
    sm->Mesh = MeshSlot;
    // Both lists run parallel to the mesh's bones, one identity matrix each, so a bone's number
    // works as the index into either. Attach relies on this to turn a bone name into a matrix.
    for (size_t b = 0; b < mesh->Skin.Bones.size(); ++b) {
      sm->BoneMatrices.push_back(std::make_unique<TMatrix4>(Matrix_Identity()));
      sm->SkinningMatrices.push_back(std::make_unique<TMatrix4>(Matrix_Identity()));
    }
    sm->Drawable = mesh->VertexCount > 0 ? 1 : 0;
  } else {
    // A missing mesh does not fail the call: the instance still gets its slot and index, but no
    // bones.
    sm->NoMesh = 1;
  }
  sm->Constants.SetMatrix(1, -1, "WORLD", int32_t(0xEFFFFFFF));
  if (mesh) sm->Constants.BindMatrix("WORLD", mesh->World.m);
  sm->Constants.BindMatrix("WORLD", sm->World.m);
  sm->Constants.BindMatrix("WORLD", sm->AttachmentResult.m);
  sm->Constants.BindMatrix("WORLD", View.m);
  DrawOrder[size_t(index)].Index = index;
  return index;
}

// Frees the instance but only empties its slot, so the indices of the other meshes hold. Render
// cuts empty slots later, and only at the end of the list.
void T3D_Scene::Mesh_Remove(int32_t MeshIndex) {
  T3D_SceneMesh* sm = MeshAt(MeshIndex);
  if (!sm) return;
  // Detach looks the mesh up by index to reset it, so it must run while the slot is still filled.
  sm->Detach(MeshIndex);
  // Children that followed one of its bones must not keep its address.
  for (T3D_SceneMesh* other : Meshes)
    if (other && other != sm)
      for (const auto& bone : sm->BoneMatrices)
        if (other->AttachmentBone == bone.get()) other->AttachmentBone = nullptr;
  delete sm;
  Meshes[size_t(MeshIndex)] = nullptr;
  for (T3D_SortElement& e : DrawOrder)
    if (e.Index == MeshIndex) e.Index = -1;
}

// A mask of 0 removes everything; otherwise a mesh goes if it shares any bit with the mask. Mask 6
// removes a mesh with Groups 3 and keeps one with Groups 1. Mesh_Remove leaves the list's length
// alone, so the loop can call it as it walks.
void T3D_Scene::Mesh_Clear(int32_t GroupMask) {
  for (size_t i = 0; i < Meshes.size(); ++i)
    if (Meshes[i] && (GroupMask == 0 || (Meshes[i]->Groups & GroupMask))) Mesh_Remove(int32_t(i));
  // With no mesh left, no index can still be in use, so the slots themselves can go, together with
  // everything counted by them.
  if (GroupMask == 0) {
    Meshes.clear();
    DrawOrder.clear();
    AttachRoots.clear();
    AttachNodes.clear();
    for (int32_t p = 0; p < PassCount; ++p) {
      Passes[p]->Entries.clear();
      Passes[p]->EntryCount = 0;
    }
  }
  InvalidatePasses();
}

T3D_SceneMesh* T3D_Scene::Mesh_Get(int32_t MeshIndex) {
  T3D_SceneMesh* sm = MeshAt(MeshIndex);
  if (!sm) Render_Log("ERROR: Mesh(" + std::to_string(MeshIndex) + ")=Nil");
  return sm;
}

void T3D_Scene::Mesh_Sort(const std::string& PassName) {
  const int32_t i = RenderPass_IndexOf(PassName);
  // An unknown name falls back to the last pass. With no passes at all this gives -1, and the sort
  // then works without pass settings.
  Mesh_SortByPass(i >= 0 ? i : PassCount - 1);
}

// Works out which shaders, stage 0 texture and states each mesh would use in the pass, packs them
// into a key and sorts by it, so that meshes sharing them are drawn together. Free slots keep the
// default key, the largest there is, and so sink to the end.
void T3D_Scene::Mesh_SortByPass(int32_t PassIndex) {
  const T3D_RenderPass* pass = PassIndex >= 0 && PassIndex < PassCount ? Passes[PassIndex] : nullptr;
  DrawOrder.resize(Meshes.size());
  for (size_t i = 0; i < DrawOrder.size(); ++i) {
    T3D_SortElement& e = DrawOrder[i];
    e = T3D_SortElement();
    const T3D_SceneMesh* sm = Meshes[i];
    if (!sm) continue;
    e.Index = int32_t(i);
    const T3D_Mesh* mesh = sm->GetMesh();
    if (!mesh) continue;
    // The best priority starts at 0, so a texture with a negative priority is never chosen. Ties
    // go to the source looked at later, in the order pass, instance, mesh.
    int32_t vs = 0, ps = 0, texture = 0, best = 0;
    // States are layered as mesh, then instance, then pass, and the later layer wins wherever both
    // set a field.
    T3D_RenderStates states = mesh->States;
    LayOver(states, sm->States);
    if (pass) {
      for (const T3D_GroupShader& s : pass->ShaderSettings)
        if (sm->Groups == 0 || (s.GroupMask & sm->Groups)) (s.Kind == 1 ? vs : ps) = s.Slot;
      for (const T3D_PassTexture& t : pass->TextureSettings)
        if (t.Stage == 0 && (t.GroupMask & sm->Groups) && t.Priority >= best)
          texture = t.Slot, best = t.Priority;
    }
    // These come after the pass's group shaders, so a shader set on the instance for this pass
    // replaces the group's.
    for (const T3D_PassShader& s : sm->Shaders)
      if (pass && s.PassName == pass->Name) (s.Kind == 1 ? vs : ps) = s.Shader;
    for (const T3D_SceneMeshTexture& t : sm->Textures)
      if (t.Stage == 0 && t.Priority >= best) texture = t.Slot, best = t.Priority;
    for (const T3D_MeshTexture& t : mesh->Textures)
      if (t.Stage == 0 && t.Priority >= best) texture = t.Slot, best = t.Priority;
    if (pass) LayOver(states, pass->States);
    e.Value = states.Value;
    // Four bits of layer, seven of vertex shader, eight of pixel shader and twelve of texture.
    // Layer 1 with slots 2, 3 and 4 gives 0x08203004. The top bit stays clear, so the signed
    // comparison holds. Larger numbers lose their high bits, which affects only the order: layer
    // 16 sorts as layer 0.
    e.Key = int32_t(((uint32_t(sm->SortLayer) << 27) & 0x78000000u) | ((uint32_t(vs) << 20) & 0x07F00000u) |
                    ((uint32_t(ps) << 12) & 0x000FF000u) | (uint32_t(texture) & 0xFFFu));
  }
  std::sort(DrawOrder.begin(), DrawOrder.end(), [](const T3D_SortElement& a, const T3D_SortElement& b) {
    if (a.Key != b.Key) return a.Key < b.Key;
    return uint32_t(a.Value) < uint32_t(b.Value);
  });
}

void T3D_Scene::SetPresentRects(const TVideoRect& Source, const TVideoRect& Dest) {
  // In full screen the rectangles are dropped, and Render then presents with null ones.
  if (Owner && Owner->FullScreen) {
    UsePresentRects = 0;
    return;
  }
  UsePresentRects = 1;
  PresentSource = Source, PresentDest = Dest;
}

void T3D_Scene::UpdateAttachments() {
  for (int32_t root : AttachRoots) UpdateAttachmentNode(root, 0);
}

// Works from the parent down, because a child's result is built from the parent's
// AttachmentResult, which must be up to date first.
void T3D_Scene::UpdateAttachmentNode(int32_t node, int32_t depth) {
  // A graph that loops back on itself stops after as many levels as there are nodes.
  if (node < 0 || size_t(node) >= AttachNodes.size() || size_t(depth) > AttachNodes.size()) return;
  const T3D_SceneMesh* parent = MeshAt(AttachNodes[size_t(node)].Mesh);
  if (!parent) return;
  const TMatrix4 d = Product(parent->AttachmentResult, parent->World);
  const T3D_Mesh* parentMesh = parent->GetMesh();
  const bool parentBones = parentMesh && !parentMesh->Skin.Bones.empty();
  for (int32_t c : AttachNodes[size_t(node)].Children) {
    if (c < 0 || size_t(c) >= AttachNodes.size()) continue;
    T3D_SceneMesh* child = MeshAt(AttachNodes[size_t(c)].Mesh);
    if (!child) continue;
    const T3D_Mesh* childMesh = child->GetMesh();
    const bool childBones = childMesh && !childMesh->Skin.Bones.empty();
    // The bone is used unless both meshes have bones of their own; in that case the child follows
    // the parent's whole placement.
    if (child->AttachmentBone && !(childBones && parentBones))
      child->AttachmentResult = Product(d, Product(*child->AttachmentBone, child->AttachmentBind));
    else
      child->AttachmentResult = d;
    UpdateAttachmentNode(c, depth + 1);
  }
}

void T3D_Scene::Render(bool Present) {
  std::lock_guard<std::recursive_mutex> lock(Render_SceneLock());
  T3D_Render& r = *Owner;
  // The cached constants belong to the scene drawn before, so they are dropped on a change of
  // scene, and the frame counting starts afresh.
  if (r.LastScene != -1 && r.LastScene != Index) {
    r.CurrentConstants.clear();
    StatVertices = StatPrimitives = StatDrawCalls = StatTextureChanges = StatShaderChanges = StatPasses = 0;
    FpsWindowStart = 0, FpsElapsed = Fps = FpsFrames = 0;
  }
  StatVertices = StatPrimitives = StatDrawCalls = StatTextureChanges = StatShaderChanges = StatPasses = 0;
  r.LastScene = Index;
  // Scene-wide constants are worked out once here, ahead of the passes that draw with them.
  Constants.Calculate();
  if (r.Device) r.Device->BeginScene();
  for (int32_t p = 0; p < PassCount; ++p) {
    if (!PassEnabled[p]) continue;
    Passes[p]->CopyMatrices();
    Passes[p]->Render();
    ++StatPasses;
  }
  if (r.Device) r.Device->EndScene();
  if (Present)
    r.Present(UsePresentRects ? &PresentSource : nullptr, UsePresentRects ? &PresentDest : nullptr);
  // Only free slots at the end are cut, so live meshes keep their indices. This waits until the
  // passes have drawn, since it resizes the entries they use.
  if (!Meshes.empty() && !Meshes.back()) {
    while (!Meshes.empty() && !Meshes.back()) Meshes.pop_back();
    // The order is sorted, not by slot: drop the elements of cut slots, then empty ones.
    const int32_t size = int32_t(Meshes.size());
    DrawOrder.erase(std::remove_if(DrawOrder.begin(), DrawOrder.end(),
                                   [size](const T3D_SortElement& e) { return e.Index >= size; }),
                    DrawOrder.end());
    // Mesh_Remove leaves elements with Index -1 behind. Going backwards lets them be erased in the
    // loop, which stops once the order is as long as Meshes.
    for (size_t i = DrawOrder.size(); i-- > 0 && DrawOrder.size() > Meshes.size();)
      if (DrawOrder[i].Index < 0) DrawOrder.erase(DrawOrder.begin() + std::ptrdiff_t(i));
    DrawOrder.resize(Meshes.size());
    ResizeEntries();
    InvalidatePasses();
  }
  // The overlay lasts for one render, presented or not, so sprites and clips must be queued again
  // for each frame.
  Overlay.Items.clear();
  Overlay.ClipDepth = 0;
  ++FpsFrames;
  const uint32_t now = GetGameTime(true);
  // Unsigned subtraction gives the right span even when the clock has wrapped round.
  FpsElapsed = int32_t(now - FpsWindowStart);
  // Waiting for more than 500 ms steadies the figure and rules out a division by zero: 30 frames
  // in 600 ms give 50. Past 2000 ms a new window begins, so that old frames stop weighing on the
  // rate.
  if (FpsElapsed > 500) Fps = FpsFrames * 1000 / FpsElapsed;
  if (FpsElapsed > 2000) FpsWindowStart = GetGameTime(false), FpsFrames = 0;
}

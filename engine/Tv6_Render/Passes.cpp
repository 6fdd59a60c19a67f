// Render passes: targets, settings, pipeline entries and drawing.
#include "engine/Tv6_Render/Passes.h"

#include <algorithm>
#include <cstring>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SpriteOverlay.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Parallelizer.h"
#include "engine/Tv6_System/TextConvert.h"
#include "platform/System/FileSystem.h"

namespace {

// Walks the scene table up to SceneCount and skips empty slots. Passes that have no quad need no
// test here, because ReleaseQuad accepts null buffers.
void ReleaseAllQuads(T3D_Render& render) {
  for (int32_t s = 0; s < render.SceneCount; ++s)
    if (T3D_Scene* scene = render.Scenes[s])
      for (int32_t p = 0; p < scene->PassCount; ++p) scene->Passes[p]->ReleaseQuad();
}
// Unlike the release, this picks out the passes with OwnQuad set; without that test a pass that
// draws scene meshes would be given quad buffers too.
void RecreateAllQuads(T3D_Render& render) {
  for (int32_t s = 0; s < render.SceneCount; ++s)
    if (T3D_Scene* scene = render.Scenes[s])
      for (int32_t p = 0; p < scene->PassCount; ++p)
        if (scene->Passes[p]->OwnQuad) scene->Passes[p]->MakeQuadBuffers();
}

// States o laid over s: o's fields added to the mask, their values replacing s's.
void LayOver(T3D_RenderStates& s, const T3D_RenderStates& o) {
  s.Mask |= o.Mask;
  // Bits outside o.Mask keep s's value, and stray bits of o.Value outside its own mask are cut
  // off. With s.Value 0110, o.Mask 0011 and o.Value 0001 the result is 0101.
  s.Value = (s.Value & ~o.Mask) | (o.Value & o.Mask);
}

// What the workers need besides the index. It lives on Pipeline_Calculate's stack, so the workers
// must be done with it before that call returns.
struct TEntryJob {
  T3D_RenderPass* pass;
  bool computeAll;
};

void CalculateEntryJob(int32_t index, void* data) {
  auto* job = static_cast<TEntryJob*>(data);
  job->pass->CalculateEntry(index, job->computeAll);
}

// Installed once, before any thread starts.
const bool PassHooksInstalled = [] {
  // The two hooks form a pair: the first gives up the device buffers, the second makes them again
  // from the vertex and index copies that each pass keeps in QuadVertices and QuadIndices.
  Render_DeviceHooks.ReleasePassQuads = ReleaseAllQuads;
  Render_DeviceHooks.RecreatePassQuads = RecreateAllQuads;
  return true;
}();

}  // namespace

T3D_RenderPass::T3D_RenderPass(T3D_Render* render, T3D_Scene* scene, const std::string& name,
                               int32_t colourFormat, int32_t depthFormat, int32_t width, int32_t height)
    : Owner(render), Scene(scene), Name(name), Width(width), Height(height) {
  (void)PassHooksInstalled;
  // One zero is enough to take both sizes from the screen: 512 by 0 becomes the full screen size,
  // not 512 by the screen height.
  if (Width == 0 || Height == 0) Width = render->ScreenWidth, Height = render->ScreenHeight;
  if (colourFormat != 0) {
    NonSquare = Width != Height ? 1 : 0;
    int32_t w = Width, h = Height;
    // If either side is not a power of two, the texture becomes a square of the longer side; 512
    // by 256 stays as it is, 1280 by 720 becomes 1280 by 1280.
    if (!Render_IsPowerOfTwo(w) || !Render_IsPowerOfTwo(h)) w = h = std::max(Width, Height);
    // UVScale squeezes the picture into the part of the square that the pass asked for. For 1280
    // by 720, sx is 1 and sy is 0.5625, so y is scaled by 0.5625 and moved by 0.4375. CopyMatrices
    // multiplies it into the projection.
    if (NonSquare) {
      const float sx = float(Width) / float(w), sy = float(Height) / float(h);
      UVScale = Matrix_Multiply(Matrix_Scaling(sx, sy, 1), Matrix_Translation(1 - sx, 1 - sy, 0));
    }
    Target = render->Texture_Create(1, w, h, 1, colourFormat, depthFormat);
    if (T3D_Texture* t = render->Texture_Get(Target)) t->Name = UpperStr(scene->Name + "." + name);
  }
}

T3D_RenderPass::~T3D_RenderPass() { ReleaseQuad(); }

// Corrects the projection for a picture of the screen's shape in the target. At 1280 by 720, y is
// scaled by 0.5625 and moved by 0.4375. Without a target, or with a width that cannot be divided
// by, the correction is switched off.
void T3D_RenderPass::FitScreenToTarget(int32_t screenWidth, int32_t screenHeight) {
  if (Target == -1 || screenWidth <= 0) {
    NonSquare = 0;
    UVScale = Matrix_Identity();
    return;
  }
  const float s = float(screenHeight) / float(screenWidth);
  NonSquare = 1;
  UVScale = Matrix_Multiply(Matrix_Scaling(1, s, 1), Matrix_Translation(0, 1 - s, 0));
}

// The allocated size of the target texture, or the screen size when the pass has no target or its
// slot is empty. Both outputs are set on either path.
void T3D_RenderPass::TargetSize(int32_t& w, int32_t& h) const {
  const T3D_Texture* t = Target >= 0 ? Owner->Texture_Get(Target) : nullptr;
  if (t)
    w = t->AllocWidth, h = t->AllocHeight;
  else
    w = Owner->ScreenWidth, h = Owner->ScreenHeight;
}

// Makes this pass draw into another pass's texture, found by the name the constructor gave it.
// Textures with a folder are passed over, so a loaded file of the same name cannot match. If
// nothing matches, the old target stays.
void T3D_RenderPass::SetTarget(const std::string& passName) {
  const std::string wanted = UpperStr(Scene->Name + "." + passName);
  for (int32_t i = 0; i < Owner->TextureCount; ++i) {
    const T3D_Texture* t = Owner->Texture_Get(i);
    if (!t || !t->Folder.empty() || t->Name != wanted) continue;
    Target = i;
    // The projection correction belongs to the target's shape, so it has to move along with the
    // slot.
    if (const T3D_RenderPass* other = Scene->RenderPass_Find(passName)) {
      NonSquare = other->NonSquare;
      UVScale = other->UVScale;
    }
    return;
  }
}

void T3D_RenderPass::SetInput(const std::string& name, int32_t stage, bool clamp, int32_t groupMask) {
  int32_t slot = -1;
  // A file wins over a pass of the same name. For a pass, its target slot is taken as it is at
  // this moment; a later change of that pass's target does not reach this input.
  if (Platform_FileExists(name)) {
    slot = Owner->Texture_Load(name);
  } else if (const T3D_RenderPass* other = Scene->RenderPass_Find(name)) {
    slot = other->Target;
  }
  // Neither a file nor a pass of the scene: nothing to read from.
  if (slot >= 0) SetTexture(slot, stage, clamp, groupMask);
}

// A slot is listed once: a second call with the same texture changes the stage and group mask of
// the entry already there.
void T3D_RenderPass::SetTexture(int32_t textureSlot, int32_t stage, bool clamp, int32_t groupMask) {
  for (T3D_PassTexture& t : TextureSettings)
    if (t.Slot == textureSlot) {
      t.Stage = stage, t.GroupMask = groupMask;
      return;
    }
  // The 2 is the priority. In CalculateEntry it beats a mesh texture left at the default priority
  // 0 on the same stage.
  TextureSettings.push_back({textureSlot, stage, uint8_t(clamp ? 1 : 0), 2, groupMask});
}

// A shader is listed once by slot, and setting it again replaces its group mask. Order matters:
// where two shaders of one kind match a mesh, the one added later is used.
void T3D_RenderPass::SetShader(const std::string& fileName, uint8_t kind, int32_t groupMask) {
  const int32_t slot = Owner->Shader_Load(fileName, kind);
  for (T3D_GroupShader& s : ShaderSettings)
    if (s.Slot == slot) {
      s.GroupMask = groupMask;
      return;
    }
  ShaderSettings.push_back({slot, kind, groupMask});
}

void T3D_RenderPass::SetConstantSlot(uint8_t kind, int32_t reg, const std::string& name,
                                     int32_t registerCount) {
  // One table serves both kinds: vertex registers come first and pixel registers follow, so pixel
  // register 3 is entry Render_VertexTemplateEntries + 3. The limit keeps a vertex register from
  // running into the pixel part; registers out of range are ignored.
  const int32_t entry = kind == 1 ? reg : Render_VertexTemplateEntries + reg;
  const int32_t limit = kind == 1 ? Render_VertexTemplateEntries : Render_TemplateEntries;
  if (reg < 0 || entry >= limit) return;
  Template.Entries[size_t(entry)] = {name, registerCount};
}

void T3D_RenderPass::SetStages(bool s0, bool s1, bool s2, bool s3, bool s4, bool s5, bool s6, bool s7) {
  const bool s[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  for (int i = 0; i < 8; ++i) StageEnables[i] = s[i] ? 1 : 0;
}

// Makes the pass draw one rectangle over its whole target instead of scene meshes. Corners are in
// pixels of the target's present size, so the target has to be chosen before this call.
void T3D_RenderPass::CreateQuad(bool aspect) {
  int32_t w, h;
  TargetSize(w, h);
  // With aspect set, v ends at height over width: a 1024 by 512 target reads only the upper half,
  // v from 0 to 0.5, of its texture.
  const float W = float(w), H = float(h), v = aspect && w != 0 ? H / W : 1.0f;
  OwnQuad = 1;
  // Direct3D 9 puts pixel centres on whole coordinates, so the half pixel shift lines texels up
  // with pixels.
  const T3D_VertexSprite q[4] = {{-0.5f, -0.5f, 1, 1, 0, 0, 0xFFFFFFFF},
                                 {W - 0.5f, -0.5f, 1, 1, 1, 0, 0xFFFFFFFF},
                                 {W - 0.5f, H - 0.5f, 1, 1, 1, v, 0xFFFFFFFF},
                                 {-0.5f, H - 0.5f, 1, 1, 0, v, 0xFFFFFFFF}};
  std::memcpy(QuadVertices, q, sizeof(q));
  const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
  std::memcpy(QuadIndices, indices, sizeof(indices));
  MakeQuadBuffers();
}

// Can be called repeatedly, since the pointers are cleared at the end. The quad's vertex and index
// copies and OwnQuad stay, so MakeQuadBuffers can build the buffers again.
void T3D_RenderPass::ReleaseQuad() {
  TVideoDevice* device = Owner ? Owner->Device : nullptr;
  if (device) {
    if (QuadVertexBuffer) device->Release(QuadVertexBuffer);
    if (QuadIndexBuffer) device->Release(QuadIndexBuffer);
  } else {
    // The device went first (the renderer's end): its objects died with the context.
    delete QuadVertexBuffer;
    delete QuadIndexBuffer;
  }
  QuadVertexBuffer = QuadIndexBuffer = nullptr;
}

void T3D_RenderPass::MakeQuadBuffers() {
  TVideoDevice* device = Owner->Device;
  if (!device) return;
  // Old buffers go first, as the create calls below overwrite both pointers and would leak them.
  ReleaseQuad();
  D3D_GUARD(OP_CREATEVERTEXBUFFER, device->CreateVertexBuffer(sizeof(QuadVertices), &QuadVertexBuffer));
  D3D_GUARD(OP_CREATEINDEXBUFFER,
            device->CreateIndexBuffer(sizeof(QuadIndices), D3DFMT_INDEX16, &QuadIndexBuffer));
  void* data = nullptr;
  // Tries again until the lock succeeds, because the copy below needs a valid pointer.
  while (!D3D_Check(device->LockBuffer(QuadVertexBuffer, 0, sizeof(QuadVertices), &data)))
    D3D_Error(OP_VERTEXBUFFER_LOCK);
  std::memcpy(data, QuadVertices, sizeof(QuadVertices));
  D3D_GUARD(OP_VERTEXBUFFER_UNLOCK, device->UnlockBuffer(QuadVertexBuffer));
  while (!D3D_Check(device->LockBuffer(QuadIndexBuffer, 0, sizeof(QuadIndices), &data)))
    D3D_Error(OP_INDEXBUFFER_LOCK);
  std::memcpy(data, QuadIndices, sizeof(QuadIndices));
  D3D_GUARD(OP_INDEXBUFFER_UNLOCK, device->UnlockBuffer(QuadIndexBuffer));
}

// Points the pass at a matrix of its own, so the later View calls cannot alter a matrix shared
// with others. Calling it again sets that matrix back to identity.
void T3D_RenderPass::View_Init() {
  if (!ownView_) ownView_ = std::make_unique<TMatrix4>();
  *ownView_ = Matrix_Identity();
  ViewMatrix = ownView_.get();
  Rebuild = 1;
}

void T3D_RenderPass::View_Reset() {
  if (ownView_) *ownView_ = Matrix_Identity();
  Rebuild = 1;
}

// The move is multiplied on after what the matrix already holds, so the order of calls matters.
// Before View_Init there is no own matrix, and a ViewMatrix set from elsewhere is left alone.
void T3D_RenderPass::View_Translate(float x, float y, float z) {
  if (ownView_) *ownView_ = Matrix_Multiply(*ownView_, Matrix_Translation(x, y, z));
  Rebuild = 1;
}

void T3D_RenderPass::View_Rotate(int32_t axis, float angle) {
  if (ownView_) {
    if (axis == 0) *ownView_ = Matrix_Multiply(*ownView_, Matrix_RotationX(angle));
    if (axis == 1) *ownView_ = Matrix_Multiply(*ownView_, Matrix_RotationY(angle));
    if (axis == 2) *ownView_ = Matrix_Multiply(*ownView_, Matrix_RotationZ(angle));
  }
  Rebuild = 1;
}

// The pass owns this projection and switches ProjMatrix to it, leaving any matrix it pointed to
// before unchanged.
void T3D_RenderPass::SetPerspective(float fov, float aspect, float zNear, float zFar) {
  if (!ownProjection_) ownProjection_ = std::make_unique<TMatrix4>(Matrix_Identity());
  Matrix_Perspective(fov, aspect, zNear, zFar, *ownProjection_);
  ProjMatrix = ownProjection_.get();
  Rebuild = 1;
}

// Region holds target pixels for the scissor, RegionFractions the same box as parts of the target
// for the visibility test. On a 1024 by 768 target, 256, 0, 512, 384 gives 0.25, 0, 0.5, 0.5. An
// empty matrix name means the full range here and no scissor in Render. Choose the target first,
// as its size is the divisor.
void T3D_RenderPass::Set_RenderRegion(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      const std::string& matrixName) {
  Render_Log("Pass(" + Name + ").Set_RenderRegion(" + std::to_string(left) + "," + std::to_string(top) + "," +
             std::to_string(right) + "," + std::to_string(bottom) + ")");
  Region = {left, top, right, bottom};
  RegionMatrixName = matrixName;
  if (matrixName.empty()) {
    RegionFractions[0] = RegionFractions[1] = 0, RegionFractions[2] = RegionFractions[3] = 1;
  } else {
    int32_t w, h;
    TargetSize(w, h);
    RegionFractions[0] = float(left) / float(w), RegionFractions[1] = float(top) / float(h);
    RegionFractions[2] = float(right) / float(w), RegionFractions[3] = float(bottom) / float(h);
  }
  Rebuild = 1;
}

void T3D_RenderPass::SetClear(int32_t flags, uint32_t colour, float depth) {
  ClearFlags = flags, ClearColour = colour, ClearDepth = depth;
}

// Lets this pass start from another pass's entries; CopyMask says which parts are taken over and
// which are worked out here. The pass's own name switches back to the scene's draw order, and an
// unknown name changes nothing.
void T3D_RenderPass::SetSource(const std::string& passName, int32_t copyMask) {
  if (passName == Name) {
    SourcePass = -1;
    return;
  }
  const int32_t index = Scene->RenderPass_IndexOf(passName);
  if (index < 0) return;
  SourcePass = index, CopyMask = copyMask;
}

// These states are laid on last in CalculateEntry, so they win over those of the mesh and the
// scene mesh.
void T3D_RenderPass::SetState(int32_t mask, int32_t value) { RenderState_SetField(mask, value, States); }

// The scene's matrices are shared by its passes. A null pointer here leaves the value that is
// already in the scene, such as the one an earlier pass copied.
void T3D_RenderPass::CopyMatrices() {
  if (ViewMatrix) Scene->View = *ViewMatrix;
  if (CameraMatrix) Scene->Camera = *CameraMatrix;
  if (ProjMatrix) {
    Scene->Projection = *ProjMatrix;
    if (NonSquare) Scene->Projection = Matrix_Multiply(Scene->Projection, UVScale);
  }
}

// Builds the entry list when Rebuild is set, then brings every entry up to date. Without Rebuild,
// computeAll stays false: the list, visibility and ranges are kept, so a change that affects them
// must set Rebuild.
void T3D_RenderPass::Pipeline_Calculate() {
  CopyMatrices();
  bool computeAll = false;
  const size_t slots = Scene->Meshes.size();
  if (Entries.size() < slots) Entries.resize(slots);
  if (Rebuild) {
    for (T3D_RenderPass_PipelineEntry& e : Entries) e = T3D_RenderPass_PipelineEntry();
    int32_t taken = 0;
    const T3D_RenderPass* source =
        SourcePass >= 0 && SourcePass < Scene->PassCount ? Scene->Passes[SourcePass] : nullptr;
    if (!source) {
      computeAll = true;
      for (const T3D_SortElement& s : Scene->DrawOrder) {
        // GroupFilter shuts groups out: a mesh with Groups 5 is skipped when the filter is 4, as
        // they share a bit.
        const T3D_SceneMesh* sm = Scene->MeshAt(s.Index);
        if (!sm || (sm->Groups & GroupFilter) || !sm->Drawable || sm->Mesh < 0) continue;
        if (size_t(taken) >= Entries.size()) break;
        Entries[size_t(taken++)].Mesh = s.Index;
      }
    } else {
      // If visibility is not copied, hidden entries of the source are taken as well, since this
      // pass tests them against its own view. If it is copied, only the visible ones come over.
      computeAll = !(CopyMask & COPY_VISIBILITY);
      for (int32_t i = 0; i < source->EntryCount && size_t(i) < source->Entries.size(); ++i) {
        const T3D_RenderPass_PipelineEntry& from = source->Entries[size_t(i)];
        const T3D_SceneMesh* sm = Scene->MeshAt(from.Mesh);
        if (!sm || (sm->Groups & GroupFilter) || !(from.Visible || computeAll)) continue;
        if (size_t(taken) >= Entries.size()) break;
        T3D_RenderPass_PipelineEntry& e = Entries[size_t(taken++)];
        e.Mesh = from.Mesh;
        if (CopyMask & COPY_VISIBILITY) e.Visible = from.Visible, e.Ranges = from.Ranges;
        if (CopyMask & COPY_SHADERS) e.VertexShader = from.VertexShader, e.PixelShader = from.PixelShader;
        if (CopyMask & COPY_TEXTURES) std::memcpy(e.Stages, from.Stages, sizeof(e.Stages));
        if (CopyMask & COPY_STATES) e.States = from.States;
      }
    }
    EntryCount = taken;
  }
  TEntryJob job{this, computeAll};
  // Each call works on its own entry and the scene mesh that entry names. Entries is not resized
  // while they run, so the references stay valid. Short lists are done on this thread.
  if (computeAll && EntryCount > 4 && Owner->Workers) {
    Owner->Workers->Run(CalculateEntryJob, 0, EntryCount - 1, &job, true);
  } else {
    for (int32_t i = 0; i < EntryCount; ++i) CalculateEntry(i, computeAll);
  }
  // Cleared only now, because CalculateEntry reads it to decide whether shaders, textures and
  // states are due.
  Rebuild = 0;
}

void T3D_RenderPass::CalculateEntry(int32_t index, bool computeAll) {
  T3D_RenderPass_PipelineEntry& e = Entries[size_t(index)];
  if (!computeAll && !e.Visible) return;
  T3D_SceneMesh* sm = Scene->MeshAt(e.Mesh);
  // An entry whose scene mesh is gone is reported and then hidden, so Render passes over it.
  if (!sm) {
    const std::string i = std::to_string(index), m = std::to_string(e.Mesh);
    Engine_AppendErrorLine("T3D_RenderPass_Pipeline_CalculateEntry(" + i +
                           ") -> INVALID MESH POINTER!\n\r\tPass[" + Name + "]._rp_Cache[" + i +
                           "].Index=" + m + "\n\r\tScene[" + Scene->Name + "]._s_Meshes[" + m + "]=Nil");
    D3D_HaltProc();
    e.Visible = 0;
    return;
  }
  sm->Constants.Calculate();
  if (computeAll) {
    sm->CalcVisibility(RegionMatrixName, RegionFractions[0], RegionFractions[1], RegionFractions[2],
                       RegionFractions[3]);
    e.Visible = sm->Visible;
    e.Ranges = sm->Ranges;
    if (!e.Visible) return;
  }
  // With its own list and no rebuild, only the constants above are refreshed. A pass with a source
  // goes on and works out the parts it does not copy on each call.
  if (SourcePass < 0 && !Rebuild) return;
  const int32_t copy = SourcePass >= 0 ? CopyMask : 0;
  const T3D_Mesh* mesh = sm->GetMesh();
  // Group shaders come first, then those the scene mesh names for this very pass, which therefore
  // win. Kind 1 is the vertex shader, others the pixel shader.
  if (!(copy & COPY_SHADERS)) {
    for (const T3D_GroupShader& s : ShaderSettings)
      if (s.GroupMask & sm->Groups) (s.Kind == 1 ? e.VertexShader : e.PixelShader) = uint8_t(s.Slot);
    for (const T3D_PassShader& s : sm->Shaders)
      if (s.PassName == Name) (s.Kind == 1 ? e.VertexShader : e.PixelShader) = uint8_t(s.Shader);
  }
  if (!(copy & COPY_TEXTURES)) {
    int32_t priority[16] = {};
    std::memset(e.Stages, 0, sizeof(e.Stages));
    // The highest priority takes a stage, and on a tie the later one does, in the order pass,
    // scene mesh, mesh. Slots are stored plus one so that 0 means no texture and the sign can
    // carry the clamp: slot 5 is 6, or -6 when clamped.
    auto put = [&](int32_t slot, int32_t stage, uint8_t clamp, int32_t p) {
      if (stage < 0 || stage >= 16 || p < priority[stage]) return;
      e.Stages[stage] = int16_t(clamp ? -(slot + 1) : slot + 1);
      priority[stage] = p;
    };
    for (const T3D_PassTexture& t : TextureSettings)
      if (t.GroupMask & sm->Groups) put(t.Slot, t.Stage, t.Clamp, t.Priority);
    for (const T3D_SceneMeshTexture& t : sm->Textures) put(t.Slot, t.Stage, t.Clamp, t.Priority);
    if (mesh)
      for (const T3D_MeshTexture& t : mesh->Textures) put(t.Slot, t.Stage, t.Clamp, t.Priority);
  }
  if (!(copy & COPY_STATES)) {
    // Three layers, the later winning where masks overlap: mesh, scene mesh, pass.
    e.States = mesh ? mesh->States : T3D_RenderStates{};
    LayOver(e.States, sm->States);
    LayOver(e.States, States);
  }
}

void T3D_RenderPass::BindDrawState(int32_t vertexFormat, int32_t vertexShader, int32_t pixelShader) {
  T3D_Render& r = *Owner;
  r.SetVertexFormat(vertexFormat);
  const int32_t vs = r.CurrentVertexShader, ps = r.CurrentPixelShader;
  r.Shaders_Set(vertexShader, pixelShader);
  // Counts real changes by comparing the shaders before and after the call, so setting the same
  // pair again adds nothing.
  Scene->StatShaderChanges += (vs != r.CurrentVertexShader) + (ps != r.CurrentPixelShader);
  r.Constants_Apply(Template);
}

void T3D_RenderPass::Render() {
  T3D_Render& r = *Owner;
  TVideoDevice* device = r.Device;
  // Reset before the device test, so a pass that cannot draw reports zeros instead of its last
  // numbers.
  StatVertices = StatPrimitives = StatDrawCalls = 0;
  if (!device) return;
  // Constants go in from wide to narrow: the scene's, the pass's, then each mesh's just before it
  // is drawn.
  r.Constants_Merge(Template, Scene->Constants, 1);
  Constants.Calculate();
  r.Constants_Merge(Template, Constants, 1);
  for (int32_t s = 0; s < Render_Stages; ++s) r.Stages[s].Enabled = StageEnables[s];

  const T3D_Texture* target = Target >= 0 ? r.Texture_Get(Target) : nullptr;
  // A target whose surface does not exist falls back to the back buffer, together with the
  // screen's depth buffer.
  if (target && target->Surface) {
    D3D_GUARD(OP_SETRENDERTARGET, device->SetRenderTarget(0, target->Surface));
    D3D_GUARD(OP_SETDEPTHSTENCILSURFACE, device->SetDepthStencilSurface(target->DepthSurface));
  } else {
    D3D_GUARD(OP_SETRENDERTARGET, device->SetRenderTarget(0, r.BackBuffer));
    D3D_GUARD(OP_SETDEPTHSTENCILSURFACE, device->SetDepthStencilSurface(r.DepthStencil));
  }
  // The scissor first: the clear is cut by it, and the last pass's may be smaller than this target.
  if (!RegionMatrixName.empty()) {
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    device->SetScissorRect(Region);
  } else {
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
  }
  if (ClearFlags != 0) device->Clear(0, nullptr, uint32_t(ClearFlags), ClearColour, ClearDepth, 0);

  // A stage the pass has disabled is left untouched. Addressing is set even when the texture stays
  // the same, because two users of one texture may differ in clamp.
  auto bindStage = [&](int32_t stage, int32_t slot, bool clamp) {
    if (stage < 0 || stage >= Render_Stages || !StageEnables[stage]) return;
    const int32_t before = r.Stages[stage].Texture;
    r.Stage_SetTexture(stage, slot);
    if (before != slot) ++Scene->StatTextureChanges;
    const int32_t address = clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    device->SetSamplerState(stage, D3DSAMP_ADDRESSU, address);
    device->SetSamplerState(stage, D3DSAMP_ADDRESSV, address);
  };

  if (OwnQuad) {
    // Starts from the shaders now in use, so a quad pass that sets only a pixel shader keeps the
    // current vertex shader. Group masks play no part here, as there is no mesh to match.
    int32_t vs = r.CurrentVertexShader, ps = r.CurrentPixelShader;
    for (const T3D_GroupShader& s : ShaderSettings) (s.Kind == 1 ? vs : ps) = s.Slot;
    for (const T3D_PassTexture& t : TextureSettings) bindStage(t.Stage, t.Slot, t.Clamp != 0);
    r.States_Apply(States);
    BindDrawState(MESH_SPRITE, vs, ps);
    if (QuadVertexBuffer && QuadIndexBuffer) {
      D3D_GUARD(OP_SETSTREAMSOURCE,
                device->SetStreamSource(0, QuadVertexBuffer, 0, sizeof(T3D_VertexSprite)));
      D3D_GUARD(OP_SETINDICES, device->SetIndices(QuadIndexBuffer));
      D3D_GUARD(OP_DRAWINDEXEDPRIMITIVE, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));
      StatVertices += 4, StatPrimitives += 2, StatDrawCalls += 1;
    }
  } else {
    Pipeline_Calculate();
    for (int32_t i = 0; i < EntryCount; ++i) {
      const T3D_RenderPass_PipelineEntry& e = Entries[size_t(i)];
      if (!e.Visible) continue;
      T3D_SceneMesh* sm = Scene->MeshAt(e.Mesh);
      T3D_Mesh* mesh = sm ? sm->GetMesh() : nullptr;
      // A mesh whose buffers are not made yet (deferred, or empty) is not drawn this frame.
      if (!mesh || mesh->State != RESOURCE_MADE || !mesh->VertexBuffer || !mesh->IndexBuffer) continue;
      r.Constants_Merge(Template, sm->Constants, sm->Groups);
      // Undoes the packing from CalculateEntry: -6 gives slot 5 with clamp. A 0 binds nothing, so
      // that stage keeps its earlier texture.
      for (int32_t s = 0; s < 16; ++s)
        if (e.Stages[s] != 0) bindStage(s, std::abs(int32_t(e.Stages[s])) - 1, e.Stages[s] < 0);
      r.States_Apply(e.States);
      BindDrawState(mesh->VertexFormat, e.VertexShader, e.PixelShader);
      D3D_GUARD(OP_SETSTREAMSOURCE,
                device->SetStreamSource(0, mesh->VertexBuffer, 0, uint32_t(mesh->VertexSize)));
      D3D_GUARD(OP_SETINDICES, device->SetIndices(mesh->IndexBuffer));
      const bool lines = mesh->VertexFormat == MESH_GRID;
      for (const T3D_BoundRange& range : e.Ranges) {
        if (range.State != RANGE_DRAW || range.Count <= 0) continue;
        // Ranges come from checked files and builders; one past the uploaded indices is not drawn.
        if (range.First < 0 || int64_t(range.First) + range.Count > mesh->UploadedIndexCount) continue;
        // Two indices make a line and three a triangle; leftovers are dropped. Seven triangle
        // indices give 2 primitives, and two give none, so that range is skipped.
        const uint32_t primitives = uint32_t(lines ? range.Count / 2 : range.Count / 3);
        if (primitives == 0) continue;
        D3D_GUARD(OP_DRAWINDEXEDPRIMITIVE,
                  device->DrawIndexedPrimitive(lines ? D3DPT_LINELIST : D3DPT_TRIANGLELIST, 0, 0,
                                               uint32_t(mesh->UploadedVertexCount), uint32_t(range.First),
                                               primitives));
        // The whole mesh's vertices are counted for each range drawn: three ranges of a 1000
        // vertex mesh add 3000.
        StatVertices += mesh->VertexCount, StatPrimitives += int32_t(primitives), StatDrawCalls += 1;
      }
    }
  }
  if (Overlay) {
    Sprite_DrawOverlay(r, Scene->Overlay, Name, Template);
    // Turned off again so that the region does not cut whatever is drawn next.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
  }
  // The pass's own counters cover this call alone, while the scene's add up over its passes.
  Scene->StatVertices += StatVertices, Scene->StatPrimitives += StatPrimitives,
      Scene->StatDrawCalls += StatDrawCalls;
}

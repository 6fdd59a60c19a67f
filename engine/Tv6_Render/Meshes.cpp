// Meshes: packing, import, sub-meshes, device buffers, model files, and the renderer's mesh table.
#include "engine/Tv6_Render/Meshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Tv6_Render/Collada.h"
#include "engine/Tv6_Render/MeshFormat.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "platform/System/FileSystem.h"

namespace {

// Nearest integer, kept inside int32 (non-numbers give 0).
int32_t Nearest(double x) {
  // Only a NaN differs from itself.
  if (!(x == x)) return 0;
  // Both limits are tested before the cast because converting a double outside the int32 range is
  // undefined.
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  return int32_t(std::nearbyint(x));
}
// Stored in 16 bits as the original conversion does: the low half of the rounded value.
int16_t Short(double x) { return int16_t(uint16_t(uint32_t(Nearest(x)))); }
uint8_t ClampByte(double x) { return uint8_t(std::clamp(Nearest(x), 0, 255)); }

void Put(uint8_t* out, size_t at, const void* data, size_t n) { std::memcpy(out + at, data, n); }
// A packed normal needs three bytes; the fourth is free for other data, such as the landscape's
// alpha or a grass value.
void PutPacked(uint8_t* out, size_t at, const TVec3& v, uint8_t fourth) {
  const TPackedNormal p = Vec3_PackNormal(v);
  out[at] = p[0], out[at + 1] = p[1], out[at + 2] = p[2], out[at + 3] = fourth;
}
void PutShort(uint8_t* out, size_t at, int16_t v) { Put(out, at, &v, 2); }

// Callers clean up and return after this, so they also work when the installed procedure comes
// back.
void Halt() { D3D_HaltProc(); }

// Device recovery and deferred creation of meshes.
void ReleaseAllMeshes(T3D_Render& render) {
  // Only meshes in RESOURCE_MADE are moved to RESOURCE_RELEASED, the state RecreateAllMeshes looks
  // for. The lock keeps the table still during the loop.
  std::lock_guard<std::recursive_mutex> lock(render.SlotLock);
  for (T3D_Mesh* m : render.Meshes)
    if (m && m->State == RESOURCE_MADE) {
      m->ReleaseBuffers();
      m->State = RESOURCE_RELEASED;
    }
}
void RecreateAllMeshes(T3D_Render& render) {
  // Meshes whose CPU copy was dropped after the upload have an empty VertexBlock and are passed
  // over, as there is nothing to refill them from.
  std::lock_guard<std::recursive_mutex> lock(render.SlotLock);
  for (T3D_Mesh* m : render.Meshes)
    if (m && m->State == RESOURCE_RELEASED && m->VertexCount > 0 && !m->VertexBlock.empty()) m->Update(true);
}
// The mesh may be gone when this returns, so the caller must not touch the pointer afterwards.
void UpdateDeferredMesh(T3D_Mesh* mesh, bool recreate) {
  // A mesh freed away from the device's thread comes here to give its buffers back.
  if (mesh->FreePending)
    delete mesh;
  else
    mesh->Update(recreate);
}

// Installed once, before any thread starts.
const bool MeshHooksInstalled = [] {
  // The device code reaches meshes through these hooks. Mesh_Create mentions the constant so that
  // it counts as used.
  Render_DeviceHooks.ReleaseMeshes = ReleaseAllMeshes;
  Render_DeviceHooks.RecreateMeshes = RecreateAllMeshes;
  Render_DeviceHooks.UpdateMesh = UpdateDeferredMesh;
  return true;
}();

}  // namespace

void Render_Log(const std::string& line) {
  if (Render_LogProc) Render_LogProc(line);
}

// value & (value - 1) clears the lowest set bit, so only a power of two gives 0: 64 & 63 is 0,
// while 96 & 95 is 64. The value 1 is refused by the lower limit.
bool Render_IsPowerOfTwo(int32_t value) { return value >= 2 && value <= 16384 && (value & (value - 1)) == 0; }

// ---- Base mesh ---------------------------------------------------------------------------------

void T3D_BaseMesh::World_Scale(float s) { World = Matrix_Multiply(World, Matrix_Scaling(s, s, s)); }
// As with scaling, the new matrix is the right operand and the product replaces World, so calls
// accumulate and their order matters.
void T3D_BaseMesh::World_Translate(float x, float y, float z) {
  World = Matrix_Multiply(World, Matrix_Translation(x, y, z));
}
// Axis 0, 1 and 2 turn about X, Y and Z; any other value leaves World as it is.
void T3D_BaseMesh::World_Rotate(uint8_t axis, float angle) {
  if (axis == 0) World = Matrix_Multiply(World, Matrix_RotationX(angle));
  if (axis == 1) World = Matrix_Multiply(World, Matrix_RotationY(angle));
  if (axis == 2) World = Matrix_Multiply(World, Matrix_RotationZ(angle));
}

// ---- Packing -----------------------------------------------------------------------------------

void Mesh_PackVertex(int32_t format, const T3D_Vertex& v, uint8_t* o) {
  // The output must hold Render_VertexStride[format] bytes. An unknown format writes nothing at
  // all.
  if (format < 1 || format > Render_VertexFormatCount) return;
  // Bytes that a format's case does not write stay 0, so equal vertices pack to equal bytes.
  std::memset(o, 0, size_t(Render_VertexStride[format]));
  if (format == MESH_SPRITE) {
    // Sprites store a four-part position with 1 as its last part and full float texture
    // coordinates, 28 bytes with the colour.
    const float f[6] = {v.Position.x, v.Position.y, v.Position.z, 1.0f, v.UV[0], v.UV[1]};
    Put(o, 0, f, 24);
    Put(o, 24, &v.Color, 4);
    return;
  }
  // Every format but the sprite starts with three position floats; AddSubMesh relies on this when
  // it measures boxes.
  Put(o, 0, &v.Position, 12);
  // Alpha is the top byte of the colour: 0x80FFFFFF gives 128. Landscape and water store it apart
  // from the other colour bytes.
  const uint8_t alpha = uint8_t(v.Color >> 24);
  switch (format) {
    case MESH_GRID:
      Put(o, 12, &v.Color, 4);
      break;
    case MESH_TEXTURED:
      PutPacked(o, 12, v.Normal, 0);
      // Texture coordinates become fixed point with 4096 steps per unit: 1.5 is stored as 6144. As
      // signed 16-bit values they cover -8 up to just below 8; 8.0 gives 32768, which wraps to
      // -32768.
      PutShort(o, 16, Short(v.UV[0] * 4096.0)), PutShort(o, 18, Short(v.UV[1] * 4096.0));
      Put(o, 20, &v.Color, 4);
      break;
    case MESH_NORMALMAPPED:
      PutPacked(o, 12, v.Normal, 0), PutPacked(o, 16, v.Tangent, 0), PutPacked(o, 20, v.Binormal, 0);
      PutShort(o, 24, Short(v.UV[0] * 4096.0)), PutShort(o, 26, Short(v.UV[1] * 4096.0));
      Put(o, 28, &v.Color, 4);
      break;
    case MESH_LANDSKAPE:
      PutPacked(o, 12, v.Normal, alpha);
      // The eight landscape coordinates use 32767 steps per unit, so they fit the range -1 to 1:
      // 0.5 gives 16383.5, stored as 16384. Larger values wrap.
      for (int k = 0; k < 8; ++k) PutShort(o, 16 + 2 * size_t(k), Short(v.UV[k] * 32767.0));
      Put(o, 32, v.Extra, 4);
      // The first two weights run from 0 to 50 and the third from 0 to 1, each spread over a byte.
      // A first weight of 25 gives 127.5, stored as 128; anything above 50 stays at 255.
      o[36] = ClampByte(v.Weights[0] * 255.0 / 50.0);
      o[37] = ClampByte(v.Weights[1] * 255.0 / 50.0);
      o[38] = ClampByte(v.Weights[2] * 255.0);
      break;
    case MESH_SKINNED:
      PutPacked(o, 12, v.Normal, 0), PutPacked(o, 16, v.Tangent, 0), PutPacked(o, 20, v.Binormal, 0);
      PutShort(o, 24, Short(v.UV[0] * 4096.0)), PutShort(o, 26, Short(v.UV[1] * 4096.0));
      Put(o, 28, v.Bones, 4);
      // Each weight is rounded by itself, so the four bytes need not add up to 255: 0.5 and 0.5
      // are stored as 128 and 128.
      for (int k = 0; k < 4; ++k) o[32 + k] = ClampByte(v.Weights[k] * 255.0);
      Put(o, 36, &v.Color, 4);
      break;
    case MESH_WATER: {
      // Water keeps its coordinates as full floats, so they neither wrap nor lose steps as the
      // 16-bit ones do.
      const float uv[2] = {v.UV[0], v.UV[1]};
      Put(o, 12, uv, 8);
      o[20] = v.Extra[0], o[21] = v.Extra[1], o[22] = v.Extra[2], o[23] = alpha;
      break;
    }
    case MESH_TREECOMA: {
      PutPacked(o, 12, v.Normal, 0), PutPacked(o, 16, v.Binormal, 0);
      PutShort(o, 20, Short(v.UV[0] * 4096.0)), PutShort(o, 22, Short(v.UV[1] * 4096.0));
      // The cap replaces wrapping for large values: 10 gives 32767, 20 gives 65534, and 25, which
      // would be about 81918, is also stored as 65534. Negative values are not limited.
      auto limited = [](double x) { return Short(std::min(double(Nearest(x)), 65534.0)); };
      PutShort(o, 24, limited(v.UV[2] * 3276.7)), PutShort(o, 26, limited(v.UV[3] * 3276.7));
      Put(o, 28, v.Extra, 4);
      break;
    }
    case MESH_GRASS:
      // Extra[1] rides in the spare byte of the packed binormal.
      PutPacked(o, 12, v.Normal, 0), PutPacked(o, 16, v.Binormal, v.Extra[1]);
      PutShort(o, 20, Short(v.UV[0] * 4096.0)), PutShort(o, 22, Short(v.UV[1] * 4096.0));
      Put(o, 24, &v.Color, 4);
      break;
    case MESH_PARTICLE:
      // Nothing is written to bytes 16 to 23; they keep the zeros set at the top.
      PutPacked(o, 12, v.Normal, 0);
      Put(o, 24, &v.Color, 4);
      break;
    default:
      break;
  }
}

// ---- Mesh --------------------------------------------------------------------------------------

T3D_Mesh::T3D_Mesh(T3D_Render* owner, const std::string& name, int32_t vertexFormat, bool keepData)
    : T3D_BaseMesh(owner, name, keepData), VertexFormat(vertexFormat) {}

// Gives the device buffers back through Free, so while the device exists a mesh with buffers must
// be deleted on the device's thread. Mesh_Free arranges that.
T3D_Mesh::~T3D_Mesh() { Free(); }

// Takes the mesh's share off Owner->MeshBytes using the sizes recorded at the last upload, because
// VertexCount and IndexCount may already describe newer geometry. 100 vertices of 32 bytes with
// 300 indices take off 3800. Clearing the pointers and sizes makes a second call harmless.
void T3D_Mesh::ReleaseBuffers() {
  if (Owner && (VertexBuffer || IndexBuffer))
    Owner->MeshBytes -= UploadedVertexSize * UploadedVertexCount + UploadedIndexCount * 2;
  TVideoDevice* device = Owner ? Owner->Device : nullptr;
  if (device) {
    if (VertexBuffer) device->Release(VertexBuffer);
    if (IndexBuffer) device->Release(IndexBuffer);
  } else {
    // The device went first (the renderer's end): its objects died with the context.
    delete VertexBuffer;
    delete IndexBuffer;
  }
  VertexBuffer = IndexBuffer = nullptr;
  UploadedVertexCount = UploadedIndexCount = UploadedVertexSize = 0;
}

// Drops geometry, textures and skin, but leaves the name, vertex format and render states, so the
// mesh can be filled again.
void T3D_Mesh::Free() {
  ReleaseBuffers();
  Indices.clear();
  VertexBlock.clear();
  SubMeshes.clear();
  Textures.clear();
  Skin.Bones.clear();
  Skin.Animations.clear();
  VertexCount = IndexCount = PrimitiveCount = 0;
}

// Brings the device buffers in line with VertexBlock and Indices. With recreate the buffers are
// made anew; otherwise buffers of the right size are refilled in place.
void T3D_Mesh::Update(bool recreate) {
  T3D_Render* render = Owner;
  // Device buffers are made on the device's thread only: from anywhere else the upload is queued.
  if (render && render->Deferred_Required()) {
    // The job holds a bare pointer to this mesh, which is why Mesh_Free removes such jobs before
    // deleting it. The byte count tells the queue how large the upload is.
    render->Deferred_Queue(DEFERRED_MESH, VertexSize * VertexCount + IndexCount * 2, this);
    return;
  }
  if (VertexFormat < 1 || VertexFormat > Render_VertexFormatCount) {
    Engine_AppendErrorLine("T3D_Mesh(" + MeshName + ").Update -> UNDEFINED VERTEX FORMAT!");
    Halt();
    return;
  }
  // A mesh emptied by ImportGeometry ends here: its buffers go back and nothing is uploaded.
  if (VertexCount == 0) {
    ReleaseBuffers();
    State = RESOURCE_RELEASED;
    return;
  }
  TVideoDevice* device = render ? render->Device : nullptr;
  // Without the CPU copy (freed after an upload) there is nothing to fill the buffers from.
  if (!device || VertexBlock.size() < size_t(VertexCount) * size_t(VertexSize)) return;
  // Sizes in bytes: 100 vertices of 32 bytes and 300 indices give 3200 and 600.
  const uint32_t vb = uint32_t(VertexSize) * uint32_t(VertexCount), ib = uint32_t(IndexCount) * 2;
  // The old share comes off before the new one is added at the end, so refilling the same buffers
  // does not count them twice.
  if (State == RESOURCE_MADE)
    render->MeshBytes -= UploadedVertexSize * UploadedVertexCount + UploadedIndexCount * 2;
  // A re-import queued from a loader thread arrives here without its recreate flag: buffers of
  // another size are made again rather than overfilled.
  const bool resized =
      !VertexBuffer || VertexBuffer->Size() != vb || (ib > 0 && (!IndexBuffer || IndexBuffer->Size() != ib));
  if (recreate || State != RESOURCE_MADE || resized) {
    if (VertexBuffer) device->Release(VertexBuffer);
    if (IndexBuffer) device->Release(IndexBuffer);
    // Cleared before creation because a mesh without indices makes no index buffer and would
    // otherwise keep a pointer to the released one.
    VertexBuffer = IndexBuffer = nullptr;
    D3D_GUARD(OP_CREATEVERTEXBUFFER, device->CreateVertexBuffer(vb, &VertexBuffer));
    if (ib > 0) D3D_GUARD(OP_CREATEINDEXBUFFER, device->CreateIndexBuffer(ib, D3DFMT_INDEX16, &IndexBuffer));
    State = RESOURCE_MADE;
  }
  // The lock is tried again until D3D_Check accepts it, with D3D_Error called after each failure,
  // so the copy below has a valid address.
  void* data = nullptr;
  while (!D3D_Check(device->LockBuffer(VertexBuffer, 0, vb, &data))) D3D_Error(OP_VERTEXBUFFER_LOCK);
  std::memcpy(data, VertexBlock.data(), vb);
  D3D_GUARD(OP_VERTEXBUFFER_UNLOCK, device->UnlockBuffer(VertexBuffer));
  if (IndexBuffer && ib > 0) {
    while (!D3D_Check(device->LockBuffer(IndexBuffer, 0, ib, &data))) D3D_Error(OP_INDEXBUFFER_LOCK);
    std::memcpy(data, Indices.data(), ib);
    D3D_GUARD(OP_INDEXBUFFER_UNLOCK, device->UnlockBuffer(IndexBuffer));
  }
  // From here on the mesh lives in its device buffers alone: the counts remain, but Mesh_Save
  // refuses it, RecreateAllMeshes skips it and a further Update returns early.
  if (!KeepData) {
    VertexBlock.clear();
    VertexBlock.shrink_to_fit();
    Indices.clear();
  }
  render->MeshBytes += int32_t(vb + ib);
  // ReleaseBuffers and the next Update subtract exactly these sizes from MeshBytes.
  UploadedVertexCount = VertexCount, UploadedIndexCount = IndexCount, UploadedVertexSize = VertexSize;
}

// Replaces the mesh's geometry with packed vertices, one sub-mesh over all indices, and an upload
// that may only be queued. All checks come before the first change, so a false result leaves the
// old geometry in place.
bool T3D_Mesh::ImportGeometry(const T3D_VertexArray& vertices, const TIntArray& indices) {
  if (VertexFormat < 1 || VertexFormat > Render_VertexFormatCount) {
    Engine_AppendErrorLine("T3D_Mesh(" + MeshName + ").ImportGeometry -> UNDEFINED VERTEX FORMAT!");
    Halt();
    return false;
  }
  // Indices go to the device as 16-bit values naming vertices: anything else is refused here.
  for (int32_t i : indices)
    if (i < 0 || size_t(i) >= vertices.size() || i > 65535) {
      Engine_AppendErrorLine("T3D_Mesh(" + MeshName + ").ImportGeometry -> INDEX OUTSIDE VERTICES!");
      return false;
    }
  // Compared with the old counts, so this must come before they are overwritten. Equal counts
  // allow the existing buffers to be refilled.
  const bool recreate = int32_t(vertices.size()) != VertexCount || int32_t(indices.size()) != IndexCount;
  VertexCount = int32_t(vertices.size());
  IndexCount = int32_t(indices.size());
  // A grid is made of lines with two indices each, the other formats of triangles with three: 12
  // indices are 6 lines or 4 triangles.
  PrimitiveCount = VertexFormat == MESH_GRID ? IndexCount / 2 : IndexCount / 3;
  if (VertexCount > 0) {
    // Narrowing to 16 bits loses nothing, as indices above 65535 were refused above.
    Indices.assign(indices.begin(), indices.end());
    VertexSize = Render_VertexStride[VertexFormat];
    // The block can be empty although the counts match, when it was dropped after an earlier
    // upload; it then has to be sized again before packing.
    if (recreate || VertexBlock.size() != size_t(VertexCount) * size_t(VertexSize))
      VertexBlock.assign(size_t(VertexCount) * size_t(VertexSize), 0);
    for (size_t i = 0; i < vertices.size(); ++i)
      Mesh_PackVertex(VertexFormat, vertices[i], VertexBlock.data() + i * size_t(VertexSize));
    // The sub-mesh must be built before Update, because its box is read from Indices and
    // VertexBlock, which Update may empty.
    SubMeshes.clear();
    AddSubMesh(0, IndexCount);
    // RESOURCE_MADE is kept so that Update knows there are buffers to reuse and bytes to take off
    // the total.
    if (State != RESOURCE_MADE) State = RESOURCE_READ;
    Update(recreate);
  } else {
    // With no vertices any index would have been refused, so IndexCount is 0 here too. If buffers
    // exist, Update gives them back.
    VertexBlock.clear();
    Indices.clear();
    SubMeshes.clear();
    if (State == RESOURCE_MADE)
      Update(true);
    else
      State = RESOURCE_NONE;
  }
  return true;
}

// Adds an index range with the eight corners of the box around its vertices, and keeps the
// Container flags of all ranges up to date.
void T3D_Mesh::AddSubMesh(int32_t first, int32_t count) {
  const int64_t last = std::min<int64_t>(IndexCount, int64_t(first) + count);
  // The box starts inside out so that the first vertex sets both ends. A range that reaches no
  // vertex, and any sprite range, keeps these inverted values.
  float lo[3] = {1e7f, 1e7f, 1e7f}, hi[3] = {-1e7f, -1e7f, -1e7f};
  if (VertexFormat != MESH_SPRITE && VertexSize >= 12)
    for (int64_t k = std::max(0, first); k < last && size_t(k) < Indices.size(); ++k) {
      // Byte offset of the vertex: index 5 with a size of 32 starts at 160.
      const size_t at = size_t(Indices[size_t(k)]) * size_t(VertexSize);
      if (at + 12 > VertexBlock.size()) continue;
      float p[3];
      std::memcpy(p, VertexBlock.data() + at, 12);
      for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
    }
  T3D_SubMesh s{};
  // MeshFile_WriteRecord stores the struct as raw bytes, so this corner order also ends up in
  // model files.
  const float corners[8][3] = {{lo[0], lo[1], lo[2]}, {lo[0], hi[1], lo[2]}, {hi[0], lo[1], lo[2]},
                               {hi[0], hi[1], lo[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]},
                               {lo[0], lo[1], hi[2]}, {lo[0], hi[1], hi[2]}};
  std::memcpy(s.Corners, corners, sizeof(corners));
  s.Container = 0, s.First = first, s.Count = count;
  // Container marks a range that encloses a shorter one. With 0..299 present, adding First 100 and
  // Count 50 marks the old range; added the other way round, the new one is marked. Equal lengths
  // are skipped, since such ranges enclose each other only when identical, and duplicates should
  // not mark one another.
  for (T3D_SubMesh& r : SubMeshes) {
    if (r.Count == count) continue;
    if (r.First <= first && int64_t(r.First) + r.Count >= int64_t(first) + count) r.Container = 1;
    if (r.First >= first && int64_t(r.First) + r.Count <= int64_t(first) + count) s.Container = 1;
  }
  SubMeshes.push_back(s);
}

// Keeps one entry per stage: a stage already listed gets the new slot, and clamp is used only when
// an entry is added. Without an owner the slot is -1.
void T3D_Mesh::SetTexture(const std::string& path, int32_t stage, uint8_t clamp) {
  const int32_t slot = Owner ? Owner->Texture_Load(path) : -1;
  for (T3D_MeshTexture& t : Textures)
    if (t.Stage == stage) {
      t.Slot = slot;
      return;
    }
  Textures.push_back({slot, clamp, stage, 0});
}

void T3D_Mesh::LoadAnimation(const std::string& path, const std::string& animationName) {
  Load_Animation_XML(path, animationName, Skin);
}

// Picks the reader by file extension. Collada geometry goes through ImportGeometry and is packed
// here; a model file's record is already packed and is taken over as it stands. Other extensions
// only set the file name.
void T3D_Mesh::Load_Geometry(const std::string& path, const std::string& meshName, uint8_t tangentMode) {
  SetFile(path);
  const std::string ext = ExtractExt(path);
  if (ext == "DAE") {
    const bool undefined = VertexFormat == MESH_UNDEFINED;
    // The skin is asked for when the format needs it or is still open, because the bones found
    // then decide the format.
    T3D_Skin* skin = (VertexFormat == MESH_SKINNED || undefined) ? &Skin : nullptr;
    T3D_VertexArray vertices;
    TIntArray indices;
    if (!Load_Geometry_XML(path, meshName, VertexFormat, tangentMode, skin, vertices, indices)) return;
    // Has to be settled before ImportGeometry, which takes stride and packing from the format and
    // refuses an undefined one.
    if (undefined) VertexFormat = Skin.Bones.empty() ? MESH_NORMALMAPPED : MESH_SKINNED;
    if (skin) Skin_Prepare(Skin);
    ImportGeometry(vertices, indices);
    return;
  }
  if (ext != "D3D") return;
  Render_Log("Load_Geometry_D3D(" + path + ")");
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(path, bytes)) {
    // A missing file holds no mesh; only a file that is there and cannot be read is an error.
    if (Platform_FileExists(path)) {
      Engine_AppendError("Load_Geometry_D3D", path, "FILE NOT FOUND");
      Halt();
    }
    return;
  }
  T3D_MeshRecord record;
  std::string reason;
  const int32_t found = MeshFile_Read(bytes.data(), bytes.size(), meshName, record, reason);
  if (found == MESHFILE_REFUSED) {
    Engine_AppendError("Load_Geometry_D3D", path, reason);
    return;
  }
  // A readable file without a mesh of this name is no error; the mesh keeps what it had.
  if (found != MESHFILE_FOUND) return;
  // Members are replaced only now that the whole record has passed. The record's texture names are
  // not loaded here; Mesh_FindTexture reports them to whoever wants to set them.
  Textures.clear();
  States = record.States;
  VertexCount = record.VertexCount;
  IndexCount = record.IndexCount;
  PrimitiveCount = record.PrimitiveCount;
  VertexSize = record.VertexSize;
  VertexFormat = record.VertexFormat;
  Indices = std::move(record.Indices);
  VertexBlock = std::move(record.Vertices);
  // Boxes and Container flags come ready from the file, so AddSubMesh is not called.
  SubMeshes = std::move(record.SubMeshes);
  if (VertexFormat == MESH_SKINNED) {
    Skin = std::move(record.Skin);
    Skin_Prepare(Skin);
  }
  // Buffers are made anew because format, stride and counts may all differ from the mesh's earlier
  // geometry.
  Update(true);
}

// ---- Saving (the editor's mesh writer) ----------------------------------------------------------

bool Mesh_Save(T3D_Render& render, const std::string& path, const TIntArray& slots) {
  Render_Log("Render.Mesh_Save(" + path + ")");
  // The whole file is built in memory first, so a bad slot or a mesh without geometry fails before
  // the old file is touched.
  std::vector<uint8_t> out;
  // SIZE_MAX stands for "no record yet", since 0 is the first record's real offset.
  size_t previous = SIZE_MAX;
  for (int32_t slot : slots) {
    const T3D_Mesh* mesh = render.Mesh_Get(slot);
    if (!mesh) {
      Engine_AppendError("Mesh_Save", path, "NO MESH IN SLOT " + std::to_string(slot));
      return false;
    }
    // Meshes created without KeepData lose their CPU copy after the upload and end here.
    if (mesh->Indices.empty() ||
        mesh->VertexBlock.size() != size_t(mesh->VertexCount) * size_t(mesh->VertexSize)) {
      Engine_AppendError("Mesh_Save", path, "MESH " + mesh->MeshName + " HAS NO GEOMETRY IN MEMORY");
      return false;
    }
    T3D_MeshRecord r;
    r.Name = mesh->MeshName;
    for (const T3D_MeshTexture& t : mesh->Textures) {
      const T3D_Texture* texture = render.Texture_Get(t.Slot);
      // An entry whose texture is gone is written with an empty name, so its clamp and stage
      // survive.
      r.Textures.push_back({texture ? texture->Name : std::string(), t.Clamp, t.Stage});
    }
    r.States = mesh->States;
    r.VertexCount = mesh->VertexCount, r.IndexCount = mesh->IndexCount,
    r.PrimitiveCount = mesh->PrimitiveCount;
    r.VertexSize = mesh->VertexSize, r.VertexFormat = mesh->VertexFormat;
    r.Indices = mesh->Indices;
    r.Vertices = mesh->VertexBlock;
    r.SubMeshes = mesh->SubMeshes;
    if (mesh->VertexFormat == MESH_SKINNED) r.Skin = mesh->Skin;
    const size_t start = MeshFile_WriteRecord(r, out);
    if (previous != SIZE_MAX) {
      // Links the previous record to this one: with records at 0 and 5000 the first gets 5000. The
      // last keeps the 0 from MeshFile_WriteRecord, which ends the chain.
      const int32_t next = int32_t(start - previous);
      std::memcpy(out.data() + previous, &next, 4);
    }
    previous = start;
  }
  // The whole file is written afresh: an older, longer file leaves no stale tail behind.
  if (!Platform_WriteFileAtomic(path, out.data(), out.size())) {
    Engine_AppendError("Mesh_Save", path, "CANNOT WRITE FILE");
    return false;
  }
  return true;
}

bool Mesh_SaveNamed(T3D_Render& render, const std::string& path, const TStringArray& names) {
  TIntArray slots;
  for (const std::string& name : names) {
    const T3D_Mesh* mesh = render.Mesh_Find(name);
    // An unknown name becomes slot -1, which Mesh_Save reports as having no mesh, so nothing is
    // written.
    slots.push_back(mesh ? mesh->Slot : -1);
  }
  return Mesh_Save(render, path, slots);
}

// ---- The renderer's mesh table ------------------------------------------------------------------

int32_t T3D_Render::Mesh_Create(int32_t VertexFormat, const std::string& Name, uint8_t KeepData) {
  (void)MeshHooksInstalled;
  // Held from choosing the slot until the pointer is stored, so two loader threads cannot be given
  // the same slot.
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  const int32_t slot = Slot_TakeLowest(Meshes);
  auto* mesh = new T3D_Mesh(this, Name.empty() ? std::to_string(slot) : Name, VertexFormat, KeepData != 0);
  mesh->Slot = slot;
  Meshes[size_t(slot)] = mesh;
  ++LiveMeshes;
  return slot;
}

// Searches from slot 0 up, so among equal names the lowest slot wins. The lock ends with the call:
// the pointer is good only until the mesh is freed.
T3D_Mesh* T3D_Render::Mesh_Find(const std::string& Name) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  for (T3D_Mesh* m : Meshes)
    if (m && m->MeshName == Name) return m;
  return nullptr;
}

T3D_Mesh* T3D_Render::Mesh_Get(int32_t Slot) {
  std::lock_guard<std::recursive_mutex> lock(SlotLock);
  return Slot >= 0 && size_t(Slot) < Meshes.size() ? Meshes[size_t(Slot)] : nullptr;
}

// Works in two steps: the mesh leaves the table under SlotLock, so no lookup can find it, and then
// its jobs leave the queue under the queue's lock. The two locks are taken one after the other,
// not nested.
void T3D_Render::Mesh_Free(int32_t Slot) {
  T3D_Mesh* mesh;
  {
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    if (Slot < 0 || size_t(Slot) >= Meshes.size() || !Meshes[size_t(Slot)]) return;
    mesh = Meshes[size_t(Slot)];
    Meshes[size_t(Slot)] = nullptr;
    Slot_Shrink(Meshes);
    --LiveMeshes;
  }
  {
    // A queued upload must not outlive its mesh.
    std::lock_guard<std::recursive_mutex> lock(Render_DeferredLock());
    DeferredQueue.erase(std::remove_if(DeferredQueue.begin(), DeferredQueue.end(),
                                       [mesh](const T3D_DeferredJob& j) { return j.Object == mesh; }),
                        DeferredQueue.end());
    // Buffers go back on the device's thread: elsewhere the mesh waits in the queue for it.
    if (Device && !Device->OnDeviceThread() && (mesh->VertexBuffer || mesh->IndexBuffer)) {
      // The queue now holds the last pointer to the mesh. UpdateDeferredMesh deletes it when the
      // job runs, or TMeshSceneOwner::Free does at the end.
      mesh->FreePending = true;
      DeferredQueue.push_back({DEFERRED_MESH, mesh, 0, 0});
      return;
    }
  }
  delete mesh;
}

void T3D_Render::Mesh_Load(int32_t Slot, const std::string& FileName, const std::string& MeshName,
                           uint8_t Flag) {
  Render_Log("Render.Mesh_Load(" + FileName + "," + MeshName + ")");
  T3D_Mesh* mesh = nullptr;
  {
    // The lock covers the lookup alone, so a long file read does not block other users of the
    // table. The mesh must therefore not be freed while it loads.
    std::lock_guard<std::recursive_mutex> lock(SlotLock);
    if (Slot < 0 || size_t(Slot) >= Meshes.size()) {
      Engine_AppendErrorLine("T3D_Render.Mesh_Load(" + std::to_string(Slot) + "," + FileName + "," +
                             MeshName + ") -> INVALID INDEX!");
      Halt();
      return;
    }
    mesh = Meshes[size_t(Slot)];
  }
  if (!mesh) {
    Engine_AppendErrorLine("T3D_Render._r_Meshes[" + std::to_string(Slot) + "]=NIL -> INVALID POINTER!");
    Halt();
    return;
  }
  mesh->Load_Geometry(FileName, MeshName, Flag);
}

void T3D_Render::Mesh_FindNames(const std::string& FileName, TStringArray& Names) {
  const std::string ext = ExtractExt(FileName);
  if (ext == "DAE") {
    Names.clear();
    Find_Names_XML(FileName, Names);
    return;
  }
  // Any other extension returns with Names unchanged.
  if (ext != "D3D") return;
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(FileName, bytes)) {
    Engine_AppendError("Mesh_FindNames", FileName, "FILE NOT FOUND");
    Halt();
    return;
  }
  std::string reason;
  const int32_t result = MeshFile_Names(bytes.data(), bytes.size(), Names, reason);
  // An empty first name is treated like a file with no records, and the reason from the walk is
  // then not logged.
  if (Names.empty() || Names[0].empty()) {
    Engine_AppendError("Mesh_FindNames", FileName, "EMPTY FILE");
    Halt();
    return;
  }
  // Names read before the break stay in the list, so the caller can still use them.
  if (result == MESHFILE_REFUSED) Engine_AppendError("Mesh_FindNames", FileName, reason);
}

// Gives a list indexed by stage, not by file order. When the file cannot be read, the list keeps
// its old content.
void T3D_Render::Mesh_FindTexture(const std::string& FileName, const std::string& MeshName,
                                  TStringArray& Textures) {
  const std::string ext = ExtractExt(FileName);
  if (ext == "DAE") {
    Textures.assign(1, Find_Texture_XML(FileName, MeshName));
    return;
  }
  if (ext != "D3D") return;
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(FileName, bytes)) {
    Engine_AppendError("Mesh_FindTexture", FileName, "FILE NOT FOUND");
    Halt();
    return;
  }
  Textures.clear();
  T3D_MeshRecord record;
  std::string reason;
  const int32_t found = MeshFile_Read(bytes.data(), bytes.size(), MeshName, record, reason);
  if (found == MESHFILE_REFUSED) Engine_AppendError("Mesh_FindTexture", FileName, reason);
  if (found != MESHFILE_FOUND) return;
  for (const T3D_MeshFileTexture& t : record.Textures) {
    // Stages beyond the sixteen a pass binds would only grow the list.
    if (t.Stage < 0 || t.Stage >= Render_Stages) continue;
    // Skipped stages become empty names: textures for stages 0 and 3 give four entries, with 1 and
    // 2 empty.
    if (Textures.size() < size_t(t.Stage) + 1) Textures.resize(size_t(t.Stage) + 1);
    Textures[size_t(t.Stage)] = t.File;
  }
}

void T3D_Render::Mesh_FindFirstTexture(const std::string& FileName, const std::string& MeshName,
                                       std::string& Texture) {
  // A fresh list ensures that a failed lookup gives an empty name. Entry 0 is stage 0, which may
  // be empty while later stages have textures.
  TStringArray list;
  Mesh_FindTexture(FileName, MeshName, list);
  Texture = list.empty() ? std::string() : list[0];
}

// Frees the scenes, then the mesh jobs in the queue, then the table. A mesh waiting with
// FreePending has already left the table, so it is deleted once, here in the queue.
void T3D_Render::TMeshSceneOwner::Free() {
  for (int32_t s = 0; s < Render->SceneCount; ++s) {
    delete Render->Scenes[s];
    Render->Scenes[s] = nullptr;
  }
  {
    // The queue first: a mesh freed on another thread waits there for its buffers alone, while a
    // queued upload (a loader stopped mid-way) names a mesh the table still owns and frees below.
    std::lock_guard<std::recursive_mutex> lock(Render_DeferredLock());
    auto& queue = Render->DeferredQueue;
    for (T3D_DeferredJob& job : queue)
      if (job.Kind == DEFERRED_MESH) {
        if (static_cast<T3D_Mesh*>(job.Object)->FreePending) delete static_cast<T3D_Mesh*>(job.Object);
        // Marks uploads as well as frees, so that no job is left naming a mesh deleted below.
        job.Done = 1;
      }
    queue.erase(
        std::remove_if(queue.begin(), queue.end(), [](const T3D_DeferredJob& j) { return j.Done != 0; }),
        queue.end());
  }
  // Each delete runs ReleaseBuffers, which still uses Owner and its device pointer, so the
  // renderer has to be alive here.
  for (T3D_Mesh*& m : Render->Meshes) {
    delete m;
    m = nullptr;
  }
}

#pragma once
// Meshes: one model's geometry in one of the ten vertex formats, its 16-bit index list, draw
// ranges with bounding boxes, textures per stage, a render-state pair and, for skinned models, a
// skin with bones and animation tracks. Meshes live in the renderer's mesh table by slot.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_Render/RenderTypes.h"
#include "engine/Tv6_Render/Resource.h"
#include "engine/Tv6_System/Types.h"

class TVideoBuffer;

// A format not yet decided: the first import decides it.
constexpr int32_t MESH_UNDEFINED = 0x0FFFFFFF;
// A skinned mesh has at most this many bones (the blended pose keeps a copy of that many).
constexpr int32_t Mesh_MaxBones = 128;

// One import vertex, as builders and the model readers fill it.
struct T3D_Vertex {
  TVec3 Position{0, 0, 0};
  TVec3 Normal{0, 0, 0};
  TVec3 Tangent{0, 0, 0};
  TVec3 Binormal{0, 0, 0};
  uint32_t Color = 0;
  float UV[8] = {};  // U1, V1, U2, V2, U3, V3, U4, V4
  uint8_t Bones[4] = {};
  float Weights[4] = {};
  uint8_t Extra[4] = {};
  int32_t ExtraInt = 0;
};
using T3D_VertexArray = std::vector<T3D_Vertex>;

#pragma pack(push, 1)
// A draw range with the box of the vertices it uses; stored as is in model files.
struct T3D_SubMesh {
  float Corners[8][3];
  uint8_t Container;
  int32_t First;
  int32_t Count;
};
#pragma pack(pop)
static_assert(sizeof(T3D_SubMesh) == 105);

struct T3D_MeshTexture {
  int32_t Slot = -1;
  uint8_t Clamp = 0;
  int32_t Stage = 0;
  int32_t Priority = 0;
};

struct T3D_SkinTrack {
  TSingleArray Times;          // seconds, increasing
  std::vector<TMatrix4> Keys;  // one per key
  TMatrix4 Default = Matrix_Identity();
  // Set by Skin_Prepare when the times never decrease: the key is then found by halving.
  uint8_t Ordered = 0;
};

struct T3D_SkinBone {
  std::string JointName;
  std::string NodeName;
  int32_t Parent = -1;
  TMatrix4 InverseBind{};
  std::vector<T3D_SkinTrack> Tracks;  // one per animation
};

struct T3D_SkinAnimation {
  std::string Name;
  int32_t Duration = 0;  // ms
};

struct T3D_Skin {
  int32_t RootBone = 0;
  TMatrix4 BindShape = Matrix_Identity();
  std::vector<T3D_SkinBone> Bones;
  std::vector<T3D_SkinAnimation> Animations;
  // Made by Skin_Prepare when a skin is loaded (not stored in files): per bone the inverse bind .
  // bind shape product, and the bones in evaluation order (depth first from the root, children in
  // bone order). When their sizes do not match the bones they are worked out at each evaluation.
  std::vector<TMatrix4> BindProducts;
  TIntArray Order;
};

// Fills a loaded skin's bind products and evaluation order; call again after changing bones.
void Skin_Prepare(T3D_Skin& skin);
// Posing multiplies four columns at once where the processor can; the bits are the same either
// way, and tests turn it off to show that.
extern bool Pose_WideProducts;
// The bones reached from the root, depth first, children in bone order; each bone once.
void Skin_EvaluationOrder(const T3D_Skin& skin, TIntArray& order);

class T3D_BaseMesh : public T3D_UniversalResource {
 public:
  std::string MeshName;
  TMatrix4 World = Matrix_Identity();

  T3D_BaseMesh(T3D_Render* owner, const std::string& name, bool keepData)
      : T3D_UniversalResource(owner, keepData), MeshName(name) {}
  void World_Reset() { World = Matrix_Identity(); }
  void World_Scale(float s);
  void World_Translate(float x, float y, float z);
  void World_TranslateVec(const TVec3& v) { World_Translate(v.x, v.y, v.z); }
  // Axis 0 X, 1 Y, 2 Z; other axes leave the matrix alone.
  void World_Rotate(uint8_t axis, float angle);
};

class T3D_Mesh : public T3D_BaseMesh {
 public:
  T3D_RenderStates States{};
  int32_t VertexCount = 0;
  int32_t IndexCount = 0;
  int32_t PrimitiveCount = 0;
  int32_t VertexSize = 0;
  int32_t VertexFormat = MESH_UNDEFINED;
  TWordArray Indices;
  std::vector<uint8_t> VertexBlock;
  int32_t UploadedVertexCount = 0;
  int32_t UploadedIndexCount = 0;
  int32_t UploadedVertexSize = 0;
  std::vector<T3D_SubMesh> SubMeshes;
  TVideoBuffer* VertexBuffer = nullptr;
  TVideoBuffer* IndexBuffer = nullptr;
  std::vector<T3D_MeshTexture> Textures;
  T3D_Skin Skin;
  // Freed away from the device's thread: out of the table, waiting in the deferred queue until
  // the device's thread gives its buffers back and deletes it.
  bool FreePending = false;

  T3D_Mesh(T3D_Render* owner, const std::string& name, int32_t vertexFormat, bool keepData);
  ~T3D_Mesh();
  void Free();
  void Load_Geometry(const std::string& path, const std::string& meshName, uint8_t tangentMode);
  // False (with the error line) when the mesh's format is undefined or an index names no vertex.
  bool ImportGeometry(const T3D_VertexArray& vertices, const TIntArray& indices);
  void AddSubMesh(int32_t first, int32_t count);
  void Update(bool recreate);
  void SetTexture(const std::string& path, int32_t stage, uint8_t clamp);
  void LoadAnimation(const std::string& path, const std::string& animationName);
  // Releases the device buffers and uncharges the renderer's counter; the CPU copies stay.
  void ReleaseBuffers();
};

// Packs one import vertex into the format's layout (Render_VertexStride bytes).
void Mesh_PackVertex(int32_t format, const T3D_Vertex& v, uint8_t* out);
// True for 2, 4, 8 ... 16384.
bool Render_IsPowerOfTwo(int32_t value);
// The "RENDER" log line when the editor's log hook is set.
void Render_Log(const std::string& line);
// Writes the meshes of the slots into one model file as consecutive records. False (with the
// error line) when a slot is empty or a mesh has no index list; the file is then left as it was.
bool Mesh_Save(T3D_Render& render, const std::string& path, const TIntArray& slots);
bool Mesh_SaveNamed(T3D_Render& render, const std::string& path, const TStringArray& names);

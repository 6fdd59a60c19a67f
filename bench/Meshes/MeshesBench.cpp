// The mesh loader and the animation against their floors, measured in the same run:
// - a 200,000-vertex skinned ".D3D" mesh loaded through the renderer (read, check, pack, upload)
//   against reading the file's bytes and copying its vertices and indices into device buffers;
// - one frame of 100 skinned figures of 60 bones posed from an animation against a plain loop
//   of the same dual-quaternion key blends.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_Render/MeshFormat.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr int32_t kVertices = 200000;
constexpr int32_t kBones = 60;
constexpr int32_t kKeys = 30;
constexpr int32_t kFigures = 100;

// One renderer serves all the benchmarks and is made on first use. Without it nothing can be
// measured, so a failed Init ends the program.
T3D_Render* Renderer() {
  static std::unique_ptr<T3D_Render> render = [] {
    auto r = std::make_unique<T3D_Render>();
    if (!r->Init(nullptr, 64, 64, false, 0, 0, D3DFMT_D24S8)) std::abort();
    return r;
  }();
  return render.get();
}

// Gives each bone one track of evenly spaced keys for the single animation. Blends relies on both
// facts when it finds keys by arithmetic and reads Tracks[0].
T3D_Skin MakeSkin() {
  T3D_Skin skin;
  skin.Bones.resize(kBones);
  for (int32_t b = 0; b < kBones; ++b) {
    T3D_SkinBone& bone = skin.Bones[size_t(b)];
    bone.JointName = "j" + std::to_string(b);
    bone.NodeName = "Bone" + std::to_string(b);
    // A parent's index is below its child's: bones 1 and 2 hang on 0, bone 59 on 29. Blends needs
    // this order to find the parent's pose finished.
    bone.Parent = b == 0 ? -1 : (b - 1) / 2;  // a binary tree of limbs
    bone.InverseBind = Matrix_Translation(0, -0.1f * float(b), 0);
    T3D_SkinTrack track;
    for (int32_t k = 0; k < kKeys; ++k) {
      // Times run from 0 for the first key to 1 for the thirtieth, as fractions of the animation.
      track.Times.push_back(float(k) / float(kKeys - 1));
      track.Keys.push_back(Matrix_Multiply(Matrix_RotationZ(0.05f * float(k + b)),
                                           Matrix_Translation(0, 0.1f, 0.01f * float(k))));
    }
    bone.Tracks.push_back(track);
  }
  skin.Animations.push_back({"Walk", 1000});
  return skin;
}

// Writes the model on the first call and afterwards just returns its path. The process number in
// the name keeps runs at the same time from overwriting each other's file.
const std::string& ModelFile() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / ("tv_bench_" + std::to_string(::getpid()) + ".D3D"))
            .string();
    T3D_MeshRecord r;
    r.Name = "Crowd";
    r.VertexFormat = MESH_SKINNED;
    r.VertexSize = Render_VertexStride[MESH_SKINNED];
    r.VertexCount = kVertices;
    r.Vertices.resize(size_t(kVertices) * size_t(r.VertexSize));
    T3D_Vertex v;
    for (int32_t i = 0; i < kVertices; ++i) {
      // A grid 500 wide and 400 high: vertex 1234 lands at (234, 2). Each vertex hangs on one bone
      // with full weight.
      v.Position = {float(i % 500), float(i / 500), 0};
      v.Normal = {0, 1, 0};
      v.Bones[0] = uint8_t(i % kBones);
      v.Weights[0] = 1;
      Mesh_PackVertex(MESH_SKINNED, v, r.Vertices.data() + size_t(i) * size_t(r.VertexSize));
    }
    r.IndexCount = 3 * 65000;
    r.PrimitiveCount = r.IndexCount / 3;
    // Indices are 16 bits wide, so they wrap: number 65536 is vertex 0 again. The 195,000 indices
    // thus run almost three times through the first 65,536 vertices and name none beyond.
    for (int32_t i = 0; i < r.IndexCount; ++i) r.Indices.push_back(uint16_t(i % 65536));
    T3D_SubMesh s{};
    s.First = 0, s.Count = r.IndexCount;
    r.SubMeshes.push_back(s);
    r.Skin = MakeSkin();
    std::vector<uint8_t> bytes;
    MeshFile_WriteRecord(r, bytes);
    Platform_WriteFileAtomic(p, bytes.data(), bytes.size());
    return p;
  }();
  return path;
}

// Loads into the same slot again and again. The vertex count is checked once after the loop, so a
// load that failed shows as an error and not as a very quick result.
void BM_LoadSkinnedModel(benchmark::State& state) {
  T3D_Render* render = Renderer();
  const int32_t slot = render->Mesh_Create(MESH_SKINNED, "Crowd", 1);
  for (auto _ : state) {
    render->Mesh_Load(slot, ModelFile(), "Crowd", 0);
    benchmark::DoNotOptimize(render->Mesh_Get(slot)->VertexBuffer);
  }
  if (render->Mesh_Get(slot)->VertexCount != kVertices) state.SkipWithError("model did not load");
  render->Mesh_Free(slot);
}
BENCHMARK(BM_LoadSkinnedModel)->Unit(benchmark::kMillisecond);

// The floor: read the bytes, then copy the vertex and index bytes into new device buffers.
void ReadAndCopy(TVideoDevice* device) {
  // Where the index list and the vertices sit in this file (one record, no textures).
  const size_t counts = 4 + 4 + 5 + 4 + 8;
  // These sizes and offsets fit only the record ModelFile writes: the indices begin at 25 + 20 =
  // 45 and the vertices at 45 + 390,000 = 390,045. A change to its counts, name or vertex layout
  // must be followed here.
  const size_t indexBytes = 3 * 65000 * 2, vertexBytes = size_t(kVertices) * 40;
  const size_t indicesAt = counts + 20, verticesAt = indicesAt + indexBytes;
  std::vector<uint8_t> bytes;
  Platform_ReadFile(ModelFile(), bytes);
  TVideoBuffer* vb = nullptr;
  TVideoBuffer* ib = nullptr;
  void* data = nullptr;
  // Buffers are made and released on each call, so the floor includes the cost of creating them.
  device->CreateVertexBuffer(uint32_t(vertexBytes), &vb);
  device->LockBuffer(vb, 0, uint32_t(vertexBytes), &data);
  std::memcpy(data, bytes.data() + verticesAt, vertexBytes);
  device->UnlockBuffer(vb);
  device->CreateIndexBuffer(uint32_t(indexBytes), D3DFMT_INDEX16, &ib);
  device->LockBuffer(ib, 0, uint32_t(indexBytes), &data);
  std::memcpy(data, bytes.data() + indicesAt, indexBytes);
  device->UnlockBuffer(ib);
  benchmark::DoNotOptimize(vb);
  device->Release(vb);
  device->Release(ib);
}

void BM_ReadAndCopyIntoBuffers(benchmark::State& state) {
  TVideoDevice* device = Renderer()->Device;
  for (auto _ : state) ReadAndCopy(device);
}
BENCHMARK(BM_ReadAndCopyIntoBuffers)->Unit(benchmark::kMillisecond);

// Pointers borrowed from the shared renderer; nothing here frees them.
struct TCrowd {
  T3D_Scene* scene = nullptr;
  std::vector<T3D_SceneMesh*> figures;
  const T3D_Mesh* mesh = nullptr;
};

// Built once, on first use. The mesh gets a skin but no vertices, as the benchmarks using it pose
// bones and draw nothing.
TCrowd& Crowd() {
  static TCrowd crowd = [] {
    TCrowd c;
    T3D_Render* render = Renderer();
    const int32_t slot = render->Mesh_Create(MESH_SKINNED, "Figure", 1);
    T3D_Mesh* mesh = render->Mesh_Get(slot);
    mesh->Skin = MakeSkin();
    Skin_Prepare(mesh->Skin);  // as the model loaders leave it
    c.mesh = mesh;
    c.scene = render->Scene_Get(render->Scene_Create("ARENA"));
    for (int32_t f = 0; f < kFigures; ++f)
      c.figures.push_back(c.scene->Mesh_Get(c.scene->Mesh_Add(slot, "")));
    return c;
  }();
  return crowd;
}

// Times lie between 1 and 1000. Each figure is 37 ahead of the one before, so the crowd is spread
// over the animation: in frame 0 figure 27 is at 1000 and figure 28, wrapped round, at 37.
void Pose(TCrowd& c, int32_t frame) {
  for (int32_t f = 0; f < kFigures; ++f)
    c.figures[size_t(f)]->Calc_Animation(0, (frame * 16 + f * 37) % 1000 + 1, 0);
}

void BM_PoseCrowd(benchmark::State& state) {
  TCrowd& c = Crowd();
  int32_t frame = 0;
  // The frame number advances on each pass, so the engine is not asked for the same pose twice
  // running.
  for (auto _ : state) {
    Pose(c, frame++);
    benchmark::DoNotOptimize(c.figures.back()->SkinningMatrices[0]->m[0]);
  }
}
BENCHMARK(BM_PoseCrowd)->Unit(benchmark::kMicrosecond);

// The floors: for every figure and bone, the bracketing keys' dual-quaternion blend written out
// plainly (the key found by arithmetic); with the whole arithmetic of a pose, the blend is also
// put on its parent and the skinning matrix made, as the engine must.
template <bool kWholePose>
void Blends(const TCrowd& c, int32_t frame, std::vector<TMatrix4>& bones, std::vector<TMatrix4>& skinning) {
  const T3D_Skin& skin = c.mesh->Skin;
  for (int32_t f = 0; f < kFigures; ++f) {
    // The same time formula as in Pose, scaled to a fraction; the two must stay alike for the
    // comparison to mean anything.
    const float t = float((frame * 16 + f * 37) % 1000 + 1) / 1000.0f;
    const float at = t * float(kKeys - 1);
    // Halfway, at is 14.5, giving key 14 and s = 0.5. At the very end at is 29, and the limit of
    // 28 keeps key k + 1 inside the track, with s = 1.
    const int32_t k = std::min(int32_t(at), kKeys - 2);
    const float s = at - float(k);
    TMatrix4* pose = &bones[size_t(f * kBones)];
    for (int32_t b = 0; b < kBones; ++b) {
      const T3D_SkinBone& bone = skin.Bones[size_t(b)];
      const T3D_SkinTrack& track = bone.Tracks[0];
      pose[b] = DualQuat_ToMatrix(DualQuat_Lerp(DualQuat_FromMatrix(track.Keys[size_t(k)]),
                                                DualQuat_FromMatrix(track.Keys[size_t(k) + 1]), s));
      if (kWholePose) {
        // Parents come earlier in the bone list, so pose[bone.Parent] is already complete.
        if (bone.Parent >= 0) pose[b] = Matrix_Multiply(pose[b], pose[bone.Parent]);
        skinning[size_t(f * kBones + b)] =
            Matrix_Multiply(skin.BindShape, Matrix_Multiply(bone.InverseBind, pose[b]));
      }
    }
  }
}

// The result arrays are allocated before the loop, which leaves their cost out of the timing.
template <bool kWholePose>
void BM_DualQuaternionBlends(benchmark::State& state) {
  TCrowd& c = Crowd();
  std::vector<TMatrix4> bones(size_t(kFigures) * kBones), skinning(size_t(kFigures) * kBones);
  int32_t frame = 0;
  for (auto _ : state) {
    Blends<kWholePose>(c, frame++, bones, skinning);
    benchmark::DoNotOptimize(bones.data());
    benchmark::DoNotOptimize(skinning.data());
  }
}
BENCHMARK(BM_DualQuaternionBlends<false>)->Name("BM_DualQuaternionBlends")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DualQuaternionBlends<true>)
    ->Name("BM_DualQuaternionBlendsWithPoseProducts")
    ->Unit(benchmark::kMicrosecond);

// Both sides of each comparison timed in the same iteration, so a busy machine slows both alike;
// the counters give the ratios.
double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The three parts work on the same frame, which moves on only after the last of them, so they pose
// the crowd at equal times.
void BM_PoseRatio(benchmark::State& state) {
  TCrowd& c = Crowd();
  std::vector<TMatrix4> bones(size_t(kFigures) * kBones), skinning(size_t(kFigures) * kBones);
  double pose = 0, blends = 0, whole = 0;
  int32_t frame = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Pose(c, frame);
    pose += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    Blends<false>(c, frame, bones, skinning);
    blends += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    Blends<true>(c, frame, bones, skinning);
    whole += Seconds(t0);
    ++frame;
    benchmark::DoNotOptimize(bones.data());
  }
  // Ratios of summed times: 30 ms of posing against 20 ms of blends gives 1.5, and 1 means level
  // with the floor.
  state.counters["pose_over_blends"] = pose / blends;
  state.counters["pose_over_whole_arithmetic"] = pose / whole;
}
BENCHMARK(BM_PoseRatio)->Unit(benchmark::kMillisecond);

// Each pass loads the model and then does the plain copy of the same file, so both sums cover the
// same number of rounds.
void BM_LoadRatio(benchmark::State& state) {
  T3D_Render* render = Renderer();
  const int32_t slot = render->Mesh_Create(MESH_SKINNED, "Crowd", 1);
  double load = 0, copy = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    render->Mesh_Load(slot, ModelFile(), "Crowd", 0);
    load += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    ReadAndCopy(render->Device);
    copy += Seconds(t0);
  }
  state.counters["load_over_read_and_copy"] = load / copy;
  render->Mesh_Free(slot);
}
BENCHMARK(BM_LoadRatio)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before Crowd() makes the renderer. The final 0 leaves a driver already set in the
  // environment as it is.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  ModelFile();  // made before any timing
  Crowd();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Removed after the last benchmark, since the loading ones read the file on each pass.
  std::filesystem::remove(ModelFile());
  return 0;
}

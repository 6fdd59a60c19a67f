// Meshes on the offscreen device: import and re-import, sub-mesh containers, the buffer counter,
// deferred uploads from a loader thread, recovery after a lost device and the mesh table.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"

namespace {

// Vertex i lies at (i, i mod 3, -i), so the bounds of a set of vertices can be worked out by hand.
// Vertex 4 is at (4, 1, -4).
T3D_VertexArray Points(int32_t n) {
  T3D_VertexArray v(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) v[size_t(i)].Position = {float(i), float(i % 3), -float(i)};
  return v;
}

// Repeats 0, 1, 2, so the list suits any mesh of at least three vertices, whatever its length.
TIntArray Sequence(int32_t n) {
  TIntArray i(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) i[size_t(k)] = k % 3;
  return i;
}

class MeshDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    savedHalt_ = D3D_HaltProc;
    // The procedure is a plain function pointer, so the lambda can't capture the fixture. That is
    // why the counter is static, and why it is set back to 0 for each test.
    D3D_HaltProc = [] { ++halts_; };
    halts_ = 0;
    // No window is passed, only a size of 32 by 32. If this fails, the test body is skipped and
    // TearDown still puts the halt procedure back.
    ASSERT_TRUE(render_.Init(nullptr, 32, 32, false, 0, 0, D3DFMT_D24S8));
  }
  void TearDown() override { D3D_HaltProc = savedHalt_; }
  T3D_Render render_;
  void (*savedHalt_)() = nullptr;
  static inline int halts_ = 0;
};

TEST_F(MeshDevice, ReimportRefillsOrRemakesBuffersAndEmptyImportReleasesThem) {
  const int32_t slot = render_.Mesh_Create(MESH_TEXTURED, "m", 1);
  T3D_Mesh* mesh = render_.Mesh_Get(slot);
  ASSERT_TRUE(mesh->ImportGeometry(Points(4), Sequence(6)));
  EXPECT_EQ(mesh->State, RESOURCE_MADE);
  EXPECT_EQ(mesh->PrimitiveCount, 2);
  // A textured vertex takes 24 bytes and an index 2, so the counter reads 96 + 12 = 108.
  EXPECT_EQ(render_.MeshBytes, 4 * 24 + 6 * 2);
  TVideoBuffer* first = mesh->VertexBuffer;
  ASSERT_TRUE(mesh->ImportGeometry(Points(4), Sequence(6)));
  EXPECT_EQ(mesh->VertexBuffer, first);  // same counts: refilled in place
  ASSERT_TRUE(mesh->ImportGeometry(Points(5), Sequence(9)));
  EXPECT_EQ(mesh->VertexCount, 5);
  // 120 + 18 = 138. The 108 bytes of the earlier buffers must be taken off when they are replaced,
  // or the counter would read 246.
  EXPECT_EQ(render_.MeshBytes, 5 * 24 + 9 * 2);
  // An empty import is the way to give the buffers back while keeping the mesh and its slot.
  ASSERT_TRUE(mesh->ImportGeometry({}, {}));
  EXPECT_EQ(mesh->State, RESOURCE_RELEASED);
  EXPECT_EQ(mesh->VertexBuffer, nullptr);
  EXPECT_EQ(render_.MeshBytes, 0);

  // Lines: two indices a primitive.
  const int32_t grid = render_.Mesh_Create(MESH_GRID, "g", 1);
  // Ten indices over three points make five lines.
  ASSERT_TRUE(render_.Mesh_Get(grid)->ImportGeometry(Points(3), Sequence(10)));
  EXPECT_EQ(render_.Mesh_Get(grid)->PrimitiveCount, 5);
}

TEST_F(MeshDevice, IndicesOutsideTheVerticesAreRefusedBeforeUpload) {
  const int32_t slot = render_.Mesh_Create(MESH_TEXTURED, "m", 1);
  T3D_Mesh* mesh = render_.Mesh_Get(slot);
  // With four vertices the valid indices are 0 to 3. The lists try one just past the end and one
  // below zero.
  for (const TIntArray& bad : {TIntArray{0, 1, 4}, TIntArray{0, -1, 2}}) {
    Engine_ClearErrorText();
    EXPECT_FALSE(mesh->ImportGeometry(Points(4), bad));
    EXPECT_EQ(Engine_ErrorText(), "\n\rT3D_Mesh(m).ImportGeometry -> INDEX OUTSIDE VERTICES!");
    // The refusal comes before anything is stored, so the mesh stays as empty as it was created.
    EXPECT_EQ(mesh->VertexCount, 0);
    EXPECT_EQ(mesh->VertexBuffer, nullptr);
  }
  const int32_t undefined = render_.Mesh_Create(MESH_UNDEFINED, "u", 1);
  Engine_ClearErrorText();
  EXPECT_FALSE(render_.Mesh_Get(undefined)->ImportGeometry(Points(3), Sequence(3)));
  EXPECT_EQ(Engine_ErrorText(), "\n\rT3D_Mesh(u).ImportGeometry -> UNDEFINED VERTEX FORMAT!");
  // Three imports are refused in this test, but the halt procedure has run just once in all. The
  // others only add to the error text.
  EXPECT_EQ(halts_, 1);
}

TEST_F(MeshDevice, SubMeshContainersAndBoxes) {
  const int32_t slot = render_.Mesh_Create(MESH_NORMALMAPPED, "m", 1);
  T3D_Mesh* mesh = render_.Mesh_Get(slot);
  // The import itself makes sub-mesh 0 over all 300 indices, so the ones added below are numbers 1
  // and 2.
  ASSERT_TRUE(mesh->ImportGeometry(Points(300), Sequence(300)));
  mesh->AddSubMesh(0, 300);  // same count as the import's range: no flags
  EXPECT_EQ(mesh->SubMeshes[0].Container, 0);
  EXPECT_EQ(mesh->SubMeshes[1].Container, 0);
  mesh->AddSubMesh(0, 99);  // inside the earlier ranges: they become containers
  EXPECT_EQ(mesh->SubMeshes[0].Container, 1);
  EXPECT_EQ(mesh->SubMeshes[2].Container, 0);
  // The box holds the vertices the indices name (0, 1 and 2 here). The records are packed.
  auto corner = [&](int c, int k) {
    float v;
    // The corners stand at the start of the record, three floats each, so corner 5 begins at byte
    // 60. Copying the bytes avoids reading a float through an address that may not be aligned.
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&mesh->SubMeshes[2]) + (c * 3 + k) * 4, 4);
    return v;
  };
  EXPECT_EQ(corner(0, 0), 0.0f);
  EXPECT_EQ(corner(5, 0), 2.0f);
  EXPECT_EQ(corner(5, 1), 2.0f);
  // Vertices 0, 1 and 2 have z values of 0, -1 and -2, so the low corner holds -2.
  EXPECT_EQ(corner(0, 2), -2.0f);
}

TEST_F(MeshDevice, LoaderThreadUploadsThroughTheDeferredQueue) {
  const int32_t slot = render_.Mesh_Create(MESH_TEXTURED, "m", 1);
  T3D_Mesh* mesh = render_.Mesh_Get(slot);
  // Between Begin and End an import stores its data and leaves the upload in a queue. The buffers
  // are made later, when Deferred_Process runs on the main thread.
  render_.Deferred_Begin();
  std::thread loader([&] { mesh->ImportGeometry(Points(6), Sequence(6)); });
  // The lambda uses locals by reference, so the thread must be finished before the test goes on.
  // Joining here also fixes the order of the steps.
  loader.join();
  render_.Deferred_End();
  // Ending the deferred section does not upload anything. The job is still waiting.
  EXPECT_EQ(mesh->VertexBuffer, nullptr);
  EXPECT_FALSE(render_.Deferred_IsEmpty());
  render_.Deferred_Process(1);
  EXPECT_TRUE(render_.Deferred_IsEmpty());
  EXPECT_EQ(mesh->State, RESOURCE_MADE);
  EXPECT_NE(mesh->VertexBuffer, nullptr);

  // A larger re-import from the loader thread gets buffers of its own size on the main thread.
  render_.Deferred_Begin();
  std::thread again([&] { mesh->ImportGeometry(Points(60), Sequence(90)); });
  again.join();
  render_.Deferred_End();
  render_.Deferred_Process(10000000);
  // The buffers made for 6 vertices would be too small. The size must follow the newest import: 60
  // * 24 = 1440 bytes.
  EXPECT_EQ(mesh->VertexBuffer->Size(), 60u * 24u);
  EXPECT_EQ(render_.MeshBytes, 60 * 24 + 90 * 2);

  // A mesh freed while its upload waits takes its job with it.
  const int32_t other = render_.Mesh_Create(MESH_TEXTURED, "o", 1);
  render_.Deferred_Begin();
  // This import runs on the main thread, and it is queued just the same.
  render_.Mesh_Get(other)->ImportGeometry(Points(3), Sequence(3));
  render_.Deferred_End();
  // Freeing the mesh must also clear its entry from the queue, or a later Deferred_Process would
  // work on a mesh that is gone.
  render_.Mesh_Free(other);
  EXPECT_TRUE(render_.Deferred_IsEmpty());
}

TEST_F(MeshDevice, LostDeviceRemakesTheBuffersFromTheKeptData) {
  const int32_t slot = render_.Mesh_Create(MESH_TEXTURED, "m", 1);
  T3D_Mesh* mesh = render_.Mesh_Get(slot);
  ASSERT_TRUE(mesh->ImportGeometry(Points(4), Sequence(6)));
  // The loss is played in two steps. The first check meets a lost device, and the second finds it
  // usable again and brings the buffers back.
  render_.Test_LoseDevice(2);
  render_.CheckDevice();
  render_.Test_LoseDevice(0);
  EXPECT_TRUE(render_.CheckDevice());
  EXPECT_EQ(mesh->State, RESOURCE_MADE);
  EXPECT_NE(mesh->VertexBuffer, nullptr);
  // The counter is again 108, so the released buffers were taken off before the new ones were
  // added.
  EXPECT_EQ(render_.MeshBytes, 4 * 24 + 6 * 2);
}

TEST_F(MeshDevice, TableReusesLowSlotsAndShrinks) {
  const int32_t a = render_.Mesh_Create(MESH_GRID, "a", 1), b = render_.Mesh_Create(MESH_GRID, "b", 1),
                c = render_.Mesh_Create(MESH_GRID, "c", 1);
  EXPECT_EQ(render_.LiveMeshes, 3);
  // Slot 1 is empty now, but slot 2 is still in use and the table can't shrink yet. Freeing slot 2
  // lets both go, which leaves a size of 1.
  render_.Mesh_Free(b);
  render_.Mesh_Free(c);
  EXPECT_EQ(render_.Meshes.size(), 1u);
  EXPECT_EQ(render_.Mesh_Create(MESH_GRID, "d", 1), 1);
  EXPECT_EQ(render_.Mesh_Find("d"), render_.Mesh_Get(1));
  EXPECT_EQ(render_.Mesh_Find("b"), nullptr);
  // A slot past the end is ignored: the count stays at 2, for "a" and "d".
  render_.Mesh_Free(42);
  EXPECT_EQ(render_.LiveMeshes, 2);
  Engine_ClearErrorText();
  render_.Mesh_Load(7, "x.D3D", "x", 0);
  EXPECT_EQ(Engine_ErrorText(), "\n\rT3D_Render.Mesh_Load(7,x.D3D,x) -> INVALID INDEX!");
  (void)a;
}

}  // namespace

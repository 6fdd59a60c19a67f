// The renderer with a loader thread beside the drawing thread: device work of meshes made on the
// device's thread only, the deferred flag and the shared counters safe across threads. The
// ThreadSanitizer run of CI runs these.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"

namespace {

T3D_VertexArray Points(int32_t n) {
  T3D_VertexArray v(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) v[size_t(i)].Position = {float(i), float(i % 3), -float(i)};
  return v;
}

TIntArray Triangles(int32_t n) {
  TIntArray i(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) i[size_t(k)] = k % 3;
  return i;
}

class RenderThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    ASSERT_TRUE(render_.Init(nullptr, 32, 32, false, 0, 0, D3DFMT_D24S8));
  }
  // The main thread's part while a loader runs: create what is queued, as a loading window does
  // every frame, until the loader is done and nothing is left.
  void ProcessUntil(const std::atomic<bool>& done, int32_t budget) {
    while (!done.load() || !render_.Deferred_IsEmpty()) render_.Deferred_Process(budget);
  }
  T3D_Render render_;
};

TEST_F(RenderThreads, MeshesImportedOnALoaderThreadAreAllBuiltOnTheMainThreadNoneLost) {
  constexpr int32_t Meshes = 400;
  const struct {
    bool DeferredBlock;
    int32_t Budget;
  } cases[] = {{true, 100}, {true, 10000000}, {false, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "deferred block " << c.DeferredBlock << ", budget " << c.Budget);
    std::vector<int32_t> slots(Meshes, -1);
    std::atomic<bool> loaded{false};
    std::thread loader([&] {
      if (c.DeferredBlock) render_.Deferred_Begin();
      for (int32_t i = 0; i < Meshes; ++i) {
        slots[size_t(i)] = render_.Mesh_Create(MESH_TEXTURED, "", 1);
        render_.Mesh_Get(slots[size_t(i)])->ImportGeometry(Points(3 + i % 5), Triangles(3 * (1 + i % 4)));
      }
      if (c.DeferredBlock) render_.Deferred_End();
      loaded = true;
    });
    ProcessUntil(loaded, c.Budget);
    loader.join();

    int32_t bytes = 0;
    for (int32_t i = 0; i < Meshes; ++i) {
      const T3D_Mesh* mesh = render_.Mesh_Get(slots[size_t(i)]);
      ASSERT_NE(mesh, nullptr) << i;
      EXPECT_EQ(mesh->State, RESOURCE_MADE) << i;
      ASSERT_NE(mesh->VertexBuffer, nullptr) << i;
      ASSERT_NE(mesh->IndexBuffer, nullptr) << i;
      EXPECT_EQ(mesh->VertexBuffer->Size(), uint32_t(3 + i % 5) * 24u) << i;
      EXPECT_EQ(mesh->IndexBuffer->Size(), uint32_t(3 * (1 + i % 4)) * 2u) << i;
      bytes += (3 + i % 5) * 24 + 3 * (1 + i % 4) * 2;
    }
    EXPECT_EQ(render_.LiveMeshes, Meshes);
    EXPECT_EQ(render_.MeshBytes.load(), bytes);
    EXPECT_EQ(render_.Device->Test_ForeignThreadCalls(), 0u);

    // Freed on the loader thread: the buffers still go back on the main thread.
    std::atomic<bool> freed{false};
    std::thread freer([&] {
      for (int32_t slot : slots) render_.Mesh_Free(slot);
      freed = true;
    });
    ProcessUntil(freed, c.Budget);
    freer.join();
    EXPECT_EQ(render_.LiveMeshes, 0);
    EXPECT_EQ(render_.MeshBytes.load(), 0);
    EXPECT_EQ(render_.Device->Test_ForeignThreadCalls(), 0u);
  }
  EXPECT_EQ(Engine_ErrorText(), "");
}

TEST_F(RenderThreads, AMeshFreedOnALoaderThreadBeforeTheMainThreadRanIsGivenBackAtTheEnd) {
  {
    T3D_Render render;
    ASSERT_TRUE(render.Init(nullptr, 32, 32, false, 0, 0, D3DFMT_D24S8));
    const int32_t slot = render.Mesh_Create(MESH_TEXTURED, "m", 1);
    ASSERT_TRUE(render.Mesh_Get(slot)->ImportGeometry(Points(4), Triangles(6)));
    std::thread([&] { render.Mesh_Free(slot); }).join();
    EXPECT_EQ(render.Mesh_Get(slot), nullptr);
    EXPECT_FALSE(render.Deferred_IsEmpty());
    EXPECT_EQ(render.Device->Test_ForeignThreadCalls(), 0u);
  }  // the renderer's end deletes it; the leak checker sees to the rest
}

// A loader stopped before the main thread built what it queued (the program ending during a
// scenario's loading): the renderer's end frees the queued meshes once, beside one freed on the
// loader that still waits for its buffers. The address sanitizer's run sees a second free.
TEST_F(RenderThreads, MeshesStillQueuedWhenTheRendererEndsAreFreedOnce) {
  T3D_Render render;
  ASSERT_TRUE(render.Init(nullptr, 32, 32, false, 0, 0, D3DFMT_D24S8));
  const int32_t made = render.Mesh_Create(MESH_TEXTURED, "made", 1);
  ASSERT_TRUE(render.Mesh_Get(made)->ImportGeometry(Points(4), Triangles(6)));
  std::thread([&] {
    render.Deferred_Begin();
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t slot = render.Mesh_Create(MESH_TEXTURED, "queued", 1);
      render.Mesh_Get(slot)->ImportGeometry(Points(4 + i), Triangles(6));
    }
    render.Mesh_Free(made);
    render.Deferred_End();
  }).join();
  EXPECT_FALSE(render.Deferred_IsEmpty());
  EXPECT_EQ(render.LiveMeshes, 3);
  render.MeshSceneOwner.Free();
  EXPECT_TRUE(render.Deferred_IsEmpty());
  EXPECT_EQ(render.MeshBytes.load(), 0);
  EXPECT_EQ(render.Device->Test_ForeignThreadCalls(), 0u);
}

TEST_F(RenderThreads, DeferredProcessOnAnotherThreadLeavesTheQueueToTheMainThread) {
  render_.Deferred_Begin();
  const int32_t slot = render_.Mesh_Create(MESH_TEXTURED, "m", 1);
  render_.Mesh_Get(slot)->ImportGeometry(Points(4), Triangles(6));
  render_.Deferred_End();
  std::thread([&] { render_.Deferred_Process(10000000); }).join();
  EXPECT_FALSE(render_.Deferred_IsEmpty());
  EXPECT_EQ(render_.Mesh_Get(slot)->VertexBuffer, nullptr);
  render_.Deferred_Process(10000000);
  EXPECT_NE(render_.Mesh_Get(slot)->VertexBuffer, nullptr);
  EXPECT_EQ(render_.Device->Test_ForeignThreadCalls(), 0u);
}

TEST(RenderThreadsCheck, FailuresAreCountedPerThread) {
  void (*savedSleep)(int32_t) = D3D_SleepProc;
  D3D_SleepProc = [](int32_t) {};
  // Three failures in a row on this thread; a success on another thread does not end the row.
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(D3D_Check(D3DERR_INVALIDCALL));
    D3D_Error(OP_CREATEVERTEXBUFFER);
  }
  TVideoResult otherResult = D3DERR_INVALIDCALL;
  int32_t otherCount = -1;
  std::thread([&] {
    EXPECT_TRUE(D3D_Check(D3D_OK));
    otherResult = D3D_LastResult();
    otherCount = D3D_FailureCount();
  }).join();
  EXPECT_EQ(otherResult, D3D_OK);
  EXPECT_EQ(otherCount, 0);
  EXPECT_EQ(D3D_FailureCount(), 3);
  EXPECT_EQ(D3D_LastResult(), D3DERR_INVALIDCALL);
  EXPECT_TRUE(D3D_Check(D3D_OK));
  EXPECT_EQ(D3D_FailureCount(), 0);
  D3D_SleepProc = savedSleep;
}

TEST_F(RenderThreads, MakingMeshesLeavesTheRecoveryHooksAlone) {
  // Installed once at start; a loader making meshes must not write them while the main thread
  // reads them.
  const T3D_DeviceHooks saved = Render_DeviceHooks;
  ASSERT_NE(saved.UpdateMesh, nullptr);
  ASSERT_NE(saved.ReleaseMeshes, nullptr);
  Render_DeviceHooks.ReleaseMeshes = [](T3D_Render&) {};
  const auto marker = Render_DeviceHooks.ReleaseMeshes;
  std::thread([&] { render_.Mesh_Create(MESH_TEXTURED, "m", 1); }).join();
  EXPECT_EQ(Render_DeviceHooks.ReleaseMeshes, marker);
  Render_DeviceHooks = saved;
}

}  // namespace

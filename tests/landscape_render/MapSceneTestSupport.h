/*
 * Sets up a renderer, a map pipe and a flat map, and offers helpers that build box meshes,
 * register them as models and add buildings or objects to the map. A test calls Start first, then
 * makes meshes, models and records, and last passes context_ to the map scene functions, which
 * read what was registered. The helpers share the world tables and the map, so records added after
 * the scene is built are not in it.
 */
#pragma once
// A MAP pipe on the offscreen context with a flat map, and models built in code (boxes named as
// sub-meshes are), placed through the map scene as the game places them.
#include <gtest/gtest.h>

#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Terrain.h"
#include "tests/landscape_render/MapRenderTestSupport.h"

namespace maptest {

class TMapSceneFixture : public ::testing::Test {
 protected:
  // Returns void because gtest's ASSERT macros need it. A failure leaves the later members unset,
  // so a test calling this directly runs on unless it checks for fatal failures.
  void Start(int32_t w, int32_t h, int32_t n, TMapProgram program = TMapProgram::Game) {
    // Drops text left by an earlier test, so that a test can check that its own run raised no
    // error.
    Engine_ClearErrorText();
    ASSERT_TRUE(render_.Init(nullptr, w, h, false, 0, 0, D3DFMT_D24S8));
    host_ = folder_.Host(&render_, program);
    pipe_.ShadowMapSize = 512;
    pipe_.IndexMapSize = 256;
    ASSERT_TRUE(MapPipe_Create(pipe_, host_, w, h));
    map_ = FlatMap(n);
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(*map_, terrain);
    terrain_ = terrain;
    items_.DefBuildingScale = items_.DefObjectScale = 1;
    // The context points into this fixture and at the map owned by map_; replacing map_ later
    // would need context_.Map set again.
    context_.Host = host_;
    context_.Pipe = &pipe_;
    context_.Scene = &items_;
    context_.Map = map_.get();
    context_.World = &world_;
  }
  T3D_Scene& Scene() { return *MapPipe_Scene(host_); }

  // A box mesh of the given corners (model units) under the name; a figure's box is skinned to
  // one bone at the origin.
  int32_t Box(const std::string& name, TVec3 lo, TVec3 hi, bool skinned = false) {
    const int32_t slot = render_.Mesh_Create(skinned ? MESH_SKINNED : MESH_NORMALMAPPED, name, 1);
    T3D_VertexArray v;
    TIntArray indices;
    // Adds a quad with corner o and edges a and b; its corners run o, o + a, o + a + b, o + b, and
    // the edges also serve as tangent and binormal.
    auto face = [&](TVec3 o, TVec3 a, TVec3 b, TVec3 normal) {
      // Taken before the corners are added, so the indices below are relative to this face's first
      // vertex.
      const int32_t base = int32_t(v.size());
      for (const TVec3& p : {o, Vec3_Add(o, a), Vec3_Add(Vec3_Add(o, a), b), Vec3_Add(o, b)}) {
        T3D_Vertex vertex;
        vertex.Position = p, vertex.Normal = normal, vertex.Tangent = a, vertex.Binormal = b;
        vertex.Color = 0xFFFFFFFF;
        vertex.Weights[0] = skinned ? 1.0f : 0.0f;
        v.push_back(vertex);
      }
      for (int32_t i : {0, 2, 1, 0, 3, 2}) indices.push_back(base + i);
    };
    // Four sides and a top follow, with no bottom: 5 faces of 4 unshared corners give 20 vertices
    // and 30 indices.
    const TVec3 s{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    face({lo.x, lo.y, lo.z}, {s.x, 0, 0}, {0, s.y, 0}, {0, 0, -1});
    face({hi.x, lo.y, hi.z}, {-s.x, 0, 0}, {0, s.y, 0}, {0, 0, 1});
    face({lo.x, lo.y, hi.z}, {0, 0, -s.z}, {0, s.y, 0}, {-1, 0, 0});
    face({hi.x, lo.y, lo.z}, {0, 0, s.z}, {0, s.y, 0}, {1, 0, 0});
    face({lo.x, hi.y, lo.z}, {0, 0, s.z}, {s.x, 0, 0}, {0, 1, 0});
    T3D_Mesh* mesh = render_.Mesh_Get(slot);
    // One root bone with identity bind matrices leaves the box where it was built until an
    // animation moves the bone.
    if (skinned) {
      mesh->Skin.RootBone = 0;
      mesh->Skin.BindShape = Matrix_Identity();
      mesh->Skin.Bones.resize(1);
      mesh->Skin.Bones[0].JointName = "j0", mesh->Skin.Bones[0].NodeName = "Root";
      mesh->Skin.Bones[0].Parent = -1, mesh->Skin.Bones[0].InverseBind = Matrix_Identity();
    }
    // EXPECT rather than ASSERT, as the function returns a value.
    EXPECT_TRUE(mesh->ImportGeometry(v, indices));
    return slot;
  }

  // Registers a model (its meshes) as the only model of a building category or object kind.
  void BuildingModel(int32_t category, std::vector<int32_t> meshes) {
    world_.BuildingModels.push_back(TIntArray(meshes.begin(), meshes.end()));
    // The count is also the index of the model just added, so the range starts there and holds
    // one. A second call for the same category replaces its range.
    world_.BuildingModelCount = int32_t(world_.BuildingModels.size()) - 1;
    world_.BuildingModelRanges[size_t(category)] = {world_.BuildingModelCount, 1};
  }
  void ObjectModel(int32_t kind, std::vector<int32_t> meshes) {
    world_.ObjectModels.push_back(TIntArray(meshes.begin(), meshes.end()));
    world_.ObjectModelCount = int32_t(world_.ObjectModels.size()) - 1;
    world_.ObjectModelRanges[size_t(kind)] = {world_.ObjectModelCount, 1};
  }
  int32_t AddBuilding(int32_t category, TVec3 at, const std::string& name = "") {
    // Incremented first, so numbers start at 1 and entry 0 stays unused.
    const int32_t b = ++map_->MapBuildingCount;
    TMapBuilding& record = map_->MapBuildings[size_t(b)];
    record.X = at.x, record.Y = at.y, record.Z = at.z, record.Scale = 1, record.Category = category;
    // Building b needs b + 1 entries: the first one grows the list to 2.
    if (map_->BuildingTexts.size() <= size_t(b)) map_->BuildingTexts.resize(size_t(b) + 1);
    map_->BuildingTexts[size_t(b)].Name = name;
    return b;
  }
  int32_t AddObject(int32_t kind, TVec3 at) {
    const int32_t o = ++map_->MapObjectCount;
    TMapObject& record = map_->MapObjects[size_t(o)];
    record.X = at.x, record.Y = at.y, record.Z = at.z, record.Scale = 1, record.Kind = kind;
    return o;
  }

  // Declared first and so destroyed last, after the pipe and scene items that were made with it.
  T3D_Render render_;
  TLandscapeFolder folder_{"mapscene"};
  TMapRenderHost host_;
  TMapPipe pipe_;
  std::unique_ptr<TMapState> map_;
  TTerrainState terrain_;
  TWorldResources world_;
  TMapScene items_;
  TMapSceneContext context_;
};

}  // namespace maptest

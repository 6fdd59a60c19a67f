#pragma once
// A map scene on the offscreen context with its terrain meshes, overlays and path grid, wired into
// a tool context the way the main window wires its own.
#include <gtest/gtest.h>

#include "campaign/CampaignState.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/ToolContext.h"
#include "tests/landscape_render/MapSceneTestSupport.h"

namespace tooltest {

class TToolFixture : public maptest::TMapSceneFixture {
 protected:
  // A flat map of side n with its meshes in the scene; a path grid when n leaves room for one.
  void StartTools(int32_t n) {
    Start(64, 64, n, TMapProgram::Editor);
    Land_CalkTexturesAndNormals(*map_, terrain_);
    Cells_BuildLand(land_, *map_, terrain_.LandCellsPerRow, host_);
    context_.Land = &land_;
    for (int32_t c = 1; c <= land_.LandCellCount; ++c) MapScene_AddLandCell(context_, c);
    tool_.View = context_;
    tool_.Terrain = &terrain_;
    Cells_BuildGrid(tool_.Overlays, *map_, terrain_.LandCellsPerRow, 0, host_);
    Cells_BuildMove(tool_.Overlays, *map_, terrain_.LandCellsPerRow, 0, host_);
    Cells_BuildFlow(tool_.Overlays, *map_, terrain_.BlockGrid, terrain_.LandCellsPerRow, 0, host_);
    if (n > 256) {
      paths_.Paths.MapLimit = n - 128;
      paths_.Paths.MakeGrid(n - 255, n - 255);
      tool_.Paths = &paths_;
      Tool_RebuildForest(tool_);
    }
  }
  // A one-triangle mesh of the format under the name: a tree model's part.
  int32_t Triangle(int32_t format, const std::string& name) {
    const int32_t slot = render_.Mesh_Create(format, name, 1);
    T3D_VertexArray v(3);
    for (int i = 0; i < 3; ++i)
      v[size_t(i)].Position = {float(i), float(i), 0}, v[size_t(i)].Normal = {0, 1, 0};
    EXPECT_TRUE(render_.Mesh_Get(slot)->ImportGeometry(v, {0, 1, 2}));
    return slot;
  }
  // The only tree model: an oak (kind 4) of a crown and a trunk, one triangle each.
  void OakModel() {
    world_.TreeModelRanges[4] = {1, 1};
    world_.TreeModelCount = 1;
    world_.TreeModels.push_back({Triangle(MESH_TREECOMA, "Oak-0 coma"), Triangle(MESH_NORMALMAPPED, "Oak-1")});
    world_.TreeModelParts.push_back({ptFoliage, ptTrunk});
  }
  uint16_t Grid(int32_t x, int32_t z) const {
    return PF_GetCell(paths_.Paths.PathGrid.get(), x - 128, z - 128);
  }

  TLandCells land_;
  TCampaignState paths_;
  TToolContext tool_;
};

}  // namespace tooltest

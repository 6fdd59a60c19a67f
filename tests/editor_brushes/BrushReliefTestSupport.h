#pragma once
// The brushes' map: a tool context on an offscreen scene (tooltest), full-strength stamps, the
// level heights in the map record and the chunk meshes as a whole-map build makes them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "editor/LandscapeEdit/BrushRelief.h"
#include "editor/RavOzav/Palette.h"
#include "tests/editor_tools/ToolTestSupport.h"

namespace brushtest {

class TBrushFixture : public tooltest::TToolFixture {
 protected:
  void StartBrushes(int32_t n) {
    StartTools(n);
    // Every stamp of set 1, variant 0, at full strength.
    for (auto& size : stamps_.Stamps[0]) size.assign(size_t(StampCells), 255);
    brush_.Stamps = &stamps_;
    brush_.Force = 100;
  }
  // A120, A180, A192, A240, A288 and A384 of the map record, in world units.
  void Levels(float a120, float a180, float a192, float a240, float a288, float a384) {
    TMapInit& init = map_->MapInitRecord;
    GenProfile_Set(init, 1, 1, TProfile::Bottom, a120);
    GenProfile_Set(init, 2, 1, TProfile::Middle, a180);
    GenProfile_Set(init, 2, 1, TProfile::Top, a192);
    GenProfile_Set(init, 3, 1, TProfile::Top, a240);
    GenProfile_Set(init, 4, 1, TProfile::Top, a288);
    GenProfile_Set(init, 6, 1, TProfile::Top, a384);
  }
  // Heights from f(x, z), the derived terrain and every chunk mesh made anew.
  template <class F>
  void Heights(F f) {
    const int32_t n = map_->MapSide();
    for (int32_t x = 0; x <= n; ++x)
      for (int32_t z = 0; z <= n; ++z) map_->MapCells(x, z).Height = int16_t(f(x, z));
    Land_CalkTexturesAndNormals(*map_, terrain_);
    Cells_BuildLand(land_, *map_, terrain_.LandCellsPerRow, host_);
  }
  // Whether chunk c's meshes hold what a whole-map build of the map as it stands gives.
  bool ChunkAsBuilt(const TLandCells& whole, int32_t c) {
    for (auto slots :
         {&TLandCells::WaterCellMeshes, &TLandCells::PlainCellMeshes, &TLandCells::HillCellMeshes}) {
      const T3D_Mesh* shown = render_.Mesh_Get((land_.*slots)[size_t(c)]);
      const T3D_Mesh* fresh = render_.Mesh_Get((whole.*slots)[size_t(c)]);
      const size_t shownCount = shown ? size_t(shown->VertexCount) : 0;
      const size_t freshCount = fresh ? size_t(fresh->VertexCount) : 0;
      if (shownCount != freshCount) return false;
      if (freshCount > 0 && shown->VertexBlock != fresh->VertexBlock) return false;
    }
    return true;
  }
  int32_t Height(int32_t x, int32_t z) const { return map_->MapCells(x, z).Height; }

  TBrushStamps stamps_;
  TBrushSettings brush_;
};

}  // namespace brushtest

// The map camera's limits over the game's map pipe.
#include <gtest/gtest.h>

#include "game/Map/MapInput.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ShellGlobals.h"
#include "landscape/Render/MapPipe.h"

namespace game_map {
namespace {

// The camera looks at a point of the map: the limits keep it 32 units inside the edges.
TEST(MapCamera, TheClampKeepsTheLookedAtPointOnTheMap) {
  TMapState& map = GameSession().Map;
  const int32_t keptSide = map.MapInitRecord.MapSide;
  map.MapInitRecord.MapSide = 256;
  const float side = 256;
  TMapPipe& pipe = GameMapPipe();
  const TVec3 kept = pipe.MapCameraPos;
  struct TCase {
    float X, Z, WantX, WantZ;
  };
  for (const TCase& c : {TCase{side / 2, side / 3, side / 2, side / 3}, TCase{-5, 10, 32, 32},
                         TCase{side + 9, side - 1, side - 32, side - 32}}) {
    pipe.MapCameraPos = {c.X, 0, c.Z};
    Map_ClampCamera();
    EXPECT_EQ(pipe.MapCameraPos.x, c.WantX) << c.X;
    EXPECT_EQ(pipe.MapCameraPos.z, c.WantZ) << c.Z;
  }
  pipe.MapCameraPos = kept;
  map.MapInitRecord.MapSide = keptSide;
}

}  // namespace
}  // namespace game_map

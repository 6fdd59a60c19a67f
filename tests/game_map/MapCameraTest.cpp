// The map camera's limits over the game's map pipe.
#include <gtest/gtest.h>

#include "game/Map/MapBinding.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapScreen.h"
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

// The camera turns about the hero where he stands, height too: about the map's zero level it sits
// inside the hills and woods wherever he walks on high ground.
TEST(MapCamera, TheCameraLooksAtTheHeroAtHisHeight) {
  TGameSession& game = GameSession();
  TMapState& map = game.Map;
  const int32_t keptSide = map.MapInitRecord.MapSide;
  map.MapInitRecord.MapSide = 256;
  const std::vector<TGameArmy> keptArmies = game.State.ArmyTable;
  TMapPipe& pipe = GameMapPipe();
  const TMapPipe keptPipe = pipe;
  Map_BindSession(nullptr);
  Map_BindScreenParts();
  game.State.ArmyTable.assign(1, TGameArmy{});
  float* at = game.State.ArmyTable[0].Position;
  at[0] = 100, at[1] = 37.5f, at[2] = 120;
  Map_ResetCamera();
  EXPECT_EQ(pipe.MapCameraPos.x, 100);
  EXPECT_EQ(pipe.MapCameraPos.y, 37.5f);
  EXPECT_EQ(pipe.MapCameraPos.z, 120);
  // Marching up a slope, the camera follows him up.
  at[0] = 110, at[1] = 41.25f, at[2] = 126;
  ASSERT_TRUE(MapFrameLinks.FollowHero);
  MapFrameLinks.FollowHero();
  EXPECT_EQ(pipe.MapCameraPos.x, 110);
  EXPECT_EQ(pipe.MapCameraPos.y, 41.25f);
  EXPECT_EQ(pipe.MapCameraPos.z, 126);
  pipe = keptPipe;
  game.State.ArmyTable = keptArmies;
  map.MapInitRecord.MapSide = keptSide;
}

}  // namespace
}  // namespace game_map

#include <gtest/gtest.h>

#include "campaign/AIMain.h"

namespace {

TEST(AIMainTest, UnitStartAllocatesTheTerrainGridsOnceAndTheLastEndFreesThem) {
  EXPECT_EQ(AIMain(), nullptr);
  AIMain_Initialization();
  TAIMainUnit* unit = AIMain();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Map->MapCells.ByteSize(), 36771875u);
  EXPECT_EQ(unit->Map->MapVertices.ByteSize(), 66189375u);
  unit->Map->MapVertices(1024, 1024).VertexKind = 3;  // the whole grid is there
  EXPECT_EQ(&unit->Campaign.State, unit->State.get());

  AIMain_Initialization();  // a second start only counts
  EXPECT_EQ(AIMain(), unit);
  AIMain_Finalization();
  EXPECT_EQ(AIMain(), unit);
  AIMain_Finalization();
  EXPECT_EQ(AIMain(), nullptr);
  AIMain_Finalization();  // an end without a start does nothing
  AIMain_Initialization();
  ASSERT_NE(AIMain(), nullptr);
  EXPECT_EQ(AIMain()->Map->MapVertices(1024, 1024).VertexKind, 0);
  AIMain_Finalization();
  EXPECT_EQ(AIMain(), nullptr);
}

}  // namespace

// Named constants, products, the merge precedence and the packed render-state writer.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_Render/Render.h"

namespace {

// Compares all sixteen floats bit for bit with no tolerance, so an expected matrix must be built
// with the same operations in the same order as the code under test; even 0 and -0 would differ.
bool SameMatrix(const float* a, const TMatrix4& b) { return std::memcmp(a, b.m, sizeof(b.m)) == 0; }

// A register of -1 means none is assigned yet. The second declaration finds the constant by name,
// fills in 4 and leaves the bound factor in place, so the order of binding and register assignment
// does not matter.
TEST(ShaderConstantTest, WorldDeclaredTwiceKeepsItsFactorsAndTakesTheRegister) {
  T3D_ShaderConstant list;
  list.OwnerKind = 1;
  TMatrix4 base = Matrix_Translation(1, 2, 3);
  list.SetMatrix(1, -1, "WORLD", 1);
  list.BindMatrix("WORLD", base.m);
  list.SetMatrix(1, 4, "WORLD", 1);
  ASSERT_EQ(list.Constants.size(), 1u);
  EXPECT_EQ(list.Constants[0].Register, 4);
  EXPECT_EQ(list.Constants[0].Factors.size(), 1u);
}

// Constants keep the order of their first declaration: index 0 is "Proj", 1 is "WORLD", 2 is
// "Orphan".
TEST(ShaderConstantTest, ProductsApplyTheirFactorsInOrderAndWaitForNamedOnes) {
  T3D_ShaderConstant list;
  TMatrix4 move = Matrix_Translation(5, 0, 0), scale = Matrix_Scaling(2, 2, 2),
           camera = Matrix_Translation(0, 1, 0);
  // "Proj" names "WORLD", which comes later in the list: it is made ready in a later pass.
  list.SetMatrix(1, 0, "Proj", 1);
  list.BindName("Proj", "WORLD");
  list.BindMatrix("Proj", camera.m);
  list.SetMatrix(1, -1, "WORLD", 1);
  list.BindMatrix("WORLD", move.m);
  list.BindMatrix("WORLD", scale.m);
  // A factor that is no product of the list never gets ready; the calculation still ends.
  list.SetMatrix(1, 8, "Orphan", 1);
  list.BindName("Orphan", "Nowhere");
  list.SetFloat(0, 1, "Nowhere", 1.0f, 1);
  list.Calculate();
  // The left operand applies first: the origin moves to x 5 and is scaled to x 10, then the camera
  // lifts it to y 1. Swapping move and scale would leave it at x 5.
  TMatrix4 world = Matrix_Multiply(move, scale);
  EXPECT_TRUE(SameMatrix(list.Constants[1].Value, world));
  EXPECT_TRUE(SameMatrix(list.Constants[0].Value, Matrix_Multiply(world, camera)));
  EXPECT_EQ(list.Constants[2].Ready, 0);
}

// The three-component setter must zero the fourth component, or the 4 of the earlier vector would
// remain in Value[3].
TEST(ShaderConstantTest, SettersClearTheValueAndReuseTheSameConstant) {
  T3D_ShaderConstant list;
  list.SetVector4(0, 3, "Tint", 1, 2, 3, 4, 1);
  const float v3[3] = {7, 8, 9};
  list.SetVector3(0, 3, "Tint", v3, 1);
  ASSERT_EQ(list.Constants.size(), 1u);
  EXPECT_EQ(list.Constants[0].Value[2], 9);
  EXPECT_EQ(list.Constants[0].Value[3], 0);
  list.SetFloat(0, 4, "Tint", 1, 1);  // another register: another constant
  EXPECT_EQ(list.Constants.size(), 2u);
}

// A small value is shifted up to the lowest bit of its mask: 0x300 << 14 is 0xC00000, whose lowest
// bit is 22, so 2 becomes 0x800000. Values such as 4 under 0x0C or 0x0A000000 under 0x0E000000 are
// already in position and stay as they are.
TEST(RenderStateFieldTest, FieldsLandOnTheirBits) {
  struct TCase {
    int32_t mask, value;
    uint32_t expectMask, expectValue;
  } cases[] = {
      {0x30000000, 2, 0x30000000, 0x20000000},
      {0x0C, 4, 0x0C, 0x04},
      {0x0C, 8, 0x0C, 0x08},
      {0x10, 1, 0x10, 0x10},
      {0x20, 1, 0x20, 0x20},
      {0x300 << 2, 1, 0xC00, 0x400},
      {0x300 << 14, 2, 0xC00000, 0x800000},
      {0x0E000000, 0x0A000000, 0x0E000000, 0x0A000000},
      {0x01000000, 1, 0x01000000, 0x01000000},
      {int32_t(0xC0000000), 2, 0xC0000000, 0x80000000},
  };
  for (auto& c : cases) {
    T3D_RenderStates s;
    RenderState_SetField(c.mask, c.value, s);
    // Compared unsigned because a mask using bit 31, such as 0xC0000000, is negative as an
    // int32_t.
    EXPECT_EQ(uint32_t(s.Mask), c.expectMask) << std::hex << c.mask;
    EXPECT_EQ(uint32_t(s.Value), c.expectValue) << std::hex << c.mask;
  }
  T3D_RenderStates s;
  RenderState_SetField(0x10, 1, s);
  RenderState_SetField(0x30000000, 2, s);
  // A value of -1 takes the field out of both Mask and Value; the field at 0x10 set before it must
  // survive.
  RenderState_SetField(0x30000000, -1, s);
  EXPECT_EQ(s.Mask, 0x10);
  EXPECT_EQ(s.Value, 0x10);
}

// Three owners merge into the one current set of the renderer. The template is keyed by register
// and names the constant expected there; OwnerKind ranks the owners, mesh 1, pass 2, scene 3.
class ConstantMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmpl.Entries[4] = {"Light", 1};
    tmpl.Entries[0] = {"Proj", 4};
    pass.OwnerKind = 2;
    mesh.OwnerKind = 1;
    scene.OwnerKind = 3;
  }
  // What a successful upload does to the current set.
  void Uploaded() {
    // Precedence between owners counts only for clean constants, so a test must call this between
    // merges to see a lower owner turned away.
    for (T3D_Constant& c : render.CurrentConstants) c.Dirty = 0;
  }
  T3D_Constant& Current(int32_t reg) {
    for (T3D_Constant& c : render.CurrentConstants)
      if (c.Register == reg) return c;
    // An absent register is reported as a failure first; at(0) then throws if the set is empty
    // instead of giving a bad reference.
    ADD_FAILURE() << "no constant at " << reg;
    return render.CurrentConstants.at(0);
  }
  T3D_Render render;
  T3D_ConstantTemplate tmpl;
  T3D_ShaderConstant pass, mesh, scene;
};

TEST_F(ConstantMergeTest, EqualValuesStayCleanAndExternalValuesAlwaysGoAgain) {
  pass.SetVector4(1, 4, "Light", 1, 1, 1, 1, 1);
  render.Constants_Merge(tmpl, pass, 1);
  EXPECT_EQ(Current(4).Dirty, 1);
  Uploaded();
  render.Constants_Merge(tmpl, pass, 1);
  EXPECT_EQ(Current(4).Dirty, 0);
  float matrix[16] = {};
  // Add keeps a pointer to the matrix, whose contents can change without the list knowing. That is
  // why the constant is dirty after each merge even though these zeros never change.
  pass.Add(1, 0, "Proj", matrix, 1);
  render.Constants_Merge(tmpl, pass, 1);
  Uploaded();
  render.Constants_Merge(tmpl, pass, 1);
  EXPECT_EQ(Current(0).Dirty, 1);
  EXPECT_EQ(render.CurrentConstants.size(), 2u);
}

TEST_F(ConstantMergeTest, AnUploadedValueYieldsOnlyToTheSameOrAHigherOwner) {
  // Each owner puts its 1 in a different component, so the component that reads 1 tells whose
  // value won: 0 for the pass, 1 for the mesh, 2 for the scene.
  pass.SetVector4(1, 4, "Light", 1, 0, 0, 0, 1);
  mesh.SetVector4(1, 4, "Light", 0, 1, 0, 0, 1);
  scene.SetVector4(1, 4, "Light", 0, 0, 1, 0, 1);
  render.Constants_Merge(tmpl, pass, 1);
  Uploaded();
  render.Constants_Merge(tmpl, mesh, 1);  // 1 below 2: the pass value stays
  EXPECT_EQ(Current(4).Dirty, 0);
  EXPECT_EQ(Current(4).Value[0], 1);
  render.Constants_Merge(tmpl, scene, 1);  // 3 over 2
  EXPECT_EQ(Current(4).Dirty, 1);
  EXPECT_EQ(Current(4).Value[2], 1);
  EXPECT_EQ(Current(4).OwnerKind, 3);
  render.Constants_Merge(tmpl, pass, 1);  // not uploaded yet: a later merge always wins
  EXPECT_EQ(Current(4).Value[0], 1);
  Uploaded();
  // Once the template expects another name there, the lower owner takes the register.
  T3D_ShaderConstant other;
  other.OwnerKind = 1;
  other.SetVector4(1, 4, "Fog", 9, 9, 9, 9, 1);
  tmpl.Entries[4] = {"Fog", 1};
  // The register holds a clean value of owner 2 and the newcomer is owner 1, which would lose
  // under the same name. It wins because "Light" is no longer what the template expects.
  render.Constants_Merge(tmpl, other, 1);
  EXPECT_EQ(Current(4).Name, "Fog");
  EXPECT_EQ(Current(4).Dirty, 1);
}

// Each constant fails group 1 for its own reason: a name the template does not expect, membership
// of group 2, or no register. Merging group 2 then lets in "Proj" alone.
TEST_F(ConstantMergeTest, UnexpectedNamesAndOtherGroupsAreNotMerged) {
  mesh.SetVector4(1, 4, "NotLight", 1, 1, 1, 1, 1);
  mesh.SetVector4(1, 0, "Proj", 1, 1, 1, 1, 2);
  mesh.SetVector4(1, -1, "Light", 1, 1, 1, 1, 1);
  render.Constants_Merge(tmpl, mesh, 1);
  EXPECT_TRUE(render.CurrentConstants.empty());
  render.Constants_Merge(tmpl, mesh, 2);
  EXPECT_EQ(render.CurrentConstants.size(), 1u);
}

}  // namespace

// The pictures and marker models the game loads once at start: every one at the path the loader
// reads it from, and the hex marker's 18 parts lying where the battle field's direction tables
// say (after the quarter turn the loader gives them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/ErrorText.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {
namespace {

// Checks presence only: each path is joined to the program folder and looked up on disk, and no
// picture or model is opened. The geometry of one entry, Hex_Parts.D3D, is examined by the next
// test.
TEST(SharedSprites, EveryPictureAndModelTheLoaderReadsIsMade) {
  // Nothing derives this list from the loader, so a path that changes there has to be changed here
  // by hand. Spelling and letter case matter wherever the file system tells them apart, including
  // the mix of .DDS, .tga and .D3D endings.
  const char* files[] = {"Interface/Common/Army_Locked.DDS",
                         "Interface/Common/Army_Selection.DDS",
                         "Interface/Windows/Common/slot_army.DDS",
                         "Interface/Windows/Common/slot_army_active.DDS",
                         "Interface/Windows/Common/slot_melee.DDS",
                         "Interface/Windows/Common/slot_range.DDS",
                         "Interface/Windows/Common/slot_support.DDS",
                         "Interface/Common/Saving_Icon.DDS",
                         "Interface/Windows/_OldGraphics/Gold.DDS",
                         "Interface/Windows/Common/Icons/Weapon_Sword.tga",
                         "Interface/Windows/Common/Icons/Weapon_Bow.tga",
                         "Interface/Windows/Common/Icons/Charact_SpellPower.tga",
                         "Interface/Windows/Common/Icons/Charact_Health.tga",
                         "Interface/Windows/Common/Icons/Charact_WoundHeal.tga",
                         "Interface/Windows/Common/Icons/Charact_Initiative.tga",
                         "Interface/Windows/Common/Icons/Charact_MeleeArmor.tga",
                         "Interface/Windows/Common/Icons/Charact_DistantArmor.tga",
                         "Interface/Windows/Common/Icons/Charact_Willpower.tga",
                         "Interface/Common/Icons/Items/Trophy_04.DDS",
                         "Interface/Common/HEX_grid.DDS",
                         "Interface/Windows/Common/Icons/Status_Wounded.tga",
                         "Interface/Windows/Common/Icons/HorseShoe.tga",
                         "Interface/Windows/Common/Icons/Icon_Arrow_Up.tga",
                         "Interface/Windows/Common/Icons/Icon_Arrow_Down.tga",
                         "Interface/Windows/Common/Icons/Icon_Arrows_Both.tga",
                         "Interface/Windows/Common/Icons/Unit_Companion.tga",
                         "Interface/Windows/Common/Icons/Unit_Harrison.tga",
                         "Interface/Windows/Common/Icons/Unit_Mercenary.tga",
                         "Interface/Windows/Inventory/Dead.tga",
                         "Interface/Windows/Inventory/Wounded.tga",
                         "Interface/Windows/Inventory/NoMoney.tga",
                         "Interface/Common/Icons/Abilities/Sandglass_Simple.tga",
                         "Interface/Common/Icons/Abilities/Sandglass_Lighten.tga",
                         "Interface/Common/Icons/Abilities/Sandglass_Putted.tga",
                         "Interface/Common/Icons/Abilities/Retreat_Simple.tga",
                         "Interface/Common/Icons/Abilities/Retreat_Lighten.tga",
                         "Interface/Common/Icons/Abilities/Retreat_Putted.tga",
                         "Interface/Windows/Tent/talent_arrow_inactive.DDS",
                         "Interface/Windows/Tent/talent_arrow_inactive_02.DDS",
                         "Interface/Windows/Tent/talent_arrow_inactive_03.DDS",
                         "Interface/Windows/Tent/talent_arrow_active.DDS",
                         "Interface/Windows/Tent/talent_arrow_active_02.DDS",
                         "Interface/Windows/Tent/talent_arrow_active_03.DDS",
                         "Interface/Windows/Common/slot_talent_inactive.DDS",
                         "Interface/Windows/Common/slot_talent_active.DDS",
                         "Interface/Windows/_OldGraphics/NewLevelSign.DDS",
                         "Interface/Common/Invent_Selection.DDS",
                         "Interface/Windows/Inventory/slot_character.DDS",
                         "Interface/Windows/Inventory/slot_amulets.DDS",
                         "Interface/Windows/Inventory/slot_default.DDS",
                         "Interface/Windows/Inventory/slot_inventory.DDS",
                         "Interface/Windows/Inventory/slot_inventory_green.DDS",
                         "Interface/Windows/Inventory/slot_inventory_red.DDS",
                         "Interface/Windows/Building/slot_shop_inactive.DDS",
                         "Interface/Windows/Building/slot_shop_inactive_green.DDS",
                         "Interface/Windows/Building/slot_shop_inactive_red.DDS",
                         "Interface/Windows/Building/slot_shop_active.DDS",
                         "Interface/Windows/Building/slot_shop_active_green.DDS",
                         "Interface/Windows/Building/slot_shop_active_red.DDS",
                         "Interface/Common/Item_Locked.DDS",
                         "Interface/Common/Invent_Selection_Long.DDS",
                         "Interface/Common/Invent_Selection_List.DDS",
                         "Interface/Windows/Common/button_trade_inactive.DDS",
                         "Interface/Windows/Common/button_trade_click.DDS",
                         "Interface/Windows/Common/button_trade_active.DDS",
                         "Interface/Windows/Common/button_trade_disabled.DDS",
                         "Interface/Windows/SaveLoad/slot_save2.DDS",
                         "Interface/Windows/SaveLoad/slot_save_glow2.DDS",
                         "Interface/Windows/Common/Icons/NoIcon.tga",
                         "Interface/Common/Hex_Circle.D3D",
                         "Interface/Common/Hex_Parts.D3D",
                         "Interface/Common/Hex_FlatArrow.D3D",
                         "Interface/Common/Way_Arrow.D3D",
                         "Interface/Common/Selections/Arrow.DDS",
                         "Interface/Common/LittleFrame_line.DDS",
                         "Interface/Common/LittleFrame_corner.DDS",
                         "Interface/Common/Black.DDS"};
  // EXPECT rather than ASSERT lets the loop go on after a missing file, so one run names all of
  // them.
  for (const char* file : files) EXPECT_TRUE(fs::exists(ProgramFolder() / file)) << file;
}

// The direction tables of the battle field: which neighbour (1..6) or which cell between two
// neighbours (7..12) each of the 18 parts aims at, and the angle of each direction.
constexpr int32_t kHexPartSide[18] = {5, 5, 5, 6, 6, 6, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
// Both tables share one index: three entries per edge, in the order R, C, L. The middle entry
// repeats the side itself, and the outer two are the in-between cells on either hand of it. For
// example parts 6, 7 and 8 have side 1 and slots 12, 1 and 7.
constexpr int32_t kHexPartSlot[18] = {10, 5, 11, 11, 6, 12, 12, 1, 7, 7, 2, 8, 8, 3, 9, 9, 4, 10};
// Angles are in radians, measured from +z towards +x to match atan2(x, z) in the test below. The
// argument must be 0 to 12, as the array is read without a range check.
double DirectionAngle(int32_t d) {
  constexpr double pi = std::numbers::pi;
  // Entry 0 is a filler, because directions count from 1. Neighbours 1 to 6 lie 60 degrees apart
  // and entries 7 to 12 fall halfway between two of them: 8 at 60 degrees lies between 2 at 30 and
  // 3 at 90.
  const double angles[13] = {0, -pi / 6, pi / 6,     pi / 2, 5 * pi / 6,  -5 * pi / 6, -pi / 2,
                             0, pi / 3,  2 * pi / 3, pi,     -2 * pi / 3, -pi / 3};
  return angles[d];
}

// Each part is loaded by name, turned, and reduced to the average of its vertices; the direction
// of that point from the origin is then compared with the tables.
TEST(SharedSprites, TheHexMarkerPartsPointWhereTheFieldsDirectionTablesSay) {
  // The error text outlives a single test, so it is emptied here for the check at the end to cover
  // this test's loads alone.
  Engine_ClearErrorText();
  T3D_Render render;
  const std::string path = EnginePath("Interface/Common/Hex_Parts.D3D");
  // A quarter turn about the vertical axis. Without it every measured angle would be 90 degrees
  // away from the tables.
  const TMatrix4 turn = Matrix_RotationY(1.5707964f);
  // This order must match the order within each triple of the tables, since k indexes both.
  const char* kinds[3] = {"HexPart_R", "HexPart_C", "HexPart_L"};
  for (int32_t n = 1; n <= 6; ++n)
    for (int32_t k = 0; k < 3; ++k) {
      char name[16];
      // Gives names such as HexPart_R01; the longest takes 12 bytes with its terminator, so 16 are
      // enough.
      std::snprintf(name, sizeof name, "%s%02d", kinds[k], n);
      const int32_t slot = render.Mesh_Create(3, name, 1);
      T3D_Mesh* mesh = render.Mesh_Get(slot);
      mesh->Load_Geometry(path, name, 1);
      // Stops the test here, since a part without vertices would leave the centre at the origin,
      // where atan2 yields 0 and the direction means nothing.
      ASSERT_GT(mesh->VertexCount, 0) << name;
      TVec3 centre{0, 0, 0};
      for (int32_t v = 0; v < mesh->VertexCount; ++v) {
        TVec3 p;
        // The vertex block is raw bytes with a stride of VertexSize, and the position comes first
        // in each vertex. Copying it out avoids reading floats through a byte pointer.
        std::memcpy(&p, mesh->VertexBlock.data() + size_t(v) * size_t(mesh->VertexSize), sizeof p);
        p = Vec3_Transform(p, turn);
        // Dividing each term by the count builds the mean as it goes. Height is left out because
        // only the horizontal direction is compared.
        centre.x += p.x / float(mesh->VertexCount), centre.z += p.z / float(mesh->VertexCount);
      }
      // For n = 3 and k = 2 this is part 8, HexPart_L03, with side 1 and slot 7.
      const int32_t part = (n - 1) * 3 + k;
      const double angle = std::atan2(double(centre.x), double(centre.z));
      auto off = [angle](int32_t d) {
        // The remainder folds the difference into -pi to pi, so directions on either side of the
        // half turn compare as close: -3.1 against pi differs by about 0.04, not 6.24.
        return std::fabs(std::remainder(angle - DirectionAngle(d), 2 * std::numbers::pi));
      };
      if (k == 1) {
        // The middle of an edge faces the neighbour across it.
        EXPECT_LT(off(kHexPartSide[part]), 0.05) << name;
        // Compares the two tables with each other, not with the mesh.
        EXPECT_EQ(kHexPartSlot[part], kHexPartSide[part]) << name;
      } else {
        // The ends lean from that neighbour towards the cell between it and the next one.
        const double side = off(kHexPartSide[part]);
        // At least 0.2 radians, about 11 degrees, off the edge's middle, so the nearest in-between
        // cell is never a near tie.
        EXPECT_GT(side, 0.2) << name;
        // Less than 30 degrees, the distance from a neighbour to the in-between cell beside it, so
        // the part stays on its own edge.
        EXPECT_LT(side, std::numbers::pi / 6) << name;
        int32_t nearest = 7;
        for (int32_t d = 8; d <= 12; ++d)
          if (off(d) < off(nearest)) nearest = d;
        // Tells the two ends apart: a part at -170 degrees is 20 from side 5, 10 from slot 10 and
        // 50 from slot 11, which fits HexPart_R01.
        EXPECT_EQ(nearest, kHexPartSlot[part]) << name;
      }
    }
  EXPECT_EQ(Engine_ErrorText(), "");
}

}  // namespace
}  // namespace sampleworld

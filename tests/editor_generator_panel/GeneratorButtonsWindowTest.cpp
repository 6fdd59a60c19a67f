// The generator panel's forest and building buttons and the shadow and sound bakes in the real
// editor under Xvfb, on a generated 512 map.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/RavOzav/EditorScene.h"
#include "tests/editor/EditorWindowHelpers.h"

namespace {

namespace fs = std::filesystem;

uint64_t Fnv(uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

uint64_t TreesHash(const TMapState& map) {
  uint64_t h = Fnv(1469598103934665603ull, &map.MapTreeCount, sizeof map.MapTreeCount);
  for (int32_t t = 1; t <= map.MapTreeCount; ++t) h = Fnv(h, &map.MapTrees[size_t(t)], sizeof(TMapTree));
  return h;
}

// The baked bytes of every cell: object height, sky, wetness.
std::vector<uint8_t> Baked(const TMapState& map) {
  std::vector<uint8_t> bytes;
  for (int32_t x = 0; x <= map.MapSide(); ++x)
    for (int32_t z = 0; z <= map.MapSide(); ++z) {
      const TMapCell& c = map.MapCells(x, z);
      bytes.insert(bytes.end(), {c.ObjectHeight, c.SkyLight, c.LightFactor});
    }
  return bytes;
}

TEST(GeneratorButtonsWindow, ForestsBuildingsShadowsAndSoundsOnAGeneratedMap) {
  const fs::path folder = fs::current_path() / "editor_generator_buttons";
  TGameEdit form(window_test::Environment(folder));
  std::vector<std::string> errors;
  ASSERT_TRUE(window_test::StartShown(form, errors));

  // The buttons wait for a generated map.
  form.MiNewClick();
  ASSERT_TRUE(form.sGroupBoxMapGenerate->isVisibleTo(&form));
  ASSERT_TRUE(form.GenerateMap(0, 774691862, "", 0));
  ASSERT_EQ(form.Scene->MapSize(), 512);
  ASSERT_TRUE(form.sbGenerateForestToMap->isEnabled());
  TMapState& map = form.Scene->Map();

  // Forests: the sequence continues, so every press plants another forest; every terrain chunk
  // and forest cell is rebuilt, a progress step each.
  const uint64_t trees = TreesHash(map);
  ASSERT_GT(map.MapTreeCount, 0);
  form.Modified = false;
  form.LabelGenerateTime->setText("-");
  form.sbGenerateForestToMap->click();
  EXPECT_GT(map.MapTreeCount, 0);
  EXPECT_NE(TreesHash(map), trees);
  EXPECT_GE(form.Progress.Position, 8 * 8 + 32 * 32);
  EXPECT_TRUE(form.PanelProgress->isHidden());
  EXPECT_NE(form.LabelGenerateTime->text(), "-");
  EXPECT_TRUE(form.Modified);
  for (int32_t t = 1; t <= map.MapTreeCount; ++t) {
    const TMapTree& tree = map.MapTrees[size_t(t)];
    ASSERT_EQ(+map.MapVertices(int32_t(std::lrint(tree.X + 0.25f)), int32_t(std::lrint(tree.Z + 0.25f))).Tree,
              t)
        << t;
  }

  // Shadows: the trees stand above the ground in the height picture, the sky is baked.
  const std::vector<uint8_t> before = Baked(map);
  form.Modified = false;
  ASSERT_TRUE(form.MiShadow);
  form.MiShadow->trigger();
  const std::vector<uint8_t> after = Baked(map);
  EXPECT_NE(after, before);
  int32_t open = 0;
  for (size_t i = 1; i < after.size(); i += 3) open += after[i] == 255;
  EXPECT_GT(open, 0);
  int32_t raised = 0, landTrees = 0;
  for (int32_t t = 1; t <= map.MapTreeCount; ++t) {
    const TMapTree& tree = map.MapTrees[size_t(t)];
    const TMapCell& cell =
        map.MapCells(int32_t(std::lrint(tree.X + 0.25f)), int32_t(std::lrint(tree.Z + 0.25f)));
    if (cell.Height <= 0) continue;
    ++landTrees;
    raised += cell.ObjectHeight > 0;
  }
  EXPECT_GT(raised, landTrees / 2) << "the trees were not read back from the height picture";
  EXPECT_TRUE(form.Modified);

  // Accepted as the document without its forests, the map gets buildings on its open ground,
  // every one with a model the scene can show.
  map.MapTreeCount = 0;
  for (int32_t x = 0; x <= 512; ++x)
    for (int32_t z = 0; z <= 512; ++z) map.MapVertices(x, z).Tree = 0;
  form.sbOkMapClick();
  ASSERT_EQ(map.MapBuildingCount, 0);
  ASSERT_TRUE(form.sbGenerateBuildingToMap->isEnabled());
  // A large building needs a 25 x 25 patch of open ground ahead of its random start, which this
  // map has in few places: whether one is found is the luck of the seed. Each press replaces all
  // buildings; the button is pressed with the next seed until a town stands.
  int32_t large = 0, towns = 0, markets = 0, presses = 0;
  uint32_t seed = 20261215u;
  form.BuildingSeed = [&seed] { return seed; };
  for (; presses < 12 && large == 0; ++presses, ++seed) {
    form.Modified = false;
    form.sbGenerateBuildingToMap->click();
    // The playable square holds 16 chunks.
    ASSERT_GT(map.MapBuildingCount, 16) << seed;
    EXPECT_LE(map.MapBuildingCount, 4 * 16) << seed;
    large = towns = markets = 0;
    for (int32_t b = 1; b <= map.MapBuildingCount; ++b) {
      const TMapBuilding& building = map.MapBuildings[size_t(b)];
      EXPECT_GE(+building.Category, 1) << b;
      EXPECT_LE(+building.Category, 32) << b;
      EXPECT_EQ(+map.MapVertices(int32_t(building.X), int32_t(building.Z)).Building, b) << b;
      large += building.Category == 1;
      towns += building.BuildingType == 0, markets += building.BuildingType == 10;
    }
  }
  EXPECT_GT(large, 0) << presses << " presses";
  EXPECT_TRUE(form.Modified);
  EXPECT_TRUE(form.PanelProgress->isHidden());

  // Sounds: the generated ground and the towns give sources.
  map.SoundMap.clear();
  form.Modified = false;
  form.MiSound->trigger();
  ASSERT_GT(towns, 0);
  int32_t townSounds = 0, marketSounds = 0, groundSounds = 0;
  for (const TMapSound& s : map.SoundMap)
    townSounds += s.Kind == 7, marketSounds += s.Kind == 9, groundSounds += s.Kind != 7 && s.Kind != 9;
  EXPECT_EQ(townSounds, towns);
  EXPECT_EQ(marketSounds, markets);
  EXPECT_GT(groundSounds, 0);
  EXPECT_TRUE(form.Modified);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace

// A whole map made in the real editor under Xvfb is playable: generated from one number with its
// forests, accepted, given generated buildings, baked, a hero start point and armies placed by the
// tools (the armies' troops stored as their dialog stores them), saved through the save dialog, then read into fresh game states that the headless
// campaign driver runs for ten days without an error line, to the same saved-tables hash.
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/Edit_Army/ArmyRules.h"
#include "editor/LandscapeEdit/PlaceItems.h"
#include "editor/LandscapeEdit/ToolContext.h"
#include "editor/RavOzav/EditorScene.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "tests/editor/EditorWindowHelpers.h"
#include "tests/sampleworld/BenchScenarioGame.h"

namespace {

namespace fs = std::filesystem;

// Open ground for an item: a vertex of the path grid that is passable and holds nothing, on a
// ring round (x, z); false when the ring has none.
bool OpenGroundNear(const TMapState& map, int32_t& x, int32_t& z) {
  const int32_t n = map.MapSide();
  for (int32_t r = 5; r <= 30; ++r)
    for (int32_t dx = -r; dx <= r; ++dx)
      for (const int32_t dz : {-r, r}) {
        const int32_t px = x + dx, pz = z + dz;
        if (px < 160 || pz < 160 || px > n - 160 || pz > n - 160) continue;
        const TMapVertex& v = map.MapVertices(px, pz);
        if (v.PassabilityCopy > 0 && v.Building == 0 && v.Tree == 0 && v.Object == 0) {
          x = px, z = pz;
          return true;
        }
      }
  return false;
}

// An item of the tool's kind and palette entry placed at the vertex, as a click of the tool does.
bool PlaceByTool(TGameEdit& form, int32_t kind, int32_t entry, int32_t x, int32_t z) {
  bool placed = false;
  form.RunTerrainTools([&](TToolContext& tool) {
    tool.EditToolMode = kind, tool.PaletteEntry = entry;
    Tool_BeginNewObject(tool);
    tool.Preview.Pos = {float(x), form.Scene->Map().MapVertices(x, z).Position[1], float(z)};
    Tool_UpdatePreview(tool);
    placed = Tool_PlaceNewObject(tool);
  });
  return placed;
}

// The army's troop and patrol as the army dialog stores them: a leader and three of the type
// beside him, patrolling round where they stand.
void GiveTroop(TMapScenario& map, const TRulesTables& rules, int32_t army, int32_t type) {
  const TArmyOwnerLists owners = Army_OwnerLists(map, 2, [](const TMapArmy&) { return 1; });
  std::vector<std::string> errors;
  TArmyForm form = Army_Load(map, army, owners, rules.ItemCount, rules.UnitCount, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  Army_ChooseUnit(form, 0, type, -1, 1, 2);
  Army_ChooseUnit(form, 1, type, -1, 1, 1);
  Army_SetCount(form, 1, 3);
  const TMapArmy& record = map.MapArmies[size_t(army)];
  Army_PatrolCommand(form, 1, Patrol_AtArmy, record.X, record.Z);
  bool typeChanged = false;
  std::string error;
  EXPECT_TRUE(Army_Store(form, owners, map, typeChanged, error)) << error;
}

struct TTenDays {
  uint64_t Hash = 0;
  std::string Errors;
  int64_t Planned = 0, Replans = 0, DailyPasses = 0;
  float Moved = 0;  // the armies' distance from where they started, summed
  int32_t Armies = 0, Points = 0;
  float HeroX = 0, HeroZ = 0;
};

// The saved file as a new game with the knight, run ten days.
TTenDays RunTenDays(const std::string& file) {
  Engine_ClearErrorText();
  auto game = std::make_unique<sampleworld::TBenchScenarioGame>(NativeToEnginePath(file));
  TTenDays run;
  if (!game->Loaded) {
    run.Errors = "not read: " + Engine_ErrorText();
    return run;
  }
  run.Armies = game->Map->MapArmyCount, run.Points = game->Map->MapPointCount;
  run.HeroX = game->State.ArmyTable[0].Position[0], run.HeroZ = game->State.ArmyTable[0].Position[2];
  std::vector<std::array<float, 3>> start;
  for (int32_t a = 1; a <= game->State.ArmyCount; ++a) {
    const float* p = game->State.ArmyTable[size_t(a)].Position;
    start.push_back({p[0], p[1], p[2]});
  }
  CampaignDriver_RunUntil(game->Driver, game->State.GameClock + 10 * sampleworld::BenchTicksPerDay);
  for (int32_t a = 1; a <= game->State.ArmyCount; ++a) {
    const float* p = game->State.ArmyTable[size_t(a)].Position;
    run.Moved += std::hypot(p[0] - start[size_t(a - 1)][0], p[2] - start[size_t(a - 1)][2]);
  }
  run.Replans = game->Driver.Stats.Replans;
  run.Hash = SavedTables_Hash(game->Campaign);
  run.Errors = Engine_ErrorText();
  run.Planned = game->Driver.Stats.PlannedArmies;
  run.DailyPasses = game->Driver.Stats.DailyPasses;
  Engine_ClearErrorText();
  return run;
}

TEST(PlayableMapWindow, AGeneratedMapWithPlacedArmiesPlaysTenDaysTheSameTwice) {
  const fs::path folder = fs::current_path() / "editor_playable";
  TGameEdit form(window_test::Environment(folder));
  std::vector<std::string> errors;
  ASSERT_TRUE(window_test::StartShown(form, errors));

  // The map from its number, with forests, accepted as a new scenario; buildings of a fixed seed.
  form.MiNewClick();
  ASSERT_TRUE(form.GenerateMap(0, 774691862, "", 3));
  form.sbOkMapClick();
  TMapState& map = form.Scene->Map();
  // Nothing of the sample stays: its event points and story went with its other items.
  ASSERT_EQ(map.MapPointCount + map.StoryEventCount + map.MapBuildingCount + map.MapArmyCount, 0);
  ASSERT_EQ(form.Scene->MapSize(), 512);
  ASSERT_GT(map.MapTreeCount, 0);
  form.BuildingSeed = [] { return 20261216u; };
  form.sbGenerateBuildingToMap->click();
  ASSERT_GE(map.MapBuildingCount, 6);
  form.MiShadow->trigger();
  form.MiSound->trigger();

  // The hero's start point beside a building, an army beside each of three others: the army
  // palette's second to fourth entries.
  int32_t building = 0;
  auto besideNextBuilding = [&](int32_t kind, int32_t entry) {
    while (++building <= map.MapBuildingCount) {
      const TMapBuilding& b = map.MapBuildings[size_t(building)];
      int32_t x = int32_t(b.X), z = int32_t(b.Z);
      if (OpenGroundNear(map, x, z)) return PlaceByTool(form, kind, entry, x, z);
    }
    return false;
  };
  ASSERT_TRUE(besideNextBuilding(TOOL_POINT, 1));
  const float startX = map.MapPoints[1].X, startZ = map.MapPoints[1].Z;
  for (int32_t a = 0; a < 3; ++a) ASSERT_TRUE(besideNextBuilding(TOOL_ARMY, 2 + a)) << a;
  ASSERT_EQ(map.MapArmyCount, 3);
  ASSERT_EQ(map.MapPointCount, 1);
  // The hero classes' unit types, which every rules set holds.
  const int32_t troops[3] = {1, 2, 6};
  for (int32_t a = 1; a <= 3; ++a) {
    GiveTroop(map, form.Scene->Rules(), a, troops[a - 1]);
    EXPECT_EQ(+map.MapArmies[size_t(a)].Units[0].UnitType, troops[a - 1]) << a;
  }
  window_test::WriteFrame(form, TV_FRAMES_DIR, "editor_playable");

  // Saved as the author saves a new scenario: the dialog names the file.
  const std::string file = (folder / "user" / "Playable.Zvl").string();
  form.SaveFileDialog = [&](const std::string&, const std::string&) { return file; };
  ASSERT_TRUE(form.MiSaveClick(0));
  ASSERT_TRUE(fs::exists(file));
  EXPECT_TRUE(errors.empty()) << errors.front();

  const TTenDays first = RunTenDays(file), second = RunTenDays(file);
  EXPECT_EQ(first.Errors, "");
  EXPECT_EQ(first.Armies, 3);
  EXPECT_EQ(first.Points, 1);
  EXPECT_EQ(first.DailyPasses, 10);
  // The armies plan and walk their patrols.
  EXPECT_GT(first.Planned, 0);
  EXPECT_GT(first.Moved, 0);
  // The hero stands where the author put him.
  EXPECT_FLOAT_EQ(first.HeroX, startX);
  EXPECT_FLOAT_EQ(first.HeroZ, startZ);
  EXPECT_EQ(second.Errors, "");
  EXPECT_EQ(second.Hash, first.Hash);
  std::printf("ten-day hash %016llx, %lld plans in %lld passes, armies moved %.0f\n",
              static_cast<unsigned long long>(first.Hash), static_cast<long long>(first.Planned),
              static_cast<long long>(first.Replans), first.Moved);
}

}  // namespace

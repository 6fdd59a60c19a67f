/*
 * Checks the generator panel from settings text to finished map and back. Settings come in through
 * LoadGeneratorOptions, GenerateMap replaces the document held in TMapState, and then either
 * sbOkMapClick resets the story and may store the keys, or sbCancelMapClick restores a snapshot
 * taken before the generation. The helpers build a small recognisable document and reduce its
 * heights and the mode layers to values that can be compared before and after. The mode layers are
 * reached through WorkLayer without a map or context, so they are state shared between the tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "editor/LandscapeEdit/Texturing.h"
#include "editor/LandscapeEdit/ToolContext.h"
#include "editor/LandscapeEdit/ToolData.h"
#include "editor/RavOzav/GeneratorPanel.h"
#include "landscape/TerrainGrid.h"

namespace {

// Parses settings text in memory, so no test touches a real settings file. The EXPECT_TRUE reports
// text that does not parse, but the object is still returned and the test goes on.
std::unique_ptr<TIniFile> Options(const std::string& text) {
  auto ini = std::make_unique<TIniFile>();
  EXPECT_TRUE(ini->LoadFromBuffer(text.data(), text.size(), "Options_RavOzav.ini"));
  return ini;
}

// Member order matters: Context is bound to *Map, and members are initialised in declaration
// order, so Map has to stay above it.
struct TPanelMap {
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  TGenContext Context{*Map};
  TGeneratorPanel Panel;
};

// A small map as a document: a few raised cells, a tree, a named building.
void FillDocument(TMapState& map) {
  map.MapInitRecord.MapSide = 512;
  map.MapInitRecord.SizeCode = 0;
  map.MapInitRecord.MapNumber = 17;
  // The raised cells climb with x: the last one is x = 510, with height 100 + 510 = 610. The
  // cancel test relies on that number for its highest height.
  for (int32_t x = 0; x <= 512; x += 3) map.MapCells(x, x / 2).Height = int16_t(100 + x);
  map.MapTreeCount = 1;
  // Records count from 1, so one tree needs an array of two, with element 0 left zeroed. The
  // buildings and their texts follow the same rule.
  map.MapTrees = TZeroedArray<TMapTree>(2);
  map.MapTrees[1].Kind = 3;
  map.MapBuildingCount = 1;
  map.MapBuildings = TZeroedArray<TMapBuilding>(2);
  map.BuildingTexts.resize(2);
  map.BuildingTexts[1].Name = "Старая мельница";
}

// Folds the heights in a fixed cell order, so moving a height to another cell alters the result as
// well as changing it. Nothing but Height goes in; trees, texts and header need their own checks.
uint64_t CellHash(const TMapState& map) {
  uint64_t h = 1469598103934665603ull;
  // Both bounds are inclusive, because a map of side n has n + 1 vertices along each axis.
  for (int32_t x = 0; x <= map.MapSide(); ++x)
    for (int32_t z = 0; z <= map.MapSide(); ++z)
      h = (h ^ uint16_t(map.MapCells(x, z).Height)) * 1099511628211ull;
  return h;
}

// Copies layers 2 to 4 one after another into a vector of its own, so the copy stays as it was
// when the work layers are overwritten later.
std::vector<int16_t> ModeLayers() {
  std::vector<int16_t> v;
  for (int32_t layer = 2; layer <= 4; ++layer)
    v.insert(v.end(), WorkLayer(layer), WorkLayer(layer) + kWorkLayerSide * kWorkLayerSide);
  return v;
}

}  // namespace

TEST(GeneratorPanel, OptionsLoadAsSharesOfThePanelsAndAreHeld) {
  struct TCase {
    const char* Text;
    std::array<int32_t, 6> Zones;
    std::array<int32_t, 3> Modes;
    int32_t Smoothing, LowLand;
    std::string Number;
    bool Repaired;
  };
  // A share is scaled to the form's total width and rounded: WaterSize 10 of 173 is 17.3, so 17,
  // and BeachSize 20 is 34.6, so 35. ModeLo 50 of 69 is 34.5 and is expected as 34, so the mode
  // widths add up to 68, not 69. In the last case all zone shares are 0 and give no proportions,
  // so the form's widths stay, while LowLandHight -5 becomes 100 and not the form's 400: it is
  // clamped, not reset.
  const TCase cases[] = {
      // Shares of the 173 zone pixels and the 69 mode pixels the form starts with.
      {"[Option]\r\nLastMapNumber=42\r\n"
       "WaterSize=10\r\nBeachSize=20\r\nLoLandSize=30\r\nHiLandSize=10\r\nMountainSize=10\r\nRockSize=20\r\n"
       "ModeLo=50\r\nModeMi=25\r\nModeHi=25\r\nSmoothing=2\r\nLowLandHight=350",
       {17, 35, 52, 17, 17, 35},
       {34, 17, 17},
       2,
       350,
       "42",
       false},
      // No generator keys yet: the form's own values, no complaint.
      {"[Option]\r\nLanguage=rus", {15, 30, 70, 15, 15, 28}, {47, 13, 9}, 4, 400, "774691862", false},
      // Absurd values are held to the controls' ranges with a repair line.
      {"[Option]\r\n"
       "WaterSize=0\r\nBeachSize=0\r\nLoLandSize=0\r\nHiLandSize=0\r\nMountainSize=0\r\nRockSize=0\r\n"
       "Smoothing=1000\r\nLowLandHight=-5",
       {15, 30, 70, 15, 15, 28},
       {47, 13, 9},
       4,
       100,
       "774691862",
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TGeneratorPanel panel;
    auto ini = Options(c.Text);
    // The returned text is empty when nothing had to be repaired, so the case's flag is compared
    // with its emptiness and the wording stays free to change.
    const std::string repaired = LoadGeneratorOptions(*ini, panel);
    EXPECT_EQ(!repaired.empty(), c.Repaired) << repaired;
    EXPECT_EQ(panel.Settings.ZoneWidths, c.Zones);
    EXPECT_EQ(panel.Settings.ModeWidths, c.Modes);
    EXPECT_EQ(panel.Settings.Smoothing, c.Smoothing);
    EXPECT_EQ(panel.Settings.LowLand, c.LowLand);
    EXPECT_EQ(panel.MapNumberText, c.Number);
  }
}

TEST(GeneratorPanel, LabelsAndLevelsFromTheUpDowns) {
  TGeneratorPanel panel;
  // Each up-down has its own step: complexity 2 shows 40%, 20 a step, smoothing 3 shows 75%, 25 a
  // step, and hills 7 shows 70%, 10 a step. Heights are in hundredths and shown with a decimal
  // comma, so 1050 reads 10,5.
  panel.Settings.Complexity = 2, panel.Settings.Smoothing = 3, panel.Settings.Hills = 7;
  panel.Settings.BreakAngle = 55, panel.Settings.LowLand = 400, panel.Settings.HighLand = 1050;
  TMapInit init{};
  TGenLevels levels;
  const TGeneratorLabels labels = UpdateGeneratorLabels(panel, init, levels);
  EXPECT_EQ(labels.Complexity, "40%");
  EXPECT_EQ(labels.Smoothing, "75%");
  EXPECT_EQ(labels.Hills, "70%");
  EXPECT_EQ(labels.BreakAngle, "55°");
  EXPECT_EQ(labels.LowLand, "4,0");
  EXPECT_EQ(labels.HighLand, "10,5");
  EXPECT_EQ(GenInit_Int(init, GenInit_Smoothing), 3);
  EXPECT_EQ(GenInit_Int(init, GenInit_Complexity), 2);
  EXPECT_EQ(GenInit_Int(init, GenInit_Hills), 7);
  EXPECT_EQ(init.CliffAngle, 55);
  panel.Settings.HighLand = 1000;
  // Called again because the levels are filled by the call and do not follow the settings by
  // themselves. LowLand 400 and HighLand 1000 come back as the second and third level.
  UpdateGeneratorLabels(panel, init, levels);
  EXPECT_EQ(levels, (TGenLevels{50, 400, 1000, 1600, 2200, 3050}));
}

TEST(GeneratorPanel, GenerateMapSetsTheSizeAndRefusesTheLargestOne) {
  TPanelMap m;
  FillDocument(*m.Map);
  const uint64_t before = CellHash(*m.Map);
  // -1 marks that the progress callback has not run; the refused size must leave it so, since the
  // refusal comes before any work on the map.
  int32_t maximum = -1;
  TGenerateResult r =
      GenerateMap(m.Panel, m.Context, TGenRun{}, 4, 5, "", 0, [&](int32_t v) { maximum = v; });
  EXPECT_FALSE(r.Done);
  EXPECT_NE(r.Error.find("1024"), std::string::npos);
  EXPECT_EQ(maximum, -1);
  EXPECT_EQ(m.Map->MapSide(), 512);
  EXPECT_EQ(m.Map->MapInitRecord.MapNumber, 17);
  EXPECT_EQ(CellHash(*m.Map), before);
  EXPECT_FALSE(m.Panel.OkEnabled);

  m.Panel.Settings.LowLand = 300;
  m.Panel.Terracing = false;
  // Size code 1 gives a side of 640. The same result object and callback are reused, so the checks
  // below see the values of this second run.
  r = GenerateMap(m.Panel, m.Context, TGenRun{}, 1, 0, "", 0, [&](int32_t v) { maximum = v; });
  ASSERT_TRUE(r.Done) << r.Error;
  EXPECT_EQ(maximum, 378 - 8);
  EXPECT_EQ(m.Panel.PreviousSide, 512);
  EXPECT_EQ(m.Map->MapSide(), 640);
  EXPECT_EQ(m.Map->MapInitRecord.SizeCode, 1);
  EXPECT_EQ(m.Map->MapInitRecord.MapNumber, 0);
  EXPECT_EQ(GenInit_Byte(m.Map->MapInitRecord, GenInit_Terracing), 0);
  // The empty map lies at the panel's plain height, inside the height box the shadows are fitted
  // to, which is the new map's, not the document's before it.
  EXPECT_EQ(int32_t(m.Map->MapCells(320, 320).Height), 300);
  // The box reaches 0.5 below the lowest ground: 300 / 100 - 0.5 = 2.5.
  EXPECT_FLOAT_EQ(m.Map->MapLowestHeight, 2.5f);
  for (int32_t x = 0; x <= 640; x += 5)
    for (int32_t z = 0; z <= 640; z += 5)
      ASSERT_LE(m.Map->MapCells(x, z).Height / 100.0f, m.Map->MapHighestHeight) << x << " " << z;
  EXPECT_TRUE(m.Panel.OkEnabled);
  // The elapsed time differs from run to run, so just the decimal comma is looked for.
  EXPECT_NE(m.Panel.TimeText.find(','), std::string::npos);
}

TEST(GeneratorPanel, ResetStoryMakesTheHeaderOfANewScenario) {
  TMapState map;
  // The size code is set in the map's init record, not in the scenario header; the check for 3
  // below shows that the reset copies it across.
  map.MapInitRecord.SizeCode = 3;
  map.ScenarioHeader.Campaign = 1;
  map.ScenarioHeader.DayDelay = 9;
  map.ScenarioTexts.Description = u"old";
  map.ScenarioTexts.CampaignName = u"old campaign";
  map.ScenarioTexts.NextMapNames[1] = "next.Zvl";
  TStoryDefaults defaults;
  for (int32_t g = 1; g <= 12; ++g) defaults.GroupNames.push_back("G" + std::to_string(g));
  defaults.Name = u"Новая карта";
  defaults.Language = 2;
  defaults.DefaultWeapon = [](int32_t type) { return type == 2 ? 1 : 0; };
  ResetStory(map, defaults);

  const TMapStory& h = map.ScenarioHeader;
  // GroupCount is the highest group index, not the number of groups: 11 goes with 12 table rows
  // and 12 names, numbered 0 to 11.
  EXPECT_EQ(h.GroupCount, 11);
  ASSERT_EQ(map.ScenarioTexts.GroupTable.size(), 12u);
  EXPECT_EQ(map.ScenarioTexts.GroupTable[0],
            (std::vector<int32_t>{90, 60, -40, 60, 40, 40, 40, -40, -60, -60, -40, -70}));
  EXPECT_EQ(map.ScenarioTexts.GroupTable[11][10], 40);
  EXPECT_EQ(map.ScenarioTexts.GroupNames.front(), "G1");
  EXPECT_EQ(map.ScenarioTexts.GroupNames.back(), "G12");
  // The offered classes are those at index 0, 1 and 5, whose heroes get unit types 1, 2 and 6, the
  // index plus one. The other classes must come out zeroed.
  const uint8_t offered[6] = {1, 1, 0, 0, 0, 1};
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(h.HeroClassOffered[i], offered[i]);
    const TUnitSlot& hero = h.HeroClasses[i].Units[0];
    EXPECT_EQ(int32_t(hero.UnitType), offered[i] ? i + 1 : 0);
    EXPECT_EQ(int32_t(h.HeroClasses[i].StartGold), offered[i] ? 500 : 0);
    EXPECT_EQ(int32_t(h.HeroClasses[i].Upkeep), offered[i] ? 3 : 0);
    EXPECT_EQ(hero.RecruitKind, offered[i] ? 5 : 0);
  }
  // Index 1 holds unit type 2, the one type for which the DefaultWeapon callback above answers 1.
  EXPECT_EQ(h.HeroClasses[1].Units[0].WeaponChoice, 1);
  EXPECT_EQ(h.Campaign, 0);
  EXPECT_EQ(h.DayDelay, 0);
  EXPECT_EQ(h.Editable, 1);
  EXPECT_EQ(h.Language, 2);
  EXPECT_EQ(h.SizeCode, 3);
  EXPECT_EQ(map.ScenarioTexts.Name, u"Новая карта");
  EXPECT_TRUE(map.ScenarioTexts.Description.empty());
  EXPECT_TRUE(map.ScenarioTexts.CampaignName.empty());
  EXPECT_TRUE(map.ScenarioTexts.NextMapNames[1].empty());
}

TEST(GeneratorPanel, OkStoresTheKeysOnlyWhenTheOptionsSaySo) {
  const std::string kept = "[Option]\r\nLastMapNumberAutoSave=No\r\nLastMapNumber=5\r\nWaterSize=9";
  TPanelMap m;
  m.Panel.Settings.ZoneWidths = {30, 30, 30, 30, 30, 30};
  m.Panel.MapNumberText = "123";
  auto ini = Options(kept);
  bool rebuilt = false;
  // False means that no keys were stored. Accepting the map still runs the rebuild callback and
  // resets the story header.
  EXPECT_FALSE(sbOkMapClick(m.Panel, *ini, *m.Map, {}, [&] { rebuilt = true; }));
  EXPECT_EQ(ini->SaveToBuffer(), kept);
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(m.Map->ScenarioHeader.GroupCount, 11);

  // Stored, then read back into the form's widths: the same proportions.
  ini = Options("[Option]\r\nLastMapNumberAutoSave=Yes");
  // These widths add up to 200, so they are stored as shares 10, 20, 30, 10, 10 and 20. Scaled to
  // the fresh form's 173 they read back as 17, 35, 52, 17, 17 and 35: proportions survive, pixel
  // widths do not.
  m.Panel.Settings.ZoneWidths = {20, 40, 60, 20, 20, 40};
  m.Panel.Settings.ModeWidths = {46, 23, 23};
  m.Panel.Settings.Hills = 9;
  EXPECT_TRUE(sbOkMapClick(m.Panel, *ini, *m.Map, {}, {}));
  TGeneratorPanel fresh;
  EXPECT_EQ(LoadGeneratorOptions(*ini, fresh), "");
  EXPECT_EQ(fresh.Settings.ZoneWidths, (std::array<int32_t, 6>{17, 35, 52, 17, 17, 35}));
  EXPECT_EQ(fresh.Settings.ModeWidths, (std::array<int32_t, 3>{34, 17, 17}));
  EXPECT_EQ(fresh.Settings.Hills, 9);
  EXPECT_EQ(fresh.MapNumberText, "123");
}

TEST(GeneratorPanel, CancelGivesTheOpenDocumentBack) {
  TPanelMap m;
  FillDocument(*m.Map);
  // The layers are filled for the document's own number, 17, so that there is a known content to
  // compare with after the cancel.
  Gen_ModeLayers(m.Context, 17);
  const std::vector<int16_t> layers = ModeLayers();
  const uint64_t cells = CellHash(*m.Map);
  const TMapStory header = m.Map->ScenarioHeader;
  // The snapshot has to be taken before GenerateMap, which overwrites the map in place.
  auto snapshot = Map_TakeSnapshot(*m.Map);

  ASSERT_TRUE(GenerateMap(m.Panel, m.Context, TGenRun{}, 0, 0, "", 0).Done);
  m.Map->BuildingTexts[1].Name = "renamed";
  std::fill_n(WorkLayer(3), 100, int16_t(7));  // as a generation with a number leaves them
  // Without a real change here the comparisons after the cancel would pass even if nothing were
  // restored.
  ASSERT_NE(CellHash(*m.Map), cells);
  sbCancelMapClick(m.Panel, m.Context, *snapshot);

  EXPECT_EQ(CellHash(*m.Map), cells);
  EXPECT_FLOAT_EQ(m.Map->MapHighestHeight, 6.1f + 0.5f);  // the highest raised cell's
  EXPECT_EQ(m.Map->MapInitRecord.MapNumber, 17);
  EXPECT_EQ(m.Map->MapTreeCount, 1);
  EXPECT_EQ(m.Map->BuildingTexts[1].Name, "Старая мельница");
  // Comparing the raw bytes covers header fields that have no check of their own.
  EXPECT_EQ(std::memcmp(&m.Map->ScenarioHeader, &header, sizeof header), 0);
  EXPECT_TRUE(ModeLayers() == layers);
  EXPECT_FALSE(m.Panel.OkEnabled);
}

TEST(GeneratorPanel, TheToolsRetextureOneChunkThroughTheGenerator) {
  TPanelMap m;
  m.Map->MapInitRecord.MapSide = 512;
  m.Map->MapInitRecord.CliffAngle = 45;
  for (int32_t x = 0; x <= 512; ++x)
    for (int32_t z = 0; z <= 512; ++z) m.Map->MapCells(x, z).Height = 400;
  // A spike in the first chunk and one in the second.
  m.Map->MapCells(20, 20).Height = m.Map->MapCells(100, 20).Height = 3000;
  TToolContext tools;
  tools.View.Map = m.Map.get();
  Generator_BindTools(tools);
  // Stops the test if binding left the hook empty, since calling an empty function object would
  // throw.
  ASSERT_TRUE(tools.RetextureChunk);
  // Chunks count from 1. The spike at x = 100 lies in the next chunk and would turn its neighbour
  // into a cliff too if the work spread past the border.
  tools.RetextureChunk(1);
  EXPECT_TRUE(Land_IsCliffKind(m.Map->MapCells(21, 20).Kind));
  EXPECT_EQ(int32_t(m.Map->MapCells(40, 40).Kind), LandFlat);
  // Texture numbers start at 1 and the weights array at 0, hence the - 1.
  EXPECT_EQ(int32_t(m.Map->MapCells(40, 40).TextureWeights[TexGrassFlat - 1]), 100);
  // Nothing beyond the chunk.
  EXPECT_EQ(int32_t(m.Map->MapCells(101, 20).Kind), 0);
  EXPECT_EQ(int32_t(m.Map->MapCells(200, 200).TextureWeights[TexGrassFlat - 1]), 0);
}

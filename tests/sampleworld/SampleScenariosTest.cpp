// The sample scenarios the build made, read back by the game's scenario reader with their
// language files in both languages, and checked for what each is meant to exercise.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "campaign/PathGrid.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/Passability.h"
#include "landscape/ScenarioLanguage.h"
#include "landscape/ScenarioReader.h"
#include "landscape/Terrain.h"
#include "platform/System/CodePage.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {
namespace {

class SampleScenarios : public ::testing::TestWithParam<uint8_t> {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    GameData_Init(data_, EnginePath(""));
    ASSERT_TRUE(Language_Switch(data_, GetParam()));
    Load_Bonuses(*rules_, data_, false);
    Load_Spells(*rules_, data_, false);
    Load_Items(*rules_, data_, false);
    Load_Units(*rules_, data_, false, false);
  }
  void TearDown() override {
    Platform_SetCodePage(CODEPAGE_WESTERN);
    Engine_ClearErrorText();
  }

  // Reads a scenario and its language file in the test's language; an empty report means the
  // language file has every text.
  std::unique_ptr<TMapState> Read(const std::string& name) {
    auto state = std::make_unique<TMapState>();
    TScenarioReadContext context;
    context.Data = &data_;
    context.Rules = rules_.get();
    const std::string path = EnginePath("Scenarios") + "\\" + name + ".Zvl";
    EXPECT_TRUE(Map_ReadScenario(*state, path, context)) << name << ": " << Engine_ErrorText();
    const std::string language = Map_FindLanguageFile(data_, path, state->ScenarioHeader.Language);
    EXPECT_EQ(ExtractExt(language), GetParam() == langRus ? "RUS" : "ENG") << name;
    EXPECT_EQ(Map_ReadLanguageFile(*state, language), "") << name;
    EXPECT_FALSE(state->ScenarioTexts.Name.empty()) << name;
    EXPECT_EQ(Engine_ErrorText(), "") << name;
    return state;
  }

  TGameData data_;
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
};

std::set<int32_t> Categories(const TMapScenario& map) {
  std::set<int32_t> categories;
  for (int32_t b = 1; b <= map.MapBuildingCount; ++b) categories.insert(map.MapBuildings[size_t(b)].Category);
  return categories;
}

TEST_P(SampleScenarios, SampleHasTheWorldAndStoryItIsMeantToShow) {
  const auto map = Read("Sample");
  EXPECT_EQ(map->MapSide(), 512);
  // Relief and water: land from the river's bed to the hill tops, water, forests.
  int32_t water = 0, hills = 0;
  for (int32_t x = 0; x <= 512; x += 4)
    for (int32_t z = 0; z <= 512; z += 4) {
      const TMapCell& c = map->MapCells(x, z);
      water += c.Height < c.WaterHeight;
      hills += c.Height > 1200;
    }
  EXPECT_GT(water, 200);
  EXPECT_GT(hills, 200);
  EXPECT_GT(map->MapTreeCount, 2000);
  const std::set<int32_t> categories = Categories(*map);
  for (int32_t category : {1, 2, 10, 11, 12, 31, 32}) EXPECT_TRUE(categories.count(category)) << category;
  // Every army behaviour, hire slots and goods in the buildings.
  std::set<int32_t> behaviours;
  for (int32_t a = 1; a <= map->MapArmyCount; ++a) behaviours.insert(map->MapArmies[size_t(a)].ArmyType);
  EXPECT_EQ(map->MapArmyCount, 20);
  EXPECT_EQ(behaviours.size(), 15u);
  EXPECT_GT(int32_t{map->MapBuildings[1].Hire[0].UnitType}, 0);  // a copy: the field is packed
  EXPECT_GT(int32_t{map->MapBuildings[1].ShopItems[0]}, 0);
  // Story events with choices, and rows of every requirement kind and of every result kind but the
  // one that does nothing (7).
  EXPECT_GE(map->StoryEventCount, 15);
  std::set<int32_t> requirements, results;
  int32_t withChoices = 0;
  for (int32_t e = 1; e <= map->StoryEventCount; ++e) {
    const TStoryEventRows& rows = map->StoryEventRows[size_t(e)];
    for (const TStoryRequire& r : rows.Requires) requirements.insert(r.Kind);
    withChoices += rows.Choices.size() > 1;
    for (const TStoryChoice& c : rows.Choices)
      for (const TStoryResult& r : c.Results) results.insert(r.Kind);
  }
  EXPECT_GE(withChoices, 5);
  EXPECT_EQ(requirements.size(), 12u);
  EXPECT_EQ(results.size(), 13u);
  EXPECT_FALSE(results.count(7));
  // The ambient sounds: the town, the villages' fields, a forest and the river, all on the map.
  std::set<int32_t> sounds;
  for (const TMapSound& sound : map->SoundMap) {
    sounds.insert(sound.Kind);
    EXPECT_TRUE(sound.X >= 0 && sound.X <= 512 && sound.Z >= 0 && sound.Z <= 512)
        << sound.X << "," << sound.Z;
  }
  EXPECT_EQ(sounds, (std::set<int32_t>{1, 2, 5, 7}));
}

TEST_P(SampleScenarios, TheCampaignPairCarriesTheHeroOver) {
  const auto first = Read("CampaignA");
  const auto second = Read("CampaignB");
  EXPECT_EQ(first->ScenarioHeader.Campaign, 1);
  EXPECT_EQ(first->ScenarioHeader.NotFirstOfCampaign, 0);
  EXPECT_GT(first->ScenarioHeader.NextMapEvents[0], 0);
  EXPECT_EQ(first->ScenarioTexts.NextMapNames[0], "CampaignB.Zvl");
  EXPECT_EQ(second->ScenarioHeader.Campaign, 1);
  EXPECT_EQ(second->ScenarioHeader.NotFirstOfCampaign, 1);
  // Between the two maps every carry-over switch is played both on and off.
  const TMapStory& a = first->ScenarioHeader;
  const TMapStory& b = second->ScenarioHeader;
  const uint8_t TMapStory::*switches[] = {&TMapStory::CarryMilitia, &TMapStory::CarryNamedCharacters,
                                          &TMapStory::CarryInventory, &TMapStory::CarryFollowers,
                                          &TMapStory::CarryQuestItems};
  for (auto field : switches) EXPECT_NE(a.*field, b.*field);
  for (auto field : {&TMapStory::CarryEquipment, &TMapStory::CarryHeroLevel, &TMapStory::CarryGold})
    EXPECT_EQ(b.*field, 1);
}

// No scenario keeps a made place's or army's stand-in text; where no story tells them, each kind
// of place and army has its own.
TEST_P(SampleScenarios, EveryPlaceAndArmyHasItsOwnText) {
  for (const char* name : {"Sample", "CampaignA", "CampaignB", "Bench", "Scenario01_Prologue"}) {
    const auto map = Read(name);
    std::set<std::string> kinds;
    for (int32_t b = 1; b <= map->MapBuildingCount; ++b) {
      const std::string& text = map->BuildingTexts[size_t(b)].Description;
      EXPECT_GT(text.size(), 20u) << name << " building " << b;
      EXPECT_NE(text, "A place on the road.") << name;
    }
    for (int32_t a = 1; a <= map->MapArmyCount; ++a) {
      const std::string& text = map->ArmyTexts[size_t(a)].Description;
      EXPECT_GT(text.size(), 20u) << name << " army " << a;
      EXPECT_NE(text, "An army on the move.") << name;
      kinds.insert(text);
    }
    // Bench's armies are told by kind: one text per kind, fifteen kinds.
    if (std::string(name) == "Bench") EXPECT_EQ(kinds.size(), 15u);
  }
}

TEST_P(SampleScenarios, BenchIsLargeAndBusy) {
  const auto map = Read("Bench");
  EXPECT_EQ(map->MapSide(), 1024);
  EXPECT_GE(map->MapArmyCount, 60);
  EXPECT_GE(map->MapBuildingCount, 40);
  EXPECT_GE(map->StoryEventCount, 25);
  int32_t garrisoned = 0, hiring = 0, trading = 0, treasuries = 0, patrolling = 0;
  for (int32_t b = 1; b <= map->MapBuildingCount; ++b) {
    const TMapBuilding& r = map->MapBuildings[size_t(b)];
    garrisoned += r.Garrison[0].UnitType > 0;
    hiring += r.Hire[0].UnitType > 0;
    trading += r.ShopItems[0] > 0;
    treasuries += r.GarrisonGold > 0;
  }
  for (int32_t a = 1; a <= map->MapArmyCount; ++a) patrolling += map->MapArmies[size_t(a)].PatrolCount > 0;
  EXPECT_GE(garrisoned, 40);
  EXPECT_GE(hiring, 20);
  EXPECT_GE(trading, 10);
  EXPECT_GE(treasuries, 40);
  EXPECT_GE(patrolling, 60);
}

// Armies walk only the inner square (the path grid leaves out a band along every edge): every
// army, patrol zone, building entrance and event point of every sample scenario lies on it, and
// every army starts on ground that the terrain, trees and objects leave open.
TEST_P(SampleScenarios, EveryPlaceLiesWhereArmiesCanWalk) {
  for (const char* name : {"Sample", "CampaignA", "CampaignB", "Bench", "Scenario01_Prologue"}) {
    const auto map = Read(name);
    TTerrainState terrain;
    Land_CalkTexturesAndNormals(*map, terrain);
    Land_CalkPassability(*map, terrain, {}, {});
    const int32_t low = PathGrid_Band, high = map->MapSide() - PathGrid_Band;
    auto inside = [&](float x, float z) {
      return x > float(low) && x < float(high) && z > float(low) && z < float(high);
    };
    for (int32_t a = 1; a <= map->MapArmyCount; ++a) {
      const TMapArmy& army = map->MapArmies[size_t(a)];
      EXPECT_TRUE(inside(army.X, army.Z)) << name << " army " << a << " at " << army.X << ", " << army.Z;
      const TMapVertex& ground = map->MapVertices(int32_t(std::lround(army.X)), int32_t(std::lround(army.Z)));
      EXPECT_NE(ground.PassabilityCopy, 0) << name << " army " << a << " at " << army.X << ", " << army.Z;
      for (int32_t p = 0; p < army.PatrolCount; ++p)
        EXPECT_TRUE(inside(army.Patrol[p].X, army.Patrol[p].Z)) << name << " army " << a << " zone " << p;
    }
    for (int32_t b = 1; b <= map->MapBuildingCount; ++b) {
      const TMapBuilding& building = map->MapBuildings[size_t(b)];
      EXPECT_TRUE(inside(building.CellX, building.CellZ)) << name << " building " << b;
    }
    for (int32_t p = 1; p <= map->MapPointCount; ++p) {
      const TMapPoint& point = map->MapPoints[size_t(p)];
      EXPECT_TRUE(inside(point.X, point.Z)) << name << " point " << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SampleScenarios,
                         ::testing::Values(uint8_t(langRus), uint8_t(langEng)));

}  // namespace
}  // namespace sampleworld

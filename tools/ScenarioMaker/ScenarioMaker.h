#pragma once
// The sample scenarios: terrain with relief, a river, roads and forests; settlements, armies,
// event points and story events; every text in English and Russian.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/PathGrid.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesTables.h"
#include "tools/WorldMaker/Picture.h"

// A text in the two languages of the sample scenarios.
struct TBiText {
  std::u16string Eng, Rus;
  const std::u16string& In(uint8_t language) const;
};

// A place the terrain is levelled for, with the road network's stops.
struct TSite {
  float X = 0, Z = 0, Radius = 8;
};

struct TTerrainPlan {
  int32_t Side = 512;
  uint32_t Seed = 1;
  float WaterLevel = 2.0f;
  std::vector<TSite> Sites;
  std::vector<std::pair<int32_t, int32_t>> Roads;  // site pairs joined by a road
  // Ground kept free of trees, neither levelled nor textured: a building outside the settlements.
  std::vector<TSite> Clearings;
  float TreeDensity = 1;
  // The steepest the ground may fall to the river, as rise over run; 0 leaves the banks as the
  // hills make them, which beside a high hill is a cliff.
  float RiverBankGrade = 0;
  // Armies walk only the inner square: the path grid leaves out a band along every edge, which
  // stays scenery. The place at fraction f of the inner square's side.
  float Inner(float f) const { return float(PathGrid_Band) + f * InnerSide(); }
  float InnerSide() const { return float(Side - 2 * PathGrid_Band); }
};

// Heights, water, terrain kinds, slopes and texture weights into the map's cells, trees
// outside settlements, roads and water. Returns the river's crossing of the road nearest the
// middle of the map (x, z), where a bridge belongs.
TPoint2 Terrain_Make(TMapScenario& map, const TTerrainPlan& plan);
// The ground height at a point of the made terrain.
float Terrain_Height(const TMapScenario& map, float x, float z);
// The river's centre at a z.
float Terrain_RiverX(const TTerrainPlan& plan, float z);

// The texts of one scenario in both languages, applied to the map per language.
struct TScenarioTexts {
  TBiText Name, Description, CampaignName;
  std::vector<TBiText> GroupNames;
  std::vector<std::array<TBiText, 3>> Armies, Buildings;  // name, second name, description
  std::vector<TBiText> Points;
  struct TEvent {
    TBiText Title, Text;
    std::vector<TBiText> Choices, Captions, Journal;
  };
  std::vector<TEvent> Events;
  std::vector<TBiText> Variables;
  std::vector<std::array<TBiText, 2>> Characters;  // name, description
};
void Texts_Apply(TMapScenario& map, const TScenarioTexts& texts, uint8_t language);

struct TScenarioSpec {
  std::string File;  // base name in the Scenarios folder
  int32_t Side = 512;
  uint32_t Seed = 1;
  int32_t Armies = 20;
  int32_t ExtraBuildings = 0;  // beyond the sample settlements
  int32_t Events = 16;
  int32_t Campaign = 0;  // 0 none, 1 first map of a campaign, 2 a later one
  std::string NextMap;   // opened through the transfer screen once the story is won
  TBiText Name, Description, CampaignName;
  // Where the scenario list shows it: 0 the main list, 1 the user list, 2 neither.
  uint8_t ListKind = 1;
  bool Tutorial = false;  // finishing it marks the tutorial completed
  // The armies' kinds (0..14) in order; none cycles through every kind.
  std::vector<int32_t> ArmyKinds;
  // The scenario's own story, names and people, laid over what was made; none keeps the made ones.
  void (*Story)(const TRulesTables& rules, TMapScenario& map, TScenarioTexts& texts) = nullptr;
};

// Builds one scenario with its texts.
void Scenario_Make(const TScenarioSpec& spec, const TRulesTables& rules, TMapScenario& map,
                   TScenarioTexts& texts);

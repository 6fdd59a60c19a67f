#pragma once
// The "Bench" world built in code: a 1024 map with scattered obstacles, computer armies of three
// factions (two at war) roaming wide zones, 40 named buildings of the factions and their armies
// (castles, villages, treasuries) with garrisons and hire slots, a story that follows the war, and
// the hero standing still in the middle. The battle rules fight its forecasts and encounters, the
// battle AI deciding every battle unit's turn.
#include <algorithm>
#include <cstring>
#include <memory>

#include "campaign/Relations.h"
#include "tests/campaign_battle/CampaignBattleGame.h"
#include "tests/campaign_battle/CampaignBattleStory.h"

namespace campaign_battle {

constexpr int32_t MapSide = 1024;
constexpr int32_t BenchArmies = 60;
constexpr int32_t BenchBuildings = 40;
constexpr int64_t TicksPerDay = 1440LL * 10000;

// Building b covers the vertices around its entrance, which stay open: an army standing there is
// inside, as the landscape marks a building's ground.
inline void MarkBuilding(TMapState& map, int32_t b, int32_t x, int32_t z) {
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dz = -1; dz <= 1; ++dz) {
      TMapVertex& v = map.MapVertices(x + dx, z + dz);
      v.CoveringBuilding = uint16_t(b);
      v.Passability = v.PassabilityCopy = v.MoveCost;
    }
}

// With summoners, the eighth soldier type is a caster whose one spell summons a ghost of the first
// type, and every other army has one: their battles draw the shared random generator.
struct TCampaignBattleWorld : TCampaignBattleGame {
  explicit TCampaignBattleWorld(int32_t armies = BenchArmies, int32_t mapSide = MapSide,
                                bool summoners = false) {
    for (int32_t t = 1; t <= 8; ++t) {
      TUnit& type = Rules->UnitTypeTable[t];
      std::memset(&type, 0, sizeof type);
      type.TypeIndex = type.BaseType = t;
      type.Level = 1;
      type.Name.Set("Soldier");
      type.TypeName.Set("Soldier");
      type.Nature = uint8_t(TUnitKind::People);
      type.Kind = uint8_t(TUnitKind::Recruit);
      type.StrengthMultipler = 100;
      type.StartExpirience = 100;
      type.LevelMultipler = 150;
      type.WoundCapacity = 4;
      type.Cost = 20 + 5 * t;
      type.BaseStats.Hits = int16_t(10 + t);
      type.BaseStats.Initiative = 5;
      type.BaseStats.AttackBlow = int16_t(3 + t);
      type.BaseStats.Defense = int16_t(t % 3);
      type.Weapon[0] = uint8_t(TWeaponKind::AllHand);
    }
    Rules->UnitCount = 8;
    if (summoners) {
      Rules->SpellCount = std::max(Rules->SpellCount, 1);
      TSpell& summon = Rules->SpellTable[1];
      // Cast on an empty cell; the ghost's fear of it is what the battle AI weighs.
      summon.Effect[0] = uint8_t(TSpellEffect::eSummonGhost);
      summon.Condition[0] = uint8_t(TSpellCondition::cEmpty);
      Rules->BonusValueByType[size_t(TBonusType::eFear)] = 30;
      summon.Summons = 1;
      summon.CostMana = 5;
      summon.Previous = -1;  // the school's first spell: every caster of the school knows it
      Rules->SchoolBattleSpells[1].Count = 1;
      Rules->SchoolBattleSpells[1].Spells[0] = 1;
      AI.SummonGhostTypes[0] = 1;
      TUnit& caster = Rules->UnitTypeTable[8];
      caster.MagicSchool = 1;
      caster.AttackClass = AttackMagic;
      caster.BaseStats.MagicPower = 20;
    }
    for (TMainAIRules& rules : AI.MainAIRules) {
      rules.AtackArmyPriorityNormal = 500;
      rules.AtackArmyPrioritySuicidal = 900;
      rules.AtackBuildingPriorityNormal = 400;
      rules.MaxTalkingTarget = 100;
      rules.MinHealingTarget = 100;
      rules.MaxHealingTarget = 300;
      rules.RandomTargetPriority = 700;
      rules.BypassPossession = 300;
    }
    for (TDifficultyRules& difficulty : AI.DifficultyRules)
      difficulty.HeroIncome = difficulty.EnemyIncome = 100;
    AI.CastleGoldReservePercent = 1000;  // ten days' income
    AI.VillageGoldReservePercent = 300;
    AI.OtherBuildingGoldReservePercent = 500;

    TMapState& map = *Map;
    map.MapInitRecord.MapSide = mapSide;
    RandomSeed = 77;
    for (int32_t x = 0; x <= mapSide; ++x)
      for (int32_t y = 0; y <= mapSide; ++y) {
        TMapVertex& v = map.MapVertices(x, y);
        const bool blocked = RandomInt(100) < 8;
        v.MoveCost = uint8_t(2 + RandomInt(3));
        v.Passability = blocked ? 0 : v.MoveCost;
        v.PassabilityCopy = v.Passability;
        v.CoveringBuilding = 0;
        v.VertexKind = 0;
      }
    map.ScenarioHeader.GroupCount = 3;
    map.ScenarioTexts.GroupTable = {{0, 0, 0, 0}, {0, 100, -100, 0}, {0, -100, 100, 0}, {0, 0, 0, 100}};
    map.ScenarioHeader.StartDate = 600;
    map.ScenarioHeader.ManualIncome = 1;  // incomes gather in treasuries until the owner calls
    Context.HeroType = 1;
    map.ScenarioHeader.HeroClasses[0].StartGold = 500;
    map.ScenarioHeader.HeroClasses[0].Units[0] = TUnitSlot{1, 1, 2, -1, {}, {}};
    map.MapPointCount = 1;
    map.MapPoints[1] = TMapPoint{};
    map.MapPoints[1].Kind = 1;
    map.MapPoints[1].X = map.MapPoints[1].Z = float(mapSide / 2);
    const int32_t span = mapSide - 320;  // the playable ground less a margin

    map.MapArmyCount = armies;
    map.ArmyTexts.assign(size_t(armies) + 1, TTextInfo{});
    for (int32_t a = 1; a <= armies; ++a) {
      TMapArmy& army = map.MapArmies[size_t(a)];
      army = TMapArmy{};
      army.X = float(160 + (a % 16) * span / 16);
      army.Z = float(160 + ((a / 16) * 45) % span);
      army.ArmyType = 1;
      army.Group = uint8_t(1 + a % 3);
      army.Active = 1;
      army.Speed = 100;
      army.Gold = 200;
      army.Owner = -1;
      army.TargetsEnemies = 1;
      army.TargetsAllies = 1;
      army.Bypasses = 1;
      army.RandomTargets = 2;
      army.PatrolCount = 1;
      army.Patrol[0] = TPatrolPoint{int16_t(army.X), int16_t(army.Z), {0, 200}};
      army.Units[0] = TUnitSlot{int16_t(1 + a % 8), 1, 2, -1, {}, {}};
      army.Units[1] = TUnitSlot{int16_t(1 + (a + 3) % 8), 3, 0, -1, {}, {}};
      if (summoners && a % 2 == 0) army.Units[2] = TUnitSlot{8, 1, 0, -1, {}, {}};
      map.ArmyTexts[size_t(a)].Name = "Army";
    }
    map.MapBuildingCount = BenchBuildings;
    map.BuildingTexts.assign(BenchBuildings + 1, TTextInfo{});
    for (int32_t b = 1; b <= BenchBuildings; ++b) {
      TMapBuilding& building = map.MapBuildings[size_t(b)];
      building = TMapBuilding{};
      building.CellX = int16_t(180 + (b % 8) * span / 8);
      building.CellZ = int16_t(180 + (b / 8) * span / 6);
      building.X = building.CellX;
      building.Z = building.CellZ;
      building.BuildingType = uint8_t(b % 11);
      // Every third building is held by an army of its faction, the rest by the faction alone;
      // castles are assaulted, villages pay in person, the others gather treasuries.
      building.Owner = int16_t(b <= armies && b % 3 == 0 ? b : -1);
      building.Group = 1 + b % 3;
      building.Healing = uint8_t(b % 2);
      building.GoldIncome = uint8_t(5 + b % 7);
      building.Services[0] = uint8_t(b % 4 == 1);
      building.Services[2] = 1;
      building.Services[4] = uint8_t(b % 4 == 2);
      building.GateDurability = int16_t(b % 4 == 1 ? 40 : 0);
      building.BattleDefence = uint8_t(b % 4 == 1 ? 2 : 0);
      building.DefenderAttack = int16_t(b % 4 == 1 ? 6 : 0);
      building.Hire[0] = THireEntry{int16_t(1 + b % 8), 4, 2, 1, 0, 0, 1, 1, 0, {}};
      building.Garrison[0] = TUnitSlot{int16_t(1 + b % 8), 2, 0, -1, {}, {}};
      MarkBuilding(map, b, building.CellX, building.CellZ);
      map.BuildingTexts[size_t(b)].Name = "Building";
    }
    CampaignBattleStory_Make(map);

    StartScenario();
  }
};

}  // namespace campaign_battle

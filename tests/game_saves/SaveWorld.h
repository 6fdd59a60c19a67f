/*
 * Builds a game that can be saved, without a window or the game's own data files. MakeScenario
 * fills a scenario in memory, WriteScenario puts it on disk, and StartNew reads it into Map and
 * starts the session over it; only then do Run and Save have a game to work on. Clock readings and
 * the random start are fixed, so that equal steps give equal games. The world owns its folder and
 * removes it at the end, after waiting for a write that may still be going on.
 */
#pragma once
// A small world for the saved-game tests: a program folder of its own under the temporary folder,
// a scenario made in code (a 512 map with computer armies of two warring factions, buildings with
// garrisons, a map point and two event variables) written there and read back as the game reads
// it, and a game session over it with the battles bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "campaign/AIRandom.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/Random.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/GameSession.h"
#include "gamedata/Global/TimeSource.h"
#include "landscape/ScenarioWriter.h"

namespace game_saves {

// Loops over cells and vertices run from 0 to WorldSide inclusive, 513 a side.
constexpr int32_t WorldSide = 512;
// 10000 ticks a minute, so 14400000 a day.
constexpr int64_t TicksPerDay = 1440LL * 10000;

// Handed to AI_SetRandomizeSource by StartNew, so that new games start from the same random state.
inline void FixedRandomize() { Random_State() = 20261214; }

// The scenario: armies armies, buildings buildings.
inline std::unique_ptr<TMapScenario> MakeScenario(int32_t armies, int32_t buildings) {
  auto map = std::make_unique<TMapScenario>();
  TMapStory& header = map->ScenarioHeader;
  header.FormatVersion = 4;
  header.GroupCount = 3;
  header.StartDate = 600;
  header.Language = 1;
  header.HeroClassOffered[0] = 1;
  header.HeroClasses[0].StartGold = 500;
  header.HeroClasses[0].Units[0] = TUnitSlot{1, 1, 2, -1, {}, {}};
  map->ScenarioTexts.Name = u"Saved Valley";
  // Row and column 0 stand for no group, so GroupCount is 3 for four rows. Groups 1 and 2 are at
  // -100 with each other, group 3 is at 0 with both, and the table is symmetric.
  map->ScenarioTexts.GroupTable = {{0, 0, 0, 0}, {0, 100, -100, 0}, {0, -100, 100, 0}, {0, 0, 0, 100}};
  map->ScenarioTexts.GroupNames = {"None", "North", "South", "Wild"};
  map->MapInitRecord.MapSide = WorldSide;
  for (int32_t x = 0; x <= WorldSide; ++x)
    for (int32_t z = 0; z <= WorldSide; ++z) map->MapCells(x, z).SkyLight = 255;

  map->MapPointCount = 1;
  map->MapPoints[1].Kind = 1;
  map->MapPoints[1].X = map->MapPoints[1].Z = WorldSide / 2;
  map->MapPoints[1].UID = 1;
  map->PointTexts.assign(2, "");
  map->MapArmyCount = armies;
  map->ArmyTexts.assign(size_t(armies) + 1, TTextInfo{});
  for (int32_t a = 1; a <= armies; ++a) {
    TMapArmy& army = map->MapArmies[size_t(a)];
    // A grid four armies wide in steps of 40, so no two share a place: army 1 stands at 220, 180
    // and army 6 at 260, 220.
    army.X = float(180 + (a % 4) * 40);
    army.Z = float(180 + (a / 4) * 40);
    army.ArmyType = 1;
    // Odd armies go to group 2 and even ones to group 1, so both warring sides are present from
    // two armies on.
    army.Group = uint8_t(1 + a % 2);
    army.Active = 1;
    army.Speed = 100;
    army.Gold = 200;
    army.Owner = -1;
    army.TargetsEnemies = 1;
    army.RandomTargets = 2;
    army.PatrolCount = 1;
    army.Patrol[0] = TPatrolPoint{int16_t(army.X), int16_t(army.Z), {0, 60}};
    // The types run from 1 to 4, the ones TSaveWorld defines in its rules. Army 3 gets types 4 and
    // 1.
    army.Units[0] = TUnitSlot{int16_t(1 + a % 4), 1, 2, -1, {}, {}};
    army.Units[1] = TUnitSlot{int16_t(1 + (a + 1) % 4), 2, 0, -1, {}, {}};
    army.UID = 100 + a;
    map->ArmyTexts[size_t(a)].Name = "Army";
  }
  map->MapBuildingCount = buildings;
  map->BuildingTexts.assign(size_t(buildings) + 1, TTextInfo{});
  for (int32_t b = 1; b <= buildings; ++b) {
    TMapBuilding& building = map->MapBuildings[size_t(b)];
    building.CellX = int16_t(170 + b * 30);
    building.CellZ = int16_t(250 + (b % 2) * 30);
    building.X = building.CellX;
    building.Z = building.CellZ;
    building.BuildingType = uint8_t(b % 11);
    building.Owner = -1;
    building.Group = 1 + b % 2;
    building.GoldIncome = uint8_t(5 + b);
    building.Services[2] = 1;
    building.Hire[0] = THireEntry{int16_t(1 + b % 4), 4, 2, 1, 0, 0, 1, 1, 0, {}};
    building.Garrison[0] = TUnitSlot{int16_t(1 + b % 4), 2, 0, -1, {}, {}};
    // Armies have 101 and up and buildings 201 and up, so the identifiers stay distinct for up to
    // 100 armies.
    building.UID = 200 + b;
    map->BuildingTexts[size_t(b)].Name = "Building";
  }
  map->EventVariableCount = 2;
  map->EventVariableNames = {u"", u"Gate", u"Bridge"};
  map->EventVariableValues = {0, 0, 0};
  return map;
}

struct TSaveWorld {
  std::filesystem::path Root;
  std::string Program;  // engine form, trailing backslash
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> Map = std::make_unique<TMapState>();
  // Built over *Map and *Rules and declared after them, so it is destroyed first.
  std::unique_ptr<TGameSession> Session;
  int32_t ScenarioReads = 0;

  explicit TSaveWorld(const std::string& name) {
    // One folder a process: the plain and sanitizer runs may share the temp folder.
    Root =
        std::filesystem::temp_directory_path() / ("tv_game_saves_" + name + "_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same test name and process number may have left.
    std::filesystem::remove_all(Root);
    std::filesystem::create_directories(Root / "Scenarios");
    Program = NativeToEnginePath(Root.string()) + "\\";
    // The four types differ only in index, cost, hits and blow: type 4 costs 40, with 14 hits and
    // a blow of 7. The memset leaves the fields not set here at zero.
    for (int32_t t = 1; t <= 4; ++t) {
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
      type.Weapon[0] = uint8_t(TWeaponKind::AllHand);
    }
    Rules->UnitCount = 4;
    Session = std::make_unique<TGameSession>(*Map, *Rules);
    TGameSession& s = *Session;
    s.ProgramFolder = Program;
    // The hooks capture this, so the world has to stay at its address while the session lives.
    s.Read.SessionStart = [this] { ++ScenarioReads; };
    s.Scene.BuildTerrain = [this] { MakeGround(); };
    s.Strategic.Services.TimeSource = [] { return 1000u; };
    for (TMainAIRules& rules : s.AI.MainAIRules) {
      rules.AtackArmyPriorityNormal = 500;
      rules.AtackBuildingPriorityNormal = 400;
      rules.MaxTalkingTarget = 100;
      rules.MinHealingTarget = 100;
      rules.MaxHealingTarget = 300;
      rules.RandomTargetPriority = 700;
    }
    for (TDifficultyRules& difficulty : s.AI.DifficultyRules)
      difficulty.HeroIncome = difficulty.EnemyIncome = 100;
    TimeSource = [](bool) { return 1000u; };
  }
  // The wait comes first, since a write still going on could put a file back into the folder being
  // removed. The error code keeps remove_all from throwing out of a destructor.
  ~TSaveWorld() {
    SaveGame_Finish();
    TimeSource_Reset();
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }

  // Engine path of a file under the program folder ("Saves\a.sav").
  std::string Path(const std::string& relative) const { return Program + relative; }

  // Writes the scenario as <folder>Scenarios\<name>.Zvl below the program folder.
  void WriteScenario(TMapScenario& scenario, const std::string& name, const std::string& folder = "") {
    std::string native = folder + "Scenarios";
    std::replace(native.begin(), native.end(), '\\', '/');
    std::filesystem::create_directories(Root / native);
    TScenarioWriteContext write;
    write.Now = [] { return int64_t{1}; };
    ASSERT_TRUE(Map_WriteScenario(scenario, Path(folder + "Scenarios\\" + name + ".Zvl"), write))
        << Engine_ErrorText();
  }

  // Reads the scenario as the game does and starts a new game of it.
  void StartNew(const std::string& name, const std::string& folder = "") {
    ASSERT_TRUE(Map_ReadScenario(*Map, Path(folder + "Scenarios\\" + name + ".Zvl"), Session->Read))
        << Engine_ErrorText();
    MakeGround();
    Session->Context.HeroType = 1;
    AI_SetRandomizeSource(&FixedRandomize);
    GameSession_StartNew(*Session, 5);
    AI_SetRandomizeSource(nullptr);
  }

  // Open ground with every building's entrance marked, as the map loader leaves it.
  void MakeGround() {
    for (int32_t x = 0; x <= WorldSide; ++x)
      for (int32_t z = 0; z <= WorldSide; ++z) {
        TMapVertex& v = Map->MapVertices(x, z);
        v.MoveCost = 2;
        v.Passability = v.PassabilityCopy = 2;
        v.CoveringBuilding = 0;
      }
    for (int32_t b = 1; b <= Map->MapBuildingCount; ++b) {
      const TMapBuilding& building = Map->MapBuildings[size_t(b)];
      for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dz = -1; dz <= 1; ++dz)
          Map->MapVertices(building.CellX + dx, building.CellZ + dz).CoveringBuilding = uint16_t(b);
    }
  }

  // Saves and waits for the file.
  void Save(const std::string& path, std::u16string_view display = u"Save",
            std::u16string_view hero = u"Hero", float speed = 1.5f) {
    SaveGame_Write(*Session, display, path, hero, nullptr, nullptr, speed);
    SaveGame_Finish();
  }

  // Counts from the present game clock, so repeated calls add up.
  void Run(int64_t days) {
    ASSERT_TRUE(CampaignDriver_RunUntil(Session->Driver, Session->State.GameClock + days * TicksPerDay))
        << Engine_ErrorText();
  }
};

}  // namespace game_saves

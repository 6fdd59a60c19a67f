#pragma once
// A save of Sample for the assault prompt: the hero on the road before a walled town's gate.
#include <algorithm>
#include <filesystem>

#include "engine/Tv6_System/Files.h"
#include "game/Saves/SaveGame.h"
#include "landscape/Passability.h"
#include "landscape/Terrain.h"
#include "tests/game_map/MapSampleGame.h"

namespace game_map {

constexpr int32_t AssaultTown = 1;  // Eastmarch, a walled town

// The save the script continues: Eastmarch lordless behind walls that hold, the hero on the road a
// few cells before its gate. The march to a building ends at its middle, which its gate's lane
// holds. False when no free cell lies there.
inline bool WriteAssaultSave(const std::filesystem::path& path) {
  TSampleGame game;
  if (!game.Start()) return false;
  std::filesystem::create_directories(path.parent_path());
  TCampaignState& state = game.Session->State;
  TGameBuilding& walls = state.BuildingStateTable[AssaultTown];
  walls.OwnerArmy = walls.OwnerFaction = -1;
  walls.SiegeValue = 40;
  // Two defenders are left, so that F3's battle goes the hero's way and the town can pass to him.
  const int32_t defenders = Target_Index(state, AssaultTown);
  TArmyUnits& garrison = state.ArmyUnitsTable[size_t(defenders)];
  int32_t kept = 0;
  for (int32_t place = 1; place <= RosterPlaces; ++place)
    if (garrison.Place(place).TypeIndex != 0 && ++kept > 2) garrison.Place(place) = TUnit{};
  state.ArmyTable[size_t(defenders)].UnitCount = uint8_t(std::min(kept, 2));
  // The ground, trees and objects as the map's first frame marks them.
  TTerrainState terrain;
  Land_CalkTexturesAndNormals(*game.Map, terrain);
  Land_CalkPassability(*game.Map, terrain, {}, TPassabilitySources{});
  const TMapBuilding& town = game.Map->MapBuildings[AssaultTown];
  for (int32_t d = 7; d < 30; ++d) {
    const int32_t x = town.CellX, z = town.CellZ + d;
    const TMapVertex& cell = game.Map->MapVertices(x, z);
    if (cell.Passability == 0 || cell.CoveringBuilding != 0) continue;
    TGameArmy& hero = state.ArmyTable[HeroArmy];
    hero.Position[0] = float(x), hero.Position[2] = float(z);
    hero.CellX = int16_t(x), hero.CellY = int16_t(z);
    hero.Building = 0;
    SaveGame_Write(*game.Session, u"Assault", NativeToEnginePath(path.string()), u"Hero", nullptr, nullptr, 1.0f);
    SaveGame_Finish();
    return !SaveGame_Failed && std::filesystem::exists(path);
  }
  return false;
}

}  // namespace game_map

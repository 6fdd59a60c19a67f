// The map's campaign step on the sample world's "Sample" scenario, its story events taken out:
// two game days through the map's frames give the game the headless driver plays with the same
// steps at the same screens' clock (the strategic plans read it).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/BattleSides.h"
#include "campaign/ArmyMovement.h"
#include "campaign/Contacts.h"
#include "campaign/Relations.h"
#include "engine/Tv6_System/ErrorText.h"
#include "game/Front/PendingBattles.h"
#include "game/Map/AssaultPrompt.h"
#include "tests/game_map/MapSampleGame.h"
#include "tests/game_map/MapTestSupport.h"

namespace game_map {
namespace {

TEST(MapSample, TwoDaysThroughTheMapAreTheDriversGame) {
  TSampleGame map, driver;
  ASSERT_TRUE(map.Start()) << Engine_ErrorText();
  ASSERT_TRUE(driver.Start()) << Engine_ErrorText();
  TCampaignState& state = map.Session->State;
  ASSERT_EQ(SavedTables_Hash(map.Session->Campaign), SavedTables_Hash(driver.Session->Campaign));

  VirtualClock = 1000;
  TimeSource = [](bool) { return VirtualClock; };
  Map_BindSession(map.Session.get());
  MapSuspended = false;
  Map_ResetState();
  MapPauseMode = false;
  MapLastClock = int32_t(VirtualClock);
  ASSERT_FALSE(Army_HasPath(state, 0));  // the hero stands
  const int64_t end = state.GameClock + 2 * 1440LL * 10000;
  std::vector<std::pair<int64_t, uint32_t>> steps;  // the step and the screens' clock it ran at
  while (state.GameClock < end) {
    VirtualClock += 25;
    Map_Frame();
    ASSERT_TRUE(PendingBattleQueue.empty()) << "an army met the hero at " << state.GameClock;
    if (MapStep > 0) steps.emplace_back(MapStep, VirtualClock);
  }
  Map_BindSession(nullptr);
  for (const auto& [step, clock] : steps) {
    VirtualClock = clock;
    ASSERT_TRUE(CampaignDriver_Step(driver.Session->Driver, step));
  }
  TimeSource_Reset();
  EXPECT_EQ(state.GameClock, driver.Session->State.GameClock);
  EXPECT_EQ(SavedTables_Hash(map.Session->Campaign), SavedTables_Hash(driver.Session->Campaign));
}

}  // namespace
}  // namespace game_map

namespace game_map {
namespace {

// The assault prompt's opening volley on Sample's castle: the defenders' archers wound the hero's
// units in the rosters shown, more than the same simulation without an assault pending; the game's
// own rosters stay as they were.
TEST(MapSample, TheCastlesOpeningVolleyWoundsTheHerosUnitsInTheRostersShown) {
  TSampleGame game;
  ASSERT_TRUE(game.Start()) << Engine_ErrorText();
  TCampaignState& state = game.Session->State;
  constexpr int32_t kCastle = 2;
  const int32_t defenders = Target_Index(state, kCastle);
  ASSERT_GT(state.ArmyTable[size_t(defenders)].UnitCount, 0);
  const TArmyUnits heroBefore = state.ArmyUnitsTable[0], foeBefore = state.ArmyUnitsTable[size_t(defenders)];
  std::array<TArmyUnits, 2> hero{heroBefore, heroBefore}, foe{foeBefore, foeBefore};  // without, with
  std::array<TAssaultForecast, 2> forecast{};
  // Stun and fear of an earlier fight are no part of what the prompt shows.
  for (int32_t p = 1; p <= RosterPlaces; ++p) hero[1].Place(p).StunLevel = hero[1].Place(p).FearLevel = 3;
  for (const bool assault : {false, true}) {
    state.SiegeInfo = TSiegeInfo{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
    if (assault)
      Siege_Begin(state, 0, kCastle,
                  [&state](int32_t j, int32_t t, uint8_t d) { return Relation_Get(state, j, t, d); });
    ASSERT_EQ(state.SiegeInfo.Volley > 0, assault);
    forecast[assault] = Assault_OpeningVolley(*game.Session, defenders, hero[assault], foe[assault]);
    EXPECT_EQ(std::memcmp(&state.ArmyUnitsTable[0], &heroBefore, sizeof heroBefore), 0);
    EXPECT_EQ(std::memcmp(&state.ArmyUnitsTable[size_t(defenders)], &foeBefore, sizeof foeBefore), 0);
  }
  int32_t wounded = 0;
  for (int32_t p = 1; p <= RosterPlaces; ++p) {
    EXPECT_LE(hero[1].Place(p).Health, hero[0].Place(p).Health) << p;
    wounded += hero[1].Place(p).Health < hero[0].Place(p).Health;
    const TUnit& unit = hero[1].Place(p);
    if (unit.TypeIndex <= 0 || heroBefore.Place(p).Health <= 1) continue;
    EXPECT_EQ(unit.StunLevel, 0) << p;
    EXPECT_EQ(unit.FearLevel, 0) << p;
    // Standing, wounded, routed or knocked out: the volley's own verdict on the unit.
    EXPECT_TRUE(unit.Fate == 0 || (unit.Fate >= 2 && unit.Fate <= 6)) << p << " fate " << int(unit.Fate);
  }
  EXPECT_GT(wounded, 0);
  // The battle results count both sides; the volley leaves the hero's side less than it had, and
  // less than a battle without the volley.
  for (const TAssaultForecast& f : forecast)
    for (int32_t s = 0; s < 2; ++s) {
      EXPECT_GT(f.Strength[s], 0) << s;
      EXPECT_LE(f.StrengthLeft[s], f.Strength[s]) << s;
    }
  EXPECT_LT(forecast[1].StrengthLeft[0], forecast[1].Strength[0]);
}

// Sample's town, castle, villages and mill are the crown's, and the hero is on good terms with it:
// arriving in any of them he goes in as a friend, he does not take it.
TEST(MapSample, TheHeroEntersEverySettlementAsAFriend) {
  TSampleGame game;
  ASSERT_TRUE(game.Start()) << Engine_ErrorText();
  TCampaignState& state = game.Session->State;
  TMapState& map = *game.Map;
  for (int32_t b = 1; b <= 6; ++b) {
    EXPECT_GE(Relation_Get(state, 0, -b, 0), 0) << b;
    const TMapBuilding& building = map.MapBuildings[size_t(b)];
    map.MapVertices(building.CellX, building.CellZ).CoveringBuilding = uint16_t(b);
    TGameArmy& hero = state.ArmyTable[0];
    hero.Position[0] = float(building.CellX), hero.Position[2] = float(building.CellZ);
    hero.CellX = building.CellX, hero.CellY = building.CellZ;
    hero.Building = b, hero.BuildingChanged = 1;
    EXPECT_EQ(Army_CheckContact(game.Session->Campaign, 0), ContactEnter) << b;
  }
}

}  // namespace
}  // namespace game_map

#pragma once
// The numbers of the sample stories' events, places, armies and variables, which the stories and
// the tests that play them share.
#include <cstdint>

namespace story {

// Buildings and event points in the order Scenario_Make puts them on every sample map.
enum : int32_t { Town = 1, Castle, FirstVillage, SecondVillage, ThirdVillage, Mill, Bridge };
enum : int32_t { Shrine = 2, Ford = 3 };
// Groups of the sample maps.
enum : int32_t { FreeFolk = 0, Kingdom = 1, Outlaws = 2 };

namespace sample {
enum : int32_t { Eastmarch = Town, Greywall = Castle, Millbrook = FirstVillage, Ashford = SecondVillage };
enum : int32_t { Thornby = ThirdVillage, Windmill = Mill, OldBridge = Bridge };
enum : int32_t { RedHand = 10, BarrowKing = 15 };
// Variables count from 0, as the rows name them: variable k is the k + 1st name.
enum : int32_t { Trust = 0, Toll = 1 };
enum : int32_t {
  Commission = 1,
  Smoke,
  Tracks,
  Gerd,
  GangBroken,
  SeedCorn,
  Letter,
  Court,
  MarshLights,
  TheBarrowKing,
  Dawn,
  TollNotEnough,
  FerrymansDaughter,
  Harvest,
  Bounty,
  VillagesStand,
};
}  // namespace sample

// The variables both campaign maps keep by name, and the second map's own.
enum : int32_t { Regard = 0, Spared = 1, Proof = 2, MalricsFate = 3 };

// The first campaign map, "The Salt Road".
namespace saltroad {
enum : int32_t { Smugglers = 10, WolfPack = 13 };
enum : int32_t {
  SaltRoad = 1,
  KnightAtTheAnchor,
  BrokenCart,
  FernhollowQuiet,
  SaltBrothers,
  MillTaken,
  BoughtFreedom,
  EnvoysTale,
  RavenholdsAnswer,
  Wolves,
  ByTheFire,
  Kingsbridge,
};
}  // namespace saltroad

// The second campaign map, "Beyond the River".
namespace river {
enum : int32_t { MalricsHost = 2, BridgeGuard = 3, TaxMen = 9, OldCount = 15 };
enum : int32_t {
  AcrossTheRiver = 1,
  AldricReturns,
  Lastwatch,
  OakhurstBanner,
  OakhurstFree,
  BoughtGrain,
  Witch,
  Warrant,
  Undercroft,
  OldCountRests,
  CountMalric,
  CountFalls,
  BlackwaterKeep,
  BorderHolds,
};
}  // namespace river

}  // namespace story

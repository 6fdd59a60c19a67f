#pragma once
// The records of a running scenario that saved games store byte for byte: army, building,
// relation cells, story event states and point states. Every offset is part of the file format,
// reserved bytes included, so each record is packed and pinned field by field.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// A patrol point of an army: a cell, how it joins the previous point, and its radius in cells.
struct TArmyPatrolPoint {
  int16_t CellX;
  int16_t CellY;
  uint8_t Kind;  // 2 = joined to the previous point by a corridor
  uint8_t Radius;
};
static_assert(sizeof(TArmyPatrolPoint) == 6);

struct TRandomWayPoint {
  int16_t X;
  int16_t Y;
};
static_assert(sizeof(TRandomWayPoint) == 4);

// One army: the hero's (0), a scenario army (1..ArmyCount) or a building's garrison.
struct TGameArmy {
  uint8_t Reserved0[4];
  float Position[3];  // x, y (height), z in map units
  int16_t CellX;      // CellX and CellY read together are the army's packed map point
  int16_t CellY;
  uint8_t Reserved20[4];
  int64_t Heading;       // towards the current way point, radians x 10000
  int64_t HeadingShown;  // radians x 10000
  int64_t Speed;         // map cells per game minute at path cost 1, x 10000
  uint8_t UnitCount;
  uint8_t LivingCount;
  uint8_t HealthyCount;  // health above 1
  uint8_t Reserved51;
  // [column 1..3][row 1..6], cell (c, r) at +24 c + 4 r + 24: roster number, 0 empty, -1 held free
  int32_t Formation[3][6];
  uint8_t Behaviour;  // 0..14
  uint8_t Faction;
  uint8_t Attitude;  // 0..4, the column of the AI rules
  uint8_t PatrolCount;
  TArmyPatrolPoint PatrolPoints[4];
  uint8_t ScenarioOptions[2];
  uint8_t RandomWayPointMode;  // 0 none, 1 one, more several
  TRandomWayPoint RandomWayPoints[4];
  uint8_t MeetingTargets;
  uint8_t CaptureBuildings;
  uint8_t Reserved173[3];
  int32_t Gold;
  int32_t WakeMinute;  // acts only while GameClock is above this x 10000
  uint8_t ReplanCountdown;
  uint8_t Reserved185;
  uint8_t Alive;
  uint8_t Defeated;
  uint8_t Stationary;
  uint8_t Reserved189[3];
  int32_t Victor;  // -1 at start
  int32_t Building;
  int32_t ItemCount;  // inventory entries 1..ItemCount of ArmyItemsTable
  uint8_t Hidden;
  uint8_t TaskKind;  // 0 none, 4 building, 6 follow an army, 7 map point
  uint8_t Reserved206[2];
  int32_t TaskTarget;
  uint8_t BuildingChanged;
  uint8_t JournalMarkerOff;
  int8_t Aggression;        // -100..100
  uint8_t EnteredBuilding;  // copy of BuildingChanged, cleared at every clock step
  uint8_t Independent;
  uint8_t Hierarchy;  // 0 overlord, 1 vassal, 2 servant
  int16_t LordArmy;
  uint8_t Vanguard;
  uint8_t Reserve;
  uint16_t HomeBuilding;
  uint8_t SpeedPercent;
  uint8_t AIOptions[5];  // attack, defence, touring domains, patrol and guard, waiting
  uint8_t RespawnCount;
  uint8_t RespawnDelayDays;
  uint8_t RespawnRebuildRoster;
  uint8_t RespawnRules[3];  // home, group, neutral buildings
  uint8_t RespawnPending;
  uint8_t Reserved237[3];
  int64_t DeathTime;
  int32_t Strength;
  int32_t DailyBalance;
  int32_t OwnedCastles;
  uint8_t Reserved260;
  uint8_t FreeTargeting;
  uint8_t Reserved262[2];
  int32_t RecruitLimit;
  int32_t LivingRecruits;     // class 0 and 5
  int32_t LivingMercenaries;  // class 1 and 2
  int32_t LivingElite;        // class 3 and 4
  int32_t CoatOfArms;
  uint8_t WoundPercent;
  uint8_t Reserved285;
  uint8_t Reserved286[2];
  int64_t WaitEnd;
  uint8_t FormationStyle;
  uint8_t Reserved297[3];
  int32_t DailyIncome;
  int32_t DailyUpkeep;  // zero or negative
  uint8_t Reserved308;
  uint8_t Waiting;  // 1, or 2 when settled in a building
  uint8_t Reserved310[2];
  int32_t ScenarioValue192;  // refreshed before saving, never read back
  float MapSpeed;
};
static_assert(sizeof(TGameArmy) == 320);
static_assert(offsetof(TGameArmy, Position) == 4);
static_assert(offsetof(TGameArmy, CellX) == 16);
static_assert(offsetof(TGameArmy, CellY) == 18);
static_assert(offsetof(TGameArmy, Reserved20) == 20);
static_assert(offsetof(TGameArmy, Heading) == 24);
static_assert(offsetof(TGameArmy, HeadingShown) == 32);
static_assert(offsetof(TGameArmy, Speed) == 40);
static_assert(offsetof(TGameArmy, UnitCount) == 48);
static_assert(offsetof(TGameArmy, LivingCount) == 49);
static_assert(offsetof(TGameArmy, HealthyCount) == 50);
static_assert(offsetof(TGameArmy, Formation) == 52);
static_assert(offsetof(TGameArmy, Behaviour) == 124);
static_assert(offsetof(TGameArmy, Faction) == 125);
static_assert(offsetof(TGameArmy, Attitude) == 126);
static_assert(offsetof(TGameArmy, PatrolCount) == 127);
static_assert(offsetof(TGameArmy, PatrolPoints) == 128);
static_assert(offsetof(TGameArmy, ScenarioOptions) == 152);
static_assert(offsetof(TGameArmy, RandomWayPointMode) == 154);
static_assert(offsetof(TGameArmy, RandomWayPoints) == 155);
static_assert(offsetof(TGameArmy, MeetingTargets) == 171);
static_assert(offsetof(TGameArmy, CaptureBuildings) == 172);
static_assert(offsetof(TGameArmy, Reserved173) == 173);
static_assert(offsetof(TGameArmy, Gold) == 176);
static_assert(offsetof(TGameArmy, WakeMinute) == 180);
static_assert(offsetof(TGameArmy, ReplanCountdown) == 184);
static_assert(offsetof(TGameArmy, Reserved185) == 185);
static_assert(offsetof(TGameArmy, Alive) == 186);
static_assert(offsetof(TGameArmy, Defeated) == 187);
static_assert(offsetof(TGameArmy, Stationary) == 188);
static_assert(offsetof(TGameArmy, Reserved189) == 189);
static_assert(offsetof(TGameArmy, Victor) == 192);
static_assert(offsetof(TGameArmy, Building) == 196);
static_assert(offsetof(TGameArmy, ItemCount) == 200);
static_assert(offsetof(TGameArmy, Hidden) == 204);
static_assert(offsetof(TGameArmy, TaskKind) == 205);
static_assert(offsetof(TGameArmy, Reserved206) == 206);
static_assert(offsetof(TGameArmy, TaskTarget) == 208);
static_assert(offsetof(TGameArmy, BuildingChanged) == 212);
static_assert(offsetof(TGameArmy, JournalMarkerOff) == 213);
static_assert(offsetof(TGameArmy, Aggression) == 214);
static_assert(offsetof(TGameArmy, EnteredBuilding) == 215);
static_assert(offsetof(TGameArmy, Independent) == 216);
static_assert(offsetof(TGameArmy, Hierarchy) == 217);
static_assert(offsetof(TGameArmy, LordArmy) == 218);
static_assert(offsetof(TGameArmy, Vanguard) == 220);
static_assert(offsetof(TGameArmy, Reserve) == 221);
static_assert(offsetof(TGameArmy, HomeBuilding) == 222);
static_assert(offsetof(TGameArmy, SpeedPercent) == 224);
static_assert(offsetof(TGameArmy, AIOptions) == 225);
static_assert(offsetof(TGameArmy, RespawnCount) == 230);
static_assert(offsetof(TGameArmy, RespawnDelayDays) == 231);
static_assert(offsetof(TGameArmy, RespawnRebuildRoster) == 232);
static_assert(offsetof(TGameArmy, RespawnRules) == 233);
static_assert(offsetof(TGameArmy, RespawnPending) == 236);
static_assert(offsetof(TGameArmy, Reserved237) == 237);
static_assert(offsetof(TGameArmy, DeathTime) == 240);
static_assert(offsetof(TGameArmy, Strength) == 248);
static_assert(offsetof(TGameArmy, DailyBalance) == 252);
static_assert(offsetof(TGameArmy, OwnedCastles) == 256);
static_assert(offsetof(TGameArmy, Reserved260) == 260);
static_assert(offsetof(TGameArmy, FreeTargeting) == 261);
static_assert(offsetof(TGameArmy, Reserved262) == 262);
static_assert(offsetof(TGameArmy, RecruitLimit) == 264);
static_assert(offsetof(TGameArmy, LivingRecruits) == 268);
static_assert(offsetof(TGameArmy, LivingMercenaries) == 272);
static_assert(offsetof(TGameArmy, LivingElite) == 276);
static_assert(offsetof(TGameArmy, CoatOfArms) == 280);
static_assert(offsetof(TGameArmy, WoundPercent) == 284);
static_assert(offsetof(TGameArmy, Reserved285) == 285);
static_assert(offsetof(TGameArmy, Reserved286) == 286);
static_assert(offsetof(TGameArmy, WaitEnd) == 288);
static_assert(offsetof(TGameArmy, FormationStyle) == 296);
static_assert(offsetof(TGameArmy, Reserved297) == 297);
static_assert(offsetof(TGameArmy, DailyIncome) == 300);
static_assert(offsetof(TGameArmy, DailyUpkeep) == 304);
static_assert(offsetof(TGameArmy, Reserved308) == 308);
static_assert(offsetof(TGameArmy, Waiting) == 309);
static_assert(offsetof(TGameArmy, Reserved310) == 310);
static_assert(offsetof(TGameArmy, ScenarioValue192) == 312);
static_assert(offsetof(TGameArmy, MapSpeed) == 316);

// A hire slot of a building: what it offers and when it was last refilled (whole game days).
struct THireSlotState {
  int16_t UnitType;
  int16_t Available;
  int16_t LastRefillDay;
  uint8_t Reserved[6];
};
static_assert(sizeof(THireSlotState) == 12);

struct TGameBuilding {
  uint8_t EntranceClosed;
  uint8_t Reserved1[3];
  int32_t OwnerArmy;     // -1 none
  int32_t OwnerFaction;  // -1 none
  int32_t Goods[40];     // places 1..40: an item, a negative fixed scenario good, 0 empty
  THireSlotState HireSlots[9];
  uint8_t HiringOpen;
  uint8_t TradeOpen;
  uint8_t Reserved282;  // always 0; the economy and contact rules skip a building where it is not
  uint8_t Reserved283[13];
  int32_t CoatOfArms;
  uint16_t SiegeVolley;
  uint16_t SiegeValue;
  uint8_t SiegeLevel;
  uint8_t Undiscovered;
  uint8_t Reserved306[6];
  int64_t IncomeDueTime;
  int64_t OwnerChangeTime;
  uint8_t HealingOffered;
  uint8_t FourthService;
  uint8_t Reserved330[2];
  int32_t ScenarioValue392;  // refreshed before saving, never read back
  int16_t Treasury;
  int16_t LinkedGoldPerDay;
  int16_t IncomePerDay;
  int16_t TakenOverBy;
};
static_assert(sizeof(TGameBuilding) == 344);
static_assert(offsetof(TGameBuilding, EntranceClosed) == 0);
static_assert(offsetof(TGameBuilding, OwnerArmy) == 4);
static_assert(offsetof(TGameBuilding, OwnerFaction) == 8);
static_assert(offsetof(TGameBuilding, Goods) == 12);
static_assert(offsetof(TGameBuilding, HireSlots) == 172);
static_assert(offsetof(TGameBuilding, HiringOpen) == 280);
static_assert(offsetof(TGameBuilding, TradeOpen) == 281);
static_assert(offsetof(TGameBuilding, Reserved282) == 282);
static_assert(offsetof(TGameBuilding, Reserved283) == 283);
static_assert(offsetof(TGameBuilding, CoatOfArms) == 296);
static_assert(offsetof(TGameBuilding, SiegeVolley) == 300);
static_assert(offsetof(TGameBuilding, SiegeValue) == 302);
static_assert(offsetof(TGameBuilding, SiegeLevel) == 304);
static_assert(offsetof(TGameBuilding, Undiscovered) == 305);
static_assert(offsetof(TGameBuilding, Reserved306) == 306);
static_assert(offsetof(TGameBuilding, IncomeDueTime) == 312);
static_assert(offsetof(TGameBuilding, OwnerChangeTime) == 320);
static_assert(offsetof(TGameBuilding, HealingOffered) == 328);
static_assert(offsetof(TGameBuilding, FourthService) == 329);
static_assert(offsetof(TGameBuilding, Reserved330) == 330);
static_assert(offsetof(TGameBuilding, ScenarioValue392) == 332);
static_assert(offsetof(TGameBuilding, Treasury) == 336);
static_assert(offsetof(TGameBuilding, LinkedGoldPerDay) == 338);
static_assert(offsetof(TGameBuilding, IncomePerDay) == 340);
static_assert(offsetof(TGameBuilding, TakenOverBy) == 342);

// How army a stands to army b: cell [a][b] of ArmyRelationTable.
struct TArmyRelation {
  int16_t Value;
  uint8_t Reserved2[6];
  int64_t LastMeeting;
  int16_t Score;
  uint8_t Goal;
  uint8_t Recompute;
  uint8_t Meeting;
  uint8_t Reserved21[3];
};
static_assert(sizeof(TArmyRelation) == 24);
static_assert(offsetof(TArmyRelation, Value) == 0);
static_assert(offsetof(TArmyRelation, Reserved2) == 2);
static_assert(offsetof(TArmyRelation, LastMeeting) == 8);
static_assert(offsetof(TArmyRelation, Score) == 16);
static_assert(offsetof(TArmyRelation, Goal) == 18);
static_assert(offsetof(TArmyRelation, Recompute) == 19);
static_assert(offsetof(TArmyRelation, Meeting) == 20);
static_assert(offsetof(TArmyRelation, Reserved21) == 21);

// Army a and building b: cell [a][b] of BuildingRelationTable.
struct TBuildingRelation {
  uint8_t Reserved0[8];
  int64_t LastVisit;
  int16_t Score;
  uint8_t Recompute;
  uint8_t Reserved19[5];
};
static_assert(sizeof(TBuildingRelation) == 24);
static_assert(offsetof(TBuildingRelation, LastVisit) == 8);
static_assert(offsetof(TBuildingRelation, Score) == 16);
static_assert(offsetof(TBuildingRelation, Recompute) == 18);
static_assert(offsetof(TBuildingRelation, Reserved19) == 19);

struct TStoryEventState {
  int32_t FireCount;
  int32_t LastChoice;  // 0-based, -1 at start
  int64_t DateStart;
  int64_t LastFired;  // -10000 at start
  uint8_t Reserved24[4];
  int32_t Identifier;  // loaded saves are matched to the scenario's events by it
};
static_assert(sizeof(TStoryEventState) == 32);
static_assert(offsetof(TStoryEventState, FireCount) == 0);
static_assert(offsetof(TStoryEventState, LastChoice) == 4);
static_assert(offsetof(TStoryEventState, DateStart) == 8);
static_assert(offsetof(TStoryEventState, LastFired) == 16);
static_assert(offsetof(TStoryEventState, Reserved24) == 24);
static_assert(offsetof(TStoryEventState, Identifier) == 28);

struct TPointState {
  uint8_t Blocked;        // the cells in the point's radius are impassable
  uint8_t ObjectsHidden;  // the landscape objects in its radius are hidden
};
static_assert(sizeof(TPointState) == 2);
static_assert(offsetof(TPointState, ObjectsHidden) == 1);

// The pending assault.
struct TSiegeInfo {
  int32_t Attacker;      // SiegeInfo_NoAssault when none
  int32_t AttackerSide;  // the same army
  uint16_t Volley;
  uint16_t SiegeValue;
  uint8_t SiegeLevel;
  uint8_t Zero[3];
};
static_assert(sizeof(TSiegeInfo) == 16);
static_assert(offsetof(TSiegeInfo, AttackerSide) == 4);
static_assert(offsetof(TSiegeInfo, Volley) == 8);
static_assert(offsetof(TSiegeInfo, SiegeValue) == 10);
static_assert(offsetof(TSiegeInfo, SiegeLevel) == 12);
static_assert(offsetof(TSiegeInfo, Zero) == 13);

#pragma pack(pop)

constexpr int32_t SiegeInfo_NoAssault = -12345;

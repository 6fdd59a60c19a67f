#pragma once
// The battle screen's shared state: the one battle record the screen shows, the sides' personages
// and field markers, the loading screen's progress, the step state with the turn awaiting input,
// and the calls to the map and victory screens (empty: nothing happens, so the tests run the
// battle over a session without them). Everything lives in module-level values, one battle at a
// time; the loading screen fills it and the next battle's loading builds it again.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "battle/Simulate.h"
#include "battle/TurnOrder.h"
#include "campaign/BattleTerrain.h"
#include "landscape/Render/Personage.h"

struct TGameSession;

// Field markers of a personage or a cell (pick codes: see BattleLoading.h).
struct TMarkerFill {
  int32_t SceneMesh = -1;
  int32_t Code = 0;
};
struct TUnitMarker {
  std::array<TMarkerFill, 18> Fill{};
  int32_t Border = -1, Shadow = -1;
  std::array<uint8_t, 3> State{};
  // Personages only: health, health red, health gray, mana, health gray.
  std::array<int32_t, 5> Bars{-1, -1, -1, -1, -1};
};

// One queued animation group of one personage.
struct TComplexAction {
  int32_t Side = 0, Unit = 0;
  std::vector<TBattleStep> Steps;
};
using TComplexActionList = std::vector<TComplexAction>;
constexpr int32_t BattleGroupCount = 11;

// The battle the screen shows and what the rules read beside it.
struct TBattleScreenModel {
  TBattleState Record;
  TBattleArmy Sides[2];  // the prepared sides before the battle, as the loading screen made them
  std::optional<TUnitRules> UnitRules;  // set when the battle starts
  TBattleRules* Rules = nullptr;
  TBattleHooks Hooks;
  TSiegeInfo Siege{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  TBattleDecide Decide;  // the computer's turns; empty: the battle AI
  TGameSession* Session = nullptr;
  bool Assault = false;  // the battle is the assault of a building
};
TBattleScreenModel& BattleModel();
// The rules' view of the screen's battle; BattleModel() must hold its unit rules.
TBattle Battle_Current();

// Calls to the screens around the battle and to the parts that draw it; empty: nothing happens.
struct TBattleScreenCalls {
  // Field markers and hover (the field pass).
  std::function<void()> Field_RefreshMarkers;
  std::function<bool()> Field_HoverUpdate;  // true when a marker changed
  // Cards and initiative bar.
  std::function<void(int32_t card, int32_t side, int32_t unit, bool forced)> UnitCard_Show;
  std::function<void()> UnitCards_RebuildStats;
  std::function<void()> InitiativeBar_Refresh;
  std::function<void()> InitiativeBar_Clear;
  std::function<void()> UnitCards_Clear;
  // The battle log's queue: a step shown at its due time.
  std::function<void(const TBattleStep& step, int32_t due)> BattleLog_Queue;
  std::function<void()> BattleMenu_Show;
  std::function<void(int32_t page, int32_t flags)> Tutorials;
  // The look of a unit's steps: a double shot (bit 7 of its weapon flags), its special-action
  // character ('_' and '^' defend).
  std::function<bool(int32_t side, int32_t unit)> Unit_ShootsDouble;
  std::function<char(int32_t side, int32_t unit)> Unit_SpecialAction;
  // A personage made for a unit summoned onto the field; a dying personage's markers hidden.
  std::function<void(int32_t side, int32_t unit)> Personage_Summoned;
  std::function<void(int32_t side, int32_t unit)> Personage_Dying;
  // The dying personage's body and items drawn in the fallen layer.
  std::function<void(int32_t side, int32_t unit)> Personage_Fallen;
  // The arena's passes and pipe rebuilt before the next frame.
  std::function<void()> Scene_MarkChanged;
  // The map and the victory screen.
  std::function<void()> Map_UpdateTopBar;
  std::function<void()> Map_Refresh;
  std::function<void(int32_t army)> Army_UpdateOnMap;
  std::function<void()> Victory_Show;
  // Back to the map when no victory screen takes over.
  std::function<void()> Map_Show;
};
extern TBattleScreenCalls BattleCalls;

// The loading screen.
extern int32_t BattleOpponent;
extern int32_t BattleSideA, BattleSideB;
extern TBattleTerrain ArenaKind;
extern std::string ArenaName;
extern bool ArenaIsSiege;
extern std::atomic<int32_t> BattleLoadState;  // 0 not started, 1 running, 3 finished, 4 closed
extern int32_t ArenaLoadEstimate, ModelsLoadEstimate;
extern int64_t LoadCounterStart, LoadProgress;
extern int32_t BarSprite;
extern bool ArenaInUse;

// The personages and markers the battle screen draws.
extern std::vector<TPersRenderAnimationData> HeroModels, EnemyModels;
extern std::vector<TUnitMarker> HeroMarkers, EnemyMarkers, CellMarkers;
extern int32_t DirectionArrow;

// The battle step.
extern uint8_t BattleStepState;  // 0 next turn, 1 awaiting the player, 2 decided
extern TBattleTurn CurrentTurn;
extern int32_t AwaitingSide, AwaitingUnit;
extern bool FastResolveRequested;
extern uint8_t AnimationsDoneLatch;
extern int32_t BattleAmbience;
extern TComplexActionList ComplexActionList;
extern std::array<int32_t, BattleGroupCount> GroupStartTimes;
// The player's decisions of this battle in order, for a replay.
extern std::vector<TBattleTurn> BattleDecisions;
// The turns the screen has carried out and played in this battle, and the unit that acted last.
extern int32_t BattleTurnsPlayed;
extern int32_t BattleLastSide, BattleLastUnit;

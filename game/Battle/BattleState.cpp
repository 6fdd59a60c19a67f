/*
 * Holds the one battle's shared state: the large record is built on first use, while the loading,
 * drawing and step values start here at their idle defaults.
 */
#include "game/Battle/BattleState.h"

#include <memory>

// The first call builds the model, even if two threads arrive together; later calls return the
// same object.
TBattleScreenModel& BattleModel() {
  // The record is large; it lives on the heap for the program's life.
  static const std::unique_ptr<TBattleScreenModel> model = std::make_unique<TBattleScreenModel>();
  return *model;
}

// UnitRules is dereferenced unchecked, so it must be set first; a null Rules falls back to one
// static default set that outlives the call.
TBattle Battle_Current() {
  TBattleScreenModel& model = BattleModel();
  static TBattleRules noRules{};
  return TBattle{model.Record, *model.UnitRules, model.Rules ? *model.Rules : noRules, model.Siege,
                 model.Hooks};
}

TBattleScreenCalls BattleCalls;

int32_t BattleOpponent = 0;
int32_t BattleSideA = 1, BattleSideB = 2;
TBattleTerrain ArenaKind{0, 0};
std::string ArenaName;
bool ArenaIsSiege = false;
// Atomic, so one thread can poll the state while another advances it.
std::atomic<int32_t> BattleLoadState{0};
int32_t ArenaLoadEstimate = 0, ModelsLoadEstimate = 0;
int64_t LoadCounterStart = 0, LoadProgress = 0;
int32_t BarSprite = -1;
bool ArenaInUse = false;

std::vector<TPersRenderAnimationData> HeroModels, EnemyModels;
std::vector<TUnitMarker> HeroMarkers, EnemyMarkers, CellMarkers;
// -1 means no mesh, since 0 could be a real index.
int32_t DirectionArrow = -1;

uint8_t BattleStepState = 0;
TBattleTurn CurrentTurn;
int32_t AwaitingSide = 0, AwaitingUnit = 0;
bool FastResolveRequested = false;
uint8_t AnimationsDoneLatch = 0;
int32_t BattleAmbience = 0;
TComplexActionList ComplexActionList;
std::array<int32_t, BattleGroupCount> GroupStartTimes{};
std::vector<TBattleTurn> BattleDecisions;
int32_t BattleTurnsPlayed = 0;
int32_t BattleLastSide = 0, BattleLastUnit = 0;

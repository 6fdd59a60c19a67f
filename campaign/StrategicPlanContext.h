#pragma once
// Everything the scenario start, the movement and the strategic planning work on: the unit rules'
// context over the campaign, the clock's hooks they fill, the economy's services they serve, and
// the outside services they call (the map scene, the terrain, the battle forecast). The game holds
// one; a test or a benchmark builds its own. The hooks bound at scenario start point into it, so
// it must outlive the game it starts.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "campaign/EconomyServices.h"
#include "campaign/EquipmentOps.h"
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"

struct TParallelizer;

// One unit of a forecast side after the simulated battle: its battle state (0 and 2 standing,
// 3, 4, 5 out of the fight in their ways) and its health against its full health.
struct TBattleForecastUnit {
  uint8_t State = 0;
  int32_t Health = 0;
  int32_t FullHealth = 0;
};
struct TBattleForecastSide {
  int32_t StartCount = 0;                  // battle units 1..StartCount
  std::vector<TBattleForecastUnit> Units;  // unit k at [k - 1]
};
struct TForecastOutcome {
  uint8_t Side1Outcome = 1;  // 0: side 1 won
  TBattleForecastSide Sides[2];
};
// Prepares side 1 from army a and side 2 from the target (an army, or -b for building b's garrison
// with its assault values), simulates the battle on copies and tells how it ended. The battle
// library fills it; false when the battle could not be fought out.
using TBattleForecastHook = std::function<bool(int32_t army, int32_t target, TForecastOutcome& forecast)>;
// A forecast asked for before the plans of a step start.
struct TForecastJob {
  int32_t Army = 0;
  int32_t Target = 0;  // an army, or -b for building b
  bool Done = false;   // the outcome is filled
  bool Taken = false;  // a plan used it
  TForecastOutcome Outcome;
};
// Fights the forecasts it can side by side and marks them done; a forecast it leaves undone is
// fought by its plan in turn (battles that draw the shared random generator keep their order).
using TBattleForecastBatchHook = std::function<void(std::vector<TForecastJob>& jobs)>;

struct TStrategicServices {
  // Real milliseconds that time the turns; empty: the game's TimeSource.
  std::function<uint32_t()> TimeSource;
  // Puts the position on the terrain surface (or on a bridge); empty: the height stays.
  std::function<void(float (&position)[3])> Land_PointOnSurface;
  // Places the army's model on the map again.
  std::function<void(int32_t army)> MapScene_UpdateArmy;
  TBattleForecastHook Battle_Forecast;
  // Empty: every forecast is fought when its plan asks for it.
  TBattleForecastBatchHook Battle_ForecastBatch;
  // The loading progress counter: one step per army at scenario start.
  std::function<void()> Loading_Progress;
  // When set (two workers or more), the waves of the armies planned in one step run side by side
  // on these workers; the plans come out as if made one after another.
  TParallelizer* Workers = nullptr;
  // Watches on the plans (the editor's map AI test): army a's plan starts, and each target it
  // scores other than 0 (an army, or -b for building b). Empty: nobody watches.
  std::function<void(int32_t army)> Plan_Started;
  std::function<void(int32_t army, int32_t target, int32_t score)> Plan_TargetScored;
};

// Work grids over the path grid for waves that run side by side: a penalty grid for each plan of
// a batch and, per worker, a distance grid with its work area. Memory only.
struct TPlanWaveSlots {
  // A batch holds this many plans per worker, so that workers done early take the next wave, and
  // at least MinBatchPlans: every batch waits for its longest wave, and with 12 plans a batch on
  // four workers the slowest step of a world of 240 armies took a fifth longer in those waits.
  static constexpr int32_t PlansPerWorker = 3;
  static constexpr int32_t MinBatchPlans = 32;

  TPlanWaveSlots() = default;
  TPlanWaveSlots(const TPlanWaveSlots&) = delete;
  TPlanWaveSlots& operator=(const TPlanWaveSlots&) = delete;
  ~TPlanWaveSlots() { Clear(); }
  // The grids for that many workers over grid, made anew (true) when the grid or the count changed.
  bool Fit(TPF_Grid* grid, int32_t workers);
  void Clear();
  // The work grids of worker index (the pool may call its last worker for two indexes).
  const TPF_Map& WorkerMap(int32_t index) const {
    return WorkerMaps[std::min<size_t>(size_t(index), WorkerMaps.size() - 1)];
  }

  std::vector<TPF_Map> WorkerMaps;
  std::vector<TPF_Grid*> Penalties;
  // 1 while the penalty grid of that slot holds only 1s (the reset a plan starts with).
  std::vector<uint8_t> PenaltiesReset;
  const TPF_Grid* Grid = nullptr;
  int32_t Width = 0, Height = 0;
};

struct TStrategicAI {
  TUnitContext& Units;
  TCampaignHooks& Hooks;  // the hooks Units.Campaign.Hooks refers to
  TEconomyServices Economy{};
  TStrategicServices Services{};
  TPlanWaveSlots WaveSlots;
  // The forecasts fought ahead for the plans of the running step.
  std::vector<TForecastJob> ForecastsAhead;

  TCampaign& Campaign() const { return Units.Campaign; }
  TCampaignState& State() const { return Units.Campaign.State; }
};

// The loop bound for retried random draws that normal play never reaches.
constexpr int32_t Strategic_MaxDrawTries = 1000;

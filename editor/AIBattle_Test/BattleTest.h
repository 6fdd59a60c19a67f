#pragma once
// The battle test's work without a window: the set-up edits of placement mode (units made
// battle-ready, placed, removed, levelled and armed, a side's front row filled, the disposition
// marks), the switch between placement and battle mode, and the battle loop as a state machine
// that the window's timer steps. The window keeps only its controls; every state the handlers
// share lives here, and the window talks to a running loop only through the request flags.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattleState.h"
#include "battle/TurnOrder.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "editor/AIBattle_Test/BattleTestSetup.h"

// The one set-up of the editor: it outlives the window and is reused at the next opening; the map
// AI test builds both armies into it.
TBattleTestSetup& BattleTestSetup();

// The set-up's unit and type maps built again from the two armies' own cells (the map AI test's
// armies); the weapon and level maps stay. The count copies are set equal to the count.
void BattleTest_CellsFromArmies(TBattleTestSetup& setup);

// What the battle test reads of the editor.
struct TBattleTestContext {
  const TUnitRules* UnitRules = nullptr;  // rules tables and the strategic options
  // Reads the battle rule constants (Load_BattleAIOptions); none: the rules stay as they are.
  std::function<void(TBattleRules& rules)> LoadRules;
  std::function<int32_t(int32_t unitType)> DefaultWeapon;  // none: 0
  // Milliseconds for the loop's delays; none: the game's TimeSource.
  std::function<uint32_t()> Clock;
  // The battle computer opponent; none: AI_ChooseAction.
  TBattleDecide Decide;
  bool English = false;  // the title and result texts in English
};

// Positions of the window's switches that the work reads (the window writes them as they move).
struct TBattleTestSwitches {
  int32_t SetArmy = 0;  // 0 by row, 1 side 2, 2 side 1
  bool TestDisposition = false;
  int32_t Run = 0;                       // 0 paused, 1 running
  int32_t Speed = 2;                     // 0 no delay, 1 one second, 2 pause after every decision
  std::array<int32_t, 2> AILevel{};      // side 1, side 2: 0..3 levels, 4 manual control
  std::array<int32_t, 2> AIMode{};       // 0 attacking (flag 3 set), 1 defending
  std::array<int32_t, 2> BattleField{};  // 2..4 the side defends a fortification
  int32_t ArenaRelief = 0;               // row of the relief list
  int32_t Time = 0;                      // row of the time-of-day list
};

// Card zones of a placement click (card coordinates).
inline bool BattleTest_WeaponIconHit(int32_t X, int32_t Y) { return X < 16 && Y > 48 && Y < 64; }
inline bool BattleTest_LevelIconHit(int32_t X, int32_t Y) {
  return X >= 38 && X <= 54 && Y >= 98 && Y <= 114;
}

// What a placement click did; the window redraws and, for WeaponMenu, pops the weapon menu up.
enum class TPlacementClick : uint8_t { Nothing, Placed, LevelChanged, WeaponMenu, Removed };

// What the battle loop shows; the window fills these, a test may leave any empty.
struct TBattleRunView {
  std::function<void(const std::string& title)> SetTitle;  // UTF-8
  std::function<void()> ClearHints;                        // the hints of all cards
  std::function<void()> BuildActionList;                   // the acting unit's actions
  // DrawField (x, y, target unit, target side, acting unit, acting side).
  std::function<void(int32_t x, int32_t y, int32_t targetUnit, int32_t targetSide, int32_t unit,
                     int32_t side)>
      DrawField;
  std::function<void(int32_t x, int32_t y)> PointAtCell;
  std::function<void(int32_t position)> SetRunSwitch;   // the loop moved sbRun (already in Switches)
  std::function<void(bool enabled)> EnableStepButtons;  // sbRepeat, sbBegin, sbEnd
  std::function<void()> ShowLosses;                     // LabelLostHit1/2 from the state's sides
  std::function<void()> ShowEnd;  // strength, losses and experience labels after the end
  std::function<void(const std::string& text)> ShowResult;  // the information box, UTF-8
};

// Where the loop stands between two steps.
enum class TBattleRunPhase : uint8_t {
  Idle,        // no loop
  WaitRun,     // step 2: waiting for sbRun (or a stop or end request)
  WaitManual,  // a manual turn waits for its decision
  WaitDelay,   // speed 1: the second after an AI decision
  WaitStep,    // speed 2: the pause after an AI decision
};
enum class TBattleRunStatus : uint8_t { Idle, Waiting, Ended, Stopped };

class TBattleTest {
 public:
  TBattleTest(TBattleTestSetup& setup, TBattleTestContext context);
  ~TBattleTest();
  TBattleTest(const TBattleTest&) = delete;
  TBattleTest& operator=(const TBattleTest&) = delete;

  TBattleTestSetup& Setup;
  TBattleTestContext Context;
  TBattleTestSwitches Switches;
  TBattleRunView View;

  // The test battle and what its rules read.
  std::unique_ptr<TBattleState> TestBattle;
  TBattleRules Rules;
  TSiegeInfo SiegeInfo{SiegeInfo_NoAssault, SiegeInfo_NoAssault, 0, 0, 0, {0, 0, 0}};
  TBattleHooks Hooks;
  TBattle Battle();  // the model's view of the test battle
  // Side 1 and side 2 as Battle_CalkResults left them.
  std::unique_ptr<std::array<TBattleArmy, 2>> BattleTestResults;

  TBattleTurn Turn;
  TCellMap DispositionMap{};
  bool BattleMode = false;
  bool Decided = false;
  bool StopRequest = false, EndRequest = false, RepeatRequest = false;
  bool KeepDumpAI = false;
  bool WeaponIconHit = false, LevelIconHit = false;
  int32_t SelSide = 0, SelUnit = 0;
  int32_t LevelStep = 0;
  std::vector<int32_t> UnitTypes;  // the unit type behind each row of the unit list
  int32_t ActionRow = -1;          // the selected row of the action list, -1 none
  TUnitChange Preview;

  // ---- placing and equipping ----
  // A battle-ready unit of a type (level 0..7, weapon choice code); personal seed only with the
  // option on.
  TUnit MakeUnit(int32_t type, uint8_t mode, int32_t level, int32_t weapon) const;
  // The side's army cleared and its front row (row -1 for side 1, row 1 for side 2) filled with
  // five units of the type; every other entry of that side is cleared from the cell maps.
  void FillSide(int32_t side, int32_t type, TBattleTestSetup& setup, int32_t weapon) const;
  // Rebuilds DispositionMap while the disposition switch is on.
  void MarkDisposition();
  // The side a unit placed on row x gets by sbSetArmy: 1, 2, or 0 none.
  int32_t PlacementSide(int32_t x) const;
  // A unit of the type onto the empty cell; false when nothing was added.
  bool PlaceUnit(int32_t x, int32_t y, int32_t type);
  // The unit on the cell removed, the later units of its side renumbered; false on an empty cell.
  bool RemoveUnit(int32_t x, int32_t y);
  // The unit on the cell becomes the selection; its level moves by step within 0..7.
  bool ChangeLevel(int32_t x, int32_t y, int32_t step);
  // ppWeaponClick: the selected unit re-armed with the weapon choice code.
  bool ChooseWeapon(int32_t weapon);
  // The placement branch of PanelInfoMouseDown on card (x, y) at card point (X, Y); selectedType
  // the unit list's entry (0: no row). Afterwards the count copies, disposition and totals hold.
  TPlacementClick PlacementClick(int32_t x, int32_t y, int32_t X, int32_t Y, int32_t selectedType);
  // The weapon choice code of the test placement: a random listed weapon kind of the type's, -1
  // when none; false (nothing drawn) for a type with more kinds than the list holds.
  bool TestWeaponChoice(int32_t type, int32_t& weapon) const;
  // sbSetArmyClick: the side's front row filled with the type and a random weapon.
  bool TestPlacement(int32_t side, int32_t type);
  // The sum of the side's units' strength without equipment (ShowStrengthTotals).
  int32_t StrengthTotal(int32_t side) const;

  // ---- files ----
  // sbNewClick's work: the set-up cleared, the disposition marks rebuilt.
  void ClearSetup();
  // sbOpenClick's work: the file loaded into the set-up (layout units made by MakeUnit), the dump's
  // AI settings kept, the disposition marks rebuilt. The message is shown when not empty.
  TBattleTestLoad OpenFile(std::string_view path, bool english = false);

  // ---- mode switch ----
  // Battle mode builds the test battle from the set-up; placement mode writes the cells back.
  void SwitchMode(bool battleMode);

  // ---- running ----
  // Starts the loop (or starts it again: a running one ends without results).
  void RunBattle();
  // One step of the loop: as far as it goes without waiting. The window's timer calls it while
  // the status is Waiting.
  TBattleRunStatus StepBattle();
  TBattleRunPhase Phase() const { return Phase_; }
  // Milliseconds the loop would like to sleep before the next step (0: at once).
  uint32_t NextStepDelay() const;
  // The handlers' work.
  void sbRunClick(int32_t position);
  void sbEndClick() { EndRequest = true; }
  void sbRepeatClick() { RepeatRequest = true; }
  void sbAILevelClick();
  void sbAIModeClick(int32_t side);
  // The fortification switch of the side moved to position.
  void sbButtonDefModeClick(int32_t side, int32_t position);
  void ApplyFieldMode();
  // The manual decision completed from the action list row; AI_FollowOrder's result.
  bool CompleteManualTurn();
  // The results of the battle so far (sbEditorClick).
  void CalkResults();
  // The end text of the information box, UTF-8.
  std::string ResultText() const;

 private:
  TBattleRunPhase Phase_ = TBattleRunPhase::Idle;
  uint32_t WaitStart_ = 0;
  int32_t Duration_ = 0;  // the timeline time of the steps of this turn
  bool Busy_ = false;     // the last pass found the acting unit still animating
  uint32_t Now() const;
  // The loop's pieces, by the steps of the loop.
  bool NextTurn();
  void ShowTurn();
  TBattleRunStatus StartTurn();
  void ResumeAfterManual();
  void Act();
  TBattleRunStatus AfterAction();
  TBattleRunStatus EndBattle();
};

// The AI settings of a side by its level switch position (manual control at 4).
void BattleTest_ApplyAILevel(TBattleArmy& side, int32_t sideNumber, int32_t position);
// Every unit placed on the field takes its cell from the unit map as its column and row.
void BattleTest_CellsToUnits(TBattleTestSetup& setup);
// The sides made ready for battle mode: army identifiers -1 and -2, every unit's base statistics
// (and the group after them) from its current ones. Battle mode starts from these sides.
void BattleTest_PrepareSides(TBattleTestSetup& setup);

// The text of a manual action's preview (UTF-8, lines split by "\n").
std::string BattleTest_PreviewText(const TUnitChange& change, bool english = false);

// The unit list: the used types passing filter f (0..12) sorted by UnitSortKey (selection sort, the
// first smallest first).
int32_t BattleTest_UnitSortKey(const TRulesTables& rules, int32_t type);
bool BattleTest_PassesFilter(const TUnit& type, int32_t filter);
std::vector<int32_t> BattleTest_UnitList(const TRulesTables& rules, int32_t filter);

#pragma once
// The map AI test without a window: the set-up of a rebuild (seed, hero), the list of parties the
// two columns can follow, the step and its loop, the clock text, the event log, and the watches
// the test binds into the model (the weighed targets of the two followed armies, the live
// notices). The window (TestAImap) shows what this holds and forwards its clicks.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/AIMain_Test/MapAISession.h"

// What lasts from one opening of the window to the next.
struct TMapAITestUnit {
  std::array<int32_t, 2> SavedArmyIndex{0, 0};  // rows of the two lists at the last leaving, -1 none
  bool RestartPending = true;                   // the next step rebuilds the campaign first
  bool ShowLiveNotices = false;                 // the model shows captures and victories
};
TMapAITestUnit& MapAITest_Unit();

struct TMapAIParty {
  std::u16string Name;
  int32_t Value = 0;  // 0 the hero's army, n army n, -n building n
};

// What the loop asks of the window between steps.
struct TMapAILoopHooks {
  std::function<void()> AfterStep;        // the clock label and the map
  std::function<void()> RefreshPanels;    // the side panels
  std::function<void()> RefreshAll;       // the lists' change: panels and map
  std::function<void()> ProcessMessages;  // clicks take effect between steps
  std::function<void(int32_t position)> SetRunPosition;
};

class TMapAITest {
 public:
  explicit TMapAITest(TMapAISession& session);
  ~TMapAITest();
  TMapAITest(const TMapAITest&) = delete;
  TMapAITest& operator=(const TMapAITest&) = delete;

  TMapAISession& Session;
  TMapAITestUnit& Unit;
  TCampaignState& State() const { return Session.State; }
  // The model's captions (in the system code page) as wide texts.
  std::u16string ArmyCaption(int32_t army) const;
  std::u16string BuildingCaption(int32_t building) const;

  // Set-up of the next rebuild: the seed 0..99 (0 draws one) and the hero, 0 none or class 1..6.
  int32_t Seed = 0;
  int32_t HeroChoice = 0;
  std::u16string Caption = u"Тест ИИ карты";

  // The parties: row 0 the hero's army, then the named scenario armies, then the named buildings
  // with a garrison. ArmyIndexList holds the rows' values.
  std::vector<TMapAIParty> Parties;
  std::vector<int32_t> ArmyIndexList;
  void FillParties();
  // The row's value; false for a row outside the list.
  bool RowValue(int32_t row, int32_t& value) const;
  // The row that holds the value, -1 when none does.
  int32_t RowOf(int32_t value) const;
  // The army a party value stands for: a building's garrison army.
  int32_t PartyArmy(int32_t value) const;

  // The two columns: the selected rows (-1 none), the parties followed and their selected units.
  std::array<int32_t, 2> SelectedRow{-1, -1};
  std::array<int32_t, 2> TestedArmy{0, 0};
  std::array<int32_t, 2> SelectedUnit{1, 1};
  // The targets the AI weighed for each followed army at its last plan: score, blank, caption.
  std::array<std::vector<std::u16string>, 2> TargetList;
  // Takes the selection of side 1 or 2 (the lists' change): the followed party and its first unit.
  void TakeSelection(int32_t side);

  // The rebuild from the scenario with the set-up above.
  void Rebuild();
  // One game minute (rebuilding first when asked); the clock text follows.
  bool StepMinute();
  std::u16string ClockText = u"000 00:00";
  std::vector<std::u16string> EventLog;

  // The loop of the step buttons and the run: one loop at a time. A click while it runs only
  // changes what it does next.
  TMapAILoopHooks Loop;
  bool Running = false;
  void TurnClick(int32_t steps);
  void RunClick();
  void StopClick(int32_t tag);  // 1 pause, 2 stop (the next step rebuilds)
  bool InLoop() const { return inLoop_; }
  int32_t RunPosition() const { return runPosition_; }

  // Captures and victories while ShowLiveNotices is set; empty: they are not shown.
  std::function<void(const std::u16string& text)> ShowNotice;

 private:
  void RunLoop();
  void SetRunPosition(int32_t position);
  bool inLoop_ = false;
  bool runMode_ = false;
  int32_t pendingSteps_ = 0;
  int32_t runPosition_ = 0;
};

// Day, blank, hours and minutes of a game clock value: 2,000,000 gives "0 03:20".
std::u16string MapAITest_TimeText(int64_t clock);
// A number in decimal as a wide text.
std::u16string MapAITest_Number(int64_t value);

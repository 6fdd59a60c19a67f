/*
 * Steps a session's campaign a game minute at a time and gathers what a window shows of it: the
 * party list, the clock text, the event log and the targets weighed for two followed parties. The
 * constructor binds handlers into the session and the destructor takes them out again. Clicks only
 * set a few fields that RunLoop reads between steps. Since that loop lets messages through, a
 * click can arrive while it is still on the stack, and then it alters the loop instead of starting
 * a second one. A pending restart makes the next step rebuild the campaign first.
 */
#include "editor/AIMain_Test/MapAITest.h"

#include <cmath>
#include <limits>

#include "campaign/CampaignState.h"
#include "campaign/Descriptions.h"
#include "platform/System/CodePage.h"

namespace {

// Building b's scenario record lists a garrison.
bool HasGarrison(const TMapState& map, int32_t b) {
  // Buildings count from 1, and both the declared count and the real vector size bound the index.
  return b >= 1 && b <= map.MapBuildingCount && size_t(b) < map.MapBuildings.size() &&
         map.MapBuildings[size_t(b)].Services[1] != 0;
}

}  // namespace

std::u16string TMapAITest::ArmyCaption(int32_t army) const {
  return Narrow_ToWide(Army_Caption(Session.Campaign, army, 0));
}

std::u16string TMapAITest::BuildingCaption(int32_t building) const {
  return Narrow_ToWide(Building_Caption(Session.Campaign, building));
}

TMapAITestUnit& MapAITest_Unit() {
  static TMapAITestUnit unit;
  return unit;
}

std::u16string MapAITest_Number(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

std::u16string MapAITest_TimeText(int64_t clock) {
  const double minutes = std::nearbyint(double(clock) / 10000.0);
  // Clocks beyond 32 bits of minutes are not reached in a test; they read as its bound.
  const int64_t m = int64_t(std::clamp(minutes, double(std::numeric_limits<int32_t>::min()),
                                       double(std::numeric_limits<int32_t>::max())));
  // Minutes before zero wrap into the previous day: -10,000 ticks are minute -1, which gives 1439
  // here and -((1 + 1439) / 1440) = -1 for the day, so "-1 23:59".
  const int64_t inDay = ((m % 1440) + 1440) % 1440;
  const auto twoDigits = [](int64_t v) {
    return std::u16string{char16_t(u'0' + v / 10), char16_t(u'0' + v % 10)};
  };
  const int64_t day = m >= 0 ? m / 1440 : -((-m + 1439) / 1440);
  return MapAITest_Number(day) + u" " + twoDigits(inDay / 60) + u":" + twoDigits(inDay % 60);
}

TMapAITest::TMapAITest(TMapAISession& session) : Session(session), Unit(MapAITest_Unit()) {
  TStrategicServices& services = Session.Strategic.Services;
  // A new plan of a followed army empties its list first, so scores of two plans never mix; both
  // columns may follow the same army.
  services.Plan_Started = [this](int32_t army) {
    for (int32_t s = 0; s < 2; ++s)
      if (TestedArmy[s] == army) TargetList[s].clear();
  };
  services.Plan_TargetScored = [this](int32_t army, int32_t target, int32_t score) {
    for (int32_t s = 0; s < 2; ++s) {
      if (TestedArmy[s] != army) continue;
      // The sign tells the kind of target: 12 is army 12, -7 is building 7.
      const std::u16string caption = target >= 0 ? ArmyCaption(target) : BuildingCaption(-target);
      TargetList[s].push_back((score < 0 ? u" " : u"") + MapAITest_Number(score) + u" " + caption);
    }
  };
  TCampaignHooks& hooks = Session.Hooks;
  hooks.Building_OwnerChanged = [this](int32_t army, int32_t building, int32_t owner, bool back) {
    if (!Unit.ShowLiveNotices || !ShowNotice) return;
    ShowNotice(ArmyCaption(army) + (back ? u" возвратил себе " : u" захватил ") + BuildingCaption(building) +
               u" (владелец " + ArmyCaption(owner) + u")");
  };
  hooks.Battle_Won = [this](int32_t winner, int32_t loser) {
    if (!Unit.ShowLiveNotices || !ShowNotice) return;
    ShowNotice(ArmyCaption(winner) + u" победил " + ArmyCaption(loser));
  };
  Session.Driver.StoryEventDone = [this](int32_t event) {
    const auto& texts = Session.Map.StoryEventTexts;
    const std::u16string title = size_t(event) < texts.size() ? texts[size_t(event)].Title : std::u16string();
    EventLog.push_back(MapAITest_TimeText(State().GameClock) + u" " + title);
  };
}

TMapAITest::~TMapAITest() {
  // The handlers hold this object's address and the session outlives it, so a later step would
  // otherwise call into a destroyed test.
  Session.Strategic.Services.Plan_Started = nullptr;
  Session.Strategic.Services.Plan_TargetScored = nullptr;
  Session.Hooks.Building_OwnerChanged = nullptr;
  Session.Hooks.Battle_Won = nullptr;
  Session.Driver.StoryEventDone = nullptr;
}

void TMapAITest::FillParties() {
  const TMapState& map = Session.Map;
  Parties.clear();
  Parties.push_back({u"Отряд героя", 0});
  // Unnamed armies are skipped, so a row is not an army number; rows are turned into values
  // through ArmyIndexList.
  for (int32_t a = 1; a <= std::min(map.MapArmyCount, 250) && size_t(a) < map.ArmyTexts.size(); ++a)
    if (!map.ArmyTexts[size_t(a)].Name.empty()) Parties.push_back({Narrow_ToWide(map.ArmyTexts[size_t(a)].Name), a});
  for (int32_t b = 1; b <= std::min(map.MapBuildingCount, 1500) && size_t(b) < map.BuildingTexts.size(); ++b)
    if (!map.BuildingTexts[size_t(b)].Name.empty() && HasGarrison(map, b))
      Parties.push_back({Narrow_ToWide(map.BuildingTexts[size_t(b)].Name), -b});
  ArmyIndexList.clear();
  for (const TMapAIParty& party : Parties) ArmyIndexList.push_back(party.Value);
}

bool TMapAITest::RowValue(int32_t row, int32_t& value) const {
  if (row < 0 || size_t(row) >= ArmyIndexList.size()) return false;
  value = ArmyIndexList[size_t(row)];
  return true;
}

int32_t TMapAITest::RowOf(int32_t value) const {
  for (size_t r = 0; r < ArmyIndexList.size(); ++r)
    if (ArmyIndexList[r] == value) return int32_t(r);
  return -1;
}

int32_t TMapAITest::PartyArmy(int32_t value) const {
  return value < 0 ? Target_Index(State(), value) : value;
}

void TMapAITest::TakeSelection(int32_t side) {
  int32_t value = 0;
  // With no valid row the column goes on following its former party and unit.
  if (!RowValue(SelectedRow[size_t(side - 1)], value)) return;
  TestedArmy[size_t(side - 1)] = value;
  SelectedUnit[size_t(side - 1)] = 1;
}

void TMapAITest::Rebuild() {
  // Choice 0 starts the AI at army 1 and leaves the context's hero class; choice 2 passes first
  // army 0 and class 2.
  MapAISession_Start(Session, HeroChoice == 0 ? 1 : 0, HeroChoice == 0 ? Session.Context.HeroType : HeroChoice,
                     Seed);
  Unit.RestartPending = false;
  // Read after the start, so that a seed drawn for Seed 0 shows its actual number.
  Caption = u"Тест ИИ карты #" + MapAITest_Number(State().GameSeed);
}

bool TMapAITest::StepMinute() {
  if (Unit.RestartPending) Rebuild();
  const bool stepped = MapAISession_Step(Session);
  ClockText = MapAITest_TimeText(State().GameClock);
  return stepped;
}

void TMapAITest::SetRunPosition(int32_t position) {
  runPosition_ = position;
  if (Loop.SetRunPosition) Loop.SetRunPosition(position);
}

void TMapAITest::TurnClick(int32_t steps) {
  // Clicks add up: 5 more steps with 20 still pending make 25.
  if (inLoop_) {
    // The running loop takes the steps and ends after them.
    pendingSteps_ += steps;
    return;
  }
  pendingSteps_ = steps;
  runMode_ = false;
  Running = true;
  SetRunPosition(1);
  RunLoop();
}

void TMapAITest::RunClick() {
  if (inLoop_) {
    // The loop goes on as it was; the position is only sent again, so the window can put its run
    // button back in line.
    SetRunPosition(runPosition_);
    return;
  }
  pendingSteps_ = 0;
  runMode_ = true;
  Running = true;
  SetRunPosition(2);
  RunLoop();
}

void TMapAITest::StopClick(int32_t tag) {
  Running = false;
  pendingSteps_ = 0;
  if (tag == 2) Unit.RestartPending = true;
  // Inside a loop the position is reset by RunLoop itself once it has left.
  if (!inLoop_) SetRunPosition(0);
}

void TMapAITest::RunLoop() {
  inLoop_ = true;
  bool buttonSteps = false;
  while (Running) {
    // Pending steps come before the free run, so a step click during a run is served first.
    if (pendingSteps_ > 0) {
      buttonSteps = true;
      StepMinute();
      if (Loop.AfterStep) Loop.AfterStep();
      if (Loop.RefreshPanels) Loop.RefreshPanels();
      // Steps asked for during a run end the run once done.
      if (--pendingSteps_ == 0) Running = false;
    } else if (runMode_) {
      StepMinute();
      if (Loop.AfterStep) Loop.AfterStep();
      // A free run refreshes the panels only each 180 game minutes, as at clock 1,800,000; the
      // clock and map follow at every step.
      if (std::llrint(double(State().GameClock) / 10000.0) % 180 == 0 && Loop.RefreshAll) Loop.RefreshAll();
    } else {
      Running = false;
    }
    // Without this the window would not react during a run, and a stop click could not clear
    // Running.
    if (Loop.ProcessMessages) Loop.ProcessMessages();
  }
  inLoop_ = false;
  runMode_ = false;
  pendingSteps_ = 0;
  if (buttonSteps && Loop.RefreshAll) Loop.RefreshAll();
  SetRunPosition(0);
}

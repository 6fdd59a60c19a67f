// The sample scenarios' stories played headless by scripts of hero actions: the hero moves, enters
// buildings, meets armies, wins the battles the answers start and waits for the night, and the
// event screen carries out every event the story scan gives, in its window when the event's
// display byte asks for one. The campaign's second map starts from what the first one left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "campaign/CampaignClock.h"
#include "campaign/CarryOver.h"
#include "campaign/StoryConditions.h"
#include "campaign/StoryResults.h"
#include "campaign/StoryScan.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/CoatsAchievements.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/ScenarioReader.h"
#include "tests/campaign/HeadlessCampaign.h"
#include "tests/sampleworld/SampleRules.h"
#include "tools/ScenarioMaker/StoryNumbers.h"

namespace sampleworld {
namespace {

using TEvents = std::vector<int32_t>;

// One sample scenario started as a new game, with the hero's actions and the event screen.
struct TStoryGame : THeadlessCampaign {
  TGameData Data;
  TStoryContext Story{Units, Strategic.Economy};
  std::vector<std::string> Achievements;
  std::map<int32_t, int32_t> Answers;  // the player's answer per event; 0 when not given
  TEvents Shown, Silent;               // events carried out in the window or without it
  TEvents Battles;                     // armies an answer sent against the hero

  // Reads the scenario; the caller may put a kept hero in before Start.
  bool Read(const char* name) {
    Engine_ClearErrorText();
    SampleWorld_LoadRules(Data, *Rules);
    Load_Achievements(*Rules, Data);
    Story.Services.Steam_SetAchievement = [this](std::string_view uid) {
      Achievements.emplace_back(uid);
      return true;
    };
    TScenarioReadContext read;
    read.Data = &Data;
    read.Rules = Rules.get();
    return Map_ReadScenario(*Map, EnginePath("Scenarios") + "\\" + name + ".Zvl", read);
  }
  void Start(int32_t heroKind) {
    Context.HeroType = heroKind;
    // The stories start their battles themselves: the computer armies plan with a forecast that
    // every attack fails.
    Strategic.Services.Battle_Forecast = [](int32_t, int32_t, TForecastOutcome& forecast) {
      forecast.Side1Outcome = 1;
      return true;
    };
    StartCampaign();
  }

  // ---- The hero ------------------------------------------------------------------------------------
  void WaitUntil(int64_t day, int32_t hour) {
    const int64_t target = day * Clock_TicksPerDay + hour * Clock_TicksPerHour;
    while (State.GameClock < target) {
      int64_t step = std::min<int64_t>(Clock_MaxStepTicks, target - State.GameClock);
      GameClock_Advance(Campaign, step);
    }
  }
  void WaitForDay(int32_t days, int32_t hour) { WaitUntil(State.GameClock / Clock_TicksPerDay + days, hour); }
  void MoveHeroTo(float x, float z) {
    TGameArmy& hero = State.ArmyTable[0];
    hero.CellX = int16_t(std::lrint(x)), hero.CellY = int16_t(std::lrint(z));
  }
  void GoToPoint(int32_t p) { MoveHeroTo(Map->MapPoints[size_t(p)].X, Map->MapPoints[size_t(p)].Z); }
  void EnterBuilding(int32_t b) {
    MoveHeroTo(Map->MapBuildings[size_t(b)].X, Map->MapBuildings[size_t(b)].Z);
    State.ArmyTable[0].Building = b;
    State.ArmyTable[0].EnteredBuilding = 1;
  }
  void LeaveBuilding() { State.ArmyTable[0].Building = 0; }
  void Meet(int32_t a) { State.ContactArmy = a; }
  void WinBattle(int32_t a) {
    State.ArmyTable[size_t(a)].Defeated = 1;
    State.ArmyTable[size_t(a)].Victor = 0;
    State.ContactArmy = 0;
  }
  bool HeroLeads(int32_t type) {
    const TArmyUnits& roster = State.ArmyUnitsTable[0];
    for (int32_t p = 1; p <= State.ArmyTable[0].UnitCount; ++p)
      if (roster.Place(p).TypeIndex == type) return true;
    return false;
  }

  // ---- The event screen ----------------------------------------------------------------------------
  void Carry(int32_t e) {
    const TStoryState& story = State.Story;
    const uint8_t mode = Map->StoryEvents[size_t(e)].ChoiceMode;
    const auto answer = Answers.find(e);
    int32_t c = answer != Answers.end() ? answer->second : 0;
    if (mode != 2 && story.EventVariantChosen) c = story.EventVariantIndex;
    const uint8_t display = Map->StoryEvents[size_t(e)].HasText;
    (display == 1 || display == 3 ? Shown : Silent).push_back(e);
    State.Story.MapResultList.clear();
    StoryEvent_Execute(Story, e, c);
    for (const TMapResult& r : story.MapResultList)
      if (r.Kind == 4) Battles.push_back(r.Value);
    EXPECT_EQ(Engine_ErrorText(), "") << "event " << e;
  }
  // The chain the map screen asks for after a step: every event due, until none is.
  TEvents Run() {
    TEvents fired;
    for (int32_t guard = 0; guard < 32; ++guard) {
      const int32_t e = StoryEvent_ScanAll(Campaign);
      if (e == 0) break;
      fired.push_back(e);
      Carry(e);
    }
    return fired;
  }
  // The building screen: the player opens an event the building offers.
  bool Open(int32_t e) {
    Run();
    const auto& offered = State.Story.BuildingOfferedEvents;
    if (std::find(offered.begin(), offered.end(), e) == offered.end()) return false;
    StoryEvent_PickVariant(Campaign, e);
    StoryEvent_CollectNext(Campaign, e);
    Carry(e);
    return true;
  }
  // The answer list of an offered event shows a follow-up; the player picks it first.
  bool OpenFollowUp(int32_t parent, int32_t f) {
    Run();
    StoryEvent_PickVariant(Campaign, parent);
    StoryEvent_CollectNext(Campaign, parent);
    const auto& pending = State.Story.PendingFollowUps;
    if (std::find(pending.begin(), pending.end(), f) == pending.end()) return false;
    Carry(f);
    return true;
  }
};

using namespace story;

using namespace story::sample;

struct SampleStoryRun : ::testing::Test {
  std::unique_ptr<TStoryGame> Game = std::make_unique<TStoryGame>();
  void SetUp() override {
    ASSERT_TRUE(Game->Read("Sample")) << Engine_ErrorText();
    Game->Start(6);  // the baroness
    ASSERT_EQ(Engine_ErrorText(), "");
  }
  void TearDown() override { Engine_ClearErrorText(); }
  // The opening of the story, to the meeting with Red Gerd.
  void PlayToGerd() {
    TStoryGame& g = *Game;
    EXPECT_EQ(g.Run(), TEvents{Commission});
    g.EnterBuilding(Millbrook);
    EXPECT_TRUE(g.Open(Smoke));
    g.LeaveBuilding();
    g.GoToPoint(Ford);
    EXPECT_EQ(g.Run(), TEvents{Tracks});
    g.Meet(RedHand);
    EXPECT_EQ(g.Run(), TEvents{Gerd});
  }
};

TEST_F(SampleStoryRun, TheBorderRoadIsPlayedToItsVictoryWithEveryEventInItsWindow) {
  TStoryGame& g = *Game;
  // Red Gerd leads his gang: the named character stands at the head of its roster.
  const TUnit& gerd = g.State.ArmyUnitsTable[RedHand].Place(1);
  EXPECT_EQ(gerd.TypeIndex, -1);
  EXPECT_EQ(g.Rules->UnitTypeTable[-1].TagName.Get(), "RedGerd");
  EXPECT_EQ(gerd.Name.Get(), "Red Gerd");

  PlayToGerd();
  EXPECT_EQ(g.Battles, TEvents{RedHand});  // the first answer draws steel
  g.WinBattle(RedHand);
  EXPECT_EQ(g.Run(), TEvents{GangBroken});
  g.EnterBuilding(Millbrook);
  EXPECT_TRUE(g.Open(SeedCorn));
  EXPECT_EQ(g.State.BuildingStateTable[Millbrook].OwnerArmy, 0);
  // The villages' trust has grown past what their slingers ask.
  EXPECT_EQ(g.Run(), TEvents{VillagesStand});
  g.LeaveBuilding();
  g.WaitForDay(1, 14);
  EXPECT_EQ(g.Run(), TEvents{Letter});
  g.EnterBuilding(Greywall);
  EXPECT_TRUE(g.OpenFollowUp(Court, Bounty));  // the bounty on the gang, asked first
  EXPECT_TRUE(g.Open(Court));
  g.LeaveBuilding();
  g.GoToPoint(Shrine);
  g.WaitForDay(1, 23);
  // The marsh lights force the Barrow King's coming in the same night.
  EXPECT_EQ(g.Run(), (TEvents{MarshLights, TheBarrowKing}));
  EXPECT_EQ(g.Battles, (TEvents{RedHand, BarrowKing}));
  g.WinBattle(BarrowKing);
  EXPECT_EQ(g.Run(), TEvents{Dawn});
  EXPECT_EQ(g.Map->ScenarioHeader.VictoryEvent, Dawn * 10);
  EXPECT_EQ(g.Achievements, std::vector<std::string>{"ACH_LICH_SLAIN"});
  // Every event of the main chain fired once, and every one opened the window.
  for (int32_t e = Commission; e <= Dawn; ++e)
    EXPECT_EQ(g.State.StoryEventStates[size_t(e)].FireCount, 1) << e;
  EXPECT_TRUE(g.Silent.empty());
  EXPECT_EQ(g.Shown.size(), 13u);
}

TEST_F(SampleStoryRun, PayingRedGerdOnlyPutsTheFightOffForADay) {
  TStoryGame& g = *Game;
  g.Answers[Gerd] = 1;
  PlayToGerd();
  EXPECT_TRUE(g.Battles.empty());
  const int32_t gold = g.State.ArmyTable[0].Gold;
  g.WaitForDay(0, 23);
  EXPECT_EQ(g.Run(), TEvents{});
  g.WaitForDay(1, 12);
  EXPECT_EQ(g.Run(), TEvents{TollNotEnough});
  EXPECT_EQ(g.Battles, TEvents{RedHand});
  g.WinBattle(RedHand);
  EXPECT_EQ(g.Run(), TEvents{GangBroken});
  EXPECT_GT(g.State.ArmyTable[0].Gold, gold);
}

TEST_F(SampleStoryRun, TheVillagesAskTheirOwnFavours) {
  TStoryGame& g = *Game;
  EXPECT_EQ(g.Run(), TEvents{Commission});
  g.EnterBuilding(Millbrook);
  EXPECT_TRUE(g.Open(Smoke));
  const int32_t trust = g.Map->EventVariableValues[Trust];
  // The ferryman's girl needs the draught every hero sets out with.
  g.EnterBuilding(Ashford);
  EXPECT_TRUE(g.Open(FerrymansDaughter));
  EXPECT_EQ(g.State.ArmyTable[0].ItemCount, 0);
  g.LeaveBuilding();
  // At harvest time the militia ask to go home; a yes lets two of them go.
  const int32_t militia = Unit_FindByTag(*g.Rules, "Militia");
  auto militiamen = [&] {
    int32_t count = 0;
    for (int32_t p = 1; p <= g.State.ArmyTable[0].UnitCount; ++p)
      count += g.State.ArmyUnitsTable[0].Place(p).TypeIndex == militia;
    return count;
  };
  const int32_t before = militiamen();
  g.WaitForDay(3, 10);
  EXPECT_EQ(g.Run(), TEvents{Harvest});
  EXPECT_EQ(militiamen(), before - 2);
  EXPECT_EQ(g.Map->EventVariableValues[Trust], trust + 2);
  EXPECT_EQ(g.Shown, (TEvents{Commission, Smoke, FerrymansDaughter, Harvest}));
}

// ---- The campaign --------------------------------------------------------------------------------
using namespace story::saltroad;
using namespace story::river;

TEST(CampaignStoryRun, TheSaltRoadCarriesItsChoicesAcrossTheRiver) {
  auto a = std::make_unique<TStoryGame>();
  ASSERT_TRUE(a->Read("CampaignA")) << Engine_ErrorText();
  a->Start(2);  // the mystic
  EXPECT_EQ(a->Run(), TEvents{SaltRoad});
  a->EnterBuilding(Town);
  EXPECT_TRUE(a->Open(KnightAtTheAnchor));
  EXPECT_TRUE(a->HeroLeads(-1));  // Sir Aldric rides with the hero
  a->LeaveBuilding();
  a->GoToPoint(Ford);
  EXPECT_EQ(a->Run(), TEvents{BrokenCart});
  a->EnterBuilding(FirstVillage);
  EXPECT_TRUE(a->Open(FernhollowQuiet));
  a->LeaveBuilding();
  // The envoy is bought free: the smugglers go, and the envoy tells his tale at once.
  a->Answers[SaltBrothers] = 1;
  a->Meet(Smugglers);
  EXPECT_EQ(a->Run(), (TEvents{SaltBrothers, BoughtFreedom, EnvoysTale}));
  a->EnterBuilding(Castle);
  a->Answers[RavenholdsAnswer] = 1;  // the ring goes to the king with the hero
  EXPECT_TRUE(a->Open(RavenholdsAnswer));
  a->LeaveBuilding();
  a->WaitForDay(1, 23);
  EXPECT_EQ(a->Run(), TEvents{Wolves});
  a->WinBattle(WolfPack);
  EXPECT_EQ(a->Run(), TEvents{ByTheFire});
  a->MoveHeroTo(a->Map->MapBuildings[Bridge].X, a->Map->MapBuildings[Bridge].Z + 8);
  EXPECT_EQ(a->Run(), TEvents{Kingsbridge});
  EXPECT_EQ(a->Map->ScenarioHeader.NextMapEvents[0], Kingsbridge * 10);
  EXPECT_EQ(a->Shown.size(), 11u);
  EXPECT_TRUE(a->Silent.empty());
  Hero_StoreCarryOver(a->Units);

  auto b = std::make_unique<TStoryGame>();
  ASSERT_TRUE(b->Read("CampaignB")) << Engine_ErrorText();
  b->State.HeroCarryOver = a->State.HeroCarryOver;
  b->State.CarryOverPresent = 1;
  a.reset();
  b->Start(2);
  Hero_ApplyCarryOver(b->Units);
  ASSERT_EQ(Engine_ErrorText(), "");
  const auto& values = b->Map->EventVariableValues;
  EXPECT_EQ(values[Spared], 1);
  EXPECT_EQ(values[Proof], 2);
  EXPECT_EQ(values[Regard], 3);
  EXPECT_TRUE(b->HeroLeads(-1));  // Aldric came along, known by his tag
  // The spared smugglers pick the opening's variant.
  EXPECT_EQ(b->Run(), TEvents{AcrossTheRiver});
  EXPECT_TRUE(b->State.Story.EventVariantChosen);
  EXPECT_EQ(b->State.Story.EventVariantIndex, 1);
  b->EnterBuilding(Town);
  EXPECT_FALSE(b->Open(AldricReturns));  // he is already here
  b->EnterBuilding(ThirdVillage);
  EXPECT_TRUE(b->Open(Lastwatch));
  b->EnterBuilding(FirstVillage);
  EXPECT_TRUE(b->Open(OakhurstBanner));
  b->LeaveBuilding();
  b->WinBattle(TaxMen);
  EXPECT_EQ(b->Run(), TEvents{OakhurstFree});
  b->EnterBuilding(SecondVillage);
  // The king's ring, carried over as the envoy's proof, makes the witch's gift.
  EXPECT_TRUE(b->OpenFollowUp(Witch, Warrant));
  EXPECT_TRUE(b->Open(Witch));
  b->LeaveBuilding();
  b->GoToPoint(Shrine);
  b->WaitForDay(1, 23);
  EXPECT_EQ(b->Run(), TEvents{Undercroft});
  b->WinBattle(OldCount);
  EXPECT_EQ(b->Run(), (TEvents{OldCountRests, CountMalric}));
  b->WinBattle(MalricsHost);
  EXPECT_EQ(b->Run(), TEvents{CountFalls});
  b->EnterBuilding(Castle);
  EXPECT_TRUE(b->Open(BlackwaterKeep));
  b->EnterBuilding(Town);
  EXPECT_TRUE(b->Open(BorderHolds));
  EXPECT_EQ(b->Map->ScenarioHeader.VictoryEvent, BorderHolds * 10);
  EXPECT_EQ(b->Battles, (TEvents{TaxMen, OldCount, MalricsHost}));
  EXPECT_EQ(b->Achievements, (std::vector<std::string>{"ACH_CASTLE_TAKEN", "ACH_CAMPAIGN_END"}));
  EXPECT_TRUE(b->Silent.empty());
  Engine_ClearErrorText();
}

}  // namespace
}  // namespace sampleworld

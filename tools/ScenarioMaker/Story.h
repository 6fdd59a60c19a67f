#pragma once
// A scenario's own story laid over the made world: the names and descriptions of its places and
// armies, its named characters, event variables and story events (requirements, choices,
// results), every text in English and Russian.
#include <cstdint>
#include <vector>

#include "tools/ScenarioMaker/ScenarioMaker.h"

namespace story {

inline TBiText T(const char16_t* eng, const char16_t* rus) { return {eng, rus}; }

// ---- Requirement rows ----------------------------------------------------------------------------
// Time windows of a date row.
enum : int32_t { AnyHour = 0, Daytime = 1, Evening = 5, Night = 6 };
// From the scenario's day on, every day, within the window.
TStoryRow FromDay(int32_t day, int32_t window = AnyHour);
// From the time an event-time result set on, every day, within the window.
TStoryRow WhenDue(int32_t window = AnyHour);
// Event done (any answer, or answer 1..n); groups: 0 all, 1 any, 2 exactly one.
TStoryRow Done(int32_t event, int32_t answer = 0, int32_t group = 0);
TStoryRow NotDone(int32_t event);
enum : int32_t { Below = 0, Above = 1, Equal = 2, NotEqual = 3 };
TStoryRow VariableIs(int32_t variable, int32_t comparison, int32_t value, int32_t group = 0);
TStoryRow Meets(int32_t army);
TStoryRow BeatenByHero(int32_t army);
TStoryRow HeroOwns(int32_t building);
TStoryRow Carries(int32_t item, int32_t count = 1);
// Healthy units of a type in the hero's army, at least count.
TStoryRow HasUnits(int32_t type, int32_t count);
TStoryRow Lacks(int32_t type);  // no living unit of the type in the hero's army
// The hero inside a building: offered there when the event waits for the player.
TStoryRow InBuilding(int32_t building);
TStoryRow NearPoint(int32_t point, int32_t distance);
TStoryRow NearBuilding(int32_t building, int32_t distance);
TStoryRow HeroArmyAbove(int32_t units);  // living units
// Two factions' standing below a value.
TStoryRow FactionsBelow(int32_t group, int32_t towards, int32_t value);
// Shown as an extra answer of its parent's window.
TStoryRow FollowUpOf(int32_t parent);

// ---- Result rows -------------------------------------------------------------------------------
TStoryRow Gold(int32_t amount);
TStoryRow Experience(int32_t amount);
TStoryRow GiveItem(int32_t item, int32_t count = 1);
TStoryRow TakeItem(int32_t item, int32_t count = 1);
// Hire classes: 0 recruit, 3 companion.
TStoryRow JoinHero(int32_t type, int32_t count, int32_t hireClass);
TStoryRow LeaveHero(int32_t type, int32_t count);
TStoryRow SetVariable(int32_t variable, int32_t value);
TStoryRow AddVariable(int32_t variable, int32_t value);
TStoryRow AttacksHero(int32_t army);
TStoryRow ArmyToPoint(int32_t army, int32_t point);    // moved there at once
TStoryRow ArmyGuards(int32_t army, int32_t building);  // sent to the building
TStoryRow ArmyLeaves(int32_t army);
TStoryRow ArmyWounded(int32_t army, int32_t amount);
TStoryRow BuildingTo(int32_t building, int32_t army);
TStoryRow IncomeDue(int32_t building);
TStoryRow OpenAfter(int32_t event, int32_t days, int32_t hours);
TStoryRow FactionsCloser(int32_t group, int32_t towards, int32_t amount);
TStoryRow FactionsApart(int32_t group, int32_t towards, int32_t amount);
TStoryRow ShowPoint(int32_t point);
TStoryRow Forces(int32_t event);
TStoryRow HeroRests(int32_t hours);
TStoryRow HeroHealed(int32_t amount);
TStoryRow HeroWounded(int32_t amount);
TStoryRow HeroSentTo(int32_t building);
TStoryRow Achievement(int32_t index);
// Read by the journal screen: the quest of an event done, a line of it, a marker on the minimap.
TStoryRow QuestDone(int32_t questEvent);
TStoryRow QuestFailed(int32_t questEvent);
TStoryRow QuestLine(int32_t questEvent);
TStoryRow MarkBuilding(int32_t building);
TStoryRow MarkPoint(int32_t point);
TStoryRow MarkArmy(int32_t army);

// ---- The story -----------------------------------------------------------------------------------
struct TChoice {
  TBiText Text;    // the answer of the list (choice mode 2), else the variant's name
  TBiText Answer;  // shown after the choice is taken; may be empty
  std::vector<TStoryRow> Results;
  int32_t Value = 0;  // weight, variable value or gold of the automatic modes
};

enum : uint8_t { OneOutcome = 0, YesNo = 1, List = 2, ByChance = 3, ByVariable = 4 };

struct TEvent {
  TBiText Title, Text, Journal;
  uint8_t ChoiceMode = OneOutcome;
  bool PlayerSelects = false;
  bool Quest = false;    // its choices open a quest of the journal, else a journal note
  int32_t Variable = 0;  // read by ByVariable
  std::vector<TStoryRow> Requires;
  std::vector<TChoice> Choices;
  int8_t Display = -1;  // 1 the event window, 0 carried out unseen, -1 the story's own
};

struct TPlace {
  TBiText Name, Description;
};
struct TArmy {
  TBiText Name, Leader, Description;
};
struct TCharacter {
  const char* Tag;  // of the editor's named characters, which give the record
  TBiText Name, Description;
  int32_t LeadsArmy = 0;  // the army whose leader the character is, 0 none
};

struct TScenarioStory {
  std::vector<TPlace> Buildings;  // every building of the map, in order
  std::vector<TArmy> Armies;      // every army, in order
  std::vector<TBiText> Points;    // every event point
  std::vector<TCharacter> Characters;
  std::vector<TBiText> Variables;  // 1..n
  std::vector<TEvent> Events;      // 1..n
  int32_t VictoryEvent = 0;
  uint8_t EventDisplay = 0;  // of the events that name none
};

// What the stories name in the rules.
int32_t Story_Unit(const TRulesTables& rules, const char* tag);
int32_t Story_Item(const TRulesTables& rules, const char* englishName);

// Replaces the made scenario's texts, events, variables and named characters with the story's,
// and offers the three heroes.
void Story_Apply(const TScenarioStory& story, const TRulesTables& rules, TMapScenario& map,
                 TScenarioTexts& texts);

// The stories of the sample scenarios.
void SampleStory(const TRulesTables& rules, TMapScenario& map, TScenarioTexts& texts);
void CampaignAStory(const TRulesTables& rules, TMapScenario& map, TScenarioTexts& texts);
void CampaignBStory(const TRulesTables& rules, TMapScenario& map, TScenarioTexts& texts);

}  // namespace story

// The rows of the story rules by what they mean, and the story laid over a made scenario.
#include "tools/ScenarioMaker/Story.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "campaign/StoryConditions.h"
#include "campaign/StoryResults.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/Units.h"
#include "platform/System/CodePage.h"

namespace story {
namespace {

// Kind, the bytes +1..+4 and the values +8, +12, +16 of a row.
TStoryRow Row(uint8_t kind, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t v8, int32_t v12 = 0,
              int32_t v16 = 0) {
  TStoryRow r{};
  r.Kind = kind;
  r.Params[0] = uint8_t(b1), r.Params[1] = uint8_t(b2), r.Params[2] = uint8_t(b3);
  r.SubKind = uint8_t(b4);
  r.Values[0] = v8, r.Values[1] = v12, r.Values[2] = v16;
  return r;
}

[[noreturn]] void Fail(const std::string& what) { throw std::logic_error("ScenarioMaker story: " + what); }

}  // namespace

TStoryRow FromDay(int32_t day, int32_t window) { return Row(rqDateTime, 0, 0, 0, 0, day, 1, window); }
TStoryRow WhenDue(int32_t window) { return Row(rqDateTime, 2, 0, 0, 0, 0, 1, window); }
TStoryRow Done(int32_t event, int32_t answer, int32_t group) {
  return Row(rqEventDone, group, answer, 0, 0, event);
}
TStoryRow NotDone(int32_t event) { return Row(rqEventDone, 0, 0, 0, 0, -event); }
TStoryRow VariableIs(int32_t variable, int32_t comparison, int32_t value, int32_t group) {
  return Row(rqVariable, group, comparison, 0, 0, variable, value);
}
TStoryRow Meets(int32_t army) { return Row(rqArmyMet, 0, 0, 0, 0, army); }
TStoryRow BeatenByHero(int32_t army) { return Row(rqArmyFate, 0, 0, 0, 0, army); }
TStoryRow HeroOwns(int32_t building) { return Row(rqBuildingOwner, 0, 0, 0, 0, building); }
TStoryRow Carries(int32_t item, int32_t count) { return Row(rqItemCount, 0, count, 0, 0, item); }
TStoryRow HasUnits(int32_t type, int32_t count) { return Row(rqUnitCount, 0, count, 0, 1, type); }
TStoryRow Lacks(int32_t type) { return Row(rqUnitCount, 0, 1, 1, 1, type); }
TStoryRow InBuilding(int32_t building) { return Row(rqCalculation, 0, 0, 0, 6, 0, building, 0); }
TStoryRow NearPoint(int32_t point, int32_t distance) {
  return Row(rqCalculation, 1, 0, 0, 0, 0, point, distance);
}
TStoryRow NearBuilding(int32_t building, int32_t distance) {
  return Row(rqCalculation, 0, 0, 0, 0, 0, building, distance);
}
TStoryRow HeroArmyAbove(int32_t units) { return Row(rqHeroValue, 0, Above, 0, 0, 3, units); }
TStoryRow FactionsBelow(int32_t group, int32_t towards, int32_t value) {
  return Row(rqDiplomacy, 0, 0, 0, 0, group, towards, value);
}
TStoryRow FollowUpOf(int32_t parent) { return Row(rqFollowUp, 0, 0, 0, 0, parent); }

TStoryRow Gold(int32_t amount) { return Row(rsGold, 0, 0, 0, 0, amount); }
TStoryRow Experience(int32_t amount) { return Row(rsExperience, 0, 0, 0, 0, amount); }
TStoryRow GiveItem(int32_t item, int32_t count) { return Row(rsItems, 0, 0, count, 0, item); }
TStoryRow TakeItem(int32_t item, int32_t count) { return Row(rsItems, 0, 1, count, 0, item); }
TStoryRow JoinHero(int32_t type, int32_t count, int32_t hireClass) {
  return Row(rsUnits, 0, 0, count, hireClass, type);
}
TStoryRow LeaveHero(int32_t type, int32_t count) { return Row(rsUnits, 0, 1, count, 0, type); }
TStoryRow SetVariable(int32_t variable, int32_t value) {
  return Row(rsVariable, 0, 2, 0, 0, variable, value);
}
TStoryRow AddVariable(int32_t variable, int32_t value) {
  return Row(rsVariable, 0, 0, 0, 0, variable, value);
}
TStoryRow AttacksHero(int32_t army) { return Row(rsArmy, 4, 0, 0, 0, army); }
TStoryRow ArmyToPoint(int32_t army, int32_t point) { return Row(rsArmy, 5, 0, 2, 0, army, point); }
TStoryRow ArmyGuards(int32_t army, int32_t building) { return Row(rsArmy, 2, 0, 1, 5, army, building); }
TStoryRow ArmyLeaves(int32_t army) { return Row(rsArmy, 1, 0, 0, 0, army); }
TStoryRow ArmyWounded(int32_t army, int32_t amount) { return Row(rsArmy, 7, 0, 0, 0, army, amount); }
TStoryRow BuildingTo(int32_t building, int32_t army) { return Row(rsBuilding, 7, 0, 0, 0, building, army); }
TStoryRow IncomeDue(int32_t building) { return Row(rsBuilding, 6, 0, 0, 0, building); }
TStoryRow OpenAfter(int32_t event, int32_t days, int32_t hours) {
  return Row(rsEventTime, 0, 0, hours, 0, event, days);
}
TStoryRow FactionsCloser(int32_t group, int32_t towards, int32_t amount) {
  return Row(rsDiplomacy, 0, 0, 0, 0, group, towards, amount);
}
TStoryRow FactionsApart(int32_t group, int32_t towards, int32_t amount) {
  return Row(rsDiplomacy, 0, 0, 0, 1, group, towards, amount);
}
TStoryRow ShowPoint(int32_t point) { return Row(rsPoint, 0, 2, 0, 0, point); }
TStoryRow Forces(int32_t event) { return Row(rsEvent, 0, 0, 0, 0, event); }
TStoryRow HeroRests(int32_t hours) { return Row(rsHero, 0, hours, 0, 0, 0); }
TStoryRow HeroHealed(int32_t amount) { return Row(rsHero, 8, 0, 0, 0, 0, amount); }
TStoryRow HeroWounded(int32_t amount) { return Row(rsHero, 9, 0, 1, 0, 0, amount); }
TStoryRow HeroSentTo(int32_t building) { return Row(rsHero, 2, 1, 0, 0, building); }
TStoryRow Achievement(int32_t index) { return Row(rsHero, 5, 0, 0, 0, index); }
TStoryRow QuestDone(int32_t questEvent) { return Row(rsQuest, 0, 0, 0, 0, questEvent); }
TStoryRow QuestFailed(int32_t questEvent) { return Row(rsQuest, 1, 0, 0, 0, questEvent); }
TStoryRow QuestLine(int32_t questEvent) { return Row(rsQuest, 3, 0, 0, 0, questEvent); }
TStoryRow MarkBuilding(int32_t building) { return Row(rsQuest, 2, 1, 0, 0, building); }
TStoryRow MarkPoint(int32_t point) { return Row(rsQuest, 2, 2, 0, 0, point); }
TStoryRow MarkArmy(int32_t army) { return Row(rsQuest, 2, 3, 0, 0, army); }

int32_t Story_Unit(const TRulesTables& rules, const char* tag) {
  const int32_t type = Unit_FindByTag(rules, tag);
  if (type < 1) Fail(std::string("no unit type ") + tag);
  return type;
}

int32_t Story_Item(const TRulesTables& rules, const char* englishName) {
  for (int32_t i = 1; i <= rules.ItemCount; ++i)
    if (rules.ItemTable[i].Name.Get() == englishName) return i;
  Fail(std::string("no item ") + englishName);
}

namespace {

// The editor's named character of the tag, made the scenario's character k.
TUnit NamedCharacter(const TRulesTables& rules, const char* tag) {
  for (int32_t k = 1; k <= MaxUnitTypes; ++k) {
    const TUnit& unit = rules.UnitTypeTable[-k];
    if (unit.TypeIndex == 0 && unit.BaseType == 0) break;
    if (unit.TagName.Get() == tag) return unit;
  }
  Fail(std::string("no named character ") + tag);
}

void ApplyPlaces(const TScenarioStory& story, TMapScenario& map, TScenarioTexts& texts) {
  if (int32_t(story.Buildings.size()) != map.MapBuildingCount)
    Fail("the story names " + std::to_string(story.Buildings.size()) + " of " +
         std::to_string(map.MapBuildingCount) + " buildings");
  if (int32_t(story.Armies.size()) != map.MapArmyCount)
    Fail("the story names " + std::to_string(story.Armies.size()) + " of " +
         std::to_string(map.MapArmyCount) + " armies");
  if (int32_t(story.Points.size()) != map.MapPointCount)
    Fail("the story tells " + std::to_string(story.Points.size()) + " of " +
         std::to_string(map.MapPointCount) + " points");
  texts.Buildings.clear(), texts.Armies.clear();
  for (const TPlace& p : story.Buildings) texts.Buildings.push_back({p.Name, TBiText{}, p.Description});
  for (const TArmy& a : story.Armies) texts.Armies.push_back({a.Name, a.Leader, a.Description});
  texts.Points = story.Points;
}

void ApplyCharacters(const TScenarioStory& story, const TRulesTables& rules, TMapScenario& map,
                     TScenarioTexts& texts) {
  map.NamedCharacterCount = int32_t(story.Characters.size());
  texts.Characters.clear();
  for (size_t k = 0; k < story.Characters.size(); ++k) {
    const TCharacter& c = story.Characters[k];
    TNamedCharacter& to = map.NamedCharacters[k + 1];
    to = TNamedCharacter{};
    to.Unit = NamedCharacter(rules, c.Tag);
    to.Unit.TypeIndex = to.Unit.BaseType;  // the record names the type whose model it wears
    to.Unit.UniqueId = Map_NextUID(map.ScenarioHeader, Map_UIDNamedCharacter);
    texts.Characters.push_back({c.Name, c.Description});
    if (c.LeadsArmy > 0) map.MapArmies[size_t(c.LeadsArmy)].Units[0].UnitType = int16_t(-int32_t(k + 1));
  }
}

void ApplyEvents(const TScenarioStory& story, TMapScenario& map, TScenarioTexts& texts) {
  texts.Variables = story.Variables;
  map.EventVariableCount = int32_t(story.Variables.size());
  map.EventVariableNames.assign(story.Variables.size() + 1, u"");
  map.EventVariableValues.assign(story.Variables.size() + 1, 0);

  const size_t count = story.Events.size();
  map.StoryEventCount = int32_t(count);
  map.StoryEvents.assign(count + 1, TStoryEventStart{});
  map.StoryEventRows.assign(count + 1, TStoryEventRows{});
  map.StoryEventTexts.assign(count + 1, TStoryEventText{});
  map.StoryEventCalk.assign(count + 1, TStoryEventCalkData{});
  texts.Events.clear();
  // The made scenario's own events are gone: the story's are numbered from 1.
  map.ScenarioHeader.UIDCounters[Map_UIDEvent] = 0;
  for (size_t e = 0; e < count; ++e) {
    const TEvent& from = story.Events[e];
    if (from.Requires.empty() || from.Choices.empty())
      Fail("event " + std::to_string(e + 1) + " needs requirements and a choice");
    TStoryEventStart& start = map.StoryEvents[e + 1];
    start.ChoiceMode = from.ChoiceMode;
    start.Mode = uint8_t(from.Display >= 0 ? from.Display : story.EventDisplay);
    start.PlayerSelects = from.PlayerSelects;
    start.Repetitions = 0;
    start.HasText = from.Text.Eng.empty() ? 0 : 1;
    std::memcpy(start.Carried40, &from.Variable, sizeof from.Variable);
    start.RequireCount = int32_t(from.Requires.size());
    start.ChoiceCount = int32_t(from.Choices.size());
    start.UID = Map_NextUID(map.ScenarioHeader, Map_UIDEvent);
    TStoryEventRows& rows = map.StoryEventRows[e + 1];
    rows.Requires = from.Requires;
    TScenarioTexts::TEvent eventTexts{from.Title, from.Text, {}, {}, {}};
    const bool noted = !from.Journal.Eng.empty();
    for (const TChoice& choice : from.Choices) {
      TStoryChoice c;
      c.Select.Quest = noted && from.Quest;
      c.Select.Journal = noted && !from.Quest;
      c.Select.ResultCount = int32_t(choice.Results.size());
      c.Select.Value = choice.Value;
      c.Results = choice.Results;
      rows.Choices.push_back(c);
      if (from.ChoiceMode == List) eventTexts.Choices.push_back(choice.Text);
      if (from.ChoiceMode != OneOutcome) eventTexts.Captions.push_back(choice.Answer);
      if (noted && (from.ChoiceMode != OneOutcome || eventTexts.Journal.empty()))
        eventTexts.Journal.push_back(from.Journal);
    }
    texts.Events.push_back(eventTexts);
  }
  // The header keeps story events as number x 10.
  map.ScenarioHeader.VictoryEvent = story.VictoryEvent * 10;
  if (map.ScenarioHeader.Campaign && map.ScenarioHeader.NextMapEvents[0] > 0)
    map.ScenarioHeader.NextMapEvents[0] = story.VictoryEvent * 10;
}

// The knight, the mystic and the baroness, each with the set-up of the first class.
void OfferTheThreeHeroes(const TRulesTables& rules, TMapStory& header) {
  const THeroClassEntry knight = header.HeroClasses[0];
  const std::array<const char*, 6> heroes = {"HeroKnight", "HeroMystic", nullptr,
                                             nullptr,      nullptr,      "HeroBaroness"};
  for (size_t k = 0; k < heroes.size(); ++k) {
    header.HeroClassOffered[k] = heroes[k] != nullptr;
    header.HeroClasses[k] = THeroClassEntry{};
    if (!heroes[k]) continue;
    header.HeroClasses[k] = knight;
    header.HeroClasses[k].Units[0].UnitType = int16_t(Story_Unit(rules, heroes[k]));
  }
}

}  // namespace

void Story_Apply(const TScenarioStory& story, const TRulesTables& rules, TMapScenario& map,
                 TScenarioTexts& texts) {
  ApplyPlaces(story, map, texts);
  ApplyCharacters(story, rules, map, texts);
  ApplyEvents(story, map, texts);
  OfferTheThreeHeroes(rules, map.ScenarioHeader);
}

}  // namespace story

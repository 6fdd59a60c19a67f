// The stories of the sample scenarios as the game reads them: every event can be brought about, the
// chains are long enough to carry a story, every text is there in English and in Russian, names do
// not repeat, every unit type is one the rules have, and the three heroes are offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "campaign/StoryConditions.h"
#include "campaign/StoryResults.h"
#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "landscape/ScenarioLanguage.h"
#include "landscape/ScenarioReader.h"
#include "platform/System/CodePage.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"

namespace sampleworld {
namespace {

// Checks each story scenario by simulating what its event rows allow, then by comparing its texts,
// ids and header values. The fixture loads the rules once and reads the same map twice, in English
// and then in Russian; most tests use the English copy through Map(). TReach grows a set of events
// that can start, and its Depth measures how many events must come before a given one. The derived
// PlayedStories fixture runs further checks on the same maps plus the prologue. The maps'
// buildings, armies, points, events and characters are numbered from 1, while choices and event
// variables are counted from 0.
constexpr const char* kStories[] = {"Sample", "CampaignA", "CampaignB"};

class SampleStories : public ::testing::TestWithParam<const char*> {
 protected:
  // The rules have to be filled before Read, which hands them to the scenario reader. Russian is
  // read last, so a test body starts with data_ switched to Russian, and a test that depends on
  // the language has to switch it itself. The final assertion keeps the test body from running
  // when either copy is missing, which is why Map() can dereference english_ without a check.
  void SetUp() override {
    Engine_ClearErrorText();
    GameData_Init(data_, EnginePath(""));
    ASSERT_TRUE(Language_Switch(data_, langEng));
    Load_Bonuses(*rules_, data_, false);
    Load_Spells(*rules_, data_, false);
    Load_Items(*rules_, data_, false);
    Load_Units(*rules_, data_, false, false);
    english_ = Read(langEng);
    russian_ = Read(langRus);
    ASSERT_TRUE(english_ && russian_);
  }
  // The code page and the error text are set through calls that take no fixture object, so they
  // would outlast this test. Putting them back keeps a test that ended in the Cyrillic code page
  // from changing how the next one converts narrow strings.
  void TearDown() override {
    Language_Switch(data_, langEng);
    Platform_SetCodePage(CODEPAGE_WESTERN);
    Engine_ClearErrorText();
  }

  // The scenario with the texts of one language, the named characters in the rules.
  std::unique_ptr<TMapState> Read(uint8_t language, const char* name = nullptr) {
    // The switch comes first because Map_FindLanguageFile is given data_ to find the file of the
    // current language. The switch is not undone on return, so the last language read stays in
    // force.
    if (!Language_Switch(data_, language)) return nullptr;
    auto state = std::make_unique<TMapState>();
    TScenarioReadContext context;
    context.Data = &data_;
    context.Rules = rules_.get();
    const std::string path = EnginePath("Scenarios") + "\\" + (name ? name : GetParam()) + ".Zvl";
    if (!Map_ReadScenario(*state, path, context)) {
      ADD_FAILURE() << GetParam() << ": " << Engine_ErrorText();
      return nullptr;
    }
    // An empty report means the language file supplied its texts without complaint. A report fails
    // the test, but the map is still returned so that later checks can run.
    EXPECT_EQ(Map_ReadLanguageFile(*state, Map_FindLanguageFile(data_, path, state->ScenarioHeader.Language)),
              "");
    return state;
  }

  const TMapState& Map() const { return *english_; }

  TGameData data_;
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
  std::unique_ptr<TMapState> english_, russian_;
};

// ---- Which events can happen -------------------------------------------------------------------
// What the results of the events that can happen make possible, grown until nothing changes.
struct TReach {
  // Both are references, so the map and the rules must outlive the TReach. The same holds for a
  // previous TReach while the constructor reads from it.
  const TMapState& Map;
  const TRulesTables& Rules;
  // Events that can start. The set only grows, and an event enters it just before Learn adds its
  // results to the sets below.
  std::set<int32_t> Events;
  std::map<int32_t, std::set<int64_t>> Values;  // what each variable can hold
  // Filled by Learn from events already in Events: army numbers a story attacks, event numbers
  // started directly, event numbers given a time, item ids handed out, and unit types that join.
  std::set<int32_t> Attacked, Forced, Timed, GivenItems, JoinedTypes;
  // Set once a reachable event changes diplomacy. From then on Holds accepts a diplomacy row for
  // any pair inside the group table, whatever the relation is now.
  bool RelationsMove = false;

  // A map that goes on from a previous one starts with what that one's variables could hold,
  // kept by name.
  TReach(const TMapState& map, const TRulesTables& rules, const TReach* previous = nullptr)
      : Map(map), Rules(rules) {
    // Rows name variable v by its 0-based place; its name is entry v + 1.
    for (int32_t v = 0; v < map.EventVariableCount; ++v) {
      // Each variable starts at 0. With a previous map, the values of a variable of the same name
      // are added to that 0, so previous values {0, 3} give {0, 3} here. A name the previous map
      // lacks keeps {0}.
      Values[v] = {0};
      if (!previous) continue;
      for (int32_t u = 0; u < previous->Map.EventVariableCount; ++u)
        if (previous->Map.EventVariableNames[size_t(u + 1)] == map.EventVariableNames[size_t(v + 1)])
          Values[v].insert(previous->Values.at(u).begin(), previous->Values.at(u).end());
    }
    // Repeats whole passes because a late event may unlock an earlier one: if event 2 needs event
    // 7, the first pass adds 7 and the second adds 2. Each further pass needs at least one new
    // event, so the loop ends after at most StoryEventCount + 1 passes.
    for (bool grew = true; grew;) {
      grew = false;
      for (int32_t e = 1; e <= map.StoryEventCount; ++e)
        if (!Events.count(e) && CanStart(e)) Events.insert(e), Learn(e), grew = true;
    }
  }

  // Adds what the results of one event make possible. All of its choices count, since the player
  // may pick any of them, so results of choices that exclude each other are gathered together. The
  // constructor calls this once for each event, when the event is added.
  void Learn(int32_t e) {
    for (const TStoryChoice& c : Map.StoryEventRows[size_t(e)].Choices)
      for (const TStoryResult& r : c.Results) {
        // The meaning of this number depends on the row's kind: an army, an event, an item, a unit
        // type or a variable's 0-based place.
        const int32_t v8 = StoryRow_V8(r);
        if (r.Kind == rsArmy && StoryRow_B1(r) == 4) Attacked.insert(v8);
        if (r.Kind == rsEvent && StoryRow_B2(r) == 0) Forced.insert(v8);
        if (r.Kind == rsEventTime) Timed.insert(v8);
        if (r.Kind == rsItems && StoryRow_B2(r) == 0) GivenItems.insert(v8);
        if (r.Kind == rsUnits && StoryRow_B2(r) == 0) JoinedTypes.insert(v8);
        if (r.Kind == rsDiplomacy) RelationsMove = true;
        if (r.Kind == rsVariable) {
          std::set<int64_t>& values = Values[v8];
          // Works from a copy, because values inserted during the walk would otherwise be visited
          // in turn and the same row applied to them again.
          const std::set<int64_t> before = values;
          for (int64_t x : before) {
            const int64_t value = StoryRow_V12(r);
            // Old values stay, since the event may not have happened yet. From {0}, adding 5 gives
            // {0, 5}; subtracting 2 then gives {-2, 0, 3, 5}; setting 9 adds just 9. The limit of
            // 64 values keeps repeated sums from growing the set without bound.
            const int64_t next = StoryRow_B2(r) == 0 ? x + value : StoryRow_B2(r) == 1 ? x - value : value;
            if (values.size() < 64) values.insert(next);
          }
        }
      }
  }

  // The comparison code comes straight from the row: 0 is less, 1 greater, 2 equal, 3 not equal,
  // and another code passes. Holds tries this on each value a variable can have, so {0, 5}
  // satisfies "greater than 3" through the 5.
  static bool Compare(int64_t x, int32_t comparison, int64_t value) {
    switch (comparison) {
      case 0:
        return x < value;
      case 1:
        return x > value;
      case 2:
        return x == value;
      case 3:
        return x != value;
      default:
        return true;
    }
  }

  // Looks for a source of the item: a reachable event, a shop, or a hero's starting pack. Shops
  // and hero classes count without asking whether the hero can get there or whether the class is
  // offered. Holds asks only for ids from 1 up, so a 0 in a slot is not taken for an item.
  bool Obtainable(int32_t item) const {
    if (GivenItems.count(item)) return true;
    for (int32_t b = 1; b <= Map.MapBuildingCount; ++b)
      for (uint16_t sold : Map.MapBuildings[size_t(b)].ShopItems)
        if (sold == item) return true;
    for (const THeroClassEntry& hero : Map.ScenarioHeader.HeroClasses)
      for (int16_t carried : hero.Items)
        if (carried == item) return true;
    return false;
  }

  // Works like Obtainable, with hire lists in place of shops and the heroes' starting units in
  // place of their packs.
  bool Hireable(int32_t type) const {
    if (JoinedTypes.count(type)) return true;
    for (int32_t b = 1; b <= Map.MapBuildingCount; ++b)
      for (const THireEntry& hire : Map.MapBuildings[size_t(b)].Hire)
        if (hire.UnitType == type) return true;
    for (const THeroClassEntry& hero : Map.ScenarioHeader.HeroClasses)
      for (const TUnitSlot& slot : hero.Units)
        if (slot.UnitType == type) return true;
    return false;
  }

  // Tells whether a requirement could be met at some time in the story, not whether it is met at
  // the start. It reads the sets Learn fills, so an answer may turn from false to true between
  // passes.
  bool Holds(int32_t e, const TStoryRequire& row) const {
    const int32_t v8 = StoryRow_V8(row), v12 = StoryRow_V12(row);
    switch (row.Kind) {
      case rqEventDone:
        // A number of 0 or less names no event and passes. Otherwise the event must be reachable
        // and B2 no larger than its number of choices: with three choices, 0 to 3 pass and 4
        // fails.
        return v8 <= 0 || (Events.count(v8) &&
                           StoryRow_B2(row) <= int32_t(Map.StoryEventRows[size_t(v8)].Choices.size()));
      case rqVariable: {
        const auto values = Values.find(v8);
        // A variable without an entry fails. So does one whose entry is an empty set, which Learn
        // creates when a result names a variable the map does not declare.
        if (values == Values.end()) return false;
        return std::any_of(values->second.begin(), values->second.end(),
                           [&](int64_t x) { return Compare(x, StoryRow_B2(row), v12); });
      }
      case rqDateTime:
        // With B1 at 2 the row waits for a time that a reachable event's result has to set for
        // this very event. With B1 at 0 or 1 the number must lie from 0 to 364.
        return StoryRow_B1(row) == 2 ? Timed.count(e) > 0 : StoryRow_B1(row) <= 1 && v8 >= 0 && v8 < 365;
      case rqArmyMet:
        return v8 >= 1 && v8 <= Map.MapArmyCount;
      case rqArmyFate:
        // With B1 at 0 the army's number is not enough: a reachable event must also start the
        // attack on it.
        return v8 >= 1 && v8 <= Map.MapArmyCount && (StoryRow_B1(row) != 0 || Attacked.count(v8));
      case rqBuildingOwner:
        return v8 >= 1 && v8 <= Map.MapBuildingCount;
      case rqItemCount:
        // With B3 at 0 the item needs a source. Another B3 needs no source, but the id must still
        // be one the rules have.
        return v8 >= 1 && v8 <= Rules.ItemCount && (StoryRow_B3(row) != 0 || Obtainable(v8));
      case rqUnitCount:
        return StoryRow_B3(row) != 0 || Hireable(v8);
      case rqCalculation: {
        const int32_t target = StoryRow_B1(row);
        // B1 chooses which list V12 points into, so the upper limit changes with it: on a map with
        // 12 buildings and 30 points, V12 of 20 passes for target 1 and fails for target 0.
        const int32_t count = target == 0   ? Map.MapBuildingCount
                              : target == 1 ? Map.MapPointCount
                                            : Map.MapArmyCount;
        return v8 >= 0 && v8 <= Map.MapArmyCount && v12 >= 1 && v12 <= count;
      }
      case rqHeroValue:
        return v8 >= 0 && v8 <= 12;
      case rqDiplomacy: {
        const auto& table = Map.ScenarioTexts.GroupTable;
        // The range check has to precede the lookup, because both numbers index the table
        // directly.
        if (v8 < 0 || v12 < 0 || size_t(v8) >= table.size() || size_t(v12) >= table.size()) return false;
        const int32_t now = table[size_t(v8)][size_t(v12)];
        // Without a diplomacy result the present relation must already satisfy the row. Both
        // comparisons are strict, so a relation equal to the limit does not pass.
        return RelationsMove || (StoryRow_B4(row) == 0 ? now < StoryRow_V16(row) : now > StoryRow_V16(row));
      }
      case rqFollowUp:
        // The reachability test comes first and also protects the index, since Events holds only
        // numbers of events the map has.
        return Events.count(v8) && Map.StoryEvents[size_t(v8)].ChoiceMode == 2;
      // A kind not handled above can never hold, so an event with such a plain row is reported as
      // unreachable unless another event starts it.
      default:
        return false;
    }
  }

  // An event started directly by a reachable event's result needs none of its own rows. Without
  // that, an event with no requirements cannot start by itself.
  bool CanStart(int32_t e) const {
    if (Forced.count(e)) return true;
    const auto& rows = Map.StoryEventRows[size_t(e)].Requires;
    if (rows.empty()) return false;
    // Event rows of the "any" group: one of them is enough.
    bool anyGroup = false, anyHolds = false;
    for (const TStoryRequire& row : rows) {
      // Only event rows with B1 at 1 belong to the "any" group; the other rows must all hold, and
      // the first that fails ends the search.
      const bool grouped = row.Kind == rqEventDone && StoryRow_B1(row) == 1;
      anyGroup |= grouped;
      if (grouped)
        anyHolds |= Holds(e, row);
      else if (!Holds(e, row))
        return false;
    }
    // An event without group rows passes here, as its plain rows have all held. With group rows
    // for events 3 and 8, reaching either one is enough.
    return !anyGroup || anyHolds;
  }

  // The longest way through the story to the event: each step an event that must come first.
  int32_t Depth(int32_t e, std::map<int32_t, int32_t>& memo, int32_t guard = 0) const {
    // The memo makes each event's depth be worked out once. The test passes one memo through all
    // its calls, so it must belong to a single map.
    if (auto found = memo.find(e); found != memo.end()) return found->second;
    // Events that require each other would recurse forever. A path longer than the number of
    // events must have come back to one of them, so it is cut off with 0.
    if (guard > Map.StoryEventCount) return 0;
    std::function<int32_t(int32_t)> depth = [&](int32_t f) { return Depth(f, memo, guard + 1); };
    // Plain rows must all be met, so the deepest one counts; one row of the group suffices, so the
    // shallowest counts. The -1 marks that no group row was seen. Plain depth 3 with group depths
    // 2 and 5 gives 1 + max(3, 2) = 4, and an event with no earlier event gives 1 + max(0, -1) =
    // 1.
    int32_t before = 0, anyBest = -1;
    for (const TStoryRequire& row : Map.StoryEventRows[size_t(e)].Requires) {
      const int32_t v8 = StoryRow_V8(row);
      if ((row.Kind == rqEventDone && v8 > 0) || row.Kind == rqFollowUp) {
        if (row.Kind == rqEventDone && StoryRow_B1(row) == 1)
          anyBest = anyBest < 0 ? depth(v8) : std::min(anyBest, depth(v8));
        else
          before = std::max(before, depth(v8));
      }
      // A battle won: the event that started it comes first.
      if (row.Kind == rqArmyFate && StoryRow_B1(row) == 0)
        for (int32_t f = 1; f <= Map.StoryEventCount; ++f)
          if (f != e && Attacks(f, v8)) before = std::max(before, depth(f));
    }
    return memo[e] = 1 + std::max(before, anyBest);
  }

  bool Attacks(int32_t e, int32_t army) const {
    for (const TStoryChoice& c : Map.StoryEventRows[size_t(e)].Choices)
      for (const TStoryResult& r : c.Results)
        if (r.Kind == rsArmy && StoryRow_B1(r) == 4 && StoryRow_V8(r) == army) return true;
    return false;
  }
};

TEST_P(SampleStories, EveryEventCanHappenAndTheStoryRunsTenEventsDeep) {
  const TMapState& map = Map();
  ASSERT_GE(map.StoryEventCount, 10);
  std::unique_ptr<TMapState> first;
  std::unique_ptr<TReach> before;
  // A map that continues a campaign may test variables set on the map before it, so that map is
  // explored first and its values are carried over. The name check proves that CampaignA really
  // leads here. The variable first has to stay alive as long as before, which refers to it.
  if (map.ScenarioHeader.NotFirstOfCampaign) {
    first = Read(langEng, "CampaignA");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->ScenarioTexts.NextMapNames[0], std::string(GetParam()) + ".Zvl");
    before = std::make_unique<TReach>(*first, *rules_);
  }
  const TReach reach(map, *rules_, before.get());
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) EXPECT_TRUE(reach.Events.count(e)) << "event " << e;
  std::map<int32_t, int32_t> memo;
  int32_t deepest = 0;
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) deepest = std::max(deepest, reach.Depth(e, memo));
  EXPECT_GE(deepest, 10);
  // The victory is the end of the longest chain.
  EXPECT_EQ(reach.Depth(map.ScenarioHeader.VictoryEvent / 10, memo), deepest);
  // Choices, requirements, rewards and a battle the story starts and then asks to be won.
  int32_t lists = 0, rewards = 0, battles = 0;
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    const TStoryEventRows& rows = map.StoryEventRows[size_t(e)];
    lists += map.StoryEvents[size_t(e)].ChoiceMode == 2 && rows.Choices.size() >= 2;
    for (const TStoryChoice& c : rows.Choices)
      for (const TStoryResult& r : c.Results)
        rewards += (r.Kind == rsGold && StoryRow_V8(r) > 0) || r.Kind == rsExperience ||
                   (r.Kind == rsItems && StoryRow_B2(r) == 0);
    // Counts rows rather than armies, and only those whose army a reachable event attacks.
    for (const TStoryRequire& row : rows.Requires)
      if (row.Kind == rqArmyFate && StoryRow_B1(row) == 0 && reach.Attacked.count(StoryRow_V8(row)))
        ++battles;
  }
  EXPECT_GE(lists, 3);
  EXPECT_GE(rewards, 10);
  EXPECT_GE(battles, 2);
}

// Every event has a text the player reads in the event window; the reader derives the window
// from the text.
TEST_P(SampleStories, EveryEventOpensTheEventWindow) {
  for (int32_t e = 1; e <= Map().StoryEventCount; ++e)
    EXPECT_EQ(+Map().StoryEvents[size_t(e)].HasText, 1) << e;
}

// ---- Texts in both languages -------------------------------------------------------------------
using TTexts = std::map<std::string, std::u16string>;

// Gathers the texts under keys that do not depend on the language, so that two copies of a map can
// be compared entry by entry. A choice, answer or journal text present in one language alone
// changes the number of keys.
TTexts AllTexts(const TMapState& map) {
  TTexts texts;
  auto add = [&](const std::string& key, const std::u16string& text) { texts[key] = text; };
  // The conversion depends on the code page in force, so the caller must set the one that matches
  // the map's language before calling AllTexts.
  auto narrow = [](const std::string& text) { return Narrow_ToWide(text); };
  add("name", map.ScenarioTexts.Name);
  add("description", map.ScenarioTexts.Description);
  for (int32_t b = 1; b <= map.MapBuildingCount; ++b) {
    add("building " + std::to_string(b), narrow(map.BuildingTexts[size_t(b)].Name));
    add("building text " + std::to_string(b), narrow(map.BuildingTexts[size_t(b)].Description));
  }
  for (int32_t a = 1; a <= map.MapArmyCount; ++a) {
    add("army " + std::to_string(a), narrow(map.ArmyTexts[size_t(a)].Name));
    add("leader " + std::to_string(a), narrow(map.ArmyTexts[size_t(a)].SecondName));
    add("army text " + std::to_string(a), narrow(map.ArmyTexts[size_t(a)].Description));
  }
  for (int32_t p = 1; p <= map.MapPointCount; ++p)
    add("point " + std::to_string(p), narrow(map.PointTexts[size_t(p)]));
  for (int32_t k = 1; k <= map.NamedCharacterCount; ++k) {
    add("character " + std::to_string(k), map.NamedCharacters[size_t(k)].Name);
    add("character text " + std::to_string(k), map.NamedCharacters[size_t(k)].Description);
  }
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    const TStoryEventText& t = map.StoryEventTexts[size_t(e)];
    const std::string key = "event " + std::to_string(e);
    add(key + " title", t.Title);
    add(key + " text", t.Text);
    for (size_t c = 0; c < t.ChoiceTexts.size(); ++c)
      add(key + " choice " + std::to_string(c), t.ChoiceTexts[c]);
    for (size_t c = 0; c < t.Captions.size(); ++c) add(key + " answer " + std::to_string(c), t.Captions[c]);
    for (size_t c = 0; c < t.JournalTexts.size(); ++c)
      add(key + " journal " + std::to_string(c), t.JournalTexts[c]);
  }
  return texts;
}

bool Cyrillic(const std::u16string& text) {
  // One letter from U+0400 to U+04FF is enough, since Russian texts may also hold Latin markup
  // tags. For an English text the same test means that not a single such letter may occur.
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'\u0400' && c <= u'\u04FF'; });
}

TEST_P(SampleStories, EveryTextIsThereInEnglishAndInRussian) {
  Language_Switch(data_, langEng);
  // The code page is set before each gathering because the narrow names and descriptions are
  // widened inside AllTexts.
  Platform_SetCodePage(CODEPAGE_WESTERN);
  const TTexts english = AllTexts(*english_);
  Language_Switch(data_, langRus);
  Platform_SetCodePage(CODEPAGE_CYRILLIC);
  const TTexts russian = AllTexts(*russian_);
  ASSERT_EQ(english.size(), russian.size());
  int32_t told = 0;
  for (const auto& [key, text] : english) {
    // Equal sizes do not prove equal keys; at() throws for a key that Russian lacks, which also
    // fails the test.
    const std::u16string& other = russian.at(key);
    // Only the first event point, the player's start, and answers without a further window are empty.
    EXPECT_EQ(text.empty(), other.empty()) << key;
    if (text.empty()) continue;
    ++told;
    EXPECT_FALSE(Cyrillic(text)) << key;
    EXPECT_TRUE(Cyrillic(other)) << key;
  }
  EXPECT_GT(told, 100);
  for (const auto& [key, text] : english) {
    // These keys must have a text, while a point, choice, answer or journal text may be empty as
    // long as it is empty in both languages. The rfind calls with position 0 test how the key
    // begins.
    if (key.find(" title") != std::string::npos || key.find(" text") != std::string::npos ||
        key.rfind("building", 0) == 0 || key.rfind("army", 0) == 0 || key.rfind("leader", 0) == 0) {
      EXPECT_FALSE(text.empty()) << key;
    }
  }
}

TEST_P(SampleStories, NamesDoNotRepeat) {
  for (const TMapState* map : {english_.get(), russian_.get()}) {
    // The sets are made anew for each language, so a name spelled alike in both is no repeat. An
    // insert whose second is false has met a duplicate.
    std::set<std::string> buildings, armies, leaders;
    std::set<std::u16string> titles;
    // Every place and army has a text of its own.
    std::set<std::string> descriptions;
    for (int32_t b = 1; b <= map->MapBuildingCount; ++b) {
      EXPECT_TRUE(buildings.insert(map->BuildingTexts[size_t(b)].Name).second) << "building " << b;
      EXPECT_TRUE(descriptions.insert(map->BuildingTexts[size_t(b)].Description).second) << "building " << b;
    }
    for (int32_t a = 1; a <= map->MapArmyCount; ++a) {
      EXPECT_TRUE(armies.insert(map->ArmyTexts[size_t(a)].Name).second) << "army " << a;
      EXPECT_TRUE(leaders.insert(map->ArmyTexts[size_t(a)].SecondName).second) << "leader " << a;
      EXPECT_TRUE(descriptions.insert(map->ArmyTexts[size_t(a)].Description).second) << "army " << a;
    }
    for (int32_t e = 1; e <= map->StoryEventCount; ++e)
      EXPECT_TRUE(titles.insert(map->StoryEventTexts[size_t(e)].Title).second) << "event " << e;
  }
}

// The three scenarios tell three stories: no event title is shared.
TEST(SampleStoryTitles, NoTwoScenariosShareAnEvent) {
  TGameData data;
  GameData_Init(data, EnginePath(""));
  Language_Switch(data, langEng);
  auto rules = std::make_unique<TRulesTables>();
  Load_Items(*rules, data, false);
  Load_Units(*rules, data, false, false);
  std::map<std::u16string, std::string> seen;
  for (const char* name : kStories) {
    auto map = std::make_unique<TMapState>();
    TScenarioReadContext context;
    context.Data = &data;
    context.Rules = rules.get();
    ASSERT_TRUE(Map_ReadScenario(*map, EnginePath("Scenarios") + "\\" + name + ".Zvl", context)) << name;
    for (int32_t e = 1; e <= map->StoryEventCount; ++e) {
      // emplace keeps the first scenario that used a title and returns that entry. A title
      // repeated inside one scenario passes here, since NamesDoNotRepeat covers that case.
      const auto [at, fresh] = seen.emplace(map->StoryEventTexts[size_t(e)].Title, name);
      EXPECT_TRUE(fresh || at->second == name) << name << " event " << e << " also in " << at->second;
    }
  }
  Engine_ClearErrorText();
}

// ---- Units, heroes and characters --------------------------------------------------------------
TEST_P(SampleStories, EveryUnitTypeIsOneTheRulesHave) {
  const TMapState& map = Map();
  const int32_t units = rules_->UnitCount;
  auto valid = [&](int32_t type) {
    // 0 is an empty slot, a positive number a type of the rules, and a negative one a named
    // character of this map. With three characters, -3 is valid and -4 is not.
    return type == 0 || (type >= 1 && type <= units) || (type < 0 && -type <= map.NamedCharacterCount);
  };
  for (int32_t a = 1; a <= map.MapArmyCount; ++a) {
    const TMapArmy& army = map.MapArmies[size_t(a)];
    // Stricter than valid(): an army's avatar may be neither empty nor a named character.
    EXPECT_TRUE(army.Avatar >= 1 && army.Avatar <= units) << "army " << a;
    for (const TUnitSlot& slot : army.Units) EXPECT_TRUE(valid(slot.UnitType)) << "army " << a;
  }
  for (int32_t b = 1; b <= map.MapBuildingCount; ++b) {
    const TMapBuilding& building = map.MapBuildings[size_t(b)];
    for (const TUnitSlot& slot : building.Garrison) EXPECT_TRUE(valid(slot.UnitType)) << "building " << b;
    for (const THireEntry& hire : building.Hire) EXPECT_TRUE(valid(hire.UnitType)) << "building " << b;
  }
  for (const THeroClassEntry& hero : map.ScenarioHeader.HeroClasses)
    for (const TUnitSlot& slot : hero.Units) EXPECT_TRUE(valid(slot.UnitType));
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    const TStoryEventRows& rows = map.StoryEventRows[size_t(e)];
    for (const TStoryRequire& row : rows.Requires) {
      if (row.Kind == rqUnitCount) {
        EXPECT_TRUE(valid(StoryRow_V8(row))) << "event " << e;
      }
    }
    for (const TStoryChoice& c : rows.Choices)
      for (const TStoryResult& r : c.Results) {
        if (r.Kind == rsUnits) {
          EXPECT_TRUE(valid(StoryRow_V8(r))) << "event " << e;
        }
        if (r.Kind == rsItems) {
          EXPECT_TRUE(StoryRow_V8(r) >= 1 && StoryRow_V8(r) <= rules_->ItemCount) << e;
        }
      }
  }
  for (int32_t k = 1; k <= map.NamedCharacterCount; ++k) {
    // A named character is built on an ordinary type, so its base must be a positive number within
    // the rules.
    const int32_t base = map.NamedCharacters[size_t(k)].Unit.TypeIndex;
    EXPECT_TRUE(base >= 1 && base <= units) << "character " << k;
  }
  // The editor's army markers show types of the same rules.
  for (int16_t type : ArmyTypeAvatarUnits) EXPECT_TRUE(type >= 1 && type <= units) << type;
}

TEST_P(SampleStories, TheKnightTheMysticAndTheBaronessAreOffered) {
  const TMapStory& header = Map().ScenarioHeader;
  std::set<int32_t> offered;
  // Hero kinds count from 1 while the header's arrays count from 0. The first unit of hero kind k
  // is the hero himself, so its type must equal k.
  for (int32_t k = 1; k <= 6; ++k)
    if (header.HeroClassOffered[k - 1]) {
      offered.insert(k);
      const int32_t type = header.HeroClasses[k - 1].Units[0].UnitType;  // a packed field: read, not bound
      EXPECT_EQ(type, k) << "hero kind " << k;
    }
  EXPECT_EQ(offered, (std::set<int32_t>{1, 2, 6}));
}

// Each map has a named character of its own, who speaks in its events.
TEST_P(SampleStories, ANamedCharacterSpeaksInTheStory) {
  const TMapState& map = Map();
  ASSERT_GE(map.NamedCharacterCount, 1);
  for (int32_t k = 1; k <= map.NamedCharacterCount; ++k) {
    const TUnit& character = map.NamedCharacters[size_t(k)].Unit;
    // Named character k sits at index -k of the unit type table, the same negative number that
    // unit slots use for him.
    EXPECT_EQ(rules_->UnitTypeTable[-k].TagName.Get(), character.TagName.Get());
    const std::u16string tag = u"<p=" + Narrow_ToWide(character.TagName.Get()) + u">";
    int32_t lines = 0;
    // Counts events whose text holds the tag, not the number of times it occurs.
    for (int32_t e = 1; e <= map.StoryEventCount; ++e)
      lines += map.StoryEventTexts[size_t(e)].Text.find(tag) != std::u16string::npos;
    EXPECT_GE(lines, 1) << character.TagName.Get();
  }
}

// "Sample" is told in the event window, two events unseen; its texts use the markup's tags and its
// answers every kind of journal result.
TEST_P(SampleStories, SampleShowsItsStoryWithEveryTagAndJournalResult) {
  // Compared as strings, since GetParam() gives a pointer.
  if (std::string(GetParam()) != "Sample") GTEST_SKIP();
  const TMapState& map = Map();
  int32_t silent = 0;
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    const uint8_t mode = map.StoryEvents[size_t(e)].Mode;
    EXPECT_TRUE(mode == 0 || mode == 1) << e;
    silent += mode == 0;
  }
  EXPECT_EQ(silent, 2);
  for (const char16_t* tag :
       {u"#HeroName", u"<image=", u"<a>", u"<music=", u"<p=hero>", u"<p=random>", u"<p=author>", u"<kn>"}) {
    int32_t texts = 0;
    for (int32_t e = 1; e <= map.StoryEventCount; ++e)
      texts += map.StoryEventTexts[size_t(e)].Text.find(tag) != std::u16string::npos;
    EXPECT_GE(texts, 1) << Wide_ToNarrow(tag);
  }
  std::set<int32_t> journalResults;  // done, failed, marker, parent
  bool quest = false, note = false;
  for (int32_t e = 1; e <= map.StoryEventCount; ++e)
    for (const TStoryChoice& c : map.StoryEventRows[size_t(e)].Choices) {
      quest |= c.Select.Quest != 0;
      // A plain note is a journal entry that is not also a quest, so the two flags need different
      // choices to become true.
      note |= c.Select.Journal != 0 && c.Select.Quest == 0;
      for (const TStoryResult& r : c.Results)
        if (r.Kind == rsQuest) journalResults.insert(StoryRow_B1(r));
    }
  EXPECT_TRUE(quest);
  EXPECT_TRUE(note);
  EXPECT_EQ(journalResults, (std::set<int32_t>{0, 1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(ThreeStories, SampleStories, ::testing::ValuesIn(kStories));

// ---- The stories and the prologue as they are played ---------------------------------------------
class PlayedStories : public SampleStories {};

bool Closes(const TStoryResult& r, int32_t quest) {
  // A quest is known by the number of the event that gave it. Results 0 (done) and 1 (failed)
  // close it; a marker or a parent result leaves it open.
  return r.Kind == rsQuest && (StoryRow_B1(r) == 0 || StoryRow_B1(r) == 1) && StoryRow_V8(r) == quest;
}

// The opening event gives the scenario's main quest, which the journal's main tab lists until the
// victory marks it done; every quest is closed by some answer, so none stays open for good.
TEST_P(PlayedStories, TheOpeningQuestStaysOnTheMainTabUntilTheVictoryClosesIt) {
  const TMapState& map = Map();
  ASSERT_GE(map.StoryEventCount, 1);
  for (const TStoryChoice& c : map.StoryEventRows[1].Choices) {
    EXPECT_NE(c.Select.Quest, 0);
    EXPECT_FALSE(map.StoryEventTexts[1].JournalTexts.empty());
  }
  const int32_t victory = map.ScenarioHeader.VictoryEvent / 10;
  ASSERT_TRUE(victory >= 1 && victory <= map.StoryEventCount);
  // Each choice of the victory event must close quest 1, so that no answer ends the scenario with
  // the main quest still open.
  for (const TStoryChoice& c : map.StoryEventRows[size_t(victory)].Choices)
    EXPECT_TRUE(
        std::any_of(c.Results.begin(), c.Results.end(), [](const TStoryResult& r) { return Closes(r, 1); }));
  for (int32_t quest = 1; quest <= map.StoryEventCount; ++quest) {
    const auto& choices = map.StoryEventRows[size_t(quest)].Choices;
    // An event gives a quest if at least one of its choices does; the others are passed over.
    if (std::none_of(choices.begin(), choices.end(),
                     [](const TStoryChoice& c) { return c.Select.Quest != 0; }))
      continue;
    bool closed = false;
    for (int32_t e = 1; e <= map.StoryEventCount; ++e)
      for (const TStoryChoice& c : map.StoryEventRows[size_t(e)].Choices)
        for (const TStoryResult& r : c.Results) closed |= Closes(r, quest);
    EXPECT_TRUE(closed) << "quest " << quest;
  }
}

// A story event that waits for the hero inside a settlement finds him there as the crown's
// friend: the settlement is the kingdom's, unless that event hands it to him (a building of no
// group is stormed, not visited).
TEST_P(PlayedStories, TheSettlementsTheStoryWaitsInAreVisitedNotStormed) {
  const TMapState& map = Map();
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    const TStoryEventRows& rows = map.StoryEventRows[size_t(e)];
    for (const TStoryRequire& row : rows.Requires) {
      // B4 at 6 is the row that waits for the hero inside a building, whose number is in V12.
      if (row.Kind != rqCalculation || StoryRow_B4(row) != 6) continue;
      const int32_t b = StoryRow_V12(row);
      // It is enough that one choice of this same event hands the building over; a hand-over by
      // another event does not count.
      bool handed = false;
      for (const TStoryChoice& c : rows.Choices)
        for (const TStoryResult& r : c.Results)
          handed |=
              r.Kind == rsBuilding && StoryRow_B1(r) == 7 && StoryRow_V8(r) == b && StoryRow_V12(r) == 0;
      if (!handed) {
        EXPECT_EQ(map.MapBuildings[size_t(b)].Group, 1) << "event " << e << " building " << b;
      }
    }
  }
}

// The campaign's maps and the prologue tell every event in the event window (Sample keeps two
// unseen, its own test says so).
TEST_P(PlayedStories, TheCampaignIsToldInTheEventWindow) {
  if (std::string(GetParam()) == "Sample") GTEST_SKIP();
  const TMapState& map = Map();
  // The plus makes an int copy of the field, so that a failure prints a number instead of a
  // character.
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) EXPECT_EQ(+map.StoryEvents[size_t(e)].Mode, 1) << e;
}

// The derived fixture has its own list of maps, so the prologue runs these tests without the
// SampleStories ones, whose demand for ten events it could not meet. The list also covers the
// PlayedStories test defined after it.
INSTANTIATE_TEST_SUITE_P(StoriesAndPrologue, PlayedStories,
                         ::testing::Values("Sample", "CampaignA", "CampaignB", "Scenario01_Prologue"));

// The prologue teaches in five events: the march into the town, the town, a choice, a battle the
// story starts, and the victory over that army, which leads on to the Salt Road.
TEST_P(PlayedStories, ThePrologueTeachesTheTownAChoiceAndABattleThenOpensTheSaltRoad) {
  if (std::string(GetParam()) != "Scenario01_Prologue") GTEST_SKIP();
  const TMapState& map = Map();
  const TMapStory& header = map.ScenarioHeader;
  EXPECT_EQ(header.Tutorial, 1);
  EXPECT_EQ(header.Campaign, 1);
  EXPECT_EQ(header.NotFirstOfCampaign, 0);
  // The event that wins the map is also the one that leads to the next, compared with the last
  // digit included.
  EXPECT_EQ(header.NextMapEvents[0], header.VictoryEvent);
  EXPECT_EQ(map.ScenarioTexts.NextMapNames[0], "CampaignA.Zvl");
  EXPECT_EQ(map.MapSide(), 512);
  // The settlements are the crown's: the hero walks into the town as a friend, he does not storm it.
  for (int32_t b = 1; b <= 6; ++b) EXPECT_EQ(map.MapBuildings[size_t(b)].Group, 1) << "building " << b;
  // town counts rows that wait inside building 1, lists counts events with a real choice, and
  // attacked keeps the army of the last attack result found.
  int32_t town = 0, lists = 0, attacked = 0;
  for (int32_t e = 1; e <= map.StoryEventCount; ++e) {
    const TStoryEventRows& rows = map.StoryEventRows[size_t(e)];
    for (const TStoryRequire& row : rows.Requires)
      town += row.Kind == rqCalculation && StoryRow_B4(row) == 6 && StoryRow_V12(row) == 1;
    lists += map.StoryEvents[size_t(e)].ChoiceMode == 2 && rows.Choices.size() >= 2;
    for (const TStoryChoice& c : rows.Choices)
      for (const TStoryResult& r : c.Results)
        if (r.Kind == rsArmy && StoryRow_B1(r) == 4) attacked = StoryRow_V8(r);
  }
  EXPECT_EQ(town, 1);
  EXPECT_EQ(lists, 1);
  ASSERT_GT(attacked, 0);
  EXPECT_EQ(map.MapArmies[size_t(attacked)].Group, 2);  // outlaws
  const TStoryEventRows& victory = map.StoryEventRows[size_t(header.VictoryEvent / 10)];
  // The size is asserted first because the next lines read row 0. With a single row, beating the
  // attacked army is the one condition for victory.
  ASSERT_EQ(victory.Requires.size(), 1u);
  EXPECT_EQ(victory.Requires[0].Kind, rqArmyFate);
  EXPECT_EQ(StoryRow_V8(victory.Requires[0]), attacked);
}

}  // namespace
}  // namespace sampleworld

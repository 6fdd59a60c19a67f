#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "editor/SelectList/SelectRules.h"
#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesTables.h"

namespace {

std::vector<int32_t> Values(const TSelectTree& tree, int32_t parent) {
  std::vector<int32_t> v;
  for (const TSelectNode& n : tree.Nodes)
    if (n.Parent == parent) v.push_back(n.Value);
  return v;
}

int32_t NodeOf(const TSelectTree& tree, int32_t value, int32_t from = 0) {
  for (size_t n = static_cast<size_t>(from); n < tree.Nodes.size(); ++n)
    if (tree.Nodes[n].Value == value) return static_cast<int32_t>(n);
  return -1;
}

std::unique_ptr<TRulesTables> Items(const std::vector<std::pair<int, int>>& typeAndCost) {
  auto rules = std::make_unique<TRulesTables>();
  rules->ItemCount = static_cast<int32_t>(typeAndCost.size());
  for (size_t i = 0; i < typeAndCost.size(); ++i) {
    TItems& item = rules->ItemTable[static_cast<int32_t>(i + 1)];
    item.MainType = static_cast<uint8_t>(typeAndCost[i].first);
    item.Cost = typeAndCost[i].second;
    rules->ItemNames[static_cast<int32_t>(i + 1)].Name = u"item " + std::u16string(1, char16_t(u'0' + i + 1));
  }
  return rules;
}

TUnit& AddUnit(TRulesTables& rules, int32_t u, uint8_t kind, int32_t level, int32_t cost) {
  TUnit& t = rules.UnitTypeTable[u];
  t.Kind = kind;
  t.Level = level;
  t.Cost = cost;
  t.Used = 1;
  t.FileName.Set("model");
  rules.UnitTypeNames[u].Name = u"unit";
  rules.UnitCount = std::max(rules.UnitCount, u);
  return t;
}

TEST(SelectItems, ByMainTypeMostCostlyFirst) {
  // Keys 5, 5, 7: the first largest is swapped to the front, which moves item 1 behind item 2.
  auto rules = Items({{3, 5}, {3, 5}, {3, 7}, {0, 1}});
  const TSelectTree tree = SelectVal_Fill(7, {nullptr, rules.get(), false}, TSelectTexts());
  const std::vector<int32_t> roots = Values(tree, -1);
  ASSERT_EQ(roots.size(), 38u);  // not selected, then every main type even when empty
  EXPECT_EQ(roots[0], 0);
  for (size_t r = 1; r < roots.size(); ++r) EXPECT_EQ(roots[r], SelectVal_Header);
  EXPECT_EQ(Values(tree, NodeOf(tree, SelectVal_Header, 1) /* type 0 */), std::vector<int32_t>{4});
  const int32_t mace = NodeOf(tree, 3) - 1;
  EXPECT_EQ(Values(tree, mace), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(tree.Nodes[static_cast<size_t>(NodeOf(tree, 3))].Text, u"item 3");

  // A hostile count and cost neither read past the table nor overflow the key.
  rules->ItemCount = 900;
  rules->ItemTable[1].Cost = 2'000'000'000;
  const TSelectTree big = SelectVal_Fill(7, {nullptr, rules.get(), false}, TSelectTexts());
  EXPECT_EQ(big.Nodes.size(), 1u + 37u + 600u);
  EXPECT_EQ(Values(big, big.Nodes[static_cast<size_t>(NodeOf(big, 1))].Parent),
            (std::vector<int32_t>{1, 3, 2}));
}

TEST(SelectUnits, GroupsOrderAndNamedCharacters) {
  auto rules = std::make_unique<TRulesTables>();
  // Unit 1 fights and shoots: groups 2 and 5. Units 2, 3 recruits, cheaper level first.
  TUnit& both = AddUnit(*rules, 1, 6, 2, 50);
  both.BaseStats.AttackBlow = 3;
  both.BaseStats.AttackShot = 2;
  AddUnit(*rules, 2, 5, 2, 10);
  AddUnit(*rules, 3, 5, 1, 90);
  AddUnit(*rules, 4, 5, 1, 5).Used = 0;          // not used: left out
  AddUnit(*rules, 5, 5, 1, 5).FileName.Set("");  // no model: left out
  TMapScenario map;
  map.NamedCharacterCount = 2;
  rules->UnitTypeNames[-1].Name = u"Ada";
  rules->UnitTypeTable[-2].Name.Set("Bo");

  const TSelectTree tree = SelectVal_Fill(4, {&map, rules.get(), false}, TSelectTexts());
  const std::vector<int32_t> roots = Values(tree, -1);
  ASSERT_EQ(roots.size(), 14u);  // not selected, 12 kind groups, named characters
  const int32_t recruits = NodeOf(tree, SelectVal_Header);
  EXPECT_EQ(Values(tree, recruits), (std::vector<int32_t>{3, 2}));
  const int32_t named = static_cast<int32_t>(tree.Nodes.size()) - 3;
  EXPECT_EQ(Values(tree, named), (std::vector<int32_t>{-1, -2}));
  EXPECT_EQ(tree.Nodes.back().Text, u"Bo");
  // A named character is preselected as any unit type is.
  EXPECT_EQ(SelectVal_Preselect(tree, -2).Selected, static_cast<int32_t>(tree.Nodes.size()) - 1);
  EXPECT_EQ(SelectVal_Preselect(tree, -2).Expanded, std::vector<int32_t>{named});

  // Listed twice: both parents open, the later node selected.
  const int32_t first = NodeOf(tree, 1), second = NodeOf(tree, 1, first + 1);
  ASSERT_GT(second, first);
  const TSelectState s = SelectVal_Preselect(tree, 1);
  EXPECT_EQ(s.Selected, second);
  EXPECT_EQ(s.Expanded, (std::vector<int32_t>{tree.Nodes[first].Parent, tree.Nodes[second].Parent}));

  // Kind 5: the groups after the not-selected entry; kind 6: the any-unit section last.
  const TSelectTree groups = SelectVal_Fill(5, {&map, rules.get(), false}, TSelectTexts());
  EXPECT_EQ(Values(groups, 1), (std::vector<int32_t>{250, 251, 252, 253, 254, 255, 256, 257, 258}));
  const TSelectTree any = SelectVal_Fill(6, {&map, rules.get(), false}, TSelectTexts());
  EXPECT_EQ(Values(any, static_cast<int32_t>(any.Nodes.size()) - 5),
            (std::vector<int32_t>{250, 251, 252, 253}));

  // Sort-group mode: 13 groups by the unit's own sort group.
  rules->UnitTypeTable[2].SortGroup = 13;
  const TSelectTree sorted = SelectVal_Fill(4, {&map, rules.get(), true}, TSelectTexts());
  EXPECT_EQ(Values(sorted, -1).size(), 15u);
  EXPECT_EQ(sorted.Nodes[static_cast<size_t>(NodeOf(sorted, 2))].Level, 1);
  EXPECT_EQ(NodeOf(sorted, 1), -1);  // sort group None is in no group
}

TEST(SelectUnits, KindGroups) {
  const struct {
    int Kind, Nature, LevelUp, SortGroup, Blow, Shot, Magic;
    uint32_t Groups;
  } cases[] = {
      {5, 0, 0, 0, 0, 0, 0, 1u << 1},
      {6, 0, 0, 0, 1, 0, 0, 1u << 2},
      {10, 0, 0, 0, 1, 0, 0, 1u << 2},
      {6, 0, 0, 0, 0, 0, 0, 0},  // no melee attack
      {7, 0, 0, 0, 0, 0, 0, 1u << 3},
      {8, 0, 3, 0, 0, 0, 4, 1u << 4},  // a hero is no white mage
      {9, 0, 0, 0, 0, 5, 0, 1u << 8},  // a rogue's shot is no archer's
      {2, 0, 4, 0, 0, 0, 1, (1u << 6) | (1u << 9)},
      {1, 0, 7, 0, 0, 0, 1, (1u << 7) | (1u << 9)},
      {15, 0, 0, 0, 0, 0, 0, 1u << 10},
      {0, 3, 0, 0, 0, 0, 0, 1u << 10},
      {0, 19, 0, 13, 0, 0, 0, (1u << 11) | (1u << 12)},
      {0, 0, 8, 0, 0, 0, 9, 0},  // forest magic has no group
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectVal_UnitKindGroups(c.Kind, c.Nature, c.LevelUp, c.SortGroup, c.Blow, c.Shot, c.Magic),
              c.Groups)
        << c.Kind << " " << c.Nature << " " << c.LevelUp;
}

struct TEventRow {
  uint8_t Level, Mode;
  std::vector<uint8_t> Quests;  // one per choice
};

TMapScenario& Events(TMapScenario& map, const std::vector<TEventRow>& events) {
  map.StoryEventCount = static_cast<int32_t>(events.size());
  map.StoryEvents.assign(events.size() + 1, TStoryEventStart{});
  map.StoryEventRows.assign(events.size() + 1, TStoryEventRows{});
  map.StoryEventTexts.assign(events.size() + 1, TStoryEventText{});
  for (size_t i = 0; i < events.size(); ++i) {
    TStoryEventStart& e = map.StoryEvents[i + 1];
    e.Parent = events[i].Level;
    e.ChoiceMode = events[i].Mode;
    e.PictureBase = 2;
    e.Mode = 1;
    map.StoryEventTexts[i + 1].Title = u"event " + std::u16string(1, char16_t(u'1' + i));
    for (size_t k = 0; k < events[i].Quests.size(); ++k) {
      TStoryChoice c;
      c.Select.Quest = events[i].Quests[k];
      c.Select.Value = static_cast<int32_t>(10 * (k + 1));
      map.StoryEventRows[i + 1].Choices.push_back(c);
      map.StoryEventTexts[i + 1].ChoiceTexts.push_back(u"answer");
    }
  }
  return map;
}

TEST(SelectEvents, OutlineChoicesAndQuests) {
  TMapScenario map;
  Events(map, {{0, 3, {0, 1}},                         // event 1: random weights
               {1, 2, {1}},                            // under 1, own texts
               {3, 0, {}},                             // jumps two levels: hangs under event 2
               {0, 1, {1, 1, 0}},                      // yes/no: a third choice has no text
               {0, 4, std::vector<uint8_t>(12, 0)}});  // only nine choices can be named
  const TSelectSource source{&map, nullptr, false};
  const TSelectTree all = SelectVal_Fill(0, source, TSelectTexts());
  EXPECT_EQ(Values(all, -1), (std::vector<int32_t>{10, 40, 50}));
  const int32_t e1 = NodeOf(all, 10), e2 = NodeOf(all, 20), e3 = NodeOf(all, 30);
  EXPECT_EQ(Values(all, e1), (std::vector<int32_t>{11, 12, 20}));
  EXPECT_EQ(all.Nodes[static_cast<size_t>(e3)].Parent, e2);
  EXPECT_EQ(all.Nodes[static_cast<size_t>(e3)].Level, 2);
  EXPECT_EQ(all.Nodes[static_cast<size_t>(e1)].Image, 14);  // icon 2 + 12 x mode 1
  EXPECT_EQ(all.Nodes[static_cast<size_t>(NodeOf(all, 11))].Text, u"10%");
  EXPECT_EQ(all.Nodes[static_cast<size_t>(NodeOf(all, 21))].Text, u"answer");
  EXPECT_EQ(all.Nodes[static_cast<size_t>(NodeOf(all, 42))].Text, u"Failed");
  EXPECT_EQ(all.Nodes[static_cast<size_t>(NodeOf(all, 43))].Text, u"");
  EXPECT_EQ(Values(all, NodeOf(all, 50)).size(), 9u);
  EXPECT_EQ(all.Nodes[static_cast<size_t>(NodeOf(all, 59))].Text, u"90");

  EXPECT_EQ(Values(SelectVal_Fill(1, source, TSelectTexts()), NodeOf(all, 10)), std::vector<int32_t>{20});
  EXPECT_EQ(Values(SelectVal_Fill(2, source, TSelectTexts()), -1), (std::vector<int32_t>{0, 10, 40, 50}));

  // Quest events: one quest choice lists the event alone, two or more list only the quest ones.
  const TSelectTree quests = SelectVal_Fill(3, source, TSelectTexts());
  EXPECT_EQ(Values(quests, -1), (std::vector<int32_t>{10, 20, 40}));
  EXPECT_EQ(Values(quests, NodeOf(quests, 10)).size(), 0u);
  EXPECT_EQ(Values(quests, NodeOf(quests, 20)).size(), 0u);
  EXPECT_EQ(Values(quests, NodeOf(quests, 40)), (std::vector<int32_t>{41, 42}));

  // Counts past the tables are not read, a hostile icon number does not wrap; other kinds show
  // nothing.
  map.StoryEventCount = 40;
  map.StoryEvents[2].PictureBase = INT32_MAX;
  EXPECT_EQ(SelectVal_Fill(1, source, TSelectTexts()).Nodes[1].Image, INT32_MAX);
  EXPECT_EQ(SelectVal_Fill(1, source, TSelectTexts()).Nodes.size(), 5u);
  EXPECT_FALSE(SelectVal_Fill(8, source, TSelectTexts()).Known);
  EXPECT_TRUE(SelectVal_Fill(8, source, TSelectTexts()).Nodes.empty());
}

TEST(SelectState, ClicksOkAndCancel) {
  auto rules = Items({{0, 1}, {0, 2}});
  const TSelectTree tree = SelectVal_Fill(7, {nullptr, rules.get(), false}, TSelectTexts());
  const struct {
    int32_t Current;
    std::vector<int32_t> Clicks;  // node values clicked in order
    int32_t Ok, Cancel;
  } cases[] = {
      {0, {}, 0, 0},
      {-2, {}, -2, -2},  // a named character is kept by OK without a click
      {2, {}, 2, 2},
      {2, {1}, 1, 2},
      {2, {1, SelectVal_Header}, 2, 2},  // a header disables OK
      {2, {SelectVal_Header, 0}, 0, 2},
      {300, {}, 300, 300},  // not in the tree: kept
  };
  for (const auto& c : cases) {
    TSelectState s = SelectVal_Preselect(tree, c.Current);
    for (int32_t v : c.Clicks) SelectVal_Click(s, tree, NodeOf(tree, v));
    EXPECT_EQ(SelectVal_Result(s, true), c.Ok) << c.Current;
    EXPECT_EQ(SelectVal_Result(s, false), c.Cancel) << c.Current;
  }
  const TSelectState preset = SelectVal_Preselect(tree, 2);
  EXPECT_EQ(preset.Selected, NodeOf(tree, 2));
  EXPECT_EQ(preset.Expanded, std::vector<int32_t>{1});
  EXPECT_EQ(SelectVal_Preselect(tree, 0).Selected, -1);
}

TEST(SelectTexts, EveryCaptionInBothLanguages) {
  for (const char* file : {"/Eng/RavOzavText.Eng", "/Rus/RavOzavText.Rus"}) {
    TIniFile ini;
    ASSERT_TRUE(ini.Load(std::string(TV_SOURCE_DIR "/data/Config") + file)) << file;
    ASSERT_TRUE(ini.SelectSection("Select")) << file;
    for (const char* key : {"Caption", "UnitNPC"}) EXPECT_TRUE(ini.KeyExists(key)) << file << key;
    const std::pair<const char*, int32_t> lists[] = {
        {"UnitGroup", 10}, {"UnitKind", 12}, {"SortGroup", 13}, {"UnitAny", 5}};
    for (const auto& [key, count] : lists) EXPECT_EQ(ini.ValueCount(key), count) << file << key;
    ASSERT_TRUE(ini.SelectSection("SelectItem")) << file;
    for (const char* key : {"Caption", "bbSelect", "bbExit"}) EXPECT_TRUE(ini.KeyExists(key)) << file << key;
  }
  // The Russian texts differ from the built-in English ones everywhere: each one was read.
  TIniFile ini;
  ASSERT_TRUE(ini.Load(TV_SOURCE_DIR "/data/Config/Rus/RavOzavText.Rus"));
  const TSelectTexts builtIn, t = SelectVal_ReadTexts(ini);
  EXPECT_NE(t.Caption, builtIn.Caption);
  EXPECT_NE(t.NotSelect, builtIn.NotSelect);
  EXPECT_NE(t.ResultText[1], builtIn.ResultText[1]);
  for (size_t i = 0; i < t.UnitKind.size(); ++i) EXPECT_NE(t.UnitKind[i], builtIn.UnitKind[i]) << i;
  for (size_t i = 0; i < t.SortGroup.size(); ++i) EXPECT_NE(t.SortGroup[i], builtIn.SortGroup[i]) << i;
  for (size_t i = 0; i < t.UnitAny.size(); ++i) EXPECT_NE(t.UnitAny[i], builtIn.UnitAny[i]) << i;
  EXPECT_NE(t.UnitGroup[9], builtIn.UnitGroup[9]);
}

TEST(SelectState, HeightNearTheBottom) {
  EXPECT_EQ(SelectVal_Height(100, 1000), 491);
  EXPECT_EQ(SelectVal_Height(477, 1000), 491);
  EXPECT_EQ(SelectVal_Height(600, 1000), 368);
  EXPECT_EQ(SelectVal_Height(990, 1000), 75);  // never collapsed to nothing
}

}  // namespace

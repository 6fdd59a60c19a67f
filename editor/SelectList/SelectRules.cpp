/*
 * Builds the picker's tree as a flat node list in which a child stores its parent's index, and
 * keeps the selection state beside it without touching a window. SelectVal_Fill picks one of three
 * fillers by kind: events from the map, units or items from the rules tables. The captions come
 * from a TSelectTexts, which starts with built-in texts that SelectVal_ReadTexts overwrites where
 * the ini has something. On the finished tree SelectVal_Preselect makes the first state,
 * SelectVal_Click changes it and SelectVal_Result turns it into the returned value. States hold
 * node indexes, so they fit only the tree they were made from.
 */
#include "editor/SelectList/SelectRules.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

#include "engine/Tv6_System/IniFile.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesNames.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

namespace {

// Widens byte by byte without decoding, so it is right only for plain ASCII such as digits and the
// built-in names.
std::u16string Ascii(std::string_view text) { return {text.begin(), text.end()}; }

// Item index of key in section (1-based), or the whole value for index -1; keeps fallback when
// the key or the item is missing.
void ReadInto(TIniFile& ini, std::string_view key, int32_t index, std::u16string& out) {
  if (!ini.KeyExists(key)) return;
  std::u16string text = ini.ReadWideString(key, index);
  if (!text.empty()) out = std::move(text);
}

template <size_t N>
void ReadList(TIniFile& ini, std::string_view key, std::array<std::u16string, N>& out) {
  // Ini items count from 1 and the array from 0. Each item falls back by itself, so a list that is
  // too short keeps the built-in captions for its tail.
  for (size_t i = 0; i < N; ++i) ReadInto(ini, key, static_cast<int32_t>(i + 1), out[i]);
}

// Selection sort as the lists have always been ordered: for each place the first extreme key of
// the rest is swapped in, so equal keys may change order.
template <class Better>
void SelectionSort(std::vector<std::pair<int64_t, int32_t>>& keyed, Better better) {
  // With ascending keys 5a, 5b, 3 the first pass swaps 3 with 5a and gives 3, 5b, 5a. A stable
  // sort would give 3, 5a, 5b and so a different order on screen.
  for (size_t i = 0; i < keyed.size(); ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < keyed.size(); ++j)
      if (better(keyed[j].first, keyed[best].first)) best = j;
    std::swap(keyed[i], keyed[best]);
  }
}

// Appends nodes and hands back their indexes, which stay valid because nothing is inserted or
// removed. It does not check the order: callers must add a node's children before its next
// sibling, as HasChildren relies on that.
class TBuilder {
 public:
  explicit TBuilder(TSelectTree& tree) : tree_(tree) {}
  int32_t Add(std::u16string text, int32_t value, int32_t parent, int32_t image = -1) {
    TSelectNode node;
    node.Text = std::move(text);
    node.Value = value;
    node.Parent = parent;
    // The parent must already be in the tree, since its level is read here.
    node.Level = parent < 0 ? 0 : tree_.Nodes[static_cast<size_t>(parent)].Level + 1;
    node.Image = image;
    tree_.Nodes.push_back(std::move(node));
    return static_cast<int32_t>(tree_.Nodes.size()) - 1;
  }

 private:
  TSelectTree& tree_;
};

}  // namespace

// There is no range check: callers pass 1..UnitCount, or -1 and below for named characters, both
// clamped by MaxUnitTypes in SelectVal_Fill's path.
std::u16string SelectVal_UnitName(const TRulesTables& rules, int32_t unit) {
  const std::u16string& wide = rules.UnitTypeNames[unit].Name;
  return wide.empty() ? Narrow_ToWide(rules.UnitTypeTable[unit].Name.Get()) : wide;
}

std::u16string SelectVal_ItemName(const TRulesTables& rules, int32_t item) {
  const std::u16string& wide = rules.ItemNames[item].Name;
  return wide.empty() ? Narrow_ToWide(rules.ItemTable[item].Name.Get()) : wide;
}

bool SelectVal_ChoiceText(const TSelectTexts& texts, const TStoryEventStart& event, const TStoryEventText* text,
                const TSelect& choice, int32_t k, std::u16string& out) {
  switch (event.ChoiceMode) {
    case 1:
      // k counts from 1. A third or later choice gets an empty caption but still returns true, so
      // its row is listed and can be chosen.
      out = k <= 2 ? texts.ResultText[static_cast<size_t>(k - 1)] : std::u16string();
      return true;
    case 2:
      // An event without loaded texts, or with fewer texts than choices, also gives a blank row
      // rather than none.
      out = text && static_cast<size_t>(k) <= text->ChoiceTexts.size() ? text->ChoiceTexts[k - 1]
                                                                       : std::u16string();
      return true;
    case 3:
      out = Ascii(std::to_string(choice.Value) + "%");
      return true;
    case 4:
    case 5:
    case 6:
      out = Ascii(std::to_string(choice.Value));
      return true;
    default:
      return false;
  }
}

// A stored picture base near the int32 limits does not wrap.
int32_t SelectVal_EventImage(const TStoryEventStart& event) {
  // Base 100 with mode 2 gives 124. Base -50 with mode 1 gives -38, which is raised to -1, the
  // value for no icon.
  return static_cast<int32_t>(
      std::clamp<int64_t>(int64_t(event.PictureBase) + 12 * int64_t(event.Mode), -1, INT32_MAX));
}

namespace {

// Choices past the ninth have no value of their own (event x 10 + 10 is the next event): they are
// left out rather than returned as another event.
constexpr int32_t MaxChoiceRows = 9;

// Without a map only the none entry can appear, and only for the kind that has one.
void FillEvents(TSelectTree& tree, TSelectKind kind, const TMapScenario* map, const TSelectTexts& texts) {
  TBuilder b(tree);
  if (kind == TSelectKind::EventsOrNone) b.Add(texts.None, 0, -1, 0);
  if (!map) return;
  // Holds the latest node added at each level; a deeper event takes its parent from the slot one
  // level up.
  std::array<int32_t, 5> slots{};
  int32_t lastLevel = -1;
  // Event 0 is not listed, so a vector of n entries offers n - 1 events. An empty vector gives -1
  // and the loop does not run.
  const int32_t count = std::min<int64_t>(
      {map->StoryEventCount, int64_t(map->StoryEvents.size()) - 1, int64_t(map->StoryEventRows.size()) - 1});
  for (int32_t i = 1; i <= count; ++i) {
    const TStoryEventStart& event = map->StoryEvents[static_cast<size_t>(i)];
    const std::vector<TStoryChoice>& choices = map->StoryEventRows[static_cast<size_t>(i)].Choices;
    const TStoryEventText* text = static_cast<size_t>(i) < map->StoryEventTexts.size()
                                      ? &map->StoryEventTexts[static_cast<size_t>(i)]
                                      : nullptr;
    int32_t quests = 0;
    for (const TStoryChoice& c : choices) quests += c.Select.Quest != 0;
    int32_t level = 0;
    if (kind == TSelectKind::QuestEvents) {
      // Quest events are listed flat: level stays 0, so an event is not hung under one that was
      // skipped here.
      if (quests == 0) continue;
    } else {
      // A level with no event one level up hangs under the deepest open one, so every new
      // event is the last node of the tree.
      level = std::min<int32_t>({event.Parent, lastLevel + 1, 4});
      lastLevel = level;
    }
    const int32_t node = b.Add(text ? text->Title : std::u16string(), i * 10,
                               level == 0 ? -1 : slots[static_cast<size_t>(level - 1)], SelectVal_EventImage(event));
    slots[static_cast<size_t>(level)] = node;
    // An event with a single quest choice gets no rows below it; its own value, event x 10, is the
    // one to pick.
    const bool rows =
        kind == TSelectKind::EventsWithChoices || (kind == TSelectKind::QuestEvents && quests >= 2);
    if (!rows) continue;
    const int32_t shown = std::min<int32_t>(static_cast<int32_t>(choices.size()), MaxChoiceRows);
    for (int32_t k = 1; k <= shown; ++k) {
      const TSelect& choice = choices[static_cast<size_t>(k - 1)].Select;
      // k still counts the skipped choices, so the value names the real choice: event 7 with
      // quests on choices 1 and 3 gives 71 and 73.
      if (kind == TSelectKind::QuestEvents && choice.Quest == 0) continue;
      std::u16string caption;
      // The mode belongs to the event, so if one choice has no text none of the others has, and
      // the loop can end.
      if (!SelectVal_ChoiceText(texts, event, text, choice, k, caption)) break;
      b.Add(std::move(caption), i * 10 + k, node);
    }
  }
}

// Group headers are added even when no unit falls under them, and also without rules, so the
// outline of the tree stays the same.
void FillUnits(TSelectTree& tree, TSelectKind kind, const TSelectSource& source, const TSelectTexts& texts) {
  TBuilder b(tree);
  b.Add(texts.NotSelect, 0, -1);
  if (kind == TSelectKind::UnitsWithGroups) {
    const int32_t header = b.Add(texts.UnitGroup[0], SelectVal_Header, -1);
    // The values 250..258 stand for the nine groups here, while UnitsWithAny uses 250..253 for its
    // own entries. The caller has to read them by the kind it asked for.
    for (int32_t g = 0; g < 9; ++g) b.Add(texts.UnitGroup[static_cast<size_t>(g + 1)], 250 + g, header);
  }
  const TRulesTables* rules = source.Rules;
  const int32_t units = rules ? std::clamp(rules->UnitCount, 0, MaxUnitTypes) : 0;
  const int32_t groups = source.SortByGroup ? 13 : 12;
  for (int32_t g = 1; g <= groups; ++g) {
    std::vector<std::pair<int64_t, int32_t>> keyed;
    for (int32_t u = 1; u <= units; ++u) {
      const TUnit& t = rules->UnitTypeTable[u];
      // By sort group a unit has one place at most. By kind it may match several bits and then
      // appears under several headers with the same value, which SelectVal_Preselect allows for.
      const bool member =
          source.SortByGroup
              ? t.SortGroup == g
              : (SelectVal_UnitKindGroups(t.Kind, t.Nature, t.LevelUp, t.SortGroup, t.BaseStats.AttackBlow,
                                          t.BaseStats.AttackShot, t.BaseStats.MagicPower) >>
                 g) &
                    1u;
      if (member && t.Used && t.FileName.Length > 0)
        keyed.emplace_back(int64_t(t.Level) * 100000 + t.Cost, u);
    }
    SelectionSort(keyed, [](int64_t a, int64_t b) { return a < b; });
    const auto& captions = source.SortByGroup ? texts.SortGroup.data() : texts.UnitKind.data();
    // Groups run from 1 to match the bit numbers, the captions from 0.
    const int32_t header = b.Add(captions[g - 1], SelectVal_Header, -1);
    for (const auto& [key, u] : keyed) b.Add(SelectVal_UnitName(*rules, u), u, header);
  }
  // The count comes from the map and the names from the rules, so both are needed for this branch.
  const int32_t named =
      rules && source.Map ? std::clamp(source.Map->NamedCharacterCount, 0, MaxUnitTypes) : 0;
  if (named > 0) {
    const int32_t header = b.Add(texts.UnitNPC, SelectVal_Header, -1);
    for (int32_t j = 1; j <= named; ++j) b.Add(SelectVal_UnitName(*rules, -j), -j, header);
  }
  if (kind == TSelectKind::UnitsWithAny) {
    const int32_t header = b.Add(texts.UnitAny[0], SelectVal_Header, -1);
    for (int32_t a = 0; a < 4; ++a) b.Add(texts.UnitAny[static_cast<size_t>(a + 1)], 250 + a, header);
  }
}

void FillItems(TSelectTree& tree, const TRulesTables* rules, const TSelectTexts& texts) {
  TBuilder b(tree);
  b.Add(texts.NotSelect, 0, -1);
  const int32_t items = rules ? std::clamp(rules->ItemCount, 0, MaxItems) : 0;
  // 37 is the size of ItemType; the two must change together.
  for (int32_t t = 0; t < 37; ++t) {
    std::vector<std::pair<int64_t, int32_t>> keyed;
    for (int32_t i = 1; i <= items; ++i) {
      const TItems& item = rules->ItemTable[i];
      if (item.MainType != t) continue;
      // Cost 50, equipment type 2, subtype 3 and unique 1 give 50231. The descending sort puts the
      // dearest item first, and the smaller fields only decide between equal costs while they stay
      // within their digits.
      keyed.emplace_back(int64_t(item.Cost) * 1000 + int64_t(item.EquipmentType) * 100 +
                             int64_t(item.SubType) * 10 + item.Unique,
                         i);
    }
    SelectionSort(keyed, [](int64_t a, int64_t b) { return a > b; });
    const int32_t header = b.Add(texts.ItemType[static_cast<size_t>(t)], SelectVal_Header, -1);
    for (const auto& [key, i] : keyed) b.Add(SelectVal_ItemName(*rules, i), i, header);
  }
}

}  // namespace

TSelectTexts::TSelectTexts() {
  UnitGroup[0] = u"Unit groups";
  for (size_t g = 1; g < UnitGroup.size(); ++g) UnitGroup[g] = Ascii("Group " + std::to_string(g));
  for (size_t g = 0; g < UnitKind.size(); ++g) UnitKind[g] = Ascii("Kind " + std::to_string(g + 1));
  // SortGroupNames is read from its second entry on, as sort groups are numbered from 1.
  for (size_t g = 0; g < SortGroup.size(); ++g) SortGroup[g] = Ascii(SortGroupNames[g + 1]);
  UnitAny[0] = u"Any unit";
  for (size_t a = 1; a < UnitAny.size(); ++a) UnitAny[a] = Ascii("Any " + std::to_string(a));
  for (size_t t = 0; t < ItemType.size(); ++t) ItemType[t] = Ascii(ItemTypeNames[t]);
}

TSelectTexts SelectVal_ReadTexts(TIniFile& ini) {
  TSelectTexts t;
  // The reads that follow work on the section selected last, so each must stay under its own
  // SelectSection. A missing section leaves its captions built in.
  if (ini.SelectSection("MainWindow")) {
    ReadInto(ini, "NotSelect", -1, t.NotSelect);
    ReadInto(ini, "None", -1, t.None);
    ReadList(ini, "ResultText", t.ResultText);
  }
  if (ini.SelectSection("Select")) {
    ReadInto(ini, "Caption", -1, t.Caption);
    ReadList(ini, "UnitGroup", t.UnitGroup);
    ReadList(ini, "UnitKind", t.UnitKind);
    ReadList(ini, "SortGroup", t.SortGroup);
    ReadInto(ini, "UnitNPC", -1, t.UnitNPC);
    ReadList(ini, "UnitAny", t.UnitAny);
  }
  if (ini.SelectSection("Items")) ReadList(ini, "ComboBoxItemType", t.ItemType);
  return t;
}

bool TSelectTree::HasChildren(int32_t node) const {
  // Looking at one node is enough, because a first child directly follows its parent.
  const size_t next = static_cast<size_t>(node) + 1;
  return node >= 0 && next < Nodes.size() && Nodes[next].Parent == node;
}

uint32_t SelectVal_UnitKindGroups(int32_t kind, int32_t nature, int32_t levelUp, int32_t sortGroup,
                                  int32_t attackBlow, int32_t attackShot, int32_t magicPower) {
  using K = TUnitKind;
  auto is = [](int32_t v, K k) { return v == static_cast<int32_t>(k); };
  // The index is the group number, with entry 0 as filler. The groups overlap: a hero with a shot
  // attack and no magic, of a nature not listed below, sets bits 4 and 5, which is 48. Heroes are
  // kept out of group 6 but not out of group 7.
  const bool groups[13] = {
      false,
      is(kind, K::Recruit),
      (is(kind, K::Military) || is(kind, K::Chruchman)) && attackBlow > 0,
      is(kind, K::Leader),
      is(kind, K::Hero),
      attackShot > 0 && !is(kind, K::Rogue),
      magicPower > 0 && levelUp >= 2 && levelUp <= 4 && !is(kind, K::Hero),
      magicPower > 0 && levelUp >= 5 && levelUp <= 7,
      is(kind, K::Rogue),
      is(kind, K::People) || is(kind, K::Other),
      is(nature, K::Undead) || is(kind, K::Undead) || is(kind, K::Necromant) || is(kind, K::Vampire) ||
          is(kind, K::Ghost),
      is(nature, K::Animal) || is(nature, K::Monster) || is(nature, K::Beast),
      sortGroup == 13,
  };
  uint32_t bits = 0;
  for (uint32_t g = 1; g < 13; ++g)
    if (groups[g]) bits |= 1u << g;
  return bits;
}

TSelectTree SelectVal_Fill(int32_t kind, const TSelectSource& source, const TSelectTexts& texts) {
  TSelectTree tree;
  tree.Caption = texts.Caption;
  // This must come before the cast. An unknown kind returns a tree with a caption, no nodes and
  // Known false.
  if (kind < 0 || kind > 7) return tree;
  tree.Kind = static_cast<TSelectKind>(kind);
  tree.Known = true;
  // These ranges depend on the numeric order of TSelectKind, so a new kind cannot simply be put in
  // between.
  if (kind <= 3)
    FillEvents(tree, tree.Kind, source.Map, texts);
  else if (kind <= 6)
    FillUnits(tree, tree.Kind, source, texts);
  else
    FillItems(tree, source.Rules, texts);
  return tree;
}

TSelectState SelectVal_Preselect(const TSelectTree& tree, int32_t current) {
  TSelectState s;
  s.Current = current;
  s.Pending = current;
  if (current == 0 || current == SelectVal_Header) return s;
  // The loop goes on after a match because a unit may sit under several headers: each of these is
  // expanded, and the last match stays selected.
  for (size_t n = 0; n < tree.Nodes.size(); ++n) {
    if (tree.Nodes[n].Value != current) continue;
    s.Selected = static_cast<int32_t>(n);
    const int32_t parent = tree.Nodes[n].Parent;
    if (parent >= 0 && std::find(s.Expanded.begin(), s.Expanded.end(), parent) == s.Expanded.end())
      s.Expanded.push_back(parent);
  }
  return s;
}

void SelectVal_Click(TSelectState& state, const TSelectTree& tree, int32_t node) {
  // An index outside the tree leaves the earlier choice as it was.
  if (node < 0 || static_cast<size_t>(node) >= tree.Nodes.size()) return;
  state.Selected = node;
  state.Pending = tree.Nodes[static_cast<size_t>(node)].Value;
  // A header can be selected, but it switches the choice off until an ordinary node is clicked.
  state.SelectEnabled = state.Pending != SelectVal_Header;
}

int32_t SelectVal_Result(const TSelectState& state, bool accepted) {
  // With current 12 and a header clicked, Pending is 9999, yet even an accepted call returns 12.
  return accepted && state.SelectEnabled ? state.Pending : state.Current;
}

int32_t SelectVal_Height(int32_t top, int32_t workBottom) {
  // For a work bottom of 1000, top 400 needs 923 and keeps the full 491. Top 600 leaves 1000 - 600
  // - 32 = 368, and top 950 leaves 18, which is raised to three rows, 75.
  if (int64_t(top) + SelectVal_FormHeight + 32 <= workBottom) return SelectVal_FormHeight;
  return static_cast<int32_t>(std::max<int64_t>(int64_t(workBottom) - top - 32, 3 * SelectVal_RowHeight));
}

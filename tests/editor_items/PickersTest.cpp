// The weapon choice menu, the list cards' texts and the event references of the pick edits,
// without a window.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

#include "editor/RavOzav/EventRefs.h"
#include "editor/RavOzav/ListCards.h"
#include "editor/RavOzav/WeaponMenu.h"
#include "editor/SelectList/SelectRules.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Global/RulesTables.h"

namespace {

// Looks an entry up by its Name so the tests don't depend on the menu's order. An unknown name
// records a failure but doesn't stop the test: the caller goes on with index 0, so later failures
// may only follow from this one.
size_t Entry(std::string_view name) {
  for (size_t i = 0; i < WeaponMenu_Entries.size(); ++i)
    if (WeaponMenu_Entries[i].Name == name) return i;
  ADD_FAILURE() << name;
  return 0;
}

std::array<std::u16string, WeaponMenuEntries> DefaultCaptions() {
  std::array<std::u16string, WeaponMenuEntries> c;
  for (size_t i = 0; i < c.size(); ++i) {
    const std::string text = WeaponMenu_Entries[i].Caption;
    // Each byte becomes one UTF-16 unit, without decoding UTF-8.
    c[i] = std::u16string(text.begin(), text.end());  // only the ASCII "-" matters here
  }
  return c;
}

// Bit k stands for weapon kind k, so Kinds({0, 3}) is 1 | 8 = 9. The 1 is cast before the shift
// because kinds past 31, such as 34 below, would not fit a shift of a plain int.
TItemKindSet Kinds(std::initializer_list<int> kinds) {
  TItemKindSet s = 0;
  for (int k : kinds) s |= TItemKindSet(1) << k;
  return s;
}

TEST(WeaponMenu, EntriesFollowTheUnitsKindsClassAndDagger) {
  const auto captions = DefaultCaptions();
  TUnit unit{};
  unit.AttackClass = 4;
  unit.Kind = 2;
  // One weapon kind: no random entry even when allowed; no dagger variant without the flag.
  TWeaponMenuState s = WeaponMenu_Prepare(unit, Kinds({0}), true, nullptr, captions);
  EXPECT_FALSE(s.Visible[Entry("ppmRandom")]);
  EXPECT_TRUE(s.Visible[Entry("ppmSword")]);
  EXPECT_FALSE(s.Visible[Entry("ppmSwordDagger")]);
  EXPECT_FALSE(s.Visible[Entry("ppmAxe")]);
  EXPECT_FALSE(s.Visible[Entry("N1")]);
  // The flag alone is not enough: a dagger variant also needs its weapon's kind in the set, so the
  // axe with dagger stays hidden.
  unit.Dagger = 1;
  s = WeaponMenu_Prepare(unit, Kinds({0, 3, 18}), true, nullptr, captions);
  EXPECT_TRUE(s.Visible[Entry("ppmRandom")]);
  EXPECT_TRUE(s.Visible[Entry("ppmSwordDagger")]);
  EXPECT_TRUE(s.Visible[Entry("ppmMaceDagger")]);
  EXPECT_FALSE(s.Visible[Entry("ppmAxeDagger")]);
  EXPECT_TRUE(s.Visible[Entry("ppmCanon")]);
  // Random not allowed; kinds past 31 do not count towards it.
  EXPECT_FALSE(WeaponMenu_Prepare(unit, Kinds({0, 3}), false, nullptr, captions).Visible[Entry("ppmRandom")]);
  // Without kind 34 only kind 0 is left, and a single kind gives nothing to choose at random.
  EXPECT_FALSE(WeaponMenu_Prepare(unit, Kinds({0, 34}), true, nullptr, captions).Visible[Entry("ppmRandom")]);

  // Claws for a melee animal, paws for a monster or beast, neither with no kind at all.
  struct Case {
    // Kind is the unit's own kind, while Set holds weapon kinds. The same weapon kind 7 gives
    // claws or paws depending on the unit.
    uint8_t Kind, Class;
    TItemKindSet Set;
    bool Claws, Paw;
  } cases[] = {{4, 4, Kinds({7}), true, false},  {18, 4, Kinds({7}), false, true}, {19, 4, Kinds({7}), false, true},
               {19, 13, Kinds({7}), false, false}, {4, 4, 0, false, false}};
  for (const Case& c : cases) {
    unit.Kind = c.Kind;
    unit.AttackClass = c.Class;
    s = WeaponMenu_Prepare(unit, c.Set, false, nullptr, captions);
    EXPECT_EQ(s.Visible[Entry("ppmClaws")], c.Claws) << int(c.Kind) << " " << int(c.Class);
    EXPECT_EQ(s.Visible[Entry("ppmPaw")], c.Paw) << int(c.Kind) << " " << int(c.Class);
  }
}

TEST(WeaponMenu, CasterEntriesNeedMagicAndASchool) {
  auto rules = std::make_unique<TRulesTables>();
  rules->SpellPresetNames[2][3] = u"Fire";
  const auto captions = DefaultCaptions();
  TUnit unit{};
  unit.AttackClass = 16;
  const TItemKindSet staff = Kinds({19});
  TWeaponMenuState s = WeaponMenu_Prepare(unit, staff, false, rules.get(), captions);
  // The staff kind is in the set, but MagicSchool is still 0, so no caster entry may appear.
  for (const char* name : {"ppmHand", "ppmStaff", "ppmWand", "ppmBook"}) EXPECT_FALSE(s.Visible[Entry(name)]) << name;

  unit.MagicSchool = 2;
  s = WeaponMenu_Prepare(unit, staff, false, rules.get(), captions);
  EXPECT_TRUE(s.Visible[Entry("ppmStaff")]);
  EXPECT_TRUE(s.Visible[Entry("ppmHand")]);  // any kind lets the hand cast
  EXPECT_FALSE(s.Visible[Entry("ppmWand")]);
  EXPECT_FALSE(s.Visible[Entry("ppmStaff3")]);  // numbered entries are never shown
  auto english = captions;
  // The uneven spaces are deliberate: the result keeps the trimmed word before the dash, then " -
  // ", then the preset's name in place of the number.
  english[Entry("ppmStaff3")] = u"  Staff  - 3";
  s = WeaponMenu_Prepare(unit, staff, false, rules.get(), english);
  EXPECT_EQ(s.Caption[Entry("ppmStaff3")], u"Staff - Fire");
  unit.MagicSchool = 200;  // a school past the preset table: no name, no read outside it
  s = WeaponMenu_Prepare(unit, staff, false, rules.get(), english);
  EXPECT_EQ(s.Caption[Entry("ppmStaff3")], u"Staff - ");

  // A type index outside the table offers nothing.
  s = WeaponMenu_PrepareType(*rules, 300, true, captions);
  for (bool v : s.Visible) EXPECT_FALSE(v);
}

TEST(WeaponMenu, PicturesAndDefaults) {
  // -1 means no cell. Choice w from 1 up takes cell w - 1, and the random choice -1 takes cell 49,
  // right after the cell of choice 49.
  EXPECT_EQ(WeaponImage_Cell(false, 5), -1);
  EXPECT_EQ(WeaponImage_Cell(true, 0), -1);
  EXPECT_EQ(WeaponImage_Cell(true, -1), 49);
  EXPECT_EQ(WeaponImage_Cell(true, 1), 0);
  EXPECT_EQ(WeaponImage_Cell(true, 38), 37);

  TUnit unit{};
  // For class 16 the codes run in groups of six from 139 and give the group's first choice: 139
  // and 144 both give 26, 145 gives 32, 151 gives 38. Classes 4 and 13 subtract 113, so 114 gives
  // 1 and 130 gives 17. Class 0 has no default, whatever the code.
  struct Case {
    uint8_t Class, Code;
    int32_t Choice;
  } cases[] = {{16, 151, 38}, {16, 139, 26}, {16, 144, 26}, {16, 145, 32}, {4, 114, 1}, {13, 130, 17}, {0, 151, 0}};
  for (const Case& c : cases) {
    unit.AttackClass = c.Class;
    unit.Bonus[2] = c.Code;
    EXPECT_EQ(DefaultWeapon_OfUnit(unit), c.Choice) << int(c.Class) << " " << int(c.Code);
  }
  auto rules = std::make_unique<TRulesTables>();
  // Negative type indexes are real entries of this table, so a range check must not reject
  // everything below 1.
  rules->UnitTypeTable[-3].AttackClass = 16;
  rules->UnitTypeTable[-3].Bonus[2] = 151;
  EXPECT_EQ(DefaultWeapon_OfType(*rules, -3), 38);
  EXPECT_EQ(DefaultWeapon_OfType(*rules, 256), 0);
  EXPECT_EQ(DefaultWeapon_OfType(*rules, INT32_MIN), 0);
}

// Each entry's weapon choice is the one a unit of that weapon starts with: the default of a unit
// whose weapon code names the entry.
TEST(WeaponMenu, EntriesCarryTheirWeaponChoices) {
  const std::pair<const char*, int32_t> cases[] = {
      {"ppmRandom", -1}, {"N1", 0},      {"ppmSword", 1},  {"ppmSwordDagger", 15}, {"ppmSpectral", 14},
      {"ppmMaceDagger", 18}, {"ppmClaws", 19}, {"ppmPaw", 20}, {"ppmSling", 21}, {"ppmCanon", 25},
      {"ppmHand", 26}, {"ppmHand5", 31}, {"ppmStaff", 32}, {"ppmWand", 38}, {"ppmBook5", 49}};
  for (const auto& [name, choice] : cases) EXPECT_EQ(WeaponMenu_Choice(WeaponMenu_Entries[Entry(name)]), choice) << name;
  TUnit unit{};
  std::set<int32_t> choices;
  for (const TWeaponMenuEntry& e : WeaponMenu_Entries) {
    const int32_t w = WeaponMenu_Choice(e);
    if (w > 0) EXPECT_TRUE(choices.insert(w).second) << e.Name;  // no two entries share a choice
    // Random and N1 have no weapon code. Numbered presets are skipped because the default is
    // always the unnumbered entry: code 144 gives 26, not 31.
    if (w < 1 || e.Preset != 0) continue;
    unit.AttackClass = e.Caster ? 16 : e.Kind >= 14 && e.Kind <= 18 ? 13 : 4;
    // Inverts the default's mapping: staff 32 becomes 139 + 6 = 145, sword 1 becomes 114.
    unit.Bonus[2] = uint8_t(e.Caster ? 139 + (w - 26) : w + 113);
    EXPECT_EQ(DefaultWeapon_OfUnit(unit), w) << e.Name;
  }
  // The numbered presets count too, since their choices are inserted before the loop skips them.
  EXPECT_EQ(choices.size(), 49u);
}

TEST(ListCards, FigureLines) {
  TItems item{};
  item.Cost = 250;
  EXPECT_EQ(Card_ItemFigures(item), "250$");
  TUnitStats abs{}, prc{}, max{};
  abs[2] = 2;
  prc[2] = -10;
  max[0] = 12;
  max[7] = -3;  // a negative maximum alone is no figure
  item.Abs = abs, item.Prc = prc, item.Max = max;
  // Figures follow the stat index, not the order of assignment: stat 0 is Hit, stat 2 is Atk. A
  // maximum prints with "=", the absolute and percent changes with their signs.
  EXPECT_EQ(Card_ItemFigures(item), "250$; Hit =12; Atk +2 -10%");

  TUnit unit{};
  unit.Cost = 90;
  TUnitStats stats{};
  stats[0] = 30, stats[5] = 4, stats[6] = -1;
  unit.CurrentStats = stats;
  // The negative stat 6 is left out, as a negative maximum is on an item.
  EXPECT_EQ(Card_UnitFigures(unit), "90$; Hit =30; Def =4");
}

TEST(ListCards, SpecialLinesAndTildes) {
  EXPECT_EQ(Card_SpecialLines(u"Archer: shoots twice"), std::make_pair(std::u16string(u"Archer"),
                                                                         std::u16string(u" shoots twice")));
  // Without a colon the whole text serves as both lines.
  EXPECT_EQ(Card_SpecialLines(u"Plain"), std::make_pair(std::u16string(u"Plain"), std::u16string(u"Plain")));
  // The text is 2 + 150 + 4 = 156 characters. The second line takes 100 after the colon; the name
  // loses 100 counted from the colon itself, that is ":" and 99 of the x, which leaves 51.
  const std::u16string longer = u"A:" + std::u16string(150, u'x') + u"tail";
  const auto [name, second] = Card_SpecialLines(longer);
  EXPECT_EQ(second.size(), 100u);
  EXPECT_EQ(name, u"A" + std::u16string(51, u'x') + u"tail");  // the 100 characters from ":" are gone
  EXPECT_EQ(Card_Plain(u"~Sw~ord~"), u"Sword");
}

TEST(EventRefs, ViewByChoiceMode) {
  auto map = std::make_unique<TMapScenario>();
  // The three tables run in parallel by event number, and events count from 1, so index 0 is only
  // a placeholder.
  map->StoryEvents.assign(4, TStoryEventStart{});
  map->StoryEventRows.assign(4, TStoryEventRows{});
  map->StoryEventTexts.assign(4, TStoryEventText{});
  map->StoryEvents[1].ChoiceMode = 1;
  map->StoryEvents[1].PictureBase = 3;
  map->StoryEvents[1].Mode = 2;
  map->StoryEventTexts[1].Title = u"Raid";
  map->StoryEvents[2].ChoiceMode = 3;
  map->StoryEventTexts[2].Title = u"Luck";
  for (int v : {30, 70}) {
    TStoryChoice c;
    c.Select.Value = v;
    map->StoryEventRows[2].Choices.push_back(c);
  }
  map->StoryEvents[3].ChoiceMode = 2;
  map->StoryEventTexts[3].ChoiceTexts = {u"Yes", u"No"};
  map->StoryEventRows[3].Choices.resize(2);
  TSelectTexts texts;
  texts.ResultText = {u"Done", u"Failed"};

  EXPECT_TRUE(EventRef_View(*map, 0, texts).None);
  // A reference is event * 10 + choice, with choices counted from 1: 12 is event 1, choice 2,
  // hence the second result text.
  TEventRefView v = EventRef_View(*map, 12, texts);
  EXPECT_FALSE(v.None);
  EXPECT_EQ(v.Title, u"Raid");
  // The icon is PictureBase + 12 * Mode, here 27: twelve pictures to a row, one row for each mode.
  EXPECT_EQ(v.Image, 3 + 12 * 2);
  EXPECT_EQ(v.ChoiceLabel, u"Failed");
  EXPECT_EQ(EventRef_View(*map, -12, texts).ChoiceLabel, u"Failed");  // the sign is ignored
  EXPECT_EQ(EventRef_View(*map, 21, texts).ChoiceLabel, u"30%");
  EXPECT_EQ(EventRef_View(*map, 22, texts).ChoiceLabel, u"70%");
  EXPECT_EQ(EventRef_View(*map, 23, texts).ChoiceLabel, u"");  // no third choice
  EXPECT_EQ(EventRef_View(*map, 32, texts).ChoiceLabel, u"No");
  // Choice 0 means the event as a whole: a title without a label.
  v = EventRef_View(*map, 20, texts);
  EXPECT_EQ(v.Title, u"Luck");
  EXPECT_EQ(v.ChoiceLabel, u"");
  // Events outside the table: the number, no icon, no title.
  for (int32_t ref : {990, INT32_MIN, INT32_MAX}) {
    // 990 is event 99 of a table of 4. INT32_MIN has no positive counterpart in int32_t, so
    // dropping the sign must not negate it in that type. None stays false, as only reference 0
    // means no event.
    v = EventRef_View(*map, ref, texts);
    EXPECT_FALSE(v.None);
    EXPECT_EQ(v.Image, -1);
    EXPECT_TRUE(v.Title.empty());
  }
}

}  // namespace

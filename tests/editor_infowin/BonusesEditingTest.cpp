/*
 * Exercises the bonus editor directly on rules tables, without a window. A group is selected
 * first, which fills the list and picks a current bonus; Show then turns a list line into editable
 * fields and Store writes them back to the current place. Places within a group count from 1 and
 * list lines from 0, and Previous links hold places, so deleting has to renumber them. The tests
 * cover which types a group accepts, what viewing and storing preserve, and how deletion shifts
 * records and texts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/Info_Bonus/BonusesEditing.h"

namespace {

// Looks a type up by keyword, so the tests do not depend on numeric codes. An unknown keyword
// marks the test as failed and carries on with code 0.
int32_t Code(std::string_view keyword) {
  for (size_t t = 0; t < BonusTypeNames.size(); ++t)
    if (BonusTypeNames[t] == keyword) return int32_t(t);
  ADD_FAILURE() << keyword;
  return 0;
}

struct TBonusesFixture {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TBonusNamesByLanguage> Names = std::make_unique<TBonusNamesByLanguage>();

  int32_t Add(int32_t group, std::string_view type, const std::u16string& name, int32_t previous = 0) {
    // The count is raised before use, so the first bonus lands in place 1 and the count is also
    // the last used place.
    const int32_t place = ++Rules->BonusGroupCounts[group];
    TBonusTTX& b = Rules->BonusTTXTable[group][place];
    b.Type = uint8_t(Code(type)), b.Name = name, b.Previous = previous;
    // The added @ tells the per-language texts from the names in the rules table, so a check can
    // see which of the two was moved.
    for (auto& language : Names->Lang) language[group][place].Name = name + u"@";
    return place;
  }
  TBonusTTX& At(int32_t group, int32_t place) { return Rules->BonusTTXTable[group][place]; }
};

TEST(BonusesEditor, EachGroupClassOffersAndShowsItsOwnTypes) {
  struct TCase {
    int32_t Group;
    const char* Type;
    bool Offered, Shown;
  } cases[] = {
      {1, "bQuake", true, true},        {1, "Regeneration", false, false},
      {5, "pStrength", true, true},     {9, "Regeneration", true, true},
      {9, "r04", false, true},          {9, "bQuake", false, false},
      {13, "bQuake", false, false},     {17, "Regeneration", false, false},
      {12, "pLifesteal", false, false},
  };
  // Offered means that the type can be chosen in the group, shown that an existing bonus of that
  // type is listed. In group 9, r04 is listed but cannot be chosen, and so is type 0 below.
  for (const TCase& c : cases) {
    EXPECT_EQ(BonusGroup_Offers(c.Group, Code(c.Type)), c.Offered) << c.Group << " " << c.Type;
    EXPECT_EQ(BonusGroup_Shows(c.Group, Code(c.Type)), c.Shown) << c.Group << " " << c.Type;
  }
  EXPECT_FALSE(BonusGroup_Offers(9, 0));
  EXPECT_TRUE(BonusGroup_Shows(9, 0));
  EXPECT_EQ(BonusGroup_Class(20), TBonusGroupClass::Talents);
}

TEST(BonusesEditor, ClosedGroupsAreRefusedEmptyOnesGetANewBonus) {
  TBonusesFixture f;
  f.Add(9, "Regeneration", u"Regeneration");
  f.Add(10, "bQuake", u"Quake");  // a plain group holding only another class's type
  TBonusesEditor editor(*f.Rules, f.Names.get(), false);
  ASSERT_TRUE(editor.SelectGroup(9));
  EXPECT_EQ(editor.CurrentPlace, 1);
  // A refused selection must leave the group and the current place as they were, so a caller may
  // go on using the editor after a false.
  for (const int32_t closed : {16, 17, 18, 0, 22}) {
    EXPECT_FALSE(editor.SelectGroup(closed)) << closed;
    EXPECT_EQ(editor.Group, 9);
    EXPECT_EQ(editor.CurrentPlace, 1);
  }
  ASSERT_TRUE(editor.SelectGroup(10));
  EXPECT_TRUE(editor.ListPlaces.empty());
  EXPECT_EQ(editor.CurrentPlace, 0);
  // The list is empty but the group is not: a new bonus is made when the group's count is 0, not
  // when nothing in it can be shown.
  EXPECT_EQ(f.Rules->BonusGroupCounts[10], 1);
  ASSERT_TRUE(editor.SelectGroup(14));
  EXPECT_EQ(f.Rules->BonusGroupCounts[14], 1);
  EXPECT_EQ(f.At(14, 1).Name, u"? ? ?");
  EXPECT_EQ(editor.CurrentPlace, 1);
  EXPECT_EQ(editor.PreviousCount, 1);
  // Pretends that the group is full, so that Add has to refuse and explain itself in the error
  // text.
  f.Rules->BonusGroupCounts[14] = BonusPlaces;
  std::string error;
  EXPECT_FALSE(editor.Add(error));
  EXPECT_NE(error.find("203"), std::string::npos) << error;
}

TEST(BonusesEditor, ViewingAndStoringKeepWhatTheListsCannotShowButPrevious) {
  TBonusesFixture f;
  f.Add(9, "Regeneration", u"Regeneration", 4);  // a plain group has no Previous list
  f.Add(9, "r04", u"Reserved");                  // shown, not offered
  f.Add(20, "No", u"Talent");
  const int32_t second = f.Add(20, "No", u"Second", 1);
  TBonusesEditor editor(*f.Rules, f.Names.get(), true);
  editor.SelectGroup(9);
  TBonusFields fields = editor.Show(0);
  EXPECT_EQ(fields.PreviousLine, -1);
  fields.Value = 30;
  // Storing writes the line of the Previous list even where the group has none, so the 4 set above
  // is replaced by -1.
  editor.Store(fields);
  EXPECT_EQ(f.At(9, 1).Previous, -1);  // the empty Previous list's line
  EXPECT_EQ(f.At(9, 1).Value, 30);
  fields = editor.Show(1);
  EXPECT_EQ(fields.TypeLine, -1);
  // With no type line chosen, the stored type stays. Writing the -1 through would lose a type that
  // the list cannot offer.
  editor.Store(fields);
  EXPECT_EQ(f.At(9, 2).Type, Code("r04"));

  editor.SelectGroup(20);
  fields = editor.Show(editor.LineOf(second));
  EXPECT_EQ(fields.PreviousLine, 1);
  fields.PreviousLine = 0;
  editor.Store(fields);
  EXPECT_EQ(f.At(20, second).Previous, 0);
  fields.PreviousLine = -1;  // nothing chosen in the list
  editor.Store(fields);
  EXPECT_EQ(f.At(20, second).Previous, -1);
}

TEST(BonusesEditor, DeletingMovesPlacesLinksAndTextsAndKeepsTheLine) {
  TBonusesFixture f;
  for (const char16_t* name : {u"A", u"B", u"C", u"D"}) f.Add(15, "No", name);
  // The links form a chain: D (4) points to C (3), and C points to B (2). Removing B must clear
  // the link to it and lower the link to C from 3 to 2.
  f.At(15, 4).Previous = 3;
  f.At(15, 3).Previous = 2;
  TBonusesEditor editor(*f.Rules, f.Names.get(), false);
  editor.SelectGroup(15);
  editor.Show(1);  // B
  ASSERT_TRUE(editor.Delete());
  EXPECT_EQ(f.Rules->BonusGroupCounts[15], 3);
  EXPECT_EQ(f.At(15, 2).Name, u"C");
  EXPECT_EQ(f.At(15, 2).Previous, 0);  // its link was B
  EXPECT_EQ(f.At(15, 3).Previous, 2);
  EXPECT_EQ(f.Names->Lang[0][15][3].Name, u"D@");
  // The place freed at the end is cleared, so no second copy of D's text stays behind the count.
  EXPECT_EQ(f.Names->Lang[0][15][4].Name, u"");
  EXPECT_EQ(editor.CurrentLine, 1);
  EXPECT_EQ(editor.CurrentPlace, 2);
  editor.Show(2);  // the last line
  ASSERT_TRUE(editor.Delete());
  EXPECT_EQ(editor.CurrentLine, 1);
  EXPECT_EQ(editor.CurrentPlace, 2);
}

}  // namespace

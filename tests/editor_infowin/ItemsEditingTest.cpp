/*
 * Exercises the item editor on a small rules table, without a window. SelectFilter picks a main
 * type, fills the list with its items and makes the first one current; Show moves to another line,
 * and Fields reads an item by number without selecting it. Add, Store and Delete work on the
 * current item, so what is current matters before each call. Item records, names, language texts
 * and file names sit in parallel arrays under the same number and have to move together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/Info_Items/ItemsEditing.h"
#include "platform/System/CodePage.h"

namespace {

constexpr int32_t kSword = 0, kAxe = 1, kGun = 17, kShield = 23;

// Four loaded items (three swords, a shield), bonus families with two entries each.
struct TItemsFixture {
  std::unique_ptr<TRulesTables> Rules = std::make_unique<TRulesTables>();
  std::unique_ptr<TItemNamesByLanguage> Names = std::make_unique<TItemNamesByLanguage>();

  TItemsFixture() {
    for (int32_t f = 0; f < ItemBonusFamilies; ++f) {
      const int32_t group = ItemBonusFirstGroup + f;
      Rules->BonusGroupCounts[group] = 2;
      Rules->BonusTTXTable[group][1].Type = uint8_t(10 + 2 * f);
      // Each family gets its own pair of codes: 10 and 11 for the first, 12 and 13 for the second,
      // 16 and 17 for the fourth. No code belongs to two families, so a wrong lookup shows up.
      Rules->BonusTTXTable[group][2].Type = uint8_t(11 + 2 * f);
    }
    Add(kSword, u"Short", 5, 30);
    Add(kSword, u"Long", 9, 80);
    Add(kShield, u"Buckler", 4, 20);
    Add(kSword, u"Rusty", 5, 10);
    // Marks items 1 to 4 as loaded. Items with higher numbers count as added later, and just those
    // may be deleted.
    Rules->ItemCountLoaded = Rules->ItemCount;
  }
  int32_t Add(int32_t type, const std::u16string& name, int32_t strength, int32_t cost) {
    // Items count from 1, as the count is raised before use.
    const int32_t n = ++Rules->ItemCount;
    TItems& it = Rules->ItemTable[n];
    it.MainType = uint8_t(type);
    it.Name.Set(Wide_ToNarrow(name));
    it.Strength = strength;
    it.Cost = cost;
    it.Unique = 1;
    Rules->ItemNames[n].Name = name;
    // The @ keeps the language texts distinct from the rules names, so a test can tell which array
    // a text came from.
    for (auto& language : Names->Lang) language[n].Name = name + u"@";
    return n;
  }
  std::string Name(int32_t item) const { return Rules->ItemTable[item].Name.Get(); }
};

TEST(ItemsEditor, FilterRefusesTheTypesItCannotShowAndSortsByEitherKey) {
  TItemsFixture f;
  f.Rules->ItemTable[2].Strength = 5;
  f.Rules->ItemTable[4].Strength = 9;
  TItemsEditor editor(*f.Rules, f.Names.get(), true);
  ASSERT_TRUE(editor.SelectFilter(kSword));
  // Strength 9, then the two 5s: the first place's swap moves "Short" behind "Long".
  EXPECT_EQ(editor.ListItems, (std::vector<int32_t>{4, 2, 1}));
  EXPECT_EQ(editor.CurrentItem, 4);
  for (const int32_t refused : {5, 14, kGun, 18, 35, 36, -1, 37}) {
    EXPECT_FALSE(editor.SelectFilter(refused)) << refused;
    EXPECT_EQ(editor.Filter, kSword) << refused;
    EXPECT_EQ(editor.ListItems, (std::vector<int32_t>{4, 2, 1})) << refused;
  }
  // Refused types add nothing, unlike an allowed type without items, which gets a new item.
  EXPECT_EQ(f.Rules->ItemCount, 4);
  EXPECT_TRUE(ItemFilter_Engraved(30) && ItemFilter_Engraved(kGun) && !ItemFilter_Engraved(kSword));

  f.Rules->ItemTable[1].Unique = 2;  // rarity before price
  editor.ByStrength = false;
  // Changing the sort key does not reorder the list; it has to be filled again. Item 1 leads
  // through its rarity of 2 despite costing 30, then come costs 80 and 10.
  editor.FillList();
  EXPECT_EQ(editor.ListItems, (std::vector<int32_t>{1, 2, 4}));
}

TEST(ItemsEditor, ATypeWithoutItemsGetsACopyOfTheShownItem) {
  for (const bool mod : {true, false}) {
    SCOPED_TRACE(mod ? "mod current" : "no mod");
    TItemsFixture f;
    f.Rules->ItemTable[2].SubType = 3;
    TItemsEditor editor(*f.Rules, f.Names.get(), mod);
    ASSERT_TRUE(editor.SelectFilter(kSword));
    // Long has the highest strength, 9, so it heads the list and is the item that the next filter
    // copies.
    ASSERT_EQ(editor.CurrentItem, 2);
    ASSERT_TRUE(editor.SelectFilter(kAxe));
    // The copy is made even when no mod is current and CanAdd answers false, because a filter has
    // to have an item to show.
    ASSERT_EQ(f.Rules->ItemCount, 5);
    EXPECT_EQ(editor.ListItems, std::vector<int32_t>{5});
    EXPECT_EQ(editor.CurrentItem, 5);
    EXPECT_EQ(f.Name(5), "+ Long");
    EXPECT_EQ(f.Rules->ItemNames[5].Name, u"+ Long");
    EXPECT_EQ(f.Rules->ItemTable[5].MainType, kAxe);
    EXPECT_EQ(f.Rules->ItemTable[5].SubType, 0);  // axes have no sub-types
    EXPECT_EQ(f.Rules->ItemTable[5].Cost, 80);
    EXPECT_EQ(f.Names->Lang[1][5].Name, u"");  // other languages stay empty
    EXPECT_EQ(editor.CanAdd(), mod);
    EXPECT_EQ(editor.CanSave(), mod);
    EXPECT_EQ(editor.CanDelete(), mod);
  }
}

TEST(ItemsEditor, NamesAreCutAtFiftyCharactersAndAFullTableAddsNothing) {
  TItemsFixture f;
  TItemsEditor editor(*f.Rules, f.Names.get(), true);
  editor.SelectFilter(kSword);
  TItemFields fields = editor.Fields(editor.CurrentItem);
  fields.Name = std::u16string(49, u'x');
  editor.Store(fields);
  ASSERT_TRUE(editor.Add());
  // The prefix counts towards the limit: two characters and 49 would make 51, so 48 of the x
  // remain.
  EXPECT_EQ(f.Rules->ItemNames[5].Name, u"+ " + std::u16string(48, u'x'));
  EXPECT_EQ(f.Name(5), "+ " + std::string(48, 'x'));
  // Pretends that the table is full; Add must then refuse before it raises the count.
  f.Rules->ItemCount = MaxItems;
  EXPECT_FALSE(editor.Add());
  EXPECT_EQ(f.Rules->ItemCount, MaxItems);
}

TEST(ItemsEditor, OnlyItemsAddedSinceTheLoadAreDeletedAndEverythingBehindFollows) {
  TItemsFixture f;
  TItemsEditor editor(*f.Rules, f.Names.get(), true);
  editor.SelectFilter(kSword);
  editor.Show(editor.LineOf(1));
  EXPECT_FALSE(editor.CanDelete());
  EXPECT_FALSE(editor.Delete());
  ASSERT_TRUE(editor.Add());  // 5: "+ Short"
  // Shows item 1 again so that the second copy is also made from it.
  editor.Show(editor.LineOf(1));
  ASSERT_TRUE(editor.Add());  // 6: "+ Short" too, its texts made distinct below
  f.Rules->ItemNames[6].Name = u"Sixth";
  f.Names->Lang[1][6].Name = u"Sixth@";
  f.Rules->ItemFiles[6].FileName = "sixth";
  editor.Show(editor.LineOf(5));
  ASSERT_TRUE(editor.CanDelete());
  ASSERT_TRUE(editor.Delete());
  EXPECT_EQ(f.Rules->ItemCount, 5);
  EXPECT_EQ(f.Rules->ItemNames[5].Name, u"Sixth");
  EXPECT_EQ(f.Names->Lang[1][5].Name, u"Sixth@");
  EXPECT_EQ(f.Rules->ItemFiles[5].FileName, "sixth");
  // The place that the moved item left is reset in each array, so a later addition there starts
  // without old texts.
  EXPECT_EQ(f.Rules->ItemNames[6], TNamesLang{});
  EXPECT_EQ(f.Names->Lang[1][6], TNamesLang{});
  EXPECT_EQ(f.Rules->ItemTable[6], TItems{});
  // The list lost the line and names the moved item by its new number; nothing is current.
  EXPECT_EQ(editor.LineOf(6), -1);
  EXPECT_NE(editor.LineOf(5), -1);
  EXPECT_EQ(editor.CurrentItem, 0);
  EXPECT_FALSE(editor.CanDelete());
  // A store now reaches no item: the one that moved into the place keeps its values.
  const TItems moved = f.Rules->ItemTable[5];
  // Fields reads item 1 but does not make it current, so the store below has no target and the
  // changed cost goes nowhere.
  TItemFields fields = editor.Fields(1);
  fields.Cost = 999;
  EXPECT_FALSE(editor.Store(fields));
  EXPECT_EQ(f.Rules->ItemTable[5], moved);
}

TEST(ItemsEditor, StoreKeepsTheRulesOfTheControls) {
  TItemsFixture f;
  f.Rules->ItemTable[2].Bonus[0] = 10;  // Live offers 10 and 11
  f.Rules->ItemTable[2].Bonus[2] = 10;  // Attack offers 12 and 13 only
  f.Rules->ItemTable[2].Bonus[7] = 17;  // Spirit: its second entry
  TItemsEditor editor(*f.Rules, f.Names.get(), true);
  editor.SelectFilter(kSword);
  TItemFields fields = editor.Show(editor.LineOf(2));
  EXPECT_EQ(fields.BonusLine, (std::array<int32_t, 8>{1, 0, -1, 0, 0, 0, 0, 2}));
  EXPECT_EQ(fields.SubTypeLine, -1);
  EXPECT_FALSE(ItemFields_PotionEnabled(fields));

  fields.Unique = 2;
  fields.EquipmentType = 1;
  // The higher rarity forces equipment type 4 and locks the control, overriding the 1 set just
  // before.
  ItemFields_UniqueChanged(fields);
  EXPECT_EQ(fields.EquipmentType, 4);
  EXPECT_FALSE(ItemFields_EquipmentEnabled(fields));
  fields.BonusLine[3] = 2;   // Attack 2: code 13
  fields.BonusLine[4] = 99;  // no such line: none
  fields.Abs.Will = -3;
  // False is not a failure here: the values are written, as the checks below show. True reports
  // that the item's main type changed and the list was rebuilt.
  EXPECT_FALSE(editor.Store(fields));
  // A reference into the table, so the checks after later stores see the new values without
  // fetching the item again.
  const TItems& it = f.Rules->ItemTable[2];
  EXPECT_EQ(it.Unique, 2);
  EXPECT_EQ(it.EquipmentType, 4);
  EXPECT_EQ(it.Abs.Will, -3);
  EXPECT_EQ(it.Bonus[0], 10);
  EXPECT_EQ(it.Bonus[2], 10);  // not offered by its family: kept while no line is chosen
  EXPECT_EQ(it.Bonus[3], 13);
  EXPECT_EQ(it.Bonus[4], 0);
  EXPECT_EQ(it.Bonus[7], 17);
  fields = editor.Fields(2);
  fields.BonusLine[2] = 0;  // "no bonus" chosen
  editor.Store(fields);
  EXPECT_EQ(it.Bonus[2], 0);

  // A new main type takes the item out of this filter's list; sub-types follow the type.
  fields = editor.Fields(2);
  fields.MainType = kShield;
  fields.SubTypeLine = 1;
  EXPECT_TRUE(editor.Store(fields));
  EXPECT_EQ(editor.ListItems, (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(editor.CurrentItemLine, -1);
  // The item has left the list but stays current, so further edits still reach it although no line
  // is selected.
  EXPECT_EQ(editor.CurrentItem, 2);
  EXPECT_EQ(it.SubType, 2);
  EXPECT_EQ(editor.Fields(2).SubTypeLine, 1);
}

}  // namespace

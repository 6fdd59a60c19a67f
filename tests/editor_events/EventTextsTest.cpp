// The event editor's lists in both interface-text files: the row codes are positions in them.
#include <gtest/gtest.h>

#include "engine/Tv6_System/IniFile.h"

namespace {

TEST(EventTexts, ListsHoldAnEntryForEveryCode) {
  const std::pair<const char*, int32_t> counts[] = {
      {"MenuRequireItem", 14},
      {"MenuMathItem", 26},
      {"TimeStrings", 4},
      {"RepeatStrings", 11},
      {"PeriodStrings", 8},
      {"MasterStrings", 4},
      {"OwnerStrings", 2},
      {"ListProperties", 13},
      {"DiplomacyStrings", 2},
      {"DiplomacyStringsTo", 2},
      {"MenuSubArmyItem", 11},
      {"MenuCurrentArmy", 2},
      {"DateTime", 2},
      {"Result", 3},
      {"ComboBoxSelect", 7},
      {"MenuSubUnitItem", 4},
      // The result rows: fourteen kinds, a separator and the delete entry; the action menus.
      {"MenuResultItem", 16},
      {"MenuArmyResultItem", 8},
      {"MenuBuildingResultItem", 8},
      {"MenuLogResultItem", 5},
      {"MenuHeroResultItem", 10},
      {"MenuActivate", 3},
      {"ComboBoxTargetPriority", 2},
      {"MenuPatrul", 2},
      {"MenuHits", 5},
      {"MapVisibility", 2},
      {"PointHint", 4},
      // One colour per column of the event icon sheet, one shape per row.
      {"MenuColorItem", 12},
      {"MenuModeItem", 18},
  };
  for (const char* file : {"/data/Config/Eng/RavOzavText.Eng", "/data/Config/Rus/RavOzavText.Rus"}) {
    TIniFile texts;
    ASSERT_TRUE(texts.Load(std::string(TV_SOURCE_DIR) + file));
    ASSERT_TRUE(texts.SelectSection("EditEvents")) << file;
    for (const auto& [key, count] : counts) EXPECT_EQ(texts.ValueCount(key), count) << file << " " << key;
    for (const char* key :
         {"NotSelect", "ArmyHero", "AnyUnit", "NewEventTitle", "MenuSubPointItem", "NewEventVar"})
      EXPECT_FALSE(texts.ReadWideString(key).empty()) << file << " " << key;
    for (const char* key : {"MenuColorItem", "MenuModeItem"})
      for (int32_t i = 1; i <= texts.ValueCount(key); ++i)
        EXPECT_FALSE(texts.ReadWideString(key, i).empty()) << file << " " << key << " " << i;
    // The colour and shape buttons show only their icons: a hint names them.
    for (const char* key : {"sbColor", "sbEventMode"}) {
      EXPECT_TRUE(texts.ReadWideString(key, 1).empty()) << file << " " << key;
      EXPECT_FALSE(texts.ReadWideString(key, 2).empty()) << file << " " << key;
    }
  }
}

}  // namespace

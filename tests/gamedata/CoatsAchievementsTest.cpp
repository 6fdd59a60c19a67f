/*
 * Runs the loaders of the coat list and the achievement list against small files in a folder of
 * the test's own and checks the tables they fill. Each test loads twice into the same tables,
 * first without files and then with them. The sprite numbers stored for a coat index the list of
 * the TScopedGraphics, so that object has to be alive while the coats are loaded and checked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gamedata/Global/CoatsAchievements.h"
#include "tests/gamedata/RulesTestSupport.h"

namespace {

TEST(CoatsTest, ListedOnceAtTheLaterCopyWithFourSprites) {
  TProgramFolder folder("coats");
  auto rules = std::make_unique<TRulesTables>();
  Load_Coats(*rules, folder.Data);
  EXPECT_TRUE(rules->CoatIcons.empty());
  EXPECT_EQ(rules->CoatLastIndex, 0);

  const std::string coats = "Interface\\Common\\Icons\\Coats\\";
  folder.Write(coats + "Coat01.DDS");
  folder.Write(coats + "Coat07.DDS");
  folder.Write(coats + "Banner.DDS");
  // Differs from the base Coat07.DDS by letter case alone, so both count as one coat: it is listed
  // once, in the spelling of the copy met later. Banner.DDS stays out of the list.
  folder.Write("Mods\\Red\\Interface\\Common\\Icons\\Coats\\coat07.dds");
  folder.Write("Mods\\Red\\Interface\\Common\\Icons\\Coats\\Coat09.DDS");
  folder.Data.ModList = {"Red"};
  TScopedGraphics scoped;
  Load_Coats(*rules, folder.Data);
  EXPECT_EQ(rules->CoatIcons, (TStringArray{"Coat01.DDS", "coat07.dds", "Coat09.DDS"}));
  // Position of the last coat: 3 coats give 2. An empty list gives 0 as well, not -1.
  EXPECT_EQ(rules->CoatLastIndex, 2);
  ASSERT_EQ(rules->CoatSprites.size(), 3u);
  const auto& sprites = scoped.Graphics.Sprites;
  const TCoatSprites& first = rules->CoatSprites[0];
  EXPECT_EQ(sprites[static_cast<size_t>(first.Main)].Path, folder.Engine(coats + "Coat01.DDS"));
  EXPECT_EQ(sprites[static_cast<size_t>(first.Main)].Width, 54);
  EXPECT_EQ(sprites[static_cast<size_t>(first.Small)].Path, folder.Engine(coats + "32\\Coat01.DDS"));
  EXPECT_EQ(sprites[static_cast<size_t>(first.Size26)].Width, 26);
  EXPECT_EQ(sprites[static_cast<size_t>(first.Size16)].Height, 16);
  EXPECT_GT(rules->CoatIconsNewestTime, 0);
}

TEST(AchievementsTest, NamesByTheLanguageKeys) {
  TProgramFolder folder("achievements");
  auto rules = std::make_unique<TRulesTables>();
  // Two old entries, so that the empty list below proves the load clears what was there.
  rules->AchievementList.resize(2);
  Load_Achievements(*rules, folder.Data);
  EXPECT_TRUE(rules->AchievementList.empty());  // no file: an empty list

  folder.Write("Config\\Achievements.Ini",
               "[A]\r\nUID=ACH_FIRST_BLOOD\r\nFileName=first.dds,first_grey.dds\r\n"
               "NameDeu=Erstes Blut\r\nNameEng=First blood\r\nTextEng=Win a battle.\r\n"
               "[B]\r\nUID=ACH_RUS\r\nNameRus=Только русский\r\n"
               "[C]\r\nUID=ACH_C\r\nNameDeu=\r\nName_Eng=Fallback\r\n");
  // Entry A has no TextDeu, so its text comes from TextEng. Entry C has an empty NameDeu, which
  // counts as missing, and Name_Eng is read.
  folder.Data.TextLanguage = langDeu;
  Load_Achievements(*rules, folder.Data);
  ASSERT_EQ(rules->AchievementList.size(), 3u);
  const TAchievement& a = rules->AchievementList[0];
  EXPECT_EQ(a.UID, "ACH_FIRST_BLOOD");
  EXPECT_EQ(a.Picture1, "first.dds");
  EXPECT_EQ(a.Picture2, "first_grey.dds");
  EXPECT_EQ(a.Name, u"Erstes Blut");
  EXPECT_EQ(a.Text, u"Win a battle.");
  EXPECT_EQ(rules->AchievementList[1].Name, u"");  // NameRus is not a fallback
  EXPECT_EQ(rules->AchievementList[2].Name, u"Fallback");
}

}  // namespace

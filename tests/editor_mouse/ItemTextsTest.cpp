// The story menu's item lists and the Edit menu's tool choices carry texts in both text languages.
#include <gtest/gtest.h>

#include "engine/Tv6_System/IniFile.h"

namespace {

TEST(EditorTexts, TheItemListsAndToolChoicesAreNamedInEveryLanguage) {
  const char* names[] = {"MiArmyList",       "MiHeroArmy",  "MiGuardArmy", "MiPriestArmy",  "MiMerchant",
                         "MiMessenger",      "MiRogueBand", "MiPagans",    "MiPesantSwarm", "MiUndead",
                         "MiBuildingList",   "MiTown",      "MiCastle",    "MiChurch",      "MiVilage",
                         "MiTavern",         "MiBuilding",  "MiMarket",    "MiMine",        "MiShipyard",
                         "MiRuins",          "MiGraveyard", "MiAltar",     "MiCave",        "MiPointList",
                         "MiAutoSetBuilding", "MiInfo",     "MiTextures",  "MiHills",       "MiForests",
                         "MiStructur",       "MiObjects",   "MiArmy",      "MiDel",         "MiMove"};
  // Each language has its own copy of the texts, so a name added to one copy alone fails for the
  // other.
  for (const char* file : {"/data/Config/Eng/RavOzavText.Eng", "/data/Config/Rus/RavOzavText.Rus"}) {
    TIniFile ini;
    // A file that can't be loaded ends the test here, and a language later in the list then goes
    // unchecked.
    ASSERT_TRUE(ini.Load(std::string(TV_SOURCE_DIR) + file));
    ASSERT_TRUE(ini.SelectSection("MainWindow")) << file;
    // EXPECT lets the loop run on, so one run reports each listed name that has no text, together
    // with its file.
    for (const char* name : names) EXPECT_FALSE(ini.ReadString(name).empty()) << file << " " << name;
  }
}

}  // namespace

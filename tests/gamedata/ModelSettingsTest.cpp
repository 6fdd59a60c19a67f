// The material settings the world maker writes beside its models, loaded as the game loads them
// from the program folder: without its own section a model would draw black.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/BonusesSpells.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Items.h"
#include "gamedata/Global/Units.h"
#include "tests/gamedata/RulesTestSupport.h"

#ifdef TV_PROGRAM_DIR
namespace {

// What only a section gives: the defaults have no light, no specular energy.
void ExpectOwnSection(const TMaterialSettings& m, const std::string& model) {
  EXPECT_GT(m.Gamma, 0) << model;
  EXPECT_GT(m.Ambient, 0) << model;
  EXPECT_GT(m.Occlusion, 0) << model;
  EXPECT_GT(m.SpecularSRE, 0) << model;
  EXPECT_EQ(m.Shadow, 1) << model;
  EXPECT_EQ(m.Scale, 100) << model;
}

int32_t SectionCount(const std::string& path) {
  TIniFile ini;
  EXPECT_TRUE(ini.Load(path)) << path;
  return ini.SectionCount();
}

TEST(ModelSettingsTest, EveryUnitAndItemModelOfTheRulesHasItsOwnSection) {
  TErrorLines errors;
  TGameData data;
  GameData_Init(data, NativeToEnginePath(TV_PROGRAM_DIR) + "\\");
  auto rules = std::make_unique<TRulesTables>();
  Load_Bonuses(*rules, data, false);
  Load_Spells(*rules, data, false);
  Load_Items(*rules, data, false);
  Load_Units(*rules, data, false, false);
  ASSERT_GT(rules->ItemCount, 0);
  ASSERT_GT(rules->UnitCount, 0);

  std::set<std::string> figures, weapons;
  for (int32_t i = 1; i <= rules->UnitCount; ++i) {
    const std::string model = rules->UnitTypeTable[i].FileName.Get();
    if (model.empty()) continue;
    figures.insert(model);
    ExpectOwnSection(rules->UnitTypeTable[i].Material, model);
  }
  int32_t shiny = 0;
  for (int32_t i = 1; i <= rules->ItemCount; ++i) {
    const std::string model = rules->ItemFiles[i].FileName;
    if (model.empty()) continue;
    weapons.insert(model);
    const TMaterialSettings& m = rules->ItemTable[i].Material;
    ExpectOwnSection(m, model);
    // Blades (Sword is type 0) shine.
    if (rules->ItemTable[i].MainType == 0) {
      EXPECT_NE(m.SpecularType, 0) << model;
      EXPECT_GE(m.Specular, 50) << model;
      ++shiny;
    }
  }
  EXPECT_GT(shiny, 0);
  // One section per model file, none for a model no rule names.
  EXPECT_EQ(SectionCount(data.Folders.PersonagesFolder + "Settings\\Personages.aes"),
            int32_t(figures.size()));
  EXPECT_EQ(SectionCount(data.Folders.WeaponsFolder + "Settings\\Weapons.aes"), int32_t(weapons.size()));
  EXPECT_EQ(errors.Count(), 0u) << errors.Text();
}

}  // namespace
#endif

/*
 * Writes small Items.Ini texts, runs Load_Items on them and checks the item table, the names and
 * files kept beside it, the icon list, the meshes and the reported errors. Item n comes from
 * section [n], so the tables are read from 1 on. The fixture keeps one folder and one set of
 * tables for the whole test; a second Load replaces the file and loads into the same tables. Tests
 * that pass true for graphics need a TScopedGraphics alive during the load.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamedata/Global/Items.h"
#include "tests/gamedata/RulesTestSupport.h"

namespace {

class ItemsTest : public ::testing::Test {
 protected:
  // Without graphics no icon list and no meshes are made, so Image stays 0 and MeshSlot stays -1,
  // whatever the file says.
  void Load(const std::string& itemsIni, bool graphics = false) {
    folder_.Write("Config\\Items.Ini", itemsIni);
    Load_Items(*rules_, folder_.Data, graphics);
  }
  const TItems& Item(int32_t n) const { return rules_->ItemTable[n]; }

  TProgramFolder folder_{"items"};
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
  TErrorLines errors_;
};

TEST_F(ItemsTest, KeysLandInTheirFields) {
  // The entry is found by the item's FileName with ".dae" added: Sword01 gets scale 90. The potion
  // has no entry and keeps 100.
  folder_.Write("Personages\\Weapons\\Settings\\Weapons.aes", "[Sword01.dae]\r\nScale=90\r\n");
  Load(
      "[1]\r\nName=Arming sword\r\nDescript=A plain blade.\r\nMainType=Sword\r\nAlignment=Good\r\n"
      "SubType=2\r\nFileName=Sword01\r\nIconFileName=Sword01.tga\r\nImage=7\r\nCost=120\r\n"
      "Strength=6\r\nUnique=1\r\nEquipmentType=2\r\ndHit=0\r\nMaxAttackBlow=3\r\n"
      "AbsAttackBlow=4\r\nPrcDefense=-5\r\nAbsWill=1\r\nBnsAttack=BackStrike,StunBlow\r\n"
      "BnsSpirit=Fearless\r\n"
      "[2]\r\nName=Healing draught\r\nMainType=Potion\r\nCost=25\r\ndHit=15\r\ndMana=3\r\n"
      "dWound=1\r\nUnique=2\r\nEquipmentType=1\r\n");
  ASSERT_EQ(rules_->ItemCount, 2);
  EXPECT_EQ(rules_->ItemCountLoaded, 2);
  // The highest cost of all items, here 120 out of 120 and 25.
  EXPECT_EQ(rules_->ItemMaxCost, 120);
  const TItems& sword = Item(1);
  EXPECT_EQ(sword.Name.Get(), "Arming sword");
  EXPECT_EQ(sword.Descript.Get(), "A plain blade.");
  EXPECT_EQ(rules_->ItemNames[1].Descript, u"A plain blade.");
  // Names are stored as numbers: Sword is 0, Mace is 3 and Potion is 29.
  EXPECT_EQ(sword.MainType, 0);
  EXPECT_EQ(sword.Alignment, 1);
  EXPECT_EQ(sword.SubType, 2);
  EXPECT_EQ(rules_->ItemFiles[1].FileName, "Sword01");
  EXPECT_EQ(sword.Image, 0);  // no icon list without graphics
  EXPECT_EQ(sword.MeshSlot, -1);
  EXPECT_EQ(sword.Cost, 120);
  EXPECT_EQ(sword.Strength, 6);
  EXPECT_EQ(sword.EquipmentType, 2);  // Unique 1 keeps it
  EXPECT_EQ(sword.Max.AttackBlow, 3);
  EXPECT_EQ(sword.Abs.AttackBlow, 4);
  EXPECT_EQ(sword.Prc.Defense, -5);
  EXPECT_EQ(sword.Abs.Will, 1);
  // All bonus keys share one array, each with its own range of places: the two names of BnsAttack
  // land in 2 and 3, and that of BnsSpirit lands in 6.
  EXPECT_EQ(sword.Bonus[2], static_cast<uint8_t>(TBonusType::BackStrike));
  EXPECT_EQ(sword.Bonus[3], static_cast<uint8_t>(TBonusType::StunBlow));
  EXPECT_EQ(sword.Bonus[6], static_cast<uint8_t>(TBonusType::Fearless));
  EXPECT_EQ(sword.Material.Scale, 90);
  const TItems& potion = Item(2);
  EXPECT_EQ(potion.MainType, 29);
  EXPECT_EQ(potion.EquipmentType, 4);  // Unique 2 forces 4
  EXPECT_EQ(potion.dHit, 15);
  EXPECT_EQ(potion.dMana, 3);
  EXPECT_EQ(potion.dWound, 1);
  EXPECT_EQ(potion.Material.Scale, 100);
  EXPECT_EQ(errors_.Count(), 0u) << errors_.Text();
}

TEST_F(ItemsTest, MissingFileKeepsTheItemsAndOnlyNamesAreLocalized) {
  folder_.Write("Config\\Eng\\Items.Eng", "[1]\r\nName=Club\r\nDescript=Ignored\r\n");
  folder_.Data.TextLanguage = langEng;
  // The English variant replaces the name alone; its Descript is not used, and the base text
  // stays.
  Load("[1]\r\nName=Дубина\r\nDescript=Base text\r\nMainType=Mace\r\nCost=5\r\n");
  EXPECT_EQ(rules_->ItemNames[1].Name, u"Club");
  EXPECT_EQ(rules_->ItemNames[1].Descript, u"Base text");
  std::filesystem::remove(folder_.Native("Config\\Items.Ini"));
  // With the file gone the load leaves the table as it was: still one item, still a Mace.
  Load_Items(*rules_, folder_.Data, false);
  EXPECT_EQ(rules_->ItemCount, 1);
  EXPECT_EQ(Item(1).MainType, 3);
}

TEST_F(ItemsTest, IconsMatchByLowerCasedBaseName) {
  TScopedGraphics scoped;
  const std::string icons = "Interface\\Common\\Icons\\Items\\";
  folder_.Write(icons + "axe01.DDS");
  folder_.Write(icons + "Aaa.DDS");
  folder_.Write(icons + "sword01.DDS");
  folder_.Write("Mods\\M1\\Interface\\Common\\Icons\\Items\\SWORD01.dds");
  folder_.Data.ModList = {"M1"};
  // Folder and extension are cut off and letter case is ignored before the comparison:
  // Icons\AXE01.png becomes axe01 and meets axe01.DDS.
  Load(
      "[1]\r\nIconFileName=Sword01.tga\r\n[2]\r\nIconFileName=Icons\\AXE01.png\r\n"
      "[3]\r\nIconFileName=Aaa\r\n[4]\r\nIconFileName=Nothing\r\n[5]\r\n",
      true);
  // Sorted: Aaa, SWORD01 (the mod's copy, listed later), axe01; position 0 never matches.
  ASSERT_EQ(rules_->ItemIconFiles.size(), 3u);
  // Position 0 doubles as "no icon", so its entry is emptied and item 3 gets 0 although Aaa.DDS
  // exists. Upper case sorts before lower case, which puts SWORD01 at 1 and axe01 at 2.
  EXPECT_EQ(rules_->ItemIconFiles[0], "");
  EXPECT_EQ(rules_->ItemIconFiles[1], "SWORD01.dds");
  EXPECT_EQ(rules_->ItemIconLast, 2);
  EXPECT_EQ(Item(1).Image, 1);
  EXPECT_EQ(Item(2).Image, 2);
  EXPECT_EQ(Item(3).Image, 0);
  EXPECT_EQ(Item(4).Image, 0);
  EXPECT_EQ(Item(5).Image, 0);
  const auto& sprite = scoped.Graphics.Sprites[static_cast<size_t>(rules_->ItemIconSprites[1])];
  EXPECT_EQ(sprite.Path, folder_.Engine("Mods\\M1\\interface\\common\\icons\\items\\sword01.dds"));
}

TEST_F(ItemsTest, ModelsLoadTheFirstMeshAndMissingOnesStayEmpty) {
  TScopedGraphics scoped;
  // Seven names, one more than an item can hold, which causes the first error line below.
  scoped.Graphics.ModelTextures = {"a\\Steel.dds", "", "Wood.tga", "4", "5", "6", "7"};
  folder_.Write("Personages\\Weapons\\Axe.D3D");
  folder_.Write("Personages\\Weapons\\EmptyAxe.D3D");
  Load(
      "[1]\r\nName=Axe\r\nFileName=Axe\r\n[2]\r\nName=Lost\r\nFileName=Lost\r\n"
      "[3]\r\nName=Hollow\r\nFileName=EmptyAxe\r\n[4]\r\nName=Ring\r\n",
      true);
  // A mesh is made for each item with a FileName, before its file is known to be usable. Lost
  // therefore owns slot 1 without a model, while Ring has no FileName and stays at -1.
  EXPECT_EQ(scoped.Graphics.Meshes, (std::vector<std::string>{"IID[1] Axe", "IID[2] Lost", "IID[3] Hollow"}));
  EXPECT_EQ(scoped.Graphics.LoadedMeshes, (std::vector<std::string>{"0:Blade"}));
  EXPECT_EQ(Item(1).MeshSlot, 0);
  EXPECT_EQ(Item(2).MeshSlot, 1);
  EXPECT_EQ(Item(4).MeshSlot, -1);
  EXPECT_EQ(Item(1).TextureSlots[1], 0);  // an empty texture name is skipped
  EXPECT_NE(Item(1).TextureSlots[2], 0);
  // Only the bare name of a\Steel.dds is kept; folder and extension are replaced by those of the
  // small textures.
  EXPECT_EQ(scoped.Graphics.MeshTextures[0],
            folder_.Engine("Personages\\Weapons\\Textures_Small\\Steel.DDS"));
  const auto lines = errors_.Lines();
  ASSERT_EQ(lines.size(), 3u) << errors_.Text();
  EXPECT_NE(lines[0].find("MORE THAN 6 TEXTURES"), std::string::npos);
  EXPECT_NE(lines[1].find("Lost.D3D) -> MODEL FILE NOT FOUND!"), std::string::npos);
  EXPECT_NE(lines[2].find("EmptyAxe.D3D) -> EMPTY MODEL FILE!"), std::string::npos);
}

TEST_F(ItemsTest, HostileFilesAreCutWithOneLineEach) {
  std::string many;
  for (int i = 1; i <= 650; ++i) many += "[" + std::to_string(i) + "]\r\nCost=1\r\n";
  Load(many);
  EXPECT_EQ(rules_->ItemCount, 600);
  ASSERT_EQ(errors_.Count(), 1u);
  // 650 sections meet a table of 600: the first 600 are kept, and a single line names the first
  // one left out, not one line for each of the 50.
  EXPECT_EQ(errors_.Lines()[0], "Load_Items(Items.Ini [601]) -> TOO MANY ITEMS, 650 FOR 600!");

  struct Case {
    std::string key;
    std::string wanted;
  };
  const Case cases[] = {
      {"MainType=Spoon", "UNKNOWN NAME Spoon OF KEY MainType"},
      {"Alignment=Chaotic", "UNKNOWN NAME Chaotic OF KEY Alignment"},
      {"BnsLive=Regeneration,Stability,Terrible", "TOO MANY LIST ITEMS IN BnsLive, 3 FOR 2"},
      {"BnsDefense=Armour", "UNKNOWN BONUS Armour OF KEY BnsDefense"},
  };
  for (const Case& c : cases) {
    // A collector for each case, so the count covers the lines of this one load.
    TErrorLines errors;
    Load("[1]\r\n" + c.key + "\r\n");
    ASSERT_EQ(errors.Count(), 1u) << c.key << errors.Text();
    EXPECT_EQ(errors.Lines()[0], "Load_Items(Items.Ini [1]) -> " + c.wanted + "!");
  }
}

}  // namespace

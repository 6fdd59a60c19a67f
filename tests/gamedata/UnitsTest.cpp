/*
 * Loads small settings texts into the rules tables and checks the unit records that come out:
 * parsed values, defaults, links between units, translated names, error lines and portraits. The
 * fixture writes a text into its own program folder, runs the loader on it and reads the records
 * by index, while an error catcher collects the reported lines. Language, code page and graphics
 * have to be set up before loading, since the loader uses them while it fills the records. The
 * last test covers material settings alone and needs no fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gamedata/Global/Materials.h"
#include "gamedata/Global/Units.h"
#include "platform/System/CodePage.h"
#include "tests/gamedata/RulesTestSupport.h"

namespace {

// A new fixture object is made for each test, so the folder, the tables and the caught errors
// don't carry over. Within one test they do, which the reload tests rely on.
class UnitsTest : public ::testing::Test {
 protected:
  // Replaces Units.Ini and loads it into the same tables, so a second call in a test runs over the
  // records of the first. The last argument, false, selects the ordinary units; true would read
  // NPC_Units.Ini.
  void Load(const std::string& unitsIni, bool graphics = false) {
    folder_.Write("Config\\Units.Ini", unitsIni);
    Load_Units(*rules_, folder_.Data, graphics, false);
  }
  // Ordinary units count from 1 in section order, and named characters use -1, -2 and so on.
  const TUnit& Unit(int32_t index) const { return rules_->UnitTypeTable[index]; }
  const uint8_t* Bytes(int32_t index) const {
    return reinterpret_cast<const uint8_t*>(&rules_->UnitTypeTable[index]);
  }

  TProgramFolder folder_{"units"};
  std::unique_ptr<TRulesTables> rules_ = std::make_unique<TRulesTables>();
  TErrorLines errors_;
};

// Growth is cut towards zero for the whole part, and the rest is kept in tenths with the same
// sign: 2.5 gives 2 and 5, while -1.5 gives -1 and -5.
TEST_F(UnitsTest, StatisticsSplitTheGrowthIntoWholePartAndTenths) {
  Load(
      "[A]\r\nHits=30,2.5\r\nInitiative=30\r\nAttackBlow=10,1.5\r\nAttackShot=10,0.25\r\n"
      "Will=7,-1.5\r\n");
  const uint8_t* unit = Bytes(1);
  int16_t value;
  // Copies two bytes out instead of casting the pointer, which avoids alignment and aliasing
  // trouble. The result is returned by value, so reusing the shared variable is harmless.
  const auto at = [&](size_t offset) {
    std::memcpy(&value, unit + offset, 2);
    return value;
  };
  EXPECT_EQ(at(372), 30);
  EXPECT_EQ(at(404), 2);
  EXPECT_EQ(at(420), 5);
  // Initiative sits two bytes after Hits in each of the three blocks: base, whole growth and
  // tenths.
  EXPECT_EQ(at(374), 30);  // no growth given
  EXPECT_EQ(at(406), 0);
  EXPECT_EQ(at(422), 0);
  EXPECT_EQ(Unit(1).GrowthWhole.AttackBlow, 1);
  EXPECT_EQ(Unit(1).GrowthTenths.AttackBlow, 5);
  EXPECT_EQ(Unit(1).GrowthWhole.AttackShot, 0);
  EXPECT_EQ(Unit(1).GrowthTenths.AttackShot, 2);  // 2.5 rounds to the even 2
  EXPECT_EQ(Unit(1).GrowthWhole.Will, -1);
  EXPECT_EQ(Unit(1).GrowthTenths.Will, -5);
  EXPECT_EQ(errors_.Count(), 0u);
}

// A multiplier of 0 counts as not given and becomes 100, as does a missing one, while 80 is kept.
// LevelUp decides the attack class: none gives 4, Shoot 13 and the two magic names 16. The school
// is one less than the name's number, so MagicHealing (4) gives 3 and MagicGhost (9) gives 8.
TEST_F(UnitsTest, DefaultsAndDerivedFields) {
  Load(
      "[Fighter]\r\nName=Fighter\r\nStrengthMultipler=0\r\n"
      "[Archer]\r\nName=Archer\r\nLevelUp=Shoot\r\nStrengthMultipler=80\r\n"
      "[Healer]\r\nName=Healer\r\nLevelUp=MagicHealing\r\n"
      "[Ghost]\r\nName=Ghost\r\nLevelUp=MagicGhost\r\n");
  ASSERT_EQ(rules_->UnitCount, 4);
  EXPECT_EQ(rules_->UnitCountLoaded, 4);
  struct Case {
    int32_t index;
    int32_t multiplier, attackClass, school;
  };
  const Case cases[] = {{1, 100, 4, 0}, {2, 80, 13, 0}, {3, 100, 16, 3}, {4, 100, 16, 8}};
  // The remaining fields don't depend on the section's keys: each unit is its own base type, and
  // both model slots start at -1, not at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Unit(c.index).StrengthMultipler, c.multiplier);
    EXPECT_EQ(Unit(c.index).AttackClass, c.attackClass);
    EXPECT_EQ(Unit(c.index).MagicSchool, c.school);
    EXPECT_EQ(Unit(c.index).WoundCapacity, 4);
    EXPECT_EQ(Unit(c.index).BaseType, c.index);
    EXPECT_EQ(Unit(c.index).TypeIndex, c.index);
    EXPECT_EQ(Unit(c.index).ModelSlot, -1);
    EXPECT_EQ(Unit(c.index).SecondModelSlot, -1);
  }
  EXPECT_EQ(Unit(3).Material.Scale, 100);  // no settings file: the defaults
}

TEST_F(UnitsTest, KeysLandInTheirFields) {
  Load(
      "[Knight]\r\nName=A knight of the realm with a very long title indeed\r\n"
      "TagName=Knight\r\nVoiceTag=Male_Heavy\r\nFileName=Knight01\r\nUsed=Yes\r\nLevel=3\r\n"
      "Nature=People\r\nKind=Military\r\nSex=Female\r\nLevelUpName=Leader\r\n"
      "GarrisonUnit=guCaptain\r\nArmor=HeavyArmor\r\nShield=BigShield\r\nAlignment=Good\r\n"
      "Weapon=Sword,Lance,AllMace\r\nHorse=Y\r\nDagger=No\r\nCost=400\r\nStrength=55\r\n"
      "StartExpirience=120\r\nLevelMultipler=150\r\nReplaceHead=283\r\nEquipRightHand=1,2,Sword\r\n"
      "EquipLeftHand=4,0\r\nEquipHelmet=50\r\nEquipArmor=6,1,Plate\r\nSurrender=300\r\n"
      "SortGroup=Bosses\r\nBonus=StrongArmor,HorseMaster\r\nBonusAdd=No,tLeader\r\n"
      "FallSound=fall_heavy\r\nFallSoundDelay=250\r\nImportantNPC=Yes\r\nUseQuiver=Yes\r\n");
  const TUnit& u = Unit(1);
  EXPECT_EQ(u.Name.Get(), "A knight of the realm with a very long t");  // 40 characters
  // The same name is kept at three lengths: 40 characters in Name, 20 in TypeName and the whole
  // text, as UTF-16, in the separate name table.
  EXPECT_EQ(u.TypeName.Get(), "A knight of the real");
  EXPECT_EQ(rules_->UnitTypeNames[1].Name, u"A knight of the realm with a very long title indeed");
  EXPECT_EQ(u.TagName.Get(), "Knight");
  EXPECT_EQ(u.VoiceTag.Get(), "Male_Heavy");
  EXPECT_EQ(u.FileName.Get(), "Knight01");
  EXPECT_EQ(u.Used, 1);
  EXPECT_EQ(u.Level, 3);
  EXPECT_EQ(u.Nature, 1);
  EXPECT_EQ(u.Kind, 6);
  EXPECT_EQ(u.Sex, 1);
  EXPECT_EQ(u.LevelUpName, 7);
  EXPECT_EQ(u.GarrisonUnit, 3);
  EXPECT_EQ(u.Armor, 5);
  EXPECT_EQ(u.Shield, 2);
  EXPECT_EQ(u.Alignment, 1);
  // A list key fills its places from left to right with the number of each name.
  EXPECT_EQ(u.Weapon[0], 1);
  EXPECT_EQ(u.Weapon[1], 13);
  EXPECT_EQ(u.Weapon[2], 29);
  EXPECT_EQ(u.Horse, 1);
  EXPECT_EQ(u.Dagger, 0);
  EXPECT_EQ(u.Cost, 400);
  EXPECT_EQ(u.Strength, 55);
  EXPECT_EQ(u.StartExpirience, 120);
  EXPECT_EQ(u.LevelMultipler, 150);
  EXPECT_EQ(u.ReplaceHead, 283);
  // The four items are whole values, whose integers keep every digit: "1,2,Sword" is 12.
  EXPECT_EQ(u.DefaultEquipment[0], 12);
  EXPECT_EQ(u.DefaultEquipment[1], 40);
  EXPECT_EQ(u.DefaultEquipment[2], 50);
  EXPECT_EQ(u.DefaultEquipment[3], 61);
  // Only the low eight bits are kept, so 300 is stored as 44.
  EXPECT_EQ(u.Surrender, 300 & 0xFF);
  EXPECT_EQ(u.SortGroup, 13);
  EXPECT_EQ(u.Bonus[0], static_cast<uint8_t>(TBonusType::StrongArmor));
  EXPECT_EQ(u.Bonus[1], static_cast<uint8_t>(TBonusType::HorseMaster));
  // List places without an item stay 0.
  EXPECT_EQ(u.Bonus[2], 0);
  // "No" still uses up a place: it stores 0 in the first one and leaves tLeader in the second.
  EXPECT_EQ(u.BonusAdd[0], 0);
  EXPECT_EQ(u.BonusAdd[1], static_cast<uint8_t>(TBonusType::tLeader));
  // The fall sound is kept outside the record, in a table with the same index.
  EXPECT_EQ(rules_->UnitFallSounds[1].FallSound.Get(), "fall_heavy");
  EXPECT_EQ(rules_->UnitFallSounds[1].FallSoundDelay, 250);
  EXPECT_EQ(u.ImportantNPC, 1);
  EXPECT_EQ(u.UseQuiver, 1);
  EXPECT_EQ(errors_.Count(), 0u) << errors_.Text();
}

// Links must be resolved after all sections are read: Recruit comes first, yet its NextUnit1 has
// to reach the second of two units tagged Guard, number 3. When a tag occurs twice the later unit
// wins.
TEST_F(UnitsTest, TagsFindTheLaterUnitAndUpgradesResolveForward) {
  Load(
      "[Recruit]\r\nTagName=Recruit\r\nNextUnit1=Guard\r\nNextUnit2=Sergeant\r\n"
      "[Guard]\r\nTagName=Guard\r\n"
      "[Guard2]\r\nTagName=Guard\r\n"
      "[Sergeant]\r\nTagName=Sergeant\r\n"
      "[Untagged]\r\n");
  EXPECT_EQ(Unit_FindByTag(*rules_, "Guard"), 3);
  // Tags are compared with their case. 0 means not found, and an empty tag finds nothing even
  // though the fifth unit has no tag.
  EXPECT_EQ(Unit_FindByTag(*rules_, "guard"), 0);
  EXPECT_EQ(Unit_FindByTag(*rules_, ""), 0);
  EXPECT_EQ(Unit(1).NextUnit[0], 3);
  EXPECT_EQ(Unit(1).NextUnit[1], 4);
  EXPECT_EQ(Unit(1).NextUnit[2], 0);
}

TEST_F(UnitsTest, NamesComeFromTheTextLanguageThenTheFallback) {
  folder_.Write("Config\\Deu\\Units.Deu", "[A]\r\nName=\r\n[B]\r\nName=Bogenschütze\r\n[C]\r\nName=\r\n");
  folder_.Write("Config\\Eng\\Units.Eng", "[A]\r\nName=Archer A\r\n[D]\r\nName=Deer\r\n");
  // Both languages are set before the load, because the names are chosen while the units are read.
  folder_.Data.TextLanguage = langDeu;
  folder_.Data.FallbackLanguage = langEng;
  // The text language decides first. If it has the section, the base name is dropped, even when
  // the translation is empty, and the fallback is asked: A becomes "Archer A" and C ends up empty.
  // If it lacks the section the fallback is not asked, so D stays empty although Eng has "Deer".
  Load("[A]\r\nName=Base A\r\n[B]\r\nName=Base B\r\n[C]\r\nName=Base C\r\n[D]\r\nName=\r\n");
  EXPECT_EQ(rules_->UnitTypeNames[1].Name, u"Archer A");  // empty in Deu, Eng has it
  EXPECT_EQ(rules_->UnitTypeNames[2].Name, u"Bogenschütze");
  EXPECT_EQ(rules_->UnitTypeNames[3].Name, u"");        // empty in Deu, Eng lacks the section
  EXPECT_EQ(rules_->UnitTypeNames[4].Name, u"");        // Deu lacks the section: base kept
  EXPECT_FALSE(folder_.Data.LanguagePresent[langDeu]);  // variants let go after loading
}

TEST_F(UnitsTest, ShortNamesUseTheSystemCodePage) {
  folder_.Write("Config\\Rus\\Units.Rus", "[A]\r\nName=Копейщик\r\n");
  folder_.Data.TextLanguage = langRus;
  // The code page has to be in place before loading, because the eight-bit name is converted then.
  // The UTF-16 name doesn't depend on it.
  ASSERT_TRUE(Platform_SetCodePage(CODEPAGE_CYRILLIC));
  Load("[A]\r\nName=Spearman\r\n");
  // Put back before the checks, so that a failed one can't leave the Cyrillic page on for later
  // tests.
  Platform_SetCodePage(CODEPAGE_WESTERN);
  EXPECT_EQ(rules_->UnitTypeNames[1].Name, u"Копейщик");
  EXPECT_EQ(Unit(1).Name.Get(), "\xCA\xEE\xEF\xE5\xE9\xF9\xE8\xEA");
}

// Named characters are loaded after the ordinary units and must leave them alone: the count stays
// 2 and unit 1 keeps its name. Sections go to -1, -2 in file order, and Index names the ordinary
// unit each is based on, so the first one gets base type 2.
TEST_F(UnitsTest, NamedCharactersFillTheNegativeHalf) {
  Load("[A]\r\nName=Spearman\r\n[B]\r\nName=Bowman\r\n");
  folder_.Write("Config\\NPC_Units.Ini",
                "[Sir Aldric]\r\nName=Sir Aldric\r\nIndex=2\r\nLevel=5\r\n[Mira]\r\nIndex=1\r\n");
  // Called directly, since the fixture's Load always reads the ordinary units.
  Load_Units(*rules_, folder_.Data, true, true);
  EXPECT_EQ(rules_->UnitCount, 2);
  EXPECT_EQ(Unit(-1).Name.Get(), "Sir Aldric");
  EXPECT_EQ(Unit(-1).BaseType, 2);
  EXPECT_EQ(Unit(-1).TypeIndex, 2);
  EXPECT_EQ(Unit(-1).Level, 5);
  EXPECT_EQ(Unit(-2).TypeIndex, 1);
  EXPECT_EQ(Unit(1).Name.Get(), "Spearman");
}

TEST_F(UnitsTest, MissingFilesClearOrKeepByMode) {
  Load("[A]\r\nName=Spearman\r\n");
  std::filesystem::remove(folder_.Native("Config\\Units.Ini"));
  Load_Units(*rules_, folder_.Data, false, true);  // no NPC_Units.Ini: nothing changes
  EXPECT_EQ(rules_->UnitCount, 1);
  // In this mode a missing file means no units: the count goes to 0 and the old name is cleared.
  // Neither mode reports the absence as an error.
  Load_Units(*rules_, folder_.Data, false, false);
  EXPECT_EQ(rules_->UnitCount, 0);
  EXPECT_EQ(Unit(1).Name.Length, 0);
  EXPECT_EQ(errors_.Count(), 0u);
}

TEST_F(UnitsTest, HostileFilesAreCutWithOneLineEach) {
  std::string many;
  // 300 sections against a limit of 255. The single line names the first section left out, U256,
  // and gives the full number found.
  for (int i = 1; i <= 300; ++i) many += "[U" + std::to_string(i) + "]\r\nLevel=1\r\n";
  Load(many);
  EXPECT_EQ(rules_->UnitCount, 255);
  // ASSERT stops the test here if no line was caught, as the next check reads the first one.
  ASSERT_EQ(errors_.Count(), 1u);
  EXPECT_EQ(errors_.Lines()[0], "Load_Units(Units.Ini [U256]) -> TOO MANY UNIT SECTIONS, 300 FOR 255!");

  struct Case {
    std::string section;
    std::string wanted;
  };
  // Each bad value costs exactly one line that names the key. A growth is out of range when its
  // whole part doesn't fit 16 bits: 40000 is above 32767. Only the "nan" case is expected to add
  // no line.
  const Case cases[] = {
      {"Kind=Knight", "UNKNOWN NAME Knight OF KEY Kind"},
      {"Bonus=Regeneration,Stability,Terrible,Evasive,Ambush,Pavise,Fearless,BackStrike,Penetrate",
       "TOO MANY LIST ITEMS IN Bonus, 9 FOR 8"},
      {"Weapon=Sword,Axe,Mace,Bow", "TOO MANY LIST ITEMS IN Weapon, 4 FOR 3"},
      {"BonusAdd=Flying", "UNKNOWN BONUS Flying OF KEY BonusAdd"},
      {"NextUnit1=Dragon", "UNKNOWN TAG Dragon OF KEY NextUnit1"},
      {"Hits=10,1e+30", "GROWTH OUT OF RANGE IN Hits"},
      {"Hits=10,40000.5", "GROWTH OUT OF RANGE IN Hits"},
      {"Hits=10,nan", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    // A new catcher for each case starts counting at 0, so lines from earlier cases don't matter.
    TErrorLines errors;
    Load("[Bad]\r\n" + c.section + "\r\n");
    EXPECT_EQ(rules_->UnitCount, 1);
    if (c.wanted.empty()) {
      EXPECT_EQ(errors.Count(), 0u);
    } else {
      ASSERT_EQ(errors.Count(), 1u) << errors.Text();
      EXPECT_EQ(errors.Lines()[0], "Load_Units(Units.Ini [Bad]) -> " + c.wanted + "!");
    }
  }
  // The last case loaded gives no Bonus, so nothing of the earlier nine-item list may be left in
  // the eighth place.
  EXPECT_EQ(Unit(1).Bonus[7], 0);
}

// Folder and extension are dropped first. For the Duke files the head number then picks a
// two-digit suffix: 260 and 261 give 01 and 02, 282 and 283 give 07 and 08. DukeArmor files match
// in any case and don't keep their own number: DukeArmor03 with head 260 becomes DukeArmor0101.
// Other heads, such as 0 or 270, and other files keep the plain name.
TEST_F(UnitsTest, PortraitNames) {
  struct Case {
    const char* file;
    int16_t head;
    const char* portrait;
  };
  const Case cases[] = {
      {"Duke_Red", 261, "Duke_Red02"},       {"Models\\duke_blue.D3D", 283, "duke_blue08"},
      {"DukeArmor03", 260, "DukeArmor0101"}, {"dukearmor02", 282, "DukeArmor0207"},
      {"Duke_Red", 270, "Duke_Red"},         {"Knight01", 261, "Knight01"},
      {"Duke_Red", 0, "Duke_Red"},
  };
  for (const Case& c : cases) {
    TUnit unit{};
    unit.FileName.Set(c.file);
    unit.ReplaceHead = c.head;
    EXPECT_EQ(Unit_PortraitName(unit), c.portrait) << c.file << " " << c.head;
  }
}

TEST_F(UnitsTest, PortraitsInThreeSizesWithFallbacks) {
  TScopedGraphics scoped;
  // Only this icon exists, so the second unit has to fall back. The third names no file at all and
  // gets a different picture.
  folder_.Write("Interface\\Common\\Icons\\Personages\\Duke_Red02.DDS");
  Load("[A]\r\nFileName=Duke_Red\r\nReplaceHead=261\r\n[B]\r\nFileName=Missing\r\n[C]\r\n", true);
  const auto& sprites = scoped.Graphics.Sprites;
  const std::string folder = folder_.Engine("Interface\\Common\\Icons\\Personages\\");
  // Three units with three sizes each. The portrait fields hold positions in this list.
  ASSERT_EQ(sprites.size(), 9u);
  EXPECT_EQ(sprites[static_cast<size_t>(Unit(1).PortraitLarge)].Path, folder + "Duke_Red02.DDS");
  EXPECT_EQ(sprites[static_cast<size_t>(Unit(2).PortraitLarge)].Path, folder + "Empty.DDS");
  EXPECT_EQ(sprites[static_cast<size_t>(Unit(3).PortraitLarge)].Path, folder + "NotModel.DDS");
  const auto& large = sprites[static_cast<size_t>(Unit(1).PortraitLarge)];
  const auto& medium = sprites[static_cast<size_t>(Unit(1).PortraitMedium)];
  const auto& small = sprites[static_cast<size_t>(Unit(1).PortraitSmall)];
  // Width and height are packed into one number to check both at once: 230190 means 230 by 190.
  EXPECT_EQ(large.Width * 1000 + large.Height, 230190);
  EXPECT_EQ(medium.Width * 1000 + medium.Height, 174146);
  EXPECT_EQ(small.Width * 1000 + small.Height, 104088);
  EXPECT_EQ(medium.State, 0x302u);
  EXPECT_GT(rules_->UnitIconsNewestTime, 0);
  EXPECT_EQ(scoped.Graphics.Defaults, (std::vector<int32_t>{32, 0}));
}

// A section matches by base name, without folder, extension or case, so Weapons\Axe.D3D finds
// [axe.dae]. The defaults depend on whether a section was found: without one the shadow is on and
// SpecularSRE is 0, while a section that omits them gives shadow off and 100.
TEST(MaterialSettingsTest, SectionsByBaseNameAndTheirDefaults) {
  TIniFile settings;
  const std::string text =
      "[axe.dae]\r\nColorization_Color=8405024\r\nGamma=5\r\nShadow=Yes\r\nSpecularType=Phong\r\n"
      "[Sword]\r\nScale=80\r\nSpecular_SRE=40\r\nSpecularType=Kook-Torrance\r\n[Axe]\r\nGamma=9\r\n";
  settings.LoadFromBuffer(text.data(), text.size());
  TMaterialSettings m{};
  Load_MaterialSettings("Weapons\\Axe.D3D", settings, m);
  EXPECT_EQ(m.Gamma, 5);  // the first equal section
  // 8405024 is 0x804020 with red in the high byte. The parts 128, 64 and 32 are divided by the
  // largest, which gives 1, 0.5 and 0.25.
  EXPECT_FLOAT_EQ(m.ColorRed, 1.0f);
  EXPECT_FLOAT_EQ(m.ColorGreen, 0.5f);
  EXPECT_FLOAT_EQ(m.ColorBlue, 0.25f);
  EXPECT_FLOAT_EQ(m.ColorAlpha, 1.0f);
  EXPECT_EQ(m.Shadow, 1);
  EXPECT_EQ(m.SpecularType, 1);
  EXPECT_EQ(m.Scale, 100);
  EXPECT_EQ(m.SpecularSRE, 100);
  // The same struct is used again on purpose: Shadow was 1 and must drop to 0, so every load has
  // to reset what its section leaves out.
  Load_MaterialSettings("sword.D3D", settings, m);
  EXPECT_EQ(m.Scale, 80);
  EXPECT_EQ(m.SpecularSRE, 40);
  EXPECT_EQ(m.SpecularType, 2);
  EXPECT_EQ(m.Shadow, 0);
  EXPECT_FLOAT_EQ(m.ColorGreen, 1.0f);  // 0 means white
  Load_MaterialSettings("Mace.D3D", settings, m);
  EXPECT_EQ(m.Shadow, 1);
  EXPECT_EQ(m.Scale, 100);
  EXPECT_EQ(m.SpecularSRE, 0);  // no section: left 0
  EXPECT_FLOAT_EQ(m.ColorBlue, 1.0f);
  // The prebuilt index must give the same result as the direct search, the choice of the first of
  // two equal sections included. The comparison is by bytes and so would notice a field that
  // either path left unset.
  TMaterialSettingsIndex index(settings);
  TMaterialSettings indexed{};
  index.Load("Weapons\\Axe.D3D", indexed);
  Load_MaterialSettings("Weapons\\Axe.D3D", settings, m);
  EXPECT_EQ(std::memcmp(&indexed, &m, sizeof m), 0);
}

}  // namespace

/*
 * Fills the rules tables by hand, runs one of the editor's writers and compares the files it
 * leaves with the exact text expected. Items, units, named characters, spells and bonuses each
 * have a test, and several load the result back to show that the loader understands it. A writer
 * takes its numbers from the rules tables and the names of the other languages from the
 * per-language lists. The last two tests turn to failure: a file that cannot be written, a value
 * outside its table, and a save killed at each of its steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/System/CodePage.h"
#include "tests/editor_rules/EditorRulesTestSupport.h"
#include "tests/gamedata/RulesTestSupport.h"
#include "tests/support/KillAtStep.h"

namespace {

// Index into the Lang lists and the editor language given to the writers.
constexpr int32_t kRus = 0;
constexpr int32_t kEng = 1;

// Lines joined as the writers end them.
std::string Lines(std::initializer_list<std::string_view> lines) {
  // Every line gets a line end, the last one too. An empty string at the end of a list therefore
  // stands for an empty line: "a" and "" give a, line end, line end.
  std::string text;
  for (const std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

// Turns a bonus keyword into the byte that the bonus slots of items and units hold, so the tests
// need not repeat the codes.
uint8_t Bonus(std::string_view name) { return static_cast<uint8_t>(BonusType_FromName(name)); }

// Each test gets a new fixture, with its own mod folder and empty tables that it fills itself.
class RulesWriters : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ended the test early, so a code page changed by a test does not reach
  // the next one.
  void TearDown() override { Platform_SetCodePage(CODEPAGE_WESTERN); }
  TModFolder mod_{"editor_rules"};
  TEditorRulesSet set_;
  // Refers into set_, which has to be declared above it so that it exists when this reference is
  // bound.
  TRulesTables& rules_ = *set_.Rules;
};

TEST_F(RulesWriters, ItemsWriteTheirKeysAndNames) {
  // Makes the Russian folder because names of another language go out just where its folder
  // exists. The English one is left to the writer, as English is the language of this save.
  mod_.MakeFolder("Mods\\T\\Config\\Rus");
  rules_.ItemCount = 1;
  TItems& club = rules_.ItemTable[1];
  club.MainType = 3;  // Mace
  club.Name.Set("Club");
  club.Cost = 10;
  club.Max.Hits = -2;  // only a rise of the maximum is written
  club.Abs.Hits = -3;
  // Slots work in pairs: 0 and 1 become BnsLive, 2 and 3 BnsAttack, 4 and 5 BnsDefense. The same
  // kind twice is written once.
  club.Bonus[0] = club.Bonus[1] = Bonus("Regeneration");
  club.Bonus[3] = Bonus("bQuake");
  // The blanks around the name are trimmed, and the name is written although no such icon exists.
  rules_.ItemFiles[1].IconFileName = " Club.dds ";  // not among the icons on disk
  set_.Items->Lang[kRus][1].Name = u"Дубина";
  const TRulesSave save = InfoItems_SaveItems(rules_, *set_.Items, mod_.Data, kEng);
  EXPECT_TRUE(save.Ok());
  // Max.Hits of -2 leaves no line while AbsHits=-3 does: a negative value is dropped for the
  // maximum but kept for the absolute change.
  EXPECT_EQ(mod_.Config("Items.Ini"),
            Lines({"[1]", "Name=Club", "MainType=Mace", "Cost=10", "IconFileName=Club.dds", "AbsHits=-3",
                   "BnsLive=Regeneration", "BnsAttack=bQuake", ""}));
  // The text language's folder is made; a language without a folder gets nothing.
  EXPECT_EQ(mod_.Config("Eng\\Items.Eng"), Lines({"[1]", "Name=Club", ""}));
  EXPECT_EQ(mod_.Config("Rus\\Items.Rus"), Lines({"[1]", "Name=Дубина", ""}));
  EXPECT_FALSE(Platform_DirExists(mod_.Engine("Mods\\T\\Config\\Deu")));
  // The save also copies the names of the rules table into the list of the language being saved,
  // so the passed lists change.
  EXPECT_EQ(set_.Items->Lang[kEng][1].Name, u"Club");

  // Pairs: (0, x) and (x, x) give x alone, two kinds both, and a description is kept.
  club.Bonus[0] = 0;
  // Together with slot 5 this gives the pair of two different kinds, written with a comma between
  // them.
  club.Bonus[4] = Bonus("Regeneration");
  club.Bonus[5] = Bonus("bQuake");
  // The blanks at both ends are trimmed here as well, and the line comes right after the name.
  club.Descript.Set(" Heavy. ");
  ASSERT_TRUE(InfoItems_SaveItems(rules_, *set_.Items, mod_.Data, kEng).Ok());
  const std::string text = mod_.Config("Items.Ini");
  EXPECT_NE(text.find("Name=Club\r\nDescript=Heavy.\r\n"), std::string::npos);
  EXPECT_NE(text.find("BnsLive=Regeneration\r\nBnsAttack=bQuake\r\nBnsDefense=Regeneration,bQuake\r\n"),
            std::string::npos);
}

TEST_F(RulesWriters, UnitsWriteTheirKeysPlaceholdersAndGrowth) {
  // Unit 1 stays without a name on purpose. It is written as the bare section [Unit1], which keeps
  // units 2 and 3 at their numbers when the file is read back.
  rules_.UnitCount = 3;
  rules_.ItemCount = 1;
  rules_.ItemTable[1].Name.Set("Club");
  TUnit& pike = rules_.UnitTypeTable[2];
  pike.Name.Set("Pike");
  pike.TagName.Set("Pk");
  // F6 is the letter ö as a single byte of the Western code page. The writer has to convert it,
  // while the knight's bytes C3 B6 below must pass unchanged; both end as the same text in the
  // file.
  pike.VoiceTag.Set("R\xF6");  // typed in the code page
  pike.Level = 1;
  pike.BaseStats.Hits = 60;
  // Growth is held as a whole part and tenths: 2 and 5 are written as 2.5, and the knight's 3 with
  // no tenths as 3.0.
  pike.GrowthWhole.Hits = 2;
  pike.GrowthTenths.Hits = 5;
  TUnit& knight = rules_.UnitTypeTable[3];
  knight.Name.Set("Knight");
  knight.TagName.Set("Kn");
  knight.VoiceTag.Set("R\xC3\xB6");  // read from a file: UTF-8 already
  knight.Level = 2;
  knight.Used = 1;
  knight.Horse = 1;
  knight.Cost = 55;
  knight.DefaultEquipment[0] = 1;
  knight.DefaultEquipment[1] = 2;  // an item without a name: the number alone
  // Held as a unit number but written as that unit's TagName, so the file says Pk and the loader
  // has to find number 2 again.
  knight.NextUnit[0] = 2;
  knight.BaseStats.Hits = 60;
  knight.GrowthWhole.Hits = 3;
  knight.BaseStats.Will = 5;
  // Both parts carry the sign: -1 and -5 tenths make -1.5. A positive tenths part would stand for
  // another number.
  knight.GrowthWhole.Will = -1;
  knight.GrowthTenths.Will = -5;
  knight.Bonus[0] = Bonus("Regeneration");
  ASSERT_TRUE(InfoUnit_WriteUnitsFile(rules_, *set_.Units, mod_.Data, kEng, false).Ok());
  const std::string noBonus = "No,No,No,No,No,No,No,No";
  // A zero Cost and unset Used or Horse leave no line, as unit 2 shows, but Strength is written
  // even at 0. Names such as Nature and Weapon appear as None, and the heading lines stay when
  // nothing follows them. Equipment is the item number with the name behind it.
  EXPECT_EQ(mod_.Config("Units.Ini"), Lines({"[Unit1]",
                                             "[2]",
                                             "Name=Pike",
                                             "TagName=Pk",
                                             "VoiceTag=Rö",
                                             "Level=1",
                                             "Nature=None",
                                             "Kind=None",
                                             "Sex=Male",
                                             "LevelUp=Fight",
                                             "LevelUpName=None",
                                             "Armor=None",
                                             "Weapon=None,None,None",
                                             "Shield=None",
                                             "Strength=0",
                                             "// снаряжение",
                                             "// боевые характеристики",
                                             "Hits=60,2.5",
                                             "// бонусы",
                                             "Bonus=" + noBonus,
                                             "BonusAdd=" + noBonus,
                                             "",
                                             "[3]",
                                             "Name=Knight",
                                             "TagName=Kn",
                                             "VoiceTag=Rö",
                                             "Level=2",
                                             "Used=Y",
                                             "Nature=None",
                                             "Kind=None",
                                             "Sex=Male",
                                             "LevelUp=Fight",
                                             "LevelUpName=None",
                                             "Armor=None",
                                             "Weapon=None,None,None",
                                             "Shield=None",
                                             "Horse=Y",
                                             "Cost=55",
                                             "Strength=0",
                                             "// снаряжение",
                                             "EquipRightHand=1,Club",
                                             "EquipLeftHand=2",
                                             "// развитие отряда",
                                             "NextUnit1=Pk",
                                             "// боевые характеристики",
                                             "Hits=60,3.0",
                                             "Will=5,-1.5",
                                             "// бонусы",
                                             "Bonus=Regeneration,No,No,No,No,No,No,No",
                                             "BonusAdd=" + noBonus,
                                             ""}));
  // The unit without a name has no section here; the numbers in the headers still match the base
  // file.
  EXPECT_EQ(mod_.Config("Eng\\Units.Eng"), Lines({"[2]", "Name=Pike", "", "[3]", "Name=Knight", ""}));

  // Read back, the numbers, growths and references are the same.
  std::unique_ptr<TRulesTables> back = std::make_unique<TRulesTables>();
  TErrorLines errors;
  // Loads into fresh tables that hold no items, so the equipment number has to come from the
  // digits before the comma, not from the item's name.
  Load_Units(*back, mod_.Data, false, false);
  EXPECT_EQ(errors.Count(), 0u) << errors.Text();
  // The bare section counts as a unit, which is why the total is 3 although two units have names.
  ASSERT_EQ(back->UnitCount, 3);
  EXPECT_EQ(back->UnitTypeTable[3].NextUnit[0], 2);
  EXPECT_EQ(back->UnitTypeTable[3].DefaultEquipment[0], 1);
  EXPECT_EQ(back->UnitTypeTable[3].GrowthWhole.Will, -1);
  EXPECT_EQ(back->UnitTypeTable[3].GrowthTenths.Will, -5);
  EXPECT_EQ(back->UnitTypeTable[2].GrowthTenths.Hits, 5);
  // The voice tag comes back as UTF-8 and not as the single byte the pike was given, so a second
  // save would find it converted already.
  EXPECT_EQ(back->UnitTypeTable[3].VoiceTag.Get(), "R\xC3\xB6");
}

TEST_F(RulesWriters, NamedCharactersKeepTheirLanguageFiles) {
  mod_.MakeFolder("Mods\\T\\Config\\Rus");
  // Named characters sit at negative indexes of the same unit table, and the index is also their
  // section number.
  TUnit& tom = rules_.UnitTypeTable[-1];
  tom.Name.Set("Sir Tom");
  // Written under the key Index and read back into BaseType, as the end of this test shows.
  tom.BaseType = 3;
  set_.Units->Lang[kRus][-1].Name = u"Сэр Том";
  // The flag true selects the file of the named characters, and the last argument is how many of
  // them to write.
  ASSERT_TRUE(InfoUnit_WriteUnitsFile(rules_, *set_.Units, mod_.Data, kEng, true, 1).Ok());
  const std::string base = mod_.Config("NPC_Units.Ini");
  // Compares just the start of the file, up to the key Nature.
  EXPECT_EQ(base.rfind("[-1]\r\nName=Sir Tom\r\nLevel=0\r\nIndex=3\r\nNature=", 0), 0u) << base;
  EXPECT_EQ(mod_.Config("Eng\\NPC_Units.Eng"), Lines({"[-1]", "Name=Sir Tom", ""}));
  EXPECT_EQ(mod_.Config("Rus\\NPC_Units.Rus"), Lines({"[-1]", "Name=Сэр Том", ""}));
  // Read in Russian, the named character's name comes from its language file again.
  std::unique_ptr<TRulesTables> back = std::make_unique<TRulesTables>();
  // Language_Switch takes the game's language number, so langRus is used here and not the editor's
  // kRus.
  ASSERT_TRUE(Language_Switch(mod_.Data, langRus));
  Load_Units(*back, mod_.Data, false, true);
  EXPECT_EQ(back->UnitTypeNames[-1].Name, u"Сэр Том");
  EXPECT_EQ(back->UnitTypeTable[-1].BaseType, 3);
}

TEST_F(RulesWriters, SpellsWriteConditionsPreviousAndPresets) {
  rules_.SpellCount = 2;
  TSpell& heal = rules_.SpellTable[1];
  heal.Name = u"Heal";
  heal.Descript = u"Mends wounds. ";
  heal.Image = 4;
  // School 3 is written as Mode=Healing, and the kinds 9 and 10 as Global=BattleSpell and
  // Global=RitualSpell.
  heal.School = 3;
  heal.Kind = 9;
  heal.CostMana = 5;
  heal.ResultMultiply = 100;
  heal.Condition[0] = 3;   // cAlly
  heal.Condition[1] = 12;  // cLive
  heal.Effect[0] = 2;      // eCure
  heal.EffectValue[0] = 8;
  heal.EffectAdd[0] = 2;
  heal.EffectBonus[1] = Bonus("Regeneration");  // an effect of code 0 gives no line
  heal.SpellPower[0] = 1;
  TSpell& cure = rules_.SpellTable[2];
  cure.Name = u"Cure";
  cure.School = 3;
  cure.Kind = 10;
  // Written as the number with the name of spell 1 behind it: Previous=1,Heal.
  cure.Previous = 1;
  cure.CostManaDecrease = 2;
  // Indexed by school and preset; the values have the position within the preset as a third index.
  rules_.SpellPresetNames[3][1] = u"Лекари";
  rules_.SpellPresetValues[3][1][1] = 1;
  // Position 2 stays 0 and is left out, so the preset line reads 1,2 without a gap.
  rules_.SpellPresetValues[3][1][3] = 2;
  // Only the second spell has a Russian entry, so the Russian file starts at section 2. The blanks
  // around the description are trimmed.
  set_.Spells->Lang[kRus][2] = {u"Лечение", u" Всё. "};
  mod_.MakeFolder("Mods\\T\\Config\\Rus");
  ASSERT_TRUE(InfoSpell_SaveSpells(rules_, *set_.Spells, mod_.Data, kEng).Ok());
  const std::string text = mod_.Config("Spells.Ini");
  // Compares the part before the first school section. A zero CostMana gives no line, while
  // ResultMultiply and Previous are written at 0, and a spell without conditions gets cNone.
  EXPECT_EQ(text.substr(0, text.find("[Alchemy]")), Lines({"[1]",
                                                           "Name=Heal",
                                                           "Descript=Mends wounds.",
                                                           "Image=4",
                                                           "Mode=Healing",
                                                           "Global=BattleSpell",
                                                           "Previous=0",
                                                           "CostMana=5",
                                                           "Effect1=eCure,8,2,0",
                                                           "ResultMultiply=100",
                                                           "Condition=cAlly,cLive",
                                                           "SpellPower=1,0,0,0",
                                                           "SpellStrength=0,0,0,0",
                                                           "",
                                                           "[2]",
                                                           "Name=Cure",
                                                           "Image=0",
                                                           "Mode=Healing",
                                                           "Global=RitualSpell",
                                                           "Previous=1,Heal",
                                                           "ResultMultiply=0",
                                                           "CostManaDecrease=2",
                                                           "Condition=cNone",
                                                           "SpellPower=0,0,0,0",
                                                           "SpellStrength=0,0,0,0",
                                                           ""}));
  // Eight schools follow without empty lines; a preset name keeps its letters.
  EXPECT_NE(text.find(Lines({"[Healing]", "Preset1=Лекари,1,2",
                             "Preset2=", "Preset3=", "Preset4=", "Preset5=", "[Witchcraft]"})),
            std::string::npos);
  EXPECT_NE(text.find("[GhostForce]\r\nPreset1="), std::string::npos);
  // Unlike the item and unit files, the language file of the spells has no empty line between
  // sections.
  EXPECT_EQ(mod_.Config("Eng\\Spells.Eng"),
            Lines({"[1]", "Name=Heal", "Descript=Mends wounds.", "[2]", "Name=Cure"}));
  EXPECT_EQ(mod_.Config("Rus\\Spells.Rus"), Lines({"[2]", "Name=Лечение", "Descript=Всё."}));

  // A third condition keeps its place behind an empty second; a name with digits would change
  // the number the loader reads, so it is left out.
  heal.Condition[1] = 0;
  // The order of the conditions matters on reading: 12 must come back at index 2 and not move up
  // into the emptied slot 1.
  heal.Condition[2] = 12;
  heal.Name = u"Heal 2";
  ASSERT_TRUE(InfoSpell_SaveSpells(rules_, *set_.Spells, mod_.Data, kEng).Ok());
  std::unique_ptr<TRulesTables> back = std::make_unique<TRulesTables>();
  Load_Spells(*back, mod_.Data, false);
  EXPECT_EQ(back->SpellTable[1].Condition[2], 12);
  // The link still resolves to spell 1 when the line carries the number without a name.
  EXPECT_EQ(back->SpellTable[2].Previous, 1);
  EXPECT_EQ(back->SpellPresetNames[3][1], u"Лекари");
}

TEST_F(RulesWriters, BonusesNumberAcrossGroupsAndListThemselves) {
  mod_.MakeFolder("Mods\\T\\Config\\Rus");
  // Two bonuses in group 1, none in group 2 and one in group 3. Sections are numbered through all
  // groups, so the first bonus of group 3 becomes section 3.
  rules_.BonusGroupCounts[1] = 2;
  rules_.BonusGroupCounts[3] = 1;
  // Indexed by group and then by position within the group, both from 1.
  TBonusTTX& lance = rules_.BonusTTXTable[1][1];
  lance.Type = Bonus("bLance");
  lance.Name = u"Lance";
  TBonusTTX& undead = rules_.BonusTTXTable[1][2];
  undead.Type = Bonus("bUndead");
  undead.Name = u"Undead";
  // Each [#] stands for the bonus value. The rules files keep the mark; the listing puts the
  // number in its place.
  undead.Descript = u"Rises [#] times [#]";
  undead.Image = 7;
  undead.Value = 3;
  undead.Active = true;
  TBonusTTX& shield = rules_.BonusTTXTable[3][1];
  shield.Type = Bonus("BigShield");
  shield.Name = u"Shield";
  shield.FileName = "shield";
  shield.Previous = 1;
  // Group 1, position 2 is section 2 of the Russian file. The empty description gives no line.
  set_.Bonuses->Lang[kRus][1][2] = {u"Нежить", u""};
  ASSERT_TRUE(
      InfoBonus_SaveBonuses(rules_, *set_.Bonuses, mod_.Data, kEng, {u"Living", u"Two", u"Defence"}).Ok());
  EXPECT_EQ(mod_.Config("Bonuses.Ini"), Lines({"[1]",
                                               "Name=Lance",
                                               "Group=1",
                                               "Mode=bLance",
                                               "",
                                               "[2]",
                                               "Name=Undead",
                                               "Descript=Rises [#] times [#]",
                                               "Group=1",
                                               "Mode=bUndead",
                                               "Image=7",
                                               "Value=3",
                                               "Active=Y",
                                               "",
                                               "[3]",
                                               "Name=Shield",
                                               "Group=3",
                                               "Mode=BigShield",
                                               "FileName=shield",
                                               "Previous=1",
                                               ""}));
  // The other two bonuses have no Russian name and get no section, and the remaining one keeps its
  // number.
  EXPECT_EQ(mod_.Config("Rus\\Bonuses.Rus"), Lines({"[2]", "Name=Нежить", ""}));
  EXPECT_EQ(mod_.Config("Eng\\Bonuses.Eng"),
            Lines({"[1]", "Name=Lance", "", "[2]", "Name=Undead", "Descript=Rises [#] times [#]", "", "[3]",
                   "Name=Shield", ""}));
  std::string listing;
  // The listing goes to the program folder, not to the mod's Config folder like the rules files.
  Platform_ReadFile(mod_.Engine("Bonuses.Txt"), listing);
  // Value 3 replaces both marks, giving "Rises 3 times 3". A bonus without a description still
  // gets its line of two blanks. The title "Two" is missing because group 2 holds no bonus.
  EXPECT_EQ(listing,
            Lines({"Living", "==========================", "Lance", "  ", "Undead", "  Rises 3 times 3", "",
                   "Defence", "==========================", "Shield", "  ", ""}));

  // A bonus without a type does not hold the save back: it is written with the keyword "No",
  // and the others follow it.
  lance.Type = 0;
  // The group titles may be empty, and the save still succeeds.
  ASSERT_TRUE(InfoBonus_SaveBonuses(rules_, *set_.Bonuses, mod_.Data, kEng, {}).Ok());
  const std::string written = mod_.Config("Bonuses.Ini");
  EXPECT_EQ(written.rfind(Lines({"[1]", "Name=Lance", "Group=1", "Mode=No", "", "[2]", "Name=Undead"}), 0), 0u)
      << written;
  EXPECT_NE(written.find("Mode=BigShield"), std::string::npos);
}

TEST_F(RulesWriters, AFileThatCannotBeWrittenIsReportedAndKept) {
  rules_.ItemCount = 1;
  rules_.ItemTable[1].Name.Set("Club");
  // Old content in the language file makes it visible below that this file was replaced although
  // the base file failed.
  mod_.Write("Mods\\T\\Config\\Eng\\Items.Eng", "old names");
  mod_.MakeFolder("Mods\\T\\Config\\Items.Ini");  // a folder in the file's place
  const TRulesSave save = InfoItems_SaveItems(rules_, *set_.Items, mod_.Data, kEng);
  ASSERT_EQ(save.Errors.size(), 1u);
  EXPECT_NE(save.Errors[0].find("Items.Ini) -> NOT WRITTEN"), std::string::npos);
  EXPECT_TRUE(Platform_DirExists(mod_.Engine("Mods\\T\\Config\\Items.Ini")));
  // The failed write must also clear away its temporary file.
  EXPECT_FALSE(std::filesystem::exists(mod_.Native("Mods\\T\\Config\\Items.Ini.saving")));
  // The other files still go out.
  EXPECT_EQ(mod_.Config("Eng\\Items.Eng"), Lines({"[1]", "Name=Club", ""}));

  // A value outside its table stops the save before any file is touched.
  rules_.ItemTable[1].MainType = 37;
  const TRulesSave refused = InfoItems_SaveItems(rules_, *set_.Items, mod_.Data, kEng);
  ASSERT_FALSE(refused.Ok());
  // The message names the file, the section, the key and the value, so the wrong entry can be
  // found in the editor.
  EXPECT_NE(refused.Errors[0].find("Items.Ini [1] -> MainType 37 OUTSIDE ITS TABLE"), std::string::npos);
  EXPECT_EQ(mod_.Config("Eng\\Items.Eng"), Lines({"[1]", "Name=Club", ""}));
}

// A save killed at any of its steps: what the game's loader reads next is the old base file with
// the old texts of every language, or the new ones, and nothing of the save is left.
TEST_F(RulesWriters, AKillAtAnyStepLeavesTheOldFilesOrTheNewOnesWhole) {
  mod_.MakeFolder("Mods\\T\\Config\\Rus");
  rules_.ItemCount = 1;
  TItems& club = rules_.ItemTable[1];
  club.MainType = 3;
  // The base file and both language files form one set, and they are compared as a whole below.
  const std::vector<std::string> files = {"Items.Ini", "Eng\\Items.Eng", "Rus\\Items.Rus"};
  // Sets both names, saves and returns the bytes of the three files, which gives the loop a
  // reference for each state.
  auto save = [&](const char* name, const char16_t* russian) {
    club.Name.Set(name);
    set_.Items->Lang[kRus][1].Name = russian;
    EXPECT_TRUE(InfoItems_SaveItems(rules_, *set_.Items, mod_.Data, kEng).Ok());
    std::vector<std::string> bytes;
    for (const std::string& file : files) bytes.push_back(mod_.Config(file));
    return bytes;
  };
  // The new state is saved first and the old one second, so both references come from complete
  // saves and the old set is what remains on disk.
  const std::vector<std::string> newSet = save("Axe", u"Топор");
  const std::vector<std::string> oldSet = save("Club", u"Дубина");
  // The next save's lists as the editor would hold them.
  club.Name.Set("Axe");
  set_.Items->Lang[kRus][1].Name = u"Топор";
  // Lists the files under Config whose names start with a dot; an unfinished save must leave none
  // after the next load.
  auto leftovers = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mod_.Native("Mods\\T\\Config")))
      if (entry.path().filename().string().starts_with(".")) found.push_back(entry.path().string());
    return found;
  };
  // Declared outside the loop because the number of steps is checked after it.
  int32_t kill = 0;
  // Kills one step later on each round and ends with the first save that runs through. The limit
  // of 100 keeps the loop finite should that not happen.
  for (; kill < 100; ++kill) {
    SCOPED_TRACE("killed before step " + std::to_string(kill));
    // Puts the old files back, since a round that got past its renames leaves the new ones on
    // disk.
    for (size_t i = 0; i < files.size(); ++i) mod_.Write("Mods\\T\\Config\\" + files[i], oldSet[i]);
    const bool killed = Test_SaveKilledAt(kill, [&] {
      // Saves from a copy, because the writer changes the lists it is given and every round must
      // start from the same ones.
      TItemNamesByLanguage names = *set_.Items;
      InfoItems_SaveItems(rules_, names, mod_.Data, kEng);
    });
    TIniFile ini;
    // The load has to come before the files are compared: the promise covers what is on disk once
    // the game's loader has opened the base file, not the moment of the kill.
    ASSERT_TRUE(Config_LoadIni(mod_.Data, ini, "Items.Ini"));
    Config_FreeIni(mod_.Data, ini);
    std::vector<std::string> read;
    for (const std::string& file : files) read.push_back(mod_.Config(file));
    // The three files must belong together. A new base file beside one old language file equals
    // neither set and fails.
    EXPECT_TRUE(read == oldSet || read == newSet) << read[0] << read[1] << read[2];
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    // No kill means the save had fewer steps than this number, so the new set is the one right
    // result.
    if (!killed) {
      EXPECT_EQ(read, newSet);
      break;
    }
  }
  // Recorded, staged, three renames, the folders flushed, the record removed.
  EXPECT_GE(kill, 6);
}

}  // namespace

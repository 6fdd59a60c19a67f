/*
 * Checks how a game data context turns a program folder, a mod and a language into paths and
 * loaded texts. Most tests build a TProgramFolder, write a few files, set the mod or language
 * fields of its context and compare the result in engine form with backslashes. Config_LoadIni
 * leaves the language variants in the context, where Config_LocalizedTexts finds them and
 * Config_FreeIni drops them again. The code page, the environment, the error text and the context
 * behind GameData() outlive a single test, so tests that change them put them back or clear them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/Config.h"
#include "platform/System/CodePage.h"
#include "tests/gamedata/GameDataTestSupport.h"

namespace {

TEST(Folders, AreBuiltOnTheProgramFolder) {
  // The argument already ends in a backslash, and the parts are simply appended to it.
  // CommonFolder is the exception among the folders checked here: it stays relative, without the
  // program folder.
  const TDataFolders f = Folders_Build("\\game\\");
  EXPECT_EQ(f.LandscapeShadersFolder, "\\game\\Landscape\\Shaders\\");
  EXPECT_EQ(f.BuildingsFolder, "\\game\\Landscape\\Buildings\\");
  EXPECT_EQ(f.TreesFolder, "\\game\\Landscape\\Trees\\");
  EXPECT_EQ(f.WeaponsFolder, "\\game\\Personages\\Weapons\\");
  EXPECT_EQ(f.ArenaShadersFolder, "\\game\\Arenas\\Shaders\\");
  EXPECT_EQ(f.WindowsFolder, "\\game\\Interface\\Windows\\");
  EXPECT_EQ(f.SpriteShadersFolder, "\\game\\Interface\\Shaders\\");
  EXPECT_EQ(f.ScenariosFolder, "\\game\\Scenarios\\");
  EXPECT_EQ(f.SavesFolder, "\\game\\Saves\\");
  EXPECT_EQ(f.MusicFolder, "\\game\\Music\\");
  EXPECT_EQ(f.CommonFolder, "Common\\");
}

TEST(Folders, InitAddsTheTrailingBackslashAndResetsTheContext) {
  TGameData data;
  // The fields get values that differ from the initial ones, so the checks below show a real reset
  // and not just a new context.
  data.CurrentModPath = "Mods\\A\\";
  data.ModList = {"A", "B"};
  data.LanguagePresent[3] = true;
  GameData_Init(data, "\\game");
  EXPECT_EQ(data.ProgramFolder, "\\game\\");
  EXPECT_EQ(data.Folders.InterfaceFolder, "\\game\\Interface\\");
  // The reset list holds one empty name and is not empty itself. With that entry Mods_FindFile
  // looks directly in the Mods folder.
  EXPECT_EQ(data.ModList, TStringArray{""});
  EXPECT_TRUE(data.CurrentModPath.empty());
  EXPECT_FALSE(data.LanguagePresent[3]);
  EXPECT_EQ(data.MapTextSecondLanguage, langEng);
  // Bit n stands for kind n: bits 1 to 10 give 0x7FE, bit 12 adds 0x1000, and bits 0 and 11 stay
  // clear.
  EXPECT_EQ(data.ArenaSkipKinds, 0x17FE);  // kinds 1..10 and 12
}

TEST(Language, CodesAndFallbacks) {
  // The order matters: the position of a code here is the number of its language.
  const std::vector<std::string_view> codes = {"Rus", "Eng", "Deu", "Fra", "Bel",
                                               "Spa", "Ita", "Por", "Pol", "Ukr"};
  for (int32_t i = 0; i < LanguageCount; ++i) {
    EXPECT_EQ(Language_Code(i), codes[static_cast<size_t>(i)]);
    EXPECT_EQ(Language_FromCode(codes[static_cast<size_t>(i)]), i);
  }
  EXPECT_EQ(Language_Code(10), "");
  EXPECT_EQ(Language_Code(-1), "");
  // Codes are compared with their letter case, so "deu" is unknown although "Deu" is language
  // langDeu.
  EXPECT_EQ(Language_FromCode("deu"), -1);

  struct TCase {
    uint8_t language;
    uint8_t text;
    // -1 means that no second language folder is tried. Rus and Eng have this value, while their
    // text fallback is the language itself.
    int32_t folder;
    // 0 means that the language asks for no code page of its own; switching to it leaves the
    // current one in place.
    int codePage;
  };
  const TCase cases[] = {
      {langRus, langRus, -1, 1251},      {langEng, langEng, -1, 1252},      {langDeu, langEng, langEng, 1252},
      {langFra, langEng, langEng, 1252}, {langBel, langRus, langRus, 1251}, {langSpa, langEng, langEng, 1252},
      {langIta, langEng, langEng, 0},    {langPor, langEng, langEng, 1252}, {langPol, langEng, langEng, 1252},
      {langUkr, langRus, langRus, 1251},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Language_Code(c.language));
    EXPECT_EQ(Language_TextFallback(c.language), c.text);
    EXPECT_EQ(Language_FolderFallback(c.language), c.folder);
    EXPECT_EQ(Language_CodePage(c.language), c.codePage);
  }
}

TEST(Language, FromLocaleName) {
  // The language part in front of "_" decides; region, encoding and letter case do not matter, as
  // "ru_MD" and "DE_de.utf8" show. Ukrainian leads to langRus, and Spanish and Italian lead to
  // langEng, although all three have language numbers of their own. Names without a known
  // language, the empty one included, give English.
  const std::pair<const char*, uint8_t> cases[] = {
      {"de_DE.UTF-8", langDeu},
      {"de_AT", langDeu},
      {"fr_CA.UTF-8", langFra},
      {"fr", langFra},
      {"ru_RU.UTF-8", langRus},
      {"ru_MD", langRus},
      {"uk_UA.UTF-8", langRus},
      {"be_BY@latin", langBel},
      {"es_ES.UTF-8", langEng},
      {"it_IT", langEng},
      {"C", langEng},
      {"POSIX", langEng},
      {"", langEng},
      {"DE_de.utf8", langDeu},
  };
  for (const auto& [name, language] : cases) EXPECT_EQ(Language_FromLocaleName(name), language) << name;
}

TEST(Language, SystemLocaleTakesLcAllFirst) {
  TScopedEnv all("LC_ALL", "fr_FR.UTF-8");
  TScopedEnv messages("LC_MESSAGES", "de_DE.UTF-8");
  EXPECT_EQ(Language_FromSystemLocale(), langFra);
  // Hides LC_ALL for the rest of the test, so the lookup goes on to LC_MESSAGES. The guards are
  // destroyed in reverse order, this one before the outer guard of the same variable.
  TScopedEnv noAll("LC_ALL", nullptr);
  EXPECT_EQ(Language_FromSystemLocale(), langDeu);
}

TEST(Language, SwitchSetsTextFallbackAndCodePage) {
  // The code page belongs to the process and not to the context, so it is kept here and set again
  // at the end; later tests would otherwise run with 1252.
  const int before = Platform_CodePage();
  TGameData data;
  ASSERT_TRUE(Language_Switch(data, langUkr));
  EXPECT_EQ(data.TextLanguage, langUkr);
  EXPECT_EQ(data.FallbackLanguage, langRus);
  EXPECT_EQ(Platform_CodePage(), 1251);
  ASSERT_TRUE(Language_Switch(data, langIta));  // Italian keeps the code page
  EXPECT_EQ(data.FallbackLanguage, langEng);
  EXPECT_EQ(Platform_CodePage(), 1251);
  ASSERT_TRUE(Language_Switch(data, langDeu));
  EXPECT_EQ(Platform_CodePage(), 1252);
  // 10 is one past the last language. The refused switch changes nothing: the text language is
  // still German.
  EXPECT_FALSE(Language_Switch(data, 10));
  EXPECT_EQ(data.TextLanguage, langDeu);
  Platform_SetCodePage(before);
}

// Which of the two configuration folders holds the file, and the expected answer of each mode.
struct TPathCase {
  const char* name;
  bool inMod;
  bool inBase;
  // Whether the mod has a Config folder at all, even one without the file. Mode 2 depends on this.
  bool modFolder;
  // Mode 1 wants an existing file: the mod's copy first, then the one in the program folder, else
  // an empty path.
  const char* mode1;  // "mod", "base" or ""
  // Mode 2 goes by the folder and not by the file. In the third row only the base has the file,
  // yet the mod path is returned because the mod's Config folder exists; in the fourth that folder
  // is missing and the answer is empty, although the base has the file.
  const char* mode2;
};

TEST(Config, GetPathPrefersTheModThenTheProgramFolder) {
  const TPathCase cases[] = {
      {"both", true, true, true, "mod", "mod"},
      {"mod only", true, false, true, "mod", "mod"},
      {"base only, mod folder there", false, true, true, "base", "mod"},
      {"base only, no mod folder", false, true, false, "base", ""},
      {"neither", false, false, false, "", ""},
  };
  for (const TPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProgramFolder folder("ConfigPath");
    // Has to follow the construction of the folder, because GameData_Init runs there and clears
    // the mod path.
    folder.Data.CurrentModPath = "Mods\\A\\";
    if (c.modFolder) folder.MakeFolder("Mods/A/Config");
    if (c.inMod) folder.Write("Mods/A/Config/Units.Ini");
    if (c.inBase) folder.Write("Config/Units.Ini");
    const std::string mod = folder.Engine("Mods\\A\\Config\\Units.Ini");
    const std::string base = folder.Engine("Config\\Units.Ini");
    auto expected = [&](std::string_view which) {
      return which == "mod" ? mod : which == "base" ? base : "";
    };
    EXPECT_EQ(Config_GetPath(folder.Data, "Units.Ini", 1), expected(c.mode1));
    EXPECT_EQ(Config_GetPath(folder.Data, "Units.Ini", 2), expected(c.mode2));
    // Mode 3 builds the mod path without asking the disk, so the answer is the same in each row,
    // even where neither file exists.
    EXPECT_EQ(Config_GetPath(folder.Data, "Units.Ini", 3), mod);
  }
}

TEST(Config, WithoutAModBothCandidatesAreTheProgramFile) {
  TProgramFolder folder("ConfigNoMod");
  folder.Write("Config/Spells.Ini");
  // With an empty mod path the mod candidate becomes Config\Spells.Ini under the program folder,
  // so modes 1 and 2 agree.
  EXPECT_EQ(Config_GetPath(folder.Data, "Spells.Ini", 1), folder.Engine("Config\\Spells.Ini"));
  EXPECT_EQ(Config_GetPath(folder.Data, "Spells.Ini", 2), folder.Engine("Config\\Spells.Ini"));
}

TEST(Config, GetPathFindsNamesInAnyLetterCase) {
  TProgramFolder folder("ConfigCase");
  folder.Write("config/units.ini");
  // Checks that a file is found, not in which spelling its path comes back.
  EXPECT_FALSE(Config_GetPath(folder.Data, "Units.Ini", 1).empty());
}

TEST(Config, LangPathVariantsAndFallbacks) {
  TProgramFolder folder("ConfigLang");
  // A variant lies in a folder named by the language code and has the code as its extension too:
  // Units.Ini in German is Config\Deu\Units.Deu, looked for in the mod first and then in the base.
  folder.Data.CurrentModPath = "Mods\\A\\";
  folder.Write("Config/Deu/Units.Deu");
  folder.Write("Config/Fra/Units.Ini");  // not a variant: the extension is the code
  folder.Write("Config/Eng/Names.Eng");
  folder.Write("Mods/A/Config/Rus/Names.Rus");
  folder.Write("Config/Rus/Names.Rus");
  folder.MakeFolder("Mods/A/Config/Pol");

  struct TCase {
    const char* name;
    int32_t language;
    // Modes 1 to 3 work as in Config_GetPath, but for the variant. Mode 0 looks for an existing
    // file as mode 1 does and, if there is none, tries once more with the folder fallback of the
    // language.
    int32_t mode;
    std::string expected;
  };
  // Polish shows the difference between the modes. The mod has an empty Pol folder, which is
  // enough for mode 2 to return a path to a file that does not exist, while mode 0 wants the file
  // and moves on to Eng. German has no folder in the mod, so mode 2 gives nothing despite the base
  // variant. A language number out of range gives an empty path even in mode 3, which otherwise
  // never looks at the disk.
  const TCase cases[] = {
      {"Units.Ini", langDeu, 1, folder.Engine("Config\\Deu\\Units.Deu")},
      {"Units.Ini", langFra, 1, ""},
      {"Units.Ini", langFra, 0, ""},  // the English fall-back has no variant either
      {"Names.Ini", langIta, 1, ""},
      {"Names.Ini", langIta, 0, folder.Engine("Config\\Eng\\Names.Eng")},
      {"Names.Ini", langPol, 0, folder.Engine("Config\\Eng\\Names.Eng")},
      {"Names.Ini", langUkr, 0, folder.Engine("Mods\\A\\Config\\Rus\\Names.Rus")},  // mod first
      {"Names.Ini", langBel, 0, folder.Engine("Mods\\A\\Config\\Rus\\Names.Rus")},
      {"Names.Ini", langEng, 0, folder.Engine("Config\\Eng\\Names.Eng")},
      {"Units.Ini", langEng, 0, ""},  // English has no fall-back
      {"Units.Ini", langRus, 0, ""},
      {"Units.Ini", langPol, 2, folder.Engine("Mods\\A\\Config\\Pol\\Units.Pol")},
      {"Units.Ini", langDeu, 2, ""},
      {"Units.Ini", langDeu, 3, folder.Engine("Mods\\A\\Config\\Deu\\Units.Deu")},
      {"Units.Ini", 10, 3, ""},
      {"Units.Ini", -1, 1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.language) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(Config_GetLangPath(folder.Data, c.name, c.language, c.mode), c.expected);
  }
}

TEST(Config, LoadIniLoadsTheFileAndEveryVariant) {
  TProgramFolder folder("ConfigLoad");
  folder.Write("Config/Units.Ini", "[Peasant]\r\nName=Peasant\r\n");
  folder.Write("Config/Deu/Units.Deu", "[Peasant]\r\nName=Bauer\r\n");
  folder.Write("Config/Eng/Units.Eng", "[Peasant]\r\nName=Peasant (en)\r\n");
  // Sits in the right folder under the wrong extension; if it were taken for the variant, the
  // German name below would read "Wrong".
  folder.Write("Config/Deu/Units.Ini", "[Peasant]\r\nName=Wrong\r\n");

  TIniFile ini;
  ASSERT_TRUE(Config_LoadIni(folder.Data, ini, "Units.Ini"));
  ASSERT_TRUE(ini.SelectSection("Peasant"));
  EXPECT_EQ(ini.ReadString("Name"), "Peasant");
  for (int32_t i = 0; i < LanguageCount; ++i) {
    const bool expected = i == langDeu || i == langEng;
    // The flag and the pointer are set and cleared together, so either one tells whether a variant
    // is loaded.
    EXPECT_EQ(folder.Data.LanguagePresent[static_cast<size_t>(i)], expected) << i;
    EXPECT_EQ(folder.Data.LanguageIni[static_cast<size_t>(i)] != nullptr, expected) << i;
  }
  TIniFile& deu = *folder.Data.LanguageIni[langDeu];
  ASSERT_TRUE(deu.SelectSection("Peasant"));
  EXPECT_EQ(deu.ReadString("Name"), "Bauer");

  // Empties the main file and all ten language slots, which keeps the variants of one
  // configuration file from being read along with the next.
  Config_FreeIni(folder.Data, ini);
  EXPECT_EQ(ini.SectionCount(), 0);
  for (int32_t i = 0; i < LanguageCount; ++i) {
    EXPECT_FALSE(folder.Data.LanguagePresent[static_cast<size_t>(i)]);
    EXPECT_EQ(folder.Data.LanguageIni[static_cast<size_t>(i)], nullptr);
  }
}

TEST(Config, LoadIniOfAMissingFileLeavesEverythingAsItWas) {
  TProgramFolder folder("ConfigMissing");
  TIniFile ini;
  // 11 is the exact length of the text: 8 for "[Kept]" with its line break and 3 for "A=1".
  ini.LoadFromBuffer("[Kept]\r\nA=1", 11);
  // Stands for a variant left by an earlier load. When the lookup finds no file, the load returns
  // false before it touches the passed file or the language slots.
  folder.Data.LanguagePresent[langFra] = true;
  folder.Data.LanguageIni[langFra] = std::make_unique<TIniFile>();
  EXPECT_FALSE(Config_LoadIni(folder.Data, ini, "Items.Ini"));
  EXPECT_TRUE(ini.SelectSection("Kept"));
  EXPECT_TRUE(folder.Data.LanguagePresent[langFra]);
  EXPECT_NE(folder.Data.LanguageIni[langFra], nullptr);
}

TEST(Config, LoadIniOfAnUnreadableFileReportsItAndGoesOn) {
  TProgramFolder folder("ConfigUnreadable");
  folder.MakeFolder("Config/Items.Ini");  // found by the lookup, but no file to read
  folder.MakeFolder("Config/Spells.Ini");
  folder.Write("Config/Spells.Ini/x");
  folder.Write("Config/Bonuses.Ini", "[1]\r\nName=Ok");
  folder.MakeFolder("Config/Deu/Bonuses.Deu");
  // The error text is shared and grows with each report, so it is cleared before each part to make
  // sure that a message found belongs to the load just made.
  Engine_ClearErrorText();

  TIniFile ini;
  EXPECT_FALSE(Config_LoadIni(folder.Data, ini, "Items.Ini"));
  EXPECT_EQ(ini.SectionCount(), 0);
  EXPECT_NE(
      Engine_ErrorText().find("TIniFile.Load(" + folder.Engine("Config\\Items.Ini") + ") -> FILE NOT FOUND!"),
      std::string::npos);

  // A variant that cannot be read is reported and counts as missing.
  Engine_ClearErrorText();
  // The main file decides the result: the load succeeds although its German variant cannot be
  // read.
  ASSERT_TRUE(Config_LoadIni(folder.Data, ini, "Bonuses.Ini"));
  EXPECT_FALSE(folder.Data.LanguagePresent[langDeu]);
  EXPECT_NE(Engine_ErrorText().find("Bonuses.Deu) -> FILE NOT FOUND!"), std::string::npos);
  Config_FreeIni(folder.Data, ini);
  Engine_ClearErrorText();
}

TEST(Config, LocalizedTextsFollowTheTextLanguageThenItsFallBack) {
  TProgramFolder folder("ConfigLocalized");
  folder.Write("Config/Units.Ini",
               "[Peasant]\r\nName=Peasant\r\n[Knight]\r\nName=Knight\r\nDescript=Base\r\n"
               "[Ghost]\r\nName=\r\n[OnlyBase]\r\nName=Alone\r\n");
  folder.Write("Config/Deu/Units.Deu",
               "[Peasant]\r\nName=Bauer\r\n[Knight]\r\nName=\r\nDescript=Ritter\r\n[Extra]\r\nName=Nie\r\n");
  folder.Write("Config/Eng/Units.Eng",
               "[Knight]\r\nName=Knight (en)\r\nDescript=en\r\n[Ghost]\r\nName=Ghost\r\n");
  // The base text counts until the text language has the section; then its texts replace the base
  // ones, even by an empty one, and what is empty after that is filled from the fallback variant.
  // Knight in German: the empty Name pushes out "Knight" and Eng gives "Knight (en)", while
  // Descript is "Ritter" and stays. With Rus as fallback the name remains empty, as the base is
  // not asked again.
  struct TCase {
    uint8_t text, fallback;
    const char* section;
    std::u16string name, descript;
  };
  const TCase cases[] = {
      {langDeu, langEng, "Peasant", u"Bauer", u""},
      {langDeu, langEng, "Knight", u"Knight (en)", u"Ritter"},  // only the empty text is filled
      {langDeu, langEng, "Ghost", u"", u""},                    // no Deu section: the base stays, Eng unread
      {langDeu, langEng, "OnlyBase", u"Alone", u""},
      {langDeu, langRus, "Knight", u"", u"Ritter"},      // no Rus variant to fill from
      {langFra, langEng, "Knight", u"Knight", u"Base"},  // no Fra variant: the base
      {langEng, langEng, "Ghost", u"Ghost", u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + std::string(Language_Code(c.text)));
    folder.Data.TextLanguage = c.text;
    folder.Data.FallbackLanguage = c.fallback;
    TIniFile ini;
    ASSERT_TRUE(Config_LoadIni(folder.Data, ini, "Units.Ini"));
    // Config_LocalizedTexts takes the position of a section and not its name, so the position is
    // searched for first.
    int32_t section = -1;
    for (int32_t i = 0; i < ini.SectionCount(); ++i)
      if (ini.SectionName(i) == c.section) section = i;
    std::u16string name, descript;
    Config_LocalizedTexts(folder.Data, ini, section, name, &descript);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(descript, c.descript);
    // The description is optional; without it the name has to come out the same.
    Config_LocalizedTexts(folder.Data, ini, section, name);
    EXPECT_EQ(name, c.name);
    Config_FreeIni(folder.Data, ini);
  }
  TIniFile empty;
  std::u16string name = u"x";
  // Section 3 does not exist in an empty file. The old "x" has to be cleared, so a caller never
  // keeps the text of another section.
  Config_LocalizedTexts(folder.Data, empty, 3, name);
  EXPECT_TRUE(name.empty());
}

TEST(Config, ReadLangTextTakesTheFirstNonEmptyKey) {
  struct TCase {
    const char* section;
    const char* expected;
  };
  // Each section is one step of the search: an empty NameDeu counts as missing, English spellings
  // with and without "_" or in other letter case are accepted, and a plain Name is not read. If
  // every key is empty, the result is empty.
  const char* text =
      "[EmptyDeu]\r\nNameDeu=\r\nName_Eng=Hero\r\n"
      "[Deu]\r\nNameDeu=Held\r\nNameEng=Hero\r\n"
      "[Lower]\r\nNameeng=hero\r\nNameENG=HERO\r\n"
      "[Upper]\r\nNameENG=HERO\r\n"
      "[BaseOnly]\r\nName=Plain\r\n"
      "[AllEmpty]\r\nNameDeu=\r\nNameEng=\r\nName_Eng=\r\n"
      "[Utf8]\r\nNameDeu=K\xC3\xB6nig\r\n";
  TIniFile ini;
  ini.LoadFromBuffer(text, std::char_traits<char>::length(text));
  const TCase cases[] = {
      {"EmptyDeu", "Hero"}, {"Deu", "Held"},  {"Lower", "hero"},
      {"Upper", "HERO"},    {"BaseOnly", ""}, {"AllEmpty", ""},
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(ini.SelectSection(c.section));
    std::u16string expected;
    // Widening char by char is right for ASCII alone, which is why the Utf8 section is checked
    // apart from the table.
    for (const char* p = c.expected; *p; ++p) expected += static_cast<char16_t>(*p);
    EXPECT_EQ(Config_ReadLangText(ini, "Name", "Deu"), expected) << c.section;
  }
  ASSERT_TRUE(ini.SelectSection("Utf8"));
  // The two bytes C3 B6 have to become the single character U+00F6.
  EXPECT_EQ(Config_ReadLangText(ini, "Name", "Deu"), u"K\u00F6nig");
}

TEST(Mods, FindFileTakesTheLastListedModThatHasTheFile) {
  TProgramFolder folder("ModsFind");
  const std::string icon = "Interface\\Common\\Icons\\Items\\Sword.dds";
  // Later entries win, so the search for the sword passes C, which has no such file, and stops at
  // B before A is reached. "Missing" has no folder and is skipped.
  folder.Data.ModList = {"A", "Missing", "B", "C"};
  folder.Write("Mods/A/interface/common/icons/items/sword.dds");
  folder.Write("Mods/B/interface/common/icons/items/sword.dds");
  folder.Write("Mods/A/interface/common/icons/items/axe.dds");
  // The folder "a" inside C answers the path Mods\A\Sounds\Hit.wav: behind "Mods\" remains
  // A\Sounds\Hit.wav, and that is looked up in each mod like any other relative path.
  folder.Write("Mods/C/a/sounds/hit.wav");

  struct TCase {
    std::string path;
    std::string expected;
  };
  // Not below the program folder, so there is no relative part to look up and the path comes back
  // unchanged.
  const std::string outside = "\\elsewhere\\Interface\\Common\\Icons\\Items\\Sword.dds";
  const TCase cases[] = {
      {folder.Engine(icon), folder.Engine("Mods\\B\\interface\\common\\icons\\items\\sword.dds")},
      {folder.Engine("Interface\\Common\\Icons\\Items\\Axe.dds"),
       folder.Engine("Mods\\A\\interface\\common\\icons\\items\\axe.dds")},
      {folder.Engine("Interface\\Missing.dds"), folder.Engine("Interface\\Missing.dds")},
      // A path already inside a mod is looked up from behind its "mods\".
      {folder.Engine("Mods\\A\\Sounds\\Hit.wav"), folder.Engine("Mods\\C\\a\\sounds\\hit.wav")},
      {outside, outside},
      {"", ""},
      {"\\a", "\\a"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Mods_FindFile(folder.Data, c.path), c.expected) << c.path;
}

TEST(Mods, AnEmptyModNameLooksInTheModsFolderItself) {
  TProgramFolder folder("ModsEmpty");
  folder.Write("Mods/music/theme.ogg");
  EXPECT_EQ(Mods_FindFile(folder.Data, folder.Engine("Music\\Theme.ogg")),
            folder.Engine("Mods\\music\\theme.ogg"));
  // Naming a mod replaces the empty entry, so the file lying directly in Mods is no longer found
  // and the path comes back as it was given.
  folder.Data.ModList = {"A"};
  EXPECT_EQ(Mods_FindFile(folder.Data, folder.Engine("Music\\Theme.ogg")), folder.Engine("Music\\Theme.ogg"));
}

TEST(Mods, AModNameThatLeadsOutOfTheModsFolderIsNeverLookedIn) {
  TProgramFolder folder("ModsOutside");
  folder.Write("Outside/music/theme.ogg");
  // Seen from Mods, this name leads to the folder written above, where the file does exist. The
  // unchanged path therefore shows that the name was refused, not that the file was missing.
  folder.Data.ModList = {"..\\Outside"};
  EXPECT_EQ(Mods_FindFile(folder.Data, folder.Engine("Music\\Theme.ogg")), folder.Engine("Music\\Theme.ogg"));
}

TEST(Mods, ConfigurationComesOnlyFromTheCurrentMod) {
  // Two mods hold the same file: data files take the later one, configuration the current one.
  TProgramFolder folder("ModsConfig");
  folder.Data.ModList = {"A", "B"};
  folder.Data.CurrentModPath = "Mods\\A\\";
  folder.Write("Mods/A/Config/Units.Ini");
  folder.Write("Mods/B/Config/Units.Ini");
  EXPECT_EQ(Config_GetPath(folder.Data, "Units.Ini", 1), folder.Engine("Mods\\A\\Config\\Units.Ini"));
  // The part behind the mod name comes back in lower case, although the file was written as
  // Config/Units.Ini.
  EXPECT_EQ(Mods_FindFile(folder.Data, folder.Engine("Config\\Units.Ini")),
            folder.Engine("Mods\\B\\config\\units.ini"));
}

TEST(Config, PlainFormsWorkOnTheGameContext) {
  TProgramFolder folder("ConfigGlobal");
  folder.Write("Config/Units.Ini", "[U]\r\nName=x");
  folder.Write("Config/Eng/Units.Eng");
  // The short forms without a context argument use GameData() and not folder.Data, so the shared
  // context has to be pointed at this folder first.
  GameData_Init(GameData(), folder.Engine());
  EXPECT_EQ(Config_GetPath("Units.Ini", 1), folder.Engine("Config\\Units.Ini"));
  EXPECT_EQ(Config_GetLangPath("Units.Ini", langEng, 1), folder.Engine("Config\\Eng\\Units.Eng"));
  EXPECT_EQ(Mods_FindFile(folder.Engine("Config\\Units.Ini")), folder.Engine("Config\\Units.Ini"));
  TIniFile ini;
  ASSERT_TRUE(Config_LoadIni(ini, "Units.Ini"));
  EXPECT_TRUE(GameData().LanguagePresent[langEng]);
  Config_FreeIni(ini);
  EXPECT_FALSE(GameData().LanguagePresent[langEng]);
  // Resets the shared context, so that no later test inherits paths into this test's folder.
  GameData_Init(GameData(), "");
}

}  // namespace

// Each variant is looked up on its own: the German one comes from the mod and the French one from
// the base, although the main file is the mod's. Pol has a folder, but no Units.Pol in it, and so
// counts as missing.
TEST(Config, LoadIniFindsVariantsInLanguageFoldersOfAnyCaseInTheModAndTheBase) {
  TProgramFolder folder("ConfigVariantFolders");
  folder.Data.CurrentModPath = "Mods\\A\\";
  folder.Write("Mods/A/Config/Units.Ini", "[Peasant]\r\nName=Peasant\r\n");
  folder.Write("Mods/A/Config/DEU/units.deu", "[Peasant]\r\nName=Bauer\r\n");
  folder.Write("Config/fra/Units.Fra", "[Peasant]\r\nName=Paysan\r\n");
  folder.Write("Config/Ita");  // a file, not a folder: no variant below it
  folder.Write("Config/Pol/Other.Pol");

  TIniFile ini;
  ASSERT_TRUE(Config_LoadIni(folder.Data, ini, "Units.Ini"));
  for (int32_t i = 0; i < LanguageCount; ++i)
    EXPECT_EQ(folder.Data.LanguagePresent[static_cast<size_t>(i)], i == langDeu || i == langFra) << i;
  ASSERT_TRUE(folder.Data.LanguageIni[langFra]->SelectSection("Peasant"));
  EXPECT_EQ(folder.Data.LanguageIni[langFra]->ReadString("Name"), "Paysan");
  Config_FreeIni(folder.Data, ini);
}

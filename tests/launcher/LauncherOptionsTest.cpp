/*
 * Checks the launcher logic that needs no window: options in ini text, the choice of language and
 * text keys, the resolution list, and the lookup of mods and the game program. The options tests
 * load text into a TIniFile, pass it with a TLauncherOptions to the read or write function, and
 * compare fields or the whole saved buffer. Comparing the whole buffer also fixes the key order
 * and proves that other lines are kept. Most remaining tests are tables of inputs and expected
 * results.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "engine/Tv6_System/IniFile.h"
#include "launcher/LauncherOptions.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace {

void LoadText(TIniFile& ini, const std::string& text) { ini.LoadFromBuffer(text.data(), text.size()); }

// Shows how a write treats the text: a key already in [Main] is rewritten where it stands, without
// spaces around the equals sign, and an absent one is added at the end of [Main], before [Other].
TEST(LauncherOptions, ReadsTheKeysAndWritesThemInTheirOrderKeepingEveryOtherLine) {
  TIniFile ini;
  LoadText(ini,
           "[Main]\r\n"
           "Render_SystemCursor = Yes\r\n"
           "Game_Speed = 3\r\n"
           "; keep me\r\n"
           "ScreenResolution=1600,900\r\n"
           "GameStartDelay=500\r\n"
           "Global_Language=Ita\r\n"
           "Music_Enable=No\r\n"
           "Windowed_Mode=No\r\n"
           "[Other]\r\n"
           "ModName=untouched");
  ASSERT_TRUE(ini.SelectSection("Main"));
  TLauncherOptions o;
  LauncherOptions_Read(ini, o);
  EXPECT_EQ(o.LanguageIndex, 6);
  EXPECT_TRUE(o.SystemCursor);
  EXPECT_FALSE(o.AntiAliasing);
  EXPECT_TRUE(o.NoSound);
  EXPECT_TRUE(o.Windowed);  // always windowed, whatever the file says
  EXPECT_EQ(o.ResWidth, 1600);
  EXPECT_EQ(o.ResHeight, 900);
  // The file says 500, but values below 2000 are raised on reading. Writing leaves the line at
  // 500, so the raised value does not reach the file.
  EXPECT_EQ(o.GameStartDelay, 2000);
  EXPECT_EQ(o.UsedVideo, 0);
  EXPECT_EQ(o.ModName, "");

  o.LanguageIndex = 1;
  o.AntiAliasing = true;
  o.SystemCursor = false;
  o.ShadowQuality = true;
  o.AutoLoad = true;
  // NoSound is stored inverted, so false gives Music_Enable=Yes, while No3DSound keeps its sense.
  // ShadowQuality becomes a number, 2048 when set and 1024 when not.
  o.NoSound = false;
  o.No3DSound = true;
  o.ModName = "ModB";
  o.ResWidth = 1280;
  o.ResHeight = 720;
  o.UsedVideo = 1;
  ASSERT_TRUE(LauncherOptions_Write(ini, o));
  EXPECT_EQ(ini.SaveToBuffer(),
            "[Main]\r\n"
            "Render_SystemCursor=No\r\n"
            "Game_Speed = 3\r\n"
            "; keep me\r\n"
            "ScreenResolution=1280,720\r\n"
            "GameStartDelay=500\r\n"
            "Global_Language=rus\r\n"
            "Music_Enable=Yes\r\n"
            "Windowed_Mode=Yes\r\n"
            "Render_AntiAliasing=Yes\r\n"
            "Render_ShadowsResolution=2048\r\n"
            "AutoLoad=Yes\r\n"
            "No3Dsound=Yes\r\n"
            "ModName=ModB\r\n"
            "UsedVideo=1\r\n"
            "[Other]\r\n"
            "ModName=untouched");
}

// With no keys to reuse, the result shows the order in which absent ones are added. GameStartDelay
// does not appear, because the write leaves that key alone.
TEST(LauncherOptions, AnEmptyMainSectionGetsEveryKeyInItsOrder) {
  TIniFile ini;
  LoadText(ini, "[Main]");
  ASSERT_TRUE(ini.SelectSection("Main"));
  TLauncherOptions o;
  o.LanguageIndex = 6;
  o.NoSound = true;
  o.ResWidth = 1920;
  o.ResHeight = 1080;
  o.UsedVideo = -1;
  ASSERT_TRUE(LauncherOptions_Write(ini, o));
  EXPECT_EQ(ini.SaveToBuffer(),
            "[Main]\r\n"
            "Global_Language=Ita\r\n"
            "Render_AntiAliasing=No\r\n"
            "Render_SystemCursor=No\r\n"
            "Render_ShadowsResolution=1024\r\n"
            "Windowed_Mode=Yes\r\n"
            "AutoLoad=No\r\n"
            "Music_Enable=No\r\n"
            "No3Dsound=No\r\n"
            "ModName=\r\n"
            "ScreenResolution=1920,1080\r\n"
            "UsedVideo=-1");
}

// The section is spelled [main] and none is selected, so the write must return false and leave the
// buffer as loaded, although AutoLoad differs.
TEST(LauncherOptions, WithoutMainNothingIsWritten) {
  TIniFile ini;
  LoadText(ini, "[main]\r\nAutoLoad=No");
  TLauncherOptions o;
  o.AutoLoad = true;
  EXPECT_FALSE(LauncherOptions_Write(ini, o));
  EXPECT_EQ(ini.SaveToBuffer(), "[main]\r\nAutoLoad=No");
}

// Language codes match by exact case: Ita gives 6 and eng gives 0, but ita and Eng give -1. The
// writer uses matching spellings, such as Ita, so changing the case on one side would stop a saved
// language from being read back. The delay has a floor of 2000: empty, -7 and 500 give 2000, while
// 2001 stays.
TEST(LauncherOptions, LanguageValuesAndStartDelay) {
  struct {
    const char* Language;
    const char* Delay;
    int Index;
    int32_t UsedDelay;
  } cases[] = {{"Ita", "500", 6, 2000},   {"ita", "5000", -1, 5000}, {"eng", "", 0, 2000},
               {"Eng", "2000", -1, 2000}, {"bel", "-7", 4, 2000},    {"", "2001", -1, 2001}};
  for (const auto& c : cases) {
    TIniFile ini;
    LoadText(ini, std::string("[Main]\r\nGlobal_Language=") + c.Language + "\r\nGameStartDelay=" + c.Delay);
    ini.SelectSection("Main");
    TLauncherOptions o;
    LauncherOptions_Read(ini, o);
    EXPECT_EQ(o.LanguageIndex, c.Index) << c.Language;
    EXPECT_EQ(o.GameStartDelay, c.UsedDelay) << c.Delay;
  }
}

TEST(LauncherOptions, TheUserCopyIsSeededFromTheProgramFolderOnce) {
  const std::string program = Test_NewFolder("program");
  const std::string user = Test_NewFolder("user") + "Thornvale/";
  Test_WriteFile(program + "Options_Game.ini", "[Main]\r\nAutoLoad=Yes");
  {
    TIniFile ini;
    ASSERT_TRUE(LauncherOptions_Open(ini, program, user));
    // The fallback argument is the opposite of the expected value, here and in the later read, so
    // a missing key cannot pass as a right answer.
    EXPECT_TRUE(ini.ReadBool("AutoLoad", -1, false));
  }
  EXPECT_EQ(Test_ReadFile(user + "Options_Game.ini"), "[Main]\r\nAutoLoad=Yes");
  // From now on the user's own copy counts.
  Test_WriteFile(user + "Options_Game.ini", "[Main]\r\nAutoLoad=No");
  TIniFile ini;
  ASSERT_TRUE(LauncherOptions_Open(ini, program, user));
  EXPECT_FALSE(ini.ReadBool("AutoLoad", -1, true));
}

TEST(LauncherLanguage, FromTheSystemLocale) {
  // The separator may be _ or -. Ukrainian maps to Rus, and Italian falls to Eng although the
  // options know Ita.
  const std::pair<const char*, const char*> cases[] = {
      {"de_AT.UTF-8", "Deu"}, {"es_MX", "Spa"}, {"fr-CA", "Fra"}, {"uk_UA", "Rus"}, {"ru_RU", "Rus"},
      {"be_BY", "Bel"},       {"it_IT", "Eng"}, {"pt_BR", "Eng"}, {"C", "Eng"},     {"", "Eng"}};
  for (const auto& [locale, code] : cases) EXPECT_EQ(Launcher_LanguageFromLocale(locale), code) << locale;
}

// The language's own key comes first and the English one last, with Russian tried in between for
// Bel alone. That is why Bel finds cbZ_Rus and Spa gets an empty string.
TEST(LauncherLanguage, TextKeysFallBackToRussianForBelarusianAndToEnglish) {
  TIniFile texts;
  LoadText(
      texts,
      "[Launcher]\r\nbbRun_Eng=Game start\r\nbbRun_Rus=Run R\r\ncbX_Eng=X\r\ncbY_Deu=Y\r\nbbRun_Bel=Run B");
  texts.SelectSection("Launcher");
  const struct {
    const char* Lang;
    const char* Base;
    const char* Key;
  } cases[] = {{"Deu", "bbRun", "bbRun_Eng"}, {"Bel", "bbRun", "bbRun_Bel"}, {"Rus", "bbRun", "bbRun_Rus"},
               {"Bel", "cbX", "cbX_Eng"},     {"Deu", "cbY", "cbY_Deu"},     {"Eng", "cbY", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(Launcher_LangKey(texts, c.Lang, c.Base), c.Key) << c.Lang << " " << c.Base;
  texts.WriteString("cbZ_Rus", "Z");
  EXPECT_EQ(Launcher_LangKey(texts, "Bel", "cbZ"), "cbZ_Rus");
  EXPECT_EQ(Launcher_LangKey(texts, "Spa", "cbZ"), "");
}

TEST(LauncherResolutions, ListsSmallerModesOfTheScreen) {
  // The screen's own size leads and alone carries the suffix; smaller modes follow by falling
  // width, then falling height. A mode as tall as the screen still counts, as 1440 x 1080 shows.
  EXPECT_EQ(Launcher_ResolutionList(1920, 1080, true, "(window)", false),
            (TStringArray{"1920 x 1080 (window)", "1680 x 1050", "1600 x 900", "1440 x 1080", "1440 x 960",
                          "1440 x 900", "1400 x 1050", "1366 x 768", "1280 x 1024", "1280 x 960",
                          "1280 x 854", "1280 x 800", "1280 x 768"}));
  // The aspect match has some tolerance: 1366 / 768 is 1.7786 against 1.7778 for the screen and
  // stays, while 1680 / 1050 is 1.6 and goes.
  EXPECT_EQ(Launcher_ResolutionList(1920, 1080, true, "(window)", true),
            (TStringArray{"1920 x 1080 (window)", "1600 x 900", "1366 x 768"}));
  EXPECT_EQ(Launcher_ResolutionList(1280, 768, false, "(window)", false), (TStringArray{"1280 x 768"}));
  EXPECT_EQ(Launcher_ResolutionList(800, 600, false, "", true), (TStringArray{"800 x 600"}));
}

TEST(LauncherResolutions, ChoosingAndReadingAnEntry) {
  const TStringArray list = Launcher_ResolutionList(1920, 1080, true, "(window)", false);
  EXPECT_EQ(Launcher_ResolutionIndex(list, 1920, 1080), 0);  // the suffix defeats the exact match
  EXPECT_EQ(Launcher_ResolutionIndex(list, 1600, 900), 2);
  // No entry matches, so the choice falls back to index 0, the screen's own entry.
  EXPECT_EQ(Launcher_ResolutionIndex(list, 1024, 768), 0);
  const struct {
    const char* Text;
    int32_t W, H;
  } cases[] = {{"1920 x 1080 (window)", 1920, 1080},
               {"1366 x 768", 1366, 768},
               {"4094 x 2160", 4094, 2160},
               {"", 0, 0}};
  for (const auto& c : cases) {
    // Starting from -1 shows that both outputs are set even for empty text.
    int32_t w = -1, h = -1;
    Launcher_ParseResolution(c.Text, w, h);
    EXPECT_EQ(w, c.W) << c.Text;
    EXPECT_EQ(h, c.H) << c.Text;
  }
}

TEST(LauncherFolders, ModsAreThePlainEntriesUnderModsAndTheGameIsNamedByTheFirstArgument) {
  namespace fs = std::filesystem;
  const std::string program = Test_NewFolder("program");
  const std::string mods = program + "Mods/";
  // The Link and Fifo rows need the Mods folder to exist, so rows that write files must come
  // before them.
  enum TKind { Folder, File, ReadOnlyFolder, ReadOnlyFile, Link, Fifo };
  const struct {
    const char* Name;
    TKind Kind;
    bool Listed;
  } cases[] = {{"Zeta", Folder, true},
               {"Alpha", Folder, true},
               {"loose.txt", File, true},
               {"Beta.mod", File, true},
               {".hidden", Folder, false},
               {".hidden.txt", File, false},
               {"Locked", ReadOnlyFolder, false},
               {"locked.txt", ReadOnlyFile, false},
               {"ToAlpha", Link, true},
               {"pipe", Fifo, false}};
  for (const auto& c : cases) {
    const std::string path = mods + c.Name;
    switch (c.Kind) {
      case Folder:
      case ReadOnlyFolder:
        Test_WriteFile(path + "/Config/x.ini", "");
        break;
      case File:
      case ReadOnlyFile:
        Test_WriteFile(path, "");
        break;
      case Link:
        fs::create_directory_symlink(mods + "Alpha", path);
        break;
      case Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
    }
    if (c.Kind == ReadOnlyFolder || c.Kind == ReadOnlyFile)
      fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
  }
  TStringArray expected;
  for (const auto& c : cases)
    if (c.Listed) expected.push_back(c.Name);
  // Sorting by character code puts capitals first: Alpha, Beta.mod, ToAlpha, Zeta, loose.txt.
  // Launcher_ModNames must return the same order.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Launcher_ModNames(program), expected);
  EXPECT_EQ(Launcher_ModNames(program + "nothing/"), TStringArray{});
  // Give the scratch folder back to the next run.
  for (const auto& c : cases)
    if (c.Kind == ReadOnlyFolder || c.Kind == ReadOnlyFile)
      fs::permissions(mods + c.Name, fs::perms::owner_write, fs::perm_options::add);

  // An argument counts only if that file exists in the program folder. The fallback name comes
  // back even though no Thornvale file was made here.
  Test_WriteFile(program + "Custom", "");
  EXPECT_EQ(Launcher_GameProgram(program, {"Custom"}), "Custom");
  EXPECT_EQ(Launcher_GameProgram(program, {"Missing"}), "Thornvale");
  EXPECT_EQ(Launcher_GameProgram(program, {}), "Thornvale");
}

}  // namespace

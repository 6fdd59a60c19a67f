// The start-up's steps on their own: the user folder seeded from the program folder's options,
// the program folder's arena keys copied over the user's, the screen size and the virtual screen,
// the fixed render settings and the interface texts of the mod.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "landscape/Render/MapPipe.h"
#include "tests/support/TestSupport.h"

namespace {

// Creates the parent folders first, so a test can write below the program or user folder before
// either exists. The temporary stream closes at the end of the statement, so the bytes are on disk
// before the code under test opens the file.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a search for expected text in it fails
// the check instead of throwing.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The start-up steps work on globals (the game data, OptionsIni, TextsIni), so the fixture sets
// the game data before each test and clears the three afterwards. Otherwise one test's options
// would reach the next.
class ShellStart : public ::testing::Test {
 protected:
  void SetUp() override { GameData_Init(GameData(), program_.string()); }
  void TearDown() override {
    GameData_Init(GameData(), "");
    OptionsIni = nullptr;
    TextsIni.reset();
  }
  // Must stay declared before the two paths below, which are initialised from it in declaration
  // order.
  TTestFolder folder_{"tv_shell_start"};
  std::filesystem::path program_ = folder_.Path() / "bin";
  std::filesystem::path user_ = folder_.Path() / "user" / "Thornvale";
};

TEST_F(ShellStart, UserFolderSeededFromTheProgramCopy) {
  // The two copies hold different resolutions, so the value read back tells which file won:
  // 800,600 means seeded from the program folder, 1024,768 means the user's own file was kept.
  WriteText(program_ / "Options_Game.ini", "[Main]\nScreenResolution=800,600\nGlobal_Language=deu\n");
  struct Case {
    const char* name;
    bool folder, file;
    const char* expectedResolution;
  } cases[] = {
      {"folder and file present", true, true, "1024,768"},
      {"folder present, file missing", true, false, "800,600"},
      {"folder missing", false, false, "800,600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the file seeded by the previous case would still be there, and the cases with a
    // missing file or folder would not be tested.
    std::filesystem::remove_all(user_);
    if (c.folder) std::filesystem::create_directories(user_);
    if (c.file) WriteText(user_ / "Options_Game.ini", "[Main]\nScreenResolution=1024,768\n");
    GameData_Init(GameData(), program_.string());
    Shell_OpenOptions(user_.string() + "/");
    ASSERT_NE(OptionsIni, nullptr);
    EXPECT_EQ(UserFolder, user_.string() + "/");
    EXPECT_EQ(OptionsIni->ReadString("ScreenResolution"), c.expectedResolution);
    // Looks at the file on disk as well as the loaded options: seeding has to leave a real file in
    // the user folder.
    EXPECT_NE(ReadText(user_ / "Options_Game.ini").find(c.expectedResolution), std::string::npos);
  }
}

TEST_F(ShellStart, ArenaKeysAndBarSizeComeFromTheProgramCopy) {
  WriteText(program_ / "Options_Game.ini",
            "[Main]\nLoading_ProgressBarSize=5000\n[Arenas]\nCastle=castle_a,castle_b\nTower=tower\n");
  // Each key shows one merging rule: the bar size and Castle are replaced by the program's values,
  // Tower is added, Music_Enable survives because the program copy does not name it, and Forest,
  // an arena only the user has, is emptied.
  WriteText(user_ / "Options_Game.ini",
            "[Main]\nLoading_ProgressBarSize=77\nMusic_Enable=1\n[Arenas]\nCastle=old\nForest=mine\n");
  Shell_OpenOptions(user_.string() + "/");
  TIniFile saved;
  ASSERT_TRUE(saved.Load((user_ / "Options_Game.ini").string()));
  // Runs the same checks on the options in memory and on the file loaded afresh, so a merge that
  // was never saved fails.
  for (TIniFile* ini : {OptionsIni, &saved}) {
    ASSERT_TRUE(ini->SelectSection("Main"));
    EXPECT_EQ(ini->ReadString("Loading_ProgressBarSize"), "5000");
    EXPECT_EQ(ini->ReadString("Music_Enable"), "1");
    ASSERT_TRUE(ini->SelectSection("Arenas"));
    EXPECT_EQ(ini->ReadString("Castle"), "castle_a,castle_b");
    EXPECT_EQ(ini->ReadString("Tower"), "tower");
    // The key is asked for apart from its value, to tell an emptied arena from a missing one.
    // PlainWild below is in neither file, yet has to exist after the merge.
    EXPECT_TRUE(ini->KeyExists("Forest"));
    EXPECT_EQ(ini->ReadString("Forest"), "");
    EXPECT_TRUE(ini->KeyExists("PlainWild"));
  }
}

TEST_F(ShellStart, ScreenSizeAndVirtualScreen) {
  // The scales are virtual size over real size. For 1280x1024 the height becomes 1200, the factor
  // 1200/1024 = 1.171875 and the width 1280 * 1.171875 = 1500. For 1366x768 the width comes to
  // 1867.58 and is cut to 1867, so the two scales differ slightly.
  struct Case {
    const char* resolution;
    int32_t width, height, guiWidth, guiHeight;
    float scaleX, scaleY;
  } cases[] = {
      {"1280,1024", 1280, 1024, 1500, 1200, 1.171875f, 1.171875f},
      {"1366,768", 1366, 768, 1867, 1050, 1867.0f / 1366, 1050.0f / 768},
      {"1920,1080", 1920, 1080, 1920, 1080, 1, 1},
      {"0,0", 1600, 1200, 1600, 1200, 1, 1},
      {"800,0", 1600, 1200, 1600, 1200, 1, 1},
      {"-640,480", 1600, 1200, 1600, 1200, 1, 1},
      {"100000,100000", 1600, 1200, 1600, 1200, 1, 1},
      {"", 1600, 1200, 1600, 1200, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    WriteText(user_ / "Options_Game.ini", std::string("[Main]\nScreenResolution=") + c.resolution + "\n");
    GameData_Init(GameData(), program_.string());
    Shell_OpenOptions(user_.string() + "/");
    // The arguments are the size to fall back to. One bad number discards the pair: "800,0" gives
    // 1600x1200, not 800x1200.
    Shell_ReadScreenSize(1600, 1200);
    EXPECT_EQ(ScreenWidth, c.width);
    EXPECT_EQ(ScreenHeight, c.height);
    Shell_SetVirtualScreen(ScreenWidth, ScreenHeight);
    EXPECT_EQ(GuiWidth, c.guiWidth);
    EXPECT_EQ(GuiHeight, c.guiHeight);
    EXPECT_FLOAT_EQ(GuiXScale, c.scaleX);
    EXPECT_FLOAT_EQ(GuiYScale, c.scaleY);
    EXPECT_TRUE(GuiScaled);
  }
}

TEST_F(ShellStart, RenderSettingsAndMusicSwitch) {
  // A shadow size that is missing, negative or far too large becomes 1024, while 2048 is kept.
  // Missing switches read as off.
  struct Case {
    const char* lines;
    int32_t shadows;
    bool atoc, music;
  } cases[] = {
      {"Render_ShadowsResolution=2048\nRender_ATOC=Yes\nMusic_Enable=Yes\n", 2048, true, true},
      {"", 1024, false, false},
      {"Render_ShadowsResolution=-5\nMusic_Enable=No\n", 1024, false, false},
      {"Render_ShadowsResolution=999999999\n", 1024, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    WriteText(user_ / "Options_Game.ini", std::string("[Main]\n") + c.lines);
    GameData_Init(GameData(), program_.string());
    Shell_OpenOptions(user_.string() + "/");
    Shell_ReadRenderSettings();
    EXPECT_EQ(GameMapPipe().ShadowMapSize, c.shadows);
    // The pick target's size and EarlyZ are the same in each case, as no option line here changes
    // them.
    EXPECT_EQ(GameMapPipe().PickTargetSize, 1024);
    EXPECT_FALSE(GameMapPipe().EarlyZ);
    EXPECT_EQ(GameArena().ShadowSize, c.shadows);
    EXPECT_EQ(GameArena().AlphaToCoverage, c.atoc);
    EXPECT_EQ(MusicEnabled, c.music);
  }
}

TEST_F(ShellStart, TextsFromTheModFirst) {
  // The data spells the file "Texts.Ini": names are found in any letter case.
  WriteText(program_ / "Config" / "Texts.Ini", "[Texts]\nLoading_Label_Eng=Loading\n");
  WriteText(program_ / "Mods" / "Green" / "Config" / "Texts.ini", "[Texts]\nLoading_Label_Eng=Modded\n");
  struct Case {
    const char* mods;
    const char16_t* label;
  } cases[] = {{"", u"Loading"}, {"Green", u"Modded"}, {"Absent", u"Loading"}};
  // The files spell the key with "_Eng" while the lookup below asks for plain "Loading_Label", so
  // the language set here has to supply the ending.
  Shell_SetLanguage("eng");
  for (const Case& c : cases) {
    WriteText(user_ / "Options_Game.ini", std::string("[Main]\nModName=") + c.mods + "\n");
    GameData_Init(GameData(), program_.string());
    Shell_OpenOptions(user_.string() + "/");
    Shell_LoadTexts();
    EXPECT_EQ(Text_Get(*TextsIni, "Loading_Label"), c.label) << c.mods;
  }
  // Without any file the texts are empty, never missing.
  std::filesystem::remove_all(program_ / "Config");
  // The last case named a mod that does not exist and loaded "Loading" from the program's file.
  // With both folders gone, the next load has to drop that text and still leave TextsIni usable.
  std::filesystem::remove_all(program_ / "Mods");
  Shell_LoadTexts();
  EXPECT_EQ(Text_Get(*TextsIni, "Loading_Label"), u"");
}

}  // namespace

// The screens' small services: texts by key with the language fall-back, minutes as clock texts,
// replacing tags, the scenario's title, the difficulty, formation slots, the restart copy, the
// random background's missing picture and the lookup of widgets a description file may lack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "campaign/EquipmentOps.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Saves/SaveGame.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/MapTables.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/OffscreenSprites.h"

namespace {

// One static object serves each call, so a later call changes what an earlier reference shows. The
// cases rely on loading to replace the old keys: a Title_Eng left from one row would spoil the
// next.
TIniFile& Texts(const std::string& body) {
  static TIniFile ini;
  ini.LoadFromBuffer(body.data(), body.size());
  ini.SelectSection("Texts");
  return ini;
}

TEST(ScreenText, TextGetTriesTheLanguageFormsThenEnglish) {
  // With "deu", TitleDEU wins over Title_Deu. An empty value counts as missing, so "Titledeu="
  // falls through to TitleEng. With no language set the English forms still answer, and a key with
  // no match gives an empty text.
  struct Case {
    const char* language;
    const char* lines;
    const char16_t* expected;
  } cases[] = {
      {"DEU", "Title_Eng=Road\n", u"Road"},
      {"DEU", "Title_Eng=Road\nTitle_Deu=Strasse\n", u"Strasse"},
      {"deu", "TitleENG=Road\nTitledeu=Weg\n", u"Weg"},
      {"deu", "TitleDEU=Weg\nTitle_Deu=Strasse\n", u"Weg"},
      {"deu", "Titledeu=\nTitleEng=Road\n", u"Road"},
      {"rus", "Title_Rus=\nTitleeng=\nTitle_Eng=Road\n", u"Road"},
      {"rus", "Title_Rus=\n", u""},
      {"", "TitleENG=Road\n", u"Road"},
      {"eng", "Other_Eng=x\n", u""},
  };
  for (const Case& c : cases) {
    Shell_SetLanguage(c.language);
    TIniFile& ini = Texts(std::string("[Texts]\n") + c.lines);
    EXPECT_EQ(Text_Get(ini, "Title"), c.expected) << c.language << " " << c.lines;
  }
  // The language lives in globals that outlast the test, so English is put back for the tests that
  // follow.
  Shell_SetLanguage("eng");
}

TEST(ScreenText, LanguageTableByCode) {
  // Number 0 is shared by Russian, no language and the unknown "xx"; only the empty code and
  // suffix tell the last two apart. German alone among these rows falls back to 1.
  struct Case {
    const char* option;
    const char* upper;
    const char* suffix;
    uint8_t text, fallback;
  } cases[] = {
      {"DEU", "DEU", "_Deu", 2, 1}, {"rus", "RUS", "_Rus", 0, 0}, {"bel", "BEL", "_Bel", 4, 0},
      {"ita", "ITA", "_Ita", 6, 0}, {"Ukr", "UKR", "_Ukr", 9, 0}, {"", "", "", 0, 0},
      {"xx", "", "", 0, 0},
  };
  for (const Case& c : cases) {
    Shell_SetLanguage(c.option);
    EXPECT_EQ(LanguageCodeUpper, c.upper) << c.option;
    EXPECT_EQ(LanguageSuffix, c.suffix) << c.option;
    EXPECT_EQ(TextLanguage, c.text) << c.option;
    EXPECT_EQ(FallbackLanguage, c.fallback) << c.option;
  }
  // Italian leaves the code page of the language before it.
  Shell_SetLanguage("rus");
  Shell_SetLanguage("ita");
  // 1251 is the Cyrillic page set by the Russian call two lines up. That call must stay directly
  // before the Italian one, or the check would measure a page from elsewhere.
  EXPECT_EQ(Platform_CodePage(), 1251);
  Shell_SetLanguage("eng");
  EXPECT_EQ(Platform_CodePage(), 1252);
  EXPECT_EQ(LanguageCode, "eng");
}

TEST(ScreenText, MinutesAsClockTexts) {
  // The day mark is a global that the formatter puts after the day count. It is set here so the
  // expected texts are known, and emptied again at the end.
  DayChar = u"d";
  // Halves go to the even minute: 60.5 becomes 60 and 61.5 becomes 62. Rounding comes before the
  // split into days, so 1439.5 is 1440 and reads "1d 0:00", not "0d 24:00". 3000 is two days of
  // 1440 plus 120 minutes. Negative and NaN input give "0:00".
  struct Case {
    double minutes;
    const char16_t* text;
  } cases[] = {
      {425, u"7:05"},          {59, u"0:59"},   {0, u"0:00"},    {1439.4, u"23:59"}, {1439.6, u"1d 0:00"},
      {1439.5, u"1d 0:00"},    {60.5, u"1:00"}, {61.5, u"1:02"}, {3000, u"2d 2:00"}, {-5, u"0:00"},
      {std::nan(""), u"0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text_FormatMinutes(c.minutes), c.text) << c.minutes;
  DayChar.clear();
}

TEST(ScreenText, ReplaceIgnoresCase) {
  // Only the tags ignore case; the rest of the text keeps its letters. An empty search returns the
  // text as it was, and a replacement that differs from the tag only in case leaves the tag
  // unchanged.
  struct Case {
    const char16_t *text, *search, *replacement, *expected;
  } cases[] = {
      {u"<MetArmy> waits by <metarmy>", u"<MetArmy>", u"Bandits", u"Bandits waits by Bandits"},
      {u"A <METARMY>!", u"<MetArmy>", u"", u"A !"},
      {u"no tag", u"<MetArmy>", u"x", u"no tag"},
      {u"<MetArmy>", u"<metarmy>", u"<METARMY>", u"<MetArmy>"},
      // A replacement holding the tag is put in once per tag instead of looping forever.
      {u"<MetArmy> and <MetArmy>", u"<MetArmy>", u"[<MetArmy>]", u"[<MetArmy>] and [<MetArmy>]"},
      {u"aaa", u"", u"x", u"aaa"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text_ReplaceNoCase(c.text, c.search, c.replacement), c.expected);
}

TEST(ScreenText, ScenarioTitle) {
  TMapState& map = GameMap();
  const std::u16string saved = map.ScenarioTexts.Name;
  // The loaded name comes first, then the chosen title, then the fallback. A chosen title of one
  // letter ("S") is passed over, while a loaded name of one letter ("X") is taken. The .zvl ending
  // is cut in either case.
  struct Case {
    const char16_t *loaded, *chosen, *fallback, *expected;
  } cases[] = {
      {u"", u"", u"Fallback", u"Fallback"},
      {u"", u"", u"Border.Zvl", u"Border"},
      {u"", u"Salt Road.zvl", u"Fallback", u"Salt Road"},
      {u"", u"S", u"Fallback", u"Fallback"},
      {u"The Border Road", u"Chosen", u"Fallback", u"The Border Road"},
      {u"X", u"Chosen", u"Fallback", u"X"},
  };
  for (const Case& c : cases) {
    map.ScenarioTexts.Name = c.loaded;
    ChosenScenarioTitle = c.chosen;
    EXPECT_EQ(Scenario_GetTitle(c.fallback), c.expected);
  }
  map.ScenarioTexts.Name = saved;
  ChosenScenarioTitle.clear();
}

class ScreenTextCampaign : public ::testing::Test {
 protected:
  // The session is shared by the whole test program, so the army added by a test must not stay in
  // its table.
  void TearDown() override { GameSession().State.ArmyTable.clear(); }
};

TEST_F(ScreenTextCampaign, DifficultyOutsideOneToFour) {
  Game_SetDifficulty(3);
  EXPECT_EQ(DifficultyLevel, 3);
  EXPECT_EQ(GameSession().Context.Campaign_Difficulty, 3);
  // Out of range the two values part: the shell's level keeps the last good 3, while the
  // campaign's difficulty becomes 2.
  Game_SetDifficulty(5);
  EXPECT_EQ(DifficultyLevel, 3);
  EXPECT_EQ(GameSession().Context.Campaign_Difficulty, 2);
  Game_SetDifficulty(0);
  EXPECT_EQ(DifficultyLevel, 3);
  Game_SetDifficulty(1);
  EXPECT_EQ(DifficultyLevel, 1);
  EXPECT_EQ(GameSession().Context.Campaign_Difficulty, 1);
}

TEST_F(ScreenTextCampaign, LeaderSlotAndRows) {
  TCampaignState& state = GameSession().State;
  // One army is enough because HeroArmy indexes entry 0 here.
  state.ArmyTable.resize(1);
  // The slot is row * 4 + column although columns run to 5: row 2, column 5 gives 2 * 4 + 5 = 13.
  // Slots of neighbouring rows can therefore overlap, as (0, 5) and (1, 1) would both be 5.
  struct Case {
    int row, column, slot;
  } cases[] = {{0, 0, 0}, {0, 5, 5}, {1, 0, 4}, {1, 3, 7}, {2, 0, 8}, {2, 5, 13}};
  for (const Case& c : cases) {
    TGameArmy& army = state.ArmyTable[HeroArmy];
    // The army is reused, so the leader placed by the case before must be wiped or the scan could
    // find it first.
    std::memset(army.Formation, 0, sizeof(army.Formation));
    army.Formation[0][0] = 2;  // another unit ahead of the leader in the scan
    // The leader is the unit numbered 1. In the first case it overwrites the 2 at the same place;
    // in the others the scan has to pass that 2.
    army.Formation[c.row][c.column] = 1;
    EXPECT_EQ(Army_HeroSlot(), c.slot) << c.row << "," << c.column;
  }
  // The index is slot + 1, so the first entry is for slot -1. Slots 0 to 4 are row 1, 5 to 8 row
  // 2, 9 to 11 row 3, and 0 means no row.
  const int32_t rows[] = {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 0};
  for (int32_t slot = -1; slot <= 12; ++slot) EXPECT_EQ(Army_SlotRow(slot), rows[slot + 1]) << slot;
}

TEST(ScreenText, RestartCopyStaysAfterASave) {
  TTestFolder folder("tv_shell_restart");
  const std::string saved = UserFolder;
  // The slash is needed because file names are simply appended to this folder.
  UserFolder = folder.Path().string() + "/";
  GameSaveKey = "Sample_1";
  const std::string copy = UserFolder + "Sample_1.startscenario";
  const std::string bytes = "copy";
  ASSERT_TRUE(Platform_WriteFileAtomic(copy, bytes.data(), bytes.size()));
  // A save made since the start keeps the copy; only a count of 0 lets the delete go ahead.
  SavesSinceStart = 1;
  StartScenario_DeleteFile();
  EXPECT_TRUE(Platform_FileExists(copy));
  SavesSinceStart = 0;
  StartScenario_DeleteFile();
  EXPECT_FALSE(Platform_FileExists(copy));
  StartScenario_DeleteFile();  // nothing left to delete
  UserFolder = saved;
  GameSaveKey.clear();
}

class ScreenTextWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    GameData_Init(GameData(), folder_.Path().string());
    // The images folder is made but left empty, which is what makes the background lookup fail in
    // a controlled way.
    std::filesystem::create_directories(folder_.Path() / "Interface" / "Common" / "Images");
    const std::vector<uint8_t> tga = SolidTga(8, 8);
    std::ofstream(folder_.File("Unknown.tga"), std::ios::binary)
        .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
    const std::string layout = "[Main]\ns_Background : sprite\nc_Label : caption\nc_Label.text = old\n";
    std::ofstream(folder_.File("Screen.ini"), std::ios::binary) << layout;
    render_ = std::make_unique<T3D_Render>();
    ASSERT_TRUE(render_->Init(nullptr, 320, 240, false, 0, 0, 75));
    window_ = std::make_unique<TGUI_GraphicWindow>(render_.get(), "Screen_Window");
    window_->Layer = render_->Scene_Create("2D");
    window_->LoadFromFile(folder_.File("Screen.ini"), "GUI", folder_.File("Unknown.tga"));
  }
  void TearDown() override {
    // The window holds a plain pointer to the renderer, so it has to go first.
    window_.reset();
    render_.reset();
    GameData_Init(GameData(), "");
    Engine_ClearErrorText();
  }
  TTestFolder folder_{"tv_shell_window"};
  std::unique_ptr<T3D_Render> render_;
  std::unique_ptr<TGUI_GraphicWindow> window_;
};

TEST_F(ScreenTextWindow, MissingBackgroundClearsTheSprite) {
  T3D_Sprite* sprite = render_->Sprite_Get(window_->FindSprite("s_Background"));
  ASSERT_NE(sprite, nullptr);
  // Slot 0 stands for "no picture yet" in the callers' memory: it is never freed.
  const int32_t first = render_->Texture_Create(0, 4, 4, 1, 21, 0);
  const int32_t previous = render_->Texture_Load(folder_.File("Unknown.tga"));
  // The test needs slot 0 for the created texture and a higher one for the loaded picture, so
  // SetUp must leave slot 0 free.
  ASSERT_EQ(first, 0);
  ASSERT_GT(previous, 0);
  EXPECT_EQ(Window_RandomBackground(*window_, first), -1);
  EXPECT_NE(render_->Texture_Get(first), nullptr);
  // The sprite is given the slot about to be freed; otherwise the last check would not show that
  // it lets go.
  sprite->SetTexture(previous, 0, 0);
  // No picture lies in the images folder: the old one is freed and the sprite keeps no slot of it.
  EXPECT_EQ(Window_RandomBackground(*window_, previous), -1);
  EXPECT_EQ(render_->Texture_Get(previous), nullptr);
  EXPECT_EQ(sprite->ImageSlot, -1);
}

TEST_F(ScreenTextWindow, LabelsAndMissingWidgets) {
  EXPECT_TRUE(Window_SetLabelText(*window_, "c_label", u"Loading"));
  EXPECT_EQ(static_cast<TGUI_Label*>(window_->FindObject("c_Label"))->GetText(), u"Loading");
  // A missing label is reported only by the return value, without an engine error, whereas
  // Window_FindWidget below also records one.
  EXPECT_FALSE(Window_SetLabelText(*window_, "c_Missing", u"x"));
  EXPECT_FALSE(Engine_HasErrors());

  EXPECT_NE(Window_FindWidget(*window_, "c_Label"), nullptr);
  EXPECT_FALSE(Engine_HasErrors());
  EXPECT_EQ(Window_FindWidget(*window_, "b_Start"), nullptr);
  const std::string errors = Engine_ErrorText();
  EXPECT_NE(errors.find("Screen.ini"), std::string::npos) << errors;
  EXPECT_NE(errors.find("b_Start"), std::string::npos) << errors;
  // The search starts at 1 so that a line break opening the message is allowed; one further on
  // would mean a second line.
  EXPECT_EQ(errors.find('\n', 1), std::string::npos) << "one line: " << errors;
}

}  // namespace

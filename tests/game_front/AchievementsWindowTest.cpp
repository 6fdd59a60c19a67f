// The achievements board over its layout: fifty places ten to a row with the rules' icons and
// hints, earning once and keeping the earned list in "topscore.dat" across runs (a refused file
// left alone), the OK button and its keys, and a frame to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "campaign/CampaignHooks.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Files.h"
#include "game/Front/Achievements.h"
#include "game/Front/TopScores.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"
#include "tests/game_front/FrontTestSupport.h"

namespace {

class AchievementsWindow : public FrontWindowFixture {
 protected:
  void SetUp() override {
    FrontWindowFixture::SetUp();
    savedList_ = GameRules().AchievementList;
    // Twelve achievements of the rules, as the sample data has them: colour when earned.
    const char* kIcons[] = {"FirstBattle", "TenBattles", "Castle",  "Knight",   "FullArmy", "Rich",
                            "Lich",        "NoLosses",   "Schools", "Campaign", "Bandits",  "Merchant"};
    GameRules().AchievementList.clear();
    for (const char* icon : kIcons) {
      TAchievement& a = GameRules().AchievementList.emplace_back();
      a.UID = std::string("ACH_") + icon;
      a.Picture1 = std::string("Ach_") + icon + ".dds";
      a.Picture2 = std::string("Ach_") + icon + "_grey.dds";
      a.Name = u"Name " + Narrow_ToWide(icon);
      a.Text = u"How to earn it.";
    }
    Achievements_FillNames();
  }
  void TearDown() override {
    Achievements_Free();
    Achievements.Earned.clear();
    GameRules().AchievementList = savedList_;
    Achievements_FillNames();
    FrontWindowFixture::TearDown();
  }
  TGUI_GraphicWindow& Build() {
    TGUI_GraphicWindow& window = LoadLayout("Achievements");
    Achievements_BuildWindow(window);
    return window;
  }
  // The earned list as a fresh run reads it from the file.
  std::vector<TAchievementRecord> InFile() {
    TDatFile file;
    file.Init();
    std::vector<TAchievementRecord> records;
    EXPECT_TRUE(file.Open(TopScores_Path()) &&
                TopScores_ReadAchievements(file, Achievements_PlaceCount, records));
    file.Done();
    return records;
  }
  std::string ReadBytes() {
    std::ifstream in(user_.File(TopScores_FileName), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteBytes(const std::string& bytes) {
    std::ofstream(user_.File(TopScores_FileName), std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  std::vector<TAchievement> savedList_;
};

TEST_F(AchievementsWindow, PlacesStandTenToARowWithTheRulesIconsAndHints) {
  TGUI_GraphicWindow& window = Build();
  ASSERT_FALSE(FileFound(TopScores_Path()));
  window.WindowProc(GUI_WND_SHOW, &window);
  // No file yet: one is made that the top scores can read too, and nothing is earned.
  EXPECT_TRUE(FileFound(TopScores_Path()));
  auto table = std::make_unique<TTopScoresTable>();
  EXPECT_TRUE(TopScores_Read(TopScores_Path(), *table));
  EXPECT_TRUE(Achievements.Earned.empty());
  const TGUI_Object& first = *Achievements.Widgets[0];
  EXPECT_EQ(first.X, window.GetVariable("w_.x") + 40);
  EXPECT_EQ(first.Y, window.GetVariable("w_.y") + 40);
  EXPECT_EQ(Achievements.Widgets[9]->X, first.X + 900);
  EXPECT_EQ(Achievements.Widgets[10]->X, first.X);
  EXPECT_EQ(Achievements.Widgets[10]->Y, first.Y + 100);
  EXPECT_EQ(Achievements.Widgets[49]->Y, first.Y + 400);
  // Places take the rules' list in order; past its end a place shows nothing (no "?" picture).
  const int32_t unknown = window.LoadImageSprite(GameData().Folders.InterfaceFolder + "Unknown.tga", 1, -1);
  for (int32_t c = 1; c <= Achievements_PlaceCount; ++c) {
    SCOPED_TRACE(c);
    const TAchievementPlace& place = Achievements.Places[size_t(c)];
    EXPECT_EQ(Achievements.Widgets[size_t(c - 1)]->Tag, c);
    EXPECT_EQ(Achievements.Widgets[size_t(c - 1)]->Sprite, place.Icon);
    if (c <= 12) {
      ASSERT_GE(place.Icon, 0);
      ASSERT_GE(place.EarnedIcon, 0);
      EXPECT_NE(place.Icon, place.EarnedIcon);
      EXPECT_NE(Render->Sprite_Get(place.Icon)->Textures.at(0).Slot,
                Render->Sprite_Get(unknown)->Textures.at(0).Slot);
      EXPECT_NE(Achievements.Hints[size_t(c - 1)].find(u"How to earn it."), std::u16string::npos);
    } else {
      EXPECT_EQ(place.Icon, -1);
      EXPECT_TRUE(Achievements.Hints[size_t(c - 1)].empty());
    }
  }
  EXPECT_EQ(Achievements.IconNames[0], u"Ach_FirstBattle_grey.dds");
  EXPECT_EQ(Achievements.EarnedIconNames[0], u"Ach_FirstBattle.dds");

  // Opening with the file there earns nothing by itself.
  window.WindowProc(GUI_WND_SHOW, &window);
  for (int32_t c = 1; c <= Achievements_PlaceCount; ++c) EXPECT_FALSE(Achievements_IsEarned(c)) << c;
}

TEST_F(AchievementsWindow, EarnedPlacesAreKeptInTheTopScoresFileOnceEach) {
  Achievements_Earn(3);
  Achievements_Earn(3);
  Achievements_Earn(0);
  Achievements_Earn(51);
  ASSERT_EQ(Achievements.Earned.size(), 1u);
  EXPECT_EQ(Achievements.Earned[0].Place, 3);
  EXPECT_GT(Achievements.Earned[0].Time, 40000.0);  // days since 1899
  EXPECT_EQ(InFile(), Achievements.Earned);
  // The top scores' own tables survive next to the earned list, and it survives their window.
  auto table = std::make_unique<TTopScoresTable>();
  ASSERT_TRUE(TopScores_Read(TopScores_Path(), *table));
  TopScores_Load();
  EXPECT_EQ(InFile().size(), 1u);

  // Another run: built afresh, the board shows what the file keeps, with the earned icon.
  Achievements.Earned.clear();
  TGUI_GraphicWindow& window = Build();
  window.WindowProc(GUI_WND_SHOW, &window);
  EXPECT_TRUE(Achievements_IsEarned(3));
  EXPECT_EQ(Achievements.Widgets[2]->Sprite, Achievements.Places[3].EarnedIcon);
  EXPECT_EQ(Achievements.Widgets[3]->Sprite, Achievements.Places[4].Icon);
  Achievements_Earn(12);
  Achievements_Earn(3);
  EXPECT_EQ(InFile().size(), 2u);
  EXPECT_EQ(InFile(), Achievements.Earned);

  // The campaign's report of the rules' entry 10 earns place 11.
  TCampaignHooks hooks;
  Achievements_BindSession(hooks);
  hooks.Achievement_Reported(10);
  EXPECT_TRUE(Achievements_IsEarned(11));
  EXPECT_EQ(InFile().size(), 3u);

  window.WindowProc(GUI_WND_SHOW, &window);
  window.WindowProc(GUI_WND_ACTIVE, &window);
  WriteFrame("front-achievements");
}

TEST_F(AchievementsWindow, ARefusedFileIsNotOverwritten) {
  const std::vector<std::string> hostile = {
      "not a container at all",
      std::string(200, '\xFF'),
  };
  for (const std::string& bytes : hostile) {
    WriteBytes(bytes);
    Achievements.Earned.clear();
    Engine_ClearErrorText();
    Achievements_Earn(5);
    // This run still counts it; the file keeps its bytes.
    EXPECT_TRUE(Achievements_IsEarned(5));
    EXPECT_EQ(ReadBytes(), bytes);
  }
  // A container whose earned table is out of range is refused the same way.
  std::vector<TAchievementRecord> records = {{77, 1, 45000.0}};
  std::filesystem::remove(user_.File(TopScores_FileName));
  ASSERT_TRUE(TopScores_WriteAchievements(TopScores_Path(), records));
  const std::string before = ReadBytes();
  Achievements.Earned.clear();
  Achievements_Earn(6);
  EXPECT_EQ(ReadBytes(), before);
  EXPECT_NE(Engine_ErrorText().find("topscore.dat"), std::string::npos) << Engine_ErrorText();
}

// An earned place that cannot be kept in the file is told to the player.
TEST_F(AchievementsWindow, AnEarnedPlaceThatCannotBeKeptIsTold) {
  Achievements_Earn(3);
  ASSERT_EQ(InFile().size(), 1u);
  // The file's temporary copy cannot be made, as on a full disk.
  std::filesystem::create_directories(user_.File(std::string(TopScores_FileName) + ".saving"));
  Achievements_Earn(4);
  EXPECT_TRUE(Achievements_IsEarned(4));
  EXPECT_EQ(InFile().size(), 1u);
  TextsIni->SelectSection("Texts");
  EXPECT_TRUE(NoticeShows(Text_Get(*TextsIni, "AchievementsSaveFailed") + u" topscore.dat"));
  EXPECT_FALSE(NoticeShows(u"AchievementsSaveFailed")) << "the text is missing from Texts.ini";
  // A damaged file is kept as it is: that too is told.
  std::filesystem::remove(user_.File(std::string(TopScores_FileName) + ".saving"));
  WriteBytes("not a container at all");
  Hints_CreateTable();
  Achievements_Earn(5);
  EXPECT_TRUE(NoticeShows(u"topscore.dat"));
  Engine_ClearErrorText();
}

TEST_F(AchievementsWindow, SpaceAndEscapeCloseThroughTheOkButton) {
  TGUI_GraphicWindow& window = Build();
  window.WindowProc(GUI_WND_SHOW, &window);
  ExpectKeysClose(window);
  ExpectMapLayerRestored(window);
}

TEST_F(AchievementsWindow, APlaceWithAHintShowsItWhenEntered) {
  TGUI_GraphicWindow& window = Build();
  Achievements.Hints[6] = u"Won a duel of honour";
  Achievements.Hints[7].clear();
  window.WindowProc(GUI_WND_SHOW, &window);
  TGUI_Object& place = *Achievements.Widgets[6];
  place.OnEnter(&place);
  EXPECT_EQ(HintTable[0].Owner, &place);
  EXPECT_EQ(ListText(HintTable[0]), u"Won a duel of honour");
  // A place without a hint leaves the pop-up alone.
  TGUI_Object& other = *Achievements.Widgets[7];
  other.OnEnter(&other);
  EXPECT_EQ(HintTable[0].Owner, &place);
  Achievements.Hints[6].clear();
}

}  // namespace

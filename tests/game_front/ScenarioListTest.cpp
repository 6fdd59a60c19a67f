// The scenario lists over scenario files written by the scenario writer: which list takes a file,
// the rows' titles, kinds and descriptions, the order of the kind keys, a damaged file left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "game/Front/MainMenu.h"
#include "game/Front/ScenarioList.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

using game_saves::TSaveWorld;

// Describes one scenario file for Write. The setters, named after their fields with an underscore
// added, return the object itself, so a case reads as a chain such as
// TFile("E").Campaign_(true).Title_(u"Y"). Left alone, the defaults make a finished single
// scenario that belongs in the main list.
struct TFile {
  std::string Name;
  uint8_t Kinds = 0;
  bool Campaign = false, Continuation = false, NotReady = false;
  std::u16string Title = u"Title", CampaignName, Description = u"About";
  explicit TFile(std::string name) : Name(std::move(name)) {}
  // The comma does the assignment first and then yields *this for the next call in the chain.
  TFile& Kinds_(uint8_t v) { return Kinds = v, *this; }
  TFile& Campaign_(bool v) { return Campaign = v, *this; }
  TFile& Continuation_(bool v) { return Continuation = v, *this; }
  TFile& NotReady_(bool v) { return NotReady = v, *this; }
  TFile& Title_(std::u16string v) { return Title = std::move(v), *this; }
  TFile& CampaignName_(std::u16string v) { return CampaignName = std::move(v), *this; }
  TFile& Description_(std::u16string v) { return Description = std::move(v), *this; }
};

// Works on real files in a temporary world: Write stores a scenario there, Fill reads the folders
// into main_ and user_, and Names cuts the rows down to file names, in list order, for comparing.
class ScenarioLists : public ::testing::Test {
 protected:
  void TearDown() override { Engine_ClearErrorText(); }
  void Write(const TFile& file, const std::string& folder = "") {
    // No armies and no buildings: these tests look at the header and the texts only.
    auto map = game_saves::MakeScenario(0, 0);
    TMapStory& header = map->ScenarioHeader;
    // The header's names differ from the test's: Kinds goes into Editable and NotReady into
    // Carried808.
    header.Editable = file.Kinds;
    header.Campaign = file.Campaign ? 1 : 0;
    header.NotFirstOfCampaign = file.Continuation ? 1 : 0;
    header.Carried808 = file.NotReady ? 1 : 0;
    map->ScenarioTexts.Name = file.Title;
    map->ScenarioTexts.CampaignName = file.CampaignName;
    map->ScenarioTexts.Description = file.Description;
    // An empty folder is the program's own scenarios folder; a mod's folder is given with its
    // closing backslash, as in "Mods\\Extra\\".
    world_.WriteScenario(*map, file.Name, folder);
  }
  std::vector<std::string> Names(const TScenarioRows& rows) {
    std::vector<std::string> names;
    for (const TScenarioRow& row : rows.Rows) names.push_back(row.FileName);
    return names;
  }
  void Fill(const std::string& mod = "") {
    // Emptied first, so that a second Fill in the same test shows its own rows alone.
    main_.Rows.clear(), user_.Rows.clear();
    ScenarioList_Fill(map_, world_.Program, mod, main_, user_);
  }

  TSaveWorld world_{"lists"};
  TMapState map_;
  TScenarioRows main_, user_;
};

TEST_F(ScenarioLists, ListKindBitsChooseTheListAndContinuationsAreInNeither) {
  Write(TFile("A").Kinds_(0));
  Write(TFile("B").Kinds_(1));
  // Bit 1 alone puts a file of the default folder in neither list, while the mod's M1 with the
  // same value is listed among the user scenarios. Bit 0, set in B and D, is what sends a default
  // file to the user list.
  Write(TFile("C").Kinds_(2));
  Write(TFile("D").Kinds_(3));
  Write(TFile("E").Kinds_(0).Campaign_(true).Continuation_(true));
  Write(TFile("M1").Kinds_(2), "Mods\\Extra\\");
  Write(TFile("M2").Kinds_(0), "Mods\\Extra\\");
  Write(TFile("M3").Kinds_(0).Continuation_(true), "Mods\\Extra\\");
  Fill();
  EXPECT_EQ(Names(main_), (std::vector<std::string>{"A.Zvl"}));
  EXPECT_EQ(Names(user_), (std::vector<std::string>{"B.Zvl", "D.Zvl"}));
  Fill("Mods\\Extra\\");
  EXPECT_EQ(Names(main_), (std::vector<std::string>{"A.Zvl"}));
  // The mod's rows follow the default folder's: their kind keys are higher.
  EXPECT_EQ(Names(user_), (std::vector<std::string>{"B.Zvl", "D.Zvl", "M1.Zvl", "M2.Zvl"}));
  EXPECT_EQ(user_.Rows[2].KindTextKey, "UserScenarioOne");
  EXPECT_EQ(user_.Rows[2].Kind, ScenarioKind_ModSingle);
  EXPECT_EQ(user_.Rows[2].Folder, world_.Program + "Mods\\Extra\\Scenarios\\");
  // A mod without a scenarios folder adds nothing.
  Fill("Mods\\Missing\\");
  EXPECT_EQ(user_.Rows.size(), 2u);
}

TEST_F(ScenarioLists, KindKeysOrderTheRowsByTheExchangeSort) {
  Write(TFile("A"));
  Write(TFile("B"));
  Write(TFile("C").Campaign_(true).CampaignName_(u"Long Road"));
  Write(TFile("D").NotReady_(true));
  Fill();
  // A and B have equal keys and yet change places: C's lower key swaps it with A at the front,
  // which drops A behind B. The sort does not keep the order of equals, and the expected order
  // depends on that.
  EXPECT_EQ(Names(main_), (std::vector<std::string>{"C.Zvl", "B.Zvl", "A.Zvl", "D.Zvl"}));
  EXPECT_EQ(main_.Rows[0].KindTextKey, "ScenarioCompanyFirst");
  EXPECT_EQ(main_.Rows[0].Title, u"Long Road");
  EXPECT_EQ(main_.Rows[1].KindTextKey, "ScenarioOne");
  EXPECT_EQ(main_.Rows[3].KindTextKey, "ScenarioNotReady");
  EXPECT_EQ(main_.Rows[3].Kind, ScenarioKind_NotReady);
  EXPECT_TRUE(main_.Rows[3].NotReady);

  // The same effect on bare keys. The first place, 2, is exchanged with the 0 at the end, giving
  // 0, 2, 2; the equal pair is then left alone, so A, B, C becomes C, B, A.
  std::vector<int32_t> keys{2, 2, 0};
  std::vector<char> rows{'A', 'B', 'C'};
  // The callback must move the rows with their keys, or the two would no longer match.
  ScenarioList_SortKeys(keys, [&](size_t a, size_t b) { std::swap(rows[a], rows[b]); });
  EXPECT_EQ(rows, (std::vector<char>{'C', 'B', 'A'}));
}

TEST_F(ScenarioLists, TitlesAndDescriptions) {
  struct TCase {
    TFile File;
    std::u16string Title, Description;
    float Spacing;
  };
  // The two sides of the limit: 900 characters keep a spacing of 0 and 901 get
  // ScenarioList_LongSpacing. The text itself is not shortened in either case.
  const std::u16string long900(900, u'a'), long901(901, u'a');
  const TCase cases[] = {
      {TFile("A").Description_(long900), u"Title", long900, 0},
      {TFile("B").Description_(long901), u"Title", long901, ScenarioList_LongSpacing},
      {TFile("C").Description_(u""), u"Title", u"Scenario description", 0},
      // A campaign start with a short campaign name takes the scenario's name; a short one of
      // those the file name.
      {TFile("D").Campaign_(true).CampaignName_(u"X"), u"Title", u"About", 0},
      {TFile("E").Campaign_(true).Title_(u"Y").CampaignName_(u"X"), u"E.Zvl", u"About", 0},
      {TFile("F").Title_(u""), u"F.Zvl", u"About", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.Name);
    Write(c.File);
    main_.Rows.clear();
    // Given just this case's file name, so files written by earlier cases, still in the folder, do
    // not turn up as rows.
    main_.AddFolder(map_, world_.Program + "Scenarios\\", {c.File.Name + ".Zvl"}, 0, false);
    ASSERT_EQ(main_.Rows.size(), 1u);
    EXPECT_EQ(main_.Rows[0].Title, c.Title);
    EXPECT_EQ(main_.Rows[0].Description, c.Description);
    EXPECT_EQ(main_.Rows[0].DescriptionSpacing, c.Spacing);
  }
}

TEST_F(ScenarioLists, ADamagedFileIsInNoList) {
  Write(TFile("Good"));
  // Kind 1 would put this file in the user list, so an empty user list shows that the damage kept
  // it out.
  Write(TFile("Bad").Kinds_(1));
  {
    // Overwrites the good file of the same name. The unnamed streams close at the end of their
    // statements, so both files are finished before Fill reads them.
    std::ofstream(world_.Root / "Scenarios" / "Bad.Zvl", std::ios::binary | std::ios::trunc)
        << "not a scenario";
    std::ofstream(world_.Root / "Scenarios" / "Empty.Zvl", std::ios::binary | std::ios::trunc);
  }
  Fill();
  EXPECT_EQ(Names(main_), (std::vector<std::string>{"Good.Zvl"}));
  EXPECT_TRUE(user_.Rows.empty());
}

// The scenarios the build made: the main list holds the prologue and the campaign under its
// name, the user list the sample; the campaign's second map and the benchmark's world are in
// neither, and the tutorial reminder finds the prologue.
TEST(ShippedScenarioLists, ThePrologueAndTheCampaignAreMainTheSampleIsCustom) {
  TMapState map;
  TScenarioRows mainList, userList;
  ScenarioList_Fill(map, NativeToEnginePath(TV_PROGRAM_DIR) + "\\", "", mainList, userList);
  ASSERT_EQ(Engine_ErrorText(), "");
  std::vector<std::string> main, user;
  for (const TScenarioRow& row : mainList.Rows) main.push_back(row.FileName);
  for (const TScenarioRow& row : userList.Rows) user.push_back(row.FileName);
  // Sorted because the check is about which files are listed, not about their order.
  std::sort(main.begin(), main.end());
  EXPECT_EQ(main, (std::vector<std::string>{"CampaignA.Zvl", "Scenario01_Prologue.Zvl"}));
  EXPECT_EQ(user, (std::vector<std::string>{"Sample.Zvl"}));
  std::vector<std::string> shown;
  for (const TScenarioRow& row : mainList.Rows) {
    // Filled in list order, unlike the sorted names above: the number TutorReminder_FindPrologue
    // returns is used as an index into mainList.Rows.
    shown.push_back(row.FileName);
    EXPECT_EQ(row.KindTextKey, "ScenarioCompanyFirst") << row.FileName;
    // The campaign's row is titled with the campaign's name, in the language the game reads.
    const bool campaign = row.FileName == "CampaignA.Zvl";
    // Either language is accepted, as this test sets none itself.
    EXPECT_TRUE(row.Title == (campaign ? u"The Thornvale Border" : u"Prologue: The Warden's First Day") ||
                row.Title == (campaign ? u"Тернистое порубежье" : u"Пролог: Первый день смотрителя"))
        << row.FileName;
  }
  const int32_t prologue = TutorReminder_FindPrologue(shown);
  // A negative number means no prologue was found, so the test must stop before using it as an
  // index.
  ASSERT_GE(prologue, 0);
  EXPECT_EQ(mainList.Rows[size_t(prologue)].FileName, "Scenario01_Prologue.Zvl");
}

TEST(ScenarioListWheel, StepsOnlyWhenTheRowsOverflow) {
  struct TCase {
    int32_t Total, List, Visible, Row;
    float Step;
  };
  // The step is the row height over the part that does not fit the list: 100 / (1200 - 800) =
  // 0.25. A total of 790 is more than the visible 782 but less than the list's 800, so it gives 0,
  // and so does a row height of 0.
  for (const TCase& c :
       {TCase{500, 800, 782, 100, 0}, TCase{782, 800, 782, 100, 0}, TCase{1200, 800, 782, 100, 0.25f},
        TCase{790, 800, 782, 100, 0}, TCase{1200, 800, 782, 0, 0}}) {
    SCOPED_TRACE(c.Total);
    EXPECT_FLOAT_EQ(ScenarioList_WheelStep(c.Total, c.List, c.Visible, c.Row), c.Step);
  }
}

}  // namespace

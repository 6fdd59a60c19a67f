// Workshop publishing with a stand-in wrapper that records its calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/SteamWorkshop/Workshop.h"
#include "landscape/ScenarioWriter.h"
#include "tests/editor/WorkshopStandIn.h"
#include "tests/support/TestSupport.h"

namespace {

// The upload name is lower case, with Cyrillic written in Latin letters and spaces and underscores
// dropped. The extension tells the source: map for a single scenario, mod for a mod folder, which
// wins over the scenario's name, and cmp for the first scenario of a campaign. A later campaign
// scenario gives an empty name.
TEST(Workshop, UploadNames) {
  const struct {
    const char* Mod;
    const char16_t* Name;
    const char16_t* Campaign;
    uint8_t InCampaign, Later;
    const char* Upload;
  } cases[] = {
      {"", u"Мой край", u"", 0, 0, "moykray.map"},
      {"", u"My_Map 2", u"", 0, 0, "mymap2.map"},
      {"Mods\\Name\\", u"Lake", u"", 0, 0, "mods\\name.mod"},
      {"", u"Lake", u"Щучья Быль", 1, 0, "shchuchyabyl.cmp"},
      {"", u"Lake", u"Saga", 1, 1, ""},
      {"", u"Ёж.Ъ", u"", 0, 0, "yozh..map"},
  };
  for (const auto& c : cases) {
    TMapStory header{};
    header.Campaign = c.InCampaign, header.NotFirstOfCampaign = c.Later;
    TMapStoryTexts texts;
    texts.Name = c.Name, texts.CampaignName = c.Campaign;
    EXPECT_EQ(Workshop_UploadName(c.Mod, header, texts), c.Upload) << c.Upload;
  }
  // The menu compares the package's file name, which a published item carries without a folder.
  EXPECT_TRUE(Workshop_ItemIsDocument("name_mod", "mods\\name.mod"));
  EXPECT_TRUE(Workshop_ItemIsDocument("lake_map", "lake.map"));
  EXPECT_FALSE(Workshop_ItemIsDocument("lake_map", "lake2.map"));
  // Since a later campaign scenario has an empty upload name, two empty names must not count as
  // the same item.
  EXPECT_FALSE(Workshop_ItemIsDocument("", ""));
}

TEST(Workshop, LinkedMapsThatLoopArePackedOnce) {
  TTestFolder folder("campaign");
  const std::string program = folder.Path().string() + "/";
  std::filesystem::create_directories(program + "Scenarios");
  // NextMapEvents[k] marks link k as used and NextMapNames[k] names its target; both are filled so
  // that the walk has a link to follow.
  auto write = [&](const char* file, std::vector<const char*> next) {
    auto map = std::make_unique<TMapScenario>();
    map->MapInitRecord.MapSide = 512;
    map->ScenarioTexts.Name = u"Part";
    map->ScenarioHeader.Campaign = 1;
    for (size_t k = 0; k < next.size(); ++k) {
      map->ScenarioHeader.NextMapEvents[k] = 1;
      map->ScenarioTexts.NextMapNames[k] = next[k];
    }
    ASSERT_TRUE(Map_WriteScenario(*map, program + "Scenarios/" + file));
  };
  write("A.Zvl", {"B.Zvl"});
  // The name a.zvl is the first map again in another case. From A the walk takes B, then C, and
  // the other links lead back to maps already taken, so it ends with three.
  write("B.Zvl", {"C.Zvl", "a.zvl"});
  write("C.Zvl", {"A.Zvl", "B.Zvl"});
  write("Other.Zvl", {});
  const std::vector<std::string> maps = Workshop_CollectCampaignMaps(program + "Scenarios/", "A.Zvl");
  EXPECT_EQ(maps, (std::vector<std::string>{"A.Zvl", "B.Zvl", "C.Zvl"}));
  const TStringArray files = Workshop_MapFiles(program, "Scenarios\\", maps);
  // Each map with its language file, and nothing of the other scenario.
  EXPECT_EQ(files.size(), 6u);
  // Paths in the package use backslashes although the program folder is given with slashes.
  EXPECT_EQ(files[0], "Scenarios\\A.Rus");
  EXPECT_EQ(std::count(files.begin(), files.end(), "Scenarios\\Other.Zvl"), 0);
}

using workshop_standin::Calls;
using workshop_standin::FailAt;

TEST(Workshop, PublishOrderAndEachFailureItsMessage) {
  TTestFolder folder("publish");
  const std::string program = folder.Path().string() + "/";
  std::filesystem::create_directories(program + "Mods/Name/Scenarios");
  std::ofstream(program + "Mods/Name/Scenarios/Lake.Zvl", std::ios::binary) << std::string(5000, 'z');
  std::ofstream(program + "Shot.JPG", std::ios::binary) << "jpeg";
  const std::string tmp = program + "tmp/";
  std::filesystem::create_directories(tmp);
  TSteamWrapper w;
  StandIn(w);
  TWorkshopUpload upload;
  upload.UploadName = "mods\\name.mod", upload.ModFolder = "Mods\\Name\\";
  upload.PreviewFile = program + "Shot.JPG", upload.Title = "Name", upload.Visibility = 2;
  int waited = 0;
  // Adds up the requested time instead of sleeping, so the total can be checked without a real
  // delay.
  auto wait = [&](int32_t ms) { waited += ms; };

  Calls.clear(), FailAt.clear();
  ASSERT_EQ(Workshop_Send(w, program, tmp, upload, wait), TWorkshopOutcome::AllOk);
  // The time limit depends on the packed size, which is known only after packing: with whole
  // division a package of 6050 bytes gives 60 + 10000 = 10060.
  const auto size = std::filesystem::file_size(tmp + "name.mod");
  EXPECT_EQ(Calls,
            (std::vector<std::string>{
                "limit " + std::to_string(size / 100 + 10000), "write name.mod " + std::to_string(size),
                "write shot.jpg 4", "share name.mod", "share shot.jpg", "publish name.mod shot.jpg Name 2"}));
  EXPECT_EQ(waited, 1000);

  // The texts are copied here because the loop clears Calls. Calls[0], the time limit, is left out
  // since it gives no answer that could be false. Calls[1] holds the package size, so packing the
  // same folder again must give the same size for that failure to be hit.
  const struct {
    std::string Fail;
    TWorkshopOutcome Outcome;
  } failures[] = {{Calls[1], TWorkshopOutcome::WriteError},
                  {Calls[2], TWorkshopOutcome::WriteError},
                  {Calls[3], TWorkshopOutcome::ShareError},
                  {Calls[4], TWorkshopOutcome::ShareError},
                  {Calls[5], TWorkshopOutcome::PublishError}};
  for (const auto& f : failures) {
    Calls.clear(), FailAt = f.Fail;
    EXPECT_EQ(Workshop_Send(w, program, tmp, upload, wait), f.Outcome) << f.Fail;
    // Nothing more may be sent after a refused call.
    EXPECT_EQ(Calls.back(), f.Fail);
  }
  FailAt.clear();
  EXPECT_STREQ(Workshop_MessageKey(TWorkshopOutcome::ShareError), "StrShareDataError");

  // Nothing sent is no success: no preview, an empty mod, a name past 64 characters.
  TWorkshopUpload noPreview = upload;
  noPreview.PreviewFile = program + "None.jpg";
  EXPECT_EQ(Workshop_Send(w, program, tmp, noPreview, wait), TWorkshopOutcome::WriteError);
  TWorkshopUpload empty = upload;
  empty.ModFolder = "Mods\\Empty\\";
  EXPECT_EQ(Workshop_Send(w, program, tmp, empty, wait), TWorkshopOutcome::PackError);
  TWorkshopUpload longName = upload;
  // 62 letters and the 4 characters of the extension make 66, past the limit; the name is refused
  // before even the time limit is set.
  longName.UploadName = std::string(62, 'n') + ".mod";
  Calls.clear();
  EXPECT_EQ(Workshop_Send(w, program, tmp, longName, wait), TWorkshopOutcome::PackError);
  EXPECT_TRUE(Calls.empty());

  // An update sends the package alone and names the item.
  TWorkshopUpload update = upload;
  update.Item = -2;
  Calls.clear();
  EXPECT_EQ(Workshop_Send(w, program, tmp, update, wait), TWorkshopOutcome::AllOk);
  EXPECT_EQ(Calls.back(), "update -2 name.mod");
}

}  // namespace

// The scenario checks, the language test on a scratch copy, and the unique numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "editor/RavOzav/ScenarioChecks.h"
#include "landscape/ScenarioWriter.h"
#include "landscape/TerrainGrid.h"
#include "tests/support/TestSupport.h"

namespace {

// A playable scenario: named, hero kinds 1, 2 and 6 offered and set up, one start point for all.
std::unique_ptr<TMapScenario> Playable() {
  auto map = std::make_unique<TMapScenario>();
  map->MapInitRecord.MapSide = 512;
  map->ScenarioTexts.Name = u"Lake";
  // Kinds count from 1 while both header arrays count from 0, so kind 6 sits at index 5. The first
  // unit's type has to equal the kind: the case that puts 3 in kind 2's place fails the parameter
  // check.
  for (int32_t kind : {1, 2, 6}) {
    map->ScenarioHeader.HeroClassOffered[kind - 1] = 1;
    map->ScenarioHeader.HeroClasses[kind - 1].Units[0].UnitType = int16_t(kind);
  }
  map->MapPointCount = 1;
  map->MapPoints[1].Kind = 1;
  // Class 0 serves every kind, so this single point satisfies the start point check for 1, 2 and 6
  // together.
  map->MapPoints[1].HeroClass = 0;
  return map;
}

TEST(ScenarioChecks, ParametersAndStartPoints) {
  const struct {
    const char* Case;
    std::function<void(TMapScenario&)> Change;
    // True means the check must report an error, false that it must return an empty string.
    bool Parameters, StartPoints;
  } cases[] = {
      {"playable", [](TMapScenario&) {}, false, false},
      {"default name", [](TMapScenario& m) { m.ScenarioTexts.Name = u"New map"; }, true, false},
      {"heroes 1, 2, 6 off",
       [](TMapScenario& m) {
         for (int32_t k : {1, 2, 6}) m.ScenarioHeader.HeroClassOffered[k - 1] = 0;
       },
       true, false},
      {"kind 2 names another", [](TMapScenario& m) { m.ScenarioHeader.HeroClasses[1].Units[0].UnitType = 3; },
       true, false},
      {"points per kind",
       [](TMapScenario& m) {
         m.MapPointCount = 3;
         for (int32_t i = 1; i <= 3; ++i) m.MapPoints[size_t(i)].Kind = 1;
         // No point of class 0 is left here, so each offered kind passes only through its own
         // point.
         m.MapPoints[1].HeroClass = 1, m.MapPoints[2].HeroClass = 2, m.MapPoints[3].HeroClass = 6;
       },
       false, false},
      {"kind 6 lacks one",
       [](TMapScenario& m) {
         // Point 1 keeps the start kind set by Playable. Classes 1 and 2 are covered, but kind 6
         // has neither its own point nor a shared one.
         m.MapPointCount = 2;
         m.MapPoints[1].HeroClass = 1, m.MapPoints[2].Kind = 1, m.MapPoints[2].HeroClass = 2;
       },
       false, true},
      {"no points", [](TMapScenario& m) { m.MapPointCount = 0; }, false, true},
      {"a light is no start", [](TMapScenario& m) { m.MapPoints[1].Kind = 3; }, false, true},
  };
  for (const auto& c : cases) {
    // Each case changes a fresh map, so one case's damage can't reach the next.
    auto map = Playable();
    c.Change(*map);
    EXPECT_EQ(Check_Parameters(*map, u"New map"), c.Parameters ? "Ошибка в параметрах сценария" : "")
        << c.Case;
    EXPECT_EQ(Check_StartPoints(*map), c.StartPoints ? "Не заданы стартовые точки героев" : "") << c.Case;
    EXPECT_EQ(Check_BeforeSave(*map, u"New map").empty(), !c.Parameters && !c.StartPoints) << c.Case;
  }
}

TEST(ScenarioChecks, TheReportSpeaksTheTextLanguage) {
  TCheckTexts english;
  english.Parameters = "Error in the scenario settings";
  english.ArmyLeaders = "Armies without a leader";
  english.StartPoints = "No start points for the heroes";
  english.TreeParts = {"f", "t", "g"};
  english.TreeVertices = "Too many tree vertices";
  auto map = Playable();
  map->ScenarioTexts.Name = u"New map";
  map->MapPointCount = 0;
  map->MapArmyCount = 1;
  map->ArmyTexts.resize(2);
  map->ArmyTexts[1].Name = "Watch";
  // The three faults set above must come out in the given texts; the tree count passed here is not
  // asserted on.
  const std::string report =
      Check_Report(*map, u"New map", [](int32_t, int32_t, int32_t) { return 70000; }, english);
  EXPECT_EQ(report.find("Error in the scenario settings"), 0u) << report;
  EXPECT_NE(report.find("Armies without a leader\n#1 Watch"), std::string::npos) << report;
  EXPECT_NE(report.find("No start points for the heroes"), std::string::npos) << report;
  // A Russian text left in the report would bring bytes of 0x80 and up. The cast matters where
  // char is signed, since such bytes would then compare as negative.
  EXPECT_TRUE(std::none_of(report.begin(), report.end(), [](char c) { return uint8_t(c) >= 0x80; })) << report;
  // The messages are joined by single spaces, while the army list keeps its own line break.
  EXPECT_EQ(Check_BeforeSave(*map, u"New map", english),
            "Error in the scenario settings Armies without a leader\n#1 Watch No start points for the heroes");
}

TEST(ScenarioChecks, LeadersAndBuildingsListed) {
  auto map = Playable();
  map->MapArmyCount = 3;
  map->MapArmies[1].Units[0].UnitType = 5;
  map->ArmyTexts[2].Name = "Raiders";
  // A name of one space counts as none, so the report gives army 3 by number alone.
  map->ArmyTexts[3].Name = " ";
  EXPECT_EQ(Check_ArmyLeaders(*map), "Отсутсвует предводитель армий\n#2 Raiders, #3");

  map->MapBuildingCount = 4;
  auto place = [&](int32_t i, int16_t x, int16_t z) {
    TMapBuilding& b = map->MapBuildings[size_t(i)];
    // The position lies 0.4 off the cell on both axes. Cutting 299.6 down would give 299, but the
    // report must say Y:300, the cell's Z.
    b.CellX = x, b.CellZ = z, b.X = float(x) + 0.4f, b.Z = float(z) - 0.4f;
  };
  place(1, 200, 300);  // no name inside the border
  place(2, 100, 300);  // no name in the outer border: not reported
  place(3, 256, 256);
  map->BuildingTexts[3].Name = "Mill";
  map->MapBuildings[3].Owner = 4;  // past the three armies
  map->MapBuildings[3].Services[3] = 1;
  place(4, 300, 300);
  map->MapBuildings[4].BuildingType = 19;  // a kind that needs no name
  // Faults are grouped by sort, not by building: owner, missing name, then trade. Mill therefore
  // appears twice, and an unnamed building is located by its cell.
  EXPECT_EQ(
      Check_Buildings(*map),
      "Неверный индекс владельца строения\n#3 Mill\nОтсутсвует название для целевого строения\n#1(X:200 "
      "Y:300)\nОшибки настройки торговли для строений\n#3 Mill");
  map->MapBuildings[3].TradesNeutral = 1;
  map->MapBuildings[3].Owner = 3;
  map->BuildingTexts[1].Name = "Tower";
  // Buildings 2 and 4 are still unnamed, so the empty result also confirms that border and type 19
  // exempt them.
  EXPECT_EQ(Check_Buildings(*map), "");
}

TEST(ScenarioChecks, TreeVerticesPerChunkAndPart) {
  auto map = Playable();
  // 70 trees of 1000 foliage vertices in chunk 2 (x 64..128, z 0..64): over 65,534.
  map->MapTreeCount = 70;
  for (int32_t t = 1; t <= 70; ++t) {
    TMapTree& tree = map->MapTrees[size_t(t)];
    tree.X = 70, tree.Z = 10, tree.Kind = 1;
    // The block is derived from the position, so it has to be set after X and Z.
    tree.Block = Land_CellIndex16(*map, tree.X, tree.Z);
  }
  std::vector<TTreeOverflow> overflows;
  // Part 0 totals 70 * 1000 = 70000, the other parts only 70 * 10 = 700, so a single overflow is
  // expected.
  const std::string report = Check_TreeVertices(
      *map, [](int32_t, int32_t, int32_t part) { return part == 0 ? 1000 : 10; }, &overflows);
  EXPECT_EQ(report, "Переполнение вершин для деревьев в ячейках\nк2(X:64-128 Y:0-64)");
  ASSERT_EQ(overflows.size(), 1u);
  // The centre is the middle of the chunk: (64 + 128) / 2 = 96 and (0 + 64) / 2 = 32.
  EXPECT_EQ(overflows[0].CentreX, 96);
  EXPECT_EQ(overflows[0].CentreZ, 32);
  // 70 * 936 = 65520 still fits under the limit; 937 would give 65590 and overflow.
  EXPECT_EQ(Check_TreeVertices(*map, [](int32_t, int32_t, int32_t) { return 936; }), "");
}

TEST(ScenarioChecks, UniqueNumbersPerKind) {
  TMapStory header{};
  // An empty counter would give 1 by the stepping shown below, so 0 means that kind 6 gets no
  // number.
  EXPECT_EQ(Map_NextUID(header, 6), 0);
  header.UIDCounters[2] = 7;
  // The counter is raised first and then returned, so 7 gives 8 and the new value stays in the
  // header for the next call.
  EXPECT_EQ(Map_NextUID(header, 2), 8);
  EXPECT_EQ(Map_NextUID(header, 2), 9);
  EXPECT_EQ(header.UIDCounters[1], 0);
  EXPECT_EQ(header.UIDCounters[3], 0);
}

TEST(ScenarioChecks, LanguageTestReadsTranslationsIntoACopy) {
  TTestFolder folder("languages");
  auto map = Playable();
  map->ScenarioHeader.Language = 1;  // English
  map->MapArmyCount = 1;
  map->MapArmies[1].UID = 1;
  map->ArmyTexts[1].Name = "Guard";
  const std::string path = folder.File("Lake.Zvl");
  // Writing also leaves the scenario's own texts beside it as Lake.Eng, which the German copy
  // below is made from.
  ASSERT_TRUE(Map_WriteScenario(*map, path));
  // A translation without the name's section, a complete one, a backup and another scenario.
  std::ofstream(folder.File("Lake.txt"), std::ios::binary) << "[UIDmode]\r\n";
  std::ofstream(folder.File("Lake.bak"), std::ios::binary) << "[UIDmode]\r\n";
  std::ofstream(folder.File("Other.Deu"), std::ios::binary) << "[UIDmode]\r\n";
  {
    std::ifstream in(folder.File("Lake.Eng"), std::ios::binary);
    std::string own((std::istreambuf_iterator<char>(in)), {});
    const size_t at = own.find("Lake");
    // Stops here if the name is absent, because replace at npos would throw.
    ASSERT_NE(at, std::string::npos);
    own.replace(at, 4, "See");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Language_Test reads it.
    std::ofstream(folder.File("Lake.Deu"), std::ios::binary) << own;
  }
  const std::vector<TLanguageTest> tested = Language_Test(*map, path);
  // Only Lake.Deu and Lake.txt count: the map's own Lake.Eng, the backup and the other scenario's
  // file are passed over.
  ASSERT_EQ(tested.size(), 2u);
  EXPECT_TRUE(tested[0].File.ends_with("Lake.Deu"));
  EXPECT_TRUE(tested[0].Missing.empty()) << tested[0].Missing;
  EXPECT_TRUE(tested[1].File.ends_with("Lake.txt"));
  EXPECT_FALSE(tested[1].Missing.empty());
  // The open map kept its own texts.
  EXPECT_EQ(map->ScenarioTexts.Name, u"Lake");
}

}  // namespace

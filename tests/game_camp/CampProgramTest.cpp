// The game program by script: the map of "Sample", the camp from the army button, a level-up given
// by the console and spent in a unit's upgrade tree, and back to the map. The frames of both pages
// are written to build/test-frames for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Files.h"
#include "game/Saves/SaveGame.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/support/GameFrame.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/SavedTelemetry.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using game_program::TFrame;

// The army panel's first row, which holds the hero and three of the army's units.
double PlaceholderShare(const TFrame& frame) {
  // The interface's fall-back picture (a question mark on this dark ground) stands in for a missing one.
  return frame.Share(0.112, 0.115, 0.322, 0.169, [](const uint8_t* p) {
    return std::abs(p[0] - 0x30) < 8 && std::abs(p[1] - 0x28) < 8 && std::abs(p[2] - 0x2A) < 8;
  });
}

class CampProgram : public game_program::TProgramTest {
 protected:
  CampProgram() : TProgramTest("tv_camp_program") {}
  int Run(const std::string& test, const std::string& script, std::chrono::seconds limit = 900s) {
    for (const fs::path& file : game_program::Frames(framesDir_, test)) fs::remove(file);
    const fs::path scriptPath = folder_.Path() / "camp.script";
    game_program::WriteText(scriptPath, std::string(game_program::kToTheSampleMap) + script);
    return game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", test},
                             output_, errors_, limit);
  }
  // The "window <name> <hash>" lines of the run's log, in order.
  std::vector<std::pair<std::string, std::string>> Windows() const {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream log(game_program::ReadText(output_));
    for (std::string line; std::getline(log, line);) {
      std::istringstream words(line);
      std::string verb, name, hash;
      if (words >> verb >> name >> hash && verb == "window") out.emplace_back(name, hash);
    }
    return out;
  }
  // The one save of the run's user folder (the quick save made on the map).
  bool ReadTheSave(TSaveGameData& data) const {
    std::vector<fs::path> saves;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(user_))
      if (entry.path().extension() == ".sav") saves.push_back(entry.path());
    if (saves.size() != 1) return false;
    TDatFile file;
    file.Init();
    const bool read = file.Open(NativeToEnginePath(saves[0].string())) && SaveGame_ReadData(file, data);
    file.Done();
    return read;
  }
  // Script lines that only let frames pass.
  static std::string Frames(int n) { return game_program::IdleFrames(n); }
  // The console's line typed and run, the console closed again.
  static std::string ConsoleLine(const std::string& line) {
    return "key 192\n" + Frames(12) + "type " + line + "\nkey enter down\n" + Frames(1) + "key enter up\n" +
           Frames(3) + "key 192\n" + Frames(12);
  }
  const fs::path framesDir_ = game_program::FramesFolder();
};

// The scripted run opens the window the way the map's army button does (the driver's "show"), so
// that the run waits for no map input.
TEST_F(CampProgram, TheCampShowsBothPagesAndALevelUpIsSpentOnATalent) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  // The console slides in and out over a few frames; the typed line runs on Enter held.
  const std::string frames = Frames(12);
  const std::string script =
      "show Tent_Window\nwait Tent_Window 30\nclick b_Exit\nwait Map_Window 30\nkey 192\n" + frames +
      "type addexp 3000 0 1\nkey enter down\n" + Frames(1) + "key enter up\n" + Frames(3) + "key 192\n" +
      frames +
      "show Tent_Window\nwait Tent_Window 30\nclick b_Commander\nwait Tent_Window 4\n"
      "click b_Exit\nwait Map_Window 30\n";
  ASSERT_EQ(Run("CampProgram-Pages", script), 0) << Log();
  std::vector<std::pair<std::string, std::string>> camp;
  for (const auto& window : Windows())
    if (!camp.empty() || window.first == "Map_Window") camp.push_back(window);
  ASSERT_EQ(camp.size(), 5u) << Log();
  const std::string names[] = {"Map_Window", "Tent_Window", "Map_Window", "Tent_Window", "Map_Window"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(camp[i].first, names[i]) << i;
  // Looking leaves the game as it was (measured from the camp's opening: the story's silent
  // opening events run on the map's first frames); the console's experience, then the talent,
  // change it.
  EXPECT_EQ(camp[2].second, camp[1].second);
  EXPECT_NE(camp[3].second, camp[2].second);
  EXPECT_NE(camp[4].second, camp[3].second);
  // The equipment page of the first opening and the hero's talents of the second.
  const std::vector<fs::path> shown = game_program::Frames(framesDir_, "CampProgram-Pages", "Tent_Window");
  EXPECT_EQ(shown.size(), 2u);
  for (const fs::path& path : shown) {
    SCOPED_TRACE(path.filename().string());
    TFrame frame;
    ASSERT_TRUE(frame.Read(path));
    // Every unit shows its own portrait.
    EXPECT_LT(PlaceholderShare(frame), 0.05);
    // The unit's name, level and experience: dark writing on a light plate above the unit.
    const auto light = [](const uint8_t* p) { return p[0] + p[1] + p[2] > 3 * 140; };
    const auto ink = [](const uint8_t* p) { return p[0] + p[1] + p[2] < 3 * 90; };
    EXPECT_GT(frame.Share(0.39, 0.052, 0.605, 0.125, light), 0.6);
    EXPECT_GT(frame.Share(0.39, 0.052, 0.605, 0.125, ink), 0.01);
  }
  // The tent stands behind the equipment page: its middle, between the slots, is not black.
  TFrame equipment;
  ASSERT_TRUE(!shown.empty() && equipment.Read(shown.front()));
  EXPECT_GT(equipment.Share(0.40, 0.56, 0.62, 0.68, [](const uint8_t* p) { return p[0] + p[1] + p[2] > 90; }),
            0.5);
  // The blurred map lies beside the panels down to the window's bottom.
  const auto lit = [](const uint8_t* p) { return p[0] + p[1] + p[2] > 60; };
  EXPECT_GT(equipment.Share(0.0, 0.80, 0.035, 0.99, lit), 0.9);
  EXPECT_GT(equipment.Share(0.97, 0.80, 1.0, 0.92, lit), 0.9);
  // The unit's figures, written dark, stand on a light panel.
  EXPECT_GT(
      equipment.Share(0.07, 0.55, 0.37, 0.70, [](const uint8_t* p) { return p[0] + p[1] + p[2] > 3 * 140; }),
      0.8);
}

// Every unit gets level-ups from the console; in the camp a militia man of the first row is chosen,
// which opens his line's tree, and the spearman above him is clicked. The quick save written back
// on the map holds the army as the camp left it.
TEST_F(CampProgram, AUnitSpendsALevelUpInItsUpgradeTree) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  TScopedEnv user("USERNAME", "tester");
  // The rules' unit types in file order: the six heroes, then the militia man and the spearman.
  constexpr int32_t kMilitia = 7, kSpearman = 8;
  const std::string script = ConsoleLine("addexp 3000") +
                             "show Tent_Window\nwait Tent_Window 30\n" + game_program::kSpendALevelUpOnASpearman +
                             "click b_Exit\nwait Map_Window 30\nkey f5\nwait 3\n";
  // The map draws in software and slowly on a busy machine: this run has a longer limit.
  ASSERT_EQ(Run("CampProgram-UnitTree", script), 0) << Log();
  EXPECT_EQ(game_program::Frames(framesDir_, "CampProgram-UnitTree", "MilitiaTree").size(), 1u);
  EXPECT_EQ(game_program::Frames(framesDir_, "CampProgram-UnitTree", "Spearman").size(), 1u);

  TSaveGameData data;
  ASSERT_TRUE(ReadTheSave(data)) << Log();
  ASSERT_FALSE(data.Tables->ArmyUnitsTable.empty());
  const TArmyUnits& army = data.Tables->ArmyUnitsTable[0];
  std::vector<const TUnit*> militia, spearmen;
  for (const TUnit& unit : army.Places) {
    if (unit.TypeIndex == kMilitia) militia.push_back(&unit);
    if (unit.TypeIndex == kSpearman) spearmen.push_back(&unit);
  }
  // One of the four became a spearman; the same experience left him one level-up fewer to spend.
  ASSERT_EQ(spearmen.size(), 1u);
  ASSERT_EQ(militia.size(), 3u);
  EXPECT_GT(militia[0]->PendingUpgrades, 0);
  EXPECT_EQ(spearmen[0]->Experience, militia[0]->Experience);
  EXPECT_EQ(spearmen[0]->PendingUpgrades, militia[0]->PendingUpgrades - 1);
  EXPECT_NE(spearmen[0]->CurrentStats.Hits, militia[0]->CurrentStats.Hits);

  // The testers' record of the upgrade names the unit as it was before it: one record, the
  // player's army, the militia man, the upgrade's mark.
  std::vector<game_program::TStatRecord> upgrades;
  for (const game_program::TStatRecord& record : game_program::SavedStatRecords(user_))
    if (record.Kind == 45 || (record.Kind == 0 && record.Bytes.size() == 15)) upgrades.push_back(record);
  ASSERT_EQ(upgrades.size(), 1u);
  EXPECT_EQ(upgrades[0].Kind, 45);
  ASSERT_EQ(upgrades[0].Bytes.size(), 15u);
  EXPECT_EQ(upgrades[0].Int(3), 0);
  EXPECT_EQ(upgrades[0].Int(7), kMilitia);
  EXPECT_EQ(upgrades[0].Int(11), int32_t(0xC0000000u));
}

// The potion the army carries at the start is dragged from the camp's baggage onto the hero: on
// his portrait (drunk at once, which a hale hero does not need: nothing changes), then on his belt,
// where he wears it. The quick save written back on the map has it there and the baggage empty.
TEST_F(CampProgram, AnItemDraggedOntoAUnitIsWornByIt) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  TScopedEnv user("USERNAME", "tester");
  const std::string script =
      "show Tent_Window\nwait Tent_Window 30\nwait 3\ndrag ItemCell0 ArmyPersIcon2\nwait 3\nshot Portrait\n"
      "drag ItemCell0 EquipSlot8\nwait 3\nshot Belt\nclick b_Exit\nwait Map_Window 30\nkey f5\nwait 3\n";
  ASSERT_EQ(Run("CampProgram-Drag", script), 0) << Log();
  std::map<std::string, std::string> hashes;
  std::istringstream log(game_program::ReadText(output_));
  for (std::string line; std::getline(log, line);) {
    std::istringstream words(line);
    std::string verb, name, hash;
    if (words >> verb >> name >> hash && (verb == "shot" || name == "Tent_Window")) hashes[name] = hash;
  }
  ASSERT_EQ(hashes.size(), 3u) << Log();
  EXPECT_EQ(hashes["Portrait"], hashes["Tent_Window"]);
  EXPECT_NE(hashes["Belt"], hashes["Portrait"]);
  const std::vector<fs::path> belt = game_program::Frames(framesDir_, "CampProgram-Drag", "Belt");
  ASSERT_EQ(belt.size(), 1u);
  // The hero's skills are named beside their icons, in dark writing on the panel.
  TFrame frame;
  ASSERT_TRUE(frame.Read(belt[0]));
  EXPECT_GT(frame.Share(0.11, 0.75, 0.17, 0.86, [](const uint8_t* p) { return p[0] + p[1] + p[2] < 3 * 90; }),
            0.01);

  TSaveGameData data;
  ASSERT_TRUE(ReadTheSave(data)) << Log();
  ASSERT_FALSE(data.Tables->ArmyTable.empty());
  EXPECT_EQ(data.Tables->ArmyTable[0].ItemCount, 0);
  // Sample's army starts with one potion (item 126) in its baggage and nothing on any belt.
  constexpr int32_t kPotion = 126;
  int32_t worn = 0;
  const TArmyUnits& army = data.Tables->ArmyUnitsTable[0];
  for (const TUnit& unit : army.Places)
    for (int32_t item : unit.Equipment) worn += item == kPotion;
  EXPECT_EQ(worn, 1);
  EXPECT_EQ(army.Places[0].Equipment[8], kPotion);
}

}  // namespace

// The game program by script: the map of "Sample", a click on its town walks the hero there (the
// path grid holds the buildings' cells), he enters and the building screen opens on its market; its
// hire folder and a hire there, then back to the map. Each step writes a frame to build/test-frames for a
// person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/game_map/SmallWindowOptions.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/SavedTelemetry.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class BuildingProgram : public game_program::TProgramTest {
 protected:
  BuildingProgram() : TProgramTest("tv_building_program") {}
  int Run(const std::string& test, const std::string& script) {
    game_program::WriteSmallWindowOptions(user_);
    for (const fs::path& file : game_program::Frames(framesDir_, test)) fs::remove(file);
    const fs::path scriptPath = folder_.Path() / "building.script";
    game_program::WriteText(scriptPath, std::string(game_program::kToTheSampleMap) + script);
    return game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", test},
                             output_, errors_, 1500s);
  }
  const fs::path framesDir_ = game_program::FramesFolder();
};

TEST_F(BuildingProgram, TheHeroWalksIntoTheTownAndLeavesIt) {
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  const std::string script =
      "wait 3\nmapclick building 1\nwait 30\nshot walking\nwait Building_Window 400\nwait 3\nshot market\n"
      "click b_Hire\nwait 3\nshot hire\nclick b_Recruit3\nwait 3\nclick b_Recruit2\nwait 3\nshot hired\n"
      "click b_Exit\nwait Map_Window 60\nkey f5\nwait 3\n";
  ASSERT_EQ(Run("BuildingProgram", script), 0) << Log();
  // The town's screen was shown and drawn, the hero left the town, and the run ends on the map.
  EXPECT_FALSE(LogLines("window Building_Window").empty()) << Log();
  EXPECT_FALSE(game_program::Frames(framesDir_, "BuildingProgram", "Building_Window").empty());
  EXPECT_EQ(LogLines("building: left 1 ").size(), 1u) << Log();
  // Other armies may empty a slot on the way in, so at least one of the two rows hires; each hire
  // takes its price and adds one unit.
  const std::vector<std::string> hires = LogLines("building: hired row ");
  EXPECT_FALSE(hires.empty()) << Log();
  for (const std::string& line : hires) {
    int row = 0, units = 0, after = 0;
    long long price = 0, gold = 0, left = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "building: hired row %d price %lld gold %lld -> %lld units %d -> %d",
                          &row, &price, &gold, &left, &units, &after),
              6)
        << line;
    EXPECT_GT(price, 0) << line;
    EXPECT_EQ(left, gold - price) << line;
    EXPECT_EQ(after, units + 1) << line;
  }
  // The testers' records: the army as it entered the town, then one record per hire naming the
  // hired unit's type and the town.
  const std::vector<game_program::TStatRecord> records = game_program::SavedStatRecords(user_);
  int32_t snapshots = 0;
  std::vector<game_program::TStatRecord> hired;
  for (const game_program::TStatRecord& record : records) {
    snapshots += record.Kind == 38;
    if (record.Kind == 44) hired.push_back(record);
  }
  EXPECT_EQ(snapshots, 1);
  ASSERT_EQ(hired.size(), hires.size()) << Log();
  for (const game_program::TStatRecord& record : hired) {
    ASSERT_EQ(record.Bytes.size(), 15u);
    EXPECT_EQ(record.Int(3), 0);   // the player's army
    EXPECT_GT(record.Int(7), 6);   // a hired unit, no hero type
    EXPECT_EQ(record.Int(11), 1);  // the town
  }
  const std::vector<std::string> windows = LogLines("window ");
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(windows.back().rfind("window Map_Window", 0), 0u) << Log();
}

}  // namespace

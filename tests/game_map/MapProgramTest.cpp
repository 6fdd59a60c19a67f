// The game program by script from the main menu to the map of "Sample": the map's first frame
// shows the 3D map (terrain, water, forest, the hero's figure) under the top bar. The frames and
// the map image of the start are written to build/test-frames for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Handshake/StartHandshake.h"
#include "platform/System/NamedLock.h"
#include "tests/game_map/SmallWindowOptions.h"
#include "tests/support/FramePng.h"
#include "tests/support/GameProgramRun.h"
#include "tests/support/TestSupport.h"

namespace game_map {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using game_program::ReadRgbPng;

struct TColours {
  int32_t Water = 0, Green = 0, Distinct = 0, Pixels = 0;
};
// Counts over a band of rows: bluish water, green land or leaves, and how many colours there are.
TColours CountColours(const std::vector<uint8_t>& rgb, int32_t width, int32_t fromRow, int32_t toRow) {
  TColours out;
  std::vector<uint8_t> seen(1 << 15, 0);
  for (int32_t y = fromRow; y < toRow; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      ++out.Pixels;
      out.Water += p[2] > p[0] + 15 && p[2] > p[1];
      out.Green += p[1] > p[0] + 10 && p[1] > p[2] + 5;
      const size_t key = size_t(p[0] >> 3) << 10 | size_t(p[1] >> 3) << 5 | size_t(p[2] >> 3);
      out.Distinct += seen[key] == 0;
      seen[key] = 1;
    }
  return out;
}

// The resource bar's wood over the map at the bottom left: the map window's widgets are drawn.
bool ResourceBarShown(const std::vector<uint8_t>& rgb, int32_t w, int32_t h) {
  int32_t wood = 0, bar = 0;
  for (int32_t y = h * 955 / 1000; y < h * 985 / 1000; ++y)
    for (int32_t x = w * 5 / 100; x < w * 40 / 100; ++x, ++bar) {
      const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      wood += p[0] > p[1] + 12 && p[1] > p[2];
    }
  return wood > bar / 2;
}

class MapProgram : public game_program::TProgramTest {
 protected:
  MapProgram() : TProgramTest("tv_map_program") {}
  // Runs the game over the script; its exit code, -1 when it ran past the limit.
  int Run(const std::string& script, std::chrono::seconds limit = 300s) {
    const fs::path scriptPath = folder_.Path() / "map.script";
    game_program::WriteText(scriptPath, script);
    return game_program::Run(game_program::GameProgram(), {"--script", scriptPath.string(), "--test", test_},
                             output_, errors_, limit);
  }
  // This test's frames of the window, in the order they were written.
  std::vector<fs::path> Frames(const std::string& window) const {
    return game_program::Frames(framesDir_, test_, window);
  }

  // Each test writes its frames under a name of its own: ctest runs them side by side.
  std::string test_ = "MapBind_Sample";
  const fs::path framesDir_ = game_program::FramesFolder();
};

TEST_F(MapProgram, TheMapOfSampleShowsTheLandAndTheHero) {
  for (const fs::path& file : Frames("")) fs::remove(file);
  const fs::path mapImage = framesDir_ / "MapBinding-MapImage.png";
  fs::remove(mapImage);
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  ASSERT_EQ(Run(game_program::kToTheSampleMap), 0) << Log();
  const std::vector<fs::path> frames = Frames("Map_Window");
  ASSERT_EQ(frames.size(), 1u) << Log();
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadRgbPng(frames[0], w, h, rgb)) << frames[0];
  // Below the top bar: the 3D map, many colours, green land and forest; the stand-in was black.
  const TColours map = CountColours(rgb, w, h / 8, h);
  EXPECT_GT(map.Distinct, 300) << frames[0];
  EXPECT_GT(map.Green, map.Pixels / 20) << frames[0];
  EXPECT_TRUE(ResourceBarShown(rgb, w, h)) << frames[0];
  // The image of the whole map from above, made at the start.
  int32_t iw = 0, ih = 0;
  std::vector<uint8_t> image;
  ASSERT_TRUE(ReadRgbPng(mapImage, iw, ih, image)) << Log();
  const TColours above = CountColours(image, iw, 0, ih);
  EXPECT_GT(above.Water, above.Pixels / 100) << mapImage;
  EXPECT_GT(above.Green, above.Pixels / 10) << mapImage;
  // The map fills the whole picture: each quarter holds land.
  for (const auto& [x0, y0] :
       {std::pair{0, 0}, std::pair{iw / 2, 0}, std::pair{0, ih / 2}, std::pair{iw / 2, ih / 2}}) {
    std::vector<uint8_t> quarter;
    for (int32_t y = y0; y < y0 + ih / 2; ++y)
      quarter.insert(quarter.end(), image.begin() + std::ptrdiff_t((size_t(y) * size_t(iw) + size_t(x0)) * 3),
                     image.begin() + std::ptrdiff_t((size_t(y) * size_t(iw) + size_t(x0 + iw / 2)) * 3));
    const TColours part = CountColours(quarter, iw / 2, 0, ih / 2);
    EXPECT_GT(part.Green, part.Pixels / 10) << mapImage << " quarter at " << x0 << "," << y0;
  }
}

// The hash the program printed with each window it showed, in order.
std::vector<std::pair<std::string, std::string>> WindowHashes(const std::string& output) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream lines(output);
  std::string word, name, hash;
  while (lines >> word) {
    if (word != "window" || !(lines >> name >> hash)) continue;
    out.emplace_back(name, hash);
  }
  return out;
}

using game_program::WriteSmallWindowOptions;

// Keys and a ground click from the script reach the map: Escape opens and closes the menu, paused
// frames change nothing, a click on the ground walks the hero (time runs while it walks), F5
// writes two numbered quick saves and F8 loads the newest. A load re-plans every army and
// rebuilds the garrisons' rosters, so the loaded game is compared with a second load of the same
// save, not with the game as it was saved.
TEST_F(MapProgram, KeysAndAGroundClickReachTheMap) {
  test_ = "MapKeys_Sample";
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  TScopedEnv user("USERNAME", "tester");
  for (const fs::path& file : Frames("")) fs::remove(file);
  WriteSmallWindowOptions(user_);
  const std::string menu = "key escape\nwait MapMenu_Window 20\nkey escape\nwait Map_Window 20\n";
  const std::string load = "wait ScenarioLoading_Window 20\nwait Map_Window\n";
  const std::string script = std::string(game_program::kToTheSampleMap) + "wait 1\n" + menu + "wait 4\n" +
                             menu + "mapclick ground 211 213\nwait 1\n" + menu +
                             "key f5\nwait 3\nkey f5\nwait 3\nkey f8\n" + load + "wait 2\nkey f8\n" + load +
                             "wait 2\n";
  ASSERT_EQ(Run(script, 600s), 0) << Log();
  const auto shown = WindowHashes(game_program::ReadText(output_));
  // The menus' hashes: before and after paused frames, after the walk.
  std::vector<std::string> menus, loaded;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].first == "MapMenu_Window") menus.push_back(shown[i].second);
    if (shown[i].first == "Map_Window" && i > 0 && shown[i - 1].first == "ScenarioLoading_Window")
      loaded.push_back(shown[i].second);
  }
  ASSERT_EQ(menus.size(), 3u) << Log();
  EXPECT_EQ(menus[1], menus[0]) << Log();
  EXPECT_NE(menus[2], menus[1]) << Log();
  std::vector<std::string> saves;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(user_))
    if (entry.path().extension() == ".sav") saves.push_back(entry.path().filename().string());
  std::sort(saves.begin(), saves.end());
  EXPECT_EQ(saves, (std::vector<std::string>{"tester 001 (quicksave).sav", "tester 002 (quicksave).sav"}))
      << Log();
  // After the new game's start, each F8 goes through the loading screen back to the map; both
  // load the same game, whatever ran between them.
  ASSERT_EQ(loaded.size(), 3u) << Log();
  EXPECT_NE(loaded[1], "0");
  EXPECT_EQ(loaded[2], loaded[1]) << Log();
  // The map comes back from each load with its controls.
  const std::vector<fs::path> maps = Frames("Map_Window");
  ASSERT_FALSE(maps.empty()) << Log();
  for (const fs::path& frame : maps) {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadRgbPng(frame, w, h, rgb)) << frame;
    EXPECT_TRUE(ResourceBarShown(rgb, w, h)) << frame;
  }
  EXPECT_EQ(shown.back().first, "Map_Window") << Log();
}

// The menu opened over the map lies on the map blurred: around its panel the screen shows the
// land (many colours, green), not a flat black.
TEST_F(MapProgram, TheMenuLiesOnTheMapBlurred) {
  test_ = "MapMenu_Sample";
  TNamedLock handshake;
  ASSERT_TRUE(handshake.TryAcquire(StartHandshakeName));
  for (const fs::path& file : Frames("")) fs::remove(file);
  WriteSmallWindowOptions(user_);
  ASSERT_EQ(Run(std::string(game_program::kToTheSampleMap) +
                "wait 1\nkey escape\nwait MapMenu_Window 20\nwait 2\n"
                // Closed again, then opened by the menu button under the pointer.
                "key escape\nwait Map_Window 20\nwait 2\nclick b_Menu\nwait MapMenu_Window 20\nwait 2\n"),
            0)
      << Log();
  const std::vector<fs::path> frames = Frames("MapMenu_Window");
  ASSERT_EQ(frames.size(), 2u) << Log();
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadRgbPng(frames[0], w, h, rgb)) << frames[0];
  // The band left of the panel, below the top bar's place.
  std::vector<uint8_t> left;
  for (int32_t y = 0; y < h; ++y)
    left.insert(left.end(), rgb.begin() + std::ptrdiff_t(size_t(y) * size_t(w) * 3),
                rgb.begin() + std::ptrdiff_t((size_t(y) * size_t(w) + size_t(w / 6)) * 3));
  const TColours band = CountColours(left, w / 6, h / 8, h);
  EXPECT_GT(band.Distinct, 40) << frames[0];
  EXPECT_GT(band.Green, band.Pixels / 20) << frames[0];
}

}  // namespace
}  // namespace game_map

// The world maker gives the same bytes on every run, whatever the number of threads, and the
// same bytes the build put into the program folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>

#include "engine/Tv6_System/Crc32.h"
#include "tests/sampleworld/SampleWorldTestSupport.h"
#include "tests/support/TestSupport.h"

namespace sampleworld {
namespace {

uint32_t FileCrc(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  uint32_t crc = 0xFFFFFFFFu;
  for (std::istreambuf_iterator<char> it(file), end; it != end; ++it) crc = Calc_CRC32(uint8_t(*it), crc);
  return ~crc;
}

std::map<std::string, uint32_t> Checksums(const fs::path& root) {
  std::map<std::string, uint32_t> sums;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      sums[fs::relative(entry.path(), root).generic_string()] = FileCrc(entry.path());
  return sums;
}

double Make(const char* maker, const fs::path& out, const std::string& extra) {
  const std::string command = std::string("\"") + maker + "\" --out \"" + out.string() + "\" --data \"" +
                              TV_SOURCE_DIR + "/data\"" + extra + " > /dev/null";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(WorldMaker, TwoRunsGiveTheSameBytesAsTheBuild) {
  TTestFolder folder("worldmaker");
  const double seconds = Make(TV_WORLDMAKER, folder.Path() / "a", " --threads 4");
  Make(TV_WORLDMAKER, folder.Path() / "b", " --threads 3");
  const std::map<std::string, uint32_t> a = Checksums(folder.Path() / "a"),
                                        b = Checksums(folder.Path() / "b");
  EXPECT_GT(a.size(), 800u);
  EXPECT_EQ(a, b);
  for (const auto& [name, sum] : a) {
    const fs::path built = ProgramFolder() / name;
    ASSERT_TRUE(fs::exists(built)) << name;
    EXPECT_EQ(FileCrc(built), sum) << name;
  }
  // Well inside the two minutes the build allows it on four cores.
  EXPECT_LT(seconds, 120.0);
  RecordProperty("seconds", std::to_string(seconds));
}

TEST(ScenarioMaker, TwoRunsGiveTheSameBytesAsTheBuild) {
  TTestFolder folder("scenariomaker");
  const double seconds = Make(TV_SCENARIOMAKER, folder.Path() / "a", "");
  Make(TV_SCENARIOMAKER, folder.Path() / "b", "");
  const std::map<std::string, uint32_t> a = Checksums(folder.Path() / "a"),
                                        b = Checksums(folder.Path() / "b");
  // Five scenarios, each with its English and Russian texts, and the battle test's sample layout.
  EXPECT_EQ(a.size(), 16u);
  EXPECT_TRUE(a.count("Battles/Sample.bsd"));
  EXPECT_EQ(a, b);
  for (const auto& [name, sum] : a) {
    ASSERT_TRUE(fs::exists(ProgramFolder() / name)) << name;
    EXPECT_EQ(FileCrc(ProgramFolder() / name), sum) << name;
  }
  EXPECT_LT(seconds, 120.0);
  RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
}  // namespace sampleworld

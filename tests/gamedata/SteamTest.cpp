#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gamedata/Global/GameData.h"
#include "gamedata/Global/Steam.h"
#include "tests/gamedata/GameDataTestSupport.h"

namespace {

std::string Calls(const TProgramFolder& folder) {
  std::ifstream in(folder.Native("standin_calls.txt"));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Steam, BindingBoundHalfBoundAndAbsent) {
  struct TCase {
    const char* name;
    const char* wrapper;  // stand-in library to copy, or null
    bool client;          // libsteam_api.so beside it
    bool bound;
    const char* calls;  // what the stand-in was asked, start to end
  };
  const TCase cases[] = {
      {"bound", STANDIN_STEAM_FULL, true, true,
       "load\nQSAPI_Start\nQSAPI_SetAchievement ACH_FIRST_BLOOD\nQSAPI_Shutdown\n"},
      {"without the achievement function", STANDIN_STEAM_NOACHIEVEMENT, true, false, "load\n"},
      {"client library missing", STANDIN_STEAM_FULL, false, false, ""},
      {"wrapper missing", nullptr, true, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The row index goes into the folder name, so no row sees the libraries or the log of another.
    TProgramFolder folder(std::string("Steam_") + std::to_string(&c - cases));
    if (c.wrapper) std::filesystem::copy_file(c.wrapper, folder.Native(SteamWrapperFileName));
    if (c.client) folder.Write(SteamClientFileName, "");
    {
      TSteamWrapper wrapper;
      EXPECT_EQ(Steam_Bind(wrapper, folder.Engine()), c.bound);
      EXPECT_EQ(wrapper.Bound, c.bound);
      EXPECT_EQ(Steam_SetAchievement(wrapper, "ACH_FIRST_BLOOD"), c.bound);
      Steam_Shutdown(wrapper);
      SteamWrapper_Free(wrapper);
    }
    EXPECT_EQ(Calls(folder), c.calls);
  }
}

TEST(Steam, StartupBindsTheGameWrapperAndShutdownEndsIt) {
  TProgramFolder folder("SteamStartup");
  std::filesystem::copy_file(STANDIN_STEAM_FULL, folder.Native(SteamWrapperFileName));
  folder.Write(SteamClientFileName, "");
  GameData_Startup(folder.Engine());
  EXPECT_TRUE(SteamWrapperBound());
  EXPECT_EQ(GameData().ProgramFolder, folder.Engine());
  EXPECT_EQ(GameData().Folders.MusicFolder, folder.Engine("Music\\"));
  EXPECT_GE(GlobalWorkers().WorkerCount(), 2);
  EXPECT_TRUE(Steam_SetAchievement("ACH_X"));
  GameData_Shutdown();
  EXPECT_EQ(GlobalWorkers().WorkerCount(), 0);
  EXPECT_TRUE(GameData().ProgramFolder.empty());
  SteamWrapper_Free(GameSteamWrapper());
  // This call must fail without reaching the library: the log below holds a single achievement
  // line.
  EXPECT_FALSE(Steam_SetAchievement("ACH_X"));
  EXPECT_EQ(Calls(folder), "load\nQSAPI_Start\nQSAPI_SetAchievement ACH_X\nQSAPI_Shutdown\n");
}

}  // namespace

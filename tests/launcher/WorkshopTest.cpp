#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/IniFile.h"
#include "launcher/Workshop.h"
#include "platform/Steam/SteamWrapper.h"
#include "platform/System/Clock.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A program folder with the stand-in wrapper (whole or without one function) and, unless told
// otherwise, the Steam client library beside it.
std::string StandInFolder(const std::string& name, bool partial = false, bool client = true) {
  const std::string folder = Test_NewFolder(name);
  fs::copy_file(partial ? STANDIN_STEAM_PARTIAL : STANDIN_STEAM_FULL, folder + SteamWrapperFileName);
  // An empty file is enough: the tests expect binding to succeed with it, so only its presence
  // counts.
  if (client) Test_WriteFile(folder + SteamClientFileName, "");
  return folder;
}

std::string Calls(const std::string& folder) { return Test_ReadFile(folder + "standin_calls.txt"); }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Matches plain text, so a search ending in "0" counts that index, while one without an index
  // counts the calls for every item.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One item per line of the fixture: file name, title, time, payload bytes, polls until done.
struct TStandInItem {
  std::string FileName;
  std::string Title;
  uint32_t Time;
  std::string Payload;
  int Polls = 2;
};

void WriteFixture(const std::string& folder, const std::vector<TStandInItem>& items, bool start = true) {
  std::string text = std::string("start\t") + (start ? "1" : "0") + "\n";
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string payload = folder + "payload" + std::to_string(i) + ".bin";
    Test_WriteFile(payload, items[i].Payload);
    text += "item\t" + items[i].FileName + "\t" + items[i].Title + "\t" + std::to_string(items[i].Time) +
            "\t" + payload + "\t" + std::to_string(items[i].Polls) + "\n";
  }
  Test_WriteFile(folder + "standin_fixture.txt", text);
}

struct TUpdateRun {
  // Stays -1 when the wrapper did not bind, which keeps that case apart from an update that
  // installed nothing and returned 0.
  int Installed = -1;
  bool Started = false;
  std::vector<std::string> Lines;
};

// Loads the wrapper from the folder, runs one update into the folder and lets the wrapper go.
TUpdateRun RunUpdate(const std::string& folder, TIniFile& record, uint32_t stallLimitMs = 120000) {
  TUpdateRun run;
  TSteamWrapper wrapper;
  if (!SteamWrapper_Load(wrapper, folder, sbLauncher)) return run;
  TWorkshopUpdate update;
  update.ProgramFolder = folder;
  update.Subscribes = &record;
  update.Wrapper = &wrapper;
  update.SteamStarted = &run.Started;
  update.LinePrefix = "Updating";
  // Holds a reference to run, which outlives the update object and the call that uses it.
  update.AddLine = [&run](const std::string& line) { run.Lines.push_back(line); };
  update.PollIntervalMs = 1;
  update.StallLimitMs = stallLimitMs;
  run.Installed = Workshop_UpdateSubscribes(update);
  // Only after the update has returned, since the update calls through the wrapper's function
  // pointers.
  SteamWrapper_Free(wrapper);
  return run;
}

// Points TMPDIR at an empty folder of the test's own, so a leftover temporary download shows up in
// TempEmpty. The error text is cleared as well, because it outlives a single test and would
// otherwise carry over.
class Workshop : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine_ClearErrorText();
    temp_ = Test_NewFolder("tmp");
    const char* old = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR are both kept as an empty string, and TearDown unsets the
    // variable for either.
    oldTemp_ = old != nullptr ? old : "";
    setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    if (oldTemp_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTemp_.c_str(), 1);
  }
  bool TempEmpty() const { return fs::is_empty(temp_); }
  std::string temp_;
  std::string oldTemp_;
};

TEST_F(Workshop, BindsOnlyWithBothLibrariesAndEveryFunction) {
  // Bound is the expected result of the load, Loaded whether the library's start-up code ran. They
  // differ for "one_missing": the library is opened, found to lack a function the launcher set
  // needs, and closed again. The same partial library satisfies the game and editor sets.
  const struct {
    const char* Name;
    bool Partial, Client;
    TSteamBindSet Set;
    bool Bound, Loaded;
  } cases[] = {
      {"whole", false, true, sbLauncher, true, true},
      {"one_missing", true, true, sbLauncher, false, true},
      {"no_client", false, false, sbLauncher, false, false},
      {"game_set", true, true, sbGame, true, true},
      {"editor_set", true, true, sbEditor, true, true},
  };
  for (const auto& c : cases) {
    const std::string folder = StandInFolder(c.Name, c.Partial, c.Client);
    TSteamWrapper wrapper;
    EXPECT_EQ(SteamWrapper_Load(wrapper, folder, c.Set), c.Bound) << c.Name;
    EXPECT_EQ(wrapper.Bound, c.Bound) << c.Name;
    EXPECT_EQ(wrapper.Library.IsOpen(), c.Bound) << c.Name;
    if (!c.Bound) {
      EXPECT_EQ(wrapper.Start, nullptr) << c.Name;
    }
    // Without the client library the log must be empty: the wrapper is not even opened, rather
    // than opened and dropped.
    EXPECT_EQ(Calls(folder), c.Loaded ? "load\n" : "") << c.Name;
    SteamWrapper_Free(wrapper);
  }
}

TEST_F(Workshop, AnUpdateUnpacksAHandMadePackageByteForByte) {
  const std::string folder = StandInFolder("program");
  // Every byte value once, so that a text conversion, or a stop at a zero byte or line end, would
  // show in the comparison.
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  // 300 bytes against the package's 256: if the new bytes were written over the old file without
  // shortening it, 44 old ones would remain at the end.
  Test_WriteFile(folder + "Maps/Bin.dat", std::string(300, 'x'));  // an older, longer file
  // The entries mix the cases that matter: folders that do not exist yet, a folder spelled "maps"
  // where "Maps" is present, an entry without data, and a file to be replaced.
  WriteFixture(folder, {{"pkg_1.dat", "Premi\xC3\xA8re", 1700000000u,
                         Test_HandPackage({{"Mods\\Test\\Config\\Units.Ini", "[Unit]\r\nx=1"},
                                           {"maps\\Empty.bin", ""},
                                           {"Maps\\Bin.dat", binary}})}});
  TIniFile record;
  TUpdateRun run = RunUpdate(folder, record);
  EXPECT_EQ(run.Installed, 1) << Engine_ErrorText();
  EXPECT_TRUE(run.Started);
  EXPECT_EQ(run.Lines, std::vector<std::string>{"Updating Premi\xC3\xA8re"});
  EXPECT_EQ(Test_ReadFile(folder + "Mods/Test/Config/Units.Ini"), "[Unit]\r\nx=1");
  EXPECT_TRUE(Test_Exists(folder + "Maps/Empty.bin"));  // the existing folder, found whatever its case
  EXPECT_EQ(Test_ReadFile(folder + "Maps/Empty.bin"), "");
  EXPECT_EQ(Test_ReadFile(folder + "Maps/Bin.dat"), binary);
  EXPECT_EQ(Test_ReadFile(folder + "Subscribes.Ini"), "[pkg_1.dat]\r\nUpdateTime=1700000000");
  EXPECT_EQ(Count(Calls(folder), "QSAPI_SubscribedFile_StartDownload 0"), 1u);
  // The download went through a temporary file of its own name, gone afterwards.
  EXPECT_TRUE(TempEmpty());
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().rfind(".workshop-", 0), 0u) << "staging left behind";

  // The same time again downloads nothing but still names the item.
  TIniFile again;
  // Read back from disk instead of reusing the first record, so the saved time itself must be what
  // stops the second download.
  again.Load(folder + "Subscribes.Ini");
  run = RunUpdate(folder, again);
  EXPECT_EQ(run.Installed, 0);
  EXPECT_EQ(run.Lines, std::vector<std::string>{"Updating Premi\xC3\xA8re"});
  // The log spans both runs, so one match means that the second run started no download.
  EXPECT_EQ(Count(Calls(folder), "QSAPI_SubscribedFile_StartDownload"), 1u);
}

TEST_F(Workshop, APackageWrittenByTheContainerWriterInstallsToo) {
  const std::string folder = StandInFolder("program");
  // Ends up beside the "tmp" folder, not in it, so the temporary folder itself stays empty.
  const std::string package = temp_ + "../written.dat";
  TDatFile dat;
  dat.Init();
  // Long and repetitive, and written with the real container writer, so this covers what the raw
  // chunks of a hand-made package do not.
  const std::string text(5000, 'q');
  ASSERT_TRUE(dat.WriteBlock("Scenarios\\Big.Zvl", text.data(), static_cast<int32_t>(text.size()), 1));
  ASSERT_TRUE(dat.Save(0x30, package));
  dat.Done();
  WriteFixture(folder, {{"big.dat", "Big", 5u, Test_ReadFile(package)}});
  TIniFile record;
  EXPECT_EQ(RunUpdate(folder, record).Installed, 1) << Engine_ErrorText();
  EXPECT_EQ(Test_ReadFile(folder + "Scenarios/Big.Zvl"), text);
}

TEST_F(Workshop, EntryNamesMustStayInsideTheFolder) {
  // Accepted names come back with forward slashes. Two dots are refused only as a whole path part,
  // which is why "x..y" passes. A drive prefix is refused with or without a slash after it, as are
  // empty parts and control characters such as a line feed.
  const struct {
    const char* Name;
    const char* Path;  // nullptr: refused
  } cases[] = {
      {"a\\b.txt", "a/b.txt"}, {"Mods/x..y/ok", "Mods/x..y/ok"},
      {"..\\..\\x", nullptr},  {"a/../b", nullptr},
      {"/abs", nullptr},       {"\\abs", nullptr},
      {"C:\\x", nullptr},      {"c:x", nullptr},
      {"./a", nullptr},        {"a//b", nullptr},
      {"dir/", nullptr},       {"", nullptr},
      {"a\nb", nullptr},       {"..", nullptr},
  };
  for (const auto& c : cases) {
    std::string path = "unchanged";
    // For a refused name only the result is checked, not what the path then holds.
    EXPECT_EQ(Workshop_EntryPath(c.Name, path), c.Path != nullptr) << c.Name;
    if (c.Path != nullptr) {
      EXPECT_EQ(path, c.Path) << c.Name;
    }
  }
}

TEST_F(Workshop, AHostilePackageInstallsNothingAndKeepsTheOldFiles) {
  const std::string good = "keep.txt";
  std::string truncated = Test_HandPackage({{good, "new"}, {"more.txt", std::string(40, 'm')}});
  // Cuts into the last chunk: 35 of its 40 bytes remain, while the header, the directory and the
  // first entry stay whole.
  truncated.resize(truncated.size() - 5);
  // Each hand-made package starts with a valid "keep.txt", so an unpacker that installed entries
  // one by one would replace the old file before reaching the bad entry. "case_clash" holds two
  // names that differ only in case and slashes; "larger_than_its_data" declares 9 bytes but stores
  // 5.
  const struct {
    const char* Case;
    std::string Package;
  } cases[] = {
      {"parent", Test_HandPackage({{good, "new"}, {"..\\..\\x", "evil"}})},
      {"absolute", Test_HandPackage({{good, "new"}, {"/abs", "evil"}})},
      {"drive", Test_HandPackage({{good, "new"}, {"C:\\x", "evil"}})},
      {"case_clash", Test_HandPackage({{good, "new"}, {"Dir/A.txt", "1"}, {"dir\\a.TXT", "2"}})},
      {"larger_than_its_data", Test_HandPackage({{good, "new"}, {"big.txt", "12345", 9}})},
      {"truncated", truncated},
      {"not_a_package", std::string(200, 'z')},
  };
  for (const auto& c : cases) {
    Engine_ClearErrorText();
    const std::string root = Test_NewFolder(c.Case);
    // Three levels deep, so that "..\\..\\x" would land at a/x inside the scratch root, where the
    // test can look for it.
    const std::string folder = root + "a/b/program/";
    Test_WriteFile(folder + good, "old");
    const std::string package = root + "package.dat";
    Test_WriteFile(package, c.Package);
    EXPECT_FALSE(UnpackDatFile(package, true, folder)) << c.Case;
    EXPECT_EQ(Test_ReadFile(folder + good), "old") << c.Case;
    EXPECT_FALSE(Test_Exists(root + "a/x")) << c.Case;
    EXPECT_FALSE(Test_Exists(folder + "Dir")) << c.Case;
    EXPECT_FALSE(Test_Exists(folder + "big.txt")) << c.Case;
    // The one entry is keep.txt; a staging file or folder left behind would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << c.Case;
    EXPECT_TRUE(Test_Exists(package)) << c.Case;  // only a package that went through is deleted
    EXPECT_NE(Engine_ErrorText().find("UnpackDatFile("), std::string::npos) << c.Case;
  }
  EXPECT_FALSE(Test_Exists("/abs"));
  EXPECT_FALSE(UnpackDatFile(temp_ + "missing.dat", false, temp_));
}

TEST_F(Workshop, AFailedInstallIsTriedAgainAndAStalledDownloadGivesUp) {
  const std::string folder = StandInFolder("program");
  // Item 0 downloads normally but its package is refused; item 1 has -1 polls, so its progress
  // stays at 0 and only the stall limit ends the wait.
  WriteFixture(folder, {{"bad.dat", "Bad", 10u, Test_HandPackage({{"..\\x", "evil"}})},
                        {"slow.dat", "Slow", 10u, Test_HandPackage({{"slow.txt", "s"}}), -1}});
  TIniFile record;
  const uint32_t before = Platform_Milliseconds();
  TUpdateRun run = RunUpdate(folder, record, 150);
  // Far above the 150 ms limit to allow for a slow machine, yet far below the default of 120000
  // ms.
  EXPECT_LT(Platform_Milliseconds() - before, 5000u);
  EXPECT_EQ(run.Installed, 0);
  EXPECT_FALSE(Test_Exists(folder + "slow.txt"));
  // Both items got their sections, neither a time: the next update tries them again.
  EXPECT_EQ(Test_ReadFile(folder + "Subscribes.Ini"), "[bad.dat]\r\n[slow.dat]");
  // The data of a download that never finished must not be fetched.
  EXPECT_EQ(Count(Calls(folder), "QSAPI_SubscribedFile_GetDownloadData 1"), 0u);
  RunUpdate(folder, record, 150);
  // One start from each run: the refused package left no update time, so the second run asks for
  // it again.
  EXPECT_EQ(Count(Calls(folder), "QSAPI_SubscribedFile_StartDownload 0"), 2u);
  EXPECT_NE(Engine_ErrorText().find("DOWNLOAD STALLED"), std::string::npos);
  EXPECT_TRUE(TempEmpty());
}

TEST_F(Workshop, WithoutAConnectionOrWithoutItemsNothingIsWritten) {
  const std::string offline = StandInFolder("offline");
  WriteFixture(offline, {{"a.dat", "A", 1u, Test_HandPackage({{"a.txt", "a"}})}}, false);
  TIniFile record;
  TUpdateRun run = RunUpdate(offline, record);
  EXPECT_EQ(run.Installed, 0);
  EXPECT_FALSE(run.Started);
  // The whole log is compared: after a failed start the update must not even ask for the list of
  // items, though the fixture has one.
  EXPECT_EQ(Calls(offline), "load\nQSAPI_Start\n");
  EXPECT_FALSE(Test_Exists(offline + "Subscribes.Ini"));

  const std::string empty = StandInFolder("empty");
  WriteFixture(empty, {});
  run = RunUpdate(empty, record);
  EXPECT_TRUE(run.Started);
  // Here the start succeeds and the list is requested, but being empty it leads to no further call
  // and no record file.
  EXPECT_EQ(Calls(empty), "load\nQSAPI_Start\nQSAPI_CatchAllUserSubscribedFiles\n");
  EXPECT_FALSE(Test_Exists(empty + "Subscribes.Ini"));
}

}  // namespace

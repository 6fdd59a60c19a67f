/*
 * Checks how the game options file is opened and how its ModName entry picks the active mod. A
 * test lays out a temporary program folder, lets Options_LoadGameIni run on it, and then looks at
 * the resulting game data and at the files on disk. The user's copy is the one opened and saved,
 * and the program's copy serves as its source when the user has none. Mod names are read from that
 * open file, and the first one with a matching folder under Mods wins.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Tv6_System/ErrorText.h"
#include "gamedata/Global/Options.h"
#include "tests/gamedata/GameDataTestSupport.h"

namespace {

// Binary mode keeps the line ends as they are, so two files can be compared byte for byte. A file
// that can't be opened gives an empty string, which the case without any copy relies on.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Options, LoadGameIniOpensTheUserCopyInEachCase) {
  // The three flags say what exists on disk before the load, and the last field what must be read
  // after it.
  struct TCase {
    const char* name;
    bool userFolder;
    bool userFile;
    bool programFile;
    const char* expectedKey;  // value of Main/Who, "" when the file is empty
  };
  const TCase cases[] = {
      {"user folder with the file", true, true, true, "user"},
      {"user folder without the file", true, false, true, "program"},
      {"no user folder", false, false, true, "program"},
      {"no copy anywhere", false, false, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProgramFolder folder("OptionsCases");
    if (c.programFile) folder.Write("Options_Game.ini", "[Main]\r\nWho=program");
    if (c.userFolder) folder.MakeFolder("User/Thornvale");
    if (c.userFile) folder.Write("User/Thornvale/Options_Game.ini", "[Main]\r\nWho=user");
    const std::string user = folder.Engine("User\\Thornvale\\");

    Options_LoadGameIni(folder.Data, user);
    ASSERT_NE(folder.Data.GameOptionsIni, nullptr);
    EXPECT_EQ(folder.Data.UserFolder, user);
    // No section is selected here, so the read depends on the load leaving Main selected.
    EXPECT_EQ(folder.Data.GameOptionsIni->ReadString("Who"), c.expectedKey);
    // The user always ends up with a copy of their own; the program folder never gets one.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Native("User/Thornvale/Options_Game.ini")));
    // The program file exists afterwards exactly when the case wrote it, so the load must not
    // create one there.
    EXPECT_EQ(std::filesystem::exists(folder.Native("Options_Game.ini")), c.programFile);
    if (!c.userFile) {
      EXPECT_EQ(ReadText(folder.Native("User/Thornvale/Options_Game.ini")),
                ReadText(folder.Native("Options_Game.ini")));
    }

    // Saving the shared options writes the user's copy.
    if (!c.programFile) continue;
    folder.Data.GameOptionsIni->SelectSection("Main");
    folder.Data.GameOptionsIni->WriteString("Saved", "Yes");
    ASSERT_TRUE(folder.Data.GameOptionsIni->Save());
    EXPECT_NE(ReadText(folder.Native("User/Thornvale/Options_Game.ini")).find("Saved=Yes"),
              std::string::npos);
    // The program's copy must not contain the new key, which shows that the save went to a
    // separate file and not to the one the text was copied from.
    EXPECT_EQ(ReadText(folder.Native("Options_Game.ini")).find("Saved"), std::string::npos);
  }
}

TEST(Options, LoadGameIniWithoutAFolderUsesTheApplicationDataFolder) {
  TProgramFolder folder("OptionsAppData");
  // The variable points into the test folder, so the default location is resolved there and the
  // real data folder of the account stays untouched.
  TScopedEnv home("XDG_DATA_HOME", folder.Native("AppData").c_str());
  Options_LoadGameIni(folder.Data);
  EXPECT_EQ(folder.Data.UserFolder, folder.Engine("AppData\\Thornvale\\"));
  EXPECT_TRUE(std::filesystem::exists(folder.Native("AppData/Thornvale/Options_Game.ini")));
}

// The list keeps the names in their written order with outer spaces removed, and keeps empty
// entries: "  B ,A" gives B, A and ",,B" gives two empty names and B. The path is that of the
// first name whose folder exists, or empty when none does. A missing key gives a list of one empty
// name, not an empty list.
TEST(Options, ModChoice) {
  struct TCase {
    const char* name;
    const char* file;  // options file text
    TStringArray modList;
    const char* currentModPath;
  };
  const TCase cases[] = {
      {"A, B with only B", "[Main]\r\nModName=A, B", {"A", "B"}, "Mods\\B\\"},
      {"no ModName", "[Main]\r\nOther=1", {""}, ""},
      {"empty ModName", "[Main]\r\nModName=", {""}, ""},
      {"both present", "[Main]\r\nModName=  B ,A", {"B", "A"}, "Mods\\B\\"},
      {"empty entries skipped", "[Main]\r\nModName=,,B", {"", "", "B"}, "Mods\\B\\"},
      {"none present", "[Main]\r\nModName=X,Y", {"X", "Y"}, ""},
      {"no section Main", "[Other]\r\nModName=B", {""}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProgramFolder folder("OptionsMods");
    folder.MakeFolder("Mods/B");
    folder.MakeFolder("Mods/A");
    // The case is recognised by its text. If its name were changed in the table alone, folder A
    // would stay and the expected path would no longer match.
    if (std::string(c.name) == "A, B with only B") std::filesystem::remove(folder.Native("Mods/A"));
    folder.Write("User/Options_Game.ini", c.file);
    Options_LoadGameIni(folder.Data, folder.Engine("User\\"));
    EXPECT_EQ(folder.Data.ModList, c.modList);
    EXPECT_EQ(folder.Data.CurrentModPath, c.currentModPath);
  }
}

// A mod is one folder under Mods: a name that leads elsewhere is dropped with one error line, so
// no data is read from outside the program's folders.
TEST(Options, ModNamesThatLeaveTheModsFolderAreRefused) {
  struct TCase {
    const char* name;
    const char* file;
    TStringArray modList;
    const char* currentModPath;
  };
  // A refused name is taken out of the list while the others stay: "..\..\Outside, B" leaves B.
  // With nothing left, the list is one empty name, the same as for an empty entry.
  const TCase cases[] = {
      {"parent folder", "[Main]\r\nModName=..\\Outside", {""}, ""},
      {"parent then a mod", "[Main]\r\nModName=..\\..\\Outside, B", {"B"}, "Mods\\B\\"},
      {"forward slashes", "[Main]\r\nModName=../Outside", {""}, ""},
      {"below a mod", "[Main]\r\nModName=B\\Inner", {""}, ""},
      {"drive", "[Main]\r\nModName=C:Outside", {""}, ""},
      {"hidden", "[Main]\r\nModName=.B", {""}, ""},
      {"wildcard", "[Main]\r\nModName=B*", {""}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TProgramFolder folder("OptionsModsOutside");
    folder.MakeFolder("Mods/B/Inner");
    // Outside and Mods/B/Inner really exist, so a refusal comes from the form of the name and not
    // from a folder that can't be found.
    folder.MakeFolder("Outside/Config");
    folder.Write("User/Options_Game.ini", c.file);
    ::testing::internal::CaptureStderr();
    Options_LoadGameIni(folder.Data, folder.Engine("User\\"));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(folder.Data.ModList, c.modList);
    EXPECT_EQ(folder.Data.CurrentModPath, c.currentModPath);
    EXPECT_NE(errors.find("Options_Game.ini"), std::string::npos) << errors;
    EXPECT_NE(errors.find("IS NO FOLDER NAME"), std::string::npos) << errors;
    // The first line break must be the last character, which means exactly one line. Empty text
    // would pass this comparison too, as both sides would be npos, so the two searches above are
    // needed as well.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
  }
}

TEST(Options, ALaterCallKeepsTheOpenFileAndChoosesTheModsAgain) {
  TProgramFolder folder("OptionsAgain");
  folder.MakeFolder("Mods/A");
  folder.Write("User/Options_Game.ini", "[Main]\r\nModName=A");
  Options_LoadGameIni(folder.Data, folder.Engine("User\\"));
  EXPECT_EQ(folder.Data.CurrentModPath, "Mods\\A\\");
  TIniFile* opened = folder.Data.GameOptionsIni.get();
  // The change is made in memory and not saved, so the next call sees it only if it goes on using
  // the same open file.
  opened->WriteString("ModName", "");
  // The other folder passed here has no effect, because a file is already open: the pointer and
  // the user folder stay, and just the mod choice is made again.
  Options_LoadGameIni(folder.Data, folder.Engine("Other\\"));
  EXPECT_EQ(folder.Data.GameOptionsIni.get(), opened);
  EXPECT_EQ(folder.Data.UserFolder, folder.Engine("User\\"));
  EXPECT_TRUE(folder.Data.CurrentModPath.empty());
}

TEST(Options, AnUnwritableUserFolderStillGivesTheProgramCopy) {
  TProgramFolder folder("OptionsUnwritable");
  folder.Write("Options_Game.ini", "[Main]\r\nWho=program");
  // A plain file takes the place of the user folder, so the folder can't be created and the copy
  // can't be written.
  folder.Write("Blocked", "a file where the user folder should be");
  Engine_ClearErrorText();
  TIniFile ini;
  // The result reports the failed copy, yet the settings are loaded and can be read.
  EXPECT_FALSE(Options_OpenUserIni(ini, folder.Engine(), folder.Engine("Blocked\\")));
  ini.SelectSection("Main");
  EXPECT_EQ(ini.ReadString("Who"), "program");
  // Its file is the user's copy, never the program folder's.
  ini.WriteString("Who", "changed");
  // Saving fails because the target is still below the blocked path. Success here would mean that
  // the text had gone somewhere else.
  EXPECT_FALSE(ini.Save());
  EXPECT_EQ(ReadText(folder.Native("Options_Game.ini")), "[Main]\r\nWho=program");
  Engine_ClearErrorText();
}

}  // namespace

// The options of "Options_Game.ini" that the options screen edits: every key read and written, the
// integers held within their readers' ranges, hostile files read as defaults without a crash, and
// the file saved whole through a temporary file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Saves/Options.h"
#include "tests/support/TestSupport.h"

namespace {

// Expects the parse to succeed even for malformed text, so a bad file shows up as default values
// and not as a failed load. The same reference comes back so that the call can stand inside
// Options_Read(...). EXPECT is used because ASSERT cannot leave a function that returns a value.
TIniFile& Load(TIniFile& ini, const std::string& text) {
  EXPECT_TRUE(ini.LoadFromBuffer(text.data(), text.size()));
  return ini;
}

// A fresh TIniFile per call keeps keys and the selected section of one case out of the next.
TOptionState Read(const std::string& text) {
  TIniFile ini;
  TOptionState state = Options_StartingState();
  Options_Read(Load(ini, text), state);
  return state;
}

// A state with every value away from its default.
TOptionState Unusual() {
  TOptionState state;
  // Entries of rows that are no switch stay false. The round trips compare whole states, and a
  // true there has no switch text in the file to come back from.
  for (size_t i = 0; i < state.Switches.size(); ++i) state.Switches[i] = OptionRows[i].Kind == okSwitch;
  state.Difficulty = 4;
  // The two volumes differ so that a swap of the music and effects keys would be noticed.
  state.MusicVolume = 123;
  state.EffectsVolume = 987;
  state.ShadowsResolution = 4096;
  state.TextureQuality = 512;
  return state;
}

// Shadows must be one of three sizes, while texture quality may be any number from 256 to 4096, so
// a value such as 300 passes for the texture but not for the shadows.
void ExpectInRange(const TOptionState& s) {
  EXPECT_TRUE(s.Difficulty >= 1 && s.Difficulty <= 4) << s.Difficulty;
  EXPECT_TRUE(s.MusicVolume >= 0 && s.MusicVolume <= 1000) << s.MusicVolume;
  EXPECT_TRUE(s.EffectsVolume >= 0 && s.EffectsVolume <= 1000) << s.EffectsVolume;
  EXPECT_TRUE(s.ShadowsResolution == 1024 || s.ShadowsResolution == 2048 || s.ShadowsResolution == 4096)
      << s.ShadowsResolution;
  EXPECT_TRUE(s.TextureQuality >= 256 && s.TextureQuality <= 4096) << s.TextureQuality;
}

TEST(Options, TheTableNamesEachKeyOnceInTheScreensOrder) {
  // These rows pin the table to the enum: a row inserted or moved without its enumerator shifts
  // one of these keys.
  EXPECT_EQ(OptionRows[opHeroPath].Key, "Game_HeroPath");
  EXPECT_EQ(OptionRows[opDifficultyLevel].Key, "Game_DifficultyLevel");
  EXPECT_EQ(OptionRows[opShadowsResolution].Key, "Render_ShadowsResolution");
  // A row may have no key. Such a row is neither counted nor compared below, and the file holds
  // nothing for it.
  EXPECT_EQ(OptionRows[opInterfaceSize].Key, "");
  EXPECT_EQ(OptionRows[opActionNum].Key, "ActionNum");
  int32_t keys = 0;
  for (size_t i = 0; i < OptionRows.size(); ++i) {
    if (OptionRows[i].Key.empty()) continue;
    ++keys;
    // Comparing with later rows covers each pair once. A later empty key cannot match, because the
    // key on the left is not empty here.
    for (size_t j = i + 1; j < OptionRows.size(); ++j) EXPECT_NE(OptionRows[i].Key, OptionRows[j].Key);
  }
  // Adding or removing a row with a key means changing this count.
  EXPECT_EQ(keys, 26);
}

TEST(Options, EveryKeyIsWrittenAndReadBack) {
  const TOptionState written = Unusual();
  TIniFile ini;
  // Global_Language is not in the table, so it shows whether writing leaves keys of others alone.
  Load(ini, "[Main]\r\nGlobal_Language=rus\r\n");
  Options_Write(ini, written);
  const std::string bytes = ini.SaveToBuffer();
  // The written ini is turned into bytes and parsed by a second one, so the saved text itself is
  // tested and not just the values held in memory.
  TIniFile again;
  Load(again, bytes);
  ASSERT_TRUE(again.SelectSection("Main"));
  for (size_t i = 0; i < OptionRows.size(); ++i) {
    const TOptionRow& row = OptionRows[i];
    if (row.Key.empty()) continue;
    std::string expected;
    // The expected text follows from the row's kind and the values in Unusual(). A row with a key
    // but of kind okNone would be expected to read as empty.
    switch (row.Kind) {
      case okSwitch:
        expected = "Yes";
        break;
      case okDifficulty:
        expected = "4";
        break;
      case okVolume:
        // Both volumes share one kind, so the row's index tells them apart.
        expected = i == opMusicVolume ? "123" : "987";
        break;
      case okShadows:
        expected = "4096";
        break;
      case okTexture:
        expected = "512";
        break;
      case okNone:
        break;
    }
    EXPECT_EQ(again.ReadString(row.Key), expected) << row.Key;
  }
  EXPECT_EQ(again.ReadString("Global_Language"), "rus");
  EXPECT_EQ(Read(bytes), written);

  // And the other way: every switch written "No".
  TOptionState off = written;
  off.Switches.fill(false);
  // Writes over the ini that already holds "Yes" for each switch, so the old text has to be
  // replaced and not joined by a second line.
  Options_Write(ini, off);
  Load(again, ini.SaveToBuffer());
  ASSERT_TRUE(again.SelectSection("Main"));
  for (const TOptionRow& row : OptionRows)
    if (row.Kind == okSwitch) {
      EXPECT_EQ(again.ReadString(row.Key), "No") << row.Key;
    }
  EXPECT_EQ(Read(ini.SaveToBuffer()), off);
}

TEST(Options, IntegersAreHeldInTheirReadersRanges) {
  struct TCase {
    const char* Key;
    const char* Text;  // nullptr: the key is absent
    int32_t Expected;
    // A pointer to member lets one table serve all five integers; the loop reads the field with
    // .*c.Field.
    int32_t TOptionState::*Field;
  };
  // Out-of-range values are treated in two ways. Difficulty and texture quality fall back to their
  // defaults (7 gives 2, 4097 gives 1024), while volumes are clamped to the nearer end (1001 gives
  // 1000, -5 gives 0). Shadows also accept the short forms 1, 2 and 3 for 1024, 2048 and 4096;
  // another number, such as 512, gives 2048.
  const TCase cases[] = {
      {"Game_DifficultyLevel", "7", 2, &TOptionState::Difficulty},
      {"Game_DifficultyLevel", "0", 2, &TOptionState::Difficulty},
      {"Game_DifficultyLevel", "-3", 2, &TOptionState::Difficulty},
      {"Game_DifficultyLevel", "1", 1, &TOptionState::Difficulty},
      {"Game_DifficultyLevel", "4", 4, &TOptionState::Difficulty},
      {"Game_DifficultyLevel", nullptr, 2, &TOptionState::Difficulty},
      {"Render_ShadowsResolution", "1", 1024, &TOptionState::ShadowsResolution},
      {"Render_ShadowsResolution", "2", 2048, &TOptionState::ShadowsResolution},
      {"Render_ShadowsResolution", "3", 4096, &TOptionState::ShadowsResolution},
      {"Render_ShadowsResolution", "1024", 1024, &TOptionState::ShadowsResolution},
      {"Render_ShadowsResolution", "4096", 4096, &TOptionState::ShadowsResolution},
      {"Render_ShadowsResolution", "512", 2048, &TOptionState::ShadowsResolution},
      {"Render_ShadowsResolution", nullptr, 2048, &TOptionState::ShadowsResolution},
      {"Render_TextureQuality", "100", 1024, &TOptionState::TextureQuality},
      {"Render_TextureQuality", "256", 256, &TOptionState::TextureQuality},
      {"Render_TextureQuality", "4096", 4096, &TOptionState::TextureQuality},
      {"Render_TextureQuality", "4097", 1024, &TOptionState::TextureQuality},
      {"Render_TextureQuality", nullptr, 1024, &TOptionState::TextureQuality},
      {"Music_MusicVolume", "700", 700, &TOptionState::MusicVolume},
      {"Music_MusicVolume", nullptr, 0, &TOptionState::MusicVolume},
      {"Music_MusicVolume", "1001", 1000, &TOptionState::MusicVolume},
      {"Music_VolumeEffects", "-5", 0, &TOptionState::EffectsVolume},
      {"Music_VolumeEffects", "1000", 1000, &TOptionState::EffectsVolume},
  };
  for (const TCase& c : cases) {
    // For an absent key the file still has a [Main] section with an unrelated key, so the missing
    // key is tested and not the missing section.
    const std::string file =
        c.Text != nullptr ? std::string("[Main]\r\n") + c.Key + "=" + c.Text + "\r\n" : "[Main]\r\nX=1\r\n";
    EXPECT_EQ(Read(file).*c.Field, c.Expected) << c.Key << "=" << (c.Text ? c.Text : "(absent)");
  }
}

TEST(Options, SwitchesAreReadByTheirFirstLetter) {
  // Leading blanks are skipped, then y or t in either case means on. Everything else is off,
  // including "1", "on" and an empty value.
  const std::pair<const char*, bool> cases[] = {
      {"Yes", true}, {"yes", true}, {"Y", true}, {"true", true}, {"T", true},  {"  yes", true},
      {"1", false},  {"No", false}, {"", false}, {"on", false},  {"x", false}, {"false", false},
  };
  for (const auto& [text, expected] : cases) {
    const TOptionState s = Read(std::string("[Main]\r\nAutoSave=") + text + "\r\n");
    EXPECT_EQ(s.Switches[opAutoSave], expected) << '"' << text << '"';
  }
}

TEST(Options, WithoutTheMainSectionEveryOptionTakesItsDefault) {
  // The same keys in another section must not be taken for the options.
  for (const char* file :
       {"", "[Arenas]\r\nAutoSave=Yes\r\nGame_DifficultyLevel=4\r\nMusic_MusicVolume=900\r\n",
        "AutoSave=Yes\r\nMusic_MusicVolume=900\r\n"}) {
    TIniFile ini;
    Load(ini, file);
    // Leaves another section selected before the read. If the reader failed to find [Main] and
    // read on regardless, it would pick up the values of [Arenas].
    ini.SelectSection("Arenas");
    // Starting from values away from the defaults proves that the read sets each field, and does
    // not just leave what was there.
    TOptionState s = Unusual();
    Options_Read(ini, s);
    TOptionState defaults;
    EXPECT_EQ(s, defaults) << file;
  }
}

TEST(Options, HostileFilesGiveValuesInRangeAndNeverCrash) {
  // The numbers overflow 32 or 64 bits; 2147483648 and -2147483649 lie one step outside the 32-bit
  // range. The string with NUL bytes needs its explicit length of 50, or it would end at the first
  // NUL; it stops right after "Yes", leaving the last line without an end. Its literal is split so
  // that the digits 00 are not taken into the escape before them.
  std::vector<std::string> files = {
      "[Main]\r\nGame_DifficultyLevel=99999999999999999999999\r\nMusic_MusicVolume=-99999999999999\r\n"
      "Music_VolumeEffects=4294967296000\r\nRender_ShadowsResolution=2147483648\r\n"
      "Render_TextureQuality=-2147483649\r\n",
      "[Main]\r\nGame_DifficultyLevel=3x\r\nMusic_MusicVolume=1e9\r\nRender_TextureQuality=,,,\r\n",
      "[Main]\r\nMusic_MusicVolume=\"500\r\nAutoSave=\r\n=Yes\r\n[Main\r\n",
      std::string("[Main]\r\nMusic_MusicVolume=5\0\0\0"
                  "00\r\nUseTutorial=\0Yes\r\n",
                  50),
      "[Main]\r\nMusic_MusicVolume=" + std::string(1 << 20, '9') + "\r\n",
  };
  std::mt19937 random(20261214);  // fixed: the same bytes on every run
  for (int32_t n = 0; n < 20; ++n) {
    // The section header comes first so that random lines can land among the options instead of
    // being skipped as text outside [Main].
    std::string bytes = "[Main]\r\n";
    for (int32_t i = 0; i < 2000; ++i) bytes += static_cast<char>(random() & 0xFF);
    files.push_back(bytes);
  }
  for (const std::string& file : files) {
    // The trace is cut to 60 characters because one of the files is over a megabyte long.
    SCOPED_TRACE(file.substr(0, 60));
    const TOptionState s = Read(file);
    ExpectInRange(s);
    // What was read writes back and reads the same.
    TIniFile ini;
    // The values are written into the hostile file itself, so the writer must cope with its broken
    // lines and still leave text that reads back the same.
    Load(ini, file);
    Options_Write(ini, s);
    EXPECT_EQ(Read(ini.SaveToBuffer()), s);
  }
}

TEST(Options, AVolumeBarPositionRoundsToTheNearestThousandth) {
  // Positions outside 0 to 1 are clamped and NaN gives 0. NaN needs its own answer, since
  // converting it to an integer is undefined in C++.
  const std::pair<float, int32_t> cases[] = {
      {0.7505f, 751},
      {0.7f, 700},
      {0.5f, 500},
      {0.0f, 0},
      {1.0f, 1000},
      {0.0004f, 0},
      {0.0006f, 1},
      {0.9996f, 1000},
      {-0.2f, 0},
      {1.7f, 1000},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& [position, volume] : cases)
    EXPECT_EQ(Option_VolumeFromPosition(position), volume) << position;
  // Every position the bar's own volumes give comes back as that volume.
  for (int32_t volume = 0; volume <= 1000; ++volume)
    ASSERT_EQ(Option_VolumeFromPosition(static_cast<float>(volume) / 1000), volume);
}

TEST(Options, SavingWritesTheWholeFileThroughATemporaryOne) {
  TTestFolder folder("tv_options");
  const std::string path = folder.File("Options_Game.ini");
  // The unnamed stream is destroyed at the end of this statement, which closes the file before the
  // ini loads it.
  std::ofstream(path, std::ios::binary) << "[Main]\r\n// kept\r\nGlobal_Language=eng\r\nAutoSave=No\r\n"
                                           "\r\n[Arenas]\r\nCastle=27000\r\n";
  TIniFile ini;
  // The ini keeps the path it was loaded from; Options_Save is given no other.
  ASSERT_TRUE(ini.Load(NativeToEnginePath(path)));
  TOptionState state = Unusual();
  state.Switches[opAutoSave] = true;
  ASSERT_TRUE(Options_Save(ini, state));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The comment, the foreign key and the other section must survive, because saving edits the
  // loaded text and does not write a new file from the table.
  EXPECT_NE(bytes.find("// kept"), std::string::npos);
  EXPECT_NE(bytes.find("Global_Language=eng"), std::string::npos);
  EXPECT_NE(bytes.find("AutoSave=Yes"), std::string::npos);
  EXPECT_NE(bytes.find("[Arenas]\r\nCastle=27000"), std::string::npos);
  EXPECT_EQ(Read(bytes), state);
  std::vector<std::string> names;
  // Lists the whole folder, so a leftover is found whatever its name.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Options_Game.ini"}) << "a temporary file was left";

  // A file that cannot be written is reported, and nothing else happens.
  Engine_ClearErrorText();
  TIniFile lost;
  const std::string text = "[Main]\r\n";
  // The folder "gone" was not created, so the write has to fail. The path is handed over with the
  // buffer because no file is there to load.
  ASSERT_TRUE(lost.LoadFromBuffer(text.data(), text.size(),
                                  NativeToEnginePath(folder.File("gone/Options_Game.ini"))));
  EXPECT_FALSE(Options_Save(lost, state));
  EXPECT_NE(Engine_ErrorText().find("Options_Game.ini"), std::string::npos);
  Engine_ClearErrorText();
}

TEST(Options, TheGameWideSwitchesFollowTheirRows) {
  TOptionState state;
  state.Switches[opAutoSave] = true;
  state.Switches[opTimeLiturgia] = true;
  Options_SetSwitches(state);
  // The order here is that of the fields in TOptionSwitches: automatic saving comes first and
  // opTimeLiturgia fifth.
  EXPECT_EQ(OptionSwitches, (TOptionSwitches{true, false, false, false, true}));
  state = Options_StartingState();
  // This state begins with Options_StartingState and not with a default TOptionState, so the
  // values expected below also depend on what the starting state turns on.
  state.Switches[opCascadeBattle] = state.Switches[opIndividualSort] = true;
  Options_SetSwitches(state);
  EXPECT_EQ(OptionSwitches, (TOptionSwitches{false, true, true, true, false}));
  // OptionSwitches is a global; resetting it keeps these values out of later tests.
  OptionSwitches = {};
}

}  // namespace

/*
 * Checks how the editor's settings file is read, repaired and written back. The tests load ini
 * text into a settings object and pass its ini to free functions, which fill option structures and
 * append a line to an error list for each refused value. One bad value costs only itself, but a
 * file that fails as a whole leaves the earlier content in place. The last tests cover saving per
 * user, language choice and the file shipped with the editor.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/Option/EditorSettings.h"
#include "tests/support/TestSupport.h"

namespace {

// Returns a reference into the settings object, which must outlive it. EXPECT is used because a
// gtest ASSERT cannot stand in a function that returns a value.
TIniFile& LoadText(TEditorSettings& settings, const std::string& text) {
  EXPECT_TRUE(settings.LoadFromBuffer(text, "Options_RavOzav.ini")) << settings.Message();
  return settings.Ini();
}

TEST(EditorSettings, OptionValuesOutsideTheirControlsGiveOneErrorLineAndTheDefault) {
  struct TCase {
    const char* Line;
    int32_t FieldView, CameraDeclination, MaxProgress;
    const char* ErrorPart;  // empty: no error
  };
  // Without a usable value the options hold 0, 0 and 58. A refused text is repeated in the error
  // line exactly as written.
  const TCase cases[] = {
      {"FieldView=45", 45, 0, 58, ""},
      {"FieldView=45.0", 45, 0, 58, ""},
      {"FieldView=500", 0, 0, 58, "FieldView=500"},
      {"FieldView=-3", 0, 0, 58, "FieldView=-3"},
      {"CameraDeclination=45", 0, 45, 58, ""},
      {"CameraDeclination=10", 0, 0, 58, "CameraDeclination=10"},
      {"CameraDeclination=76", 0, 0, 58, "CameraDeclination=76"},
      // Wrapping parsers would read these as numbers in range.
      {"CameraDeclination=4294967341", 0, 0, 58, "CameraDeclination=4294967341"},
      {"CameraDeclination=45abc", 0, 0, 58, "CameraDeclination=45abc"},
      {"MaxProgress=120", 0, 0, 120, ""},
      {"MaxProgress=0", 0, 0, 58, "MaxProgress=0"},
      {"MaxProgress=99999999999999999999999", 0, 0, 58, "MaxProgress=99999999999999999999999"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TEditorSettings settings;
    TIniFile& ini = LoadText(settings, std::string("[Option]\r\nBlockCamera=Yes\r\n") + c.Line + "\r\n");
    TEditorOptions options;
    TStringArray errors;
    EditorSettings_ReadOptions(ini, options, errors);
    EXPECT_EQ(options.FieldView, c.FieldView);
    EXPECT_EQ(options.CameraDeclination, c.CameraDeclination);
    EXPECT_EQ(options.MaxProgress, c.MaxProgress);
    // Comes from the line before the tested one and shows that a bad value does not stop the
    // others.
    EXPECT_TRUE(options.BlockCamera);
    if (*c.ErrorPart == 0) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.ErrorPart), std::string::npos) << errors[0];
    }
  }
}

TEST(EditorSettings, DefaultScalesOutsideTheirRangeGiveOneErrorLineAndTheEditorsScale) {
  struct TCase {
    const char* Line;
    float Building;
    const char* ErrorPart;  // empty: no error
  };
  // Dot and comma both work as decimal sign. An empty value gives 0 without an error, while a
  // refused one gives the editor's 0.5. The blank after "=0 " makes sure the reported value ends
  // there.
  const TCase cases[] = {
      {"DefBuildingScale=0.8", 0.8f, ""},
      {"DefBuildingScale=0,8", 0.8f, ""},
      {"DefBuildingScale=", 0.0f, ""},  // as a missing key
      {"DefBuildingScale=0", 0.5f, "DefBuildingScale=0 "},
      {"DefBuildingScale=-2", 0.5f, "DefBuildingScale=-2"},
      {"DefBuildingScale=1e999", 0.5f, "DefBuildingScale=1e999"},
      {"DefBuildingScale=1e+30", 0.5f, "DefBuildingScale=1e+30"},
      {"DefBuildingScale=nan", 0.5f, "DefBuildingScale=nan"},
      {"DefBuildingScale=0.5kg", 0.5f, "DefBuildingScale=0.5kg"},
      {"DefBuildingScale=100.5", 0.5f, "DefBuildingScale=100.5"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TEditorSettings settings;
    // The tree and army scales are wrong in every round, so two errors are the base count. The
    // building's error comes first and the army's last, which the checks on errors[0] and
    // errors.back() rely on.
    TIniFile& ini =
        LoadText(settings, std::string("[Option]\r\n") + c.Line +
                               "\r\nDefObjectScale=0.65\r\nDefTreeScale=-1\r\nDefArmyScale=inf\r\n");
    TEditorOptions options;
    TStringArray errors;
    EditorSettings_ReadOptions(ini, options, errors);
    EXPECT_FLOAT_EQ(options.DefBuildingScale, c.Building);
    EXPECT_FLOAT_EQ(options.DefObjectScale, 0.65f);
    EXPECT_FLOAT_EQ(options.DefTreeScale, DefTreeScaleDefault);
    EXPECT_FLOAT_EQ(options.DefArmyScale, DefArmyScaleDefault);
    ASSERT_EQ(errors.size(), *c.ErrorPart ? 3u : 2u);
    EXPECT_NE(errors.back().find("DefArmyScale=inf"), std::string::npos) << errors.back();
    if (*c.ErrorPart) {
      EXPECT_NE(errors[0].find(c.ErrorPart), std::string::npos) << errors[0];
    }
  }
}

TEST(EditorSettings, LightItemsOutsideSixteenBitsGiveTheirDefaultsAndAnErrorLine) {
  // The first item is larger than 16 bits and must still be taken as it is; the limit applies to
  // the later ones.
  std::string values = "SunDD=" + std::to_string(0x123456);
  // Items count from 1 in the file and in the error lines, but from 0 in the array: item 17 is
  // items[16]. 40000 is above 32767 and refused, -32768 is the lowest value allowed, and "x" is no
  // number.
  for (int item = 2; item <= LightItemCount; ++item)
    values += "," + std::string(item == 17 ? "40000" : item == 36 ? "-32768" : item == 40 ? "x" : "7");
  TEditorSettings settings;
  TIniFile& ini = LoadText(settings, "[MapLight]\r\nMode=SunDD,SunNN\r\n" + values + "\r\n");
  TStringArray errors;
  const TLightItems items = EditorSettings_ReadLightSet(ini, "SunDD", errors);
  EXPECT_EQ(items[0], 0x123456);
  EXPECT_EQ(items[1], 7);
  EXPECT_EQ(items[16], 200);  // fog width default
  EXPECT_EQ(items[35], -32768);
  EXPECT_EQ(items[39], 100);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("SunDD item 17=40000"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("SunDD item 40=x"), std::string::npos) << errors[1];

  errors.clear();
  // SunNN is listed as a mode but has no line of its own, which gives the defaults and is not an
  // error.
  EXPECT_EQ(EditorSettings_ReadLightSet(ini, "SunNN", errors), LightItemDefaults);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(EditorSettings_LightModes(ini), (TStringArray{"SunDD", "SunNN"}));
}

TEST(EditorSettings, AHostileFileIsRefusedWholeAndThePreviousContentStays) {
  TEditorSettings settings;
  LoadText(settings, "[Option]\r\nFieldView=33\r\n");
  // The length is passed explicitly below, because a string built from the pointer alone would end
  // at the embedded zero byte and look like a valid file.
  const char binary[] = "[Option]\r\nFieldView=10\0\x01\x02";
  const std::string hostile[] = {
      std::string(binary, sizeof binary - 1),
      "[Option]\r\nFieldView=" + std::string(10 * 1024 * 1024, '7') + "\r\n",
      "[Option]\r\n" + std::string(TEditorSettings::MaxFileSize + 1, '\n'),
  };
  for (const std::string& bytes : hostile) {
    EXPECT_FALSE(settings.LoadFromBuffer(bytes, "Options_RavOzav.ini"));
    EXPECT_NE(settings.Message().find("Options_RavOzav.ini"), std::string::npos);
    TEditorOptions options;
    TStringArray errors;
    // FieldView is still 33 from the first load, so a refused text has replaced nothing, not even
    // the part before the bad bytes.
    EditorSettings_ReadOptions(settings.Ini(), options, errors);
    EXPECT_EQ(options.FieldView, 33);
  }
  TTestFolder folder("editor_settings");
  EXPECT_FALSE(settings.Load(folder.File("missing.ini")));
  EXPECT_NE(settings.Message().find("missing.ini"), std::string::npos);
}

TEST(EditorSettings, EachUserKeepsHisLastFileAndClosingWritesBack) {
  TTestFolder folder("editor_settings");
  const std::string path = folder.File("Options_RavOzav.ini");
  {
    // This object is gone before the second one loads, so what is read afterwards can only come
    // from the saved file.
    TEditorSettings settings;
    TIniFile& ini = LoadText(settings, "; kept comment\r\n[Option]\r\nFieldView=45\r\n");
    EditorSettings_SetCurrentFile(ini, "anna", "/maps/A.Zvl");
    EditorSettings_SetCurrentFile(ini, "boris", "/maps/B.Zvl");
    // The angle is passed in radians and stored in degrees: 0.7330383 becomes 42 and replaces the
    // 45 above.
    EditorSettings_WriteClosing(ini, 61, 800, 600, 0.7330383f);  // 42 degrees
    settings.Ini().Save(path);
  }
  TEditorSettings settings;
  ASSERT_TRUE(settings.Load(path)) << settings.Message();
  EXPECT_EQ(EditorSettings_CurrentFile(settings.Ini(), "anna"), "/maps/A.Zvl");
  EXPECT_EQ(EditorSettings_CurrentFile(settings.Ini(), "boris"), "/maps/B.Zvl");
  EXPECT_EQ(EditorSettings_CurrentFile(settings.Ini(), "carl"), "");
  TEditorOptions options;
  TStringArray errors;
  EditorSettings_ReadOptions(settings.Ini(), options, errors);
  // The streamed part runs only when the check fails, so errors[0] is not touched on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(options.FieldView, 42);
  EXPECT_EQ(options.MaxProgress, 61);
  EXPECT_EQ(options.EventWindowWidth, 800);
  EXPECT_EQ(options.EventWindowHeight, 600);
  EXPECT_NE(settings.Ini().SaveToBuffer().find("; kept comment"), std::string::npos);

  TScopedEnv username("USERNAME", "anna");
  TScopedEnv user("USER", "boris");
  // USERNAME wins over USER, which is used once the first is unset.
  EXPECT_EQ(EditorSettings_UserName(), "anna");
  TScopedEnv noUsername("USERNAME", nullptr);
  EXPECT_EQ(EditorSettings_UserName(), "boris");
}

TEST(EditorSettings, TextLanguageAndItsFallback) {
  // The match is exact and in lower case, so "Rus" counts as unknown and gives 1. An empty value
  // gives the default passed in, here 5. "por" also gives 1, although Por has a code of its own at
  // index 6.
  const std::pair<const char*, int> values[] = {{"rus", 0}, {"eng", 1}, {"ita", 1}, {"por", 1}, {"bel", 4},
                                                {"pol", 7}, {"ukr", 8}, {"", 5},    {"Rus", 1}};
  for (const auto& [value, index] : values) EXPECT_EQ(EditorLanguage_FromOptions(value, 5), index) << value;
  for (int i = 0; i < EditorLanguageCount; ++i)
    EXPECT_EQ(EditorLanguage_Fallback(i), i == 0 || i == 4 || i == 8 ? 0 : 1) << i;
  EXPECT_EQ(EditorLanguage_Code(6), "Por");
}

TEST(EditorSettings, TheShippedFileReadsWithoutErrors) {
  TEditorSettings settings;
  ASSERT_TRUE(settings.Load(TV_SOURCE_DIR "/data/Options_RavOzav.ini")) << settings.Message();
  TIniFile& ini = settings.Ini();
  TEditorOptions options;
  TStringArray errors;
  EditorSettings_ReadOptions(ini, options, errors);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_GE(options.CameraDeclination, CameraDeclinationMin);
  // Zero is what a missing or refused value leaves behind, so this shows that the key is there.
  EXPECT_GT(options.FieldView, 0);
  for (const std::string& code : EditorSettings_TextureMap(ini)) {
    ASSERT_EQ(code.size(), 3u);
    // A code is one character followed by a two-digit slot from 1 to 16. std::stoi throws on text
    // without a number, which also fails the test.
    const int slot = std::stoi(code.substr(1));
    EXPECT_TRUE(slot >= 1 && slot <= 16) << code;
  }
  const auto colours = EditorSettings_TextureColors(ini);
  for (size_t i = 0; i < colours.size(); ++i) EXPECT_NE(colours[i], 0) << TextureColorKeys[i];
  const TStringArray modes = EditorSettings_LightModes(ini);
  EXPECT_EQ(modes.size(), 19u);
  for (const std::string& mode : modes) {
    // Selected anew in each round, because the read below may change the selection. The key has to
    // be checked separately, since a mode without a line gives defaults and no error.
    ASSERT_TRUE(ini.SelectSection("MapLight"));
    EXPECT_TRUE(ini.KeyExists(mode)) << mode;
    EditorSettings_ReadLightSet(ini, mode, errors);
  }
  EXPECT_TRUE(errors.empty()) << errors[0];
}

}  // namespace

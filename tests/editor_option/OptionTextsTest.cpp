/*
 * Parses editor language files and checks what the reader makes of them. Small texts in memory are
 * read through a layout chosen by component kind and form, giving caption, hint, label or items.
 * Files on disk then go through the loading function, where a refused file must leave the loaded
 * texts alone. Last, the two shipped language files are checked against the required keys and
 * against each other. Reads go to the section selected in the TIniFile, so SelectSection has to
 * come before them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "editor/Option/EditorSettings.h"
#include "editor/Option/EditorTexts.h"
#include "tests/support/TestSupport.h"

namespace {

// Uses EXPECT because ASSERT needs a function returning void. A text that fails to parse marks the
// test failed, but the caller carries on.
TIniFile& LoadTexts(TIniFile& ini, const std::string& text) {
  EXPECT_TRUE(ini.LoadFromBuffer(text.data(), text.size()));
  return ini;
}

TEST(EditorTexts, TheValueIsLaidOutByTheComponentKind) {
  TIniFile ini;
  LoadTexts(
      ini,
      "[MainWindow]\r\nMiHead=/Tools\r\nsbLoad=Open a map,Open\r\nsCheck=Caption,with comma\r\n"
      "TrackBarSize=Brush size\r\nEditName=Name\r\nComboBoxSize=Small,,Large\r\nComboBoxSize_Label=Size\r\n"
      "ComboBoxOrient=North,East\r\n");
  ASSERT_TRUE(ini.SelectSection("MainWindow"));
  // A key read with the layout of one kind and form, and the texts expected from it.
  struct TCase {
    const char* Key;
    TComponentKind Kind;
    TFormKind Form;
    std::u16string Caption, Hint;
    bool Disabled;
  };
  // The same value is split differently by kind and form. "Open a map,Open" gives the main
  // window's speed button the second item as caption and the first as hint, while the bit button
  // in the options form takes them the other way round. "Caption,with comma" stays whole for a
  // check box on the main form but splits at the comma on the options form. The slash before
  // "Tools" is dropped and sets Disabled.
  const TCase cases[] = {
      {"MiHead", TComponentKind::MenuItem, TFormKind::Main, u"Tools", u"", true},
      {"sbLoad", TComponentKind::SpeedButton, TFormKind::Main, u"Open", u"Open a map", false},
      {"sbLoad", TComponentKind::BitButton, TFormKind::Options, u"Open a map", u"Open", false},
      {"sCheck", TComponentKind::CheckBox, TFormKind::Main, u"Caption,with comma", u"", false},
      {"sCheck", TComponentKind::CheckBox, TFormKind::Options, u"Caption", u"with comma", false},
      {"TrackBarSize", TComponentKind::TrackBar, TFormKind::Main, u"", u"Brush size", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    const TComponentTexts t = EditorTexts_Read(ini, c.Key, EditorTexts_Layout(c.Kind, c.Form));
    EXPECT_TRUE(t.Found);
    EXPECT_EQ(t.Caption, c.Caption);
    EXPECT_EQ(t.Hint, c.Hint);
    EXPECT_EQ(t.Disabled, c.Disabled);
  }
  // The empty braces give the form kind with value zero. The value of an edit field becomes its
  // label.
  const TComponentTexts edit =
      EditorTexts_Read(ini, "EditName", EditorTexts_Layout(TComponentKind::MaskEdit, {}));
  EXPECT_TRUE(edit.HasLabel);
  EXPECT_EQ(edit.Label, u"Name");
  // An empty second item ends the entries.
  const TComponentTexts size =
      EditorTexts_Read(ini, "ComboBoxSize", EditorTexts_Layout(TComponentKind::ComboBox, TFormKind::Main));
  // "Small,,Large" yields Small alone: Large stands behind the empty item and is not reached.
  EXPECT_EQ(size.Items, std::vector<std::u16string>{u"Small"});
  // The label of a combo box comes from a second key, the box's own key with "_Label" added.
  // ComboBoxOrient has no such key here, so HasLabel stays false for it.
  EXPECT_EQ(size.Label, u"Size");
  const TComponentTexts orient =
      EditorTexts_Read(ini, "ComboBoxOrient", EditorTexts_Layout(TComponentKind::ComboBox, TFormKind::Main));
  EXPECT_EQ(orient.Items.size(), 2u);
  EXPECT_FALSE(orient.HasLabel);
  EXPECT_FALSE(EditorTexts_Read(ini, "Missing", TTextLayout::Caption).Found);
}

// Counts the items of a value in the selected section. Items are numbered from 1 and the first
// empty one ends the count, so a gap hides whatever follows it. A missing key counts as 0.
int32_t ItemCount(TIniFile& ini, const char* key) {
  int32_t count = 0;
  while (!ini.ReadString(key, count + 1).empty()) ++count;
  return count;
}

TEST(EditorTexts, AFileThatIsNoTextFileLeavesTheTextsAsTheyWere) {
  TTestFolder folder("editor_texts");
  const std::string good = folder.File("RavOzavText.Eng");
  // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
  // load below opens the file.
  std::ofstream(good) << "[MainWindow]\r\nCaption=Editor\r\n";
  TIniFile texts;
  std::string message;
  ASSERT_TRUE(EditorTexts_Load(texts, good, message)) << message;
  // Three ways to be refused: control bytes, a line of 10 MB, and no MainWindow section. The
  // length 24 is 12 for the header, 2 for the line end, 8 for "Caption=" and the two bytes after
  // it; without it the string would end at the zero byte.
  const std::pair<std::string, std::string> bad[] = {
      {"binary.Eng", std::string("[MainWindow]\r\nCaption=\0\x7F", 24)},
      {"long.Eng", "[MainWindow]\r\nCaption=" + std::string(10 * 1024 * 1024, 'x')},
      {"nosection.Eng", "[Options]\r\nCaption=Options\r\n"},
  };
  for (const auto& [name, bytes] : bad) {
    std::ofstream(folder.File(name), std::ios::binary) << bytes;
    EXPECT_FALSE(EditorTexts_Load(texts, folder.File(name), message)) << name;
    EXPECT_NE(message.find(name), std::string::npos) << message;
  }
  EXPECT_FALSE(EditorTexts_Load(texts, folder.File("missing.Eng"), message));
  EXPECT_EQ(message, "No configuration files " + folder.File("missing.Eng"));
  // The same object went through every refused load above, so finding "Editor" here shows that
  // none of them replaced its contents.
  ASSERT_TRUE(texts.SelectSection("MainWindow"));
  EXPECT_EQ(texts.ReadString("Caption", -1), "Editor");
}

// Section and key names of a file, as written.
std::map<std::string, std::set<std::string>> KeysOf(const char* path) {
  TIniFile ini;
  EXPECT_TRUE(ini.Load(path));
  std::map<std::string, std::set<std::string>> keys;
  for (int32_t s = 0; s < ini.SectionCount(); ++s) {
    ini.SelectSectionIndex(s);
    // Taking the reference creates the entry at once, so a section without keys still counts in
    // the comparison of the two files.
    auto& names = keys[ini.SectionName(s)];
    for (int32_t k = 0; k < ini.KeyCount(); ++k) {
      const std::string line = ini.NextLine();
      // Cuts "Caption=Editor" to "Caption". A line without an equals sign goes in whole, and a
      // repeated key is held once.
      if (!line.empty() && line[0] != ';') names.insert(line.substr(0, line.find('=')));
    }
  }
  return keys;
}

// Every key the editor's forms look up, in both shipped languages, and the two files with the
// same keys.
TEST(EditorTexts, BothLanguagesHaveEveryKey) {
  const char* freeKeys[] = {"Caption",
                            "CaptionMod",
                            "CaptionDefaultName",
                            "CaptionLoad",
                            "CaptionSave",
                            "CaptionCrop",
                            "CaptionAutoSave",
                            "CaptionErrorSave",
                            "CaptionNew",
                            "CaptionGenerate",
                            "CaptionGenerate3D",
                            "CaptionGenerateInfo",
                            "CaptionReadOnly",
                            "CaptionStartPoint",
                            "CaptionIconTextureGeneration",
                            "CaptionIconTreeGeneration",
                            "CaptionIconBuildingGeneration",
                            "CaptionIconObjectGeneration",
                            "CaptionIconArmyGeneration",
                            "CaptionIconCoatGeneration",
                            "CaptionIconItemGeneration",
                            "CaptionIconUnitGeneration",
                            "CaptionSizeMap",
                            "NotSelect",
                            "None",
                            "CreateMod",
                            "EnterModName",
                            "ResultText",
                            "Error",
                            "ErrorUnits",
                            "StatusBar_Position",
                            "StatusBar_Distance",
                            "StatusBar_Declination",
                            "StatusBar_Rotate",
                            "StatusBar_FieldView",
                            "StatusBar_Arena",
                            "StatusBar_Speed",
                            "StatusBar_Angle",
                            "MapFile",
                            "ChangeNotSave",
                            "ExitQuestion",
                            "ErrorSize",
                            "ComboBoxLightMode"};
  // Section names with the keys that must have a non-empty value there. A key added to a form's
  // lookups belongs in this table too.
  const std::pair<const char*, std::vector<const char*>> required[] = {
      {"MainWindow", std::vector<const char*>(std::begin(freeKeys), std::end(freeKeys))},
      {"Options", {"Caption"}},
      {"About", {"LabelName", "LabelAbout", "LabelVer", "bbClose"}},
      {"Workshop",
       {"Caption", "StrAllOk", "SrrPackDataError", "StrWriteDataError", "StrShareDataError",
        "StrPublishDataError"}},
      {"EditStory", {"GroupDef"}},
  };
  TIniFile eng, rus;
  ASSERT_TRUE(eng.Load(TV_SOURCE_DIR "/data/Config/Eng/RavOzavText.Eng"));
  ASSERT_TRUE(rus.Load(TV_SOURCE_DIR "/data/Config/Rus/RavOzavText.Rus"));
  for (TIniFile* file : {&eng, &rus}) {
    for (const auto& [section, keys] : required) {
      ASSERT_TRUE(file->SelectSection(section)) << section;
      for (const char* key : keys) EXPECT_FALSE(file->ReadString(key, -1).empty()) << section << " " << key;
    }
    // The loop above leaves its last section selected, so MainWindow has to be selected again
    // before its items are counted.
    ASSERT_TRUE(file->SelectSection("MainWindow"));
    EXPECT_EQ(ItemCount(*file, "CaptionSizeMap"), 5);
    EXPECT_EQ(ItemCount(*file, "ResultText"), 2);
    // Must agree with the 19 light sets checked at the end of this test; adding a light set means
    // changing both numbers and both language files.
    EXPECT_EQ(ItemCount(*file, "ComboBoxLightMode"), 19);
    ASSERT_TRUE(file->SelectSection("EditStory"));
    EXPECT_EQ(ItemCount(*file, "GroupDef"), 12);
  }
  // The same sections and keys in both.
  EXPECT_EQ(KeysOf(TV_SOURCE_DIR "/data/Config/Eng/RavOzavText.Eng"),
            KeysOf(TV_SOURCE_DIR "/data/Config/Rus/RavOzavText.Rus"));
  // The light chooser has an entry per light set of "Mode".
  TEditorSettings settings;
  ASSERT_TRUE(settings.Load(TV_SOURCE_DIR "/data/Options_RavOzav.ini"));
  EXPECT_EQ(EditorSettings_LightModes(settings.Ini()).size(), 19u);
}

}  // namespace

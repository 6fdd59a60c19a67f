/*
 * Checks how language texts reach the widgets of a form and how the options dialog passes its
 * values on. The text tests build small forms by hand, because object name and widget class
 * together decide which key is read and where its parts go. The dialog tests load the shipped
 * language files, let a driver operate the modal dialog, then compare the run state and the
 * written ini file. Text lookups work on the section selected last, so a section is selected
 * before them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <vector>

#include "editor/Option/Options.h"
#include "tests/editor_option/OptionsDialogDriver.h"
#include "tests/support/TestSupport.h"

namespace {

// Creates the one application object that widgets need, on first use. The platform variable must
// be set before that, and the 0 keeps a value chosen by the caller. QApplication holds on to argc
// and argv, so both are static.
void EnsureApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "editor_option_form_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

// A failed ASSERT leaves only this helper, and the calling test runs on; the section selection
// that follows in the callers then stops them.
void LoadText(TIniFile& ini, const std::string& text) {
  ASSERT_TRUE(ini.LoadFromBuffer(text.data(), text.size()));
}

// Makes a named child owned by its parent. The starting text "built" shows later whether a widget
// was left alone. Only buttons and labels get it: a group box has a title instead, and the text of
// a line edit is its content.
template <class T>
T* Add(QWidget* parent, const char* name, const char* text = "built") {
  auto* widget = new T(parent);
  widget->setObjectName(name);
  if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_base_of_v<QLabel, T>) widget->setText(text);
  return widget;
}

TEST(FormTexts, EveryNamedComponentTakesItsTextsByClass) {
  EnsureApplication();
  TIniFile texts;
  // The order of the parts depends on the class: speed buttons have the hint first and the caption
  // second, check boxes on the options form the reverse. A leading slash marks a menu item as a
  // heading, shown without the slash and disabled.
  LoadText(texts,
           "[MainWindow]\r\nMiFile=File\r\nMiHead=/Tools\r\nMiExit=Exit\r\nsbLoad=Open a map,Open\r\n"
           "sbSave=,Save\r\nsbExit=Exit,\r\nsCheckBoxGrid=Grid,not a "
           "hint\r\nLabelTime=Time\r\nsGroupBoxTools=Tools\r\n"
           "TrackBarSize=Brush size\r\nEditName=Name\r\nComboBoxSize=Small,Large,,Huge\r\n"
           "ComboBoxSize_Label=Size\r\n");
  ASSERT_TRUE(texts.SelectSection("MainWindow"));
  QWidget form;
  auto* bar = new QMenuBar(&form);
  QMenu* file = bar->addMenu("built");
  file->setObjectName("MiFile");
  QAction* head = file->addAction("built");
  head->setObjectName("MiHead");
  QAction* exit = file->addAction("built");
  exit->setObjectName("MiExit");
  auto* load = Add<QToolButton>(&form, "sbLoad");
  auto* save = Add<QToolButton>(&form, "sbSave");
  auto* exitButton = Add<QToolButton>(&form, "sbExit");
  auto* grid = Add<QCheckBox>(&form, "sCheckBoxGrid");
  auto* time = Add<QLabel>(&form, "LabelTime");
  auto* other = Add<QLabel>(&form, "LabelOther");
  auto* tools = Add<QGroupBox>(&form, "sGroupBoxTools");
  auto* track = Add<QSlider>(&form, "TrackBarSize");
  auto* edit = Add<QLineEdit>(&form, "EditName");
  auto* editLabel = Add<QLabel>(&form, "LabelName");
  // A field that cannot show its own caption passes it to the label whose buddy it is. LabelName
  // has no key itself and gets its text from EditName.
  editLabel->setBuddy(edit);
  auto* combo = Add<QComboBox>(&form, "ComboBoxSize");
  combo->addItem("old");
  auto* comboLabel = Add<QLabel>(&form, "LabelSize");
  comboLabel->setBuddy(combo);

  ApplyFormTexts(form, texts, TFormKind::Main);
  EXPECT_EQ(file->title(), "File");
  EXPECT_EQ(head->text(), "Tools");
  EXPECT_FALSE(head->isEnabled());
  EXPECT_EQ(exit->text(), "Exit");
  EXPECT_TRUE(exit->isEnabled());
  EXPECT_EQ(load->text(), "Open");
  EXPECT_EQ(load->toolTip(), "Open a map");
  EXPECT_EQ(save->text(), "Save");
  EXPECT_TRUE(save->toolTip().isEmpty());
  // Without a caption a speed button keeps its face.
  EXPECT_EQ(exitButton->text(), "built");
  EXPECT_EQ(exitButton->toolTip(), "Exit");
  // On the main form the comma is part of the caption, so the value is taken whole.
  EXPECT_EQ(grid->text(), "Grid,not a hint");
  EXPECT_EQ(time->text(), "Time");
  EXPECT_EQ(other->text(), "built");
  EXPECT_EQ(tools->title(), "Tools");
  EXPECT_EQ(track->toolTip(), "Brush size");
  EXPECT_EQ(editLabel->text(), "Name");
  // The list replaces the old item and ends at the first empty part, so Huge is not added.
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(1), "Large");
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(comboLabel->text(), "Size");

  // On the options form a check box takes caption and hint.
  ApplyFormTexts(form, texts, TFormKind::Options);
  EXPECT_EQ(grid->text(), "Grid");
  EXPECT_EQ(grid->toolTip(), "not a hint");
}

TEST(FormTexts, ANumberFieldSaysWhatItHoldsBeforeItsNumber) {
  EnsureApplication();
  TIniFile texts;
  LoadText(texts,
           "[EditArmy]\r\nSpinEditGold_Label=Gold\r\nUnitCount_Label=Count\r\nUnitCount0_Label=Leaders\r\n"
           "SpinEditRate_Label=Rate\r\n");
  ASSERT_TRUE(texts.SelectSection("EditArmy"));
  QWidget form;
  // The field's own key; the key of its row's family; the own key before the family's; none.
  const struct {
    const char* Name;
    bool Real;
    const char* Prefix;
  } cases[] = {{"SpinEditGold", false, "Gold "},
               {"UnitCount3", false, "Count "},
               {"UnitCount0", false, "Leaders "},
               {"SpinEditRate", true, "Rate "},
               {"SpinEditSpeed", false, ""},
               {"UnitMax2", false, ""},
               {"3", false, ""}};
  std::vector<QAbstractSpinBox*> spins;
  for (const auto& c : cases) {
    QAbstractSpinBox* spin =
        c.Real ? static_cast<QAbstractSpinBox*>(new QDoubleSpinBox(&form)) : new QSpinBox(&form);
    spin->setObjectName(c.Name);
    spins.push_back(spin);
  }
  ApplyFormTexts(form, texts, TFormKind::Options);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    // The common base class has no prefix(), so the real type has to be found first.
    const auto* real = qobject_cast<QDoubleSpinBox*>(spins[i]);
    EXPECT_EQ(real ? real->prefix() : static_cast<QSpinBox*>(spins[i])->prefix(), cases[i].Prefix);
  }
}

TEST(OptionsForm, EveryComponentHasItsTextsInBothLanguages) {
  EnsureApplication();
  for (const char* path :
       {TV_SOURCE_DIR "/data/Config/Eng/RavOzavText.Eng", TV_SOURCE_DIR "/data/Config/Rus/RavOzavText.Rus"}) {
    SCOPED_TRACE(path);
    TIniFile texts;
    ASSERT_TRUE(texts.Load(path));
    TOptions form(texts);
    // Building the form may leave another section selected, so the choice is made again before the
    // texts are compared.
    ASSERT_TRUE(texts.SelectSection("Options"));
    EXPECT_EQ(form.windowTitle().toStdU16String(), texts.ReadWideString("Caption", -1));
    for (QWidget* widget : form.findChildren<QWidget*>()) {
      const std::string name = widget->objectName().toStdString();
      const bool texted = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QGroupBox*>(widget) ||
                          qobject_cast<QLabel*>(widget);
      // Unnamed widgets have no key to look up, and classes without a caption of their own need
      // none.
      if (name.empty() || !texted) continue;
      EXPECT_TRUE(texts.KeyExists(name)) << name;
    }
    auto* check = form.findChild<QCheckBox*>("sCheckBoxGoodShadow");
    ASSERT_TRUE(texts.SelectSection("Options"));
    // Index -1 reads a value whole; 1 and 2 read its first and second parts, here caption and
    // hint.
    EXPECT_EQ(check->text().toStdU16String(), texts.ReadWideString("sCheckBoxGoodShadow", 1));
    EXPECT_EQ(check->toolTip().toStdU16String(), texts.ReadWideString("sCheckBoxGoodShadow", 2));
    EXPECT_FALSE(form.findChild<QCheckBox*>("sCheckBoxEarlyZ")->isEnabled());
    EXPECT_TRUE(form.findChild<QComboBox*>("ComboBoxSkin")->isHidden());
  }
}

TEST(OptionsForm, OkStoresTheDialogAndKeepsTheMapSizeOnScreen) {
  EnsureApplication();
  TTestFolder folder("editor_options");
  const std::string path = folder.File("Options_RavOzav.ini");
  const std::string start =
      "[Option]\r\nLastMapNumberAutoSave=No\r\nRotateMapFree=Yes\r\nCameraDeclination=40\r\nNstAutoSave="
      "Yes\r\n";
  TEditorSettings settings;
  // The path is only remembered here. Nothing is on disk yet, which lets the cancel step prove
  // that no file was written.
  ASSERT_TRUE(settings.LoadFromBuffer(start, path));
  TIniFile texts;
  ASSERT_TRUE(texts.Load(TV_SOURCE_DIR "/data/Config/Eng/RavOzavText.Eng"));
  TEditorRunState run;
  run.FieldView = 0.7853982f;  // 45 degrees
  run.CameraDistance = 400;
  run.CameraInverseFov = 2;
  run.MapMoveInvertKey = true;
  int earlyZCalls = 0;
  // Adds 10 for on and 1 for off, so the final 1 means exactly one call, with off.
  run.SetEarlyZ = [&](bool on) { earlyZCalls += on ? 10 : 1; };

  // Cancel changes nothing.
  WhenOptionsDialogOpens([](TOptions& d) { d.findChild<QCheckBox*>("sCheckBoxAutoSave")->setChecked(false); },
                         "bbExit");
  EXPECT_FALSE(Show_Options(nullptr, settings, texts, run));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(earlyZCalls, 0);

  TOptionsDialogState shown;
  WhenOptionsDialogOpens(
      [&](TOptions& d) {
        // Taken before the edits below, so it holds what the dialog showed on opening.
        shown = d.State();
        std::filesystem::create_directories(TV_FRAMES_DIR);
        EXPECT_TRUE(d.grab().save(TV_FRAMES_DIR "/editor_options.png"));
        d.findChild<QCheckBox*>("sCheckBoxSaveNumber")->setChecked(true);
        d.findChild<QCheckBox*>("sCheckBoxSaveLandscape")->setChecked(false);
        d.findChild<QSpinBox*>("sSpinEditViewAngle")->setValue(0);
        d.findChild<QSpinBox*>("sSpinEditCameraDeclination")->setValue(90);  // held to 75
        d.findChild<QCheckBox*>("sCheckBoxGoodShadow")->setChecked(true);
      },
      "bbSave");
  EXPECT_TRUE(Show_Options(nullptr, settings, texts, run));
  EXPECT_TRUE(shown.RotateMapFree);
  EXPECT_TRUE(shown.AutoSave);
  EXPECT_EQ(shown.CameraDeclination, 40);
  EXPECT_EQ(shown.ViewAngle, 45);
  EXPECT_TRUE(shown.MapMoveInvertKey);

  // An angle of 0 becomes 0.001 radians, which keeps the ratio of old to new angle finite.
  // Distance and inverse field of view both grow by that ratio, 0.7853982 / 0.001 = 785.3982, so
  // the map keeps its size on screen.
  EXPECT_FLOAT_EQ(run.FieldView, 0.001f);
  EXPECT_NEAR(run.CameraDistance, 400 * 785.3982f, 0.5f);
  EXPECT_NEAR(run.CameraInverseFov, 2 * 785.3982f, 0.01f);
  EXPECT_EQ(run.ShadowMapSize, 2048);
  EXPECT_EQ(run.CameraDeclination, 75);
  EXPECT_TRUE(run.MapMoveInvertKey);
  EXPECT_EQ(earlyZCalls, 1);

  TEditorSettings written;
  ASSERT_TRUE(written.Load(path));
  TIniFile& ini = written.Ini();
  ASSERT_TRUE(ini.SelectSection("Option"));
  EXPECT_FALSE(ini.ReadBool("LastMapNumberAutoSave", -1, true));  // the landscape box decides
  EXPECT_EQ(ini.ReadInteger("CameraDeclination", -1, 0), 75);
  EXPECT_TRUE(ini.ReadBool("MapGraphGoodShadow", -1, false));
  // Was Yes in the starting text and its box was not touched after the cancelled round, so it has
  // to stay.
  EXPECT_TRUE(ini.ReadBool("NstAutoSave", -1, false));
  EXPECT_FALSE(ini.KeyExists("MapMoveInvertKey"));  // never written by the dialog
}

}  // namespace

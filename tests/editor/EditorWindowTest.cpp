// The editor's main window under Xvfb: it draws the sample map on its OpenGL view, takes the view
// keys, refuses a broken scenario without losing the shown one, leaves the clipboard alone when
// it closes, and a second start hands its scenario over and ends.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QTest>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <set>

#include "editor/About/AboutME.h"
#include "editor/Edit_Events/EditEvents.h"
#include "editor/RavOzav/EditorInstance.h"
#include "editor/RavOzav/EditorMain.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/SteamWorkshop/WorkshopForm.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/DebugLog.h"
#include "engine/Tv6_System/Engine.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/RulesTables.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapScene.h"
#include "landscape/ScenarioReader.h"
#include "platform/Video/VideoDevice.h"
#include "launcher/MainLaunch.h"
#include "tests/editor/EditorWindowHelpers.h"
#include "tests/editor/WorkshopStandIn.h"
#include "tests/editor_option/OptionsDialogDriver.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Callers append "Scenarios/..." straight to this, so the build's value has to end in a slash.
const std::string ProgramDir = TV_PROGRAM_DIR;

// The Qt application must exist before the first widget is made. Tests reach this through
// Environment, or call it themselves when they need no editor.
QApplication& Application() { return window_test::StartApplication(); }

// A program folder of the test's own, so that what the editor writes on closing stays here.
std::string ScratchProgramFolder(const std::string& name) {
  // The folder lies under the working directory and carries the test's name, so two tests don't
  // share settings files as long as they pass different names.
  const fs::path folder = fs::current_path() / ("editor_" + name);
  window_test::ScratchProgramFolder(folder);
  // The slash is added here because callers join file names to the result without one.
  return folder.string() + "/";
}

// Builds the start-up data of one editor run. An empty argument leaves Arguments empty, which is a
// start without a named scenario. The user name matters later: the settings key of the last opened
// file is made from it, as in "tester_CurrentFile". Language 1 gives the English texts.
TEditorEnvironment Environment(const std::string& name, const std::string& argument) {
  Application();
  TEditorEnvironment e;
  e.ProgramFolder = ScratchProgramFolder(name);
  // The user folder lies inside the scratch folder, so saved scenarios and packages of a test stay
  // with its settings file.
  e.UserFolder = e.ProgramFolder + "user/";
  fs::create_directories(e.UserFolder);
  if (!argument.empty()) e.Arguments.push_back(argument);
  e.UserName = "tester";
  e.SystemLanguage = 1;
  return e;
}

using window_test::WaitFor;

// The scenario the settings file names as the one this user opened last.
void RememberScenario(const TEditorEnvironment& e, const std::string& scenario) {
  // Works on the raw text of the settings file: the whole file is read, one line is put directly
  // below the [FilesList] header, and the file is written back. It must run before the form is
  // created, since that is when the settings are read. The header has to be there and be followed
  // by a line break.
  const std::string path = e.ProgramFolder + "Options_RavOzav.ini";
  std::ifstream in(path);
  // The extra parentheses around the first iterator keep the compiler from reading this line as a
  // function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("[FilesList]");
  // A fatal assertion in a helper returns from the helper, not from the test, so the test goes on
  // with the settings file unchanged.
  ASSERT_NE(at, std::string::npos);
  text.insert(text.find('\n', at) + 1, "tester_CurrentFile=" + scenario + "\n");
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // an editor opens the file.
  std::ofstream(path, std::ios::trunc) << text;
}

// The environment of a start whose settings file remembers a scenario, when one is given.
TEditorEnvironment Remembering(const TEditorEnvironment& e, const std::string& remembered) {
  // Writing the file happens as a side effect while the constructor argument is being evaluated,
  // so it is finished before TOpenEditor constructs its form from the environment.
  if (!remembered.empty()) RememberScenario(e, remembered);
  return e;
}

// An open editor with its first frame drawn.
struct TOpenEditor {
  // Opens the sample when no argument is given. An empty argument starts without a scenario, and a
  // remembered path is first written into the settings file. The work is then done by the
  // constructor below.
  explicit TOpenEditor(const std::string& name,
                       const std::string& argument = ProgramDir + "Scenarios/Sample.Zvl",
                       const std::string& remembered = "")
      : TOpenEditor(Remembering(Environment(name, argument), remembered)) {}
  // The order matters: the error hook is set before FormCreate so that start-up messages are
  // collected too, and the map appears only after show, while WaitFor lets events run. The
  // expectations here are not fatal, so a test that depends on the scene may assert it again.
  explicit TOpenEditor(const TEditorEnvironment& environment) : Form(environment) {
    Application();
    // The hook captures this object's address, so a TOpenEditor has to stay where it was built.
    Form.ShowError = [this](const QString& text) { Errors.push_back(text.toStdString()); };
    EXPECT_TRUE(Form.FormCreate());
    Form.show();
    // Scene can still be null during the wait, hence the test before HasMap. RenderError goes into
    // the message to show why no map came.
    EXPECT_TRUE(WaitFor([&] { return Form.Scene && Form.Scene->HasMap(); })) << Form.RenderError;
    // Leaves time for pending paint and layout events after the map has arrived, so the view is
    // settled when a test grabs it.
    QTest::qWait(200);
  }
  TGameEdit Form;
  std::vector<std::string> Errors;
};

// Where a test writes the picture of a window, the folder made when missing.
QString FramePath(const char* name) {
  fs::create_directories(TV_FRAMES_DIR);
  return QString::fromStdString(std::string(TV_FRAMES_DIR) + "/" + name);
}

// Counts rough colours, so that small shading differences don't pass for content. It samples each
// seventh pixel in both directions, and the mask drops alpha and the low four bits of each
// channel: 0xFF123456 becomes 0x103050. A null image has no pixels and gives 0.
int DistinctColours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y) & 0xF0F0F0);
  return int(colours.size());
}

TEST(EditorWindow, DrawsTheSampleOnItsViewAndTakesTheViewKeys) {
  TOpenEditor editor("start");
  TGameEdit& form = editor.Form;
  EXPECT_TRUE(editor.Errors.empty());
  // The scene's size and the size in the map's own record are kept apart, so they are checked
  // against each other.
  EXPECT_EQ(form.Scene->MapSize(), form.Scene->Map().MapInitRecord.MapSide);
  const QImage frame = form.GrabView();
  fs::create_directories(TV_FRAMES_DIR);
  ASSERT_TRUE(frame.save(QString::fromStdString(std::string(TV_FRAMES_DIR) + "/editor_start.png")));
  ASSERT_FALSE(frame.isNull());
  // Ground, water and forest: a drawn map has many colours, an empty view one.
  EXPECT_GT(DistinctColours(frame), 40);
  EXPECT_TRUE(
      form.window()->grab().save(QString::fromStdString(std::string(TV_FRAMES_DIR) + "/editor_main.png")));
  // The opened map is viewed at the first zoom's distance.
  EXPECT_FLOAT_EQ(form.Camera.Distance, 70 * form.Camera.InvViewAngle);
  // The status text shows the distance rounded to a whole number, so the expected text is rounded
  // the same way before comparing.
  EXPECT_TRUE(form.StatusPanels[1]->text().startsWith(
      QString("Distance: %1").arg(std::lround(70 * form.Camera.InvViewAngle))))
      << form.StatusPanels[1]->text().toStdString();

  // Keys reach the camera through the form as typed.
  const float pitch = form.Camera.Pitch, x = form.Camera.TargetX;
  // The key goes to the form itself, not to the 3D panel, which shows that the form's key handling
  // moves the camera whatever child has the focus.
  QTest::keyClick(&form, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_GT(form.Camera.Pitch, pitch);
  QTest::keyClick(&form, Qt::Key_Left, Qt::AltModifier);
  // Camera targets are negated map coordinates. The step is one unit, compared with a small
  // tolerance because it is float arithmetic.
  EXPECT_NEAR(form.Camera.TargetX, x - 1, 1e-3);
  // A distance set by hand gives the keypad step a known start: one press takes off 10 times
  // InvViewAngle.
  form.Camera.Distance = 200;
  QTest::keyClick(&form, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_FLOAT_EQ(form.Camera.Distance, 200 - 10 * form.Camera.InvViewAngle);
  form.sbZoomClick(3);
  // The third zoom is at 210, three times the first zoom's 70. Both are scaled by the inverse view
  // angle, so a narrower angle puts the camera farther away.
  EXPECT_FLOAT_EQ(form.Camera.Distance, 210 * form.Camera.InvViewAngle);
  form.sbShowGridClick(1);
  // The grid is switched through the tool button's handler, and the menu entry has to follow,
  // since both show the same state.
  EXPECT_TRUE(form.MiGrid->isChecked());
  const QImage grid = form.GrabView();
  EXPECT_GT(DistinctColours(grid), 40);
  form.sbFpsClick();
  EXPECT_TRUE(form.sbFps->text().startsWith("FPS:"));
  // The dialogs' and pickers' rules are the game's, loaded when first asked for.
  const TRulesTables& rules = Editor_LoadedRules();
  EXPECT_GT(rules.ItemCount, 0);
  EXPECT_GT(rules.UnitCount, 0);
  EXPECT_FALSE(rules.UnitTypeNames[1].Name.empty());
}

// The first scenario: the one named, else the one this user opened last, else the named file's
// namesake in the scenario folder, else a new empty map accepted from the generator.
TEST(EditorWindow, TheFirstScenarioIsTheNamedOneElseTheLastElseANewEmptyMap) {
  // The copy lies outside the scenario folder and has a name of its own, so the end of the path
  // tells whether it came from the settings or from the scenario folder.
  const std::string remembered = (fs::current_path() / "Remembered.Zvl").string();
  fs::copy_file(ProgramDir + "Scenarios/CampaignA.Zvl", remembered, fs::copy_options::overwrite_existing);
  // Each row rules out one source. The first has both a named and a remembered file, so it proves
  // the named one wins. The third names a path that doesn't exist, with nothing remembered, so
  // only the file's name can lead to the sample. The last has neither.
  const struct {
    const char* Name;
    std::string Argument;
    bool Remember;
    std::string Opens;  // the end of the opened file's path; "New.Zvl": the empty map
  } cases[] = {{"first_sample", ProgramDir + "Scenarios/Sample.Zvl", true, "Scenarios/Sample.Zvl"},
               {"first_remembered", "", true, "Remembered.Zvl"},
               {"first_namesake", "/nowhere/Sample.Zvl", false, "Scenarios/Sample.Zvl"},
               {"first_empty", "", false, "Scenarios/New.Zvl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditorEnvironment e = Environment(c.Name, c.Argument);
    // Comes before the form is constructed, because the remembered path is read from the settings
    // at start.
    if (c.Remember) RememberScenario(e, remembered);
    TGameEdit form(e);
    std::vector<std::string> errors;
    form.ShowError = [&](const QString& text) { errors.push_back(text.toStdString()); };
    // The generated map starts out modified. A question whether to save it is answered No here
    // instead of by a dialog that nobody would click.
    form.AskQuestion = [] { return TAskAnswer::No; };
    ASSERT_TRUE(form.FormCreate());
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Scene && form.Scene->HasMap(); })) << form.RenderError;
    QTest::qWait(200);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(form.CurrentFile.ends_with(c.Opens)) << form.CurrentFile;
    const bool empty = c.Opens.ends_with("New.Zvl");
    // A map from a file opens unmodified, while the generated one has no file yet and counts as
    // changed from the start.
    EXPECT_EQ(form.Modified, empty);
    if (!empty) continue;
    // The generator's empty map: number 0, 512 steps, flat inside its border, nothing on it, a
    // new editable scenario whose save asks for a name.
    const TMapState& map = form.Scene->Map();
    EXPECT_EQ(form.Scene->MapSize(), 512);
    EXPECT_EQ(map.MapInitRecord.MapNumber, 0);
    // Two separate points well inside the border stand in for the flat ground.
    EXPECT_EQ(map.MapCells(256, 256).Height, map.MapCells(300, 200).Height);
    // Counts can't be negative, so one sum of zero shows that each of the four is zero.
    EXPECT_EQ(map.MapTreeCount + map.MapBuildingCount + map.MapArmyCount + map.StoryEventCount, 0);
    EXPECT_TRUE(form.Editable);
    EXPECT_TRUE(form.sbSave->isEnabled());
    EXPECT_TRUE(form.sGroupBoxMapGenerate->isHidden());
    EXPECT_TRUE(form.MainToolBar->isEnabled());
    // The middle of a 512 map is 256, and the camera target holds it negated.
    EXPECT_EQ(form.Camera.TargetX, -256.0f);
    const QImage frame = form.GrabView();
    EXPECT_TRUE(frame.save(FramePath("editor_start_empty.png")));
    // The flat ground of a map that is drawn, not a cleared view, down to the view's bottom edge
    // (the shadows' height box is the new map's: with the empty one before it, the nearest
    // ground was lost).
    EXPECT_GT(DistinctColours(frame), 3);
    // The bottom strip of 40 pixels gives six sampled rows (0, 7, up to 35). The limit is as low
    // as 3 because flat ground has few shades, but it is still above the single colour of a
    // cleared view.
    EXPECT_GT(DistinctColours(frame.copy(0, frame.height() - 40, frame.width(), 40)), 3);
  }
}

// Texts of a widget and its children that a user reads.
QStringList ShownTexts(QWidget& panel) {
  // Gathers the texts by widget class. findChildren goes down through nested widgets,
  // QAbstractButton covers push buttons, tool buttons and check boxes alike, and combo boxes give
  // each entry, not just the chosen one. Empty texts stay in the list and do no harm to the check.
  QStringList texts{panel.toolTip()};
  if (auto* box = qobject_cast<QGroupBox*>(&panel)) texts << box->title();
  for (QLabel* w : panel.findChildren<QLabel*>()) texts << w->text();
  for (QAbstractButton* w : panel.findChildren<QAbstractButton*>()) texts << w->text() << w->toolTip();
  for (QComboBox* w : panel.findChildren<QComboBox*>())
    for (int i = 0; i < w->count(); ++i) texts << w->itemText(i);
  return texts;
}

bool HasCyrillic(const QString& text) {
  // The range 0x400 to 0x52F is Unicode's Cyrillic block with its supplement. 0x530 is the first
  // value outside. An empty text gives false.
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x400 && c.unicode() < 0x530; });
}

TEST(EditorWindow, TheTextLanguageGivesEveryComponentItsTexts) {
  // One row for each text language, with the same widgets read in both. Language 1 expects English
  // and 0 Russian. The last column names the picture, so the two runs don't overwrite each
  // other's.
  const struct {
    int32_t SystemLanguage;
    const char *Quest, *ZoomHint, *ExitHint, *Tools, *FirstLightSet, *MapNumber, *Plain, *Accept, *Frame;
  } cases[] = {{1, "Story...", "Near view", "Exit", "Tools", "Sun morning", "Map number", "Plain height", "Done",
                "editor_generator_eng.png"},
               {0, "Сюжет...", "Ближний вид", "Выход", "Инструменты", "Солнце утро", "Число генерации",
                "высота равнины", "Готово", "editor_generator_rus.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Quest);
    TEditorEnvironment e = Environment("texts", "");
    e.SystemLanguage = c.SystemLanguage;
    TGameEdit form(e);
    ASSERT_TRUE(form.FormCreate());
    // Looked up by object name, so renaming the menu object breaks this line even if its title is
    // right.
    EXPECT_EQ(form.findChild<QMenu*>("MiQuest")->title(), QString::fromUtf8(c.Quest));
    EXPECT_EQ(form.sbZoom1->text(), "x1");
    EXPECT_EQ(form.sbZoom1->toolTip(), QString::fromUtf8(c.ZoomHint));
    // No caption in the texts: the button keeps its face and takes the hint.
    EXPECT_EQ(form.sbExit->text(), "X");
    EXPECT_EQ(form.sbExit->toolTip(), QString::fromUtf8(c.ExitHint));
    EXPECT_EQ(form.sGroupBoxTools->title(), QString::fromUtf8(c.Tools));
    EXPECT_EQ(form.ComboBoxLightMode->itemText(0), QString::fromUtf8(c.FirstLightSet));
    // The generator panel: labels, check boxes and buttons in the text language, none cut.
    QGroupBox& generator = *form.sGroupBoxMapGenerate;
    EXPECT_EQ(generator.findChild<QLabel*>("LabelLowLand")->text(), QString::fromUtf8(c.Plain));
    // This label is found through the field it belongs to. Its buddy link to the number field is
    // therefore checked together with its text.
    const auto bound = generator.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(bound.begin(), bound.end(), [&](QLabel* l) {
      return l->buddy() == form.sMaskEditRnd && l->text() == QString::fromUtf8(c.MapNumber);
    }));
    EXPECT_EQ(form.sbOkMap->text(), QString::fromUtf8(c.Accept));
    // The Cyrillic search makes sense for the English run alone. It catches a component that has
    // kept its Russian text, even one the table above doesn't name.
    if (c.SystemLanguage == 1)
      for (const QString& text : ShownTexts(generator)) EXPECT_FALSE(HasCyrillic(text)) << text.toStdString();
    // The form is not shown in this test, so the layout has to be worked out by hand before the
    // widths below mean anything.
    generator.layout()->activate();
    // A label or button narrower than its size hint would show its text cut off. The "text"
    // property is read for the message because both classes have it.
    for (QWidget* w : generator.findChildren<QWidget*>())
      if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->property("text").toString().toStdString();
    EXPECT_TRUE(generator.grab().save(FramePath(c.Frame)));
  }
}

TEST(EditorWindow, ASettingsFileThatIsNoneIsNamedAndNeverWrittenOver) {
  TEditorEnvironment e = Environment("hostile_settings", "");
  const std::string path = e.ProgramFolder + "Options_RavOzav.ini";
  // A readable section and key come first and 1000 zero bytes follow, so a reader that stopped at
  // the first bad byte would already have taken over the 45.
  const std::string hostile = "[Option]\r\nCameraDeclination=45\r\n" + std::string(1000, '\0');
  std::ofstream(path, std::ios::binary | std::ios::trunc) << hostile;
  TGameEdit form(e);
  std::vector<std::string> errors;
  form.ShowError = [&](const QString& text) { errors.push_back(text.toStdString()); };
  ASSERT_TRUE(form.FormCreate());
  // Exactly one message is expected: the bad file is reported once, and the start goes on with
  // default settings.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Options_RavOzav.ini"), std::string::npos) << errors[0];
  // The comparison is with freshly constructed options, which shows that nothing was taken from
  // the part of the file that could be read.
  EXPECT_EQ(form.Settings.CameraDeclination, TEditorOptions().CameraDeclination);
  // Closing is the moment when the editor stores its settings, so this is where the bad file could
  // be overwritten. The bytes are compared only afterwards.
  form.close();
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), hostile);
}

TEST(EditorWindow, TheStartUpShowsTheSplashAndLogsItsStepsAndClosingKeepsTheSplashLength) {
  TEditorEnvironment e = Environment("splash", ProgramDir + "Scenarios/Sample.Zvl");
  // The log's folder is taken from this variable, so it has to be set before Log_Start. The scoped
  // object limits the change to this test.
  TScopedEnv data("XDG_DATA_HOME", (e.ProgramFolder + "user").c_str());
  Log_Start("Thornvale_RavOzav");
  TGameEdit form(e);
  // No error is expected here, so a message fails the test directly instead of being collected.
  form.ShowError = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
  ASSERT_TRUE(form.FormCreate());
  TAboutME* splash = Splash_Form();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  // The bar's length comes from the settings, where closing stored the number of steps the
  // previous start took. The end of this test checks the other half of that loop.
  EXPECT_EQ(splash->findChild<QProgressBar*>("ProgressLoad")->maximum(), form.Settings.MaxProgress);
  EXPECT_TRUE(splash->grab().save(FramePath("editor_splash.png")));
  form.show();
  ASSERT_TRUE(WaitFor([&] { return form.Scene && form.Scene->HasMap(); })) << form.RenderError;
  // The splash goes away once the map is there. Splash_Form then gives null, so the pointer taken
  // above must no longer be used.
  EXPECT_EQ(Splash_Form(), nullptr);
  EXPECT_GT(form.SplashSteps, 0);
  // The log is read while it is still open, so the lines have to be in the file already at this
  // point and not only after Log_End.
  std::ifstream logFile(Log_FileName(), std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(logFile), {});
  Log_End();
  // Each search begins where the last line was found, so the three lines must come in this order.
  // After a miss the position is npos, and the lines that follow fail as well.
  size_t at = 0;
  for (const char* line : {"Начало загрузки", "Загрузка текстовых меток форм", "Движок инициализирован"}) {
    at = log.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << log;
  }
  form.close();
  TIniFile ini;
  // The file is loaded into an object of its own, so the check sees what closing wrote and not
  // what the form holds in memory.
  ASSERT_TRUE(ini.Load(NativeToEnginePath(form.OptionsPath)));
  ASSERT_TRUE(ini.SelectSection("Option"));
  EXPECT_EQ(ini.ReadInteger("MaxProgress", -1, 0), form.SplashSteps);
}

TEST(EditorWindow, TheOptionsEntryChangesTheRunningEditorAndTheSettingsFile) {
  TOpenEditor editor("options");
  TGameEdit& form = editor.Form;
  ASSERT_TRUE(form.MiRavOzavOption->isEnabled());
  // Reads the file again on each call, so a comparison shows the state on disk at that moment.
  const auto fileText = [&] {
    std::ifstream in(form.OptionsPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = fileText();
  // Both values are taken before the change, because the expected new distance is worked out from
  // them.
  const float distance = form.Camera.Distance, fov = form.Camera.ViewAngle;
  const bool animation = form.Settings.MapAnimation, blockCamera = form.Settings.BlockCamera;

  // Cancel changes neither the editor nor the file.
  WhenOptionsDialogOpens([](TOptions& d) { d.findChild<QSpinBox*>("sSpinEditViewAngle")->setValue(60); },
                         "bbExit");
  // The action is triggered after the dialog's driver has been set up. The checks below need the
  // dialog to have been opened, filled in and closed by then.
  form.MiRavOzavOption->trigger();
  EXPECT_EQ(form.Camera.ViewAngle, fov);
  EXPECT_EQ(fileText(), before);

  // Besides the angle, two switches are turned over from whatever they were, so the test doesn't
  // depend on the defaults. One takes effect at once, the other is stored for later.
  WhenOptionsDialogOpens(
      [&](TOptions& d) {
        EXPECT_TRUE(d.grab().save(FramePath("editor_options.png")));
        d.findChild<QSpinBox*>("sSpinEditViewAngle")->setValue(60);
        d.findChild<QCheckBox*>("sCheckBoxMapAnimation")->setChecked(!animation);
        d.findChild<QCheckBox*>("sCheckBoxBlockCamera")->setChecked(!blockCamera);
      },
      "bbSave");
  form.MiRavOzavOption->trigger();
  const float fov60 = float(60 * std::numbers::pi / 180);
  EXPECT_FLOAT_EQ(form.Camera.ViewAngle, fov60);
  // Distance times view angle stays the same, so the map keeps its apparent size. A camera at 70
  // divided by the old angle ends at 70 / 1.0472, about 66.8, for 60 degrees.
  EXPECT_NEAR(form.Camera.Distance, distance * fov / fov60, 1e-3);
  EXPECT_NEAR(form.Camera.InvViewAngle, 1 / fov60, 1e-3);
  EXPECT_EQ(form.Settings.MapAnimation, !animation);
  EXPECT_EQ(form.Settings.BlockCamera, blockCamera);  // from the next start on
  // Read from the file through a second settings object. This is the way to see the stored
  // BlockCamera, which differs from the running form's value until the next start.
  TEditorSettings written;
  ASSERT_TRUE(written.Load(NativeToEnginePath(form.OptionsPath)));
  TEditorOptions options;
  TStringArray errors;
  EditorSettings_ReadOptions(written.Ini(), options, errors);
  EXPECT_EQ(options.MapAnimation, !animation);
  EXPECT_EQ(options.BlockCamera, !blockCamera);
  const QImage view = form.GrabView();
  EXPECT_TRUE(view.save(FramePath("editor_options_view.png")));
  EXPECT_GT(DistinctColours(view), 40);
}

// The settings file's [Option] key set to the value in place.
void SetOption(const TEditorEnvironment& e, const std::string& key, const std::string& value) {
  // Changes one value in the file's text and leaves the rest as it is. The key must exist already;
  // nothing is added. The first line that starts with the key is used, in whatever section it
  // stands.
  const std::string path = e.ProgramFolder + "Options_RavOzav.ini";
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The line break in front makes the key match only at the start of a line, so a longer key with
  // the same ending is not hit.
  const size_t at = text.find("\n" + key + "=");
  ASSERT_NE(at, std::string::npos) << key;
  // The replaced part runs from the key up to its line break. In "\nA=No\n" the match is at 0 and
  // the next break at 5, so 5 - 0 - 1 = 4 characters, "A=No", are exchanged.
  text.replace(at + 1, text.find('\n', at + 1) - at - 1, key + "=" + value);
  std::ofstream(path, std::ios::trunc) << text;
}

// What the view draws with, read back from the device: the back buffer's sample count, the
// shadow map's size and whether a tree's states switch alpha to coverage on.
struct TViewState {
  int Samples = 0;
  int ShadowTarget = 0;
  int ShadowMapSize = 0;
  bool TreeCoverage = false;
  bool AnyTree = false;
};

// Reads the state from the device instead of from the settings, so it shows whether an option
// reached the drawing. It needs a form whose renderer, scene and "1DEPTH" pass exist. Sizes are 0
// when there is no shadow texture.
TViewState ReadViewState(TGameEdit& form) {
  TViewState v;
  // GL calls need the panel's context to be current, and outside painting nobody has made it so.
  // doneCurrent at the end is its counterpart.
  form.Panel3D->makeCurrent();
  T3D_Render& render = *form.Render;
  QOpenGLFunctions* gl = form.Panel3D->context()->functions();
  render.Device->SetRenderTarget(0, render.BackBuffer);
  render.Device->SetDepthStencilSurface(render.DepthStencil);
  render.Device->Clear(0, nullptr, 0, 0, 1.0f, 0);  // binds the back buffer, clears nothing
  // GL_SAMPLES describes the framebuffer bound now, which is why the back buffer had to be bound
  // first.
  gl->glGetIntegerv(GL_SAMPLES, &v.Samples);
  T3D_Scene* scene = MapPipe_Scene(form.Scene->Host);
  const T3D_RenderPass* depth = scene->RenderPass_Find("1DEPTH");
  const T3D_Texture* target = render.Texture_Get(depth->Target);
  v.ShadowTarget = target && target->Texture ? target->Texture->Width() : 0;
  // ShadowTarget is the width of the texture that exists, ShadowMapSize the number the pipe works
  // with. After a change of the option the two have to agree.
  v.ShadowMapSize = form.Scene->Pipe.ShadowMapSize;
  // The first forest mesh is enough. The list can hold null slots, so each is tested. AnyTree
  // separates "coverage is off" from "there was no tree to look at".
  for (T3D_SceneMesh* sm : scene->Meshes)
    if (sm && sm->Groups == GROUP_FOREST) {
      render.States_Apply(sm->States);
      v.TreeCoverage = gl->glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE);
      v.AnyTree = true;
      break;
    }
  form.Panel3D->doneCurrent();
  return v;
}

TEST(EditorWindow, TheViewOptionsTakeEffectAtStartAndOnTheOptionsOK) {
  // The options are written into the file before the editor is opened, so the first reading shows
  // the start-up path. The later ones show the path through the dialog.
  const TEditorEnvironment e = Environment("viewopts", ProgramDir + "Scenarios/Sample.Zvl");
  SetOption(e, "MapGraphAntiAliasing", "Yes");
  SetOption(e, "MapGraphTreeAlphaATOC", "Yes");
  SetOption(e, "MapGraphGoodShadow", "No");
  TOpenEditor editor(e);
  TGameEdit& form = editor.Form;
  ASSERT_TRUE(form.Render && form.Scene);
  // A device without multisampling reports at most 1, and a plain buffer reads back as 0 samples.
  // The expected number comes from the device, so the test also holds there.
  const int most = form.Render->Caps.MultiSampleType;
  const int multisampled = most > 1 ? most : 0;

  TViewState v = ReadViewState(form);
  ASSERT_TRUE(v.AnyTree);
  EXPECT_EQ(v.Samples, multisampled);
  // With good shadows off the shadow map is 1024 wide, with them on 2048.
  EXPECT_EQ(v.ShadowTarget, 1024);
  EXPECT_TRUE(v.TreeCoverage);

  // The tree box is disabled for the user; what it holds is applied all the same.
  const auto confirm = [&](bool antiAliasing, bool treeCoverage, bool goodShadow) {
    WhenOptionsDialogOpens(
        [=](TOptions& d) {
          d.findChild<QCheckBox*>("sCheckBoxAntiAliasing")->setChecked(antiAliasing);
          d.findChild<QCheckBox*>("sCheckBoxTreeAlphaATOC")->setChecked(treeCoverage);
          d.findChild<QCheckBox*>("sCheckBoxGoodShadow")->setChecked(goodShadow);
        },
        "bbSave");
    // Once the handler has run, the short wait lets the view draw with the new options before the
    // state is read back.
    form.MiRavOzavOptionClick();
    QTest::qWait(200);
    return ReadViewState(form);
  };
  // All three options are the reverse of the start, so each check fails if its option was not
  // taken over by the running view.
  v = confirm(false, false, true);
  EXPECT_EQ(v.Samples, 0);
  EXPECT_EQ(v.ShadowTarget, 2048);
  EXPECT_EQ(v.ShadowMapSize, 2048);
  EXPECT_FALSE(v.TreeCoverage);
  const auto frame = [&](const char* name) {
    form.Redraw(3);
    QTest::qWait(200);
    const QImage view = form.GrabView();
    EXPECT_TRUE(view.save(FramePath(name)));
    EXPECT_GT(DistinctColours(view), 40);
    return view;
  };
  // Taken with multisampling and tree coverage off but good shadows on. The later picture has the
  // same shadows, so a difference comes from the first two options.
  const QImage plain = frame("editor_view_options_off.png");

  v = confirm(true, true, true);
  EXPECT_EQ(v.Samples, multisampled);
  EXPECT_EQ(v.ShadowTarget, 2048);
  EXPECT_TRUE(v.TreeCoverage);
  const QImage smooth = frame("editor_view_options.png");
  // Multisampling blends the edges: the same view gains in-between colours.
  if (multisampled) EXPECT_NE(smooth, plain);

  // Goes back to the smaller shadow map while the editor runs, so shrinking is covered as well as
  // growing.
  v = confirm(true, true, false);
  EXPECT_EQ(v.ShadowTarget, 1024);
  EXPECT_EQ(v.ShadowMapSize, 1024);
}

TEST(EditorWindow, ABrokenScenarioIsNamedAndTheShownMapStays) {
  TOpenEditor editor("broken");
  TGameEdit& form = editor.Form;
  const std::string sample = form.CurrentFile;
  const int32_t side = form.Scene->MapSize();
  const std::string broken = form.Environment.ProgramFolder + "user/Broken.Zvl";
  // The whole file is one repeated byte, so no part of it can be read as a scenario.
  std::ofstream(broken, std::ios::binary) << std::string(5000, '\x7F');
  EXPECT_FALSE(form.LoadMap(broken));
  ASSERT_EQ(editor.Errors.size(), 1u);
  EXPECT_NE(editor.Errors[0].find("Broken.Zvl"), std::string::npos) << editor.Errors[0];
  EXPECT_EQ(form.CurrentFile, sample);
  EXPECT_EQ(form.Scene->MapSize(), side);
  // The refused load must leave the view usable, so it is drawn once more and not just compared by
  // numbers.
  EXPECT_TRUE(form.ViewReady);
  EXPECT_GT(DistinctColours(form.GrabView()), 40);
}

TEST(EditorWindow, ABrokenScenarioOnTheCommandLineIsNamedAndTheEmptyMapOpens) {
  const std::string broken = (fs::current_path() / "Broken_start.Zvl").string();
  std::ofstream(broken, std::ios::binary) << "GBDF" << std::string(100, '\xFF');
  // The wait in the constructor is for a map of some kind, and the empty map satisfies it. The
  // refused file therefore shows up as the one collected message and in the path below.
  TOpenEditor editor("broken_start", broken);
  ASSERT_EQ(editor.Errors.size(), 1u);
  EXPECT_NE(editor.Errors[0].find("Broken_start.Zvl"), std::string::npos) << editor.Errors[0];
  EXPECT_TRUE(editor.Form.CurrentFile.ends_with("Scenarios/New.Zvl")) << editor.Form.CurrentFile;
  EXPECT_EQ(editor.Form.Scene->MapSize(), 512);
}

TEST(EditorWindow, TheShowModeFliesOverTheMapAndEscapeEndsIt) {
  // The viewer shows the scenario this user opened last.
  TOpenEditor editor("show", "Show", ProgramDir + "Scenarios/Sample.Zvl");
  TGameEdit& form = editor.Form;
  // The show mode has a fixed window size and hides the tool bar and work panel, leaving the map
  // view.
  EXPECT_EQ(form.size(), QSize(1024, 768));
  EXPECT_TRUE(form.MainToolBar->isHidden());
  EXPECT_TRUE(form.PanelWorkMain->isHidden());
  EXPECT_TRUE(form.ShowFlight);
  // The flight moves only while the editor is the active application.
  form.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return form.isActiveWindow(); }, 10000));
  const float x = form.Camera.TargetX, yaw = form.Camera.Yaw;
  // The flight depends on elapsed time, so some has to pass before the idle step is called by hand
  // and the camera compared.
  QTest::qWait(300);
  form.AppIdle();
  EXPECT_NE(form.Camera.TargetX, x);
  EXPECT_NE(form.Camera.Yaw, yaw);
  // Space stops the flight but leaves the window open. Escape then closes it, and the wait covers
  // the closing, which need not be done when the call returns.
  form.FormKeyDown(KeySpace, 0);
  EXPECT_FALSE(form.ShowFlight);
  form.FormKeyDown(KeyEscape, 0);
  EXPECT_TRUE(WaitFor([&] { return !form.isVisible(); }, 5000));
}

TEST(EditorWindow, TheLightPanelPreviewsStoresAndDiscards) {
  TOpenEditor editor("light");
  TGameEdit& form = editor.Form;
  form.GrabView().save(QString::fromStdString(std::string(TV_FRAMES_DIR) + "/editor_light_before.png"));
  form.MiRavOzavLightClick();
  EXPECT_TRUE(form.sGroupBoxMapLight->isVisible());
  EXPECT_TRUE(form.MiRavOzavLight->isChecked());
  auto* fogStart = form.findChild<QSpinBox*>("sUpDownFogStart");
  auto* reliefAmbient = form.findChild<QSpinBox*>("sUpDownAmbL");
  ASSERT_NE(fogStart, nullptr);
  ASSERT_NE(reliefAmbient, nullptr);
  // The value the map came with is the reference for the rest of the test. Adding 37 gives a value
  // that is sure to differ from it.
  const int32_t loaded = fogStart->value();
  // A change shows at once in the map's live light.
  fogStart->setValue(loaded + 37);
  EXPECT_FLOAT_EQ(form.Scene->Light.CurrentLight.Set.FogStart, float(loaded + 37));
  reliefAmbient->setValue(140);
  // The panel shows the factor in percent, so 140 stands for 1.4 in the light set.
  EXPECT_FLOAT_EQ(form.Scene->Light.CurrentLight.Set.LandFactors[0], 1.4f);
  EXPECT_TRUE(
      form.window()->grab().save(QString::fromStdString(std::string(TV_FRAMES_DIR) + "/editor_light.png")));

  // Saving writes the chosen set into the settings object; another set discards the change.
  const std::string key = LightSet_KeyOf(form.OptionsIni, form.ComboBoxLightMode->currentIndex());
  form.sbSaveLight->click();
  EXPECT_EQ(form.OptionsIni.ReadInteger(key, 36, 0), loaded + 37);
  // Switching away and back loads the set from the settings. The 1 typed afterwards is not saved,
  // so loading again must bring back loaded + 37, the value stored by the button.
  form.ComboBoxLightMode->setCurrentIndex(1);
  form.LoadLightSet();
  form.ComboBoxLightMode->setCurrentIndex(0);
  fogStart->setValue(1);
  form.LoadLightSet();
  EXPECT_EQ(fogStart->value(), loaded + 37);

  // The hour preview lights the map by the day periods; unchecking brings the panel's light back.
  form.MiShowTimeLightClick();
  form.sCheckBoxUsetime->click();
  EXPECT_TRUE(form.TrackBarTime->isEnabled());
  form.TrackBarTime->setValue(22);
  // The hour's light replaces the live set without touching the panel's spin boxes, which is how
  // the panel's light can come back afterwards.
  EXPECT_NE(form.Scene->Light.CurrentLight.Set.FogStart, float(loaded + 37));
  form.sCheckBoxUsetime->click();
  EXPECT_TRUE(form.sGroupBoxTime->isHidden());
  EXPECT_FLOAT_EQ(form.Scene->Light.CurrentLight.Set.FogStart, float(loaded + 37));
}

TEST(EditorWindow, ClosingLeavesTheClipboardAlone) {
  TOpenEditor editor("clipboard");
  QApplication::clipboard()->setText("the user's own text");
  // A Workshop that was never connected is not shut down.
  StandIn(editor.Form.Steam);
  workshop_standin::Calls.clear();
  editor.Form.close();
  EXPECT_TRUE(workshop_standin::Calls.empty()) << workshop_standin::Calls.front();
  EXPECT_EQ(QApplication::clipboard()->text(), "the user's own text");
  // The last file is kept for this user in the editor's settings.
  TIniFile ini;
  ASSERT_TRUE(ini.Load(NativeToEnginePath(editor.Form.OptionsPath)));
  ASSERT_TRUE(ini.SelectSection("FilesList"));
  EXPECT_EQ(ini.ReadString("tester_CurrentFile"), editor.Form.CurrentFile);
}

TEST(EditorProgram, ASecondStartHandsItsScenarioOverAndEnds) {
  TOpenEditor editor("handover");
  TGameEdit& form = editor.Form;
  TEditorInstance instance;
  ASSERT_TRUE(instance.Start());
  std::vector<QString> received;
  // The handler works as the receiving side: it keeps the text for the checks, puts it into
  // HandOverText and then calls AppActivate, which opens the file. The text has to be set first,
  // or AppActivate would find the old one.
  instance.OnHandOver = [&](const QString& text) {
    received.push_back(text);
    form.HandOverText = text;
    form.AppActivate();
  };
  // The first two paths differ only in the case of the extension. On a case-sensitive file system
  // the first doesn't exist, yet it is still handed over, since the sender goes by the ending.
  // "Units" is no scenario path and arrives as an empty text.
  const struct {
    QString Argument;
    bool Opens;
  } starts[] = {{QString::fromStdString(ProgramDir + "Scenarios/CampaignA.zvl"), false},  // no such file
                {QString::fromStdString(ProgramDir + "Scenarios/CampaignA.Zvl"), true},
                {"Units", false}};
  for (const auto& start : starts) {
    QProcess second;
    second.start(QString::fromStdString(ProgramDir + "Thornvale_RavOzav"), {start.Argument});
    ASSERT_TRUE(second.waitForStarted(10000));
    // WaitFor keeps this process's event loop running, so the hand-over can be received while the
    // second program waits to end. A blocking wait for the process would leave it unanswered.
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // The distance of the element from the array's start is its index, so after start number n
    // exactly n + 1 messages must have come: one per start, also for those that open nothing.
    ASSERT_TRUE(WaitFor([&] { return received.size() == size_t(&start - starts + 1); }, 10000));
    // Only a scenario path is handed over; anything else only brings the editor to the front.
    EXPECT_EQ(received.back(),
              start.Argument.contains(".zvl", Qt::CaseInsensitive) ? start.Argument : QString());
    if (start.Opens) {
      EXPECT_EQ(form.CurrentFile, start.Argument.toStdString());
    }
  }
  // The path that doesn't exist was passed on but raised no message, so this covers the first
  // start as well.
  EXPECT_TRUE(editor.Errors.empty());
}

TEST(EditorProgram, TheLaunchersEditorButtonStartsIt) {
  Application();
  // A running editor (this test) takes the started one's hand-over, so only one view is made.
  TEditorInstance instance;
  ASSERT_TRUE(instance.Start());
  int handOvers = 0;
  instance.OnHandOver = [&](const QString& text) {
    ++handOvers;
    EXPECT_TRUE(text.isEmpty());
  };
  TLauncherEnvironment e;
  // The launcher gets a scratch folder of its own, so its settings and log stay out of the program
  // folder.
  e.ProgramFolder = ScratchProgramFolder("launcher");
  e.UserFolder = e.ProgramFolder + "user/Thornvale/";
  e.LogFile = e.ProgramFolder + "user/launcher.log";
  e.LocaleName = "en_US";
  e.ScreenWidth = 1920, e.ScreenHeight = 1080;
  e.CheckMachine = false;
  TLauncher launcher(e);
  ASSERT_TRUE(launcher.bbEditor->isEnabled());
  // Clicked inside the application's loop, as in the program: the launcher leaves it once the
  // editor is started. Run here, the loop's end is also cleared, so later windows' loops run.
  QTimer::singleShot(0, &launcher, [&launcher] { launcher.bbEditorClick(); });
  // The launcher is the timer's context object, so the timer is dropped with it and can't end the
  // loop of a later test.
  QTimer::singleShot(30000, &launcher, [] { QApplication::exit(1); });  // a launcher that stays fails
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_TRUE(launcher.Started);
  // The started editor may reach this process after the launcher's loop has ended, so events are
  // run again until its hand-over is in.
  EXPECT_TRUE(WaitFor([&] { return handOvers == 1; }, 30000));
}

// "Events": the event editor on the scenario this user opened last; with changes it asks, and
// saves when told to, then the program ends.
TEST(EditorProgram, TheEventsModeEditsTheLastScenarioAndSavesWhenAsked) {
  // Both answers go through the same steps in folders of their own. The run with No shows that the
  // changed event list is dropped, the run with Yes that it is written.
  for (const bool save : {false, true}) {
    TEditorEnvironment e = Environment(save ? "events_mode_save" : "events_mode", "Events");
    const std::string scenario = e.ProgramFolder + "user/Last.Zvl";
    // copy_file without options fails if the target exists, so this relies on a scratch folder
    // that starts out without it.
    fs::copy_file(ProgramDir + "Scenarios/Sample.Zvl", scenario);
    RememberScenario(e, scenario);
    // No rules are loaded from files here. Only the two counts are filled, at the tables' maximum,
    // to give the scenario reader a context.
    auto rules = std::make_unique<TRulesTables>();
    rules->ItemCount = MaxItems;
    rules->UnitCount = MaxUnitTypes;
    // Reads the scenario from disk into a new map on each call, so the count is that of the file
    // and not of the form's memory.
    auto events = [&rules, &scenario] {
      auto map = std::make_unique<TMapState>();
      TScenarioReadContext read;
      read.Rules = rules.get();
      read.Editor = true;
      EXPECT_TRUE(Map_ReadScenario(*map, scenario, read));
      return map->StoryEventCount;
    };
    const int32_t eventCount = events();
    const auto before = fs::file_size(scenario);
    // Size and time are noted before the form exists, so each later write by the editor shows.
    const auto written = fs::last_write_time(scenario);
    TGameEdit form(e);
    std::vector<std::string> errors;
    form.ShowError = [&errors](const QString& text) { errors.push_back(text.toStdString()); };
    int asked = 0;
    form.AskQuestion = [&] {
      ++asked;
      return save ? TAskAnswer::Yes : TAskAnswer::No;
    };
    // The author adds an event and closes the window.
    QTimer::singleShot(0, [] {
      // Runs from the event loop of the modal window that FormCreate opens, which is why it was
      // queued beforehand. It adds one event through the first button and closes the window, and
      // closing is what leads to the question.
      auto* window = dynamic_cast<TEditEvents*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      window->TreeButtons[0]->click();
      window->bbClose->click();
    });
    // False is not an error in this mode: the editing is done inside FormCreate and no main window
    // is to follow. ExitCode 0 tells it from a failed start.
    EXPECT_FALSE(form.FormCreate());
    EXPECT_EQ(form.ExitCode, 0);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(asked, 1);
    // The write time must have changed exactly when the answer was Yes.
    EXPECT_EQ(fs::last_write_time(scenario) != written, save);
    EXPECT_EQ(events(), save ? eventCount + 1 : eventCount);
    if (!save) EXPECT_EQ(fs::file_size(scenario), before);
  }
}

}  // namespace

// ---- The scenario document --------------------------------------------------------------------

namespace {

// A copy of a scenario file with one entry's bytes changed.
void RewriteScenario(
    const std::string& from, const std::string& to, const std::string& entry,
    const std::function<void(std::vector<uint8_t>&, int32_t& size, int32_t& count)>& change) {
  // Copies the entries one by one in their order and lets the callback alter the one with the
  // given name. Size and count are passed by reference, so the callback can change them too. It
  // has to keep the bytes at size times count, because WriteBlock takes its length from those two.
  TDatFile in;
  in.Init();
  ASSERT_TRUE(in.Open(NativeToEnginePath(from)));
  TDatFile out;
  out.Init();
  for (int32_t i = 0; i < in.EntryCount(); ++i) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(in.ReadEntry(i, bytes));
    const TDatFileEntry& e = in.Entry(i);
    int32_t size = e.ElementSize, count = e.ElementCount;
    if (e.NameText() == entry) change(bytes, size, count);
    ASSERT_TRUE(out.WriteBlock(e.NameText(), bytes.data(), size, count));
  }
  ASSERT_TRUE(out.Save(0x30, NativeToEnginePath(to)));
  in.Done();
  out.Done();
}

std::string ReadFileBytes(const std::string& path) {
  // Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string,
  // not a failure, so existence needs a check of its own.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

template <class T>
void ExpectSameItems(const TZeroedArray<T>& a, const TZeroedArray<T>& b, int32_t count, const char* what) {
  // Records are numbered from 1, so slot 0 is left out. The comparison is byte by byte and suits
  // plain records; the texts that belong to them are kept in separate arrays and compared there.
  for (int32_t i = 1; i <= count; ++i)
    EXPECT_EQ(std::memcmp(&a[size_t(i)], &b[size_t(i)], sizeof(T)), 0) << what << " " << i;
}

// Compares two maps table by table. Counts are asserted before the items, because the loops run to
// the first map's count and index both maps with it.
void ExpectSameTables(const TMapScenario& a, const TMapScenario& b) {
  EXPECT_EQ(std::memcmp(&a.ScenarioHeader, &b.ScenarioHeader, sizeof(TMapStory)), 0);
  EXPECT_EQ(std::memcmp(&a.MapInitRecord, &b.MapInitRecord, sizeof(TMapInit)), 0);
  EXPECT_EQ(a.ScenarioTexts.Name, b.ScenarioTexts.Name);
  const int32_t n = a.MapSide();
  // Cells are grid points, one more than the steps on each side: a map of 512 has 513 rows of 513.
  // A row that differs ends the comparison, so one shift doesn't bring hundreds of messages.
  for (int32_t x = 0; x <= n; ++x)
    ASSERT_EQ(std::memcmp(a.MapCells.Row(x), b.MapCells.Row(x), sizeof(TMapCell) * size_t(n + 1)), 0) << x;
  ASSERT_EQ(a.MapTreeCount, b.MapTreeCount);
  ASSERT_EQ(a.MapObjectCount, b.MapObjectCount);
  ASSERT_EQ(a.MapBuildingCount, b.MapBuildingCount);
  ASSERT_EQ(a.MapArmyCount, b.MapArmyCount);
  ASSERT_EQ(a.MapPointCount, b.MapPointCount);
  ExpectSameItems(a.MapTrees, b.MapTrees, a.MapTreeCount, "tree");
  ExpectSameItems(a.MapObjects, b.MapObjects, a.MapObjectCount, "object");
  ExpectSameItems(a.MapBuildings, b.MapBuildings, a.MapBuildingCount, "building");
  ExpectSameItems(a.MapArmies, b.MapArmies, a.MapArmyCount, "army");
  ExpectSameItems(a.MapPoints, b.MapPoints, a.MapPointCount, "point");
  for (int32_t i = 1; i <= a.MapBuildingCount; ++i)
    EXPECT_EQ(a.BuildingTexts[size_t(i)], b.BuildingTexts[size_t(i)]);
  for (int32_t i = 1; i <= a.MapArmyCount; ++i) EXPECT_EQ(a.ArmyTexts[size_t(i)], b.ArmyTexts[size_t(i)]);
  for (int32_t i = 1; i <= a.MapPointCount; ++i) EXPECT_EQ(a.PointTexts[size_t(i)], b.PointTexts[size_t(i)]);
  ASSERT_EQ(a.StoryEventCount, b.StoryEventCount);
  for (int32_t e = 1; e <= a.StoryEventCount; ++e)
    EXPECT_TRUE(a.StoryEventRows[size_t(e)] == b.StoryEventRows[size_t(e)]) << "event " << e;
}

}  // namespace

TEST(EditorDocument, CropSaveAsAndReopenGiveTheSameTables) {
  TOpenEditor editor("document", ProgramDir + "Scenarios/Bench.Zvl");
  TGameEdit& form = editor.Form;
  ASSERT_TRUE(editor.Errors.empty());
  // The crop to 512 needs a larger map, hence this scenario and not the sample.
  ASSERT_EQ(form.Scene->MapSize(), 1024);
  EXPECT_FALSE(form.Modified);
  EXPECT_FALSE(form.sbSave->isEnabled());
  EXPECT_TRUE(form.MiCropTiny->isEnabled());
  // The tree check counts the plant meshes of the editor's scene.
  ASSERT_GT(form.Scene->Map().MapTreeCount, 0);
  // This refers to a record in the live map, so it is used up before the crop renumbers the trees.
  const TMapTree& tree = form.Scene->Map().MapTrees[1];
  int64_t vertices = 0;
  // A plant can lack some of its three parts, so the sum is checked and not each part.
  for (int32_t part = 0; part < 3; ++part) vertices += form.TreeVertexCount(tree.Kind, tree.Variant, part);
  EXPECT_GT(vertices, 0) << "kind " << tree.Kind << " variant " << tree.Variant;

  // The story's rows name items by number: the crop renumbers them and the story stays.
  const int32_t events = form.Scene->Map().StoryEventCount;
  ASSERT_GT(events, 0);
  // The view centred at x 100, z 1000: the window 0..512 by 512..1024.
  form.Camera.TargetX = -100, form.Camera.TargetZ = -1000;
  // The window is 512 wide around the view's centre and is moved to stay on the map. For x, 100 -
  // 256 = -156 is pushed up to 0. For z, 1000 + 256 = 1256 is over 1024, so it ends there and
  // starts at 512.
  form.MiCropClick(0);
  EXPECT_EQ(form.Scene->MapSize(), 512);
  EXPECT_EQ(form.Scene->Map().ScenarioTexts.Name, u"crop");
  EXPECT_EQ(form.Scene->Map().StoryEventCount, events);
  EXPECT_TRUE(form.Modified);
  EXPECT_TRUE(form.sbSave->isEnabled());
  // The cropped map takes the name of a new one, so saving it can't overwrite the scenario it was
  // cut from.
  EXPECT_TRUE(form.CurrentFile.ends_with("/New.Zvl")) << form.CurrentFile;
  EXPECT_FALSE(form.MiCropTiny->isEnabled());
  EXPECT_TRUE(form.windowTitle().contains(" New  (crop) ")) << form.windowTitle().toStdString();
  EXPECT_TRUE(form.PanelProgress->isHidden());

  // "New" asks Yes, then the save dialog is cancelled: the map stays as it is.
  int generatorOpened = 0;
  // Counts the calls and returns false, so the generator doesn't open even if it is asked for.
  form.ShowGeneratorPanel = [&] { return ++generatorOpened, false; };
  form.AskQuestion = [] { return TAskAnswer::Yes; };
  // An empty path is how the dialog reports that it was cancelled.
  form.SaveFileDialog = [](const std::string&, const std::string&) { return std::string(); };
  form.MiNewClick();
  EXPECT_EQ(generatorOpened, 0);
  EXPECT_TRUE(form.Modified);
  EXPECT_EQ(form.Scene->MapSize(), 512);

  // Save of a map named "New" asks for a name.
  const std::string saved = form.Environment.UserFolder + "Cropped.Zvl";
  form.SaveFileDialog = [&](const std::string&, const std::string& name) {
    EXPECT_EQ(name, "New.Zvl");
    return saved;
  };
  ASSERT_TRUE(form.MiSaveClick(0)) << (editor.Errors.empty() ? "" : editor.Errors[0]);
  EXPECT_FALSE(form.Modified);
  EXPECT_EQ(form.CurrentFile, saved);
  EXPECT_TRUE(form.windowTitle().contains("Cropped")) << form.windowTitle().toStdString();
  EXPECT_TRUE(fs::is_regular_file(form.Environment.UserFolder + "Cropped.Eng"));
  // A full copy of the saved state, on the heap, since the form's own map is replaced when the
  // file is opened again.
  const auto written = std::make_unique<TMapState>(form.Scene->Map());
  const std::string savedBytes = ReadFileBytes(saved);

  // After an edit error the map goes beside the author's file, which stays as it was.
  form.SetModified();
  // With 1 as its second argument SaveMap writes to a "_recovery" file next to the current one.
  // The document stays modified, since the author's file doesn't hold the changes yet.
  form.SaveMap(form.CurrentFile, 1);
  EXPECT_TRUE(fs::is_regular_file(form.Environment.UserFolder + "Cropped_recovery.Zvl"));
  EXPECT_EQ(ReadFileBytes(saved), savedBytes);
  EXPECT_TRUE(form.Modified);
  // A save that fails says so, names the file and keeps the document modified with Save on.
  fs::create_directories(form.Environment.UserFolder + "Blocked.Zvl");
  // A folder already has the chosen name, so writing the file must fail whatever rights the test
  // runs with.
  form.SaveFileDialog = [&](const std::string&, const std::string&) {
    return form.Environment.UserFolder + "Blocked.Zvl";
  };
  ASSERT_TRUE(editor.Errors.empty()) << editor.Errors[0];
  // With 1 the handler asks for a path although the map has a name, while 0 above asked because
  // the map was still called "New".
  EXPECT_FALSE(form.MiSaveClick(1));
  ASSERT_EQ(editor.Errors.size(), 1u);
  EXPECT_NE(editor.Errors[0].find("Blocked.Zvl"), std::string::npos) << editor.Errors[0];
  editor.Errors.clear();
  EXPECT_TRUE(form.Modified);
  EXPECT_TRUE(form.sbSave->isEnabled());
  // After the failure the document keeps its old path, so the next plain save goes to the file
  // that worked.
  EXPECT_EQ(form.CurrentFile, saved);
  form.Modified = false;

  // Changed again; "Open" answered Yes saves at once (the map has a name now), then asks.
  std::vector<std::string> order;
  form.SetModified();
  form.SaveFileDialog = [&](const std::string&, const std::string&) {
    return order.push_back("save as"), saved;
  };
  form.OpenFileDialog = [&](const std::string&, const std::string&) {
    return order.push_back("open"), saved;
  };
  // The question is still answered Yes by the handler set further up. The list of dialogs then
  // holds only "open", so the save before it went to the known path without asking.
  form.MiOpenClick();
  EXPECT_EQ(order, std::vector<std::string>{"open"});
  EXPECT_TRUE(editor.Errors.empty()) << editor.Errors[0];
  EXPECT_FALSE(form.Modified);
  ASSERT_EQ(form.Scene->MapSize(), 512);
  // The second save counted once more; everything else is as the first save left it.
  written->ScenarioHeader.SaveCounter += 1;
  // The headers are compared byte by byte, so the two fields a save changes are brought in line
  // first. One more on the counter also shows that the recovery save and the failed one did not
  // count in the document.
  written->ScenarioHeader.SaveTime = form.Scene->Map().ScenarioHeader.SaveTime;
  ExpectSameTables(*written, form.Scene->Map());

  fs::create_directories(TV_FRAMES_DIR);
  EXPECT_TRUE(
      form.MinimapBitmap.save(QString::fromStdString(std::string(TV_FRAMES_DIR) + "/editor_minimap.png")));
}

TEST(EditorDocument, OpeningStepsTheBarAsTheMapBuildsToItsMaximumAndViewsTheMiddle) {
  TOpenEditor editor("loading");
  TGameEdit& form = editor.Form;
  // The sample under another name: the bar counts the new file's reading too.
  const std::string other = form.Environment.UserFolder + "Other.Zvl";
  // Copies each file named "Sample" whatever its extension, so the language files go along under
  // the new name.
  for (const auto& entry : fs::directory_iterator(ProgramDir + "Scenarios"))
    if (entry.path().stem() == "Sample")
      fs::copy_file(entry.path(), form.Environment.UserFolder + "Other" + entry.path().extension().string());
  std::vector<int> values;
  QImage halfway;
  // Records each value the bar takes during loading. The return to 0 is left out, so the list
  // holds the steps of one run. 286 is half of 572, and the picture is taken once, the first time
  // the bar gets there.
  QObject::connect(form.ProgressBarMap, &QProgressBar::valueChanged, [&](int value) {
    if (value > 0) values.push_back(value);
    if (value == 286 && halfway.isNull()) halfway = form.PanelProgress->grab().toImage();
  });
  // Opening the same file a second time takes 11 steps fewer than the first time, so the maximum
  // has to be set anew for each load.
  for (const int maximum : {572, 561}) {  // another file's name, then the same again
    values.clear();
    // The camera is moved far from the expected view, so the checks after loading prove that it
    // was set again.
    form.Camera.TargetX = -30, form.Camera.TargetZ = -400, form.Camera.Distance = 5000;
    ASSERT_TRUE(form.LoadMap(other)) << (editor.Errors.empty() ? "" : editor.Errors[0]);
    ASSERT_EQ(form.Scene->MapSize(), 512);
    EXPECT_EQ(form.ProgressBarMap->maximum(), maximum);
    // Step by step while the map's meshes are built, then the last step to the maximum.
    ASSERT_GT(values.size(), 100u) << maximum;
    // The last value is left out of the step check, because the bar may jump from wherever it is
    // to its maximum at the end.
    for (size_t i = 1; i + 1 < values.size(); ++i) EXPECT_EQ(values[i], values[i - 1] + 1) << i;
    EXPECT_EQ(values.back(), maximum);
    EXPECT_TRUE(form.PanelProgress->isHidden());
    EXPECT_FLOAT_EQ(form.Camera.TargetX, -256);
    EXPECT_FLOAT_EQ(form.Camera.TargetZ, -256);
    EXPECT_FLOAT_EQ(form.Camera.Distance, 70 * form.Camera.InvViewAngle);
  }
  EXPECT_TRUE(editor.Errors.empty()) << editor.Errors[0];
  EXPECT_TRUE(halfway.save(FramePath("editor_loading_bar.png")));
}

TEST(EditorDocument, HostileScenariosAreNamedAndChangeNothing) {
  TOpenEditor editor("hostile");
  TGameEdit& form = editor.Form;
  const std::string folder = form.Environment.UserFolder;
  const std::string good = ProgramDir + "Scenarios/Sample.Zvl";
  const std::string truncated = folder + "Truncated.Zvl", huge = folder + "Huge.Zvl",
                    crowded = folder + "Crowded.Zvl", isFolder = folder + "Folder.Zvl";
  // The first half of a good file: its beginning is in order, and the data stops in the middle.
  std::ofstream(truncated, std::ios::binary) << ReadFileBytes(good).substr(0, ReadFileBytes(good).size() / 2);
  // The header names a 1280 map.
  RewriteScenario(good, huge, "MapStory",
                  [](std::vector<uint8_t>& bytes, int32_t&, int32_t&) { bytes[2] = 4; });
  // More buildings than the table holds.
  RewriteScenario(good, crowded, "MapBuilding",
                  [](std::vector<uint8_t>& bytes, int32_t& size, int32_t& count) {
                    // The count goes one above the table's capacity and the bytes grow with it, so
                    // the entry itself is consistent and only the limit is broken.
                    count = Map_MaxBuildings + 1;
                    bytes.assign(size_t(size) * size_t(count), 0);
                  });
  // A folder with a scenario's name exists but can't be read as a file.
  fs::create_directories(isFolder);

  // The document is marked as changed, so the checks also show that a refused file doesn't lose
  // the mark. The answer No lets the opening go on without saving.
  form.SetModified();
  const std::string file = form.CurrentFile;
  const QString caption = form.windowTitle();
  const int32_t buildings = form.Scene->Map().MapBuildingCount;
  form.AskQuestion = [] { return TAskAnswer::No; };
  for (const std::string& path : {truncated, huge, crowded, isFolder}) {
    // Emptied in each round, so the count of one belongs to the path being tried.
    editor.Errors.clear();
    form.OpenFileDialog = [&](const std::string&, const std::string&) { return path; };
    form.MiOpenClick();
    ASSERT_EQ(editor.Errors.size(), 1u) << path;
    EXPECT_NE(editor.Errors[0].find(fs::path(path).filename().string()), std::string::npos)
        << editor.Errors[0];
    EXPECT_EQ(form.CurrentFile, file);
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_TRUE(form.Modified);
    EXPECT_EQ(form.Scene->Map().MapBuildingCount, buildings);
    EXPECT_TRUE(form.PanelProgress->isHidden());
  }
}

TEST(EditorDocument, NewMapFromTheGeneratorPanelCancelledThenAccepted) {
  TOpenEditor editor("generator");
  TGameEdit& form = editor.Form;
  const std::string file = form.CurrentFile;
  const std::u16string name = form.Scene->Map().ScenarioTexts.Name;
  const int32_t side = form.Scene->MapSize(), buildings = form.Scene->Map().MapBuildingCount;
  ASSERT_TRUE(form.OptionsIni.SelectSection("Option"));
  // Set in memory only, so that accepting a map doesn't store its number. The file is read right
  // after this and must have the same bytes at the end.
  form.OptionsIni.WriteBool("LastMapNumberAutoSave", false, -1);
  const std::string options = ReadFileBytes(form.OptionsPath);
  // Start-up showed the generator's values.
  EXPECT_FALSE(form.GeneratorValueLabels[0]->text().isEmpty());

  // Cancel gives the open document back.
  form.MiNewClick();
  // Asks whether the panel would be visible within the form, so the result doesn't depend on the
  // window itself being on screen.
  EXPECT_TRUE(form.sGroupBoxMapGenerate->isVisibleTo(&form));
  EXPECT_FALSE(form.MiNew->isEnabled());
  // There is nothing to accept until a map has been generated, so the button comes on only after
  // GenerateMap.
  EXPECT_FALSE(form.sbOkMap->isEnabled());
  EXPECT_EQ(form.ComboBoxSize->count(), 4);  // no 1280
  // The first argument picks the size by its place in the list: 1 gives a 640 map, 0 a 512 one.
  ASSERT_TRUE(form.GenerateMap(1, 0, "", 0));
  EXPECT_EQ(form.Scene->MapSize(), 640);
  EXPECT_TRUE(form.sbOkMap->isEnabled());
  // The generated map was already in the scene, so cancelling has to bring back the earlier
  // document with its name, path and buildings.
  form.sbCancelMapClick();
  EXPECT_EQ(form.Scene->MapSize(), side);
  EXPECT_EQ(form.Scene->Map().ScenarioTexts.Name, name);
  EXPECT_EQ(form.Scene->Map().MapBuildingCount, buildings);
  EXPECT_EQ(form.CurrentFile, file);
  EXPECT_TRUE(form.MiNew->isEnabled());
  EXPECT_FALSE(form.sGroupBoxMapGenerate->isVisibleTo(&form));

  // "Готово" makes the new map the document and leaves the options file alone.
  form.MiNewClick();
  ASSERT_TRUE(form.GenerateMap(0, 0, "", 0));
  form.sbOkMapClick();
  EXPECT_EQ(form.Scene->MapSize(), 512);
  EXPECT_EQ(form.Scene->Map().ScenarioHeader.GroupCount, 11);
  EXPECT_EQ(form.Scene->Map().ScenarioHeader.Editable, 1);
  EXPECT_TRUE(form.CurrentFile.ends_with("/New.Zvl")) << form.CurrentFile;
  EXPECT_TRUE(form.Modified);
  EXPECT_TRUE(form.MiNew->isEnabled());
  EXPECT_EQ(ReadFileBytes(form.OptionsPath), options);
  EXPECT_TRUE(editor.Errors.empty()) << editor.Errors.front();
}

TEST(EditorWorkshop, ConnectListsTheItemsAndPublishesTheScenarioWithItsFiles) {
  TOpenEditor editor("workshop");
  TGameEdit& form = editor.Form;
  // The program folder has no wrapper: the menu stays hidden.
  EXPECT_FALSE(form.MiWorkshop->menuAction()->isVisible());
  StandIn(form.Steam);
  static std::string published;
  published = form.UploadName();
  ASSERT_TRUE(published.ends_with(".map")) << published;
  workshop_standin::Calls.clear();
  form.Steam.Start = [] { return workshop_standin::Answer("start"); };
  // Two published items, the second under the open scenario's upload name. That is why the first
  // menu item is disabled and the second, which can be updated, is enabled.
  form.Steam.CatchAllUserPublishedFiles = [] { return 2; };
  form.Steam.RequestedFile_GetFileName = [](int32_t i) { return i == 0 ? "other.map" : published.c_str(); };
  form.Steam.RequestedFile_GetTitle = [](int32_t i) { return i == 0 ? "Other" : "Mine"; };
  form.Steam.RequestedFile_GetDescription = [](int32_t) { return "text"; };
  // Shown by hand, since without the wrapper the start hides it.
  form.MiWorkshop->menuAction()->setVisible(true);
  form.MiSteamConnectClick();
  EXPECT_FALSE(form.MiSteamConnect->isEnabled());
  ASSERT_EQ(form.WorkshopItems.size(), 2u);
  EXPECT_FALSE(form.WorkshopItems[0]->isEnabled());
  EXPECT_TRUE(form.WorkshopItems[1]->isEnabled());
  // The open scenario is published already: it can only be updated.
  EXPECT_FALSE(form.MiPublishMap->isEnabled());

  const std::string tmp = form.Environment.UserFolder + "tmp/";
  fs::create_directories(tmp);
  // The package is built in the temporary folder. Pointing that into the user folder lets the test
  // open it afterwards, and the variable is removed again after publishing.
  setenv("TMPDIR", tmp.c_str(), 1);
  std::ofstream(form.Environment.UserFolder + "Shot.jpg", std::ios::binary) << "jpeg";
  std::vector<std::string> messages;
  // Stands in for running the window: it fills in the form, presses the button and returns the
  // result Show_Workshop works with. Wait does nothing, so publishing doesn't pause.
  form.RunWorkshop = [&](TWorkshop& workshop) {
    workshop.Wait = [](int32_t) {};
    workshop.ShowMessage = [&](bool ok, const QString& text) {
      messages.push_back((ok ? "ok " : "error ") + text.toStdString());
    };
    // Publishing stays off until a preview picture is named, so the button is checked before and
    // after.
    EXPECT_FALSE(workshop.bbPublishing->isEnabled());
    workshop.FilenameEditPreview->setText(QString::fromStdString(form.Environment.UserFolder + "Shot.jpg"));
    EXPECT_TRUE(workshop.bbPublishing->isEnabled());
    workshop.bbPublishing->click();
    return workshop.WorkshopResult;
  };
  EXPECT_TRUE(form.Show_Workshop(1));
  unsetenv("TMPDIR");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "ok Published.");
  // The picture was given as "Shot.jpg" and reaches the service as "shot.jpg", so the name is put
  // into lower case on the way.
  EXPECT_TRUE(workshop_standin::Calls.back().starts_with("publish " + published + " shot.jpg"))
      << workshop_standin::Calls.back();
  // The package holds the scenario and its language files, named from the program folder.
  TDatFile package;
  package.Init();
  ASSERT_TRUE(package.Open(NativeToEnginePath(tmp + published)));
  // Names inside the package are relative to the program folder and use backslashes, unlike the
  // paths on disk here.
  EXPECT_TRUE(package.FindEntry("Scenarios\\Sample.Zvl"));
  EXPECT_TRUE(package.FindEntry("Scenarios\\Sample.Eng"));
  package.Done();

  // Closing ends the connection once, after everything it carried.
  form.AskQuestion = [] { return TAskAnswer::No; };
  form.close();
  const std::vector<std::string>& calls = workshop_standin::Calls;
  // Asserted first, because the second to last call is read by index below.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "start");
  EXPECT_TRUE(calls[calls.size() - 2].starts_with("publish ")) << calls[calls.size() - 2];
  EXPECT_EQ(calls.back(), "shutdown");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "shutdown"), 1);
}

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "launcher/LauncherOptions.h"
#include "launcher/MainLaunch.h"
#include "platform/Handshake/StartHandshake.h"
#include "platform/System/Clock.h"
#include "platform/System/NamedLock.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The first call creates the application and later calls reuse it, since Qt allows one instance
// per process and needs it before any widget is constructed.
void EnsureApplication() {
  // Headless unless the caller chose a platform (xcb under Xvfb works too).
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  // QApplication keeps references to argc and argv, so these must live as long as it does; plain
  // locals would dangle once the function returns.
  static int argc = 1;
  static char name[] = "launcher_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

// The gaps matter too: bbExit has no key in any language, so its built-in caption must survive a
// language change. The rgLanguage value splits at commas into the group title and seven button
// captions, which makes ItemText(6) in Russian "It". The # in the size messages is replaced by the
// measured number.
const char TextsIni[] =
    "[Launcher]\r\n"
    "bbRun_Eng=Game start\r\n"
    "bbRun_Rus=\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\r\n"
    "rgLanguage_Eng=Language,English,Russian,Deutsch,Francais,Belarusian,Espanol,Italiano\r\n"
    "rgLanguage_Rus=\xD0\xAF\xD0\xB7\xD1\x8B\xD0\xBA,En,Ru,De,Fr,Be,Es,It\r\n"
    "GroupBoxGraph_Rus=\xD0\x93\xD1\x80\xD0\xB0\xD1\x84\xD0\xB8\xD0\xBA\xD0\xB0\r\n"
    "DefaultGame_Eng=Default game\r\n"
    "DefaultGame_Rus=\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\r\n"
    "PseudoFullScreen_Eng=(window)\r\n"
    "MessageNoGraph_Eng=No OpenGL\r\n"
    "MessageNoSound_Eng=No sound\r\n"
    "MessageMinWidth_Eng=Screen too narrow: #\r\n"
    "MessageMinHeight_Eng=Screen too low: #\r\n"
    "MessageUpdateStart_Eng=Workshop update\r\n"
    "MessageUpdate_Eng=Updating\r\n"
    "MessageUpdateEnd_Eng=Done";

struct TFolders {
  std::string Program;
  TLauncherEnvironment Environment;
};

TFolders MakeFolders(const std::string& options =
                         "[Main]\r\nGlobal_Language=eng\r\nModName=ModB\r\n"
                         "ScreenResolution=1600,900\r\nMusic_Enable=Yes\r\nOther=keep") {
  EnsureApplication();
  Test_PrivateRuntimeFolder();
  TFolders f;
  f.Program = Test_NewFolder("program");
  Test_WriteFile(f.Program + "Config/Texts.Ini", TextsIni);
  if (!options.empty()) Test_WriteFile(f.Program + "Options_Game.ini", options);
  Test_WriteFile(f.Program + "Thornvale", "");
  fs::create_directories(f.Program + "Mods/ModA");
  fs::create_directories(f.Program + "Mods/ModB");
  const std::string user = Test_NewFolder("user");
  f.Environment.ProgramFolder = f.Program;
  f.Environment.UserFolder = user + "Thornvale/";
  f.Environment.LogFile = user + "Thornvale_Launcher/Thornvale_Launcher.log";
  f.Environment.LocaleName = "en_US";
  f.Environment.ScreenWidth = 1920;
  f.Environment.ScreenHeight = 1080;
  f.Environment.CheckMachine = false;
  return f;
}

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The expected rows follow from MakeFolders: row 0 is the default game, so ModA is row 1 and the
// saved ModB is row 2. The language click must renew the captions without losing the chosen
// resolution.
TEST(LauncherForm, ControlsCarryTheirNamesAndTheLanguageClickChangesTheCaptions) {
  TFolders f = MakeFolders();
  TLauncher form(f.Environment);
  for (const char* name : {"PanelMain",
                           "Image1",
                           "LabelVer",
                           "rgLanguage",
                           "GroupBoxGraph",
                           "cbShadowQuality",
                           "cbSystemCursor",
                           "cbWindow",
                           "cbAntiAliasing",
                           "LabelScreenResolution",
                           "sComboBoxResolution",
                           "cbAspectRatio",
                           "LabelrunOn",
                           "sComboBoxVideo",
                           "GroupBoxSound",
                           "cbNoSound",
                           "cbNotUse3Dsound",
                           "GroupBoxSubscribes",
                           "cbAutoLoad",
                           "bbUpdate",
                           "GroupBoxSelectMod",
                           "ListBoxMod",
                           "GroupBoxMessage",
                           "Memo",
                           "bbEditor",
                           "bbRun",
                           "bbExit"})
    EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;

  EXPECT_EQ(form.windowTitle(), "Thornvale - Launcher");
  EXPECT_EQ(form.bbRun->text(), "Game start");
  EXPECT_EQ(form.rgLanguage->title(), "Language");
  EXPECT_EQ(form.rgLanguage->ItemIndex(), 0);
  ASSERT_EQ(form.ListBoxMod->count(), 3);
  EXPECT_EQ(form.ListBoxMod->item(0)->text(), "Default game");
  EXPECT_EQ(form.ListBoxMod->currentRow(), 2);
  EXPECT_EQ(form.sComboBoxResolution->itemText(0), "1920 x 1080 (window)");
  EXPECT_EQ(form.sComboBoxResolution->currentText(), "1600 x 900");
  EXPECT_TRUE(form.cbWindow->isChecked());
  EXPECT_FALSE(form.bbUpdate->isEnabled());
  EXPECT_TRUE(form.GroupBoxMessage->isHidden());
  // The form ends 4 pixels below the start button, which sits 5 pixels below the mod box while the
  // message box is hidden. Once that box is shown, the button moves to 5 pixels below it, as the
  // machine-check test expects.
  EXPECT_EQ(form.height(), form.bbRun->y() + form.bbRun->height() + 4);
  EXPECT_EQ(form.bbRun->y(), form.GroupBoxSelectMod->y() + form.GroupBoxSelectMod->height() + 5);

  QTest::mouseClick(form.rgLanguage->Item(1), Qt::LeftButton);
  EXPECT_EQ(form.LangCode, "Rus");
  EXPECT_EQ(form.rgLanguage->ItemIndex(), 1);
  EXPECT_EQ(form.bbRun->text(), Text("\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"));
  EXPECT_EQ(form.GroupBoxGraph->title(), Text("\xD0\x93\xD1\x80\xD0\xB0\xD1\x84\xD0\xB8\xD0\xBA\xD0\xB0"));
  EXPECT_EQ(form.rgLanguage->title(), Text("\xD0\xAF\xD0\xB7\xD1\x8B\xD0\xBA"));
  EXPECT_EQ(form.rgLanguage->ItemText(6), "It");
  EXPECT_EQ(form.ListBoxMod->item(0)->text(), Text("\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"));
  EXPECT_EQ(form.bbExit->text(), "Exit");  // no key at all: the built-in caption stays
  EXPECT_EQ(form.sComboBoxResolution->currentText(), "1600 x 900");

  // With the aspect filter on, a 1920 x 1080 screen offers itself, 1600 x 900 and 1366 x 768, so
  // the saved 1600 x 900 is still available and must be written back unchanged.
  form.cbAspectRatio->setChecked(true);
  EXPECT_EQ(form.sComboBoxResolution->count(), 3);
  form.cbNoSound->setChecked(true);
  EXPECT_FALSE(form.cbNotUse3Dsound->isEnabled());
  ASSERT_TRUE(form.SaveOptions());
  const std::string saved = Test_ReadFile(f.Environment.UserFolder + "Options_Game.ini");
  EXPECT_NE(saved.find("Global_Language=rus\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ModName=ModB\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Music_Enable=No\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ScreenResolution=1600,900\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Other=keep"), std::string::npos) << saved;
}

TEST(LauncherForm, MachineChecksBecomeMemoLinesNeverACrash) {
  TFolders f = MakeFolders();
  f.Environment.CheckMachine = true;
  f.Environment.ScreenWidth = 1024;
  f.Environment.ScreenHeight = 700;
  // No sound driver either (the sound library reads this on its first use in the process).
  setenv("ALSOFT_DRIVERS", "no_such_driver", 1);
  TLauncher form(f.Environment);
  // EnsureApplication had already set the null driver, so the override above needed the
  // overwriting form of setenv. Putting null back here keeps the override away from forms built
  // later.
  setenv("ALSOFT_DRIVERS", "null", 1);
  const QString memo = form.Memo->toPlainText();
  EXPECT_TRUE(memo.contains("No sound")) << memo.toStdString();
  EXPECT_TRUE(form.cbNoSound->isChecked());
  EXPECT_FALSE(form.cbNotUse3Dsound->isEnabled());
  // Under the offscreen platform there is no OpenGL context: a line, not a crash.
  EXPECT_TRUE(memo.contains("No OpenGL") || form.sComboBoxVideo->count() > 0) << memo.toStdString();
  EXPECT_TRUE(memo.contains("Screen too narrow: 1024")) << memo.toStdString();
  EXPECT_TRUE(memo.contains("Screen too low: 700")) << memo.toStdString();
  EXPECT_FALSE(form.GroupBoxMessage->isHidden());
  EXPECT_FALSE(form.bbEditor->isEnabled());
  EXPECT_TRUE(form.bbRun->isEnabled());
  EXPECT_EQ(form.bbRun->y(), form.GroupBoxMessage->y() + form.GroupBoxMessage->height() + 5);
  // Modes larger than the screen are dropped, and 1024 is narrower than any of the listed modes,
  // so the screen's own entry is the only one left.
  EXPECT_EQ(form.sComboBoxResolution->count(), 1);
}

// Two things are missing at once: the empty argument writes no options file, and the game file is
// removed. SaveOptions then returns false, and a start must stop at that point, before Started is
// set or the form closes.
TEST(LauncherForm, WithoutTheGameOrItsOptionsTheStartIsOff) {
  TFolders f = MakeFolders("");
  fs::remove(f.Program + "Thornvale");
  TLauncher form(f.Environment);
  EXPECT_FALSE(form.bbRun->isEnabled());
  EXPECT_FALSE(form.rgLanguage->isEnabled());
  EXPECT_FALSE(form.GroupBoxGraph->isEnabled());
  // The empty seed has no section "Main": the start buttons do nothing.
  EXPECT_FALSE(form.SaveOptions());
  form.bbEditorClick();
  EXPECT_FALSE(form.Started);
  EXPECT_TRUE(form.isVisible());
}

TEST(LauncherForm, GameStartHoldsTheHandshakeAndAFailedStartStaysOnTheForm) {
  TFolders f = MakeFolders();
  TLauncher form(f.Environment);
  // A game file that cannot run: reported on the form, nothing held.
  const uint32_t before = Platform_Milliseconds();
  QTest::mouseClick(form.bbRun, Qt::LeftButton);
  // The difference is taken in uint32_t, so it stays right even if the counter wraps between the
  // two readings.
  EXPECT_LT(Platform_Milliseconds() - before, 1500u);
  EXPECT_FALSE(form.Started);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Memo->toPlainText().contains("Thornvale")) << form.Memo->toPlainText().toStdString();
  EXPECT_FALSE(form.GroupBoxMessage->isHidden());
  EXPECT_FALSE(NamedLock_IsHeldElsewhere(StartHandshakeName));

  fs::remove(f.Program + "Thornvale");
  // By default copy_file reports an error when the target exists, so the empty file is removed
  // first. The copy also takes over the permissions, which the start needs.
  fs::copy_file(STANDIN_GAME, f.Program + "Thornvale");
  QTest::mouseClick(form.bbRun, Qt::LeftButton);
  EXPECT_TRUE(form.Started);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(Test_Exists(f.Environment.UserFolder + "Options_Game.ini"));
  for (uint32_t start = Platform_Milliseconds();
       !Test_Exists(f.Program + "handshake_report.txt") && Platform_Milliseconds() - start < 10000;)
    Platform_SleepMs(10);
  EXPECT_EQ(Test_ReadFile(f.Program + "handshake_report.txt").substr(0, 2), "1 ");
}

TEST(LauncherForm, AHandshakeHeldByAnotherLauncherIsALineOnTheFormNotAGameStart) {
  TFolders f = MakeFolders();
  fs::remove(f.Program + "Thornvale");
  fs::copy_file(STANDIN_GAME, f.Program + "Thornvale");
  TLauncher form(f.Environment);
  // The test plays the other launcher by taking the named lock itself. The start must be refused
  // although the game file can run.
  TNamedLock other;
  ASSERT_TRUE(other.TryAcquire(StartHandshakeName));
  QTest::mouseClick(form.bbRun, Qt::LeftButton);
  EXPECT_FALSE(form.Started);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.GroupBoxMessage->isHidden());
  EXPECT_TRUE(form.Memo->toPlainText().contains("another launcher"))
      << form.Memo->toPlainText().toStdString();
  Platform_SleepMs(300);
  EXPECT_FALSE(Test_Exists(f.Program + "handshake_report.txt"));
}

std::string StandInCalls(const std::string& program) { return Test_ReadFile(program + "standin_calls.txt"); }

// Runs the same update from the button and then from AutoLoad. With AutoLoad the file is there as
// soon as the form exists and the button is already off; otherwise both wait for the click.
TEST(LauncherForm, TheWorkshopUpdateRunsFromTheButtonOrAtStart) {
  for (bool autoLoad : {false, true}) {
    TFolders f = MakeFolders(std::string("[Main]\r\nAutoLoad=") + (autoLoad ? "Yes" : "No"));
    fs::copy_file(STANDIN_STEAM_FULL, f.Program + "libThornvaleSteamAPI.so");
    Test_WriteFile(f.Program + "libsteam_api.so", "");
    // The package names its entry with backslashes while the checks look for Mods/New/a.txt, so
    // unpacking has to convert the separators.
    Test_WriteFile(f.Program + "package.bin", Test_HandPackage({{"Mods\\New\\a.txt", "A"}}));
    // The fields are separated by tabs, and the 7 is the value expected back as UpdateTime=7 under
    // [new.dat] in Subscribes.Ini.
    Test_WriteFile(f.Program + "standin_fixture.txt",
                   "start\t1\nitem\tnew.dat\tNew\t7\t" + f.Program + "package.bin\t1\n");
    {
      TLauncher form(f.Environment);
      EXPECT_EQ(Test_Exists(f.Program + "Mods/New/a.txt"), autoLoad) << autoLoad;
      EXPECT_EQ(form.bbUpdate->isEnabled(), !autoLoad) << autoLoad;
      if (!autoLoad) QTest::mouseClick(form.bbUpdate, Qt::LeftButton);
      EXPECT_EQ(Test_ReadFile(f.Program + "Mods/New/a.txt"), "A") << autoLoad;
      EXPECT_EQ(Test_ReadFile(f.Program + "Subscribes.Ini"), "[new.dat]\r\nUpdateTime=7") << autoLoad;
      // The memo and the buttons are as they were before the update.
      EXPECT_TRUE(form.GroupBoxMessage->isHidden());
      EXPECT_TRUE(form.bbRun->isEnabled());
      EXPECT_TRUE(form.bbExit->isEnabled());
      EXPECT_TRUE(form.SteamStarted);
      form.close();
    }
    // Read after the form's scope has closed, so a shutdown call made by the destructor is
    // included. Comparing the end of the log shows that no logged call follows the shutdown.
    const std::string calls = StandInCalls(f.Program);
    EXPECT_EQ(calls.substr(calls.size() - std::string("QSAPI_Shutdown\n").size()), "QSAPI_Shutdown\n")
        << calls;
  }
}

// AutoLoad=Yes asks for an update at start, yet an incomplete wrapper must stay unbound. The exact
// comparison with one load line shows that no further call was logged.
TEST(LauncherForm, AnIncompleteWrapperLeavesTheUpdateOff) {
  TFolders f = MakeFolders("[Main]\r\nAutoLoad=Yes");
  fs::copy_file(STANDIN_STEAM_PARTIAL, f.Program + "libThornvaleSteamAPI.so");
  Test_WriteFile(f.Program + "libsteam_api.so", "");
  TLauncher form(f.Environment);
  EXPECT_FALSE(form.bbUpdate->isEnabled());
  EXPECT_FALSE(form.Wrapper.Bound);
  EXPECT_EQ(StandInCalls(f.Program), "load\n");
}

}  // namespace

namespace {

// What a newcomer would see cut: a caption wider than its control, a list entry wider than its
// box, a control reaching past its parent's edge, a mod row clipped at the bottom.
void ExpectEveryCaptionFits(TLauncher& form, const std::string& language) {
  for (QWidget* w : form.findChildren<QWidget*>()) {
    // isHidden looks at the widget's own flag, so a child of a hidden box is still measured.
    // Widgets without an object name are passed over, which is why the language buttons get their
    // own loop below.
    if (w->isHidden() || w->objectName().isEmpty() || w == form.Image1) continue;
    const std::string name = w->objectName().toStdString() + " (" + language + ")";
    if (qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLabel*>(w) != nullptr ||
        qobject_cast<QComboBox*>(w) != nullptr) {
      EXPECT_LE(w->sizeHint().width(), w->width()) << name;
    }
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
      EXPECT_LE(box->fontMetrics().horizontalAdvance(box->title()) + 8, box->width()) << name;
    }
    // A widget's geometry is in its parent's coordinates, where the parent's rect starts at 0,0,
    // so the two compare directly. Direct children of the form are exempt.
    if (QWidget* parent = w->parentWidget(); parent != nullptr && parent != &form) {
      EXPECT_TRUE(parent->rect().contains(w->geometry()))
          << name << " leaves " << parent->objectName().toStdString();
    }
  }
  for (auto* radio : form.rgLanguage->findChildren<QRadioButton*>()) {
    EXPECT_LE(radio->sizeHint().width(), radio->width())
        << radio->text().toStdString() << " (" << language << ")";
  }
  // Measures each entry, not just the current one, and keeps 16 pixels free: in a box 200 wide, an
  // entry must stay below 184.
  for (int i = 0; i < form.sComboBoxResolution->count(); ++i) {
    EXPECT_LT(
        form.sComboBoxResolution->fontMetrics().horizontalAdvance(form.sComboBoxResolution->itemText(i)),
        form.sComboBoxResolution->width() - 16)
        << form.sComboBoxResolution->itemText(i).toStdString();
  }
  const int rowHeight = form.ListBoxMod->fontMetrics().height();
  for (int i = 0; i < form.ListBoxMod->count(); ++i) {
    // The rectangle is in viewport coordinates, so a row that can be reached only by scrolling has
    // its bottom beyond the viewport height and fails.
    const QRect row = form.ListBoxMod->visualItemRect(form.ListBoxMod->item(i));
    EXPECT_GE(row.height(), rowHeight) << "mod row " << i << " (" << language << ")";
    EXPECT_LE(row.bottom(), form.ListBoxMod->viewport()->height())
        << "mod row " << i << " (" << language << ")";
  }
}

}  // namespace

// Replaces TextsIni with the text file from the source tree, so that its real captions are
// measured. MakeFolders has already written a file at that path, hence overwrite_existing.
TEST(LauncherForm, EveryCaptionFitsItsControlInEnglishAndRussian) {
  TFolders f = MakeFolders();
  fs::copy_file(TV_SOURCE_DIR "/data/Config/Texts.Ini", f.Program + "Config/Texts.Ini",
                fs::copy_options::overwrite_existing);
  // The longest resolution entry: the full-screen window at the smallest screen the game takes.
  f.Environment.ScreenWidth = 1280;
  f.Environment.ScreenHeight = 800;
  TLauncher form(f.Environment);
  fs::create_directories(TV_FRAMES_DIR);
  const struct {
    int Index;
    const char* Language;
  } languages[] = {{0, "english"}, {1, "russian"}};
  for (const auto& l : languages) {
    form.rgLanguage->SetItemIndex(l.Index);
    // The message box is hidden while it has nothing to say, and ExpectEveryCaptionFits skips
    // hidden widgets, so a line is added to bring the box into the measurement.
    form.AddMemoLine("Messages show too");
    form.UpdateMessageBox();
    if (l.Index == 0) {
      EXPECT_EQ(form.sComboBoxResolution->itemText(0).toStdString(), "1280 x 800 (full screen window)");
    }
    ExpectEveryCaptionFits(form, l.Language);
    EXPECT_EQ(form.width(), form.FormWidth);
    EXPECT_TRUE(form.grab().save(QString::fromStdString(std::string(TV_FRAMES_DIR) + "/launcher-0" +
                                                        std::to_string(l.Index + 1) + "-form-" + l.Language +
                                                        ".png")));
  }
}

TEST(LauncherForm, TheEditorButtonSaysPlainlyWhenTheEditorIsMissing) {
  TFolders f = MakeFolders();
  // TextsIni ends without a line break, so the added key must begin with one or it would become
  // part of the MessageUpdateEnd_Eng value.
  Test_WriteFile(f.Program + "Config/Texts.Ini",
                 std::string(TextsIni) + "\r\nMessageNoEditor_Eng=The map editor is not installed.\r\n");
  TLauncher form(f.Environment);
  form.bbEditorClick();
  EXPECT_FALSE(form.Started);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.GroupBoxMessage->isHidden());
  EXPECT_EQ(form.Memo->toPlainText(), "The map editor is not installed.");
}

// The state letter of a process of ours in /proc ('Z' for a zombie), or 0 once it is gone.
char ProcessState(int pid) {
  const std::string stat = Test_ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The program name in parentheses may itself contain a space or a closing parenthesis, so the
  // search runs from the end: in "42 (a) b) Z 1" the state is two characters after the last
  // parenthesis.
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// The form runs in the application's loop as in the program: a start ends the loop, and the
// started program, once it has ended, is reaped with the form.
TEST(LauncherForm, AStartedProgramEndsTheLauncherAndLeavesNoZombie) {
  for (const bool editor : {false, true}) {
    SCOPED_TRACE(editor ? "editor" : "game");
    TFolders f = MakeFolders();
    const std::string program = f.Program + (editor ? LauncherEditorProgram : std::string("Thornvale"));
    fs::remove(program);
    fs::copy_file(STANDIN_GAME, program);
    int pid = 0;
    {
      auto form = std::make_unique<TLauncher>(f.Environment);
      QPushButton* button = editor ? form->bbEditor : form->bbRun;
      // The click is delayed until the loop is running, because a quit requested before exec has
      // no effect and the loop would then go on until the guard fires.
      QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
      // A launcher that stays in its loop fails here instead of hanging the test.
      QTimer guard;
      guard.setSingleShot(true);
      // Makes exec return 7 instead of 0, so the comparison below fails.
      QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
      guard.start(15000);
      const uint32_t before = Platform_Milliseconds();
      EXPECT_EQ(QApplication::exec(), 0);
      EXPECT_LT(Platform_Milliseconds() - before, 10000u);
      EXPECT_TRUE(form->Started);
      EXPECT_FALSE(form->isVisible());
      // Copied out because the last check needs the id after the form is gone.
      pid = form->ChildPid;
      ASSERT_GT(pid, 0);
      // The stand-in ends once the handshake is free; the form outlives it here.
      for (uint32_t start = Platform_Milliseconds();
           ProcessState(pid) != 'Z' && Platform_Milliseconds() - start < 10000;)
        Platform_SleepMs(10);
      EXPECT_EQ(ProcessState(pid), 'Z');
    }
    EXPECT_EQ(ProcessState(pid), 0) << "the ended program is still a zombie of the launcher";
  }
}

/*
 * Runs the editor's splash and About box, its picture files, the skin colours and the zone bar as
 * real Qt widgets. The splash and the About box are one class, TAboutME, showing different
 * children. Splash_Show, Splash_Step and Splash_Close work on a single shared splash that
 * Splash_Form hands out, while Show_About runs a modal window, so its checks have to run from
 * inside that window's event loop. Each test calls EnsureApplication first, because Qt widgets
 * need the one application object. Two of the tests also save a picture of the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "editor/About/AboutME.h"
#include "editor/About/KeyedPictures.h"
#include "editor/About/SkinApply.h"
#include "editor/About/ZoneBar.h"

namespace {

// Qt allows one application object in a process, so it is made on the first call and kept to the
// end. QApplication holds on to argc and argv, which is why they are static too.
void EnsureApplication() {
  // Qt picks its platform when the application is built, so this must come first. The last
  // argument 0 keeps a platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "editor_about_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

const std::string PictureFolder = TV_PROGRAM_DIR "/Editor/";

void SaveFrame(QWidget& widget, const char* name) {
  std::filesystem::create_directories(TV_FRAMES_DIR);
  EXPECT_TRUE(widget.grab().save(QString(TV_FRAMES_DIR "/") + name));
}

// Asks for the widget's own hidden flag, since isVisible would also be false while the form itself
// is not shown. The name must exist in the form, because findChild gives null otherwise.
bool Visible(QWidget& form, const char* name) { return !form.findChild<QWidget*>(name)->isHidden(); }

TEST(AboutForm, TheSplashCountsItsSteps) {
  EnsureApplication();
  TIniFile texts;
  ASSERT_TRUE(texts.Load(TV_SOURCE_DIR "/data/Config/Eng/RavOzavText.Eng"));
  Splash_Step();  // no splash: nothing
  Splash_Show(5, texts, PictureFolder);
  TAboutME* splash = Splash_Form();
  ASSERT_NE(splash, nullptr);
  auto* progress = splash->findChild<QProgressBar*>("ProgressLoad");
  EXPECT_EQ(progress->maximum(), 5);
  // Two steps more than announced: the bar stops at its maximum of 5 while the count goes on to 7.
  for (int i = 0; i < 7; ++i) Splash_Step();
  EXPECT_EQ(progress->value(), 5);
  EXPECT_EQ(Splash_StepCount(), 7);
  EXPECT_TRUE(Visible(*splash, "Image"));
  EXPECT_FALSE(Visible(*splash, "ImageAbout"));
  EXPECT_FALSE(Visible(*splash, "bbClose"));
  // Set only so that the saved picture shows a bar partly filled.
  progress->setValue(3);
  SaveFrame(*splash, "editor_splash.png");
  Splash_Close();
  EXPECT_EQ(Splash_Form(), nullptr);
  Splash_Step();
}

TEST(AboutForm, TheAboutBoxShowsItsTextsInBothLanguages) {
  EnsureApplication();
  for (const char* language : {"Rus", "Eng"}) {
    SCOPED_TRACE(language);
    TIniFile texts;
    ASSERT_TRUE(
        texts.Load(std::string(TV_SOURCE_DIR "/data/Config/") + language + "/RavOzavText." + language));
    ASSERT_TRUE(texts.SelectSection("About"));
    const QString version = QString::fromStdU16String(texts.ReadWideString("LabelVer", -1));
    const QString close = QString::fromStdU16String(texts.ReadWideString("bbClose", 1));
    bool checked = false;
    // Show_About doesn't return until the box closes, so the checks are queued beforehand and run
    // once its event loop starts. The click at their end closes the box and lets the test go on.
    QTimer::singleShot(0, [&] {
      auto* about = dynamic_cast<TAboutME*>(QApplication::activeModalWidget());
      ASSERT_NE(about, nullptr);
      for (const char* name : {"ImageAbout", "LabelName", "LabelAbout", "LabelVer", "bbClose"})
        EXPECT_TRUE(Visible(*about, name)) << name;
      EXPECT_FALSE(Visible(*about, "Image"));
      EXPECT_FALSE(Visible(*about, "ProgressLoad"));
      EXPECT_EQ(about->height(), 420);
      EXPECT_EQ(about->findChild<QLabel*>("LabelVer")->text(), version + " (steam version)");
      EXPECT_EQ(about->findChild<QPushButton*>("bbClose")->text(), close);
      if (std::string(language) == "Eng") SaveFrame(*about, "editor_about.png");
      checked = true;
      about->findChild<QPushButton*>("bbClose")->click();
    });
    Show_About(nullptr, texts, PictureFolder);
    // Without this flag the test would pass even if the queued checks had not run.
    EXPECT_TRUE(checked);
  }
}

// The world maker's pictures: the two scenes, the cursors and the unit group marks, the parts
// meant to be transparent in the key colour.
TEST(AboutForm, TheEditorsPicturesAreThere) {
  EnsureApplication();
  for (const char* name : {SplashPictureName, AboutPictureName}) {
    const QImage image(QString::fromStdString(PictureFolder + name));
    EXPECT_EQ(image.size(), QSize(450, 420)) << name;
  }
  // The raw files hold the key colour as ordinary opaque pixels, and it becomes transparent only
  // through KeyedPicture_Load.
  const QColor key(255, 0, 255);
  for (int id = 100; id <= 125; ++id) {
    const QImage cursor(QString::fromStdString(PictureFolder + "Cursor" + std::to_string(id) + ".png"));
    ASSERT_EQ(cursor.size(), QSize(32, 32)) << id;
    EXPECT_EQ(cursor.pixelColor(31, 0), key) << id;
    EXPECT_EQ(cursor.pixelColor(2, 8), QColor(255, 255, 255)) << id;  // inside the arrow
    EXPECT_EQ(cursor.pixelColor(23, 23) == key, id == 100) << id;     // the tool badge
  }
  for (const char* name : {"UNITGROUP.png", "UNITGROUPLINE.png"}) {
    const QImage mark(QString::fromStdString(PictureFolder + name));
    EXPECT_EQ(mark.height(), 16) << name;
    EXPECT_EQ(mark.pixelColor(mark.width() - 1, 0), key) << name;
    // Loaded, the key colour is transparent.
    const QImage masked = KeyedPicture_Load(PictureFolder + name).toImage();
    EXPECT_EQ(masked.pixelColor(mark.width() - 1, 0).alpha(), 0) << name;
    EXPECT_EQ(masked.pixelColor(3, 8).alpha(), 255) << name;  // the banner's pole
  }
  const QCursor cursor = Editor_Cursor(PictureFolder, 110);
  EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.hotSpot(), QPoint(1, 1));
  // Cursor numbers run from 100 to 125; 99 has no picture and falls back to the plain arrow.
  EXPECT_EQ(Editor_Cursor(PictureFolder, 99).shape(), Qt::ArrowCursor);
}

TEST(AboutForm, SkinColoursReachTheMainWindowsPanels) {
  EnsureApplication();
  // Red is the lowest byte of a colour: 0x302820 is red 20, green 28 and blue 30 in hex, which a
  // style sheet writes as #202830.
  const TSkinSource skin{"Night", 0x302820, 0x403830, 0x201810};
  // ApplySkinColours takes no skin as an argument, so the sheet must be in place before that call.
  qApp->setStyleSheet(QString::fromStdString(Skin_StyleSheet(skin)));
  QWidget main;
  auto* brush = new QWidget(&main);
  brush->setObjectName("PanelBrush");
  auto* bar = new QProgressBar(&main);
  bar->setObjectName("ProgressBarMap");
  ApplySkinColours(main);  // PanelRotate is missing here: left alone
  // The sheet belongs to the whole application and would otherwise colour the widgets of later
  // tests.
  qApp->setStyleSheet(QString());
  const TSkinColours expected = SkinColours_Derive(skin);
  EXPECT_EQ(SkinColours().Global1, expected.Global1);
  EXPECT_EQ(SkinColours().EditContrast2, expected.EditContrast2);
  const QColor light = brush->palette().color(QPalette::Light);
  EXPECT_EQ((light.red() | light.green() << 8 | light.blue() << 16), expected.Global1);
  EXPECT_TRUE(bar->styleSheet().contains("#202830"));  // the global colour, red first
}

TEST(AboutForm, DraggingASplitterMovesOnlyItsBorder) {
  EnsureApplication();
  TZoneBar bar;
  bar.resize(400, 24);
  bar.SetWidths({50, 20, 60, 40, 30, 10});
  int changes = 0;
  bar.OnChanged = [&](const TZoneWidths&) { ++changes; };
  QWidget* splitter = bar.findChild<QWidget*>("sSplitterL2");
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->property("Tag").toInt(), 2);
  // Sends the event straight to the splitter, at a place relative to where it stands now. A
  // release reports no button as still held, as Qt does.
  const auto send = [&](QEvent::Type type, int dx) {
    const QPointF at(1 + dx, 5);
    QMouseEvent event(type, at, splitter->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &event);
  };
  send(QEvent::MouseButtonPress, 0);
  send(QEvent::MouseMove, 15);
  // The border takes from one neighbour what it gives to the other: 20 + 15 = 35 and 60 - 15 = 45.
  // The pull of 500 below stops at 80 and 0, the sum of the two zones.
  EXPECT_EQ(bar.Widths(), (TZoneWidths{50, 35, 45, 40, 30, 10}));
  send(QEvent::MouseMove, 500);  // held to the room of the two zones
  EXPECT_EQ(bar.Widths(), (TZoneWidths{50, 80, 0, 40, 30, 10}));
  send(QEvent::MouseButtonRelease, 500);
  // The two moves each report a change; the press and the release report none.
  EXPECT_EQ(changes, 2);
  // The fourth panel starts after three zones and three splitters of 4 pixels each.
  EXPECT_EQ(bar.findChild<QWidget*>("sPanelH")->x(), bar.contentsRect().left() + 50 + 80 + 0 + 3 * 4);
}

}  // namespace

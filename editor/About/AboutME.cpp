/*
 * Builds one dialog that holds the parts of both the splash and the About box, and shows the set
 * each use needs. The constructor creates the widgets under object names, then FormCreate fills in
 * their texts; later code finds the parts again by those names. The splash functions share one
 * global form and one step counter: Splash_Show creates the form, Splash_Step advances it and
 * Splash_Close frees it. Show_About works on a form of its own and leaves that state alone.
 */
#include "editor/About/AboutME.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include "editor/Option/FormTexts.h"

namespace {

constexpr int PictureWidth = 450, PictureHeight = 420, ProgressHeight = 18;

TAboutME* g_splash = nullptr;
int32_t g_splashSteps = 0;

// A file that cannot be loaded gives a null pixmap, which is replaced by a plain dark one so the
// form still has a face. Scaling ignores the aspect ratio, so a picture of other proportions is
// stretched.
QLabel* Picture(QWidget* form, const char* name, const std::string& path) {
  auto* image = new QLabel(form);
  image->setObjectName(name);
  image->setGeometry(0, 0, PictureWidth, PictureHeight);
  QPixmap pixmap(QString::fromStdString(path));
  if (pixmap.isNull()) {
    pixmap = QPixmap(PictureWidth, PictureHeight);
    pixmap.fill(QColor(0x30, 0x38, 0x40));
  }
  image->setPixmap(pixmap.scaled(PictureWidth, PictureHeight));
  return image;
}

// The label starts hidden, because the splash shows no captions; Show_About reveals them. Its
// height follows the font: 16 points give 38 pixels, 10 points give 26.
QLabel* Caption(QWidget* form, const char* name, int top, int pointSize) {
  auto* label = new QLabel(form);
  label->setObjectName(name);
  label->setGeometry(24, top, PictureWidth - 48, pointSize * 2 + 6);
  QFont font = label->font();
  font.setPointSize(pointSize);
  font.setBold(pointSize > 10);
  label->setFont(font);
  label->setStyleSheet("color: #f4ead0; background: transparent;");
  label->hide();
  return label;
}

// Lets the new window paint while mouse and keyboard events stay queued.
void ProcessPending() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

TAboutME::TAboutME(TIniFile& texts, const std::string& pictureFolder, QWidget* parent) : QDialog(parent) {
  setObjectName("AboutME");
  // Without a parent, as Splash_Show creates it, the form has no title bar or border.
  setWindowFlag(Qt::FramelessWindowHint, parent == nullptr);
  Picture(this, "Image", pictureFolder + SplashPictureName);
  Picture(this, "ImageAbout", pictureFolder + AboutPictureName)->hide();
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setGeometry(0, PictureHeight - 1, PictureWidth, 1);
  auto* progress = new QProgressBar(this);
  progress->setObjectName("ProgressLoad");
  progress->setGeometry(0, PictureHeight, PictureWidth, ProgressHeight);
  progress->setTextVisible(false);
  progress->setValue(0);
  Caption(this, "LabelName", 286, 16);
  Caption(this, "LabelAbout", 330, 10);
  Caption(this, "LabelVer", 356, 9);
  auto* close = new QPushButton(QString::fromUtf8("Закрыть"), this);
  close->setObjectName("bbClose");
  close->setGeometry(PictureWidth - 104, PictureHeight - 40, 88, 28);
  close->hide();
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(PictureWidth, PictureHeight + ProgressHeight);
  FormCreate(texts);
}

void TAboutME::FormCreate(TIniFile& texts) {
  if (texts.SelectSection("About")) ApplyFormTexts(*this, texts, TFormKind::About);
  auto* version = findChild<QLabel*>("LabelVer");
  // The suffix must come after the section's texts are applied, since it is appended to what the
  // label holds by then; with no section it stands alone.
  version->setText(version->text() + " (steam version)");
}

void Splash_Show(int32_t steps, TIniFile& texts, const std::string& pictureFolder) {
  // An earlier splash is freed first, or its pointer would be overwritten and the form leaked.
  Splash_Close();
  g_splash = new TAboutME(texts, pictureFolder);
  // Above the main window, which shows while the world loads.
  g_splash->setWindowFlag(Qt::WindowStaysOnTopHint);
  // A maximum of 0 would turn the bar into a busy indicator, so at least 1 is used.
  g_splash->findChild<QProgressBar*>("ProgressLoad")->setMaximum(std::max(1, steps));
  g_splash->show();
  ProcessPending();
  g_splashSteps = 0;
}

void Splash_Step() {
  if (!g_splash) return;
  auto* progress = g_splash->findChild<QProgressBar*>("ProgressLoad");
  // The bar stops at its maximum while the counter runs on: with 3 steps and 5 calls, the bar
  // shows 3 and the count is 5.
  progress->setValue(std::min(progress->maximum(), progress->value() + 1));
  // The steps come from the view's first paint, with its GL context current: only the splash is
  // painted, no other event may run in between.
  g_splash->repaint();
  ++g_splashSteps;
}

void Splash_Close() {
  // Deleting a null pointer does nothing, so closing twice is harmless. The step count is kept and
  // can still be read afterwards.
  delete g_splash;
  g_splash = nullptr;
}

TAboutME* Splash_Form() { return g_splash; }
int32_t Splash_StepCount() { return g_splashSteps; }

void Show_About(QWidget* parent, TIniFile& texts, const std::string& pictureFolder) {
  TAboutME about(texts, pictureFolder, parent);
  auto* progress = about.findChild<QProgressBar*>("ProgressLoad");
  progress->hide();
  // Takes the bar's strip off the bottom: 420 + 18 - 18 leaves a form as high as the picture.
  about.setFixedSize(PictureWidth, PictureHeight + ProgressHeight - progress->height());
  for (const char* name : {"ImageAbout", "LabelName", "LabelAbout", "LabelVer", "bbClose"})
    about.findChild<QWidget*>(name)->show();
  about.findChild<QWidget*>("Image")->hide();
  about.exec();
}

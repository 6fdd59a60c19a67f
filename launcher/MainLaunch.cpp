/*
 * Builds the launcher window, fills it from the texts and options files, checks the machine and
 * then starts the game or the editor. The constructor does all the setup and shows the form
 * itself; afterwards the button handlers drive everything. Language, chosen resolution and the
 * options file are shared members, and a change of language or resolution list runs through one
 * chain that refills the list, refits the widths and restacks the boxes. A start first saves the
 * options, then closes the window and leaves the event loop.
 */
#include "launcher/MainLaunch.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <sys/wait.h>

#include "engine/Tv6_System/ErrorText.h"
#include "launcher/Execfile.h"
#include "launcher/LauncherOptions.h"
#include "launcher/StartGame.h"
#include "launcher/Workshop.h"
#include "platform/Audio/AudioCheck.h"
#include "platform/System/Clock.h"
#include "platform/System/FileSystem.h"
#include "platform/System/Folders.h"

namespace {

constexpr int DesignItemHeight = 13;  // the mod list's rows, at the least
constexpr int CaptionGap = 8;         // between a caption and the control right of it
const char* const LanguageNames[7] = {"English",    "Russian", "Deutsch", "Francais",
                                      "Belarusian", "Espanol", "Italiano"};

// Repaints and timers run but clicks and keys wait, so a long operation that calls this cannot be
// re-entered through a button.
void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Every "#" in the text is replaced, so a message may show the number more than once.
QString ReplaceHash(QString text, long long number) { return text.replace('#', QString::number(number)); }

// The parent owns the widget and deletes it. The object name matters beyond debugging: ApplyTexts
// uses it as the key of the translated caption.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->move(left, top);
  box->adjustSize();
  return box;
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                        int height) {
  auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(left, top, width, height);
  return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, top, width, height);
  return button;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  // The layout attaches itself to the group box through its parent argument, and SetItems finds it
  // again with layout().
  new QVBoxLayout(this);
  // idClicked comes from the user's clicks and not from setChecked, which is why SetItemIndex
  // calls OnClick itself. Both paths ignore the entry that is already chosen.
  QObject::connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    if (id == index_) return;
    index_ = id;
    if (OnClick) OnClick();
  });
}

void TRadioGroup::SetItems(const QStringList& items) {
  // Deleting a button also takes it out of the button group and the layout. The index falls back
  // to -1 below, so a choice must be made again after new items are set.
  for (QRadioButton* b : buttons_) delete b;
  buttons_.clear();
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    group_->addButton(b, i);
    layout()->addWidget(b);
    buttons_.push_back(b);
  }
  index_ = -1;
}

QString TRadioGroup::ItemText(int index) const {
  return index >= 0 && index < ItemCount() ? buttons_[index]->text() : QString();
}

void TRadioGroup::SetItemText(int index, const QString& text) {
  if (index >= 0 && index < ItemCount()) buttons_[index]->setText(text);
}

QRadioButton* TRadioGroup::Item(int index) const {
  return index >= 0 && index < ItemCount() ? buttons_[index] : nullptr;
}

void TRadioGroup::SetItemIndex(int index) {
  if (index < -1 || index >= ItemCount() || index == index_) return;
  // Stored before OnClick runs, because the handler reads the index back to find the new choice.
  index_ = index;
  if (index >= 0) buttons_[index]->setChecked(true);
  if (OnClick) OnClick();
}

// ---------------------------------------------------------------------------------------------

TLauncherEnvironment Launcher_SystemEnvironment(int argc, char** argv) {
  TLauncherEnvironment env;
  env.ProgramFolder = Platform_ProgramFolder();
  env.UserFolder = Platform_UserDataFolder();
  const std::string appData = Platform_LocalAppDataFolder();
  // Without an application data folder the name stays empty, and CheckMachine then leaves out its
  // log test.
  if (!appData.empty()) env.LogFile = appData + "/Thornvale_Launcher/Thornvale_Launcher.log";
  // The program's own name is skipped, so Arguments[0] is the first real argument, which may name
  // the game program.
  for (int i = 1; i < argc; ++i) env.Arguments.emplace_back(argv[i]);
  env.LocaleName = QLocale::system().name().toStdString();
  return env;
}

TStringArray Render_AdapterNames(int64_t& videoMemoryBytes) {
  videoMemoryBytes = -1;
  TStringArray names;
  QOpenGLContext context;
  // Each early return gives an empty list, which CheckMachine reports as having no usable
  // graphics. The offscreen surface lets this run before any window is shown.
  if (!context.create()) return names;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return names;
  QOpenGLFunctions* gl = context.functions();
  const auto* renderer = reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER));
  names.emplace_back(renderer != nullptr ? renderer : "OpenGL");
  // Only some drivers say how much memory they have (both answers in KB).
  GLint kb[4] = {0, 0, 0, 0};
  if (context.hasExtension("GL_NVX_gpu_memory_info")) {
    gl->glGetIntegerv(0x9048, kb);  // total available memory
    // Widened to 64 bits before multiplying: 8388608 KB is 8 GB in bytes, far beyond a 32-bit
    // integer. If neither extension answers, the size stays -1 for unknown.
    if (kb[0] > 0) videoMemoryBytes = int64_t{kb[0]} * 1024;
  } else if (context.hasExtension("GL_ATI_meminfo")) {
    gl->glGetIntegerv(0x87FC, kb);  // free texture memory
    if (kb[0] > 0) videoMemoryBytes = int64_t{kb[0]} * 1024;
  }
  context.doneCurrent();
  return names;
}

// ---------------------------------------------------------------------------------------------

TLauncher::TLauncher(const TLauncherEnvironment& environment) : Environment(environment) {
  // The widgets must exist first, since FormCreate writes texts, options and warnings straight
  // into them.
  CreateComponents();
  FormCreate();
}

TLauncher::~TLauncher() {
  // A program that has already ended leaves no zombie behind while this process lives on.
  ReapChild();
  // closeEvent may have freed the wrapper already, so SteamWrapper_Free has to accept a second
  // call on it.
  SteamWrapper_Free(Wrapper);
}

void TLauncher::CreateComponents() {
  setObjectName("Launcher");
  setWindowTitle("Thornvale - Launcher");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint);
  // The layout is measured for the classic 8-point dialog font.
  QFont small = font();
  // Set in pixels, so the text does not grow with the screen's DPI while the fixed coordinates
  // below stay put. Child widgets inherit it.
  small.setPixelSize(11);
  setFont(small);

  PanelMain = new QWidget(this);
  PanelMain->setObjectName("PanelMain");
  // The coordinates in this method are the design layout. FitToTexts uses most of these widths as
  // lower limits and widens the form where a translation needs more room.
  PanelMain->setGeometry(0, 0, 436, 665);

  Image1 = new QLabel(PanelMain);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, 436, 199);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setText("THORNVALE");
  Image1->setStyleSheet("background-color: #1c1a17; color: #c8b27a; font-size: 36px; font-weight: bold;");

  LabelVer = new QLabel("v 1.102", PanelMain);
  LabelVer->setObjectName("LabelVer");
  LabelVer->move(312, 188);
  LabelVer->setStyleSheet("color: #c8b27a;");
  LabelVer->adjustSize();

  rgLanguage = new TRadioGroup(PanelMain);
  rgLanguage->setObjectName("rgLanguage");
  rgLanguage->setTitle("Language");
  rgLanguage->setGeometry(0, 199, 97, 167);
  QStringList languages;
  for (const char* name : LanguageNames) languages << QString::fromLatin1(name);
  rgLanguage->SetItems(languages);
  // OnClick is not connected yet, so this choice of English does not load any texts.
  rgLanguage->SetItemIndex(0);

  GroupBoxGraph = MakeGroupBox(PanelMain, "GroupBoxGraph", "Graphic option", 104, 199, 332, 126);
  cbShadowQuality = MakeCheckBox(GroupBoxGraph, "cbShadowQuality", "High shadow quality", 4, 16);
  cbSystemCursor = MakeCheckBox(GroupBoxGraph, "cbSystemCursor", "Use system cursor", 4, 35);
  cbWindow = MakeCheckBox(GroupBoxGraph, "cbWindow", "Windowed mode", 155, 16);
  // Hidden but still in use: its check mark carries the windowed state to the resolution list and
  // to SaveOptions.
  cbWindow->hide();
  cbAntiAliasing = MakeCheckBox(GroupBoxGraph, "cbAntiAliasing", "Anti Aliasing", 155, 36);
  LabelScreenResolution = MakeLabel(GroupBoxGraph, "LabelScreenResolution", "Screen Resolution", 8, 56);
  sComboBoxResolution = new QComboBox(GroupBoxGraph);
  sComboBoxResolution->setObjectName("sComboBoxResolution");
  sComboBoxResolution->setGeometry(7, 73, 186, 22);
  cbAspectRatio = MakeCheckBox(GroupBoxGraph, "cbAspectRatio", "Keep aspect ratio", 197, 75);
  LabelrunOn = MakeLabel(GroupBoxGraph, "LabelrunOn", "Run on", 8, 101);
  sComboBoxVideo = new QComboBox(GroupBoxGraph);
  sComboBoxVideo->setObjectName("sComboBoxVideo");
  sComboBoxVideo->setGeometry(48, 98, 275, 22);

  GroupBoxSound = MakeGroupBox(PanelMain, "GroupBoxSound", "Sound option", 104, 325, 332, 41);
  cbNoSound = MakeCheckBox(GroupBoxSound, "cbNoSound", "Disable loading sounds", 4, 16);
  cbNotUse3Dsound = MakeCheckBox(GroupBoxSound, "cbNotUse3Dsound", "Not use 3D sound", 180, 16);

  GroupBoxSubscribes = MakeGroupBox(PanelMain, "GroupBoxSubscribes", "Subscribes", 0, 366, 436, 41);
  cbAutoLoad = MakeCheckBox(GroupBoxSubscribes, "cbAutoLoad", "Autoload subscribes", 4, 16);
  bbUpdate = MakeButton(GroupBoxSubscribes, "bbUpdate", "Update now", 272, 12, 160, 24);
  // Stays off until FormCreate has loaded the Steam wrapper.
  bbUpdate->setEnabled(false);

  GroupBoxSelectMod = MakeGroupBox(PanelMain, "GroupBoxSelectMod", "GroupBoxSelectMod", 0, 407, 436, 81);
  ListBoxMod = new QListWidget(GroupBoxSelectMod);
  ListBoxMod->setObjectName("ListBoxMod");
  ListBoxMod->setGeometry(6, 16, 424, 57);
  ListBoxMod->setFrameShape(QFrame::Box);
  ListBoxMod->setLineWidth(2);
  // With no scroll bar, Arrange has to make the list tall enough for all its rows.
  ListBoxMod->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  GroupBoxMessage = MakeGroupBox(PanelMain, "GroupBoxMessage", "GroupBoxMessage", 0, 488, 435, 73);
  GroupBoxMessage->hide();
  Memo = new QPlainTextEdit(GroupBoxMessage);
  Memo->setObjectName("Memo");
  Memo->setGeometry(6, 17, 423, 50);
  Memo->setReadOnly(true);

  bbEditor = MakeButton(PanelMain, "bbEditor", "Editor", 1, 627, 96, 31);
  bbRun = MakeButton(PanelMain, "bbRun", "Game start", 136, 627, 161, 31);
  bbRun->setDefault(true);
  QFont bold = bbRun->font();
  bold.setBold(true);
  bbRun->setFont(bold);
  bbExit = MakeButton(PanelMain, "bbExit", "Exit", 336, 627, 98, 31);

  // The handlers are connected last, so that building the form does not set them off half way.
  rgLanguage->OnClick = [this] { rgLanguageClick(); };
  QObject::connect(cbAspectRatio, &QCheckBox::toggled, this, [this] { cbAspectRatioClick(); });
  QObject::connect(cbWindow, &QCheckBox::toggled, this, [this] { cbWindowClick(); });
  QObject::connect(cbNoSound, &QCheckBox::toggled, this, [this] { cbNoSoundClick(); });
  QObject::connect(sComboBoxResolution, &QComboBox::currentIndexChanged, this,
                   [this] { sComboBoxResolutionChange(); });
  QObject::connect(sComboBoxVideo, &QComboBox::currentIndexChanged, this,
                   [this] { sComboBoxResolutionChange(); });
  QObject::connect(bbRun, &QPushButton::clicked, this, [this] { bbRunClick(); });
  QObject::connect(bbEditor, &QPushButton::clicked, this, [this] { bbEditorClick(); });
  QObject::connect(bbExit, &QPushButton::clicked, this, [this] { bbExitClick(); });
  QObject::connect(bbUpdate, &QPushButton::clicked, this, [this] { bbUpdateClick(); });
}

int TLauncher::ModItemHeight() const {
  // A row never clips its text, whatever the font.
  return std::max(DesignItemHeight, ListBoxMod->fontMetrics().height() + 1);
}

int TLauncher::ScreenWidth() const {
  // A size given in the environment wins over the real screen. With neither, the result is 0,
  // which CheckMachine treats as too small.
  if (Environment.ScreenWidth > 0) return Environment.ScreenWidth;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->size().width() : 0;
}

int TLauncher::ScreenHeight() const {
  if (Environment.ScreenHeight > 0) return Environment.ScreenHeight;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->size().height() : 0;
}

std::string TLauncher::LangKey(const std::string& base) { return Launcher_LangKey(TextsIni, LangCode, base); }

QString TLauncher::LangText(const std::string& base) {
  const std::string key = LangKey(base);
  return key.empty() ? QString() : FromUtf8(TextsIni.ReadString(key, -1));
}

void TLauncher::ApplyTexts() {
  const std::string& folder = Environment.ProgramFolder;
  (void)folder;
  QWidget* const captioned[] = {bbUpdate,
                                bbExit,
                                bbRun,
                                bbEditor,
                                cbAntiAliasing,
                                cbWindow,
                                cbShadowQuality,
                                cbSystemCursor,
                                cbAspectRatio,
                                cbNoSound,
                                cbNotUse3Dsound,
                                cbAutoLoad,
                                rgLanguage,
                                GroupBoxGraph,
                                GroupBoxSound,
                                GroupBoxSelectMod,
                                GroupBoxMessage,
                                GroupBoxSubscribes,
                                LabelScreenResolution,
                                LabelrunOn};
  for (QWidget* component : captioned) {
    const std::string key = LangKey(component->objectName().toStdString());
    // A widget without a text in any fallback language keeps the caption it was built with.
    if (key.empty()) continue;
    if (component == rgLanguage) {
      // One key holds the whole group: item 1 is the title and radio button i takes item i + 2, so
      // Deutsch at index 2 comes from item 4.
      rgLanguage->setTitle(FromUtf8(TextsIni.ReadString(key, 1)));
      for (int i = 0; i < rgLanguage->ItemCount(); ++i)
        rgLanguage->SetItemText(i, FromUtf8(TextsIni.ReadString(key, i + 2)));
      continue;
    }
    const QString caption = FromUtf8(TextsIni.ReadString(key, -1));
    if (auto* button = qobject_cast<QAbstractButton*>(component)) {
      button->setText(caption);
    } else if (auto* box = qobject_cast<QGroupBox*>(component)) {
      box->setTitle(caption);
    } else if (auto* label = qobject_cast<QLabel*>(component)) {
      label->setText(caption);
      label->adjustSize();
    }
    // A check box has already had its text set as a button. It is also resized here, because its
    // width must follow the new caption.
    if (auto* check = qobject_cast<QCheckBox*>(component)) check->adjustSize();
  }
  // Row 0 is the default game and is the one translated row; the others are mod names. During the
  // first call from FormCreate the list is still empty.
  if (ListBoxMod->count() > 0) ListBoxMod->item(0)->setText(LangText("DefaultGame"));
  // The windowed suffix is translated too, so the list is rebuilt. This also refits the whole form
  // to the new captions.
  FillResolutions(cbAspectRatio->isChecked());
}

void TLauncher::rgLanguageClick() {
  const std::string code = Launcher_LanguageCode(rgLanguage->ItemIndex());
  // With no radio button chosen the code is empty, and the current language stays.
  if (!code.empty()) LangCode = code;
  // Fonts are Unicode here: the character set the other scripts needed has no counterpart.
  ApplyTexts();
}

void TLauncher::cbAspectRatioClick() { FillResolutions(cbAspectRatio->isChecked()); }

void TLauncher::cbWindowClick() {
  UpdateMessageBox();
  FillResolutions(cbAspectRatio->isChecked());
}

void TLauncher::sComboBoxResolutionChange() {
  // Reads the numbers back from the visible text, so ResWidth and ResHeight follow whatever entry
  // is shown.
  Launcher_ParseResolution(sComboBoxResolution->currentText().toStdString(), ResWidth, ResHeight);
}

// The 3D sound box is greyed out but keeps its check mark, which is still saved.
void TLauncher::cbNoSoundClick() { cbNotUse3Dsound->setEnabled(!cbNoSound->isChecked()); }

void TLauncher::FillResolutions(bool keepAspect) {
  const int sw = ScreenWidth(), sh = ScreenHeight();
  // A size of 0 means nothing has been chosen yet, and the screen's size takes its place.
  if (ResWidth == 0) ResWidth = sw;
  if (ResHeight == 0) ResHeight = sh;
  const TStringArray list = Launcher_ResolutionList(sw, sh, cbWindow->isChecked(),
                                                    LangText("PseudoFullScreen").toStdString(), keepAspect);
  {
    // Without the blocker, clear() would run the change handler on empty text and overwrite
    // ResWidth and ResHeight before the old choice is looked up below.
    const QSignalBlocker block(sComboBoxResolution);
    sComboBoxResolution->clear();
    for (const std::string& entry : list) sComboBoxResolution->addItem(FromUtf8(entry));
    sComboBoxResolution->setCurrentIndex(Launcher_ResolutionIndex(list, ResWidth, ResHeight));
  }
  // Run once by hand because the signals were blocked. If the old size is no longer listed, the
  // choice becomes the first entry: on a 1920 x 1200 screen, keeping the aspect ratio turns a
  // stored 1600 x 900 into 1920 x 1200.
  sComboBoxResolutionChange();
  FitToTexts();
}

// Works from the inside out: captions get their natural sizes, neighbours move to the right of
// them, the boxes and the form take the widest result, and Arrange sets the final heights. A step
// that asks for a widget's right edge relies on that widget being sized already.
void TLauncher::FitToTexts() {
  const auto right = [](const QWidget* w) { return w->x() + w->width(); };
  const auto bottom = [](const QWidget* w) { return w->y() + w->height(); };
  const auto fitWidth = [](QWidget* w, int least) {
    w->resize(std::max(least, w->sizeHint().width()), std::max(w->height(), w->sizeHint().height()));
  };
  // A list wide enough for its longest entry beside the arrow.
  const auto fitList = [](QComboBox* list, int least) {
    int text = 0;
    for (int i = 0; i < list->count(); ++i)
      text = std::max(text, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    list->resize(std::max(least, text + 40), list->height());
  };
  const auto titleWidth = [](const QGroupBox* box) {
    return box->fontMetrics().horizontalAdvance(box->title()) + 2 * CaptionGap;
  };
  for (QWidget* w : std::initializer_list<QWidget*>{cbShadowQuality, cbSystemCursor, cbWindow, cbAntiAliasing,
                                                    cbAspectRatio, cbNoSound, cbNotUse3Dsound, cbAutoLoad,
                                                    LabelScreenResolution, LabelrunOn})
    w->adjustSize();

  // The language column.
  rgLanguage->resize(std::max({97, rgLanguage->sizeHint().width(), titleWidth(rgLanguage)}),
                     std::max(167, rgLanguage->sizeHint().height()));
  // The design width 97 plus 7 gives the design left edge of 104.
  const int boxLeft = right(rgLanguage) + 7;

  // The graphics box: two columns of check boxes, the resolution row, the adapter row.
  cbWindow->move(std::max({155, right(cbShadowQuality) + CaptionGap, right(cbSystemCursor) + CaptionGap}),
                 cbWindow->y());
  cbAntiAliasing->move(cbWindow->x(), cbAntiAliasing->y());
  // The list is sized before the aspect box is placed beside it: 7 + 186 + 4 gives the design
  // position of 197, and a longer entry pushes the box further right.
  fitList(sComboBoxResolution, 186);
  cbAspectRatio->move(std::max(197, right(sComboBoxResolution) + 4), cbAspectRatio->y());
  sComboBoxVideo->move(std::max(48, right(LabelrunOn) + 4), sComboBoxVideo->y());
  fitList(sComboBoxVideo, 275);
  const auto contentRight = [&](QGroupBox* box) {
    int r = titleWidth(box);
    // Direct children only, because the inner parts of a combo box have coordinates relative to
    // that combo box.
    for (QWidget* child : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (!child->isHidden()) r = std::max(r, right(child) + 6);
    // Hidden children such as cbWindow take no room. The test uses isHidden since isVisible would
    // be false for all of them until the form is shown.
    return r;
  };
  // The sound box's second check box.
  cbNotUse3Dsound->move(std::max(180, right(cbNoSound) + CaptionGap), cbNotUse3Dsound->y());
  // The subscriptions row: the check box left, the button at the right edge.
  fitWidth(bbUpdate, 160);

  for (QPushButton* b : {bbEditor, bbRun, bbExit}) fitWidth(b, b == bbRun ? 161 : b == bbExit ? 98 : 96);
  const int buttonsWidth = bbEditor->width() + bbRun->width() + bbExit->width() + 4 * CaptionGap;
  const int boxWidth = std::max({332, contentRight(GroupBoxGraph), contentRight(GroupBoxSound)});
  // The form is as wide as its most demanding row and not below 436, which is the design's 104 +
  // 332.
  FormWidth = std::max({436, boxLeft + boxWidth, right(cbAutoLoad) + CaptionGap + bbUpdate->width() + 4,
                        titleWidth(GroupBoxSubscribes), titleWidth(GroupBoxSelectMod), buttonsWidth});

  // Heights: the graphics and sound boxes stack beside the language column.
  const int graphHeight = std::max(126, bottom(sComboBoxVideo) + 6);
  GroupBoxGraph->setGeometry(boxLeft, 199, FormWidth - boxLeft, graphHeight);
  GroupBoxSound->setGeometry(boxLeft, bottom(GroupBoxGraph), FormWidth - boxLeft,
                             std::max(41, bottom(cbNoSound) + 6));
  // The language column and the sound box are both stretched to the lower of their two bottom
  // edges, so the subscriptions box below starts on one straight line.
  const int columnBottom = std::max(bottom(rgLanguage), bottom(GroupBoxSound));
  rgLanguage->resize(rgLanguage->width(), columnBottom - rgLanguage->y());
  GroupBoxSound->resize(GroupBoxSound->width(), columnBottom - GroupBoxSound->y());
  GroupBoxSubscribes->setGeometry(0, columnBottom, FormWidth,
                                  std::max({41, bottom(cbAutoLoad) + 6, bbUpdate->height() + 16}));
  // Aligned to the right edge, which is known only now that the form width is settled.
  bbUpdate->move(FormWidth - 4 - bbUpdate->width(), bbUpdate->y());
  GroupBoxSelectMod->setGeometry(0, bottom(GroupBoxSubscribes), FormWidth, GroupBoxSelectMod->height());
  // Six pixels stay free on each side of the list. The message box is one pixel narrower than the
  // form, so the memo loses 13 instead of 12.
  ListBoxMod->resize(FormWidth - 12, ListBoxMod->height());
  GroupBoxMessage->resize(FormWidth - 1, GroupBoxMessage->height());
  Memo->resize(FormWidth - 13, Memo->height());

  Image1->resize(FormWidth, Image1->height());
  LabelVer->move(FormWidth - 124, LabelVer->y());
  bbEditor->move(1, bbEditor->y());
  bbRun->move((FormWidth - bbRun->width()) / 2, bbRun->y());
  bbExit->move(FormWidth - 2 - bbExit->width(), bbExit->y());
  PanelMain->resize(FormWidth, PanelMain->height());
  // Arrange needs the final FormWidth and the top of the mod box, so it comes last.
  Arrange();
}

void TLauncher::Arrange() {
  // Three rows of 15 with a frame of 2 give 45 + 4 = 49. The box around the list adds 23, which
  // covers the 16 above the list and leaves 7 below it.
  const int listHeight = ListBoxMod->count() * ModItemHeight() + 2 * ListBoxMod->frameWidth();
  ListBoxMod->resize(ListBoxMod->width(), listHeight);
  GroupBoxSelectMod->resize(GroupBoxSelectMod->width(), listHeight + 23);
  const int modBottom = GroupBoxSelectMod->y() + GroupBoxSelectMod->height();
  int buttonTop = modBottom + 5;
  // isHidden reports the box's own flag, so this also works while the form itself has not been
  // shown.
  if (!GroupBoxMessage->isHidden()) {
    GroupBoxMessage->move(GroupBoxMessage->x(), modBottom + 5);
    buttonTop = GroupBoxMessage->y() + GroupBoxMessage->height() + 5;
  }
  for (QPushButton* b : {bbRun, bbEditor, bbExit}) b->move(b->x(), buttonTop);
  PanelMain->resize(FormWidth, std::max(665, bbRun->y() + bbRun->height() + 4));
  // The window ends 4 pixels below the buttons even where the panel behind it is taller, and its
  // fixed size changes whenever the message box or the list does.
  setFixedSize(FormWidth, bbRun->y() + bbRun->height() + 4);
}

void TLauncher::UpdateMessageBox() {
  GroupBoxMessage->setVisible(!Memo->document()->isEmpty());
  // Showing or hiding the box moves the buttons, so the layout has to be redone.
  Arrange();
}

void TLauncher::AddMemoLine(const QString& line) { Memo->appendPlainText(line); }

void TLauncher::SetMemoRed() {
  memoRed_ = true;
  // The style colours the whole memo, so earlier lines turn red along with the one that caused it.
  Memo->setStyleSheet("color: red;");
}

void TLauncher::FormCreate() {
  // The order matters: texts need the language, the stored options override the system's choices,
  // and the machine check comes after the options so that its corrections are not overwritten.
  const std::string& folder = Environment.ProgramFolder;
  // 1. Language from the system.
  LangCode = Launcher_LanguageFromLocale(Environment.LocaleName);
  SteamStarted = false;
  // 2, 3. Texts and the Workshop record.
  TextsIni.Load(folder + "Config/Texts.Ini");
  TextsIni.SelectSection("Launcher");
  if (Platform_FileExists(folder + "Subscribes.Ini")) SubscribesIni.Load(folder + "Subscribes.Ini");
  // 4. The game program.
  GameProgram = Launcher_GameProgram(folder, Environment.Arguments);
  // 5, 6.
  ApplyTexts();
  // The group was built with index 0, so English causes no click here. That is why the texts were
  // applied once before; any other known language applies them a second time through OnClick.
  rgLanguage->SetItemIndex(Launcher_LanguageIndex(LangCode));
  // 7.
  if (!Platform_FileExists(folder + GameProgram) || !Platform_FileExists(folder + "Options_Game.ini")) {
    // Without the game or its options file the start and the game settings are switched off, while
    // the editor button is left as it is.
    for (QWidget* w : std::initializer_list<QWidget*>{bbRun, rgLanguage, GroupBoxGraph, cbShadowQuality,
                                                      cbWindow, cbAntiAliasing})
      w->setEnabled(false);
  }
  // 8, 9. The options.
  LauncherOptions_Open(OptionsIni, folder, Environment.UserFolder);
  TLauncherOptions options;
  LauncherOptions_Read(OptionsIni, options);
  // A language stored in the options wins over the one from the system; an unknown value keeps the
  // system's.
  if (options.LanguageIndex >= 0) rgLanguage->SetItemIndex(options.LanguageIndex);
  cbShadowQuality->setChecked(options.ShadowQuality);
  cbAntiAliasing->setChecked(options.AntiAliasing);
  cbSystemCursor->setChecked(options.SystemCursor);
  cbWindow->setChecked(options.Windowed);
  cbAutoLoad->setChecked(options.AutoLoad);
  cbNoSound->setChecked(options.NoSound);
  // Called directly because setChecked reports nothing when the mark does not change.
  cbNoSoundClick();
  cbNotUse3Dsound->setChecked(options.No3DSound);
  // Set after the check boxes, since changing cbWindow refills the resolution list and writes
  // these two members. A stored 0 turns into the screen's size in the final FillResolutions.
  ResWidth = options.ResWidth;
  ResHeight = options.ResHeight;
  GameStartDelay = options.GameStartDelay;
  // 10. The machine.
  CheckMachine();
  // 11.
  if (!Memo->document()->isEmpty()) GroupBoxMessage->setVisible(true);
  // 12. Mods.
  ListBoxMod->addItem(LangText("DefaultGame"));
  const TStringArray mods = Launcher_ModNames(folder);
  for (const std::string& mod : mods) ListBoxMod->addItem(FromUtf8(mod));
  for (int i = 0; i < ListBoxMod->count(); ++i) ListBoxMod->item(i)->setSizeHint(QSize(0, ModItemHeight()));
  if (!mods.empty()) {
    // Without mods no row is selected, which SaveOptions treats the same as row 0. A stored mod
    // that is no longer listed leaves the default game chosen.
    ListBoxMod->setCurrentRow(0);
    if (!options.ModName.empty())
      for (int i = 1; i < ListBoxMod->count(); ++i)
        if (ListBoxMod->item(i)->text().toStdString() == options.ModName) ListBoxMod->setCurrentRow(i);
  }
  // 13, 14.
  Arrange();
  FillResolutions(cbAspectRatio->isChecked());
  show();
  // Lets the window paint before the Steam wrapper loads and an automatic update keeps this thread
  // busy.
  ProcessMessages();
  // 15. The Steam wrapper.
  if (SteamWrapper_Load(Wrapper, folder, sbLauncher)) {
    // The update runs either now or on request. After an automatic one the button stays off.
    if (cbAutoLoad->isChecked())
      UpdateSubscribes();
    else
      bbUpdate->setEnabled(true);
  }
}

void TLauncher::CheckMachine() {
  // The engine's millisecond clock is monotonic and cannot fail; the log file can.
  if (!Environment.LogFile.empty()) {
    const std::string line = "Launcher start\r\n";
    const size_t slash = Environment.LogFile.rfind('/');
    // The folder must exist before the file can be written, so a failure of the first step skips
    // the second. A name without a slash needs no folder.
    const bool logOk =
        (slash == std::string::npos || Platform_CreateDirs(Environment.LogFile.substr(0, slash))) &&
        Platform_WriteFileAtomic(Environment.LogFile, line.data(), line.size());
    if (!logOk) {
      AddMemoLine(LangText("MessageFatalErrorLogfile"));
      SetMemoRed();
    }
  }
  // Turning this off leaves out the sound and graphics probes, while the screen size below is
  // still checked.
  if (Environment.CheckMachine) {
    std::string soundDevice;
    if (!Platform_AudioDeviceCheck(soundDevice)) {
      AddMemoLine(LangText("MessageNoSound"));
      // This mark is saved with the other options at the next start.
      cbNoSound->setChecked(true);
    }
    int64_t videoMemory = -1;
    const TStringArray adapters = Render_AdapterNames(videoMemory);
    {
      const QSignalBlocker block(sComboBoxVideo);
      sComboBoxVideo->clear();
      for (const std::string& name : adapters) sComboBoxVideo->addItem(FromUtf8(name));
      const int used = OptionsIni.ReadInteger("UsedVideo", -1, 0);
      // A stored index that no longer fits falls back to the first adapter. With no adapters the
      // box has no current entry, so -1 is saved and falls back in the same way next time.
      sComboBoxVideo->setCurrentIndex(used >= 0 && used < sComboBoxVideo->count() ? used : 0);
    }
    sComboBoxVideo->setEnabled(sComboBoxVideo->count() > 1);
    if (adapters.empty()) {
      AddMemoLine(LangText("MessageNoGraph"));
      SetMemoRed();
    } else if (videoMemory >= 0 && static_cast<double>(videoMemory) / 1024 / 1024 < 450) {
      // Shifting by 20 gives whole megabytes, so 268435456 bytes show as 256. Drivers that do not
      // tell their memory leave -1 and cause no warning.
      AddMemoLine(ReplaceHash(LangText("MessageNoVideoMemory"), videoMemory >> 20));
      SetMemoRed();
    }
  }
  const int sw = ScreenWidth(), sh = ScreenHeight();
  if (sw < 1280) {
    AddMemoLine(ReplaceHash(LangText("MessageMinWidth"), sw));
    SetMemoRed();
    // A small screen makes the start button red but leaves it working, whereas the editor is
    // switched off.
    bbRun->setStyleSheet("QPushButton:enabled { color: red; }");  // a disabled start stays grey
    bbEditor->setEnabled(false);
  }
  if (sh < 768) {
    AddMemoLine(ReplaceHash(LangText("MessageMinHeight"), sh));
    SetMemoRed();
    bbRun->setStyleSheet("QPushButton:enabled { color: red; }");  // a disabled start stays grey
    bbEditor->setEnabled(false);
  }
}

bool TLauncher::SaveOptions() {
  // GameStartDelay is not copied, because LauncherOptions_Write does not store it.
  TLauncherOptions o;
  o.LanguageIndex = rgLanguage->ItemIndex();
  o.AntiAliasing = cbAntiAliasing->isChecked();
  o.SystemCursor = cbSystemCursor->isChecked();
  o.ShadowQuality = cbShadowQuality->isChecked();
  o.Windowed = cbWindow->isChecked();
  o.AutoLoad = cbAutoLoad->isChecked();
  o.NoSound = cbNoSound->isChecked();
  o.No3DSound = cbNotUse3Dsound->isChecked();
  // Row 0 and no selection both save an empty name, which stands for the default game.
  o.ModName = ListBoxMod->currentRow() >= 1 ? ListBoxMod->currentItem()->text().toStdString() : std::string();
  o.ResWidth = ResWidth;
  o.ResHeight = ResHeight;
  o.UsedVideo = sComboBoxVideo->currentIndex();
  if (!LauncherOptions_Write(OptionsIni, o)) return false;
  // Saved to the user folder, whose copy is preferred the next time the options are opened. A file
  // without the "Main" section is not saved at all.
  return OptionsIni.Save(Environment.UserFolder + "Options_Game.ini");
}

void TLauncher::bbRunClick() {
  // A failed save ends the click before anything is started or hidden.
  if (!SaveOptions()) return;
  std::string error;
  // Another launcher holds the handshake for its start delay at most: wait as long as ours.
  const bool started = Launcher_StartGame(
      Environment.ProgramFolder + GameProgram, static_cast<uint32_t>(GameStartDelay),
      static_cast<uint32_t>(GameStartDelay),
      [this] {
        hide();
        // Handles the hide at once instead of leaving it until the event loop runs again.
        ProcessMessages();
      },
      error, &ChildPid);
  if (!started) {
    // Say so on the form and stay open: the lock is already released.
    AddMemoLine(FromUtf8(error));
    SetMemoRed();
    UpdateMessageBox();
    return;
  }
  Started = true;
  EndAfterStart();
}

void TLauncher::bbEditorClick() {
  if (!SaveOptions()) return;
  // Wait keeps its default of false, so Execute returns as soon as the editor has started, and the
  // process id is copied before this object goes away.
  TExecFile exec;
  exec.CommandLine = Environment.ProgramFolder + LauncherEditorProgram;
  if (!exec.Execute()) {
    // Most often the editor is simply not installed beside the launcher: say that plainly.
    const QString missing = LangText("MessageNoEditor");
    // The friendly text is used only when it exists in the texts file and the editor's file is
    // really absent; any other failure names the command.
    AddMemoLine(!missing.isEmpty() && !Platform_FileExists(exec.CommandLine)
                    ? missing
                    : FromUtf8("cannot start " + exec.CommandLine));
    SetMemoRed();
    UpdateMessageBox();
    return;
  }
  Started = true;
  ChildPid = exec.ProcessId();
  hide();
  EndAfterStart();
}

void TLauncher::EndAfterStart() {
  // Runs closeEvent, which shuts Steam down and frees the wrapper before the event loop is left.
  close();
  // A window hidden before its close never counts as the last one closed, so the loop is left
  // here; the launcher ends and its started program is reaped by the system, never left a zombie.
  QCoreApplication::exit(0);
}

int TLauncher::ReapChild() {
  // Returns -1 both when there is no child and when it is still running; the wait does not block.
  if (ChildPid <= 0) return -1;
  int status = 0;
  if (waitpid(ChildPid, &status, WNOHANG) != ChildPid) return -1;
  // Forgotten once reaped, since the system may give the same number to another process.
  ChildPid = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void TLauncher::bbExitClick() { close(); }

void TLauncher::bbUpdateClick() { UpdateSubscribes(); }

void TLauncher::UpdateSubscribes() {
  // 1.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The states are remembered because the machine check may have disabled some of these buttons,
  // and switching them all on at the end would undo that.
  const bool editorEnabled = bbEditor->isEnabled(), runEnabled = bbRun->isEnabled(),
             exitEnabled = bbExit->isEnabled();
  for (QPushButton* b : {bbEditor, bbRun, bbExit}) b->setEnabled(false);
  // 2.
  const QString kept = GroupBoxMessage->isHidden() ? QString() : Memo->toPlainText();
  Memo->setPlainText(LangText("MessageUpdateStart"));
  GroupBoxMessage->setVisible(true);
  Arrange();
  // The update runs on this thread, so the start message has to be painted before it begins.
  ProcessMessages();
  // 3, 4, 5.
  TWorkshopUpdate update;
  update.ProgramFolder = Environment.ProgramFolder;
  update.Subscribes = &SubscribesIni;
  update.Wrapper = &Wrapper;
  // Passed as a pointer so that the update can record a started Steam session, which closeEvent
  // later reads to decide on the shutdown.
  update.SteamStarted = &SteamStarted;
  update.LinePrefix = LangText("MessageUpdate").toStdString();
  update.AddLine = [this](const std::string& line) {
    AddMemoLine(FromUtf8(line));
    // Lays the form out after each line, as the memo box may have just become visible.
    Arrange();
  };
  update.ProcessMessages = ProcessMessages;
  Workshop_UpdateSubscribes(update);
  // 6.
  AddMemoLine(LangText("MessageUpdateEnd"));
  Arrange();
  ProcessMessages();
  // Keeps the closing message on screen for half a second before the earlier text replaces it.
  Platform_SleepMs(500);
  // 7.
  Memo->setPlainText(kept);
  // Warnings that were visible before the update come back; if there were none, the box disappears
  // again.
  GroupBoxMessage->setVisible(!kept.isEmpty());
  Arrange();
  bbEditor->setEnabled(editorEnabled);
  bbRun->setEnabled(runEnabled);
  bbExit->setEnabled(exitEnabled);
  QApplication::restoreOverrideCursor();
}

void TLauncher::closeEvent(QCloseEvent* event) {
  // Shutdown is called through a pointer held by the wrapper, so it must come before the wrapper
  // is freed. Clearing SteamStarted keeps a second close from shutting down twice.
  if (SteamStarted && Wrapper.Shutdown != nullptr) Wrapper.Shutdown();
  SteamStarted = false;
  SteamWrapper_Free(Wrapper);
  event->accept();
}

/*
 * Builds and runs the editor's main window around one 3D panel. The constructor makes the widgets,
 * FormCreate loads settings and texts and may end the run, and the panel's first paint calls
 * InitRender, which makes the renderer and the scene and opens the first map. After that, input
 * handlers change the camera, the switches or the light values, pass them to the scene and call
 * Redraw, which asks Qt for a repaint that PaintView serves. ViewReady holds drawing back after an
 * error. An idle timer drives animation and automatic saving, and closing writes the settings
 * back.
 */
#include "editor/RavOzav/GameEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "editor/RavOzav/EditorScene.h"
#include "engine/Tv6_Render/Passes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_System/DebugLog.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/Files.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/Language.h"
#include "gamedata/Global/Options.h"
#include "editor/About/AboutME.h"
#include "editor/About/SkinApply.h"
#include "editor/Option/FormTexts.h"
#include "gamedata/Global/TimeSource.h"
#include "platform/System/Clock.h"
#include "platform/System/CodePage.h"
#include "platform/System/Folders.h"

namespace {

// The fixed sizes in pixels that FormResize lays the window out with; the 3D panel gets what is
// left over.
constexpr int32_t WorkPanelWidth = 310;
constexpr int32_t ToolBarHeight = 34;
constexpr int32_t StatusBarHeight = 22;
constexpr int32_t MinimapSide = 290;
// A pass's clear flags.
constexpr int32_t ClearColour = 1, ClearDepth = 2;
// The brush bars hold their positions in ten-thousandths of a step.
constexpr int32_t BrushScale = 10000;

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

// An empty path and a path that names a folder both count as no file.
bool FileExists(const std::string& path) { return !path.empty() && QFileInfo(FromUtf8(path)).isFile(); }

std::string EnginePathOf(const std::string& native) { return NativeToEnginePath(native); }

// The editor's language index (0 Rus .. 8 Ukr, without Italian) as the game's tables count.
int32_t GameLanguageOf(int32_t editorLanguage) {
  // From index 6 on, the game's number is one higher: 6 gives 7 and 8 gives 9. An index outside
  // 0..8 gives 1.
  static constexpr int32_t table[9] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
  return editorLanguage >= 0 && editorLanguage < 9 ? table[editorLanguage] : 1;
}

// Other modifiers, such as Qt's keypad mark, are dropped, so a keypad key pressed alone yields 0
// and counts as unmodified.
uint32_t ShiftOf(Qt::KeyboardModifiers m) {
  uint32_t s = 0;
  if (m & Qt::ShiftModifier) s |= ShiftKey;
  if (m & Qt::AltModifier) s |= AltKey;
  if (m & Qt::ControlModifier) s |= CtrlKey;
  return s;
}

// Qt's key to the key code the view's rules use; 0 for keys the view does not know.
int32_t KeyCodeOf(const QKeyEvent& e) {
  const bool keypad = e.modifiers() & Qt::KeypadModifier;
  const int k = e.key();
  // Keypad keys not named here go on to the switch below: with Num Lock off, keypad 4 arrives as
  // the left arrow and becomes KeyLeft. Digits of the main row are not known to the view and give
  // 0.
  if (keypad) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return KeyNumpad0 + (k - Qt::Key_0);
    if (k == Qt::Key_Asterisk) return KeyMultiply;
    if (k == Qt::Key_Plus) return KeyAdd;
    if (k == Qt::Key_Minus) return KeySubtract;
  }
  switch (k) {
    case Qt::Key_Escape:
      return KeyEscape;
    case Qt::Key_Space:
      return KeySpace;
    case Qt::Key_End:
      return KeyEnd;
    case Qt::Key_Home:
      return KeyHome;
    case Qt::Key_Left:
      return KeyLeft;
    case Qt::Key_Up:
      return KeyUp;
    case Qt::Key_Right:
      return KeyRight;
    case Qt::Key_Down:
      return KeyDown;
    case Qt::Key_F5:
      return KeyF5;
    case Qt::Key_F9:
      return KeyF9;
    case Qt::Key_BracketLeft:
      return KeyBracketLeft;
    case Qt::Key_BracketRight:
      return KeyBracketRight;
    default:
      return 0;
  }
}

// The caption is only the starting text. The object name is the key by which ApplyFormTexts finds
// the translated one, so a renamed menu loses its text unless the texts follow.
QMenu* AddMenu(QMenuBar* bar, const char* name, const char* caption) {
  QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

QAction* AddAction(QMenu* menu, const char* name, const char* caption) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8(caption));
  b->setAutoRaise(true);
  return b;
}

// An item keeps red in the low byte, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure
// blue. Bits above the third byte are ignored.
QColor ColourOfItem(int32_t item) {
  const uint32_t v = uint32_t(item);
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The reverse of ColourOfItem; the colour's alpha is dropped.
int32_t ItemOfColour(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

void PaintSwatch(QLabel* swatch, int32_t item) {
  swatch->setStyleSheet(
      QString("background-color: %1; border: 1px solid black;").arg(ColourOfItem(item).name()));
}

// The light panel's controls: item, name, apply group, value label suffix.
struct TLightControlInfo {
  // Counts from 1: the item's value lies in LightValues[Item - 1].
  int32_t Item;
  // For groups 3 to 6 the name must be "sUpDown", a factor of three letters and a kind letter,
  // because CreateLightPanel cuts the factor out by position.
  const char* Name;
  // Handed to ApplyLight when the value changes. From 3 on it also picks the column of the
  // per-kind table, as Tag - 2.
  int32_t Tag;
  const char* Unit;
};
// For groups 1 and 2 the order of entries is the order of the rows on the panel. The per-kind
// entries find their cell from name and group, so their order here does not show.
constexpr TLightControlInfo LightControlTable[] = {{1, "ShapeSunColor", 1, ""},
                                                   {6, "ShapeShadowColor", 1, ""},
                                                   {13, "ShapeFogColor", 1, ""},
                                                   {7, "ShapeSkyColorisation", 1, ""},
                                                   {14, "ShapeFogColorisation", 1, ""},
                                                   {3, "sUpDownSunHeight", 1, "°"},
                                                   {4, "sUpDownSunDirection", 1, "°"},
                                                   {2, "sUpDownSunS", 2, "%"},
                                                   {5, "sUpDownGamS", 2, "%"},
                                                   {10, "sUpDownAmbS", 2, "%"},
                                                   {11, "sUpDownSkyS", 2, "%"},
                                                   {12, "sUpDownSshS", 2, "%"},
                                                   {8, "sUpDownSkyColorisation", 2, "%"},
                                                   {9, "sUpDownShadowSize", 2, "%"},
                                                   {16, "sUpDownFogStrength", 2, "%"},
                                                   {17, "sUpDownFogDist", 2, ""},
                                                   {36, "sUpDownFogStart", 2, ""},
                                                   {15, "sUpDownFogColorisation", 2, "%"},
                                                   {18, "sUpDownAmbL", 3, "%"},
                                                   {19, "sUpDownGamL", 3, "%"},
                                                   {20, "sUpDownSkyL", 3, "%"},
                                                   {21, "sUpDownSshL", 3, "%"},
                                                   {22, "sUpDownNorL", 3, "%"},
                                                   {23, "sUpDownSpeL", 3, "%"},
                                                   {30, "sUpDownAmbB", 4, "%"},
                                                   {31, "sUpDownGamB", 4, "%"},
                                                   {32, "sUpDownSkyB", 4, "%"},
                                                   {33, "sUpDownSshB", 4, "%"},
                                                   {34, "sUpDownNorB", 4, "%"},
                                                   {35, "sUpDownSpeB", 4, "%"},
                                                   {24, "sUpDownAmbT", 5, "%"},
                                                   {25, "sUpDownGamT", 5, "%"},
                                                   {26, "sUpDownSkyT", 5, "%"},
                                                   {27, "sUpDownSshT", 5, "%"},
                                                   {28, "sUpDownNorT", 5, "%"},
                                                   {29, "sUpDownSpeT", 5, "%"},
                                                   {37, "sUpDownAmbA", 6, "%"},
                                                   {38, "sUpDownGamA", 6, "%"},
                                                   {39, "sUpDownSkyA", 6, "%"},
                                                   {40, "sUpDownSshA", 6, "%"},
                                                   {41, "sUpDownNorA", 6, "%"},
                                                   {42, "sUpDownSpeA", 6, "%"}};

// The cursors' shapes until the program's own pictures exist.
struct TCursorInfo {
  // Also the picture's file name, without its extension, in the editor's cursor folder.
  const char* Name;
  Qt::CursorShape Shape;
};
// Indexed by cursor number less 100, so the order must stay: 100 is "ARROW" and 125 is "SHOOT".
constexpr TCursorInfo CursorTable[26] = {
    {"ARROW", Qt::ArrowCursor},           {"ARROW_HELP", Qt::WhatsThisCursor},
    {"ARROW_MOVE", Qt::SizeAllCursor},    {"ARROW_ROTATE", Qt::OpenHandCursor},
    {"ARROW_DEL", Qt::ForbiddenCursor},   {"ARROW_SET", Qt::PointingHandCursor},
    {"ARROW_UP", Qt::UpArrowCursor},      {"ARROW_DOWN", Qt::SizeVerCursor},
    {"ARROW_UPDOWN", Qt::SplitVCursor},   {"ARROW_NO", Qt::ForbiddenCursor},
    {"MOVE", Qt::SizeAllCursor},          {"STOP", Qt::ForbiddenCursor},
    {"SWORD_L", Qt::CrossCursor},         {"SWORD_R", Qt::CrossCursor},
    {"SWORD_DL", Qt::CrossCursor},        {"SWORD_DR", Qt::CrossCursor},
    {"SWORD_UL", Qt::CrossCursor},        {"SWORD_UR", Qt::CrossCursor},
    {"SPELL", Qt::PointingHandCursor},    {"SPELL_L", Qt::PointingHandCursor},
    {"SPELL_R", Qt::PointingHandCursor},  {"SPELL_DL", Qt::PointingHandCursor},
    {"SPELL_DR", Qt::PointingHandCursor}, {"SPELL_UL", Qt::PointingHandCursor},
    {"SPELL_UR", Qt::PointingHandCursor}, {"SHOOT", Qt::CrossCursor}};

// Lets the free function Editor_Cursor reach the program folder. The newest form sets it, and a
// form clears it on its end if it is still the one named.
TGameEdit* CurrentForm = nullptr;

}  // namespace

// Numbers outside 100..125 give the plain arrow. A picture from the program folder wins over the
// system shape; without a form there is no folder to look in, so the shape is used.
QCursor Editor_Cursor(int32_t number) {
  if (number < 100 || number > 125) return QCursor(Qt::ArrowCursor);
  const TCursorInfo& info = CursorTable[number - 100];
  // The program's own picture of the cursor, when the build made one.
  if (CurrentForm) {
    const QString file =
        FromUtf8(CurrentForm->Environment.ProgramFolder) + "Editor/Cursors/" + info.Name + ".png";
    QPixmap picture(file);
    // The hot spot is the picture's top left corner for every cursor loaded this way.
    if (!picture.isNull()) return QCursor(picture, 0, 0);
  }
  return QCursor(info.Shape);
}

// Gathers what the form needs from the system in one struct. Both folders get a closing slash when
// they have none, because file names are appended to them directly. The program's own name,
// argument 0, is left out.
TEditorEnvironment Editor_SystemEnvironment(int argc, char** argv) {
  TEditorEnvironment e;
  e.ProgramFolder = Platform_ProgramFolder();
  if (!e.ProgramFolder.empty() && e.ProgramFolder.back() != '/') e.ProgramFolder += '/';
  e.UserFolder = Platform_UserDataFolder();
  if (!e.UserFolder.empty() && e.UserFolder.back() != '/') e.UserFolder += '/';
  for (int i = 1; i < argc; ++i) e.Arguments.push_back(argv[i]);
  // An unset or empty USERNAME falls back to USER. The name later forms the settings key under
  // which the user's last scenario is kept.
  const char* user = std::getenv("USERNAME");
  if (!user || !*user) user = std::getenv("USER");
  e.UserName = user ? user : "";
  static constexpr std::pair<const char*, int32_t> locales[] = {
      {"ru", 0}, {"en", 1}, {"de", 2}, {"fr", 3}, {"be", 4}, {"es", 5}, {"pt", 6}, {"pl", 7}, {"uk", 8}};
  // Only the two letters of the language count: "de_AT" becomes "de" and gives 2. A language not
  // in the list leaves SystemLanguage at its default.
  const std::string language = QLocale::system().name().left(2).toStdString();
  for (const auto& [code, index] : locales)
    if (language == code) e.SystemLanguage = index;
  return e;
}

// ---------------------------------------------------------------------------------------------

TPanel3D::TPanel3D(TGameEdit* form, QWidget* parent) : QOpenGLWidget(parent), form_(form) {
  setObjectName("Panel3D");
  setFocusPolicy(Qt::StrongFocus);
}

// The context is surely current with the widget's framebuffer only while painting: the renderer
// starts at the first paint.
void TPanel3D::initializeGL() {}

// The renderer is tried once. A failure leaves RenderError set, so later paints skip InitRender,
// and PaintView returns by itself while something is missing.
void TPanel3D::paintGL() {
  if (!form_->Render && form_->RenderError.empty()) form_->InitRender();
  form_->PaintView();
}

void TPanel3D::resizeGL(int w, int h) {
  // Before a map is open nothing is resized here; PaintView compares the pipe's size with the
  // panel's before it draws.
  if (form_->Scene && form_->Scene->HasMap()) {
    form_->Camera.ViewportWidth = w, form_->Camera.ViewportHeight = h;
    form_->Scene->Resize(w, h);
    form_->ApplyCamera();
  }
}

// ---------------------------------------------------------------------------------------------

TGameEdit::TGameEdit(const TEditorEnvironment& environment) : Environment(environment) {
  // Errors go through a replaceable function, with a message box as the default.
  ShowError = [this](const QString& text) { QMessageBox::warning(this, CaptionText, text); };
  CurrentForm = this;
  setObjectName("GameEdit");
  CreateComponents();
}

TGameEdit::~TGameEdit() {
  Splash_Close();
  IdleTimer->stop();
  // The scene's meshes and textures go with the renderer, on the view's context.
  if (Render) {
    Panel3D->makeCurrent();
    // The scene keeps a pointer to the renderer in its Host, so it has to go first.
    Scene.reset();
    Render.reset();
    Panel3D->doneCurrent();
  }
  // Another form may have put itself here since; its entry must stay.
  if (CurrentForm == this) CurrentForm = nullptr;
}

// Runs once, from the constructor, before any texts are loaded, so the captions given here are
// starting values. The main areas get no final place here: FormResize sets them whenever
// PanelClient changes size.
void TGameEdit::CreateComponents() {
  PanelClient = new QWidget(this);
  PanelClient->setObjectName("PanelClient");
  setCentralWidget(PanelClient);
  PanelClient->installEventFilter(this);

  QMenu* file = AddMenu(menuBar(), "MiFile", "Файл");
  MiExit = AddAction(file, "MiExit", "Выход");
  QMenu* edit = AddMenu(menuBar(), "MiEdit", "Правка");
  MiUndo = AddAction(edit, "MiUndo", "Отменить");
  MiRedo = AddAction(edit, "MiRedo", "Повторить");
  QMenu* quest = AddMenu(menuBar(), "MiQuest", "Сценарий");
  MiEvents = AddAction(quest, "MiEvents", "События");
  MiMapOption = AddAction(quest, "MiMapOption", "Настройки сценария");
  MiItems = AddAction(quest, "MiItems", "Предметы");
  MiPeople = AddAction(quest, "MiPeople", "Юниты");
  MiBattle = AddAction(quest, "MiBattle", "Тест битвы");
  MiAImap = AddAction(quest, "MiAImap", "Тест ИИ карты");
  MiShadow = AddAction(quest, "MiShadow", "Запечь тени");
  MiSound = AddAction(quest, "MiSound", "Запечь звуки");
  QMenu* options = AddMenu(menuBar(), "MiNst", "Настройки");
  MiGrid = AddAction(options, "MiGrid", "Сетка");
  MiGrid->setCheckable(true);
  MiGridMove = AddAction(options, "MiGridMove", "Проходимость");
  MiGridMove->setCheckable(true);
  MiRavOzavLight = AddAction(options, "MiRavOzavLight", "Освещение");
  MiRavOzavLight->setCheckable(true);
  MiShowTimeLight = AddAction(options, "MiShowTimeLight", "Время суток");
  MiRavOzavOption = AddAction(options, "MiRavOzavOption", "Настройка редактора");
  options->addSeparator();
  MiArtefact = AddAction(options, "MiArtefact", "Редактор предметов");
  MiUnit = AddAction(options, "MiUnit", "Редактор юнитов");
  MiBonus = AddAction(options, "MiBonus", "Редактор бонусов");
  MiSpells = AddAction(options, "MiSpells", "Редактор заклинаний");
  MiWorkshop = AddMenu(menuBar(), "MiWorkshop", "Workshop");
  MiWorkshop->menuAction()->setVisible(false);
  QMenu* help = AddMenu(menuBar(), "MiHelp", "Помощь");
  MiAbout = AddAction(help, "MiAbout", "О программе");
  QObject::connect(MiRavOzavOption, &QAction::triggered, this, [this] { MiRavOzavOptionClick(); });
  QObject::connect(MiShadow, &QAction::triggered, this, [this] { MiShadowClick(); });
  QObject::connect(MiSound, &QAction::triggered, this, [this] { MiSoundClick(); });
  QObject::connect(MiAbout, &QAction::triggered, this,
                   [this] { Show_About(this, TextsIni, Environment.ProgramFolder + "Editor/"); });

  MainToolBar = new QWidget(PanelClient);
  MainToolBar->setObjectName("MainToolBar");
  int x = 2;
  // Places the buttons from left to right, 30 pixels wide at a pitch of 32: x is 2, 34, 66 and so
  // on. The lambda moves x along, so the order of the calls is the order on the bar.
  auto tool = [&](QToolButton*& b, const char* name, const char* caption) {
    b = MakeButton(MainToolBar, name, caption);
    b->setGeometry(x, 2, 30, 30);
    x += 32;
  };
  tool(sbExit, "sbExit", "X");
  tool(sbLoad, "sbLoad", "O");
  tool(sbSave, "sbSave", "S");
  tool(sbUndo, "sbUndo", "<");
  tool(sbRedo, "sbRedo", ">");
  tool(sbZoom1, "sbZoom1", "1");
  tool(sbZoom2, "sbZoom2", "2");
  tool(sbZoom3, "sbZoom3", "3");
  tool(sbShowGrid, "sbShowGrid", "#");
  tool(sbGridMove, "sbGridMove", "P");
  tool(sbShowBuilding, "sbShowBuilding", "B");
  tool(sbShowTree, "sbShowTree", "T");
  tool(sbShowObject, "sbShowObject", "J");
  tool(sbStoryOption, "sbStoryOption", "M");
  tool(sbEvents, "sbEvents", "E");
  tool(sbItems, "sbItems", "I");
  tool(sbPeople, "sbPeople", "U");
  tool(sbMainAItest, "sbMainAItest", "A");
  tool(sbBattleAItest, "sbBattleAItest", "W");
  tool(sbShadow, "sbShadow", "D");
  tool(sbLightEdit, "sbLightEdit", "L");
  // After 21 buttons x is 2 + 21 * 32 = 674; the wider button starts there and the label follows
  // at 750.
  sbFps = MakeButton(MainToolBar, "sbFps", "FPS");
  sbFps->setGeometry(x, 2, 70, 30);
  x += 72;
  LabelMod = new QLabel(MainToolBar);
  LabelMod->setObjectName("LabelMod");
  LabelMod->move(x + 4, 9);
  for (QToolButton* b : {sbShowGrid, sbGridMove, sbShowBuilding, sbShowTree, sbShowObject})
    b->setCheckable(true);
  // Saving waits for a change.
  sbSave->setEnabled(false);
  CreateStoryMenus();
  CreateRulesMenus();
  CreateBattleTestMenus();
  // The step travels with the button as a property, so one handler serves all three.
  sbZoom1->setProperty("Tag", 1), sbZoom2->setProperty("Tag", 3), sbZoom3->setProperty("Tag", 5);
  for (QToolButton* b : {sbZoom1, sbZoom2, sbZoom3})
    connect(b, &QToolButton::clicked, this, [this, b] { sbZoomClick(b->property("Tag").toInt()); });
  // The numbers must match the cases of sbShowGridClick. The two menu actions below pass 1 and 2
  // as well, so menu and button turn the same switch.
  const std::pair<QToolButton*, int32_t> switches[] = {
      {sbShowGrid, 1}, {sbGridMove, 2}, {sbShowTree, 3}, {sbShowBuilding, 4}, {sbShowObject, 5}};
  // The tag is copied into the lambda by name, since the array it comes from is gone when the
  // button is clicked.
  for (const auto& [button, tag] : switches)
    connect(button, &QToolButton::clicked, this, [this, tag = tag] { sbShowGridClick(tag); });
  connect(MiGrid, &QAction::triggered, this, [this] { sbShowGridClick(1); });
  connect(MiGridMove, &QAction::triggered, this, [this] { sbShowGridClick(2); });
  connect(sbExit, &QToolButton::clicked, this, [this] { close(); });
  connect(MiExit, &QAction::triggered, this, [this] { close(); });
  connect(sbFps, &QToolButton::clicked, this, [this] { sbFpsClick(); });
  connect(sbLightEdit, &QToolButton::clicked, this, [this] { MiRavOzavLightClick(); });
  connect(sbShadow, &QToolButton::clicked, this, [this] { MiShadowClick(); });
  connect(MiRavOzavLight, &QAction::triggered, this, [this] {
    // The action checked itself already; the handler toggles as the button does.
    MiRavOzavLight->setChecked(!MiRavOzavLight->isChecked());
    MiRavOzavLightClick();
  });
  connect(MiShowTimeLight, &QAction::triggered, this, [this] { MiShowTimeLightClick(); });

  Panel3D = new TPanel3D(this, PanelClient);
  // A child of the 3D panel, so its position counts from that panel's corner; CenterProgressPanel
  // allows for this.
  PanelProgress = new QWidget(Panel3D);
  PanelProgress->setObjectName("PanelProgress");
  PanelProgress->hide();
  CreateDocumentMenus(file);

  sStatusBar = new QStatusBar(PanelClient);
  sStatusBar->setObjectName("sStatusBar");
  sStatusBar->setSizeGripEnabled(false);
  for (size_t i = 0; i < StatusPanels.size(); ++i) {
    StatusPanels[i] = new QLabel(sStatusBar);
    StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
    sStatusBar->addWidget(StatusPanels[i]);
  }

  PanelWorkMain = new QWidget(PanelClient);
  PanelWorkMain->setObjectName("PanelWorkMain");
  ImageMap = new QLabel(PanelWorkMain);
  ImageMap->setObjectName("ImageMap");
  ImageMap->setGeometry(5, 5, MinimapSide, MinimapSide);
  ImageMap->installEventFilter(this);
  sGroupBoxTools = new QGroupBox(PanelWorkMain);
  sGroupBoxTools->setObjectName("sGroupBoxTools");
  // The palette's three columns whole beside the scroll bar; under it the brush panel, at the
  // foot the page buttons. The box keeps whole rows above the brush panel (FitPaletteBox).
  constexpr int32_t paletteTop = 18, paletteHeight = 3 * PaletteRowHeight + 5, brushHeight = 64;
  constexpr int32_t brushTop = paletteTop + paletteHeight + 9;
  sGroupBoxTools->setGeometry(2, MinimapSide + 10, WorkPanelWidth - 4, brushTop + brushHeight + 32);
  WorkScrollBox = new QScrollArea(sGroupBoxTools);
  WorkScrollBox->setObjectName("WorkScrollBox");
  WorkScrollBox->setFrameShape(QFrame::NoFrame);
  WorkScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  WorkScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The scroll bar's thickness is asked of the current style, so the columns stay uncovered
  // whatever its width.
  WorkScrollBox->setGeometry(
      4, paletteTop,
      PaletteColumns * PaletteRowHeight + WorkScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2,
      paletteHeight);
  // The release of the mouse on the bar is what makes eventFilter snap the palette to whole rows.
  WorkScrollBox->verticalScrollBar()->installEventFilter(this);
  // A scroll step is a row of cells.
  WorkScrollBox->verticalScrollBar()->setSingleStep(PaletteRowHeight);
  WorkScrollBox->verticalScrollBar()->setPageStep(PaletteRowHeight * 3);
  PaletteImage = new QLabel;
  PaletteImage->setObjectName("PaletteImage");
  PaletteImage->setFixedSize(PaletteColumns * PaletteRowHeight, 12 * PaletteRowHeight);
  WorkScrollBox->setWidget(PaletteImage);
  PanelBrush = new QWidget(sGroupBoxTools);
  PanelBrush->setObjectName("PanelBrush");
  PanelBrush->setGeometry(4, brushTop, WorkPanelWidth - 12, brushHeight);
  LabelSize = new QLabel("Размер", PanelBrush);
  LabelSize->setObjectName("LabelSize");
  LabelSize->move(0, 4);
  TrackBarSize = new QSlider(Qt::Horizontal, PanelBrush);
  TrackBarSize->setObjectName("TrackBarSize");
  LabelForce = new QLabel("Сила", PanelBrush);
  LabelForce->setObjectName("LabelForce");
  LabelForce->move(0, 36);
  TrackBarForce = new QSlider(Qt::Horizontal, PanelBrush);
  TrackBarForce->setObjectName("TrackBarForce");
  TrackBarForce->setGeometry(70, 36, WorkPanelWidth - 90, 24);
  // Positions in ten-thousandths: size 1..20 from 10, force 10..100% in steps of 10 from 10.
  const struct {
    QSlider* Bar;
    int32_t Min, Max, Start, Step;
  } bars[] = {{TrackBarSize, 1, 20, 10, 1}, {TrackBarForce, 10, 100, 10, 10}};
  // Every bound is scaled by BrushScale: the size bar runs from 10,000 to 200,000 and starts at
  // 100,000, which reads as size 10.
  for (const auto& b : bars) {
    b.Bar->setRange(b.Min * BrushScale, b.Max * BrushScale);
    b.Bar->setValue(b.Start * BrushScale);
    b.Bar->setSingleStep(b.Step * BrushScale);
    b.Bar->setPageStep(b.Step * BrushScale);
    b.Bar->setTickInterval(b.Step * BrushScale);
    b.Bar->setTickPosition(QSlider::TicksBelow);
  }
  // The bars' values, as the track bars caption them.
  LabelSizeValue = new QLabel(PanelBrush);
  LabelSizeValue->setGeometry(WorkPanelWidth - 18 - 40, 0, 40, 24);
  LabelForceValue = new QLabel(PanelBrush);
  LabelForceValue->setGeometry(WorkPanelWidth - 18 - 40, 36, 40, 24);
  // Narrower than the full row, to leave room for the numbers: the bars end at 70 + 180 = 250 and
  // the value labels begin at 310 - 18 - 40 = 252.
  TrackBarSize->setGeometry(70, 0, WorkPanelWidth - 90 - 40, 24);
  TrackBarForce->setGeometry(70, 36, WorkPanelWidth - 90 - 40, 24);
  // 999 switches the brush controls off until a palette entry needs them. That path returns before
  // the captions are set, so they are filled by the next call.
  SetBrushSize(999);
  ShowBrushValues();

  CreateLightPanel();
  CreateItemComponents();
  CreateMouseComponents();
  CreateGeneratorComponents();
  CreatePickerComponents();

  IdleTimer = new QTimer(this);
  IdleTimer->setInterval(IdleInterval());
  connect(IdleTimer, &QTimer::timeout, this, [this] { AppIdle(); });
  // Set last: the event filter has been active on PanelClient from the start, and it uses the
  // scroll box and the palette, which did not exist then.
  created_ = true;
}

// Makes one control per entry of LightControlTable: a colour swatch or a spin box. Groups 1 and 2
// go into the scene grid, one row each, the rest into the table of factors and kinds. The values
// themselves come later, from LoadLightSet.
void TGameEdit::CreateLightPanel() {
  sGroupBoxMapLight = new QGroupBox("Освещение", PanelWorkMain);
  sGroupBoxMapLight->setObjectName("sGroupBoxMapLight");
  sGroupBoxMapLight->setGeometry(2, MinimapSide + 10, WorkPanelWidth - 4, 620);
  auto* outer = new QVBoxLayout(sGroupBoxMapLight);
  outer->setContentsMargins(4, 4, 4, 4);
  ComboBoxLightMode = new QComboBox(sGroupBoxMapLight);
  ComboBoxLightMode->setObjectName("ComboBoxLightMode");
  outer->addWidget(ComboBoxLightMode);
  // The scene's values a row each, then the per-kind factors as a table; they scroll when the
  // panel is short.
  auto* scroll = new QScrollArea(sGroupBoxMapLight);
  scroll->setObjectName("LightScrollBox");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scene = new QGroupBox("Сцена", inner);
  scene->setObjectName("sGroupBoxScena");
  auto* sceneGrid = new QGridLayout(scene);
  sceneGrid->setContentsMargins(4, 2, 4, 2);
  sceneGrid->setVerticalSpacing(1);
  auto* kinds = new QGroupBox("Объекты", inner);
  kinds->setObjectName("sGroupBoxObject");
  auto* kindGrid = new QGridLayout(kinds);
  kindGrid->setContentsMargins(2, 2, 2, 2);
  kindGrid->setVerticalSpacing(1);
  kindGrid->setHorizontalSpacing(2);
  column->addWidget(scene);
  column->addWidget(kinds);
  column->addStretch();
  scroll->setWidget(inner);
  outer->addWidget(scroll, 1);
  auto label = [](const QString& name, QWidget* parent) {
    auto* l = new QLabel(name, parent);
    l->setObjectName(name);
    return l;
  };
  // The per-kind table: its columns (relief, objects, trees, armies) by apply group, its rows
  // by the factor's name.
  static constexpr const char* kindSuffix[4] = {"L", "B", "T", "A"};
  // The order gives the rows of the table; each name must equal the three letters inside the
  // control's name.
  static constexpr const char* factors[6] = {"Amb", "Gam", "Sky", "Ssh", "Nor", "Spe"};
  // The column heads in a smaller hand, so that four columns fit beside the factors' names.
  for (int32_t k = 0; k < 4; ++k) {
    QLabel* head = label(QString("LabelKind") + kindSuffix[k], kinds);
    QFont small = head->font();
    small.setPointSizeF(small.pointSizeF() - 1.5);
    head->setFont(small);
    kindGrid->addWidget(head, 0, k + 1, Qt::AlignCenter);
  }
  // Row 0 holds the column heads, so factor f stands in row f + 1.
  for (int32_t f = 0; f < 6; ++f) kindGrid->addWidget(label(QString("LabelFactor") + factors[f], kinds), f + 1, 0);
  int row = 0;
  for (const TLightControlInfo& info : LightControlTable) {
    TLightControl c;
    c.Item = info.Item, c.Tag = info.Tag;
    const QString name = QString::fromLatin1(info.Name);
    const bool perKind = info.Tag >= 3;
    QWidget* box = perKind ? static_cast<QWidget*>(kinds) : scene;
    if (LightValue_IsColour(info.Item)) {
      c.Swatch = new QLabel(box);
      c.Swatch->setObjectName(name);
      c.Swatch->setFixedSize(28, 14);
      // The swatch's place in LightControls, counted from 1: the entry is pushed at the end of
      // this turn, so its index is the present size. ShapeColorMouseDown takes the 1 off again. A
      // spin box carries its apply group under the same property name.
      c.Swatch->setProperty("Tag", 1 + int(LightControls.size()));
      c.Swatch->installEventFilter(this);
    } else {
      c.UpDown = new QSpinBox(box);
      c.UpDown->setObjectName(name);
      // Without a range of its own a QSpinBox stops at 0..99 and would cut larger or negative
      // stored values.
      c.UpDown->setRange(-32768, 32767);
      c.UpDown->setProperty("Tag", info.Tag);
      c.UpDown->setSuffix(QString::fromUtf8(info.Unit));
      // Item and group are copied into the lambda. A change writes one value and applies just its
      // group, not the whole set.
      connect(c.UpDown, &QSpinBox::valueChanged, this, [this, item = info.Item, tag = info.Tag](int value) {
        LightValues[size_t(item - 1)] = value;
        ApplyLight(tag);
      });
    }
    QWidget* control = c.Swatch ? static_cast<QWidget*>(c.Swatch) : c.UpDown;
    if (perKind) {
      // sUpDownAmbL: factor "Amb", kind "L".
      const QString factor = name.mid(7, 3);
      // "sUpDownGamB" gives "Gam", so f is 1 and the row 2; its group 4 gives column 2. A factor
      // missing from the list would end up in a row past the last one.
      const int32_t f = int32_t(std::find_if(std::begin(factors), std::end(factors),
                                             [&](const char* x) { return factor == x; }) -
                                std::begin(factors));
      c.UpDown->setButtonSymbols(QAbstractSpinBox::NoButtons);
      c.UpDown->setFixedWidth(40);
      kindGrid->addWidget(control, f + 1, info.Tag - 2);
    } else {
      // The label's key: the control's name with "Label" for its kind; the colourisation
      // strengths are told from the swatches by an "S".
      QString key = name;
      // "ShapeSkyColorisation" leads to "LabelSkyColorisation" and "sUpDownSkyColorisation" to
      // "LabelSkyColorisationS"; without the "S" the two labels would share one key.
      key.remove("sUpDown").remove("Shape");
      if (c.UpDown && key.endsWith("Colorisation")) key += "S";
      c.Label = label("Label" + key, scene);
      c.Label->setBuddy(control);
      if (c.UpDown) c.UpDown->setFixedWidth(64);
      sceneGrid->addWidget(c.Label, row, 0);
      // The row moves on only here, after the label and its control have both been placed in it.
      sceneGrid->addWidget(control, row++, 1, Qt::AlignRight);
    }
    LightControls.push_back(c);
  }
  sbSaveLight = MakeButton(sGroupBoxMapLight, "sbSaveLight", "Сохранить");
  sbLightExit = MakeButton(sGroupBoxMapLight, "sbLightExit", "Выйти");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(sbSaveLight);
  buttons->addWidget(sbLightExit);
  outer->addLayout(buttons);
  connect(sbSaveLight, &QToolButton::clicked, this, [this] { StoreLightSet(); });
  connect(sbLightExit, &QToolButton::clicked, this, [this] { MiRavOzavLightClick(); });
  // The signal comes from the user's choice alone. Setting the index in code, as FormCreate does,
  // loads nothing, so InitRender calls LoadLightSet itself.
  connect(ComboBoxLightMode, &QComboBox::activated, this, [this] { LoadLightSet(); });
  sGroupBoxMapLight->hide();

  sGroupBoxTime = new QGroupBox("Время суток", PanelWorkMain);
  sGroupBoxTime->setObjectName("sGroupBoxTime");
  sGroupBoxTime->setGeometry(2, MinimapSide + 420, WorkPanelWidth - 4, 70);
  sCheckBoxUsetime = new QCheckBox("Использовать время", sGroupBoxTime);
  sCheckBoxUsetime->setObjectName("sCheckBoxUsetime");
  sCheckBoxUsetime->move(6, 18);
  TrackBarTime = new QSlider(Qt::Horizontal, sGroupBoxTime);
  TrackBarTime->setObjectName("TrackBarTime");
  // Whole hours; TrackBarTimeChange turns them into the light's unit. The bar stays disabled until
  // the check box is set.
  TrackBarTime->setRange(0, 23);
  TrackBarTime->setValue(12);
  TrackBarTime->setGeometry(6, 40, WorkPanelWidth - 80, 22);
  TrackBarTime->setEnabled(false);
  LabelTime = new QLabel(sGroupBoxTime);
  LabelTime->setObjectName("LabelTime");
  LabelTime->move(WorkPanelWidth - 66, 42);
  connect(sCheckBoxUsetime, &QCheckBox::clicked, this, [this] { sCheckBoxUsetimeClick(); });
  connect(TrackBarTime, &QSlider::valueChanged, this, [this] { TrackBarTimeChange(); });
  sGroupBoxTime->hide();
}

// Searches by item number, which is not the place in the vector. Null when no control has the
// item; the pointer holds only as long as LightControls does not grow.
TLightControl* TGameEdit::LightControl(int32_t item) {
  for (TLightControl& c : LightControls)
    if (c.Item == item) return &c;
  return nullptr;
}

QString TGameEdit::Text(const char* key) {
  // Chosen anew at each call, since other readers of the same texts may have selected another
  // section in between.
  TextsIni.SelectSection("MainWindow");
  return FromUtf8(TextsIni.ReadString(key));
}

// An empty text counts as a missing one, so a key left blank in the texts shows the fallback too.
QString TGameEdit::TextOr(const char* key, const char* fallback) {
  const QString text = Text(key);
  return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// Starts from the built-in texts and replaces those for which the language has a non-empty entry,
// so a partly translated file still gives a full set.
TCheckTexts TGameEdit::CheckTexts() {
  TCheckTexts t;
  const std::pair<const char*, std::string*> keys[] = {
      {"CheckParameters", &t.Parameters},       {"CheckArmyLeaders", &t.ArmyLeaders},
      {"CheckBuildingOwners", &t.BuildingOwners}, {"CheckBuildingNames", &t.BuildingNames},
      {"CheckBuildingTrade", &t.BuildingTrade}, {"CheckStartPoints", &t.StartPoints},
      {"CheckTreeVertices", &t.TreeVertices}};
  for (const auto& [key, text] : keys)
    if (const QString value = Text(key); !value.isEmpty()) *text = value.toStdString();
  // The three part names come as one list parted by commas. Any other number of parts leaves the
  // built-in names whole rather than mixing the two.
  const QStringList parts = Text("CheckTreeParts").split(',');
  if (parts.size() == 3)
    for (int i = 0; i < 3; ++i) t.TreeParts[size_t(i)] = parts[i].trimmed().toStdString();
  return t;
}

// Prepares the start in a fixed order: folders and languages, then mode, settings, texts, window
// and first file. False means that the main window is not to run: after a failure, with ExitCode
// 1, but also when a mode with a window of its own has finished. The map itself is not opened
// here, since the view has no context yet.
bool TGameEdit::FormCreate() {
  Log_App("Начало загрузки", 5);
  // 1, 3, 4: folders, language, game options with the mod.
  const std::string programFolder = EnginePathOf(Environment.ProgramFolder);
  TGameData& data = GameData();
  GameData_Init(data, programFolder);
  std::string globalLanguage;
  const bool gameOptions = FileExists(Environment.ProgramFolder + "Options_Game.ini");
  if (gameOptions) {
    TIniFile gameIni;
    if (gameIni.Load(EnginePathOf(Environment.UserFolder + "Options_Game.ini")) &&
        gameIni.SelectSection("Main"))
      globalLanguage = gameIni.ReadString("Global_Language");
  }
  // Takes the language named in the game's options and the system's one, and answers in the
  // editor's numbering; the next line turns it into the game's.
  const int32_t language = Editor_TextLanguage(globalLanguage, Environment.SystemLanguage);
  data.TextLanguage = uint8_t(GameLanguageOf(language));
  data.FallbackLanguage = uint8_t(Editor_FallbackLanguage(language));
  // The scenario's translated names become narrow texts in the text language's code page.
  if (const int codePage = Language_CodePage(data.TextLanguage); codePage != 0)
    Platform_SetCodePage(codePage);
  Options_LoadGameIni(data, EnginePathOf(Environment.UserFolder));

  // 7: the mode.
  const std::string first = Environment.Arguments.empty() ? std::string() : Environment.Arguments[0];
  // Without an argument the mode is worked out from an empty string. The same first argument may
  // instead name a scenario, which is looked at near the end.
  Mode = EditorMode_FromArgument(first);
  StandAloneMode = EditorMode_StandAlone(Mode);

  // 9, 10: settings and texts; without them the editor cannot run.
  OptionsPath = Environment.ProgramFolder + "Options_RavOzav.ini";
  if (!FileExists(OptionsPath)) {
    QMessageBox::critical(nullptr, "Error", FromUtf8("No configuration files " + OptionsPath));
    ExitCode = 1;
    return false;
  }
  // A file that is no settings file is named and left alone: the defaults run and nothing is
  // written over it.
  if (!SettingsFile.Load(EnginePathOf(OptionsPath))) ShowError(FromUtf8(SettingsFile.Message()));
  EditorSettings_ReadOptions(OptionsIni, Settings, SettingsErrors);
  for (const std::string& line : SettingsErrors) Engine_AppendError("Options_RavOzav.ini", line, "");
  TextsPath = Config_GetLangPath(data, "RavOzavText.Ini", data.TextLanguage, CONFIG_FALLBACK);
  if (TextsPath.empty()) {
    QMessageBox::critical(nullptr, "Error",
                          FromUtf8("No configuration files " +
                                   Config_GetLangPath(data, "RavOzavText.Ini", data.TextLanguage, 3)));
    ExitCode = 1;
    return false;
  }
  if (std::string message; !EditorTexts_Load(TextsIni, TextsPath, message)) {
    QMessageBox::critical(nullptr, "Error", FromUtf8(message));
    ExitCode = 1;
    return false;
  }

  // The rules editors and the battle test that stand alone: their window, then the end.
  if (Mode == TEditorMode::Items || Mode == TEditorMode::Spell || Mode == TEditorMode::Bonus ||
      Mode == TEditorMode::Units || Mode == TEditorMode::Battle) {
    if (Mode == TEditorMode::Battle) MiBattleClick();
    if (Mode == TEditorMode::Items) MiItemsClick();
    if (Mode == TEditorMode::Spell) MiSpellClick();
    if (Mode == TEditorMode::Bonus) MiBonusClick();
    if (Mode == TEditorMode::Units) MiPeopleClick();
    return false;
  }
  if (Mode == TEditorMode::Events) {
    ExitCode = RunEventsMode();
    return false;
  }
  // 12: cursors, work area, the Show mode's viewer or the full work area.
  Panel3D->setCursor(Editor_Cursor(100));
  TWorkRect work;
  Screen_WorkArea(work);
  if (Mode == TEditorMode::Show) {
    MainToolBar->hide(), sStatusBar->hide(), PanelWorkMain->hide();
    menuBar()->clear();
    menuBar()->hide();
    resize(1024, 768);
    // Centres the window in the work area: with 1920 x 1040 free from the corner it lands at (1920
    // - 1024) / 2 = 448 and (1040 - 768) / 2 = 136.
    move(work.Left + (work.Right - work.Left - 1024) / 2, work.Top + (work.Bottom - work.Top - 768) / 2);
    ShowFlight = true;
  } else {
    setGeometry(0, work.Top, work.Right, work.Bottom - work.Top);
  }
  CenterProgressPanel();
  // The splash counts the loading until the view has drawn its first frame.
  Splash_Show(Settings.MaxProgress, TextsIni, Environment.ProgramFolder + "Editor/");

  // 25: switches and the camera.
  Camera.Distance = 200;
  Camera.Yaw = 0;
  // The setting is in degrees and the camera wants radians: 45 becomes about 0.785.
  Camera.Pitch = float(Settings.CameraDeclination * std::numbers::pi / 180);
  Camera.ViewAngle = ViewAngle_FromDegrees(Settings.FieldView);
  // Kept beside the angle as its reciprocal, so the two must be set together.
  Camera.InvViewAngle = 1 / Camera.ViewAngle;

  // 26, 27: texts of the window and the status bar.
  CaptionText = Text("Caption");
  if (CaptionText.isEmpty()) CaptionText = "Zvl RavOzavor";
  setWindowTitle(CaptionText);
  StatusTexts = {Text("StatusBar_Position").toStdString(), Text("StatusBar_Distance").toStdString(),
                 Text("StatusBar_Declination").toStdString(), Text("StatusBar_Rotate").toStdString(),
                 Text("StatusBar_FieldView").toStdString()};
  ExitQuestionText = Text("ExitQuestion");
  // Every component named as a key takes its texts in the text language.
  TextsIni.SelectSection("MainWindow");
  ApplyFormTexts(*this, TextsIni, TFormKind::Main);
  // Comes after the texts have been applied, because the label is made from a text with the hour
  // put in.
  ShowTimeOfDay();
  LoadItemDefaults();
  Icons_Load();
  LoadPickerPictures();
  FillPalette();
  Log_App("Загрузка текстовых меток форм", 6);
  // An empty combo box has the index -1, and LoadLightSet and StoreLightSet pass that index on as
  // the number of the set.
  if (ComboBoxLightMode->count() == 0) ComboBoxLightMode->addItem("MAIN");
  ComboBoxLightMode->setCurrentIndex(0);

  // 35: the developer tools stay hidden.
  for (QToolButton* b : {sbMainAItest, sbBattleAItest, sbShadow, sbLightEdit}) b->hide();
  MiBattle->setVisible(false), MiAImap->setVisible(false);

  // 33: the first scenario, opened when the view has its context.
  OptionsIni.SelectSection("FilesList");
  if (Argument_NamesScenario(first)) CurrentFile = first;
  if (!FileExists(CurrentFile)) {
    // When the current name leads to no file, the one remembered for this user is tried, and after
    // that the bare file name inside the Scenarios folder. The result may still not exist;
    // InitRender tests it again and then starts an empty map.
    const std::string remembered = OptionsIni.ReadString(Environment.UserName + "_CurrentFile");
    const std::string name = QFileInfo(FromUtf8(CurrentFile)).fileName().toStdString();
    CurrentFile = FileExists(remembered) ? remembered : Environment.ProgramFolder + "Scenarios/" + name;
  }
  FirstPaint = true;
  ApplySkinColours(*this);
  return true;
}

// Starts from the whole primary screen and cuts off each edge strip that the desktop keeps for
// itself. Without a screen 1280 x 1024 is assumed.
void TGameEdit::Screen_WorkArea(TWorkRect& r) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect whole = screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
  r = {0, 0, whole.width(), whole.height()};
  // The desktop's available area says where its panels (the taskbar) lie.
  if (screen) {
    const QRect free = screen->availableGeometry();
    // The strips left, right, above and below the free area. QRect's right and bottom are the last
    // pixels inside, hence the + 1. On 1920 x 1080 with 1040 rows free at the top, just the bottom
    // strip {0, 1040, 1920, 1080} has a size; the empty ones are skipped.
    const TWorkRect edges[4] = {{0, 0, free.left(), r.Bottom},
                                {free.right() + 1, 0, r.Right, r.Bottom},
                                {0, 0, r.Right, free.top()},
                                {0, free.bottom() + 1, r.Right, r.Bottom}};
    for (const TWorkRect& t : edges)
      if (t.Right > t.Left && t.Bottom > t.Top) WorkArea_CutTaskbar(r, t);
  }
}

// Works out the middle of the screen and turns it into the 3D panel's coordinates, since the
// progress panel is its child.
void TGameEdit::CenterProgressPanel() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize s = screen ? screen->size() : QSize(1280, 1024);
  // The frame's height less the client area's: the title bar and borders the window system adds.
  const int captionHeight = frameGeometry().height() - height();
  PanelProgress->move((s.width() - PanelProgress->width()) / 2 - Panel3D->x(),
                      (s.height() - PanelProgress->height()) / 2 - captionHeight - Panel3D->y());
}

// In a client area of 1920 x 1000 the work panel takes the right 310 pixels, and the 3D panel gets
// 1610 x 944 below the tool bar and above the status bar. In the Show mode the 3D panel takes
// everything.
void TGameEdit::FormResize() {
  const int w = PanelClient->width(), h = PanelClient->height();
  if (Mode == TEditorMode::Show) {
    Panel3D->setGeometry(0, 0, w, h);
    return;
  }
  PanelWorkMain->setGeometry(w - WorkPanelWidth, 0, WorkPanelWidth, h);
  MainToolBar->setGeometry(0, 0, w - WorkPanelWidth, ToolBarHeight);
  sStatusBar->setGeometry(0, h - StatusBarHeight, w - WorkPanelWidth, StatusBarHeight);
  Panel3D->setGeometry(0, ToolBarHeight, w - WorkPanelWidth, h - ToolBarHeight - StatusBarHeight);
  LayoutWorkPanel();
}

void TGameEdit::LayoutWorkPanel() {
  // The time of day keeps the panel's foot; the light panel reaches down to it.
  const int h = PanelWorkMain->height(), timeHeight = 70;
  sGroupBoxTime->setGeometry(2, h - timeHeight - 2, WorkPanelWidth - 4, timeHeight);
  // Asks whether the time box would show inside its parent, which also works while the window
  // itself is still hidden. At a height of 1000 a shown time box starts at 928, so the light
  // panel, from 300 down to 926, is 626 high; it does not go below 200.
  const int bottom = sGroupBoxTime->isVisibleTo(PanelWorkMain) ? sGroupBoxTime->y() - 2 : h - 2;
  sGroupBoxMapLight->setGeometry(2, MinimapSide + 10, WorkPanelWidth - 4, std::max(200, bottom - MinimapSide - 10));
}

// One filter for all watched widgets. Most events are looked at and then passed on to the widget
// as usual; the palette's tool tips and whatever Panel3DEvent accepts end here.
bool TGameEdit::eventFilter(QObject* watched, QEvent* event) {
  if (!created_) return QMainWindow::eventFilter(watched, event);
  if (watched == PanelClient && event->type() == QEvent::Resize) FormResize();
  if (watched == ImageMap &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
    auto* m = static_cast<QMouseEvent*>(event);
    // Only the left button alone drags the view.
    if (m->buttons() == Qt::LeftButton && m->modifiers() == Qt::NoModifier)
      ImageMapMouseDown(int(m->position().x()), int(m->position().y()));
  }
  // The box snaps to whole rows when its scroll bar is let go; a click on a cell leaves it.
  if (watched == WorkScrollBox->verticalScrollBar() && event->type() == QEvent::MouseButtonRelease)
    WorkScrollBoxMouseUp();
  // The palette is a single picture, so the tip is found from the position under the mouse;
  // between named cells an open tip is hidden.
  if (watched == PaletteImage && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString name = PaletteCellName(help->pos().x(), help->pos().y());
    if (name.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), name, PaletteImage);
    return true;
  }
  if (watched == Panel3D && Panel3DEvent(event)) return true;
  if (watched == PaletteImage && event->type() == QEvent::MouseButtonPress) {
    const QPointF p = static_cast<QMouseEvent*>(event)->position();
    PaletteImageMouseDown(int32_t(p.x()), int32_t(p.y()));
  }
  if (event->type() == QEvent::MouseButtonPress)
    for (const TLightControl& c : LightControls)
      if (c.Swatch == watched) ShapeColorMouseDown(c.Swatch->property("Tag").toInt());
  return QMainWindow::eventFilter(watched, event);
}

// Runs inside the panel's first paint. Either the renderer, the scene, the light and a map are all
// in place afterwards and the idle timer runs, or RenderError is set and no second attempt is
// made.
void TGameEdit::InitRender() {
  // 20: the renderer at the screen's size on the view's context; the pipe shows the panel's part.
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Qt's sizes are logical; times the pixel ratio they become device pixels: 1280 at 1.5 is 1920.
  // The renderer takes the larger of screen and panel, so the panel always fits.
  const QSize s = screen ? screen->size() * screen->devicePixelRatio() : QSize(1280, 1024);
  const qreal ratio = Panel3D->devicePixelRatioF();
  // At least one pixel each way, for a panel that has not been laid out yet.
  const int vw = std::max(1, int(Panel3D->width() * ratio)), vh = std::max(1, int(Panel3D->height() * ratio));
  Render = std::make_unique<T3D_Render>();
  // Making the renderer probes the adapter on a context of its own: the view's comes back after.
  Panel3D->makeCurrent();
  if (!Render->Init_OnCurrentContext(std::max(s.width(), vw), std::max(s.height(), vh),
                                     Panel3D->defaultFramebufferObject(), ViewMultiSample(), D3DFMT_D24S8)) {
    RenderError = "Graphics engine initialization error.";
    Render.reset();
    QMessageBox::critical(this, "Error", FromUtf8(RenderError));
    ExitCode = 1;
    // Put off until control is back in the event loop, so the window is not closed in the middle
    // of its own paint.
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  // The adapter's multisample types may be known only now, from the view's context.
  Render->SetMultiSample(ViewMultiSample());
  Scene = std::make_unique<TEditorScene>();
  // Given before Create, because the pipe is made with the shadow map size stored here.
  Scene->SetViewOptions(ViewShadowMapSize(), Settings.MapGraphTreeAlphaATOC);
  std::string error;
  if (!Scene->Create(
          *Render, EnginePathOf(Environment.ProgramFolder), vw, vh, [this] { SceneBuildStep(); }, error)) {
    // The renderer stays alive without a scene. PaintView then draws nothing, and the error text
    // keeps paintGL from coming back here.
    RenderError = error;
    Scene.reset();
    Splash_Close();
    return;
  }
  WorldLoaded = true;
  Log_App("Движок инициализирован", 6);
  BindTerrainTools();
  TimeSource = [](bool) { return Platform_Milliseconds(); };
  Camera.ViewportWidth = vw, Camera.ViewportHeight = vh;

  // 27, 30: the light set of the panel, applied over the map's light.
  LoadLightSet();
  LoadGeneratorControls();

  // 33: the scenario, else a new empty map accepted as the generator's "Готово" accepts one.
  if (!FileExists(CurrentFile) || !LoadMap(CurrentFile)) StartEmptyMap();
  Errors.LastSaveTime = Platform_Milliseconds();
  // Read before the splash goes. closeEvent stores the number as the length of the next start's
  // progress.
  SplashSteps = Splash_StepCount();
  Splash_Close();
  // Not started earlier, as the ticks work on the scene that has just been made.
  IdleTimer->start();
}

// Copies the form's camera into the scene but asks for no repaint; callers add a Redraw where they
// want one.
void TGameEdit::ApplyCamera() {
  if (Scene) Scene->SetCamera(Camera);
}

// Mode 0 just asks for a repaint, 1 and 3 mark the camera as changed, and 2 marks the scene as
// changed and sorts the meshes of "MAIN" again. Modes 1 to 3 also set ViewReady, which brings the
// view back after an error; mode 0 leaves a stopped view stopped.
void TGameEdit::Redraw(int32_t mode) {
  if (!Scene) return;
  if (mode == 1) Scene->Pipe.MapCameraChanged = 1, ViewReady = true;
  if (mode == 2) {
    ViewReady = true;
    Scene->MarkSceneChanged();
    if (T3D_Scene* scene = MapPipe_Scene(Scene->Host)) scene->Mesh_Sort("MAIN");
  }
  if (mode == 3) Scene->Pipe.MapCameraChanged = 1, ViewReady = true;
  if (!ViewReady) {
    StatusPanels[5]->clear(), StatusPanels[6]->clear();
    return;
  }
  RefreshStatusBar();
  // Qt paints later and merges several requests into one, so calling Redraw more than once in a
  // handler costs little.
  Panel3D->update();
}

void TGameEdit::RefreshStatusBar() {
  const auto panels = StatusBar_Panels(StatusTexts, CursorX, CursorZ, Camera);
  const QFontMetrics metrics(sStatusBar->font());
  for (size_t i = 0; i < panels.size(); ++i) {
    StatusPanels[i]->setText(FromUtf8(panels[i]));
    // The labels are fitted to their present text, with 12 pixels to spare, so they change width
    // as the numbers do.
    StatusPanels[i]->setFixedWidth(metrics.horizontalAdvance(StatusPanels[i]->text()) + 12);
  }
}

// Draws one frame for the panel. It first brings the renderer in line with the panel's framebuffer
// and size, and it does this even when ViewReady is off, so a later frame finds them right.
void TGameEdit::PaintView() {
  if (!Render || !Scene || !Scene->HasMap()) return;
  const qreal ratio = Panel3D->devicePixelRatioF();
  const int w = int(Panel3D->width() * ratio), h = int(Panel3D->height() * ratio);
  // The widget may get a new framebuffer when it is resized, so the device is told the current one
  // before every frame.
  Render->Device->SetExternalFramebuffer(Panel3D->defaultFramebufferObject(), w, h);
  // The panel may have settled at another size since the pipe was made.
  if (w != Scene->Pipe.ViewWidth || h != Scene->Pipe.ViewHeight) {
    Camera.ViewportWidth = w, Camera.ViewportHeight = h;
    Scene->Resize(w, h);
    ApplyCamera();
  }
  FirstPaint = false;
  if (!ViewReady) return;
  try {
    // Read before the frame, which may use the flag up. The minimap's outline depends on the
    // camera, so it is drawn again only when that was marked as changed.
    const bool viewChanged = Scene->Pipe.MapCameraChanged != 0;
    if (Settings.MapAnimation) Scene->AnimateObjects(int32_t(Platform_Milliseconds()));
    Scene->RenderFrame();
    MakeViewOpaque();
    if (viewChanged) DrawMinimapFrame();
  } catch (...) {
    // Qt does not support exceptions passing through its event handlers, so whatever is thrown
    // while drawing ends here.
    HandleEditError();
  }
}

void TGameEdit::MakeViewOpaque() {
  // The map's passes leave alpha below 1 where foliage is cut out; the window system composes the
  // view with its alpha, so the presented picture is made opaque. The device sets its colour mask
  // again when it next binds its framebuffer.
  QOpenGLFunctions* gl = Panel3D->context()->functions();
  gl->glBindFramebuffer(GL_FRAMEBUFFER, Panel3D->defaultFramebufferObject());
  // With only alpha open to writing, the clear sets it to 1 everywhere and leaves the drawn
  // colours alone.
  gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  gl->glClearColor(0, 0, 0, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Qt draws a fresh frame through paintGL before it reads the picture, so this can also be what
// starts the renderer.
QImage TGameEdit::GrabView() { return Panel3D->grabFramebuffer(); }

// Paints on a copy: QImage shares its pixels until one side is written to, so the caller's bitmap
// keeps no outline and can be used again for the next view.
QImage Minimap_WithFrame(const QImage& bitmap, const std::array<TVec3, 4>& corners, int32_t mapSize,
                         bool showGrid) {
  QImage picture = bitmap;
  QPainter p(&picture);
  QPolygon frame;
  // The corners come in two rows, left to right. Taking the last two in reverse walks round the
  // outline; in their stored order the sides would cross.
  for (const int i : {0, 1, 3, 2}) {
    int32_t x = 0, y = 0;
    Minimap_PointOf(corners[size_t(i)].x, corners[size_t(i)].z, picture.width(), picture.height(), mapSize, x,
                    y);
    frame << QPoint(x, y);
  }
  p.setPen(Qt::white);
  p.drawPolygon(frame);
  if (showGrid && mapSize > 0) {
    // The inner border of 128 cells.
    p.setPen(Qt::red);
    // On a map of 512 cells in a picture 290 wide, a is 72.5 and b is 217.5, which makes a square
    // of 145. The width serves both directions, so the picture is taken as square.
    const double a = 128.0 / mapSize * picture.width(), b = double(mapSize - 128) / mapSize * picture.width();
    p.drawRect(QRectF(a, a, b - a, b - a));
  }
  return picture;
}

// Begins from the unmarked MinimapBitmap each time, so old outlines do not pile up.
void TGameEdit::DrawMinimapFrame() {
  if (!Scene || !Scene->HasMap()) return;
  ImageMap->setPixmap(QPixmap::fromImage(
      Minimap_WithFrame(MinimapBitmap, Scene->ViewCorners(), Scene->MapSize(), Switches.ShowGrid)));
}

// Moves only the camera's target; distance and angles stay. Dragging with the button held comes
// here again for each mouse move.
void TGameEdit::ImageMapMouseDown(int32_t x, int32_t y) {
  if (!Scene || !Scene->HasMap()) return;
  Minimap_TargetAt(x, y, ImageMap->width(), ImageMap->height(), Scene->MapSize(), Camera.TargetX,
                   Camera.TargetZ);
  ApplyCamera();
  Redraw(0);
}

void TGameEdit::WorkScrollBoxMouseUp() {
  QScrollBar* bar = WorkScrollBox->verticalScrollBar();
  const int32_t v = bar->value();
  for (const int32_t step : PaletteScroll_Steps(v, LastSnappedScroll)) {
    bar->setValue(step);
    // Painted at once, so that each step of the snap is seen; an ordinary update would show just
    // the last one.
    WorkScrollBox->repaint();
  }
  LastSnappedScroll = v;
}

// The camera gets the key first, and only what it refuses is tried as a command. In the Show mode
// the camera keys are off: Escape closes and Space stops or resumes the flight.
void TGameEdit::FormKeyDown(int32_t key, uint32_t shift) {
  if (Mode == TEditorMode::Show) {
    if (key == KeyEscape) close();
    if (key == KeySpace) ShowFlight = !ShowFlight;
    return;
  }
  const int32_t n = Scene ? Scene->MapSize() : 0;
  const TViewOptions options{Settings.MapMoveInvertKey, Settings.BlockCamera, Settings.CameraDeclination};
  if (Camera_KeyDown(Camera, key, shift, options, n)) {
    ApplyCamera();
  } else if (key == KeyMultiply && Scene) {
    // Switches between 1 and 2: a first press from 1 gives 2 and the render state 2, the next goes
    // back to 1 and state 3. The pass is then invalidated so that the new state takes effect.
    FillMode = FillMode == 1 ? 2 : 1;
    if (T3D_Scene* scene = MapPipe_Scene(Scene->Host))
      if (T3D_RenderPass* main = scene->RenderPass_Find("MAIN")) {
        main->SetState(RS_FILL, FillMode == 1 ? 3 : 2);
        main->Invalidate();
      }
  } else if (key == KeyF5) {
    // The check is an optional function; with none set, or with an empty report, the key shows
    // nothing.
    const QString report = CheckScenario ? FromUtf8(CheckScenario()).trimmed() : QString();
    if (!report.isEmpty()) {
      QMessageBox::critical(this, CaptionText, report);
      int32_t x = 0, y = 0;
      if (CheckReport_Position(report.toStdString(), x, y)) {
        // The camera's target is the negative of the map position: a report at 100, 40 sets the
        // target to -100, -40.
        Camera.TargetX = -float(x), Camera.TargetZ = -float(y);
        ApplyCamera();
        Redraw(3);
      }
    }
  } else if ((key == KeyBracketLeft || key == KeyBracketRight) && PaletteEntry >= 1 && PaletteKind >= 1 &&
             PaletteKind <= 3) {
    // The left bracket lowers and the right one raises. With any of Shift, Alt or Ctrl held the
    // force moves by 10 percent, otherwise the size by 1.
    const int32_t sign = key == KeyBracketLeft ? -1 : 1;
    if (shift != 0)
      AddBrushForce(10 * sign);
    else
      SetBrushSize(sign);
  } else if (key == KeyEscape) {
    // Yes goes through the Exit action and so through closeEvent, which may still ask about
    // unsaved work and keep the window open.
    if (QMessageBox::question(this, CaptionText, ExitQuestionText.isEmpty() ? "Exit?" : ExitQuestionText) ==
        QMessageBox::Yes)
      MiExit->trigger();
  }
  Redraw(0);
}

// Keys unknown to the view are left to the window's normal handling.
void TGameEdit::keyPressEvent(QKeyEvent* event) {
  const int32_t key = KeyCodeOf(*event);
  if (key == 0) return QMainWindow::keyPressEvent(event);
  FormKeyDown(key, ShiftOf(event->modifiers()));
}

void TGameEdit::sbZoomClick(int32_t tag) {
  Camera_Zoom(Camera, tag, Settings.CameraDeclination);
  ApplyCamera();
  Redraw(0);
  // A step of 0 leaves the size as it is, but switches the brush controls on and reads both values
  // from the bars again.
  if (PaletteEntry >= 1 && ToolMode >= 1 && ToolMode <= 3) SetBrushSize(0);
}

// Turns one switch, then brings menu, button, render passes and minimap in line with it. Setting a
// check mark in code raises neither "clicked" nor "triggered", so the handler does not call
// itself. An unknown number changes nothing.
void TGameEdit::sbShowGridClick(int32_t tag) {
  switch (tag) {
    case 1:
      Switches.ShowGrid = !Switches.ShowGrid;
      MiGrid->setChecked(Switches.ShowGrid);
      sbShowGrid->setChecked(Switches.ShowGrid);
      break;
    case 2:
      Switches.ShowPassability = !Switches.ShowPassability;
      MiGridMove->setChecked(Switches.ShowPassability);
      sbGridMove->setChecked(Switches.ShowPassability);
      break;
    case 3:
      // The last three switches are kept the other way round, as "hide": on means that the things
      // are not drawn.
      Switches.HideTrees = !Switches.HideTrees;
      break;
    case 4:
      Switches.HideBuildings = !Switches.HideBuildings;
      break;
    case 5:
      Switches.HideObjects = !Switches.HideObjects;
      break;
    default:
      return;
  }
  if (!Scene) return;
  const TViewFilters f = ViewSwitches_Filters(Switches);
  if (T3D_Scene* scene = MapPipe_Scene(Scene->Host)) {
    const std::pair<const char*, int32_t> filters[] = {
        {"MAIN", f.Main}, {"1DEPTH", f.Depth}, {"EARLY_Z", f.EarlyZ}};
    for (const auto& [name, filter] : filters)
      if (T3D_RenderPass* pass = scene->RenderPass_Find(name)) {
        // "EARLY_Z" gets its filter only while the pipe uses that pass; the other two get theirs
        // whenever they exist.
        if (std::string_view(name) != "EARLY_Z" || Scene->Pipe.EarlyZ) pass->SetGroupFilter(filter);
      }
    for (const char* name : {"1DEPTH", "MAIN", "EARLY_Z", "CP_XYZ", "CP_INDEX"})
      if (T3D_RenderPass* pass = scene->RenderPass_Find(name)) pass->Invalidate();
  }
  Redraw(2);
  // The red border on the minimap follows the grid switch, so the picture has to be made again
  // too.
  DrawMinimapFrame();
}

// Changes the size by delta steps, or switches the brush off when delta is 999. Any other value, 0
// included, switches the controls on.
void TGameEdit::SetBrushSize(int32_t delta) {
  const bool on = delta != 999;
  for (QWidget* w : std::initializer_list<QWidget*>{LabelSize, TrackBarSize, LabelForce, TrackBarForce,
                                                    LabelSizeValue, LabelForceValue})
    w->setEnabled(on);
  if (!on) {
    // The bar keeps its position while the brush is off, which is how SetBrushSize(0) can bring
    // the earlier size back.
    BrushSize = 0;
    return;
  }
  // Keeps listeners of the bar from being called for a change that this method finishes itself.
  const QSignalBlocker block(TrackBarSize);
  TrackBarSize->setValue(TrackBarSize->value() + delta * BrushScale);
  // The bar limits the position to its range: one step up from 100,000 gives 110,000 and size 11,
  // while at 200,000 the size stays 20. Rounding covers positions between steps, which dragging
  // can leave.
  BrushSize = int32_t(std::lrint(TrackBarSize->value() / double(BrushScale)));
  BrushForce = int32_t(std::lrint(TrackBarForce->value() / double(BrushScale)));
  ShowBrushValues();
}

// Takes percent, not steps. The bar stops at 10 and 100, and the force is read back from it, so
// the two agree at the ends.
void TGameEdit::AddBrushForce(int32_t delta) {
  TrackBarForce->setValue(TrackBarForce->value() + delta * BrushScale);
  BrushForce = int32_t(std::lrint(TrackBarForce->value() / double(BrushScale)));
  ShowBrushValues();
}

void TGameEdit::ShowBrushValues() {
  LabelSizeValue->setText(QString::number(std::lrint(TrackBarSize->value() / double(BrushScale))));
  LabelForceValue->setText(QString("%1%").arg(std::lrint(TrackBarForce->value() / double(BrushScale))));
}

// Times 20 frames drawn in a row, outside the normal paint. That is why the context and the
// framebuffer, otherwise prepared by Qt and PaintView, are set by hand here.
void TGameEdit::sbFpsClick() {
  if (!Scene || !Scene->HasMap()) return;
  Panel3D->makeCurrent();
  const qreal ratio = Panel3D->devicePixelRatioF();
  Render->Device->SetExternalFramebuffer(Panel3D->defaultFramebufferObject(), int(Panel3D->width() * ratio),
                                         int(Panel3D->height() * ratio));
  const uint32_t start = Platform_Milliseconds();
  for (int i = 0; i < 20; ++i) {
    // Set before each frame, so that each one is treated as a changed view.
    Scene->Pipe.MapCameraChanged = 1;
    Scene->RenderFrame();
  }
  const uint32_t elapsed = Platform_Milliseconds() - start;
  Panel3D->doneCurrent();
  sbFps->setText(FromUtf8(Fps_Caption(elapsed)));
}

// One tick of the idle timer: it moves the fly-over or the animation while the program is active,
// then looks after automatic saving, then adjusts its own period. The saving part also runs while
// another program is in front.
void TGameEdit::AppIdle() {
  if (!Scene || !Scene->HasMap()) return;
  if (QGuiApplication::applicationState() == Qt::ApplicationActive || isActiveWindow()) {
    if (Mode == TEditorMode::Show && ShowFlight) {
      const uint32_t t = Platform_Milliseconds();
      // The angle grows by pi in 100 seconds, so x, which runs on twice the angle, repeats every
      // 100 seconds and z every 200: together a figure of eight.
      const float b = float(t * std::numbers::pi / 100000);
      const float n = float(Scene->MapSize());
      Camera.Distance = float(PixelSize(Camera) * 3500);
      // The fly-over keeps a readable height whatever the angle and panel: never under 150.
      Camera.Distance = std::max(Camera.Distance, 150.0f);
      // The path is centred on the map, whose target coordinates are negative: with 256 cells the
      // centre is -128 and x swings between -203 and -53.
      Camera.TargetX = std::sin(2 * b) * 75 - n / 2;
      Camera.TargetZ = std::cos(b) * 75 - n / 2;
      // A point slightly further along the path; the direction between the two is the direction of
      // flight, which the yaw follows.
      const float b2 = b + 0.001f;
      const float x2 = std::sin(2 * b2) * 75 - n / 2, z2 = std::cos(b2) * 75 - n / 2;
      Camera.Yaw = std::atan2(Camera.TargetX - x2, Camera.TargetZ - z2);
      ApplyCamera();
      // The viewer draws each turn of its flight.
      Panel3D->update();
    } else if (Settings.MapAnimation && isActiveWindow()) {
      Redraw(0);
    }
  }
  // A file whose base name is "New" is told apart, as the rule for automatic saving takes this
  // into account.
  const TAutoSaveInputs in{Settings.NstAutoSave, Editable, Modified, ViewReady,
                           QFileInfo(FromUtf8(CurrentFile)).baseName() == "New"};
  const TEditSave save = AutoSave_Check(NextAutoSaveTime, TimeSource ? int64_t(TimeSource(false)) : 0, in);
  // Goes through the button, so a disabled Save button makes this do nothing.
  if (save == TEditSave::ClickSave) sbSave->click();
  if (save == TEditSave::WriteAutoSave && SaveMap) SaveMap(CurrentFile, 2);
  // The options or the fly-over may have switched the view's animation on or off.
  if (IdleTimer->interval() != IdleInterval()) IdleTimer->setInterval(IdleInterval());
}

// The frame period applies only while something moves on its own; otherwise the resting period is
// enough, and the ticks still drive automatic saving.
int32_t TGameEdit::IdleInterval() const {
  const bool animating = (Mode == TEditorMode::Show && ShowFlight) || Settings.MapAnimation;
  return animating ? AnimationFrameMs : RestingIdleMs;
}

// Opens a scenario handed over as text. The text is taken and emptied first, so a refusal in the
// save question or a wrong name does not bring the same request up again at the next activation.
void TGameEdit::AppActivate() {
  const QString text = HandOverText;
  HandOverText.clear();
  if (text.isEmpty() || !Argument_NamesScenario(text.toStdString()) || !FileExists(text.toStdString()))
    return;
  if (!AskSave()) return;
  LoadMap(text.toStdString());
}

// Asks the rule what to do after a failed edit or frame and carries it out: save a copy, close the
// program, or go on. Time, edit state and the "New" name are what the rule decides from.
void TGameEdit::HandleEditError() {
  // Off before anything else: the message box below runs its own event loop, and a paint from
  // there would draw the failing view again.
  ViewReady = false;
  const bool isNew = QFileInfo(FromUtf8(CurrentFile)).baseName() == "New";
  const TEditErrorAction a = HandleEditError_Rule(Errors, Platform_Milliseconds(), Editable, isNew);
  if (a.AutoSave == TEditSave::WriteAutoSave && SaveMap) SaveMap(CurrentFile, 1);
  if (a.Close) {
    QMessageBox::critical(this, CaptionText, QString::fromUtf8(EditErrorCloseText));
    if (a.SaveBeforeClose == TEditSave::ClickSave) sbSave->click();
    if (a.SaveBeforeClose == TEditSave::WriteAutoSave && SaveMap) SaveMap(CurrentFile, 1);
    // This may be running inside a paint, so closing waits for the event loop. ViewReady stays off
    // until then.
    QTimer::singleShot(0, this, [this] { close(); });
    return;
  }
  ViewReady = a.ViewReady;
}

// Reads the chosen set into LightValues, shows it in the controls and applies it to the scene.
// Before the scene exists the controls are still filled; InitRender calls again once there is one.
void TGameEdit::LoadLightSet() {
  std::vector<std::string> errors;
  ::LoadLightSet(OptionsIni, ComboBoxLightMode->currentIndex(), LightValues, errors);
  for (const std::string& line : errors) Engine_AppendError("Options_RavOzav.ini", line, "");
  for (TLightControl& c : LightControls) {
    const int32_t v = LightValues[size_t(c.Item - 1)];
    if (c.Swatch) PaintSwatch(c.Swatch, v);
    if (c.UpDown) {
      // Otherwise every setValue would apply its group at once, in the middle of the update, with
      // controls not yet filled; the whole set is applied once after the loop.
      const QSignalBlocker block(c.UpDown);
      c.UpDown->setValue(v);
    }
  }
  ApplyLight(LightAll);
  // The map's own sets follow the file again.
  if (Scene) Load_RavOzavOptionsFrom(Scene->Light, OptionsIni);
}

void TGameEdit::StoreLightSet() {
  ::StoreLightSet(OptionsIni, ComboBoxLightMode->currentIndex(), LightValues);
}

// Puts the values of one group into the scene's light and repaints. Without a scene nothing
// happens, and LightValues keep the change.
void TGameEdit::ApplyLight(int32_t group) {
  if (!Scene) return;
  const bool view = ::ApplyLight(LightValues, group, Scene->Light);
  if (T3D_Scene* scene = MapPipe_Scene(Scene->Host))
    if (T3D_RenderPass* main = scene->RenderPass_Find("MAIN"))
      main->SetClear(Scene->Pipe.EarlyZ ? ClearColour : ClearColour | ClearDepth,
                     Scene->Light.CurrentLight.SkyColor, 1.0f);
  // Some groups also change what the view itself needs; the called function reports that, and the
  // camera flag makes the pipe go over it again.
  if (view) Scene->Pipe.MapCameraChanged = 1;
  Redraw(0);
}

// Takes the swatch's number counted from 1. A number out of range or one that belongs to a spin
// box is ignored.
void TGameEdit::ShapeColorMouseDown(int32_t tag) {
  if (tag < 1 || tag > int32_t(LightControls.size()) || !LightControls[size_t(tag - 1)].Swatch) return;
  TLightControl& c = LightControls[size_t(tag - 1)];
  const QColor chosen = QColorDialog::getColor(ColourOfItem(LightValues[size_t(c.Item - 1)]), this);
  // A cancelled dialog returns an invalid colour, and the stored value stays.
  if (chosen.isValid()) {
    LightValues[size_t(c.Item - 1)] = ItemOfColour(chosen);
    PaintSwatch(c.Swatch, LightValues[size_t(c.Item - 1)]);
  }
  ApplyLight(LightSun);
}

// Serves the menu, the tool button and the panel's own exit button, and keeps its state in the
// menu's check mark. The light and tool boxes share the same place under the minimap, so one is
// shown when the other is hidden.
void TGameEdit::MiRavOzavLightClick() {
  MiRavOzavLight->setChecked(!MiRavOzavLight->isChecked());
  sGroupBoxMapLight->setVisible(MiRavOzavLight->isChecked());
  sGroupBoxTools->setVisible(!MiRavOzavLight->isChecked());
}

void TGameEdit::MiShowTimeLightClick() {
  sGroupBoxTime->show();
  // The box takes room at the foot of the panel, so the light panel has to be shortened.
  LayoutWorkPanel();
}

// Clearing the check box also hides the box it stands in; the menu action brings it back. The
// light panel's values are then applied in full, to replace the light set by the hour.
void TGameEdit::sCheckBoxUsetimeClick() {
  TrackBarTime->setEnabled(sCheckBoxUsetime->isChecked());
  sGroupBoxTime->setVisible(TrackBarTime->isEnabled());
  LayoutWorkPanel();
  if (sCheckBoxUsetime->isChecked())
    TrackBarTimeChange();
  else
    ApplyLight(LightAll);
}

// The label follows the bar in any case; the scene does so only while the check box is set.
void TGameEdit::TrackBarTimeChange() {
  ShowTimeOfDay();
  if (!Scene || !sCheckBoxUsetime->isChecked()) return;
  // Hours become ten-thousandths of a minute: 18 gives 18 * 60 * 10000 = 10,800,000.
  Light_SetTimeOfDay(Scene->Light, int64_t(TrackBarTime->value()) * 60 * 10000);
  Redraw(3);
}

// The text holds "#" where the hour goes: "# ч." at 14 becomes "14 ч.". A text without that mark,
// an empty one included, is replaced by the built-in one, so the hour is always shown.
void TGameEdit::ShowTimeOfDay() {
  QString caption = Text("TimeHours");
  if (!caption.contains('#')) caption = QString::fromUtf8("# ч.");
  LabelTime->setText(caption.replace('#', QString::number(TrackBarTime->value())));
}

// AskSave returning false means that the user wants to stay, and the event is refused. Nothing is
// written to the settings before that answer.
void TGameEdit::closeEvent(QCloseEvent* event) {
  if (!AskSave()) {
    event->ignore();
    return;
  }
  // A run that never loaded keeps the splash length it had.
  EditorSettings_WriteClosing(OptionsIni, SplashSteps > 0 ? SplashSteps : Settings.MaxProgress,
                              Settings.EventWindowWidth, Settings.EventWindowHeight, Camera.ViewAngle);
  EditorSettings_SetCurrentFile(OptionsIni, Environment.UserName, CurrentFile);
  // Comes after both groups of entries have been set, so that one save covers them.
  SettingsFile.Save();
  CloseWorkshop();
  // The clipboard is the user's: closing leaves it as it is.
  IdleTimer->stop();
  event->accept();
}

#pragma once
// The editor's main window: the 3D view of the map on Panel3D, the tool bar, the status bar, the
// minimap, the light panel and the time group. The controls carry their component names as
// object names, so the interface texts address them by name. The work the handlers do is in
// EditorRules, LightPanel and EditorScene.
#include <QImage>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "editor/Option/EditorSettings.h"
#include "editor/RavOzav/EditorRules.h"
#include "editor/RavOzav/LightPanel.h"
#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Types.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTimer;
class QToolButton;
class T3D_Render;
class TEditorScene;
class TGameEdit;

// Where the editor runs: the program takes these from the system, the tests set them.
struct TEditorEnvironment {
  std::string ProgramFolder;  // native, trailing "/"
  std::string UserFolder;     // native, trailing "/"
  TStringArray Arguments;     // the command line without the program
  std::string UserName;       // $USERNAME, else $USER
  int32_t SystemLanguage = 1;
};
TEditorEnvironment Editor_SystemEnvironment(int argc, char** argv);

// The 3D view: the engine's renderer on this widget's OpenGL context.
class TPanel3D : public QOpenGLWidget {
 public:
  TPanel3D(TGameEdit* form, QWidget* parent);

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeGL(int w, int h) override;

 private:
  TGameEdit* form_;
};

// One light control: an up-down with its value label, or a colour swatch.
struct TLightControl {
  int32_t Item = 0;  // 1-based item of the light set
  int32_t Tag = 0;   // apply group
  QSpinBox* UpDown = nullptr;
  QLabel* Swatch = nullptr;
  QLabel* Label = nullptr;
};

class TGameEdit : public QMainWindow {
 public:
  explicit TGameEdit(const TEditorEnvironment& environment);
  ~TGameEdit() override;

  // Start-up: settings, texts, mode, camera, the form's layout. False when the program must end
  // (ExitCode says how); the renderer follows when the view first gets its context.
  bool FormCreate();
  int ExitCode = 0;

  // The view's context exists: the renderer, the world, the first scenario, the light.
  void InitRender();
  void AppIdle();
  // Takes a second start's hand-over text (as the activation takes the clipboard text).
  void AppActivate();
  void HandleEditError();
  void Redraw(int32_t mode);
  void FormKeyDown(int32_t key, uint32_t shift);
  void FormResize();
  void sbZoomClick(int32_t tag);
  void sbShowGridClick(int32_t tag);
  void SetBrushSize(int32_t delta);
  void AddBrushForce(int32_t delta);
  void DrawMinimapFrame();
  void ImageMapMouseDown(int32_t x, int32_t y);
  void WorkScrollBoxMouseUp();
  void sbFpsClick();
  void LoadLightSet();
  void StoreLightSet();
  void ApplyLight(int32_t group);
  void ShapeColorMouseDown(int32_t tag);
  void MiRavOzavLightClick();
  // Opens the options dialog; on OK the running editor and the settings file take its values.
  void MiRavOzavOptionClick();
  void MiShowTimeLightClick();
  void sCheckBoxUsetimeClick();
  void TrackBarTimeChange();
  void CenterProgressPanel();
  void Screen_WorkArea(TWorkRect& r) const;
  // Opens a scenario in the view; a refused file leaves the shown one and says why.
  bool LoadMap(const std::string& path);
  // Asks about unsaved changes; false when the user cancels.
  bool AskSave();
  // The panel's pixels as the last frame drew them.
  QImage GrabView();

  // The document's writer, called with the writer mode (1 error autosave, 2 timed autosave).
  std::function<void(const std::string& fileName, int32_t mode)> SaveMap;
  // A refused file or other failure the user must hear of; a box unless a test listens.
  std::function<void(const QString&)> ShowError;
  // The scenario checks of F5, joined.
  std::function<std::string()> CheckScenario;
  // Whether the document is modified and may be changed (the scenario header's flag).
  bool Modified = false;
  bool Editable = true;

  TEditorEnvironment Environment;
  TEditorMode Mode = TEditorMode::Normal;
  bool StandAloneMode = false, ShowFlight = false, FirstPaint = false;
  TEditErrorState Errors;
  int64_t NextAutoSaveTime = 0;
  bool ViewReady = false;
  TEditorOptions Settings;  // [Option] as read at start-up, changed by the options dialog
  TEditorCamera Camera;
  TViewSwitches Switches;
  int32_t CursorX = 0, CursorZ = 0;
  int32_t BrushSize = 0, BrushForce = 0;
  int32_t PaletteEntry = 0, PaletteKind = 4, ToolMode = 8;
  int32_t FillMode = 1;
  int32_t LastSnappedScroll = 0;
  std::string CurrentFile;  // OpenDialog.FileName
  QString HandOverText;     // a second start's text, taken at the next activation
  std::string RenderError;
  TLightValues LightValues = LightValueDefaults;
  TStringArray SettingsErrors;
  int32_t SplashSteps = 0;  // the splash steps the loading took; closing keeps them
  QImage MinimapBitmap;

  TEditorSettings SettingsFile;               // Options_RavOzav.ini, open until the program ends
  TIniFile& OptionsIni = SettingsFile.Ini();  // its keys
  TIniFile TextsIni;                          // RavOzavText of the text language
  std::string OptionsPath, TextsPath;
  TStatusTexts StatusTexts;
  QString CaptionText, ExitQuestionText;

  std::unique_ptr<T3D_Render> Render;
  std::unique_ptr<TEditorScene> Scene;

  // Components.
  QWidget* PanelClient;
  QWidget* MainToolBar;
  QLabel* LabelMod;
  QToolButton *sbExit, *sbLoad, *sbSave, *sbUndo, *sbRedo, *sbZoom1, *sbZoom2, *sbZoom3, *sbShowGrid,
      *sbGridMove, *sbShowBuilding, *sbShowTree, *sbShowObject, *sbEvents, *sbItems, *sbPeople,
      *sbStoryOption, *sbMainAItest, *sbBattleAItest, *sbShadow, *sbLightEdit, *sbFps;
  TPanel3D* Panel3D;
  QWidget* PanelProgress;
  QStatusBar* sStatusBar;
  std::array<QLabel*, 7> StatusPanels{};
  QWidget* PanelWorkMain;
  QLabel* ImageMap;
  QGroupBox* sGroupBoxTools;
  QScrollArea* WorkScrollBox;
  QLabel* PaletteImage;
  QWidget* PanelBrush;
  QLabel *LabelSize, *LabelForce;
  QSlider *TrackBarSize, *TrackBarForce;
  QGroupBox* sGroupBoxMapLight;
  QComboBox* ComboBoxLightMode;
  QToolButton *sbSaveLight, *sbLightExit;
  std::vector<TLightControl> LightControls;
  QGroupBox* sGroupBoxTime;
  QCheckBox* sCheckBoxUsetime;
  QSlider* TrackBarTime;
  QLabel* LabelTime;
  QAction *MiExit, *MiUndo, *MiRedo, *MiGrid, *MiGridMove, *MiRavOzavLight, *MiShowTimeLight, *MiAbout,
      *MiEvents, *MiItems, *MiPeople, *MiMapOption, *MiBattle, *MiAImap, *MiRavOzavOption;
  QMenu* MiWorkshop;
  QTimer* IdleTimer;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TPanel3D;
  void CreateComponents();
  void CreateLightPanel();
  QString Text(const char* key);
  void PaintView();
  void MakeViewOpaque();
  void ApplyCamera();
  void RefreshStatusBar();
  void MakeMinimapBitmap();
  TLightControl* LightControl(int32_t item);
  bool created_ = false;  // the components exist: their events may be filtered
};

// The minimap picture with the frame of the visible ground (corners in cells) and, with the grid
// shown, the map's inner border.
QImage Minimap_WithFrame(const QImage& bitmap, const std::array<TVec3, 4>& corners, int32_t mapSize,
                         bool showGrid);

// The editor's cursors 100..125 by number (an arrow for numbers outside the table).
QCursor Editor_Cursor(int32_t number);

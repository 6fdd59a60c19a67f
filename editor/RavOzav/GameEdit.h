#pragma once
// The editor's main window: the 3D view of the map on Panel3D, the tool bar, the status bar, the
// minimap, the light panel and the time group. The controls carry their component names as
// object names, so the interface texts address them by name. The work the handlers do is in
// EditorRules, LightPanel and EditorScene.
#include <QImage>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QPixmap>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/Edit_Events/EventLists.h"
#include "editor/Edit_Story/SlotRows.h"
#include "editor/LandscapeEdit/ToolContext.h"
#include "editor/Option/EditorSettings.h"
#include "editor/RavOzav/EditorRules.h"
#include "editor/RavOzav/EventRefs.h"
#include "editor/RavOzav/GeneratorPanel.h"
#include "editor/RavOzav/ItemDefaults.h"
#include "editor/RavOzav/ItemMenus.h"
#include "editor/RavOzav/LightPanel.h"
#include "editor/RavOzav/Minimap.h"
#include "editor/RavOzav/MouseTools.h"
#include "editor/RavOzav/Palette.h"
#include "editor/RavOzav/Progress.h"
#include "editor/RavOzav/ScenarioChecks.h"
#include "editor/RavOzav/ScenarioDocument.h"
#include "editor/RavOzav/WeaponMenu.h"
#include "editor/SelectList/SelectList.h"
#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Types.h"
#include "platform/Steam/SteamWrapper.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QScrollArea;
class QSlider;
class QSpinBox;
class QStatusBar;
class QTimer;
class QToolButton;
class T3D_Render;
class TPickEdit;
class QPainter;
struct TUnit;
class TEditorScene;
struct TRulesTables;
// The rules the dialogs, pickers and rules windows read and edit: loaded with every language's
// names on first use (the view keeps its own copy).
TRulesTables& Editor_LoadedRules();
// A rules window closed over those tables: the map AI test's copy is taken again at its next step.
void Editor_RulesChanged();
struct TUnitRules;
// Those tables with the strategic rules file of the current mod, read once: the battle test's
// units, the army dialog's booty.
const TUnitRules& Editor_UnitRules();
// The gold a unit of the type carries into battle (the army dialog's booty); 0 outside the table.
int32_t Editor_PocketMoney(int32_t unitType);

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
  // The idle turn's period: a frame of an animated view (the map's animation, the fly-over), else
  // the resting check of the timed autosave. Between them the view draws only what changed.
  static constexpr int32_t AnimationFrameMs = 25, RestingIdleMs = 200;
  int32_t IdleInterval() const;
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
  void ShowBrushValues();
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
  // The view options of the settings: anti-aliasing (the back buffer's multisample type), the
  // shadow map's size and the trees' alpha to coverage, applied to the running renderer.
  int32_t ViewMultiSample() const;
  int32_t ViewShadowMapSize() const { return Settings.MapGraphGoodShadow ? 2048 : 1024; }
  void ApplyViewOptions();
  // The scenario settings dialog and the point dialog of point index (1..count).
  void MiMapOptionClick();
  bool MiPointClick(int32_t index);
  void MiEventsClick();
  // The event editor on map; true when its events or variables changed.
  bool ShowEventEditor(TMapScenario& map);
  // The "Events" start mode: the editor on the scenario opened last; the program's exit code.
  int RunEventsMode();
  // The item database window over the rules tables, loaded on its first opening.
  void MiItemsClick();
  // The spell and bonus database windows, the same way.
  void MiSpellClick();
  void MiBonusClick();
  // The Settings menu's editors: the item, unit, bonus and spell windows.
  void MiArtefactClick() { MiItemsClick(); }
  // The scenario's references follow a changed number of named characters: it is marked
  // modified as from the people entry.
  void MiUnitClick() { MiPeopleClick(); }
  void MiSpellsClick() { MiSpellClick(); }
  // The unit database window (the scenario menu's people entry, the "Units" mode); a changed
  // number of named characters marks the scenario modified, whose references followed.
  void MiPeopleClick();
  // The battle test window (the scenario menu's battle test entry, its tool button, the "Battle"
  // mode); its set-up stays from one opening to the next.
  void MiBattleClick();
  // fromArmies: the set-up's sides were just built by the map AI test's battle buttons.
  void ShowBattleTestWindow(bool fromArmies);
  // The map AI test over the opened scenario (GameEditAITest.cpp).
  void MiAImapClick();
  void MiShowTimeLightClick();
  void sCheckBoxUsetimeClick();
  void TrackBarTimeChange();
  // The hour of the time track bar in the text language's caption ("# h.").
  void ShowTimeOfDay();
  void CenterProgressPanel();
  void Screen_WorkArea(TWorkRect& r) const;
  // Opens a scenario in the view; a refused file leaves the shown one and says why.
  bool LoadMap(const std::string& path);
  // Asks about unsaved changes; false when the user cancels.
  bool AskSave();
  // The panel's pixels as the last frame drew them.
  QImage GrabView();

  // The scenario document: every change marks it through SetModified.
  void SetModified();
  void UpdateCaption();
  void MiNewClick();
  void MiOpenClick();
  // Tag 0 save, 1 save as; true when the scenario was written.
  bool MiSaveClick(int32_t tag);
  void MiSaveToNewModClick();
  // Tag 0..2: the new side 512, 640, 768.
  void MiCropClick(int32_t tag);
  // Writer mode 0 user, 1 after an edit error (beside the file, never over it), 2 timed autosave.
  bool SaveMapTo(const std::string& fileName, int32_t mode);
  void FitPaletteBox();
  void Progress_Start(int32_t maximum, const QString& caption);
  void Progress_Step();
  // Steps to the maximum, which hides the bar.
  void Progress_Finish();
  void ProcessPendingMessages();
  // The scene's builders' steps: the splash's while the world loads, then the bar's while a load
  // or a crop builds (BuildSteps), short of the last step. ViewLent: the build made the view's
  // context current itself and lends it for the bar's repaint.
  void SceneBuildStep();
  bool WorldLoaded = false, BuildSteps = false, ViewLent = false;
  // The dialogs of the document; the tests answer them.
  std::function<TAskAnswer()> AskQuestion;
  std::function<std::string(const std::string&folder, const std::string&fileName)> OpenFileDialog,
      SaveFileDialog;
  std::function<std::string()> AskModName;
  // The map generator's panel, opened by "New"; false when it cannot open.
  std::function<bool()> ShowGeneratorPanel;
  // The generator panel (GameEditGenerator.cpp). GeneratorLevels are the tools' levels too.
  TGeneratorPanel Generator;
  TGenLevels GeneratorLevels;
  // After "Готово": the tools' rebuild of the items and the path grid; set with the tools.
  std::function<void()> RebuildNewMap;
  // The height bitmap to generate from; empty when cancelled.
  std::function<std::string()> OpenHeightBitmap;
  void LoadGeneratorControls();
  bool OpenGeneratorPanel();
  void UpdateGeneratorLabels();
  bool GenerateMap(int32_t sizeCode, int32_t mapNumber, const std::string& heightFile, int32_t reliefType);
  void sbGenerateMapClick();
  void sbGenerateRandomMapClick();
  void sbGenerateLoadMapClick();
  void sbOkMapClick();
  void sbCancelMapClick();
  // A start without a scenario to open: the empty 512 map of the generator's settings, accepted.
  void StartEmptyMap();
  // New forests on the open map; new buildings in every chunk, seeded from the clock.
  void sbGenerateForestToMapClick();
  void sbGenerateBuildingToMapClick();
  // The cells' object heights, sky and wetness; the ambient sound sources.
  void MiShadowClick();
  void MiSoundClick();
  QToolButton *sbGenerateForestToMap = nullptr, *sbGenerateBuildingToMap = nullptr;
  QAction *MiShadow = nullptr, *MiSound = nullptr;
  std::function<uint32_t()> BuildingSeed;  // the clock's when not set
  QGroupBox* sGroupBoxMapGenerate = nullptr;
  // The zone bar (six height zones) and the mode bar (three profile modes); their widths are
  // Generator.Settings'.
  class TZoneBar *sPanel1 = nullptr, *sPanelTex = nullptr;
  QLabel *ImageNewMap = nullptr, *LabelGenerateTime = nullptr;
  QComboBox *ComboBoxSize = nullptr, *ComboBoxTypeMap = nullptr, *ComboBoxOrient = nullptr;
  QLineEdit* sMaskEditRnd = nullptr;
  std::array<QSpinBox*, 6> GeneratorUpDowns{};  // complexity, smoothing, hills, break, low, high
  std::array<QLabel*, 6> GeneratorValueLabels{};
  QCheckBox *sCheckBoxPlate = nullptr, *sCheckBoxForest = nullptr, *sCheckBoxBorder = nullptr,
            *sCheckBoxMountain = nullptr;
  QToolButton *sbGenerateEmptyMap = nullptr, *sbGenerateRandomMap = nullptr, *sbGenerateLoadMap = nullptr,
              *sbGenerateMapButton = nullptr, *sbOkMap = nullptr, *sbCancelMap = nullptr;
  TScenarioDocument Doc;
  std::unique_ptr<TMapSnapshot> Snapshot;
  TProgressState Progress;
  // The minimap: the whole picture, and the pixels around a brush stroke.
  std::unique_ptr<TMinimap> Minimap;
  void UpdateMinimapCells(int32_t x, int32_t z, int32_t radius);
  // The translations beside the scenario, each checked for what it lacks.
  void MiTestLanguagesClick();
  // The vertices of a plant model's parts for the tree check: the scene's loaded plant meshes.
  std::function<int64_t(int32_t treeKind, int32_t variant, int32_t part)> TreeVertexCount;
  std::u16string DefaultName();

  // The Workshop: the wrapper bound at start-up, its menu and the publishing form.
  TSteamWrapper Steam;
  bool SteamConnected = false;
  QAction *MiSteamConnect = nullptr, *MiPublishMap = nullptr, *MiPublishCompany = nullptr,
          *MiPublishMod = nullptr;
  std::vector<QAction*> WorkshopItems;
  std::vector<std::string> WorkshopItemFiles;  // the items' file names, "." as "_"
  void MiSteamConnectClick();
  // On closing: the connection's shutdown when it was made, then the wrapper let go.
  void CloseWorkshop();
  void FillWorkshopMenu(bool refresh);
  // Mode 1..3 publish the scenario, its campaign or the mod; 0 and below update item -mode.
  bool Show_Workshop(int32_t mode);
  std::string UploadName();
  // Runs the form; the tests answer it.
  std::function<bool(class TWorkshop&)> RunWorkshop;

  // The document's writer, called with the writer mode (1 error autosave, 2 timed autosave).
  std::function<void(const std::string& fileName, int32_t mode)> SaveMap;
  // A refused file or other failure the user must hear of; a box unless a test listens.
  std::function<void(const QString&)> ShowError;
  // The scenario checks of F5, joined.
  std::function<std::string()> CheckScenario;
  // Whether the document is modified and may be changed (the scenario header's flag).
  bool Modified = false;
  bool Editable = true;

  // Map items (GameEditItems.cpp): the story menu's lists, new items' defaults, deleting, the
  // object edit box. The item dialogs and the placing tool come later: hooks till then.
  void BuildArmyMenu();
  void BuildBuildingMenu();
  void BuildPointMenu();
  void BuildItemMenus();
  void MenuArmyClick(int32_t index);
  void MenuBuildingClick(int32_t index);
  void MenuPointClick(int32_t index);
  // Kind 4..7; the caller marks the scenario modified before and redraws after.
  bool DeleteItem(int32_t kind, int32_t index);
  bool DeleteBuilding(int32_t index) { return DeleteItem(ItemBuilding, index); }
  bool DeleteObject(int32_t index) { return DeleteItem(ItemObject, index); }
  bool DeleteArmy(int32_t index) { return DeleteItem(ItemArmy, index); }
  bool DeletePoint(int32_t index) { return DeleteItem(ItemPoint, index); }
  void AutoFillBuilding(int32_t building, bool full);
  void InitNewArmy(int32_t army, bool init);
  void MiAutoSetBuildingClick();
  void ShowObjectInfo(int32_t kind, int32_t index);
  void EditObjectChange(int32_t tag);
  void HideObjectInfo();
  std::function<bool(int32_t index)> Show_EditArmy, Show_EditBuilding, Show_EditPoint;
  std::function<void(int32_t kind, int32_t index)> Tool_UpdateObject, Tool_RebuildBuilding;
  TIniFile PresetIni, NamesIni;
  TItemDefaultsSource ItemDefaults;
  QMenu *MiArmyList = nullptr, *MiBuildingList = nullptr, *MiPointList = nullptr;
  std::array<QMenu*, ArmySubmenuCount> ArmySubmenus{};
  std::array<QMenu*, BuildingSubmenuCount> BuildingSubmenus{};
  std::vector<QAction*> ArmyMenuItems, BuildingMenuItems, PointMenuItems;
  QAction* MiAutoSetBuilding = nullptr;
  QGroupBox* sGroupBoxObjectEdit = nullptr;
  QSlider *XiTrackBarP = nullptr, *XiTrackBarZ = nullptr, *XiTrackBarX = nullptr, *XiTrackBarY = nullptr,
          *XiTrackBarGround = nullptr;
  QToolButton *sbRandomRotate = nullptr, *sbZeroRotate = nullptr;
  int32_t EditedObject = 0, EditedBuilding = 0;
  QString ObjectEditCaption;

  // The 3D view's mouse tools and the tool panel (GameEditMouse.cpp). The brushes, picking and
  // item tools are hooks until the terrain tools set them.
  TMouseHooks MouseHooks;
  // The terrain tools' state (GameEditTools.cpp): bound when the view is made, refreshed from the
  // opened map before each tool call.
  TToolContext TerrainTools;
  void BindTerrainTools();
  TToolContext& SyncTerrainTools();
  // work on the refreshed tools with the view's context current; the mouse state taken back.
  void RunTerrainTools(const std::function<void(TToolContext&)>& work);
  void TakeToolState();
  // The chunks a building or object covers, taken before it is deleted; after the delete the
  // chunks' passability and the later items' numbers in the grid follow.
  std::vector<int32_t> ItemChunks(int32_t kind, int32_t index);
  void AfterItemDeleted(int32_t kind, int32_t index, const std::vector<int32_t>& chunks);
  // The object box shows the turn and scale of the preview being turned or scaled.
  void ShowPreviewInBox();
  TBrushStamps BrushStamps;
  TTerrainColours TerrainColours;
  std::array<QImage, 6> PaletteSheets;  // pages 1..5, then armies and points
  TStringArray ToolErrors;              // sheets, colours and strokes refused, as logged
  TReliefStroke Stroke;
  bool StrokeWitnessed = false;  // a brush works whose change CarryOut judges
  TEditorCamera CameraSnapshot;
  int32_t MouseDownX = 0, MouseDownY = 0, MouseX = 0, MouseY = 0, PickId = 0;
  QString ViewHint;  // the caption of the item under the pointer in select mode, as shown
  // The select tool's cursor and caption for the item under the pointer.
  void ShowHoverHint(TMouseAction& action);
  std::function<std::string(int32_t unitType)> UnitNames();
  bool GroundHit = false, PickBusy = false, ViewBusy = false;
  QToolButton *sbTextures = nullptr, *sbUpDown = nullptr, *sbForests = nullptr, *sbBuildings = nullptr,
              *sbObjects = nullptr, *sbArmies = nullptr, *sbInfo = nullptr, *sbDelete = nullptr,
              *sbMoveObject = nullptr, *sbDownBuilding = nullptr, *sbSetRoad = nullptr;
  QMenu* PopupMenuRoad = nullptr;
  // The Edit menu's copies of the tool panel's choices.
  QAction *MiInfo = nullptr, *MiTextures = nullptr, *MiHills = nullptr, *MiForests = nullptr,
          *MiStructur = nullptr, *MiObjects = nullptr, *MiArmy = nullptr, *MiDel = nullptr, *MiMove = nullptr;
  void Icons_Load();
  bool PickAt(int32_t x, int32_t y, int32_t mode);
  void Panel3DMouseDown(uint32_t button, uint32_t keys, int32_t x, int32_t y);
  void Panel3DMouseMove(uint32_t held, uint32_t keys, int32_t x, int32_t y);
  void Panel3DMouseUp(int32_t x, int32_t y);
  void Panel3DMouseLeave();
  void FormMouseWheel(int32_t delta);
  void PaletteImageMouseDown(int32_t x, int32_t y);
  void sbSelectClick(int32_t tag);
  void sbInfoClick();
  void sbDeleteClick();
  void sbSetRoadClick();
  void RMiRoadClick(int32_t tag);
  // The road button's glyph (cell 0 the tool, 1..4 the road kinds) and the road menu's pictures.
  void ShowRoadPictures(int32_t cell);
  void FillPalette();
  void ShowMoveLock();
  // The name of the palette cell under (x, y) of the current page; empty past its cells.
  QString PaletteCellName(int32_t x, int32_t y);

  // The weapon choice menu, the weapon pictures, the list cards and the event pickers
  // (GameEditPickers.cpp). A picture sheet that is missing leaves its cells empty.
  QMenu* PopupMenuWeapon = nullptr;
  std::array<QAction*, WeaponMenuEntries> WeaponMenuActions{};
  void PrepareWeaponMenu(int32_t unitType, uint8_t allowRandom);
  void PrepareWeaponMenuFor(TUnit unit, uint8_t allowRandom);
  QImage WeaponImage(bool hasWeapon, int32_t choice) const;
  int32_t DefaultWeapon(int32_t unitType) const;
  QImage PicClipWeapon, PicClipMedals, PicClipEventsIcon, PicClipMercenarySkil, ItemIconsSmallLight,
      ItemIconsSmallDark, UnitIconsSmallLight, UnitIconsSmallDark, PicClipMercenary, PicClipRecruit, PicClipRoad;
  // The event editor's menu sheets, one row per menu entry (the army groups' sheet has a column
  // per army state after the menu's), keyed like the event sheet.
  QImage PicClipSubArmyIcon, PicClipSubBuildingIcon, PicClipMath, PicClipArmyResult, PicClipBuildingResult,
      PicClipLogResult, PicClipSubUnit, PicClipHeroResult;
  void LoadPickerPictures();
  // The event icons by image number: colour + 12 x mode, then column 0 of every row of each menu
  // sheet from its base, for the event editor and the pickers.
  // A menu sheet missing or not cut in event-icon cells keeps its menu's places, empty.
  std::vector<QPixmap> ImageListEventsIcon;
  TEventImageBases EventImageBases;
  void FillEventIconList();
  // The event sheet's part of the list: the tree pickers' event icons, none past the sheet.
  std::vector<QPixmap> EventTreeIcons() const;
  // What the tree picker needs over the map: the rules, the unit sort, the texts, the event icons and
  // the unit and item rows' list cards.
  TSelectValContext SelectContext(const TMapScenario* map);
  // The dialogs' slot pictures: cards, classes, weapons and medals from these sheets.
  TSlotPictures SlotPictures();
  // Card colours: background, second background, text, second text, shadow (0x00BBGGRR).
  std::array<int32_t, 5> CardColours{0xE8E4DC, 0xD0D8E0, 0x202020, 0x705030, 0xFFFFFF};
  QImage Card_MakeItem(int32_t index);
  QImage Card_DrawItem(const QString& text, int32_t index, uint16_t flags);
  QImage Card_MakeUnit(int32_t index, uint16_t flags);
  QImage Card_DrawUnit(const QString& text, int32_t index, uint16_t flags);
  void DrawEventRef(TPickEdit* edit, QPainter& painter, int32_t x, int32_t y);
  void PickEventOrChoice(TPickEdit* edit);
  void PickEvent(TPickEdit* edit);
  void PickEventOrNone(TPickEdit* edit);
  void PickEventSelect(TPickEdit* edit);
  // The tree picker at a screen point; the tests answer it.
  std::function<int32_t(int32_t kind, int32_t x, int32_t y, int32_t current, int32_t width)> SelectValue;
  QString NoneText, NotSelectText;
  // The whole map rendered from above, p x p (the flag has no effect; the member MinimapBitmap is
  // the painted minimap), and the map image of 850 pixels saved as a .Bmp beside the scenario.
  QImage MinimapBitmapOf(bool flag, int32_t p);
  bool MiSaveImageClick();
  // The passability of the whole map, its path grid and overlays computed anew.
  void MiCalkMoveClick();
  QAction* MiCalkMove = nullptr;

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
  TToolState Tools;  // what the mouse works with; the names below are its fields
  int32_t &BrushSize = Tools.BrushSize, BrushForce = 0;
  int32_t &PaletteEntry = Tools.PaletteEntry, &PaletteKind = Tools.PaletteKind,
          &ToolMode = Tools.EditToolMode;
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
  QLabel *LabelSize, *LabelForce, *LabelSizeValue, *LabelForceValue;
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
  // The Settings menu's rules editors: items, the unit table, bonuses, spells.
  QAction *MiArtefact, *MiUnit, *MiBonus, *MiSpells;
  QMenu* MiWorkshop;
  QAction *MiNew = nullptr, *MiOpen = nullptr, *MiSave = nullptr, *MiSaveAs = nullptr,
          *MiSaveToNewMod = nullptr, *MiCropTiny = nullptr, *MiCropSmall = nullptr, *MiCropMedium = nullptr,
          *MiSaveImage = nullptr, *MiTestLanguages = nullptr;
  QLabel* LabelProgress = nullptr;
  QProgressBar* ProgressBarMap = nullptr;
  QTimer* IdleTimer;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TPanel3D;
  void CreateComponents();
  void CreateLightPanel();
  void LayoutWorkPanel();
  void CreateItemComponents();
  void CreateMouseComponents();
  void CreateToolMenu();
  void CreateGeneratorComponents();
  void CreatePickerComponents();
  void PickEventRef(TPickEdit* edit, int32_t kind);
  void ReadGeneratorControls();
  void ShowGeneratorPreview();
  void CloseGeneratorPanel();
  void FinishMapCommand();
  TMouseContext MouseContext();
  void CarryOut(const TMouseAction& action);
  void AfterToolChoice();
  bool Panel3DEvent(QEvent* event);
  void LoadItemDefaults();
  void ShowItemErrors(const std::vector<std::string>& errors);
  TObjectBox ObjectBoxOfSliders() const;
  QString Text(const char* key);
  QString TextOr(const char* key, const char* fallback);
  // The scenario checks' headings in the text language.
  TCheckTexts CheckTexts();
  void PaintView();
  void MakeViewOpaque();
  void ApplyCamera();
  void RefreshStatusBar();
  void MakeMinimapBitmap();
  void CreateDocumentMenus(QMenu* file);
  void CreateWorkshopMenu();
  void CreateStoryMenus();
  void CreateRulesMenus();
  void CreateBattleTestMenus();
  std::array<float, 3> MinimapLight() const;
  void CopyMinimapPixels(int32_t i0, int32_t i1, int32_t row0, int32_t row1);
  void UpdateCropMenu();
  void UpdateTestLanguages();
  // steps: the scene's builders step the progress bar (a load or a crop).
  bool RebuildScene(const std::function<bool()>& change, bool steps = false);
  TLightControl* LightControl(int32_t item);
  bool created_ = false;  // the components exist: their events may be filtered
};

// The minimap picture with the frame of the visible ground (corners in cells) and, with the grid
// shown, the map's inner border.
QImage Minimap_WithFrame(const QImage& bitmap, const std::array<TVec3, 4>& corners, int32_t mapSize,
                         bool showGrid);

// The editor's cursors 100..125 by number (an arrow for numbers outside the table).
QCursor Editor_Cursor(int32_t number);

// The main window's scenario document: the file menu's commands over ScenarioDocument, the
// dialogs they ask and the progress bar.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/About/AboutME.h"
#include "editor/LandscapeEdit/ItemScene.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/RavOzav/GeneratorPanel.h"
#include "editor/RavOzav/ScenarioChecks.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Files.h"
#include "platform/System/Clock.h"
#include "platform/System/CodePage.h"

// The minimap's colours of the options file (its header's settings type shares a name with the
// main window's).
std::array<int32_t, 23> EditorSettings_TextureColors(TIniFile& ini);

namespace {

// Side in pixels of the square minimap picture. The copy ranges are inclusive, so a full copy runs
// from 0 to 289.
constexpr int32_t MinimapSide = 290;

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

std::string NameOf(const TMapState& map) { return Wide_ToUtf8(map.ScenarioTexts.Name); }

// Files named like the scenario with any extension: the scenario and its language files.
int32_t FilesOfScenario(const std::string& path) {
  // completeBaseName cuts the last extension alone, so "A.b.Zvl" is counted with the pattern
  // "A.b.*". The scenario file itself is part of the count.
  const QFileInfo info(FromUtf8(path));
  return int32_t(info.dir().entryList({info.completeBaseName() + ".*"}, QDir::Files).size());
}

}  // namespace

// Wires the document commands once: menu entries first, then the signals, the progress panel, and
// last the std::function hooks through which the save, check and dialog steps are reached. Other
// methods here call those hooks instead of the Qt dialogs directly.
void TGameEdit::CreateDocumentMenus(QMenu* file) {
  // Each entry goes in just before MiExit, so the order of the calls is the order in the menu.
  auto add = [&](const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), file);
    a->setObjectName(QString::fromLatin1(name));
    file->insertAction(MiExit, a);
    return a;
  };
  MiNew = add("MiNew", "Новая карта");
  MiOpen = add("MiOpen", "Открыть");
  MiSave = add("MiSave", "Сохранить");
  MiSave->setShortcut(QKeySequence("Ctrl+S"));
  MiSaveAs = add("MiSaveAs", "Сохранить как");
  MiSaveToNewMod = add("MiSaveToNewMod", "Сохранить в новый мод");
  auto* crop = new QMenu(QString::fromUtf8("Обрезать карту"), file);
  // UpdateCropMenu finds the submenu again by this object name, since no member keeps it.
  crop->setObjectName("MiCrop");
  file->insertMenu(MiExit, crop);
  MiCropTiny = crop->addAction("512"), MiCropSmall = crop->addAction("640"),
  MiCropMedium = crop->addAction("768");
  MiCropTiny->setObjectName("MiCropTiny"), MiCropSmall->setObjectName("MiCropSmall");
  MiCropMedium->setObjectName("MiCropMedium");
  MiSaveImage = add("MiSaveImage", "Сохранить изображение карты");
  MiTestLanguages = add("MiTestLanguages", "Тест переводов");
  file->insertSeparator(MiExit);
  CreateWorkshopMenu();
  // These wait for a document: LoadMap and SetModified switch them on as the scenario's state
  // allows.
  for (QAction* a : {MiSave, MiSaveAs, MiTestLanguages}) a->setEnabled(false);
  connect(MiNew, &QAction::triggered, this, [this] { MiNewClick(); });
  connect(MiOpen, &QAction::triggered, this, [this] { MiOpenClick(); });
  // Tag 0 saves under the current name where there is one; tag 1 makes MiSaveClick ask for a name
  // regardless.
  connect(MiSave, &QAction::triggered, this, [this] { MiSaveClick(0); });
  connect(MiSaveAs, &QAction::triggered, this, [this] { MiSaveClick(1); });
  connect(MiSaveToNewMod, &QAction::triggered, this, [this] { MiSaveToNewModClick(); });
  // The number is the size code that MiCropClick turns into a side with Document_SideOfCode.
  // UpdateCropMenu repeats the same pairs, so the two lists have to agree.
  const std::pair<QAction*, int32_t> crops[] = {{MiCropTiny, 0}, {MiCropSmall, 1}, {MiCropMedium, 2}};
  for (const auto& [action, tag] : crops)
    connect(action, &QAction::triggered, this, [this, tag = tag] { MiCropClick(tag); });
  connect(MiTestLanguages, &QAction::triggered, this, [this] { MiTestLanguagesClick(); });
  connect(sbLoad, &QToolButton::clicked, this, [this] { MiOpenClick(); });
  connect(sbSave, &QToolButton::clicked, this, [this] { MiSaveClick(0); });
  sbLoad->setEnabled(true);

  auto* layout = new QVBoxLayout(PanelProgress);
  LabelProgress = new QLabel(PanelProgress);
  LabelProgress->setObjectName("LabelProgress");
  ProgressBarMap = new QProgressBar(PanelProgress);
  ProgressBarMap->setObjectName("ProgressBarMap");
  layout->addWidget(LabelProgress);
  layout->addWidget(ProgressBarMap);
  PanelProgress->resize(320, 64);

  SaveMap = [this](const std::string& fileName, int32_t mode) { SaveMapTo(fileName, mode); };
  TreeVertexCount = [this](int32_t kind, int32_t variant, int32_t part) {
    return Scene ? Scene->PlantVertexCount(kind, variant, part) : 0;
  };
  // An empty report means there is nothing to tell; MiSaveClick turns it into a 0 in the header.
  CheckScenario = [this] {
    return Scene && Scene->HasMap() ? Check_Report(Scene->Map(), DefaultName(), TreeVertexCount, CheckTexts())
                                    : std::string();
  };
  AskQuestion = [this] {
    const auto answer = QMessageBox::question(this, CaptionText, Text("ChangeNotSave"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Whatever is neither Yes nor No, such as closing the box with Escape, counts as Cancel.
    return answer == QMessageBox::Yes  ? TAskAnswer::Yes
           : answer == QMessageBox::No ? TAskAnswer::No
                                       : TAskAnswer::Cancel;
  };
  // A given file name is preselected in the dialog; without one it starts at the folder. A
  // cancelled dialog returns an empty string, which MiOpenClick takes as "do nothing".
  OpenFileDialog = [this](const std::string& folder, const std::string& fileName) {
    return QFileDialog::getOpenFileName(this, QString(), FromUtf8(fileName.empty() ? folder : fileName),
                                        "*.Zvl")
        .toStdString();
  };
  SaveFileDialog = [this](const std::string& folder, const std::string& fileName) {
    // Folder and name are simply joined, so the folder must already end with its separator.
    return QFileDialog::getSaveFileName(this, QString(), FromUtf8(folder + fileName), "*.Zvl").toStdString();
  };
  AskModName = [this] {
    return QInputDialog::getText(this, Text("CreateMod"), Text("EnterModName")).toStdString();
  };
}

// Shows the panel and lets it paint before the work begins. The counting itself is done by the
// free function of the same name, hence the leading :: in the call, which the member would
// otherwise hide.
void TGameEdit::Progress_Start(int32_t maximum, const QString& caption) {
  ::Progress_Start(Progress, maximum, caption.toStdString());
  LabelProgress->setText(FromUtf8(Progress.Caption));
  // A range of 0 to 0 would turn a QProgressBar into a busy indicator, so the maximum is at least
  // 1.
  ProgressBarMap->setRange(0, std::max(maximum, 1));
  ProgressBarMap->setValue(0);
  CenterProgressPanel();
  PanelProgress->show();
  ProcessPendingMessages();
}

// Does nothing before CreateDocumentMenus has made the bar, or when the free Progress_Step reports
// nothing to show. Otherwise it moves the bar, refreshes the memory panel and gives the window a
// chance to repaint.
void TGameEdit::Progress_Step() {
  if (!ProgressBarMap || !::Progress_Step(Progress)) return;
  ProgressBarMap->setValue(std::min(Progress.Position, ProgressBarMap->maximum()));
  PanelProgress->setVisible(Progress.Visible);
  // What the renderer holds in textures and meshes, as the work loads it.
  if (Render) {
    // Each pass replaces the first '#' still left, so the textures take the first place and the
    // meshes the second. With 250000000 and 40000000 bytes the default text becomes "Video Mem =
    // 250 Mb  40 Mb".
    QString text = TextOr("StatusBar_VideoMem", "Video Mem = # Mb  # Mb");
    for (const int64_t mb : {int64_t(Render->TextureBytes / 1000000), int64_t(Render->MeshBytes.load() / 1000000)})
      if (const int at = text.indexOf('#'); at >= 0) text.replace(at, 1, QString::number(mb));
    StatusPanels[6]->setText(text);
  }
  ProcessPendingMessages();
}

// Repaints during long work in one of three ways, chosen by whether the view's OpenGL context is
// current and who made it so: return at once, repaint the panel alone, or run the event loop
// without user input.
void TGameEdit::ProcessPendingMessages() {
  if (Panel3D->context() && QOpenGLContext::currentContext() == Panel3D->context()) {
    // Inside the view's own paint (the first scenario opens there) the window paints afterwards.
    if (!ViewLent) return;
    // A build that made the view's context current itself: the bar repaints alone, and no event
    // runs that could reach the half-built scene.
    Panel3D->doneCurrent();
    // repaint() draws at once without the event loop. The context is released around it and made
    // current again, because the build that called goes on issuing OpenGL work afterwards.
    PanelProgress->repaint();
    Panel3D->makeCurrent();
    return;
  }
  // Clicks and keys stay queued until the work is over, so no command can start inside another
  // one.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Receives the scene build's steps. Until the world is loaded they drive the splash screen; later
// they count only while LoadMap or RebuildScene has set BuildSteps.
void TGameEdit::SceneBuildStep() {
  if (!WorldLoaded) return Splash_Step();
  // The operation takes the last step itself, when it is done.
  if (BuildSteps && Progress.Visible && Progress.Position + 1 < Progress.Maximum) Progress_Step();
}

void TGameEdit::Progress_Finish() {
  if (Progress.Visible) {
    // Jumps to one short of the end, so a single step completes the bar however few were taken: at
    // 4 of 10 the position becomes 9 before the step.
    Progress.Position = std::max(Progress.Position, Progress.Maximum - 1);
    Progress_Step();
  }
  Progress.Visible = false;
  PanelProgress->hide();
}

// The Save button's state is set first and the menu entries are derived from it, so the order
// matters. Modified is set for a read-only map too; AskSave passes both flags to its rule.
void TGameEdit::SetModified() {
  sbSave->setEnabled(Editable);
  MiTestLanguages->setEnabled(!sbSave->isEnabled());
  MiSave->setEnabled(sbSave->isEnabled());
  MiSaveAs->setEnabled(sbSave->isEnabled());
  Modified = true;
  if (Scene) Scene->MarkSceneChanged();
}

// True means the caller may go on; the rule's own answer is the opposite. MiSaveClick's result is
// handed through, so the rule learns of a save that was cancelled or failed.
bool TGameEdit::AskSave() {
  return !AskSave_Rule(Modified, Editable, AskQuestion, [this] { return MiSaveClick(0); });
}

// Doc must carry the current file name before Document_Caption reads it, so it is copied first.
// Call this after a change of CurrentFile, Editable or the mod.
void TGameEdit::UpdateCaption() {
  Doc.FileName = CurrentFile;
  TCaptionTexts texts;
  texts.Caption = CaptionText.toStdString();
  const QStringList sizes = Text("CaptionSizeMap").split(',');
  // The size names come from one comma-separated text. A shorter list leaves the remaining names
  // empty, and entries past the fifth are ignored.
  for (int i = 0; i < 5 && i < sizes.size(); ++i) texts.SizeNames[i] = sizes[i].trimmed().toStdString();
  texts.ReadOnly = Text("CaptionReadOnly").toStdString();
  const bool open = Scene && Scene->HasMap();
  // -1 stands for "no map open", as 0 is a size code in use.
  const int32_t code = open ? Scene->Map().ScenarioHeader.SizeCode : -1;
  setWindowTitle(FromUtf8(Document_Caption(Doc, texts, open ? NameOf(Scene->Map()) : "", code, Editable)));
  LabelMod->setText(FromUtf8(Doc.ModFolder.empty() ? "" : Doc.ModCaption));
  LabelMod->adjustSize();
  LabelMod->setVisible(!Doc.ModFolder.empty());
}

// Enabling and visibility are decided apart: a size is enabled on an editable map that is strictly
// larger than it, while CropMenu_Visible chooses from the size code what is shown. Without a scene
// the side is 0 and nothing is enabled.
void TGameEdit::UpdateCropMenu() {
  const int32_t n = Scene ? Scene->MapSize() : 0;
  const std::pair<QAction*, int32_t> crops[] = {{MiCropTiny, 0}, {MiCropSmall, 1}, {MiCropMedium, 2}};
  for (const auto& [action, code] : crops) action->setEnabled(Editable && Document_SideOfCode(code) < n);
  const int32_t sizeCode = Scene && Scene->HasMap() ? Scene->Map().MapInitRecord.SizeCode : 0;
  const TCropMenu shown = CropMenu_Visible(sizeCode);
  MiCropTiny->setVisible(shown.Tiny);
  MiCropSmall->setVisible(shown.Small);
  MiCropMedium->setVisible(shown.Medium);
  // A submenu's entry in its parent menu is its menuAction, so hiding has to go through that and
  // not through the QMenu.
  if (QMenu* crop = findChild<QMenu*>("MiCrop")) crop->menuAction()->setVisible(shown.Crop);
}

void TGameEdit::UpdateTestLanguages() {
  // The scenario and at least two language files.
  MiTestLanguages->setEnabled(FilesOfScenario(CurrentFile) > 2);
}

void TGameEdit::FitPaletteBox() {
  // Whole rows down to the brush panel.
  const int32_t h = FitPaletteBox_Height(PanelBrush->y(), WorkScrollBox->y(), 0);
  // At least one palette row stays visible when the brush panel leaves too little height.
  WorkScrollBox->resize(WorkScrollBox->width(), std::max(h, PaletteRowHeight + 5));
}

// Opens a scenario and resets the document state around it. The file is checked first, so a
// refused one leaves the open scenario untouched. Unsaved changes are not asked about here;
// MiOpenClick does that before calling.
bool TGameEdit::LoadMap(const std::string& path) {
  if (!Scene) return false;
  int32_t code = 0;
  std::string error;
  if (!Document_CheckScenarioFile(path, code, error)) {
    ShowError(FromUtf8(error));
    return false;
  }
  // Compares names without their folders; the result affects just the length of the progress bar.
  const bool otherFile = QFileInfo(FromUtf8(path)).fileName() != QFileInfo(FromUtf8(CurrentFile)).fileName();
  Progress_Start(Document_LoadProgressMax(Document_SideOfCode(code), otherFile), Text("CaptionLoad"));
  ViewReady = false;
  bool read = false;
  {
    // When the call comes from inside the view's own paint its context is already current. Then it
    // is neither taken nor released here, and ViewLent stays false so that ProcessPendingMessages
    // does not paint.
    const bool makeCurrent = Panel3D->context() && QOpenGLContext::currentContext() != Panel3D->context();
    if (makeCurrent) Panel3D->makeCurrent();
    BuildSteps = true, ViewLent = makeCurrent;
    read = Scene->OpenScenario(NativeToEnginePath(path), error);
    // What stands on a bridge stands on its deck from the start.
    if (read) Tool_RebuildDecks(SyncTerrainTools());
    BuildSteps = ViewLent = false;
    if (makeCurrent) Panel3D->doneCurrent();
  }
  if (!read) {
    // The bar is hidden directly, since Progress_Finish would first run it to its end as if the
    // load had succeeded.
    Progress.Visible = false;
    PanelProgress->hide();
    ShowError(FromUtf8(path + ": " + error));
    // The view may draw again if the scene still holds a map after the failed read.
    ViewReady = Scene->HasMap();
    return false;
  }
  Progress_Step();
  CurrentFile = path;
  Doc.CurrentFolder = Document_Folder(path);
  // Must be set before UpdateCaption, the save entries and UpdateCropMenu below, which all read
  // it.
  Editable = Scene->Map().ScenarioHeader.Editable != 0;
  NextAutoSaveTime = 0;
  MakeMinimapBitmap();
  ApplyLight(LightAll);
  Generator_MapLoaded(Scene->Map());
  UpdateCaption();
  sbSave->setEnabled(false);
  if (Mode != TEditorMode::Show) MiSave->setEnabled(false);
  MiSaveAs->setEnabled(Editable);
  Modified = false;
  UpdateTestLanguages();
  Camera_CentreOnMap(Camera, Scene->MapSize());
  ApplyCamera();
  Redraw(1);
  UpdateCropMenu();
  BuildItemMenus();
  Progress_Finish();
  return true;
}

void TGameEdit::MiOpenClick() {
  if (!AskSave()) return;
  if (Doc.ScenariosFolder.empty()) Doc.ScenariosFolder = Environment.ProgramFolder + "Scenarios/";
  // With no file open the dialog proposes New.Zvl in the scenarios folder.
  const std::string preset = CurrentFile.empty() ? Doc.ScenariosFolder + "New.Zvl" : CurrentFile;
  const std::string path = OpenFileDialog(Doc.ScenariosFolder, preset);
  if (path.empty()) return;
  LoadMap(path);
}

void TGameEdit::MiNewClick() {
  if (!AskSave()) return;
  if (!Scene || !Scene->HasMap()) return;
  Snapshot = Map_TakeSnapshot(Scene->Map());
  // The generator's panel makes the new map; its OK keeps it and its cancel puts the snapshot
  // back. Until it is there, nothing changes.
  if (!ShowGeneratorPanel || !ShowGeneratorPanel()) {
    Snapshot.reset();
    return;
  }
  MiNew->setEnabled(false);
  MainToolBar->setEnabled(false);
  FitPaletteBox();
}

// Returns true when the map was written; a cancelled dialog and a failed write both give false, on
// which AskSave's rule relies.
bool TGameEdit::MiSaveClick(int32_t tag) {
  if (!Scene || !Scene->HasMap()) return false;
  TMapState& map = Scene->Map();
  // The checks' verdict goes into the header; the map is saved whatever they find.
  const std::string report =
      CheckScenario ? QString::fromStdString(CheckScenario()).trimmed().toStdString() : "";
  // Set before SaveMapTo so that the flag reaches the file. The report was trimmed, so one of
  // blanks alone counts as empty.
  map.ScenarioHeader.Carried808 = report.empty() ? 0 : 1;
  Doc.FileName = CurrentFile;
  if (tag != 1 && !Doc.IsNew()) return SaveMapTo(CurrentFile, 0);

  if (Doc.ScenariosFolder.empty()) Doc.ScenariosFolder = Environment.ProgramFolder + "Scenarios/";
  const std::string folder = Document_Folder(CurrentFile);
  // The dialog starts in the current file's folder if that still exists, otherwise in the
  // scenarios folder.
  Doc.CurrentFolder = !folder.empty() && QFileInfo(FromUtf8(folder)).isDir() ? folder : Doc.ScenariosFolder;
  const std::string path =
      SaveFileDialog(Doc.CurrentFolder, QFileInfo(FromUtf8(CurrentFile)).fileName().toStdString());
  if (path.empty()) return false;
  if (!SaveMapTo(Document_ChangeExt(path, "Zvl"), 0)) return false;
  // The new name is taken over after a successful write, so a failed "save as" leaves the document
  // under its old one.
  CurrentFile = Document_ChangeExt(path, "Zvl");
  Doc.CurrentFolder = Document_Folder(CurrentFile);
  UpdateCaption();
  UpdateTestLanguages();
  return true;
}

// The mode picks the caption and the target: 1 writes a recovery copy under another name, while 0
// and 2 write the given file and clear the modified state.
bool TGameEdit::SaveMapTo(const std::string& fileName, int32_t mode) {
  if (!Scene || !Scene->HasMap()) return false;
  static constexpr const char* captions[3] = {"CaptionSave", "CaptionErrorSave", "CaptionAutoSave"};
  const std::string target = mode == 1 ? Document_RecoveryName(fileName) : fileName;
  Progress_Start(1, Text(captions[std::clamp(mode, 0, 2)]));
  TScenarioWriteContext context;
  context.Modified = Modified;
  // The writer knows its own amount of work, so its maximum replaces the provisional 1 set above.
  context.ProgressStart = [this](int32_t maximum) { Progress_Start(maximum + 2, QString()); };
  context.ProgressStep = [this] { Progress_Step(); };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A full copy by value, because Document_Save changes the header in the map itself. In mode 1 it
  // is put back whether or not the write succeeded.
  const TMapStory header = Scene->Map().ScenarioHeader;
  const TDocumentSave saved = Document_Save(Scene->Map(), target, context);
  // The recovery copy leaves the document's save counter and time to the author's next save.
  if (mode == 1) Scene->Map().ScenarioHeader = header;
  // The cursor and the panel are restored before either message below can appear.
  QApplication::restoreOverrideCursor();
  Progress.Visible = false;
  PanelProgress->hide();
  Errors.LastSaveTime = Platform_Milliseconds();
  if (!saved.Saved) {
    // The document stays modified and Save stays on: nothing was lost but this save.
    ShowError(FromUtf8(saved.Error));
    return false;
  }
  if (!saved.Warning.empty()) ShowError(FromUtf8(saved.Warning));
  // The recovery copy is not the author's file: the document stays modified.
  if (mode != 1) {
    Modified = false;
    sbSave->setEnabled(false);
    MiSave->setEnabled(Mode == TEditorMode::Show);
  }
  return true;
}

void TGameEdit::MiSaveToNewModClick() {
  const std::string name = AskModName();
  if (name.empty()) return;
  Doc.FileName = CurrentFile;
  std::string error;
  // Document_EnterNewMod works on Doc, so the file name is copied in before the call and read back
  // after it. On failure CurrentFile keeps its value.
  if (!Document_EnterNewMod(Doc, Environment.ProgramFolder, name, Text("CaptionMod").toStdString(), error)) {
    ShowError(FromUtf8(error));
    return;
  }
  CurrentFile = Doc.FileName;
  MiSaveClick(0);
  // Needed here because MiSaveClick returns straight after writing a file that has a name, without
  // refreshing the caption.
  UpdateCaption();
}

// Runs a change of the map between clearing the scene and building it again, with the view's
// context current throughout. The scene is rebuilt even when the change returns false; that result
// is just passed on. Scene must exist.
bool TGameEdit::RebuildScene(const std::function<bool()>& change, bool steps) {
  const bool makeCurrent = Panel3D->context() && QOpenGLContext::currentContext() != Panel3D->context();
  if (makeCurrent) Panel3D->makeCurrent();
  Scene->ClearScene();
  const bool changed = change();
  // Set after the change, so that the steps counted are those of the build.
  BuildSteps = steps, ViewLent = steps && makeCurrent;
  Scene->BuildScene();
  Tool_RebuildDecks(SyncTerrainTools());
  BuildSteps = ViewLent = false;
  if (makeCurrent) Panel3D->doneCurrent();
  return changed;
}

void TGameEdit::MiCropClick(int32_t tag) {
  if (!Scene || !Scene->HasMap() || Document_SideOfCode(tag) >= Scene->MapSize()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Progress_Start(Document_CropProgressMax(Document_SideOfCode(tag)), Text("CaptionCrop"));
  // The snapshot is a second copy of the map for Map_Crop to work from while Scene's own map is
  // changed; it has to live until RebuildScene returns.
  Snapshot = Map_TakeSnapshot(Scene->Map());
  Progress_Step();
  ViewReady = false;
  RebuildScene(
      [&] {
        // The camera's target is passed with its sign turned: a TargetX of -200 arrives as 200.
        Map_Crop(Scene->Map(), *Snapshot, tag, -Camera.TargetX, -Camera.TargetZ);
        return true;
      },
      true);
  ApplyLight(LightAll);
  MakeMinimapBitmap();
  Camera_CentreOnMap(Camera, Scene->MapSize());
  ApplyCamera();
  UpdateCropMenu();
  BuildItemMenus();
  // The cropped map drops the name it was opened under and becomes New.Zvl in the same folder.
  CurrentFile = Document_Folder(CurrentFile) + "New.Zvl";
  UpdateCaption();
  SetModified();
  Redraw(1);
  Progress_Finish();
  Snapshot.reset();
  QApplication::restoreOverrideCursor();
}

void TGameEdit::MakeMinimapBitmap() {
  MinimapBitmap = QImage(MinimapSide, MinimapSide, QImage::Format_RGB32);
  // The plain grey remains when no map is open.
  MinimapBitmap.fill(QColor(40, 40, 40));
  if (!Scene || !Scene->HasMap()) return;
  // The generator is made once and reused, so the colours are read from the options at its first
  // use.
  if (!Minimap) {
    Minimap = std::make_unique<TMinimap>();
    const auto colours = EditorSettings_TextureColors(OptionsIni);
    Minimap->Colours = Minimap_Colours(colours.data(), int32_t(colours.size()));
  }
  Minimap->Generate(Scene->Map(), MinimapLight(), true, MinimapSide);
  CopyMinimapPixels(0, MinimapSide - 1, 0, MinimapSide - 1);
}

// Dereferences Scene unchecked; the callers here test for an open map first.
std::array<float, 3> TGameEdit::MinimapLight() const {
  const TVec3& sun = Scene->Light.CurrentLight.LightPos;
  return {sun.x, sun.y, sun.z};
}

// Copies an inclusive rectangle of the generated minimap into the bitmap. Ranges may reach past
// the edges, as they are clamped here.
void TGameEdit::CopyMinimapPixels(int32_t i0, int32_t i1, int32_t row0, int32_t row1) {
  const std::vector<uint32_t>& pixels = Minimap->Pixels();
  const int32_t side = Minimap->Side();
  for (int32_t row = std::max(row0, 0); row <= std::min(row1, side - 1); ++row)
    for (int32_t i = std::max(i0, 0); i <= std::min(i1, side - 1); ++i) {
      // The generator keeps red in the lowest byte, while qRgb takes red first: 0x332211 becomes
      // qRgb(0x11, 0x22, 0x33).
      const uint32_t c = pixels[size_t(row) * size_t(side) + size_t(i)];
      MinimapBitmap.setPixel(i, row, qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
}

// Refreshes the part of the minimap around changed cells and leaves the bitmap alone when
// UpdateCells reports nothing redrawn.
void TGameEdit::UpdateMinimapCells(int32_t x, int32_t z, int32_t radius) {
  if (!Minimap || !Scene || !Scene->HasMap()) return;
  if (!Minimap->UpdateCells(Scene->Map(), MinimapLight(), x, z, radius)) return;
  const int32_t n = std::max(Scene->MapSize(), 1), p = Minimap->Side();
  // Cells are scaled to pixels, with one more at the far end for the rounding down. With a map of
  // 512, a side of 290, x = 256 and radius 8, the columns run from 140 to 150.
  const int32_t i0 = p * (x - radius) / n, i1 = p * (x + radius) / n + 1;
  const int32_t o0 = p * (z - radius) / n, o1 = p * (z + radius) / n + 1;
  // Rows count from the opposite edge to z, so the range is mirrored and its ends swap. With z =
  // 100 in the same example, o0 = 52 and o1 = 62 give rows 227 to 237.
  CopyMinimapPixels(i0, i1, p - 1 - o1, p - 1 - o0);
  DrawMinimapFrame();
}

std::u16string TGameEdit::DefaultName() { return Text("CaptionDefaultName").toStdU16String(); }

void TGameEdit::MiTestLanguagesClick() {
  if (!Scene || !Scene->HasMap()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<TLanguageTest> tested = Language_Test(Scene->Map(), CurrentFile);
  QApplication::restoreOverrideCursor();
  for (const TLanguageTest& t : tested) {
    if (t.Missing.empty()) continue;
    // Each text replaces the one before, so after the loop the clipboard holds that of the last
    // file with something missing.
    QApplication::clipboard()->setText(FromUtf8(t.Missing));
    ShowError(FromUtf8(t.File + "\n" + t.Missing));
  }
  if (tested.empty())
    QMessageBox::information(this, CaptionText, TextOr("TestLanguagesDone", "Тест переводов завершен успешно."));
}

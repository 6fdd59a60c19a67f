// The generator panel of the main window: its controls over the panel's work in GeneratorPanel.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "campaign/PathGrid.h"
#include "editor/LandscapeEdit/BuildingGeneration.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/LandscapeEdit/EditorRandom.h"
#include "editor/LandscapeEdit/ForestGeneration.h"
#include "editor/LandscapeEdit/MapBakes.h"
#include "editor/LandscapeEdit/ToolContext.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/RavOzav/ZoneBar.h"
#include "engine/Tv6_PathFinder/Tv6_PathFinder.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Texture.h"
#include "engine/Tv6_System/DebugLog.h"
#include "gamedata/Global/Config.h"
#include "gamedata/Global/GameData.h"
#include "landscape/Render/Frame.h"
#include "landscape/ScenarioReader.h"
#include "landscape/TerrainGrid.h"
#include "platform/Video/VideoDevice.h"

namespace {

struct TUpDownForm {
  const char* Name;
  const char* Label;  // the caption label's name, its key in the interface texts
  const char* Caption;
  int32_t Min, Max, Step;
  int32_t TGenSettings::*Value;
};
constexpr TUpDownForm UpDownForms[6] = {
    {"sUpDownComplexity", "LabelComplexity", "Простота рельефа", 0, 5, 1, &TGenSettings::Complexity},
    {"sUpDownSmoothing", "LabelSmooth", "Сглаживание", 0, 4, 1, &TGenSettings::Smoothing},
    {"sUpDownHills", "LabelHills", "Холмистость", 0, 10, 1, &TGenSettings::Hills},
    {"sUpDownBreak", "LabelBreakAngle", "Угол обрывов", 5, 85, 5, &TGenSettings::BreakAngle},
    {"sUpDownLowLand", "LabelLowLand", "высота равнины", 100, 700, 10, &TGenSettings::LowLand},
    {"sUpDownHighLand", "LabelHighLand", "высота возвышенности", 700, 1500, 10, &TGenSettings::HighLand}};

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

using TClock = std::chrono::steady_clock;

// The seconds since start with one decimal and the panel's decimal comma.
QString SecondsSince(TClock::time_point start) {
  const std::chrono::duration<double> took = TClock::now() - start;
  const long tenths = std::lrint(took.count() * 10);
  return QString("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

// The map's top heights seen from above as the bake reads them (the top view's depth), texel
// (x, z) for map point (x, N - z). Without a height picture to read back every texel is the ground
// itself: no objects stand anywhere.
std::vector<float> HeightPicture(TEditorScene& scene, const TMapState& map, bool& read) {
  const int32_t n = Land_MapSide(map);
  std::vector<float> depth(size_t(n) * size_t(n));
  for (int32_t x = 0; x < n; ++x)
    for (int32_t z = 0; z < n; ++z)
      depth[size_t(z) * size_t(n) + size_t(x)] = 0.999f - 0.0001f * map.MapCells(x, n - z).Height;
  read = false;
  T3D_Render* render = scene.Host.Render;
  const T3D_Texture* copy = render ? render->Texture_Get(scene.Pipe.HeightMapCopy) : nullptr;
  if (!copy || !copy->OffScreenSurface || !render->Device || copy->AllocWidth < n || copy->AllocHeight < n)
    return depth;
  MapPipe_RenderHeightMap(scene.Pipe, scene.Host, n);
  TVideoLockedRect rect{};
  if (render->Device->LockRect(copy->OffScreenSurface, &rect, nullptr, D3DLOCK_READONLY) != D3D_OK)
    return depth;
  // The picture holds world heights.
  for (int32_t z = 0; z < n; ++z) {
    const auto* row = static_cast<const uint8_t*>(rect.bits) + size_t(z) * size_t(rect.pitch);
    for (int32_t x = 0; x < n; ++x) {
      float height;
      std::memcpy(&height, row + size_t(x) * sizeof height, sizeof height);
      depth[size_t(z) * size_t(n) + size_t(x)] = 0.999f - 0.01f * height;
    }
  }
  render->Device->UnlockRect(copy->OffScreenSurface);
  read = true;
  return depth;
}

// A bake with the window's progress bar.
TBakeRun BakeRunOf(TGameEdit& form, const QString& caption) {
  TBakeRun run;
  run.ProgressStart = [&form, caption](int32_t maximum) { form.Progress_Start(maximum, caption); };
  run.ProgressStep = [&form] { form.Progress_Step(); };
  return run;
}

// The items of a combo box from the interface texts, else the given ones.
void FillItems(QComboBox* box, TIniFile& texts, const char* key, const QStringList& fallback) {
  QStringList items;
  if (texts.SelectSection("RavOzav"))
    for (int32_t i = 1; i <= texts.ValueCount(key); ++i) items << Utf8(texts.ReadString(key, i));
  box->addItems(items.isEmpty() ? fallback : items);
}

}  // namespace

// The captions below are the designed ones: the interface texts replace them by component name in
// the text language (labels bound to their combo box or edit, named caption labels, check boxes and
// buttons).
void TGameEdit::CreateGeneratorComponents() {
  sGroupBoxMapGenerate = new QGroupBox("Генерация карты", PanelWorkMain);
  sGroupBoxMapGenerate->setObjectName("sGroupBoxMapGenerate");
  // In the place of the tools' box.
  const QRect tools = sGroupBoxTools->geometry();
  sGroupBoxMapGenerate->setGeometry(tools.x(), tools.y(), tools.width(), 520);
  sGroupBoxMapGenerate->hide();
  auto* grid = new QGridLayout(sGroupBoxMapGenerate);
  // Narrow margins: the longest captions of either language fit the box's fixed width.
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setHorizontalSpacing(4);
  int row = 0;
  auto combo = [&](QComboBox*& box, const char* name, const char* caption) {
    box = new QComboBox(sGroupBoxMapGenerate);
    box->setObjectName(name);
    auto* label = new QLabel(caption, sGroupBoxMapGenerate);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row++, 1, 1, 2);
  };
  combo(ComboBoxSize, "ComboBoxSize", "Размер");
  combo(ComboBoxTypeMap, "ComboBoxTypeMap", "Тип рельефа");
  combo(ComboBoxOrient, "ComboBoxOrient", "Компас");
  FillItems(ComboBoxSize, TextsIni, "ComboBoxSize", {"512", "640", "768", "1024"});
  FillItems(ComboBoxTypeMap, TextsIni, "ComboBoxTypeMap", {"0", "1", "2", "3", "4", "5", "6"});
  FillItems(ComboBoxOrient, TextsIni, "ComboBoxOrient", {"N", "E", "S", "W"});

  sMaskEditRnd = new QLineEdit(Utf8(Generator.MapNumberText), sGroupBoxMapGenerate);
  sMaskEditRnd->setObjectName("sMaskEditRnd");
  auto* numberLabel = new QLabel("Число генерации", sGroupBoxMapGenerate);
  numberLabel->setBuddy(sMaskEditRnd);
  grid->addWidget(numberLabel, row, 0);
  grid->addWidget(sMaskEditRnd, row++, 1, 1, 2);

  for (size_t i = 0; i < std::size(UpDownForms); ++i) {
    const TUpDownForm& f = UpDownForms[i];
    QSpinBox* box = GeneratorUpDowns[i] = new QSpinBox(sGroupBoxMapGenerate);
    box->setObjectName(f.Name);
    box->setRange(f.Min, f.Max);
    box->setSingleStep(f.Step);
    GeneratorValueLabels[i] = new QLabel(sGroupBoxMapGenerate);
    auto* label = new QLabel(f.Caption, sGroupBoxMapGenerate);
    label->setObjectName(f.Label);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(GeneratorValueLabels[i], row++, 2);
    connect(box, &QSpinBox::valueChanged, this, [this] { UpdateGeneratorLabels(); });
  }
  auto check = [&](QCheckBox*& box, const char* name, const char* caption) {
    box = new QCheckBox(caption, sGroupBoxMapGenerate);
    box->setObjectName(name);
    grid->addWidget(box, row++, 0, 1, 3);
  };
  check(sCheckBoxPlate, "sCheckBoxPlate", "террасирование");
  check(sCheckBoxForest, "sCheckBoxForest", "растительность");
  check(sCheckBoxBorder, "sCheckBoxBorder", "горные границы");
  check(sCheckBoxMountain, "sCheckBoxMountain", "высокие горы");
  // The zone and mode bars: panels as wide as their shares, splitters between them.
  sPanel1 = new TZoneBar(sGroupBoxMapGenerate, Generator.Settings.ZoneWidths,
                         {QColor(40, 80, 200), QColor(220, 200, 120), QColor(90, 170, 70), QColor(150, 150, 60),
                          QColor(130, 110, 90), QColor(200, 200, 200)});
  sPanel1->setObjectName("sPanel1");
  grid->addWidget(sPanel1, row++, 0, 1, 3);
  sPanelTex = new TZoneBar(sGroupBoxMapGenerate, Generator.Settings.ModeWidths,
                           {QColor(120, 160, 90), QColor(160, 140, 90), QColor(140, 140, 140)});
  sPanelTex->setObjectName("sPanelTex");
  grid->addWidget(sPanelTex, row++, 0, 1, 3);

  // Each row of buttons shares the panel's width on its own: its captions neither squeeze the
  // caption column above nor get cut by it.
  QHBoxLayout* line = nullptr;
  auto newLine = [&] {
    line = new QHBoxLayout;
    line->setSpacing(4);
    grid->addLayout(line, row++, 0, 1, 3);
  };
  auto button = [&](QToolButton*& b, const char* name, const char* caption) {
    b = new QToolButton(sGroupBoxMapGenerate);
    b->setObjectName(name);
    b->setText(caption);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->addWidget(b);
  };
  newLine();
  button(sbGenerateEmptyMap, "sbGenerateEmptyMap", "Пустая");
  button(sbGenerateRandomMap, "sbGenerateRandomMap", "Случайная");
  button(sbGenerateLoadMap, "sbGenerateLoadMap", "Из карты высот");
  newLine();
  button(sbGenerateMapButton, "sbGenerateMap", "Сгенерировать");
  LabelGenerateTime = new QLabel(Utf8(Generator.TimeText), sGroupBoxMapGenerate);
  LabelGenerateTime->setObjectName("LabelGenerateTime");
  line->addWidget(LabelGenerateTime);
  newLine();
  button(sbGenerateForestToMap, "sbGenerateForestToMap", "Леса");
  button(sbGenerateBuildingToMap, "sbGenerateBuildingToMap", "Строения");
  newLine();
  button(sbOkMap, "sbOkMap", "Готово");
  button(sbCancelMap, "sbCancelMap", "Отмена");

  connect(sbGenerateEmptyMap, &QToolButton::clicked, this,
          [this] { GenerateMap(ComboBoxSize->currentIndex(), 0, "", 0); });
  connect(sbGenerateRandomMap, &QToolButton::clicked, this, [this] { sbGenerateRandomMapClick(); });
  connect(sbGenerateLoadMap, &QToolButton::clicked, this, [this] { sbGenerateLoadMapClick(); });
  connect(sbGenerateMapButton, &QToolButton::clicked, this, [this] { sbGenerateMapClick(); });
  connect(sbOkMap, &QToolButton::clicked, this, [this] { sbOkMapClick(); });
  connect(sbCancelMap, &QToolButton::clicked, this, [this] { sbCancelMapClick(); });
  // They work on a map that has its scene: enabled once one is accepted or generated.
  for (QToolButton* b : {sbGenerateForestToMap, sbGenerateBuildingToMap}) b->setEnabled(false);
  connect(sbGenerateForestToMap, &QToolButton::clicked, this, [this] { sbGenerateForestToMapClick(); });
  connect(sbGenerateBuildingToMap, &QToolButton::clicked, this, [this] { sbGenerateBuildingToMapClick(); });

  // The preview lies over the 3D view while the panel is open.
  ImageNewMap = new QLabel(PanelClient);
  ImageNewMap->setObjectName("ImageNewMap");
  ImageNewMap->setAlignment(Qt::AlignCenter);
  ImageNewMap->hide();
  ShowGeneratorPanel = [this] { return OpenGeneratorPanel(); };
}

// The controls from the options file; signals held so that the labels update once. The levels
// the tools use follow.
void TGameEdit::LoadGeneratorControls() {
  const std::string repaired = LoadGeneratorOptions(OptionsIni, Generator);
  if (!repaired.empty()) Log_App(repaired, 2);
  // The grids hold at most 1024 steps: the fifth size the texts give is never offered.
  while (ComboBoxSize->count() > 4) ComboBoxSize->removeItem(ComboBoxSize->count() - 1);
  sMaskEditRnd->setText(Utf8(Generator.MapNumberText));
  for (TZoneBar* bar : {sPanel1, sPanelTex})
    if (bar) bar->update();
  for (size_t i = 0; i < std::size(UpDownForms); ++i) {
    const QSignalBlocker hold(GeneratorUpDowns[i]);
    GeneratorUpDowns[i]->setValue(Generator.Settings.*UpDownForms[i].Value);
  }
  sCheckBoxPlate->setChecked(Generator.Terracing);
  sCheckBoxForest->setChecked(Generator.Forest);
  sCheckBoxBorder->setChecked(Generator.Borders);
  sCheckBoxMountain->setChecked(Generator.HighMountains);
  UpdateGeneratorLabels();
}

bool TGameEdit::OpenGeneratorPanel() {
  if (!Scene || !Scene->HasMap()) return false;
  LoadGeneratorControls();
  sGroupBoxTools->hide();
  sGroupBoxMapGenerate->show();
  const int side = std::min(Panel3D->height() - 10, 1024);
  ImageNewMap->setGeometry(Panel3D->x() + (Panel3D->width() - side) / 2,
                           Panel3D->y() + (Panel3D->height() - side) / 2, side, side);
  ImageNewMap->clear();
  ImageNewMap->show();
  ImageNewMap->raise();
  sbOkMap->setEnabled(false);
  return true;
}

void TGameEdit::ReadGeneratorControls() {
  for (size_t i = 0; i < std::size(UpDownForms); ++i)
    Generator.Settings.*UpDownForms[i].Value = GeneratorUpDowns[i]->value();
  Generator.SizeCode = ComboBoxSize->currentIndex();
  Generator.ReliefType = ComboBoxTypeMap->currentIndex();
  Generator.Compass = ComboBoxOrient->currentIndex();
  Generator.MapNumberText = sMaskEditRnd->text().toStdString();
  Generator.Terracing = sCheckBoxPlate->isChecked();
  Generator.Forest = sCheckBoxForest->isChecked();
  Generator.Borders = sCheckBoxBorder->isChecked();
  Generator.HighMountains = sCheckBoxMountain->isChecked();
}

void TGameEdit::UpdateGeneratorLabels() {
  if (!GeneratorUpDowns[0]) return;
  ReadGeneratorControls();
  TMapInit scratch{};
  const TGeneratorLabels labels = ::UpdateGeneratorLabels(
      Generator, Scene && Scene->HasMap() ? Scene->Map().MapInitRecord : scratch, GeneratorLevels);
  const std::string* texts[6] = {&labels.Complexity, &labels.Smoothing, &labels.Hills,
                                 &labels.BreakAngle, &labels.LowLand,   &labels.HighLand};
  for (size_t i = 0; i < 6; ++i) GeneratorValueLabels[i]->setText(Utf8(*texts[i]));
}

bool TGameEdit::GenerateMap(int32_t sizeCode, int32_t mapNumber, const std::string& heightFile,
                            int32_t reliefType) {
  // Without a map (a start that found no scenario) the scene's empty tables take the new one.
  if (!Scene) return false;
  ReadGeneratorControls();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ViewReady = false;
  TGenRun run;
  run.BorderStamp = [this](int32_t set, int32_t variant) {
    return BrushStamps.Stamp(set, StampSizeCount, variant);
  };
  run.ShowError = [this](const std::string& text) { ShowError(Utf8(text)); };
  // Planted trees take their model variants from the loaded tree models.
  run.TreeModels = Forest_ModelCounts(Scene->World());
  TGenerateResult result;
  RebuildScene([&] {
    TGenContext context(Scene->Map());
    context.ProgressStep = [this] { Progress_Step(); };
    result = ::GenerateMap(Generator, context, run, sizeCode, mapNumber, heightFile, reliefType,
                           [this](int32_t maximum) { Progress_Start(maximum, Text("CaptionGenerate")); });
    return result.Done;
  });
  QApplication::restoreOverrideCursor();
  Progress.Visible = false;
  PanelProgress->hide();
  ViewReady = true;
  if (!result.Error.empty()) {
    ShowError(Utf8(result.Error));
    return false;
  }
  Log_App("Карта сгенерена", 7);
  LabelGenerateTime->setText(Utf8(Generator.TimeText));
  MakeMinimapBitmap();
  DrawMinimapFrame();
  ShowGeneratorPreview();
  sbOkMap->setEnabled(Generator.OkEnabled);
  if (result.Done)
    for (QToolButton* b : {sbGenerateForestToMap, sbGenerateBuildingToMap}) b->setEnabled(true);
  return result.Done;
}

// The new map with the bands that armies and event points keep free.
void TGameEdit::ShowGeneratorPreview() {
  if (ImageNewMap->isHidden()) return;  // generated at start-up, with the panel closed
  const int w = ImageNewMap->width();
  const int n = std::max(Scene->MapSize(), 1);
  QImage picture = MinimapBitmap.scaled(w, w);
  QPainter painter(&picture);
  painter.setBrush(Qt::NoBrush);
  for (const auto& [band, colour] : {std::pair{160, QColor(Qt::yellow)}, std::pair{128, QColor(Qt::red)}}) {
    const int a = int(std::lrint(double(w) * band / n)), b = int(std::lrint(double(n - band) * w / n));
    painter.setPen(colour);
    painter.drawRect(a, a, b - a, b - a);
  }
  painter.end();
  ImageNewMap->setPixmap(QPixmap::fromImage(picture));
}

void TGameEdit::sbGenerateMapClick() {
  ReadGeneratorControls();
  GenerateMap(Generator.SizeCode, Generator_MapNumber(Generator), "", Generator.ReliefType);
  SetModified();
}

void TGameEdit::sbGenerateRandomMapClick() {
  sMaskEditRnd->setText(QString::number(EdRandom(0x7FFFFFFF)));
  sbGenerateMapClick();
}

void TGameEdit::sbGenerateLoadMapClick() {
  ReadGeneratorControls();
  const std::string file = OpenHeightBitmap ? OpenHeightBitmap() : std::string();
  if (!file.empty())
    GenerateMap(Generator.SizeCode, Generator_MapNumber(Generator), file, Generator.ReliefType);
  SetModified();
}

void TGameEdit::CloseGeneratorPanel() {
  ImageNewMap->hide();
  sGroupBoxMapGenerate->hide();
  sGroupBoxTools->show();
  FitPaletteBox();
  MiNew->setEnabled(true);
  MainToolBar->setEnabled(true);
}

void TGameEdit::sbOkMapClick() {
  if (!Scene || !Scene->HasMap()) return;
  ReadGeneratorControls();
  TStoryDefaults story;
  if (TextsIni.SelectSection("EditStory"))
    for (int32_t i = 1; i <= 12; ++i) story.GroupNames.push_back(TextsIni.ReadString("GroupDef", i));
  story.Name = DefaultName();
  story.Language = GameData().TextLanguage;
  story.DefaultWeapon = [this](int32_t type) { return DefaultWeapon(type); };
  // The map is emptied of the old scenario's items, points and events, and its path grid and
  // overlays made anew, on the open scene (the tools need its terrain); the scene's own lists
  // follow.
  const bool written = ::sbOkMapClick(Generator, OptionsIni, Scene->Map(), story, RebuildNewMap);
  RebuildScene([] { return true; });
  if (written) SettingsFile.Save();
  CloseGeneratorPanel();
  for (QToolButton* b : {sbGenerateForestToMap, sbGenerateBuildingToMap}) b->setEnabled(true);
  const int32_t n = Scene->MapSize();
  if (n != Generator.PreviousSide) Camera.TargetX = -float(n) / 2, Camera.TargetZ = -float(n) / 2;
  ApplyCamera();
  ApplyLight(LightAll);
  if (Doc.ScenariosFolder.empty()) Doc.ScenariosFolder = Environment.ProgramFolder + "Scenarios/";
  CurrentFile = Doc.ScenariosFolder + "New.Zvl";
  // The new header is editable, whatever the scenario it replaces was.
  Editable = Scene->Map().ScenarioHeader.Editable != 0;
  UpdateCaption();
  SetModified();
  UpdateCropMenu();
  BuildItemMenus();
  Redraw(1);
  Log_App("Подготовка к отрисовке", 6);
  Log_App("Карта сгенерена", 7);
}

void TGameEdit::StartEmptyMap() {
  LoadGeneratorControls();
  if (!GenerateMap(0, 0, "", 0)) return;
  sbOkMapClick();
}

void TGameEdit::sbCancelMapClick() {
  if (Scene && Scene->HasMap() && Snapshot) {
    RebuildScene([&] {
      TGenContext context(Scene->Map());
      ::sbCancelMapClick(Generator, context, *Snapshot);
      return true;
    });
    MakeMinimapBitmap();
    DrawMinimapFrame();
  }
  CloseGeneratorPanel();
  Redraw(1);
}

void TGameEdit::sbGenerateForestToMapClick() {
  if (!Scene || !Scene->HasMap()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int32_t n = Scene->MapSize();
  Progress_Start((n / 64) * (n / 64) + (n / 16) * (n / 16) + 32, Text("CaptionGenerate"));
  const TClock::time_point start = TClock::now();
  const TTreeModelCounts models = Forest_ModelCounts(Scene->World());
  // The sequence goes on from the last generation: it is not seeded here.
  RunTerrainTools([&](TToolContext& tools) {
    TGenContext context(Scene->Map());
    context.Levels = GeneratorLevels;
    context.ProgressStep = [this] { Progress_Step(); };
    Forest_Regenerate(context, tools, models);
  });
  LabelGenerateTime->setText(SecondsSince(start));
  FinishMapCommand();
  SetModified();
  Redraw(0);
}

void TGameEdit::sbGenerateBuildingToMapClick() {
  if (!Scene || !Scene->HasMap()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TClock::time_point start = TClock::now();
  TMapState& map = Scene->Map();
  // The free ground follows the passability of the map as it is now.
  RunTerrainTools([](TToolContext& tools) { Tool_CalkPassability(tools, {}); });
  const auto grid = Gen_BuildingGround(map);
  TBuildingGenInput input;
  input.PathGrid = grid.get();
  input.Models = Building_ModelCounts(Scene->World());
  input.Seed = BuildingSeed ? BuildingSeed() : Gen_ClockSeed();
  input.ProgressStart = [this](int32_t maximum) { Progress_Start(maximum, Text("CaptionGenerate")); };
  input.ProgressStep = [this] { Progress_Step(); };
  input.AutoFill = [this](int32_t building) { AutoFillBuilding(building, true); };
  Gen_Buildings(map, input);
  LabelGenerateTime->setText(SecondsSince(start));
  FinishMapCommand();
  // The menus must not name the buildings that went.
  BuildItemMenus();
  SetModified();
  Redraw(0);
}

void TGameEdit::MiShadowClick() {
  if (!Scene || !Scene->HasMap()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TClock::time_point start = TClock::now();
  TBakeRun run = BakeRunOf(*this, Text("CaptionBake"));
  run.Workers = &GlobalWorkers();
  run.ShowTexel = [this, metrics = QFontMetrics(sStatusBar->font())](int32_t x, int32_t z) {
    QLabel* panel = StatusPanels[0];
    panel->setText(QString("%1 %2").arg(x).arg(z));
    panel->setFixedWidth(std::max(panel->width(), metrics.horizontalAdvance(panel->text()) + 12));
    panel->repaint();
  };
  RunTerrainTools([&](TToolContext& tools) {
    run.Tools = &tools;
    TMapState& map = Scene->Map();
    const int32_t n = Land_MapSide(map);
    bool read = false;
    const std::vector<float> depth = HeightPicture(*Scene, map, read);
    if (!read) Log_App("ERROR the height picture cannot be read back: the bake sees no objects", 2);
    Bake_Shadows(
        map, [&](int32_t x, int32_t z) { return depth[size_t(z) * size_t(n) + size_t(x)]; }, run);
    // The shadows' box takes in what now stands on the ground.
    Map_MeasureHeights(map);
  });
  LabelGenerateTime->setText(SecondsSince(start));
  FinishMapCommand();
  MakeMinimapBitmap();
  DrawMinimapFrame();
  Redraw(1);
  SetModified();
}

void TGameEdit::MiSoundClick() {
  if (!Scene || !Scene->HasMap()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Bake_SoundMap(Scene->Map(), BakeRunOf(*this, Text("CaptionBake")));
  FinishMapCommand();
  SetModified();
}

// After a command over the whole map: the progress bar goes, the normal cursor comes back.
void TGameEdit::FinishMapCommand() {
  Progress.Visible = false;
  PanelProgress->hide();
  QApplication::restoreOverrideCursor();
  if (Scene) Scene->Pipe.PickSceneChanged = 1;
}
